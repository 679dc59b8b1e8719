// The money side of the NTAK report: payment and revenue rows of the reported reservations'
// bills, their assignment to room bookings, and the credits and debits documents, of the
// reservations and of the cash desk.
#include <map>
#include <set>
#include <tuple>

#include "data/schema_loader.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "engines/sync/ntak_parts.h"

namespace engines::sync::ntak {

namespace {

using xbase::s;

// The line fields the report reads, in the order of the reads below.
const char* const line_columns[] = {"ident", "jnumber", "jtype", "jbuilder", "article", "artd1", "room", "position",
                                    "jtax", "vat", "jquantity", "amount", "eamount", "eround", "etaxa", "arrivals",
                                    "jben_date", "pricea", "epricea", "pkey", "jinv_date", "ecurrency", "jposno",
                                    "jinvno", "journal", "journalpno", "reg", "currency", "jstate", "jsubtype"};
constexpr int c_ident = 0, c_jnumber = 1, c_jtype = 2, c_jbuilder = 3, c_article = 4, c_artd1 = 5, c_room = 6,
              c_position = 7, c_jtax = 8, c_vat = 9, c_jquantity = 10, c_amount = 11, c_eamount = 12, c_eround = 13,
              c_etaxa = 14, c_arrivals = 15, c_jben_date = 16, c_pricea = 17, c_epricea = 18, c_pkey = 19,
              c_jinv_date = 20, c_ecurrency = 21, c_jposno = 22, c_jinvno = 23, c_journal = 24, c_journalpno = 25;

std::shared_ptr<const QHash<QString, int>> line_names()
{
    static const auto names = [] {
        auto h = std::make_shared<QHash<QString, int>>();
        int i = 0;
        for (const char* c : line_columns)
            h->insert(s(c), i++);
        h->insert(s("xjtype"), i);
        return std::shared_ptr<const QHash<QString, int>>(h);
    }();
    return names;
}

QString columns(const char* alias)
{
    QStringList out;
    for (const char* c : line_columns)
        out << s(alias) + s(".") + s(c);
    return out.join(s(", "));
}

xbase::decimal num(const named_row& r, int c)
{
    const xbase::value& v = r.values[size_t(c)];
    return v.is_numeric() ? v.number() : xbase::decimal();
}
QString txt(const named_row& r, int c)
{
    const xbase::value& v = r.values[size_t(c)];
    return v.is_text() ? v.text() : QString();
}
void add_to(named_row& r, int c, const xbase::decimal& d) { r.values[size_t(c)] = xbase::value(num(r, c) + d); }
void keep_largest(named_row& r, int c, const xbase::value& v)
{
    const xbase::value& mine = r.values[size_t(c)];
    const bool larger = (v.is_numeric() && mine.is_numeric() && v.number() > mine.number()) ||
                        (v.is_date() && mine.is_date() && v.as_date() > mine.as_date()) ||
                        (!v.is_null() && mine.is_null());
    if (larger)
        r.values[size_t(c)] = v;
}

money_row money_of(const named_row& r, bool payment)
{
    money_row m;
    m.fields = r;
    m.ident = xbase::rtrim(txt(r, c_ident));
    m.jnumber = int(num(r, c_jnumber).to_int());
    m.position = int(num(r, c_position).to_int());
    m.room = txt(r, c_room);
    m.jposno = txt(r, c_jposno);
    m.article = xbase::rtrim(txt(r, c_article));
    m.artd1 = xbase::rtrim(txt(r, c_artd1));
    m.ecurrency = xbase::rtrim(txt(r, c_ecurrency));
    m.jinvno = num(r, c_jinvno).to_int();
    m.pkey = num(r, c_pkey).to_int();
    m.jinv_date = r.values[size_t(c_jinv_date)];
    m.eamount = num(r, c_eamount);
    m.jtax = num(r, c_jtax);
    m.payment = payment;
    return m;
}

// One bill's lines: its revenue groups and its payments shared over its room parts.
void bill_rows(const std::vector<named_row>& lines, reservation_money& out, configured_expression& inc, configured_expression& pay)
{
    using key = std::tuple<QString, int, QString, QString, xbase::decimal, QString>;
    std::map<key, named_row> groups;
    std::vector<key> order;
    std::map<std::pair<QString, int>, xbase::decimal> parts;
    xbase::decimal total;
    for (const named_row& l : lines) {
        const QString jtype = txt(l, c_jtype);
        if (jtype == u" ") {
            const xbase::decimal part = num(l, c_eamount) + num(l, c_eround);
            parts[{txt(l, c_room), int(num(l, c_position).to_int())}] += part;
            total += part;
        }
        if ((jtype == u" " || jtype == u"S") && inc.met(l.fields())) {
            const key k{txt(l, c_room), int(num(l, c_position).to_int()), txt(l, c_jbuilder), txt(l, c_article),
                        num(l, c_jtax), txt(l, c_vat)};
            auto [at, fresh] = groups.try_emplace(k, l);
            if (fresh) {
                order.push_back(k);
                at->second.values[size_t(c_jtype)] = xbase::value(s(" "));
                continue;
            }
            for (int c : {c_jquantity, c_amount, c_eamount, c_eround, c_etaxa, c_arrivals})
                add_to(at->second, c, num(l, c));
            for (int c : {c_jben_date, c_pricea, c_epricea, c_pkey})
                keep_largest(at->second, c, l.values[size_t(c)]);
        }
    }
    for (const key& k : order)
        out.revenue.push_back(money_of(groups.at(k), false));
    if (total.is_zero())
        return;   // no share of a room part can be computed: the bill gives no payment rows
    for (const auto& [part_key, part] : parts)
        for (const named_row& l : lines) {
            if (txt(l, c_jtype) != u"P" || !pay.met(l.fields()))
                continue;
            money_row m = money_of(l, true);
            m.eamount = (m.eamount * part / total).round(2);
            m.fields.values[size_t(c_eamount)] = xbase::value(m.eamount);
            m.fields.values[size_t(c_amount)] = xbase::value((num(l, c_amount) * part / total).round(2));
            m.room = part_key.first;
            m.position = part_key.second;
            out.payments.push_back(std::move(m));
        }
}

QString id_tail(const money_row& m, const QString& bed)
{
    QString t = QString::number(m.position) + u'-' + room_id(m.room);
    if (!bed.isEmpty())
        t += u'-' + bed;
    return t;
}

// One credit or debit element per bed of the row (or one for the whole room).
void write_money(xml_out& x, const money_row& m, configured_expression& category, bool house_account)
{
    const QStringList beds = house_account ? QStringList() : beds_of(m.beds);
    const int n = int(beds.size());
    for (int i = 0; i < std::max(1, n); ++i) {
        const QString bed = n ? beds[i] : QString();
        const xbase::decimal amount = n ? (m.eamount / xbase::decimal(n)).round(2) : m.eamount.round(2);
        const QString id = m.jposno + u'/' + QString::number(m.jinvno) + u'-' + QString::number(m.pkey) +
                           (house_account ? QString() : u'-' + id_tail(m, bed));
        const QString res = house_account ? s("0") : m.ident + u'-' + id_tail(m, bed);
        x.open(m.payment ? "credit" : "debit");
        x.text("amount", amount_text(amount));
        x.text("consTime", cons_time(m.jinv_date));
        x.text("currency", m.ecurrency);
        if (m.payment) {
            x.text("ptId", m.article);
            x.text("ptName", m.artd1);
            x.text("ptNtak", expression_text(category, m.fields));
            x.text("paymentId", id);
        } else {
            x.text("productId", m.article);
            x.text("productName", m.artd1);
            x.text("productNtak", expression_text(category, m.fields));
            x.text("productVat", amount_text(m.jtax / xbase::decimal(100)));
            x.text("debitId", id);
        }
        x.text("resId", res);
        x.close();
        ++x.elements;
    }
}

std::pair<QByteArray, int> document_of(const char* root, std::vector<money_row>& rows, configured_expression& category,
                                       bool house_account)
{
    xml_out x(s(root));
    for (const money_row& m : rows)
        write_money(x, m, category, house_account);
    const int n = x.elements;
    return {x.finish(), n};
}

}  // namespace

void reservation_money::assign_rest(const QString& ident, int position, const QString& room, const QString& beds)
{
    for (money_row* m : by_ident.value(ident))
        if (!m->assigned) {
            m->position = position;
            m->room = room;
            m->beds = beds;
            m->assigned = true;
        }
}

void reservation_money::assign_own(const QString& ident, int position, const QString& room, const QString& beds)
{
    // rooms compare as the path stores its room
    static const int room_w = data::schema_loader::declared_width(QStringLiteral("s_reser_pa"), QStringLiteral("room"));
    const QString six = xbase::padr(room, room_w);
    for (money_row* m : by_ident.value(ident))
        if (!m->assigned && m->position == position && xbase::padr(m->room, room_w) == six) {
            m->room = room;
            m->beds = beds;
            m->assigned = true;
        }
}

reservation_money read_reservation_money(db::session& ss, const framework::house_key& house,
                                         const std::vector<QString>& idents, settings& cfg, const xbase::settings& set)
{
    const QString &org = house.org(), &firm = house.firm();
    reservation_money out;
    const std::set<QString> wanted(idents.begin(), idents.end());
    std::set<std::pair<QString, int>> bills;   // booked, storno or voided bills: jstate not blank
    ss.read_cells(s("SELECT ident, jnumber, jstate FROM s_jhead WHERE org = ? AND firm = ?"),
                  {xbase::value(org), xbase::value(firm)}, [&](const db::session::cells& c) {
                      const QString ident = xbase::rtrim(c.text(0));
                      if (!c.text(2, true).isEmpty() && wanted.count(ident))
                          bills.insert({ident, int(c.number(1).to_int())});
                      return true;
                  });
    configured_expression inc(cfg.exclinc, set), pay(cfg.exclpay, set);
    const auto names = line_names();
    std::vector<named_row> bill;
    std::pair<QString, int> current;
    const auto flush = [&] {
        if (!bill.empty())
            bill_rows(bill, out, inc, pay);
        bill.clear();
    };
    ss.read_cells(s("SELECT ") + columns("j") + s(" FROM s_journal j WHERE j.org = ? AND j.firm = ? ORDER BY j.ident, j.jnumber, j.pkey"),
                  {xbase::value(org), xbase::value(firm)}, [&](const db::session::cells& c) {
                      const std::pair<QString, int> b{xbase::rtrim(c.text(c_ident)), int(c.number(c_jnumber).to_int())};
                      if (!bills.count(b))
                          return true;
                      if (b != current)
                          flush();
                      current = b;
                      named_row r{names, {}};
                      r.values.reserve(std::size(line_columns) + 1);
                      for (int i = 0; i < int(std::size(line_columns)); ++i)
                          r.values.push_back(c.value(i));
                      r.values.push_back(xbase::value(c.text(c_jtype) == u"P" ? s("P") : s(" ")));
                      bill.push_back(std::move(r));
                      return true;
                  });
    flush();
    for (auto* rows : {&out.payments, &out.revenue})
        for (money_row& m : *rows)
            out.by_ident[m.ident].push_back(&m);
    return out;
}

std::vector<std::pair<QByteArray, int>> reservation_documents(reservation_money& m, settings& cfg, const xbase::settings& set)
{
    configured_expression pay(cfg.pay, set), income(cfg.income, set);
    return {document_of("credits", m.payments, pay, false), document_of("debits", m.revenue, income, false)};
}

std::vector<std::pair<QByteArray, int>> cash_documents(db::session& ss, const framework::house_key& house,
                                                          const xbase::datetime& lastpdate, settings& cfg,
                                                          const xbase::settings& set)
{
    const QString &org = house.org(), &firm = house.firm();
    configured_expression ha(cfg.exclha, set);
    using key = std::tuple<QString, xbase::decimal, QString, QString, QString, xbase::decimal, QString>;
    std::map<key, named_row> groups;
    const auto names = line_names();
    const xbase::date from = lastpdate.empty() ? xbase::date() : lastpdate.to_date();
    ss.read_cells(s("SELECT ") + columns("j") +
                      s(", h.jinv_date FROM s_jhead h INNER JOIN s_journal j ON j.org = h.org AND j.firm = h.firm "
                        "AND j.ident = h.ident AND j.jnumber = h.jnumber WHERE h.org = ? AND h.firm = ? AND h.transact = ?"),
                  {xbase::value(org), xbase::value(firm), xbase::value(s("10"))}, [&](const db::session::cells& c) {
                      const int head_date = int(std::size(line_columns));
                      if (!from.empty() && c.date(head_date) < from)
                          return true;
                      named_row r{names, {}};
                      for (int i = 0; i < int(std::size(line_columns)); ++i)
                          r.values.push_back(c.value(i));
                      const QString xjtype = c.text(c_jtype) == u"P" ? s("P") : s(" ");
                      r.values.push_back(xbase::value(xjtype));
                      if (!ha.met(r.fields()))
                          return true;
                      r.values[size_t(c_eamount)] = xbase::value(c.number(c_eamount) + c.number(c_eround));
                      const key k{c.text(c_journal), c.number(c_journalpno), xjtype, c.text(c_jbuilder), c.text(c_article),
                                  c.number(c_jtax), c.text(c_vat)};
                      auto [at, fresh] = groups.try_emplace(k, r);
                      if (fresh)
                          return true;
                      for (int f : {c_jquantity, c_amount, c_eamount, c_etaxa})
                          add_to(at->second, f, num(r, f));
                      for (int f : {c_jben_date, c_pricea, c_epricea, c_pkey})
                          keep_largest(at->second, f, r.values[size_t(f)]);
                      return true;
                  });
    std::vector<money_row> credits, debits;
    for (const auto& [k, r] : groups)
        (std::get<2>(k) == u"P" ? credits : debits).push_back(money_of(r, std::get<2>(k) == u"P"));
    configured_expression pay(cfg.pay, set), income(cfg.incomeha, set);
    return {document_of("credits", credits, pay, true), document_of("debits", debits, income, true)};
}

}  // namespace engines::sync::ntak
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
// Each number is the place of a name in line_columns and also the cell index in the result of a
// SELECT built by columns(). A name inserted or moved there shifts them all, so both lists must
// change together. The last four names have no constant and are reached by their place in the list
// alone.
constexpr int c_ident = 0, c_jnumber = 1, c_jtype = 2, c_jbuilder = 3, c_article = 4, c_artd1 = 5, c_room = 6,
              c_position = 7, c_jtax = 8, c_vat = 9, c_jquantity = 10, c_amount = 11, c_eamount = 12, c_eround = 13,
              c_etaxa = 14, c_arrivals = 15, c_jben_date = 16, c_pricea = 17, c_epricea = 18, c_pkey = 19,
              c_jinv_date = 20, c_ecurrency = 21, c_jposno = 22, c_jinvno = 23, c_journal = 24, c_journalpno = 25;

// Equals the number of columns, 30, one past the last real one. It is a slot for the layout and
// not a cell that can be read from the line's own columns.
constexpr int c_xjtype = int(std::size(line_columns));   // "P" for a credit, else " "

// The names of a line's columns as the configured expressions see them, "xjtype" last.
QStringList line_names()
{
    QStringList out;
    for (const char* c : line_columns)
        out << s(c);
    out << s("xjtype");
    return out;
}

// With the alias "j" this gives "j.ident, j.jnumber, ..." in the order of line_columns, which the
// reads by index rely on.
QString columns(const char* alias)
{
    QStringList out;
    for (const char* c : line_columns)
        out << s(alias) + s(".") + s(c);
    return out.join(s(", "));
}

// A null or non-numeric value counts as a default decimal, so sums over named values need no null
// test of their own.
xbase::decimal num(const xbase::value& v) { return v.is_numeric() ? v.number() : xbase::decimal(); }

// A line of a bill or of the cash desk: the fields the report works with, and the named values
// of the columns the configured expressions name (`layout`).
struct line {
    named_row fields;
    QString ident;   // the cash desk's (a bill's lines have their bill's)
    QString jtype, jbuilder, article, artd1, room, vat, ecurrency, jposno, journal;
    int jnumber = 0, position = 0;
    xbase::decimal jtax, eamount, eround, pkey, jinvno, journalpno;
    // Kept beside pkey because a null key has to lose against any real key when the largest is
    // sought.
    bool pkey_null = false;
    xbase::value jinv_date;
};

line read_line(const db::session::cells& c, const row_layout& layout)
{
    line l;
    l.fields = layout.row();
    l.jtype = c.text(c_jtype);
    const QString xjtype = l.jtype == u"P" ? s("P") : s(" ");
    // Values are appended in column order with xjtype last, the order of line_names, so that
    // layout.slot(i) is also the index in values. Columns that no expression names are left out.
    // Another order here would hand the expressions the wrong column.
    if (!layout.fields.isEmpty()) {
        l.fields.values.reserve(size_t(layout.fields.size()));
        for (int i = 0; i < int(std::size(line_columns)); ++i)
            if (layout.slot(i) >= 0)
                l.fields.values.push_back(c.value(i));
        if (layout.slot(c_xjtype) >= 0)
            l.fields.values.push_back(xbase::value(xjtype));
    }
    l.jnumber = int(c.number(c_jnumber).to_int());
    l.jbuilder = c.text(c_jbuilder);
    l.article = c.text(c_article);
    l.artd1 = c.text(c_artd1);
    l.room = c.text(c_room);
    l.position = int(c.number(c_position).to_int());
    l.jtax = c.number(c_jtax);
    l.vat = c.text(c_vat);
    l.eamount = c.number(c_eamount);
    l.eround = c.number(c_eround);
    l.pkey = c.number(c_pkey);
    l.pkey_null = c.null(c_pkey);
    l.jinv_date = c.value(c_jinv_date);
    l.ecurrency = c.text(c_ecurrency);
    l.jposno = c.text(c_jposno);
    l.jinvno = c.number(c_jinvno);
    return l;
}

// The named values of a group of lines: sums and the largest of a column, where named.
void add_to(named_row& r, const row_layout& layout, int c, const xbase::value& v)
{
    // A negative slot means that no expression names the column, and then there is nothing to sum.
    const int at = layout.slot(c);
    if (at >= 0)
        r.values[size_t(at)] = xbase::value(num(r.values[size_t(at)]) + num(v));
}
void keep_largest(named_row& r, const row_layout& layout, int c, const xbase::value& v)
{
    const int at = layout.slot(c);
    if (at < 0)
        return;
    const xbase::value& mine = r.values[size_t(at)];
    // Numbers compare with numbers and dates with dates. A null gives way to the first real value,
    // and a pair of different types leaves the held value in place.
    const bool larger = (v.is_numeric() && mine.is_numeric() && v.number() > mine.number()) ||
                        (v.is_date() && mine.is_date() && v.as_date() > mine.as_date()) ||
                        (!v.is_null() && mine.is_null());
    if (larger)
        r.values[size_t(at)] = v;
}
// The group's own key, the largest of its lines'.
void keep_largest_key(line& group, const line& l)
{
    // A line without a key changes nothing. A group with key 7 that takes a line with key 12 goes
    // on with 12, and the first real key replaces a null one.
    if (!l.pkey_null && (group.pkey_null || l.pkey > group.pkey)) {
        group.pkey = l.pkey;
        group.pkey_null = false;
    }
}
// A group takes a further line: what the sums and the largest values of its named columns are.
void group_line(line& group, const line& l, const row_layout& layout, std::initializer_list<int> summed)
{
    if (layout.fields.isEmpty())
        return;
    // Sums just the columns the caller lists, since the bills and the cash desk treat the rounding
    // differently. The line's own eamount field is not touched here; callers add that themselves.
    for (int c : summed)
        add_to(group.fields, layout, c, layout.slot(c) >= 0 ? l.fields.values[size_t(layout.slot(c))] : xbase::value());
    for (int c : {c_jben_date, c_pricea, c_epricea, c_pkey})
        if (layout.slot(c) >= 0)
            keep_largest(group.fields, layout, c, l.fields.values[size_t(layout.slot(c))]);
}

// Texts without their trailing blanks, made once for the same text (the rows of a report
// repeat their articles, names and currencies).
struct trimmed_texts {
    QHash<QString, QString> made;
    // The reference points into the hash, and a later insert can move its entries, so copy the
    // text before the next call.
    const QString& operator()(const QString& t)
    {
        auto at = made.constFind(t);
        if (at == made.cend())
            at = made.insert(t, xbase::rtrim(t));
        return *at;
    }
};

// The texts that go through trim lose their trailing blanks, but room and jposno are passed on as
// read. A bill's payment gets its share and its room part from the caller afterwards.
money_row money_of(const QString& ident, const line& l, bool payment, trimmed_texts& trim)
{
    money_row m;
    m.fields = l.fields;
    m.ident = ident;
    m.jnumber = l.jnumber;
    m.position = l.position;
    m.room = l.room;
    m.jposno = l.jposno;
    m.article = trim(l.article);
    m.artd1 = trim(l.artd1);
    m.ecurrency = trim(l.ecurrency);
    m.jinvno = l.jinvno.to_int();
    m.pkey = l.pkey.to_int();
    m.jinv_date = l.jinv_date;
    m.eamount = l.eamount;
    m.jtax = l.jtax;
    m.payment = payment;
    return m;
}

// One bill's lines: its revenue groups and its payments shared over its room parts.
void bill_rows(const QString& ident, std::vector<line>& lines, const row_layout& layout, reservation_money& out,
               configured_expression& inc, configured_expression& pay, trimmed_texts& trim)
{
    // the groups of the revenue lines by room, position, builder, article and VAT, in the
    // order of their first lines
    std::vector<line*> groups;
    // Holds the amount of each room and position, the weights by which payments are shared out
    // below.
    std::map<std::pair<QString, int>, xbase::decimal> parts;
    xbase::decimal total;
    const bool jtype_named = layout.slot(c_jtype) >= 0;
    for (line& l : lines) {
        const bool room_part = l.jtype == u" ";
        if (room_part) {
            // The rounding belongs to the weight. This runs before the condition is tested, so a
            // room line that the condition turns down still counts towards the shares.
            const xbase::decimal part = l.eamount + l.eround;
            parts[{l.room, l.position}] += part;
            total += part;
        }
        // Lines of type "S" give revenue too but no weight. Payments fail this test and wait for
        // the second pass.
        if (!(room_part || l.jtype == u"S") || !inc.met(l.fields.values))
            continue;
        line* group = nullptr;
        for (line* g : groups)
            if (g->room == l.room && g->position == l.position && g->jbuilder == l.jbuilder && g->article == l.article &&
                g->jtax == l.jtax && g->vat == l.vat) {
                group = g;
                break;
            }
        if (!group) {
            // The group's first line itself serves as the group and takes the sums. The pointers
            // hold because the vector of lines doesn't grow in this function.
            groups.push_back(&l);
            // The group shows a blank type to the document's expression even when it began with an
            // "S" line. This must follow inc.met, which tests the line's own type.
            if (jtype_named)
                l.fields.values[size_t(layout.slot(c_jtype))] = xbase::value(s(" "));
            continue;
        }
        group->eamount = group->eamount + l.eamount;
        keep_largest_key(*group, l);
        group_line(*group, l, layout, {c_jquantity, c_amount, c_eamount, c_eround, c_etaxa, c_arrivals});
    }
    for (const line* g : groups)
        out.revenue.push_back(money_of(ident, *g, false, trim));
    // The revenue rows are already stored and stay. Room lines of 50 and -50 end here just as a
    // bill without room lines does, and the division by total below is avoided.
    if (total.is_zero())
        return;   // no share of a room part can be computed: the bill gives no payment rows
    const int eamount_at = layout.slot(c_eamount), amount_at = layout.slot(c_amount);
    for (const auto& [part_key, part] : parts)
        for (const line& l : lines) {
            if (l.jtype != u"P" || !pay.met(l.fields.values))
                continue;
            money_row m = money_of(ident, l, true, trim);
            // A payment of 90 on a bill with room parts of 200 and 100 gives 90 * 200 / 300 =
            // 60.00 and 90 * 100 / 300 = 30.00. The line itself keeps its full amount, so each
            // part starts again from 90.
            m.eamount = (m.eamount * part / total).round(2);
            if (eamount_at >= 0)
                m.fields.values[size_t(eamount_at)] = xbase::value(m.eamount);
            // The named amount is shared by the same ratio, starting from the unshared line, so
            // that expressions see figures that fit the row.
            if (amount_at >= 0)
                m.fields.values[size_t(amount_at)] = xbase::value((num(l.fields.values[size_t(amount_at)]) * part / total).round(2));
            m.room = part_key.first;
            m.position = part_key.second;
            out.payments.push_back(std::move(m));
        }
}

QString id_tail(const money_row& m, const QString& bed)
{
    // Position 2, a room that room_id gives as 101 and bed A make "2-101-A"; without a bed the
    // tail ends after the room.
    QString t = QString::number(m.position) + u'-' + room_id(m.room);
    if (!bed.isEmpty())
        t += u'-' + bed;
    return t;
}

// The credits or the debits document: one element per bed of a row (or one for the whole room).
struct money_writer {
    // The expression is held by reference and must outlive the writer. With house set, rows are
    // written without beds or a reservation.
    money_writer(const char* root, configured_expression& e, bool house) : x(s(root)), category(e), house_account(house) {}
    xml_out x;
    configured_expression& category;
    bool house_account;
    // texts that the rows repeat, made once for the last row's value
    xbase::value time;
    QString time_text;
    xbase::decimal tax;
    QString tax_text = amount_text(xbase::decimal() / xbase::decimal(100));

    void row(const money_row& m)
    {
        const QStringList beds = house_account ? QStringList() : beds_of(m.beds);
        const int n = int(beds.size());
        if (!(m.jinv_date == time)) {
            time = m.jinv_date;
            time_text = cons_time(time);
        }
        // The scale is compared as well, so 27 and 27.00 are not taken for the same text. Payments
        // carry no VAT and leave the held rate alone.
        if (!m.payment && !(m.jtax == tax && m.jtax.scale() == tax.scale())) {
            tax = m.jtax;
            // The rate is held as a percentage: 27 is divided to 0.27 before it is written.
            tax_text = amount_text(m.jtax / xbase::decimal(100));
        }
        // Series A, invoice 15 and key 420 give "A/15-420". One payment can yield several rows
        // with this same head, one per room part, and the tail tells them apart.
        const QString head = m.jposno + u'/' + QString::number(m.jinvno) + u'-' + QString::number(m.pkey);
        // A row without beds still gives one element, for the whole room. An amount of 100 over
        // three beds is written as 33.33 for each.
        for (int i = 0; i < std::max(1, n); ++i) {
            const QString bed = n ? beds[i] : QString();
            const xbase::decimal amount = n ? (m.eamount / xbase::decimal(n)).round(2) : m.eamount.round(2);
            const QString tail = house_account ? QString() : id_tail(m, bed);
            const QString id = house_account ? head : head + u'-' + tail;
            const QString res = house_account ? s("0") : m.ident + u'-' + tail;
            x.open(m.payment ? "credit" : "debit");
            x.text("amount", amount_text(amount));
            x.text("consTime", time_text);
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
                x.text("productVat", tax_text);
                x.text("debitId", id);
            }
            x.text("resId", res);
            x.close();
            ++x.elements;
        }
    }
};

std::pair<QByteArray, int> document_of(const char* root, std::vector<money_row>& rows, configured_expression& category,
                                       bool house_account)
{
    money_writer w(root, category, house_account);
    for (const money_row& m : rows)
        w.row(m);
    // Counts elements and not rows: a row with two beds adds two.
    const int n = w.x.elements;
    return {w.x.finish(), n};
}

}  // namespace

// Takes every row of the reservation that is still free, whatever its room or position. Call it
// after assign_own for the same reservation, or the rows that belong to other rooms are gone
// before they can be matched.
void reservation_money::assign_rest(const QString& ident, int position, const QString& room, const QString& beds)
{
    const auto rows = by_ident.constFind(ident);
    if (rows == by_ident.cend())
        return;
    for (money_row* m : *rows)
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
    const auto rows = by_ident.constFind(ident);
    if (rows == by_ident.cend())
        return;
    // A row is claimed once: the assigned flag keeps a later call from moving it. Position and
    // room must both match, and the row then takes the caller's form of the room, which goes into
    // its ids.
    for (money_row* m : *rows)
        if (!m->assigned && m->position == position && same_padded(m->room, room, room_w)) {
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
    // Compared with idents cut of trailing blanks, so the caller's list has to come without them.
    const std::set<QString> wanted(idents.begin(), idents.end());
    std::set<std::pair<QString, int>> bills;   // booked, storno or voided bills: jstate not blank
    ss.read_cells(s("SELECT ident, jnumber, jstate FROM s_jhead WHERE org = ? AND firm = ?"),
                  {xbase::value(org), xbase::value(firm)}, [&](const db::session::cells& c) {
                      const QString ident = xbase::rtrim(c.text(0));
                      if (!c.text(2, true).isEmpty() && wanted.count(ident))
                          bills.insert({ident, int(c.number(1).to_int())});
                      return true;
                  });
    // the rows' named values: what the conditions and the documents' expressions name
    configured_expression inc(cfg.exclinc, set), pay(cfg.exclpay, set), pay_category(cfg.pay, set),
        income_category(cfg.income, set);
    // One layout covers all four expressions, so a line is read once and serves both the
    // conditions here and the documents later. It must stand before the first line is read.
    out.layout = row_layout::of(line_names(), {&inc, &pay, &pay_category, &income_category});
    trimmed_texts trim;
    std::vector<line> bill;
    // the bill of the lines read: a bill is looked up once, at its first line
    QString current_text, current_ident;
    int current_number = 0;
    bool reported = false;
    // Works on current_ident and must therefore run before the next bill's ident is stored.
    const auto flush = [&] {
        if (!bill.empty())
            bill_rows(current_ident, bill, out.layout, out, inc, pay, trim);
        bill.clear();
    };
    // The order by ident and number brings a bill's lines together; without it a bill would be
    // flushed in pieces, each with its own total and shares.
    ss.read_cells(s("SELECT ") + columns("j") + s(" FROM s_journal j WHERE j.org = ? AND j.firm = ? ORDER BY j.ident, j.jnumber, j.pkey"),
                  {xbase::value(org), xbase::value(firm)}, [&](const db::session::cells& c) {
                      const int number = int(c.number(c_jnumber).to_int());
                      // The raw text is compared first, which spares the trimming for further
                      // lines of the same bill. Idents that differ just in trailing blanks pass
                      // this test but not the one below, and stay one bill.
                      if (current_text.isNull() || number != current_number || !c.text_is(c_ident, current_text)) {
                          const QString text = c.text(c_ident), ident = xbase::rtrim(text);
                          if (current_text.isNull() || number != current_number || ident != current_ident) {
                              flush();
                              current_ident = ident;
                              current_number = number;
                              reported = bills.count({current_ident, number}) > 0;
                          }
                          // A null current_text means that no line has been read yet, so a null
                          // ident is stored as an empty text instead.
                          current_text = text.isNull() ? s("") : text;
                      }
                      if (reported)
                          bill.push_back(read_line(c, out.layout));
                      return true;
                  });
    // The last bill has no following line to trigger its flush.
    flush();
    // The index points into the two vectors, so it is built once they are complete. Adding rows
    // afterwards could move them and leave the pointers dangling.
    for (auto* rows : {&out.payments, &out.revenue})
        for (money_row& m : *rows)
            out.by_ident[m.ident].push_back(&m);
    return out;
}

std::vector<std::pair<QByteArray, int>> reservation_documents(reservation_money& m, settings& cfg, const xbase::settings& set)
{
    configured_expression pay(cfg.pay, set), income(cfg.income, set);
    // These expressions are new objects, so they are laid out on the fields the rows were read
    // with; otherwise their names would not meet the right values.
    pay.lay_out(m.layout.fields);
    income.lay_out(m.layout.fields);
    return {document_of("credits", m.payments, pay, false), document_of("debits", m.revenue, income, false)};
}

std::vector<std::pair<QByteArray, int>> cash_documents(db::session& ss, const framework::house_key& house,
                                                          const xbase::datetime& lastpdate, settings& cfg,
                                                          const xbase::settings& set)
{
    const QString &org = house.org(), &firm = house.firm();
    configured_expression ha(cfg.exclha, set), pay(cfg.pay, set), income(cfg.incomeha, set);
    const row_layout layout = row_layout::of(line_names(), {&ha, &pay, &income});
    using key = std::tuple<QString, xbase::decimal, QString, QString, QString, xbase::decimal, QString>;
    // The map keeps the groups in key order, which is also the order of the elements in both
    // documents.
    std::map<key, line> groups;
    // The time of day is dropped: after a last report on 3 May at 14:30, bills dated 3 May are
    // read again. An empty time sets no lower limit.
    const xbase::date from = lastpdate.empty() ? xbase::date() : lastpdate.to_date();
    const int eamount_at = layout.slot(c_eamount);
    ss.read_cells(s("SELECT ") + columns("j") +
                      s(", h.jinv_date FROM s_jhead h INNER JOIN s_journal j ON j.org = h.org AND j.firm = h.firm "
                        "AND j.ident = h.ident AND j.jnumber = h.jnumber WHERE h.org = ? AND h.firm = ? AND h.transact = ?"),
                  {xbase::value(org), xbase::value(firm), xbase::value(s("10"))}, [&](const db::session::cells& c) {
                      // The bill's own date follows the 30 line columns, so its index is 30. The
                      // limit is tested on this date, not on the line's.
                      const int head_date = int(std::size(line_columns));
                      if (!from.empty() && c.date(head_date) < from)
                          return true;
                      line l = read_line(c, layout);
                      l.ident = c.text(c_ident);
                      if (!ha.met(l.fields.values))
                          return true;
                      // The rounding goes into the amount after ha.met, so the condition sees the
                      // stored amount while the document's expression sees the rounded one.
                      l.eamount = l.eamount + l.eround;
                      if (eamount_at >= 0)
                          l.fields.values[size_t(eamount_at)] = xbase::value(l.eamount);
                      const key k{c.text(c_journal), c.number(c_journalpno), l.jtype == u"P" ? s("P") : s(" "), l.jbuilder,
                                  l.article, l.jtax, l.vat};
                      // A new key stores a copy of the line as its group. For a known key the line
                      // is added to the held group, whose texts stay those of its first line.
                      auto [at, fresh] = groups.try_emplace(k, l);
                      if (fresh)
                          return true;
                      at->second.eamount = at->second.eamount + l.eamount;
                      keep_largest_key(at->second, l);
                      // The rounding column is missing from the sums because it was already added
                      // to eamount above.
                      group_line(at->second, l, layout, {c_jquantity, c_amount, c_eamount, c_etaxa});
                      return true;
                  });
    trimmed_texts trim;
    std::vector<money_row> credits, debits;
    for (const auto& [k, l] : groups) {
        // The third part of the key is "P" for payments and decides which document the group goes
        // to.
        const bool credit = std::get<2>(k) == u"P";
        (credit ? credits : debits).push_back(money_of(xbase::rtrim(l.ident), l, credit, trim));
    }
    return {document_of("credits", credits, pay, true), document_of("debits", debits, income, true)};
}

}  // namespace engines::sync::ntak

#include "engines/sync/ntak_report.h"

#include <set>

#include "data/schema_loader.h"
#include "engines/prices/channel_connections.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/net/http_post.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "engines/sync/ntak_parts.h"
#include "engines/sync/run_context.h"

namespace engines::sync {

namespace ntak {

namespace {

using xbase::s;

// The fields of a stay row, as the status and channel expressions see them.
const char* const stay_columns[] = {
    "hq.ident", "hq.position", "hq.room", "hq.beds", "hq.bfill", "hq.info", "hq.sex", "hq.mix", "hq.fix", "hq.checkio",
    "hq.match1r", "hq.rtypeused", "p.checkio", "r.regcode", "r.match2", "r.guest_r", "r.ruser01", "r.ruser02", "r.ruser03",
    "r.ruser04", "r.ruser05", "r.ruser06", "r.ruser07", "r.reg", "r.count", "p.arrival", "p.departure", "g.lastname",
    "g.firstname", "g.zip", "g.birth", "g.nation1", "g.nation2", "g.guest", "r.cdate", "r.wdate"};
constexpr int k_ident = 0, k_position = 1, k_room = 2, k_info = 5, k_reg = 23, k_count = 24, k_arrival = 25,
              k_departure = 26, k_lastname = 27, k_firstname = 28, k_zip = 29, k_nation1 = 31, k_guest = 33,
              k_cdate = 34, k_wdate = 35, k_totalrooms = 36;

// The names of a stay row's fields as the expressions see them, "totalrooms" last.
QStringList stay_names()
{
    QStringList out;
    for (const char* c : stay_columns)
        out << (s(c) == u"p.checkio" ? s("checkiop") : s(c).section(u'.', 1));
    out << s("totalrooms");
    return out;
}

// A room booking of a path with its reservation, path and guest: the fields the report writes,
// and the named values of those the configured expressions name.
struct stay {
    named_row fields;
    QString ident, room, info, reg, nation1, guest, lastname, firstname, zip;
    long long position = 0, count = 0, totalrooms = 0;
    xbase::date arrival, departure;
};

struct traveller {
    QString nation1, nation2, firstname, lastname, gender, puser01, zip, room;
    xbase::date birth, arrival, departure;
};

void rooms_document(db::session& ss, nelv& n, settings& cfg, const QString& org, const QString& firm,
                    const xbase::datetime& lastpdate, const xbase::date& today, document& out)
{
    QString descript;
    ss.read_cells(s("SELECT descript FROM s_firm WHERE org = ? AND firm = ?"), {xbase::value(org), xbase::value(firm)},
                  [&](const db::session::cells& c) {
                      descript = xbase::rtrim(c.text(0));
                      return false;
                  });
    xml_out x(s("rooms"));
    QHash<QString, QString> building_names, type_names;
    const auto described = [&](QHash<QString, QString>& cache, const char* list, const QString& code) {
        const auto hit = cache.constFind(code);
        if (hit != cache.cend())
            return *hit;
        const QString d = xbase::rtrim(n.code_descript(s(list), xbase::value(code)));
        cache.insert(code, d);
        return d;
    };
    const xbase::date oldest = today.empty() ? today : xbase::date::from_jdn(today.jdn() - 31);
    ss.read_cells(s("SELECT room, bed, sparebed, building, rtype, dto, cdate, wdate FROM s_room WHERE org = ? AND firm = ? "
                    "AND bed > 0 ORDER BY room"),
                  {xbase::value(org), xbase::value(firm)}, [&](const db::session::cells& c) {
                      const xbase::date dto = c.date(5);
                      if (!dto.empty() && dto < oldest)
                          return true;
                      if (!lastpdate.empty() && c.datetime(6) < lastpdate && c.datetime(7) < lastpdate)
                          return true;
                      const QString room = c.text(0), rid = room_id(room), rtype = xbase::rtrim(c.text(4));
                      const long long beds = c.number(1).to_int(), spare = c.number(2).to_int();
                      if (!cfg.rt_category.contains(rtype))
                          cfg.rt_category.insert(rtype, hungary(n, s("rt") + rtype).value_or(s("EGYEB")));
                      for (long long i = 0; i <= beds + spare; ++i) {
                          x.open("room");
                          x.text("unitId", cfg.unit_id, true);
                          x.text("type", i == 0 ? s("room") : s("bed"));
                          if (i > 0) {
                              x.text("bedId", rid + u'-' + QString::number(i));
                              x.text("bedName", QString::number(i));
                          }
                          x.text("roomId", rid);
                          x.text("roomName", xbase::rtrim(room.left(6)));
                          x.text("unitCode", cfg.unit_code, true);
                          x.text("unitName", descript, true);
                          x.text("buildingId", xbase::rtrim(c.text(3)));
                          x.text("buildingName", described(building_names, "building", c.text(3)));
                          x.text("catId", rtype);
                          x.text("catName", described(type_names, "rtype", c.text(4)));
                          x.text("catNtak", cfg.rt_category.value(rtype));
                          x.text("catSbeds", QString::number(beds));
                          x.text("catDbeds", s("0"));
                          x.text("roomEbeds", QString::number(spare));
                          x.close();
                          ++x.elements;
                      }
                      return true;
                  });
    out = {s("rooms"), s("Rooms"), s("/rooms"), {}, x.elements};
    out.xml = x.finish();
}

// The stay rows of step 4, with totalrooms; ordered by reg, ident, position. `excl` is the
// condition a row must meet, laid out on `layout`.
std::vector<stay> stay_rows(db::session& ss, const QString& org, const QString& firm, const xbase::datetime& lastpdate,
                            configured_expression& excl, const row_layout& layout)
{
    QString orgc = org, firmc = firm;
    ss.read_cells(s("SELECT orgc, firmc FROM s_firm WHERE org = ? AND firm = ?"), {xbase::value(org), xbase::value(firm)},
                  [&](const db::session::cells& c) {
                      if (!c.text(0, true).isEmpty()) {
                          orgc = c.text(0);
                          firmc = c.text(1);
                      }
                      return false;
                  });
    QStringList cols;
    for (const char* c : stay_columns)
        cols << s(c);
    std::vector<stay> rows;
    QHash<QString, int> per_path;
    const int totalrooms_at = layout.slot(k_totalrooms);
    ss.read_cells(s("SELECT ") + cols.join(s(", ")) +
                      s(" FROM s_reser r INNER JOIN s_reser_p p ON p.org = r.org AND p.firm = r.firm AND p.ident = r.ident "
                        "INNER JOIN s_reser_hq hq ON hq.org = p.org AND hq.firm = p.firm AND hq.ident = p.ident "
                        "AND hq.position = p.position INNER JOIN s_guest g ON g.org = ? AND g.firm = ? AND g.guest = r.guest_g "
                        "WHERE r.org = ? AND r.firm = ? ORDER BY r.reg, hq.ident, hq.position, hq.room"),
                  {xbase::value(orgc), xbase::value(firmc), xbase::value(org), xbase::value(firm)},
                  [&](const db::session::cells& c) {
                      // changed since the last report: by cdate, or by wdate while it was never edited
                      const xbase::datetime stamp = c.datetime(k_cdate).empty() ? c.datetime(k_wdate) : c.datetime(k_cdate);
                      if (!lastpdate.empty() && stamp < lastpdate)
                          return true;
                      stay r;
                      r.fields = layout.row();
                      if (!layout.fields.isEmpty()) {
                          r.fields.values.reserve(size_t(layout.fields.size()));
                          for (int i = 0; i < int(std::size(stay_columns)); ++i)
                              if (layout.slot(i) >= 0)
                                  r.fields.values.push_back(c.value(i));
                          if (totalrooms_at >= 0)
                              r.fields.values.push_back(xbase::value(0));
                      }
                      if (!excl.met(r.fields.values))
                          return true;
                      r.ident = c.text(k_ident);
                      r.position = c.number(k_position).to_int();
                      r.room = c.text(k_room);
                      r.info = c.text(k_info);
                      r.reg = c.text(k_reg);
                      r.count = c.number(k_count).to_int();
                      r.arrival = c.date(k_arrival);
                      r.departure = c.date(k_departure);
                      r.lastname = c.text(k_lastname).trimmed();
                      r.firstname = c.text(k_firstname).trimmed();
                      r.zip = c.text(k_zip).trimmed();
                      r.nation1 = c.text(k_nation1);
                      r.guest = c.text(k_guest).remove(u' ');
                      ++per_path[r.ident + u'/' + QString::number(r.position)];
                      rows.push_back(std::move(r));
                      return true;
                  });
    for (stay& r : rows) {
        r.totalrooms = per_path.value(r.ident + u'/' + QString::number(r.position));
        if (totalrooms_at >= 0)
            r.fields.values[size_t(totalrooms_at)] = xbase::value(int(r.totalrooms));
    }
    return rows;
}

std::map<QString, std::vector<traveller>> travellers_of(db::session& ss, const QString& org, const QString& firm,
                                                        const std::set<QString>& idents)
{
    std::map<QString, std::vector<traveller>> out;
    ss.read_cells(s("SELECT ident, nation1, nation2, firstname, lastname, gender, puser01, zip, room, birth, arrival, departure "
                    "FROM s_reser_pa WHERE org = ? AND firm = ? ORDER BY ident, no"),
                  {xbase::value(org), xbase::value(firm)}, [&](const db::session::cells& c) {
                      const QString ident = c.text(0);
                      if (!idents.count(ident))
                          return true;
                      out[ident].push_back({c.text(1, true), c.text(2, true), c.text(3, true), c.text(4, true),
                                            c.text(5, true), xbase::rtrim(c.text(6)), c.text(7, true), c.text(8),
                                            c.date(9), c.date(10), c.date(11)});
                      return true;
                  });
    return out;
}

// The travellers of one stay row, by the first rule that fits.
std::vector<const traveller*> row_travellers(const stay& r, const std::vector<traveller>* all)
{
    std::vector<const traveller*> out;
    if (!all)
        return out;
    const long long total = r.totalrooms, count = r.count;
    const bool everyone = (total == 1) || (total == count);
    const bool by_dates = !everyone && count != 1;
    // rooms compare as the path stores its room
    static const int room_w = data::schema_loader::declared_width(s("s_reser_pa"), s("room"));
    for (const traveller& t : *all) {
        if (!everyone && !same_padded(t.room, r.room, room_w))
            continue;
        if (by_dates && (t.arrival != r.arrival || t.departure != r.departure))
            continue;
        out.push_back(&t);
    }
    return out;
}

void write_guest(xml_out& x, nelv& n, QHash<QString, QString>& nations, const traveller& t)
{
    x.open("guest");
    x.text("countryOfNat", t.nation2);
    x.text("countryOfRes", two_letters(n, nations, t.nation1));
    x.text("dob", iso_date(t.birth));
    x.text("firstName", t.firstname);
    x.text("lastName", t.lastname);
    x.text("gender", t.gender == u"1" ? s("M") : t.gender == u"2" ? s("F") : s("U"));
    const bool whole = !t.lastname.isEmpty() && !t.firstname.isEmpty() && !t.birth.empty();
    x.text("guestId", whole ? md5_upper(t.lastname + t.firstname + iso_date(t.birth)) : QString());
    x.text("ntakttax", t.puser01.isEmpty() ? s("KOTELES") : t.puser01);
    x.text("zip", t.zip);
    x.close();
}

struct stay_writer {
    nelv& n;
    settings& cfg;
    configured_expression &status, &channel;   // laid out on the stays' named values
    QHash<QString, QString> nations;
    xml_out x{s("reservations")};

    void row(const stay& r, const std::vector<const traveller*>& guests)
    {
        const QString ident = xbase::rtrim(r.ident), rid = room_id(r.room);
        const QString pos = QString::number(r.position);
        const QStringList beds = beds_of(r.info);
        const QString chan = cfg.has_channel ? expression_text(channel, r.fields) : s("OTA");
        const QString state = expression_text(status, r.fields);
        const QString checkin = iso_date(r.arrival), checkout = iso_date(r.departure), reg = xbase::ltrim(r.reg);
        for (int i = 0; i < std::max<int>(1, int(beds.size())); ++i) {
            const QString bed = beds.isEmpty() ? QString() : beds[i];
            const QString tail = pos + u'-' + rid + (bed.isEmpty() ? QString() : u'-' + bed);
            x.open("reservation");
            for (const char* c : {"channelId", "channelNTAK", "channelName"})
                x.text(c, chan);
            x.text("checkin", checkin);
            x.text("checkout", checkout);
            x.text("resId", ident + u'-' + tail);
            x.text("resNr", reg + u'-' + tail);
            if (bed.isEmpty())
                x.text("roomId", rid);
            else
                x.text("bedId", rid + u'-' + bed);
            x.text("status", state);
            x.open("customer");
            x.text("countryOfRes", two_letters(n, nations, r.nation1));
            x.text("custId", r.guest);
            x.text("firstName", r.firstname);
            x.text("lastName", r.lastname);
            x.text("zip", r.zip);
            x.close();
            if (!guests.empty()) {
                x.open("guests");
                if (bed.isEmpty())
                    for (const traveller* t : guests)
                        write_guest(x, n, nations, *t);
                else if (i < int(guests.size()))
                    write_guest(x, n, nations, *guests[size_t(i)]);
                x.close();
            }
            x.close();
            ++x.elements;
        }
    }
};

void stays_and_money(db::session& ss, nelv& n, settings& cfg, const QString& org, const QString& firm,
                     const xbase::datetime& lastpdate, std::vector<document>& out)
{
    const xbase::settings& set = ss.settings();
    configured_expression excl(cfg.exclres, set), status(cfg.status, set), channel(cfg.channel, set);
    const row_layout layout = row_layout::of(stay_names(), {&excl, &status, &channel});
    const std::vector<stay> rows = stay_rows(ss, org, firm, lastpdate, excl, layout);
    if (rows.empty())
        return;
    std::vector<QString> idents;
    std::set<QString> ident_set;
    for (const stay& r : rows)
        if (ident_set.insert(r.ident).second)
            idents.push_back(xbase::rtrim(r.ident));
    reservation_money money = read_reservation_money(ss, framework::house_key(org, firm), idents, cfg, set);
    const auto travellers = travellers_of(ss, org, firm, ident_set);
    stay_writer w{n, cfg, status, channel, {}};
    const stay* previous = nullptr;
    const auto rest_of = [&](const stay& p) { money.assign_rest(xbase::rtrim(p.ident), int(p.position), p.room, p.info); };
    for (const stay& r : rows) {
        if (previous && previous->ident != r.ident)
            rest_of(*previous);
        money.assign_own(xbase::rtrim(r.ident), int(r.position), r.room, r.info);
        const auto t = travellers.find(r.ident);
        w.row(r, row_travellers(r, t == travellers.end() ? nullptr : &t->second));
        previous = &r;
    }
    rest_of(*previous);
    out.push_back({s("reservations"), s("Reservations"), s("/reservations"), {}, w.x.elements});
    out.back().xml = w.x.finish();
    auto docs = reservation_documents(money, cfg, set);
    out.push_back({s("credits"), s("Credits"), s("/credits"), std::move(docs[0].first), docs[0].second});
    out.push_back({s("debits"), s("Debits"), s("/debits"), std::move(docs[1].first), docs[1].second});
}

}  // namespace

std::vector<document> build(db::session& ss, nelv& n, const framework::house_key& house,
                            const xbase::datetime& lastpdate, const xbase::date& today)
{
    const QString &org = house.org(), &firm = house.firm();
    std::vector<document> out;
    settings cfg = settings::read(n, house);
    out.emplace_back();
    rooms_document(ss, n, cfg, org, firm, lastpdate, today, out.back());
    stays_and_money(ss, n, cfg, org, firm, lastpdate, out);
    auto cash = cash_documents(ss, house, lastpdate, cfg, ss.settings());
    out.push_back({s("house account credits"), s("Credits House Account resId=0"), s("/credits"), std::move(cash[0].first),
                   cash[0].second});
    out.push_back({s("house account debits"), s("Debits House Account resId=0"), s("/debits"), std::move(cash[1].first),
                   cash[1].second});
    return out;
}

}  // namespace ntak

namespace {

using xbase::s;

// The house's bearer token, opened from its sealed form; nothing after a warning.
std::optional<QByteArray> token_of(run_context& run)
{
    const QString stored = ntak::hungary(run.config(), s("auth")).value_or(QString());
    QString problem;
    auto token = engines::prices::channel_credentials::open_entry(run.root(), s("hungary;auth"), stored, problem);
    if (!token) {
        run.warning(s("NTAK %1: %2").arg(run.house(), problem));
        return std::nullopt;
    }
    *token = token->trimmed();
    if (token->contains('\r') || token->contains('\n')) {
        engines::prices::channel_credentials::wipe(*token);
        run.warning(s("NTAK %1: the token holds a line break").arg(run.house()));
        return std::nullopt;
    }
    return token;
}

}  // namespace

int internet_one_download_ntak(run_context& run)
{
    const xbase::datetime report_time = os::clock::now_value();
    db::cursor& c = run.connection();
    const QString org = c.text(s("org")), firm = c.text(s("firm")), server = c.text(s("in_server")).trimmed();
    const QString path = c.text(s("in_path")).trimmed();
    auto token = token_of(run);
    if (!token)
        return 0;
    const std::vector<ntak::document> docs =
        ntak::build(run.session(), run.config(), framework::house_key(org, firm), run.stored_connection().stamp(s("lastpdate")), os::clock::today());
    bool complete = true;
    for (const ntak::document& d : docs) {
        if (d.elements == 0)
            continue;
        net::http_request q;
        // a port written behind the host ("host:8443") is honoured; 443 otherwise
        q.url = QUrl(s("https://") + server);
        q.url.setPath(path + d.resource);
        q.content_type = "application/xml; charset=utf-8";
        q.body = d.xml;
        q.headers.push_back({"Authorization", "Bearer " + *token});
        q.read_ms = run.read_timeout_ms();
        q.max_answer = qint64(1) << 20;
        const net::http_answer a = net::http_post(q);
        if (a.status == 0) {
            run.error(0, ntak_error_unreachable, server);
            complete = false;
            break;
        }
        if (a.ok()) {
            run.status(s("NTAK ") + d.what + s(" uploaded: ok"));
            continue;
        }
        complete = false;
        run.status(d.name + s(": ") + QString::fromUtf8(a.body.left(2000)));
        run.error(0, ntak_error_refused, QString::number(a.status));
        run.status(s("NTAK ") + d.what + s(" uploaded: error http status: ") + QString::number(a.status));
    }
    engines::prices::channel_credentials::wipe(*token);
    if (!complete)
        return 0;
    db::cursor& stored = run.stored_connection();
    try {
        stored.replace(s("lastpdate"), xbase::value(report_time));
        run.session().save({&stored});
    } catch (const std::exception& e) {
        run.warning(s("NTAK %1: the time of the report was not stored: %2").arg(run.house(), QString::fromUtf8(e.what())));
    }
    return 0;
}

}  // namespace engines::sync

#include "engines/desklists/reser_search.h"

#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"

namespace engines::desklists {

namespace {

const QString result = QString::fromLatin1(reser_search::result_alias);

QString text_of(const xbase::value& v)
{
    return v.is_text() ? v.text() : QString();
}

long long int_of(const xbase::value& v)
{
    return v.is_null() || v.is_text() ? 0 : v.number().to_int();
}

QString without_blanks(QString s)
{
    s.remove(u' ');
    return s;
}

}  // namespace

xbase::date reser_search::reference_day(const xbase::datetime& moment, int checkouth, int checkoutm)
{
    const xbase::date day = moment.to_date();
    if (day.empty())
        return day;
    return moment.hour() * 100 + moment.minute() < checkouth * 100 + checkoutm ? day.add_days(-1) : day;
}

QString reser_search::search_text(const QString& stype, const QString& text)
{
    return stype.mid(1, 1) == QLatin1String("1") ? xbase::rtrim(text) : xbase::alltrim(text);
}

reser_search::statement reser_search::make_statement(const request& r, const xbase::date& reference, const framework::house_key& house,
                                                     const framework::house_key& guest_house)
{
    const QString &org = house.org(), &firm = house.firm();
    const QString &orgc = guest_house.org(), &firmc = guest_house.firm();
    statement st;
    auto& p = st.params;
    QString sql = QStringLiteral(
        "SELECT p.ident, p.position, p.count, p.arrival, p.departure, p.nights, p.number, p.checkio, "
        "r.reg, r.match1, r.regcode, r.bgcolor, r.fgcolor, r.count, g.city, g.name1, g.name2, MIN(h.room) "
        "FROM s_reser_p p "
        "INNER JOIN s_reser r ON r.org = p.org AND r.firm = p.firm AND r.ident = p.ident "
        "INNER JOIN s_guest g ON g.org = ? AND g.firm = ? AND g.guest = r.guest_g "
        "LEFT JOIN s_reser_hq h ON h.org = p.org AND h.firm = p.firm AND h.ident = p.ident AND h.position = p.position "
        "WHERE p.org = ? AND p.firm = ? AND p.departure >= ?");
    const xbase::datetime next_day = xbase::datetime::from_parts(reference.add_days(1));
    p = {orgc, firmc, org, firm, next_day};
    if (!r.moredays) {
        sql += QStringLiteral(" AND p.arrival < ?");
        p.emplace_back(next_day);
    }
    const QString cls = r.stype.left(1);
    if (!cls.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND r.regcode LIKE ?");
        p.emplace_back(cls + u'%');
    }
    const QString text = search_text(r.stype, r.text);
    const QString kind = r.stype.mid(1, 1);
    if (!text.isEmpty()) {
        if (kind == QLatin1String("1")) {
            sql += QStringLiteral(" AND (UPPER(h.room) LIKE ? OR UPPER(h.room) LIKE ?)");
            p.emplace_back(text + u'%');
            p.emplace_back(xbase::ltrim(text) + u'%');
        } else if (kind == QLatin1String("5")) {
            sql += QStringLiteral(" AND r.match1 LIKE ?");
            p.emplace_back(text + u'%');
        } else if (kind == QLatin1String("3")) {
            sql += QStringLiteral(
                " AND (r.match1 LIKE ? OR r.match2 LIKE ? OR UPPER(g.zip_city) LIKE ? OR UPPER(g.name2) LIKE ? "
                "OR UPPER(g.name3) LIKE ? OR UPPER(g.name1) LIKE ? OR UPPER(g.street) LIKE ? OR TRIM(r.reg) = ? "
                "OR UPPER(h.room) LIKE ?)");
            const QString inside = u'%' + text + u'%';
            for (int i = 0; i < 7; ++i)
                p.emplace_back(inside);
            p.emplace_back(text);
            p.emplace_back(text + u'%');
        }
    }
    sql += QStringLiteral(
        " GROUP BY p.ident, p.position, p.count, p.arrival, p.departure, p.nights, p.number, p.checkio, "
        "r.reg, r.match1, r.regcode, r.bgcolor, r.fgcolor, r.count, g.city, g.name1, g.name2");
    sql += r.moredays ? QStringLiteral(" ORDER BY p.arrival, r.match1, p.ident, p.position")
                      : QStringLiteral(" ORDER BY r.match1, p.ident, p.position");
    st.sql = sql;
    return st;
}

void reser_search::create_result(db::session& s)
{
    if (s.is_open(result))
        return;
    s.create_work(result, db::table_def::parse(QStringLiteral("table w_arrive\n"
                                                              "field text C 71\nfield ident C 17\nfield bgcolor N 10 0\n"
                                                              "field fgcolor N 10 0\nfield regcode C 2\nfield arrival T\n"
                                                              "field departure T\nfield path C 7\nfield position N 3 0\n"
                                                              "field checkio C 1\nfield nights N 4 0\nfield number N 5 0\n"
                                                              "field boardtype C 9\nfield pathinfo C 67\n"),
                                               QStringLiteral("temp")));
}

db::cursor& reser_search::fill_regcodes(db::session& s, const std::vector<std::pair<QString, QString>>& codes)
{
    const QString alias = QStringLiteral("w_regcode");
    if (!s.is_open(alias))
        s.create_work(alias, db::table_def::parse(QStringLiteral("table w_regcode\nfield regcode C 2\nfield descript C 40\n"
                                                                 "tag regcode = regcode\n"),
                                                  QStringLiteral("temp")));
    db::cursor& w = s.at(alias);
    std::vector<std::vector<xbase::value>> rows;
    rows.reserve(codes.size());
    for (const auto& [code, descript] : codes)
        rows.push_back({xbase::value(code.left(2)), xbase::value(descript)});
    w.refill(std::move(rows));
    w.set_order(QStringLiteral("regcode"));
    return w;
}

db::cursor& reser_search::run(const request& r)
{
    create_result(s_);
    db::cursor& out = s_.at(result);
    const QString &org = r.house.org(), &firm = r.house.firm();
    int checkouth = 0, checkoutm = 0;
    framework::house_key guest_house;
    bool found = false;
    statements_ = 0;
    s_.read_rows(QStringLiteral("SELECT checkouth, checkoutm, orgc, firmc FROM s_firm WHERE org = ? AND firm = ?"), {org, firm},
                 [&](const std::vector<xbase::value>& row) {
                     checkouth = int(int_of(row[0]));
                     checkoutm = int(int_of(row[1]));
                     guest_house = framework::house_key(text_of(row[2]), text_of(row[3]));
                     found = true;
                     return false;
                 });
    ++statements_;
    reference_ = reference_day(r.moment, checkouth, checkoutm);
    std::vector<std::vector<xbase::value>> rows;
    if (found && !reference_.empty()) {
        const statement st = make_statement(r, reference_, r.house, guest_house);
        s_.read_rows(st.sql, st.params, [&](const std::vector<xbase::value>& v) {
            const QString name1 = xbase::alltrim(text_of(v[15]));
            rows.push_back({
                xbase::value(xbase::rtrim(text_of(v[9])) + u'/' + without_blanks(text_of(v[8]))),  // text
                v[0],                                                                             // ident
                v[11], v[12], v[10],                                                              // colours, regcode
                v[3], v[4],                                                                       // arrival, departure
                xbase::value(QString::number(int_of(v[2])) + u'/' + QString::number(int_of(v[13]))),  // path
                v[1], v[7], v[5], v[6],                                                           // position .. number
                xbase::value(v[17].is_null() ? QString() : text_of(v[17])),                       // boardtype: the room
                xbase::value(xbase::alltrim(text_of(v[14])) + QStringLiteral(", ") +
                             (name1.isEmpty() ? xbase::alltrim(text_of(v[16])) : name1)),          // pathinfo
            });
            return true;
        });
        ++statements_;
    }
    out.refill(std::move(rows));
    out.go_top();
    return out;
}

}  // namespace engines::desklists

/*
 * Turns one year of reservations and journal lines into one row per calendar day and saves the
 * rows as CSV. The settings are read first, since they hold the year offset, the code lists and
 * the file name that the later steps need. A row for every day is made before the database is
 * asked, and the two grouped statements only add to those rows, so a day without bookings is still
 * exported with zeros. The split by lead time is worked out in SQL, while guest codes and accounts
 * are filtered here as the groups arrive.
 */
#include "engines/prices/price_data.h"

#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace engines::prices {

namespace {

using xbase::value;

// Empty parts are kept: "A,,B" gives three entries with an empty one in the middle.
QStringList entries(const QString& text)
{
    QStringList out;
    for (const QString& e : text.split(u','))
        out << e.trimmed();
    return out;
}

// The lead in seconds from the booking day's midnight to the arrival: a datetime less the
// empty one is its seconds, a date less the empty one its day number.
const QString lead_seconds = QStringLiteral("((h.arrival - :t0) - (h.inquiry - :d0) * 86400)");

// The limits are whole days in seconds: 172800 is 2 days, 1296000 is 15 and 4924800 is 57. A lead
// of 172799 seconds is still window 0, one second more is window 1. The ELSE takes a negative lead
// and anything from 57 days up, and days() counts window 3 in the totals only.
QString window_case()
{
    return QStringLiteral("CASE WHEN %1 >= 0 AND %1 < 172800 THEN 0 WHEN %1 >= 172800 AND %1 < 1296000 THEN 1"
                          " WHEN %1 >= 1296000 AND %1 < 4924800 THEN 2 ELSE 3 END")
        .arg(lead_seconds);
}

// ":name" markers become "?" with their values in order of appearance.
std::pair<QString, std::vector<value>> bound(const QString& sql, const std::map<QString, value>& named)
{
    QString out;
    std::vector<value> params;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        // A colon counts as a marker only when a letter follows; any other colon is copied as it
        // stands.
        if (sql[i] == u':' && i + 1 < sql.size() && sql[i + 1].isLetter()) {
            qsizetype j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                ++j;
            // Each appearance adds its own value, so a repeated marker fills as many "?" places as
            // it has in the text. A name that is not in the map makes at() throw.
            params.push_back(named.at(sql.mid(i + 1, j - i - 1)));
            out += u'?';
            // Steps back to the marker's last character, because the loop's ++i then moves on to
            // the one after it.
            i = j - 1;
        } else {
            out += sql[i];
        }
    }
    return {out, params};
}

// listed() asked once per code: the grouped rows repeat a few codes.
struct memo_list {
    // Held by reference, so the settings must outlive this object; in days() they are the caller's
    // and do.
    const QStringList& list;
    std::map<QString, bool> seen;
    bool operator()(const value& v)
    {
        // A null or other non-text value is looked up as the empty code.
        const QString code = v.is_text() ? v.text() : QString();
        auto it = seen.find(code);
        if (it == seen.end())
            it = seen.emplace(code, price_data::listed(code, list)).first;
        return it->second;
    }
};

// str() pads the number on the left to 20 places; the trim takes those blanks off again.
QString amount(const xbase::decimal& d) { return xbase::str(d, 20, 2).trimmed(); }

}  // namespace

properties::properties(const QString& file)
{
    QFile f(file);
    // A file that cannot be opened leaves the map empty, so the reader of the settings falls back
    // on the defaults.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u'!'))
            continue;
        // The first "=" or ":" splits the line and later ones belong to the value: "a:b=c" gives
        // key "a" and value "b=c". A line with neither is stored as a key with an empty value,
        // which has() reports as present. When a key is repeated, the last line wins.
        qsizetype at = -1;
        for (qsizetype i = 0; i < line.size(); ++i)
            if (line[i] == u'=' || line[i] == u':') {
                at = i;
                break;
            }
        if (at < 0)
            values_[line.toLower()] = QString();
        else
            values_[line.left(at).trimmed().toLower()] = line.mid(at + 1).trimmed();
    }
}

// A missing key and an empty one answer alike here; has() tells them apart.
QString properties::getvalue(const QString& key) const
{
    const auto it = values_.find(key.toLower());
    return it == values_.end() ? QString() : it->second;
}

price_data_settings price_data_settings::read(const properties& p)
{
    price_data_settings s;
    const QString name = p.getvalue(QStringLiteral("expfilename")).trimmed();
    if (!name.isEmpty()) {
        // A file name only: the file is written in the working folder and nowhere else.
        if (name.contains(u'/') || name.contains(u'\\') || name.contains(u':') || name.contains(QStringLiteral("..")))
            throw std::runtime_error(("expfilename must be a file name without folder: " + name).toStdString());
        s.expfilename = name;
    }
    // A blank value keeps the default list of one empty entry. That is not the same as an empty
    // list, which listed() takes as "every code".
    const QString acc = p.getvalue(QStringLiteral("revaccounts"));
    if (!acc.trimmed().isEmpty())
        s.revaccounts = entries(acc);
    const QString codes = p.getvalue(QStringLiteral("guestcodes"));
    if (!codes.trimmed().isEmpty())
        s.guestcodes = entries(codes);
    else if (p.has(QStringLiteral("guestcodes")))
        s.guestcodes.clear();  // "guestcodes=": every guest, whatever its code
    const xbase::decimal off = xbase::val(p.getvalue(QStringLiteral("yearoffset")));
    s.yearoffset = static_cast<int>(off.to_int());  // the whole part
    return s;
}

bool properties::has(const QString& key) const { return values_.count(key.toLower()) != 0; }

bool price_data::listed(const QString& code, const QStringList& list)
{
    if (list.isEmpty())
        return true;
    const QString c = code.trimmed();
    // The entry must begin with the code, not the other way round: code "41" is listed by entry
    // "4100", but code "4100" is not listed by entry "41".
    for (const QString& e : list)
        if (e.trimmed().startsWith(c, Qt::CaseInsensitive))
            return true;
    return false;
}

// The whole-day counterpart of window_case(), with the same limits: 14 gives 1 and 15 gives 2.
// Where the SQL answers 3, this answers -1.
int price_data::window(long long lead)
{
    if (lead >= 0 && lead <= 1)
        return 0;
    if (lead >= 2 && lead <= 14)
        return 1;
    if (lead >= 15 && lead <= 56)
        return 2;
    return -1;
}

std::vector<price_day> price_data::days(db::session& s, const framework::house_key& house, const framework::house_key& guest_file, int year,
                                       const price_data_settings& set)
{
    const xbase::date from = first_day(year), to = last_day(year);
    std::vector<price_day> out;
    // Both ends are included: for 2024 the rows run from 27 December 2023 to 5 January 2025, which
    // is 376 rows.
    for (xbase::date d = from; d <= to; d = d.add_days(1)) {
        price_day p;
        p.day = d;
        out.push_back(p);
    }
    // Finds a day's row by its distance from the first day, which works because the rows are
    // consecutive and in order. The pointers stay good because `out` does not grow after the loop
    // above.
    const auto at = [&](const value& v) -> price_day* {
        if (!v.is_date() || v.as_date() < from || v.as_date() > to)
            return nullptr;
        return &out[static_cast<size_t>(v.as_date().jdn() - from.jdn())];
    };
    // %1 stands for the alias of the table being summed, "d" or "j". The guest is looked up under
    // the guest file's key, not the house's, and as these are inner joins a reservation without a
    // guest there drops out of the totals too.
    const QString heads = QStringLiteral(
        " JOIN s_reser h ON h.org = %1.org AND h.firm = %1.firm AND h.ident = %1.ident"
        " JOIN s_guest g ON g.org = :orgc AND g.firm = :firmc AND g.guest = h.guest_g");
    const QString types = QStringLiteral(" AND (h.regcode = '22' OR h.regcode = '24')");
    // named: the lead expression stands three times in each statement
    const std::map<QString, value> named{{QStringLiteral("t0"), value(xbase::datetime())}, {QStringLiteral("d0"), value(xbase::date())},
                                         {QStringLiteral("orgc"), value(guest_file.org())}, {QStringLiteral("firmc"), value(guest_file.firm())},
                                         {QStringLiteral("org"), value(house.org())}, {QStringLiteral("firm"), value(house.firm())},
                                         {QStringLiteral("from"), value(from)}, {QStringLiteral("to"), value(to)}};
    memo_list code_ok{set.guestcodes, {}}, account_ok{set.revaccounts, {}};
    const auto [nights_sql, nights_params] = bound(
        QStringLiteral("SELECT d.regdate, ") + window_case() + QStringLiteral(" AS leadwin, g.guestcode, SUM(d.number) FROM s_reser_d d") +
            heads.arg(QStringLiteral("d")) +
            QStringLiteral(" WHERE d.org = :org AND d.firm = :firm AND d.regdate >= :from AND d.regdate <= :to") + types +
            QStringLiteral(" GROUP BY d.regdate, leadwin, g.guestcode"),
        named);
    s.read_rows(nights_sql, nights_params, [&](const std::vector<value>& r) {
                    price_day* p = at(r[0]);
                    if (!p)
                        return true;
                    const long long n = r[3].is_numeric() ? r[3].number().to_int() : 0;
                    const int w = static_cast<int>(r[1].number().to_int());
                    p->overn += n;
                    // The w < 3 test also keeps the index inside the three-element array. Four
                    // nights booked 70 days ahead add 4 to overn and nothing to lovern, so the
                    // three windows may sum to less than the total.
                    if (w < 3 && code_ok(r[2]))
                        p->lovern[w] += n;
                    return true;
                });
    const auto [lines_sql, lines_params] = bound(
        QStringLiteral("SELECT j.jben_date, ") + window_case() +
            QStringLiteral(" AS leadwin, g.guestcode, j.account_j, SUM(j.eamount + j.eround) FROM s_journal j") + heads.arg(QStringLiteral("j")) +
            QStringLiteral(" WHERE j.org = :org AND j.firm = :firm AND j.jben_date >= :from AND j.jben_date <= :to") + types +
            QStringLiteral(" GROUP BY j.jben_date, leadwin, g.guestcode, j.account_j"),
        named);
    s.read_rows(lines_sql, lines_params, [&](const std::vector<value>& r) {
                    price_day* p = at(r[0]);
                    // The account filter decides about the whole line, total included, whereas the
                    // guest code below limits only the split by window.
                    if (!p || !account_ok(r[3]))
                        return true;
                    const xbase::decimal a = r[4].is_numeric() ? r[4].number() : xbase::decimal();
                    const int w = static_cast<int>(r[1].number().to_int());
                    p->revenue += a;
                    if (w < 3 && code_ok(r[2]))
                        p->lrev[w] += a;
                    return true;
                });
    return out;
}

QByteArray price_data::csv(const std::vector<price_day>& days)
{
    QString t = QStringLiteral("rdate,lovern_a,lovern_b,lovern_c,lrev_a,lrev_b,lrev_c,overn,revenue\r\n");
    for (const price_day& d : days) {
        // The order of the fields here must match the line of column names above.
        t += u'"' + xbase::dtos(d.day) + u'"';
        for (long long n : d.lovern)
            t += u',' + QString::number(n);
        for (const xbase::decimal& a : d.lrev)
            t += u',' + amount(a);
        t += u',' + QString::number(d.overn) + u',' + amount(d.revenue) + QStringLiteral("\r\n");
    }
    return t.toUtf8();
}

QString price_data::run(db::session& s, const QString& folder, const framework::house_key& house,
                        const framework::house_key& guest_file, int this_year)
{
    const QDir dir(folder);
    // Read before the database is asked, so a refused file name ends the run at once.
    const price_data_settings set = price_data_settings::read(properties(dir.filePath(QStringLiteral("pricedata_settings.prop"))));
    // With this_year 2025 and an offset of -1 the year 2024 is exported. The text is complete
    // before the file is opened, so a failed read leaves an earlier export as it was.
    const QByteArray text = csv(days(s, house, guest_file, this_year + set.yearoffset, set));
    const QString path = dir.filePath(set.expfilename);
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and puts it in place only at commit(). The tests run in
    // order, so a short write never reaches the commit and the earlier file stays.
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit())
        throw std::runtime_error(("cannot write " + path + ": " + f.errorString()).toStdString());
    return path;
}

}  // namespace engines::prices

/*
 * Holds the registration's rules that need neither database nor screen: field lists, counts of
 * persons and children, the splitting of names and streets, and date arithmetic. Most are plain
 * functions of their arguments that answer bad input with an empty result. The state is in the
 * list of further travellers, which grows and shrinks with the number of persons and sets removed
 * rows aside for a later return. The scan and the workbook import share the date reading.
 */
#include "engines/travellers/traveller_rules.h"

#include <algorithm>

#include <QDate>

#include "platform/xbase/convert.h"

namespace engines::travellers {

// A date or other non-text value gives an empty string as well, so dates have to be read through
// get().
QString traveller::text(const QString& field) const
{
    const xbase::value v = fields.value(field);
    return v.is_text() ? xbase::rtrim(v.text()) : QString();
}

namespace traveller_rules {

const QStringList& main_fields()
{
    static const QStringList f = {
        QStringLiteral("jpurpose"),  QStringLiteral("doctype"),   QStringLiteral("docnum"),   QStringLiteral("docissu"),
        QStringLiteral("docexp"),    QStringLiteral("lastname"),  QStringLiteral("lastname2"), QStringLiteral("firstname"),
        QStringLiteral("strnum"),    QStringLiteral("street"),    QStringLiteral("zip"),      QStringLiteral("city"),
        QStringLiteral("nation1"),   QStringLiteral("nation2"),   QStringLiteral("gender"),   QStringLiteral("birth"),
        QStringLiteral("birthplace"), QStringLiteral("vplate"),   QStringLiteral("vnation"),  QStringLiteral("children"),
        QStringLiteral("number"),    QStringLiteral("room"),      QStringLiteral("arrival"),  QStringLiteral("departure"),
        QStringLiteral("pcheckio"),  QStringLiteral("puser01"),   QStringLiteral("puser02"),  QStringLiteral("puser03"),
        QStringLiteral("email")};
    return f;
}

// The order matters: without a column list the workbook import takes the first field from the
// first column after the number, and so on.
const QStringList& further_fields()
{
    static const QStringList f = {
        QStringLiteral("lastname"), QStringLiteral("lastname2"), QStringLiteral("firstname"), QStringLiteral("gender"),
        QStringLiteral("birth"),    QStringLiteral("birthplace"), QStringLiteral("nation1"),  QStringLiteral("nation2"),
        QStringLiteral("doctype"),  QStringLiteral("docnum"),    QStringLiteral("docissu"),   QStringLiteral("docexp"),
        QStringLiteral("room"),     QStringLiteral("arrival"),   QStringLiteral("departure"), QStringLiteral("pcheckio"),
        QStringLiteral("puser01"),  QStringLiteral("puser02"),   QStringLiteral("puser03"),   QStringLiteral("email")};
    return f;
}

// Each digit picks a counter: "1 3" adds counters[0] and counters[2], and a repeated digit counts
// twice. An empty list gives 0; a 0 or any other character gives nullopt.
std::optional<int> children_count(const QString& list, const std::array<int, 9>& counters)
{
    int sum = 0;
    for (QChar c : list) {
        if (c == u' ')
            continue;
        if (c < u'1' || c > u'9')
            return std::nullopt;
        sum += counters[size_t(c.unicode() - u'1')];
    }
    return sum;
}

recount on_load(int persons, int children, int stored_number, int stored_children)
{
    recount r{stored_number, stored_children, {}, false};
    // Compares the persons who are not children, now and as stored. With 4 persons and 1 child
    // against a stored 3 and 1, a is 3 and s is 2, which gives msgbox21 and rows_follow. If only
    // the children changed, the rows stay.
    const int a = persons - children, s = stored_number - stored_children;
    if (a == s && stored_number == persons)
        return r;
    r.number = persons;
    r.children = children;
    r.message = a > s ? QStringLiteral("msgbox21") : a < s ? QStringLiteral("msgbox22") : QStringLiteral("msgbox07");
    r.rows_follow = a != s;
    return r;
}

// An empty result means accepted. At least one person must not be a child: of 3 persons 2 may be
// children, while 3 give msgbox06.
QString children_refusal(int children, int number)
{
    if (children < 0)
        return QStringLiteral("msgbox05");
    if (children > number - 1)
        return QStringLiteral("msgbox06");
    return {};
}

// Cuts at the last blank: "Garcia Lopez Ana" gives "Garcia Lopez" and "Ana". A single word goes
// into the second part.
name_parts split_name(const QString& name3)
{
    const QString t = name3.trimmed();
    const qsizetype cut = t.lastIndexOf(u' ');
    if (cut < 0)
        return {{}, t};
    return {t.left(cut).trimmed(), t.mid(cut + 1)};
}

street_parts split_street(const QString& street)
{
    const QString t = street.trimmed();
    const qsizetype cut = t.lastIndexOf(u' ');
    // The text is trimmed, so a character always follows the last blank. "Calle Mayor 12" is
    // split, while "Calle Mayor" stays whole.
    if (cut < 0 || !t.at(cut + 1).isDigit())
        return {t, {}};
    return {t.left(cut).trimmed(), t.mid(cut + 1)};
}

// Two digits up to the current year's belong to this century: in 2025, 25 gives 2025 and 26 gives
// 1926.
int birth_year(int yy, int current_year)
{
    return yy <= current_year % 100 ? 2000 + yy : 1900 + yy;
}

// Rows set aside are not found. The pointer must not be kept across partrecs(), which can move its
// row away.
traveller* further_rows::find(int no)
{
    const auto it = std::find_if(rows_.begin(), rows_.end(), [no](const traveller& t) { return t.no == no; });
    return it == rows_.end() ? nullptr : &*it;
}

// Going from 4 down to 2 sets rows 3 and 4 aside; going up to 3 then brings row 3 back with its
// values, and 4 stays aside. Works from the end, so the rows must be in ascending order.
void further_rows::partrecs(int highest)
{
    while (!rows_.empty() && rows_.back().no > highest) {
        aside_.insert_or_assign(rows_.back().no, std::move(rows_.back()));
        rows_.pop_back();
    }
    if (highest <= 1)
        return;
    while (last_no() < highest) {
        const int next = last_no() + 1;
        const auto kept = aside_.find(next);
        if (kept != aside_.end()) {
            rows_.push_back(std::move(kept->second));
            aside_.erase(kept);
        } else {
            traveller t;
            t.no = next;
            rows_.push_back(std::move(t));
        }
    }
}

// Reads by position and ignores whatever follows the tenth character, so a time may be attached.
xbase::date iso2date(const QString& text)
{
    if (text.size() < 10)
        return {};
    bool oy = false, om = false, od = false;
    const int y = text.mid(0, 4).toInt(&oy), m = text.mid(5, 2).toInt(&om), d = text.mid(8, 2).toInt(&od);
    return oy && om && od ? xbase::date::from_ymd(y, m, d) : xbase::date();
}

xbase::date derived_issue(const xbase::date& expiry, const xbase::date& birth)
{
    if (expiry.empty() || birth.empty())
        return {};
    const QDate e = QDate(expiry.year(), expiry.month(), expiry.day());
    const QDate b = QDate(birth.year(), birth.month(), birth.day());
    struct band { int back, from, to; };
    // Each band goes back the months of validity and accepts the date only if the holder's age in
    // months then lay in its range. For expiry 2030-03-10 and birth 1980-06-01, going back 24 and
    // 60 months makes the holder too old, and 120 months gives 2020-03-10, at age 39. The day
    // before the upper limit is the last accepted, so the bands do not overlap in age.
    for (const band& k : {band{24, 0, 60}, band{60, 60, 360}, band{120, 360, 840}}) {
        const QDate c = e.addMonths(-k.back);
        if (c >= b.addMonths(k.from) && c <= b.addMonths(k.to).addDays(-1))
            return xbase::date::from_qdate(c);
    }
    // No band fits, for example from the age of 70 on, and the issue date stays unknown.
    return {};
}

}  // namespace traveller_rules

}  // namespace engines::travellers

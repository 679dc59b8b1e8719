/*
 * Derives shift identifiers, shift days and expiry from the text of a desk's counter row.
 * stored_shift reads that text from c_number and the other functions work on values handed to
 * them, so storing a result is left to the caller. advance, benefit_date and shift_expired take an
 * identifier's day from shift_day, whose empty result stands for text that holds no date.
 */
#include "engines/money/desk_shift.h"

#include <vector>

#include "platform/db/session.h"
#include "platform/xbase/value.h"

#include <QDate>

namespace engines::money::desk_shift {

namespace {
QString ymd(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }
}  // namespace

QString desk_row(const QString& desk) { return QStringLiteral("pos-") + desk.trimmed().toLower(); }
QString z_row(const QString& desk) { return QStringLiteral("znum-") + desk.trimmed().toLower(); }

bool is_desk(const QString& desk)
{
    return !desk.trimmed().isEmpty();
}

QString first_shift(const xbase::date& today) { return ymd(today.to_qdate()) + QStringLiteral("01"); }

QString shift_state(const QString& anumber) { return anumber.size() > state_place ? QString(anumber.at(state_place)) : QStringLiteral(" "); }

bool is_closed(const QString& anumber) { return shift_state(anumber) == u"C"; }

QString stored_shift(db::session& s, const QString& desk)
{
    QString anumber;
    s.read_rows(QStringLiteral("SELECT anumber FROM c_number WHERE field = ?"), {xbase::value(desk_row(desk))},
                [&](const std::vector<xbase::value>& v) {
                    anumber = v[0].is_text() ? v[0].text() : QString();
                    return false;
                });
    return anumber;
}

// Short text is padded to ten places so that "C" lands at index 11, where shift_state looks:
// "2026030401" becomes "2026030401 C".
QString closed(const QString& anumber)
{
    QString t = anumber.left(10).leftJustified(10, u' ');
    return t + QStringLiteral(" C") + anumber.mid(12);
}

xbase::date shift_day(const QString& jdayno)
{
    if (jdayno.size() < 8)
        return {};
    bool ok_y = false, ok_m = false, ok_d = false;
    const int y = jdayno.left(4).toInt(&ok_y), m = jdayno.mid(4, 2).toInt(&ok_m), d = jdayno.mid(6, 2).toInt(&ok_d);
    if (!ok_y || !ok_m || !ok_d || m < 1 || m > 12 || d < 1)
        return {};
    // Counting from the month's first day lets a day past the month's end roll over, where
    // QDate(y, m, d) would be invalid.
    return xbase::date::from_qdate(QDate(y, m, 1).addDays(d - 1));
}

QString advance(const QString& anumber, const QDateTime& now, long long late_minutes)
{
    const QString limit = ymd(now.addSecs(-60 * late_minutes).date());
    const QString current = anumber.left(10);
    // Both sides are yyyymmdd, so text order is date order. At 02:00 on 2026-03-05 with 360 late
    // minutes the limit is 20260304, and "2026030401" gives "2026030402".
    if (current.size() == 10 && current.left(8) >= limit) {
        const int shift = current.mid(8, 2).toInt();
        if (shift < 99)
            return current.left(8) + QString::number(shift + 1).rightJustified(2, u'0');
        // The day digits move on with the shift counter; at a month's end that is the next
        // month's first day.
        const xbase::date day = shift_day(current);
        if (!day.empty())
            return ymd(day.add_days(1).to_qdate()) + QStringLiteral("00");
    }
    return ymd(now.date()) + QStringLiteral("01");
}

xbase::date benefit_date(long long jdayno_default, const QString& jdayno, const xbase::date& cutoff,
                         const QDateTime& booked_at)
{
    if (jdayno_default <= 0)
        return xbase::date::from_qdate(booked_at.date());
    xbase::date day = shift_day(jdayno);
    if (day.empty())
        day = xbase::date::from_qdate(booked_at.date());
    // With a cut-off of 2026-03-05, a shift dated 2026-03-05 or earlier is booked on 2026-03-06.
    if (!cutoff.empty() && !(day > cutoff))
        day = cutoff.add_days(1);
    return day;
}

bool shift_expired(const QString& jdayno, const QDateTime& now, long long minutes, const xbase::date& cutoff)
{
    if (minutes <= 0)
        return false;
    const xbase::date day = shift_day(jdayno);
    if (day.empty())
        return false;
    const QDateTime start(day.to_qdate(), QTime(0, 0));
    // With 120 minutes, a shift of 2026-03-04 expires after 02:00 on 2026-03-05.
    return now > start.addSecs(24 * 3600 + minutes * 60) || (!cutoff.empty() && !(day > cutoff));
}

}  // namespace engines::money::desk_shift

/*
 * Draws an identity by setting the clock's candidate against the last one stored in a counter.
 * draw_through makes the candidate and hands the counter a callback; the callback passes the
 * stored text to after, which reads both texts as numbers and returns the text to store. Both
 * public draws take this path and differ only in whether the raise goes through the held counters.
 */
#include "framework/identity.h"

#include <optional>

#include <QLoggingCategory>
#include <QRandomGenerator>

#include "framework/held_counter.h"
#include "framework/nelv.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

Q_LOGGING_CATEGORY(lc_identity, "hq.identity")

namespace framework {

namespace {

// A real day ends below 8640000000 (86400000 ms * 100), so counting on can run past midnight's
// value under the same day; the day is raised only when the milliseconds would need a ninth digit.
constexpr long long per_day = 10000000000LL;  // milliseconds (8 digits) and two digits

// An identity: the day, the milliseconds of the day and two digits that tell apart the ones
// drawn in one millisecond.
constexpr int day_digits = 7, ms_digits = 8, tail_digits = 2;
static_assert(day_digits + ms_digits + tail_digits == identity::width);

struct parts {
    long long day = 0;
    long long rest = 0;  // milliseconds * 100 + digits
    bool operator<=(const parts& o) const { return day < o.day || (day == o.day && rest <= o.rest); }
};

std::optional<parts> read(const QString& ident)
{
    if (ident.size() != identity::width)
        return std::nullopt;
    bool ok_day = false, ok_ms = false, ok_digits = false;
    parts p;
    p.day = ident.left(day_digits).trimmed().toLongLong(&ok_day);
    const long long ms = ident.mid(day_digits, ms_digits).trimmed().toLongLong(&ok_ms);
    const long long digits = ident.right(tail_digits).toLongLong(&ok_digits);
    if (!ok_day || !ok_ms || !ok_digits || p.day <= 0 || ms < 0 || digits < 0)
        return std::nullopt;
    p.rest = ms * 100 + digits;
    return p;
}

QString text(const parts& p)
{
    return xbase::padl(QString::number(p.day), day_digits) + xbase::padl(QString::number(p.rest / 100), ms_digits)
           + xbase::padl(QString::number(p.rest % 100), tail_digits, u'0');
}

}  // namespace

QString identity::at(const QDateTime& now, int digits)
{
    // At 00:00:01.500 with digits 7 the rest is 150007, written as "1500" padded left to eight
    // characters, then "07".
    return text({now.date().toJulianDay(), now.time().msecsSinceStartOfDay() * 100LL + digits % 100});
}

QString identity::after(const QString& last, const QString& candidate)
{
    const std::optional<parts> previous = read(last);
    const std::optional<parts> wanted = read(candidate);
    // An equal candidate counts as already drawn and is passed over, as is an unreadable one when
    // `last` can be read.
    if (!previous || (wanted && !(*wanted <= *previous)))
        return candidate;
    parts next = *previous;
    // Noon with digits 99 is 4320000099; one more is 4320000100, the next millisecond with digits
    // 00.
    if (++next.rest >= per_day) {
        ++next.day;
        next.rest = 0;
    }
    return text(next);
}

QString identity::draw(nelv& n) { return draw_through(n, nullptr); }

QString identity::draw(nelv& n, held_counters& hold) { return draw_through(n, &hold); }

QString identity::draw_through(nelv& n, held_counters* hold)
{
    const QString candidate = at(os::clock::now(), int(QRandomGenerator::global()->bounded(100)));
    nelv::draw_request r;
    r.create_with = xbase::decimal(0);
    // read takes exactly 17 characters, so trailing blanks of the stored text must go first, or
    // the last identity would be ignored.
    r.next_text = [&candidate](const QString& stored) { return after(xbase::rtrim(stored), candidate); };
    const nelv::draw_result drawn = hold ? hold->draw(n, counter, r) : n.draw(counter, r);
    if (drawn && drawn.text.size() == width)
        return drawn.text;
    qCWarning(lc_identity).noquote() << "the identity counter could not be drawn:"
                                     << (drawn.message.isEmpty() ? QStringLiteral("no counter") : drawn.message);
    return candidate;
}

}  // namespace framework

// f_hq: term dates of a reservation (credit due, option expiry, cancellation deadlines,
// booking and cancellation dates) and the reminder rows (s_dates) that follow them.
#include <QLoggingCategory>

#include "engines/f_hq.h"
#include "engines/hq_code_text.h"
#include "engines/hq_row.h"
#include "platform/db/cursor.h"
#include "platform/expr/runtime_error.h"
#include "platform/expr/syntax_error.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

// Works out the term dates of the current reservation head from its status fields and the settings
// of the house, and keeps the reminder rows in step. creditdue and expire store their date first
// and then call dates with their own reminder type, because dates reads the date back from the
// head; wait does the same for the waiting list. These methods and cancel do nothing while
// may_derive() is false. Lock flags on the head keep a date from being recalculated. bdate stands
// apart: it stamps booking and cancellation dates from code lists and the change of regcode.
Q_LOGGING_CATEGORY(lc_terms, "hq.engine")

using engines::hq_code_text;
using engines::hq_row;
using xbase::date;
using xbase::decimal;

namespace {

bool on_row(const db::cursor& c) { return !c.eof() && !c.bof(); }

// Holds no position, so reminders belong to the reservation as a whole.
QString head_key(const db::cursor& r)
{
    return hq_row::text(r, QStringLiteral("org")) + hq_row::text(r, QStringLiteral("firm")) + hq_row::text(r, QStringLiteral("ident"));
}

// A day `n` days from `d`; an empty date stays empty.
date plus(const date& d, long long n) { return d.empty() ? date() : d.add_days(n); }

// The automatic reminder types in the order they are kept.
const char* const auto_types[] = {"05", "10", "15", "17", "20", "25", "30"};

}  // namespace

// --- reminder rows ------------------------------------------------------------------------------

void f_hq::dates(const QString& datetype)
{
    if (!ctx_->may_derive())
        return;
    db::cursor& firm = ctx_->s_firm();
    if (!on_row(firm) || hq_row::text(firm, QStringLiteral("term_st")) != u"Y")
        return;
    db::cursor& head = ctx_->s_reser();
    db::cursor& rows = ctx_->at(QStringLiteral("s_dates"));
    const QString key = head_key(head);
    const QString st_conf = hq_row::text(head, QStringLiteral("st_conf"));
    const bool confirmed = st_conf == u"Y" || st_conf == u"Z";
    const QString wanted = xbase::padr(datetype, 2);

    for (const char* t : auto_types) {
        const QString type = QString::fromLatin1(t);
        // A blank datetype processes every automatic type; otherwise only the one that matches
        // after padding to two characters.
        if (wanted.trimmed().isEmpty() ? false : wanted != type)
            continue;
        date source;
        bool present;
        if (type == u"30") {
            // The waiting list reminder depends on the flag st_wait and merely takes its date from
            // inquiry. For the other types the date itself decides: an empty one means no
            // reminder.
            present = hq_row::text(head, QStringLiteral("st_wait")) == u"Y";
            source = hq_row::day(head, QStringLiteral("inquiry"));
        } else {
            static const std::map<QString, QString> field{
                {QStringLiteral("05"), QStringLiteral("st_confd")}, {QStringLiteral("10"), QStringLiteral("pinad1d")},
                {QStringLiteral("15"), QStringLiteral("pinad2d")},  {QStringLiteral("17"), QStringLiteral("pinad3d")},
                {QStringLiteral("20"), QStringLiteral("creditdue")}, {QStringLiteral("25"), QStringLiteral("expire")}};
            source = hq_row::day(head, field.at(type));
            present = !source.empty();
        }
        // The row is checked again after the seek, so that a cursor resting on another type or
        // another reservation is not mistaken for a hit and then overwritten or removed.
        const bool found = rows.seek(key + type) && on_row(rows) && hq_row::text(rows, QStringLiteral("datetype")) == type
                           && head_key(rows) == key;
        if (present) {
            const xbase::datetime due = xbase::datetime::from_parts(source);
            if (!found) {
                rows.append();
                // The new row takes its key and its stamps from the head; without the key fields
                // the seek above would not find it next time.
                for (const char* f : {"org", "firm", "ident", "user", "cdate", "wdate"})
                    rows.replace(QString::fromLatin1(f), head.get(QString::fromLatin1(f)));
                rows.replace(QStringLiteral("datetype"), type);
                rows.replace(QStringLiteral("autoctrl"), true);
                // Only type 05 follows the confirmation: it is closed while st_conf is "Y" or "Z"
                // and opens again when that is withdrawn. For other types an update leaves closed
                // alone, so a reminder that was closed stays closed when its date moves.
                rows.replace(QStringLiteral("closed"), type == u"05" && confirmed);
                rows.replace(QStringLiteral("termdate"), due);
            } else {
                hq_row::put(rows, QStringLiteral("termdate"), due);
                if (type == u"05")
                    hq_row::put(rows, QStringLiteral("closed"), confirmed);
            }
        } else if (found) {
            // The date was cleared or the flag withdrawn, so its reminder goes too.
            hq_row::remove(rows);
        }
    }
    // Leaves the cursor at the reservation's reminders rather than at the type handled last.
    rows.seek(key);
}

void f_hq::wait() { dates(QStringLiteral("30")); }

// --- credit due ------------------------------------------------------------------------------------

void f_hq::creditdue()
{
    if (!ctx_->may_derive())
        return;
    db::cursor& head = ctx_->s_reser();
    if (hq_row::text(head, QStringLiteral("st_credit")) != u"Y") {
        // The date is cleared even when it is locked, since this comes before the test of
        // creditduel. The call to dates then removes the reminder.
        hq_row::put(head, QStringLiteral("creditdue"), date());
        dates(QStringLiteral("20"));
        return;
    }
    // A locked date is kept, and its reminder is not touched either.
    if (hq_row::logical(head, QStringLiteral("creditduel")))
        return;
    db::cursor& firm = ctx_->s_firm();
    QString term = hq_row::text(firm, QStringLiteral("termd"));
    QString source = QStringLiteral("s_firm.termd");
    if (db::cursor* guests = ctx_->find(QStringLiteral("s_guest1"))) {
        const QString key = hq_row::text(firm, QStringLiteral("orgc")) + hq_row::text(firm, QStringLiteral("firmc"))
                            + hq_row::text(head, QStringLiteral("guest_i"));
        // The invoice guest's own term replaces that of the house only if termch is set; an empty
        // term is then taken over as well and counts 0 days.
        if (guests->seek(key, db::seek_mode::exact) && hq_row::logical(*guests, QStringLiteral("termch"))) {
            term = hq_row::text(*guests, QStringLiteral("termd"));
            source = QStringLiteral("s_guest.termd");
        }
    }
    // A term that does not run counts 0 days (due on departure); it is logged as a
    // broken rule is.
    decimal days;
    const QString text = term.trimmed();
    if (!text.isEmpty()) {
        QString failure;
        try {
            // The term is an expression, not just a number. Both a failure to parse and one while
            // running are caught, so a faulty term cannot stop the reservation from being
            // processed.
            const xbase::value v = evaluate(text);
            if (v.is_numeric())
                days = v.number().round(0);
            else
                failure = QStringLiteral("gives no number");
        } catch (const expr::runtime_error& e) {
            failure = QString::fromStdString(e.what());
        } catch (const expr::syntax_error& e) {
            failure = QString::fromStdString(e.what());
        }
        if (!failure.isEmpty())
            qCWarning(lc_terms).noquote() << "payment term" << source << '"' + text + '"' << "counts 0 days:" << failure;
    }
    // A negative result counts from today instead of departure, shifted by one: -1 gives today and
    // -8 gives today plus 7. The date is locked at once, because a later run would otherwise count
    // from a new today and push it on.
    if (days < decimal(0)) {
        hq_row::put(head, QStringLiteral("creditdue"), os::clock::today().add_days(-days.to_int() - 1));
        hq_row::put(head, QStringLiteral("creditduel"), true);
    } else {
        // 14 days give departure plus 14. With no departure the date stays empty and the reminder
        // is removed.
        hq_row::put(head, QStringLiteral("creditdue"), plus(hq_row::day(head, QStringLiteral("departure")), days.to_int()));
    }
    dates(QStringLiteral("20"));
}

// --- option expiry ---------------------------------------------------------------------------------

void f_hq::expire()
{
    if (!ctx_->may_derive())
        return;
    db::cursor& head = ctx_->s_reser();
    db::cursor& firm = ctx_->s_firm();
    const QString st = hq_row::text(head, QStringLiteral("st_expire"));
    const date inquiry = hq_row::day(head, QStringLiteral("inquiry"));
    const bool locked = hq_row::logical(head, QStringLiteral("expirel"));
    if (st == u"Y") {
        if (!locked) {
            // With "Y" the option ends a number of days before arrival, but not before the
            // inquiry. Arrival on 20 June with expired 14 gives 6 June; an inquiry on 10 June
            // moves it to 10 June.
            date e = plus(hq_row::day(head, QStringLiteral("arrival")), -hq_row::num(firm, QStringLiteral("expired")).to_int());
            if (e < inquiry)
                e = inquiry;
            hq_row::put(head, QStringLiteral("expire"), e);
        }
    } else if (st == u"O") {
        // With "O" the term runs forward from the inquiry and arrival plays no part.
        if (!locked)
            hq_row::put(head, QStringLiteral("expire"), plus(inquiry, hq_row::num(firm, QStringLiteral("expired2")).to_int()));
    } else {
        // Without an option the date goes, whether locked or not.
        hq_row::put(head, QStringLiteral("expire"), date());
    }
    // Runs for locked dates too, so a date entered by hand also reaches its reminder.
    dates(QStringLiteral("25"));
}

// --- cancellation deadlines ---------------------------------------------------------------------------

void f_hq::cancel()
{
    if (!ctx_->may_derive())
        return;
    db::cursor& head = ctx_->s_reser();
    db::cursor& firm = ctx_->s_firm();
    if (hq_row::text(head, QStringLiteral("st_cancel")) != u"Y" || hq_row::logical(head, QStringLiteral("cancell")))
        return;
    const date arrival = hq_row::day(head, QStringLiteral("arrival"));
    const date inquiry = hq_row::day(head, QStringLiteral("inquiry"));
    auto fnum = [&](const QString& f) { return hq_row::num(firm, f).to_int(); };

    const long long weeks = fnum(QStringLiteral("cancelw"));
    // Weeks take precedence over days: cancelw 2 means 14 days before arrival, and the house's
    // canceld is read only when cancelw is 0.
    date free = plus(arrival, weeks != 0 ? -7 * weeks : -fnum(QStringLiteral("canceld")));
    if (free < inquiry)
        free = inquiry;
    hq_row::put(head, QStringLiteral("canceld"), free);

    std::array<date, 3> tier;
    std::array<decimal, 3> pct;
    for (int i = 0; i < 3; ++i) {
        const long long days = fnum(QStringLiteral("canceld%1").arg(i + 1));
        const decimal p = hq_row::num(firm, QStringLiteral("cancelp%1").arg(i + 1));
        // A tier with 0 days and a percentage is valid and begins on the arrival day. Only a tier
        // with both at zero is unset; it keeps an empty date and 0 %.
        if (days != 0 || !p.is_zero()) {
            tier[size_t(i)] = plus(arrival, -days);
            pct[size_t(i)] = p;
        }
    }
    // No deadline lies before the inquiry: of the tiers that began before it, the one in
    // force on the inquiry day begins there, the earlier ones go. A tier that is not set
    // is not in force, so it never takes the inquiry date at 0 %.
    if (!tier[0].empty() && tier[0] < inquiry) {
        for (int i = 0; i < 3; ++i) {
            if (tier[size_t(i)].empty() || !(tier[size_t(i)] < inquiry))
                continue;
            bool later = false;
            // Looks for a higher tier that has begun by the inquiry day, that day included. With
            // the inquiry on 10 June and tiers from 1 June at 20 %, 5 June at 50 % and 15 June at
            // 80 %, the first is dropped, the second moves to 10 June and the third stays. Going
            // upwards matters, as the tiers compared with have not been altered yet.
            for (int j = i + 1; j < 3; ++j)
                later = later || (!tier[size_t(j)].empty() && !(inquiry < tier[size_t(j)]));
            if (later) {
                tier[size_t(i)] = date();
                pct[size_t(i)] = decimal();
            } else {
                tier[size_t(i)] = inquiry;
            }
        }
    }
    // All three are written, including unset ones, so that values from earlier settings do not
    // remain.
    for (int i = 0; i < 3; ++i) {
        hq_row::put(head, QStringLiteral("canceld%1").arg(i + 1), tier[size_t(i)]);
        hq_row::put(head, QStringLiteral("cancelp%1").arg(i + 1), pct[size_t(i)]);
    }
}

// --- booking and cancellation dates ---------------------------------------------------------------------

bool f_hq::regcode_changed() const
{
    const db::cursor& head = ctx_->s_reser();
    const int f = hq_row::index(head, QStringLiteral("regcode"));
    const xbase::value before = head.old_value(f);
    // A new reservation counts as changed, and so does an old value that is not text. Trailing
    // blanks are ignored, so padding alone is no change.
    return head.is_added() || !before.is_text() || xbase::rtrim(before.text()) != xbase::rtrim(head.get_text(f));
}

void f_hq::bdate()
{
    db::cursor& head = ctx_->s_reser();
    const QString regcode = hq_row::text(head, QStringLiteral("regcode"));
    const bool type_changed = regcode_changed();
    const QString blank_code = QString(15, u' ');
    // A booking date is set once and not overwritten. If the code changes to a listed one now, the
    // booking happened today; if the code was listed already and the date is just missing, the
    // inquiry date stands in.
    if (hq_row::day(head, QStringLiteral("bdate")).empty()) {
        if (const auto control = code_control(QStringLiteral("bdate"), blank_code); control && hq_code_text::lists(*control, regcode))
            hq_row::put(head, QStringLiteral("bdate"), type_changed ? os::clock::today() : hq_row::day(head, QStringLiteral("inquiry")));
    }
    // Runs only when the code changes, so later saves do not move the cancellation date. A change
    // to an unlisted code clears it, which revives a cancelled reservation; without the code entry
    // the date is left alone.
    if (type_changed) {
        if (const auto control = code_control(QStringLiteral("cancelled"), blank_code))
            hq_row::put(head, QStringLiteral("cancelled"), hq_code_text::lists(*control, regcode) ? os::clock::today() : date());
    }
}

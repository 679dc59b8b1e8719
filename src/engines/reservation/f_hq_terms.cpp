// f_hq: term dates of a reservation (credit due, option expiry, cancellation deadlines,
// booking and cancellation dates) and the reminder rows (s_dates) that follow them.
#include <array>
#include <bit>
#include <iterator>
#include <map>
#include <vector>

#include <QLoggingCategory>

#include "data/schema_loader.h"
#include "engines/common/code_control.h"
#include "engines/common/row_fields.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_hq_run.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/expr/runtime_error.h"
#include "platform/expr/syntax_error.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

Q_LOGGING_CATEGORY(lc_terms, "hq.engine")

using engines::common::code_control;
using engines::common::row_fields;
using xbase::date;
using xbase::decimal;

namespace {

// A day `n` days from `d`; an empty date stays empty.
date plus(const date& d, long long n) { return d.empty() ? date() : d.add_days(n); }

// The automatic reminder types in the order they are kept.
const char* const auto_types[] = {"05", "10", "15", "17", "20", "25", "30"};

}  // namespace

// --- reminder rows ------------------------------------------------------------------------------

namespace {

// The automatic type's place in auto_types, -1 for another.
int auto_type_index(QStringView type)
{
    for (int i = 0; i < int(std::size(auto_types)); ++i)
        if (type == QLatin1String(auto_types[i]))
            return i;
    return -1;
}

constexpr unsigned all_auto_types = (1u << std::size(auto_types)) - 1;
// Noted beside the types: dates() was asked (for a type that is not automatic, too), so
// s_dates goes back to the head's first row.
constexpr unsigned dates_asked = 1u << 31;

}  // namespace

void f_hq::dates(const QString& datetype)
{
    const QString wanted = s_.padded(QStringLiteral("s_dates"), QStringLiteral("datetype"), datetype);
    unsigned types = 0;
    if (wanted.trimmed().isEmpty())
        types = all_auto_types;
    else if (const int i = auto_type_index(wanted); i >= 0)
        types = 1u << i;
    if (held_dates_) {
        *held_dates_ |= types | dates_asked;
        return;
    }
    keep_dates(types);
}

f_hq::dates_hold::dates_hold(f_hq& hq) : hq_(hq), mine_(!hq.held_dates_)
{
    if (mine_)
        hq_.held_dates_.emplace(0);
}

f_hq::dates_hold::~dates_hold()
{
    if (mine_)
        hq_.held_dates_.reset();
}

void f_hq::dates_hold::release()
{
    if (!mine_ || !hq_.held_dates_)
        return;
    const unsigned noted = *hq_.held_dates_;
    hq_.held_dates_.reset();
    if (noted & dates_asked)
        hq_.keep_dates(noted & all_auto_types);
}

void f_hq::keep_dates(unsigned types)
{
    if (!ctx_->may_derive())
        return;
    db::cursor& firm = ctx_->s_firm();
    if (!firm.on_row() || firm.text(QStringLiteral("term_st")) != u"Y")
        return;
    db::cursor& head = ctx_->s_reser();
    db::cursor& rows = ctx_->at(QStringLiteral("s_dates"));
    const std::vector<xbase::value> key = engines::reservation::reservation_fields(head);
    const QString st_conf = head.text(QStringLiteral("st_conf"));
    const bool confirmed = st_conf == u"Y" || st_conf == u"Z";

    // The rows of each type asked for, in the order: one type seeks its own; several take
    // theirs from one walk of the head's rows (the order keeps a type's rows together).
    std::array<std::vector<long long>, std::size(auto_types)> same;
    const int datetype = rows.index_of(QStringLiteral("datetype"));
    if (std::has_single_bit(types)) {
        const int i = std::countr_zero(types);
        std::vector<xbase::value> of_type = key;
        of_type.emplace_back(QString::fromLatin1(auto_types[i]));
        same[size_t(i)] = rows.records_under(of_type);
    } else if (types != 0) {
        // the cursor goes back to the head's first row at the end
        rows.scan_key(key, [&](db::cursor& row) {
            if (const int i = auto_type_index(row.get_text(datetype)); i >= 0 && (types >> i & 1u))
                same[size_t(i)].push_back(row.recno());
            return true;
        });
    }

    for (size_t t = 0; t < std::size(auto_types); ++t) {
        if (!(types >> t & 1u))
            continue;
        const QString type = QString::fromLatin1(auto_types[t]);
        date source;
        bool present;
        if (type == u"30") {
            present = head.text(QStringLiteral("st_wait")) == u"Y";
            source = head.day(QStringLiteral("inquiry"));
        } else {
            static const std::map<QString, QString> field{
                {QStringLiteral("05"), QStringLiteral("st_confd")}, {QStringLiteral("10"), QStringLiteral("pinad1d")},
                {QStringLiteral("15"), QStringLiteral("pinad2d")},  {QStringLiteral("17"), QStringLiteral("pinad3d")},
                {QStringLiteral("20"), QStringLiteral("creditdue")}, {QStringLiteral("25"), QStringLiteral("expire")}};
            source = head.day(field.at(type));
            present = !source.empty();
        }
        const std::vector<long long>& of_type = same[t];
        // one row per type: a second one (two workstations added it at once) goes
        for (size_t i = 1; i < of_type.size(); ++i)
            if (rows.go_record(of_type[i]))
                row_fields::remove(rows);
        const bool found = !of_type.empty() && rows.go_record(of_type[0]);
        if (present) {
            const xbase::datetime due = xbase::datetime::from_parts(source);
            if (!found) {
                rows.append();
                for (const char* f : {"org", "firm", "ident", "user", "cdate", "wdate"})
                    rows.replace(QString::fromLatin1(f), head.get(QString::fromLatin1(f)));
                rows.replace(QStringLiteral("datetype"), type);
                rows.replace(QStringLiteral("autoctrl"), true);
                rows.replace(QStringLiteral("closed"), type == u"05" && confirmed);
                rows.replace(QStringLiteral("termdate"), due);
            } else {
                row_fields::put(rows, QStringLiteral("termdate"), due);
                if (type == u"05")
                    row_fields::put(rows, QStringLiteral("closed"), confirmed);
            }
        } else if (found) {
            row_fields::remove(rows);
        }
    }
    rows.seek_fields(key);
}

void f_hq::wait() { dates(QStringLiteral("30")); }

void f_hq::term_dates()
{
    // the house, the head's reminder rows (hqvar) and the guest's terms (hqshared) alone
    const db::read_transaction reading(s_, QStringLiteral("hqvar,hqshared"));
    // the reminder rows of the credit due, the expiry and the waiting list from one walk
    dates_hold reminders(*this);
    creditdue();
    expire();
    cancel();
    wait();
    reminders.release();
}

// --- credit due ------------------------------------------------------------------------------------

void f_hq::creditdue()
{
    if (!ctx_->may_derive())
        return;
    db::cursor& head = ctx_->s_reser();
    if (head.text(QStringLiteral("st_credit")) != u"Y") {
        row_fields::put(head, QStringLiteral("creditdue"), date());
        dates(QStringLiteral("20"));
        return;
    }
    if (head.logical(QStringLiteral("creditduel")))
        return;
    db::cursor& firm = ctx_->s_firm();
    QString term = firm.text(QStringLiteral("termd"));
    QString source = QStringLiteral("s_firm.termd");
    if (db::cursor* guests = ctx_->find(QStringLiteral("s_guest1"))) {
        const framework::house_key guest_file = framework::house_key::of_row(firm, "orgc", "firmc");
        if (guests->seek_fields({guest_file.org(), guest_file.firm(), head.get(QStringLiteral("guest_i"))}, db::seek_mode::exact)
            && guests->logical(QStringLiteral("termch"))) {
            term = guests->text(QStringLiteral("termd"));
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
    if (days < decimal(0)) {
        row_fields::put(head, QStringLiteral("creditdue"), os::clock::today().add_days(-days.to_int() - 1));
        row_fields::put(head, QStringLiteral("creditduel"), true);
    } else {
        row_fields::put(head, QStringLiteral("creditdue"), plus(head.day(QStringLiteral("departure")), days.to_int()));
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
    const QString st = head.text(QStringLiteral("st_expire"));
    const date inquiry = head.day(QStringLiteral("inquiry"));
    const bool locked = head.logical(QStringLiteral("expirel"));
    if (st == u"Y") {
        if (!locked) {
            date e = plus(head.day(QStringLiteral("arrival")), -firm.number(QStringLiteral("expired")).to_int());
            if (e < inquiry)
                e = inquiry;
            row_fields::put(head, QStringLiteral("expire"), e);
        }
    } else if (st == u"O") {
        if (!locked)
            row_fields::put(head, QStringLiteral("expire"), plus(inquiry, firm.number(QStringLiteral("expired2")).to_int()));
    } else {
        row_fields::put(head, QStringLiteral("expire"), date());
    }
    dates(QStringLiteral("25"));
}

// --- cancellation deadlines ---------------------------------------------------------------------------

void f_hq::cancel()
{
    if (!ctx_->may_derive())
        return;
    db::cursor& head = ctx_->s_reser();
    db::cursor& firm = ctx_->s_firm();
    if (head.text(QStringLiteral("st_cancel")) != u"Y" || head.logical(QStringLiteral("cancell")))
        return;
    const date arrival = head.day(QStringLiteral("arrival"));
    const date inquiry = head.day(QStringLiteral("inquiry"));
    auto fnum = [&](const QString& f) { return firm.number(f).to_int(); };

    const long long weeks = fnum(QStringLiteral("cancelw"));
    date free = plus(arrival, weeks != 0 ? -7 * weeks : -fnum(QStringLiteral("canceld")));
    if (free < inquiry)
        free = inquiry;
    row_fields::put(head, QStringLiteral("canceld"), free);

    static const engines::common::field_series days_field("canceld", 3), pct_field("cancelp", 3);
    std::array<date, 3> tier;
    std::array<decimal, 3> pct;
    for (int i = 0; i < 3; ++i) {
        const long long days = fnum(days_field[i + 1]);
        const decimal p = firm.number(pct_field[i + 1]);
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
    for (int i = 0; i < 3; ++i) {
        row_fields::put(head, days_field[i + 1], tier[size_t(i)]);
        row_fields::put(head, pct_field[i + 1], pct[size_t(i)]);
    }
}

// --- booking and cancellation dates ---------------------------------------------------------------------

bool f_hq::regcode_changed() const
{
    const db::cursor& head = ctx_->s_reser();
    const int f = head.index_of(QStringLiteral("regcode"));
    const xbase::value before = head.old_value(f);
    return head.is_added() || !before.is_text() || xbase::rtrim(before.text()) != xbase::rtrim(head.get_text(f));
}

void f_hq::bdate()
{
    db::cursor& head = ctx_->s_reser();
    const QString regcode = head.text(QStringLiteral("regcode"));
    const bool type_changed = regcode_changed();
    const QString blank_code = data::schema_loader::blank_of(QStringLiteral("c_code"), QStringLiteral("code"));
    if (head.day(QStringLiteral("bdate")).empty()) {
        if (const auto control = code_control(QStringLiteral("bdate"), blank_code); control && code_control::lists(*control, regcode))
            row_fields::put(head, QStringLiteral("bdate"), type_changed ? os::clock::today() : head.day(QStringLiteral("inquiry")));
    }
    if (type_changed) {
        if (const auto control = code_control(QStringLiteral("cancelled"), blank_code))
            row_fields::put(head, QStringLiteral("cancelled"), code_control::lists(*control, regcode) ? os::clock::today() : date());
    }
}

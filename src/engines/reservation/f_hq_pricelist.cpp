// f_hq: the cancellation-fee price record of a voided stay and the default price records
// of a reservation type. Records are only added, never changed or removed.
#include "engines/availability/fb_config.h"
#include "engines/common/code_control.h"
#include "engines/common/code_slots.h"
#include "engines/common/code_slots.h"
#include "engines/common/row_fields.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_hq_run.h"
#include "engines/reservation/popup013_2.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::common::code_control;
using engines::common::guarantee_control;
using engines::common::row_fields;
using xbase::date;
using xbase::decimal;

namespace {

// Adds price records to a reservation's s_reser_pr: a cancellation fee for a stay whose st_invoice
// is S, and the default records of its regcode if it has none yet. pricelist settles the fee first
// and then calls pricelist_defaults, so a fee record just added counts as a record and keeps the
// defaults out. Both get their new record from popup013_2 and let fill copy a control text into
// it. Each method holds an order guard, because both change the order of s_reser_pr for their
// seeks.
bool blank(const QString& s) { return s.trimmed().isEmpty(); }

// Fills a record just appended from a control text of lists cancelfee and regcode_ar (the
// same layout), stamped with `user`.
void fill(db::cursor& pr, const QString& control, const QString& user)
{
    using r = engines::common::regcode_ar_control;
    const r c(control);
    row_fields::put(pr, QStringLiteral("article"), c.text(r::article));
    row_fields::put(pr, QStringLiteral("info"), c.text(r::info));
    row_fields::put(pr, QStringLiteral("user"), user);
    row_fields::put(pr, QStringLiteral("billit"), c.text(r::billit));
    // The control text holds hundredths: 150 becomes 1.5.
    row_fields::put(pr, QStringLiteral("billtimes"), xbase::val(c.text(r::billtimes)) / decimal(100));
}

}  // namespace

void f_hq::pricelist()
{
    db::cursor& head = ctx_->s_reser();
    db::cursor& pr = ctx_->at(QStringLiteral("s_reser_pr"));
    db::order_guard keep(pr);
    const std::vector<xbase::value> reservation = engines::reservation::reservation_fields(head);
    const QString regcode = xbase::padr(head.text(QStringLiteral("regcode")), 2);

    // A. The cancellation fee of a voided stay.
    if (head.text(QStringLiteral("st_invoice")) == u"S") {
        const date arrival = head.day(QStringLiteral("arrival"));
        date cancelled = head.day(QStringLiteral("cancelled"));
        // A stay voided without a date counts as cancelled today.
        if (cancelled.empty())
            cancelled = os::clock::today();
        // The slot tells which fee entry applies: a blank means the general one of the regcode, a
        // digit a step of the guarantee's terms, and F no fee.
        QString slot = QStringLiteral(" ");
        decimal pct;
        if (nelv1_) {
            const xbase::value v = nelv1_->default_value(QStringLiteral("cancelfee"), xbase::value(decimal()));
            pct = v.is_numeric() ? v.number().round(0) : decimal();
        }
        const auto control = blank(head.text(QStringLiteral("guarantee")))
                                 ? std::nullopt
                                 : code_control(QStringLiteral("guarantee"), head.text(QStringLiteral("guarantee")));
        const guarantee_control guarantee(control.value_or(QString()));
        if (control && guarantee.has_cancellation_terms()) {
            slot = QStringLiteral("F");
            // The highest step whose deadline is reached wins. For an arrival on 20 May with step
            // 1 at 14 days and step 2 at 3 days, cancelling on 18 May takes step 2, on 10 May step
            // 1, and on 1 May leaves F. Without an arrival date it stays F too.
            for (int k = 4; k >= 1; --k) {
                if (!guarantee.cancel_filled(k))
                    continue;
                if (!arrival.empty() && !(cancelled < arrival.add_days(-guarantee.cancel_days(k)))) {
                    slot = QString::number(k);
                    pct = decimal(guarantee.cancel_percent(k));
                    break;
                }
            }
        } else {
            const long long w = head.number(QStringLiteral("cancelw")).to_int();
            // the evening before: a stored reservation voided on its arrival day (or, with a
            // day's grace, the day before it) from 18:00 on is charged
            const bool late = !head.is_added() && regcode_changed() && os::clock::now().time().hour() >= 18
                              && ((w == 0 && cancelled == arrival) || (w == 1 && !arrival.empty() && cancelled == arrival.add_days(-1)));
            // Cancelling is free up to w days before arrival: with w = 2 and an arrival on 20 May,
            // the 18th is free and the 19th is charged. Without an arrival date the slot stays
            // blank and the fee is due, unlike in the branch above.
            if (!arrival.empty() && !(arrival < cancelled.add_days(w)) && !late)
                slot = QStringLiteral("F");
        }
        if (slot != u"F") {
            // regcode is padded to two characters, so the entry for type A and step 2 is looked up
            // as A, two blanks, 2.
            const QString code = slot == u" " ? regcode : regcode + u' ' + slot;
            if (const auto control = code_control(QStringLiteral("cancelfee"), code)) {
                const QString article = code_control::mid(*control, 1, 8);
                pr.set_order(QStringLiteral("article"));
                std::vector<xbase::value> at = reservation;
                at.emplace_back(article);
                // A record of this article already there is left as it is, so running this again
                // for the same voided stay adds no second fee.
                const bool had = pr.seek_fields(at);
                if (!had) {
                    engines::reservation::popup013_2(head, pr, -1);  // order 0: shown first
                    fill(pr, *control, state().user.g_user);
                    // A bvalue of 480 at 80 percent gives 384.00.
                    row_fields::put(pr, QStringLiteral("pricea"), (head.number(QStringLiteral("bvalue")) * pct / decimal(100)).round(2));
                    row_fields::put(pr, QStringLiteral("pricec"), state().inst.g_currency);
                    // This must follow fill, which would otherwise overwrite the percentage with
                    // the control's blank info.
                    if (blank(code_control::mid(*control, 9, 48)))
                        row_fields::put(pr, QStringLiteral("info"), QString::number(pct.round(0).to_int()) + u'%');
                }
            }
        }
    }

    // B. The default records of a reservation without any.
    keep.restore();
    pricelist_defaults(regcode);
}

void f_hq::pricelist_defaults(const QString& regcode)
{
    db::cursor& head = ctx_->s_reser();
    db::cursor& pr = ctx_->at(QStringLiteral("s_reser_pr"));
    db::order_guard keep(pr);
    const std::vector<xbase::value> reservation = engines::reservation::reservation_fields(head);
    pr.set_order(QStringLiteral("lkey"));
    // One record of whatever article is enough to keep the defaults out.
    if (pr.seek_fields(reservation) || !nelv1_)
        return;
    for (const auto& row : engines::availability::fb_config(nelv1_).code_list(QStringLiteral("regcode_ar"))) {
        // regcode must come padded to two characters, as pricelist passes it, or it would miss
        // codes whose second character is a blank. Several entries may share these two characters,
        // and each of them adds a record.
        if (row.code.left(2) != regcode)
            continue;
        engines::reservation::popup013_2(head, pr, 0);
        fill(pr, row.control, state().user.g_user);
    }
}

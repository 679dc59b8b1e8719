// f_hq: the positions of conference-room bookings, activity bookings and attraction events
// of a reservation.
#include "data/schema_loader.h"
#include "engines/common/reservation_context.h"
#include "engines/common/row_fields.h"
#include "engines/reservation/derivation_error.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_hq_run.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using engines::reservation::blank;
using engines::reservation::reservation_key;
using engines::common::row_fields;
using xbase::date;
using xbase::decimal;

namespace {

// The longest stretch of days one conference-room booking bills.
constexpr int croom_days = 91;

// The cursor in key order for the walk; its order and row come back afterwards.
struct in_key_order {
    // The guard is built before the constructor body runs, so it takes hold of the cursor's
    // previous order before set_order switches to lkey. Swapping the two would make it put back
    // lkey instead.
    db::order_guard guard;
    explicit in_key_order(db::cursor& c) : guard(&c) { c.set_order(QStringLiteral("lkey")); }
};

}  // namespace

// Collects user messages in last_notice_, one per line, and logs each as it is added. The repeat
// test is a substring search, so a text already contained in the collected ones is neither
// appended nor logged again.
void f_hq::notice(const QString& what, const QString& text)
{
    if (last_notice_.contains(text))
        return;
    if (!last_notice_.isEmpty())
        last_notice_ += u'\n';
    last_notice_ += text;
    engines::reservation::derivation_error::log(*ctx_, what, text);
}

// Bills each conference-room booking of the current reservation day by day: the booking leads to
// its room, the room to a starting article, and article_chain calls back for the positions to
// write. A missing cursor or invoice status "S" ends it before any order is changed.
void f_hq::invoicecroom()
{
    db::cursor& reser = ctx_->s_reser();
    db::cursor* bookings = ctx_->find(QStringLiteral("s_reser_cr"));
    db::cursor* rooms = ctx_->find(QStringLiteral("s_croom"));
    if (!bookings || !rooms || reser.text(QStringLiteral("st_invoice")) == u"S")
        return;
    db::cursor& cr = *bookings;
    db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
    const xbase::value org = reser.get(QStringLiteral("org")), firm = reser.get(QStringLiteral("firm"));
    // Both cursors need lkey: the bookings for the partial-key scan, the rooms for the exact seek
    // made inside it. Both get their former order back when the method returns.
    in_key_order walk(cr), room_walk(*rooms);
    QStringList cut;
    cr.scan_key(engines::reservation::reservation_fields(reser), [&](db::cursor&) {
        // Returning true goes on to the next booking, so an unknown room or one without an article
        // skips only this booking.
        if (!rooms->seek_fields({org, firm, cr.get(QStringLiteral("croom"))}, db::seek_mode::exact))
            return true;
        const QString start = rooms->text(QStringLiteral("article"));
        if (blank(start))
            return true;
        const QString type = rooms->text(QStringLiteral("pr_ty_cr")).trimmed();
        const decimal persons = cr.number(QStringLiteral("crpersons"));
        // Counts the hour fields own01 to own24 that hold "B"; the padding to two digits gives the
        // field names their leading zero. With own09 to own12 marked, hours is 4.
        int hours = 0;
        for (int k = 1; k <= 24; ++k)
            hours += cr.text(QStringLiteral("own%1").arg(k, 2, 10, QChar(u'0'))) == u"B" ? 1 : 0;
        // For 20 persons and 4 marked hours, type 01 bills 20, type 02 bills 4, type 03 bills 80
        // and any other type 1. The quantity applies to each day, not to the whole period.
        const decimal quantity = type == u"01"   ? persons
                                 : type == u"02" ? decimal(hours)
                                 : type == u"03" ? decimal(hours) * persons
                                                 : decimal(1);
        const date first = cr.day(QStringLiteral("period1"));
        date last = cr.day(QStringLiteral("period2"));
        if (first.empty() || last.empty())
            return true;
        // Both ends are billed, hence the minus one: a booking from 1 March is cut to 30 May,
        // which makes 91 days. A period2 before period1 passes here and the day loop below then
        // runs zero times.
        if (last > first.add_days(croom_days - 1)) {
            last = first.add_days(croom_days - 1);
            cut << xbase::alltrim(cr.text(QStringLiteral("croom")));
        }
        // The callback takes the article from the current s_article row, not from start, so it
        // must run while article_chain has that cursor on the article to bill.
        for (date d = first; !(last < d); d = d.add_days(1))
            article_chain(start, QStringLiteral("C"), d, persons, decimal(), [&] {
                if (admitted(false))
                    invoiceposition(articles.text(QStringLiteral("article")), d, quantity);
            });
        return true;
    });
    // Reported after the scan so that one message names all the shortened rooms; a room with two
    // overlong bookings appears twice.
    if (!cut.isEmpty())
        notice(QStringLiteral("invoicecroom"),
               QStringLiteral("Reservation %1: conference room %2 is booked for more than %3 days; only the first %3 days are billed.")
                   .arg(xbase::alltrim(reser.text(QStringLiteral("reg"))), cut.join(QStringLiteral(", ")))
                   .arg(croom_days));
}

// Writes one position per activity booking, on the booking's own day, instead of walking a period.
void f_hq::invoiceactiv()
{
    db::cursor& reser = ctx_->s_reser();
    db::cursor* bookings = ctx_->find(QStringLiteral("s_reser_a"));
    if (!bookings || reser.text(QStringLiteral("st_invoice")) == u"S")
        return;
    db::cursor& a = *bookings;
    db::cursor& p = ctx_->s_reser_p();
    db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
    const date arrival = reser.day(QStringLiteral("arrival"));
    const date departure = reser.day(QStringLiteral("departure"));
    in_key_order walk(a);
    a.scan_key(engines::reservation::reservation_fields(reser), [&](db::cursor&) {
        const date day = a.day(QStringLiteral("regdate"));
        // Arrival and departure day both count as part of the stay; bookings outside it are passed
        // over.
        if (day < arrival || departure < day)
            return true;
        // every booking sees all children of the path
        for (int g = 0; g < 9; ++g)
            children[g] = p.on_row() ? p.number(engines::reservation::children_fields()[g + 1]) : decimal();
        const decimal number = a.number(QStringLiteral("number"));
        // the positions' room mark "A" at the rooms' width
        static const QString mark = xbase::padr(QStringLiteral("A"), data::schema_loader::declared_width(QStringLiteral("s_room"), QStringLiteral("room")));
        // The booked number serves both as the chain's quantity and as the position's. The mark is
        // padded once, on first use, and reused by later calls.
        article_chain(a.text(QStringLiteral("article")), QStringLiteral("C"), day, number, decimal(), [&] {
            if (admitted(false))
                invoiceposition(articles.text(QStringLiteral("article")), day, number, mark);
        });
        return true;
    });
}

// Bills the events tied to the current s_reser_p row, so that row must be set before the call;
// invoiceactiv instead selects by reservation alone.
void f_hq::invoiceattract()
{
    db::cursor& reser = ctx_->s_reser();
    db::cursor* events = ctx_->find(QStringLiteral("s_attrevent"));
    db::cursor* attractions = ctx_->find(QStringLiteral("s_attract"));
    if (!events || !attractions || reser.text(QStringLiteral("st_invoice")) == u"S")
        return;
    db::cursor& ev = *events;
    db::cursor& p = ctx_->s_reser_p();
    db::cursor& articles = ctx_->at(QStringLiteral("s_article"));
    const xbase::value org = reser.get(QStringLiteral("org")), firm = reser.get(QStringLiteral("firm"));
    // Set up ahead of the early return below, so the previous orders come back on that way out
    // too.
    in_key_order walk(ev), attraction_walk(*attractions);
    // A path without events walks none (the cursor left at the end, as an empty walk leaves it).
    if (run_
        && !run_->path_holds_rows(ev, {org, firm, QStringLiteral("R"), reser.get(QStringLiteral("ident"))},
                                  p.number(QStringLiteral("position")).to_int())
        && ev.eof())
        return;
    // the path's events: type R, the reservation and the path's position
    ev.scan_key({org, firm, QStringLiteral("R"), reser.get(QStringLiteral("ident")),
                 p.get(QStringLiteral("position"))},
                [&](db::cursor&) {
                    // package events and meal-bound ones are billed with their package or board
                    if (!blank(ev.text(QStringLiteral("pack"))))
                        return true;
                    if (!attractions->seek_fields({org, firm, ev.get(QStringLiteral("attract"))}, db::seek_mode::exact))
                        return true;
                    // The board slot is stored on the attraction, not on the event, so this test
                    // has to follow the seek.
                    if (!blank(attractions->text(QStringLiteral("boardslot"))))
                        return true;
                    const QString start = attractions->text(QStringLiteral("article"));
                    if (blank(start))
                        return true;
                    for (int g = 0; g < 9; ++g)
                        children[g] = p.number(engines::reservation::children_fields()[g + 1]);
                    // A non-zero paygrp replaces the event's head count: with numberat 12, paygrp
                    // 1 bills 1, while paygrp 0 bills 12.
                    const decimal fixed = attractions->number(QStringLiteral("paygrp"));
                    const decimal quantity = fixed.is_zero() ? ev.number(QStringLiteral("numberat")) : fixed;
                    const date day = ev.day(QStringLiteral("regdate"));
                    article_chain(start, QStringLiteral("A"), day, quantity, decimal(), [&] {
                        // Attractions pass true to admitted and "A" to the chain, where rooms and
                        // activities pass false and "C"; keep the pair together when copying this
                        // block.
                        if (admitted(true))
                            invoiceposition(articles.text(QStringLiteral("article")), day, quantity);
                    });
                    return true;
                });
}

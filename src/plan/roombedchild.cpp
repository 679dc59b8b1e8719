/*
 * Turns a click on a booked day into the user's default action and a right click into the
 * reservation menu, then carries out the split or merge picked there. The menu path reads head and
 * path through the host session's cursors, works out which of the two entries to offer, and checks
 * again once the menu returns. Changes go through change_reservation; afterwards the plan is read
 * again and a refusal is told. Reading the path comes before testing for a merge, because the read
 * drops pending buffers and sets the key order both seeks use.
 */
#include "plan/roombedchild.h"

#include <QCursor>

#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "plan/a_calendar.h"
#include "plan/a_calendar06.h"
#include "plan/plan_change.h"
#include "desk_api/reser_menu.h"
#include "desk_api/reser_operations.h"
#include "framework/forms/messages.h"

namespace plan {

namespace {

using engines::availability::room_matrix;

// While the host holds allocations waiting for their decision it may not be closed, and its
// buffers are left alone.
bool closable(const a_calendar& host) { return host.recordstoupdate.trimmed().isEmpty(); }

desk_api::reser_menu::caller caller_of(a_calendar& host)
{
    // The struct keeps a reference and pointers into the host, so the host must outlive its use;
    // closable is a snapshot taken here.
    desk_api::reser_menu::caller c;
    c.form = &host;
    c.closable = closable(host);
    c.activate = [&host] { host.reactivated(); };
    c.activated = &host.activated;
    c.where = QCursor::pos();
    return c;
}

// The fields of a reservation of the host's house, and of its path at `position`.
std::vector<xbase::value> head_fields(const a_calendar& host, const QString& ident) { return {host.corg, host.cfirm, ident}; }
std::vector<xbase::value> path_fields(const a_calendar& host, const QString& ident, int position)
{
    return {host.corg, host.cfirm, ident, xbase::decimal(position)};
}

// The plan's copies of head and path dropped, so that what others saved meanwhile is read.
db::cursor* fresh(a_calendar& host, const char* alias)
{
    db::cursor* c = host.session().find(QString::fromLatin1(alias));
    if (!c)
        return nullptr;
    c->set_order(QStringLiteral("lkey"));
    // Pending rows are dropped only while no allocations wait for their decision; otherwise the
    // seek works on the buffers as the host left them.
    if (closable(host) && c->has_pending())
        c->revert_all();
    return c;
}

}  // namespace

void roombedchild::click(a_calendar06& grid, const room_matrix::row& row, int day)
{
    // Rows with a croom are not handled here, and the day range guards the index below: day 1 is
    // element 0.
    if (!xbase::alltrim(row.croom).isEmpty() || day < 1 || day > room_matrix::max_days)
        return;
    // Copies: the action may rebuild the plan, and the row with it.
    booking_ref b;
    b.ident = row.days[size_t(day - 1)].ident;
    b.room = row.room;
    b.position = row.days[size_t(day - 1)].position;
    default_action(grid.host(), b);
}

void roombedchild::default_action(a_calendar& host, const booking_ref& b)
{
    if (xbase::alltrim(b.ident).isEmpty())
        return;
    desk_api::reser_menu::popup020_0(framework::g().inst.g_reseredit, caller_of(host), b.ident, b.position, true, b.room);
}

roombedchild::path_info roombedchild::read_path(a_calendar& host, const QString& ident, int position)
{
    path_info p;
    db::cursor* head = fresh(host, "s_reser");
    // A missing head leaves every field at its default. Once the head is found, count is valid
    // even when found stays false, as with position 0, which skips the path lookup.
    if (!head || !head->seek_fields(head_fields(host, ident), db::seek_mode::exact))
        return p;
    p.count = int(head->number(QStringLiteral("count")).to_int());
    db::cursor* path = position != 0 ? fresh(host, "s_reser_p") : nullptr;
    if (!path || !path->seek_fields(path_fields(host, ident, position), db::seek_mode::exact))
        return p;
    p.found = true;
    p.arrival = path->day(QStringLiteral("arrival"));
    p.departure = path->day(QStringLiteral("departure"));
    p.nights = int(path->number(QStringLiteral("nights")).to_int());
    return p;
}

int roombedchild::testmerge(a_calendar& host, const QString& ident, int position)
{
    db::cursor* head = host.session().find(QStringLiteral("s_reser"));
    db::cursor* path = host.session().find(QStringLiteral("s_reser_p"));
    // A reservation with a single path has nothing to merge with, so the scan is spared.
    if (!head || !path || !head->seek_fields(head_fields(host, ident), db::seek_mode::exact) ||
        head->number(QStringLiteral("count")).to_int() <= 1)
        return 0;
    path->set_order(QStringLiteral("lkey"));
    if (!path->seek_fields(path_fields(host, ident, position), db::seek_mode::exact))
        return 0;
    static const char* const groups[] = {"n1", "n2", "n3", "n4", "n5", "n6"};
    // Reads the row the cursor stands on at the time of the call, which during the scan is the
    // candidate, not the path asked about.
    const auto same_groups = [&](const std::vector<xbase::decimal>& g) {
        for (size_t k = 0; k < 6; ++k)
            if (path->number(QString::fromLatin1(groups[k])) != g[k])
                return false;
        return true;
    };
    // These values are taken before the scan, since the scan moves the same cursor off the path.
    const xbase::decimal number = path->number(QStringLiteral("number"));
    const bool split = path->logical(QStringLiteral("split"));
    std::vector<xbase::decimal> n;
    for (const char* g : groups)
        n.push_back(path->number(QString::fromLatin1(g)));
    const xbase::date arrival = path->day(QStringLiteral("arrival"));
    const QString board = path->text(QStringLiteral("boardtype"));
    int found = 0;
    // Walks the paths of this reservation and stops at the first match. If position 3 arrives on
    // 12 June and position 2 departs that day with the same number, split flag and board type, the
    // result is 2. The groups n1 to n6 count only for split paths.
    path->scan_key(head_fields(host, ident), [&](db::cursor& p) {
        const int other = int(p.number(QStringLiteral("position")).to_int());
        if (other != position && p.number(QStringLiteral("number")) == number && p.logical(QStringLiteral("split")) == split &&
            p.day(QStringLiteral("departure")) == arrival && p.text(QStringLiteral("boardtype")) == board &&
            (!split || same_groups(n)))
            found = other;
        return found == 0;
    });
    return found;
}

void roombedchild::right_click(a_calendar06& grid, const room_matrix::row& row, int day)
{
    if (!xbase::alltrim(row.croom).isEmpty() || day < 1 || day > room_matrix::max_days)
        return;
    const room_matrix::cell& c = row.days[size_t(day - 1)];
    booking_ref b;
    b.ident = c.ident;
    b.position = c.position;
    b.room = row.room;
    b.checkin = c.status.left(1);
    // A free day ends here, before grid.valid() is called, so the grid is left as it was.
    if (xbase::alltrim(b.ident).isEmpty())
        return;
    grid.valid();
    // Day 1 is the plan's first day: with a first day of 1 June, day 5 gives 5 June.
    b.date = grid.host().first_day().add_days(day - 1);
    menu_style style;
    style.leave = [&grid] { grid.leave_for_refresh(); };
    menu(grid.host(), b, style);
}

void roombedchild::menu(a_calendar& host, const booking_ref& b, const menu_style& style)
{
    if (xbase::alltrim(b.ident).isEmpty())
        return;
    const QString ident = b.ident, room = b.room;
    const int position = b.position;
    const xbase::date date = b.date;
    // A split needs nights on both sides of the day. For a stay from 10 to 15 June, the 11th to
    // the 14th qualify; the 10th would leave no earlier part, and the 15th is the departure.
    const auto inside = [&](const path_info& p) { return p.found && date != p.arrival && date < p.departure; };
    path_info p = read_path(host, ident, position);
    const bool split = inside(p);
    const bool merge = p.found && testmerge(host, ident, position) != 0;
    desk_api::reser_menu::caller c = caller_of(host);
    c.checkin_by_form = style.revert_refused;
    c.plain_checkin = style.plain_checkin;
    const int code = desk_api::reser_menu::popup020(c, ident, position, true, room, b.checkin, true, split, merge);
    // 110 is the split and 120 the merge; after another code there is nothing left to do here.
    if (code != 110 && code != 120)
        return;
    // The path is read anew because the reservation may have changed while the menu was open; the
    // split and merge conditions are tested again on the new values.
    p = read_path(host, ident, position);
    if (!p.found)
        return;
    reser_change done;
    if (code == 110) {
        if (!inside(p))
            return;
        // The nights from the clicked day to departure: leaving on 15 June and split on the 12th
        // gives 3.
        const int nights = int(p.departure - date);
        done = change_reservation(
            host.corg, host.cfirm, ident, position,
            [&](desk_api::reser_operations& o, int record) { o.split(record, position, nights); }, style.revert_refused);
    } else {
        const int earlier = testmerge(host, ident, position);
        if (earlier == 0)
            return;
        done = change_reservation(
            host.corg, host.cfirm, ident, position,
            [&](desk_api::reser_operations& o, int record) { o.merge(record, position, earlier, p.nights); },
            style.revert_refused);
    }
    // Must run before refreshdata, and both run for a refused change too, so the message appears
    // over a plan already read again.
    if (style.leave)
        style.leave();
    host.refreshdata();
    if (done.reverted)
        tell_refused(host, done.reason);
}

void roombedchild::tell_refused(a_calendar& host, const QString& reason)
{
    // A caption or message of "***" counts as no text: the window title stands in for the caption,
    // and the reason alone for the message. When both message and reason exist, the reason follows
    // after a blank line.
    forms::question q = forms::messages::notice_texts(host.nelv1, QStringLiteral("msgplan1"));
    QString text = q.message == u"***" ? QString() : q.message;
    if (!reason.trimmed().isEmpty())
        text = text.isEmpty() ? reason.trimmed() : text + QStringLiteral("\n\n") + reason.trimmed();
    forms::messages::tell(q.caption == u"***" ? host.windowTitle() : q.caption, text, forms::notice_icon::warning, &host,
                          host.objectName());
}

}  // namespace plan

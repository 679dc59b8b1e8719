/*
 * Moves a booking to another row of the bed plan by one of two routes. A drop on a different row
 * leads straight to the question; a drop on the booking itself picks it up, and a later bed_click
 * names the target. Both routes pass through ask, which settles the texts and the room-type use,
 * and then carry_out, which runs the move, records a saved one for the undo and refreshes the
 * plan. Between pick-up and target, sel_ holds the booking and a label on the host shows it.
 */
#include "plan/room_moves.h"

#include <QHeaderView>
#include <QLabel>
#include <QStringList>

#include "desk_api/reser_operations.h"
#include "engines/reservation/reser_tables.h"
#include "framework/forms/messages.h"
#include "plan/a_calendar.h"
#include "plan/a_calendar06.h"
#include "plan/plan_change.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace plan {

namespace {

using engines::availability::room_matrix;

// A reservation number as the reservation stores it.
QString ident_key(a_calendar& host, const QString& ident) { return host.session().padded(QStringLiteral("s_reser"), QStringLiteral("ident"), ident); }

// The room as the move's texts name it: its first six characters.
QString short_room(const QString& room) { return xbase::alltrim(room.left(6)); }
QString target_room(const room_matrix::row& t) { return xbase::rtrim(t.room.left(6)); }
QString bed_part(const room_matrix::row& t) { return t.room_row() ? QString() : u' ' + t.bedkey; }

}  // namespace

room_moves::room_moves(a_calendar06& grid, a_calendar& host) : grid_(grid), host_(host) {}

// The label is a child of the host, so without this it would outlive the object that fills and
// hides it.
room_moves::~room_moves() { delete notice_.data(); }

bool room_moves::head_there(const QString& ident) const
{
    return engines::reservation::reser_tables::head_stored(host_.session(), framework::house_key(host_.corg, host_.cfirm), ident_key(host_, ident));
}

std::optional<QString> room_moves::rtypeused(const source& s) const
{
    const std::optional<QString> use =
        engines::reservation::reser_tables::stored_rtypeused(host_.session(), framework::house_key(host_.corg, host_.cfirm), ident_key(host_, s.ident), s.position,
                                                     host_.session().padded(QStringLiteral("s_reser_hq"), QStringLiteral("room"), s.room));
    // No stored use stays none and is not padded into a blank code: the undo takes none as "leave
    // the use alone".
    if (!use)
        return std::nullopt;
    return host_.session().padded(QStringLiteral("s_reser_hq"), QStringLiteral("rtypeused"), *use);
}

QString room_moves::type_name(const QString& code) const
{
    return host_.nelv1.code_descript(QStringLiteral("rtype"), xbase::value(code.trimmed())).trimmed();
}

// Days count from 1 and cells from 0, so day 5 reads days[4]. The target row's cell on that same
// day decides whether this is a pick-up or a move.
void room_moves::drop(int row, int day, int target, int column)
{
    const bed_plan_model& m = grid_.plan_model();
    const room_matrix::row* from = m.row_at(row);
    const room_matrix::row* to = m.row_at(target);
    if (!from || !to || day < 1 || day > room_matrix::max_days)
        return;
    const room_matrix::cell& c = from->days[size_t(day - 1)];
    const source s{c.ident, from->room, c.day, from->rtype, from->bedkey, c.position};
    grid_.setCurrentIndex(m.index(target, std::max(column, 0)));
    grid_.valid();
    const room_matrix::cell& there = to->days[size_t(day - 1)];
    // Ident and path together make one booking; the same reservation on another path counts as a
    // different one. Both idents are brought to their stored form so that they compare alike.
    if (ident_key(host_, there.ident) == ident_key(host_, s.ident) && there.position == s.position) {
        select(s, day);
        return;
    }
    // The cells show the plan as last read. A reservation no longer stored is dropped here, before
    // the user is asked anything.
    if (!head_there(s.ident))
        return;
    const room_matrix::row target_row = *to;   // the rows go with the rebuild
    std::optional<QString> use;
    target_texts t;
    if (!ask(s, target_row, QStringLiteral("msgbox87"), use, t))
        return;
    carry_out(s, target_row, use, t);
}

void room_moves::bed_click(int row)
{
    if (!move_mode())
        return;
    const room_matrix::row* to = grid_.plan_model().row_at(row);
    if (!to || sel_.movec < 1 || sel_.movec > room_matrix::max_days)
        return;
    // The day checked is the one the booking was picked up on, not the column clicked now. Picked
    // up on day 5, a click anywhere in its own row finds it again in days[4] and ends the move
    // mode.
    const room_matrix::cell& there = to->days[size_t(sel_.movec - 1)];
    if (ident_key(host_, there.ident) == ident_key(host_, sel_.movei) && there.position == sel_.movep) {
        end_move_mode();
        return;
    }
    if (!head_there(sel_.movei)) {
        end_move_mode();
        return;
    }
    const source s{sel_.movei, sel_.mover, sel_.moven, sel_.movertype, sel_.movebedkey, sel_.movep};
    const room_matrix::row target_row = *to;
    const selection kept = sel_;
    std::optional<QString> use;
    target_texts t;
    const bool go = ask(s, target_row, QStringLiteral("msgbox88"), use, t);
    // The selection outlives the question, whatever the box did to the focus.
    sel_ = kept;
    // A declined question leaves the booking selected, so another row can still be clicked; the
    // notice is shown again in its short form.
    if (!go) {
        show_notice(short_room(s.room) + QStringLiteral(": ") + s.name.trimmed());
        return;
    }
    carry_out(s, target_row, use, t);
    end_move_mode();
}

// Names the other bookings on the days this one would take, as a line to append to the question,
// or returns an empty text when there are none. With the booking on days 3 to 5 and a target taken
// by A on day 4 and B on day 6, only A is named.
QString room_moves::clash(const source& s, const room_matrix::row& target) const
{
    // The days the path holds in its row, looked up in the target row.
    const bed_plan_model& m = grid_.plan_model();
    const room_matrix::row* from = nullptr;
    for (int r = 0; r < m.rowCount() && !from; ++r)
        if (m.row_at(r)->room == s.room && m.row_at(r)->bedkey == s.bedkey)
            from = m.row_at(r);
    // Without the source row in the plan its days are unknown. No clash is reported then, so
    // books_over stays false and the move meets the capacity check of its save.
    if (!from)
        return {};
    QStringList names;
    for (int d = 0; d < m.days(); ++d) {
        const room_matrix::cell& mine = from->days[size_t(d)];
        const room_matrix::cell& there = target.days[size_t(d)];
        if (ident_key(host_, mine.ident) != ident_key(host_, s.ident) || mine.position != s.position || xbase::alltrim(there.ident).isEmpty() ||
            (ident_key(host_, there.ident) == ident_key(host_, s.ident) && there.position == s.position))
            continue;
        // A name is listed once, however many days or bookings it covers.
        const QString name = there.day.trimmed();
        if (!names.contains(name))
            names << name;
    }
    if (names.isEmpty())
        return {};
    nelv& n = host_.nelv1;
    const QString label = n.readlabel(QStringLiteral("LA"), QStringLiteral("moveclash")) ? n.label().trimmed() : QStringLiteral("***");
    return QStringLiteral("\r\n") + label + u' ' + names.join(QStringLiteral(", "));
}

// Returns whether to go ahead. `use` is set only by the three-way question; left empty, it tells
// the move not to touch the room-type use.
bool room_moves::ask(const source& s, const room_matrix::row& target, const QString& confirm, std::optional<QString>& use,
                     target_texts& t)
{
    nelv& n = host_.nelv1;
    // A target taken on the path's days is named in the question (the move books over it).
    const QString taken = clash(s, target);
    t.books_over = !taken.isEmpty();
    const QString name = s.name.trimmed();
    // The three-way question needs both a change of room type and its label; otherwise a plain
    // confirmation does, and if that label is missing too the move goes ahead unasked.
    if (target.rtype == s.rtype || !n.readlabel(QStringLiteral("FC"), QStringLiteral("msg3box8"))) {
        t.text = short_room(s.room) + QStringLiteral(": ") + name + QStringLiteral(" --> ") + target_room(target) + bed_part(target);
        if (!n.readlabel(QStringLiteral("FC"), confirm))
            return true;
        forms::question q = forms::messages::msgbox_texts(n, confirm);
        q.source = host_.form_name();
        q.message = t.text + taken;
        return forms::messages::ask(q, &host_);
    }
    const QString old_name = type_name(s.rtype), new_name = type_name(target.rtype);
    t.old_use = rtypeused(s);
    t.ask3 = true;
    // The type to keep is the source room's own unless the booking has a stored use other than
    // "*". A booking in a type 3 room used as type 1 and moved to a type 5 room is offered the
    // names of 1 and 5, with 1 also shown in brackets after the guest.
    QString kept = s.rtype, kept_name = old_name, used_as;
    if (t.old_use && *t.old_use != u"*") {
        kept = *t.old_use;
        kept_name = type_name(kept);
        used_as = u'(' + kept_name + u')';
    }
    t.text = short_room(s.room) + u'(' + old_name + u')' + QStringLiteral(": ") + name + used_as + QStringLiteral(" --> ") +
             target_room(target) + u'(' + new_name + u')' + bed_part(target);
    forms::question q = forms::messages::msg3box_texts(n, QStringLiteral("msg3box8"));
    q.source = host_.form_name();
    q.message = t.text + taken;
    // The label may supply fewer than three button texts; the two lines below index into the list.
    while (q.buttons.size() < 3)
        q.buttons << QStringLiteral("***");
    q.buttons[0] += u' ' + kept_name;
    q.buttons[1] += u' ' + new_name;
    switch (forms::messages::ask3(q, &host_)) {
    // A blank code is passed on as it is, since trimming would turn it into an empty one.
    case 1: use = kept.trimmed().isEmpty() ? kept : kept.trimmed(); return true;
    case 2: use = QStringLiteral("*"); return true;
    default: return false;
    }
}

void room_moves::carry_out(const source& s, const room_matrix::row& target, const std::optional<QString>& use,
                           const target_texts& t)
{
    desk_api::move_outcome out;
    const reser_change c = change_reservation(host_.corg, host_.cfirm, s.ident, s.position,
                                              [&](desk_api::reser_operations& ops, int record) {
                                                  desk_api::move_request r;
                                                  r.record = record;
                                                  r.position = s.position;
                                                  r.oldroom = s.room;
                                                  r.newroom = target.room;
                                                  r.bedkey = target.bedkey;
                                                  r.setnewrt = use;
                                                  // Only a target the plan showed taken is
                                                  // booked over; any other move meets the
                                                  // rooms' capacity in its save.
                                                  r.over_others = t.books_over;
                                                  out = ops.move_room(r);
                                              });
    // The change never ran, so `out` was not filled and there is nothing to record or refresh.
    if (!c.ran)
        return;
    // Only what was saved can be taken back.
    if (!c.editing && out.saved())
        grid_.history().append({ident_key(host_, s.ident), target.room, s.room, s.bedkey, t.ask3 ? t.old_use : std::nullopt, t.text,
                                s.position});
    grid_.leave_for_refresh();
    // One rebuild: the refill of the re-activation after a question finds nothing changed.
    host_.refreshdata();
}

// Picks the booking up: sel_ takes over everything bed_click needs to rebuild the source later,
// plus the day it was grabbed on.
void room_moves::select(const source& s, int day)
{
    sel_.movei = ident_key(host_, s.ident);
    sel_.movep = s.position;
    sel_.mover = s.room;
    sel_.moven = s.name;
    sel_.movertype = s.rtype;
    sel_.movebedkey = s.bedkey;
    sel_.movec = day;
    grid_.set_highlight(xbase::alltrim(s.ident));

    QString text = xbase::rtrim(s.room) + QStringLiteral(": ") + s.name.trimmed();
    if (const auto use = rtypeused(s); use && *use != u"*")
        text += u'(' + type_name(*use) + u')';
    nelv& n = host_.nelv1;
    // Arrival and departure come from the stored reservation, because the cells cover just the
    // days the plan holds.
    if (const auto span = engines::reservation::reser_tables::stored_span(host_.session(), framework::house_key(host_.corg, host_.cfirm), ident_key(host_, s.ident))) {
        const xbase::date a = span->arrival, d = span->departure;
        const QString pax = n.readlabel(QStringLiteral("LA"), QStringLiteral("number")) ? n.label().trimmed()
                                                                                        : QStringLiteral("Pax:");
        text += QStringLiteral("\r\n") + xbase::dtoc(a) + u' ' + host_.weekday(a) + QStringLiteral(" - ") + xbase::dtoc(d) +
                u' ' + host_.weekday(d) + QStringLiteral(" = ") + span->nights.normalized().to_qstring() + u' ' + pax + u' ' +
                span->number.normalized().to_qstring();
    }
    show_notice(text);
}

void room_moves::end_move_mode()
{
    sel_ = {};
    if (notice_)
        notice_->hide();
}

// isHidden asks for the label's own state, so the text is returned even while the host window is
// not on screen.
QString room_moves::notice() const { return notice_ && !notice_->isHidden() ? notice_->text() : QString(); }

void room_moves::show_notice(const QString& text)
{
    // The label is built on first use; later calls only change its text and place.
    if (!notice_) {
        notice_ = new QLabel(&host_);
        notice_->setObjectName(QStringLiteral("move_notice"));
        notice_->setTextFormat(Qt::PlainText);   // a guest's name is data
        notice_->setFrameShape(QFrame::Box);
        notice_->setMargin(6);
        notice_->setAutoFillBackground(true);
        notice_->setFocusPolicy(Qt::NoFocus);
        // Clicks pass through to what lies beneath, so the label cannot swallow the one that names
        // the target row.
        notice_->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette p = notice_->palette();
        p.setColor(QPalette::Window, QColor(255, 255, 225));
        p.setColor(QPalette::WindowText, QColor(0, 0, 0));
        notice_->setPalette(p);
    }
    notice_->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Sized before it is placed, as its width sets the corner: a 200 pixel label on a 1000 pixel
    // grid starts at 1000 - 200 - 24 = 776.
    notice_->adjustSize();
    // Top right of the grid, where the booking's start stays in sight.
    const QPoint corner = grid_.mapTo(&host_, QPoint(grid_.width() - notice_->width() - 24, grid_.horizontalHeader()->height() + 4));
    // On a grid narrower than the label the corner can turn negative; stopping at 0 keeps the
    // start of the text in sight.
    notice_->move(std::max(0, corner.x()), std::max(0, corner.y()));
    notice_->show();
    notice_->raise();
}

}  // namespace plan

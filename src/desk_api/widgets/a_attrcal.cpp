/*
 * Draws the events of a cursor as boxes in day columns and turns mouse actions on them into
 * selection, row changes or a call to the host. A refill goes through fillgrid: it lays out the
 * columns, fetches the display rows, builds one box for each row whose day is shown and puts the
 * cursor back. Rows and boxes run in parallel, and the selection is kept by event key, so it
 * outlives the boxes. A press creates a drag proxy, moves shift it, and the release drops it,
 * writes the new times and refills. The host must set its properties before the first refresh.
 */
#include "desk_api/widgets/a_attrcal.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "desk_api/widgets/attrcal_parts.h"
#include "engines/attractions/attract_events.h"
#include "engines/attractions/attract_print.h"
#include "engines/common/row_fields.h"
#include "engines/reservation/reser_tables.h"
#include "framework/forms/m_warning.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "framework/general_procedures.h"

using namespace engines::attractions;

using xbase::date;
using xbase::datetime;

namespace attractions {

namespace {

// Rounds to the nearest minute, so 09:29:40, which is 34180 seconds, gives 570 and not 569. The
// last half minute of a day gives 1440.
int minutes_of(const datetime& t) { return int(std::lround(t.seconds_of_day() / 60.0)); }

}  // namespace

a_attrcal::a_attrcal(nelvform& form, const QString& name, QWidget* parent) : QWidget(parent), form_(form)
{
    setObjectName(name);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* bar = new QHBoxLayout;
    // Makes one tool button. The sign of m is the direction handed to zoom or pan, and is_zoom
    // picks between the two. The object name doubles as the key of the tooltip label, so renaming
    // a button loses its tooltip.
    auto button = [&](const char* object, const QString& caption, double m, bool is_zoom) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(object));
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedWidth(28);
        if (form_.nelv1.readlabel(QStringLiteral("BC"), b->objectName()) && !form_.nelv1.label().trimmed().isEmpty())
            b->setToolTip(form_.nelv1.label().trimmed());
        connect(b, &QPushButton::clicked, this, [this, m, is_zoom] { is_zoom ? zoom(m) : pan(m); });
        bar->addWidget(b);
        return b;
    };
    cmdzoomin_ = button("cmdzoomin", QStringLiteral("+"), 1, true);
    cmdzoomout_ = button("cmdzoomout", QStringLiteral("-"), -1, true);
    cmdpanup_ = button("cmdpanup", QString(QChar(0x25b2)), -1, false);
    cmdpandown_ = button("cmdpandown", QString(QChar(0x25bc)), 1, false);
    bar->addStretch();
    v->addLayout(bar);
    view_ = new QScrollArea(this);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setFocusPolicy(Qt::NoFocus);
    grid_ = new QWidget;
    grid_->setObjectName(QStringLiteral("A_attrcal_grid1"));
    grid_->setAutoFillBackground(true);
    // The scroll area takes ownership of the grid. Its widgetResizable property keeps its default
    // of false, so the grid has the size layout_grid gives it and can be wider than the view.
    view_->setWidget(grid_);
    v->addWidget(view_, 1);
    axis_ = new attrcaltime(grid_);
    axis_->setObjectName(QStringLiteral("Attrcaltime1"));
    // The timer does no work when it runs out. Only its being active matters: press_box takes a
    // second press on the same event during that time as a double click.
    dblclicktimer_.setSingleShot(true);
    dblclicktimer_.setInterval(QApplication::doubleClickInterval());
    arrival = os::clock::today();
    refresh_buttons();
}

a_attrcal::~a_attrcal() = default;

db::cursor& a_attrcal::cursor() const { return form_.session().at(eventcursor); }

attrcalcontainer* a_attrcal::column(int day) const
{
    // Columns beyond the shown days are hidden, not deleted, so an index inside the vector is not
    // enough to call a day shown.
    return day >= 0 && day < int(columns_.size()) && !columns_[size_t(day)]->isHidden() ? columns_[size_t(day)] : nullptr;
}

void a_attrcal::refresh_buttons()
{
    const window_buttons b = buttons_of(window, zoomstep);
    cmdzoomin_->setEnabled(b.zoomin);
    cmdzoomout_->setEnabled(b.zoomout);
    cmdpanup_->setEnabled(b.panup);
    cmdpandown_->setEnabled(b.pandown);
}

void a_attrcal::zoom(double m)
{
    // The call is qualified because the member function of the same name hides the engine's one.
    // The refill must follow the new window, since hour height, axis marks and box places are all
    // derived from it.
    window = engines::attractions::zoom(window, m, zoomstep);
    refresh_buttons();
    fillgrid();
}

void a_attrcal::pan(double m)
{
    window = engines::attractions::pan(window, m, panstep);
    refresh_buttons();
    fillgrid();
}

void a_attrcal::refresh()
{
    // Without a host_editing hook this is false, so the calendar can be edited.
    readonly = host_editing && !host_editing();
    db::cursor& c = cursor();
    QPalette pal = grid_->palette();
    pal.setColor(QPalette::Window, readonly ? QColor(192, 192, 192) : QColor(255, 255, 255));
    grid_->setPalette(pal);
    if (readonly)
        past_last(c);
    // The current event must belong to the parent's current row, which shows in its key beginning
    // with the parent's key. Both keys are taken in eventorder, so that order has to be active for
    // the comparison. An event of another parent is left by moving past the last row, after the
    // cursor's own order is back.
    if (c.on_row() && parentfields) {
        db::order_guard keep(c);
        c.set_order(eventorder);
        if (!c.key_value().text().startsWith(c.key_of(parentfields()))) {
            keep.restore();
            past_last(c);
        }
    }
    refresh_buttons();
    fillgrid();
}

QString a_attrcal::day_caption(int d)
{
    // Outside package definition the heading is the real date with its short weekday. Otherwise it
    // is a label: day 0 uses the "arrival" text, and d = 2 gives the "day" text followed by 3. If
    // the label cannot be read, later days show the number alone.
    if (!packdef)
        return framework::date_text(arrival.add_days(d)) + arrival.add_days(d).to_qdate().toString(QStringLiteral(" ddd"));
    QString caption;
    const bool first = d == 0;
    if (form_.nelv1.readlabel(QStringLiteral("LA"), first ? QStringLiteral("arrival") : QStringLiteral("day")))
        caption = form_.nelv1.label().trimmed();
    if (!first)
        caption += u' ' + QString::number(d + 1);
    return caption.trimmed();
}

void a_attrcal::layout_grid()
{
    // The clamped count is written back to the public field, so fill_rows and print_elements work
    // with the same number of days as the layout.
    const int n = std::clamp(nights, 0, 31);
    nights = n;
    QStringList captions;
    for (int d = 0; d < n; ++d)
        captions << day_caption(d);
    // a day is as wide as its share of the view, and never narrower than its heading needs:
    // more days than fit scroll sideways
    const QFontMetrics metrics(grid_->font());
    int needed = 1;
    for (const QString& c : captions)
        needed = std::max(needed, metrics.horizontalAdvance(c) + 2 * metrics.averageCharWidth());
    const int shown_w = view_->width();
    // Each column is followed by one pixel of gap. With a view of 748, an axis of 48 and 7 nights,
    // the share is 700 / 7 - 1 = 99, and the total 48 + 7 * 100 fills the view exactly. If a
    // heading needs 120, the columns take 120 and the grid grows to 895.
    colwidth_ = n > 0 ? std::max((shown_w - axis_width) / n - 1, needed) : 0;
    const int w = n > 0 ? axis_width + n * (colwidth_ + 1) : shown_w;
    // Room for the sideways scroll bar is taken off the height, because the vertical bar is
    // switched off and the lowest hours would otherwise be out of reach.
    const int bar = w > shown_w ? view_->horizontalScrollBar()->sizeHint().height() : 0;
    const int h = std::max(view_->height() - bar, header_height + 1);
    grid_->resize(std::max(w, shown_w), h);
    const int row_h = std::max(h - header_height, 1);
    hourheight_ = hour_height(row_h, window);
    axis_->setGeometry(0, header_height, axis_width, row_h);
    axis_->set_marks(axis_marks(window.daystart, window.dayend, hourheight_), row_h);
    // Columns and headers are created in pairs and kept for reuse, so one index serves both
    // vectors. The numbering in the object names differs: the first column is attrcalcontainer1,
    // while its heading is header2.
    while (int(columns_.size()) < n) {
        auto* col = new attrcalcontainer(*this, grid_);
        col->setObjectName(QStringLiteral("attrcalcontainer%1").arg(columns_.size() + 1));
        columns_.push_back(col);
        auto* head = new QLabel(grid_);
        head->setObjectName(QStringLiteral("header%1").arg(headers_.size() + 2));
        head->setAlignment(Qt::AlignCenter);
        head->setTextFormat(Qt::PlainText);
        head->setFrameShape(QFrame::Box);
        headers_.push_back(head);
    }
    // Runs over all columns ever made, not just n, so that those left from a longer stay are
    // hidden.
    for (int d = 0; d < int(columns_.size()); ++d) {
        attrcalcontainer* col = columns_[size_t(d)];
        QLabel* head = headers_[size_t(d)];
        if (d >= n) {
            col->hide();
            head->hide();
            continue;
        }
        const int x = axis_width + d * (colwidth_ + 1);
        col->day = d;
        col->regdate = arrival.add_days(d);
        col->lines = day_lines(window.daystart, window.dayend, hourheight_);
        col->setGeometry(x, header_height, colwidth_, row_h);
        head->setText(captions[d]);
        head->setGeometry(x, 0, colwidth_, header_height);
        col->show();
        head->show();
        col->update();
    }
}

// Gathers what a box needs to draw itself and to judge a drop. It moves the event cursor to the
// row's record and leaves it there; fillgrid restores the position after the last box.
box_look a_attrcal::look_of(const display_row& r)
{
    box_look k;
    db::cursor& c = cursor();
    c.go_record(r.recno);
    k.eventkey = r.lkey;
    k.begin = minutes_of(r.begin);
    k.end = minutes_of(r.end);
    const int trip = c.number(QStringLiteral("triptime")).to_int();
    k.trip = trip;
    k.place = place_box(colwidth_, r.groupcnt, r.grouppos, k.begin, k.end, trip, window.daystart, hourheight_);
    k.numberat = c.number(QStringLiteral("numberat")).to_int();
    k.locked = c.logical(QStringLiteral("lock"));
    const QString org = c.text(QStringLiteral("org")), firm = c.text(QStringLiteral("firm"));
    long long maxnum = 0;
    bool voucher = false, order = false, board = false;
    // The attraction gives the caption, the base colours and the capacity. Where the table or the
    // row is not found, maxnum stays 0 and the caption falls back to the attraction code below.
    if (db::cursor* a = form_.session().find(QStringLiteral("s_attract"))) {
        db::order_guard keep(*a);
        a->set_order(QStringLiteral("lkey"));
        if (a->seek_fields({org, firm, c.text(QStringLiteral("attract"))}, db::seek_mode::exact)) {
            k.caption = a->text(QStringLiteral("attrd")).trimmed();
            k.bcolor = int(a->number(QStringLiteral("bcolor")).to_int());
            k.fcolor = int(a->number(QStringLiteral("fcolor")).to_int());
            maxnum = a->number(QStringLiteral("maxnum")).to_int();
            voucher = a->logical(QStringLiteral("voucher"));
            order = a->logical(QStringLiteral("order"));
            board = !a->text(QStringLiteral("boardslot")).trimmed().isEmpty();
        }
    }
    if (k.caption.isEmpty())
        k.caption = c.text(QStringLiteral("attract")).trimmed();
    const QString pack = c.text(QStringLiteral("pack"));
    // Package colours replace those of the attraction, so this must come after the lookup above.
    // An event without a package keeps the attraction's colours.
    if (infosource == u"s_attrpack" && !pack.trimmed().isEmpty())
        if (const auto colours = package_colours(form_.session(), framework::house_key(org, firm), pack)) {
            k.bcolor = colours->first;
            k.fcolor = colours->second;
        }
    if (!packdef) {
        const QString ident = c.text(QStringLiteral("ident"));
        if (infosource == u"s_reser")
            if (const auto look = engines::reservation::reser_tables::stored_look(form_.session(), framework::house_key(org, firm), ident)) {
                k.bcolor = int(look->bgcolor);
                k.fcolor = int(look->fgcolor);
                k.name = xbase::rtrim(look->match1);
            }
        if (const auto days = engines::reservation::reser_tables::stored_path_days(form_.session(), framework::house_key(org, firm), ident, c.number(QStringLiteral("position")))) {
            k.minregdate = days->first;
            k.maxregdate = days->second;
        }
        // A board event is tied to its own date. Setting both limits to that date, after the
        // path's days were read, means a drag can change its time but not its day.
        if (board)
            k.minregdate = k.maxregdate = r.regdate;
        const QString vid = c.text(QStringLiteral("voucherid")).trimmed(), oid = c.text(QStringLiteral("orderid")).trimmed();
        const QString ovid = c.text(QStringLiteral("oldvid")).trimmed(), ooid = c.text(QStringLiteral("oldoid")).trimmed();
        // A maxnum of 0 means no capacity limit and gives no warning icon. The voucher icons
        // exclude each other: a present voucherid shows imgvou, an empty one with an oldvid shows
        // imgvouupd, and with both empty imgvounew appears if the attraction uses vouchers. The
        // order icons follow the same pattern.
        const std::pair<const char*, bool> icons[] = {{"imgwarn", maxnum > 0 && r.concurrent > maxnum},
                                                      {"imglock", k.locked},
                                                      {"imgunlock", !k.locked && !vid.isEmpty()},
                                                      {"imgvou", !vid.isEmpty()},
                                                      {"imgvounew", voucher && vid.isEmpty() && ovid.isEmpty()},
                                                      {"imgvouupd", !ovid.isEmpty() && vid.isEmpty()},
                                                      {"imgord", !oid.isEmpty()},
                                                      {"imgordnew", order && oid.isEmpty() && ooid.isEmpty()},
                                                      {"imgordupd", !ooid.isEmpty() && oid.isEmpty()}};
        for (const auto& [icon, shown] : icons)
            if (shown)
                k.icons << QString::fromLatin1(icon);
    }
    k.show_number = !packdef && !board;
    return k;
}

// Replaces all boxes with new ones from the cursor. Painting is held off until the end so that the
// half-built grid is not seen.
void a_attrcal::fillgrid()
{
    setUpdatesEnabled(false);
    // A box may be the one whose mouse event runs this fill.
    for (attrcalevent* b : boxes_)
        if (b) {
            b->hide();
            b->deleteLater();
        }
    // The old boxes are hidden and wait for the event loop to delete them; clearing the list keeps
    // other methods from reaching them meanwhile.
    boxes_.clear();
    layout_grid();
    db::cursor& c = cursor();
    // Remembered because look_of moves the cursor for each box. 0 stands for no current row.
    const long long current = c.on_row() ? c.recno() : 0;
    fill_request r;
    r.arrival = arrival;
    r.nights = nights;
    r.packdef = packdef;
    r.order = eventorder;
    // With no parentfields the parent key keeps its default and the host gets every event.
    if (parentfields)
        r.parent_key = c.key_of(parentfields(), eventorder);
    db::cursor* a = form_.session().find(QStringLiteral("s_attract"));
    if (a)
        rows_ = fill_rows(form_.session(), c, *a, r, filter);
    else
        rows_.clear();
    std::vector<const display_row*> by_slot;
    for (const display_row& d : rows_)
        by_slot.push_back(&d);
    // Boxes are created in order of day and time slot, and a later sibling widget lies above an
    // earlier one, so this order decides the stacking. The pointers lead into rows_, which must
    // not change before the loop below ends.
    std::stable_sort(by_slot.begin(), by_slot.end(), [](const display_row* x, const display_row* y) {
        return std::tie(x->schedday, x->nfrom, x->nto) < std::tie(y->schedday, y->nfrom, y->nto);
    });
    // One place is kept for each row, in the order of rows_ and not of creation. refresh_box and
    // print_elements read boxes_[i] as the box of rows_[i], which relies on gridpos being the
    // row's 1-based index.
    boxes_.assign(rows_.size(), nullptr);
    for (const display_row* d : by_slot) {
        // schedday counts from 1 and column from 0. A row whose day is not shown gets no box, and
        // its place in boxes_ stays null.
        attrcalcontainer* col = column(d->schedday - 1);
        if (!col)
            continue;
        auto* box = new attrcalevent(*this, *col, look_of(*d), d->gridpos);
        box->setObjectName(QStringLiteral("attrcalevent%1").arg(d->gridpos));
        box->selected = selected_.contains(d->lkey);
        box->show();
        boxes_[size_t(d->gridpos - 1)] = box;
    }
    // The event that was current stays so while it is shown.
    bool shown = false;
    // The remembered record is restored only if it is among the rows just fetched, since the
    // filter or the parent may now exclude it.
    for (const display_row& d : rows_)
        shown = shown || d.recno == current;
    if (current && shown)
        c.go_record(current);
    else
        past_last(c);
    setUpdatesEnabled(true);
}

void a_attrcal::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    fillgrid();
}

bool a_attrcal::go_event(const QString& key)
{
    // Searches the fetched rows and not the cursor, so an event outside the current fill counts as
    // missing even if its record exists.
    for (const display_row& d : rows_)
        if (d.lkey == key)
            return cursor().go_record(d.recno);
    return false;
}

void a_attrcal::refresh_box(const QString& key)
{
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].lkey == key && boxes_[i]) {
            boxes_[i]->selected = selected_.contains(key);
            boxes_[i]->update();
        }
}

bool a_attrcal::selset(const QString& key, int mode)
{
    // The cursor moves to the event even when its selection state is not changed afterwards, and
    // also when it is switched off.
    if (!go_event(key))
        return false;
    const bool now = selected_.contains(key);
    // Any mode other than 0 or 1 toggles.
    const bool wanted = mode == 0 ? false : mode == 1 ? true : !now;
    // The box is redrawn and the host told just on a real change, so switching on a selected event
    // does not call valid again.
    if (wanted != now) {
        if (wanted)
            selected_.insert(key);
        else
            selected_.remove(key);
        refresh_box(key);
        if (valid)
            valid();
    }
    return true;
}

bool a_attrcal::selexclusive(const QString& key)
{
    // selclear calls valid with an empty selection, and selset then calls it again with the new
    // one. A host hook must therefore cope with the empty state in between.
    selclear();
    return selset(key, 1);
}

void a_attrcal::selclear()
{
    // A copy is needed because refresh_box reads selected_ for the new state: the set must already
    // be empty while the old keys are still being walked.
    const QSet<QString> was = selected_;
    selected_.clear();
    for (const QString& k : was)
        refresh_box(k);
    past_last(cursor());
    if (valid)
        valid();
}

void a_attrcal::selall()
{
    for (const display_row& d : rows_)
        selset(d.lkey, 1);
}

// --- mouse --------------------------------------------------------------------------------------

void a_attrcal::press_box(attrcalevent& box, QPoint global)
{
    // Noted before the read-only test, because release_mouse clears the selection when no box was
    // pressed. A click on a box in a read-only calendar thus leaves the selection alone.
    mousedownevent_ = &box;
    if (readonly)
        return;
    if (!packsel && moves) {
        // A proxy left from an earlier press is removed first, so at most one exists. The start
        // point is kept in calendar coordinates, as are the later move and release points.
        delete dummy_;
        dummy_ = new attrcaldragdummy(*this, box, mapFromGlobal(global));
    }
    const QString key = box.look.eventkey;
    // The presses are matched by event key and not by box, since a refill between them replaces
    // the box objects. Pressing a different event in that time starts the wait anew.
    if (dblclicktimer_.isActive() && mousedowneventkey_ == key) {
        dblclicktimer_.stop();
        double_click(box);
        return;
    }
    mousedowneventkey_ = key;
    dblclicktimer_.start();
    if (packsel)
        seltoggle(key);
    else
        selexclusive(key);
}

void a_attrcal::move_mouse(QPoint global)
{
    if (dummy_)
        dummy_->dragmove(mapFromGlobal(global));
}

void a_attrcal::release_mouse(QPoint global)
{
    // The member is emptied before the drop runs, so dragging() is already false while the refill
    // and the host's hooks are at work.
    if (attrcaldragdummy* proxy = std::exchange(dummy_, nullptr)) {
        proxy->hide();
        const QPoint at = mapFromGlobal(global);
        // A release at the very point of the press is a plain click and changes nothing in the
        // row. A release outside the shown columns is ignored as well.
        if (at != proxy->start)
            if (attrcalcontainer* col = column_at(global))
                drop(*col, *proxy, at);
        delete proxy;
    } else if (!mousedownevent_)
        selclear();
    // Reset before the hook, so that released sees the calendar with no press pending.
    mousedownevent_ = nullptr;
    if (released)
        released();
}

// With no pressed box on record, the following release clears the selection.
void a_attrcal::press_empty() { mousedownevent_ = nullptr; }

void a_attrcal::mouseReleaseEvent(QMouseEvent* e) { release_mouse(e->globalPosition().toPoint()); }

void a_attrcal::double_click(attrcalevent& box)
{
    // The pending move ends without a drop.
    delete std::exchange(dummy_, nullptr);
    // Opening needs the host's openres flag and its hook, and is ruled out in picker mode, where a
    // press means toggling.
    if (readonly || !openres || packsel || !openinres)
        return;
    openinres(box.look.eventkey);
}

attrcalcontainer* a_attrcal::column_at(QPoint global) const
{
    for (attrcalcontainer* col : columns_)
        if (!col->isHidden() && col->rect().contains(col->mapFromGlobal(global)))
            return col;
    return nullptr;
}

dropped_times a_attrcal::drop_times(const attrcaldragdummy& proxy, QPoint at) const
{
    // Turns the vertical distance into minutes: at 40 pixels an hour, a move of 30 pixels down is
    // 45 minutes and the same move up is -45. The cast cuts fractions toward zero, and the lower
    // bound of 1 prevents a division by zero.
    const int shift = int(60.0 * (at.y() - proxy.start.y()) / std::max(hourheight_, 1));
    return snap_drop(proxy.origin->look.begin, proxy.origin->look.end, shift);
}

void a_attrcal::drop(attrcalcontainer& col, attrcaldragdummy& proxy, QPoint at)
{
    if (readonly || !proxy.origin)
        return;
    // A copy, because refresh replaces the boxes before this method is done.
    const box_look look = proxy.origin->look;
    if (!go_event(look.eventkey))
        return;
    db::cursor& c = cursor();
    // A locked event or a day outside its allowed range skips the change, and the refresh at the
    // end shows the event at its old place.
    if (!look.locked && col.regdate >= look.minregdate && col.regdate <= look.maxregdate) {
        const dropped_times t = drop_times(proxy, at);
        // The old values are read before the first replace, as they are needed to undo a refused
        // move.
        const datetime b0 = c.stamp(QStringLiteral("btime")), e0 = c.stamp(QStringLiteral("etime"));
        const date d0 = c.day(QStringLiteral("regdate"));
        // The date part of each stamp is kept and the time is rebuilt from midnight: t.begin = 570
        // adds 34200 seconds and gives 09:30. The new day goes into regdate and not into the
        // stamps.
        c.replace(QStringLiteral("btime"), datetime::from_parts(b0.to_date()).add_seconds(t.begin * 60LL));
        c.replace(QStringLiteral("etime"), datetime::from_parts(e0.to_date()).add_seconds(t.end * 60LL));
        if (!packdef)
            c.replace(QStringLiteral("regdate"), col.regdate);
        bool refused = false;
        if (!packdef) {
            db::cursor* a = form_.session().find(QStringLiteral("s_attract"));
            attract_events store(form_.session(), c, *a);
            const auto limits = store.attraction_of_current();
            // The count takes no times as arguments, so the new ones have to be in the row before
            // it is asked. A move that reaches maxnum exactly is accepted; one above it is rolled
            // back.
            if (limits && limits->maxnum > 0 && store.countconcurrencies() > limits->maxnum) {
                refused = true;
                form_.nelv1.clear_errors();
                if (!form_.nelv1.check(QStringLiteral("attrconcur"), xbase::value(QStringLiteral("N"))))
                    form_.nelv1.errorm.replace(QStringLiteral("#x#"), QString::number(limits->maxnum));
                const QString text = form_.nelv1.errorm.trimmed();
                // A g_warning of 0 suppresses the message but not the refusal.
                if (!text.isEmpty() && framework::g().inst.g_warning != 0)
                    m_warning::show_warning(text, true);
                c.replace(QStringLiteral("btime"), b0);
                c.replace(QStringLiteral("etime"), e0);
                c.replace(QStringLiteral("regdate"), d0);
            }
        }
        if (!refused) {
            // The day is stored counting from 0 at the arrival, like the column's own index.
            c.replace(QStringLiteral("day"), xbase::decimal(col.day));
            c.replace(QStringLiteral("cdate"), os::clock::now_value());
            c.replace(QStringLiteral("user"), framework::g().user.g_user);
        }
        if (db::cursor* a = form_.session().find(QStringLiteral("s_attract")))
            attract_events(form_.session(), c, *a).withdraw_codes();
    }
    const QString key = look.eventkey;
    // The refill comes first, so that the selection is then made on the new boxes. If the event is
    // no longer shown, selexclusive leaves nothing selected.
    refresh();
    selexclusive(key);
}

std::vector<print_element> a_attrcal::print_elements(int left, int top, int width, int height) const
{
    printed_calendar pc;
    pc.nights = nights;
    pc.window = window;
    pc.header_height = header_height;
    pc.axis_width = axis_width;
    for (int d = 0; d < nights && d < int(headers_.size()); ++d)
        pc.headers << headers_[size_t(d)]->text();
    // The look stored in each box is printed, so the cursor is not moved and the output matches
    // the last fill. Rows without a box are left out.
    for (size_t i = 0; i < rows_.size(); ++i) {
        const attrcalevent* b = boxes_[i];
        if (!b)
            continue;
        printed_box p;
        p.day = rows_[i].schedday - 1;
        p.begin = b->look.begin;
        p.end = b->look.end;
        p.trip = b->look.trip;
        p.groupcnt = rows_[i].groupcnt;
        p.grouppos = rows_[i].grouppos;
        p.caption = b->look.caption;
        p.name = b->look.name;
        p.bcolor = b->look.bcolor;
        p.fcolor = b->look.fcolor;
        p.show_number = b->look.show_number;
        p.numberat = b->look.numberat;
        // Cuts off the "img" prefix to form the file name, so "imglock" becomes
        // "iconsnew/lock.bmp".
        for (const QString& icon : b->look.icons)
            p.icons << QStringLiteral("iconsnew/%1.bmp").arg(icon.mid(3));
        p.selected = b->selected;
        pc.boxes.push_back(p);
    }
    return calendar_elements(pc, left, top, width, height);
}

}  // namespace attractions

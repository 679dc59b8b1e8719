/*
 * Shows a house's rooms and beds as a Gantt chart and turns clicks, drags and keys on it into
 * quick reservations, room moves, menus and a shifted period. A fill runs one way: room_matrix
 * builds the rows, the host's filter thins them, colorize() colours and orders them, and draw()
 * makes chart_ from them for Schedule. The chart, a change of order and the work cursor all start
 * from rows_, so whatever changes rows_ must also redraw and set cursor_stale_. fillgrid() returns
 * at once unless cfrom or cto is set. Reports read the work cursor, which is written only when
 * asked for.
 */
#include "plan/a_calendar16.h"

#include <algorithm>

#include <QFocusEvent>
#include <QPdfWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>

#include "desk_api/page_report.h"
#include "desk_api/reser_operations.h"
#include "engines/availability/plan_free_colours.h"
#include "engines/common/dated_values.h"
#include "engines/common/house_row.h"
#include "engines/reservation/reser_tables.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "plan/a_calendar.h"
#include "plan/a_calendar06.h"
#include "plan/gantt_view.h"
#include "plan/m_rtype.h"
#include "plan/plan_change.h"
#include "plan/roombedchild.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/exposed_object.h"
#include "platform/xbase/convert.h"

namespace plan {

namespace {

using engines::availability::gantt_bar;
using engines::availability::gantt_chart;
using engines::availability::room_matrix;

// The day gender of the Gantt plan's free beds: male and female make mixed, mixed stays;
// the codes of nobody (4) and of the spare beds' free days (0) leave it, as do 5 and 6.
const engines::availability::gender_merge gantt_genders{{
    // cell:  0  1  2  3  4  5  6  7  8
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 3, 3, 1, 1, 1, 1, 1},  // male
    {2, 3, 2, 3, 2, 2, 2, 2, 2},  // female
    {3, 3, 3, 3, 3, 3, 3, 3, 3},  // mixed
    {4, 1, 2, 3, 4, 4, 4, 4, 4},  // nobody
    {5, 5, 5, 5, 5, 5, 5, 5, 5},
    {6, 6, 6, 6, 6, 6, 6, 6, 6},
}};

}  // namespace

// Returns a reference to one function shared by all pages, so an assignment through it changes the
// quick reservation everywhere. It starts as open_quick_reservation; an emptied one is allowed, as
// quick_on_row() tests it before the call.
std::function<void(a_calendar&, const quick_request&)>& a_calendar16::quick_reservation()
{
    static std::function<void(a_calendar&, const quick_request&)> f = open_quick_reservation;
    return f;
}

// The order of the steps matters: fillgrid() uses Schedule, its columns and matrix_, so it comes
// last. The child widgets belong to this page through their Qt parent and are not deleted by hand.
a_calendar16::a_calendar16(a_calendar& host, QWidget* parent) : QWidget(parent), host_(host)
{
    setObjectName(QStringLiteral("grid"));
    // "#" is none of the tags order_rows() sorts by, so the rows keep the order of the fill until
    // a stored setting or set_order() names another.
    order = QStringLiteral("#");
    Schedule = new gantt_view(this);
    Command1 = new QPushButton(QStringLiteral("Command1"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setFlat(true);
    // One pixel is enough: the button is there to receive the focus, which eventFilter() turns
    // into a refresh.
    Command1->setFixedSize(1, 1);
    Command1->installEventFilter(this);
    auto* print = new nelvcmdbutton(QStringLiteral("Command2"), this);
    print->init_texts(host_.nelv1);
    Command2 = print;
    connect(Command2, &QPushButton::clicked, this, [this] {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageOrientation(QPageLayout::Landscape);
        // Without a usable printer the click does nothing, as no dialog is opened here to choose
        // one.
        if (printer.isValid() && !printer.printerName().isEmpty())
            Schedule->print(printer, print_day_width());
    });
    forms::form_builder().place(*this, forms::stack({forms::fill(Schedule),
                                                     forms::row(QString(), {forms::stretch(), forms::widget(Command1),
                                                                            forms::widget(Command2)})}));
    setFocusProxy(Schedule);
    set_up_schedule();
    matrix_ = std::make_unique<room_matrix>(host_.session(), &host_.nelv1);
    fillgrid();
}

a_calendar16::~a_calendar16() = default;

// Gives the view its texts, column widths and event handlers. This is needed once, before the
// first fill; the handlers capture this and look at chart_ only when they run, so they follow
// later redraws.
void a_calendar16::set_up_schedule()
{
    nelv& n = host_.nelv1;
    static const char* const keys[] = {"building", "floor", "corridor", "room", "bedno"};
    static const int widths[] = {40, 30, 40, 70, 40};
    QStringList captions;
    std::vector<int> w;
    for (int c = 0; c < 5; ++c) {
        // A column without a label keeps "*" and a width of 10. With a label, an empty header
        // falls back to the label's text and a stored width of 0 or less to the default, so a room
        // column stored with 0 gets 70.
        QString caption = QStringLiteral("*");
        int width = 10;
        if (n.readlabel(QStringLiteral("LA"), QString::fromLatin1(keys[c]))) {
            const QString header = xbase::alltrim(n.c_label().text(QStringLiteral("header")));
            caption = header.isEmpty() ? n.label() : header;
            const int stored = int(n.c_label().number(QStringLiteral("width")).to_int());
            width = stored > 0 ? stored : widths[c];
        }
        captions << caption;
        w.push_back(width);
    }
    // type_ahead() writes the typed text over the room column's caption and needs the original to
    // put back. The index 3 must match the place of "room" in keys.
    originalroomlabel = captions[3];
    roomcolindex = 3;
    Schedule->set_columns(captions, w);
    QStringList months;
    for (int m = 1; m <= 12; ++m) {
        if (!n.readlabel(QStringLiteral("LA"), QStringLiteral("month%1").arg(m, 2, 10, QChar(u'0')))) {
            // One missing month drops all those read so far, so that stored and built-in names are
            // never mixed in one list.
            months.clear();
            break;
        }
        // the labels as stored: the seed's carry no extra last character to cut
        months << n.label().trimmed();
    }
    if (months.size() != 12)
        months = QStringLiteral("Januar;Februar;März;April;Mai;Juni;Juli;August;September;Oktober;November;Dezember").split(u';');
    Schedule->month_names = months;
    QStringList days;
    // Sunday comes first, then Monday to Saturday. The codes are also Qt's day numbers, where 7 is
    // Sunday, so the same code finds the short English name when the house has no text for the
    // day.
    for (int code : {7, 1, 2, 3, 4, 5, 6}) {
        const QString d = n.code_descript(QStringLiteral("weekday"), xbase::value(QString::number(code))).trimmed();
        days << (d.isEmpty() ? QLocale::c().dayName(code, QLocale::ShortFormat) : d);
    }
    Schedule->day_names = days;
    Schedule->ruler_text = [this](int day) -> QString {
        // Days are counted from the chart's first day, starting at 1: with a first day of 100, day
        // 102 gives index 3 and reads markeddays[2]. Days outside the list get an empty text.
        const int index = day - chart_.first_day() + 1;
        if (index < 1 || index > int(markeddays.size()))
            return {};
        const QString& m = markeddays[size_t(index - 1)];
        if (m.size() > 1)
            return m;
        // A single letter gets the day of the month behind it, such as "M 14". Longer marks
        // already carry their own text and are returned unchanged above.
        if (m.size() == 1)
            return m + u' ' + QString::number(gantt_chart::date_of(day).to_qdate().day());
        return {};
    };
    gantt_view::events& on = Schedule->on;
    on.clicked = [this](int bar) { bar_click(bar); };
    on.double_clicked = [this](int bar) { bar_double_click(bar); };
    on.right_clicked = [this](int bar, const QPoint& at, int day) { bar_right_click(bar, at, day); };
    on.drawn = [this](int row, int sd, int sm, int ed, int em) { bar_drawn(row, sd, sm, ed, em); };
    on.dropped = [this](int bar, int target, int start) { bar_dropped(bar, target, start); };
    on.sized = [this](int bar, int edge) { bar_sized(bar, edge); };
    on.scroll_step = [this](int step) { scroll_step(step); };
    on.key = [this](int key, const QString& text) { type_ahead(key, text); };
    on.resized = [this] { Schedule->adjust_day_width(); };
}

// Reads the stored settings over the built-in values. Blank texts and zero numbers count as not
// set, so neither minnights nor a colour can be set to 0 this way. It must run before the fill
// uses split, minnights and the colours, and before draw() looks at the host's sex.
void a_calendar16::first_settings()
{
    nelv& n = host_.nelv1;
    const auto text = [&](const char* key) -> QString {
        const xbase::value v = n.default_value(QString::fromLatin1(key), QString());
        // default_st is looked at right after the default_value() call it belongs to; another call
        // in between could change it.
        return n.default_st && v.is_text() ? xbase::rtrim(v.text()) : QString();
    };
    if (const QString o = text("order"); !o.trimmed().isEmpty())
        order = o.trimmed().toLower();
    if (const QString t = text("type"); !t.trimmed().isEmpty())
        split = t.trimmed();
    if (const QString s = text("sex"); !s.trimmed().isEmpty())
        host_.sex = s.trimmed();
    {
        const xbase::value v = n.default_value(QStringLiteral("minnights"), xbase::value(0));
        if (n.default_st && v.is_numeric() && v.number().to_int() != 0)
            minnights = int(v.number().to_int());
    }
    for (auto [key, into] : {std::pair{"freecolm", &freecolm}, std::pair{"freecolf", &freecolf}, std::pair{"freecolc", &freecolc}}) {
        const xbase::value v = n.default_value(QString::fromLatin1(key), xbase::value(0));
        if (n.default_st && v.is_numeric() && v.number().to_int() != 0)
            *into = v.number().to_int();
    }
    // Unlike the settings above, an unset aloc replaces the built-in value with a blank, which
    // fillgrid() treats as not "Y".
    aloc = text("aloc");
    if (aloc.isEmpty())
        aloc = QStringLiteral(" ");
}

// Builds one entry per day shown, empty for a day without a mark. The list is emptied first, so no
// marks of an earlier period remain; a negative count gives an empty list.
void a_calendar16::read_marked_days(int days)
{
    markeddays.assign(size_t(std::max(days, 0)), QString());
    // the one rule of marked days, the house's periods read once
    engines::common::dated_values::memo marks(host_.session());
    const framework::house_key house(host_.corg, host_.cfirm);
    for (int i = 0; i < days; ++i) {
        const auto* m = marks.mark_at(house, host_.first_day().add_days(i));
        if (!m)
            continue;
        // a period of several days shows its letter alone
        const QString mark = m->from != m->to ? xbase::padr(m->type, 1) : u' ' + xbase::padr(m->type, 1) + u' ' + m->text.trimmed();
        markeddays[size_t(i)] = mark.trimmed();
    }
}

// Sorts rows_ by the key of the current order; for an unknown tag the rows stay as they are. The
// keys are built once per row rather than in each comparison, and the stable sort keeps rows with
// equal keys in their former sequence.
void a_calendar16::order_rows()
{
    if (order != u"room" && order != u"building" && order != u"bed" && order != u"free" && order != u"day1")
        return;
    std::vector<std::pair<QString, size_t>> keys;
    keys.reserve(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i)
        keys.emplace_back(bed_plan_model::key_of(rows_[i], order), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<room_matrix::row> sorted;
    sorted.reserve(rows_.size());
    for (const auto& k : keys)
        sorted.push_back(std::move(rows_[k.second]));
    rows_ = std::move(sorted);
}

// Colours the free days in one of two ways and leaves rows_ in the current order. Callers must
// pass the rows in room order, since the gender colours are worked out before the sort, while the
// room bands are laid over the rows after it.
void a_calendar16::colorize()
{
    bool gender = false;
    // With split "R" the house's showgender flag is not even read, and the plan gets room bands.
    if (split != u"R")
        gender = engines::common::house_row::flag(host_.session(), framework::house_key(host_.corg, host_.cfirm), "showgender");
    const int days = matrix_->days();
    if (gender) {
        // the rows come in room order from the fill
        engines::availability::colour_free_by_gender(rows_, days, gantt_genders, {0, freecolm, freecolf, freecolc, 0, 0, 0});
        order_rows();
        return;
    }
    order_rows();
    std::vector<room_matrix::row*> all;
    all.reserve(rows_.size());
    for (room_matrix::row& r : rows_)
        all.push_back(&r);
    engines::availability::colour_room_bands(all, days);
}

// Builds the chart's bars from rows_ as they stand, so filtering, colouring and sorting must be
// done before. It also notes the host's sex setting, which focusInEvent() compares to see whether
// the drawing is out of date.
void a_calendar16::draw()
{
    oldsexsetting = host_.sex;
    const xbase::date first = host_.first_day();
    // A matrix without days still gives a chart of one day.
    const int days = std::max(matrix_->days(), 1);
    std::map<QString, std::pair<xbase::date, xbase::date>> stays;
    for (const auto& h : engines::reservation::reser_tables::stored_spans(host_.session(), framework::house_key(host_.corg, host_.cfirm), xbase::datetime::from_parts(first, 0),
                                                                 xbase::datetime::from_parts(first.add_days(days), 23)))
        stays[h.ident] = {h.arrival, h.departure};
    gantt_chart::draw_options o;
    o.first = first;
    o.days = days;
    o.gender_bars = host_.sex == u"B";
    // stays is a local captured by reference, so this function may be called only while
    // chart_.draw() below runs. An ident without a stored span gets two default dates.
    o.stay = [&stays](const QString& ident) {
        const auto it = stays.find(ident);
        return it == stays.end() ? std::pair<xbase::date, xbase::date>{} : it->second;
    };
    chart_.draw(rows_, o);
    // The view gets a pointer, not a copy: chart_ must outlive its use there, and the row and bar
    // numbers in the view's events are indexes into this same chart.
    Schedule->set_chart(&chart_);
}

// Rebuilds the plan when a period flag asks for it. Both flags are cleared here, so a second call
// without a new request costs nothing; code that wants a refill sets cfrom or cto first.
void a_calendar16::fillgrid()
{
    if (!cfrom && !cto)
        return;
    // The former state is kept and put back at the end, so a caller that had already switched
    // painting off does not find it on again.
    const bool updates = host_.updatesEnabled();
    host_.setUpdatesEnabled(false);
    cfrom = cto = false;
    crefresh = false;
    if (firstcall)
        first_settings();
    // another house starts at its first row
    if (const QString house = host_.corg + u'|' + host_.cfirm; house != house_) {
        // The key "X#X" asks for a start at the first row. On the first fill house_ is still empty
        // and the key stays as it was.
        if (!house_.isEmpty())
            key = QStringLiteral("X#X");
        house_ = house;
    }
    if (!host_.rtypebar)
        host_.makebar();
    // The scroll position and the key of the top row are taken here, while the view and rows_
    // still hold the old plan; further down both are replaced.
    lasttop = Schedule->top_row();
    if (key != u"X#X" && !firstcall) {
        const int top = Schedule->top_row();
        key = top >= 0 && top < int(rows_.size()) ? bed_plan_model::key_of(rows_[size_t(top)], order) : QStringLiteral("N");
    }
    if (key == u"X#X") {
        key = QStringLiteral("N");
        lasttop = 0;
        if (auto* bar = qobject_cast<m_rtype*>(host_.rtypebar.data()))
            bar->refresh_options();
    }
    room_matrix::plan_options o;
    o.split = split;
    o.nights = host_.nights();
    o.minnights = minnights;
    o.own_holder = host_.guest_r();
    o.aloc = aloc == u"Y";
    o.croom = false;
    o.stay_on_beds = false;
    o.bed_details = false;
    o.skip_reduced = false;
    o.overbooked_complete = false;
    o.unlisted_grey = false;
    o.headless_incomplete = true;
    matrix_->build_plan(framework::house_key(host_.corg, host_.cfirm), host_.first_day(), o);
    // The rows are taken out of the matrix, and from here on rows_ holds them. work_cursor()
    // therefore has to hand them back to a copy before it can write them.
    rows_ = matrix_->take_rows();
    // the plans' one row filter: the rows it passes, the bands and genders over them
    if (const engines::availability::room_filter& f = host_.rows_filter; f.restricts())
        rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                                   [&f](const room_matrix::row& r) { return !f.passes({r.building, r.floor, r.corridor, r.rtype}); }),
                    rows_.end());
    cursor_stale_ = true;
    read_marked_days(matrix_->days());
    colorize();
    draw();
    firstcall = false;
    host_.setUpdatesEnabled(updates);
    const QString warnings = matrix_->warnings().joined();
    if (!warnings.isEmpty() && framework::g().inst.g_warning != 0)
        host_.show_warning(warnings);
    // The position goes back only after draw() has given the view its new chart. It is 0 after a
    // change of house, otherwise the row number from before the fill.
    Schedule->set_top_row(lasttop);
    Schedule->adjust_day_width();
}

// Colours and draws the present rows again in another order, without reading the house anew. The
// tag is trimmed and lowered, so " Room" and "room" are the same order.
void a_calendar16::set_order(const QString& tag)
{
    order = tag.trimmed().toLower();
    // colours and bars again in the new order, without a new fill
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const room_matrix::row& a, const room_matrix::row& b) { return a.room + a.bedkey < b.room + b.bedkey; });
    for (room_matrix::row& r : rows_)
        for (room_matrix::cell& c : r.days)
            if (c.bgcolor == engines::availability::band_colour)
                c.bgcolor = room_matrix::white;
    colorize();
    draw();
    cursor_stale_ = true;
    Schedule->set_top_row(0);
    Schedule->setFocus();
}

// Stores the filter at the host and marks the plan for a refill, but draws nothing itself: the
// rows change with the next fillgrid(), which cto lets through.
void a_calendar16::set_filter(const engines::availability::room_filter& f)
{
    host_.rows_filter = f;
    cto = true;
    cursor_stale_ = true;
}

void a_calendar16::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    if (host_.sex != oldsexsetting) {
        // fillgrid() would return at once without this flag. Its draw() then notes the new
        // setting, so the same change does not cause a second fill.
        cto = true;
        fillgrid();
    }
}

bool a_calendar16::eventFilter(QObject* watched, QEvent* e)
{
    // The focus button: its focus asks the host for a refresh, and hands the focus back.
    if (watched == Command1 && e->type() == QEvent::FocusIn) {
        host_.refreshdata();
        Schedule->setFocus();
    }
    // The event is passed on, not swallowed, so the button still handles its own focus change.
    return QWidget::eventFilter(watched, e);
}

// --- events -----------------------------------------------------------------------------

void a_calendar16::quick_on_row(int row, int start_day, int nights)
{
    if (row < 0 || row >= int(chart_.rows().size()))
        return;
    quick_request q;
    q.identity() = chart_.rows()[size_t(row)].identity();
    q.arrival = gantt_chart::date_of(start_day);
    // This is the day after the last one shown: a plan of 31 days from 1 May gives 1 June.
    q.latest = host_.first_day().add_days(chart_.days());
    q.nights = nights;
    if (quick_reservation())
        quick_reservation()(host_, q);
}

void a_calendar16::bar_click(int bar)
{
    if (bar < 0 || bar >= int(chart_.bars().size()))
        return;
    const gantt_bar& b = chart_.bars()[size_t(bar)];
    // Only bars with this cargo react to a plain click, with one night from the bar's first day. A
    // click on a booking does nothing here; its double click and right click do the work.
    if (b.cargo == u"KONTINGENT")
        quick_on_row(b.row, b.start_day, 1);
}

void a_calendar16::bar_drawn(int row, int start_day, int, int end_day, int end_mark)
{
    // Counts the nights between the two days, plus one if the bar ends past the mark of its last
    // day or on the day it began. From day 10 to day 12 that is 2 nights up to the mark and 3
    // beyond it; day 10 to day 10 is 1. The lower limit of 1 below also covers an end before the
    // start.
    const int nights = end_day - start_day + ((end_day == start_day || end_mark > gantt_chart::mark) ? 1 : 0);
    quick_on_row(row, start_day, std::max(nights, 1));
}

// The gate for the double click and the right click: a number outside the chart or a bar that is
// no booking gives nullopt, and both then do nothing. A position that is not a number becomes 0.
std::optional<roombedchild::booking_ref> a_calendar16::booking_of(int bar) const
{
    if (bar < 0 || bar >= int(chart_.bars().size()) || chart_.bars()[size_t(bar)].k != gantt_bar::kind::booking)
        return std::nullopt;
    // a booking's bar carries its reservation, position, check-in state and room
    const QString cargo = chart_.bars()[size_t(bar)].cargo;
    roombedchild::booking_ref r;
    r.ident = gantt_chart::cargo_field(cargo, 1);
    r.position = gantt_chart::cargo_field(cargo, 2).trimmed().toInt();
    r.checkin = gantt_chart::cargo_field(cargo, 3);
    r.room = gantt_chart::cargo_field(cargo, 4);
    return r;
}

void a_calendar16::bar_double_click(int bar)
{
    if (const auto r = booking_of(bar))
        roombedchild::default_action(host_, *r);
}

void a_calendar16::bar_right_click(int bar, const QPoint&, int day)
{
    auto found = booking_of(bar);
    if (!found)
        return;
    roombedchild::booking_ref& r = *found;
    // The menu works on the day under the pointer, which can be any day of the stay, not on the
    // bar's first day.
    r.date = gantt_chart::date_of(day);
    roombedchild::menu_style style;
    style.leave = [this] { Schedule->setFocus(); };
    style.revert_refused = true;
    style.plain_checkin = true;
    roombedchild::menu(host_, r, style);
}

// Moves a booking to the bed of the row it was dropped on, saves that, and redraws the plan from
// the stored data.
void a_calendar16::bar_dropped(int bar, int target_row, int start_day)
{
    if (bar < 0 || bar >= int(chart_.bars().size()) || target_row < 0 || target_row >= int(chart_.rows().size()))
        return;
    const gantt_bar& b = chart_.bars()[size_t(bar)];
    // bookings move between rows only, never in time
    if (b.k != gantt_bar::kind::booking || start_day != b.start_day || target_row == b.row)
        return;
    // b refers into chart_, which the refresh further down rebuilds, so everything needed from the
    // bar is read out before that.
    const QString ident = gantt_chart::cargo_field(b.cargo, 1);
    const int position = gantt_chart::cargo_field(b.cargo, 2).trimmed().toInt();
    const QString oldroom = gantt_chart::cargo_field(b.cargo, 4);
    const QString target = chart_.rows()[size_t(target_row)].cargo;
    desk_api::move_request m;
    m.position = position;
    m.oldroom = oldroom;
    m.newroom = gantt_chart::cargo_field(target, 1);
    m.bedkey = gantt_chart::cargo_field(target, 3);
    // a bed another booking holds refuses the move in its save
    m.over_others = false;
    desk_api::move_outcome out;
    const reser_change done = change_reservation(
        host_.corg, host_.cfirm, ident, position,
        [&](desk_api::reser_operations& ops, int record) {
            // The record number is known only inside this callback, so the request is completed
            // here just before the move. The lambda takes m and out by reference and fills them
            // for the code after the call.
            m.record = record;
            out = ops.move_room(m);
        },
        true);
    // If the change did not run, nothing was stored, and neither a refresh nor a message follows.
    if (!done.ran)
        return;
    // the plan drawn again from the stored rows: the view never keeps the moved bar
    host_.refreshdata();
    Schedule->setFocus();
    if (done.reverted)
        roombedchild::tell_refused(host_, out.reason.isEmpty() ? done.reason : out.reason);
}

void a_calendar16::bar_sized(int bar, int edge_type)
{
    // Sizing is refused: the bar keeps its days (the view never changed them).
    if (bar >= 0 && bar < int(chart_.bars().size())) {
        const gantt_bar& b = chart_.bars()[size_t(bar)];
        lastdate = edge_type == 2 ? b.start_day : b.end_day;
        ntype = edge_type;
    }
    ntype = 9;
}

// Only the sign of the step counts: -3 goes back one day, while 3 and also 0 go one day forward.
void a_calendar16::scroll_step(int step)
{
    host_.set_first_day(host_.first_day().add_days(step < 0 ? -1 : 1));
    Schedule->setFocus();
}

// Collects the typed room, shows it in the room column's caption and scrolls to the matching row.
// Key 8 removes the last character: after "1" and "2" it leaves "1", and once more empties the
// text and brings the original caption back. Without a match the plan goes to its first row, and
// the text typed so far is kept.
void a_calendar16::type_ahead(int key, const QString& text)
{
    if (key == 8) {
        if (curroomstring.size() <= 1)
            curroomstring.clear();
        else
            curroomstring.chop(1);
    } else {
        curroomstring += text;
    }
    Schedule->set_column_caption(roomcolindex, curroomstring.isEmpty() ? originalroomlabel : curroomstring);
    const int row = chart_.row_of_room(curroomstring);
    Schedule->set_top_row(row >= 0 ? row : 0);
}

// --- output -----------------------------------------------------------------------------

int a_calendar16::print_day_width() const
{
    // The lower limit of 1 prevents a division by zero on a chart without days. For 31 days and a
    // room list 220 wide, a day gets 510 / 31 = 16; a list of 730 or more leaves nothing, and the
    // width is then held at 1.
    const int days = std::clamp(chart_.days(), 1, room_matrix::max_days);
    return std::max(1, (730 - Schedule->list_width()) / days);
}

bool a_calendar16::print_plan(const QString& pdf_file)
{
    QPdfWriter writer(pdf_file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setResolution(96);
    writer.setTitle(host_.windowTitle());
    Schedule->print(writer, print_day_width());
    return true;
}

// Writes rows_ to the work cursor when they have changed since the last write or when the cursor
// was only just made; otherwise the cursor is returned as it stands. Filtered rows are thus
// missing from it too.
db::cursor& a_calendar16::work_cursor()
{
    db::session& s = host_.session();
    bool made = false;
    db::cursor* w = &room_matrix::plan_cursor(s, made);
    if (made)
        cursor_stale_ = true;
    if (cursor_stale_) {
        // The work is done on a copy because matrix_ gave its rows away in the fill. The copy gets
        // the rows as shown now, and matrix_ stays unchanged.
        room_matrix copy = *matrix_;
        copy.set_rows(rows_);
        copy.write(*w);
        // These are the same tags that order_rows() sorts by; with any other the cursor gets no
        // order and follows the sequence written.
        if (order == u"room" || order == u"building" || order == u"bed" || order == u"free" || order == u"day1")
            w->set_order(order);
        cursor_stale_ = false;
    }
    return *w;
}

std::unique_ptr<desk_api::page_report> a_calendar16::output() const
{
    // Although this method is const, asking for the work cursor may write it, hence the cast. The
    // properties below keep the plain pointer and read the page when they are evaluated, so the
    // report must not outlive the page.
    auto* me = const_cast<a_calendar16*>(this);
    auto r = std::make_unique<desk_api::page_report>(host_, *this, QStringLiteral("r_calendar16"), QStringLiteral("a_calender06"),
                                                     me->work_cursor().alias());
    report::exposed_object& self = r->self();
    self.property(QStringLiteral("days"), [me] { return xbase::value(xbase::decimal(me->chart_.days())); });
    self.property(QStringLiteral("order"), [me] { return xbase::value(me->order); });
    self.property(QStringLiteral("split"), [me] { return xbase::value(me->split); });
    // Defines header1 up to the largest number of days, so a layout can name them all; those past
    // the chart's last day are empty. With a first day of 30 April, header1 is "30.4." and header2
    // "1.5.".
    for (int n = 1; n <= room_matrix::max_days; ++n)
        self.property(QStringLiteral("header") + QString::number(n), [me, n] {
            if (n > me->chart_.days())
                return xbase::value(QString());
            const QDate d = gantt_chart::date_of(me->chart_.first_day() + n - 1).to_qdate();
            return xbase::value(QString::number(d.day()) + u'.' + QString::number(d.month()) + u'.');
        });
    return r;
}

// This and the three methods below each build a new report, which also brings the work cursor up
// to date, so a change of order or filter already drawn shows in the next output.
QString a_calendar16::layout_file() const { return output()->layout_file(); }

QString a_calendar16::export_name() const { return output()->export_name(); }

bool a_calendar16::print_to(const QString& pdf_file) { return output()->print_to(pdf_file); }

void a_calendar16::report(const QString& mode) { output()->run(mode); }

}  // namespace plan

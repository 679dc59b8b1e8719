/*
 * Draws a chart of rows against days and turns mouse and key input on it into the callbacks held
 * in `on`; nothing here changes the chart itself. The chart stays outside and is read through a
 * pointer by painting, by hit testing and by a table model that offers the same content as cells.
 * Both scroll positions live in the scroll bars, the vertical one counting rows and the horizontal
 * one counting days, and the conversions between pixels, rows and days start from them. A press
 * picks a drag state, moves may advance it, and the release turns it into one callback or none.
 * Screen and print share one paint routine that takes its first row, first day and day width as
 * arguments.
 */
#include "plan/gantt_view.h"

#include <algorithm>

#include <QAbstractTableModel>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include "platform/xbase/convert.h"

namespace plan {

namespace {

using engines::availability::gantt_bar;
using engines::availability::gantt_chart;

// The lowest byte is red, then green, then blue, the reverse of the usual RRGGBB reading. 16761795
// gives red 195, green 195 and blue 255, a light blue.
QColor colour(long long c) { return QColor(int(c % 256), int((c / 256) % 256), int((c / 65536) % 256)); }

// The fonts of the bars' slots: 1 allotments, 3 checked in, 4 checked out.
QFont slot_font(const QFont& base, int slot)
{
    QFont f = base;
    f.setPointSizeF(slot == 1 ? 8.25 : 9);
    if (slot == 3)
        f.setBold(true);
    if (slot == 4)
        f.setItalic(true);
    return f;
}

}  // namespace

// Table model over the view's current chart: five list columns, then one column per shown day. It
// keeps no rows of its own and asks the view each time, so a new chart must be followed by
// reset(). The view is its QObject parent and deletes it.
class gantt_cells : public QAbstractTableModel {
public:
    explicit gantt_cells(gantt_view& v) : QAbstractTableModel(&v), v_(v) {}
    void reset()
    {
        // The chart pointer has already changed by now; the reset makes attached views and
        // selections drop indexes that belonged to the old row and day counts.
        beginResetModel();
        endResetModel();
    }
    int rowCount(const QModelIndex& = {}) const override { return v_.chart() ? int(v_.chart()->rows().size()) : 0; }
    int columnCount(const QModelIndex& = {}) const override { return 5 + (v_.chart() ? v_.chart()->days() : 0); }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (role != Qt::DisplayRole || !v_.chart() || !i.isValid())
            return {};
        const gantt_chart& c = *v_.chart();
        if (i.column() < 5)
            return c.rows()[size_t(i.row())].columns.value(i.column());
        // Column 5 is the chart's first day: with first_day() 100, column 7 is day 102.
        const int day = c.first_day() + i.column() - 5;
        for (int b : c.bars_of(i.row())) {
            const gantt_bar& x = c.bars()[size_t(b)];
            // The end day is exclusive and the marks within a day play no part: a bar from day 10
            // to day 12 fills the cells of days 10 and 11. Where bars overlap, the first in
            // bars_of() order gives the text.
            if ((x.k == gantt_bar::kind::booking || x.k == gantt_bar::kind::allotment) && x.start_day <= day && day < x.end_day)
                return x.text;
        }
        return QString();
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        if (section < 5)
            return v_.column_caption(section);
        if (!v_.chart())
            return {};
        return xbase::dtoc(gantt_chart::date_of(v_.chart()->first_day() + section - 5));
    }

private:
    gantt_view& v_;
};

gantt_view::~gantt_view() = default;

const QAbstractItemModel* gantt_view::cells() const { return cells_; }

// Gives the cell's place in viewport coordinates, or an empty rectangle when it can't be shown: no
// chart, a row scrolled away or past the end, or a day column that isn't wholly in sight.
QRect gantt_view::cell_rect(int row, int column) const
{
    if (!chart_ || row < top_row() || row >= top_row() + visible_rows() || row >= int(chart_->rows().size()))
        return {};
    const int y = ruler_height + (row - top_row()) * row_height;
    if (column < 5) {
        int x = 0;
        for (int c = 0; c < column && c < int(widths_.size()); ++c)
            x += widths_[size_t(c)];
        return QRect(x, y, column < int(widths_.size()) ? widths_[size_t(column)] : 0, row_height);
    }
    const int day = chart_->first_day() + column - 5;
    const QRect r(x_of(day, 0), y, day_width_, row_height);
    // A day cell half under the list or cut by the right edge counts as not shown.
    return r.left() >= list_width() && r.right() < viewport()->width() ? r : QRect();
}

gantt_view::gantt_view(QWidget* parent) : QAbstractScrollArea(parent)
{
    cells_ = new gantt_cells(*this);
    setObjectName(QStringLiteral("Schedule"));
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without tracking, move events come only while a button is held, which is what mouseMoveEvent
    // builds on.
    viewport()->setMouseTracking(false);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    // actionTriggered comes after the slider position has moved but before the value follows, so
    // horizontal_action can still see the old value and call the step off.
    connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int a) { horizontal_action(a); });
    captions_ = QStringList{QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*"), QStringLiteral("*")};
    widths_ = {10, 10, 10, 10, 10};
}

// Only the pointer is kept, so the chart must stay alive until another one, or null, is set. Call
// this again after the chart's content changes, since the model and the scroll ranges are renewed
// here.
void gantt_view::set_chart(const engines::availability::gantt_chart* chart)
{
    chart_ = chart;
    cells_->reset();
    // A drag under way holds a bar index and a row of the old chart, which may not exist in the
    // new one.
    if (drag_ != drag::none)
        drag_ = drag::none;
    update_scroll_bars();
    viewport()->update();
}

// set_columns measures the captions with this font and paint_chart draws them with it; if the two
// differed, the minimum widths would no longer fit the text.
QFont gantt_view::ruler_font() const
{
    QFont f = font();
    f.setPointSizeF(9.75);
    return f;
}

void gantt_view::set_columns(const QStringList& captions, const std::vector<int>& widths)
{
    captions_ = captions;
    widths_ = widths;
    // a column is never narrower than its caption in the ruler's font (on screen and printed)
    const QFontMetrics m(ruler_font());
    // Painting leaves 2 pixels on either side of a caption, so the 6 extra pixels cover that with
    // a little to spare: a caption 40 wide forces a column of at least 46. Columns without a
    // caption keep the width they were given.
    for (size_t c = 0; c < widths_.size() && int(c) < captions_.size(); ++c)
        widths_[c] = std::max(widths_[c], m.horizontalAdvance(captions_[int(c)]) + 6);
    update_scroll_bars();
    viewport()->update();
}

void gantt_view::set_column_caption(int column, const QString& caption)
{
    // The column keeps its width here, unlike in set_columns, so a longer caption isn't given more
    // room.
    if (column >= 0 && column < captions_.size())
        captions_[column] = caption;
    emit cells_->headerDataChanged(Qt::Horizontal, column, column);
    viewport()->update();
}

int gantt_view::list_width() const
{
    int w = 0;
    for (int x : widths_)
        w += x;
    return w;
}

void gantt_view::set_day_width(int w)
{
    // The lower limit also keeps the divisions by the day width away from zero.
    day_width_ = std::clamp(w, 4, 300);
    update_scroll_bars();
    viewport()->update();
}

// Picks the widest whole-pixel day that lets all days fit beside the list. With a width of 1035, a
// list of 200, no vertical scroll bar and 30 days it is (1035 - 200 - 35) / 30 = 26. A window too
// small for that ends at the minimum set_day_width allows, and the plan then scrolls.
void gantt_view::adjust_day_width()
{
    if (!chart_ || chart_->days() < 1)
        return;
    const int bar = verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0;
    set_day_width(std::min(300, (width() - list_width() - bar - 35) / chart_->days()));
}

// Counts whole rows only and never less than one, so the page step and the paging keys always
// move.
int gantt_view::visible_rows() const { return std::max(1, (viewport()->height() - ruler_height) / row_height); }

int gantt_view::top_row() const { return verticalScrollBar()->value(); }

// The scroll bar itself holds the value at its maximum, so callers may pass a row past the end.
void gantt_view::set_top_row(int row) { verticalScrollBar()->setValue(std::max(0, row)); }

// Must run after each change of chart, list width, day width or window size, because both ranges
// derive from them. With 30 days and room for 20 the horizontal range is 0 to 10.
void gantt_view::update_scroll_bars()
{
    const int rows = chart_ ? int(chart_->rows().size()) : 0;
    verticalScrollBar()->setRange(0, std::max(0, rows - visible_rows()));
    verticalScrollBar()->setPageStep(visible_rows());
    const int days = chart_ ? chart_->days() : 0;
    const int room = std::max(1, (viewport()->width() - list_width()) / std::max(1, day_width_));
    // One step either way always remains: at the start a step moves the plan's first day.
    horizontalScrollBar()->setRange(0, std::max(1, days - room));
    horizontalScrollBar()->setPageStep(room);
}

// Turns a single step at the very start into a request to move the plan, by -1 or 1 day step,
// instead of a scroll. Page steps, slider drags and steps from any other position scroll as usual.
void gantt_view::horizontal_action(int action)
{
    QScrollBar* h = horizontalScrollBar();
    const bool back = action == QAbstractSlider::SliderSingleStepSub;
    const bool forward = action == QAbstractSlider::SliderSingleStepAdd;
    if ((!back && !forward) || h->value() != 0)
        return;
    const int days = chart_ ? chart_->days() : 0;
    const int room = std::max(1, (viewport()->width() - list_width()) / std::max(1, day_width_));
    // With every day in sight a step forward moves the plan too.
    if (forward && days > room)
        return;
    // Puts the slider back before its value follows, so the view doesn't scroll by a day on top of
    // the plan's own move.
    h->setSliderPosition(0);
    if (on.scroll_step)
        on.scroll_step(back ? -1 : 1);
}

int gantt_view::first_shown_day() const { return (chart_ ? chart_->first_day() : 0) + horizontalScrollBar()->value(); }

// The horizontal origin is the list's right edge at the first shown day. With a list of 50, a day
// width of 30 and a day two after the first shown, mark 0 lies at 50 + 60 = 110. A mark equal to
// day_marks falls on the next day's left edge.
int gantt_view::x_of(int day, int mark) const
{
    return list_width() + (day - first_shown_day()) * day_width_ + mark * day_width_ / day_marks;
}

// Returns -1 for the ruler, for the space below the last row and without a chart; callers depend
// on that to tell a row from empty ground.
int gantt_view::row_at(const QPoint& p) const
{
    if (!chart_ || p.y() < ruler_height)
        return -1;
    const int r = top_row() + (p.y() - ruler_height) / row_height;
    return r < int(chart_->rows().size()) ? r : -1;
}

int gantt_view::day_at(int x) const
{
    const int d = x - list_width();
    // Left of the list's edge the division must round down, not towards zero. With a day width of
    // 20, a point 5 pixels left of it gives (-5 - 20 + 1) / 20 = -1, the day before; plain
    // division would give 0.
    return first_shown_day() + (d >= 0 ? d / day_width_ : (d - day_width_ + 1) / day_width_);
}

int gantt_view::mark_at(int x) const
{
    const int d = x - list_width();
    // The second modulo makes the offset positive left of the edge, in step with day_at: -5 at a
    // day width of 20 becomes 15 within the day before.
    const int within = ((d % day_width_) + day_width_) % day_width_;
    return within * day_marks / day_width_;
}

// The rectangle isn't cut to what is in sight, so it may reach under the list or out of the
// viewport. For bookings and allotments the vertical offsets match those in paint_chart; change
// both together, or the dashed drag outline no longer lies on the bar.
QRect gantt_view::bar_rect(int bar) const
{
    if (!chart_ || bar < 0 || bar >= int(chart_->bars().size()))
        return {};
    const gantt_bar& b = chart_->bars()[size_t(bar)];
    const int y = ruler_height + (b.row - top_row()) * row_height;
    const int x0 = x_of(b.start_day, b.start_mark), x1 = x_of(b.end_day, b.end_mark);
    switch (b.k) {
    case gantt_bar::kind::separator: return QRect(x0, y + row_height - 2, x1 - x0, 2);
    case gantt_bar::kind::allotment: return QRect(x0, y + 5, x1 - x0, row_height - 8);
    case gantt_bar::kind::colour: return QRect(x0, y, x1 - x0, row_height);
    default: return QRect(x0, y + 1, x1 - x0, row_height - 3);
    }
}

int gantt_view::bar_at(const QPoint& p) const
{
    const int r = row_at(p);
    if (r < 0 || p.x() < list_width())
        return -1;
    const std::vector<int>& bars = chart_->bars_of(r);
    // Goes backwards because later bars are painted over earlier ones, so the topmost bar wins.
    // Only the horizontal extent is compared: the full height of the row counts as a hit. The
    // result indexes chart_->bars(), not the row's own list.
    for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
        const gantt_bar& b = chart_->bars()[size_t(*it)];
        if (b.k != gantt_bar::kind::booking && b.k != gantt_bar::kind::allotment)
            continue;
        const QRect box = bar_rect(*it);
        if (p.x() >= box.left() && p.x() <= box.right())
            return *it;
    }
    return -1;
}

// --- painting ---------------------------------------------------------------------------

void gantt_view::paint_chart(QPainter& p, const QRect& area, int first_row, int rows, int day_w, int first_day) const
{
    // The count is for the latest call only, be it the screen or one printed page. Apart from the
    // list's widths, all positions below come from the arguments, never from the scroll bars,
    // which is what lets print() use this code.
    painted_ = 0;
    const int list_w = list_width();
    // Rounded up so that a day cut by the right edge is still drawn: 400 pixels at 30 a day give
    // 14 days.
    const int days_across = std::max(1, (area.width() - list_w + day_w - 1) / day_w);
    const int last_day = first_day + days_across;   // the first day not in sight
    // The counterpart of x_of for the given first day and day width; the two must agree or hits
    // miss the drawn bars.
    const auto x_at = [&](int day, int mark) { return area.left() + list_w + (day - first_day) * day_w + mark * day_w / day_marks; };
    const QFont base = font();
    p.fillRect(area, Qt::white);

    // ruler: month line and day line
    QLinearGradient ruler(0, area.top(), 0, area.top() + ruler_height);
    ruler.setColorAt(0, QColor(180, 180, 180));
    ruler.setColorAt(1, QColor(240, 240, 240));
    p.fillRect(QRect(area.left(), area.top(), area.width(), ruler_height), ruler);
    p.setFont(ruler_font());
    p.setPen(Qt::black);
    int x = area.left();
    for (int c = 0; c < int(widths_.size()); ++c) {
        p.drawText(QRect(x + 2, area.top() + ruler_height / 2, widths_[size_t(c)] - 4, ruler_height / 2),
                   Qt::AlignLeft | Qt::AlignVCenter, captions_.value(c));
        x += widths_[size_t(c)];
    }
    if (chart_) {
        int month_from = first_day;
        for (int d = first_day; d <= last_day; ++d) {
            const xbase::date dt = gantt_chart::date_of(d);
            // A month's box is drawn when the next month begins or the days run out, hence the
            // loop up to and including last_day. From 28 June with last_day 4 July, 1 July closes
            // a three-day June box and 4 July a three-day July box. A range that starts on the 1st
            // opens no empty box.
            const bool new_month = d == last_day || (d > first_day && dt.to_qdate().day() == 1);
            if (new_month || d == last_day) {
                const QDate m = gantt_chart::date_of(month_from).to_qdate();
                const QString name = month_names.size() == 12 ? month_names[m.month() - 1] : QLocale::c().monthName(m.month());
                const QRect box(x_at(month_from, 0), area.top(), x_at(d, 0) - x_at(month_from, 0), ruler_height / 2);
                p.drawRect(box.adjusted(0, 0, -1, -1));
                p.drawText(box.adjusted(3, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, name + u' ' + QString::number(m.year()));
                month_from = d;
            }
        }
        QFont df = base;
        df.setPointSizeF(9);
        p.setFont(df);
        // day_names starts with Sunday: dayOfWeek() is 7 for Sunday, and 7 % 7 is 0. A list
        // without exactly seven names is passed over for the C locale's.
        const auto name_of = [&](const QDate& dt) {
            return day_names.size() == 7 ? day_names[dt.dayOfWeek() % 7] : QLocale::c().dayName(dt.dayOfWeek(), QLocale::ShortFormat);
        };
        // a narrow day shows the names' first letters, a narrower one the day's number alone, on
        // every day alike
        bool whole = true, letters = true;
        for (int w = 1; w <= 7; ++w) {
            // Seven days in a row bring up each weekday's name once, measured with a two-digit
            // number; a single name that is too wide switches the form off for the whole ruler.
            const QString name = name_of(QDate(2030, 7, w));
            whole = whole && p.fontMetrics().horizontalAdvance(name + QStringLiteral(" 30")) <= day_w - 4;
            letters = letters && p.fontMetrics().horizontalAdvance(name.left(2) + QStringLiteral(" 30")) <= day_w - 4;
        }
        for (int d = first_day; d < last_day; ++d) {
            const QDate dt = gantt_chart::date_of(d).to_qdate();
            QString text = ruler_text ? ruler_text(d) : QString();
            // a marked day too narrow for its text keeps its letter and its number ("F 15"),
            // and the number alone where even that does not fit: never "F..." for a day
            if (!text.isEmpty() && p.fontMetrics().horizontalAdvance(text) > day_w - 4) {
                text = text.left(1) + u' ' + QString::number(dt.day());
                if (p.fontMetrics().horizontalAdvance(text) > day_w - 4)
                    text = QString::number(dt.day());
            }
            if (text.isEmpty()) {
                const QString name = name_of(dt);
                text = whole ? name + u' ' + QString::number(dt.day())
                       : letters ? name.left(2) + u' ' + QString::number(dt.day())
                                 : QString::number(dt.day());
            }
            const QRect box(x_at(d, 0), area.top() + ruler_height / 2, day_w, ruler_height / 2);
            if (dt.dayOfWeek() >= 6)
                p.fillRect(box, QColor(225, 225, 235));
            p.drawRect(box.adjusted(0, 0, -1, -1));
            // a marked day's text longer than its day ends in an ellipsis, never cut mid-letter
            p.drawText(box.adjusted(2, 0, -2, 0), Qt::AlignCenter, p.fontMetrics().elidedText(text, Qt::ElideRight, day_w - 4));
        }
    }
    if (!chart_)
        return;
    const int total = int(chart_->rows().size());
    // The caller may ask for more rows than there are, as paintEvent does for the row cut at the
    // bottom.
    const int end_row = std::min(total, first_row + rows);
    QFont lf = base;
    lf.setPointSizeF(9);
    // the slots' fonts made once a paint, set only when they change
    const QFont fonts[5] = {slot_font(base, 0), slot_font(base, 1), slot_font(base, 2), slot_font(base, 3), slot_font(base, 4)};
    int font_now = -1;
    const auto use_font = [&](int slot) {
        if (slot != font_now) {
            p.setFont(fonts[std::clamp(slot, 0, 4)]);
            font_now = slot;
        }
    };
    p.save();
    // Keeps a cut last row and bars that run on past the right edge inside the area, and the rows
    // off the ruler.
    p.setClipRect(QRect(area.left(), area.top() + ruler_height, area.width(), area.height() - ruler_height));
    for (int r = first_row; r < end_row; ++r) {
        const engines::availability::gantt_row& row = chart_->rows()[size_t(r)];
        const int y = area.top() + ruler_height + (r - first_row) * row_height;
        p.fillRect(QRect(area.left(), y, area.width(), row_height), colour(row.background));
        p.setPen(QColor(220, 220, 220));
        p.drawLine(area.left() + list_w, y + row_height - 1, area.right(), y + row_height - 1);
        p.setPen(Qt::black);
        p.setFont(lf);
        // The list font was set past use_font, so the remembered slot no longer holds. Without
        // this, a first bar with the same slot as the previous row's last would be written in the
        // list font.
        font_now = -1;
        int cx = area.left();
        for (int c = 0; c < int(widths_.size()) && c < row.columns.size(); ++c) {
            p.drawText(QRect(cx + 2, y, widths_[size_t(c)] - 4, row_height), Qt::AlignLeft | Qt::AlignVCenter,
                       row.columns[c]);
            cx += widths_[size_t(c)];
        }
        // The order of bars_of() is the stacking order: what comes later covers what came before.
        for (int i : chart_->bars_of(r)) {
            const gantt_bar& b = chart_->bars()[size_t(i)];
            if (b.end_day < first_day || b.start_day > last_day)
                continue;
            // Counted by days alone, so a bar that the cut below leaves without width is included.
            ++painted_;
            // A bar that began before the first shown day is cut at the list's edge instead of
            // running over the list. With a list of 50 and a day width of 30, a start two days
            // earlier would be at -10 and becomes 49.
            const int x0 = std::max(x_at(b.start_day, b.start_mark), area.left() + list_w - 1);
            const int x1 = x_at(b.end_day, b.end_mark);
            if (x1 <= x0)
                continue;
            switch (b.k) {
            case gantt_bar::kind::separator:
                // Drawn across the whole row, list included, whatever days the bar names.
                p.fillRect(QRect(area.left(), y + row_height - 2, area.width(), 2), Qt::black);
                break;
            case gantt_bar::kind::colour:
                p.fillRect(QRect(x0, y, x1 - x0, row_height - 1), colour(b.back));
                break;
            case gantt_bar::kind::allotment: {
                const QRect box(x0, y + 5, x1 - x0, row_height - 8);
                p.fillRect(box, colour(b.back));
                p.setPen(colour(b.fore));
                use_font(1);
                p.drawText(box.adjusted(2, 0, -1, 0), Qt::AlignLeft | Qt::AlignVCenter, b.text);
                break;
            }
            case gantt_bar::kind::booking: {
                const QRect box(x0, y + 1, x1 - x0, row_height - 3);
                QLinearGradient g(0, box.top(), 0, box.bottom());
                g.setColorAt(0, colour(b.gradient_from));
                g.setColorAt(1, colour(b.gradient_to));
                p.fillRect(box, g);
                p.setPen(QColor(60, 60, 60));
                p.drawRect(box.adjusted(0, 0, -1, -1));
                // the images: the stay goes on before or after this bar
                p.setBrush(Qt::black);
                if (b.start_image == 1) {
                    const QPoint tri[3] = {{box.left() + 1, box.center().y()}, {box.left() + 5, box.top() + 2}, {box.left() + 5, box.bottom() - 2}};
                    p.drawPolygon(tri, 3);
                }
                if (b.end_image == 2) {
                    const QPoint tri[3] = {{box.right() - 1, box.center().y()}, {box.right() - 5, box.top() + 2}, {box.right() - 5, box.bottom() - 2}};
                    p.drawPolygon(tri, 3);
                }
                // A brush left on would fill the next booking's frame with black, over its
                // gradient.
                p.setBrush(Qt::NoBrush);
                p.setPen(colour(b.fore));
                use_font(b.font_slot);
                // The margins leave room for the triangles at both ends.
                p.drawText(box.adjusted(10, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, b.text);
                break;
            }
            }
        }
    }
    // Lifts the clip, since the list's edge also runs through the ruler.
    p.restore();
    // the list's edge
    p.setPen(Qt::gray);
    p.drawLine(area.left() + list_w - 1, area.top(), area.left() + list_w - 1, area.bottom());
}

void gantt_view::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    // One row more than visible_rows(), which leaves out the row cut at the bottom.
    paint_chart(p, viewport()->rect(), top_row(), visible_rows() + 1, day_width_, first_shown_day());
    if (drag_ == drag::move || drag_ == drag::size_start || drag_ == drag::size_end || drag_ == drag::draw) {
        // the interim picture while the button is held
        QRect box;
        if (drag_ == drag::draw) {
            const int r = press_row_;
            const int y = ruler_height + (r - top_row()) * row_height;
            box = QRect(QPoint(std::min(press_at_.x(), now_at_.x()), y + 1), QPoint(std::max(press_at_.x(), now_at_.x()), y + row_height - 3));
        } else {
            // The outline follows the pointer by the pixel sideways and by whole rows up and down:
            // a bar of row 4 with the pointer over row 6 is shown two rows lower. Outside the rows
            // row_at gives -1, and the outline goes to row 0.
            box = bar_rect(drag_bar_);
            const int dx = now_at_.x() - press_at_.x();
            if (drag_ == drag::move)
                box.translate(dx, (std::max(0, row_at(now_at_)) - chart_->bars()[size_t(drag_bar_)].row) * row_height);
            else if (drag_ == drag::size_start)
                box.setLeft(box.left() + dx);
            else
                box.setRight(box.right() + dx);
        }
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        // An edge pulled past the opposite one gives a negative width, which normalized() turns
        // round.
        p.drawRect(box.normalized());
    }
}

void gantt_view::print(QPagedPaintDevice& device, int day_w) const
{
    QPainter p(&device);
    const QRect page(0, 0, device.width(), device.height());
    // The plan's own size, its shown days whole and no day beyond, scaled to the page's width.
    const int days = chart_ ? std::max(chart_->days(), 1) : 1;
    const int width = list_width() + days * day_w;
    // Fits list and days exactly to the page's width. A list of 50 and 30 days of 20 make 650
    // units; a page 1300 wide gives scale 2, so a page height of 1000 holds 500 units of ruler and
    // rows.
    const double scale = double(page.width()) / double(width);
    const int rows_per_page = std::max(1, int((page.height() / scale - ruler_height) / row_height));
    const int total = chart_ ? int(chart_->rows().size()) : 0;
    // The test for 0 prints one page with the ruler even when there are no rows. With 45 rows and
    // 20 a page, pages start at rows 0, 20 and 40.
    for (int first = 0; first == 0 || first < total; first += rows_per_page) {
        if (first > 0)
            device.newPage();
        p.save();
        p.scale(scale, scale);
        // Starts at the chart's first day and not at the first shown one, so the printout doesn't
        // depend on how far the screen is scrolled.
        paint_chart(p, QRect(0, 0, width, ruler_height + rows_per_page * row_height), first, rows_per_page, day_w,
                    chart_ ? chart_->first_day() : 0);
        p.restore();
    }
}

void gantt_view::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // The ranges are brought up to date first, so the callback already finds them right for the
    // new size.
    update_scroll_bars();
    if (on.resized)
        on.resized();
}

// Repaints everything instead of shifting pixels, because the ruler must stay put on a vertical
// scroll and the list on a horizontal one.
void gantt_view::scrollContentsBy(int, int) { viewport()->update(); }

bool gantt_view::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const int bar = bar_at(help->pos());
        if (bar >= 0)
            QToolTip::showText(help->globalPos(), chart_->bars()[size_t(bar)].text, viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

// --- mouse and keys ---------------------------------------------------------------------

void gantt_view::mousePressEvent(QMouseEvent* e)
{
    // The press only chooses a drag state; apart from the right button, callbacks wait for the
    // release. A right press returns before any drag state is touched.
    setFocus(Qt::MouseFocusReason);
    const QPoint at = e->position().toPoint();
    const int bar = bar_at(at);
    if (e->button() == Qt::RightButton) {
        if (bar >= 0 && on.right_clicked)
            on.right_clicked(bar, e->globalPosition().toPoint(), day_at(at.x()));
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    press_at_ = now_at_ = at;
    drag_bar_ = bar;
    press_row_ = row_at(at);
    drag_ = drag::none;
    if (bar >= 0) {
        const gantt_bar& b = chart_->bars()[size_t(bar)];
        const QRect box = bar_rect(bar);
        // The start edge is tested first, so on a booking too narrow for two grips it wins.
        // Allotments have no grips and can only be clicked.
        if (b.k == gantt_bar::kind::booking && at.x() <= box.left() + edge)
            drag_ = drag::size_start;
        else if (b.k == gantt_bar::kind::booking && at.x() >= box.right() - edge)
            drag_ = drag::size_end;
        else
            drag_ = drag::pending;
    } else if (press_row_ >= 0 && at.x() >= list_width()) {
        drag_ = drag::draw;
    }
}

void gantt_view::mouseMoveEvent(QMouseEvent* e)
{
    if (drag_ == drag::none)
        return;
    now_at_ = e->position().toPoint();
    // Four pixels in all, say 2 across and 2 down, turn a press into a move; less remains a click.
    // An allotment stays pending however far the pointer goes, so its release still counts as a
    // click.
    if (drag_ == drag::pending && (now_at_ - press_at_).manhattanLength() >= 4 && drag_bar_ >= 0 &&
        chart_->bars()[size_t(drag_bar_)].k == gantt_bar::kind::booking)
        drag_ = drag::move;
    viewport()->update();
}

void gantt_view::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // The state is cleared before any callback runs, so a repaint or a new chart during the
    // callback meets no drag under way.
    const drag was = drag_;
    drag_ = drag::none;
    now_at_ = e->position().toPoint();
    const int bar = drag_bar_;
    viewport()->update();
    switch (was) {
    case drag::pending:
        if (on.clicked)
            on.clicked(bar);
        break;
    case drag::move: {
        const gantt_bar& b = chart_->bars()[size_t(bar)];
        // Shifts the start by the days travelled, wherever the bar was gripped: a bar from day 100
        // gripped on day 102 and let go on day 105 starts on day 103. The target row is -1 when
        // the pointer is off the rows, and the callback has to deal with that.
        const int start = b.start_day + (day_at(now_at_.x()) - day_at(press_at_.x()));
        const int target = row_at(now_at_);
        if (on.dropped)
            on.dropped(bar, target, start);
        break;
    }
    case drag::size_start:
    case drag::size_end:
        // An edge let go on the day where it was gripped is no sizing. 2 names the start edge, 3
        // the end edge.
        if (day_at(now_at_.x()) != day_at(press_at_.x()) && on.sized)
            on.sized(bar, was == drag::size_start ? 2 : 3);
        break;
    case drag::draw: {
        if (press_row_ < 0 || (now_at_ - press_at_).manhattanLength() < 4)
            break;
        // Ordering the two points makes a stretch drawn leftwards the same as one drawn
        // rightwards; the row is the one pressed, even if the pointer has left it.
        const int a = std::min(press_at_.x(), now_at_.x()), z = std::max(press_at_.x(), now_at_.x());
        if (on.drawn)
            on.drawn(press_row_, day_at(a), mark_at(a), day_at(z), mark_at(z));
        break;
    }
    default: break;
    }
}

void gantt_view::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // Qt sends the double click in place of the second press, so the release that follows finds no
    // drag and calls nothing. The first press and release on the bar's middle have already called
    // on.clicked once.
    drag_ = drag::none;
    const int bar = bar_at(e->position().toPoint());
    if (bar >= 0 && on.double_clicked)
        on.double_clicked(bar);
}

void gantt_view::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Up: set_top_row(top_row() - 1); return;
    case Qt::Key_Down: set_top_row(top_row() + 1); return;
    case Qt::Key_PageUp: set_top_row(top_row() - visible_rows()); return;
    case Qt::Key_PageDown: set_top_row(top_row() + visible_rows()); return;
    case Qt::Key_Home: set_top_row(0); return;
    default: break;
    }
    // Backspace has no printable text and is therefore named apart and passed as 8; other keys
    // pass the code of their first character, 97 for "a". Keys without printable text go to the
    // base class, which steps the horizontal scroll bar for the left and right arrows and so
    // reaches horizontal_action too.
    if (e->key() == Qt::Key_Backspace || (!e->text().isEmpty() && e->text().at(0).isPrint())) {
        if (on.key)
            on.key(e->key() == Qt::Key_Backspace ? 8 : e->text().at(0).unicode(), e->text());
        return;
    }
    QAbstractScrollArea::keyPressEvent(e);
}

}  // namespace plan

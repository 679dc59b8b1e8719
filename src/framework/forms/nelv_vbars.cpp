/*
 * Lays out a row of child bars, the names under them and an optional grid, with geometry computed
 * by hand instead of a Qt layout. A change of data first rescales the bars to the largest one,
 * then repositions everything; changes of look and resizes only reposition. Repositioning also
 * discards the grid and builds it anew, so pointers to grid labels do not outlive it. Bars and
 * names are kept in parallel, numbered from 1 in the order they were added.
 */
#include "framework/forms/nelv_vbars.h"

#include <cmath>

#include <QFrame>
#include <QLabel>

#include "framework/forms/nelv_vbar.h"

namespace {

// Deleting a child widget also detaches it from its parent, so Qt does not delete it a second
// time. The emptied vector keeps no dangling pointers.
template <class T>
void delete_all(std::vector<T*>& v)
{
    for (T* w : v)
        delete w;
    v.clear();
}

}  // namespace

nelv_vbars::nelv_vbars(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    setMinimumSize(120, 80);
}

nelv_vbar* nelv_vbars::bar(int n) const { return n >= 1 && n <= barCount() ? bars_[size_t(n - 1)] : nullptr; }
QLabel* nelv_vbars::nameLabel(int n) const { return n >= 1 && n <= barCount() ? names_[size_t(n - 1)] : nullptr; }
QLabel* nelv_vbars::lineLabel(int n) const
{
    return n >= 1 && n <= int(line_labels_.size()) ? line_labels_[size_t(n - 1)] : nullptr;
}

int nelv_vbars::addNewBar(const QString& name)
{
    const int n = barCount() + 1;
    barNames << name;
    auto* b = new nelv_vbar(QStringLiteral("bar%1").arg(n), this);
    b->setNumbersShown(barNumbersShown);
    auto* l = new QLabel(name, this);
    l->setObjectName(QStringLiteral("nameLabel%1").arg(n));
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignCenter);
    bars_.push_back(b);
    names_.push_back(l);
    // The scale must be settled before the layout.
    normalizeBars();
    repositionBars();
    return n;
}

void nelv_vbars::updateBarData(int number, double total, double booked, double optional)
{
    nelv_vbar* b = bar(number);
    if (!b)
        return;
    b->updateData(total, booked, optional);
    normalizeBars();
    repositionBars();
}

// The display settings stay; numbering starts again at 1.
void nelv_vbars::clear()
{
    delete_all(bars_);
    delete_all(names_);
    barNames.clear();
    // With no bars left, this only removes the grid.
    repositionBars();
}

void nelv_vbars::setBarSpacing(int pixels)
{
    if (pixels <= 0)
        return;
    barSpacing = pixels;
    repositionBars();
}

void nelv_vbars::setBarNamesShown(bool on)
{
    showBarNames = on;
    repositionBars();
}

void nelv_vbars::setGridLinesShown(bool on)
{
    showGridLines = on;
    repositionBars();
}

double nelv_vbars::getMaxBarUnits() const
{
    // Starting at 0 gives an empty chart the maximum 0, which yields no grid.
    double m = 0;
    for (nelv_vbar* b : bars_)
        m = std::max(m, b->getMaxUnits());
    return m;
}

void nelv_vbars::normalizeBars()
{
    const double m = getMaxBarUnits();
    for (nelv_vbar* b : bars_)
        b->normalize(m);
}

// A multiple of 5, at least 5 for a maximum not below 0: 230 gives 12, then 12 - 2 + 5 = 15.
int nelv_vbars::grid_step(double max_units)
{
    const long step = std::lround(max_units / 20);
    return int(step - step % 5 + 5);
}

void nelv_vbars::repositionBars()
{
    if (bars_.empty()) {
        placeGridLines(0, height() - 2 * barSpacing);
        return;
    }
    const int n = barCount();
    // Three bars in a width of 400 with spacing 10 get (400 - 40) / 3 = 120 pixels each; with the
    // grid's 40 pixel margin, 320 / 3 = 106.
    int bar_w = (width() - (n + 1) * barSpacing) / n;
    const int bar_h = height() - 2 * barSpacing - (showBarNames ? 25 : 0);
    int left = barSpacing;
    if (showGridLines) {
        bar_w = (width() - 40 - (n + 1) * barSpacing) / n;
        left = barSpacing + 40;
        placeGridLines(grid_step(getMaxBarUnits()), bar_h);
    } else {
        placeGridLines(0, bar_h);
    }
    for (int i = 0; i < n; ++i) {
        nelv_vbar* b = bars_[size_t(i)];
        b->setGeometry(left, barSpacing, std::max(0, bar_w), std::max(0, bar_h));
        // barNumbersShown has no setter here, so a changed value reaches existing bars at the next
        // repositioning.
        b->setNumbersShown(barNumbersShown);
        b->show();
        QLabel* l = names_[size_t(i)];
        l->setGeometry(left, height() - 20, std::max(0, bar_w), 20);
        l->setVisible(showBarNames);
        left += bar_w + barSpacing;
    }
    if (!lines_.empty())
        lines_.front()->raise();   // the first line in front of the bars
}

void nelv_vbars::placeGridLines(double units, int h)
{
    delete_all(lines_);
    delete_all(line_labels_);
    delete vline_;
    vline_ = nullptr;
    const double max = getMaxBarUnits();
    // One line more than the steps, for the line at 0. A maximum of 2 with step 5 rounds to no
    // step, and the grid is left out.
    const int count = units > 0 && max > 0 ? int(std::lround(max / units)) + 1 : 0;
    if (count <= 1) {
        gridLineCount = 0;
        return;
    }
    const double unit_h = double(h) / max;
    const int bottom = barSpacing + h;
    for (int i = 1; i <= count; ++i) {
        const int top = bottom - int(std::lround((i - 1) * units * unit_h));
        auto* line = new QFrame(this);
        line->setObjectName(QStringLiteral("line%1").arg(i));
        line->setFrameShape(QFrame::HLine);
        line->setGeometry(40, top, width() - 40 - barSpacing, 1);
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("linelabel%1").arg(i));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(0, top - 7, 35, 15);
        // The number is computed back from the line's rounded pixel position.
        label->setText(QString::number(std::lround((h - top + barSpacing) / unit_h)));
        // Rounding up can put the last line above the plot: a maximum of 8 with step 5 gives lines
        // at 0, 5 and 10, and the one at 10 is hidden but still counted.
        const bool visible = top >= barSpacing;
        line->setVisible(visible);
        label->setVisible(visible);
        if (i > 1)
            line->lower();
        lines_.push_back(line);
        line_labels_.push_back(label);
    }
    vline_ = new QFrame(this);
    vline_->setObjectName(QStringLiteral("vline"));
    vline_->setFrameShape(QFrame::VLine);
    vline_->setGeometry(42, barSpacing, 1, h);
    vline_->lower();
    vline_->show();
    gridLineCount = count;
}

void nelv_vbars::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    repositionBars();
}

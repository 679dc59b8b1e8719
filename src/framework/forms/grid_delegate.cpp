/*
 * Paints a grid cell in three steps: paint picks a palette that already holds the cell's text
 * brush, initStyleOption fills in the rest of the option, and draw either paints the cell itself
 * or hands it to the style. The palettes made on the way are kept in mutable members, since paint
 * is const.
 */
#include "framework/forms/grid_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QWidget>

namespace forms {

namespace {

// The cells drawn here: what the common item drawing does for them is a fill and a line.
bool plain(const QStyleOptionViewItem& o, const QStyle& style)
{
    constexpr QStyle::State drawn_by_style = QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Editing;
    constexpr QStyleOptionViewItem::ViewItemFeatures features =
        QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::WrapText;
    // A line break in the text would need a second line, and lay_out creates just one.
    return !(o.state & drawn_by_style) && !(o.features & features) && o.direction == Qt::LeftToRight
           && !o.text.contains(QChar::LineSeparator) && !o.text.contains(u'\n')
           && style.name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
}

// One line of `text` laid out in `width`.
void lay_out(QTextLayout& layout, const QTextOption& option, int width)
{
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
}

}  // namespace

void grid_delegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem o(option);
    // Has to precede initStyleOption, which writes the foreground brush into this palette.
    o.palette = text_palette(option.palette, index.data(Qt::ForegroundRole));
    initStyleOption(&o, index);
    draw(p, o);
}

const QPalette& grid_delegate::text_palette(const QPalette& view, const QVariant& foreground) const
{
    if (!foreground.canConvert<QBrush>())
        return view;
    // The kept palettes are copies of the view's with one brush changed, so another view palette
    // makes them all stale.
    if (!view.isCopyOf(palettes_of_)) {
        palettes_.clear();
        palettes_of_ = view;
    }
    const QBrush brush = qvariant_cast<QBrush>(foreground);
    for (const auto& [b, kept] : palettes_)
        if (b == brush)
            return kept;
    constexpr size_t most_kept = 8;   // a grid of row colours meets a few
    // A ninth brush drops the palette added first, even if it was used a moment ago.
    if (palettes_.size() == most_kept)
        palettes_.erase(palettes_.begin());
    QPalette kept = view;
    kept.setBrush(QPalette::Text, brush);
    palettes_.emplace_back(brush, std::move(kept));
    // The reference holds only until a later call changes the vector; paint copies the palette at
    // once.
    return palettes_.back().second;
}

void grid_delegate::draw(QPainter* p, const QStyleOptionViewItem& o)
{
    const QWidget* w = o.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    if (!plain(o, *style)) {
        style->drawControl(QStyle::CE_ItemViewItem, &o, p, w);
        return;
    }
    p->save();
    p->setClipRect(o.rect, p->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    if (o.backgroundBrush.style() != Qt::NoBrush) {
        const QPointF origin = p->brushOrigin();
        // A textured background brush starts at the cell's corner, not at the viewport's.
        p->setBrushOrigin(o.rect.topLeft());
        p->fillRect(o.rect, o.backgroundBrush);
        p->setBrushOrigin(origin);
    }
    if (!o.text.isEmpty()) {
        // Disabled wins over the window's state; an enabled cell in a window that is not active
        // takes the Inactive colour.
        QPalette::ColorGroup group = (o.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(o.state & QStyle::State_Active))
            group = QPalette::Inactive;
        p->setPen(o.palette.color(group, QPalette::Text));
        // With a style margin of 2 this is 3 pixels a side, so a cell 100 wide leaves 94 for text.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        const QRect r = o.rect.adjusted(margin, 0, -margin, 0);
        QTextOption option;
        // Manual wrap keeps a long text on its single line, so its natural width can exceed the
        // cell and show below that it must be elided.
        option.setWrapMode(QTextOption::ManualWrap);
        option.setTextDirection(o.direction);
        option.setAlignment(QStyle::visualAlignment(o.direction, o.displayAlignment));
        QTextLayout layout(o.text, o.font);
        layout.setCacheEnabled(true);   // drawn as shaped by the layout, not shaped again
        lay_out(layout, option, r.width());
        // placed by the whole text's height, as the style places it
        const QRect at = QStyle::alignedRect(Qt::LeftToRight, o.displayAlignment, layout.boundingRect().size().toSize(), r);
        if (layout.lineCount() > 0 && layout.lineAt(0).naturalTextWidth() > r.width()) {
            layout.setText(QFontMetrics(o.font).elidedText(o.text, o.textElideMode, r.width()));
            lay_out(layout, option, r.width());
        }
        // The line spans r.width() and the text option aligns the text within it, so x is the left
        // margin and `at` supplies only the height.
        layout.draw(p, QPointF(r.x(), at.top()));
    }
    p->restore();
}

}  // namespace forms

/*
 * Draws the items of a page in list order, so later items cover earlier ones. paint maps the
 * 1/10000 inch units of the sheet onto the device and hands over to paint_units, which does the
 * drawing and can also be called under a ready transform. Fonts and images are built on first use
 * and kept in the painter object for later pages. Measuring and drawing share make_font, so a
 * height from text_height matches the text drawn later.
 */
#include "platform/report/page_painter.h"

#include <QFontMetricsF>
#include <QPaintDevice>

namespace report {

namespace {

// The key has to hold every font_spec field make_font reads, because specs with equal keys share
// one cached QFont.
QString font_key(const font_spec& f)
{
    return QStringLiteral("%1|%2|%3%4%5%6").arg(f.family).arg(f.size).arg(int(f.bold)).arg(int(f.italic))
        .arg(int(f.underline)).arg(int(f.strikeout));
}

Qt::PenStyle qt_style(pen_style s)
{
    switch (s) {
    case pen_style::solid: return Qt::SolidLine;
    case pen_style::dash: return Qt::DashLine;
    case pen_style::dot: return Qt::DotLine;
    case pen_style::none: return Qt::NoPen;
    }
    return Qt::SolidLine;
}

int qt_align(alignment a)
{
    switch (a) {
    case alignment::left: return Qt::AlignLeft;
    case alignment::right: return Qt::AlignRight;
    case alignment::center: return Qt::AlignHCenter;
    }
    return Qt::AlignLeft;
}

}  // namespace

QFont page_painter::make_font(const font_spec& f)
{
    QFont font(f.family);
    // One font pixel stands for one layout unit, so points become 1/10000 inch: 12 pt gives 12 *
    // 10000 / 72, rounded to 1667. The lower bound of 1 is there because Qt refuses a pixel size
    // of zero.
    font.setPixelSize(std::max(1, qRound(f.size * 10000.0 / 72.0)));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeout);
    // Layout units are far finer than screen pixels: no hinting, so widths scale linearly.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

int page_painter::text_height(const font_spec& f, const QString& text, int width)
{
    const QFontMetricsF fm(make_font(f));
    // The box is practically endless downwards, so only the width decides where lines break. The
    // height is rounded up so that the last line keeps its full height.
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1, width), 1e9), Qt::TextWordWrap | Qt::AlignLeft, text);
    return int(std::ceil(r.height()));
}

const QFont& page_painter::font_for(const font_spec& f)
{
    const QString k = font_key(f);
    auto it = fonts_.find(k);
    if (it == fonts_.end())
        it = fonts_.insert(k, make_font(f));
    return *it;
}

// A file that cannot be loaded is cached as a null image: it is tried once, and paint_units then
// skips it. The reference holds only until the next insertion into the hash.
const QImage& page_painter::image_for(const QString& file)
{
    auto it = images_.find(file);
    if (it == images_.end())
        it = images_.insert(file, QImage(file));
    return *it;
}

void page_painter::paint(QPainter& painter, const page& p)
{
    QPaintDevice* dev = painter.device();
    painter.save();
    const double sx = double(dev->width()) / p.setup.width;
    const double sy = double(dev->height()) / p.setup.height;
    painter.scale(sx, sy);
    paint_units(painter, p);
    painter.restore();
}

void page_painter::paint_units(QPainter& painter, const page& p)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const page_item& it : p.items) {
        switch (it.type) {
        case element_type::line: {
            QPen pen(it.pen.color, it.pen.width, qt_style(it.pen.style));
            if (it.pen.width == 0)
                pen.setCosmetic(true);
            painter.setPen(pen);
            // A line element is a box whose longer side gives the direction: along the top edge
            // when at least as wide as high, else down the left edge. The end is left + width,
            // since QRect::right() is one unit less.
            if (it.rect.width() >= it.rect.height())
                painter.drawLine(QPointF(it.rect.left(), it.rect.top()), QPointF(it.rect.left() + it.rect.width(), it.rect.top()));
            else
                painter.drawLine(QPointF(it.rect.left(), it.rect.top()), QPointF(it.rect.left(), it.rect.top() + it.rect.height()));
            break;
        }
        case element_type::rectangle: {
            QPen pen(it.pen.color, it.pen.width, qt_style(it.pen.style));
            if (it.pen.width == 0)
                pen.setCosmetic(true);
            painter.setPen(pen);
            painter.setBrush(it.fill ? QBrush(*it.fill) : QBrush(Qt::NoBrush));
            if (it.rounding > 0) {
                // Rounding is a percentage of half the shorter side: 50 on a 4000 by 2000 box
                // gives a radius of 500, and 100 gives 1000, fully round ends.
                const double r = std::min(it.rect.width(), it.rect.height()) * it.rounding / 200.0;
                painter.drawRoundedRect(it.rect, r, r);
            } else {
                painter.drawRect(it.rect);
            }
            painter.setBrush(Qt::NoBrush);
            break;
        }
        case element_type::text: {
            if (it.background)
                painter.fillRect(it.rect, *it.background);
            if (it.text.isEmpty())
                break;
            painter.setFont(font_for(it.font));
            painter.setPen(it.color);
            // a text of several lines keeps them (clipped to its box) where it does not wrap
            const int lines = it.text.contains(u'\n') ? 0 : Qt::TextSingleLine;
            const int flags = qt_align(it.align) | Qt::AlignTop | (it.wrap ? Qt::TextWordWrap : lines);
            painter.drawText(it.rect, flags, it.text);
            break;
        }
        case element_type::picture: {
            const QImage& img = image_for(it.text);
            if (img.isNull())
                break;
            QRectF target = it.rect;
            if (it.scale == picture_scale::fit) {
                // The image keeps its proportions and is centred: 800 by 400 pixels in a 2000 by
                // 2000 box become 2000 by 1000, placed 500 units down.
                QSizeF s = QSizeF(img.size()).scaled(it.rect.size(), Qt::KeepAspectRatio);
                target = QRectF(it.rect.left() + (it.rect.width() - s.width()) / 2,
                                it.rect.top() + (it.rect.height() - s.height()) / 2, s.width(), s.height());
                painter.drawImage(target, img);
            } else if (it.scale == picture_scale::stretch) {
                painter.drawImage(target, img);
            } else {
                painter.save();
                painter.setClipRect(it.rect);
                // Natural size comes from the image's own resolution, or 96 dpi when it has none.
                // At 300 dpi a pixel is 33.3 units, so 600 pixels take 20000 units, two inches;
                // the clip cuts what passes the box.
                const double dpi = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() * 0.0254 : 96.0;
                const double k = 10000.0 / dpi;
                painter.drawImage(QRectF(it.rect.topLeft(), QSizeF(img.width() * k, img.height() * k)), img);
                painter.restore();
            }
            break;
        }
        }
    }
}

}  // namespace report

// Draws rendered pages with a QPainter (PDF writer, printer, preview) and measures text the
// way it is drawn, so stretching fields wrap the same on every output.
#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>

#include "platform/report/page.h"

namespace report {

class page_painter {
public:
    // The font of a text element in layout units (1/10000 inch per pixel).
    static QFont make_font(const font_spec& f);
    // Height of `text` wrapped into `width` units.
    static int text_height(const font_spec& f, const QString& text, int width);

    // Draws `p` on a painter whose device is the sheet of `p`'s size: the painter is scaled
    // from layout units to the device for the time of the call.
    void paint(QPainter& painter, const page& p);
    // Draws with a transform already mapping layout units to the device.
    void paint_units(QPainter& painter, const page& p);

private:
    const QFont& font_for(const font_spec& f);
    const QImage& image_for(const QString& file);
    QHash<QString, QFont> fonts_;
    QHash<QString, QImage> images_;
};

}  // namespace report

/*
 * Turns a printed calendar into a flat list of drawing elements. The geometry is worked out in
 * whole screen pixels, then scaled to layout units as each element is added. The columns are
 * walked from left to right, the time axis first and then the days, each adding its lines, its
 * texts and its own boxes. Elements of one box are added from back to front, so their order in the
 * list matters to whoever draws them.
 */
#include "engines/attractions/attract_print.h"

#include <algorithm>
#include <cmath>

namespace engines::attractions {

std::vector<print_element> calendar_elements(const printed_calendar& c, int left, int top, int width, int height)
{
    std::vector<print_element> out;
    const double p = units_per_pixel;
    const int n = std::clamp(c.nights, 0, 31);
    // The grid as large as the print area: its columns and rows reckoned at that size.
    const int grid_w = std::max(int((width - n * 2 * p) / p), 1);
    // At least 1, so the scale below never divides by zero. Cutting to whole pixels loses a
    // fraction that the scale gives back: a height of 10050 makes 96 pixels of about 104.7 units.
    const int grid_h = std::max(int(height / p), 1);
    const double vs = double(height) / grid_h, hs = double(width) / grid_w;
    // Without nights the division is skipped and only the axis column is drawn. A width of 100050
    // with 7 nights gives 946 pixels, so each day gets (946 - 48) / 7 - 1 = 127.
    const int colwidth = n > 0 ? std::max(int((grid_w - c.axis_width) / n) - 1, 1) : 0;
    const int row_h = std::max(grid_h - c.header_height, 1);
    const int hh = hour_height(row_h, c.window);
    // the day columns' lines are the same in every column; most boxes make four or five elements
    const std::vector<int> lines = day_lines(c.window.daystart, c.window.dayend, hh);
    out.reserve(c.boxes.size() * 5 + size_t(n + 1) * (lines.size() + 3) + 32);
    auto px = [](double v) { return int(std::lround(v)); };
    // Callers pass 0 for the thickness, which is raised to one pixel here. The pen flag reaches
    // horizontal lines as well as column lines.
    auto line = [&](double x, double y, double w, double h, int color) {
        print_element e;
        e.kind = print_element::line;
        e.x = px(x), e.y = px(y);
        e.width = std::max(px(w), px(p)), e.height = std::max(px(h), px(p));
        e.pen_color = color;
        e.pen = c.vertical_lines;
        out.push_back(e);
    };
    // a text or a rectangle over the box, in its pen and fill colours
    auto boxed = [&](print_element::kind_t kind, double x, double y, double w, double h, int pen, int fill) {
        print_element e;
        e.kind = kind;
        e.x = px(x), e.y = px(y), e.width = px(w), e.height = px(h);
        e.pen_color = pen;
        e.fill_color = fill;
        return e;
    };
    auto text = [&](double x, double y, double w, double h, const QString& s, int color, int fill, int align) {
        print_element e = boxed(print_element::text, x, y, w, h, color, fill);
        e.caption = s;
        e.align = align;
        out.push_back(e);
    };
    auto rect = [&](double x, double y, double w, double h, int pen, int fill, int rounding) {
        print_element e = boxed(print_element::rectangle, x, y, w, h, pen, fill);
        e.rounding = rounding;
        out.push_back(e);
    };
    double x = left;
    // Column 1 is the axis; column `col` shows day `col - 2`, so a box whose day is outside 0 .. n
    // - 1 is not drawn.
    for (int col = 1; col <= n + 1; ++col) {
        const int cw_px = col == 1 ? c.axis_width : colwidth;
        const double cw = cw_px * hs;
        double y = top;
        // the first two column lines are black whatever the grid's colour
        line(x, y, 0, height, col <= 2 ? 0 : c.line_color);
        if (col > 1 && col - 2 < c.headers.size())
            text(x, y, cw, c.header_height * vs, c.headers.at(col - 2), 0, 16777215, 2);
        y += c.header_height * vs;
        line(x, y, cw, 0, 0);
        if (col == 1) {
            for (const axis_mark& m : axis_marks(c.window.daystart, c.window.dayend, hh)) {
                if (m.line_shown)
                    line(x, y + m.y * vs, cw, 0, c.line_color);
                // A label needs 14 pixels; one that would run past the bottom is dropped, though
                // its line stays.
                if (m.label && m.y + 14 <= row_h)
                    text(x + 2 * hs, y + m.y * vs, (cw_px - 2) * hs, 14 * vs, m.text, 0, -1, 0);
            }
        } else {
            for (int ly : lines)
                line(x, y + ly * vs, cw, 0, c.line_color);
            for (const printed_box& b : c.boxes) {
                if (b.day != col - 2)
                    continue;
                const box_place bp = place_box(colwidth, b.groupcnt, b.grouppos, b.begin, b.end, b.trip, c.window.daystart, hh);
                // One pixel in from the column's line, so the box does not cover it.
                const double ex = x + p + bp.left * hs, ey = y + bp.top * vs;
                if (bp.trip_height > 0) {
                    rect(ex, ey, bp.width * hs, bp.trip_height * vs, 0, 15263976, 0);
                    text(ex + 2 * hs, ey, (bp.width - 2) * hs, std::min(bp.trip_height, 14) * vs,
                         QStringLiteral("%1 Min").arg(b.trip), 0, -1, 0);
                }
                // The event starts on the last pixel row of the trip band so that they share a
                // border: a band of 20 pixels puts the event at 19.
                const int trip_px = bp.trip_height > 0 ? bp.trip_height - 1 : 0;
                const double ty = ey + trip_px * vs;
                rect(ex, ty, bp.width * hs, bp.event_height * vs, 0, b.bcolor, 0);
                text(ex + 2 * hs, ty, (bp.width - 2) * hs, std::min(bp.event_height, 14) * vs, b.caption, b.fcolor, -1, 0);
                if (!b.name.isEmpty())
                    text(ex + 2 * hs, ty + 14 * vs, (bp.width - 2) * hs, 14 * vs, b.name, b.fcolor, -1, 0);
                if (b.show_number) {
                    const int bw = 22, bh = 14;
                    rect(ex + (bp.width - bw) * hs, ty, bw * hs, bh * vs, 0, 16777215, bw > 0 ? int(std::lround(99.0 * 18 / bw)) : 0);
                    text(ex + (bp.width - bw) * hs, ty, bw * hs, bh * vs, QString::number(b.numberat), 0, -1, 2);
                }
                // Each icon takes 16 pixels and a gap of 1. Three in a box of 100 start at (100 -
                // 51) / 2 = 24; a row wider than the box starts at its left edge.
                int ix = std::max((bp.width - int(b.icons.size()) * 17) / 2, 0);
                for (const QString& icon : b.icons) {
                    print_element e;
                    e.kind = print_element::picture;
                    // Three pixels above the event's bottom edge, or at its top when the event is
                    // too low for that.
                    e.x = px(ex + ix * hs), e.y = px(ty + std::max(0, bp.event_height - 16 - 3) * vs);
                    e.width = px(16 * hs), e.height = px(16 * vs);
                    e.caption = icon;
                    out.push_back(e);
                    ix += 17;
                }
                // Added last and without a fill, so the frame lies over the box and leaves its
                // contents visible. It spans trip and event, with the shared pixel row counted
                // once.
                if (b.selected) {
                    print_element e;
                    e.kind = print_element::rectangle;
                    e.x = px(ex), e.y = px(ey), e.width = px(bp.width * hs), e.height = px((trip_px + bp.event_height) * vs);
                    e.pen_color = 0;
                    e.pen_width = 3;
                    out.push_back(e);
                }
            }
        }
        // The extra pixel leaves room for the next column's line.
        x += cw + p;
    }
    return out;
}

}  // namespace engines::attractions

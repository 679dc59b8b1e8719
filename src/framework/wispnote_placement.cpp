#include "framework/wispnote_placement.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace framework {

namespace {

// Room below or above the body for the thought bubbles or the speech tail.
int room_of(wispnote_type t)
{
    return t == wispnote_type::think ? 30 : t == wispnote_type::speak ? 20 : 0;
}

void size_body(const wispnote_request& r, wispnote_type t, int& width, int& height)
{
    height = r.text_height + 2 * r.distance - 2;
    width = r.text_width + 2 * r.distance;
    if (t == wispnote_type::think) {
        // An ellipse 2.5 times as wide as high that still holds the text's box.
        const int half = int(std::floor(std::sqrt(double(height) * height * 6.25 + double(width) * width) / 5));
        height = 2 * half;
        width = 5 * half;
    }
}

std::optional<wispnote_place> try_place(const wispnote_request& r, wispnote_type t)
{
    wispnote_place p;
    p.type = t;
    size_body(r, t, p.body_width, p.body_height);
    p.height = p.body_height + room_of(t);
    p.width = p.body_width;
    p.up = true;

    p.left = std::min(r.x, r.form_width - p.width);
    if (p.left < 0)
        p.left += std::min((p.width - r.text_width) / 2, -p.left);
    // The body's margin around the text may stand out above the form.
    const int margin = (p.body_height - r.text_height) / 2;
    p.top = std::max(r.y - p.height, -margin);

    const int control_bottom = r.control_top + r.control_height;
    if (p.top + p.height > control_bottom) {
        p.up = false;
        p.top = std::min(r.y, r.form_height - p.height);
        if (p.top < r.control_top)
            p.top += std::min(margin, r.control_top - p.top);
        if (p.top < r.control_top && t != wispnote_type::plain)
            return std::nullopt;
    }
    p.tip_x = r.x;
    p.tip_y = p.up ? p.top + p.height : p.top;
    if (r.shadow && t != wispnote_type::plain) {
        p.width += r.shadow_width;
        p.height += r.shadow_width;
    }
    return p;
}

}  // namespace

wispnote_type wispnote_type_of(const QString& ctype)
{
    const QString t = ctype.trimmed().toUpper();
    if (t == u"THINK")
        return wispnote_type::think;
    if (t == u"SPEAK")
        return wispnote_type::speak;
    return wispnote_type::plain;
}

int wispnote_text_limit(int maximum_width, int form_width, int distance)
{
    return std::min(maximum_width, form_width - 2) - 2 * distance;
}

wispnote_place place_wispnote(const wispnote_request& r)
{
    if (r.type == wispnote_type::think)
        if (auto p = try_place(r, wispnote_type::think))
            return *p;
    if (r.type != wispnote_type::plain)
        if (auto p = try_place(r, wispnote_type::speak))
            return *p;
    return *try_place(r, wispnote_type::plain);
}

}  // namespace framework

// Where the balloon tooltip goes: the body's size for its type and the place beside the
// pointer. A balloon goes above the pointer when it fits there without reaching below the
// control under the pointer, else below it; a thought balloon that fits neither way
// becomes a speech balloon, and that one a plain balloon, which is always placed. Pixels
// of the form throughout.
#pragma once

#include <QString>

namespace framework {

enum class wispnote_type { think, speak, plain };

struct wispnote_request {
    wispnote_type type = wispnote_type::think;
    int text_width = 0;        // the sized text (wrapped at the greatest width when longer)
    int text_height = 0;
    int distance = 5;          // ndistancefromborder
    bool shadow = true;        // lhasshadow
    int shadow_width = 5;      // nshadowwidth
    int form_width = 0;
    int form_height = 0;
    int x = 0;                 // the pointer
    int y = 0;
    int control_top = 0;       // the control under the pointer (for a page or grid column,
    int control_height = 0;    // the height of its parent)
};

struct wispnote_place {
    wispnote_type type = wispnote_type::plain;
    bool up = true;            // cposition "UP" (above the pointer) or "DOWN"
    int left = 0, top = 0, width = 0, height = 0;   // the balloon area, shadow included
    int body_width = 0, body_height = 0;
    int tip_x = 0, tip_y = 0;  // where the bubbles or the tail point
};

// The type named by a ctype text ("Think", " speak "); anything else is plain.
wispnote_type wispnote_type_of(const QString& ctype);
// The greatest text width: nmaximumwidth, at most the form's width less 2, less the border
// distance on both sides.
int wispnote_text_limit(int maximum_width, int form_width, int distance);
// The balloon's type, size and place.
wispnote_place place_wispnote(const wispnote_request& r);

}  // namespace framework

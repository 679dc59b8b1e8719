// attract_print: the printed attraction calendar as data: the time axis, the headers, the
// column and hour lines and every event box, laid out for the print area as the screen lays
// them out for the control, in layout units (1/10000 inch, 104.167 to a pixel). The form
// writes the elements into a copy of its template layout.
#pragma once

#include <vector>

#include <QString>
#include <QStringList>

#include "engines/attractions/attract_calendar.h"

namespace engines::attractions {

inline constexpr double units_per_pixel = 10000.0 / 96;

struct print_element {
    enum kind_t { line, rectangle, text, picture } kind = text;
    int x = 0, y = 0, width = 0, height = 0;
    int pen_color = 0;       // colours as red + 256 green + 65536 blue
    int fill_color = -1;     // -1: none
    int pen_width = 1;
    bool pen = true;         // false: no pen
    int rounding = 0;        // 0..99
    QString caption;         // a text's text, a picture's file
    int align = 0;           // 0 left, 1 right, 2 centred
    bool bold = false;
    double font_size = 8;
};

// One box as the screen shows it.
struct printed_box {
    int day = 0;             // 0-based column
    int begin = 0, end = 0, trip = 0;  // minutes
    int groupcnt = 1, grouppos = 1;
    QString caption, name;
    int bcolor = 16777215, fcolor = 0;
    bool show_number = false;
    long long numberat = 0;
    QStringList icons;       // picture files of the shown icons
    bool selected = false;
};

struct printed_calendar {
    int nights = 0;
    time_window window;
    QStringList headers;     // of the day columns
    int header_height = 22, axis_width = 48;
    int line_color = 12632256;
    bool vertical_lines = true;
    std::vector<printed_box> boxes;
};

// The elements of the calendar in the area (left, top, width, height), in layout units.
std::vector<print_element> calendar_elements(const printed_calendar& c, int left, int top, int width, int height);

}  // namespace engines::attractions

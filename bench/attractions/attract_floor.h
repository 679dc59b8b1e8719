// The raw floors of bench_attract: the calendar's fill (one read of the shown events and their
// attractions' group sizes, sorted, each event's load a sweep over its group), the meeting
// plan's rows (its closings, rooms, seats, links and bookings read, its sections filled), and the printed calendar's elements made from its boxes into a
// page's plain list.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>

#include "bench_raw.h"

namespace bench {

class attract_floor {
public:
    attract_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm);
    ~attract_floor();

    // The calendar's events of the days first .. last: their number and the sum of each one's
    // load (the most participants at once over it, on its attraction and day).
    struct fill_answer {
        long long rows = 0, load = 0;
    };
    fill_answer fill(const QDate& first, const QDate& last);
    // One row of the meeting plan: a room on a day (or its overbooking row "*"), with the 24
    // sections' texts, reservation numbers and colours.
    struct plan_row {
        QByteArray croom, croomorder, hierarchy, descript;
        long long regdate = 0, seatn = 0;
        bool overbooked = false;
        QByteArray section[24], ident[24];
        long long bgcolor[24], fgcolor[24];
    };
    // The meeting plan of the days first .. first + nights in the rooms' display order, each
    // day's overbooking rows after its main row: the plan of the house's default seat plan,
    // its 24 sections and no slot list (a booking holds its first and last day whole).
    const std::vector<plan_row>& plan(const QDate& first, int nights);

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

// The printed calendar as its rows give it: the day columns, the time window and each event's
// box (its column, minutes, place in its overlap group, caption and load).
struct raw_box {
    int day = 0, begin = 0, end = 0, groupcnt = 1, grouppos = 1;
    QString caption;
    long long numberat = 0;
};
struct raw_calendar {
    int nights = 0, daystart = 480, dayend = 1440;
    QStringList headers;
    int header_height = 22, axis_width = 48, line_color = 12632256;
    std::vector<raw_box> boxes;
};
// A page's element as a layout holds it: an id, its kind, place and every setting a layout
// element carries, the caption in its expression.
struct raw_element {
    QString id;
    int kind = 0;  // 0 line, 1 rectangle, 2 text
    int x = 0, y = 0, width = 0, height = 0;
    QColor pen_color = Qt::black;
    int pen_width = 10, pen_style = 0;
    std::optional<QColor> fill;
    int rounding = 0;
    QString caption, picture_format;
    QString font_family = QStringLiteral("Arial");
    double font_size = 10;
    bool bold = false, italic = false, underline = false, strikeout = false;
    QColor color = Qt::black;
    std::optional<QColor> background;
    int align = 0, total = 0;
    QString reset = QStringLiteral("report"), print_when;
    bool suppress_repeated = false, stretch = false;
    QString file_expression;
    int scale = 1;
};
// The calendar's elements in the area (left, top, width, height), in 1/10000 inch: the column
// and hour lines, the headers, the axis labels and each box's rectangle, caption and load,
// written into a page's plain list, each with an id of its own.
std::vector<raw_element> print_elements(const raw_calendar& c, int left, int top, int width, int height);

}  // namespace bench

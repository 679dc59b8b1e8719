// The raw floors of bench_attract: the calendar's fill (one read of the shown events and their
// attractions' group sizes, sorted, each event's load a sweep over its group), the meeting
// plan's read of the bookings, and the printed calendar's elements written into a plain list.
#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QDate>
#include <QString>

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
    // Every field the meeting plan shows (flags, cancel mark, slots, the reservation's
    // colours, match code and number) of the bookings that reach `first`; the reservations
    // read, each once, in order.
    answer plan_shown(const QDate& from, const QDate& to, const QDate& first);

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

// A printed element: its kind, place and caption.
struct raw_element {
    int kind = 0;
    int x = 0, y = 0, width = 0, height = 0;
    QString caption;
};
// The elements written into a page's plain list (the floor of writing them into a layout).
std::vector<raw_element> write_elements(const std::vector<raw_element>& made);

}  // namespace bench

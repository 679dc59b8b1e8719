// attract_calendar: the geometry and the rows of the attraction calendar, without a widget:
// the time window's zoom and pan, the hour marks, the boxes' places in their day column and
// overlap group, and the fill of the display rows from a host's event cursor. Positions are
// pixels, times minutes after midnight.
#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::attractions {

struct time_window {
    int daystart = 480, dayend = 1440;
    friend bool operator==(const time_window&, const time_window&) = default;
};
// Zoom by m steps of `zoomstep` (m > 0 in, m <= 0 out); pan by m steps of `panstep`.
time_window zoom(time_window w, double m, int zoomstep = 240);
time_window pan(time_window w, double m, int panstep = 120);
struct window_buttons {
    bool zoomin, zoomout, panup, pandown;
};
window_buttons buttons_of(time_window w, int zoomstep = 240);

// Pixels per hour of a row of that height over the window, at least 1.
int hour_height(int row_height, time_window w);
// The step between two marks: timeunit doubled while it is closer than mindist pixels.
int mark_step(int hourheight, int timeunit = 15, int mindist = 30);

struct axis_mark {
    int minute = 0, y = 0;
    bool line_shown = true;
    bool label = false;  // a label "HH:MM" at the same height
    QString text;
};
// The time axis: a line (the first hidden) and, before tto, a label at every step.
std::vector<axis_mark> axis_marks(int tfrom, int tto, int hourheight, int timeunit = 15, int mindist = 30);
// The hour lines of a day column: at every step after tfrom.
std::vector<int> day_lines(int tfrom, int tto, int hourheight, int timeunit = 15, int mindist = 30);
QString hhmm(int minutes);
// "HH:MM" typed: the minutes of the day, -1 when no time can be formed (hour above 23,
// minute above 59).
int typed_time(const QString& s);

struct box_place {
    int left = 0, width = 0, top = 0;
    int trip_height = 0, event_height = 0;  // the trip band is one pixel taller (it overlaps)
};
// A box of an event (begin, end, trip minutes) in its overlap group (count, 1-based place).
box_place place_box(int colwidth, int groupcnt, int grouppos, int begin, int end, int trip, int tfrom, int hourheight);

// One displayed event of a fill.
struct display_row {
    long long recno = 0;  // in the host's event cursor
    QString lkey, attract;
    xbase::date regdate;  // package mode: the first day + day
    xbase::datetime begin, end;
    int schedday = 0;     // 1 = the first day
    int nfrom = 0, nto = 0;
    int groupcnt = 1, grouppos = 1;
    long long concurrent = 0;
    int gridpos = 0;      // 1.. in reading order
};

struct fill_request {
    xbase::date arrival;
    int nights = 0;       // day columns; more than 31 are 31
    bool packdef = false; // events placed by day offset
    QString order = QStringLiteral("lkey");
    QString parent_key;   // events whose key (in order) begins with it; empty = all
};

// Reads the events of the host's cursor that the calendar shows (in the period, ending after
// they begin, of the parent, passing `keep`), in reading order; then the overlap groups and,
// in date mode, the attraction's load at each event (attractions: the form's s_attract).
// The cursor stands where it stood.
std::vector<display_row> fill_rows(db::session& s, db::cursor& events, db::cursor& attractions, const fill_request& r,
                                   const std::function<bool(const db::cursor&)>& keep = {});
// The overlap groups of rows sorted by (schedday, nfrom, nto).
void overlap_groups(std::vector<display_row*>& by_slot);

}  // namespace engines::attractions

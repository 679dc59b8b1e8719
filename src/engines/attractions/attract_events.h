// attract_events: the attraction events of a form's session (s_attrevent): the load of an
// attraction at an event's time, the voucher codes, the move of a dropped event and the
// package operations on a host's buffer. One load function serves the drop, the editor and
// the calendar's warning marks: the true peak of the overlapping events (a sweep over their
// begins and ends), stored rows of every house and the form's unsaved rows laid over them.
#pragma once

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QHash>
#include <QString>

#include "platform/xbase/date.h"
#include "platform/xbase/value.h"

namespace engines::attractions {

// One event's time and weight (1 per group, else its participants).
struct load_span {
    xbase::datetime begin, end;
    long long weight = 0;
};

// The highest summed weight of the spans at one moment within [from, to); spans that only
// touch (an end equal to a begin) do not overlap.
long long peak_load(std::vector<load_span> spans, xbase::datetime from, xbase::datetime to);

// What the count needs of an attraction (s_attract).
struct attraction_limits {
    long long groupsize = 0;
    long long maxnum = 0;
    QString boardslot;
};

class attract_events {
public:
    // events: the form's buffered s_attrevent; attractions: its s_attract (any order).
    attract_events(db::session& s, db::cursor& events, db::cursor& attractions);

    // The attraction of the events' current row, found by org + firm + attract in lkey.
    std::optional<attraction_limits> attraction_of_current() const;

    // The peak load of the reservation events ("R", of every house) of the current row's
    // attraction and date that overlap the current row, unsaved rows included.
    long long countconcurrencies() const;

    // The peak at every event of the given (attraction, date) groups: for each key (org +
    // firm + type + ... lkey text) of `shown`, the load while it runs. One read of the
    // stored rows from `first` to `last`.
    struct shown_event {
        QString lkey, attract;
        xbase::date regdate;
        xbase::datetime begin, end;
    };
    std::vector<long long> loads(const std::vector<shown_event>& shown, xbase::date first, xbase::date last) const;

    // A new 5-character voucher code: from the alphabet without I, O and 0, no character twice
    // in a row, unused by stored reservation events (deleted ones too) and by the buffer.
    // Empty after 60 clashes. `random(n)` gives 0..n-1 (the system's random source by default).
    QString genlocator(const std::function<int(int)>& random = {}) const;

    // Moves a set voucher and order number of the current row into oldvid / oldoid.
    void withdraw_codes();

    // The highest attrpos under the house's type + ident + position + pack
    // (unsaved rows included) plus 1.
    int next_attrpos(const framework::house_key& house, const QString& type, const QString& ident, int position,
                     const QString& pack) const;

    // The path that receives a package's events.
    struct path_info {
        QString org, firm, ident;
        int position = 0;
        xbase::date arrival;
        int nights = 0;
    };
    // A template's values (every field of the event table in record order) appended as an
    // event of the path: type "R", the path's house and identity, the day lowered to the
    // nights, its date from the arrival, no voucher or order numbers, unlocked. The new row is
    // left current.
    void insertevent(const std::vector<xbase::value>& row, const path_info& path);
    // Removes the path's events of that package (appended ones leave the buffer, stored ones
    // are marked deleted).
    void removepackage(const path_info& path, const QString& pack);
    // The packages a reservation is offered: those whose article's billed quantity sums above
    // 0, in code order, each with the number of its events already on the path.
    struct offered_package {
        QString pack, descript;
        int events = 0;
    };
    std::vector<offered_package> offered(const path_info& path) const;

private:
    // The weighed spans by attraction code and day (its day number).
    using day_spans = QHash<std::pair<QString, long long>, std::vector<load_span>>;
    day_spans spans_in(xbase::date d1, xbase::date d2, const QString& attract) const;
    db::session& s_;
    db::cursor& events_;
    db::cursor& attractions_;
};

// The drop of an event box: begin and end in minutes of their own dates (whole minutes),
// moved by `shift` minutes and snapped to `unit`. The result keeps at least a quarter hour
// and stays within the day (0 .. 1440), its length kept where it fits.
struct dropped_times {
    int begin = 0, end = 0;
};
dropped_times snap_drop(int begin, int end, int shift, int unit = 15);

// Leaves the cursor past its last row: no current event.
void past_last(db::cursor& c);

// The house's attractions an event may take (not disabled, no board slot), in code order:
// code and name, trimmed.
struct offered_attraction {
    QString code, name;
};
std::vector<offered_attraction> offered_attractions(db::session& s, const framework::house_key& house);
// The description of the house's attraction package `pack`, trimmed; nothing when the house
// has no such package.
std::optional<QString> package_description(db::session& s, const framework::house_key& house, const QString& pack);

// The voucher alphabet.
inline constexpr const char* locator_alphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZ";

// The stored package's day of the house furthest on among its events (type "P"), -1
// when it has none.
int last_package_day(db::session& s, const framework::house_key& house, const QString& pack);
// A package's description and most participants (s_attrpack); nullopt when it is not stored.
struct package_head {
    QString descript;
    long long maxnum = 0;
};
std::optional<package_head> package_of(db::session& s, const framework::house_key& house, const QString& pack);
// A package's colours (background, text); nullopt when it is not stored.
std::optional<std::pair<int, int>> package_colours(db::session& s, const framework::house_key& house, const QString& pack);
// The reservation's event (type "R") of path `position`, package `pack` and position
// `attrpos` is stored, and so are the reservation and its path.
bool reservation_event_stored(db::session& s, const framework::house_key& house, const QString& ident, int position,
                              const QString& pack, int attrpos);
// The reservation and path of the stored event whose key (order lkey of s_attrevent) is
// `key`, read from the event's row: nullopt when no event has that key, the event is not a
// reservation's (type "R"), or its reservation or path is not stored.
struct event_path {
    framework::house_key house;
    QString ident;
    int position = 0;
};
std::optional<event_path> reservation_event_path(db::session& s, const QString& key);
// The supplier of attraction `attract` of the house (empty when it is not stored).
QString supplier_of(db::session& s, const framework::house_key& house, const QString& attract);

}  // namespace engines::attractions

// activity_day: the activities of a house offered on one day of a reservation's stay, with
// their shared capacity. Every reservation's places on the day count: other reservations'
// as stored (read through the day index), this reservation's from the form's buffer. A
// capacity of 999 is unlimited; a day on which this reservation holds more places than are
// free is overbooked. Also the eight day buttons of the activities page and the booking of a
// count, which refuses more places than are free.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QString>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/value.h"

#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::reservation {

constexpr int activity_unlimited = 999;

struct activity_row {
    QString article, argr1, artd1, internal;
    int actmin = 0, actmax = 0;
    xbase::decimal pricea;
    int abooked = 0;   // places of other reservations
    int aavail = 0;    // free places (capacity less every reservation's places)
    int number = 0, packnum = 0;
    QString info;
    bool offered = true;  // false: "*INVALID ACTIVITY", an own row of an activity not offered on the day
    bool unlimited() const { return actmax == activity_unlimited; }
    int own_places() const { return number + packnum; }
};

struct activity_reservation {
    framework::house_key house;
    QString ident;
};

class activity_day {
public:
    explicit activity_day(db::session& s) : s_(s) {}

    // Fills the rows of `day`: `own` the form's s_reser_a, `agreements` its s_reser_pr (the
    // reservation's price agreements), `others` false while another part of the system drives
    // the form (no other reservation's places are read). Returns whether the day is overbooked.
    bool fill(const activity_reservation& r, const xbase::date& day, db::cursor& own, db::cursor* agreements, bool others = true);

    const std::vector<activity_row>& rows() const { return rows_; }
    activity_row& row(int i) { return rows_[size_t(i)]; }
    int find(const QString& article) const;
    const xbase::date& day() const { return day_; }
    bool overbooked() const;

    // The rows in `order`: "argr1" group and name, "own" this reservation's activities first,
    // "free" those with free places first (each part by group and name).
    void sort(const QString& order);

    enum class booking { written, removed, nothing, refused };
    // Books `number` places (and the note) of row i on the day in the form's buffer. More
    // places than are free (capacity less other reservations') are refused and the row keeps
    // its count; 0 removes the booking (a note alone is not stored).
    booking book(int i, int number, const QString& info, db::cursor& own, const activity_reservation& r, const QString& user,
                 const xbase::datetime& now);

    // The first overbooked day of the stay's first 14 days (arrival to arrival + min(nights,
    // 13)), empty when none.
    xbase::date first_overbooked(const activity_reservation& r, const xbase::date& arrival, int nights, db::cursor& own,
                                 db::cursor* agreements, bool others = true);

    // The eight day buttons for the chosen day `chosen` of a stay from `arrival` to `departure`.
    struct day_button {
        xbase::date day;
        bool visible = false, set = false;
        enum caption_kind { date, arrival_day, departure_day } caption = date;
    };
    struct day_window {
        int lead = 0;
        std::array<day_button, 8> buttons;
    };
    static day_window window(const xbase::date& arrival, const xbase::date& departure, const xbase::date& chosen);
    // The day the page starts on: arrival + 1 (arrival for a stay of 0 nights, or when `on_arrival`).
    static xbase::date start_day(const xbase::date& arrival, const xbase::date& departure, bool on_arrival);
    // A typed day moved into the stay.
    static xbase::date into_stay(const xbase::date& typed, const xbase::date& arrival, const xbase::date& departure);

private:
    db::session& s_;
    std::vector<activity_row> rows_;
    xbase::date day_;
    // The house's activity articles as read, in the grid's first order (group, name).
    std::vector<std::vector<xbase::value>> articles_;
    QString articles_house_;
    bool keep_articles_ = false;  // within a save's check: read once
    // The state of the articles' file when they were read (0: not known): a later fill of the
    // house keeps them while the file is as it was.
    unsigned long long articles_stamp_ = 0;
};

}  // namespace engines::reservation

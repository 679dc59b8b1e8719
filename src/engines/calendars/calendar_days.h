// calendar_days: what the day-column calendars of the room plan show for one window (a first
// day and up to 31 days) of a house: the weekday row with its marked days, the free beds of
// the house and of each room type, the guest list (a row per reservation, per guest holding
// allotment and per allotment held as a placeholder) with its open-bill marks, the guest list
// summed by category, and the colour rules of the cells. Every figure is the availability
// engine's (f_freebeds) over the caller's data session; a page only arranges the rows.
//
// The engine's guest list is written into a work cursor w_calendar that exists only while
// one list is read: the rows come back as values, so no two pages share a cursor.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "framework/framework_fwd.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

class f_freebeds;
namespace db { class order_guard; }

namespace engines::calendars {

// One row of a day-column page: its caption, its kind, its colours and a text per day.
struct calendar_row {
    static constexpr int days = 31;
    QString text, reg, ident, regcode, regcode_o, guestcode, st_conf, billed;
    QString org, firm, article;        // the house and article of a price row
    long long bgcolor = 0, fgcolor = 0;
    std::array<QString, days> day;
    std::array<long long, days> daybg{};  // a day's own background (0 = the row's rule)
};

class calendar_days {
public:
    static constexpr int days = calendar_row::days;
    static constexpr long long green_default = 0x80FF00;   // RGB(0,255,128)
    static constexpr long long yellow_default = 0x80FFFF;  // RGB(255,255,128)

    // `first` and `nights` (0 to 31) are the host's window, `guest_r` its allotment holder.
    // The calls move the session's s_firm to the house they count; it is put back on its
    // record once, when the object goes (a page's loop over the houses reads each house's
    // row once, not the caller's again after every house).
    calendar_days(db::session& s, nelv* n, const xbase::date& first, int nights, const QString& guest_r);
    ~calendar_days();
    calendar_days(const calendar_days&) = delete;
    calendar_days& operator=(const calendar_days&) = delete;

    // The rows' background colours (RGB integers): the host form's default of "green" (a
    // house's row) and of "yellow" (the type, article and price rows), the fixed ones where
    // it sets none; asked of the configuration once per calendar, for all its houses.
    long long green() const { return colour(green_, "green", green_default); }
    long long yellow() const { return colour(yellow_, "yellow", yellow_default); }

    xbase::date day(int k) const { return first_.add_days(k); }  // k = 0 .. 30
    bool shown(int k) const { return k >= 0 && k < nights_; }
    int nights() const { return nights_; }

    // Row 1: the weekday of each shown day, cut to three letters plus the letter of the
    // house's marked day where there is one; the marked day's text as each day's tip.
    calendar_row weekday_row(const framework::house_key& house, std::array<QString, days>* tips = nullptr);

    // The house's free beds per shown day (record 2 of the guest lists, the house row of the
    // free-bed page), as whole numbers; empty beyond the window.
    std::array<QString, days> house_free(const framework::house_key& house);

    // The house row and one row per room type with rooms in the house, in type order.
    std::vector<calendar_row> free_beds(const framework::house_key& here, const QString& descript);

    // The guest list: mode "B" counts bookings in persons, "C" everything in persons, any
    // other mode in beds. Open-bill marks ("O" in billed) on reservation rows with an open
    // bill line dated on or before the first day. Rows in ident order.
    std::vector<calendar_row> guest_list(const framework::house_key& here, const QString& mode);
    // The sort key of a guest-list row: order code, caption's beginning in capitals, reg, ident.
    static QString guest_order(const calendar_row& r);

    // The guest list in beds summed by reservation type, category abbreviation and
    // confirmation state, coloured by the house's plan colouring; in display order.
    std::vector<calendar_row> categories(const framework::house_key& house);

    // The year view of a house: per day of month (rows) and month (columns) the free beds
    // (right-aligned in 4) and the letters of every marked-day period covering the day
    // (also one that began the year before), the number alone, and the background (light
    // yellow on weekends); days a month does not have stay empty and white. `total` is the
    // engine's capacity figure.
    struct year_figures {
        std::array<std::array<QString, 12>, 31> text;
        std::array<std::array<long long, 12>, 31> number{};
        std::array<std::array<long long, 12>, 31> colour{};
        xbase::decimal total;
    };
    year_figures year(const framework::house_key& house, int year);

    // The block chart's days: from the first day for the window's days, at least 7, the
    // allotment units of the block (blank: every block but sub-blocks), the units its guests
    // booked and those booked as options, for room type `rtype` (blank: all types).
    struct block_day {
        xbase::date day;
        double avail = 0, book = 0, opt = 0;
    };
    std::vector<block_day> blocks(const framework::house_key& house, const QString& rtype, const QString& block);

    // A free figure of a room type as shown: v = free - 0.499 rounded half away from zero;
    // with `beds_per_room` above 0 "v / rooms" (rooms rounded towards minus infinity).
    static QString free_text(const xbase::decimal& free, int beds_per_room);

    // The houses a house-loop page fills, in order: one house unless the mode is "A" (or
    // "U" for a user who may switch houses); then the user's own house (or the installation's
    // default house) first, then the others of the organisation in key order, never "***".
    static QStringList houses(db::session& s, const framework::globals& state, const QString& mode, const framework::house_key& house);

    // The cell colours (RGB integers, red + 256 green + 65536 blue). `recno` is the row's
    // place (1 = weekday row, 2 = the fixed second row), `k` the day.
    static long long color(const calendar_row& r, int recno, int k);
    static long long colorf(const calendar_row& r, int recno, int k);
    static long long colorft(const calendar_row& r, int recno, int k);
    // The leading number of a cell text (0 when none; "12 / 3" is 12, "=5.00" is 5).
    static double numeric(const QString& text);

private:
    void request(f_freebeds& fb, const framework::house_key& house) const;
    bool position_house(const framework::house_key& house);
    // s_firm's order and record as the first call found them, put back when the object goes.
    void keep_house_row();

    db::session& s_;
    nelv* n_;
    xbase::date first_;
    int nights_;
    QString guest_r_;
    std::unique_ptr<db::order_guard> house_row_;
    long long colour(std::optional<long long>& kept, const char* field, long long fallback) const;
    mutable std::optional<long long> green_, yellow_;
};

}  // namespace engines::calendars

// stay_list: the one list of stay segments behind the arrivals, departures and in-house
// pages. It owns the fill cycle (change flags, the key of the current row, the re-seek that
// puts that row back on its grid line), the rows of both views (one per path, or one per
// room booking with the copies that adds), the orders, header sorting, type-ahead search and
// the view switch. A list kind adds only its selection of paths, its shown check-in state
// and the columns it fills.
//
// The list reads a fixed set of statements per fill, whatever the number of rows: the
// selected paths with their heads, their room bookings, the other paths of their
// reservations (connecting paths), the issued key cards and, in balance mode 1, the journal
// sums. It takes no locks and writes nothing.
//
// It knows no widgets: the page shows `rows()` in `order_rows()` order and tells the list
// which line its current row stands on (`record_line`).
#pragma once

#include "framework/house_key.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <QString>

#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/value.h"

namespace engines::desklists {

class note_columns;

inline constexpr long long white = 16777215;

// One row of the list cursor (template w_arrival plus the columns of the lists).
struct stay_row {
    long long pkey = 0;
    QString ident;
    int position = 0;
    QString text, reg, path;
    xbase::datetime arrival, departure;
    int nights = 0, number = 0;
    QString boardtype, pathinfo, st_hqbed, st_hqrtype;
    QString rooms;       // one line per room ("\r\n" after each) in the summary view
    QString checkio;     // as shown
    QString billed, jauto;
    long long bgcolor = white, fgcolor = 0;
    QString guarantee;
    long long housekeep = white;
    QString room;        // the room of a per-room row, else blank
    int keys = 0;
    QString ruser, token;
    long long auth = 0, bal = 0;
    QString note1, note2, match2;
    QString connecting;  // "X" or blank

    // The room column's text: the first line of `rooms`, "+" when there is a second one.
    QString room_cell() const;
    // The first room code (text before "(" on the first line), blank without rooms.
    QString first_room() const;
};

enum class list_kind { arrivals, departures, in_house };

// What the host window gives the list for one fill.
struct fill_input {
    framework::house_key house;
    xbase::date first;     // F, the first day
    xbase::date end;       // E = F + nights
    xbase::date today;     // the workstation's calendar date
    int now_hhmm = 0;      // the workstation's clock as hours * 100 + minutes
    bool checkin_per_room = false;  // g_checkinext "Y"
};

// What a fill reads of the house row.
struct house_times {
    int checkin_hhmm = 0, checkout_hhmm = 0;
    QString account_p, account_c;   // prepayment and open-credit accounts
};

class stay_list {
public:
    explicit stay_list(list_kind kind);
    virtual ~stay_list();

    list_kind kind() const { return kind_; }

    // --- change flags and settings (initial values of the list) ----------------------
    bool cfrom = true, cto = true, cyear = true;
    bool crefresh = false;
    bool firstcall = true;
    QString key = QStringLiteral("N");
    QString order = QStringLiteral("match1");
    QString type_st = QStringLiteral("A");
    QString style;             // blank: a row per path; else a row per room booking
    QString housekeep;         // the host's page holding the housekeeping board; blank: none
    QString ruser = QStringLiteral("ruser04");
    int bvaluea = 0;
    int lastrelativerow = 0;   // the grid line (1 = first visible) of the current row

    // The room colour of the housekeeping board for a room (RGB, 0 or white when none):
    // the one source of room colours, set by the page from the board. Unset: no colours.
    std::function<long long(const QString& room)> housekeeping_colour;
    // Called once per fill before the first colour is asked (the board refills its rows).
    std::function<void()> housekeeping_prepare;
    // A configuration error met reading the settings (an order the list does not have).
    std::function<void(const QString& what)> config_error;

    // --- the fill cycle ----------------------------------------------------------------
    // Rebuilds the rows when cfrom or cto is set; returns whether it did.
    bool fillgrid(db::session& s, const fill_input& in, nelv* config = nullptr);
    // The house's check-out time (hours * 100 + minutes) as the last fill read it.
    int house_checkout() const { return house_.checkout_hhmm; }
    // Statements read by the last fill (for benchmarks and tests).
    int statements() const { return statements_; }

    // --- rows, order and the current row ---------------------------------------------------
    const std::vector<stay_row>& rows() const { return rows_; }
    // Row indexes in the current order.
    const std::vector<int>& order_rows() const { return ordered_; }
    int current() const { return current_; }          // position in order_rows, -1 none
    const stay_row* current_row() const;
    int top_line() const { return top_; }              // position shown on the first line
    void set_top_line(int pos);
    void go(int pos);                                  // makes the position current
    // The grid records the line of the current row (the framework's Valid).
    void record_line() { lastrelativerow = current_ < 0 ? 0 : current_ - top_ + 1; }

    // The order menu's choice: the cursor in that order, its first row current. False
    // when the name is no order of the list (nothing changes).
    bool set_order(const QString& name);
    // Header click on a column: the column's order (created over the field alone when it
    // is new), its first row current. False when the column sorts by nothing.
    bool header_sort(const QString& column);
    // The header right-click on the room column: switches the view and refills keeping
    // the current row.
    void switch_view(db::session& s, const fill_input& in, nelv* config = nullptr);
    // The filter menu's choice: refills from the first row.
    void set_filter(db::session& s, const QString& code, const fill_input& in, nelv* config = nullptr);

    // Type-ahead search on the name, room and second-match-code columns: a key code as the
    // grid gives it. Returns true when the key was taken (no other effect).
    bool type_ahead(int keycode);
    const QString& search_text() const { return search_; }
    void clear_search() { search_.clear(); }

    // The orders the list knows by name (built-in and made by header clicks).
    bool has_order(const QString& name) const;
    // The key of a row in an order ("N" for an order without a kept key).
    QString row_key(const stay_row& r, const QString& order_name) const;

public:
    struct path_data;

protected:
    // The list's own part. The condition on the path `p` and its head `h` that selects
    // the list's paths of the house (its values appended to `params`); every statement of
    // the fill uses it, so the work grows with the rows of the period only.
    virtual QString path_condition(const fill_input& in, std::vector<xbase::value>& params) const = 0;
    // Run before the paths are read, in the fill's read transaction (its statements count).
    virtual int prefetch(db::session&, const fill_input&) { return 0; }
    // Whether a path the condition selected is listed (the list's own tests and filter).
    virtual bool keep(const path_data& p, const fill_input& in) const = 0;
    // The check-in state the row shows for a path.
    virtual QString shown_state(const path_data& p, const fill_input& in) const = 0;
    // Whether the list fills the additional columns (key cards, user field, balance ...).
    virtual bool fills_additional() const { return true; }
    // Connecting: another path of the reservation that ends where this one starts
    // (arrivals), or starts where it ends (departures).
    virtual bool connects(const path_data& p, const path_data& other) const;
    // The house row of the fill.
    const house_times& house() const { return house_; }
    // The status filter's test on a path's stored state and its reservation's billing.
    bool passes_filter(const path_data& p) const;

public:
    struct path_data {
        QString ident;
        int position = 0, count = 0;
        xbase::datetime arrival, departure;
        int nights = 0, number = 0;
        QString boardtype, pathinfo, st_hqbed, st_hqrtype, checkio;
        // the head
        QString match1, reg, billed, jauto, match2, guarantee, pinadi, ruser_value, regcode;
        int head_count = 0, cancelw = 0;
        long long bgcolor = white, fgcolor = 0;
        double authamount = 0, bvalue = 0, pinad = 0;
    };

    // Columns the header sorts by: the name, room and state columns by their orders,
    // every other column by the field it shows.
    static QString column_order(const QString& column);

private:
    struct booking {
        QString room, info, vip, checkio, rtype;
        bool rtype_known = false;
        QString beds;
    };
    struct fill_reads;
    struct row_texts;
    void read_settings(nelv& config);
    void build_rows(db::session& s, const fill_input& in, nelv* config);
    void read_house(db::session& s, const fill_input& in);
    void read_paths(db::session& s, const fill_input& in, fill_reads& f);
    void read_bookings(db::session& s, fill_reads& f);
    void read_other_paths(db::session& s, fill_reads& f);
    void read_additional(db::session& s, const fill_input& in, nelv* config, const fill_reads& f);
    void make_rows(const fill_input& in, nelv* config, const fill_reads& f);
    stay_row path_row(const path_data& p, const fill_input& in, const fill_reads& f, row_texts& t);
    void add_path_row(stay_row r, const path_data& p, const std::vector<booking>& books, row_texts& t);
    void add_room_rows(stay_row r, const path_data& p, const fill_input& in, const std::vector<booking>& books,
                       row_texts& t);
    void filladd(stay_row& r, bool firstroom, const path_data& p, nelv* config);
    void sort();
    int seek(const QString& k) const;   // position of the first key >= k
    QString text_of(const stay_row& r, const QString& field) const;

    list_kind kind_;
    std::vector<stay_row> rows_;
    std::vector<int> ordered_;
    std::vector<QString> keys_;          // the order's key per ordered position
    std::map<QString, QString> made_orders_;  // header orders: name -> field
    int current_ = -1, top_ = 0;
    long long next_pkey_ = 1;
    int statements_ = 0;
    house_times house_;
    // what the fill read, per reservation
    std::map<QString, std::map<QString, std::vector<int>>> cards_;  // ident -> room -> beds
    std::map<QString, double> journal_;
    bool settings_read_ = false;
    std::unique_ptr<note_columns> notes_;
    QString search_;
    bool search_moved_ = false;
};

// Arrivals: the paths arriving in the period (and the look-back of filters B and D).
class arrivals_list : public stay_list {
public:
    arrivals_list() : stay_list(list_kind::arrivals) {}

protected:
    QString path_condition(const fill_input& in, std::vector<xbase::value>& params) const override;
    bool keep(const path_data& p, const fill_input& in) const override;
    QString shown_state(const path_data& p, const fill_input& in) const override;
};

// Departures: the paths departing in the period (and the look-back of filters B and F);
// marks "2" (checked in) and "3" (checked in online) for stays that should have left. No
// housekeeping colours and no additional columns.
class departures_list : public stay_list {
public:
    departures_list() : stay_list(list_kind::departures) {}

protected:
    QString path_condition(const fill_input& in, std::vector<xbase::value>& params) const override;
    bool keep(const path_data& p, const fill_input& in) const override;
    QString shown_state(const path_data& p, const fill_input& in) const override;
    bool fills_additional() const override { return false; }
    bool connects(const path_data& p, const path_data& other) const override;
};

// In house: the paths with a stored night from the night before the first day up to the
// night before the end day; the path column shows the room type of the first room.
class in_house_list : public stay_list {
public:
    in_house_list();

protected:
    int prefetch(db::session& s, const fill_input& in) override;
    QString path_condition(const fill_input& in, std::vector<xbase::value>& params) const override;
    bool keep(const path_data& p, const fill_input& in) const override;
    QString shown_state(const path_data& p, const fill_input& in) const override;

private:
    std::set<std::pair<QString, int>> staying_;   // the paths with a night in the range
};

// The stored check-in state of the path (blank room) or of its booking of `room`, read past
// the form's buffers (trimmed; empty when the row is not stored).
QString stored_check_state(db::session& s, const framework::house_key& house, const QString& ident, int position,
                           const QString& room);

}  // namespace engines::desklists

// housekeeping_board: the figures of the housekeeping board for one house and one day, with
// no window. One fill reads the house's rooms, eight grouped statements over the whole house
// (next arrival, arrivals, departures, stays, last departure, last clean, last dirty, last
// check) and each room's newest problem report (its day per room grouped, then the reports
// of those days), then makes one row per room and non-room area in one pass;
// it never reads room by room. The status colour comes from the rules of the code list
// "housekstat", built into one expression and compiled once per board; the board page, the
// stay lists, the bed plan and the unattended program all take their colours from here.
//
// Marks (cleaned, checked, problem, solved and their undo) are entries of s_rstatus, written
// in one transaction that is stored whole or not at all.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "framework/framework_fwd.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::desklists {

// Where a room stands and how many beds it has, as the room master gives them.
struct room_place {
    QString building, floor, corridor;
    QString room;                 // 9 characters as stored
    int beds = 0;

    room_place& place() { return *this; }
    const room_place& place() const { return *this; }
};

// One row of the board (the work cursor w_rstat of the board page has these fields).
struct board_row : room_place {
    bool sel = false;
    int departs = 0, departsco = 0;
    QString departsstr;
    int stays = 0;
    int arrivals = 0, arrivalsci = 0;
    QString arrivalsstr;
    int fnights = 0;
    int lastclean = 0, lastcheck = 0, lastdepart = 0;
    QString cleaned = QStringLiteral(" ");   // "X", "D" or blank
    QString descript;
    bool problem = false, solved = false;
    QString checked = QStringLiteral(" ");
    QString probtype = QStringLiteral("  ");
    bool noroom = false;
    QString noroomdes;
    QString vip;                  // blank when no arriving booking carries one
};

// What a fill reads besides the tables: the house, the day, and the switches.
struct board_request {
    framework::house_key house;
    xbase::date day;              // the host's first day
    bool checkin_per_room = false;   // g_checkinext "Y": a room booking's own state counts
};

class housekeeping_board {
public:
    static constexpr long long white = 16777215;

    // `config` is the host form's configuration access; without it there are no rules
    // (every row white), the look-backs take their defaults and every button is allowed.
    housekeeping_board(db::session& s, nelv* config);
    ~housekeeping_board();
    housekeeping_board(const housekeeping_board&) = delete;
    housekeeping_board& operator=(const housekeeping_board&) = delete;

    // Rebuilds the rows for the request, in room order. Throws db::error when the store
    // cannot be read.
    void fill(const board_request& r);
    const std::vector<board_row>& rows() const { return rows_; }
    std::vector<board_row>& rows() { return rows_; }
    // The row of a room (trailing blanks do not count); nullptr when the board has none.
    const board_row* find(const QString& room) const;
    const board_request& request() const { return request_; }
    // Statements the last fill ran (rooms, the eight grouped ones, problems).
    int statements() const { return statements_; }

    // Look-backs and permissions as the last fill read them.
    int lookback() const { return lookback_; }
    int lookback_areas() const { return lookback_areas_; }
    bool enclean() const { return enclean_; }
    bool encheck() const { return encheck_; }
    bool enprob() const { return enprob_; }

    // The status colour expression (empty when "housekstat" has no rule); built once and kept
    // for the life of the board once it is not empty.
    QString status_expression();
    // The colour number (red + 256 green + 65536 blue) of a row; white when there is no rule,
    // the expression does not compile or the row cannot be evaluated.
    long long colour(const board_row& row);
    // The colour of a room of the last fill; white for a room the board does not show.
    long long colour_of(const QString& room);

    // Pictograms of the arrival and departure columns.
    static QString arrivals_picture(int arrivals, int checked_in);
    static QString departs_picture(int departs, int checked_out);
    // The room column: "101(2) VIP" or a non-room area's description.
    static QString room_caption(const board_row& row);

    // --- marking ---------------------------------------------------------------------
    enum class mark_code { clean = 1, check = 2, problem = 3, solved = 4 };
    // The problem dialog: given the text to start with (type + description), the answer,
    // or nullopt when cancelled.
    using problem_input = std::function<std::optional<QString>(const QString& initial)>;
    struct mark_request {
        mark_code code = mark_code::clean;
        xbase::date day;              // the host's first day
        xbase::date today;            // the computer's date
        bool undo = false;
        QStringList rooms;
        QString user;
        problem_input ask;            // for mark_code::problem without undo
    };
    // Writes the marks into s_rstatus in one transaction: every entry of every room is stored,
    // or, when the store refuses any of it (a lock, a write), none is and db::error is thrown.
    // Returns the number of entries added, changed or removed. The solved button with undo
    // reopens the room's newest problem when it was solved on the day of the mark.
    int mark(const mark_request& r);

private:
    void read_settings();
    struct colour_program;

    db::session& s_;
    nelv* config_;
    board_request request_;
    std::vector<board_row> rows_;
    QHash<QString, int> by_room_;     // trimmed room code -> row
    int statements_ = 0;
    int lookback_ = 7, lookback_areas_ = 1;
    bool enclean_ = true, encheck_ = true, enprob_ = true;
    QString dynstatcol_;
    std::unique_ptr<colour_program> colour_;
};

}  // namespace engines::desklists

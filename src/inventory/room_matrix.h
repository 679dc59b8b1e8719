// The room occupancy matrix of a house: one row per room, and for each day of a period of
// at most 31 days a cell saying whether a booking, an allotment, a closing period or the
// room's own validity takes the room that day. The house availability server counts free
// rooms per type and bed count from it; `write` puts it into the work cursor
// w_roombedres (template w_roombed) for the windows that show it.
//
// The matrix stays at room level: a room booking takes the whole room's cell on each of
// its nights, whatever beds it books. It reads the stored tables of the session (s_closed,
// s_room, s_reser_d, s_reser_hq, s_reser_p), takes no lock and writes nothing shared.
#pragma once

#include <array>
#include <map>
#include <utility>
#include <vector>

#include <QString>

#include "platform/xbase/date.h"

class nelv;
namespace db { class cursor; class session; }

namespace inventory {

class room_matrix {
public:
    static constexpr int max_days = 31;
    // Cell colours (R + 256 G + 65536 B).
    static constexpr long long white = 16777215, red = 255, navy = 8388608, grey = 8421504;
    static constexpr long long green = 65280, yellow = 65535;

    struct cell {
        QString day;                // booking or holder text
        QString ident;              // reservation of the booking that owns the cell
        int position = 0;
        QString status;             // "1X" when booked
        int sex = 4;                // 4 none, 1 male, 2 female, 3 mixed
        long long bgcolor = white;
        long long fgcolor = 0;
    };
    struct row {
        QString room, building, floor, corridor, rtype, supply, sanitary, descript, des_rtype, des_supply;
        int bed = 0, sparebed = 0;
        long long bgcolorr = 0;
        QString free = QStringLiteral(" ");
        bool bare = false;          // a booked room without a valid room row
        std::array<cell, max_days> days;
    };

    // `nelv1` gives the descriptions of room types and supplies (blank without it).
    explicit room_matrix(db::session& s, nelv* nelv1 = nullptr);

    // The reservation type whose allotment cells are definitive.
    QString defquota = QStringLiteral("33");

    // Builds the matrix of `days` (0..31) days from `arrival` for the house; the previous
    // matrix is gone. "Today" and the hour of the allotment release come from the clock.
    void build(const QString& org, const QString& firm, const xbase::date& arrival, int days);

    int days() const { return days_; }
    const xbase::date& arrival() const { return arrival_; }
    // Rows in ascending room order (bare rows included).
    const std::vector<row>& rows() const { return rows_; }

    // Fills `w` (a work cursor with the fields of w_roombed) with the matrix, replacing
    // what it held.
    void write(db::cursor& w) const;

    // The gender of a room night after a booking of gender `sex` ("1".."6") joined it.
    static int merge_sex(int before, int sex);

private:
    row& room_row(const QString& room);

    db::session& s_;
    nelv* nelv1_;
    xbase::date arrival_;
    int days_ = 0;
    std::vector<row> rows_;
    std::map<QString, size_t> by_room_;
};

}  // namespace inventory

// host_grid: what a page host (page_host.h) asks of the grid on each of its pages. The host flags
// the grids when its period, house or a view changes and fills the active one; a grid that
// is not active keeps its flags and refills on its next activation.
#pragma once

#include <QString>

namespace engines::desklists {
class housekeeping_board;
}

namespace desk_api {

class host_grid {
public:
    virtual ~host_grid() = default;

    bool cfrom = true;      // the first day changed, or a full refresh is asked
    bool cto = true;        // the last day changed, or a full refresh is asked
    bool cyear = true;      // the year of the first day changed
    bool crefresh = false;  // refresh only: keep the current row
    bool firstcall = true;  // no fill has completed yet
    QString key = QStringLiteral("N");
    QString order;

    // Rebuilds for the host's period and house; nothing when neither cfrom nor cto is set.
    virtual void fillgrid() = 0;
    // Output of the page: "N" default printer, "Y" printer dialog, "V" preview, "E" export
    // dialog, "A" export at once.
    virtual void report(const QString& mode) = 0;
    virtual QString class_name() const = 0;

    // The stay lists' order and filter menus of the host's cmdorder and cmdtype: the menus'
    // list kind ("A" arrivals and in house, "D" departures); empty for a grid without them.
    virtual QString list_menu_kind() const { return {}; }
    virtual QString list_filter() const { return {}; }
    virtual void choose_list_order(const QString& order) { (void)order; }
    virtual void choose_list_filter(const QString& filter) { (void)filter; }
    // The room type the host's room-type bar chose for a grid that shows one type ("1" .. "9",
    // "A" .. "F"; blank = all); false for a grid that takes none (the bed plans filter).
    virtual bool set_room_type(const QString& type) { (void)type; return false; }
    // The housekeeping board this grid shows (its figures and status colours of the host's
    // first day after a fill); nullptr for every grid but the board.
    virtual engines::desklists::housekeeping_board* housekeeping() { return nullptr; }
};

}  // namespace desk_api

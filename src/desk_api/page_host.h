// page_host: a window of pages whose grids other form libraries make, by the grid class a
// page names in its label row (the room plan's hosts, plan::a_calendar; the stay lists and
// the housekeeping board are grids of theirs). What such a grid sees of its host is here, so
// a library that makes grids needs no link to the library of the host.
#pragma once

#include <functional>
#include <map>

#include <QString>

#include "desk_api/reser_menu.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "platform/xbase/date.h"

class QWidget;

namespace desk_api {

class host_grid;

class page_host : public nelvform {
public:
    using nelvform::nelvform;

    // The period shown: its first and last day and the nights between.
    virtual xbase::date first_day() const = 0;
    virtual int nights() const = 0;
    virtual xbase::date last_day() const = 0;
    // A new first day, as its box takes it (empty = today): every grid flagged, the active
    // one filled.
    virtual void set_first_day(const xbase::date& d) = 0;
    // The period shown from now on, every grid flagged for it; nothing is filled (the
    // caller fills its own grid). A page that is only of use on another period moves the
    // window there while the user has chosen none (see period_chosen).
    virtual void show_period(const xbase::date& first, int nights) = 0;
    // The allotment holder of the period (a guest number; empty: none).
    virtual QString guest_r() const = 0;
    // The report variant chosen in the tool bar, without trailing blanks.
    virtual QString report_variant() const = 0;
    // The seat plan chosen in the host's seat-plan picker (i_seatplan, shown while the
    // meeting-room plan is the active page); empty for a host without one.
    virtual QString seatplan() const { return {}; }
    // The frame of the pages; null before the window is built.
    virtual nelvpageframe* frame() const = 0;
    // Every page grid flagged for a full rebuild, the active one filled.
    virtual void refreshdata() = 0;
    // The window is active again: the automatic refresh when the house asks for it.
    virtual void reactivated() = 0;

    // This window as the caller of the reservation menus, the menu at `where`: it may be
    // closed while no changes wait, and refreshes itself when it is activated again.
    reser_menu::caller reser_caller(const QPoint& where);

    bool activated = false;    // the window has been activated once
    QString recordstoupdate;   // waiting changes: the window may not close
    bool period_chosen = false; // a first day or nights were set since the window opened

    // Grid classes of other libraries: made from the class name a page names, placed on the
    // page (their parent) with the form builder by the host.
    using grid_maker = std::function<host_grid*(page_host& host, QWidget* page)>;
    static void add_grid_class(const QString& class_name, grid_maker make);
    static const std::map<QString, grid_maker>& grid_classes();
};

}  // namespace desk_api

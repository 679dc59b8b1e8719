// reser_menu: what a click or a right-click on a booking does in the plans and lists. A
// click runs the user's default action (g_reseredit), a right-click shows the reservation
// menu: open the read-only summary, the reservation form, or the form on one page; extend
// the stay by one to five nights; change the path's check-in state; change the default
// action; ask the room plan for a split or merge of the path. The reservation is reached
// through the form pool (reser_pool) and the form's operations; entries whose form is not
// there (not registered) are shown disabled.
//
// Open codes: 20 summary, 19 reservation form, 2..8 the form on that page, 11 the billing
// page on the open bill, 110 split and 120 merge requested (the caller carries them out),
// 0 nothing.
#pragma once

#include <functional>
#include <optional>

#include <QPoint>
#include <QString>

#include "framework/forms/forms_fwd.h"
#include "framework/framework_fwd.h"

class QWidget;
namespace xbase {
class date;
}

namespace desk_api {

class reser_menu {
public:
    // The calling plan or list.
    struct caller {
        nelvform* form = nullptr;      // its house (corg, cfirm) and session
        bool closable = true;          // false while it edits: its buffers are left alone
        std::function<void()> activate;  // the form refreshes itself
        bool* activated = nullptr;     // where it has one: false skips its next refresh
        QPoint where;                  // the menu's place (global)
        // The check-in state is set by the reservation form's own check-in (its save and
        // derived records) also with check-in per path.
        bool checkin_by_form = false;
        // The Gantt plan's check-in sub-menu: expected, checked in and checked out only (no
        // web check-in entry; checked out offered from checked in or out).
        bool plain_checkin = false;
    };

    static int popup020(const caller& c, const QString& ident, int position, bool activate, const QString& room,
                        std::optional<QString> checkin, bool extend, bool split, bool merge);
    static void popup020_0(const QString& action, const caller& c, const QString& ident, int position, bool activate,
                           const QString& room);
    static void popup020_1(int code, const caller& c, const QString& ident, int position, bool activate,
                           const QString& room);
    static void popup021(const caller& c, const QString& ident, int position);
    static void popup021_1(int nights, const caller& c, const QString& ident, int position);
    // The check-in state menu: the chosen state, or `state` when nothing was chosen; with
    // `batch` the batch check-out entry ("X") too.
    static QString popup017(nelv& n, const QString& state, bool batch, const QPoint& where);

    // Sets the path's check-in state as the menu does: through a hidden reservation form
    // with check-in per room (g_checkinext "Y"), else by a locked write of head and path in
    // one transaction. False when nothing was written (the user was told why).
    static bool set_checkin(const caller& c, const QString& ident, int position, const QString& room,
                            const QString& state);

    // A check-in ("1") of a stay that arrives after the hotel day, and a check-out ("8") of a
    // stay that departs after it, are asked about first (the lists' and the reservation
    // form's alike): true when it may go ahead, as any other state.
    static bool checkin_in_time(nelv& n, const QString& state, const xbase::date& arrival, const xbase::date& departure,
                                QWidget* parent);

    // The default action's open code ("N" 20, "Y" 19, "B" 11, "2".."8"); 0 for "E" and others.
    static int default_code(const QString& action);
};

}  // namespace desk_api

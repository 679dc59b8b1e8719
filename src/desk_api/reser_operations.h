// What the form pool, the shortcut menus and the other form libraries drive on a reservation
// form without knowing the library that builds it. The reservation form implements it; the
// shell reaches the form only through the form registry ("s_reser") and this interface, and
// tests plug in a stand-in form.
//
// Record numbers are those of the head table (`s_reser`), positions those of its paths
// (`s_reser_d.count`, 0 = the reservation as a whole). Every operation works the same on a
// form that is shown and on one that was never shown.
#pragma once

#include <functional>

#include <optional>
#include <vector>

#include <QString>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "platform/xbase/date.h"

namespace desk_api {

// What became of a room move (the room plan records only saved ones in its undo history).
struct move_outcome {
    enum class result {
        saved,        // the reservation was saved with the booking in the new room
        refused,      // nothing was started: no right, another user's, locked, checked in, no edit
        reverted,     // taken back: a room not bookable for the path, or the persons would change
        save_failed,  // the save did not go through; the form stays in edit mode
    };
    result kind = result::refused;
    // The text row of the message shown ("msgbox26", "msgbox25", "msgbox28", "msgbox281",
    // "msgbox282"), or the failed save's message; empty when nothing needs saying.
    QString reason;
    // The save was refused because a bed number of the booking is held by another one.
    bool bed_taken = false;
    bool saved() const { return kind == result::saved; }
};

// One move of a path's booking of `oldroom` to `newroom` (see s_reser_room::move_room).
struct move_request {
    int record = 0;       // record number of the reservation head
    int position = 0;     // the path
    QString oldroom, newroom;
    // A bed number as two right-aligned digits (" 3"), a text of value 0 for the room as a
    // whole, or "999" to keep the booking's bed numbers.
    QString bedkey = QStringLiteral("999");
    // The room type used in the new room: "*" its own type or a code; none keeps it.
    std::optional<QString> setnewrt;
    // The move tool's override: a locked booking and a checked-in path (check-in per path)
    // are moved, the lock and the state going with the booking in the move's own save.
    bool move_locked = false;
    bool move_checked_in = false;
    // The move fills the target regardless of other bookings: the caller's user saw what it
    // books over and chose it. With false the save meets the room-booking rule's capacity
    // test as any booking does (a target another desk filled meanwhile refuses the move).
    bool over_others = true;
};

// What a plan types into the stay page of a new reservation: the holder (none keeps the
// form's default guest), the arrival and the departure.
struct stay_entry {
    std::optional<QString> holder;
    xbase::date arrival, departure;
};

// The reservation form's pages that other forms show, named by their class as configuration
// knows it: show_page<reser_pages::billing>().
namespace reser_pages {
struct stay {
    static constexpr const char* page_class = "s_reser2";
};
struct rooms {
    static constexpr const char* page_class = "s_reser7";
};
struct billing {
    static constexpr const char* page_class = "s_reser11";
};
}  // namespace reser_pages

class reser_operations {
public:
    virtual ~reser_operations() = default;

    virtual nelvform* reser_form() = 0;
    virtual nelvpageframe* reser_pages() = 0;      // Nelvpageframe1
    virtual bool reser_editmode() const = 0;       // Nelvbtns1.editmode

    // Moves the head table to record `record`; an invalid number is ignored without message.
    virtual void recno(int record) = 0;
    // The record number of the reservation `ident` (padded to its field here), 0 when there is none.
    virtual int ident(const QString& ident) = 0;
    // Chooses the path at `position` of the current head, its first path when missing.
    virtual void path(int position) = 0;
    // 0 normal mode, 1 single-page mode; nothing when already in that mode.
    virtual void setmode(int mode) = 0;
    virtual int mode() const = 0;
    // Nelvbtns1.cmdFirm.user(orgfirm): switches the form to the house org + firm (6
    // characters); nothing for the house it already shows.
    virtual void switch_house(const QString& orgfirm) = 0;

    // Sets the check-in state of the path (empty room) or of its booking of `room` and saves;
    // a failing save leaves the form in edit mode.
    virtual void checkin(int record, int position, const QString& room, const QString& state) = 0;
    // A run of check-ins on a form worked on hidden (the batch check-out): from `on` to off a
    // check-in that is saved leaves its refresh of the controls (their values and edit
    // states) to the run's end, which refreshes them once; one that is not saved, or whose
    // edit does not begin, refreshes at once. A form that shows meanwhile settles at once.
    virtual void hold_controls(bool on) { (void)on; }
    // Splits the path: it keeps its nights minus `nights`, a copy starting at its new
    // departure gets `nights`; saved.
    virtual void split(int record, int position, int nights) = 0;
    // Joins the path to the path at `other`, which ends on its arrival day: the path goes,
    // the other one gains `nights`; saved.
    virtual void merge(int record, int position, int other, int nights) = 0;
    // Shows the billing page on the reservation's first open bill.
    virtual void jumpopenbill() = 0;
    // Activates the page of class `page_class` (made on its first showing); false when the
    // form has no such page.
    virtual bool show_page(const QString& page_class)
    {
        (void)page_class;
        return false;
    }
    // The page of class P (a page class, or one of reser_pages).
    template <class P>
    bool show_page()
    {
        return show_page(QString::fromLatin1(P::page_class));
    }
    // Extends the current path's stay by `nights` in the form's edit, as the clerk types them
    // on the stay page (its checks and questions included); false when the form does not edit
    // or the nights were not taken.
    virtual bool extend_stay(int nights)
    {
        (void)nights;
        return false;
    }
    // In the form's edit: the stay page shown and refreshed, and when its package field holds
    // a package, that field's validation run again as after the clerk's choice (the package
    // applied to the reservation); the billing page shown again. False when the form does
    // not edit or has no stay page.
    virtual bool reapply_package() { return false; }
    // Types `entry` into the stay page of the reservation being edited, box by box as the
    // clerk types them (each box's checks and follow-ups with it); false when the form does
    // not edit or has no stay page.
    virtual bool enter_stay(const stay_entry& entry)
    {
        (void)entry;
        return false;
    }
    // The room grid of the rooms page moves to `room` of the current path; true when found.
    // A form without that grid finds nothing.
    virtual bool jump_to_room(const QString& room)
    {
        (void)room;
        return false;
    }
    // Positions the form on the request's reservation and path, activates the rooms page
    // and moves the booking there, saving the reservation or taking the move back. A form
    // without that page moves nothing.
    virtual move_outcome move_room(const move_request& request)
    {
        (void)request;
        return {};
    }

    // The room recalculation of the batch re-save, in the form's edit: the rooms page shown,
    // every path from the current (first) one rewritten from its room bookings, the counters
    // and, where the house takes its guests from the rooms, the guests with them; then the
    // billing page shown again. `progress` gets "  first path", each room written and
    // "  new path" before each further path. False when the form does not edit or has no
    // rooms page (nothing changed).
    virtual bool recalculate_rooms(const std::function<void(const QString& line)>& progress)
    {
        (void)progress;
        return false;
    }

    // --- what the guest-ledger cut-off drives ----------------------------------------------
    // Marks a drive by code: no capacity test and no interactive check of the form's save.
    virtual void set_noroomcheck(bool on) { (void)on; }
    // Puts the head's `user` and `cdate` back to their stored values and keeps them through
    // the next save, so that a save of code does not make it the reservation's last change.
    virtual void recoverrecordinfo() {}
    // The bill numbers of the reservation's open bills (jstate " "), in number order.
    virtual std::vector<int> open_bills() { return {}; }
    // The billing page's current bill becomes bill `jnumber` of the reservation; false when
    // there is none.
    virtual bool jumpbill(int jnumber)
    {
        (void)jnumber;
        return false;
    }
    // The billing page's head and line grids and its state-dependent controls brought up to
    // the current bill, the payments left as they are.
    virtual void refresh_bill() {}
    // The billing page's guest-ledger split of the current bill up to `cutoff` with the
    // guest-ledger article `article`: "OK", "NO" (nothing to split) or "ER" (refused).
    virtual QString ledger_split(const xbase::date& cutoff, const QString& article)
    {
        (void)cutoff;
        (void)article;
        return QStringLiteral("ER");
    }
};

// The reservation operations of `form`, nullptr when it is not a reservation form.
inline reser_operations* reser_ops(nelvform* form)
{
    return dynamic_cast<reser_operations*>(form);
}

}  // namespace desk_api

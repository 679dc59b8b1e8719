// guest_history: what the guest form's pages 3, 4 and 8 know of a guest beyond its own
// record, as rules without widgets: the stay-history grid's texts, the list of the guest's
// active reservations and inquiries in every house of its guest file, the opening of a
// reservation by its identity, the reference links (remove all, remove one, move one), and
// the payment card number as it is stored.
//
// Everything is read through index tags of the cursors of the form's session (the
// reservation tags guest_g, guest_r, guest_i, the inquiry tag guest, the history and link
// tags lkey), one key range per house and role, never a scan of a whole table.
#pragma once

#include <optional>
#include <vector>

#include <QDate>
#include <QString>

#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/decimal.h"

namespace guests {

// --- stay history -------------------------------------------------------------------------

// Supervisor of stay history and reference links: level "20" or higher (compared as text)
// and the installation's "editguesth" "Y".
bool history_supervisor();

// The booking value as the grid shows it outside supervisor mode: rounded to whole units
// (a half rounds up), grouped in thousands by `separator`, at most ten digits, blank when zero.
QString booking_value_text(const xbase::decimal& value, const QString& separator);

// Column 9 outside supervisor mode for the history row `st` stands on: with a number the
// description of regcode in "regcode", else in "catcode"; without a number (a marketing
// action) the guest's trimmed guest code, "-" and the first line of infoh.
QString history_type_text(nelv& n, const db::cursor& st, const QString& guestcode);

// Whether the user may open a reservation of house org+firm: a user who may not switch
// houses opens only those of the own house (or of the installation's default house for a
// user without one).
bool may_open_house(const QString& org, const QString& firm);

// Opens the reservation `ident` of house org+firm in a reservation form of the program's
// list and makes path `position` current (0: the first). `hidden_pool` takes a hidden idle
// form placed in cascade (the history page), otherwise a visible idle one (the active grid).
// A reservation that is not there any more opens nothing; a borrowed hidden form goes back
// into hiding. True when a form shows it.
bool open_reservation(const QString& org, const QString& firm, const QString& ident, int position, bool hidden_pool);

// --- active reservations ------------------------------------------------------------------

struct active_row {
    QDate regdate;         // arrival of the reservation, date of the inquiry
    QString staytype;      // the guest's roles "Y" per position (r, g, i); blank for an inquiry
    QString reg, regcode, regcode_d;
    QString org, firm, descript;
    QString ident;         // blank for an inquiry
};

// The reservations and inquiries of every house whose guest-file house is org+firm in
// which guest takes part, newest first (a reservation once, with all the guest's roles).
// Empty for a guest without number and for one whose user10 is "*nohistory". The session
// gets the cursors s_reser, s_inquiry and s_firm it lacks; their orders are kept.
std::vector<active_row> active_reservations(db::session& s, nelv& n, const QString& org, const QString& firm,
                                            const QString& guest, const QString& user10);

// --- reference links ----------------------------------------------------------------------

struct link_row {
    QString suborg, subfirm, subdesc, subguest, subname3;
    int substays = 0;
    QDate sublaststay;
};

// The links of org+firm+guest (exactly that guest), ordered by source house and number,
// with the source house's description (blank when the house is not in the house table).
std::vector<link_row> guest_links(db::session& s, const QString& org, const QString& firm, const QString& guest);

// Removes every link of the current guest of `guest` and every history row of that guest
// whose house is a linked source house; stays become 0 and the last stay empty. Buffered
// in the cursors s_guest_a and s_guest_st, saved or reverted with the guest.
void remove_all_links(db::session& s, db::cursor& guest);

// Removes the current guest's link to suborg+subfirm+subguest; its history rows stay.
bool remove_link(db::session& s, const db::cursor& guest, const QString& suborg, const QString& subfirm,
                 const QString& subguest);

// Moves that link to the guest number `target` (right-aligned) of the same guest file,
// when it is not blank, differs from the current guest and names an existing guest.
bool move_link(db::session& s, const db::cursor& guest, const QString& suborg, const QString& subfirm,
               const QString& subguest, const QString& target);

}  // namespace guests

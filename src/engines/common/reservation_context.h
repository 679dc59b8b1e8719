// reservation_context: what a host form hands the reservation engine. It names the data
// session with the cursors the form has open (under their own aliases, in the orders the
// engine expects), the form's configuration access, the name the form goes by in rule
// lookups, whether it has a record button bar and its edit state, its point of sale and
// whether it runs unattended.
//
// The engine keeps the "current row" semantics of the forms: the current s_reser row is the
// head, the current s_reser_p row the path a per-path method works on, the current s_firm
// row the house, the current s_jhead row the invoice head. The context does not copy rows;
// it only names the cursors.
//
// Cursors and their orders, as the engine expects them (open_tables() opens those missing):
//   s_reser, s_reser_p, s_reser_d, s_reser_hq, s_room, s_firm, s_article   lkey
//   s_guest, s_guest1 (the guest file a second time)                        lkey
//   s_guest_st, s_jhead, s_journal                                          ident
//   s_ptype (the article table in its payment-type order)                   ptype
//   s_reser_bo, s_dates, s_reser_pr, s_pricelist, s_attrevent               lkey
//   s_attract                                                               board
//   s_incl (the article table in its package order)                         st_incl
//
// The program's state (the installation, user and runtime variables) comes with the
// context: the host passes the one it runs under (a form the program's own;
// an importer the state its caller handed it; a test its own), and the engines over the
// context read it through state(). What they read of it; the programs' start-up sets it, a
// host outside it sets it before the first call:
//   inst.g_rtex        15 room types in place of 8 (f_hq, f_roomres, f_freebeds, f_quota)
//   inst.g_rtexweb     the extra types offered to the web too (f_quota)
//   inst.g_roundd      decimals of a line's amount (f_hq invoices)
//   inst.g_roundp      decimals of a prepayment (f_hq::pinad)
//   inst.g_currency    the house currency (f_hq invoices, prices, package split)
//   inst.g_checkinext  check-in states kept per room booking (f_hq::checkin)
//   inst.g_languageorg the house language (f_hq texts of a guest not in the guest file)
//   inst.g_guestpr     the guest-price mode (f_hq price lookup)
//   inst.g_invposoff   no path position on invoice lines (f_hq automatic invoice)
//   inst.g_roomjourna  nights per room booking's guests (f_hq automatic invoice)
//   inst.g_boardtypea, inst.g_boardtypen  board rows of the automatic invoice (f_hq)
//   user.g_user        the user stamped on the rows written (f_hq, f_roomres)
//   run.g_exe          the program named in the error log (derivation_error)
//   inst.g_warning     whether warnings show at all (reser_save's blocks warning, reser_validation)
//   inst.g_language    a letter's language where its guest has none (reser_save)
//   user.g_number      the user's limit of guests on a path (reser_validation)
//   run.g_orgc, g_firmc  the guest file of the blocks warning (reser_save)
// Configuration expressions (rules, call texts) may read any global by its name besides.
#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "framework/framework_fwd.h"
#include "framework/globals.h"
#include "platform/db/db_fwd.h"

namespace engines::common {

class reservation_context {
public:
    // `state` outlives the context (a form passes the program's own).
    reservation_context(db::session& s, nelv* nelv1, QString form_name, const framework::globals& state);
    reservation_context(db::session& s, nelv* nelv1, QString form_name, framework::globals&& state) = delete;

    db::session& session() const { return s_; }
    nelv* config() const { return nelv1_; }
    // The installation, user and runtime variables the host runs under.
    const framework::globals& state() const { return state_; }

    // The form's name as rule lookups and host tests see it ("s_reser", "s_cash" ...). The
    // reservation form passes "s_reser_p" or "s_reserp" + type for its path checks.
    const QString& form_name() const { return form_name_; }
    void set_form_name(const QString& name);
    bool form_is(const char* name) const;  // case-insensitive, trailing blanks aside

    // The record button bar. Without one (outside cash interface, takeover, booking import)
    // the guarded methods always run.
    void set_button_bar(std::function<bool()> edit_mode) { edit_mode_ = std::move(edit_mode); }
    // True when guarded methods may derive: no button bar, or the bar is in edit mode.
    bool may_derive() const { return !edit_mode_ || edit_mode_(); }

    // The form's point of sale (3 characters); nullopt on forms without one.
    std::optional<QString> formpos;
    // The unattended program: a derivation that fails is logged and skipped.
    bool unattended = false;

    // The cursor open under `alias` (db::errc::not_found when it is not open), or nullptr.
    db::cursor& at(const QString& alias) const;
    db::cursor* find(const QString& alias) const;
    db::cursor& s_reser() const;
    db::cursor& s_reser_p() const;
    db::cursor& s_reser_d() const;
    db::cursor& s_reser_hq() const;
    db::cursor& s_firm() const;

    // Opens the tables above that the session does not have open yet, in their orders.
    void open_tables();


private:
    db::session& s_;
    nelv* nelv1_;
    const framework::globals& state_;
    QString form_name_;
    QString form_trimmed_;  // form_name_ without its blanks, as form_is compares it
    std::function<bool()> edit_mode_;
};

}  // namespace engines::common

// reser_validation: the reservation form's checks at its save (the bar's checkall hook).
// Errors are findings of the check table under field and rule names, passed to
// nelv::check with the name the rules are kept under ("s_reser", "s_reser_p",
// "s_reserp" + type, "s_reser" + type), never by renaming the form; the bar shows them and
// stays in edit mode. Warnings (code list "warning", text "msgbox89") are gathered into one
// text (warnings()), handed to the host's warning hook, which the form shows in one
// self-closing window; they never stop the save. On the way the check completes the guarantee
// defaults and brings the head's dates, nights and deposits up to date.
#pragma once

#include <array>

#include <functional>

#include <QString>

#include "platform/xbase/date.h"

namespace engines::reservation {

class reser_save;

class reser_validation {
public:
    // What the form gives beyond its tables; empty hooks leave their test out.
    struct host {
        // A new reservation is being added (default: the save's adding()).
        std::function<bool()> adding;
        // The room page's grid for the current path (page built and `overbook` empty):
        // overbooked, a room of another allotment, a gender conflict.
        struct room_findings {
            bool overbooked = false, other_allotment = false, gender = false;
        };
        std::function<room_findings()> room_page;
        // The activity page: true when an activity is overbooked on one of the days
        // (arrival, the following days up to the departure, at most 14).
        std::function<bool(const xbase::date& arrival, int days)> activity_page;
        // Told the gathered warnings once the checks found any and the installation shows
        // warnings (g_warning not 0); the form shows them at the left edge.
        std::function<void(const QString&)> warning;
    };

    // Works on the tables, engine and form state (noroomcheck, voidactive, transact) of
    // the form's save.
    explicit reser_validation(reser_save& save, host h = {});

    // The whole check. `head_fields`: also the default checks of every head field under
    // "s_reser" (the button bar runs those itself before its hook, so attach passes false).
    void checkall(bool head_fields = true);

    // The hooks the checks were made with; the form's wiring fills those left empty.
    host& hooks() { return host_; }

    // The warning text of the last checkall (lines joined by CR LF), shown or not.
    const QString& warnings() const { return warnings_; }

private:
    bool guarantee_defaults();  // true: the guarantee asks for the customer's card
    void same_match_warning();
    void review_warning();
    void guests(bool card_required);
    void paths();
    void conference_rooms();
    void strict();
    // `typed`: the deposits' due dates as they stood before the derivation of step 10.
    void deposit_warnings(const std::array<xbase::date, 3>& typed);
    void overbooking();
    void add_warning(const QString& text);
    QString warning_text(const QString& code);

    reser_save& save_;
    host host_;
    QString warnings_;
};

}  // namespace engines::reservation

// inquiry_save: what an inquiry's save writes besides the inquiry row, without a widget. An
// inquiry (s_inquiry) is kept under a guest-file house; its number comes from the counter of
// field "reg" under the counter row's lock; a new inquiry, and one whose guest or category
// changed, replaces its queued letter rows (f_spool::newinquiry into the session's buffered
// s_spool); every save keeps its one history row in the guest file (s_guest_st, ident "IQ"
// + number). The caller's save writes s_inquiry, s_spool and s_guest_st in one transaction,
// so a refused save leaves neither letters nor history; the mirror hears of the history row
// after the commit.
//
// The status follows the guest file: a guest with a reservation in any house whose
// guest-file house is the inquiry's makes an edited inquiry "7"; a "7" without one falls
// back to "0" with the follow-up date of rule `catreview`. Rule `catstat2` "N" switches the
// look-up off. While the status is open the memo gets the user's stamp of the day at its
// top, once per user and day.
//
// It works on the caller's cursors by alias: s_inquiry (current row: the inquiry), s_spool
// and s_guest_st (opened buffered here when missing), s_guest (opened here).
#pragma once

#include "framework/house_key.h"

#include <QChar>
#include <QString>

#include "framework/globals.h"
#include "framework/nelv.h"
#include "framework/outcome.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::correspondence {

class inquiry_save {
public:
    // `config`: the inquiry form's configuration access (form s_inquiry): its rules
    // catstat2, catreview, guest1, guest2, reg and the code lists catcode and letter.
    inquiry_save(db::session& s, nelv& config, const framework::globals& state);

    // --- the memo stamp --------------------------------------------------------------
    // The user's code without trailing blanks, a blank, the day as the session writes dates
    // and ": ".
    static QString stamp(const QString& user, const QString& day_text);
    // The memo after stamping: unchanged when it begins with the stamp; in add mode a memo
    // of at most 25 characters (blanks around it not counted) gives way to the stamp and an
    // empty line; otherwise the stamp and an empty line go in front of it.
    static QString stamped(const QString& memo, const QString& stamp, bool adding);

    // --- the status ------------------------------------------------------------------
    // Whether `guest` is customer, reservation guest or invoice recipient of a reservation
    // of any house whose guest-file house is `house`. A house whose reservations cannot be
    // read gives the store's failure (and a line in the run log) unless another house shows
    // one: not knowing is no "none".
    struct reservation_check {
        bool found = false;
        framework::outcome failure;
        explicit operator bool() const { return found; }
    };
    reservation_check has_reservation(const framework::house_key& house, const QString& guest);
    // The inquiry `reg` of the house is stored (what the session's buffers hold aside).
    bool stored(const framework::house_key& house, const QString& reg);
    enum class face { none, smile, unhappy };
    // The status refresh of the current inquiry: in edit or add mode it sets "7" (or takes
    // a "7" back to "0" and the default follow-up date) and stamps the memo; it gives the
    // picture to show.
    face refresh_status(bool editing, bool adding);

    // --- the save --------------------------------------------------------------------
    // The checks of rules guest1 and guest2 for the current inquiry's guest (findings in the
    // configuration object); true when they passed.
    bool check_guest();
    // A new inquiry's number: the counter of field "reg" raised under its lock; the value
    // before the raise, right-aligned in 10 characters; empty when none could be drawn.
    QString draw_number();
    // The rows a save adds to the buffers: the letter rows (when `letters`), the justclosed
    // flag (when the list is in follow-up order and the status is closed) and the history
    // row, and the memo's stamp while the status is open (in front of what was typed). The
    // current inquiry row must carry its number.
    void children(bool letters, bool followup_order);
    // The queued letter rows of the current inquiry removed (its delete).
    int remove_letters();
    // The history row of the inquiry `reg` of the house as stored, sent to the installed mirror
    // ("I", "U" or "D"); nothing without a mirror or a row. False when the mirror could not
    // be reached.
    bool send_to_mirror(const framework::house_key& house, const QString& reg, QChar mode);
    // The closing of an inquiries form: every inquiry flagged justclosed loses the flag,
    // unless another desk holds it. Gives the rows cleared, and the store's first error when
    // it refused a row (the others are cleared all the same).
    struct justclosed_cleared {
        int cleared = 0;
        framework::outcome failure;
    };
    static justclosed_cleared clear_justclosed(db::session& s);

    // The history key of an inquiry: "IQ", the number in its field's width, blanks to the
    // history ident's width.
    static QString history_ident(db::session& s, const QString& reg);
    // Year and month of the history row ("   0" and "00" without a date).
    static QString stay_year(const xbase::date& d);
    static QString stay_month(const xbase::date& d);
    // The history row's memo: staff, " / ", status, " / ", plan (each trimmed), an empty
    // line, the memo.
    static QString history_text(const QString& staff, const QString& catstat, const QString& catplan, const QString& memo);

private:
    db::cursor& inquiry();
    db::cursor& buffered(const char* alias, const char* order);
    bool guest_row(const framework::house_key& house, const QString& guest);
    void history_row();
    void stamp_memo(db::cursor& q, bool adding);

    db::session& s_;
    const framework::globals& state_;
    nelv& config_;
};

}  // namespace engines::correspondence

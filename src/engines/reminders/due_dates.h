// due_dates: the due-date lists' work without a window. The one fill of the single- and
// the multi-house list, the open amounts of prepayment and credit rows, the closing of
// settled rows while the list fills, and the writes a list makes to one stored due row.
//
// The fill walks s_dates in its `termdate` order (open rows only, the empty date first) while
// the due time is not after now and stops at the first row due later, so its cost follows the
// open rows due, not the table; closed rows are never read. A row is listed when its house keeps due
// dates (term_st "Y"), the user's house list and reach allow the house, automatic mode
// finds it under automatic control, the user's filter holds, and its type's rule lets it:
// open prepayments and credit above the threshold, waiting-list rows only while the house
// has room for the first path.
//
// The user's filter (the control text of code list "user" for the user, the security level
// or the blank code) is compiled once per fill and run with the evaluator's limits, macros
// and TYPE() off, over read-only fields of the due row (bare or s_dates.<field>), its
// reservation (s_reser.<field>) and house (s_firm.<field>) and the globals of the context's
// state. A filter that does not compile or fails on a row leaves the row out; each fill
// writes one run-log line for it.
//
// A balance the cash program cannot give (no library, failed query) is unknown: the row is
// listed with the amount shown as unknown and is never closed on it.
//
// Every write to a due row locks the reservation head first (when the row has a reservation),
// then the due row, writes that one field at once, and unlocks in reverse; a refused lock or
// a failed commit writes nothing, and the caller gets the stored value back to show. A refused
// lock is told as "msgbox02" (try again), a store that refused the write as its error.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "framework/framework_fwd.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/outcome.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

namespace engines::reminders {

class due_dates {
public:
    // One listed due date: the columns of the lists' work cursor (w_dates), then what the
    // engine knows of it beyond them.
    struct row {
        QString org, firm, ident, text, datetype, datetyped;
        xbase::datetime termdate;
        bool closed = false, autoctrl = false;
        xbase::date remindd;
        QString remindl, terminfo;
        xbase::decimal openamount;
        QString openac;
        xbase::datetime newdate;
        bool amount_unknown = false;    // the cash program gave no balance
        // the reservation's fields as the fill read them (found: the row has a reservation;
        // match2, arrival and guest_i with due_dates::read_heads)
        struct head_fields {
            bool found = false;
            QString match1, match2, reg, guest_i;
            xbase::datetime arrival;
        } head;
        // the stored row's record number when it was read (rows are found again by key)
        long long recno = 0;
    };

    // Who fills and how: the signed-on user's reach, the form's mode and threshold, now.
    struct context {
        bool automode = false;
        xbase::decimal euroround;
        QString user, seclevel, limitfirm;
        framework::house_key user_house;   // the user's own house (blank: none)
        framework::house_key house;        // the default house
        bool r_firm = false;        // the user may not switch houses
        bool cash_link = false;     // the installation names a cash program folder
        xbase::datetime now;
        xbase::date today;
        // The globals the user's filter reads by name (g_...); none without a state.
        const framework::globals* state = nullptr;
        // From the state the caller runs under (the signed-on user, the default house; the
        // filter's globals, so `state` outlives the fill) and the clock.
        static context signed_on(const framework::globals& state, bool automode, const xbase::decimal& euroround);
    };

    struct fill_result {
        std::vector<row> rows;
        long long read = 0;          // stored rows read
        int closed = 0;              // settled rows closed while filling
        int close_refused = 0;       // ... that could not be closed (locked elsewhere)
        int filter_failures = 0;     // rows the user's filter failed on
        bool filter_broken = false;  // the filter does not compile
        int waiting_untested = 0;    // waiting-list rows listed without the free-bed test
    };

    // The reservation's amounts a prepayment or credit row is computed from.
    struct amounts {
        xbase::decimal pinad, pinad1, pinad2, pinad3, creditopen;
        QString pinadc, pinad1c, pinad2c, pinad3c, creditc;
    };
    // An open amount, unknown when the received amount could not be had.
    struct open_amount {
        std::optional<xbase::decimal> value;
        QString currency;
    };
    using exchange_fn = std::function<xbase::decimal(const xbase::decimal&, const QString&, const QString&)>;
    // The open part of prepayment `kind` (1..3) when `received` (in `received_c`) was paid.
    static xbase::decimal open_prepayment(int kind, const amounts& a, const xbase::decimal& received,
                                          const QString& received_c, const exchange_fn& exchange);

    // `config`: the form's configuration access (type names, code list "user", exchange).
    // The engine opens its own aliases (dd_*) in `s`; the free-bed test reads s_firm, s_room,
    // s_closed and s_reser_d of `s`, which it opens when the session has not.
    due_dates(db::session& s, nelv& config);
    ~due_dates();
    due_dates(const due_dates&) = delete;
    due_dates& operator=(const due_dates&) = delete;

    // Without a free-bed test (the multi-house list on a house of another installation
    // whose room tables are not at hand): waiting-list rows are listed untested.
    bool waiting_test = true;
    // Balances from the cash program where the house asks for them; the multi-house list
    // never asks.
    bool ask_cash_program = true;
    // Each listed row's head fields (row::head: match codes, number, arrival, guest) read
    // with it, for the multi-house list.
    bool read_heads = false;

    // The rows due now. `house`, when given, restricts the walk to that house.
    fill_result fill(const context& c, const std::optional<framework::house_key>& house = std::nullopt);

    // --- writes to one stored row --------------------------------------------------------
    enum class outcome {
        written,
        refused,       // a lock was refused: nothing written
        missing,       // the stored row is no longer there
        not_allowed,   // the field may not be changed on this row
        store_failed,  // the store refused the write or its commit: nothing written
    };
    // What a write did, and what the form tells of it: "msgbox02" for a refused lock,
    // "msgbox03" for a row gone, the store's error; nothing for a write done or not allowed.
    struct write_result {
        outcome what = outcome::refused;
        framework::outcome failure;
        bool operator==(outcome o) const { return what == o; }
    };
    // The closed box: only manual rows ("95"). The row's `closed` becomes the stored value.
    write_result set_closed(row& r, bool closed);
    // The automatic-control box and the info text, on rows of every type.
    write_result set_autoctrl(row& r, bool on);
    write_result set_terminfo(row& r, const QString& text);
    // A recorded reminder: the date, the level made from the stored one (read under the
    // locks), the user and the change time.
    write_result set_reminded(row& r, const xbase::date& day, const std::function<QString(const QString&)>& level,
                         const QString& user, const xbase::datetime& now);
    // A reminder written from a reminder dialog: on the due row the date, the level made from
    // the stored one (read under the locks) and the new due time; on the reservation the
    // date field of the row's type (reservation_field) the new day. Both rows under the
    // reservation's lock and then the row's, in one transaction: a refused lock or a failed
    // commit writes neither. The row's termdate becomes the new due time.
    write_result remind(row& r, const xbase::date& day, const xbase::datetime& newdate,
                   const std::function<QString(const QString&)>& level, const QString& user, const xbase::datetime& now);
    // The s_reser field a reminder of due-date type `datetype` moves ("05" st_confd, "10"
    // pinad1d, "15" pinad2d, "17" pinad3d, "20" creditdue, "25" expire), empty for the others.
    static QString reservation_field(const QString& datetype);
    // Closes a settled row found by key (the fill's automatic close).
    write_result close(const row& r);

    // The due row's fields in the order of the tag `lkey` (house, reservation, type, due
    // time), for seek_fields and key_of.
    static std::vector<xbase::value> lkey_of(const row& r);

private:
    struct state;
    class walk;
    db::cursor& writer();
    write_result write(row& r, const std::function<bool(db::cursor&)>& change);
    // Writes the due date `r` under its row's lock and, when it belongs to a reservation, the
    // head's: `change` gets the row refreshed and the head (null without one) and says how it
    // went. A lock another desk holds is "refused"; a store error puts the row back (and the
    // head, where `head_too`), goes to the run log as `what` and is answered.
    write_result locked_write(const row& r, const char* what, bool head_too,
                              const std::function<write_result(db::cursor& w, db::cursor* head)>& change);
    db::session& s_;
    nelv& config_;
    std::unique_ptr<state> d_;
};

}  // namespace engines::reminders

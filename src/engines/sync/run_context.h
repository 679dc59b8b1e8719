// run_context: what a channel download, the booking import and an upload need of the
// synchronisation run that calls them. The run (the cycle behind the synchronisation form)
// implements it; the downloads, the import and the uploads see the run only through it, so
// each can be driven by a recording run in its tests.
#pragma once

#include <memory>
#include <set>

#include <QString>

#include "engines/sync/sync_fwd.h"
#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/decimal.h"

namespace net {
class http_client;
}  // namespace net

namespace engines::sync {

class hw_socket;

class run_context {
public:
    virtual ~run_context() = default;

    // --- the run
    virtual db::session& session() = 0;   // the form's data session (locks retried 6 s)
    virtual QString root() const = 0;     // the installation's folder
    virtual bool autorun() const = 0;     // unattended: no message box, errors to the run log
    // The form's configuration access (nelv1): code lists in_status, is_reser, in_gnorf,
    // hungary ... under the current connection's house and the form name switch_config_form set.
    virtual nelv& config() = 0;
    // How long a channel may keep an answer back (RasTimeout), in milliseconds.
    virtual int read_timeout_ms() const { return 60000; }

    // --- the current connection
    // The work cursor w_internet on the current connection (a copy of the enabled s_internet
    // rows as they stood when the pass began) ...
    virtual db::cursor& connection() = 0;
    // ... and s_internet standing on that connection's own stored record, whose in_count every
    // saved booking advances.
    virtual db::cursor& stored_connection() = 0;
    // House of the current connection (org + firm, 6 characters) and its channel type name:
    // "nelv", "ntak", "howo", "hoe" or "hw".
    virtual QString house() const = 0;
    virtual QString server_type() const = 0;

    // --- reporting (run errors, booking errors, warnings, status lines)
    // One run error: the in_error text of `number` (else of `default_number`) with #1..#3
    // filled in, shown in the error display and, unattended, appended to the run log.
    virtual void error(int number, int default_number, const QString& p1 = {}, const QString& p2 = {},
                       const QString& p3 = {}) = 0;
    // One warning: a ready text, or an in_error number whose text gets #1..#3.
    virtual void warning(const QString& text_or_number, const QString& p1 = {}, const QString& p2 = {},
                         const QString& p3 = {}) = 0;
    virtual void status(const QString& line) = 0;
    // A warning about the current connection ("id: text"), said once a run: the login that
    // travels in the clear is said at the connection's first download, not again at each
    // download of its block that an allotment upload repeats.
    void connection_warning(const QString& text);
    // A status line placed: 1 appended to the last line as it stands (" ok."), 2 in place of
    // the last line (a count that grows), otherwise a new line.
    virtual void status_line(const QString& text, int placement)
    {
        (void)placement;
        status(text);
    }
    // add_reser_error: a problem of the booking noted in the reservation s_reser stands on
    // (buffered): the in_error text of `number` (above 0, when the list has one) with #1..#3
    // filled in and two line ends, appended to its memo; nothing shown or logged. With
    // `allocation_not_possible` the current connection's house goes into map_no_float and the
    // reservation takes the connection's alternative type (altregcode).
    virtual void add_reser_error(int number, bool allocation_not_possible, const QString& p1 = {},
                                 const QString& p2 = {}, const QString& p3 = {}) = 0;
    // The status line that takes the place of the last one (a count that grows).
    virtual void replace_status(const QString& line) { status_line(line, 2); }
    // The notification command of code list in_msg `code` (the user messages of unattended
    // runs: "PF" a web payment's reservation not found, "PL" held, "LO" a cancellation's
    // held); nothing where the list has none.
    virtual void user_message(const QString& code) { (void)code; }

    // --- the run's house sets, keyed by org + firm
    virtual void hold_uploads(const QString& org_firm) = 0;  // map_no_upload: a booking waits for payment
    virtual void hold_floats(const QString& org_firm) = 0;   // map_no_float: a booking not allocated

    // --- hand-over to the booking import
    // The booking record the download fills, emptied by the download before each booking ...
    virtual booking_record& booking() = 0;
    // ... and the import's entry (create_main) for it: what the import returns (below 0: the
    // run ends after the error was reported).
    virtual int import_booking() = 0;
    // The same with a run error the download found in the booking (a room it does not know):
    // the booking is still imported, the error and its parameter noted on the reservation.
    virtual int import_booking(int booking_error, const QString& error_param) = 0;
    // While that import runs: the error it carries (0: none) and its parameter.
    virtual int booking_error() const { return 0; }
    virtual QString booking_error_param() const { return {}; }

    // --- the form's buffered tables
    // A table the form keeps open by its alias (the twenty the booking's save stores:
    // s_guest, s_reser, s_reser_d, s_reser_bo, s_reser_p, s_dates, s_auto, s_internet,
    // s_quota, s_quota_d, s_jhead, s_journal, s_inquiry, c_number, s_reser_hq, s_reser_pr,
    // s_guest_st, s_reser_a, s_reser_cr, s_spool (the letter queue); and the others it opens, s_rstatus, s_cc ...).
    virtual db::cursor& table(const QString& alias) = 0;
    enum class save_result { stored, room_taken, failed };
    // updaterows: the buffered changes of the twenty tables in one transaction, in that
    // order; false after a failure, which is reported and leaves every buffer reverted.
    bool update_rows() { return save_rows(false) == save_result::stored; }
    // The same save. With `room_taken_kept` a refusal by the room rule (a bed of the rooms
    // the booking was allocated already taken on a night) is neither reported nor reverted:
    // room_taken, every buffer as it was, for the caller to store the booking without rooms.
    virtual save_result save_rows(bool room_taken_kept) = 0;
    // The form name configuration lookups use ("s_reser" while a booking is handled,
    // "s_guest" while a guest is made ...); returns the name it replaces.
    virtual QString switch_config_form(const QString& name) = 0;

    // --- hand-over members between the import and the run
    struct hand_over {
        QString recno;             // reservation to bill after the import (empty: none)
        xbase::decimal pamount;    // web payment or refund: amount,
        QString pcurrency;         // currency
        bool paid = false;         // and paid flag
        bool modifylock = false;   // an existing reservation to modify was locked
        QString modifyregcode;     // type of modified bookings; non-empty: modifications are recognised
        QString hwroomtypes;       // the Hostelworld room types of the connection (its set-up builds them)
        bool shop_disabled = false;  // a web-shop order found its reservation locked: later ones wait
    };
    virtual hand_over& hand_over_members() = 0;
    // The booking `regnr` stored: in_count of stored_connection() becomes regnr + 1 in the
    // booking's buffers, never below the number stored (an answer out of order); the save
    // (update_rows) holds to the same rule for a number written directly.
    virtual void advance_count(const xbase::decimal& regnr);

    // --- the HTTP client of the run: its connections are kept within a pass
    virtual net::http_client& http() = 0;
    // The socket member: empty until init_socket adds it; the run disconnects it at the end.
    virtual std::unique_ptr<hw_socket>& socket() = 0;

protected:
    // A new run: each connection's warnings are said again.
    void forget_connection_warnings() { connection_warnings_.clear(); }

private:
    std::set<std::pair<QString, QString>> connection_warnings_;   // connection id, text
};

}  // namespace engines::sync

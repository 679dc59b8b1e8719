// booking_import: one downloaded booking (the run's booking record) turned into the records of
// the current connection's house through the desk's engines: the guest of the guest file, the
// reservation head with its one path, the flags of its type and the records the reservation
// engine derives (board and day rows, history, term dates). Everything stays in the run's
// buffered tables until create_main stores the booking with the connection's next booking
// number in the run's one save (update_rows); the guest numbers drawn on the way (and the
// reservation number drawn with the new guest's) are held under their counter row's lock
// and stored by that save, or alone where the booking ends without it, so a booking that
// fails to store leaves a gap in the numbers and is fetched again.
//
// The booking kind (the connection's is_reser) decides the handler: "N" and "G" make a guest
// only, "C" cancels (create_void), "K" stores a catalogue request as an inquiry
// (create_catalogue), any other kind books a reservation ("1" web-shop payments are handed to
// their own handler, a hook below).
//
// Text from the channel is data: it is stored in fields, compared and looked up, never
// evaluated, and never part of SQL (the lookups pass it as a parameter or a key).
#pragma once

#include "framework/house_key.h"

#include <functional>
#include <memory>
#include <optional>

#include <QString>

#include "engines/reservation/reservation_fwd.h"
#include "engines/sync/sync_fwd.h"
#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "engines/sync/run_errors.h"

namespace engines::common {
class reservation_context;
}

namespace engines::sync {

// The numbers of the booking errors the import notes or reports: the run's named errors
// (run_errors.h), and the numbers the import writes out itself; the texts are the
// installation's, in code list in_error under these codes.
namespace import_error {
constexpr int bad_data = in_error::bad_data;    // a booking without a running number (regnr)
constexpr int bad_update = in_error::bad_update;  // the booking's save failed
constexpr int more_than_one_board_type = in_error::more_than_one_board_type;
constexpr int more_than_one_path = in_error::more_than_one_path;
constexpr int no_unique_guest_code = in_error::no_unique_guest_code;
constexpr int bad_person_split = in_error::bad_person_split;
constexpr int beds_and_rooms = in_error::beds_and_rooms;
constexpr int more_guest_than_beds = in_error::more_guest_than_beds;
constexpr int bad_person_count = in_error::bad_person_count;
constexpr int mapping_guest_roomtype = in_error::mapping_guest_roomtype;
constexpr int cancel_not_found = 154;       // #1 booking number
constexpr int cancel_locked = 155;          // #1 reservation number
constexpr int no_allocation = 158;
constexpr int modify_locked = 183;          // #1 reservation number
constexpr int order_not_found = 184;        // #1 connection, #2 booking number
constexpr int order_locked = 185;           // #1 connection, #2 reservation number
}  // namespace import_error

// What the import needs of the desk's windows, which the synchronisation form's library
// installs at its registration (hq_engines_sync has no widgets): the bill of a stored reservation
// through the hidden reservation form, and the blacklist's alert of an interactive run.
struct form_billing {
    std::function<void(const framework::house_key& house, const QString& ident, bool package)> bill;
    std::function<void(const framework::house_key& house, const QString& ident, QChar flag, const QString& desk)> issue;
    std::function<void(const framework::house_key& house, const QString& ident)> prepay;
    std::function<void(const QString& text)> blacklist_alert;
    static form_billing& installed();
};

class booking_import {
public:
    explicit booking_import(run_context& run);
    ~booking_import();
    booking_import(const booking_import&) = delete;
    booking_import& operator=(const booking_import&) = delete;

    // The booking held in the run's record: handled (true, also when a handler refused it
    // with a message) or the run must stop (false: nothing of it stored, in_count as it was).
    // `err`/`err_txt`: a problem the download found that makes the automatic allocation
    // impossible (noted on the reservation as an allocation error).
    bool create_main(int err = 0, const QString& err_txt = {});

    // Interactive runs: the text of the blacklist hits of a booking's key (the desk's alert
    // window); without one the hits go to the run log.
    std::function<void(const QString& text)> blacklist_alert;
    // The handler of a kind built elsewhere ("1" web-shop payment: 0, -1, -2, -3 =
    // reservation locked); without one the booking is reported and passed.
    std::function<int()> create_extrapayments;
    // The hidden reservation form (form_billing::installed() unless set): the save that builds
    // the stored reservation's bill (`package`: the package applied again and the remainder
    // moved into the first payment), and the issue of its open bill on `desk` without
    // questions (flag "Y" only when the prepayments cover it, "A" always). Without them
    // nothing is billed.
    std::function<void(const framework::house_key& house, const QString& ident, bool package)> bill_through_form;
    std::function<void(const framework::house_key& house, const QString& ident, QChar flag, const QString& desk)>
        issue_through_form;
    // The save of a web-shop order's reservation that takes its prepayments into the open
    // bill (the billing page's second payment refreshed in the form's edit).
    std::function<void(const framework::house_key& house, const QString& ident)> prepay_through_form;

    // --- the steps, for the handlers of the other kinds and the tests
    // The match code of a last and a first name.
    static QString match_code(const QString& lastname, const QString& firstname);
    // A new reservation (or the refresh of one being modified) from the booking.
    void create_reser(const QString& match);
    // The flags of the head's reservation type into the head.
    void regcodeuser();
    // The derived records of the head and all its paths.
    void reserfinal();
    // The one path of the reservation; path_result: 0 no allotment change, 1 one path, 2 more.
    bool create_path(const QString& boardtype, int path_result, bool journal);
    // The 20-character allocation template of a room type for the current path.
    QString select_template(const QString& rtype);
    // A new guest from the booking; it stays current in s_guest.
    void create_guest(const QString& match);
    QString create_guest_i(const QString& name, const QString& street, const QString& zip, const QString& city);
    QString create_guest_g(const QString& firstname, const QString& lastname, const QString& email);
    // The system's nation code of a channel's one (list nationmap, or "nation-" + channel type).
    QString mapnation(const QString& code, const QString& type = {});
    // A catalogue request (kind "K"): an inquiry of the connection's house with its guest and
    // its category's letter queued; false when it could not get its number (not taken).
    bool create_catalogue(const QString& match);
    // The booking's allotment lines into the connection's allotment: 0 no count changed, 1
    // one stay (its need per room type for the path), 2 more than one stay (noted).
    int update_quota();
    // The activity and meeting-room lines, and a new booking's default price lines.
    void update_activities();
    void update_croom();
    void pricelist();
    // A cancellation: true when the reservation was found and locked (and cancelled).
    bool create_void(const QString& match);

    // The first bill of the new reservation: true when it was written in line import.
    bool create_journal();
    // The central-reservation price agreements of a modified booking.
    void create_journal_modify();
    // The hand-over payment (pamount, pcurrency, paid) as accounting transaction `atransact`
    // on `autopos`, else the workstation's safe desk; a payment that is not stored is a
    // warning of the run.
    void create_payment(const QString& atransact, const QString& jmatch, const QString& control, bool paid_only,
                        const QString& autopos = {});
    void create_payment_warning();
    // The web payments the reservations of the connection's house are still owed (a run
    // that stopped between a booking's save and its payment): each booked once. The number
    // booked.
    int pending_payments();
    // A web-shop order or extra payment for a stored reservation: 0 done, -1 nothing
    // configured, -2 reservation not found, -3 reservation locked (also every later order of
    // this import once one was).
    int shop_order();
    // The reservation's empty user fields (ruser01..ruser07) from the connection's, under the
    // reservation's lock (nothing when another desk holds it); buffered for the caller's save.
    void update_ruser();
    // The automatic-billing flag and desk of the booking kind, both empty when it is off or
    // cannot run now (desk unknown, closed or held, the journal row held).
    void auto_bill_config(QString& flag, QString& desk);
    // Issues the open bill of the reservation `ident`: true only when it was booked.
    bool auto_bill_exec(const QString& ident, const QString& flag, const QString& desk);
    // The check-in state of the "checkiowci" default on path `position`, saved at once.
    void auto_checkin(const QString& ident, int position);

    // The prompt of `field` in the user's language under the configuration name the run has
    // now (while a booking is handled "s_reser", the reservation form's), the field's own
    // name when it has none: the names of the changes a modification lists.
    QString readlabel(const QString& field);

    // What the last booking did (for the run's counts and the tests).
    struct outcome {
        bool reservation = false;   // a reservation was made or changed
        bool cancelled = false;
        QString ident;              // of the reservation
        QString guest;              // the guest used or made
    };
    const outcome& last() const { return last_; }

    struct impl;

private:
    std::unique_ptr<impl> d_;
    outcome last_;
};

// The run's import entry: a booking import for this one booking (the run keeps a
// booking_import of its own where the blacklist's last key should carry over).
bool create_main(run_context& run, int err = 0, const QString& err_txt = {});

}  // namespace engines::sync

// desk_booking: the one step by which every event of a cash desk (sale, bill issue, void,
// count, movement, shift event, closing) draws its numbers and is written. What it does, in
// this order:
//
//   1. counter rows a desk has never had are made and written at once, outside any
//      transaction (the desk row open in shift 01 of today, the Z row at 90000000);
//   2. the locks, always in one order: the head, the reservation, the desk rows by desk
//      code, the Z row, the journal row (each retried for the session's lock time);
//      a movement between two desks books both desks in one step, their rows locked in
//      desk-code order whichever of them gives;
//   3. in one write transaction: every counter row read afresh and raised in the buffer
//      (receipt number, own number, Z number, posting number), the shift record selected or
//      made, the caller's head and lines written through `write`;
//   4. the signature, after the locks and numbers, just before the commit; a signature whose
//      booking then failed is handed back to the signer for the device's export;
//   5. the caller's tables, the shift record and the counter rows saved and committed; the
//      locks this step took released.
//
// A refused or failed booking leaves every buffer as it stood before the step and uses no
// number; a program killed anywhere in it leaves all of it or none, as the transaction does.
#pragma once

#include "framework/house_key.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include <QDateTime>
#include <QString>

#include "framework/framework_fwd.h"
#include "framework/globals.h"
#include "framework/outcome.h"
#include "platform/db/db_fwd.h"
#include "platform/db/error.h"

namespace engines::money {

// What a desk event asks the fiscal signature device to sign.
struct desk_signing {
    QString desk;
    QString process_type;  // "SonstigerVorgang", "Kassenbeleg-V1", ...
    QString process_data;
};

// The signature device as the booking sees it (the device client implements it).
class desk_signer {
public:
    virtual ~desk_signer() = default;
    struct result {
        bool ok = false;
        QString signature;  // the signature record, empty when the desk signs nothing
        QString failure;    // the device's text when !ok
    };
    virtual result sign(const desk_signing& what) = 0;
    // A signature made for a booking that was then not stored: kept for the export.
    virtual void unbooked(const desk_signing& what, const QString& signature, const QString& why) = 0;
};

// A signer made of two functions (a test's, or a device client's bound members).
class function_signer : public desk_signer {
public:
    std::function<result(const desk_signing&)> on_sign;
    std::function<void(const desk_signing&, const QString&, const QString&)> on_unbooked;
    result sign(const desk_signing& what) override
    {
        return on_sign ? on_sign(what) : result{true, {}, {}};
    }
    void unbooked(const desk_signing& what, const QString& signature, const QString& why) override
    {
        if (on_unbooked)
            on_unbooked(what, signature, why);
    }
};

// The numbers a booking drew, handed to the caller's `write`.
struct desk_numbers {
    QString desk;
    long long receipt = 0;   // jinvno: the running number, or 50000000 + the own number
    QString jdayno;          // the desk's shift
    QString journal;         // journal code (blank without journal row)
    long long journalno = 0;
    long long posting = 0;   // journalpno (0 without journal row)
    long long z_row = 0;     // the Z row after the draw (90000000 + Z); 0 when none was drawn
    long long shift_record = 0;  // record number of the shift record in s_eod; 0 when none
    long long shift_z = 0;       // its Z number
    bool reopened = false;       // the (first) desk was closed and this booking opened it
    QDateTime at;            // booking time
    // desk + journal code + posting number: the identity of a desk event's head.
    QString ident() const;
    // The second desk of a booking on two desks (a movement's receiving desk): its receipt
    // and shift, and its posting number, the one after the first desk's. Empty desk: none.
    struct other_desk {
        QString desk;
        long long receipt = 0;
        QString jdayno;
        long long posting = 0;
        QString ident(const QString& journal) const;
    } second;
};

// The head of a desk event as the counts, the shift's events, the stock sale and the
// closing open it: appended on the house `org` + `firm` with the event's identity and receipt
// numbers, booked on the day of the booking time, in the house currency `currency` (also its
// ecurrency), by `user`, written at the booking time.
void append_desk_head(db::cursor& h, const desk_numbers& nb, const framework::house_key& house, const QString& transact,
                      const QString& currency, const QString& user);
// Appends a line of the current head `h` with the fields every desk event's line takes from
// its head (house, identity, numbers, state, desk, booking day, user and time), and `more`.
void append_line_of_head(db::cursor& j, const db::cursor& h, std::initializer_list<const char*> more = {});

struct desk_event {
    QString desk;
    QString transact;
    // The head's receipt comes from the own-number counter (the house uses own numbering).
    bool own_number = false;
    // The receipt from one of the desk row's further counters 3 to 6 (nnumber3..nnumber6,
    // named by an accounting type); 0: the running or the own number as above.
    int receipt_counter = 0;
    // What a closed desk does: refuse ("msgbox29"); re-open it by the shift advance on the
    // way (`reopen`, which a signed event of a German house never does: it refuses); open it
    // by the shift advance as the shift form's opening does (`open_shift`, which fails when
    // another workstation opened the desk meanwhile); or book on it as it is.
    enum class closed_desk { refuse, reopen, open_shift, as_is } on_closed = closed_desk::refuse;
    // Without the journal row: refused when `needs_journal`, else booked with blank posting.
    bool needs_journal = true;
    bool draw_z = false;        // the end of a shift draws the next Z number
    // False for an event that writes no head of its own (the day closing of a desk, which
    // marks the desk closed and gives the Z number to the shift's last head): no receipt and
    // no posting number is drawn, and the journal row is neither required nor locked.
    bool draws_numbers = true;
    bool shift_record = false;  // the start and the end of a shift keep the shift record
    // Rows locked before the desk rows (0: none): an issued bill's head, its reservation.
    db::cursor* head = nullptr;
    long long head_recno = 0;
    db::cursor* reservation = nullptr;
    long long reservation_recno = 0;
    // Signed when the type is not empty and a signer is given; the signature goes into the
    // field "signature" of s_jhead's current row, which `write` leaves on the head.
    QString process_type, process_data;
    // A second desk booked in the same step (empty: one desk): its row locked with the first
    // one's in desk-code order, its receipt drawn under the same closed-desk rule and own
    // numbering, the next posting number after the first desk's; signed after the first desk
    // when its process type is not empty. Both are written or neither.
    QString second_desk;
    QString second_process_type, second_process_data;
    // Where each desk's signature goes (0 the first desk, 1 the second); without it the
    // first desk's goes to s_jhead's current row as above. A booking on two desks that signs
    // gives it, as its heads are two rows.
    std::function<void(int desk, const QString& signature)> place_signature;
    // Writes the head and its lines (and whatever else the event changes) into the buffers.
    // Returns an empty text, or the text row that refuses the booking. A change of a counter
    // row (the closing mark of the end of a shift) belongs here: the rows are read afresh
    // before, so a change made before the step would be dropped.
    std::function<QString(const desk_numbers&)> write;
    // The last step before the save, after the signature: what cannot be taken back once
    // done (a card terminal's reversal) comes here, so that no refusal of the booking's own
    // follows it. Returns an empty text or the text row that refuses the booking (a
    // signature made for it is then handed back as unbooked). Runs again when the write is
    // tried again after busy files: it must do its outside work once.
    std::function<QString(const desk_numbers&)> last;
    // Wait for the journal row's lock in milliseconds (0: the session's lock time).
    int journal_wait_ms = 0;
    // The caller's tables saved with the counter rows (in this order), all or nothing.
    std::vector<db::cursor*> tables;
};

// A field of the session's current house row (s_firm) as stored; empty when none is open.
// The desk events read the house's numbering, signing and cash account here.
QString house_field(db::session& s, const char* field);
// An event on `desk` booking `transact` that needs its journal row, its receipt from the own
// numbers when the house's "invno_st" is "Y".
desk_event house_event(db::session& s, const QString& desk, const QString& transact, desk_event::closed_desk on_closed);

struct desk_outcome {
    bool ok = false;
    desk_numbers numbers;
    // When refused or failed: the text row ("msgbox29" closed desk, "msgbox15" failure,
    // "msgbox1105" no desk, or the row `write` returned); a failure's reason row and its
    // values ("msgbox1511" to "msgbox1518": the desk, the row held, the device's or the
    // store's own words), and the store's error when the save failed.
    framework::outcome told;
    bool locked = false;  // a row stayed locked by another workstation past the retry
    explicit operator bool() const { return ok; }
    const QString& why() const { return told.row(); }
    // The refusal or failure as the forms tell it (`row` in place of `why` when given).
    framework::outcome failure(const QString& row = {}) const;
};

class desk_booking {
public:
    // Over the caller's session: its configuration access (whose c_number cursor holds the
    // counter rows) and its s_jhead; s_eod is opened when a shift record is kept. `state` is
    // the installation and the user the bookings are made under (the rows carry that user);
    // the engines booking through this step read it here (state()).
    desk_booking(db::session& s, nelv& n, const framework::globals& state);

    const framework::globals& state() const { return state_; }

    void set_signer(desk_signer* signer) { signer_ = signer; }
    desk_signer* signer() const { return signer_; }
    // Minutes after midnight that still count for the previous shift day (g_jdayno).
    void set_late_minutes(long long m) { late_minutes_ = m; }

    desk_outcome book(const desk_event& e);

    // A booking's progress, for tests that end the program in the middle of one: "locked",
    // "numbered", "written", "signed", "saved" (inside the transaction), "committed".
    static void set_step_hook(std::function<void(std::string_view)> hook);

    // The counter rows of a desk, made at once when missing (see above): "msgbox1105" when
    // the workstation has no desk, "msgbox15" when the row could not be made (with the
    // store's error when it failed).
    framework::outcome ensure_desk_row(const QString& desk);
    framework::outcome ensure_z_row(const QString& desk);

private:
    // The counter rows a booking of `desk` (and `desk2`, and its Z row) needs, made where
    // missing: "msgbox15" because "msgbox1512", with the store's error when it refused one.
    framework::outcome counter_rows(const QString& desk, const QString& desk2, bool keeps_z);
    framework::outcome ensure(const QString& name, const QString& anumber, long long nnumber, const QString& user);
    db::cursor& shift_records();
    db::cursor* z_numbers(const desk_event& e, db::cursor& c, long long z_rec, bool journal, const QString& desk,
                          desk_numbers& nb);

    db::session& s_;
    nelv& n_;
    const framework::globals& state_;
    desk_signer* signer_ = nullptr;
    long long late_minutes_ = -1;  // -1: the installation's g_jdayno
};

// The members every engine that books desk events through the one booking step keeps: the
// session its tables are open in, the configuration and the booking step. The engines take
// its constructor as their own.
class desk_booker {
public:
    desk_booker(db::session& s, nelv& n, desk_booking& booking) : s_(s), n_(n), booking_(booking) {}

protected:
    db::session& s_;
    nelv& n_;
    desk_booking& booking_;
};

}  // namespace engines::money

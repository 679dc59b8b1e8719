// reser_save: what a reservation's save derives and writes. The reservation form holds one
// beside its f_hq and calls it from its button bar's hooks (reservation::attach_save in
// reservation/form/reser_save_bar.h wires them, and shows the warnings on the screen):
//
//   addchildbefore(mode)  when adding ("A"), copying ("C") or editing ("E") begins: the
//                         invoice snapshot (its pick-up groups, regnew, regcodeold) and, on add and
//                         copy, the first path with its defaults;
//   children()            at the save, after the validation passed: the number (drawn
//                         outside the transaction), colour, paths and daily rows, invoice,
//                         deposits, terms, letters, bill heads, billing state, booking value,
//                         stay history, conference rooms, activities, blocks warning, note;
//   write()               the sixteen tables of reser_tables in one transaction of the
//                         session (the bar's own save does the same through saved_tables);
//   childrenadjust()      puts the path and bill-head cursors back where the user was.
//
// Everything works on the current rows of the form's cursors (reser_tables, by alias in
// the session of its reservation_context): the current s_reser row is the reservation, the
// current s_firm row the house; the sixteen must be open when the save is made
// (reser_tables::open opens those the form lacks, after reservation_context::open_tables).
// Nothing is kept of a row between calls but the state below.
// A failed write rolls everything back: the buffers keep every row children() derived, so
// the next save derives them again from there; a drawn number stays with the reservation.
// The no-double-bed rule is the session's own (engines::availability::room_booking_check at the
// outermost commit); this class adds none.
// The save shows nothing itself: its warnings are kept as values (warnings()) and told to the
// host's warning hook as they arise; the form shows them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "engines/reservation/reser_pickup.h"
#include "engines/reservation/reser_tables.h"
#include "engines/reservation/reservation_fwd.h"
#include "framework/framework_fwd.h"
#include "framework/held_counter.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

namespace engines::common {
class buffer_guard;
class reservation_context;
}

namespace engines::reservation {

// A stay of the path row `path` whose arrival or departure lies at midnight (what a date box
// gives: no time of its own) takes the house's check-in or check-out time; false when nothing
// changed.
bool take_house_times(const db::cursor& house, db::cursor& path);

class reser_save {
public:
    // What the form gives the save beyond its tables. Every hook may stay empty: the step
    // it serves is then left out (letters, the text page's note) or takes the default.
    struct host {
        // The bar adds a new record (the blocks warning is for new bookings only).
        std::function<bool()> adding;
        // Queues a letter (f_spool::newspool): letter code, language, ident, reg, guest.
        std::function<void(const QString&, const QString&, const QString&, const QString&, const QString&)> newspool;
        // Told each warning as children() finds it (the form shows it in a self-closing
        // window, centred). Empty: the warning is only kept (warnings()).
        std::function<void(const QString&)> warning;
        // The text page's note box (i_memo2): its text, and emptying it after the save took
        // it. Empty while the page has not been built.
        std::function<QString()> note;
        std::function<void()> clear_note;
        // The form's own noroomcheck and voidactive, where it keeps them (else state::).
        std::function<bool()> noroomcheck, voidactive;
        // The transaction code of open bill heads, where the form keeps it (else state::).
        std::function<QString()> transact;
    };

    // The form's properties this save reads and keeps.
    struct state {
        QString work1, work2;          // path and bill head current when children() began
        QString regnew = QStringLiteral(" ");   // "Y": no invoice line when editing began
        QString regcodeold = QStringLiteral("  ");
        QString transact = QStringLiteral("05");  // written on open bill heads
        bool noroomcheck = false;      // code drives the form: no guest-night warning
        bool voidactive = false;       // the billing page voids: no guest-night warning
        // The head's user and change time as stored are kept by this edit's save
        // (recoverrecordinfo); every edit starts without it.
        bool keep_stamps = false;
        // Filled by children(): the guest nights of the invoice lines and of the paths
        // (the engine's), compared by the guest-night warning.
        xbase::decimal invoiced_nights, path_nights;
    };

    reser_save(engines::common::reservation_context& ctx, f_hq& hq, host h = {});
    ~reser_save();
    reser_save(const reser_save&) = delete;
    reser_save& operator=(const reser_save&) = delete;

    state st;
    const reser_tables& tables() const { return tables_; }
    engines::common::reservation_context& context() const { return ctx_; }
    f_hq& engine() const { return hq_; }

    // The hooks the save was made with; the form's wiring fills those left empty.
    host& hooks() { return host_; }

    // snapshot(), and on add ("A") and copy ("C") the first path with its defaults.
    void addchildbefore(const QString& mode);
    // The invoice as it stood when adding, copying or editing began (its pick-up groups, the
    // sums negated), regnew and regcodeold.
    void snapshot();
    // The form is driven by code (noroomcheck) / its billing page voids (voidactive).
    bool driven() const { return host_.noroomcheck ? host_.noroomcheck() : st.noroomcheck; }
    bool voiding() const { return host_.voidactive ? host_.voidactive() : st.voidactive; }
    // A new reservation is being added (the bar's add mode; without a bar, a head not yet
    // stored).
    bool adding() const;
    // False when an engine derivation failed (its message in hq.last_error(), the buffers
    // as they were before that derivation); the caller then does not write.
    bool children();
    // The warnings of the last children(), in the order they were found (the guest nights
    // of the invoice against the paths', the nights a block's new booking takes beyond it).
    const QStringList& warnings() const { return warnings_; }
    // Where the user stands, kept across the save's re-read of the tables: the path and the
    // bill head shown as their keys (st.work1, st.work2) when they belong to the current
    // reservation, both empty otherwise; childrenadjust() puts them back.
    void remember_positions();
    // The key of the bill head s_jhead stands on when it is one of the current reservation's
    // (the key of its order "ident"), else empty.
    QString bill_shown() const;
    void childrenadjust();
    // The sixteen tables in one transaction. Throws db::error (conflict, refusal, unique key,
    // busy) with every buffer as it was before the call.
    void write();
    // children() and write(): what a host without a button bar calls.
    bool save();

    // The groups of the reservation's invoice snapshot, sums negated (in key order; none
    // before the first snapshot), taken by addchildbefore.
    const std::vector<pickup_group>& pickup() const { return pickup_; }

    // Parts of children() that callers use alone.
    // The number from counter "reg" when `reg` is blank; false when none could be drawn
    // (missing counter or locked: saved without a number, drawn at a later save). A number
    // another reservation of the house has is never taken: the next one is drawn.
    bool draw_number();
    // The counters drawn for this save (the number, and the identity of a new reservation
    // drawn at the add when the form's caller saves at once): written with the save's rows
    // in its one commit, each row locked until the hold ends. The hold ends after the save
    // (end_counters()), on a derivation that fails (the numbers stored alone, as a plain
    // draw stores them) and on a rollback of the save's write.
    framework::held_counters& counters() { return counters_; }
    void end_counters() { (void)counters_.end(); }
    // Set by a caller that saves a new reservation in the same step as its add, with nothing
    // between that waits for the user (the quick reservation): the identity drawn at the add
    // is held for the save too. The caller ends the hold (end_counters()) once the save ran.
    bool hold_identity = false;
    // The billing state over the reservation's invoice lines; with `tidy` open lines without
    // content are removed first. Returns " ", "O", "X" or "V".
    QString billing_state(bool tidy);
    // Every open bill head of the reservation: its split rows rebuilt, and the number,
    // invoice recipient, user fields, board type, guarantee article and transaction code
    // of the reservation.
    void bill_heads();
    // An arrival or departure at midnight (a date without a time) takes the house's regular
    // check-in or check-out time, where the house has one.
    void house_times();
    // The check table's defaults for the empty fields of path `p` (its key aside).
    static void path_defaults(nelv* n, db::cursor& p);
    // The reservation note with `text` filed as the user's entry (a leading "***" pins it).
    static QString file_note(const QString& memo, const QString& text, const QString& user, const QString& when);

private:
    bool derive();
    void remove_row(db::cursor& c);
    void booking_value();
    void bill_head_guest();
    void letters();
    void conference_rooms();
    void activities();
    void blocks_warning();
    void package_activities();
    void note();
    void warn(const QString& text);
    QString guest_field(const QString& guest, const QString& field);
    bool seek_guest(const QString& guest);
    // Another stored reservation of the house than `ident` has the number `reg`.
    bool number_taken(const framework::house_key& house, const QString& ident, const QString& reg);
    // Draws in one save before it gives up on passing over numbers the house has.
    static constexpr int max_number_draws = 1000;

    // The number drawn at once, or held for the save when the counter cursor is one of its
    // tables.
    bool draw_number(bool held);
    // A derivation undone: the held counters stored alone and the buffers put back.
    void undo_derivation(engines::common::buffer_guard& before);

    engines::common::reservation_context& ctx_;
    f_hq& hq_;
    framework::held_counters counters_;
    host host_;
    QStringList warnings_;
    reser_tables tables_;
    std::vector<pickup_group> pickup_;
    std::optional<QString> type_;  // control text of the reservation type during children()
    std::optional<std::vector<long long>> lines_;  // the reservation's invoice lines, likewise
    std::vector<long long> journal_rows();
    // The values of org, firm and ident of the current reservation: the prefix of the keys of
    // its rows in the other tables.
    std::vector<xbase::value> reser_fields() const;
};

}  // namespace engines::reservation

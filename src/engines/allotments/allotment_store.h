// allotment_store: the one writer of an allotment (s_quota), its day rows (s_quota_d) and
// its placeholder rows in s_reser_d, the rows through which every availability count sees
// what the allotment holds. The allotment form's record bar, the floating run and tests
// all save through it.
//
// Aliases, in the caller's data session (opened by open() when missing):
//   s_quota     the head (the bar's main table; the converter reads its current row)
//   s_quota1    a second alias of s_quota, stored rows only (the number check)
//   s_quota_d   the day rows, table-buffered
//   s_reser_d1  s_reser_d, table-buffered: the placeholder rows
//   w_quotares  the day grid's work rows: per shown night the 18 counts and float settings
//
// The child rows are derived afresh at every save attempt from the head and the grid:
// whatever the day rows and placeholder rows had pending is discarded first, so a save
// that is refused or fails leaves every buffer as it was, and the next attempt stores
// exactly what the first would have.
#pragma once

#include <array>
#include <functional>
#include <utility>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QString>

#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::allotments {

class allotment_store {
public:
    static constexpr int slot_count = 18;
    // Day rows dated before today minus this many days are deleted when they leave the
    // period; younger ones are cleared, so that the upload sends their zeros.
    static constexpr int keep_days = 30;

    // A new identity: "Q", characters 2-7 of the 7-digit Julian day number of `now`'s
    // date, its milliseconds since midnight in 8, and characters 2-3 of round(random*100)
    // written in 3 (`random` in [0, 1)).
    static QString draw_ident(const QDateTime& now, double random);

    // The reservation type's flags, from positions 2 (store), 3 (counted as allotment)
    // and 4-5 of its control text; a type that is not in the list (`found` false) gives
    // quota "1", store "N" and a blank regcode_o.
    struct type_flags {
        QString quota, store, regcode_o;
    };
    static type_flags flags_of(const QString& control, bool found = true);

    // The colours an allotment takes (back and fore, as red + 256 * green + 65536 * blue):
    // from its reservation type (control positions 16-33, colour code "99"), from its
    // holder's guest code (positions 3-20, colour code "98"), or from a code of the list
    // "color" (positions 1-3, 5-7, 9-11 and 13-15, 17-19, 21-23, taken when its first 15
    // positions are not blank). nullopt where those positions are blank.
    struct colours {
        long long back = 0, fore = 0;
        bool operator==(const colours&) const = default;
    };
    static std::optional<colours> type_colours(const QString& control);
    static std::optional<colours> holder_colours(const QString& guestcode_control);
    static std::optional<colours> code_colours(const QString& control);

    // The fields of one day of the slot_count, in the order load and write-back use: quota_N,
    // floatN, floatminN, floatmaxN, floatrestN, leadN for N = 0..17.
    static const std::vector<QString>& count_fields();
    static const std::vector<QString>& float_fields();

    allotment_store(db::session& s, const framework::globals& state);

    // Opens the aliases that are not open yet (the tables in order lkey).
    void open();
    db::cursor& head() const;
    db::cursor& days() const;
    db::cursor& holds() const;
    db::cursor& grid() const;

    // Fills the grid with one row per night of the current head's period: every one of
    // the 18 slot_count from the stored day row (whatever the installation shows), 0 where the
    // night has none. The grid is emptied first.
    void load_grid();
    // Adds the period's nights the grid does not show yet (stored values, else 0), after a
    // change of the period; the nights it shows keep what was typed.
    void fit_grid();

    // The bulk change by weekday of one slot over the grid's nights from `from` to before
    // `to` whose weekday (1 Monday .. 7 Sunday) is ticked: the float settings set always,
    // the count changed by `op` ("+", "-", "=") and `amount` when the amount is not 0 or
    // the operator is "=". Results are held in the fields' ranges: a count never below 0.
    // The grid only; the save stamps what changed. Returns the nights changed.
    struct bulk {
        xbase::date from, to;
        std::array<bool, 7> weekdays{true, true, true, true, true, true, true};
        int slot = 0;
        QChar op = u'+';
        long long amount = 0;
        long long percent = 0, minimum = 0, maximum = 0, rest = 0, lead = 0;
    };
    int bulk_change(const bulk& b);
    // A typed value of one of a night's six settings of a sub-quota (0 count, 1 float, 2
    // floatmin, 3 floatmax, 4 floatrest, 5 lead) held in its range; a reserve below -100
    // means none (0), every other value below its range is its lowest.
    static long long held(int setting, long long v);

    // The first named sub-quota whose bed or room operator asks for a factor that is 0
    // (it would hold nothing), -1 when none: the save refuses such a definition.
    int slot_without_factor() const;

    // The number check: another allotment of the same house carries the head's `reg`
    // (stored rows only; a blank number is never a duplicate).
    bool duplicate_number() const;

    // The holder's guest code (guest file of the form's house), blank without one.
    QString holder_code() const;
    // The guest file of the form's house (its orgc + firmc, else the house itself): where the
    // holder is looked up and from where a guest may be dropped; guest_house is its key text.
    framework::house_key guest_file() const;
    QString guest_house() const { return guest_file().key(); }
    // The holder's names: name1 (name2 when name1 is blank) and name3; blank without one.
    std::pair<QString, QString> holder_names() const;

    // The save hook: derives the holder's code, the day rows and the placeholder rows from
    // the head (its room list written by the caller) and the grid into the buffers; nothing
    // is written. `user` stamps what changes; the clock's now stamps and dates it.
    void derive(const QString& user);
    // After a save that got through: the grid forgets its nights outside the period.
    void saved();

    struct outcome {
        enum class result { done, duplicate, no_factor, failed };
        result what = result::done;
        QString message;  // the store's message of a failed save
        explicit operator bool() const { return what == result::done; }
    };
    // The whole save of the current head: the number check, the check of the sub-quotas'
    // factors, derive(), then the head, the placeholder rows and the day rows in one
    // transaction. Refused or failed: nothing is written, the head keeps its pending
    // changes and the child buffers are as they were.
    outcome save(const QString& user);
    // Deletes the current (stored) allotment in one transaction: the head, every
    // placeholder row, and its day rows cleared (counts and float settings 0, cdate now)
    // so that no occupancy stays behind and an upload sends zeros.
    outcome remove(const QString& user);
    // The children's part of a delete, into the buffers only (a record bar marks the head
    // and saves all three in its one transaction).
    void prepare_remove(const QString& user);

private:
    struct day {
        xbase::date night;
        long long recno = 0;
    };
    struct day_values;
    std::vector<day> own_days() const;
    // The template day of nights after the stored departure: the latest stored day with a
    // float 30 to 89 nights before it. Leaves the day rows' cursor elsewhere.
    std::optional<day_values> template_day(const std::vector<day>& stored, const xbase::date& old_departure) const;
    xbase::date stored_departure() const;
    void clear_day(db::cursor& d, const QString& user, const xbase::datetime& now) const;
    void write_holds(const QString& user);
    void revert_children();

    db::session& s_;
    const framework::globals& state_;
    std::vector<long long> grid_outside_;  // grid rows to drop once saved
};

}  // namespace engines::allotments

// money_count: the cash of a desk counted position by position on a count sheet and booked
// as a money count, transaction "20", with one line per counted position. The sheet is the
// host session's private work cursor `w_journal` (the columns of s_journal, the five input
// flags of the count-sheet rows, ordered by article), so the grid that shows it and the
// report that prints it read the same rows as this class.
//
// Hosts: the shift form (its money-count page, which holds the desk row's lock for the
// whole count) and the stand-alone count s_count; both place the grid and footer of
// src/money, which drive this class.
#pragma once

#include <QString>

#include "engines/money/desk_booking.h"
#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

namespace engines::money {

class money_count {
public:
    // The sheet lives in `s` as the work cursor `alias`; `n` converts currencies and gives
    // the house; the total is in the installation currency of `state` (read at each total;
    // it outlives the count, a form's the program's own). s_jhead and s_journal are opened
    // in `s` when the host has not opened them.
    money_count(db::session& s, nelv& n, const framework::globals& state, QString alias = QStringLiteral("w_journal"));

    // --- the sheet -------------------------------------------------------------------
    // Builds the sheet of `desk` on `day` from the count-sheet rows (fillgrid's first call):
    // the work cursor made anew and filled in article order, positioned on its first row.
    void build(const QString& desk, const xbase::date& day);
    bool built() const;
    // The sheet's cursor made empty, when it is not there yet (a grid over it binds its
    // columns before the sheet is built).
    void prepare();
    // The host drops the sheet (a new desk, the count abandoned): the cursor goes, the
    // total and the booking state are 0.
    void discard();
    db::cursor& sheet();

    // A cell of the current row typed by the cashier. Refused (false) where the row's
    // flag does not open the cell. Counts, values and amounts below 0 become 0; a count or
    // a value recomputes the row, an amount or a currency only the total; a text changes
    // no total. `field` is "jquantity", "artd1", "pricea", "currency" or "amount".
    bool enter(const QString& field, const xbase::value& v);
    static bool editable(const db::cursor& row, const QString& field);

    // rowsum: a denomination row (count or value open) gets count x value; then the total.
    void rowsum();
    // totalsum: the total again; true when it changed (the time of change moves on).
    bool totalsum();
    // The sheet's amounts summed per currency, each sum converted into the house currency
    // (nelv::exchange; a currency without rate unchanged), the sums added.
    xbase::decimal compute_total();
    xbase::decimal total() const { return total_; }

    // cashdel: counts and values that may be typed go to 0 (their rows' amounts with them),
    // amounts that may be typed to 0; preset amounts, texts and currencies stay.
    void clear();

    // cashread: the sheet from the desk's newest money count within its newest 1000 heads of
    // `journal`. Counts from its lines; values and amounts only where the sheet's are 0;
    // currency and text where the row lets them be chosen. False when no count was found.
    bool read_last(const QString& journal, const QString& desk);

    // --- booking -----------------------------------------------------------------------
    // The booking state of the sheet in this form.
    long long timelastchanged = 0;  // seconds since midnight of the last change of the total
    long long timelaststored = 0;   // of the last booking; 0 = not booked in this form
    xbase::decimal amountlaststored;

    // Whether the sheet as it stands is the one booked last (nothing to book again).
    bool booked_as_is() const;

    // German process data of a count: "Geldzaehlung^" + the total with two decimals.
    static QString process_data(const xbase::decimal& total);

    // Books the sheet on `desk` through the booking step: the head "20", one line "C" per
    // row with an amount (the host's empty line "C" when none has one), signed as
    // "SonstigerVorgang" in a German house (the booking's signer, else the desk's device).
    // On success the booking state takes the total. `on_closed` is what a closed desk does.
    desk_outcome book(desk_booking& booking, const QString& desk,
                      desk_event::closed_desk on_closed = desk_event::closed_desk::as_is);

private:
    db::cursor& make_sheet();
    bool built_ = false;
    void fill_row(db::cursor& w);
    static long long seconds_now();

    db::session& s_;
    nelv& n_;
    const framework::globals& state_;
    QString alias_;
    xbase::decimal total_;
    bool stored_ = false;
    bool changed_since_stored_ = false;
};

}  // namespace engines::money

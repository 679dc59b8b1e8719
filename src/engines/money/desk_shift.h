// desk_shift: the arithmetic of a cash desk's counter rows in c_number, without any table.
//
//   "pos-<desk>"  anumber 1-10 the shift identifier jdayno (yyyymmdd + two-digit shift
//                 counter), 12 "C" while the desk is closed; nnumber the last receipt
//                 number, nnumber2 the own-number counter (receipts 50000000 + it);
//   "znum-<desk>" nnumber = 90000000 + the last Z number drawn on the desk;
//   "journalno"   anumber 1-2 the journal code, nnumber the journal number, nnumber2 the
//                 last posting number.
#pragma once

#include <QDateTime>
#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::money::desk_shift {

// Counter row names: the desk code in lower case.
QString desk_row(const QString& desk);
QString z_row(const QString& desk);
inline const QString journal_row() { return QStringLiteral("journalno"); }
inline const QString ledger_row() { return QStringLiteral("gledger"); }

// The desk of every workstation that no code of list "pos" names: it books as any desk
// (its counter rows "pos-***" and "znum-***" are made on first use) but has no "posd" entry,
// so no movement names it and the day closing finds no shift of it until one was opened.
inline const QString shared_desk() { return QStringLiteral("***"); }
// A desk code: anything but blanks (the shared desk too).
bool is_desk(const QString& desk);

// anumber of a desk row made on first use: open, shift 01 of `today`.
QString first_shift(const xbase::date& today);

// A desk counter's anumber holds the shift (yyyymmdd and its counter, as jdayno) and, at
// `state_place`, the shift's state letter ("C" closed).
inline constexpr int state_place = 11;
// The state letter of an anumber, a blank when it has none.
QString shift_state(const QString& anumber);
bool is_closed(const QString& anumber);
// The stored anumber of the desk's counter row; empty when the desk has none yet.
QString stored_shift(db::session& s, const QString& desk);
// anumber with "C" in position 12, the identifier kept.
QString closed(const QString& anumber);
// The identifier (positions 1-10).
inline QString jdayno(const QString& anumber) { return anumber.left(10); }

// The shift that opening a closed desk gives: when the identifier's day is not before the
// calendar date of (now - `late_minutes`), the next shift of that day; otherwise shift 01 of
// today's calendar date. The result is exactly ten characters, so the closed mark goes.
// Shift 99 moves on to shift 00 of the identifier's next calendar day (at a month's end too:
// 2026-01-31/99 becomes 2026-02-01/00, never a date part that is no date).
QString advance(const QString& anumber, const QDateTime& now, long long late_minutes);

// The day of an identifier. An identifier written before the advance kept to calendar days
// may carry a day past the month's end ("20260132"): it counts as the days after that month's
// last day (2026-02-01). Empty for text that is no identifier.
xbase::date shift_day(const QString& jdayno);

// Z numbers: the Z row holds 90000000 + the last Z number.
inline constexpr long long z_base = 90000000;
inline long long next_z(long long z_row_value) { return z_row_value + 1 - z_base; }

// Receipt numbers of heads with own numbering (house field invno_st "Y").
inline constexpr long long own_number_base = 50000000;

// The benefit date of a desk booking: when the check default of field "jdayno" is above 0
// (bookings dated by shift), the shift's day, or the day after the guest-ledger cut-off when
// the shift's day is not after it; otherwise the day of the booking time.
xbase::date benefit_date(long long jdayno_default, const QString& jdayno, const xbase::date& cutoff,
                         const QDateTime& booked_at);

// Whether a shift is too old to book on where bookings are dated by shift (`minutes`, the
// check default of "jdayno", above 0): it began more than a day plus those minutes before
// `now`, or its day is not after the guest-ledger cut-off. False with `minutes` 0 or an
// identifier that is no date.
bool shift_expired(const QString& jdayno, const QDateTime& now, long long minutes, const xbase::date& cutoff);

}  // namespace engines::money::desk_shift

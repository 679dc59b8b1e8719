// The pure rules of the Orka reservation import: the segment set (file 0100 joined with its
// stay segments of 0112, in reservation and arrival order, after the departure filter), the
// identity and number of an imported reservation, its type and confirmation state from the
// status letter, the type flags of a "regcode" control string, and the selections of the
// open-items file 0050 for prepayments and receivables. No value that does not fit is
// written: a reservation number twice, one beyond eight digits and a segment of fewer than 0
// or more than 999 nights come back as problems for errors.txt.
#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/xbase/date.h"

namespace takeover::orka {

// The identity (the number right-aligned in 8 characters, then 9 blanks) and the reservation
// number (10 digits, leading zeros) of Orka reservation `number`; nullopt beyond 8 digits.
std::optional<QString> reservation_ident(long long number);
std::optional<QString> reservation_reg(long long number);

// One row of the segment set: a reservation row of 0100 and one of its segment rows of 0112.
struct segment_row {
    long long number = 0;
    QStringList head, segment;
    xbase::date arrival, departure;
};
struct segment_set {
    std::vector<segment_row> rows;
    QStringList problems;
};
// Rows of 0100 (column A 0 dropped) and 0112 (column F 0 dropped); only segments departing
// after `after` pass.
segment_set join_segments(const std::vector<QStringList>& o0100, const std::vector<QStringList>& o0112, const xbase::date& after);

// Type and confirmation state of a new head.
struct reservation_type {
    QString regcode, st_conf;
};
reservation_type type_of(QStringView status, QStringView guestcode, long long persons);

// The state flags a reservation takes from the control string of its type (found), or the
// starting values (not found).
struct type_flags {
    QString quota = QStringLiteral("1"), store = QStringLiteral("N"), regcode_o = QStringLiteral("  "),
            boardstore = QStringLiteral("N");
    QString st_pinad1 = QStringLiteral(" "), st_pinad2 = QStringLiteral(" "), st_cancel = QStringLiteral(" "),
            st_expire = QStringLiteral(" "), st_credit = QStringLiteral(" "), st_invoice = QStringLiteral(" ");
    QString receipt;                    // empty: left as it is
    std::optional<long long> bgcolor, fgcolor;  // only with colours by type, positions 16-33 set
};
type_flags flags_of(const std::optional<QString>& control, bool colours_by_type);

// A selected row of 0050 with its reference's last three characters (receivables).
struct open_item {
    QStringList row;
    QString renr;
};
// Prepayments: debtor rows (A begins "D", J empty) whose reference C is 8 characters long,
// per reference those of the highest running number B.
std::vector<open_item> prepayment_rows(const std::vector<QStringList>& o0050);
// Receivables: the other debtor rows, per reference the latest, of the accounts whose latest
// rows do not total 0.
std::vector<open_item> receivable_rows(const std::vector<QStringList>& o0050);

}  // namespace takeover::orka

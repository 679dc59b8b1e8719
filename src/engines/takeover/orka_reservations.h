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
#include <QHash>
#include <QStringList>

#include "platform/xbase/date.h"

namespace engines::takeover::orka {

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

// The four service lists of the form (comma-separated Orka article numbers), as integers; an
// entry that is no whole number is left out.
struct service_lists {
    std::vector<long long> free, full, half, fill;
    static std::vector<long long> parse(const QString& list);
};

// A stay segment as the segment step writes it, from its row of the segment set, the
// reservation's status letter, the segment's service rows of 0104 and the lists.
struct segment_fields {
    QString checkio = QStringLiteral(" "), boardtype = QStringLiteral("10"), boardstart = QStringLiteral(" ");
    long long number = 0, beds = 0, children1 = 0, children2 = 0, children9 = 0, nights = 0;
    long long board1 = 0, board2 = 0, board3 = 0;
    bool split = false, fill_up = false;
    long long groups[6] = {0, 0, 0, 0, 0, 0};
};
segment_fields segment_of(const segment_row& row, QStringView status, const std::vector<QStringList>& services,
                          const service_lists& lists, const xbase::date& today);

// A room booking's beds, groups and gender from its row of 0107 (C 1: the whole room, the
// segment's groups).
struct room_booking {
    long long beds = 0;
    long long groups[6] = {0, 0, 0, 0, 0, 0};
    int sex = 3;
};
room_booking booking_of(const QStringList& room_row, const segment_fields& segment);

// A billed service of 0104 with its text from the catalogue 0003 (its A the service's B).
struct service {
    xbase::date date;
    QString article;  // B as it stands (dots as thousands points)
    QString text;     // C of the catalogue row, empty without one
    long long c = 0, k = 0;
    long long price = 0, total = 0;  // cents
    // B without its dots, trailing blanks aside: the code of the list "orka"
    QString code() const;
};
// The services of one reservation in the order of their date, then their article text; an
// amount beyond 13 whole digits counts 0 and is named in `problems`.
std::vector<service> services_of(const std::vector<const QStringList*>& rows, const QHash<QString, const QStringList*>& catalogue,
                                 QStringList* problems = nullptr);
// An amount with two decimals, the decimal comma and `thousands` every three digits
// ("1.234,50" for 123450 cents).
QString money_text(long long cents, QChar thousands);
// The Orka bill head's service list: a line per service ended by CR LF: its date (8 blanks
// when it is the line before's), a blank, the text in 28, K in 3, a blank, C in 3, a blank,
// the unit price in 8 and the total in 9.
QString service_list(const std::vector<service>& services, QChar thousands);

}  // namespace engines::takeover::orka
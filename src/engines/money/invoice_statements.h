// invoice_statements: what a statement of issued bills (table r_invoice) keeps and finds,
// without a window.
//
//   the list   `statlist`: one line per bill, the head's ident (17 characters) and its
//              jnumber as 4 characters right-aligned, lines joined by CR LF; a bill is
//              never listed twice, and the list is read up to its first empty line;
//   the bills  heads of s_jhead of a reservation of the house (by its number, or every
//              reservation of an invoice recipient that meets the arrival and departure
//              filters) that are no longer open (booked, storno or voided) and whose
//              transaction code is "05" or "10";
//   the grid   the bills of a list, each looked up once, in the order of their invoice date;
//              a line whose head is gone is left out (it stays in the list);
//   the number `statno` from the counter row "statno": nnumber is the next number,
//              characters 1-7 of anumber the step. A statement without a number is not
//              saved: a missing or locked counter gives none, and the save is refused.
//   the filters' dates come from code list "datesel" through engines::prices::guest_prices::datesel.
#pragma once

#include "framework/house_key.h"

#include <vector>

#include <QString>
#include <QStringList>

#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::money {

struct statement_bill {
    QString ident;
    int jnumber = 0;
    QString jposno;
    long long jinvno = 0;
    QString descript;      // first line of the invoice address, else of the second address
    xbase::date jinv_date;
    QString reg;
    xbase::decimal amount;
    QString currency;
    QString line() const;  // the bill's line of the list
};

class invoice_statements {
public:
    // The list's line of a head.
    static QString line_of(const QString& ident, int jnumber);
    // The lines of a list, up to the first empty one.
    static QStringList lines(const QString& list);
    // `line` appended when the list does not hold it yet.
    static QString add(const QString& list, const QString& line);
    // The list without every line equal to `line`, the others in their order.
    static QString remove(const QString& list, const QString& line);

    // The lines of the bills of reservation number `reg` of the house (as stored: 10 characters,
    // a shorter text padded with blanks on the right).
    static QStringList bills_of_reservation(db::session& s, const framework::house_key& house, const QString& reg);
    // Bounds of the filters; an empty one is not applied.
    struct filters {
        xbase::date arr1, arr2, dep1, dep2;
    };
    // The lines of the bills of every reservation of the house whose invoice recipient is
    // `guest_i` (10 characters) and whose arrival and departure days meet the filters;
    // nothing for an empty recipient.
    static QStringList bills_of_recipient(db::session& s, const framework::house_key& house, const QString& guest_i,
                                          const filters& f);
    // The grid of a list: one look-up per distinct line, by invoice date.
    static std::vector<statement_bill> bills(db::session& s, const framework::house_key& house, const QString& list);

    // The next statement number from the counter row "statno", right-aligned in 8; empty
    // when the row is missing or stays locked (the statement is then not saved).
    static QString draw_number(nelv& n);
};

}  // namespace engines::money

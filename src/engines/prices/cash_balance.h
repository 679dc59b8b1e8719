// cash_balance: the balance of a reservation's prepayment or open-credit account, asked of
// the outside cash program (vx58). One request record and one reading of the answer for
// every caller: the terms page, the due-date lists and the letters' merge rows.
//
// A query that cannot be made (no library, a number the program cannot know, a failed
// call or an answer cut short) gives no balance, never 0: a caller shows the amount as
// unknown and decides nothing on it.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "platform/xbase/decimal.h"

namespace engines::prices {

class cash_program;

// The cash program's interface constant (ten digits) is installation data: it lies in the
// installation's owner-only secrets file (framework::device_secrets, name "cash.constant"),
// never in the code or the configuration tables. Empty when it is missing or not ten digits.
QString cash_constant(const QString& root);

// The request record (36 characters) for reservation number `reg`: account (8), side ("H"
// prepayments, "S" credit), "00000000", a blank, characters 6-10 of the number with blanks as
// "0", the code ("ZB" prepayments, blanks credit), the interface constant and a blank.
QByteArray balance_record(const QString& account, const QString& side, const QString& reg, const QString& code,
                          const QString& constant);

struct balance_answer {
    xbase::decimal amount;
    QString currency;   // "DM  " or "EURO"
};
// The balance in the answered record: characters 10-17 in hundredths, "-" in 18 for a
// negative balance, "D" in 36 for DM.
balance_answer read_balance(const QByteArray& record);

// What a balance query needs of the house and the signed-on user.
struct balance_query {
    QString user, seclevel;
    QString nelvpos_no, nelvpos_dr;   // the house's cash number and drive
    QString account;                  // account_p or account_c of the house
    bool prepayment = true;           // false: the open credit
    QString reg;                      // the reservation number
    QString root;                     // the installation folder (its secrets file)
};
// The balance, or nothing when the query could not be made or failed (written to the run
// log under `log_name` with the reason; never the constant).
std::optional<balance_answer> ask_balance(cash_program& program, const balance_query& q, const QString& log_name);

}  // namespace engines::prices

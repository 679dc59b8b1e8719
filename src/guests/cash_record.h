// The outside cash program's guest record: after a guest is saved, each reservation of the
// house whose invoice recipient it is goes to the cash program as a 13-character parameter
// block and a 189-character record (the function vx62 of its library).
#pragma once

#include <QString>

#include "platform/xbase/date.h"

class nelv;
namespace db {
class cursor;
class session;
}  // namespace db

namespace guests {

class cash_program;

struct cash_record_input {
    QString st;           // s_firm.nelvpos_st
    QString type;         // control string of the reservation type ("regcode"); empty when not found
    bool type_found = false;
    QString board;        // control string of the first path's board type; empty when not found
    bool board_found = false;
    QString reg;
    xbase::date arrival, departure, today;
    bool split = false;
    long long number = 0, n1 = 0, n2 = 0, n3 = 0, n4 = 0, n5 = 0, n6 = 0;
    QString zip, name2, name3, street, nation1, city, guestcode, nation2;
};

// The 189 characters.
QString cash_record_text(const cash_record_input& in);
// The 13 characters: user (8), house's cash number (2), security level (2), drawer (1).
QString cash_params(const QString& user, const QString& nelvpos_no, const QString& seclevel, const QString& nelvpos_dr);

// Sends the records of every reservation of the guest as invoice recipient (the cursor
// `guest` on the guest, `firm` on the house).
void send_cash_records(db::session& s, nelv& n, const db::cursor& guest, const db::cursor& firm, cash_program& p);

}  // namespace guests

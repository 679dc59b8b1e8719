// The outside cash program's reservation record: 189 characters that the function vx62
// receives with the 13-character parameter block. The reservation form sends it after a
// reservation was saved ("U") or deleted ("D"); the guest form after a guest was saved,
// for each reservation of the house whose invoice recipient the guest is (room, bed and
// key blank, never a removal).
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "platform/xbase/date.h"

class nelv;
namespace db {
class cursor;
class session;
}  // namespace db

namespace engines {

class cash_program;

struct cash_record_input {
    QChar op = u'U';      // "U" insert or update, "D" remove the reservation's billing data
    bool keep_address = false;  // a removal because the type lost its meaning, link mode "1"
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
    // the first room booking (room, its info) and the house's hqinfo
    QString room, info;
    bool hqinfo = false;
};

// The 189 characters.
QString cash_record_text(const cash_record_input& in);

// The reservation's own part of the record, read from the store.
struct cash_reservation {
    QString org, firm, ident, reg, regcode, guest_i;
    xbase::date arrival, departure;
    bool split = false;
    long long number = 0, n[6] = {0, 0, 0, 0, 0, 0};
};
std::vector<cash_reservation> cash_reservations(db::session& s, const QString& org, const QString& firm,
                                                const QString& column, const QString& value);

// A record made by the cash program itself (reg begins with its cash number), or one not
// numbered yet, is never sent.
bool cash_sendable(const QString& reg);

// The type, the first path's board type and the fixed parts, for `r` and its invoice guest
// (`guest` on the guest row); `firm` on the house.
cash_record_input cash_input(db::session& s, nelv& n, const cash_reservation& r, const db::cursor& firm);
// The invoice guest's fields, by name.
void cash_guest(cash_record_input& in, const std::function<QString(const QString&)>& field);

// What the reservation form sends for the reservation `ident` of the house (`firm` on the
// house row) in mode "U" or "D", following the house's link mode and the reservation type;
// nothing when it sends nothing. `missing` is set when the record would be sent but the
// library is not there. Read while the reservation's rows are stored.
struct cash_call {
    QString params, record;
};
std::optional<cash_call> reservation_cash_call(db::session& s, nelv& n, const db::cursor& firm, const QString& ident,
                                               QChar mode, cash_program& p, bool& missing);

// Sends the records of every reservation of the guest as invoice recipient (the cursor
// `guest` on the guest, `firm` on the house).
void send_cash_records(db::session& s, nelv& n, const db::cursor& guest, const db::cursor& firm, cash_program& p);

}  // namespace engines

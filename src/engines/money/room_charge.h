// room_charge: a cash desk's open bill charged to a reservation of a guest in the house.
// The bill's chargeable lines (cash_sale::chargeable: never a payment, split or VAT row)
// become price agreements of the reservation (s_reser_pr, billing rule "42" on the line's
// date), every line leaves the bill, the head stays as an empty open bill of the holder and
// the reservation is marked as having open rows to bill ("O"). All of it is written in one
// transaction, in the order reservation head, agreements, journal lines, journal head; the
// reservation record stays locked from its look-up to the end of that transaction.
//
// The reservations listed for a charge: stay segments of the house in the house on the
// reference day (the day before while the time is before the house's check-out time),
// guests not gone ("8"), of a reservation type beginning "2" or invoice state "B", invoiced
// by itself (`invoiced`: never one billed manually, "M"), whose customer exists in the house's guest file; one row per
// reservation, its room the lowest of the segments' room bookings, sorted by match code.
#pragma once

#include "framework/house_key.h"

#include <functional>
#include <string_view>
#include <vector>

#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::money::room_charge {

struct listed {
    QString match;   // match code, trailing blanks dropped
    QString reg;     // reservation number, leading blanks dropped
    QString room;    // first 6 characters of the lowest room, blank without bookings
    QString name;    // "city, name1" (name2 when name1 is empty)
    QString ident;   // the reservation's identity (17)
};

// The reservation's own invoicing turns its agreements into bill lines (billing mode "A" or
// "C" and invoice mode "Y", "B" or "S"): only such a reservation is listed and charged, as
// the agreements of any other would never reach a bill.
bool invoiced(const QString& jauto, const QString& st_invoice);

// The reservations of house org/firm a desk may charge at `moment`; `text` (taken in upper
// case, trimmed) narrows them to a match code containing it, the reservation number
// without blanks equal to it, a name line 1..3 containing it, or a room beginning with it.
std::vector<listed> list(db::session& s, const framework::house_key& house, const xbase::datetime& moment,
                         const QString& text);

// The charge's description: "room/" when the row has a room, then the match code.
QString description(const listed& row);

// An agreement's `info`: desk, blank, user and, with the shift known, blank and the shift
// "yyyymmddss" written "yyyy-mm-dd/ss".
QString info(const QString& desk, const QString& user, const QString& shift);

struct request {
    framework::house_key house;
    QString holder;          // identity of the bill holder (its first 3 characters: the desk)
    int jnumber = 0;         // the open bill of the holder
    QString reservation;     // identity of the reservation charged
    QString shift;           // the desk's shift identifier, empty without counter row
    QString user;
    xbase::datetime moment;  // the charge's date-time
};

enum class outcome {
    charged,
    no_bill,     // the holder has no such open bill
    missing,     // reservation not found or not invoiced by itself (`invoiced`; "msgbox63")
    locked,      // reservation held elsewhere ("msgbox62")
    failed,      // the transaction failed: nothing written
};

struct result {
    outcome kind = outcome::failed;
    int agreements = 0;
    QString table;     // the failing table ("s_reser1", "s_reser_pr", "s_journal", "s_jhead")
    QString error;     // its error text
    bool ok() const { return kind == outcome::charged; }
};

// What a line of the bill may not be to be charged: the check rule ("article1".."article6")
// and the value it is tested with, the first per article line (jtype blank) of the stored
// bill, in line order. `account_p` is the house's prepayment account, `access` the user's
// right to restricted articles.
struct finding {
    QString rule, value, article;
};
std::vector<finding> findings(db::session& s, const request& r, const QString& account_p, bool access);

// Runs the charge of `r` on stored rows (the form saves its bill first).
result charge(db::session& s, const request& r);

// The failure's message: "Error:" with the error number in 5 characters and the text, the
// table, and the charge's name, each ending a line.
QString failure_text(int number, const result& r);

// Progress of a charge, for tests that end the program in the middle of one: "locked",
// "s_reser1", "s_reser_pr", "s_journal", "s_jhead" (each just before its table is written
// inside the transaction; a failure there is that table's), "saved" (before the commit),
// "committed".
void set_step_hook(std::function<void(std::string_view)> hook);

}  // namespace engines::money::room_charge

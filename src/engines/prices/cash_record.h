// The records the outside cash program exchanges, built and read by position in this one
// place: the reservation record (189 characters) that vx62 receives with the 13-character
// parameter block, sent by the reservation form after a save ("U") or deletion ("D") and by
// the guest form after a guest was saved, for each reservation of the house whose invoice
// recipient the guest is (room, bed and key blank, never a removal); and the walk-in, article
// and price records that vx74, qp_article and qp_pricelist deliver.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QStringView>

#include "framework/framework_fwd.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

namespace engines::prices {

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

// --- records the cash program delivers ----------------------------------------------------
// Every field is read by position (1-based below), checked and converted here; a record
// that does not read gives the reason, never a half-read record. Texts arrive already
// decoded from the program's code page (cash_library::call).

// yymmdd with the century rule of the system (60-99 are 1960-1999, 00-59 2000-2059); an
// empty date for "000000" or blanks when `empty_ok`, nullopt when it reads as no date.
std::optional<xbase::date> cash_date(QStringView yymmdd, bool empty_ok = false);

// The walk-in record of vx74 (276 characters) of type "N" (new walk-in), "R" (check-in of a
// reservation sent before) or "S" (cancellation).
struct walkin_record {
    static constexpr int length = 276;
    QChar type;
    QString posno;        // 1-2
    QString docno;        // 3-10, eight digits
    QString ident;        // 1-10: cash number and document number
    xbase::date departure;  // 11-16
    QString zip;          // 17-23
    QString cancels;      // 24-33 ("S"): the walk-in to cancel
    QString resno;        // 34-38 ("R"): reservation number, five digits
    QString name, name2, street, city;  // 39-68, 69-98, 99-128, 129-158
    QString nation2, nation1;           // 159-161, 162-164
    QString guestcode;    // 165-166
    QString board;        // 167-170
    xbase::date arrival;  // 171-176
    long long n1 = 0, b1 = 0, n2 = 0, b2 = 0;  // 180-182, 183-185, 186-188, 189-191
    int bedno = 0;        // 195-196
    QString beds;         // 203-206: bed list of the room booking
    QString room;         // 207-212
};
struct walkin_read {
    std::optional<walkin_record> record;
    QString error;        // why it does not read
};
walkin_read read_walkin(QChar type, const QString& text);
// The start of a read: cash number, last document number and blanks.
QString walkin_start(const QString& posno, long long last_docno);

// The article record of qp_article (273 characters) as the article fields it gives: only
// records of kind "01" without "J" in position 144 are articles (`taken` false otherwise).
struct article_record {
    static constexpr int length = 273;
    bool taken = false;
    QString article;                                // 3-10
    std::vector<std::pair<QString, xbase::value>> fields;  // field name and value
};
struct article_read {
    std::optional<article_record> record;
    QString error;
};
article_read read_article(const QString& text);

// The price record of qp_pricelist (108 characters).
struct price_record {
    static constexpr int length = 108;
    QString article;          // 14-21
    xbase::date pricedate;    // 8-13
    xbase::decimal pricea;    // 43-48, cents
    QString pricec;           // 49: "EURO" for "E", else "DM  "
};
struct price_read {
    std::optional<price_record> record;
    QString error;
};
price_read read_price(const QString& text);

// The reservation's own part of the record, read from the store.
struct cash_reservation {
    QString org, firm, ident, reg, regcode, guest_i;
    xbase::date arrival, departure;
    bool split = false;
    long long number = 0, n[6] = {0, 0, 0, 0, 0, 0};
};
std::vector<cash_reservation> cash_reservations(db::session& s, const framework::house_key& house,
                                                const QString& column, const QString& value);

// A record made by the cash program itself (reg begins with its cash number), or one not
// numbered yet, is never sent.
bool cash_sendable(const QString& reg);
// The reservation number fits the five digits the cash program knows it by (at most
// 99,999); a larger one is refused, never sent cut to its last five digits.
bool cash_number_fits(const QString& reg);
// The notice of a refused number.
QString cash_number_refusal(const QString& reg);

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
// `refused` (when given) is set to the notice when the number does not fit five digits.
// `state`: the installation and the user the records are sent under.
std::optional<cash_call> reservation_cash_call(db::session& s, nelv& n, const framework::globals& state, const db::cursor& firm,
                                               const QString& ident, QChar mode, cash_program& p, bool& missing,
                                               QString* refused = nullptr);

// Sends the records of every reservation of the guest as invoice recipient (the cursor
// `guest` on the guest, `firm` on the house); the notices of the reservations refused for
// their numbers.
QStringList send_cash_records(db::session& s, nelv& n, const framework::globals& state, const db::cursor& guest,
                              const db::cursor& firm, cash_program& p);

}  // namespace engines::prices

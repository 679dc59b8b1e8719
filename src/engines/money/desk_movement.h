// desk_movement: a transfer of cash or of counted stock goods between two cash desks (a desk
// and its safe in particular), and goods received from a supplier into a safe or returned
// from a safe to a supplier. One journal event per desk involved: the giving desk's head and
// its movement line take the amount or quantity out, the receiving desk's put it in; each
// names the other desk and that desk's receipt number. Both desks are booked in one step of
// the desk booking (engines::money::desk_booking): their rows locked in desk-code order, receipt and
// posting numbers drawn in the write transaction, each side signed on a German house's
// device, all of it or nothing.
//
//   code  kind                     giving desk              receiving desk
//   "15"  money moved              -amount                  +amount
//   "17"  goods from a supplier    none                     the safe, +quantity
//   "18"  goods to a supplier      the safe, -quantity      none
//   other goods moved              -quantity                +quantity
#pragma once

#include "framework/house_key.h"

#include <QString>
#include <QStringList>

#include "engines/money/desk_booking.h"
#include "framework/framework_fwd.h"
#include "framework/globals.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/decimal.h"

namespace engines::money {

class desk_movement : desk_booker {
public:
    // The session must have s_jhead and s_journal open (table-buffered) and s_firm on the house.
    using desk_booker::desk_booker;

    struct request {
        QString transact;      // the movement code
        QString giving;        // the giving desk; not read for "17"
        QString receiving;     // the receiving desk; not read for "18"
        xbase::decimal amount;  // money: the amount moved, in `currency`
        QString currency;
        QString article;       // goods: the article (padded to 8), its description and quantity
        QString artd1;
        long long quantity = 0;
    };

    // Money is moved by code "15" and by an empty code; every other code moves goods.
    static bool moves_money(const QString& transact);
    static bool has_giving_side(const QString& transact);     // every code but "17"
    static bool has_receiving_side(const QString& transact);  // every code but "18"

    // German signature-device process type and data of one side; `amount` is that side's
    // (negative on the giving desk).
    static QString process_type(const QString& transact);
    static QString process_data(const QString& transact, const xbase::decimal& amount);

    // A desk and the other side's receipt as the heads name it: desk + receipt in 8, right-aligned.
    static QString other_side(const QString& desk, long long receipt);
    // The last booking's desk display: desk trimmed + "/" + receipt in 8 digits with leading zeros.
    static QString shown_receipt(const QString& desk, long long receipt);

    // The workstation's desk: the "pos" entry of g_pos + " " + g_userpos, else of g_pos,
    // else of four blanks + g_userpos; positions 1-3 of its control. Empty when none fits.
    static QString workstation_desk(nelv& n, const framework::globals& state);
    // The safe of a desk: positions 1-3 of its "posd" entry, the desk itself when they are
    // empty or name it; empty when the desk has no entry.
    static QString safe_of(nelv& n, const QString& desk);
    // The desks a desk may give to: the twelve slots of its "posd" entry in order (the safe,
    // then the further desks), those that are codes of `list` and not the desk itself.
    static QStringList receiving_desks(nelv& n, const QString& giving, const QString& list);

    struct booked {
        desk_outcome outcome;
        // Per side (empty desk when the code has no such side): desk, receipt, posting.
        QString giving, receiving;
        long long giving_receipt = 0, receiving_receipt = 0;
        long long giving_posting = 0, receiving_posting = 0;
        QString journal;
        long long journalno = 0;
        explicit operator bool() const { return bool(outcome); }
    };
    // Books one movement. Refused before anything is locked: the two desks alike, a desk
    // missing for a side the code has ("msgbox1105"), goods without an article.
    booked book(const request& r);
    // Opens under `alias` (a query cursor of `s`) the journal lines of the house that
    // movement `b` booked, in posting order.
    static void open_booked(db::session& s, const QString& alias, const framework::house_key& house, const booked& b);
};

}  // namespace engines::money

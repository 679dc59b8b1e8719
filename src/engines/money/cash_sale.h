// cash_sale: the rules of the cash desk's sale form that need no window. The bill holder
// (table s_cash: a pseudo reservation whose open bills are the desk's open sales), its
// identities and bill numbers, the scanner that types into the keyboard, the article of a
// scanned code.
//
// Holders: the desk's shared holder has the desk code as identity; a user's own holder the
// desk and the user code (10); further windows of that user the desk, the user and a digit
// "1".."9". A holder is made once (with the form's field defaults) and never deleted.
//
// Bill numbers: an open bill of a holder is a head of s_jhead under the holder's identity;
// an issued bill leaves the holder (it is re-keyed to the desk's posting). A new bill takes
// the holder's counter + 1, from 0 again once the holder has no open bill left, and never a
// number an open bill of the holder carries (tables, a bill kept for later), at most 9981.
#pragma once

#include "framework/house_key.h"

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include <QString>

#include "framework/outcome.h"
#include "platform/db/db_fwd.h"

namespace engines::money::cash_sale {

constexpr int last_bill = 9981;

// --- holders ---------------------------------------------------------------------------
QString shared_holder(const QString& desk);
QString user_holder(const QString& desk, const QString& user);
QString instance_holder(const QString& desk, const QString& user, int k);   // k 1..9
// The holders tried, in order, for a further window of `user` on `desk`: the user's own,
// then its instances 1..9.
std::vector<QString> further_holders(const QString& desk, const QString& user);

// The holder `org`+`firm`+`ident` in `holders` (the table s_cash, order lkey), made and
// stored at once when missing, `fill` giving the new row its defaults first. The cursor
// stands on it. A holder another workstation stored first is taken; any other failure of the
// store is returned as it is.
framework::outcome find_or_make(db::cursor& holders, const framework::house_key& house, const QString& ident,
                  const std::function<void()>& fill);

// --- bill numbers ----------------------------------------------------------------------
// The open bill numbers of a holder, from the heads cursor (s_jhead, buffers included).
std::set<int> open_bills(db::cursor& heads, const framework::house_key& house, const QString& ident);
// The number of the holder's next bill (nullopt: none free up to 9981).
std::optional<int> next_bill(int counter, const std::set<int>& open);
// The empty lines of the holder's open bill `number` (journal: s_journal): open article
// lines without text and price, or of quantity 0. Their record numbers, in order ident.
std::vector<long long> empty_lines(db::cursor& journal, const framework::house_key& house, const QString& ident, int number);
// The holder's open bill whose match code begins with `match` (heads: s_jhead): its record
// number, 0 when none. Order and record of `heads` stay.
long long open_bill_matching(db::cursor& heads, const framework::house_key& house, const QString& ident,
                             const QString& match);

// --- the scanner -----------------------------------------------------------------------
// The scanner sends a prefix key, the code and Enter. Keys are given as the character's code
// (Enter 13) and the modifier mask (shift 1, ctrl 2, alt 4).
class scan_reader {
public:
    // The prefix key (0 counts as 254) and the modifiers that must accompany it.
    scan_reader(int prefix = 254, int modifiers = 0);
    void set_prefix(int prefix, int modifiers);

    struct outcome {
        bool consumed = false;          // the key goes no further
        std::optional<QString> code;    // a scan ended with a code (never empty)
    };
    outcome key(int code, int modifiers);
    bool collecting() const { return bar_; }
    const QString& collected() const { return barstring_; }
    // A scan given up (the form left edit mode).
    void reset();

    // The code of a collected text: characters 2-14 (at most 13 after the prefix).
    static QString code_of(const QString& barstring);

private:
    int prefix_ = 254, modifiers_ = 0;
    bool bar_ = false;
    QString barstring_;
};

// The scanned code issues the bill: the bill code (trailing blanks aside) equals it exactly.
bool is_bill_code(const QString& barbill, const QString& code);

// The article of the house carrying the scanned code as its EAN (the article table, tag
// "ean": house + code padded to 13); empty when none.
QString article_of_code(db::session& s, const framework::house_key& house, const QString& code);

// --- the charge to a room --------------------------------------------------------------
// A line of the bill that a charge to a reservation turns into a price agreement: an article
// line (never a payment, split or counted row), with quantity and article, not a VAT line.
// The payment rows the page shows beside the articles are left out, so that a deposit taken
// at the desk is never charged to the guest a second time.
struct bill_line {
    QString jtype;      // " " article, "P" payment ...
    QString jbuilder;   // "2" VAT line
    QString article;
    bool zero_quantity = false;
};
bool chargeable(const bill_line& line);

}  // namespace engines::money::cash_sale

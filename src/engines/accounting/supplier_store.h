// supplier_store: the rules of the supplier master (s_suppli) that hold for every writer
// and the address rules of its entry. Suppliers are numbered from the counter "suppli"
// (c_number: characters 1-7 of anumber the increment, nnumber the next number), drawn
// under the counter row's lock and written before the supplier's own save, so two desks
// never draw the same number; a number drawn for a supplier that is then not saved is lost.
// With an increment of 10 or more the numbers form blocks, whose further numbers go to the
// copies of a supplier of the block (engines/block_numbers.h, as the guest file numbers).
//
// Bank data are data of their own: a user sees and changes them only with the bank right
// (code list "bankright", its first row "allow:USER,..." or "deny:USER,...": the rule the
// daily prices use; without a row every user has it), a changed IBAN is written to the
// change log and shown to the clerk, and what is shown without the right is masked.
#pragma once

#include "framework/house_key.h"

#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "engines/guests/block_numbers.h"
#include "framework/nelv.h"
#include "platform/db/db_fwd.h"

namespace engines::accounting {

class supplier_store {
public:
    // The counter's increment (characters 1-7 of anumber; 1 for a value read as 0); nullopt
    // without a counter row.
    static std::optional<long long> increment(nelv& n);

    using drawn = engines::guests::drawn_number;  // right-aligned in s_suppli.suppli's width
    // A new number for a supplier of the house. `check` is an unbuffered view of s_suppli:
    // a number another desk typed and stored meanwhile is passed over within the call.
    static drawn draw_number(nelv& n, db::cursor& check, const framework::house_key& house);

    // The number of a copy of supplier `current`: nullopt without a counter row (the copy
    // keeps the number), an empty text when the save is to draw one (increment below 10,
    // the block full, or the last number of the block not this supplier's own run), else the
    // number after the last saved supplier of the block.
    static std::optional<QString> copy_number(nelv& n, db::cursor& check, const framework::house_key& house,
                                              const QString& current);

    // --- address entry ----------------------------------------------------------------
    // The match code a name line or the city gives a blank match code: upper case.
    static QString match_default(const QString& text);
    // The city sets a blank match code unless the house's matchdef is "2" or "3".
    static bool city_sets_match(const QString& matchdef);
    // The match code's list: the words of name1, then of name2 (the first word of a line cut
    // to 30, the others to 29), then the city's first 30 characters when its first 10 are
    // not all blank; all upper case.
    static QStringList match_candidates(const QString& name1, const QString& name2, const QString& city);

    // The suppliers of the house in number order: number and match code as stored.
    static std::vector<std::pair<QString, QString>> match_codes(db::session& s, const framework::house_key& house);
    // The match code of supplier `suppli` of the house, trimmed; empty when it is not
    // stored.
    static QString match_of(db::session& s, const framework::house_key& house, const QString& suppli);
    // A salutation code's description with the last word of name2 inserted, when its
    // abbreviation is not empty and does not begin with "F": before the last comma, else
    // after a blank.
    static QString salutation(const QString& descript, const QString& abbr, const QString& name2);
    // The country of a nation: blank for the home nation, else the nation's name upper-cased.
    static QString country_of(const QString& nation, const QString& home, const QString& descript);
    // The composed address line of codes "01" to "04"; nullopt for "99" and any other code.
    static std::optional<QString> address_line(const QString& code, const QString& nation, const QString& home,
                                               const QString& zip, const QString& city, const QString& state);
    // A city's post code from the list: for GB and UK.. nations with a shown post code of two
    // parts the list's code followed by the shown inward part, else the list's code.
    static QString zip_from_city_row(const QString& nation, const QString& shown, const QString& row_zip);

    // --- bank data --------------------------------------------------------------------
    // The bank fields of a supplier (page 2 and 3).
    static const QStringList& bank_fields();
    // The signed-on user may see and change bank data and payment references.
    static bool bank_right(nelv& n, const QString& user);
    // Whole trimmed numbers compared, blanks inside ignored.
    static bool iban_changed(const QString& before, const QString& after);
    // A bank number as shown without the right: all but its last four characters as "*".
    static QString masked(const QString& bank_field);
    // The change-log line of a changed IBAN (masked numbers).
    static QString iban_note(const framework::house_key& house, const QString& suppli, const QString& before,
                             const QString& after, const QString& user);
};

}  // namespace engines::accounting

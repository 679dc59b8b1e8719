// guest_rules: the rules by which a guest's derived fields follow from what is typed (full
// name, match codes, salutation, one-line address), the number forms, the membership card
// string and the change log lines. Plain functions of their arguments, so that the address
// page, the card reader, the booking import and the tests share one rule each.
#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/xbase/date.h"

namespace engines::guests {

// --- numbers --------------------------------------------------------------------------
// A typed guest number: digits only (blanks around them pass), right-aligned in the width
// s_guest declares for it; nullopt for anything else (or a longer one), an empty text for a
// blank one.
std::optional<QString> typed_number(const QString& text);
// Right-aligned in the guest number's declared width.
QString number_text(long long n);
// The end of the number block of `number` for increment `n`: whole((number + n) / n) * n.
long long block_end(long long number, long long n);
// The print lists' number mask: the last `prec` characters of the number become "_".
QString print_mask(const QString& guest, int prec);
// The mask width a print list's control character asks for ("N": by the increment).
int print_precision(QChar control, long long increment);

// --- names and match codes --------------------------------------------------------------
// name2 from first and last name: the last name alone without a first name, else the
// right-trimmed first name, a blank and the last name, cut to `width`.
QString full_name(const QString& first, const QString& last, int width = 40);
// Particles removed as whole words from a match code in capitals (organisation WOJ).
QString removeprefix(const QString& name);
enum class name_box { name1, lastname, firstname, city };
// The match code the box supplies when it is left, nullopt when it supplies none (the
// house's matchdef excludes the box, or the box is empty). `org` is g_org.
std::optional<QString> match_from_box(name_box box, const QString& matchdef, const QString& org,
                                      const QString& name1, const QString& lastname,
                                      const QString& firstname, const QString& city);
// The suggestions of the match-code box.
QStringList match_suggestions(const QString& name1, const QString& name2, const QString& city,
                              const QString& lastname, const QString& firstname);
// The salutation text from a code's description and its abbreviation.
QString build_salutation(const QString& descript, const QString& abbr, const QString& name2,
                         const QString& name3, const QString& firstname, const QString& lastname);

// --- address ---------------------------------------------------------------------------
// The one-line address of format `code` ("01".."05"); nullopt for "99" and unknown codes.
std::optional<QString> one_line_address(const QString& code, const QString& nation, const QString& home,
                                        const QString& zip, const QString& city, const QString& state);
// A post code from the table with the inward part of the typed one kept (GB, UK.., NL..).
QString keep_inward_part(const QString& nation, const QString& typed, const QString& table_code);
// The post code a city's row gives: the row's, with the inward part of the typed code kept
// for a British address (GB, UK..) only.
QString zip_of_city_row(const QString& nation, const QString& typed, const QString& row_zip);
// The blacklist key of a guest: the eight fields right-trimmed, joined, in capitals.
QString blacklist_key(const QString& name1, const QString& name2, const QString& name3, const QString& city,
                      const QString& email, const QString& street, const QString& zip, const QString& match2);

// --- membership card -----------------------------------------------------------------
struct card_data {
    QString number, title, firstname, lastname, street, zip, city, type, birth, gender, category,
        validity, created;
};
// The parts of a card string; nullopt without "%", membership number or validity.
std::optional<card_data> parse_card(const QString& card);
// The birth date of a card (dd.mm.yy): a year above the current year's last two digits is of
// the 1900s, else of the 2000s; an empty or impossible date gives the empty date.
xbase::date card_birth(const QString& text, const xbase::date& today);
// The address page's century window for a two-digit year typed in the birth box.
int birth_century_year(int yy, const xbase::date& today);

// --- change log ------------------------------------------------------------------------
struct field_change {
    QString field;     // name as in the table
    QString old_text;  // as the log writes it; empty for a logical field
    QString new_text;
    bool logical = false;
};
// The lines of one edit (fields in table order), newest first, as they go in front of the
// log: the "E" line, then one line per field in reverse table order; empty when nothing
// changed.
QString edit_entry(const std::vector<field_change>& changes, const QString& when, const QString& user);
QString new_entry(const QString& when, const QString& user);

}  // namespace engines::guests

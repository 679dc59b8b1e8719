// traveller_rules: the arithmetic of a reservation's travellers, without tables. Persons less
// children are registered one by one (traveller 1 the main guest, 2.. the further ones); a
// lower count sets the further travellers above it aside, a higher one brings them back with
// what was typed into them before new empty ones are added. Also the customer's name and
// street taken apart for the main guest, and the two-digit year of a birth date.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>

#include "platform/xbase/date.h"
#include "platform/xbase/value.h"

namespace engines::travellers {

struct traveller {
    int no = 0;
    QHash<QString, xbase::value> fields;   // by field name of s_reser_pa, lower case

    xbase::value get(const QString& field) const { return fields.value(field); }
    QString text(const QString& field) const;   // trailing blanks removed; empty when not text
    void set(const QString& field, const xbase::value& v) { fields.insert(field, v); }
};

namespace traveller_rules {

// Fields that only the main guest's row keeps, and the fields of every row (jpurpose..email
// of the main guest; the further travellers' grid fields), in table order.
const QStringList& main_fields();
const QStringList& further_fields();

// The children counted on the main guest: each character of `list` is a digit 1..9 naming
// the counter children1..children9 of the reservation's first path. nullopt when a character
// names no counter (the count is then 0 and the form says so).
std::optional<int> children_count(const QString& list, const std::array<int, 9>& counters);

// What opening the form on stored travellers makes of the counts. `message` is the text
// name to show ("msgbox21" more to register, "msgbox22" fewer, "msgbox07" persons changed
// only), empty when nothing changed.
struct recount {
    int number = 0, children = 0;
    QString message;
    bool rows_follow = false;   // the further travellers are made to hold 2..number-children
};
recount on_load(int persons, int children, int stored_number, int stored_children);

// A change of the children count: empty when taken, else the text name of the refusal
// ("msgbox05" below 0, "msgbox06" above persons less 1).
QString children_refusal(int children, int number);

// The customer's name3 taken apart: last word the surname, the rest the first names.
struct name_parts { QString firstname, lastname; };
name_parts split_name(const QString& name3);
// The customer's street: a last word beginning with a digit is the house number.
struct street_parts { QString street, strnum; };
street_parts split_street(const QString& street);

// A two-digit year typed into a birth date: 20yy up to the current year's, else 19yy.
int birth_year(int yy, int current_year);

// The further travellers of the form, numbered from 2, with those a lower count set aside.
class further_rows {
public:
    const std::vector<traveller>& rows() const { return rows_; }
    std::vector<traveller>& rows() { return rows_; }
    traveller* find(int no);
    // Holds travellers 2..highest: rows above it are set aside, set-aside rows up to it come
    // back, then new empty rows follow until the last number is `highest`.
    void partrecs(int highest);
    int last_no() const { return rows_.empty() ? 1 : rows_.back().no; }
    size_t set_aside() const { return aside_.size(); }
    void clear() { rows_.clear(); aside_.clear(); }

private:
    std::vector<traveller> rows_;
    std::map<int, traveller> aside_;
};

// The date of a scanner or web text yyyy-mm-dd (characters 1-4, 6-7, 9-10); empty when
// it forms no valid date.
xbase::date iso2date(const QString& text);

// The issue date of a Spanish document derived from its expiry and the holder's birth (the
// validity bands of 2, 5 and 10 years by age); empty when no band fits.
xbase::date derived_issue(const xbase::date& expiry, const xbase::date& birth);

}  // namespace traveller_rules

}  // namespace engines::travellers

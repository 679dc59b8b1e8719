// room_filter: the one row filter of the room lists, the bed plan's rows and the
// reservation form's room grid alike: checked values per group (buildings, floors,
// corridors, room types; values of a group by OR, groups by AND), applied as a predicate,
// and its kind, which says who set it: the room filter dialog (user), the room-type bar of
// the plan (room type), the room grid for a provisional reservation (automatic). Whether the
// place headers show a filter in force, and which filter a path change takes away, follow
// from the kind, never from a text.
//
// text() and parse() are the filter's written form (groups joined by " AND ", values by
// " OR " in parentheses, ".T." for a group without a value, literals in double quotes with
// an inner quote doubled), for the logs and a filter kept as text: every value reads back
// exactly.
#pragma once

#include <array>
#include <vector>

#include <QString>

namespace engines::availability {

struct room_filter {
    enum class kind { none, automatic, user, room_type };

    // The fields of the four groups and the widths of their written literals.
    static constexpr std::array<const char*, 4> fields{"building", "floor", "corridor", "rtype"};
    static constexpr std::array<int, 4> widths{2, 2, 16, 1};

    kind k = kind::none;
    // Checked values per group (as stored, before padding).
    std::array<std::vector<QString>, 4> values;

    // A filter of the kind over the values (none when no group holds a value).
    static room_filter of(kind k, std::array<std::vector<QString>, 4> values);
    // Only the rooms of these types.
    static room_filter of_types(kind k, const std::vector<QString>& types);

    QString text() const;
    // Reads a written filter back as a user's; conditions on other fields and terms that
    // are none are passed over. `named[g]` tells whether the text names group g at all.
    static room_filter parse(const QString& text, std::array<bool, 4>* named = nullptr);
    // A row with these field values passes: a checked value equals the row's whole value
    // (trailing blanks aside; room types without blanks).
    bool passes(const std::array<QString, 4>& row) const;
    bool restricts() const;
    // The place headers show a filter the user set through the dialog.
    bool marks_places() const { return k == kind::user && restricts(); }
    // The literal of a value of group g as the text holds it.
    static QString literal(int group, const QString& value);
    static QString padded(int group, const QString& value);
};

}  // namespace engines::availability

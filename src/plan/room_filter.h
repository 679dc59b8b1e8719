// room_filter: the one row filter of the bed plan's rows, as the room filter dialog writes
// it: four groups (building, floor, corridor, room type) joined by " AND ", the checked
// values of a group joined by " OR " inside parentheses, ".T." for a group without a
// value. Values are literals padded to their field's width, delimited by double quotes
// with an inner quote doubled, so that every value reads back exactly.
#pragma once

#include <array>
#include <vector>

#include <QString>

namespace plan {

struct room_filter {
    // The fields of the four groups and their widths.
    static constexpr std::array<const char*, 4> fields{"building", "floor", "corridor", "rtype"};
    static constexpr std::array<int, 4> widths{2, 2, 16, 1};

    // Checked values per group (as stored, before padding).
    std::array<std::vector<QString>, 4> values;

    QString text() const;
    // Reads a filter text back; conditions on other fields and terms that are none are
    // passed over. `named[g]` tells whether the text names group g at all.
    static room_filter parse(const QString& text, std::array<bool, 4>* named = nullptr);
    // A row with these field values passes.
    bool passes(const std::array<QString, 4>& row) const;
    bool restricts() const;
    // The literal of a value of group g as the text holds it.
    static QString literal(int group, const QString& value);
    static QString padded(int group, const QString& value);
};

}  // namespace plan

// booking_record: one downloaded booking as the channel download stores it and the booking
// import reads it. An ordered list of entries, each a key and a value; a key may occur several
// times (a `quota` entry per night, an `article` group per article). Reading a key gives the
// value of its first entry, reading on gives the next entry of that key after the last one
// found. An element holding other elements is an entry with the value "START" before its
// children and one with "STOP" after them; `enter_group` narrows reading to the next such
// group. Keys are compared whole, and a key that begins with "rtype" and has "_" as its seventh
// character is stored with "," there ("rtype2_1" and "rtype2,1" are one key). An absent key
// reads as the empty text. Values are texts, except dates the socket download stores as dates.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QVariant>

namespace channels {

class booking_record {
public:
    struct entry {
        QString key;
        QVariant value;
    };

    void clear();
    void add(const QString& key, const QVariant& value);
    bool empty() const { return entries_.empty(); }
    const std::vector<entry>& entries() const { return entries_; }

    // The value of the first entry of `key` (inside the group when one is entered); reading
    // starts again from there for `next`.
    QVariant value(const QString& key);
    QString text(const QString& key) { return value(key).toString(); }
    // The next entry of the key last read by `value` or `next`, after the one found.
    std::optional<QVariant> next(const QString& key);
    bool has(const QString& key) const;
    // Every value of `key`, in order (within the entered group).
    std::vector<QVariant> values(const QString& key) const;

    // Narrows reading to the next group named `name` after the current one (the first group
    // at the first call); false when there is none, and reading is then the whole record again.
    bool enter_group(const QString& name);
    void leave_group();

    static QString normal_key(const QString& key);

private:
    std::pair<std::size_t, std::size_t> range() const;
    std::vector<entry> entries_;
    std::size_t group_begin_ = 0, group_end_ = 0;  // [begin, end) of the entered group
    bool in_group_ = false;
    QString last_key_;
    std::size_t last_pos_ = 0;  // one past the entry last found
};

}  // namespace channels

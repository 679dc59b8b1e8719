// booking_record: one downloaded booking as the channel download stores it and the booking
// import reads it. An ordered list of entries, each a key and a value; a key may occur several
// times (a `quota` entry per night, an `article` group per article). Reading a key gives the
// value of its first entry, reading on gives the next entry of that key after the last one
// found. An element holding other elements is an entry with the value "START" before its
// children and one with "STOP" after them; `enter_group` narrows reading to the next such
// group. Keys are compared whole, and a key that begins with "rtype" and has "_" as its seventh
// character is stored with "," there ("rtype2_1" and "rtype2,1" are one key). An absent key
// reads as the empty text. Values are texts, except dates the socket download stores as dates.
//
// The entries are kept as views: a text handed in is held by the record (a list the scanner
// reads, a caller's QString), and each entry's key and text are a part of a held text, made a
// QString only when a caller reads it. Adding an entry allocates nothing but the record's own
// vectors' room, which stays from booking to booking.
#pragma once

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include <QString>
#include <QStringView>
#include <QVariant>

#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::sync {

class booking_record {
public:
    struct entry {
        QString key;
        QVariant value;
    };

    enum class mark { start, stop };

    // Empties the record and lets go of the texts it held.
    void clear();
    void add(const QString& key, const QVariant& value);
    void add(const QString& key, QString&& text);
    // Holds `text` (a shallow copy) until the next clear(), so that entries may be views into
    // it; holding the text held last again costs a comparison.
    void hold(const QString& text);
    // An entry of views that stay valid while it stands: parts of a held text, or literals.
    void add_view(QStringView key, QStringView text);
    // The group's START or STOP entry (`key` as in add_view).
    void add_mark(QStringView key, mark m);
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    // Every entry as a key and a value of its own, in order.
    std::vector<entry> entries() const;

    // The value of the first entry of `key` (inside the group when one is entered); reading
    // starts again from there for `next`.
    QVariant value(const QString& key);
    QString text(const QString& key) { return value(key).toString(); }
    // The next entry of `key` after the one `value` or `next` found for it last (the first
    // when it was not read yet); reads of other keys in between do not move it.
    std::optional<QVariant> next(const QString& key);
    bool has(const QString& key) const;
    // Every value of `key`, in order (within the entered group).
    std::vector<QVariant> values(const QString& key) const;

    // Narrows reading to the next group named `name` after the current one (the first group
    // at the first call); false when there is none, and reading is then the whole record again.
    bool enter_group(const QString& name);
    void leave_group();

    static QString normal_key(const QString& key);

    // --- the value forms of the channels
    // A channel date: a date value as it is, "yyyy-mm-dd", or whole seconds since
    // 1970-01-01 00:00 (no time zone); anything else, and a date that does not exist, is
    // the empty date.
    static xbase::date date_of(const QVariant& v);
    // A channel decimal: "." is the decimal point, and so is `point` (the installation's);
    // reading stops at the first character that cannot belong to the number; 0 when none.
    static xbase::decimal decimal_of(const QString& text, QChar point = u'.');
    // A whole number of decimal digits (a sign allowed, blanks around); nullopt otherwise.
    static std::optional<long long> integer_of(const QString& text);
    // "Y" is yes, anything else no.
    static bool flag_of(const QString& text) { return text == u"Y"; }
    // A guest number right-aligned in 10 characters; empty for an empty value.
    static QString guest_number_of(const QString& text);

private:
    struct slot {
        QStringView key;
        QStringView text;
        int variant = -1;  // a value other than a text: its place in variants_
    };
    QStringView held_key(QStringView key);
    QStringView held(QString text);
    QVariant value_at(std::size_t i) const;
    bool text_is(std::size_t i, QStringView text) const;
    std::pair<std::size_t, std::size_t> range() const;
    std::vector<slot> entries_;
    QString list_;                    // the text held last (the scanner's list)
    std::vector<QString> held_;       // the other texts the views point into
    std::vector<QVariant> variants_;
    std::size_t group_begin_ = 0, group_end_ = 0;  // [begin, end) of the entered group
    bool in_group_ = false;
    std::map<QString, std::size_t> read_to_;  // per key: one past the entry last read
};

}  // namespace engines::sync

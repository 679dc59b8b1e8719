/*
 * Keeps a booking as a flat list and searches it linearly within range(). value() and next() share
 * the last key and position, so reading another key in between makes next() start over at the
 * beginning of the range. has() and values() leave that position alone.
 */
#include "sync/booking_record.h"

namespace channels {

QString booking_record::normal_key(const QString& key)
{
    // The size test keeps at(6) within the text. "rtype10_1" stays unchanged, its seventh
    // character being "0".
    if (key.startsWith(QLatin1String("rtype")) && key.size() >= 7 && key.at(6) == QLatin1Char('_')) {
        QString k = key;
        k[6] = QLatin1Char(',');
        return k;
    }
    return key;
}

void booking_record::clear()
{
    entries_.clear();
    leave_group();
}

void booking_record::add(const QString& key, const QVariant& value)
{
    entries_.push_back({normal_key(key), value});
}

std::pair<std::size_t, std::size_t> booking_record::range() const
{
    if (in_group_)
        return {group_begin_, group_end_};
    return {0, entries_.size()};
}

QVariant booking_record::value(const QString& key)
{
    const QString k = normal_key(key);
    const auto [b, e] = range();
    last_key_ = k;
    for (std::size_t i = b; i < e; ++i) {
        if (entries_[i].key == k) {
            last_pos_ = i + 1;
            return entries_[i].value;
        }
    }
    // After a miss the position is the end of the range, so next() for this key gives nullopt.
    last_pos_ = e;
    return QString();
}

std::optional<QVariant> booking_record::next(const QString& key)
{
    const QString k = normal_key(key);
    const auto [b, e] = range();
    // With `quota` at entries 2 and 5, value() leaves position 3, and next() then finds 5 and
    // leaves 6.
    std::size_t from = k == last_key_ ? std::max(last_pos_, b) : b;
    last_key_ = k;
    for (std::size_t i = from; i < e; ++i) {
        if (entries_[i].key == k) {
            last_pos_ = i + 1;
            return entries_[i].value;
        }
    }
    last_pos_ = e;
    return std::nullopt;
}

bool booking_record::has(const QString& key) const
{
    const QString k = normal_key(key);
    const auto [b, e] = range();
    for (std::size_t i = b; i < e; ++i)
        if (entries_[i].key == k)
            return true;
    return false;
}

std::vector<QVariant> booking_record::values(const QString& key) const
{
    const QString k = normal_key(key);
    const auto [b, e] = range();
    std::vector<QVariant> out;
    for (std::size_t i = b; i < e; ++i)
        if (entries_[i].key == k)
            out.push_back(entries_[i].value);
    return out;
}

bool booking_record::enter_group(const QString& name)
{
    // The search goes on from the current group's end, so groups nested inside it are passed over.
    // After a failed search the next call begins at entry 0.
    const std::size_t from = in_group_ ? group_end_ : 0;
    in_group_ = false;
    const QString start = QStringLiteral("START"), stop = QStringLiteral("STOP");
    for (std::size_t i = from; i < entries_.size(); ++i) {
        if (entries_[i].key != name || entries_[i].value.toString() != start)
            continue;
        // Nested groups of the same name are counted: for START, START, STOP, STOP at 0 to 3 the
        // depth runs 1, 2, 1, 0, giving the range [1, 3).
        int depth = 1;
        std::size_t j = i + 1;
        for (; j < entries_.size(); ++j) {
            if (entries_[j].key != name)
                continue;
            const QString v = entries_[j].value.toString();
            if (v == start)
                ++depth;
            else if (v == stop && --depth == 0)
                break;
        }
        group_begin_ = i + 1;
        group_end_ = j;  // the STOP entry, or the end of an unclosed group
        in_group_ = true;
        // Forgetting the key makes next() begin at the group's first entry.
        last_key_.clear();
        return true;
    }
    return false;
}

void booking_record::leave_group()
{
    in_group_ = false;
    group_begin_ = group_end_ = 0;
    last_key_.clear();
    last_pos_ = 0;
}

}  // namespace channels

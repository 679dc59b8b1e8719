/*
 * Keeps tags and values in two parallel arrays, in the order they were added, and searches them
 * linearly. Positions are 1-based and 0 means none. Each lookup leaves its position behind, and
 * get_next() continues from there, so get() comes first and get_next() follows. set_limit() puts a
 * window between two entries of the same tag, and set_limit_next() moves on to the next such pair.
 */
#include "framework/nelv_list.h"

#include "platform/xbase/convert.h"

namespace {
constexpr int slot_step = 50;
}

nelv_list::nelv_list()
{
    init();
}

void nelv_list::init()
{
    tags_.assign(slot_step, QString());
    values_.assign(slot_step, xbase::value(false));
    count_ = 0;
}

void nelv_list::add(const QString& tag, const xbase::value& value)
{
    QString t = tag;
    // "rtype2_1" is kept, and found, as "rtype2,1"
    if (t.left(5) == QLatin1String("rtype") && t.size() > 6 && t[6] == u'_')
        t.replace(u'_', u',');
    ++count_;
    // Both arrays grow together by 50: the 51st entry takes them to 100 slots.
    if (count_ > int(tags_.size())) {
        tags_.resize(tags_.size() + slot_step);
        values_.resize(values_.size() + slot_step, xbase::value(false));
    }
    tags_[size_t(count_ - 1)] = t;
    values_[size_t(count_ - 1)] = value;
}

int nelv_list::find(const QString& tag, int from, int to) const
{
    // Bounds are clamped to the used entries, so an empty or reversed range finds nothing.
    for (int i = std::max(from, 1); i <= std::min(to, count_); ++i) {
        if (xbase::text_exact_equal(tags_[size_t(i - 1)], tag))
            return i;
    }
    return 0;
}

xbase::value nelv_list::result(int found, bool return_false)
{
    // A miss sets the position to 0, so a further get_next() would start again at the first entry;
    // loops must stop at the first miss.
    position_ = found;
    if (found)
        return values_[size_t(found - 1)];
    return return_false ? xbase::value(false) : xbase::value(QString());
}

xbase::value nelv_list::get(const QString& tag, bool return_false_if_not_found, bool use_limit)
{
    if (use_limit && low_ && up_)
        return result(find(tag, low_ + 1, up_ - 1), return_false_if_not_found);
    return result(find(tag, 1, count_), return_false_if_not_found);
}

xbase::value nelv_list::get_next(const QString& tag, bool return_false_if_not_found, bool use_limit)
{
    if (position_ >= int(tags_.size()))
        return result(0, return_false_if_not_found);
    const int to = use_limit && low_ && up_ ? up_ - 1 : count_;
    return result(find(tag, position_ + 1, to), return_false_if_not_found);
}

bool nelv_list::set_limit(const QString& tag)
{
    position_ = 0;
    const int first = find(tag, 1, count_);
    const int second = first ? find(tag, first + 1, count_) : 0;
    if (!first || !second) {
        low_ = up_ = 0;
        return false;
    }
    low_ = first;
    up_ = second;
    // The position is now past the window's inside, so a limited get() has to come before a
    // limited get_next().
    position_ = second;
    return true;
}

bool nelv_list::set_limit_next(const QString& tag)
{
    // Pairs do not overlap: with entries of the tag at 3, 7, 10 and 15, the window 3 to 7 is
    // followed by 10 to 15. Without a current window the call fails.
    const int from = up_ + 1;
    const int first = up_ ? find(tag, from, count_) : 0;
    const int second = first ? find(tag, first + 1, count_) : 0;
    if (!first || !second) {
        low_ = up_ = 0;
        position_ = 0;
        return false;
    }
    low_ = first;
    up_ = second;
    position_ = second;
    return true;
}

QStringList nelv_list::show_all() const
{
    QStringList out;
    for (int i = 1; i <= count_; ++i)
        out << QStringLiteral("%1:  %2  -  %3").arg(i).arg(tags_[size_t(i - 1)], xbase::to_text(values_[size_t(i - 1)]));
    return out;
}

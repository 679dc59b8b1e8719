/*
 * Maps keys to values in two parallel arrays that keep the order of insertion, with a linear
 * search for each access. Only the first size_ slots hold entries; the rest is spare room filled
 * in steps. set() replaces and add() accumulates, both appending when the key is new, while get()
 * answers with the default for an unknown key.
 */
#include "framework/nelv_mapping.h"

#include "platform/xbase/convert.h"

nelv_mapping::nelv_mapping(xbase::value default_value, std::optional<int> size_step)
{
    init(std::move(default_value), size_step);
}

void nelv_mapping::init(xbase::value default_value, std::optional<int> size_step)
{
    default_ = std::move(default_value);
    // A missing, zero or negative step leaves the earlier one in force, so the arrays do not lose
    // their room to grow.
    if (size_step && *size_step > 0)
        size_step_ = *size_step;
    size_ = 0;
    keys_.assign(size_t(size_step_), xbase::value(false));
    values_.assign(size_t(size_step_), xbase::value(false));
}

// Numeric keys are compared by their number, whatever numeric type holds them, and text keys by
// exact equality; other pairs rely on the value's own comparison.
bool nelv_mapping::same_key(const xbase::value& a, const xbase::value& b)
{
    if (a.is_text() && b.is_text())
        return xbase::text_exact_equal(a.text(), b.text());
    if (a.is_numeric() && b.is_numeric())
        return a.number() == b.number();
    return a == b;
}

// Unlike get_position(), this goes through the whole array, spare slots with their .F. filler
// included.
int nelv_mapping::scan_key(const xbase::value& key) const
{
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (same_key(keys_[i], key))
            return int(i) + 1;
    }
    return 0;
}

int nelv_mapping::get_position(const xbase::value& key) const
{
    for (int i = 0; i < size_; ++i) {
        if (same_key(keys_[size_t(i)], key))
            return i + 1;
    }
    return 0;
}

// Does not look for duplicates: callers must have made sure that the key is not there yet, or the
// later entry would stay hidden behind the first.
void nelv_mapping::append(const xbase::value& key, const xbase::value& value)
{
    ++size_;
    if (size_ > int(keys_.size())) {
        keys_.resize(keys_.size() + size_t(size_step_), xbase::value(false));
        values_.resize(values_.size() + size_t(size_step_), xbase::value(false));
    }
    keys_[size_t(size_ - 1)] = key;
    values_[size_t(size_ - 1)] = value;
}

void nelv_mapping::set(const xbase::value& key, const xbase::value& value)
{
    if (const int p = get_position(key))
        values_[size_t(p - 1)] = value;
    else
        append(key, value);
}

// Adding 2 and then 3 under one key leaves 5; "ab" and then "c" leaves "abc". Mixed or other types
// throw, and the stored value stays as it was.
void nelv_mapping::add(const xbase::value& key, const xbase::value& value)
{
    const int p = get_position(key);
    if (!p) {
        append(key, value);
        return;
    }
    xbase::value& v = values_[size_t(p - 1)];
    if (v.is_numeric() && value.is_numeric())
        v = xbase::value(v.number() + value.number());
    else if (v.is_text() && value.is_text())
        v = xbase::value(v.text() + value.text());
    else
        throw xbase::type_error("nelv_mapping::add: the values cannot be added");
}

// The default is only returned, not stored, so asking for an unknown key does not make it exist.
xbase::value nelv_mapping::get(const xbase::value& key) const
{
    const int p = get_position(key);
    return p ? values_[size_t(p - 1)] : default_;
}

bool nelv_mapping::exist(const xbase::value& key) const
{
    return get_position(key) != 0;
}

void nelv_mapping::remove(const xbase::value& key)
{
    const int p = get_position(key);
    if (!p)
        return;
    // Later entries move down one slot to keep the order without gaps: removing position 2 of 4
    // moves entries 3 and 4 to 2 and 3. Positions obtained earlier are then out of date.
    for (int i = p; i < size_; ++i) {
        keys_[size_t(i - 1)] = keys_[size_t(i)];
        values_[size_t(i - 1)] = values_[size_t(i)];
    }
    --size_;
}

void nelv_mapping::clear()
{
    // Only the count is reset; the arrays keep their size and the default stays in force.
    size_ = 0;
}

void nelv_mapping::walk(const walker& fn, const std::vector<std::optional<xbase::value>>& extra) const
{
    // At most ten extra arguments are passed on. Missing or .F. ones at the end are dropped, gaps
    // before the last real one become .F.: 1, missing, 3, .F. arrives as 1, .F., 3.
    size_t last = std::min<size_t>(extra.size(), 10);
    while (last > 0) {
        const auto& a = extra[last - 1];
        if (a && !(a->is_logical() && !a->logical()))
            break;
        --last;
    }
    std::vector<xbase::value> passed;
    for (size_t i = 0; i < last; ++i)
        passed.push_back(extra[i] ? *extra[i] : xbase::value(false));
    for (int i = 1; i <= size_; ++i)
        fn(key(i), value(i), passed);
}

QStringList nelv_mapping::show_all() const
{
    QStringList out;
    for (int i = 1; i <= size_; ++i)
        out << QStringLiteral("%1:  %2  -  %3").arg(i).arg(xbase::to_text(key(i)), xbase::to_text(value(i)));
    return out;
}

/*
 * Reads a tagged value whose kind in k_ tells which alternative of the variant v_ is live. The
 * typed accessors test the kind first and throw type_error on a mismatch, so std::get runs only
 * after that test. Emptiness and equality also go by the kind before they look at the content.
 */
#include "platform/xbase/value.h"

namespace xbase {

namespace {

[[noreturn]] void wrong_kind(kind have, const char* want)
{
    throw type_error(std::string("value of type ") + char(have) + " used as " + want);
}

}  // namespace

// The reference points into this value's own storage, so it must not outlive the value or a
// reassignment of it.
const QString& value::text() const
{
    if (!is_text())
        wrong_kind(k_, "text");
    return std::get<QString>(v_);
}

const decimal& value::number() const
{
    if (!is_numeric())
        wrong_kind(k_, "number");
    return std::get<decimal>(v_);
}

bool value::logical() const
{
    if (!is_logical())
        wrong_kind(k_, "logical");
    return std::get<bool>(v_);
}

const date& value::as_date() const
{
    if (!is_date())
        wrong_kind(k_, "date");
    return std::get<date>(v_);
}

const datetime& value::as_datetime() const
{
    if (!is_datetime())
        wrong_kind(k_, "date-time");
    return std::get<datetime>(v_);
}

// Unlike as_date(), this never throws for a wrong kind: anything but a date or date-time gives a
// default-constructed date.
date value::day() const
{
    if (is_date())
        return std::get<date>(v_);
    if (is_datetime())
        return std::get<datetime>(v_).to_date();
    return {};
}

namespace detail {
object_slot::object_slot(object_ptr o) : p(std::move(o)) {}
object_slot::object_slot(const object_slot& o) = default;
object_slot::object_slot(object_slot&& o) noexcept = default;
object_slot& object_slot::operator=(const object_slot& o) = default;
object_slot& object_slot::operator=(object_slot&& o) noexcept = default;
object_slot::~object_slot() = default;
}  // namespace detail

value value::of_object(object_ptr o)
{
    value v;
    // Kind and alternative must change together, since as_object() trusts k_ when it picks the
    // slot.
    v.k_ = kind::object;
    v.v_.emplace<detail::object_slot>(std::move(o));
    return v;
}

const object_ptr& value::as_object() const
{
    if (!is_object())
        wrong_kind(k_, "object");
    return std::get<detail::object_slot>(v_).p;
}

// Null and object values are never empty; a text without characters is, and so is 0.00, whose
// mantissa is zero.
bool value::empty() const
{
    switch (k_) {
    case kind::null:
    case kind::object:
        return false;
    case kind::text:
    case kind::memo:
        // Blanks, tabs and line ends count as empty, as EMPTY() has it.
        for (QChar c : std::get<QString>(v_))
            if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
                return false;
        return true;
    case kind::number:
    case kind::integer:
    case kind::currency:
        return std::get<decimal>(v_).is_zero();
    case kind::logical:
        return !std::get<bool>(v_);
    case kind::date:
        return std::get<date>(v_).empty();
    case kind::datetime:
        return std::get<datetime>(v_).empty();
    }
    return false;
}

// Kinds must match first, so number 1 and integer 1 differ, while numbers 1.5 and 1.50 are equal.
bool operator==(const value& a, const value& b)
{
    return a.k_ == b.k_ && a.v_ == b.v_;
}

}  // namespace xbase

// The value vocabulary shared by the table layer, the evaluator and the forms.
#pragma once

#include <memory>
#include <variant>

#include <QString>

#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace xbase {

// Kinds of values and of table fields, with the type letters TYPE() gives.
enum class kind : char {
    null = 'X',
    text = 'C',      // fixed width, padded with blanks when stored
    memo = 'M',      // text without a width
    number = 'N',    // width and decimals
    integer = 'I',
    currency = 'Y',  // 4 decimals
    logical = 'L',
    date = 'D',
    datetime = 'T',
    object = 'O',    // a reference a script holds; never stored in a table
};

// What an object value refers to. The value only carries the reference and keeps the object
// alive while it is held; what the object offers is the evaluator's business.
class object {
public:
    virtual ~object() = default;
};
using object_ptr = std::shared_ptr<const object>;

namespace detail {
// The reference as a value holds it; copied and released out of line, so that the other
// kinds' copies and resets stay small enough to be inlined where values are computed.
struct object_slot {
    object_ptr p;
    explicit object_slot(object_ptr o);
    object_slot(const object_slot& o);
    object_slot(object_slot&& o) noexcept;
    object_slot& operator=(const object_slot& o);
    object_slot& operator=(object_slot&& o) noexcept;
    ~object_slot();
    friend bool operator==(const object_slot& a, const object_slot& b) { return a.p == b.p; }
};
}  // namespace detail

// Raised on an operation that the kinds of its values do not allow.
struct type_error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class value {
public:
    value() = default;  // null
    value(const QString& s) : k_(kind::text), v_(s) {}
    value(QString&& s) : k_(kind::text), v_(std::move(s)) {}
    value(const char* s) : k_(kind::text), v_(QString::fromUtf8(s)) {}
    value(const decimal& n) : k_(kind::number), v_(n) {}
    value(int n) : k_(kind::integer), v_(decimal(n)) {}
    value(long long n) : k_(kind::integer), v_(decimal(n)) {}
    value(bool b) : k_(kind::logical), v_(b) {}
    value(const date& d) : k_(kind::date), v_(d) {}
    value(const datetime& t) : k_(kind::datetime), v_(t) {}

    static value null() { return {}; }
    static value memo(const QString& s) { value v(s); v.k_ = kind::memo; return v; }
    static value currency(const decimal& n) { value v(n.rescale(4)); v.k_ = kind::currency; return v; }
    static value integer(long long n) { return value(n); }
    static value of_object(object_ptr o);

    kind type() const { return k_; }
    bool is_null() const { return k_ == kind::null; }
    bool is_text() const { return k_ == kind::text || k_ == kind::memo; }
    bool is_numeric() const { return k_ == kind::number || k_ == kind::integer || k_ == kind::currency; }
    bool is_logical() const { return k_ == kind::logical; }
    bool is_date() const { return k_ == kind::date; }
    bool is_datetime() const { return k_ == kind::datetime; }
    bool is_object() const { return k_ == kind::object; }

    // Accessors throw type_error when the value is of another kind.
    const QString& text() const;
    const decimal& number() const;
    bool logical() const;
    const date& as_date() const;
    const datetime& as_datetime() const;
    const object_ptr& as_object() const;
    // The day of a date or of a date-time; an empty date for any other value.
    date day() const;

    // EMPTY(): blank text, zero, .F., empty date; null and objects are not empty.
    bool empty() const;

    // Same kind and equal contents (texts exactly, not by the xBase "=" rule; objects when
    // they are the same object).
    friend bool operator==(const value& a, const value& b);

private:
    kind k_ = kind::null;
    std::variant<std::monostate, QString, decimal, bool, date, datetime, detail::object_slot> v_;
};

}  // namespace xbase

/*
 * Supplies the default behaviour of a binding and two ready-made kinds. The base class refuses
 * assignment, element access and calls by throwing, so a derived class overrides just what its
 * name supports. One kind forwards to a pair of callables, the other to an array; the make
 * functions return them as shared pointers to the base.
 */
#include "platform/expr/binding.h"

#include "platform/expr/array.h"
#include "platform/expr/runtime_error.h"

namespace expr {

QString name_ref::text() const
{
    return parts.join(u'.');
}

void binding::set(const xbase::value&)
{
    throw runtime_error(QStringLiteral("The name cannot be assigned"));
}

xbase::value binding::get_element(int, int)
{
    throw runtime_error(QStringLiteral("The name is not an array"));
}

void binding::set_element(int, int, const xbase::value&)
{
    throw runtime_error(QStringLiteral("The name is not an array"));
}

xbase::value binding::call(std::span<const xbase::value>)
{
    throw runtime_error(QStringLiteral("The name is not a method"));
}

namespace {

class function_binding final : public binding {
public:
    function_binding(std::function<xbase::value()> get, std::function<void(const xbase::value&)> set)
        : get_(std::move(get)), set_(std::move(set)) {}
    xbase::value get() override { return get_(); }
    void set(const xbase::value& v) override
    {
        // An absent setter makes the name read-only: the base set() throws, so the empty function
        // below is not reached.
        if (!set_)
            binding::set(v);
        set_(v);
    }

private:
    std::function<xbase::value()> get_;
    std::function<void(const xbase::value&)> set_;
};

class array_binding final : public binding {
public:
    explicit array_binding(array* a) : a_(a) {}
    // The bare name of an array reads as its first element, or .F. while it has no elements.
    xbase::value get() override { return a_->size() ? a_->items()[0] : xbase::value(false); }
    void set(const xbase::value& v) override
    {
        // Assigning to the bare name fills the whole array.
        for (xbase::value& e : a_->items())
            e = v;
    }
    bool is_array() const override { return true; }
    xbase::value get_element(int row, int column) override { return a_->at(row, column); }
    void set_element(int row, int column, const xbase::value& v) override { a_->at(row, column) = v; }

private:
    // Not owned: the array must outlive the bindings made for it.
    array* a_;
};

}  // namespace

binding_ptr make_binding(std::function<xbase::value()> get, std::function<void(const xbase::value&)> set)
{
    return std::make_shared<function_binding>(std::move(get), std::move(set));
}

binding_ptr make_array_binding(array* target)
{
    return std::make_shared<array_binding>(target);
}

}  // namespace expr

// Names that callers resolve: fields of a cursor (`field`, `alias.field`, `alias->field`),
// properties of a form (`thisform.x`), arrays of their own. A resolver is asked once per
// name and context; the binding it returns is then used on every run without looking the
// name up again.
#pragma once

#include <functional>
#include <memory>
#include <span>

#include <QStringList>

#include "platform/xbase/value.h"

namespace expr {

// A name as written, split at "." and "->", each part lower-cased:
// `S_Reser->RegDate` = {"s_reser", "regdate"} with arrow set; `thisform.i_arrival.value`
// = {"thisform", "i_arrival", "value"}.
struct name_ref {
    QStringList parts;
    bool arrow = false;  // written with "->"
    QString text() const;  // parts joined with "."
};

// Access to one resolved name. get() and set() are called on every evaluation, so they
// should read the current state (the current record) rather than a copy taken at binding.
class binding {
public:
    virtual ~binding() = default;
    virtual xbase::value get() = 0;
    virtual void set(const xbase::value& v);  // default: runtime_error "read-only"

    // Array access `name[i]`, `name(i, j)`; indexes 1-based, column 0 when one index is given.
    virtual bool is_array() const { return false; }
    virtual xbase::value get_element(int row, int column);
    virtual void set_element(int row, int column, const xbase::value& v);

    // Method call `obj.method(args)`: the resolver is asked for {"obj", "method"}.
    virtual xbase::value call(std::span<const xbase::value> args);  // default: runtime_error
};

using binding_ptr = std::shared_ptr<binding>;

// Returns nullptr when the name is not the resolver's.
using resolver = std::function<binding_ptr(const name_ref& name)>;

// Ready-made bindings.
binding_ptr make_binding(std::function<xbase::value()> get,
                         std::function<void(const xbase::value&)> set = {});
class array;
binding_ptr make_array_binding(array* target);          // element access to *target

}  // namespace expr

// The objects a context's text may name (`thisform`, `w_this`, `p_this`): exposed objects by
// name, resolved as `name.path`, `name.path = x` and `name.method(args)` through the
// objects' whitelists. A name alone gives the object's handle, which a script may hold and
// pass on, or, for layouts that print it, the object's name.
#pragma once

#include <memory>

#include <QHash>
#include <QString>

#include "platform/expr/binding.h"
#include "platform/expr/exposed_object.h"
#include "platform/expr/expr_fwd.h"

namespace expr {

class object_registry {
public:
    enum class alone { handle, name };

    explicit object_registry(alone a = alone::handle) : alone_(a) {}

    // Names are case-insensitive; a later object of the same name replaces the earlier.
    void add(const QString& name, exposed_ptr o);
    void remove(const QString& name);
    exposed_ptr find(const QString& name) const;
    bool empty() const { return objects_->isEmpty(); }

    // Binds the names of this registry, also of objects added later; the resolver shares
    // the registry's list. install() adds it to a context whose bindings add() and remove()
    // then clear; the context must outlive the registry or be given up with it.
    resolver make_resolver() const;
    void install(context& ctx);

private:
    using table = QHash<QString, exposed_ptr>;
    std::shared_ptr<table> objects_ = std::make_shared<table>();
    alone alone_;
    context* installed_ = nullptr;
};

// The binding of `path` (the name's parts after the object's) on one object: reads, writes
// and calls go through the object's whitelist.
binding_ptr member_binding(exposed_ptr o, QStringList path);

}  // namespace expr

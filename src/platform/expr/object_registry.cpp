/*
 * Keeps exposed objects in a hash under lower-case names and turns names in text into bindings on
 * them. The resolver shares that hash, so it sees later additions and removals. A name with
 * further parts becomes a binding that passes reads, writes and calls to the object; a name alone
 * becomes a fixed value.
 */
#include "platform/expr/object_registry.h"

#include "platform/expr/context.h"

namespace expr {

namespace {

class member : public binding {
public:
    member(exposed_ptr o, QStringList path) : o_(std::move(o)), path_(std::move(path)) {}
    xbase::value get() override { return o_->get(path_); }
    void set(const xbase::value& v) override { o_->set(path_, v); }
    xbase::value call(std::span<const xbase::value> args) override { return o_->call(path_, args); }

private:
    exposed_ptr o_;
    QStringList path_;
};

}  // namespace

binding_ptr member_binding(exposed_ptr o, QStringList path)
{
    return std::make_shared<member>(std::move(o), std::move(path));
}

void object_registry::add(const QString& name, exposed_ptr o)
{
    objects_->insert(name.toLower(), std::move(o));
    if (installed_)
        installed_->clear_bindings();  // a name bound before may be this object's now
}

void object_registry::remove(const QString& name)
{
    objects_->remove(name.toLower());
    if (installed_)
        installed_->clear_bindings();
}

exposed_ptr object_registry::find(const QString& name) const
{
    return objects_->value(name.toLower());
}

resolver object_registry::make_resolver() const
{
    return [objects = objects_, alone = alone_](const name_ref& n) -> binding_ptr {
        // The first part is looked up as it stands, so it must already be in lower case.
        auto it = objects->constFind(n.parts.front());
        if (it == objects->cend())
            return nullptr;
        exposed_ptr o = *it;
        if (n.parts.size() == 1) {
            // Computed once, when the name is bound; later reads repeat it until the binding is
            // cleared.
            const xbase::value v = alone == alone::name ? xbase::value(o->name()) : handle_of(o);
            return make_binding([v] { return v; });
        }
        return member_binding(std::move(o), n.parts.mid(1));
    };
}

void object_registry::install(context& ctx)
{
    // Only the context installed last is remembered and has its bindings cleared.
    installed_ = &ctx;
    ctx.add_resolver(make_resolver());
}

}  // namespace expr

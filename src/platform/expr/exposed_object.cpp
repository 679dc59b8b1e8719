/*
 * Looks up, reads, writes and calls the members an object has chosen to show, each kept as a
 * callable under its lower-case path. get(), set() and call() first try the path on this object;
 * failing that, walk() finds a property holding another exposed object, and the same operation
 * goes on there with the rest of the path. A path that leads nowhere ends in a runtime_error.
 */
#include "platform/expr/exposed_object.h"

#include "platform/expr/runtime_error.h"

namespace expr {

exposed_object& exposed_object::property(const QString& path, getter g, setter s)
{
    const QString key = path.toLower();
    properties_.insert(key, std::move(g));
    // Registering a path again without a setter removes the earlier one; otherwise the new
    // property would still be writable through the old setter.
    if (s)
        setters_.insert(key, std::move(s));
    else
        setters_.remove(key);
    return *this;
}

exposed_object& exposed_object::property_value(const QString& path, xbase::value v)
{
    return property(path, [v] { return v; });
}

exposed_object& exposed_object::add_method(const QString& name, method m)
{
    methods_.insert(name.toLower(), std::move(m));
    return *this;
}

// The pointer leads into the table, so it must not be kept across a later registration.
const exposed_object::getter* exposed_object::find_property(const QString& path) const
{
    auto it = properties_.constFind(path.toLower());
    return it == properties_.cend() ? nullptr : &*it;
}

const exposed_object::setter* exposed_object::find_setter(const QString& path) const
{
    auto it = setters_.constFind(path.toLower());
    return it == setters_.cend() ? nullptr : &*it;
}

const exposed_object::method* exposed_object::find_method(const QString& name) const
{
    auto it = methods_.constFind(name.toLower());
    return it == methods_.cend() ? nullptr : &*it;
}

std::shared_ptr<const exposed_object> exposed_object::of(const xbase::value& v)
{
    if (!v.is_object())
        return nullptr;
    // An object value of some other class gives nullptr too, just like a value that holds no
    // object.
    return std::dynamic_pointer_cast<const exposed_object>(v.as_object());
}

void exposed_object::unknown(const QStringList& path) const
{
    throw runtime_error(QStringLiteral("'%1' is not a member of %2").arg(path.join(u'.').toUpper(), name_.toUpper()));
}

// For "grid.column1.width" it tries "grid.column1", then "grid". The longest prefix that yields an
// object decides; shorter ones are not tried if the member is missing there. At least one part is
// always left over, so the recursion works on ever shorter paths.
std::pair<const exposed_object*, QStringList> exposed_object::walk(const QStringList& path,
                                                                   std::shared_ptr<const exposed_object>& keep) const
{
    // the whole path first, then shorter prefixes that hold an object of their own
    for (qsizetype n = path.size() - 1; n >= 1; --n) {
        if (const getter* g = find_property(path.mid(0, n).join(u'.'))) {
            if (auto inner = of((*g)())) {
                // The getter's result is a temporary and may be the only holder of the object, so
                // the caller's `keep` must own it while the raw pointer is in use.
                keep = inner;
                return {inner.get(), path.mid(n)};
            }
        }
    }
    return {nullptr, {}};
}

xbase::value exposed_object::get(const QStringList& path) const
{
    const QString whole = path.join(u'.');
    if (const getter* g = find_property(whole))
        return (*g)();
    if (path.size() == 1)
        if (const method* m = find_method(whole))
            return (*m)({});  // a method named without parentheses is called
    std::shared_ptr<const exposed_object> keep;
    if (auto [inner, rest] = walk(path, keep); inner)
        return inner->get(rest);
    // After a descent this runs on the inner object, so the message names that object and only the
    // part of the path left there.
    unknown(path);
}

void exposed_object::set(const QStringList& path, const xbase::value& v) const
{
    const QString whole = path.join(u'.');
    if (const setter* s = find_setter(whole)) {
        (*s)(v);
        return;
    }
    // Checked before walking, so that a known property without a setter is reported as read-only
    // and not as unknown.
    if (find_property(whole))
        throw runtime_error(QStringLiteral("'%1' of %2 is read-only").arg(whole.toUpper(), name_.toUpper()));
    std::shared_ptr<const exposed_object> keep;
    if (auto [inner, rest] = walk(path, keep); inner) {
        inner->set(rest, v);
        return;
    }
    unknown(path);
}

xbase::value exposed_object::call(const QStringList& path, std::span<const xbase::value> args) const
{
    // Properties are not tried for the last part: calling a plain property by name ends as an
    // unknown member.
    if (path.size() == 1)
        if (const method* m = find_method(path.front()))
            return (*m)(args);
    std::shared_ptr<const exposed_object> keep;
    if (auto [inner, rest] = walk(path, keep); inner)
        return inner->call(rest, args);
    unknown(path);
}

}  // namespace expr

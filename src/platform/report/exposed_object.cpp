/*
 * Keeps getters and methods under lower-cased names and lower-cases the name on lookup too, so
 * case does not matter; the registering calls return the object so that they can be chained.
 */
#include "platform/report/exposed_object.h"

namespace report {

exposed_object& exposed_object::property(const QString& path, getter g)
{
    properties_.insert(path.toLower(), std::move(g));
    return *this;
}

exposed_object& exposed_object::property_value(const QString& path, xbase::value v)
{
    // The lambda holds its own copy, so each read gives the value as it was registered.
    return property(path, [v] { return v; });
}

exposed_object& exposed_object::add_method(const QString& name, method m)
{
    methods_.insert(name.toLower(), std::move(m));
    return *this;
}

const exposed_object::getter* exposed_object::find_property(const QString& path) const
{
    auto it = properties_.constFind(path.toLower());
    return it == properties_.cend() ? nullptr : &*it;
}

const exposed_object::method* exposed_object::find_method(const QString& name) const
{
    auto it = methods_.constFind(name.toLower());
    return it == methods_.cend() ? nullptr : &*it;
}

}  // namespace report

// What an object shows to configuration text: a whitelist of properties (by dotted path, as
// the text writes them: "i_stat_10.value") and methods. Text reaches the object only through
// this list; there is no general access to the members of a form or any other C++ object.
//
// An exposed object is a value (xbase::kind::object): a script holds it in a variable, passes
// it on and reaches its members as `var.path`, `var.path = x` and `var.method(args)`. Holding
// the value keeps the object alive, so an object that owns something (a form opened for a
// script) lets go of it when the last holder does.
#pragma once

#include <functional>
#include <memory>
#include <span>

#include <QHash>
#include <QString>
#include <QStringList>

#include "platform/xbase/value.h"

namespace expr {

class exposed_object : public xbase::object {
public:
    using getter = std::function<xbase::value()>;
    using setter = std::function<void(const xbase::value&)>;
    using method = std::function<xbase::value(std::span<const xbase::value>)>;

    explicit exposed_object(QString name = {}) : name_(std::move(name)) {}

    // Paths and names are case-insensitive. A property without a setter is read-only.
    exposed_object& property(const QString& path, getter g, setter s = {});
    exposed_object& property_value(const QString& path, xbase::value v);  // a fixed value
    exposed_object& add_method(const QString& name, method m);

    // The object's name (a form's name); layouts print it when they name the object alone.
    const QString& name() const { return name_; }
    const getter* find_property(const QString& path) const;
    const setter* find_setter(const QString& path) const;
    const method* find_method(const QString& name) const;

    // Access by the parts of a name after the object's own (lower case). A path that is not
    // a property whole may lead through a property that holds another exposed object
    // ("grid.column1.width"). Unknown members and read-only properties raise runtime_error.
    xbase::value get(const QStringList& path) const;
    void set(const QStringList& path, const xbase::value& v) const;
    xbase::value call(const QStringList& path, std::span<const xbase::value> args) const;

    // The exposed object a value holds, or nullptr.
    static std::shared_ptr<const exposed_object> of(const xbase::value& v);

private:
    // The object and the rest of the path below the longest property prefix that holds one.
    std::pair<const exposed_object*, QStringList> walk(const QStringList& path, std::shared_ptr<const exposed_object>& keep) const;
    [[noreturn]] void unknown(const QStringList& path) const;

    QString name_;
    QHash<QString, getter> properties_;
    QHash<QString, setter> setters_;
    QHash<QString, method> methods_;
};

using exposed_ptr = std::shared_ptr<const exposed_object>;

// A C++ object (a form) that names the members scripts may reach beyond what its holder
// exposes for every object of its kind.
class exposes_members {
public:
    virtual ~exposes_members() = default;
    virtual void expose(exposed_object& o) = 0;
};

inline xbase::value handle_of(exposed_ptr o) { return xbase::value::of_object(std::move(o)); }

}  // namespace expr

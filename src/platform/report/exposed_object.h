// What a calling form shows to its layouts: a whitelist of properties (by dotted path, as a
// layout writes them: "i_stat_10.value") and methods. A layout reaches the form only through
// this list; there is no general access to the form's members.
#pragma once

#include <functional>
#include <span>

#include <QHash>
#include <QString>

#include "platform/xbase/value.h"

namespace report {

class exposed_object {
public:
    using getter = std::function<xbase::value()>;
    using method = std::function<xbase::value(std::span<const xbase::value>)>;

    explicit exposed_object(QString name = {}) : name_(std::move(name)) {}

    // Paths and names are case-insensitive.
    exposed_object& property(const QString& path, getter g);
    exposed_object& property_value(const QString& path, xbase::value v);  // a fixed value
    exposed_object& add_method(const QString& name, method m);

    // The object's own value when a layout names it alone (its name).
    const QString& name() const { return name_; }
    const getter* find_property(const QString& path) const;
    const method* find_method(const QString& name) const;

private:
    QString name_;
    QHash<QString, getter> properties_;
    QHash<QString, method> methods_;
};

}  // namespace report

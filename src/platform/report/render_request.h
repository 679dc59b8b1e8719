// What a caller hands to the report layer: its data session (the layouts read the cursor it
// has selected, in its current order and filter, and every other cursor of the session with
// its current row), the variables (`p_...`), and the objects a layout may read through their
// whitelists (`p_this`, `p_self`, `w_this`).
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QHash>
#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/report/exposed_object.h"
#include "platform/xbase/value.h"

namespace report {

struct render_request {
    db::session* session = nullptr;
    QString cursor;  // alias of the cursor that drives the detail; empty = the selected one
    std::vector<std::pair<QString, xbase::value>> variables;
    QHash<QString, std::shared_ptr<const exposed_object>> objects;  // by lower-case name
    std::function<QDateTime()> clock;  // DATE() and the like; the workstation's clock when empty
    QString folder;  // the program folder: pictures named by relative paths are found below it

    render_request& set(const QString& name, xbase::value v)
    {
        variables.emplace_back(name, std::move(v));
        return *this;
    }
    render_request& expose(const QString& name, std::shared_ptr<const exposed_object> o)
    {
        objects.insert(name.toLower(), std::move(o));
        return *this;
    }
};

}  // namespace report

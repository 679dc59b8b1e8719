// What a caller hands to the export dialog: the parameters that become variables while the
// export runs (`p_this` the calling form, `p_self` the calling control, both as the objects
// the layouts may read), the layout files rendered in order into one file, the caller's id
// (which keys the allowed types and the mail subject), the proposed file name and whether
// the export runs at once with the defaults.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "platform/db/db_fwd.h"
#include "platform/report/exposed_object.h"
#include "platform/xbase/value.h"

namespace report {

struct export_request {
    db::session* session = nullptr;  // the caller's: its selected cursor drives the layouts
    std::vector<std::pair<QString, xbase::value>> params;
    QHash<QString, std::shared_ptr<const exposed_object>> objects;  // "p_this", "p_self"
    QStringList layouts;
    QString callid;
    QString file_name;
    bool automatic = false;
};

}  // namespace report

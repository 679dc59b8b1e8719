// audit_hooks: what the shell asks of the audit trail without linking it. The audit trail's
// form library sets them when its forms are registered; without them nothing is logged and
// the menu's two log entries are unavailable.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "platform/db/db_fwd.h"

class QWidget;

namespace desk_api {

struct audit_hooks {
    // The session rules with the audit trail's row triggers added; before the first session.
    std::function<std::shared_ptr<const db::trigger_set>(std::shared_ptr<const db::trigger_set>)> rules;
    // After the start-up: makes the objects the data version asks for (1 = the change log,
    // 2 = the audit log); `unattended` for kovauto.
    std::function<void(db::session&, bool log1, bool log2, bool unattended)> start;
    // Whether the object of log 1 or 2 exists.
    std::function<bool(int log)> present;
    // Opens the log viewer of log 1 or 2 in `area`.
    std::function<void(int log, QWidget* area)> view;
    // At the end of the run.
    std::function<void()> stop;

    static void set(audit_hooks h);
    static const audit_hooks& get();
};

}  // namespace desk_api

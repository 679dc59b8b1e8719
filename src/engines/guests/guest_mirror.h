// guest_mirror: the MySQL mirror of the guest file (only while g_mysql is set), an interface
// with nothing installed by default: the installation installs the real one, tests fakes.
// The guest form, the customer merge and the mirror's push queue reach it here.
#pragma once

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QChar>
#include <QString>

#include "platform/xbase/value.h"

namespace engines::guests {

// A row the mirror gives of what other houses wrote: a guest (s_guest) or a stay-history
// row (s_guest_st), field by field; the pull puts it under the local house.
struct mirror_row {
    bool stay = false;     // a row of s_guest_st, else of s_guest
    bool deleted = false;  // deleted on the mirror (sy_deleted "X")
    std::vector<std::pair<QString, xbase::value>> fields;
};
struct mirror_changes {
    QString until;                 // the mirror's time the rows reach; empty: none came
    std::vector<mirror_row> rows;  // oldest first
};

class guest_mirror {
public:
    virtual ~guest_mirror();
    // One connection for the pushes of one save; false when the mirror cannot be reached.
    virtual bool open() { return true; }
    virtual void close() {}
    // Mode "I" insert, "U" update, "D" deleted; the cursor stands on the guest row. False
    // when the mirror refused or could not be reached.
    virtual bool push_guest(const db::cursor& guest, QChar mode) = 0;
    // A stay-history row (s_guest_st, the cursor on it), mode "U" or "D"; false likewise.
    virtual bool push_stay(const db::cursor& stay, QChar mode) = 0;
    // The guests and stay-history rows written by houses other than `house` after `since`
    // (year-month-day hours:minutes:seconds); nullopt when the mirror cannot be reached.
    virtual std::optional<mirror_changes> changes_since(const framework::house_key& house, const QString& since);
};

void set_guest_mirror(std::shared_ptr<guest_mirror> m);
guest_mirror* mirror();

}  // namespace engines::guests

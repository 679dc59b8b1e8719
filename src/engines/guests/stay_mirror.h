// The MySQL mirror of the stay history (guest data exchange): the reservation form pushes a
// reservation's s_guest_st rows after each save and deletion, while the general setting
// "mysql" (g_mysql) names a mirror. Nothing is installed by default; the guest data
// exchange installs the real one, tests a fake.
#pragma once

#include "framework/house_key.h"

#include <memory>
#include <utility>
#include <vector>

#include <QString>

#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/value.h"

namespace engines::guests {

// One stay-history row: its fields by name, key orgc + firmc + ident + position + type.
using stay_row = std::vector<std::pair<QString, xbase::value>>;

class stay_mirror {
public:
    virtual ~stay_mirror();
    // One connection for one propagation; false when the server cannot be reached.
    virtual bool open() = 0;
    // Marks every mirror row of the reservation deleted.
    virtual void mark_all_deleted(const framework::house_key& guest_house, const QString& ident) = 0;
    // "I" insert or replace, "U" update and clear the deleted mark (insert when missing),
    // "D" mark deleted.
    virtual void push(const stay_row& row, QChar mode) = 0;
    virtual void close() = 0;
};

// The stored stay-history rows of reservation `ident` of the guest file `guest_house`, by
// position and type: what a push sends.
std::vector<stay_row> stored_stay_rows(db::session& s, const framework::house_key& guest_house, const QString& ident);

void set_stay_mirror(std::shared_ptr<stay_mirror> m);
// The installed mirror; nullptr when none is, or while g_mysql of `state` is empty.
stay_mirror* active_stay_mirror(const framework::globals& state);

}  // namespace engines::guests

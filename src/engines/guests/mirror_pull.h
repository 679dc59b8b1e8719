// mirror_pull: the guests and stay-history rows that other houses wrote to the mirror since
// the watermark of a guest-file house (counter "my" + org + firm, made far ahead when it is
// missing, so nothing comes until the administrator sets an earlier time), put under that
// house. One workstation pulls a house at a time (the counter row's lock); a pulled deletion
// of a guest that is still booked, billed or linked keeps the guest and is logged; the
// watermark moves only once the rows are stored. The guest form pulls through its own
// buffers and save; the unattended program through cursors of its own, once per house of
// every synchronisation cycle.
#pragma once

#include <functional>

#include <QString>

#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"

namespace engines::guests {

class guest_mirror;

// `g` and `st`: s_guest and s_guest_st of the session; `store` stores them (false: nothing
// of the pull is kept). `source` names the caller in the run log; `state` the user a new
// watermark is stamped with. False when nothing was pulled.
bool mirror_pull(db::session& s, nelv& n, const framework::globals& state, guest_mirror& m, const QString& org,
                 const QString& firm, db::cursor& g, db::cursor& st,
                 const QString& source, const std::function<bool()>& store);
// The same through cursors of its own, stored in one transaction.
bool mirror_pull_house(db::session& s, nelv& n, const framework::globals& state, guest_mirror& m, const QString& org,
                       const QString& firm, const QString& source);

}  // namespace engines::guests

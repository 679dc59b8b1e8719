/*
 * Holds one shared stay mirror for the whole program and lends out a plain pointer to it, or null
 * while the g_mysql setting is blank.
 */
#include "engines/stay_mirror.h"

#include "framework/globals.h"

namespace engines {

stay_mirror::~stay_mirror() = default;

namespace {
std::shared_ptr<stay_mirror>& slot()
{
    static std::shared_ptr<stay_mirror> m;
    return m;
}
}  // namespace

void set_stay_mirror(std::shared_ptr<stay_mirror> m) { slot() = std::move(m); }

stay_mirror* active_stay_mirror(const framework::globals& state)
{
    if (state.inst.g_mysql.trimmed().isEmpty())
        return nullptr;
    return slot().get();
}

}  // namespace engines

/*
 * Keeps one set of hooks for the whole process, which set replaces whole and get lends by
 * reference.
 */
#include "desk_api/audit_hooks.h"

namespace desk_api {

namespace {
audit_hooks& hooks()
{
    static audit_hooks h;
    return h;
}
}  // namespace

void audit_hooks::set(audit_hooks h) { hooks() = std::move(h); }
const audit_hooks& audit_hooks::get() { return hooks(); }

}  // namespace desk_api

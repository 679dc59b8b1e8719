/*
 * Keeps the registered dialog in a function-local static, created on first use, and moves each
 * request into it.
 */
#include "framework/forms/export_link.h"

namespace {
export_link::dialog& target()
{
    static export_link::dialog d;
    return d;
}
}  // namespace

void export_link::set(dialog d) { target() = std::move(d); }

bool export_link::open(report::export_request r)
{
    if (!target())
        return false;
    target()(std::move(r));
    return true;
}

// Controls of the reservation pages: framework controls with the page's own steps around
// the framework's (before its When, after its confirmation and its refresh), and a
// description box that shows only what the page writes into it.
#pragma once

#include "framework/forms/hooked.h"
#include "framework/forms/nelvdescript.h"
#include "platform/db/cursor.h"

namespace reservation {

// The pages' controls with their own steps: the forms layer's.
using forms::hooked;

// A display whose text the page computes.
class shown : public nelvdescript {
public:
    using nelvdescript::nelvdescript;

protected:
    void on_refresh() override {}
};

// The beds group 1 of a split path takes in a "K" house: the path's beds less its fill-up
// beds and the beds of groups 2 to 6; below 0 when those take more than all the beds.
inline xbase::decimal group1_beds(const db::cursor& path)
{
    xbase::decimal rest = path.number(QStringLiteral("beds")) - path.number(QStringLiteral("bfill"));
    for (int g = 2; g <= 6; ++g)
        rest -= path.number(QStringLiteral("b%1").arg(g));
    return rest;
}

}  // namespace reservation

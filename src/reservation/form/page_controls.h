// Controls of the reservation pages: framework controls with the page's own steps run after
// the framework's (its confirmation and its refresh), and a description box that shows only
// what the page writes into it.
#pragma once

#include <functional>

#include "framework/forms/nelvdescript.h"

namespace reservation {

template <class Base>
class hooked : public Base {
public:
    using Base::Base;
    std::function<void()> on_valid;
    std::function<void()> on_refreshed;
    bool valid() override
    {
        const bool ok = Base::valid();
        if (ok && on_valid)
            on_valid();
        return ok;
    }

protected:
    void on_refresh() override
    {
        Base::on_refresh();
        if (on_refreshed)
            on_refreshed();
    }
};

// A display whose text the page computes.
class shown : public nelvdescript {
public:
    using nelvdescript::nelvdescript;

protected:
    void on_refresh() override {}
};

}  // namespace reservation

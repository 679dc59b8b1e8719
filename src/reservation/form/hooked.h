// hooked: a framework control with a page's own steps around the framework's: `on_when`
// before its When, `on_valid` after a Valid that held, `on_refreshed` after its refresh.
// The pages and dialogs of the reservation give their controls their work this way
// instead of a subclass each.
#pragma once

#include <functional>

namespace reservation {

template <class Base>
class hooked : public Base {
public:
    using Base::Base;
    std::function<void()> on_when;
    std::function<void()> on_valid;
    std::function<void()> on_refreshed;
    bool when() override
    {
        if (on_when)
            on_when();
        return Base::when();
    }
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

}  // namespace reservation

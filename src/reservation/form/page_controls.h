// Controls the reservation form's pages share: a framework control with the page's own
// steps after the framework's, and a display whose text the page computes.
#pragma once

#include <functional>

#include "framework/forms/nelvdescript.h"

namespace reservation {

// `on_when` and `on_valid` run after the framework's When and Valid; `gate` narrows the edit
// state the bar gives (false: disabled and read-only, as a closed record's field).
template <class Base>
class hooked : public Base {
public:
    using Base::Base;
    std::function<bool()> on_when;
    std::function<void()> on_valid;
    std::function<void()> on_refreshed;
    std::function<bool()> gate;
    bool when() override { return Base::when() && (!on_when || on_when()); }
    bool valid() override
    {
        const bool ok = Base::valid();
        if (ok && on_valid)
            on_valid();
        return ok;
    }
    void apply_edit_state(bool enabled, bool read_only) override
    {
        const bool open = !gate || gate();
        Base::apply_edit_state(enabled && open, read_only || !open);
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

// Controls of the reservation pages: framework controls with the page's own steps around
// the framework's (before its When, after its confirmation and its refresh), and a
// description box that shows only what the page writes into it.
#pragma once

#include <functional>

#include "framework/forms/nelvdescript.h"
#include "platform/db/cursor.h"

namespace reservation {

// `on_when` runs before the framework's When, `on_valid` after its Valid; `gate` narrows the edit
// state the bar gives (false: disabled and read-only, as a closed record's field); `refused`
// gives why the page does not take a value the control itself takes (empty: taken).
template <class Base>
class hooked : public Base {
public:
    using Base::Base;
    std::function<void()> on_when;
    std::function<void()> on_valid;
    std::function<void()> on_refreshed;
    std::function<bool()> gate;
    std::function<QString()> refused;
    QString refusal() const override
    {
        const QString own = Base::refusal();
        return own.isEmpty() && refused ? refused() : own;
    }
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

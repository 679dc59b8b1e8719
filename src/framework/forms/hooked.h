// hooked: a framework control with the page's own rule around the framework's steps, in
// place of a subclass per control. The rule's slots are the steps of an input: before its
// When (the focus coming in), after its GotFocus, after its Valid took the value (the
// confirmation), the refusal of a value the control itself takes, after its refresh, and a
// gate on the edit state the bar gives. The page builder fills them from an input's
// declaration; a page that makes a control itself sets them on it.
#pragma once

#include <functional>

#include <QString>

namespace forms {

// The slots of an input's own rule; an empty slot adds nothing to the framework's step.
struct input_rule {
    std::function<void()> on_when;       // before the framework's When
    std::function<void()> entered;       // after the control's own GotFocus
    std::function<void()> on_valid;      // after its Valid took the value (the value is in the record)
    std::function<QString()> refused;    // why the page does not take a value the control takes (empty: taken)
    std::function<void()> on_refreshed;  // after its refresh
    std::function<bool()> gate;          // false: disabled and read-only, as a closed record's field

    bool empty() const { return !on_when && !entered && !on_valid && !refused && !on_refreshed && !gate; }
};

template <class Base>
class hooked : public Base, public input_rule {
public:
    using Base::Base;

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
    void got_focus() override
    {
        Base::got_focus();
        if (entered)
            entered();
    }
    bool valid() override
    {
        if (!Base::valid())
            return false;
        if (on_valid)
            on_valid();
        return true;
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

}  // namespace forms

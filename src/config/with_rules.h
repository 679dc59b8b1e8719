// with_rules: an input of an editor that runs a rule of the editor once its own Valid
// accepted the value, and after each refresh (a display of the editor's own beside it).
#pragma once

#include <functional>

namespace config {

template <class Base>
class with_rules : public Base {
public:
    using Base::Base;
    std::function<void()> after_valid;
    std::function<void()> after_refresh;
    bool valid() override
    {
        if (!Base::valid())
            return false;
        if (after_valid)
            after_valid();
        return true;
    }

protected:
    void on_refresh() override
    {
        Base::on_refresh();
        if (after_refresh)
            after_refresh();
    }
};

}  // namespace config

// count_spinner: a count box of the room pages (the wizard's persons and pairs, the beds per
// group of the persons and beds sub-page, the rooms requested per type): 0 to `top` (999
// unless set), zero shown empty, whole counts without
// decimals; a spin step is confirmed at once, as a typed value is when the box is left. The
// page's step after a taken value may refuse it (false): the box and its field go back to
// the value before.
#pragma once

#include <functional>

#include "framework/forms/nelvspinner.h"

namespace reservation {

class count_spinner : public nelvspinner {
public:
    count_spinner(const QString& name, QWidget* parent, const QString& source, std::function<bool()> changed);

    bool valid() override;
    void stepBy(int steps) override;
    // A whole count without decimals, a part of a bed with the field's.
    QString textFromValue(double v) const override;
    int top = 999;

protected:
    void on_refresh() override;

private:
    std::function<bool()> changed_;
};

}  // namespace reservation

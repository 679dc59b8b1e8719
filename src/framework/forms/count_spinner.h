// count_spinner: a box for a count (beds, spare beds, persons and pairs, rooms requested per
// type, a house's list limits): 0 to `top` (999 unless set), whole counts without decimals
// (a part of a bed keeps the field's decimals); a spin step is confirmed at once, as a typed
// value is when the box is left. Zero is shown empty unless `blank_zero` is off. The page's
// step after a taken value may refuse it (false): the box and its field go back to the
// value before.
#pragma once

#include <functional>

#include "framework/forms/nelvspinner.h"

namespace forms {

class count_spinner : public nelvspinner {
public:
    count_spinner(const QString& name, QWidget* parent, const QString& source, std::function<bool()> changed = {});

    bool valid() override;
    void stepBy(int steps) override;
    // A whole count without decimals, a part of a bed with the field's.
    QString textFromValue(double v) const override;
    int top = 999;
    // Zero shown empty (the requests of a page) or as 0 (a stored count).
    void set_blank_zero(bool on);
    // While a spin step is confirmed: its steps (up above 0, down below); 0 for a typed
    // value. A page whose spin step does other work than a typed change asks it.
    int stepping() const { return stepping_; }

protected:
    void on_refresh() override;

private:
    std::function<bool()> changed_;
    int stepping_ = 0;
};

}  // namespace forms

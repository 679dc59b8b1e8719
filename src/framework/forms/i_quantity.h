// i_quantity: the quantity cell of a grid (unbound, 0 to 999). While it has the focus it wears
// the colours of its container and widens its grid column by 40 pixels, so that the arrows do
// not cover the number; leaving it narrows the column again.
#pragma once

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvspinner.h"

class i_quantity : public nelvspinner {
    Q_OBJECT
public:
    explicit i_quantity(QWidget* parent = nullptr, forms::grid_column* column = nullptr);

    forms::grid_column* column = nullptr;   // the container it widens
    static constexpr int widening = 40;

    void got_focus() override;
    void lost_focus() override;

protected:
    void on_refresh() override;

private:
    bool widened_ = false;
};

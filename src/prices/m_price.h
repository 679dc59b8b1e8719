// m_price: the recalculation of a house's formula prices as a window: opened by the price
// list editor for its house and by the synchronisation run of the interactive program. It
// shows the house and a progress bar, starts its work when it is shown, tells once at the
// end what failed (each failing formula with article, date and message; a failed store with
// its error) and closes by itself. The work is engines::prices::formula_prices; the unattended
// program runs that directly and logs instead of showing.
#pragma once

#include "engines/prices/formula_prices.h"
#include "framework/forms/house_run.h"

namespace prices {

class m_price : public forms::house_run {
    Q_OBJECT

public:
    // `org`, `firm`: the house recalculated; blank: the user's house.
    m_price(const QString& org, const QString& firm, QWidget* parent = nullptr);

    void load() override;

    // Whether the window has anything to do (the house has formula prices from today on and
    // the organisation's own trigger file is there); a window without stays closed.
    bool wanted() const { return wanted_; }
    // The outcome of the run (on the first showing).
    const engines::prices::formula_prices::outcome& outcome() const { return outcome_; }

    // The text of the notice after a run with failing formulas, and after a failed store.
    QString failures_text() const;
    QString store_text() const;

protected:
    void work() override;

private:
    bool wanted_ = false;
    engines::prices::formula_prices::outcome outcome_;
};

}  // namespace prices

// m_float: the floating recalculation of a house's allotments as a window, opened by the
// allotment form's first own button for its house. It shows the house and a progress bar,
// runs once when it is shown (engines::allotments::allotment_float, one night a transaction), tells the
// failed night's text when a save fails, and closes by itself. The unattended program runs
// the engine directly and writes that text to its error file instead.
#pragma once

#include "engines/allotments/allotment_float.h"
#include "framework/forms/house_run.h"

namespace allotments {

class m_float : public forms::house_run {
    Q_OBJECT

public:
    // `org`, `firm`: the house; blank: the user's house.
    m_float(const QString& org, const QString& firm, QWidget* parent = nullptr);

    const engines::allotments::allotment_float::result& result() const { return result_; }

protected:
    void work() override;

private:
    engines::allotments::allotment_float::result result_;
};

}  // namespace allotments

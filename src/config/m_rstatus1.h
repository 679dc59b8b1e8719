// m_rstatus1: the house's note of a day, opened by the room plan on a day column's header.
// It shows the stored note of the first day; over a range of days the new text may be
// appended to the notes the days hold (each keeps its note whole, the new text on a line
// below it) instead of replacing them.
#pragma once

#include "config/day_status_dialog.h"
#include "framework/forms/forms_fwd.h"

namespace config {

class m_rstatus1 : public day_status_dialog {
    Q_OBJECT

public:
    explicit m_rstatus1(const xbase::date& day, const QString& orgfirm = {}, QWidget* parent = nullptr);

    nelveditbox* i_text = nullptr;
    nelvprompt* append = nullptr;
    nelvcheckbox* i_append = nullptr;

    void init() override;
    // The append option is offered only over more than one day.
    void refreshappend();

    static constexpr int text_limit = 240;

protected:
    void write(const xbase::date& first, const xbase::date& last) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
};

}  // namespace config

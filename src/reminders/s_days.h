// s_days: the marked days of a house. A list of the house's periods in start order and one
// details page; a period is keyed by its house and its first day, and a second period of the
// house starting on the same day is refused at the save (the duplicate-key check on s_days1).
// Every reader finds a day's mark by one rule (engines::common::dated_values::mark_of); the list page
// tells the user how overlapping periods count.
#pragma once

#include "framework/forms/config_editor.h"

class QLabel;

namespace reminders {

class s_days : public forms::config_editor {
    Q_OBJECT

public:
    explicit s_days(QWidget* parent = nullptr);

    QLabel* d_help = nullptr;   // how overlapping periods count
};

}  // namespace reminders

// s_dates: the due dates of a house, closed ones too, in due order (alkey). Rows added here
// belong to no reservation: the house's own due dates, with the type the check table gives
// as this form's default (blank without one). The due-date lists read what is saved here.
// A save does not look for an equal key: several rows may share a due time.
#pragma once

#include "framework/forms/config_editor.h"

namespace reminders {

class s_dates : public forms::config_editor {
    Q_OBJECT

public:
    explicit s_dates(QWidget* parent = nullptr);
};

}  // namespace reminders

// s_attract: the attractions of a house: list and details, the record bar saving s_attract
// alone. Times are typed "HH:MM" on the reference day; a start moved keeps the length.
// Opened for another form's attraction input (the event editor's) it is that input's picker:
// button 1 or a double click on the list pastes the current code (forms::code_paste).
#pragma once

#include "framework/forms/code_paste.h"
#include "framework/forms/config_editor.h"

namespace attractions {

class s_attract : public forms::config_editor {
    Q_OBJECT

public:
    explicit s_attract(forms::code_paste::opening o = {}, QWidget* parent = nullptr);
    void load() override;
    // "HH:MM" typed into the start or the end; false when the end is not after the start.
    bool enter_begin(const QString& typed);
    bool enter_end(const QString& typed);

    nelvtextbox *i_btime = nullptr, *i_etime = nullptr;
    forms::code_paste paste;
};

}  // namespace attractions

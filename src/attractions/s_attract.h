// s_attract: the attractions of a house: list and details, the record bar saving s_attract
// alone. Times are typed "HH:MM" on the reference day; a start moved keeps the length.
#pragma once

#include "framework/forms/config_editor.h"

namespace attractions {

class s_attract : public forms::config_editor {
    Q_OBJECT

public:
    explicit s_attract(QWidget* parent = nullptr);
    // "HH:MM" typed into the start or the end; false when the end is not after the start.
    bool enter_begin(const QString& typed);
    bool enter_end(const QString& typed);

    nelvtextbox *i_btime = nullptr, *i_etime = nullptr;
};

}  // namespace attractions

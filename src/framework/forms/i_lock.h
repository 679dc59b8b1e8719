// i_lock: the lock tick box of grid rows (a room or booking held against changes); the hosting
// column binds it, it has no behaviour of its own.
#pragma once

#include "framework/forms/nelvcheckbox.h"

class i_lock : public nelvcheckbox {
    Q_OBJECT
public:
    explicit i_lock(QWidget* parent = nullptr, const QString& source = {});
};

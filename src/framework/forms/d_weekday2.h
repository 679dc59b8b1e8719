// d_weekday2: the weekday name of the stay's departure (see d_weekday1).
#pragma once

#include "framework/forms/d_weekday1.h"

class d_weekday2 : public d_weekday1 {
    Q_OBJECT
public:
    explicit d_weekday2(QWidget* parent = nullptr);
};

// i_arrival: the arrival of a stay (field `arrival`), a strict date box. Leaving it runs the
// sibling nights input's validation, which moves the departure and the weekday texts along.
#pragma once

#include "framework/forms/nelvtextbox.h"

class i_arrival : public nelvtextbox {
    Q_OBJECT
public:
    explicit i_arrival(QWidget* parent = nullptr, const QString& source = QStringLiteral("arrival"));
    void lost_focus() override;
};

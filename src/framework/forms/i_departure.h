// i_departure: the departure of a stay (field `departure`), a strict date box. Leaving it
// sets the nights to the days between arrival and departure (never fewer than 0) and runs
// the nights' validation, so a departure before the arrival comes back to the arrival day.
// A departure more than 999 nights after the arrival is refused with the nights' range.
#pragma once

#include "framework/forms/nelvtextbox.h"

class i_departure : public nelvtextbox {
    Q_OBJECT
public:
    explicit i_departure(QWidget* parent = nullptr, const QString& source = QStringLiteral("departure"));
    void lost_focus() override;
    QString refusal() const override;
};

// nelvprogressbar: the share done of a long calculation, as a solid bar whose full width is
// the bar's designed width. update() takes the percentage (clamped to 0..100) and draws
// only when it changed, so a loop may call it for every row.
#pragma once

#include <QWidget>

#include "framework/forms/form_control.h"

class QFrame;

class nelvprogressbar : public QWidget, public forms::form_control {
    Q_OBJECT
public:
    explicit nelvprogressbar(const QString& name = QStringLiteral("nelvprogressbar"), QWidget* parent = nullptr,
                             int width = 200, int height = 16);

    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::other; }
    xbase::value value() const override;
    void set_value(const xbase::value& v) override;

    QFrame* shpBar = nullptr;
    double nmaxwidth = 0;   // the bar's designed width
    double npercent = 0;

    using QWidget::update;
    // Shows `current` percent (a continuous width, not in steps).
    void update(double current);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void place_bar();
};

// nelvprogressbar: the share done of a long calculation, as a solid bar whose full width is
// the bar's designed width. update() takes the percentage (clamped to 0..100) and draws
// only when it changed, so a loop may call it for every row.
//
// A stoppable bar (set_stoppable) carries the stop button `cmdstop` at its right end. While
// update() lets the bar be drawn, the user's input reaches that button only (and Esc, which
// presses it): the job's own form and the others stay as they are until the job ends. Once
// stopped, update() returns false and the job leaves its loop; `stopped` stays set until
// the next reset().
#pragma once

#include <QWidget>

#include "framework/forms/form_control.h"
#include "framework/forms/forms_fwd.h"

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
    nelvcmdbutton* cmdstop = nullptr;   // only on a stoppable bar
    double nmaxwidth = 0;   // the bar's designed width (without the stop button)
    double npercent = 0;
    bool stopped = false;

    // Adds the stop button (its text is the "BC" row "cmdstop").
    void set_stoppable(bool on);
    bool stoppable() const { return cmdstop != nullptr; }
    // An empty bar, not stopped, for the next job.
    void reset();
    // What the stop button does: the job ends at its next update().
    void stop();

    using QWidget::update;
    // Shows `current` percent (a continuous width, not in steps); false once the user
    // stopped the job.
    bool update(double current);

signals:
    void stop_requested();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void place_bar();
    void let_draw();
    bool texts_read_ = false;
};

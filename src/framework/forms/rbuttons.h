// rbuttons: a second row of record buttons for a form that hides its button bar Nelvbtns1
// (the reservation form in its single-page mode). The three buttons read no texts of their
// own: whenever the bar refreshes its buttons they copy it.
//   b1  save: enabled only in edit mode and then as the bar's add button is; the add
//       button's save face (caption2, tooltiptext2, statusbartext2); click = add's click
//   b2  edit or undo: as the bar's edit button shows now; click = edit's click
//   b3  exit: as the bar's exit button; click = exit's click
// On a form worked on hidden (forms::set_worked_hidden) the copy waits until the row shows.
#pragma once

#include <QWidget>

#include "framework/forms/form_control.h"
#include "framework/forms/forms_fwd.h"

class QPushButton;

class rbuttons : public QWidget, public forms::form_control {
    Q_OBJECT
public:
    explicit rbuttons(QWidget* parent = nullptr, const QString& name = QStringLiteral("rbuttons"));

    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::other; }
    xbase::value value() const override { return xbase::value::null(); }
    void set_value(const xbase::value&) override {}

    QPushButton* b1 = nullptr;
    QPushButton* b2 = nullptr;
    QPushButton* b3 = nullptr;

    nelvbtns* bar() const;
    // Copies the bar's buttons (also run by the form's refresh).
    void copy_bar();

protected:
    void on_refresh() override;
    void showEvent(QShowEvent* e) override;

private:
    void follow_bar();
    bool following_ = false;
    bool copy_waits_ = false;  // the bar refreshed while the form was worked on hidden
};

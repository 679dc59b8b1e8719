// path: steps through the stay segments (paths) of a reservation. It shows the running
// number of the current path and how many the reservation has ("2/3"); the up button moves
// to the next path, the down button to the previous one, each enabled only while there is
// one in its direction, and the form is refreshed after the move. A move that leaves the
// reservation (or the table) comes back to its first path.
#pragma once

#include <QWidget>

#include "framework/forms/form_control.h"
#include "framework/forms/forms_fwd.h"
#include "platform/db/db_fwd.h"

class QPushButton;

class path : public QWidget, public forms::form_control {
    Q_OBJECT
public:
    explicit path(const QString& name = QStringLiteral("path"), QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    forms::control_kind kind() const override { return forms::control_kind::other; }
    xbase::value value() const override;
    void set_value(const xbase::value&) override {}

    nelvdescript* d_count = nullptr;
    QPushButton* Command2 = nullptr;   // next path
    QPushButton* Command3 = nullptr;   // previous path

    // The reservation head and its paths; the form's s_reser and s_reser_p when not set.
    db::cursor* head = nullptr;
    db::cursor* paths = nullptr;

    void next_path();
    void previous_path();

protected:
    void on_refresh() override;

private:
    db::cursor* head_cursor() const;
    db::cursor* path_cursor() const;
    void step(int direction);
    void after_move();
};

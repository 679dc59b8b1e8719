// s_croom: the conference rooms of a house (and the additional items booked with them): a
// list in code or display order; the room (code, role in the hierarchy, display order,
// description, validity) with its seat plans (s_croom_p) or its sub-rooms (s_croom_s), the
// button cmdcroom1 switching between the two; billing (article and its dated prices, price
// type, hide flag, the rooms an item may or may not be attached to). The room and its three
// child tables are saved in one transaction. A room that bookings name is not deleted (the
// form says so, and engines::availability::croom_master_check refuses it inside the write); deleting a
// room takes its seat plans and its sub-room links in both directions with it.
#pragma once

#include "framework/forms/config_editor.h"
#include "framework/forms/forms_fwd.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace reservation {

class s_croom : public forms::config_editor {
    Q_OBJECT
public:
    explicit s_croom(QWidget* parent = nullptr);

    void refresh_form() override;
    // cmdcroom1: the seat plans (1) or the sub-rooms (2).
    void show_list(int which);
    int shown_list() const;
    // The reservation number of a booking of the stored room, empty when none names it.
    QString booking_reg() const;

    forms::child_rows_grid* seat_plans = nullptr;   // s_croom_grid1
    forms::child_rows_grid* sub_rooms = nullptr;    // s_croom_grid2
    forms::child_rows_grid* prices = nullptr;       // s_price_grid

private:
    db::cursor& row() const;
    QString text(const QString& field) const;
    void delete_children();
    void show_article();

    QStackedWidget* lists_ = nullptr;
    QPushButton* switch_ = nullptr;
    QLabel* d_article_ = nullptr;
    i_article* picker_ = nullptr;            // i_article1
    nelvcmdbutton* order_button_ = nullptr;  // cmdorderar
};

}  // namespace reservation

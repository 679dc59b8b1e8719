// nelv_calendar_container: the button strip of a date or date-time box: a day later
// (`date_next`), a day earlier (`date_prev`) and the calendar (`calendar`). The one-day
// buttons change the box's value as if it was typed (the box's When, GotFocus, Valid and
// LostFocus run), so whatever the form does after an entry follows. None of them takes part
// in tabbing; the strip lives inside the box and so shares its visibility and enabled state.
#pragma once

#include <QWidget>

#include "framework/forms/forms_fwd.h"

class nelv_callback_button;

class nelv_calendar_container : public QWidget {
    Q_OBJECT
public:
    explicit nelv_calendar_container(nelvtextbox* box);

    nelvtextbox* date_box() const { return box_; }
    nelv_callback_button* date_next = nullptr;
    nelv_callback_button* date_prev = nullptr;
    nelv_callback_button* calendar = nullptr;

    // The strip's width for a box of height h.
    static int width_for(int h) { return h * 2 / 3 + h - 4; }
    // +1 / -1: the box's value one day later or earlier; 0: the box opens its calendar.
    void callback_button_pressed(int value);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    nelvtextbox* box_;
};

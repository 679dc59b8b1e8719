// m_msgspool: the reminder, at quit and sign-off, that letters still wait in the letter
// queue `s_spool`. It appears only when the queue holds a record that is not deleted (of
// any house); otherwise it declines and the caller goes on. Its only button is cmdok.
#pragma once

#include "framework/forms/fixed_dialog.h"
#include "framework/forms/forms_fwd.h"

class QLabel;

class m_msgspool : public fixed_dialog {
    Q_OBJECT
public:
    explicit m_msgspool(QWidget* parent = nullptr);

    // Shows the reminder when letters wait; false when it declined to appear.
    static bool remind(QWidget* parent = nullptr);
    // The queue holds a letter (a missing queue table holds none).
    bool letters_waiting();

    QLabel* prompt = nullptr;
    nelvcmdbutton* cmdok = nullptr;

private:
    nelvform* texts_;
};

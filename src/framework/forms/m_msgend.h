// m_msgend: the confirmation before the program quits ("1": prompt msgend) or the user
// signs off (any other mode: prompt msgoff). True for OK (cmdok), false for Cancel
// (cmdcancel); Esc presses Cancel, the window frame does nothing. In the unattended program it
// answers OK and writes the question to the run log.
#pragma once

#include "framework/forms/fixed_dialog.h"
#include "framework/forms/forms_fwd.h"

class QLabel;

class m_msgend : public fixed_dialog {
    Q_OBJECT
public:
    explicit m_msgend(const QString& mode, QWidget* parent = nullptr);
    ~m_msgend() override;

    static bool ask(const QString& mode, QWidget* parent = nullptr);
    bool run();

    bool status = false;
    QLabel* prompt = nullptr;
    nelvcmdbutton* cmdok = nullptr;
    nelvcmdbutton* cmdcancel = nullptr;

private:
    nelvform* texts_;   // the base form whose session and texts the window uses
};

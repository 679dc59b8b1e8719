// m_msgbox: the modal question box with two or three buttons (the three-button form is named
// m_msgbox3). It shows only what the caller hands it (forms::messages reads the texts); the
// default button comes first in the tab order and holds the focus, so Enter presses it.
// The window frame does not close it: only a button gives an answer, and Esc presses the last
// button (the one that declines).
//
// Forms do not open it themselves; they go through forms::messages, which also serves the
// unattended program.
#pragma once

#include "framework/forms/fixed_dialog.h"
#include <QList>

#include "framework/forms/messages.h"

class QPushButton;
class QLabel;

class m_msgbox : public fixed_dialog {
    Q_OBJECT
public:
    m_msgbox(const forms::question& q, bool release_toolbar, QWidget* parent = nullptr);
    ~m_msgbox() override;

    // Runs the box modally; 1, 2 or 3 for the button pressed (0 only if it closed otherwise).
    int ask();

    int status = 0;               // the answer
    bool releasetoolbar = true;   // give the toolbar back on closing

    QPushButton* button(int n) const;   // 1-based; named "command1" .. "command3"
    QLabel* message() const { return message_; }

private:
    QList<QPushButton*> buttons_;
    QLabel* message_ = nullptr;
};

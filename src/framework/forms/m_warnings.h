// m_warnings: the window of a longer warning text (several warnings at once, a note attached
// to a guest) that stays until the user closes it. One exists at most; a second call while
// it is open replaces its text. In the unattended program the text goes to the run log.
#pragma once

#include "framework/forms/text_window.h"

class m_warnings : public text_window {
    Q_OBJECT
public:
    explicit m_warnings(QWidget* parent = nullptr);
    ~m_warnings() override;

    static m_warnings* find();
    // Opens the window (or takes the open one), sets the text and, when given, the caption,
    // rings the bell when it is on and brings the window to the front.
    static m_warnings* show_text(const QString& text, const QString& caption = {}, const QString& source = {});

    void release() override;
};

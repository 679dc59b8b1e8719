// m_warning: a single warning at the bottom of the main window that rings the bell and
// closes itself after the installation's warning delay (g_warning seconds) unless the user
// holds it: a click on it or on its text, or moving it, stops the countdown for good, and
// it stays until its close button. Each call opens a new window: the first position stands
// at the left edge, the second centred. With a delay of 0 no warning appears; in the
// unattended program the text goes to the run log instead.
#pragma once

#include <QTimer>

#include "framework/forms/text_window.h"

class m_warning : public text_window {
    Q_OBJECT
public:
    // Nullptr when the warning does not appear (delay 0, empty text, unattended run).
    static m_warning* show_warning(const QString& text, bool second_position = false, const QString& source = {});

    m_warning(const QString& text, bool second_position, QWidget* parent = nullptr);

    QTimer timer;              // the countdown
    bool held() const { return held_; }
    void hold();               // the user took the warning: no more countdown

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

private:
    void place();
    bool second_ = false;
    bool held_ = false;
    bool placed_ = false;
};

// m_card: the insert-card window. Shown while the encoder works on a card: which card to
// put on the encoder (room and bed), or to insert the card to be read. It has no logic of
// its own: the caller opens it, fills its two lines, and closes it once the encoder has
// answered. The user cannot close it; its stop (the button, or a close of the window) tells
// the caller to end the wait for the encoder (a batch also stops between cards, by Escape).
#pragma once

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

namespace keycards {

class m_card : public nelvform {
    Q_OBJECT
public:
    explicit m_card(QWidget* parent = nullptr);

    // The open window, else a new one (its caption set only then, when `caption` is given).
    static m_card* open(const QString& caption = {});
    static m_card* find();
    static void release_window();

    void set_lines(const QString& first, const QString& second);
    QString line(int n) const;

    nelvtextbox* display_message = nullptr;
    nelvtextbox* display_message2 = nullptr;
    // Stop: the wait for the encoder ends (the caller, told by stop_requested, releases it).
    nelvcmdbutton* cmdstop = nullptr;

    // Its frame: a title, no frame buttons, normal size; centred on the screen.
    void set_frame();
    void centre();

signals:
    // The user wants the wait to end (the stop button, or a close of the window).
    void stop_requested();

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace keycards

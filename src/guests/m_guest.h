// m_guest: the question after a new reservation was added: look the guest up (1), make a
// new guest (2) or leave it for later (3). Closing it any other way, Esc included, is 3;
// Enter presses the button that has the focus (find, at opening).
#pragma once

#include <functional>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"

namespace guests {

class m_guest : public nelvform {
    Q_OBJECT
    Q_PROPERTY(int status MEMBER status)
public:
    explicit m_guest(QWidget* parent = nullptr);

    int status = 3;
    nelvcmdbutton* cmdguest1 = nullptr;
    nelvcmdbutton* cmdguest2 = nullptr;
    nelvcmdbutton* cmdguest3 = nullptr;

    void choose(int n);
    bool done() const { return done_; }

    // Shows the dialog modally and returns the choice; unattended it is 3 at once.
    static int ask();
    // Code that answers in the user's place once the dialog is shown (tests, macros).
    static std::function<void(m_guest&)>& driver();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool done_ = false;
};

}  // namespace guests

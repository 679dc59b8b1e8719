/*
 * Asks a three-way question and returns the number of the button chosen. Buttons, Enter and Esc
 * all go through choose, which stores the answer and closes; any other closing leaves status at
 * its initial 3. ask runs its own event loop until the dialog is done or hidden, and driver can
 * supply an answer in place of the user.
 */
#include "guests/m_guest.h"

#include <QEventLoop>

#include "framework/forms/dialog_keys.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/globals.h"

namespace guests {

m_guest::m_guest(QWidget* parent) : nelvform(QStringLiteral("m_guest"), parent)
{
    lorgfirm = false;
    modal = true;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // find, new, later: side by side, each its answer
    nelvcmdbutton** kept[] = {&cmdguest1, &cmdguest2, &cmdguest3};
    std::vector<forms::page_item> answers;
    for (int i = 0; i < 3; ++i)
        answers.push_back(forms::make<nelvcmdbutton>(QStringLiteral("cmdguest%1").arg(i + 1))
                              .min_width(110)
                              .height(60)
                              .into(*kept[i])
                              .then<QPushButton>([this, i](QPushButton* b) {
                                  connect(b, &QPushButton::clicked, this, [this, i] { choose(i + 1); });
                              }));
    forms::form_builder().place(*this, forms::row(QString(), std::move(answers)));
    set_designed_size(380, 100);
    const auto enter = [this] {
        auto* b = qobject_cast<nelvcmdbutton*>(focusWidget());
        // With the focus on neither the second nor the third button, Enter answers 1.
        choose(b == cmdguest2 ? 2 : b == cmdguest3 ? 3 : 1);
    };
    set_dialog_keys({.escape = [this] { choose(3); }, .enter = enter, .buttons = false, .plain_enter = false});
}

void m_guest::choose(int n)
{
    // The answer is stored before close(), because closing ends the loop in ask, which then reads
    // status.
    status = n;
    done_ = true;
    close();
}

void m_guest::showEvent(QShowEvent* e)
{
    nelvform::showEvent(e);
    cmdguest1->setFocus();
    // whoever answers in the user's place does so once the dialog waits for its answer
    if (driver())
        QMetaObject::invokeMethod(this, [this] {
            // Tested again because this runs later from the event queue: the driver may have been
            // removed or the dialog closed since.
            if (driver() && isVisible())
                driver()(*this);
        }, Qt::QueuedConnection);
}

void m_guest::closeEvent(QCloseEvent* e)
{
    done_ = true;
    nelvform::closeEvent(e);
}

std::function<void(m_guest&)>& m_guest::driver()
{
    static std::function<void(m_guest&)> d;
    return d;
}

int m_guest::ask()
{
    // Nobody is there to answer in an automatic start, so the loop below would wait for ever.
    if (framework::g().run.g_autostart)
        return 3;
    m_guest dialog;
    dialog.start();
    dialog.show_form();
    QEventLoop loop;
    // WaitForMoreEvents sleeps until something happens instead of spinning. The visibility test
    // also ends the wait when the dialog is hidden without a close event.
    while (!dialog.done() && dialog.isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    return dialog.status;
}

}  // namespace guests

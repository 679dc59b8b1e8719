#include "framework/forms/user_steps.h"

#include <QFocusEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "framework/forms/form_control.h"

namespace forms {

namespace {

// A Valid that opens a message box takes the focus away again; that second leave must not
// run the steps twice.
QWidget*& confirming()
{
    static QWidget* w = nullptr;
    return w;
}

// The control a refused Valid takes the focus back to: that is no new entry.
QWidget*& returning()
{
    static QWidget* w = nullptr;
    return w;
}

// A refused control until it has the focus back.
QPointer<QWidget>& refused()
{
    static QPointer<QWidget> w;
    return w;
}

}  // namespace

QWidget* user_steps::taking_focus_back() { return refused().data(); }

bool user_steps::focus_in(form_control& c, QFocusEvent* e)
{
    QWidget* w = c.widget();
    if (confirming() == w)
        return true;
    if (returning() == w) {
        returning() = nullptr;
        return true;
    }
    if (e && e->reason() == Qt::PopupFocusReason)
        return true;
    if (!c.when()) {
        QPointer<QWidget> guard(w);
        QTimer::singleShot(0, w, [guard] {
            if (guard && guard->hasFocus())
                if (QWidget* next = guard->nextInFocusChain(); next && next != guard)
                    next->setFocus(Qt::TabFocusReason);
        });
        return false;
    }
    c.got_focus();
    return true;
}

bool user_steps::focus_out(form_control& c, QFocusEvent* e)
{
    QWidget* w = c.widget();
    if (confirming() == w)
        return true;
    // A menu or a popup of the control itself is no leaving; a window that became inactive
    // neither: the user comes back to the same place.
    if (e && (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason))
        return true;
    confirming() = w;
    const bool ok = confirm(c);
    confirming() = nullptr;
    if (!ok) {
        QPointer<QWidget> guard(w);
        refused() = w;
        QTimer::singleShot(0, w, [guard] {
            if (refused() == guard)
                refused() = nullptr;
            if (!guard)
                return;
            returning() = guard.data();
            guard->setFocus(Qt::OtherFocusReason);   // the focus event comes at once
            returning() = nullptr;
        });
    }
    return ok;
}

}  // namespace forms

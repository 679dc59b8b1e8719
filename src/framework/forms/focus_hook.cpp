/*
 * Attaches an event filter that runs a step on each focus-in. The filter is a child of the watched
 * widget, so nobody else has to delete it.
 */
#include "framework/forms/focus_hook.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace forms {

namespace {

class focus_watch : public QObject {
public:
    focus_watch(QWidget* w, std::function<void()> step) : QObject(w), step_(std::move(step)) { w->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn && step_)
            step_();
        // Passing the event on lets the widget handle its focus as usual.
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void()> step_;
};

}  // namespace

void on_focus_in(QWidget* w, std::function<void()> step)
{
    if (w)
        new focus_watch(w, std::move(step));
}

}  // namespace forms

// Holds a widget's drawing off for a scope: however the scope is left (a refresh or a fill
// that meets a database another desk holds), it draws again.
#pragma once

#include <QWidget>

namespace forms {

class drawing_held {
public:
    explicit drawing_held(QWidget& w, bool hold = true) : w_(hold ? &w : nullptr)
    {
        if (w_)
            w_->setUpdatesEnabled(false);
    }
    ~drawing_held()
    {
        if (w_)
            w_->setUpdatesEnabled(true);
    }
    drawing_held(const drawing_held&) = delete;
    drawing_held& operator=(const drawing_held&) = delete;

private:
    QWidget* w_;
};

}  // namespace forms

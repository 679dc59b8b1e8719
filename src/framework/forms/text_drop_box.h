// text_drop_box: a memo box that takes the text modules dragged from a text library's list
// (house drags of the text library's kind). `fits` says whether a module of that house may
// be dropped now (the form's house, in edit mode); `take` gets its text and whether it fell
// at the box's very start (the module then takes the box's place, elsewhere it is added at
// the end). Any other drag is refused, and the pointer says so while it moves.
#pragma once

#include <functional>

#include "framework/forms/hooked.h"
#include "framework/forms/nelveditbox.h"

namespace forms {

class text_drop_box : public hooked<nelveditbox> {
    Q_OBJECT
public:
    text_drop_box(const QString& name, QWidget* parent);

    std::function<bool(const QString& house)> fits;
    std::function<void(const QString& text, bool at_start)> take;

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    bool judge(QDropEvent* e);
};

}  // namespace forms

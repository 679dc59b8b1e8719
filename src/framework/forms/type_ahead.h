// type_ahead: the room search typed into the room column of the room lists (the bed plan,
// the reservation form's room grid). A character is appended, upper-cased, and the list
// goes to the first row, in its order and filter, whose room begins with the text; the
// column's header shows the text meanwhile. Backspace takes the last character back (the
// bell when there is none), Delete puts the caption back and clears the text, any other key
// puts the caption back and keeps its own action; leaving the column does the same.
#pragma once

#include <functional>

#include <QString>

class QKeyEvent;

namespace forms {

class type_ahead {
public:
    // Goes to the first row whose room (upper-cased) begins with the text.
    std::function<void(const QString& text)> find;
    // Shows `text` as the column's header caption.
    std::function<void(const QString& text)> show;
    // The header's caption as it stands (taken when the typing begins).
    std::function<QString()> caption;

    // A key pressed in the column; true when the search took it.
    bool key(const QKeyEvent& e);
    // The column lost the focus: the text goes, the caption comes back.
    void leave();
    const QString& text() const { return text_; }

private:
    void restore();
    QString text_, held_;
    bool holding_ = false;
};

}  // namespace forms

// s_text: the text modules of a house (standard phrases), kept by key, with a list page and
// a record page. Opened for an edit box of another form (paste mode: the caller's handle
// with its box's `text`, `caret` and `paste`(text), and whether the caller is in edit mode
// and on the same house), its paste button puts the current module into that box: at caret
// position 0 the module replaces the box's text, anywhere else it is added at the end; then
// the library closes. The paste button is on only while the caller can take the text; the
// paste itself also wants the box to take input. The list's select buttons, a double-click
// and the list's menu press the paste button.
#pragma once

#include <memory>

#include "framework/forms/config_editor.h"
#include "platform/xbase/value.h"

namespace correspondence {

class s_text : public forms::config_editor {
    Q_OBJECT
public:
    explicit s_text(xbase::value target = {}, QWidget* parent = nullptr);
    ~s_text() override;

    // The description a module gets when it has none: the first 40 characters of its text
    // with every line break (CR LF, or a line feed as the box gives it) written as one blank.
    static QString description_of(const QString& text);
    // The box's text after pasting `module` with the caret at `caret`.
    static QString pasted(const QString& box, int caret, const QString& module);
    // The paste button's rule: paste mode, the caller there, same house, in edit mode.
    bool paste_possible() const;
    // The caller's box takes input now (enabled, not held read-only).
    bool target_takes_input() const;
    // Pastes the current module; false when it was not possible or the box takes no input.
    bool paste();

private:
    void describe();

    bool adding_ = false;     // the record in edit is a new one
    bool paste_new_ = false;  // its save asks for the paste at once

    xbase::value target_;
};

}  // namespace correspondence

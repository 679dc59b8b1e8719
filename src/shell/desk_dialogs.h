// The dialogs of the shell as the rest of the shell asks for them: sign-on, password
// change, the end questions, messages and the about box. desk_program uses the Qt dialogs
// of this folder (qt_desk_dialogs); tests put answers of their own in their place.
#pragma once

#include <QString>
#include <QStringList>

namespace shell {

enum class message_icon { information, warning, error };

class desk_dialogs {
public:
    virtual ~desk_dialogs() = default;
    // m_signon: true when a user signed on, false when the dialog was closed.
    virtual bool sign_on() = 0;
    // m_password, with the current password filled in and locked when given.
    virtual bool change_password(const QString& current) = 0;
    // m_msgend: mode 1 closes the program, mode 2 signs off. True = OK.
    virtual bool confirm_end(int mode) = 0;
    // Forms still in edit mode: close them and lose their changes? True = close. Asked in
    // place of the end question, so ending with edited forms asks once.
    virtual bool confirm_close_edited(const QStringList& captions) = 0;
    virtual void message(const QString& caption, const QString& text, message_icon icon) = 0;
    virtual void about() = 0;
};

}  // namespace shell

// The shell's dialogs on the forms framework: m_signon and m_password as base forms, the end
// questions and notices through the framework's questions (forms::messages), worded by the
// text table. The framework's modal state switches the toolbar off around each of them.
#pragma once

#include "shell/desk_dialogs.h"

namespace shell {

class desk_program;

class qt_desk_dialogs : public desk_dialogs {
public:
    explicit qt_desk_dialogs(desk_program& p) : p_(p) {}
    bool sign_on() override;
    bool change_password(const QString& current) override;
    bool confirm_end(int mode) override;
    bool confirm_close_edited(const QStringList& captions) override;
    void message(const QString& caption, const QString& text, message_icon icon) override;
    void about() override;

private:
    desk_program& p_;
};

}  // namespace shell

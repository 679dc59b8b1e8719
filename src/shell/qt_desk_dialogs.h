// The shell's dialogs as Qt dialogs: m_signon and m_password each over a data session of
// their own, the end questions and messages as message boxes worded by the text table. The
// toolbar's buttons are off while one of them runs.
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
    // Runs a modal step with the toolbar's buttons off.
    template <class F>
    auto modal(F f);
    desk_program& p_;
};

}  // namespace shell

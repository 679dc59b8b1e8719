// A desk on a new installation in `root`, as the programs start it without a window: the
// supervisor's first password "Secret1", the terminal DESK1, nobody answering its dialogs
// (every question declined, messages kept).
#pragma once

#include <memory>

#include <QProcessEnvironment>
#include <QStringList>

#include "fixtures/test_store.h"
#include "framework/globals.h"
#include "platform/os/terminal_session.h"
#include "shell/desk_dialogs.h"
#include "shell/desk_program.h"
#include "shell/start_arguments.h"

namespace fixture {

struct silent_dialogs : shell::desk_dialogs {
    QStringList messages;
    bool sign_on() override { return false; }
    bool change_password(const QString&) override { return false; }
    bool confirm_end(int) override { return true; }
    bool confirm_close_edited(const QStringList&) override { return true; }
    void message(const QString& caption, const QString& text, shell::message_icon) override { messages << caption + u'|' + text; }
    void about() override {}
};

inline std::unique_ptr<shell::desk_program> new_desk(const QString& root)
{
    framework::g() = {};
    shell::desk_program::options o;
    o.args = shell::start_arguments::parse({QStringLiteral("--supervisor-password=Secret1")});
    o.root = root;
    test_store::place(o.root);
    o.show = false;
    o.terminal = os::terminal_session::from(QProcessEnvironment(), QStringLiteral("DESK1"));
    o.dialogs = std::make_unique<silent_dialogs>();
    return std::make_unique<shell::desk_program>(std::move(o));
}

}  // namespace fixture

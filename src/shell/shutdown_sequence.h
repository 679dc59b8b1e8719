// Sign-off and shut-down of the interactive program: one question (the end question, or,
// while forms are in edit mode, the question that lists them and stands for it; their
// changes are then dropped without a question of their own), the sweep that closes every form
// from the last opened to the first, and the sign-off marker. With a fatal error in
// progress (g_error) the shut-down neither refuses nor asks.
#pragma once

#include <QStringList>

class QMdiArea;
class QWidget;

namespace shell {

class desk_dialogs;

enum class end_result {
    refused,    // a modal dialog is open: nothing happens
    cancelled,  // the user answered Cancel: work goes on
    done,       // every form is closed: the event wait ends
};

class shutdown_sequence {
public:
    shutdown_sequence(QMdiArea& area, desk_dialogs& dialogs, bool terminal_session);

    end_result shutdown();  // OnShutdown, up to the end of the event wait
    end_result signoff();   // OnSignoff; sets the sign-off marker
    // The window titles of the open forms in edit mode: a base form whose record button bar
    // is in edit mode, or a window whose `editmode` property is true.
    QStringList edited_forms() const;
    // Closes every form, highest first: hide, close request, release.
    void sweep();

    static void set_signoff_marker();
    static bool signoff_marker();

private:
    // The one question of mode 1 (shut-down) or 2 (sign-off); `ask_end` false: no end
    // question where no form is being edited (a terminal-server session's shut-down).
    bool confirmed(int mode, bool ask_end);

    QMdiArea& area_;
    desk_dialogs& dialogs_;
    bool ts_;
};

}  // namespace shell

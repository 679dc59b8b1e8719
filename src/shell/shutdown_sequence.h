// Sign-off and shut-down of the interactive program: the end question, the forms still in
// edit mode (listed and asked for before they are closed), the sweep that closes every form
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
    bool close_edited_allowed();

    QMdiArea& area_;
    desk_dialogs& dialogs_;
    bool ts_;
};

}  // namespace shell

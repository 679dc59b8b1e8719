// m_errormsg: the list of validation messages of a refused save. One such window exists at
// most in the program; the form that validates fills it, and releases it again once its input
// is valid (a successful save, an undone edit, a successful sign-on).
//
//   m_errormsg::show_messages(n.errorm, true)   the failing save: open or reuse, text, bell,
//                                               front
//   m_errormsg::release_window()                the input is valid again
//
// The caller refreshes its form (the fields in error take the error colour) and brings the
// page of the first failing rule to the front before it shows the messages. In the unattended
// program the messages also go to the run log.
#pragma once

#include "framework/forms/text_window.h"

class m_errormsg : public text_window {
    Q_OBJECT
public:
    explicit m_errormsg(QWidget* parent = nullptr);
    ~m_errormsg() override;

    static m_errormsg* find();   // the open window, nullptr when none
    // The open window, else a new one, started and shown over `owner` (the form or dialog
    // whose input it lists; nullptr: the active window): a form's list opens in the main
    // window's area over the form, a dialog's list as a window of its own over the dialog.
    static m_errormsg* open(QWidget* owner = nullptr);
    // Shows collected messages (each ended by CR LF, as the validation gathers them; the
    // final line break is dropped), rings the bell (even when the bell is off with
    // `bell_always`, as the record button bar asks) and brings the window to the front.
    static m_errormsg* show_messages(const QString& messages, bool bell_always = false, const QString& source = {},
                                     QWidget* owner = nullptr);
    static void release_window();  // closes the open window, if any

    void release() override;
};

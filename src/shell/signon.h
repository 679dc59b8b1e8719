// The sign-on of a user (the dialog m_signon works through it): the user record and its
// stored password form, the folders and houses the user may work in, the required password
// change, the session variables, the workstation's printers. The dialog's own data session
// holds c_user; the texts and rules come from the form "m_signon", then from all forms.
//
// A refusal never tells which test failed; repeated refusals of one user code are slowed
// down (signon_throttle). A record that still holds the old code form is rewritten in the
// hash form at its first successful sign-on.
#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"
#include "shell/workstation.h"

namespace shell {

class signon_throttle;

// Opens the password-change dialog with the current password; true when it was changed.
using password_change_fn = std::function<bool(const QString& current_password)>;

// Work of the signed-on desk done while a stored password hash is checked (the check runs on
// another thread for about 100 ms): `prepare` runs on the calling thread with the session
// variables set as the sign-on would set them; `discard` undoes its work when the sign-on is
// refused, before the variables go back to what they were. Neither may show anything.
struct signon_preparation {
    std::function<void()> prepare;
    std::function<void()> discard;
};

struct signon_result {
    bool signed_on = false;
    QString messages;      // the collected messages, one per line, without the last line end
    int wait_seconds = 0;  // the try came too early and was not judged
    int failures = 0;      // refused: the failures of this user code in a row, this one included
};

class signon {
public:
    signon(db::session& s, QString current_folder, signon_throttle& throttle,
           workstation ws = workstation::current());
    ~signon();
    signon(const signon&) = delete;
    signon& operator=(const signon&) = delete;

    nelv& config() { return *nelv1_; }
    db::cursor& users();

    // The OK button.
    signon_result sign_on(const QString& user, const QString& password, const password_change_fn& change,
                          const signon_preparation& meanwhile = {});

    // The stored password form of the current c_user row against a typed password.
    static bool password_matches(const db::cursor& user, const QString& password);
    // limitpath / limitfirm: entries separated by commas, semicolons or line ends (houses
    // also as a run of 6-character entries), each compared whole, without regard to case.
    // An empty list allows everything.
    static bool folder_allowed(const QString& limitpath, const QString& folder);
    static bool house_allowed(const QString& limitfirm, const QString& orgfirm);
    // g_printerdefault and g_printerposdefault from the printer rules (c_printer).
    static void choose_printers(db::session& s, const workstation& ws);

private:
    void set_session_variables(db::cursor& u);
    void rewrite_to_hash(db::cursor& u, const QString& password);

    db::session& s_;
    QString folder_;
    signon_throttle& throttle_;
    workstation ws_;
    std::unique_ptr<nelv> nelv1_;
};

}  // namespace shell

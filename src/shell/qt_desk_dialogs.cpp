/*
 * Runs the sign-on, password and about dialogs as local objects, so none of them outlives its
 * call, and passes the questions and notices on to forms::messages. The program object p_ supplies
 * installation, window and settings at the time of each call. The sign-on dialog gets
 * change_password as a callback and can so open the password dialog while it is still running.
 */
#include "shell/qt_desk_dialogs.h"

#include "framework/forms/messages.h"
#include "framework/nelv.h"
#include "shell/desk_program.h"
#include "shell/m_about.h"
#include "shell/m_password.h"
#include "shell/m_signon.h"
#include "shell/main_window.h"
#include "shell/workstation.h"

namespace shell {

bool qt_desk_dialogs::sign_on()
{
    m_signon d(p_.installation(), p_.root(), p_.throttle(), workstation::from(p_.settings().terminal),
               [this](const QString& current) { return change_password(current); }, p_.replication());
    d.set_preparation({[this] { p_.prepare_signed_on(); }, [this] { p_.discard_prepared(); }});
    return d.run();
}

bool qt_desk_dialogs::change_password(const QString& current)
{
    m_password d(p_.installation(), current, p_.replication());
    return d.run();
}

bool qt_desk_dialogs::confirm_end(int mode)
{
    // Mode 1 asks msgend1; any other number asks msgend2.
    return forms::messages::ask(p_.window().config(), mode == 1 ? QStringLiteral("msgend1") : QStringLiteral("msgend2"),
                                &p_.window());
}

bool qt_desk_dialogs::confirm_close_edited(const QStringList& captions)
{
    forms::question q = forms::messages::msgbox_texts(p_.window().config(), QStringLiteral("msgedit"), QStringLiteral("2"));
    // Two captions Rooms and Guests give two lines, an empty line and then the wording of msgedit.
    q.message = captions.join(u'\n') + QStringLiteral("\n\n") + q.message;
    return forms::messages::ask(q, &p_.window());
}

void qt_desk_dialogs::message(const QString& caption, const QString& text, message_icon icon)
{
    const forms::notice_icon i = icon == message_icon::error     ? forms::notice_icon::critical
                                 : icon == message_icon::warning ? forms::notice_icon::warning
                                                                 : forms::notice_icon::information;
    // has_window() is tested before window() is taken, so a notice without a window, or with show
    // off, gets no parent.
    forms::messages::tell(caption, text, i, p_.settings().show && p_.has_window() ? &p_.window() : nullptr,
                          QStringLiteral("hqdesk"));
}

void qt_desk_dialogs::about()
{
    m_about d(p_.installation());
    d.run();
}

}  // namespace shell

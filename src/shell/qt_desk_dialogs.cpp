#include "shell/qt_desk_dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "data/schema_loader.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/session.h"
#include "shell/desk_program.h"
#include "shell/form_texts.h"
#include "shell/m_about.h"
#include "shell/m_password.h"
#include "shell/m_signon.h"
#include "shell/main_toolbar.h"
#include "shell/main_window.h"
#include "shell/workstation.h"

namespace shell {

template <class F>
auto qt_desk_dialogs::modal(F f)
{
    main_toolbar* t = p_.window().toolbar();
    if (t)
        t->off();
    struct restore {
        desk_program& p;
        ~restore()
        {
            if (main_toolbar* t = p.window().toolbar())
                t->on();
        }
    } r{p_};
    return f();
}

bool qt_desk_dialogs::sign_on()
{
    return modal([&] {
        m_signon d(p_.installation(), p_.root(), p_.throttle(), workstation::from(p_.settings().terminal),
                   [this](const QString& current) { return change_password(current); }, p_.replication());
        return d.run();
    });
}

bool qt_desk_dialogs::change_password(const QString& current)
{
    return modal([&] {
        m_password d(p_.installation(), current, p_.replication());
        return d.run();
    });
}

bool qt_desk_dialogs::confirm_end(int mode)
{
    return modal([&] {
        nelv n(p_.session(), {QStringLiteral("m_msgend"), false, {}, {}});
        form_texts t(n);
        QMessageBox box(QMessageBox::Question, t.caption(), t.prompt(mode == 1 ? QStringLiteral("msgend1") : QStringLiteral("msgend2")),
                        QMessageBox::NoButton, &p_.window());
        box.setObjectName(QStringLiteral("m_msgend"));
        box.setTextFormat(Qt::PlainText);
        QPushButton* ok = box.addButton(t.button(QStringLiteral("cmdok")), QMessageBox::AcceptRole);
        box.addButton(t.button(QStringLiteral("cmdcancel")), QMessageBox::RejectRole);
        box.setDefaultButton(ok);
        box.exec();
        return box.clickedButton() == ok;
    });
}

bool qt_desk_dialogs::confirm_close_edited(const QStringList& captions)
{
    return modal([&] {
        nelv n(p_.session(), {QStringLiteral("m_msgend"), false, {}, {}});
        form_texts t(n);
        QMessageBox box(QMessageBox::Warning, t.caption(),
                        t.prompt(QStringLiteral("editmode")) + QStringLiteral("\n\n") + captions.join(u'\n') + QStringLiteral("\n\n")
                            + t.prompt(QStringLiteral("editclose")),
                        QMessageBox::NoButton, &p_.window());
        box.setTextFormat(Qt::PlainText);
        QPushButton* ok = box.addButton(t.button(QStringLiteral("cmdok")), QMessageBox::DestructiveRole);
        QPushButton* cancel = box.addButton(t.button(QStringLiteral("cmdcancel")), QMessageBox::RejectRole);
        box.setDefaultButton(cancel);
        box.exec();
        return box.clickedButton() == ok;
    });
}

void qt_desk_dialogs::message(const QString& caption, const QString& text, message_icon icon)
{
    modal([&] {
        const QMessageBox::Icon i = icon == message_icon::error     ? QMessageBox::Critical
                                    : icon == message_icon::warning ? QMessageBox::Warning
                                                                    : QMessageBox::Information;
        QMessageBox box(i, caption, text, QMessageBox::Ok, p_.settings().show ? &p_.window() : nullptr);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return 0;
    });
}

void qt_desk_dialogs::about()
{
    modal([&] {
        m_about d(p_.installation());
        d.run();
        return 0;
    });
}

}  // namespace shell

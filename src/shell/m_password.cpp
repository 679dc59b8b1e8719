/*
 * Lets the signed-on user replace the password. The constructor builds the four boxes and their
 * key order; cmdok hands the contents to logic_, which decides whether the change is made. Success
 * closes the dialog with true, a refusal lists its messages and leaves the dialog open, and Cancel
 * closes it with false.
 */
#include "shell/m_password.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "framework/error_handler.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/m_errormsg.h"
#include "framework/globals.h"
#include "platform/xbase/convert.h"
#include "shell/form_texts.h"
#include "shell/password_change.h"

namespace shell {

namespace {

// The length limit comes from password_change, so the boxes and the logic share one maximum.
QLineEdit* password_box(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(password_change::max_length);
    return e;
}

}  // namespace

m_password::m_password(std::shared_ptr<const db::installation> inst, const QString& current, user_replication* replication,
                       QWidget* parent)
    : shell_dialog(QStringLiteral("m_password"), std::move(inst), true, parent),
      logic_(std::make_unique<password_change>(session(), replication))
{
    form_texts t(logic_->config());
    user_ = new QLineEdit(xbase::rtrim(framework::g().user.g_user), this);
    user_->setObjectName(QStringLiteral("i_user"));
    user_->setReadOnly(true);
    current_ = password_box(this, "i_passwd");
    new1_ = password_box(this, "i_newpass1");
    new2_ = password_box(this, "i_newpass2");
    // A password handed in by the caller is locked, and the focus then starts in the first
    // new-password box instead of this one.
    if (!current.isEmpty()) {
        current_->setText(current);
        current_->setReadOnly(true);
    }
    // The prompt key serves twice, as the lookup for the label's text and as the label's object
    // name.
    const auto labelled = [&](const char* prompt, QWidget* box) {
        auto* l = new QLabel(t.prompt(QString::fromLatin1(prompt)), this);
        l->setObjectName(QString::fromLatin1(prompt));
        return forms::row(l, {forms::widget(box)});
    };
    forms::page_item rows = forms::column({labelled("user", user_), labelled("exstpass", current_), labelled("newpass1", new1_),
                                           labelled("newpass2", new2_)});
    auto* ok = new QPushButton(t.button(QStringLiteral("cmdok")), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(t.button(QStringLiteral("cmdcancel")), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    forms::form_builder().place(*this, forms::stack({std::move(rows), forms::buttons({ok, cancel})}).margins(20, 16, 20, 16));
    setMinimumWidth(400);
    connect(ok, &QPushButton::clicked, this, &m_password::cmdok);
    connect(current_, &QLineEdit::returnPressed, new1_, qOverload<>(&QWidget::setFocus));
    connect(new1_, &QLineEdit::returnPressed, new2_, qOverload<>(&QWidget::setFocus));
    connect(new2_, &QLineEdit::returnPressed, this, &m_password::cmdok);
    connect(cancel, &QPushButton::clicked, this, [this] { finish(false); });
    (current.isEmpty() ? current_ : new1_)->setFocus();
}

// Defined here because the header only declares password_change, and unique_ptr needs the complete
// type to delete it.
m_password::~m_password() = default;

QLineEdit* m_password::box(const QString& name) const { return findChild<QLineEdit*>(name); }

// The user code is taken from the globals and not from the read-only box, which shows it without
// its trailing blanks.
void m_password::cmdok()
{
    password_change_result r;
    try {
        r = logic_->confirm(framework::g().user.g_user, current_->text(), new1_->text(), new2_->text());
    } catch (const std::exception& e) {
        // An exception is reported and the dialog stays open with its boxes as typed.
        framework::error_handler::raise(framework::error_from(e, QStringLiteral("m_password.cmdok")));
        return;
    }
    if (r.changed) {
        // Messages of an earlier refused try must not outlive the dialog.
        m_errormsg::release_window();
        finish(true);
        return;
    }
    m_errormsg::show_messages(r.messages + QStringLiteral("\r\n"), true, objectName(), this);
}

}  // namespace shell

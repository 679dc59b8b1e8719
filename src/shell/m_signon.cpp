/*
 * Asks for a user code and password and passes them to logic_, which judges the try. The
 * constructor first lets user_replication pull into the session, then builds the boxes and wires
 * them. cmdcont closes the dialog with true on success; otherwise it shows the refusals, holds the
 * button off for the wait the result demands and clears the password. Quit closes with false.
 */
#include "shell/m_signon.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "framework/error_handler.h"
#include "framework/forms/form_builder.h"
#include "framework/forms/m_errormsg.h"
#include "framework/nelv.h"
#include "shell/form_texts.h"
#include "shell/signon.h"
#include "framework/user_replication.h"

namespace shell {

m_signon::m_signon(std::shared_ptr<const db::installation> inst, const QString& folder, signon_throttle& throttle,
                   const workstation& ws, std::function<bool(const QString&)> change_password,
                   user_replication* replication, QWidget* parent)
    : shell_dialog(QStringLiteral("m_signon"), std::move(inst), false, parent),
      logic_(std::make_unique<signon>(session(), folder, throttle, ws)), change_(std::move(change_password))
{
    // Needs logic_ to exist already, since the configuration and the user table come from it, and
    // runs before a user can make a first try.
    user_replication::pull(session(), logic_->config(), logic_->users(), replication);
    form_texts t(logic_->config());

    auto* title = new QLabel(QStringLiteral("Hostel Quarters"), this);
    title->setObjectName(QStringLiteral("logo"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);

    user_ = new QLineEdit(this);
    user_->setObjectName(QStringLiteral("i_user"));
    user_->setMaxLength(10);
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("i_passwd"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setMaxLength(10);
    auto* user_label = new QLabel(t.prompt(QStringLiteral("user")), this);
    user_label->setObjectName(QStringLiteral("user"));
    auto* password_label = new QLabel(t.prompt(QStringLiteral("passwd")), this);
    password_label->setObjectName(QStringLiteral("passwd"));


    ok_ = new QPushButton(t.button(QStringLiteral("cmdcont")), this);
    ok_->setObjectName(QStringLiteral("cmdCont"));
    ok_->setDefault(true);
    quit_ = new QPushButton(t.button(QStringLiteral("cmdquit")), this);
    quit_->setObjectName(QStringLiteral("cmdQuit"));
    using namespace forms;
    form_builder().place(*this, stack({widget(title),
                                       column({row(user_label, {widget(user_)}), row(password_label, {widget(password_)})}),
                                       buttons({ok_, quit_})})
                                    .margins(24, 20, 24, 16)
                                    .spacing(12));
    setMinimumWidth(380);

    // One timer serves each wait: it fires once and gives the button back.
    wait_ = new QTimer(this);
    wait_->setSingleShot(true);
    connect(wait_, &QTimer::timeout, this, [this] { ok_->setEnabled(true); });
    connect(ok_, &QPushButton::clicked, this, &m_signon::cmdcont);
    // Enter moves from the code to the password and signs on from there
    connect(user_, &QLineEdit::returnPressed, password_, qOverload<>(&QWidget::setFocus));
    // Enter calls cmdcont directly and not through the button, so it has to test the button
    // itself; otherwise it would get round the wait.
    connect(password_, &QLineEdit::returnPressed, this, [this] {
        if (ok_->isEnabled())
            cmdcont();
    });
    connect(quit_, &QPushButton::clicked, this, &m_signon::cmdquit);
    user_->setFocus();
}

m_signon::~m_signon() = default;

// change_ and meanwhile_ go along with the try, so set_preparation has to be called before it to
// have an effect on it.
void m_signon::cmdcont()
{
    signon_result r;
    try {
        r = logic_->sign_on(user_->text(), password_->text(), change_, meanwhile_);
    } catch (const std::exception& e) {
        // A failure of the check itself is no refusal: it is reported, and neither the wait nor
        // the clearing of the password follows.
        framework::error_handler::raise(framework::error_from(e, QStringLiteral("m_signon.cmdcont")));
        return;
    }
    if (r.signed_on) {
        m_errormsg::release_window();
        finish(true);
        return;
    }
    // the list of refusals, with one bell even when the bell is off; the count tells a user
    // who sees the same words again that this try was judged anew
    QString shown = r.messages + QStringLiteral("\r\n");
    // The line is added only for a counted failure; a result with failures at 3 adds "Failed
    // sign-on 3 in a row for this user code."
    if (r.failures > 0)
        shown += QStringLiteral("Failed sign-on %1 in a row for this user code.\r\n").arg(r.failures);
    m_errormsg::show_messages(shown, true, objectName(), this);
    // The result gives seconds and the timer takes milliseconds, so a wait of 5 starts it with
    // 5000. With 0 the button stays enabled.
    if (r.wait_seconds > 0) {
        ok_->setEnabled(false);
        wait_->start(r.wait_seconds * 1000);
    }
    // The user code is kept, so only the password has to be typed again.
    password_->clear();
    password_->setFocus();
}

void m_signon::cmdquit() { finish(false); }

}  // namespace shell

// The sign-on dialog: user code and password, Sign on and Quit. Its own data session (a
// base form's) holds the user table; the logic is shell::signon. Refusals are listed in the
// validation-message window (m_errormsg) with one bell; too early a try after repeated
// refusals disables the button for the rest of the wait.
#pragma once

#include <memory>

#include "framework/framework_fwd.h"
#include "shell/shell_dialog.h"
#include "shell/signon.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace shell {

class signon_throttle;
using framework::user_replication;
struct workstation;

class m_signon : public shell_dialog {
    Q_OBJECT

public:
    m_signon(std::shared_ptr<const db::installation> inst, const QString& folder, signon_throttle& throttle, const workstation& ws,
             std::function<bool(const QString&)> change_password, user_replication* replication = nullptr,
             QWidget* parent = nullptr);
    ~m_signon() override;

    QLineEdit* user_box() const { return user_; }
    QLineEdit* password_box() const { return password_; }
    QPushButton* sign_on_button() const { return ok_; }
    // What the desk prepares while a password is checked (see signon_preparation).
    void set_preparation(signon_preparation p) { meanwhile_ = std::move(p); }

public slots:
    void cmdcont();  // sign on
    void cmdquit();

private:
    std::unique_ptr<signon> logic_;
    std::function<bool(const QString&)> change_;
    signon_preparation meanwhile_;
    QLineEdit* user_;
    QLineEdit* password_;
    QPushButton* ok_;
    QPushButton* quit_;
    QTimer* wait_;
};

}  // namespace shell

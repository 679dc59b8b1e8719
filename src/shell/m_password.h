// The password-change dialog: the current password (filled in and locked when the sign-on
// asks for a change), the new one twice. The logic is shell::password_change.
#pragma once

#include <memory>

#include "framework/framework_fwd.h"
#include "shell/shell_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {

class password_change;
using framework::user_replication;

class m_password : public shell_dialog {
    Q_OBJECT

public:
    m_password(std::shared_ptr<const db::installation> inst, const QString& current = {}, user_replication* replication = nullptr,
               QWidget* parent = nullptr);
    ~m_password() override;

    QLineEdit* box(const QString& name) const;

public slots:
    void cmdok();

private:
    std::unique_ptr<password_change> logic_;
    QLineEdit* user_;
    QLineEdit* current_;
    QLineEdit* new1_;
    QLineEdit* new2_;
};

}  // namespace shell

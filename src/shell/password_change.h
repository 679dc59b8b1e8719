// The password change (the dialog m_password works through it): the current password
// checked against the user's record, the new one typed twice, the installation's password
// rules "usercode" to "usercode4" of the form "m_password", and the new password stored in
// the hash form only, restarting the password lifetime.
#pragma once

#include <memory>

#include <QString>

#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"

namespace shell {

using framework::user_replication;

struct password_change_result {
    bool changed = false;
    QString messages;  // one per line, without the last line end
};

class password_change {
public:
    // House-scoped on the user's own house, else the default house.
    explicit password_change(db::session& s, user_replication* replication = nullptr);
    ~password_change();
    password_change(const password_change&) = delete;
    password_change& operator=(const password_change&) = delete;

    nelv& config() { return *nelv1_; }

    // The OK button: `user` is g_user, `current` the current-password box.
    password_change_result confirm(const QString& user, const QString& current, const QString& new1,
                                   const QString& new2);

    static constexpr int max_length = 10;  // the boxes take no more

private:
    db::session& s_;
    user_replication* replication_;
    std::unique_ptr<nelv> nelv1_;
};

}  // namespace shell

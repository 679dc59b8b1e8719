// c_user: the user editor. An administrator sees and changes only the users of their own
// unit whose level lies below their own (at or below it from the administration threshold
// on), and themselves; the level rule is checked again at every edit, copy, delete and
// save, whoever opened the editor. A password is stored only as its hash, and a changed
// level, which is part of the hash, asks for the password again. With a user mirror, the
// editor pulls the changes of other houses when it opens and pushes each saved or deleted
// user.
#pragma once

#include "framework/forms/config_editor.h"
#include "framework/framework_fwd.h"

class QLabel;

namespace config {

class c_user : public forms::config_editor {
    Q_OBJECT

public:
    explicit c_user(framework::user_replication* mirror = nullptr, QWidget* parent = nullptr);

    // The signed-on administrator: level L, unit U and code S.
    struct admin {
        QString level, unit, user;
        static admin signed_on();
    };
    // The administration threshold T: the default text of the rule "seclevelt" of this
    // form, its first two characters; "20" without one.
    QString threshold();
    // Whether the administrator lists (and may act on) a user of that code, level and unit.
    static bool listed(const admin& a, const QString& threshold, const QString& usercode, const QString& level,
                       const QString& unit);
    // Whether the administrator may store a user with that level (and unit).
    static bool may_store(const admin& a, const QString& threshold, const QString& usercode, const QString& level,
                          const QString& unit);

private:
    void save_checks();
    bool allowed(const QString& action);
    void skip_unlisted();
    void show_house();
    void pull();
    void push(QChar mode);
    QString text(const char* field) const;

    framework::user_replication* mirror_;
    admin admin_;
    QString threshold_;
    class nelvtextbox* passwd_ = nullptr;
    QLabel* house_ = nullptr;
    QString last_key_;
    bool skipping_ = false;
};

}  // namespace config

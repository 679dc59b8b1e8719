// The main toolbar (m_maintool): one button per often used menu entry, named like the entry
// and shown only when the user may see its menu row, then a box with the signed-on user.
// Two sizes that differ only in their pictures; placed by the setting "toolbar". Modal
// dialogs switch the buttons off while they run.
#pragma once

#include <QToolBar>

#include "framework/framework_fwd.h"
#include "shell/menu_actions.h"

class QLabel;
class QMainWindow;
class QToolButton;

namespace shell {

class main_toolbar : public QToolBar {
    Q_OBJECT

public:
    main_toolbar(QMainWindow& w, nelv& config, const menu_actions& actions, bool tiny, const QString& old1);

    // The setting "toolbar": "1" left, "2" right, "3" bottom, "4" floating in the middle,
    // anything else at the top.
    void place(QMainWindow& w, const QString& where);
    void on();
    void off();
    // The button of the form `action` is off while that form is open (a docked bar).
    void set_form_open(const QString& action, bool open);
    QToolButton* button(const QString& key) const;
    QLabel* user_box() const { return user_; }

    static const QStringList& buttons();  // keys in order; empty = separator

private:
    QLabel* user_ = nullptr;
};

}  // namespace shell

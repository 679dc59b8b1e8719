// The main menu (mainme): built after every sign-on from the menu table, each pad and entry
// worded by its "MU" row and shown only when the signed-on user may see it. Entries whose
// form or command this program does not have are disabled; the skip conditions are judged
// each time a list opens, those of the editing commands also whenever the focus moves, so
// their keys reach a field only where the command can be carried out.
#pragma once

#include <map>
#include <optional>

#include <QObject>
#include <QString>

#include "framework/framework_fwd.h"
#include "shell/menu_actions.h"

class QAction;
class QMenu;
class QMenuBar;

namespace shell {

class main_menu : public QObject {
    Q_OBJECT

public:
    main_menu(QMenuBar& bar, nelv& config, menu_actions actions, QObject* parent = nullptr);

    // Removes every pad and builds the menu for the signed-on user; the caller shows the bar.
    void build(const QString& old1, bool aroom);
    void clear();

    QAction* action(const QString& key) const;  // nullptr when the user has no such entry
    QMenu* pad(const QString& key) const;
    QStringList pads() const;  // keys of the pads shown, in order

    // The row's texts when the row exists and the user may see it (section "MU", form
    // "screen" first, then all forms).
    static std::optional<menu_texts> visible(nelv& config, const QString& key);

private:
    void refresh_skips(QMenu* list);
    void refresh_focus_entries();
    static bool refresh(QAction* a, const menu_actions& actions);

    QMenuBar& bar_;
    nelv& config_;
    menu_actions actions_;
    std::map<QString, QAction*> entries_;
    std::map<QString, QMenu*> pads_;
    QStringList pad_order_;
};

}  // namespace shell

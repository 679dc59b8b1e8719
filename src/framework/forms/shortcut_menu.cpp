/*
 * Entries are collected by menu name in menus_, adjusted by number, and turned into a QMenu only
 * in show. A user's pick, a responder's answer and a direct call all end in choose, so the same
 * checks apply to each. definebar or add must come before the calls that change an entry, because
 * those pass over a number they do not find. The responder and the screen's configuration are
 * shared by all menus of the program.
 */
#include "framework/forms/shortcut_menu.h"

#include <QAction>
#include <QMenu>
#include <QPoint>

#include "framework/forms/messages.h"
#include "framework/nelv.h"

namespace forms {

namespace {

// Returned by reference so that set_screen can write it. The pointer is not owned: whoever set it
// must set null before the object goes, after which config_or gives the fallback.
nelv*& screen_config()
{
    static nelv* n = nullptr;
    return n;
}

// a divider row holds "-" (or the older mark "\-")
bool is_divider(const QString& text)
{
    const QString t = text.trimmed();
    return t == QLatin1String("-") || t == QLatin1String("\\-");
}

shortcut_menu::responder& the_responder()
{
    static shortcut_menu::responder r;
    return r;
}

}  // namespace

void shortcut_menu::set_responder(responder r) { the_responder() = std::move(r); }

shortcut_menu::shortcut_menu(nelv& config) : n_(config) {}

nelv* shortcut_menu::screen() { return screen_config(); }
void shortcut_menu::set_screen(nelv* n) { screen_config() = n; }
nelv& shortcut_menu::config_or(nelv& fallback) { return screen_config() ? *screen_config() : fallback; }

bool shortcut_menu::definebar(int bar, const QString& key, const QString& menu)
{
    const QString text = n_.popup(QStringLiteral("MU"), key);
    // Leaving before the entry exists lets callers go on to mark or on_choose without testing the
    // result: those calls find no such number, unless it was defined earlier.
    if (text.isEmpty())
        return false;
    entry e;
    e.bar = bar;
    e.key = key;
    e.text = text;
    e.divider = is_divider(text);
    menus_[menu].push_back(std::move(e));
    return true;
}

void shortcut_menu::add(int bar, const QString& text, const QString& menu)
{
    entry e;
    e.bar = bar;
    e.text = text;
    e.divider = is_divider(text);
    menus_[menu].push_back(std::move(e));
}

// The pointer leads into the menu's vector, so it must not be kept across another definebar or add
// to that menu. With numbers 1, 2, 1 defined, bar 1 means the third entry, though all three stay
// in the list.
shortcut_menu::entry* shortcut_menu::find_mutable(int bar, const QString& menu)
{
    auto it = menus_.find(menu);
    if (it == menus_.end())
        return nullptr;
    // the last definition of a number wins, as when an entry is defined again
    for (auto e = it->second.rbegin(); e != it->second.rend(); ++e)
        if (e->bar == bar)
            return &*e;
    return nullptr;
}

const shortcut_menu::entry* shortcut_menu::find(int bar, const QString& menu) const
{
    return const_cast<shortcut_menu*>(this)->find_mutable(bar, menu);
}

void shortcut_menu::mark(int bar, bool on, const QString& menu)
{
    if (entry* e = find_mutable(bar, menu))
        e->checked = on;
}

void shortcut_menu::on_choose(int bar, std::function<void()> action, const QString& menu)
{
    if (entry* e = find_mutable(bar, menu))
        e->action = std::move(action);
}

void shortcut_menu::set_submenu(int bar, const QString& submenu, const QString& menu)
{
    if (entry* e = find_mutable(bar, menu))
        e->submenu = submenu;
}

void shortcut_menu::set_enabled(int bar, bool on, const QString& menu)
{
    if (entry* e = find_mutable(bar, menu))
        e->enabled = on;
}

const std::vector<shortcut_menu::entry>& shortcut_menu::entries(const QString& menu) const
{
    static const std::vector<entry> none;
    // Searching with find, not with [], keeps a question about an unknown name from creating an
    // empty menu.
    auto it = menus_.find(menu);
    return it == menus_.end() ? none : it->second;
}

QString shortcut_menu::layout(const QString& menu) const
{
    QStringList out;
    for (const entry& e : entries(menu))
        out << QString::number(e.divider ? 0 : e.bar);
    return out.join(u',');
}

bool shortcut_menu::choose(int bar, const QString& menu)
{
    const entry* e = find(bar, menu);
    if (!e || e->divider || !e->enabled || !e->submenu.isEmpty())
        return false;
    // An entry without an action still counts as chosen and gives true.
    if (e->action) {
        // the action may define another menu of this object; run a copy
        const std::function<void()> run = e->action;
        run();
    }
    return true;
}

bool shortcut_menu::show(const QPoint& where)
{
    // Tested before the responder, so an unattended program does not ask that either.
    if (messages::unattended())
        return false;
    if (the_responder()) {
        const choice c = the_responder()(*this);
        return c.bar != 0 && choose(c.bar, c.menu);
    }
    struct pick {
        QString menu;
        int bar = 0;
    };
    // Numbers may repeat between menus, so each action carries its index in this list instead: bar
    // 1 of "shortcut" and bar 1 of "shortcut1" get different indices and lead back to the right
    // menu.
    std::vector<pick> picks;
    bool any = false;
    std::function<void(QMenu&, const QString&, int)> fill = [&](QMenu& into, const QString& name, int depth) {
        for (const entry& e : entries(name)) {
            if (e.divider) {
                into.addSeparator();
                continue;
            }
            if (!e.submenu.isEmpty()) {
                QMenu* sub = into.addMenu(e.text);
                sub->setEnabled(e.enabled);
                // Sub-menus that name each other would recurse without end. The main menu is depth
                // 0 and the deepest one filled is depth 4; a sub-menu below that, or one naming
                // its own menu, appears empty.
                if (depth < 4 && e.submenu != name)
                    fill(*sub, e.submenu, depth + 1);
                continue;
            }
            QAction* a = into.addAction(e.text);
            a->setEnabled(e.enabled);
            // Only marked entries are checkable. A click toggles the QAction, which goes with the
            // menu, while the entry keeps its mark.
            a->setCheckable(e.checked);
            a->setChecked(e.checked);
            a->setData(int(picks.size()));
            picks.push_back({name, e.bar});
            any = any || e.enabled;
        }
    };
    QMenu shown;
    shown.setObjectName(main_name);
    fill(shown, main_name, 0);
    if (!any)
        return false;
    QAction* chosen = shown.exec(where);
    if (!chosen || !chosen->data().isValid())
        return false;
    const pick p = picks.at(size_t(chosen->data().toInt()));
    return choose(p.bar, p.menu);
}

}  // namespace forms

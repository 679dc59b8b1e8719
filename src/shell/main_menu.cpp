/*
 * Turns the rows of menu_table into lists on a given menu bar and keeps their enabled state
 * current. build() asks exists_for() whether a row applies and visible() whether the user has
 * texts for it, then leaves properties on the entry's action that refresh() reads later. Opening a
 * list refreshes that list; a focus change refreshes the entries whose skip kind is focus.
 * Choosing an entry passes its action text to the run callback.
 */
#include "shell/main_menu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include "framework/forms/nelvcmdbutton.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"

namespace shell {

main_menu::main_menu(QMenuBar& bar, nelv& config, menu_actions actions, QObject* parent)
    : QObject(parent), bar_(bar), config_(config), actions_(std::move(actions))
{
    connect(qApp, &QApplication::focusChanged, this, [this] { refresh_focus_entries(); });
}

// An empty label from popup() means the row is not to be shown. The shortcut and status texts are
// read from c_label() after that call, so the lookup has to stay first.
std::optional<menu_texts> main_menu::visible(nelv& n, const QString& key)
{
    const QString label = n.popup(QStringLiteral("MU"), key);
    if (label.isEmpty())
        return std::nullopt;
    const db::cursor& c = n.c_label();
    menu_texts t;
    t.label = label;
    t.shortcut = xbase::alltrim(c.text(QStringLiteral("header")));
    t.status = xbase::rtrim(c.text(QStringLiteral("errorm")));
    return t;
}

void main_menu::clear()
{
    // Clearing the bar removes the pads' actions but does not delete the QMenu objects, so they
    // are released one by one. The maps are emptied at once because deleting a list also deletes
    // its entries, and a later focus change must not reach them.
    bar_.clear();
    for (auto& [key, menu] : pads_)
        menu->deleteLater();
    pads_.clear();
    entries_.clear();
    pad_order_.clear();
}

void main_menu::build(const QString& old1, bool aroom)
{
    clear();
    QMenu* list = nullptr;
    for (const menu_row& r : menu_table::rows()) {
        if (r.is_pad()) {
            list = nullptr;
            if (!menu_table::exists_for(r, old1, aroom))
                continue;
            const auto t = visible(config_, QString::fromLatin1(r.key));
            if (!t)
                continue;  // a hidden pad takes its whole list with it
            list = bar_.addMenu(t->label);
            list->setObjectName(QString::fromLatin1(r.key));
            list->menuAction()->setStatusTip(t->status);
            pads_[QString::fromLatin1(r.key)] = list;
            pad_order_ << QString::fromLatin1(r.key);
            connect(list, &QMenu::aboutToShow, this, [this, list] { refresh_skips(list); });
            continue;
        }
        // An entry goes into the list of the last pad row before it. With old1 "1" the pad menu000
        // is left out, so `list` is null and menu010 is dropped although its own condition is
        // always.
        if (!list || !menu_table::exists_for(r, old1, aroom))
            continue;
        const QString key = QString::fromLatin1(r.key);
        // Separators pass this test too: without a text row the line is left out, though its label
        // is never displayed.
        const auto t = visible(config_, key);
        if (!t)
            continue;
        QAction* a = nullptr;
        if (r.is_separator()) {
            a = list->addSeparator();
        } else {
            a = list->addAction(t->label);
            const QString action = QString::fromLatin1(r.action);
            a->setStatusTip(t->status);
            if (!t->shortcut.isEmpty())
                a->setShortcut(QKeySequence(t->shortcut));
            const bool available = actions_.available && actions_.available(action);
            a->setEnabled(available);
            a->setProperty("hq_available", available);
            a->setProperty("hq_skip", int(r.skip));
            a->setProperty("hq_action", action);
            if (available)
                connect(a, &QAction::triggered, this, [this, action] { actions_.run(action); });
        }
        a->setObjectName(key);
        entries_[key] = a;
    }
    // the pads' Alt letters belong to the menu in every form
    QString letters;
    // Looks at the first "&" of a caption: "&Data" gives D, while "R&&D" or a trailing "&" gives
    // nothing.
    for (QAction* pad : bar_.actions())
        if (const qsizetype at = pad->text().indexOf(u'&'); at >= 0 && at + 1 < pad->text().size() && pad->text()[at + 1] != u'&')
            letters += pad->text()[at + 1];
    nelvcmdbutton::reserve_menu_keys(letters);
    refresh_focus_entries();
}

bool main_menu::refresh(QAction* a, const menu_actions& actions)
{
    // Separators and the window rows added by main_window::list_windows() carry no such property,
    // which reads as false, so they are left as they are.
    if (!a->property("hq_available").toBool())
        return false;
    const auto skip = menu_skip(a->property("hq_skip").toInt());
    // Without a `skipped` callback an available entry stays enabled.
    a->setEnabled(skip == menu_skip::never || !actions.skipped || !actions.skipped(skip, a->property("hq_action").toString()));
    return true;
}

void main_menu::refresh_skips(QMenu* list)
{
    for (QAction* a : list->actions())
        refresh(a, actions_);
}

void main_menu::refresh_focus_entries()
{
    for (auto& [key, a] : entries_)
        if (menu_skip(a->property("hq_skip").toInt()) == menu_skip::focus)
            refresh(a, actions_);
}

QAction* main_menu::action(const QString& key) const
{
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : it->second;
}

QMenu* main_menu::pad(const QString& key) const
{
    const auto it = pads_.find(key);
    return it == pads_.end() ? nullptr : it->second;
}

QStringList main_menu::pads() const { return pad_order_; }

}  // namespace shell

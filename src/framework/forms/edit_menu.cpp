/*
 * Builds two context menus from text rows and buttons, and ties each row to an action that runs
 * when it is chosen. The field menu takes its enabled states from `edit_commands::can` and acts
 * through `edit_commands::run`; the record menu mirrors the form's button bar and clicks the real
 * buttons. Targets are held in guarded pointers, because a form or field may be gone by the time a
 * row is chosen. Help is a synthetic F1 sent to a widget.
 */
#include "framework/forms/edit_menu.h"

#include <memory>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

#include "framework/forms/edit_commands.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"

#include <QTabWidget>
#include "framework/forms/shortcut_menu.h"

namespace forms {

namespace {

// Uses the nearest form above the widget. Without one it dereferences the screen's texts, so
// `has_texts` must have answered true before.
nelv& texts_of(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* f = qobject_cast<nelvform*>(p))
            return shortcut_menu::config_or(f->nelv1);
    // a field outside any form: only the screen's texts can serve
    return *shortcut_menu::screen();
}

bool has_texts(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget())
        if (qobject_cast<nelvform*>(p))
            return true;
    return shortcut_menu::screen() != nullptr;
}

}  // namespace

void edit_menu::help(QWidget* field)
{
    if (!field)
        return;
    // Both events live on the stack, which `sendEvent` allows because it delivers them before it
    // returns; `postEvent` would need heap objects.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(field, &press);
    QApplication::sendEvent(field, &release);
}

void edit_menu::popup015_cell(QAbstractItemView& view, const QModelIndex& at, const QPoint& where)
{
    if (!at.isValid())
        return;
    // The box must outlive the call to `popup015` below, whose rows act on it; it is destroyed
    // when this method returns.
    auto shown = std::make_unique<QLineEdit>(view.model()->data(at).toString(), view.viewport());
    shown->setObjectName(QStringLiteral("cell_text"));
    shown->setReadOnly(true);
    shown->setGeometry(view.visualRect(at));
    shown->selectAll();
    shown->show();
    // The blank mode is not "E", so the redo row is left out. As the box is read-only, undo, cut,
    // paste and clear come out disabled.
    popup015(QStringLiteral(" "), shown.get(), where);
}

void edit_menu::popup015(const QString& mode, QWidget* field, const QPoint& where)
{
    if (!field || !has_texts(field))
        return;
    shortcut_menu m(texts_of(field));
    const bool multi = mode.trimmed().toUpper() == QLatin1String("E");
    struct row {
        int bar;
        const char* key;
        const char* command;  // nullptr: a divider
    };
    // Rows appear under these numbers, and the last divider borrows the text key of the earlier
    // one, "menu220".
    static const row rows[] = {{201, "menu201", "#undo"},      {202, "menu202", "#redo"},  {204, "menu204", nullptr},
                               {205, "menu205", "#cut"},       {210, "menu210", "#copy"},  {215, "menu215", "#paste"},
                               {220, "menu220", nullptr},      {223, "menu223", "#selectall"}, {225, "menu225", "#clear"},
                               {230, "menu220", nullptr}};
    QPointer<QWidget> target(field);
    for (const row& r : rows) {
        if (r.bar == 202 && !multi)
            continue;
        if (!m.definebar(r.bar, QString::fromLatin1(r.key)) || !r.command)
            continue;
        const QString command = QString::fromLatin1(r.command);
        // The state is taken once, while the menu is built; `run` asks again when the row is
        // chosen.
        m.set_enabled(r.bar, edit_commands::can(command, field));
        m.on_choose(r.bar, [target, command] {
            if (target)
                edit_commands::run(command, target);
        });
    }
    if (m.definebar(235, QStringLiteral("menua00")))
        m.on_choose(235, [target] { help(target); });
    m.show(where);
}

void edit_menu::popup016(nelvform& form, const QPoint& where)
{
    auto* bar = qobject_cast<nelvbtns*>(form.bar_widget());
    if (!bar)
        return;
    shortcut_menu m(shortcut_menu::config_or(form.nelv1));
    struct button {
        int bar;
        const char* name;
        int command;
    };
    // The row number and the command number differ for the form's own buttons: row 5 clicks "cmd1"
    // through command 11.
    static const button buttons[] = {{1, "cmdAdd", 1}, {2, "cmdEdit", 2}, {3, "cmdCopy", 3}, {4, "cmdDelete", 4},
                                     {5, "cmd1", 11},  {6, "cmd2", 12},   {7, "cmd3", 13}};
    QPointer<nelvform> on(&form);
    for (const button& b : buttons) {
        QPushButton* btn = bar->button(QString::fromLatin1(b.name));
        // `isVisibleTo` asks whether the button would show with its form, so a button hidden on
        // purpose gets no row.
        if (!btn || !btn->isEnabled() || !btn->isVisibleTo(&form))
            continue;
        m.add(b.bar, btn->text());
        const int command = b.command;
        m.on_choose(b.bar, [on, command] {
            if (on)
                popup016_1(*on, command);
        });
    }
    m.add(8, QStringLiteral("-"));
    if (m.definebar(235, QStringLiteral("menua00")))
        m.on_choose(235, [on] {
            // The focus is read when the row is chosen, not when the menu is built; with no focus
            // widget the form itself gets F1.
            if (on)
                help(QApplication::focusWidget() ? QApplication::focusWidget() : on.data());
        });
    m.show(where);
}

void edit_menu::popup016_1(nelvform& form, int command)
{
    auto* bar = qobject_cast<nelvbtns*>(form.bar_widget());
    if (!bar)
        return;
    // A number outside the table, such as 5, yields no name, and the method ends without a click.
    const char* name = command == 1 ? "cmdAdd" : command == 2 ? "cmdEdit" : command == 3 ? "cmdCopy"
                     : command == 4 ? "cmdDelete" : command == 11 ? "cmd1" : command == 12 ? "cmd2"
                     : command == 13 ? "cmd3" : nullptr;
    QPushButton* btn = name ? bar->button(QString::fromLatin1(name)) : nullptr;
    if (!btn || !btn->isEnabled())
        return;
    // `click` does not move the focus by itself. Moving it first lets the field being left handle
    // its focus-out before the button's action runs.
    if (command <= 4)
        btn->setFocus();
    btn->click();
    // add, edit and copy go on on the record's page
    if (command <= 3 && form.page_count() >= 2)
        if (QTabWidget* pages = form.pageframe())
            if (QWidget* page = pages->widget(1))
                page->setFocus();
}

}  // namespace forms

#include "framework/forms/bar_keys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/user_steps.h"

namespace {

bool matches(const bar_keys::key& k, const QKeyEvent& e)
{
    if (k.standard != QKeySequence::UnknownKey)
        return e.matches(k.standard);
    return e.key() == k.plain && (e.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A cell editor of a grid takes Esc itself: it ends the cell's edit, not the form's.
bool in_cell_editor(QWidget* w)
{
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (qobject_cast<QAbstractItemView*>(p))
            return true;
    return false;
}

}  // namespace

const std::vector<bar_keys::key>& bar_keys::table()
{
    static const std::vector<key> t{
        {QKeySequence::New, Qt::Key_unknown, false, "cmdAdd", 1},
        {QKeySequence::Save, Qt::Key_unknown, true, "cmdAdd", 2},
        {QKeySequence::UnknownKey, Qt::Key_F2, false, "cmdEdit", 1},
        {QKeySequence::UnknownKey, Qt::Key_Escape, true, "cmdEdit", 2},
        {QKeySequence::Close, Qt::Key_unknown, false, "cmdExit", 1},
        {QKeySequence::UnknownKey, Qt::Key_Escape, false, "cmdExit", 1},
    };
    return t;
}

bar_keys::bar_keys(nelvbtns& bar) : QObject(&bar), bar_(bar)
{
    qApp->installEventFilter(this);
}

void bar_keys::name_keys()
{
    for (const key& k : table()) {
        auto* b = qobject_cast<nelvcmdbutton*>(bar_.button(QString::fromLatin1(k.button)));
        if (!b)
            continue;
        QList<QKeySequence>& keys = k.face == 2 ? b->keys2 : b->keys1;
        if (k.standard != QKeySequence::UnknownKey) {
            const QList<QKeySequence> bound = QKeySequence::keyBindings(k.standard);
            if (!bound.isEmpty() && !keys.contains(bound.first()))
                keys << bound.first();
        } else if (!keys.contains(QKeySequence(k.plain))) {
            keys << QKeySequence(k.plain);
        }
        b->show_face(b->face());
    }
}

QWidget* bar_keys::target(const QKeyEvent& e) const
{
    QWidget* focus = QApplication::focusWidget();
    nelvform& form = bar_.form();
    if (!focus || (focus != &form && !form.isAncestorOf(focus)) || !bar_.isVisible())
        return nullptr;
    for (const key& k : table()) {
        if (k.edit_mode != bar_.editmode() || !matches(k, e))
            continue;
        if (k.plain == Qt::Key_Escape && in_cell_editor(focus))
            return nullptr;
        QPushButton* b = bar_.button(QString::fromLatin1(k.button));
        return b && b->isVisible() && b->isEnabled() ? b : nullptr;
    }
    return nullptr;
}

bool bar_keys::eventFilter(QObject* watched, QEvent* e)
{
    // The shortcut test comes before the key press: claiming it there keeps a main-menu
    // entry with the same key from taking it.
    if ((e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) && watched == QApplication::focusWidget()) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (QWidget* b = target(*k)) {
            k->accept();
            if (e->type() == QEvent::KeyPress) {
                // as a click would: the field being typed in is left first, so its value
                // is taken (or refused) before the button acts
                QWidget* left = QApplication::focusWidget();
                b->setFocus(Qt::ShortcutFocusReason);
                // a value the field refused keeps the user there: nothing is pressed
                if (left && left != b && forms::user_steps::taking_focus_back() == left)
                    return true;
                static_cast<QPushButton*>(b)->click();
            }
            return true;
        }
    }
    return QObject::eventFilter(watched, e);
}

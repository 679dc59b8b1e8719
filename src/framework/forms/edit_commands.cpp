/*
 * Turns a command string into an enum value, finds the text widget that carries the field, and
 * asks or acts on it. Both public paths resolve the widget in the same order: a line edit (the
 * widget's own or an inner one), then the two multi-line classes. `run` goes through `can` first,
 * so a command whose conditions do not hold changes nothing. No state is kept between calls; what
 * is possible is read from the widget and the clipboard each time.
 */
#include "framework/forms/edit_commands.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace forms {

namespace {

enum class cmd { none, undo, redo, cut, copy, paste, selectall, clear };

cmd parse(const QString& c)
{
    static const std::pair<const char*, cmd> names[]{{"#undo", cmd::undo},   {"#redo", cmd::redo},
                                                     {"#cut", cmd::cut},     {"#copy", cmd::copy},
                                                     {"#paste", cmd::paste}, {"#selectall", cmd::selectall},
                                                     {"#clear", cmd::clear}};
    for (const auto& [name, value] : names)
        if (c == QLatin1String(name))
            return value;
    return cmd::none;
}

bool clipboard_has_text()
{
    // The clipboard may hand back no data object at all, which counts as no text.
    const QMimeData* m = QApplication::clipboard()->mimeData();
    return m && m->hasText();
}

// The line edit that carries a one-line field: the widget itself, or the editor inside a
// spinner or a typing combo box.
QLineEdit* line_of(QWidget* w)
{
    if (auto* l = qobject_cast<QLineEdit*>(w))
        return l;
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->isEditable() ? c->lineEdit() : nullptr;
    // The spin box keeps its editor accessor protected, so the editor is looked up among its
    // children.
    if (qobject_cast<QAbstractSpinBox*>(w))
        return w->findChild<QLineEdit*>();
    return nullptr;
}

bool line_can(cmd c, const QLineEdit& l)
{
    const bool editable = !l.isReadOnly();
    const bool shown = l.echoMode() == QLineEdit::Normal;  // a password is never copied out
    switch (c) {
    case cmd::undo: return editable && l.isUndoAvailable();
    case cmd::redo: return editable && l.isRedoAvailable();
    case cmd::cut: return editable && shown && l.hasSelectedText();
    case cmd::copy: return shown && l.hasSelectedText();
    case cmd::paste: return editable && clipboard_has_text();
    // Offered while some text is still unselected: with "abc" and "ab" selected it is, with all of
    // "abc" selected it is not.
    case cmd::selectall: return !l.text().isEmpty() && l.selectedText() != l.text();
    case cmd::clear: return editable && (l.hasSelectedText() || l.cursorPosition() < l.text().size());
    case cmd::none: break;
    }
    return false;
}

// The one-line and the multi-line edits share these operations, but no base class has them.
template <class Edit>
bool text_can(cmd c, const Edit& e)
{
    // Same rules as for a line edit, without the echo mode, which multi-line edits do not have.
    const bool editable = !e.isReadOnly();
    const QTextCursor t = e.textCursor();
    const QTextDocument* d = e.document();
    switch (c) {
    case cmd::undo: return editable && d->isUndoAvailable();
    case cmd::redo: return editable && d->isRedoAvailable();
    case cmd::cut: return editable && t.hasSelection();
    case cmd::copy: return t.hasSelection();
    case cmd::paste: return editable && e.canPaste();
    // The character count includes the final paragraph end, which a selection cannot hold: "abc"
    // counts 4, so a full selection of 3 is not below 4 - 1 and the command is off.
    case cmd::selectall: return !d->isEmpty() && t.selectedText().size() < d->characterCount() - 1;
    case cmd::clear: return editable && (t.hasSelection() || !t.atEnd());
    case cmd::none: break;
    }
    return false;
}

// Clear: the selection, else the character after the cursor.
void clear(QLineEdit& l) { l.del(); }

template <class Edit>
void clear(Edit& e)
{
    // `textCursor` returns a copy: deleting through it changes the document, and setting it back
    // moves the visible cursor and drops the old selection.
    QTextCursor t = e.textCursor();
    t.deleteChar();
    e.setTextCursor(t);
}

template <class Edit>
void run_on(cmd c, Edit& e)
{
    switch (c) {
    case cmd::undo: e.undo(); break;
    case cmd::redo: e.redo(); break;
    case cmd::cut: e.cut(); break;
    case cmd::copy: e.copy(); break;
    case cmd::paste: e.paste(); break;
    case cmd::selectall: e.selectAll(); break;
    case cmd::clear: clear(e); break;
    case cmd::none: break;
    }
}

}  // namespace

bool edit_commands::is_command(const QString& command) { return parse(command) != cmd::none; }

bool edit_commands::can(const QString& command, QWidget* w)
{
    const cmd c = parse(command);
    if (c == cmd::none || !w || !w->isEnabled())
        return false;
    // An inner line edit can be disabled on its own, so its state is asked besides the outer
    // widget's.
    if (QLineEdit* l = line_of(w))
        return l->isEnabled() && line_can(c, *l);
    if (auto* t = qobject_cast<QTextEdit*>(w))
        return text_can(c, *t);
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return text_can(c, *p);
    return false;
}

bool edit_commands::run(const QString& command, QWidget* w)
{
    if (!can(command, w))
        return false;
    const cmd c = parse(command);
    if (QLineEdit* l = line_of(w))
        run_on(c, *l);
    else if (auto* t = qobject_cast<QTextEdit*>(w))
        run_on(c, *t);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        run_on(c, *p);
    return true;
}

}  // namespace forms

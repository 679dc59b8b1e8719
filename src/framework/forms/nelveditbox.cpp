#include "framework/forms/nelveditbox.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QScrollBar>

#include "framework/forms/edit_menu.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/user_steps.h"
#include "platform/xbase/convert.h"

nelveditbox::nelveditbox(const QString& name, QWidget* parent, const QString& source) : QPlainTextEdit(parent)
{
    setObjectName(name);
    control_source = source;
    setTabChangesFocus(true);
    keep_shown();
    connect(this, &QPlainTextEdit::textChanged, this, [this] { forget_shown(); });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { forget_shown(); });
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] { forget_shown(); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { forget_shown(); });
}

void nelveditbox::set_value(const xbase::value& v)
{
    setPlainText(v.is_text() ? xbase::rtrim(v.text()) : v.is_null() ? QString() : xbase::to_text(v));
}

void nelveditbox::apply_edit_state(bool enabled, bool read_only)
{
    setEnabled(enabled);
    setReadOnly(read_only);
}

void nelveditbox::on_refresh()
{
    if (nelvform* f = form())
        show_error_mark(f->nelv1);
}

void nelveditbox::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Backspace && textCursor().position() == 0 && !textCursor().hasSelection()) {
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void nelveditbox::focusInEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusInEvent(e);
    forms::user_steps::focus_in(*this, e);
}

void nelveditbox::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    if (!isReadOnly())
        forms::user_steps::focus_out(*this, e);
}

// The right click offers the editing commands of the Edit pad on this field.
void nelveditbox::contextMenuEvent(QContextMenuEvent* e)
{
    e->accept();
    forms::edit_menu::popup015(QStringLiteral("E"), this, e->globalPos());
}

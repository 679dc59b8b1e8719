/*
 * Lets the user edit the note of a day or a range of days. The base dialog supplies the two dates
 * and the house; init loads the note of the first day, and every change of the end date runs
 * refreshappend, which decides whether appending is on offer. On saving, write passes the text,
 * the append choice and the user to the day_status engine, which does the storing.
 */
#include "config/m_rstatus1.h"

#include <QKeyEvent>

#include "engines/availability/day_status.h"
#include "framework/forms/form_control.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelveditbox.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"

namespace config {

m_rstatus1::m_rstatus1(const xbase::date& day, const QString& orgfirm, QWidget* parent)
    : day_status_dialog(QStringLiteral("m_rstatus1"), day, orgfirm, parent)
{
    build_.add_rows(*rows, *this, {forms::memo(QStringLiteral("text")).unbound().height(72).into(i_text)});
    // The dialog sees the box's key presses first, which is what lets eventFilter catch Ctrl+Enter
    // before the box handles it.
    i_text->installEventFilter(this);
    // a typed note is at most 240 characters
    connect(i_text, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = i_text->toPlainText();
        if (t.size() > text_limit) {
            // Setting the text would emit textChanged again from inside this handler, so the
            // signal is held. With 250 characters the first 240 stay. setPlainText puts the cursor
            // at the start, hence the move to the end.
            const QSignalBlocker hold(i_text);
            i_text->setPlainText(t.left(text_limit));
            i_text->moveCursor(QTextCursor::End);
        }
    });
    append = new nelvprompt(QStringLiteral("append"), this);
    i_append = new nelvcheckbox(QStringLiteral("i_append"), this);
    build_.add_rows(*rows, *this, {forms::row(append, {forms::widget(i_append)})});
    // Connected only after both append widgets exist, because refreshappend uses them without a
    // null check.
    connect(i_date2, &QLineEdit::textChanged, this, [this] { refreshappend(); });
    set_designed_size(460, 260);
}

void m_rstatus1::init()
{
    day_status_dialog::init();
    i_text->setPlainText(engines::availability::day_status::note(session(), framework::house_key(corg, cfirm), first_day()));
    i_append->setChecked(false);
    refreshappend();
    i_text->setFocus();
}

void m_rstatus1::refreshappend()
{
    const bool range = last_day() != first_day();
    // the prompt applied the text table's display rule for the user's level to the box
    const bool hidden = i_append->invisible, disabled = i_append->disabled;
    append->setVisible(range && !hidden);
    i_append->setVisible(range && !hidden);
    i_append->setEnabled(range && !disabled);
    // Going back to one day drops the tick, so widening the range again starts from replacing, not
    // from an earlier choice.
    if (!range)
        i_append->setChecked(false);
}

void m_rstatus1::write(const xbase::date& first, const xbase::date& last)
{
    // Appending needs the box shown, enabled and ticked. isHidden asks whether the box itself was
    // hidden; isVisible would also turn false whenever the dialog around it is not on screen.
    engines::availability::day_status::write_note(session(), framework::house_key(corg, cfirm), first, last, i_text->toPlainText(),
                                    !i_append->isHidden() && i_append->isEnabled() && i_append->isChecked(),
                                    framework::g().user.g_user);
}

bool m_rstatus1::eventFilter(QObject* watched, QEvent* e)
{
    // Enter in the note is a new line; Ctrl+Enter saves as Enter does elsewhere
    if (watched == i_text && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Key_Return is the main key and Key_Enter the one on the number pad. Returning true
        // consumes the press, so the box adds no line to the note that was just saved.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (k->modifiers() & Qt::ControlModifier)) {
            save();
            return true;
        }
    }
    return day_status_dialog::eventFilter(watched, e);
}

}  // namespace config

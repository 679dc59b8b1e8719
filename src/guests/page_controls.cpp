/*
 * Implements an editable combo box that acts as a bound form field: its value is the text shown,
 * whether typed or picked. chosen_ remembers which row the text came from, so the page can read
 * that row's other columns. Typing, setting a value or clearing the list resets it to -1, so a row
 * is reported only while the text still stems from it.
 */
#include "guests/page_controls.h"

#include <QLineEdit>

#include "framework/forms/user_steps.h"

namespace guests {

list_box::list_box(const QString& name, QWidget* parent, const QString& source) : QComboBox(parent)
{
    setObjectName(name);
    control_source = source;
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        chosen_ = i;
        const QStringList row = itemData(i).toStringList();
        if (!row.isEmpty())
            setEditText(row.value(0));
    });
    // textEdited fires only for the user's typing, so the setEditText above does not undo the
    // choice just made.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { chosen_ = -1; });
}

xbase::value list_box::value() const
{
    QString t = currentText();
    if (width_chars > 0)
        t = t.left(width_chars);
    return xbase::value(t);
}

void list_box::set_value(const xbase::value& v)
{
    const QString t = v.is_text() ? v.text().trimmed() : QString();
    chosen_ = -1;
    setEditText(t);
}

void list_box::apply_edit_state(bool enabled, bool read_only)
{
    setEnabled(enabled);
    if (lineEdit())
        lineEdit()->setReadOnly(read_only);
}

QStringList list_box::chosen_row() const
{
    if (chosen_ < 0 || chosen_ >= count())
        return {};
    return itemData(chosen_).toStringList();
}

QString list_box::chosen_code() const
{
    const QStringList r = chosen_row();
    return r.value(0);
}

void list_box::clear_list()
{
    // clear() also empties the edit line, so the text is saved and put back, with the box's
    // signals held meanwhile.
    const QString t = currentText();
    const bool was = blockSignals(true);
    clear();
    setEditText(t);
    blockSignals(was);
    chosen_ = -1;
}

void list_box::set_red(bool on)
{
    if (lineEdit())
        lineEdit()->setStyleSheet(on ? QStringLiteral("color: red") : QStringLiteral("color: blue"));
}

void list_box::got_focus()
{
    if (entered)
        entered();
}

bool list_box::valid()
{
    // The result is always true, so this hook can react to the value but not refuse it.
    if (on_valid)
        on_valid();
    return true;
}

void list_box::on_refresh() {}

void list_box::focusInEvent(QFocusEvent* e)
{
    QComboBox::focusInEvent(e);
    forms::user_steps::focus_in(*this, e);
}

void list_box::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    forms::user_steps::focus_out(*this, e);
}

}  // namespace guests

#include "framework/forms/bound_combo.h"

#include <QLineEdit>

#include "framework/forms/user_steps.h"
#include "platform/db/cursor.h"
#include "platform/db/table_def.h"

namespace forms {

bound_combo::bound_combo(const QString& name, QWidget* parent, const QString& source, pick p, entry e) : QComboBox(parent), pick_(p)
{
    setObjectName(name);
    control_source = source;
    // A refresh that finds the field as the box last showed it leaves the box alone: setting
    // the same text lays it out again. Any change of what it shows, typed, picked, or a list
    // filled anew, forgets that.
    keep_shown();
    connect(this, &QComboBox::currentTextChanged, this, [this] { forget_shown(); });
    connect(this, &QComboBox::editTextChanged, this, [this] { forget_shown(); });
    connect(this, &QComboBox::currentIndexChanged, this, [this] { forget_shown(); });
    if (e == entry::typed) {
        setEditable(true);
        setInsertPolicy(QComboBox::NoInsert);
        watch_typing();
    }
    connect(this, &QComboBox::activated, this, [this](int i) {
        const QVariant data = itemData(i);
        if (data.typeId() == QMetaType::QStringList)
            if (const QStringList row = data.toStringList(); !row.isEmpty())
                setEditText(row.value(0));
        chosen_ = i;
        if (pick_ == pick::confirms)
            confirm(*this);
    });
}

// A box made editable later (by a page's class) has a line edit of its own: it is watched
// from the first focus, before anything can be typed into it.
void bound_combo::watch_typing()
{
    QLineEdit* edit = lineEdit();
    if (!edit || edit == watched_)
        return;
    watched_ = edit;
    forget_shown();  // a line edit of its own: shown by the next refresh
    connect(edit, &QLineEdit::textEdited, this, [this] { chosen_ = -1; });
    connect(edit, &QLineEdit::cursorPositionChanged, this, [this] { forget_shown(); });
    connect(edit, &QLineEdit::selectionChanged, this, [this] { forget_shown(); });
}

xbase::value bound_combo::value() const
{
    QString t = currentText();
    if (const db::cursor* c = source_cursor()) {
        const int f = c->def().field_index(source_field());
        if (f >= 0 && c->def().field(f).type == xbase::kind::text && c->def().field(f).width > 0)
            t = t.left(c->def().field(f).width);
    }
    return xbase::value(t);
}

void bound_combo::set_value(const xbase::value& v)
{
    chosen_ = -1;
    const QString t = v.is_text() ? v.text().trimmed() : QString();
    if (isEditable())
        setEditText(t);
    else
        show_picked(t);
}

void bound_combo::show_picked(const QString& t)
{
    // A box that takes no typed text shows what it holds as an entry: a value its list lacks
    // (a template of another house) is shown and kept until another entry is chosen.
    int i = findText(t);
    if (i < 0 && !t.isEmpty()) {
        addItem(t, QStringList{t});
        i = count() - 1;
    }
    const bool was = blockSignals(true);
    setCurrentIndex(i);
    blockSignals(was);
}

void bound_combo::apply_edit_state(bool enabled, bool read_only)
{
    setEnabled(enabled);
    if (lineEdit())
        lineEdit()->setReadOnly(read_only);
}

QStringList bound_combo::chosen_row() const
{
    if (chosen_ < 0 || chosen_ >= count())
        return {};
    return itemData(chosen_).toStringList();
}

void bound_combo::clear_list()
{
    chosen_ = -1;
    // An empty list leaves nothing to clear, and the box shows its text already: a page that
    // empties its lists at every refresh would otherwise lay the text out again.
    if (count() == 0)
        return;
    const QString t = currentText();
    const bool was = blockSignals(true);
    clear();
    if (isEditable())
        setEditText(t);
    else
        show_picked(t);
    blockSignals(was);
}

void bound_combo::set_red(bool on)
{
    QLineEdit* box = lineEdit();
    // a style sheet set again polishes the box anew: only a change of colour is set
    if (!box || (box == coloured_ && on == red_))
        return;
    box->setStyleSheet(on ? QStringLiteral("color: red") : QStringLiteral("color: blue"));
    coloured_ = box;
    red_ = on;
}

void bound_combo::focusInEvent(QFocusEvent* e)
{
    watch_typing();
    // When and GotFocus first: the page's step may fill the list and put the text back,
    // which the box then takes the focus over (a tabbed-in text is selected, as in a text box)
    if (user_steps::focus_in(*this, e))
        QComboBox::focusInEvent(e);
}

void bound_combo::focusOutEvent(QFocusEvent* e)
{
    QComboBox::focusOutEvent(e);
    user_steps::focus_out(*this, e);
}

}  // namespace forms

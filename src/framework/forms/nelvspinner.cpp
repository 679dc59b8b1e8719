/*
 * Binds a spin box to a numeric field and hands its number back as an xbase value. It starts with
 * no decimals and a very wide range; the first refresh replaces both from the field's definition
 * and refreshes again, while later ones only update the error mark. Mouse releases are caught on
 * the inner line edit, working with a flag that gaining the focus sets.
 */
#include "framework/forms/nelvspinner.h"

#include <cmath>
#include <utility>

#include <QContextMenuEvent>
#include <QEvent>
#include <QHashFunctions>
#include <QLineEdit>

#include "framework/forms/edit_menu.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/user_steps.h"
#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"

nelvspinner::nelvspinner(const QString& name, QWidget* parent, const QString& source) : QDoubleSpinBox(parent)
{
    setObjectName(name);
    control_source = source;
    setDecimals(0);
    setRange(-1e12, 1e12);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Clicks in the number go to the inner line edit, not to the spinner, so they have to be
    // filtered there.
    lineEdit()->installEventFilter(this);
    keep_shown();
    connect(this, &QDoubleSpinBox::textChanged, this, [this] { forget_shown(); });
    connect(lineEdit(), &QLineEdit::cursorPositionChanged, this, [this] { forget_shown(); });
    connect(lineEdit(), &QLineEdit::selectionChanged, this, [this] { forget_shown(); });
}

quint64 nelvspinner::look() const
{
    // decimals and range (a value is shown within the range, to the decimals)
    return qHashMulti(0, decimals(), minimum(), maximum(), set_up_);
}

xbase::value nelvspinner::value() const
{
    const double v = QDoubleSpinBox::value();
    const int d = decimals();
    // The sign test is needed because 0 equals -0 though their texts differ. The starting decimals
    // of -1 match no spinner, so the first call fills the cache. A value of 2.5 at 2 decimals is
    // read back from "2.50".
    if (d != valued_.decimals || !(v == valued_.of) || (v == 0 && std::signbit(v) != std::signbit(valued_.of)))
        valued_ = {v, d, xbase::value(xbase::val(QString::number(v, 'f', d)))};
    return valued_.v;
}

void nelvspinner::set_value(const xbase::value& v)
{
    // The former flag is put back rather than cleared, so a nested call from a change signal does
    // not end the outer one's setting.
    const bool before = std::exchange(setting_, true);
    try {
        setValue(v.is_numeric() ? v.number().to_double() : 0.0);
    } catch (...) {
        setting_ = before;
        throw;
    }
    setting_ = before;
}

QValidator::State nelvspinner::validate(QString& text, int& pos) const
{
    return setting_ ? QValidator::Acceptable : QDoubleSpinBox::validate(text, pos);
}

void nelvspinner::on_refresh()
{
    if (!set_up_) {
        set_up_ = true;
        if (db::cursor* c = source_cursor()) {
            const int f = c->field_index(source_field());
            if (f >= 0) {
                const db::field_def& d = c->def().field(f);
                setDecimals(d.decimals);
                if (d.type == xbase::kind::number && d.width > 0) {
                    // The largest value the field's width holds.
                    const int digits = d.width - (d.decimals > 0 ? d.decimals + 1 : 0);
                    double top = 1;
                    for (int i = 0; i < digits; ++i)
                        top *= 10;
                    // Width 8 with 2 decimals leaves 8 - 3 = 5 digits: top is 100000 and the range
                    // -9999 to 99999, the sign taking one digit's place.
                    setRange(-(top / 10 - 1), top - 1);
                }
            }
        }
        // Runs again with the field's decimals in place: at the constructor's zero decimals 2.75
        // would be rounded to 3. set_up_ is already true, so this branch is not entered twice.
        forms::form_control::refresh();
        return;
    }
    if (nelvform* f = form())
        show_error_mark(f->nelv1);
}

void nelvspinner::focusInEvent(QFocusEvent* e)
{
    QDoubleSpinBox::focusInEvent(e);
    // Entering by keyboard sets it too, so the first click after that still selects the number.
    select = true;
    forms::user_steps::focus_in(*this, e);
}

void nelvspinner::focusOutEvent(QFocusEvent* e)
{
    QDoubleSpinBox::focusOutEvent(e);
    forms::user_steps::focus_out(*this, e);
}

bool nelvspinner::eventFilter(QObject* o, QEvent* e)
{
    // Done at the release because the press has already placed the cursor and would undo an
    // earlier selection. Clearing the flag first leaves the next click to Qt.
    if (o == lineEdit() && e->type() == QEvent::MouseButtonRelease && select) {
        select = false;
        selectAll();
        return true;
    }
    return QDoubleSpinBox::eventFilter(o, e);
}

// The right click offers the editing commands of the Edit pad on this field.
void nelvspinner::contextMenuEvent(QContextMenuEvent* e)
{
    e->accept();
    forms::edit_menu::popup015(QStringLiteral(" "), this, e->globalPos());
}

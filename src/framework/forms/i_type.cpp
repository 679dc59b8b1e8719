/*
 * Dresses a combo box in the current row's look when it takes the focus, and on validation records
 * in newvalue whether the shown text differs from the stored field.
 */
#include "framework/forms/i_type.h"

#include "framework/forms/grid_column.h"
#include "platform/xbase/convert.h"

i_type::i_type(QWidget* parent, forms::grid_column* host) : nelvcombobox(QStringLiteral("i_type"), parent), column(host)
{
    alias = QStringLiteral("s_reser_bo");
}

void i_type::got_focus()
{
    nelvcombobox::got_focus();
    if (!column)
        return;
    QPalette p = palette();
    // The column may have no colour function, and one that is there may return an invalid colour;
    // either way that palette role is left untouched.
    if (column->dynamic_back_color)
        if (const QColor c = column->dynamic_back_color(); c.isValid())
            for (QPalette::ColorRole r : {QPalette::Base, QPalette::Button})
                p.setColor(r, c);
    if (column->dynamic_fore_color)
        if (const QColor c = column->dynamic_fore_color(); c.isValid())
            for (QPalette::ColorRole r : {QPalette::Text, QPalette::ButtonText})
                p.setColor(r, c);
    setPalette(p);
    if (column->dynamic_font_name)
        if (const QString name = column->dynamic_font_name().trimmed(); !name.isEmpty()) {
            QFont f = font();
            f.setFamily(name);
            setFont(f);
        }
}

bool i_type::valid()
{
    const xbase::value stored = field_value();
    // Trailing blanks are cut on both sides, so a stored "AB  " and a shown "AB" count as
    // unchanged. A stored value that is not text compares as empty.
    newvalue = xbase::rtrim(stored.is_text() ? stored.text() : QString()) != xbase::rtrim(currentText());
    return true;
}

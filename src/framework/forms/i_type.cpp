#include "framework/forms/i_type.h"

#include "platform/xbase/convert.h"

i_type::i_type(QWidget* parent) : nelvcombobox(QStringLiteral("i_type"), parent)
{
    alias = QStringLiteral("s_reser_bo");
}

bool i_type::valid()
{
    const xbase::value stored = field_value();
    newvalue = xbase::rtrim(stored.is_text() ? stored.text() : QString()) != xbase::rtrim(currentText());
    return true;
}

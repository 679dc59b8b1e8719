/*
 * Only constructs its state_cell base, with both picture texts empty.
 */
#include "framework/forms/i_check.h"

i_check::i_check(QWidget* parent)
    : state_cell(QStringLiteral("i_check"), QString(), QString(), true, parent)
{
}

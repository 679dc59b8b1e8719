/*
 * Only constructs its state_cell base, with the checkno picture.
 */
#include "framework/forms/i_checkno.h"

i_checkno::i_checkno(QWidget* parent)
    : state_cell(QStringLiteral("i_checkno"), QStringLiteral("checkno"), QStringLiteral("icons\\checkno.bmp"), true, parent)
{
}

/*
 * Only constructs its state_cell base, here with a PNG picture.
 */
#include "framework/forms/i_checkweb.h"

i_checkweb::i_checkweb(QWidget* parent)
    : state_cell(QStringLiteral("i_checkweb"), QStringLiteral("checkweb"), QStringLiteral("icons\\checkweb.png"), true, parent)
{
}

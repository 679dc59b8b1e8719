/*
 * Only constructs its state_cell base, with the checkout picture.
 */
#include "framework/forms/i_checkout.h"

i_checkout::i_checkout(QWidget* parent)
    : state_cell(QStringLiteral("i_checkout"), QStringLiteral("checkout"), QStringLiteral("icons\\checkout.bmp"), true, parent)
{
}

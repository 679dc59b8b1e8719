/*
 * Differs from i_checkout in its names, picture and false flag.
 */
#include "framework/forms/i_checkout_d.h"

i_checkout_d::i_checkout_d(QWidget* parent)
    : state_cell(QStringLiteral("i_checkout_d"), QStringLiteral("checkout_d"), QStringLiteral("icons\\checkout_d.bmp"), false, parent)
{
}

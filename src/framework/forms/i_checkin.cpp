/*
 * Only constructs its state_cell base, with the checkin picture.
 */
#include "framework/forms/i_checkin.h"

i_checkin::i_checkin(QWidget* parent)
    : state_cell(QStringLiteral("i_checkin"), QStringLiteral("checkin"), QStringLiteral("icons\\checkin.bmp"), true, parent)
{
}

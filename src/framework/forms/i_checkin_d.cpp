/*
 * Differs from i_checkin in its names, picture and false flag.
 */
#include "framework/forms/i_checkin_d.h"

i_checkin_d::i_checkin_d(QWidget* parent)
    : state_cell(QStringLiteral("i_checkin_d"), QStringLiteral("checkin_d"), QStringLiteral("icons\\checkin_d.bmp"), false, parent)
{
}

/*
 * Shares the text "checkweb" with i_checkweb but has its own picture.
 */
#include "framework/forms/i_checkweb_d.h"

i_checkweb_d::i_checkweb_d(QWidget* parent)
    : state_cell(QStringLiteral("i_checkweb_d"), QStringLiteral("checkweb"), QStringLiteral("icons\\checkweb_d.png"), false, parent)
{
}

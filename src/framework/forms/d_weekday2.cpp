/*
 * Reuses d_weekday1 whole and only names another date control.
 */
#include "framework/forms/d_weekday2.h"

d_weekday2::d_weekday2(QWidget* parent) : d_weekday1(QStringLiteral("d_weekday2"), QStringLiteral("i_departure"), parent) {}

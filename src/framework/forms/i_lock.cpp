/*
 * Passes its fixed name to nelvcheckbox and adds nothing else.
 */
#include "framework/forms/i_lock.h"

i_lock::i_lock(QWidget* parent, const QString& source) : nelvcheckbox(QStringLiteral("i_lock"), parent, source) {}

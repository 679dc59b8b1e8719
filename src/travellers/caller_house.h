// caller_house: the house a traveller or scanner window was opened for (its caller's, not the
// signed-on user's) made the form's house, its row current in s_firm.
#pragma once

#include <QString>

#include "framework/forms/forms_fwd.h"
#include "platform/db/db_fwd.h"

namespace travellers {

// The house row, nullptr when the house is not in the house table.
db::cursor* take_caller_house(nelvform& f, const QString& org, const QString& firm);

}  // namespace travellers

// The salutation picker of a guest's address (the guest form's address page, the guest
// import's candidate dialog): its list holds the codes of list "salutation" with their
// descriptions in one language; a picked row composes the salutation text with the name
// its abbreviation asks for and, without a name 3, gives the short salutation of list
// "salut1".
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "framework/forms/forms_fwd.h"
#include "framework/framework_fwd.h"

namespace guests {

// An empty row, then one row per code: "code  description", its columns {code, description}.
void fill_salutation_list(nelv& n, forms::bound_combo& box, const QString& language);

struct composed_salutation {
    QString salutation;
    std::optional<QString> salut1;  // set only when the name 3 is empty (a blank when the code has none)
};
// What the picked row {code, description} writes; nothing for the empty row.
std::optional<composed_salutation> compose_salutation(nelv& n, const QStringList& row, const QString& language, const QString& name2,
                                                      const QString& name3, const QString& firstname, const QString& lastname);

}  // namespace guests

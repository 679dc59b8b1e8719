// first_row: the first row a SELECT gives, for the engines' reads of one stored row by its
// key (a field or two of it, or whether it is there at all), and the check of a field name
// an engine puts into a statement's text.
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/xbase/value.h"

namespace engines::common {

// The values of the first row `sql` gives; nullopt when it gives none.
std::optional<std::vector<xbase::value>> first_row(db::session& s, const QString& sql, const std::vector<xbase::value>& params);
// `sql` gives a row.
bool any_row(db::session& s, const QString& sql, const std::vector<xbase::value>& params);
// A field name for the text of a statement, as the code writes it: lower-case letters,
// digits and "_" only; anything else throws std::invalid_argument and never reaches a
// statement.
QString code_field(const char* field);

}  // namespace engines::common

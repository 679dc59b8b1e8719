// house_row: single fields of one house's row (s_firm) read by its key, for a form that shows
// or tests one of them without a house cursor standing on it, and the houses that keep their
// guests in one guest file.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "platform/db/db_fwd.h"

namespace engines::common::house_row {

// The text of `field` (a field name of s_firm, written in the code: letters, digits and
// "_" only) of house org + firm; nullopt when no such house is stored, an empty text where
// the field holds none.
std::optional<QString> read(db::session& s, const QString& org, const QString& firm, const char* field);
// read(), empty when the house is not stored.
QString text(db::session& s, const QString& org, const QString& firm, const char* field);
// The field holds "Y".
bool flag(db::session& s, const QString& org, const QString& firm, const char* field);
// House org + firm is stored.
bool stored(db::session& s, const QString& org, const QString& firm);
// org and firm of the houses whose guest file is orgc + firmc, in key order.
std::vector<std::pair<QString, QString>> of_guest_file(db::session& s, const QString& orgc, const QString& firmc);

}  // namespace engines::common::house_row

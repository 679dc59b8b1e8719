// house_row: single fields of one house's row (s_firm) read by its key, for a form that shows
// or tests one of them without a house cursor standing on it, and the houses that keep their
// guests in one guest file.
#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"

namespace engines::common::house_row {

// The text of `field` (a field name of s_firm, written in the code: letters, digits and
// "_" only) of `house`; nullopt when no such house is stored, an empty text where the field
// holds none.
std::optional<QString> read(db::session& s, const framework::house_key& house, const char* field);
// read(), empty when the house is not stored.
QString text(db::session& s, const framework::house_key& house, const char* field);
// The field holds "Y".
bool flag(db::session& s, const framework::house_key& house, const char* field);
// `house` is stored.
bool stored(db::session& s, const framework::house_key& house);
// The houses whose guest file is `guest_file` (their orgc and firmc), in key order.
std::vector<framework::house_key> of_guest_file(db::session& s, const framework::house_key& guest_file);

}  // namespace engines::common::house_row

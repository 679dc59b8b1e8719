// The catalogue of pkey numbering in each database: `_hq_numbering` (tbl, manual, shift),
// one row per table whose numbering was ever switched (pkey_numbering.h); a table without a
// row numbers its pkey by the record number. Made by the first switch on the files, by
// every update on the server.
#pragma once

#include <string>

#include "platform/db/session.h"

namespace db {

class store;

// The qualified name of the catalogue in `schema` (a session's quoted schema), or empty
// where the database holds none yet.
std::string numbering_catalogue(session::impl& s, const std::string& schema);
// Makes the catalogue in `schema` where it is missing.
std::string make_numbering_catalogue(session::impl& s, const std::string& schema);
// Its columns, after the table's name.
inline const char* numbering_catalogue_ddl() { return " (tbl TEXT PRIMARY KEY, manual INTEGER NOT NULL, shift BIGINT NOT NULL)"; }

}  // namespace db

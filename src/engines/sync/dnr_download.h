// dnr_download: the own booking server's do-not-rent list mirrored into the blacklist
// (s_blacklist), internet_one_upload_dn. The entries of the list are added or brought up to
// date (search terms in capitals, user "*WEBDNR"); the entries an earlier download brought
// that the list no longer holds are removed. An entry counts as downloaded when its ident,
// trailing blanks removed, has 13 characters: the installation's own entries (21-character
// idents) are never touched: a list entry with another ident is passed with a note in the
// run's warnings. An entry's inactive flag is never written here.
//
// The table is changed in a buffer of its own and stored at once, forced, after the whole
// answer was read (web_service_answer.h).
#pragma once

#include "engines/sync/sync_fwd.h"

namespace engines::sync {

// The answer's count after a successful save (0 for an empty list), -1 after a failure.
int internet_one_upload_dn(run_context& run);

}  // namespace engines::sync

// The work folder of an installation (DATA_VAR/work): the scratch file of each data
// session (s<pid>-<n>.db, the main database of its connection), and the super-journals
// SQLite writes beside it for commits across the attached files.
#pragma once

#include <QString>

#include "platform/db/db_fwd.h"

namespace db {

class work_folder {
public:
    static QString path(const installation& inst);
    // Creates the folder when needed and gives a file name no other session uses.
    static QString new_scratch(const installation& inst);
    // The same in another folder (a read-only session's, outside the installation it reads).
    static QString new_scratch_in(const QString& folder);
    // Removes the scratch files that sessions of ended processes left in `folder`.
    static int remove_stale_scratch(const QString& folder);
    // Removes what sessions of ended processes left: their scratch files and journals at
    // once, their super-journals once no journal they list is left (the installation's
    // hot journals are rolled back first; a journal whose super-journal is gone would
    // count as committed). Returns the number of files removed.
    static int remove_stale(const installation& inst);
    // Reads each of the installation's files that has a journal beside it, one after the
    // other, so that SQLite rolls back what a crash mid-save left. Files of one commit share
    // a super-journal; rolled back at once on connections of their own, one deletes it while
    // another still reads it, and that read fails as if the file could not be opened.
    static void play_back_journals(const installation& inst);
};

}  // namespace db

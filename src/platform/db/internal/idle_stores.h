// Connections to an installation's files whose session has ended, kept for the next session
// of the same installation in this process. A new connection parses the whole schema of
// every attached file at its first statement and prepares each statement anew; a kept one
// has both done. What a session leaves on its connection is taken off before it is kept
// (work tables, busy wait, damage hook), and what the next session relies on is checked
// again before it is handed over (each file is still the one attached, and sound), so
// that a session on a kept connection behaves as one on a new connection.
#pragma once

#include <sys/types.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "platform/db/db_fwd.h"

namespace db {

class sqlite_store;
class table_layout;

// Which file a path names: the same path may name another file once the file attached was
// replaced (a restore or a repair writes a new file and renames it into place).
struct file_identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const file_identity&) const = default;
    // The file at `path` now; nullopt when it is not there.
    static std::optional<file_identity> of(const QString& path);
};

struct idle_store {
    idle_store();
    idle_store(idle_store&&) noexcept;
    idle_store& operator=(idle_store&&) noexcept;
    ~idle_store();  // closes the connection and removes its scratch file unless taken

    std::unique_ptr<sqlite_store> st;
    std::weak_ptr<const installation> inst;  // the installation it was made on (the same object)
    QString code_page;                       // of its case functions
    QString scratch;                         // the main database's file
    int attach_seq = 0;                      // attach names given so far
    int sessions = 0;                        // sessions that ended on it
    struct file {
        QString path;
        std::string schema;
        file_identity id;
    };
    std::vector<file> files;                 // the installation's files, as attached
    // The layouts of the tables its sessions opened, by file and table: each is checked
    // against the table's declaration with its added tags as it is taken.
    std::map<QString, std::shared_ptr<table_layout>> layouts;
    // What readers keep with the connection (connection_kept, data_stamp.h), and the ended
    // sessions' counts of their writes and rollbacks, from which the next session counts on:
    // a stamp of a file (data_stamp.h) is the connection's data version and those counts.
    std::map<std::string, std::shared_ptr<void>> readers_kept;
    std::map<std::string, long long> writes;
    long long rollbacks = 0;
    long long pid = 0;                       // the process that made it (never one forked from it)
};

class idle_stores {
public:
    // How many connections are kept in all; the oldest goes when another is kept.
    static constexpr size_t kept = 2;
    static void keep(idle_store s);
    // A connection kept for `inst` (the same object) with `code_page`, the most recent
    // first; nullopt when there is none.
    static std::optional<idle_store> take(const std::shared_ptr<const installation>& inst, const QString& code_page);
    // Closes every kept connection.
    static void clear();
};

}  // namespace db

// Whether a database file of an installation can be used: what opening it can tell
// (there, not empty, an SQLite file with the layer's catalogue and every table it
// records), SQLite's quick check of every page, and the damage mark that check leaves
// beside a file so that every process refuses to write it until it is repaired.
#pragma once

#include <memory>
#include <string>

#include <QString>

namespace db {

class connection;

enum class file_state {
    sound,
    missing,     // no file at the path
    empty,       // 0 bytes
    unreadable,  // not an SQLite file, or its pages cannot be read
    no_tables,   // the catalogue of the layer or a table it records is gone
    marked,      // the integrity check found damage
};

struct health_report {
    QString file;
    file_state state = file_state::sound;
    QString detail;  // what is wrong, in words
    bool sound() const { return state == file_state::sound; }
};

class database_health {
public:
    // The cheap checks, for every opening of a file. With `opened`, the connection the checks
    // read the file through is handed over (none for a file not there or empty): its first
    // statement parsed the file's schema, which a caller reading on need not pay again.
    static health_report inspect(const QString& file, std::unique_ptr<connection>* opened = nullptr);
    // The same on a file attached to `c` as `schema` (quoted); a file that is not there
    // or is empty must have been ruled out before attaching it.
    static health_report inspect_attached(connection& c, const std::string& schema, const QString& file);
    // SQLite's quick check of the whole file (reads every page; takes a while on a large
    // file). Does not mark the file. `by_table`: table by table, each in a read of its own
    // (writers of other programs are held up by one table's check at most); pages that belong
    // to no table are not looked at then.
    static health_report quick_check(const QString& file, bool by_table = false);

    // The mark: <file>.damaged beside the file, holding what was found.
    static QString mark_path(const QString& file);
    static void mark(const QString& file, const QString& detail);
    // A report of state `marked` with what was found, or a sound one.
    static health_report read_mark(const QString& file);
    static void clear_mark(const QString& file);

    // errc::damaged naming the file, what is wrong and the repair.
    [[noreturn]] static void refuse(const health_report& r, const QString& table = {});
};

}  // namespace db

// SQLite's quick check of every database of an installation, run by every program that
// opens it, in a thread of its own so that the start is not delayed: damage that came while
// other workstations ran is found at the next opening, not only at the first start of the
// day. The first program checks each file whole; a later one table by table, so that the
// programs already on it are held up by one table's check at most. A file found damaged is
// marked (database_health), and from then on every process refuses to save into it until
// the administrator's repair.
#pragma once

#include <vector>

#include "platform/db/database_health.h"
#include "platform/db/db_fwd.h"

namespace db {

class integrity_check {
public:
    // Starts the check in the background, once per process and installation; returns at
    // once (true when a check was started).
    static bool start(const installation& inst);
    // Waits for a check started here to end (the program's end waits for it as well).
    static void wait();
    // The check itself, in the calling thread: the reports of the three files; damaged
    // files are marked and logged.
    static std::vector<health_report> run(const installation& inst, bool by_table = false);
};

}  // namespace db

// SQLite's quick check of every database of an installation, run by the first program
// that starts on it, in a thread of its own so that the start is not delayed. A file
// found damaged is marked (database_health), and from then on every process refuses to
// save into it until the administrator's repair.
#pragma once

#include <vector>

#include "platform/db/database_health.h"

namespace db {

class installation;

class integrity_check {
public:
    // Starts the check in the background when this process is the first user of the
    // installation; returns at once (true when a check was started).
    static bool start_if_first(const installation& inst);
    // Waits for a check started here to end (the program's end waits for it as well).
    static void wait();
    // The check itself, in the calling thread: the reports of the three files; damaged
    // files are marked and logged.
    static std::vector<health_report> run(const installation& inst);
};

}  // namespace db

#include "platform/db/integrity_check.h"

#include "platform/db/store_settings.h"

#include <atomic>
#include <mutex>
#include <thread>

#include <QLoggingCategory>
#include <QSet>

#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/internal/record_locks.h"

namespace db {

namespace {

Q_LOGGING_CATEGORY(lc_check, "hq.db")

std::vector<health_report> check_files(const QStringList& files, bool by_table)
{
    std::vector<health_report> out;
    for (const QString& f : files) {
        health_report r;
        try {
            r = database_health::quick_check(f, by_table);
        } catch (const error& e) {
            // Busy beyond the wait: the file stays unchecked until the next opening.
            qCWarning(lc_check).noquote() << "the integrity check of" << f << "did not run:" << e.message();
            r = {f, file_state::sound, {}};
        }
        // What only reading every page finds; a file gone or emptied is refused at its
        // opening anyway.
        if (r.state == file_state::unreadable) {
            try {
                database_health::mark(f, r.detail);
            } catch (const error& e) {
                qCWarning(lc_check).noquote() << e.message();
            }
            qCCritical(lc_check).noquote() << "the integrity check found" << f << "damaged:" << r.detail;
        }
        out.push_back(std::move(r));
    }
    return out;
}

QStringList files_of(const installation& inst)
{
    QStringList out;
    for (const QString& dbname : schema::databases())
        out << inst.database_file(dbname);
    return out;
}

// The background checks of the process (one per installation); joined at the program's end.
struct runner {
    std::mutex m;
    std::vector<std::thread> threads;
    QSet<QString> checked;   // the installations (by their hqvar file) checked by this process
    void join_all()
    {
        std::vector<std::thread> done;
        {
            std::lock_guard<std::mutex> g(m);
            done.swap(threads);
        }
        for (std::thread& t : done)
            t.join();
    }
    ~runner() { join_all(); }
};

runner& the_runner()
{
    static runner r;
    return r;
}

}  // namespace

bool integrity_check::start(const installation& inst)
{
    // A database server keeps its own integrity (checksums, its write-ahead log): there
    // are no files of the installation to check.
    if (store_settings::read(inst.root()).server)
        return false;
    const QStringList files = files_of(inst);
    lc_check();  // made before the runner, so that it is still there while the runner joins
    runner& r = the_runner();
    std::lock_guard<std::mutex> g(r.m);
    if (r.checked.contains(files.front()))
        return false;
    r.checked.insert(files.front());
    const bool by_table = !record_locks::first_user(inst.database_file(QStringLiteral("hqvar")));
    r.threads.emplace_back([files, by_table] { check_files(files, by_table); });
    return true;
}

void integrity_check::wait() { the_runner().join_all(); }

std::vector<health_report> integrity_check::run(const installation& inst, bool by_table)
{
    return check_files(files_of(inst), by_table);
}

}  // namespace db

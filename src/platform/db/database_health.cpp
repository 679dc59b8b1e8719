/*
 * Sorts a database file into one of a few states: missing, empty, unreadable, without its tables,
 * marked as damaged, or sound. The cheap inspection goes from the file system to the schema, then
 * to the catalogue in `_hq_tables`, and last to a mark file lying beside the database; the first
 * trouble found decides. The thorough check starts with that inspection and then has SQLite go
 * through the pages. The mark carries a finding of damage from one run to the next, since it lives
 * on disk and not in memory. A busy file is no verdict: that error goes on to the caller.
 */
#include "platform/db/database_health.h"

#include <chrono>
#include <thread>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include "platform/db/internal/connection.h"
#include "platform/db/error.h"

namespace db {

namespace {
bool is_busy(const error& e) { return e.code() == errc::busy; }
}  // namespace

health_report database_health::inspect(const QString& file, std::unique_ptr<connection>* opened)
{
    const QFileInfo fi(file);
    if (!fi.exists())
        return {file, file_state::missing, QStringLiteral("the file is not there")};
    // SQLite takes a file of zero bytes for a valid database without tables, so without this test
    // it would be reported as no_tables.
    if (fi.size() == 0)
        return {file, file_state::empty, QStringLiteral("the file is empty")};
    // Another program may roll back the other files of the same crashed commit meanwhile and
    // delete the super-journal this file's journal names while it is read: such a read fails
    // as if the file could not be opened, and the next one finds the file rolled back.
    const bool journal = QFileInfo::exists(file + QStringLiteral("-journal"));
    // Attempts 0 to 4 may each be followed by a wait, so there are at most six reads and about 100
    // ms of sleep. Without a journal at the start the first answer stands.
    for (int attempt = 0;; ++attempt) {
        auto c = std::make_unique<connection>(file);
        health_report r = inspect_attached(*c, "main", file);
        if (r.state == file_state::unreadable && journal && attempt < 5) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        // Handed over whatever the state, unreadable included; for a missing or empty file
        // `opened` is left as it was.
        if (opened)
            *opened = std::move(c);
        return r;
    }
}

health_report database_health::inspect_attached(connection& c, const std::string& schema, const QString& file)
{
    QSet<QString> tables;
    try {
        statement st(c, "SELECT name FROM " + schema + ".sqlite_master WHERE type = 'table'");
        while (st.step())
            tables.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0))));
    } catch (const error& e) {
        if (is_busy(e))
            throw;
        return {file, file_state::unreadable, e.cause()};
    }
    // Tested first, because the query below would fail without this table and the file would pass
    // for unreadable.
    if (!tables.contains(QStringLiteral("_hq_tables")))
        return {file, file_state::no_tables, QStringLiteral("the catalogue of its tables is gone")};
    QStringList gone;
    try {
        statement st(c, "SELECT name FROM " + schema + "._hq_tables ORDER BY name");
        while (st.step()) {
            const QString t = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
            // With `a` and `b` in the catalogue and only `a` in the schema, the detail becomes
            // "tables gone: b".
            if (!tables.contains(t))
                gone << t;
        }
    } catch (const error& e) {
        if (is_busy(e))
            throw;
        return {file, file_state::unreadable, e.cause()};
    }
    if (!gone.isEmpty())
        return {file, file_state::no_tables, QStringLiteral("tables gone: ") + gone.join(QStringLiteral(", "))};
    return read_mark(file);
}

// A marked file is checked afresh and can come back as sound; the mark itself stays until
// clear_mark.
health_report database_health::quick_check(const QString& file, bool by_table)
{
    health_report r = inspect(file);
    if (r.state != file_state::sound && r.state != file_state::marked)
        return r;
    connection c(file);
    QStringList found;
    const auto run = [&](const std::string& pragma) {
        statement st(c, pragma);
        QStringList lines;
        while (st.step()) {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
            lines << QString::fromUtf8(t ? t : "");
        }
        // A clean check gives exactly one row, "ok"; anything else is kept as findings.
        if (lines != QStringList{QStringLiteral("ok")})
            found << lines;
    };
    try {
        if (!by_table) {
            run("PRAGMA quick_check(20)");
        } else {
            // each table with its indexes in a read of its own, so that the writers of the
            // other programs commit between them
            std::vector<std::string> tables{"sqlite_schema"};
            {
                // The inner block ends this statement before the checks start, so that its read
                // does not stay open across them and hold up writers.
                statement st(c, "SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name");
                while (st.step())
                    tables.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
            }
            // Stops at the first table with findings; the ones after it are not read.
            for (const std::string& t : tables)
                if (found.isEmpty())
                    run("PRAGMA quick_check(" + connection::quote(QString::fromStdString(t)) + ")");
        }
    } catch (const error& e) {
        // An interrupted check says nothing about the file either. The mask reduces an extended
        // code to its primary one, as 266 to 10 (SQLITE_IOERR).
        if (is_busy(e) || (e.engine_code() & 0xff) == SQLITE_INTERRUPT)
            throw;
        return {file, file_state::unreadable, e.cause()};
    }
    if (found.isEmpty())
        return {file, file_state::sound, {}};
    return {file, file_state::unreadable, found.join(u'\n')};
}

QString database_health::mark_path(const QString& file) { return file + QStringLiteral(".damaged"); }

void database_health::mark(const QString& file, const QString& detail)
{
    // QSaveFile puts the new content in place only at commit, so a failed write leaves an earlier
    // mark whole.
    QSaveFile f(mark_path(file));
    if (!f.open(QIODevice::WriteOnly) || f.write(detail.toUtf8() + '\n') < 0 || !f.commit())
        throw error(errc::io, {}, {}, QStringLiteral("cannot write %1: %2").arg(mark_path(file), f.errorString()));
}

health_report database_health::read_mark(const QString& file)
{
    QFile m(mark_path(file));
    if (!m.exists())
        return {file, file_state::sound, {}};
    // The mark's existence is what counts: one that is blank or cannot be opened still gives
    // marked, with a general reason.
    QString why = m.open(QIODevice::ReadOnly) ? QString::fromUtf8(m.readAll()).trimmed() : QString();
    return {file, file_state::marked, why.isEmpty() ? QStringLiteral("the integrity check found damage") : why};
}

void database_health::clear_mark(const QString& file) { QFile::remove(mark_path(file)); }

// Never returns. Calling it for a sound file is the caller's mistake and throws usage; the other
// states throw damaged.
void database_health::refuse(const health_report& r, const QString& table)
{
    QString what;
    switch (r.state) {
    case file_state::sound:
        throw error(errc::usage, table, {}, QStringLiteral("the database file %1 is sound").arg(r.file));
    case file_state::missing:
        what = QStringLiteral("the database file %1 is missing");
        break;
    case file_state::empty:
        what = QStringLiteral("the database file %1 is empty");
        break;
    case file_state::unreadable:
        what = QStringLiteral("the database file %1 cannot be read (%2)");
        break;
    case file_state::no_tables:
        what = QStringLiteral("the database file %1 has lost its tables (%2)");
        break;
    case file_state::marked:
        what = QStringLiteral("the database file %1 is damaged (%2)");
        break;
    }
    // Both values go in with one arg call, so a "%2" within the file name is not taken for the
    // place of the detail.
    what = what.contains(QStringLiteral("%2")) ? what.arg(r.file, r.detail) : what.arg(r.file);
    throw error(errc::damaged, table, {},
                what + QStringLiteral("; nothing is written to it until an administrator runs the repair of the "
                                      "database (data administration), which keeps a copy of the file first"));
}

}  // namespace db

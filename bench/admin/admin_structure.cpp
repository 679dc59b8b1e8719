// structure: the structure update of HQ_ADMIN_ROWS day rows (200,000) to a release that adds
// a field and widens another (db::structure_update: the holds, the dated copies, the update
// of every table), against a raw copy-table migration of the one table through the sqlite3
// C API (a new table of the new layout filled from the old one, the old dropped, the new
// renamed, its indexes and triggers made again, in one transaction). Both start from the
// same files.
#include <cstdio>

#include <QDir>

#include "admin_cases.h"
#include "bench_raw.h"
#include "bench_timing.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/structure_update.h"

namespace {

using xbase::value;

void fill(const std::shared_ptr<db::installation>& inst, long long rows)
{
    db::session s(inst);
    db::cursor& c = s.open(QStringLiteral("s_reser_d"));
    const xbase::date first = xbase::date::from_ymd(2030, 1, 1);
    for (long long i = 0; i < rows; ++i) {
        c.append();
        c.replace(QStringLiteral("org"), value(QStringLiteral("001")));
        c.replace(QStringLiteral("firm"), value(QStringLiteral("001")));
        c.replace(QStringLiteral("ident"), value(QStringLiteral("R%1").arg(i / 30, 9, 10, QLatin1Char('0'))));
        c.replace(QStringLiteral("position"), value::integer(1));
        c.replace(QStringLiteral("regdate"), value(first.add_days(int(i % 365))));
        c.replace(QStringLiteral("match1"), value(QStringLiteral("Guest %1").arg(i)));
        c.replace(QStringLiteral("quota"), value(QStringLiteral("1")));
        if ((i + 1) % 20000 == 0)
            c.save();
    }
    c.save();
}

// The raw migration: the table made again with the new column and the wider one.
void copy_table(const QString& file, int width)
{
    bench::raw_writer w(file);
    std::vector<std::string> cols, again;
    sqlite3_stmt* info = w.prepare("PRAGMA table_info(s_reser_d)");
    std::string ddl = "CREATE TABLE s_reser_d_new (";
    std::string select;
    while (sqlite3_step(info) == SQLITE_ROW) {
        const std::string n = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
        const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(info, 2));
        const char* dflt = reinterpret_cast<const char*>(sqlite3_column_text(info, 4));
        const bool pk = sqlite3_column_int(info, 5) != 0;
        ddl += (cols.empty() ? "\"" : ", \"") + n + "\" " + type + (pk ? " PRIMARY KEY" : "") + (dflt ? std::string(" NOT NULL DEFAULT ") + dflt : "");
        select += (cols.empty() ? "" : ", ") + (n == "match1" ? "substr(\"match1\" || '" + std::string(size_t(width), ' ') + "', 1, " + std::to_string(width) + ")" : "\"" + n + "\"");
        cols.push_back(n);
    }
    sqlite3_reset(info);
    ddl += ", \"upd_new\" TEXT NOT NULL DEFAULT '          ')";
    sqlite3_stmt* objects = w.prepare("SELECT sql FROM sqlite_master WHERE tbl_name = 's_reser_d' AND type IN ('index', 'trigger') AND sql IS NOT NULL");
    while (sqlite3_step(objects) == SQLITE_ROW)
        again.push_back(reinterpret_cast<const char*>(sqlite3_column_text(objects, 0)));
    sqlite3_reset(objects);
    std::string list;
    for (size_t i = 0; i < cols.size(); ++i)
        list += (i ? ", \"" : "\"") + cols[i] + "\"";
    w.exec("PRAGMA legacy_alter_table = ON");  // the views over the table are met again by name
    w.exec("BEGIN IMMEDIATE");
    w.exec(ddl.c_str());
    w.exec(("INSERT INTO s_reser_d_new (" + list + ") SELECT " + select + " FROM s_reser_d").c_str());
    w.exec("DROP TABLE s_reser_d");
    w.exec("ALTER TABLE s_reser_d_new RENAME TO s_reser_d");
    for (const std::string& sql : again)
        w.exec(sql.c_str());
    w.exec("COMMIT");
}

void run()
{
    const long long rows = bench_admin::size("HQ_ADMIN_ROWS", 200000);
    bench_admin::installation ins;
    fill(ins.inst, rows);
    // the release: a field added to the day rows, the name widened
    auto next = std::make_shared<db::schema>(ins.inst->tables());
    db::table_def days = next->at(QStringLiteral("s_reser_d"));
    days.add_field(db::field_def::text(QStringLiteral("upd_new"), 10));
    db::table_def widened(days.name(), days.database());
    for (db::field_def f : days.fields()) {
        if (f.name == QLatin1String("match1"))
            f.width = 80;
        widened.add_field(f);
    }
    for (const db::tag_def& t : days.tags())
        widened.add_tag(t);
    next->add(widened);
    auto release = std::make_shared<db::installation>(ins.dir.path(), next);
    QStringList files;
    for (const char* d : {"hqvar", "hqfix", "hqshared"})
        files << ins.file(d);
    for (const QString& f : files)
        bench_admin::put_file(f, f + QStringLiteral(".before"));
    const auto put_back = [&] {
        for (const QString& f : files) {
            bench_admin::put_file(f + QStringLiteral(".before"), f);
            for (const QString& c : QDir(QFileInfo(f).absolutePath()).entryList({QStringLiteral("*-before-update-*")}))
                QFile::remove(QFileInfo(f).absolutePath() + u'/' + c);
        }
    };
    bench::compare(
        QStringLiteral("structure: %1 day rows, a field added and one widened").arg(rows).toUtf8().constData(),
        [&] {
            db::session s(release);
            db::structure_update::run(*release, s);
        },
        [&] { copy_table(ins.file("hqvar"), 80); }, bench_admin::rounds(), {}, put_back);
    for (const QString& f : files)
        QFile::remove(f + QStringLiteral(".before"));
}

const bool registered = bench::add_case("structure", run);

}  // namespace

// merge: the configuration package merge of HQ_ADMIN_TEXTS text rows (20,000), half of them
// in the live texts already, against a raw upsert through the sqlite3 C API (each package
// row updated by its key, else inserted, in one transaction). Between the sides the live
// texts are put back as they were.
#include <cstdio>

#include "engines/admin/package_merge.h"
#include "admin_cases.h"
#include "bench_raw.h"
#include "bench_timing.h"
#include "engines/common/custom_package.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

namespace {

using xbase::value;

void add_texts(db::session& s, long long from, long long to, const QString& label)
{
    db::cursor& c = s.open(QStringLiteral("c_label"), QStringLiteral("fill"));
    for (long long i = from; i < to; ++i) {
        c.append();
        c.replace(QStringLiteral("section"), value(QStringLiteral("LA")));
        c.replace(QStringLiteral("form"), value(QStringLiteral("zzbench")));
        c.replace(QStringLiteral("field"), value(QStringLiteral("f%1").arg(i, 6, 10, QLatin1Char('0'))));
        c.replace(QStringLiteral("language"), value(QStringLiteral("E ")));
        c.replace(QStringLiteral("label"), value(label + QString::number(i)));
    }
    c.save();
    s.close(QStringLiteral("fill"));
}

// The raw upsert: every package row by the key of lkey, its stored cells as they are.
void raw_upsert(const QString& live, const QString& package)
{
    bench::raw_writer w(live);
    w.exec(("ATTACH DATABASE '" + package.toStdString() + "' AS pkg").c_str());
    std::vector<std::string> cols;
    {
        sqlite3_stmt* info = w.prepare("PRAGMA pkg.table_info(c_label)");
        while (sqlite3_step(info) == SQLITE_ROW) {
            const std::string n = reinterpret_cast<const char*>(sqlite3_column_text(info, 1));
            if (n != "_recno" && n != "_del" && n != "_ver" && n != "pkey")
                cols.push_back(n);
        }
        sqlite3_reset(info);
    }
    std::string list, marks, set;
    for (size_t i = 0; i < cols.size(); ++i) {
        list += (i ? ", \"" : "\"") + cols[i] + "\"";
        marks += i ? ", ?" : "?";
        set += (i ? ", \"" : "\"") + cols[i] + "\" = ?" + std::to_string(i + 1);
    }
    sqlite3_stmt* sel = w.prepare(("SELECT " + list + " FROM pkg.c_label WHERE _del = 0").c_str());
    std::string where = "_del = 0";
    for (const char* key : {"section", "pool", "form", "field", "language"})
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i] == key)
                where += std::string(" AND \"") + key + "\" = ?" + std::to_string(i + 1);
    sqlite3_stmt* upd = w.prepare(("UPDATE main.c_label SET " + set + ", _ver = _ver + 1 WHERE " + where).c_str());
    sqlite3_stmt* ins = w.prepare(("INSERT INTO main.c_label (_recno, _del, _ver, pkey, " + list + ") VALUES (?" + std::to_string(cols.size() + 1)
                                   + ", 0, 1, ?" + std::to_string(cols.size() + 1) + ", " + marks + ")").c_str());
    sqlite3_stmt* top = w.prepare("SELECT coalesce(max(_recno), 0) FROM main.c_label");
    w.exec("BEGIN IMMEDIATE");
    sqlite3_step(top);
    long long next = sqlite3_column_int64(top, 0) + 1;
    sqlite3_reset(top);
    while (sqlite3_step(sel) == SQLITE_ROW) {
        for (int i = 0; i < int(cols.size()); ++i)
            sqlite3_bind_value(upd, i + 1, sqlite3_column_value(sel, i));
        sqlite3_step(upd);
        sqlite3_reset(upd);
        if (sqlite3_changes(sqlite3_db_handle(upd)) == 0) {
            for (int i = 0; i < int(cols.size()); ++i)
                sqlite3_bind_value(ins, i + 1, sqlite3_column_value(sel, i));
            sqlite3_bind_int64(ins, int(cols.size()) + 1, next++);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
    }
    sqlite3_reset(sel);
    w.exec("COMMIT");
}

void run()
{
    const long long rows = bench_admin::size("HQ_ADMIN_TEXTS", 20000);
    bench_admin::installation ins;
    const QString folder = ins.dir.path() + QStringLiteral("/pkg");
    QDir().mkpath(folder);
    engines::common::custom_package made(folder, ins.inst);
    made.make_empty();
    {
        db::session ps(made.store());
        add_texts(ps, 0, rows, QStringLiteral("package "));
        db::session s(ins.inst);
        add_texts(s, 0, rows / 2, QStringLiteral("live "));
    }
    const QString live = ins.file("hqfix"), kept = live + QStringLiteral(".before");
    bench_admin::put_file(live, kept);
    const auto put_back = [&] { bench_admin::put_file(kept, live); };
    engines::admin::package_merge::config_flags texts{};
    texts[1] = true;
    bench::compare(
        QStringLiteral("merge: %1 text rows, half there").arg(rows).toUtf8().constData(),
        [&] {
            db::session s(ins.inst);
            engines::admin::package_merge(folder, ins.inst).updatec(s, texts);
        },
        [&] { raw_upsert(live, made.file()); }, bench_admin::rounds(), {}, put_back);
    QFile::remove(kept);
}

const bool registered = bench::add_case("merge", run);

}  // namespace

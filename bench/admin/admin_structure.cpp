// structure: the structure update of HQ_ADMIN_ROWS day rows (200,000) to a release that adds
// a field and widens another (db::structure_update: the holds, the dated copies, the update
// of every table), against a raw copy-table migration of the one table through the sqlite3
// C API (a new table of the new layout filled from the old one, the old dropped, the new
// renamed, its indexes and triggers made again, in one transaction; structure_floor.cpp).
// Both start from the same files; the table each leaves (columns, indexes, rows) is compared
// first.
#include <cstdio>

#include <QDir>

#include "admin_cases.h"
#include "bench_raw.h"
#include "bench_timing.h"
#include "structure_floor.h"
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
    const auto code = [&] {
        db::session s(release);
        db::structure_update::run(*release, s);
    };
    std::vector<std::string> layout;
    const auto floor = [&] { bench::admin::migrate(ins.file("hqvar"), "s_reser_d", "upd_new", 10, "match1", 80, layout); };
    // one update of each side from the same files first: the same table left (the floor makes
    // the indexes and triggers of the new layout as the code's update left them)
    code();
    const bench::answer by_code = bench::admin::migrated(ins.file("hqvar"), "s_reser_d");
    layout = bench::admin::table_objects(ins.file("hqvar"), "s_reser_d");
    put_back();
    floor();
    const bench::answer by_floor = bench::admin::migrated(ins.file("hqvar"), "s_reser_d");
    put_back();
    bench::expect_same("structure", by_code, by_floor);
    bench::compare(QStringLiteral("structure: %1 day rows, a field added and one widened").arg(rows).toUtf8().constData(), code, floor,
                   bench_admin::rounds(), {}, put_back);
    for (const QString& f : files)
        QFile::remove(f + QStringLiteral(".before"));
}

const bool registered = bench::add_case("structure", run);

}  // namespace

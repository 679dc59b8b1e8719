// pack: the packing reindex of hqvar (db::structure_update::reindex with pack) over
// HQ_ADMIN_DAYS day rows (1,000,000), a fifth of them marked deleted, against DELETE, REINDEX
// and VACUUM through the sqlite3 C API on the same file (pack_floor.cpp). Both start from the
// same file; the rows each leaves and the file's integrity compared first.
#include <cstdio>

#include "admin_cases.h"
#include "bench_raw.h"
#include "bench_timing.h"
#include "pack_floor.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/structure_update.h"

namespace {

using xbase::value;

void fill_days(const std::shared_ptr<db::installation>& inst, long long rows)
{
    db::session s(inst);
    db::cursor& c = s.open(QStringLiteral("s_reser_d"));
    const xbase::date first = xbase::date::from_ymd(2030, 1, 1);
    const std::vector<QString> fields{QStringLiteral("org"), QStringLiteral("firm"), QStringLiteral("ident"), QStringLiteral("position"),
                                      QStringLiteral("regdate"), QStringLiteral("guest_r"), QStringLiteral("quota"), QStringLiteral("beds")};
    for (long long i = 0; i < rows; ++i) {
        c.append();
        c.replace(fields[0], value(QStringLiteral("001")));
        c.replace(fields[1], value(QStringLiteral("001")));
        c.replace(fields[2], value(QStringLiteral("R%1").arg(i / 30, 9, 10, QLatin1Char('0'))));
        c.replace(fields[3], value::integer(1));
        c.replace(fields[4], value(first.add_days(int(i % 365))));
        c.replace(fields[5], value(QStringLiteral("G%1").arg(i / 30)));
        c.replace(fields[6], value(QStringLiteral("1")));
        c.replace(fields[7], value::integer(1));
        if ((i + 1) % 20000 == 0)
            c.save();
    }
    c.save();
}

void run()
{
    const long long rows = bench_admin::size("HQ_ADMIN_DAYS", 1000000);
    bench_admin::installation ins;
    fill_days(ins.inst, rows);
    const QString file = ins.file("hqvar"), kept = file + QStringLiteral(".before");
    {
        bench::raw_writer w(file);
        w.exec("UPDATE s_reser_d SET _del = 1 WHERE _recno % 5 = 0");
    }
    bench_admin::put_file(file, kept);
    const auto put_back = [&] { bench_admin::put_file(kept, file); };
    const auto code = [&] {
        db::session s(ins.inst);
        db::structure_update::reindex(s, QStringLiteral("hqvar"), true);
    };
    // one pack of each side from the same file first: the same rows left, the file whole
    code();
    const bench::answer by_code = bench::admin::packed(file, "s_reser_d");
    put_back();
    bench::admin::pack(file);
    bench::expect_same("pack, the rows left", by_code, bench::admin::packed(file, "s_reser_d"));
    put_back();
    // three rounds: each side rewrites the whole file, and the program's other cases share its time
    bench::compare(QStringLiteral("pack: %1 day rows, a fifth deleted").arg(rows).toUtf8().constData(), code, [&] { bench::admin::pack(file); },
                   bench_admin::rounds(3), {}, put_back);
    QFile::remove(kept);
}

const bool registered = bench::add_case("pack", run);

}  // namespace

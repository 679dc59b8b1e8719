// merge: the configuration package merge of HQ_ADMIN_TEXTS text rows (20,000), half of them
// in the live texts already, against a raw upsert through the sqlite3 C API (merge_floor.cpp:
// each package row updated by its key, else inserted, committed 256 rows at a time as the
// merge commits its groups). Both start from the same file; the texts each leaves compared
// first. Between the sides the live texts are put back as they were.
#include <cstdio>

#include "engines/admin/package_merge.h"
#include "admin_cases.h"
#include "bench_raw.h"
#include "bench_timing.h"
#include "merge_floor.h"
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
    const auto code = [&] {
        db::session s(ins.inst);
        engines::admin::package_merge(folder, ins.inst).updatec(s, texts);
    };
    // the merge commits its rows in groups of this many (an error keeps the groups before it)
    constexpr int group = 256;
    const auto floor = [&] { bench::admin::upsert(live, made.file(), "c_label", {"section", "pool", "form", "field", "language"}, group); };
    // one merge of each side from the same file first: the same texts left
    code();
    const bench::answer by_code = bench::admin::merged(live, "c_label");
    put_back();
    floor();
    bench::expect_same("merge, the texts left", by_code, bench::admin::merged(live, "c_label"));
    put_back();
    bench::compare(QStringLiteral("merge: %1 text rows, half there").arg(rows).toUtf8().constData(), code, floor, bench_admin::rounds(), {},
                   put_back);
    QFile::remove(kept);
}

const bool registered = bench::add_case("merge", run);

}  // namespace

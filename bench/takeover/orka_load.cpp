// (a) orka load: each file of a mid-size hotel's export read into its rows (code page 437,
// TAB, the file's rows dropped) against a memchr split with a table of its own. The loads keep
// their rows in memory for their step (no work table is written), so the floor is the split
// alone. Goal: ratio 3.
#include <cstdio>

#include <QFile>
#include <QTemporaryDir>

#include "bench_timing.h"
#include "engines/takeover/orka_text.h"
#include "orka_bench_export.h"
#include "split_floor.h"
#include "bench_cases.h"

namespace {

// The answer both give: rows, cells and the characters in them.
struct tally {
    long long rows = 0, cells = 0, chars = 0;
    bool operator==(const tally&) const = default;
};

tally tally_of(const std::vector<QStringList>& rows)
{
    tally t;
    t.rows = (long long)rows.size();
    for (const QStringList& r : rows) {
        t.cells += r.size();
        for (const QString& c : r)
            t.chars += c.size();
    }
    return t;
}

void run()
{
    QTemporaryDir dir;
    const QString folder = bench_takeover::write_export(dir.path());
    for (const char* name : {"0001.tra", "0308.tra", "0100.tra", "0112.tra", "0104.tra", "0050.tra"}) {
        QFile f(folder + QStringLiteral("/") + QString::fromLatin1(name));
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        const bool edges = QByteArray(name) == "0001.tra" || QByteArray(name) == "0308.tra" || QByteArray(name) == "0050.tra";
        tally code_t, floor_t;
        const auto code = [&] {
            std::vector<QStringList> rows = engines::takeover::orka::read_tra(bytes);
            engines::takeover::orka::drop_rows(rows, edges ? engines::takeover::orka::drop::edges : engines::takeover::orka::drop::none);
            code_t = tally_of(rows);
        };
        const auto raw = [&] {
            std::vector<QStringList> rows = bench_takeover::split_floor(bytes, engines::takeover::orka::max_columns);
            if (edges)
                rows = rows.size() <= 4 ? std::vector<QStringList>{} : std::vector<QStringList>(rows.begin() + 2, rows.end() - 2);
            floor_t = tally_of(rows);
        };
        code();
        raw();
        if (!(code_t == floor_t)) {
            std::printf("orka load %s: different answers: %lld rows, %lld cells; floor %lld, %lld\n", name, code_t.rows, code_t.cells,
                        floor_t.rows, floor_t.cells);
            continue;
        }
        const std::string label = std::string("orka load ") + name + " (" + std::to_string(code_t.rows) + " rows, "
                                  + std::to_string(bytes.size() / 1000) + " kB)";
        bench::compare(label.c_str(), code, raw, 7, {"read_tra", "memchr split"});
    }
}

const bool registered = bench::add_case("orka load", run);

}  // namespace

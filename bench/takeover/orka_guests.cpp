// (b) orka guests: the guest step over 50,000 rows of 0001 (the guests from 3000 on deleted,
// every row written with its rules, the counter set) against raw prepared inserts of the same
// stored cells in one transaction after the same delete, the cells taken from the step's own
// first result. Both answers are compared (rows and a sum over their texts) before timing.
// Goal: ratio 3.
#include <cstdio>

#include <sqlite3.h>

#include <QDir>
#include <QScopeGuard>

#include "bench_raw.h"
#include "bench_timing.h"
#include "engines/takeover/orka_guests.h"
#include "engines/takeover/orka_run.h"
#include "fixtures/house_fixture.h"
#include "orka_bench_export.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "bench_cases.h"

namespace {

using xbase::value;

QString answer(const QString& file)
{
    bench::raw_writer w(file);
    sqlite3_stmt* st = w.prepare("SELECT count(*), total(length(guest) + length(lastname) + length(zip_city) + length(salutation)) "
                                 "FROM main.s_guest WHERE _del = 0 AND guest >= '      3000'");
    sqlite3_step(st);
    const QString a = QStringLiteral("%1 rows, %2").arg(sqlite3_column_int64(st, 0)).arg(sqlite3_column_double(st, 1));
    sqlite3_reset(st);
    return a;
}

void run()
{
    fixtures::house_fixture h;
    h.house();
    h.insert(QStringLiteral("c_number"), {{QStringLiteral("field"), QStringLiteral("guest")}, {QStringLiteral("nnumber"), xbase::decimal(1)}});
    bench_takeover::orka_sizes n;
    bench_takeover::write_export(h.root(), n);
    const QString file = h.installation()->database_file(QStringLiteral("hqshared"));
    const auto code = [&] {
        engines::takeover::orka_context c(h.session(), h.root(), {}, {});
        c.org = c.orgc = h.org();
        c.firm = c.firmc = h.firm();
        c.errors.open(nullptr);
        engines::takeover::orka_guests::guests(c);
    };
    code();
    const QString by_code = answer(file);
    // the stored cells of the step's rows, the floor's input
    std::vector<std::vector<sqlite3_value*>> cells;
    std::vector<std::string> cols;
    {
        bench::raw_writer w(file);
        sqlite3_stmt* info = w.prepare("PRAGMA main.table_info(s_guest)");
        while (sqlite3_step(info) == SQLITE_ROW)
            cols.push_back(reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
        sqlite3_reset(info);
        std::string list;
        for (size_t i = 0; i < cols.size(); ++i)
            list += (i ? ", \"" : "\"") + cols[i] + "\"";
        sqlite3_stmt* sel = w.prepare(("SELECT " + list + " FROM main.s_guest WHERE _del = 0 AND guest >= '      3000'").c_str());
        while (sqlite3_step(sel) == SQLITE_ROW) {
            std::vector<sqlite3_value*> r;
            for (int i = 0; i < int(cols.size()); ++i)
                r.push_back(sqlite3_value_dup(sqlite3_column_value(sel, i)));
            cells.push_back(std::move(r));
        }
        sqlite3_reset(sel);
    }
    const auto free_cells = qScopeGuard([&] {
        for (auto& r : cells)
            for (sqlite3_value* v : r)
                sqlite3_value_free(v);
    });
    const auto raw = [&] {
        bench::raw_writer w(file);
        std::string list, marks;
        for (size_t i = 0; i < cols.size(); ++i) {
            list += (i ? ", \"" : "\"") + cols[i] + "\"";
            marks += i ? ", ?" : "?";
        }
        sqlite3_stmt* del = w.prepare("DELETE FROM main.s_guest WHERE guest >= '      3000'");
        sqlite3_stmt* ins = w.prepare(("INSERT INTO main.s_guest (" + list + ") VALUES (" + marks + ")").c_str());
        w.exec_kept("BEGIN IMMEDIATE");
        sqlite3_step(del);
        sqlite3_reset(del);
        for (const auto& r : cells) {
            for (int i = 0; i < int(r.size()); ++i)
                sqlite3_bind_value(ins, i + 1, r[size_t(i)]);
            if (sqlite3_step(ins) != SQLITE_DONE)
                qFatal("floor: %s", sqlite3_errmsg(sqlite3_db_handle(ins)));
            sqlite3_reset(ins);
        }
        w.exec_kept("COMMIT");
    };
    raw();
    const QString by_floor = answer(file);
    if (by_code != by_floor) {
        std::printf("orka guests: different answers: %s; floor %s\n", qPrintable(by_code), qPrintable(by_floor));
        return;
    }
    std::printf("orka guests: %s\n", qPrintable(by_code));
    bench::compare(QStringLiteral("orka guests (%1 rows)").arg(n.guests).toUtf8().constData(), code, raw, 5, {"guest step", "raw inserts"});
}

const bool registered = bench::add_case("orka guests", run);

}  // namespace

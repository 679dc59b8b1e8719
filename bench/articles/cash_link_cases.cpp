// The cases (b)-(d) of bench_articles: the outside cash program's link against the simulator
// library, loaded from the installation's folder as the program's own would be.
//
//   (b) walk-in, nothing new   the walk-in import over 20 link records whose cash points have
//                         no new document. Floor: the 20 start calls of vx74 alone, answered
//                         "E" by the simulator. Goal: under 5 ms, ratio 1.5.
//   (c) walk-in, 1000 new 1,000 new walk-ins (guest, head, path, three day rows, board rows,
//                         room booking), each in its own transaction. Floor: the same rows,
//                         read back raw from the import's installation and inserted raw in one
//                         transaction per walk-in with the link record and the guest counter's
//                         raise (walkin_floor.cpp). Goal: ratio 1.5. A second
//                         line gives the syncs of the disk a walk-in takes on each side (one
//                         commit each), a third the CPU time of each side (the process's,
//                         without the waits for the disk).
//   (d) article import    the article and price import of 10,000 articles and 100,000
//                         prices. Floor: the same rows, read back raw from the import's
//                         installation, inserted raw in one transaction. Goal: ratio 1.5.
//                         Lines after it give the syncs of a run on each side (the import
//                         commits each section alone) and the CPU time of each side.
// (c) and (d) end with a failure when the floor's installation does not hold the rows the
// import stored.
//
// Each round works on new installations (made outside the times); the code and its floor take
// turns going first. Medians of the times and of the per-round ratios.
#include "cash_link_cases.h"

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "bench_syncs.h"
#include "bench_timing.h"
#include "engines/prices/article_import.h"
#include "engines/prices/cash_program.h"
#include "engines/prices/cash_record.h"
#include "engines/reservation/session_rules.h"
#include "engines/reservation/walkin_import.h"
#include "fixtures/house_fixture.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/code_page.h"
#include "platform/xbase/convert.h"
#include "walkin_floor.h"

using fixtures::house_fixture;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

void install_sim(const QString& root, const QString& script)
{
    for (const char* name : {"vx74", "qp_article", "qp_pricelist"}) {
        const QString lib = engines::prices::cash_library::file(root, s(name));
        QDir().mkpath(QFileInfo(lib).path());
        QFile::remove(lib);
        QFile::copy(QStringLiteral(HQ_CASH_SIM), lib);
    }
    qputenv("HQ_CASH_SIM_SCRIPT", script.toLocal8Bit());
}

void write_script(const QString& path, const QStringList& lines)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    for (const QString& l : lines)
        f.write(xbase::code_page::windows_1252().encode(l) + '\n');
}

QString put(QString r, int pos, const QString& v) { return r.replace(pos - 1, v.size(), v); }

QString walkin(int doc)
{
    QString r(276, u' ');
    r = put(r, 1, s("01") + QString::number(doc).rightJustified(8, u'0'));
    r = put(r, 11, s("300613"));
    r = put(r, 171, s("300610"));
    r = put(r, 39, QStringLiteral("Guest Number %1").arg(doc));
    r = put(r, 129, s("Wien"));
    r = put(r, 167, s("HP  "));
    r = put(r, 180, s("  1"));
    r = put(r, 207, QStringLiteral("%1").arg(100 + doc % 500, 6, 10, QChar(u'0')).left(6));
    return s("vx74 N ") + r;
}

void setup_house(house_fixture& h, int links)
{
    h.hold_rows();
    h.house({{s("nelvpos_st"), s("1")}, {s("nelvpos_no"), s("01")}});
    for (int i = 1; i <= links; ++i)
        h.insert(s("s_pos"), {{s("posno"), QStringLiteral("%1").arg(i, 2, 10, QChar(u'0'))}, {s("invno"), xbase::decimal(0)},
                              {s("regcode"), s("01")}});
    for (int r = 0; r < 500; ++r)
        h.room(QStringLiteral("%1").arg(100 + r, 6, 10, QChar(u'0')), 4, 1);
    h.code(s("regcode"), s("01"), s(" Y   Y").leftJustified(60, u' '));
    h.code(s("boardpos"), s("HP  "), s("HP"));
    h.code(s("boardtype"), s("HP"), s("1 1 1").leftJustified(120, u' '));
    h.release_rows();
}

// An installation's files, for the raw floors.
bench::installation_files files_of(const house_fixture& h)
{
    bench::installation_files out;
    for (const char* name : {"hqvar", "hqshared", "hqfix"})
        out.emplace_back(name, h.installation()->database_file(s(name)));
    return out;
}

db::session_options with_rules()
{
    db::session_options o;
    o.triggers = engines::reservation::session_rules();
    return o;
}

struct figures {
    std::vector<double> code, floor, ratio;
    void add(double c, double f)
    {
        code.push_back(c);
        floor.push_back(f);
        ratio.push_back(f > 0 ? c / f : 0);
    }
    // the one line of every case of bench_articles: "<case>: engine <ms> ms, floor <ms> ms, ratio <r>"
    void print(const char* name) const
    {
        std::printf("%s: engine %.2f ms, floor %.2f ms, ratio %.2f\n", name, bench::median(code), bench::median(floor),
                    bench::median(ratio));
        std::fflush(stdout);
    }
};

// (b) 20 link records, nothing new.
void nothing_new(int rounds)
{
    house_fixture h;
    setup_house(h, 20);
    const QString script = QDir(h.root()).filePath(s("script.txt"));
    write_script(script, {});
    install_sim(h.root(), script);
    db::session ss(h.installation(), with_rules());
    engines::prices::cash_library lib(h.root());
    figures f;
    for (int r = 0; r < rounds + 1; ++r) {
        const auto code = [&] {
            engines::reservation::walkin_import imp(ss, lib, framework::g());
            imp.run();
        };
        const auto floor = [&] {
            for (int i = 1; i <= 20; ++i) {
                std::vector<QString> b = {engines::prices::cash_params(s("ANNA"), s("01"), s("30"), s(" ")), s("S"), s(" "),
                                          engines::prices::walkin_start(QStringLiteral("%1").arg(i, 2, 10, QChar(u'0')), 0)};
                lib.call(s("vx74"), b);
            }
        };
        double c = 0, fl = 0;
        if (r % 2) {
            fl = bench::ms(floor);
            c = bench::ms(code);
        } else {
            c = bench::ms(code);
            fl = bench::ms(floor);
        }
        if (r > 0)  // the first round loads the library
            f.add(c, fl);
    }
    f.print("(b) walk-in import, nothing new on 20 cash points");
}

// (c) 1,000 new walk-ins.
void thousand_new(int rounds)
{
    QStringList lines;
    for (int d = 1; d <= 1000; ++d)
        lines << walkin(d);
    figures f;
    std::vector<double> code_syncs, floor_syncs;  // a walk-in's syncs of the disk, per round
    figures cpu;                                  // the process's CPU time of each side
    for (int r = 0; r < rounds; ++r) {
        house_fixture a, b;
        setup_house(a, 1);
        setup_house(b, 1);
        const QString script = QDir(a.root()).filePath(s("script.txt"));
        write_script(script, lines);
        install_sim(a.root(), script);
        double c = 0, fl = 0, code_cpu = 0, floor_cpu = 0;
        bench::walkin_floor raw(files_of(a), files_of(b));
        const auto code = [&] {
            db::session ss(a.installation(), with_rules());
            engines::prices::cash_library lib(a.root());
            engines::reservation::walkin_import imp(ss, lib, framework::g());
            const long long before = bench::sync_counter::count();
            const double cpu_before = bench::cpu_ms();
            c = bench::ms([&] { imp.run(); });
            code_cpu = bench::cpu_ms() - cpu_before;
            code_syncs.push_back(double(bench::sync_counter::count() - before) / 1000);
        };
        const auto floor = [&] {
            const long long before = bench::sync_counter::count();
            const double cpu_before = bench::cpu_ms();
            fl = bench::ms([&] { raw.run(); });
            floor_cpu = bench::cpu_ms() - cpu_before;
            floor_syncs.push_back(double(bench::sync_counter::count() - before) / 1000);
        };
        // the floor writes what the import wrote: the import goes first for its rows, then the
        // two installations must hold the same rows
        code();
        raw.learn();
        floor();
        bench::expect_same("(c) walk-in import, the rows stored", bench::import_rows(files_of(a), true), bench::import_rows(files_of(b), true));
        f.add(c, fl);
        cpu.add(code_cpu, floor_cpu);
    }
    f.print("(c) walk-in import, 1,000 new walk-ins");
    std::printf("(c) syncs a walk-in: import %.1f, floor %.1f\n", bench::median(code_syncs), bench::median(floor_syncs));
    // the disk's waits left out: what the ratio is without the other jobs' writing
    cpu.print("(c) walk-in import, 1,000 new walk-ins, CPU time");
    std::fflush(stdout);
}

// (d) 10,000 articles and 100,000 prices.
void article_master(int rounds)
{
    QStringList lines;
    for (int a = 0; a < 10000; ++a) {
        QString r(273, u' ');
        r = put(r, 1, s("01"));
        r = put(r, 3, QString::number(100000 + a));
        r = put(r, 30, QStringLiteral("Article %1").arg(a));
        r = put(r, 122, s("16"));
        lines << s("qp_article ") + r;
    }
    for (int a = 0; a < 10000; ++a)
        for (int m = 1; m <= 10; ++m) {
            QString r(108, u' ');
            r = put(r, 8, QStringLiteral("30%1%2").arg(m, 2, 10, QChar(u'0')).arg(1, 2, 10, QChar(u'0')));
            r = put(r, 14, QString::number(100000 + a));
            r = put(r, 43, QStringLiteral("%1").arg(100 + m, 6, 10, QChar(u'0')));
            r = put(r, 49, s("E"));
            lines << s("qp_pricelist ") + r;
        }
    // each side's processor time and syncs of the disk beside the wall times
    figures cpu;
    std::vector<double> code_syncs, floor_syncs;
    const auto measured = [](const std::function<void()>& side, double& cpu_ms, std::vector<double>* syncs) {
        const long long before = bench::sync_counter::count();
        const double cpu_before = bench::cpu_ms();
        const double wall = bench::ms(side);
        cpu_ms = bench::cpu_ms() - cpu_before;
        if (syncs)
            syncs->push_back(double(bench::sync_counter::count() - before));
        return wall;
    };
    const auto import_into = [&](house_fixture& h, double& cpu_ms, std::vector<double>* syncs) {
        const QString script = QDir(h.root()).filePath(s("script.txt"));
        write_script(script, lines);
        install_sim(h.root(), script);
        db::session ss(h.installation());
        engines::prices::cash_library lib(h.root());
        return measured([&] { engines::prices::article_import(ss, lib, framework::g()).run(framework::house_key(s("001"), s("001")), true, true); },
                        cpu_ms, syncs);
    };
    // the rows an import stores, from one import outside the rounds: the floor's pattern
    house_fixture learnt;
    learnt.house();
    double learnt_cpu = 0;
    import_into(learnt, learnt_cpu, nullptr);
    figures f;
    for (int r = 0; r < rounds; ++r) {
        house_fixture a, b;
        a.house();
        b.house();
        bench::article_floor raw(files_of(learnt), files_of(b));
        raw.learn();
        double c = 0, fl = 0, code_cpu = 0, floor_cpu = 0;
        const auto code = [&] { c = import_into(a, code_cpu, &code_syncs); };
        const auto floor = [&] { fl = measured([&] { raw.run(); }, floor_cpu, &floor_syncs); };
        if (r % 2) {
            floor();
            code();
        } else {
            code();
            floor();
        }
        if (r == 0)
            bench::expect_same("(d) article import, the rows stored", bench::import_rows(files_of(a), false),
                               bench::import_rows(files_of(b), false));
        f.add(c, fl);
        cpu.add(code_cpu, floor_cpu);
    }
    f.print("(d) article import, 10,000 articles, 100,000 prices");
    std::printf("(d) syncs a run: import %.0f, floor %.0f\n", bench::median(code_syncs), bench::median(floor_syncs));
    cpu.print("(d) article import, CPU time");
}

}  // namespace

void cash_link_cases(const QString& only, int walkin_rounds)
{
    framework::g().user.g_user = s("ANNA      ");
    framework::g().user.g_seclevel = s("30");
    framework::g().inst.g_nelvpos_pa = s("C:\\POS\\");
    framework::set_session_rules(engines::reservation::session_rules());
    framework::run_log::set_sink([](const QString&, const QString&) {});
    os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(11, 0)));
    if (only.isEmpty() || only == u"b")
        nothing_new(21);
    if (only.isEmpty() || only == u"c")
        thousand_new(walkin_rounds);
    if (only.isEmpty() || only == u"d")
        article_master(walkin_rounds);
    framework::run_log::set_sink({});
    framework::set_session_rules({});
    os::clock::reset();
}

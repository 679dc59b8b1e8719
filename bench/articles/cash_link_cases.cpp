// The cases (b)-(d) of bench_articles: the outside cash program's link against the simulator
// library, loaded from the installation's folder as the program's own would be.
//
//   (b) walk-in, nothing new   the walk-in import over 20 link records whose cash points have
//                         no new document. Floor: the 20 start calls of vx74 alone, answered
//                         "E" by the simulator. Goal: under 5 ms, ratio 1.5.
//   (c) walk-in, 1000 new 1,000 new walk-ins (guest, head, path, three day rows, board rows,
//                         room booking), each in its own transaction. Floor: the same rows,
//                         read back from the import's installation, appended through the
//                         table layer and saved in one transaction per walk-in with the link
//                         record and the guest counter's raise. Goal: ratio 1.5. A second
//                         line gives the syncs of the disk a walk-in takes on each side (one
//                         commit each), a third the CPU time of each side (the process's,
//                         without the waits for the disk).
//   (d) article import    the article and price import of 10,000 articles and 100,000
//                         prices. Floor: the same rows with the same fields appended through
//                         the table layer and saved in one transaction. Goal: ratio 1.5.
//
// Each round works on new installations (made outside the times); the code and its floor take
// turns going first. Medians of the times and of the per-round ratios.
#include "cash_link_cases.h"

#include <cstdio>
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

using fixtures::house_fixture;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

void install_sim(const QString& root, const QString& script)
{
    for (const char* name : {"vx74", "qp_article", "qp_pricelist"}) {
        const QString lib = engines::cash_library::file(root, s(name));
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

db::session_options with_rules()
{
    db::session_options o;
    o.triggers = engines::session_rules();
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
    engines::cash_library lib(h.root());
    figures f;
    for (int r = 0; r < rounds + 1; ++r) {
        const auto code = [&] {
            engines::walkin_import imp(ss, lib, framework::g());
            imp.run();
        };
        const auto floor = [&] {
            for (int i = 1; i <= 20; ++i) {
                std::vector<QString> b = {engines::cash_params(s("ANNA"), s("01"), s("30"), s(" ")), s("S"), s(" "),
                                          engines::walkin_start(QStringLiteral("%1").arg(i, 2, 10, QChar(u'0')), 0)};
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

// The rows of one walk-in, per table, as read back from an installation.
using rows = std::vector<std::vector<std::pair<int, value>>>;
const char* const walkin_tables[] = {"s_guest", "s_reser", "s_reser_d", "s_reser_hq", "s_reser_bo", "s_reser_p"};

std::map<QString, std::map<QString, rows>> read_back(db::session& ss)
{
    std::map<QString, std::map<QString, rows>> out;  // ident -> table -> rows
    std::map<QString, QString> guest_of;             // guest -> ident
    db::cursor& head = ss.open(s("s_reser"), s("b_head"));
    for (bool on = head.go_top(); on && !head.eof(); on = head.skip(1))
        guest_of[head.text(s("guest_r"))] = head.text(s("ident"));
    ss.close(s("b_head"));
    for (const char* t : walkin_tables) {
        db::cursor& c = ss.open(s(t), s("b_rows"));
        for (bool on = c.go_top(); on && !c.eof(); on = c.skip(1)) {
            const QString ident = QString::fromLatin1(t) == u"s_guest" ? guest_of[c.text(s("guest"))] : c.text(s("ident"));
            std::vector<std::pair<int, value>> row;
            for (int i = 0; i < c.field_count(); ++i)
                row.emplace_back(i, c.get(i));
            out[ident][s(t)].push_back(std::move(row));
        }
        ss.close(s("b_rows"));
    }
    return out;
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
        std::map<QString, std::map<QString, rows>> wanted;
        // the guest counter's row: each walk-in raises it in its commit, as the import does
        const QString counter_key = QString(16, u' ') + xbase::padr(s("guest"), 10);
        value counter_user, counter_stamp;
        const auto code = [&] {
            db::session ss(a.installation(), with_rules());
            engines::cash_library lib(a.root());
            engines::walkin_import imp(ss, lib, framework::g());
            const long long before = bench::sync_counter::count();
            const double cpu_before = bench::cpu_ms();
            c = bench::ms([&] { imp.run(); });
            code_cpu = bench::cpu_ms() - cpu_before;
            code_syncs.push_back(double(bench::sync_counter::count() - before) / 1000);
        };
        const auto floor = [&] {
            db::session ss(b.installation(), with_rules());
            std::vector<db::cursor*> cursors;
            for (const char* t : walkin_tables)
                cursors.push_back(&ss.open(s(t), {}, db::buffering::table));
            db::cursor& link = ss.open(s("s_pos"), s("b_pos"), db::buffering::table);
            link.go_top();
            cursors.push_back(&link);
            db::cursor& number = ss.open(s("c_number"), s("b_number"), db::buffering::table);
            number.set_order(s("lkey"));
            if (!number.seek(counter_key, db::seek_mode::exact)) {
                number.append();
                number.replace(s("field"), value(s("guest")));
                number.save();
                number.seek(counter_key, db::seek_mode::exact);
            }
            cursors.push_back(&number);
            const long long before = bench::sync_counter::count();
            const double cpu_before = bench::cpu_ms();
            fl = bench::ms([&] {
                long long doc = 0;
                for (const auto& [ident, tables] : wanted) {
                    for (size_t t = 0; t < std::size(walkin_tables); ++t) {
                        auto it = tables.find(s(walkin_tables[t]));
                        if (it == tables.end())
                            continue;
                        for (const auto& row : it->second) {
                            cursors[t]->append();
                            for (const auto& [i, v] : row)
                                cursors[t]->replace(i, v);
                        }
                    }
                    link.replace(s("invno"), value(xbase::decimal(++doc)));
                    number.replace(s("nnumber"), value(number.number(s("nnumber")) + xbase::decimal(1)));
                    number.replace(s("user"), counter_user);
                    number.replace(s("wdate"), counter_stamp);
                    ss.save(cursors);
                }
            });
            floor_cpu = bench::cpu_ms() - cpu_before;
            floor_syncs.push_back(double(bench::sync_counter::count() - before) / 1000);
        };
        // the floor writes what the import wrote: the import goes first for its rows, the
        // order of the timed runs alternates by which installation is warmed first
        code();
        {
            db::session ss(a.installation());
            wanted = read_back(ss);
            db::cursor& number = ss.open(s("c_number"), s("b_number"));
            number.set_order(s("lkey"));
            if (number.seek(counter_key, db::seek_mode::exact)) {
                counter_user = number.get(s("user"));
                counter_stamp = number.get(s("wdate"));
            }
        }
        floor();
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
    // the fields each article record gives, for the floor to write as they are
    std::vector<std::vector<std::pair<QString, value>>> article_fields;
    for (int a = 0; a < 10000; ++a) {
        QString r(273, u' ');
        r = put(r, 1, s("01"));
        r = put(r, 3, QString::number(100000 + a));
        r = put(r, 30, QStringLiteral("Article %1").arg(a));
        r = put(r, 122, s("16"));
        lines << s("qp_article ") + r;
        article_fields.push_back(engines::read_article(r).record->fields);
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
    figures f;
    for (int r = 0; r < rounds; ++r) {
        house_fixture a, b;
        a.house();
        b.house();
        const QString script = QDir(a.root()).filePath(s("script.txt"));
        write_script(script, lines);
        install_sim(a.root(), script);
        const auto code = [&] {
            db::session ss(a.installation());
            engines::cash_library lib(a.root());
            return bench::ms([&] { engines::article_import(ss, lib, framework::g()).run(s("001"), s("001"), true, true); });
        };
        const auto floor = [&] {
            db::session ss(b.installation());
            db::cursor& art = ss.open(s("s_article"), {}, db::buffering::table);
            db::cursor& pr = ss.open(s("s_pricelist"), {}, db::buffering::table);
            return bench::ms([&] {
                const value org(s("001")), user(s("ANNA")), now(xbase::datetime::from_qdatetime(os::clock::now()));
                for (int i = 0; i < 10000; ++i) {
                    art.append();
                    art.replace(s("org"), org);
                    art.replace(s("firm"), org);
                    art.replace(s("article"), value(QString::number(100000 + i)));
                    for (const auto& [field, v] : article_fields[size_t(i)])
                        if (const int at = art.field_index(field); at >= 0)
                            art.replace(at, v);
                    art.replace(s("user"), user);
                    art.replace(s("wdate"), now);
                }
                for (int i = 0; i < 10000; ++i)
                    for (int m = 1; m <= 10; ++m) {
                        pr.append();
                        pr.replace(s("org"), org);
                        pr.replace(s("firm"), org);
                        pr.replace(s("article"), value(QString::number(100000 + i)));
                        pr.replace(s("pricedate"), value(xbase::date::from_ymd(2030, m, 1)));
                        pr.replace(s("pricea"), value(xbase::decimal::from_raw(100 + m, 2)));
                        pr.replace(s("pricec"), value(s("EURO")));
                        pr.replace(s("user"), user);
                        pr.replace(s("wdate"), now);
                    }
                ss.save({&art, &pr});
            });
        };
        double c = 0, fl = 0;
        if (r % 2) {
            fl = floor();
            c = code();
        } else {
            c = code();
            fl = floor();
        }
        f.add(c, fl);
    }
    f.print("(d) article import, 10,000 articles, 100,000 prices");
}

}  // namespace

void cash_link_cases(const QString& only, int walkin_rounds)
{
    framework::g().user.g_user = s("ANNA      ");
    framework::g().user.g_seclevel = s("30");
    framework::g().inst.g_nelvpos_pa = s("C:\\POS\\");
    framework::set_session_rules(engines::session_rules());
    framework::run_log::set_sink([](const QString&, const QString&) {});
    os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(11, 0)));
    if (only.isEmpty() || only == u"b")
        nothing_new(21);
    if (only.isEmpty() || only == u"c")
        thousand_new(walkin_rounds);
    if (only.isEmpty() || only == u"d")
        article_master(3);
    framework::run_log::set_sink({});
    framework::set_session_rules({});
    os::clock::reset();
}

// bench_cash_booking: drawer heads ("40", a head and its line each) booked through the desk
// booking step against bare transactions that write the same rows.
//
// The journal is filled first with heads of another desk (four lines each) to the size asked
// for: `bench_cash_booking [lines]`, 2,000,000 lines unless told (`bench_cash_booking 200000` for a quicker
// figure).
// Cases:
//   one process     200 heads booked in turn through engines::shift_events. Floor: per head one
//                   transaction raising the desk's receipt and the journal's posting number by
//                   UPDATE and appending the head and its line (no locks, no rows read afresh,
//                   no shift record).
//   four processes  four processes booking 100 heads each at once, from the moment they are let
//                   go until the last is done. Floor: four processes of bare transactions.
// Goal: ratio at most 2 in both cases.
//
// Output:  <case> (<lines> journal lines): booking <ms> ms, bare <ms> ms, ratio <r>
#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "bench_timing.h"
#include "engines/desk_booking.h"
#include "engines/shift_events.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using xbase::decimal;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

// The other desk's journal: heads of four lines, stored in batches.
void fill_journal(house_fixture& h, long long lines)
{
    const long long heads = lines / 4;
    const long long batch = 5000;
    for (long long first = 1; first <= heads; first += batch) {
        h.hold_rows();
        for (long long k = first; k < first + batch && k <= heads; ++k) {
            const QString ident = s("00207") + xbase::padl(QString::number(k), 12);
            const QString shift = s("203006") + xbase::padl(QString::number(1 + k % 28), 2, u'0') + s("01");
            h.insert(s("s_jhead"), {{s("ident"), ident}, {s("jnumber"), dec("1")}, {s("transact"), s("10")},
                                    {s("jstate"), s("2")}, {s("jposno"), s("002")}, {s("jdayno"), shift},
                                    {s("journal"), s("07")}, {s("journalno"), dec("3")}, {s("journalpno"), decimal(k)},
                                    {s("jinvno"), decimal(k)}, {s("amount"), dec("12.50")}});
            for (int l = 1; l <= 4; ++l)
                h.insert(s("s_journal"), {{s("ident"), ident}, {s("jnumber"), dec("1")}, {s("jtype"), s(l == 4 ? "P" : " ")},
                                          {s("article"), QString::number(l)}, {s("jposno"), s("002")}, {s("jdayno"), shift},
                                          {s("journal"), s("07")}, {s("journalno"), dec("3")}, {s("journalpno"), decimal(k)},
                                          {s("account_j"), s("4000")}, {s("amount"), dec("3.125")}});
        }
        h.release_rows();
    }
    h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")},
                            {s("nnumber2"), decimal(heads)}});
}

struct station {
    std::shared_ptr<db::installation> inst;
    db::session ss;
    nelv n;
    engines::desk_booking booking;
    engines::shift_events events;
    explicit station(const QString& root)
        : inst(std::make_shared<db::installation>(root, house_fixture::schema())), ss(inst),
          n(ss, nelv::owner_info{s("s_eod"), true, s("001"), s("001")}), booking(ss, n), events(ss, n, booking)
    {
        ss.open(s("s_jhead"));
        ss.open(s("s_journal"));
        ss.open(s("s_firm")).set_order(s("lkey"));
        ss.at(s("s_firm")).seek(s("001001"));
        booking.ensure_desk_row(s("001"));
    }
    void book(int count)
    {
        for (int k = 0; k < count; ++k) {
            engines::shift_events::request r;
            r.desk = s("001");
            r.transact = s("40");
            r.empty_line = true;
            if (!events.book(r))
                std::fprintf(stderr, "a booking failed\n");
        }
    }
    // The same rows in a bare transaction each.
    void bare(int count)
    {
        db::cursor& h = ss.at(s("s_jhead"));
        db::cursor& j = ss.at(s("s_journal"));
        for (int k = 0; k < count; ++k) {
            for (int attempt = 0;; ++attempt) {
                try {
                    db::transaction_guard tx(ss);
                    ss.execute(s("UPDATE c_number SET nnumber = nnumber + 1 WHERE field = 'pos-001'"));
                    ss.execute(s("UPDATE c_number SET nnumber2 = nnumber2 + 1 WHERE field = 'journalno'"));
                    long long posting = 0;
                    ss.read_rows(s("SELECT nnumber2 FROM c_number WHERE field = 'journalno'"), {},
                                 [&](const std::vector<xbase::value>& v) {
                                     posting = v[0].number().to_int();
                                     return false;
                                 });
                    const QString ident = s("00107") + xbase::padl(QString::number(posting), 12);
                    h.append();
                    for (const auto& [f, v] : std::initializer_list<std::pair<const char*, xbase::value>>{
                             {"org", s("001")}, {"firm", s("001")}, {"ident", ident}, {"jnumber", dec("1")},
                             {"transact", s("40")}, {"jstate", s("2")}, {"jposno", s("001")}, {"journal", s("07")},
                             {"journalpno", decimal(posting)}})
                        h.replace(s(f), v);
                    j.append();
                    for (const auto& [f, v] : std::initializer_list<std::pair<const char*, xbase::value>>{
                             {"org", s("001")}, {"firm", s("001")}, {"ident", ident}, {"jnumber", dec("1")},
                             {"jbuilder", s("1")}, {"jposno", s("001")}, {"journal", s("07")},
                             {"journalpno", decimal(posting)}})
                        j.replace(s(f), v);
                    ss.save({&h, &j});
                    tx.commit();
                    break;
                } catch (const db::error&) {
                    h.revert_all();
                    j.revert_all();
                    if (attempt > 5)
                        throw;
                }
            }
        }
    }
};

void wait_for(const QString& file)
{
    while (!QFile::exists(file))
        QThread::msleep(1);
}

// A child: "child <book|bare> <root> <count> <go-file>".
int child(const QString& how, const QString& root, int count, const QString& go)
{
    framework::g().inst.g_currency = s("EUR ");
    station st(root);
    std::printf("ready\n");
    std::fflush(stdout);
    wait_for(go);
    if (how == u"book")
        st.book(count);
    else
        st.bare(count);
    return 0;
}

double four_processes(const QString& root, const char* how, int each)
{
    const QString go = root + s("/go-") + s(how);
    QFile::remove(go);
    std::vector<std::unique_ptr<QProcess>> procs;
    for (int k = 0; k < 4; ++k) {
        auto p = std::make_unique<QProcess>();
        p->start(QCoreApplication::applicationFilePath(), {s("child"), s(how), root, QString::number(each), go});
        p->waitForReadyRead(60000);
        procs.push_back(std::move(p));
    }
    const auto t0 = std::chrono::steady_clock::now();
    QFile(go).open(QIODevice::WriteOnly);
    for (auto& p : procs)
        p->waitForFinished(600000);
    const double t = bench::ms_since(t0);
    QFile::remove(go);
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 6 && QByteArray(argv[1]) == "child")
        return child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toInt(),
                     QString::fromLocal8Bit(argv[5]));
    const long long lines = argc > 1 ? QByteArray(argv[1]).toLongLong() : 2000000;
    framework::g().inst.g_currency = s("EUR ");
    house_fixture h;
    h.house();
    const double filled = bench::ms([&] { fill_journal(h, lines); });
    std::printf("journal of %lld lines filled in %.0f ms\n", lines, filled);
    std::fflush(stdout);

    station st(h.root());
    const QByteArray one = "one process, 200 heads (" + QByteArray::number(lines) + " journal lines)";
    bench::compare(one.constData(), [&] { st.book(200); }, [&] { st.bare(200); }, 5, {"booking", "bare", 1});

    std::vector<double> booked, bare, ratio;
    for (int round = 0; round < 3; ++round) {
        // the one first that went second in the round before
        double b = 0, f = 0;
        if (round % 2) {
            f = four_processes(h.root(), "bare", 100);
            b = four_processes(h.root(), "book", 100);
        } else {
            b = four_processes(h.root(), "book", 100);
            f = four_processes(h.root(), "bare", 100);
        }
        booked.push_back(b);
        bare.push_back(f);
        ratio.push_back(b / f);
    }
    std::printf("four processes, 100 heads each (%lld journal lines): booking %.1f ms, bare %.1f ms, ratio %.2f\n", lines,
                bench::median(booked), bench::median(bare), bench::median(ratio));
    return 0;
}

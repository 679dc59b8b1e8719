// The desk-journal benchmarks' common frame (bench_cash_booking, bench_money_count): a journal
// filled with another desk's heads (the fill bench_cash and bench_accounting share) and the run
// of both cases: one process against its floor (desk_journal_floor.h) in turn (warm, and cold:
// one booking a round after another desk's commit to the journal's and the configuration's
// files, bench_other_desk.h), then four processes let go at once, each booking its share,
// against four processes of the floor (bench_processes.h). Before the times, a booking of the
// code and one of the floor must have stored the same rows.
//
// A benchmark gives its station (built on an installation's root: book(n), and its floor
// `raw`) and what one booking is called in the output ("counts", "heads"). Its program is also
// the child the four-process case starts: "child <book|bare> <root> <count> <go-file>".
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QStringList>

#include "bench_other_desk.h"
#include "bench_processes.h"
#include "bench_raw.h"
#include "bench_timing.h"
#include "desk_journal_floor.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace bench::desk_journal {

// Another desk's journal (desk 002, journal 07, number 3), as the benchmarks of desk journals
// and of accounting fill it: rows stored in batches, each head and line with the fields every
// row of that journal carries.
class other_desk_journal {
public:
    explicit other_desk_journal(fixtures::house_fixture& h) : h_(h) {}

    // The ident of head number k.
    static QString ident(long long k) { return QStringLiteral("00207") + xbase::padl(QString::number(k), 12); }
    // Rows `first` to `last` through `row`, `batch` of them held and stored at a time.
    void in_batches(long long first, long long last, long long batch, const std::function<void(long long)>& row)
    {
        for (long long from = first; from <= last; from += batch) {
            h_.hold_rows();
            for (long long k = from; k < from + batch && k <= last; ++k)
                row(k);
            h_.release_rows();
        }
    }
    // A head (stored state) or a line of head `ident`, with `more` fields.
    void head(const QString& ident, const fixtures::row& more) { add(QStringLiteral("s_jhead"), ident, more, true); }
    void line(const QString& ident, const fixtures::row& more) { add(QStringLiteral("s_journal"), ident, more, false); }
    // The journal's posting counter, standing at `last`.
    void counter(long long last)
    {
        h_.insert(QStringLiteral("c_number"), {{QStringLiteral("field"), QStringLiteral("journalno")},
                                               {QStringLiteral("anumber"), QStringLiteral("07")},
                                               {QStringLiteral("nnumber"), fixtures::dec("3")},
                                               {QStringLiteral("nnumber2"), xbase::decimal(last)}});
    }

private:
    void add(const QString& table, const QString& ident, const fixtures::row& more, bool head)
    {
        fixtures::row r{{QStringLiteral("ident"), ident},
                        {QStringLiteral("jnumber"), fixtures::dec("1")},
                        {QStringLiteral("jposno"), QStringLiteral("002")},
                        {QStringLiteral("journal"), QStringLiteral("07")},
                        {QStringLiteral("journalno"), fixtures::dec("3")}};
        if (head)
            r.emplace_back(QStringLiteral("jstate"), QStringLiteral("2"));
        r.insert(r.end(), more.begin(), more.end());
        h_.insert(table, r);
    }

    fixtures::house_fixture& h_;
};

// The other desk's journal of the desk benchmarks: heads of four lines.
inline void fill_journal(fixtures::house_fixture& h, long long lines)
{
    using fixtures::dec;
    const auto s = [](const char* t) { return QString::fromLatin1(t); };
    const long long heads = lines / 4;
    other_desk_journal j(h);
    j.in_batches(1, heads, 5000, [&](long long k) {
        const QString ident = other_desk_journal::ident(k);
        const QString shift = s("203006") + xbase::padl(QString::number(1 + k % 28), 2, u'0') + s("01");
        j.head(ident, {{s("transact"), s("10")}, {s("jdayno"), shift}, {s("journalpno"), xbase::decimal(k)},
                       {s("jinvno"), xbase::decimal(k)}, {s("amount"), dec("12.50")}});
        for (int l = 1; l <= 4; ++l)
            j.line(ident, {{s("jtype"), s(l == 4 ? "P" : " ")}, {s("article"), QString::number(l)}, {s("jdayno"), shift},
                           {s("journalpno"), xbase::decimal(k)}, {s("account_j"), s("4000")}, {s("amount"), dec("3.125")}});
    });
    j.counter(heads);
}

// A child of the four-process case: its station built, "ready" said, then its bookings (or
// their floor) once the go file is there.
template <class Station>
int child(const QString& how, const QString& root, int count, const QString& go)
{
    framework::g().inst.g_currency = QStringLiteral("EUR ");
    Station st(root);
    std::printf("ready\n");
    std::fflush(stdout);
    wait_for_go(go);
    if (how == u"book")
        st.book(count);
    else
        st.raw.book(count);
    return 0;
}

// The benchmark's main: `[lines]` of the other desk's journal (2,000,000 unless told),
// `seed` adding the benchmark's own rows to the house, then both cases.
template <class Station>
int run(int argc, char** argv, const char* what, const std::function<void(fixtures::house_fixture&)>& seed = {})
{
    QCoreApplication app(argc, argv);
    if (argc == 6 && QByteArray(argv[1]) == "child")
        return child<Station>(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toInt(),
                              QString::fromLocal8Bit(argv[5]));
    const long long lines = argc > 1 ? QByteArray(argv[1]).toLongLong() : 2000000;
    framework::g().inst.g_currency = QStringLiteral("EUR ");
    fixtures::house_fixture h;
    h.house();
    if (seed)
        seed(h);
    const double filled = ms([&] { fill_journal(h, lines); });
    std::printf("journal of %lld lines filled in %.0f ms\n", lines, filled);
    std::fflush(stdout);

    Station st(h.root());
    // one booking of each, their rows compared (but the ident and posting number drawn)
    st.book(1);
    st.raw.learn();
    const answer by_code = st.raw.last_booking();
    st.raw.book(1);
    expect_same(what, by_code, st.raw.last_booking());
    const QByteArray one = QByteArray("one process, 200 ") + what + " (" + QByteArray::number(lines) + " journal lines)";
    compare(one.constData(), [&] { st.book(200); }, [&] { st.raw.book(200); }, 5, {"booking", "raw", 1});
    // The booking reads the configuration through lookups the session keeps while its file
    // stands, and rows of the journal's file its own commit does not drop: cold, one booking a
    // round with another desk's commit to both files before each side (the goal's figure).
    other_desk desk(QStringList{h.installation()->database_file(QStringLiteral("hqvar")),
                                h.installation()->database_file(QStringLiteral("hqfix"))});
    desk.commit();
    const QByteArray cold = QByteArray("one process, one of the ") + what + " a round, cold (" + QByteArray::number(lines) + " journal lines)";
    compare(cold.constData(), [&] { st.book(1); }, [&] { st.raw.book(1); }, 21, {"booking", "raw", 2}, [&] { desk.commit(); });

    const comparison four = processes_against_floor(h.root(), {}, 100);
    std::printf("four processes, 100 %s each (%lld journal lines): booking %.1f ms, raw %.1f ms, ratio %.2f\n", what, lines,
                four.code, four.floor, four.ratio);
    return 0;
}

}  // namespace bench::desk_journal

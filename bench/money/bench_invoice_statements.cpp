// bench_invoice_statements: the grid of an invoice statement (engines::money::invoice_statements::bills,
// through the table layer) against the same point reads straight from the database file.
//
// The journal: `bench_invoice_statements [heads]` invoice heads of a house (500,000 unless told;
// `bench_invoice_statements 100000` for a quicker figure), two a reservation, with address, invoice day, amount and currency.
// The statement lists 500 of them spread over the whole journal, in no order.
//
// Case:
//   statement  the statement's grid: each listed bill looked up once by its identity and
//              number, the grid ordered by invoice day. Floor: the same 500 point reads of
//              the same columns by the head's key under one read transaction, raw sqlite3 on
//              the same file (statement_floor.cpp); the bills compared first.
//              Goal: ratio at most 1.5.
//
// Output:  statement 500 (<heads> heads): layer <ms> ms, raw <ms> ms, ratio R   (interleaved, median of 9 rounds;
//          HQ_BENCH_ROUNDS=n runs n, for a profiler)
#include <cstdio>

#include <QCoreApplication>
#include <QDir>

#include "bench_timing.h"
#include "bench_writer.h"
#include "engines/money/invoice_statements.h"
#include "fixtures/house_fixture.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "statement_floor.h"

using fixtures::dec;
using fixtures::house_fixture;
using xbase::decimal;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
constexpr int bills = 500;

QString ident_of(long long r) { return s("00107") + xbase::padl(QString::number(r), 12); }

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const long long heads = argc > 1 ? QString::fromLatin1(argv[1]).toLongLong() : 500000;
    house_fixture h;
    h.house();
    {
        bench::batch_writer hw(h, s("s_jhead"), {"org", "firm", "ident", "jnumber", "transact", "jstate", "jposno", "journal",
                                                 "journalno", "journalpno", "jinvno", "amount", "currency", "reg", "jinv_date",
                                                 "jaddress", "jaddress2"});
        const xbase::date first = xbase::date::from_dtos(s("20300101"));
        for (long long k = 0; k < heads; ++k) {
            const long long r = k / 2;
            hw.add({value(s("001")), value(s("001")), value(ident_of(r)), value(decimal(k % 2 + 1)), value(k % 7 ? s("10") : s("05")),
                    value(s("2")), value(s("001")), value(s("07")), value(dec("3")), value(decimal(k + 1)), value(decimal(k + 1)),
                    value(decimal((k * 7919) % 90000 + 1000) / decimal(100)), value(s("EUR ")),
                    value(xbase::padl(QString::number(100000 + r), 10)), value(first.add_days(int(k % 365))),
                    value(QStringLiteral("Firm %1\r\nStreet %2\r\nTown").arg(r).arg(k % 90)), value(QString())});
        }
        hw.flush();
        std::printf("data: %lld invoice heads\n", hw.total);
    }

    // The statement: 500 heads spread over the journal, in a shuffled order.
    QString list;
    std::vector<std::pair<QString, int>> keys;
    for (int b = 0; b < bills; ++b) {
        const long long k = (static_cast<long long>(b) * 7919 % bills) * (heads / bills) + b % 2;
        keys.emplace_back(ident_of(k / 2), int(k % 2 + 1));
        list = engines::money::invoice_statements::add(list, engines::money::invoice_statements::line_of(keys.back().first, keys.back().second));
    }
    {
        // Statements were shown in earlier sessions: their upkeep has left the planner its
        // statistics by now.
        db::session earlier(h.installation());
        (void)engines::money::invoice_statements::bills(earlier, framework::house_key(h.org(), h.firm()), list);
    }

    db::session& ss = h.session();
    bench::money::statement_floor raw(QDir(h.root()).filePath(QStringLiteral("DATA_VAR/hqvar.db")), h.org().toUtf8(), h.firm().toUtf8());
    std::vector<std::pair<QByteArray, int>> raw_keys;
    for (const auto& k : keys)
        raw_keys.emplace_back(k.first.toUtf8(), k.second);
    std::vector<engines::money::statement_bill> shown;
    const auto layer = [&] { shown = engines::money::invoice_statements::bills(ss, framework::house_key(h.org(), h.firm()), list); };
    const auto direct = [&] { raw.bills(raw_keys); };
    layer();
    direct();
    bench::answer by_code;
    for (const auto& b : shown)
        by_code.row(b.ident, b.jnumber, b.jposno, b.jinvno, b.descript, (long long)b.jinv_date.jdn(), b.reg,
                    (long long)(b.amount * decimal(100)).round(0).to_int(), b.currency);
    bench::expect_same("statement", by_code, raw.last());
    if (shown.size() != size_t(bills)) {
        std::printf("statement: %zu bills, expected %d\n", shown.size(), bills);
        return 1;
    }
    const QByteArray name = QByteArrayLiteral("statement ") + QByteArray::number(bills) + " (" + QByteArray::number(heads) + " heads)";
    const int rounds = qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS");
    bench::compare(name.constData(), layer, direct, rounds > 0 ? rounds : 9);
    return 0;
}


// scanner: the booking scanner over an answer of 2,000 bookings (about 5 MB) against one
// raw pass over the text that keeps the same entries as views (scanner_floor.cpp); every booking's
// entries compared first. Goal: ratio 2.
#include <cstdio>

#include "bench_raw.h"
#include "bench_timing.h"
#include "fixtures/house_fixture.h"
#include "fixtures/recording_run.h"
#include "scanner_floor.h"
#include "engines/sync/scan_bookings.h"
#include "bench_cases.h"

namespace {

// Builds one list in which each booking has the same shape: seven plain texts, six articles with
// children and a list of fourteen quotas, so nested and flat elements both occur.
QString answer_of(int bookings)
{
    QString a = QStringLiteral("<bookings>\n");
    for (int b = 0; b < bookings; ++b) {
        // The first arg fills every %1 with the booking's number, the second puts 900 letters in
        // the memo.
        a += QStringLiteral(" <booking>\n  <regnr>%1</regnr>\n  <lastname>Guest number %1</lastname>\n"
                            "  <firstname>First</firstname>\n  <email>guest%1@mail.example</email>\n"
                            "  <arrival>2030-06-10</arrival>\n  <departure>2030-06-14</departure>\n"
                            "  <memo>%2</memo>\n")
                 .arg(b)
                 .arg(QString(900, u'm'));
        for (int i = 0; i < 6; ++i)
            a += QStringLiteral("  <article>\n   <art>ART%1</art>\n   <price>12.50</price>\n   <quantity>2</quantity>\n"
                                "   <text>Breakfast and dinner for two</text>\n  </article>\n")
                     .arg(i);
        a += QStringLiteral("  <quotas>\n");
        // 10 + n runs from 10 to 23, so the day has two digits without padding.
        for (int n = 0; n < 14; ++n)
            a += QStringLiteral("   <quota>1 2030-06-%1</quota>\n").arg(10 + n);
        a += QStringLiteral("  </quotas>\n </booking>\n");
    }
    return a + QStringLiteral("</bookings>");
}

void run()
{
    const QString answer = answer_of(2000);
    fixtures::house_fixture h;
    fixtures::recording_run r(h);
    r.connect(QStringLiteral("WEB1"), {});
    r.keep_imported = false;
    long long entries = 0;
    std::vector<QByteArray>* records = nullptr;   // each booking's entries, for the answer only
    r.import_result = [&](int) {
        entries += qsizetype(r.booking().size());
        if (records) {
            QByteArray lines;
            // The same "key=value" form as the floor's write_lines; a change to one side alone
            // makes the comparison fail.
            for (const engines::sync::booking_record::entry& e : r.booking().entries())
                lines += e.key.toUtf8() + '=' + e.value.toString().toUtf8() + '\n';
            records->push_back(lines);
        }
        return 1;
    };
    int bookings = 0;
    bench_sync::scan_tally floor;
    const auto code = [&] {
        // The callback only adds, so the count restarts here and holds one pass however often the
        // code is timed.
        entries = 0;
        bookings = engines::sync::scan_bookings(r, answer);
    };
    const auto raw = [&] { floor = bench_sync::scan_floor(answer); };
    // every booking's entries of both sides first
    {
        std::vector<QByteArray> by_code, by_floor;
        records = &by_code;
        code();
        // With the pointer null again, the timed runs skip building the lines and only count
        // entries.
        records = nullptr;
        floor = bench_sync::scan_floor(answer, &by_floor);
        bench::answer a, b;
        for (const QByteArray& l : by_code)
            a.line(l);
        for (const QByteArray& l : by_floor)
            b.line(l);
        bench::expect_same("scanner, the bookings' entries", a, b);
    }
    // size() counts UTF-16 units; the text is pure ASCII, so this is also its length in UTF-8
    // bytes. The counts come from the comparison run above.
    std::printf("scanner: %.1f MB, %d bookings, %lld entries\n", answer.size() / 1e6, bookings, entries);
    bench::compare("scanner", code, raw, 9, {"scan_bookings", "raw pass"});
}

const bool registered = bench::add_case("scanner", run);

}  // namespace

// postings (case c): the takeover's postings, a head with two lines each, numbered under the
// journal counter and the desk's counter, 1,000 of them over 20 desks, against the same
// postings written with the sqlite3 API alone (postings_floor.h). Goal: ratio 3.
#include <cstdio>

#include "bench_timing.h"
#include "engines/takeover/journal_posting.h"
#include "engines/takeover/error_file.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "postings_floor.h"
#include "bench_cases.h"

namespace {

using engines::takeover::fields;
using engines::takeover::posting;
QString s(const char* t) { return QString::fromUtf8(t); }

constexpr int postings = 1000;
constexpr int desks = 20;

void run()
{
    fixtures::house_fixture h(s("580"), s("011"));
    // The floor opens the hqvar file by its path, so an installation that gives no path ends the
    // case here, before a row is set up.
    if (h.installation()->database_file(s("hqvar")).isEmpty()) {
        std::printf("postings: the case runs on the files only\n");
        return;
    }
    // The house here, in the fixture and in the writer's key must stay the same as the '580' and
    // '011' written out in the floor's inserts.
    framework::g().inst.g_org = s("580");
    framework::g().inst.g_firm = s("011");
    h.house();
    h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("11")}, {s("nnumber"), 1}});
    // Keys run from pos-001 to pos-020, one for each desk number the postings use below. The ten
    // characters of anumber are what the floor copies into jdayno.
    for (int d = 1; d <= desks; ++d)
        h.insert(s("c_number"), {{s("field"), s("pos-%1").arg(d, 3, 10, QChar(u'0'))}, {s("anumber"), s("2026123001")}});
    db::session& ss = h.session();
    // These three cursors have to be open before reset runs, since it reaches them by alias
    // through ss.at.
    ss.open(s("c_number"), s("c_number"), db::buffering::table).set_order(s("lkey"));
    ss.open(s("s_jhead"), s("s_jhead"), db::buffering::table);
    ss.open(s("s_journal"), s("s_journal"), db::buffering::table);
    engines::takeover::error_file errors(h.root(), s("errors.txt"));
    QString why;
    errors.open(&why);
    engines::takeover::posting_writer writer(ss, h.config(s("w_hqnelv")), errors, framework::house_key(s("580"), s("011")));
    const std::string file = h.installation()->database_file(s("hqvar")).toStdString();

    // Puts the file back to empty tables and zero counters, so the next run numbers its postings
    // from 1 again. The SQL goes past the cursors, so their pending changes are reverted before it
    // and they are refreshed after it.
    const auto reset = [&] {
        for (const char* t : {"s_jhead", "s_journal"})
            ss.at(s(t)).revert_all();
        h.raw_sql(s("hqvar"), s("DELETE FROM s_jhead; DELETE FROM s_journal; UPDATE c_number SET nnumber = 0, nnumber2 = 0"));
        for (const char* t : {"s_jhead", "s_journal", "c_number"})
            ss.at(s(t)).refresh();
    };
    const auto code = [&] {
        for (int i = 0; i < postings; ++i) {
            posting p;
            p.kind = posting::family::count;
            // Posting 0 goes to desk 001, posting 19 to 020 and posting 20 to 001 again, so each
            // desk gets 50 of the 1,000.
            p.desk = s("%1").arg(i % desks + 1, 3, 10, QChar(u'0'));
            p.reference = engines::takeover::posting_reference::same(p.desk);
            p.head = {{s("transact"), s("20")}, {s("amount"), xbase::decimal(1)}, {s("eamount"), xbase::decimal(1)}};
            p.lines = {fields{{s("jtype"), s("P")}, {s("amount"), xbase::decimal(1)}, {s("eamount"), xbase::decimal(1)}},
                       fields{{s("jtype"), s("P")}, {s("amount"), xbase::decimal(-1)}, {s("eamount"), xbase::decimal(-1)}}};
            writer.write(p);
        }
        // Part of the timed work, as the floor's last partial batch is, and needed before tally
        // reads the file from outside the session.
        writer.flush();
    };
    const auto raw = [&] { bench_takeover::postings_floor(file, postings, desks); };
    code();
    const auto a = bench_takeover::tally(file);
    reset();
    raw();
    const auto b = bench_takeover::tally(file);
    reset();
    // The last test catches two sides that agree on a wrong count, such as both storing nothing. A
    // full run leaves 1,000 heads and 2,000 lines.
    if (a.heads != b.heads || a.lines != b.lines || a.last_posting != b.last_posting || a.receipts != b.receipts || a.heads != postings) {
        std::printf("postings: different answers: %lld heads, %lld lines, posting %lld, receipts %lld; floor %lld, %lld, %lld, %lld\n",
                    a.heads, a.lines, a.last_posting, a.receipts, b.heads, b.lines, b.last_posting, b.receipts);
        return;
    }
    std::printf("postings: %d postings over %d desks, %lld lines\n", postings, desks, a.lines);
    bench::compare("postings", code, raw, 7, {"posting_writer", "sqlite3"}, reset);
}

// The call runs when this constant is initialised, so the case is registered without being named
// anywhere else.
const bool registered = bench::add_case("postings", run);

}  // namespace

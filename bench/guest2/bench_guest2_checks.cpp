// The checks of the guest file against the raw SQL of the same work over the same files
// (checks_floor.cpp on the raw kit, statements prepared once), both sides in turn in every
// round, each case's answer (the entries hit, the guests found, what a built tag finds)
// compared first; each line gives the medians and the median of the per-round ratios:
//   blacklist          one check of a guest key over 20,000 entries (SQL: GLOB per row)
//   blacklist hostile  the same with 2,000 entries more whose terms make a backtracking
//                      glob slow ("*A*A*...*B", 39 "?" and a B) over a key of 200 "A"
//   caller lookup      a caller's number among 20,000 guests (`bench_guest2_checks GUESTS`
//                      for another count), separators removed by the setting's expression
//                      (SQL: the same replace() per row)
//   phone tag build    the tag `phone` on that expression built in place over those guests
//                      (SQL: CREATE INDEX over the same expression, replace() and padding)
//   phone tag build, key column  the same against SQL doing the tag's own work: the key
//                      column added, computed in every row by SQLite's replace() and padding,
//                      and indexed, in one transaction with the same large cache
//   caller lookup tag  the lookup through that tag (SQL: the same read of the tag's index,
//                      named, with the number's key bound)
//   caller lookup tag, tags checked  the same against the floor that also asks, after its
//                      read, the file's data version, as the lookup does to notice a tag
//                      another program built or removed
//   merge 1000         a guest with 1,000 reservations made a contact of another, both
//                      stages (SQL: the set updates of the same rows in one transaction,
//                      the contact fields filled where blank, each reservation's record
//                      locked by a byte lock of the file from before its update to the commit;
//                      then the guest file's rows as the merge leaves them; the reservations
//                      and the merged guest compared first)
#include <algorithm>
#include <cstdio>
#include <functional>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "bench_timing.h"
#include "checks_floor.h"
#include "merge_floor.h"
#include "engines/guests/blacklist_search.h"
#include "engines/guests/caller_id.h"
#include "engines/guests/customer_merge.h"
#include "engines/guests/guest_rules.h"
#include "fixtures/house_fixture.h"
#include "guests/blacklist.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;

namespace {

QString no(int n) { return house_fixture::guest_no(n); }

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    constexpr int rounds = 9;
    const int callers = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20'000;
    house_fixture h;
    h.house();
    guests::f_blacklist::set_alert([](const QString&) { return false; });

    // --- blacklist ---------------------------------------------------------------
    h.hold_rows();
    for (int i = 0; i < 20'000; ++i)
        h.insert(QStringLiteral("s_blacklist"),
                 {{QStringLiteral("blackident"), QString::number(i)},
                  {QStringLiteral("search1"), QStringLiteral("NAME%1").arg(i)},
                  {QStringLiteral("search2"), i % 3 ? QString() : QStringLiteral("CITY%1").arg(i % 97)},
                  {QStringLiteral("blackinfo"), QStringLiteral("warning %1").arg(i)}});
    h.release_rows();
    bench::guest2::blacklist_floor blacklist(h.root() + QStringLiteral("/DATA_VAR/hqvar.db"));
    const QString key = engines::guests::blacklist_key(QStringLiteral("Name4711"), {}, QStringLiteral("Tom"),
                                              QStringLiteral("City"), {}, QStringLiteral("Main street 1"),
                                              QStringLiteral("10115"), {});
    guests::f_blacklist check;
    // the entries the check finds, against the floor's, before the rounds (headed by their
    // count: a key may hit none)
    const auto same_hits = [&](const char* name, const QString& k) {
        const std::vector<engines::guests::blacklist_hit> hits = engines::guests::blacklist_hits(h.session(), k);
        bench::answer code;
        code.row("hits", (long long)hits.size());
        for (const engines::guests::blacklist_hit& hit : hits)
            code.row(hit.ident, hit.descript, hit.warning);
        const bench::answer& found = blacklist.hits(k.toUtf8());
        bench::expect_same(name, code, bench::answer().row("hits", (long long)found.lines().size()).append(found));
    };
    same_hits("blacklist", key);
    bench::compare(
        "blacklist", [&] { check.search(h.session(), key); }, [&] { blacklist.hits(key.toUtf8()); }, rounds);

    h.hold_rows();
    for (int i = 0; i < 2'000; ++i)
        h.insert(QStringLiteral("s_blacklist"),
                 {{QStringLiteral("blackident"), QStringLiteral("P%1").arg(i)},
                  {QStringLiteral("search1"), i % 2 ? QStringLiteral("*A*A*A*A*A*A*A*A*A*A*A*A*B")
                                                    : QString(39, u'?') + u'B'},
                  {QStringLiteral("blackinfo"), QStringLiteral("hostile")}});
    h.release_rows();
    const QString hostile = QString(200, u'A');
    same_hits("blacklist hostile", hostile);
    bench::compare(
        "blacklist hostile", [&] { check.search(h.session(), hostile); }, [&] { blacklist.hits(hostile.toUtf8()); }, rounds);

    // --- caller lookup -----------------------------------------------------------
    h.hold_rows();
    for (int i = 1; i <= callers; ++i)
        h.guest(no(i), {}, {{QStringLiteral("phone"), QStringLiteral("030 %1-%2").arg(i % 1000).arg(i)}});
    h.release_rows();
    const QString expression = QStringLiteral("STRTRAN(STRTRAN(phone, ' ', ''), '-', '')");
    const QString number = QStringLiteral("030711") + QString::number(711);
    bench::guest2::caller_floor callers_raw(h.root() + QStringLiteral("/DATA_SHARED/hqshared.db"), h.org().toUtf8(), h.firm().toUtf8());
    const framework::house_key house(h.org(), h.firm());
    const auto lookup = [&] {
        bench::answer a;
        for (const engines::guests::found_guest& g : engines::guests::find_callers(h.session(), expression, QStringLiteral("phone"), number, house, false))
            a.row(g.org, g.firm, g.guest);
        return a;
    };
    bench::expect_same("caller lookup", lookup(), callers_raw.by_expression(number.toUtf8()));
    bench::compare(
        "caller lookup", [&] { lookup(); }, [&] { callers_raw.by_expression(number.toUtf8()); }, rounds);

    // --- the phone tag: its build, and the lookup through it ---------------------------
    const QString level = QStringLiteral("30");
    const QByteArray key20 = number.leftJustified(20).toUtf8();
    const auto drop_both = [&] {
        engines::guests::remove_phone_tag(h.session(), QStringLiteral("phone"), level);
        callers_raw.drop_builds();
    };
    const auto build_tag = [&] {
        if (!engines::guests::build_phone_tag(h.session(), QStringLiteral("phone"), expression, level).isEmpty())
            qFatal("the phone tag was not built");
    };
    // each build once, what its index finds compared, before the rounds
    const auto same_build = [&](const char* name, const std::function<void()>& floor_build) {
        build_tag();
        floor_build();
        bench::expect_same(name, lookup(), callers_raw.through_index(key20));
        drop_both();
    };
    same_build("phone tag build", [&] { callers_raw.build_index(); });
    bench::compare("phone tag build", build_tag, [&] { callers_raw.build_index(); }, 5, {}, drop_both);
    same_build("phone tag build, key column", [&] { callers_raw.build_key_column(); });
    bench::compare("phone tag build, key column", build_tag, [&] { callers_raw.build_key_column(); }, 5, {}, drop_both);
    build_tag();
    bench::expect_same("caller lookup tag", lookup(), callers_raw.by_tag(key20, false));
    bench::compare("caller lookup tag", [&] { lookup(); }, [&] { callers_raw.by_tag(key20, false); }, rounds);
    // The lookup also notices a tag another program built or removed since its last call:
    // after its read it asks the file's data version (which every commit to the file moves)
    // and reads the catalogue only when that moved. The floor asks the same after its read.
    bench::compare("caller lookup tag, tags checked", [&] { lookup(); }, [&] { callers_raw.by_tag(key20, true); }, rounds);
    engines::guests::remove_phone_tag(h.session(), QStringLiteral("phone"), level);

    // --- merge of a guest with 1,000 reservations ----------------------------------
    const QString a = no(callers + 1), b = no(callers + 2);
    h.guest(a, {});
    h.guest(b, {});
    h.hold_rows();
    for (int i = 0; i < 1000; ++i)
        h.reservation(QStringLiteral("M%1").arg(i), QString::number(i + 1), a);
    h.release_rows();
    bool at_a = true;  // who holds the reservations now
    const auto merge_layer = [&] {
        const QString mc = at_a ? a : b, tc = at_a ? b : a;
        engines::guests::merge_request r;
        r.guest_org = r.sel_org = h.org();
        r.guest_firm = h.firm();
        r.mc = mc;
        r.tc = tc;
        r.mode = engines::guests::merge_mode::make_contact;
        r.procinv = 2;
        r.seclevel = QStringLiteral("30");
        db::cursor& g = h.session().open(QStringLiteral("s_guest"), QStringLiteral("b_guest"));
        g.set_order(QStringLiteral("lkey"));
        g.seek(h.org() + h.firm() + mc);
        r.MC = engines::guests::take_snapshot(g);
        g.seek(h.org() + h.firm() + tc);
        r.TC = engines::guests::take_snapshot(g);
        h.session().close(QStringLiteral("b_guest"));
        engines::guests::merge_log log;
        engines::guests::customer_merge m(h.session(), log);
        m.process(r, engines::guests::merge_houses(h.session(), framework::house_key(h.org(), h.firm()), false));
        at_a = !at_a;
    };
    const QString stamp = (QStringLiteral("*M") + xbase::dtos(os::clock::today())).left(10);
    bench::guest2::merge_floor merging(h.root() + QStringLiteral("/DATA_VAR/hqvar.db"), h.root() + QStringLiteral("/DATA_SHARED/hqshared.db"),
                                       h.org().toUtf8(), h.firm().toUtf8(), stamp.toUtf8());
    const auto merge_raw = [&] {
        const QString mc = at_a ? a : b, tc = at_a ? b : a;
        if (merging.merge(mc.toUtf8(), tc.toUtf8()) != 1000)
            qFatal("floor: not 1000 reservations locked");
        at_a = !at_a;
    };
    // both sides leave the pair as the other side expects it: the reservations on one
    // guest, neither a contact of the other
    const auto reset = [&] {
        h.session().execute(QStringLiteral("UPDATE s_guest SET guestma = ' ' WHERE org = ? AND firm = ? AND guest IN (?, ?)"),
                            {xbase::value(h.org()), xbase::value(h.firm()), xbase::value(a), xbase::value(b)});
    };
    // Both sides leave the same answer: every reservation on the target, in both roles, with
    // a contact named, the merged guest a contact of the target.
    const auto merged_answer = [&] {
        const QString tc = at_a ? a : b, mc = at_a ? b : a;   // after the merge's turn
        return merging.merged(mc.toUtf8(), tc.toUtf8());
    };
    merge_layer();
    const bench::answer code_answer = merged_answer();
    reset();
    merge_raw();
    const bench::answer floor_answer = merged_answer();
    reset();
    bench::expect_same("merge 1000", code_answer, floor_answer);
    bench::compare("merge 1000", merge_layer, merge_raw, rounds, {}, reset);
    return 0;
}

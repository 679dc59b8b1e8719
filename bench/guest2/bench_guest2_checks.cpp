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
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "bench_raw.h"
#include "bench_timing.h"
#include "checks_floor.h"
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

class writable_db {
public:
    explicit writable_db(const QString& file)
    {
        if (sqlite3_open(file.toUtf8().constData(), &db_) != SQLITE_OK)
            qFatal("floor: %s", sqlite3_errmsg(db_));
        sqlite3_busy_timeout(db_, 10000);
        bench::layer_settings(db_, true);
    }
    ~writable_db()
    {
        for (sqlite3_stmt* st : st_)
            sqlite3_finalize(st);
        sqlite3_close(db_);
    }
    void exec(const char* sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK)
            qFatal("floor: %s: %s", err, sql);
    }
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK)
            qFatal("floor: %s: %s", sqlite3_errmsg(db_), sql);
        st_.push_back(st);
        return st;
    }
    sqlite3* handle() const { return db_; }
    static void bind(sqlite3_stmt* st, int i, const QString& s)
    {
        const QByteArray b = s.toLatin1();
        sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    static long long run(sqlite3_stmt* st)
    {
        long long n = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            ++n;
        sqlite3_reset(st);
        return n;
    }

private:
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> st_;
};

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
    writable_db raw(h.root() + QStringLiteral("/DATA_VAR/hqvar.db"));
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
    writable_db shared(h.root() + QStringLiteral("/DATA_SHARED/hqshared.db"));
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
    // every statement names the leading `_del` of the layer's indexes, so that each is an
    // index range as the layer's are (without it SQLite scans the table)
    sqlite3_stmt* roles[3];
    const char* role_sql[] = {
        "UPDATE s_reser SET guest_r = ?1, cdate = ?4, user = 'W_MERGE', "
        "guest_rco = CASE WHEN trim(guest_rco) = '' THEN ?5 ELSE guest_rco END "
        "WHERE _del = 0 AND org = ?2 AND firm = ?3 AND guest_r = ?5",
        "UPDATE s_reser SET guest_g = ?1, cdate = ?4, user = 'W_MERGE', "
        "guest_gco = CASE WHEN trim(guest_gco) = '' THEN ?5 ELSE guest_gco END "
        "WHERE _del = 0 AND org = ?2 AND firm = ?3 AND guest_g = ?5",
        "UPDATE s_reser SET guest_i = ?1, cdate = ?4, user = 'W_MERGE' WHERE _del = 0 AND org = ?2 AND firm = ?3 AND guest_i = ?5"};
    for (int i = 0; i < 3; ++i)
        roles[i] = raw.prepare(role_sql[i]);
    sqlite3_stmt* heads =
        raw.prepare("UPDATE s_jhead SET guest = ?1 WHERE _del = 0 AND org = ?2 AND firm = ?3 AND guest = ?5");
    sqlite3_stmt* docs = raw.prepare(
        "UPDATE s_auto SET ident2 = ?1, cdate = ?4 WHERE _del = 0 AND org = ?2 AND firm = ?3 AND ident2 = ?5");
    // the guest file as the merge leaves it: the target's stays and last stay, the merged
    // guest's contacts and statistics moved, the merged guest a contact of the target, each
    // row stamped with the merge's user
    sqlite3_stmt* target = shared.prepare(
        "UPDATE s_guest SET stays = stays + (SELECT m.stays FROM s_guest m WHERE m._del = 0 AND m.org = ?2 AND m.firm = ?3 AND m.guest = ?5), "
        "last_stay = max(last_stay, (SELECT m.last_stay FROM s_guest m WHERE m._del = 0 AND m.org = ?2 AND m.firm = ?3 AND m.guest = ?5)), "
        "user = ?6 WHERE _del = 0 AND org = ?2 AND firm = ?3 AND guest = ?1");
    sqlite3_stmt* contacts = shared.prepare(
        "UPDATE s_guest SET guestma = ?1, user = ?6, cdate = ?4 WHERE _del = 0 AND org = ?2 AND firm = ?3 AND guestma = ?5 AND guest <> ?1");
    sqlite3_stmt* stays = shared.prepare(
        "UPDATE s_guest_st SET guest = ?1, user = ?6, cdate = ?4 WHERE _del = 0 AND org = ?2 AND firm = ?3 AND guest = ?5");
    sqlite3_stmt* merged = shared.prepare(
        "UPDATE s_guest SET guestma = ?1, user = ?6 WHERE _del = 0 AND org = ?2 AND firm = ?3 AND guest = ?5");
    const QString stamp = (QStringLiteral("*M") + xbase::dtos(os::clock::today())).left(10);
    // the merge locks each reservation until it is written: the floor takes one byte lock
    // of the file per record (neighbouring records' bytes side by side, as the layer's) and
    // lets them all go with one call after the commit
    const int lock_fd = ::open((h.root() + QStringLiteral("/DATA_VAR/hqvar.db")).toUtf8().constData(), O_RDWR | O_CLOEXEC);
    if (lock_fd < 0)
        qFatal("floor: no lock descriptor");
    constexpr long long lock_base = (1LL << 62) | (1LL << 60);
    const auto byte_lock = [&](short type, long long from, long long len) {
        struct flock fl;
        std::memset(&fl, 0, sizeof fl);
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = from;
        fl.l_len = len;
        if (::fcntl(lock_fd, F_OFD_SETLK, &fl) != 0)
            qFatal("floor: record lock refused");
    };
    sqlite3_stmt* holders[] = {
        raw.prepare("SELECT _recno FROM s_reser WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guest_r = ?3"),
        raw.prepare("SELECT _recno FROM s_reser WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guest_g = ?3"),
        raw.prepare("SELECT _recno FROM s_reser WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guest_i = ?3")};
    std::vector<long long> locked;
    const auto merge_raw = [&] {
        const QString mc = at_a ? a : b, tc = at_a ? b : a;
        locked.clear();
        for (sqlite3_stmt* st : holders) {
            writable_db::bind(st, 1, h.org());
            writable_db::bind(st, 2, h.firm());
            writable_db::bind(st, 3, mc);
            while (sqlite3_step(st) == SQLITE_ROW)
                locked.push_back(sqlite3_column_int64(st, 0));
            sqlite3_reset(st);
        }
        std::sort(locked.begin(), locked.end());
        locked.erase(std::unique(locked.begin(), locked.end()), locked.end());
        for (long long rn : locked)
            byte_lock(F_WRLCK, lock_base + rn, 1);
        const auto bind_all = [&](sqlite3_stmt* st) {
            writable_db::bind(st, 1, tc);
            writable_db::bind(st, 2, h.org());
            writable_db::bind(st, 3, h.firm());
            sqlite3_bind_int64(st, 4, 1);
            writable_db::bind(st, 5, mc);
            if (sqlite3_bind_parameter_count(st) >= 6)
                writable_db::bind(st, 6, stamp);
            writable_db::run(st);
        };
        raw.exec("BEGIN IMMEDIATE");
        for (sqlite3_stmt* st : roles)
            bind_all(st);
        bind_all(heads);
        bind_all(docs);
        raw.exec("COMMIT");
        shared.exec("BEGIN IMMEDIATE");
        bind_all(target);
        bind_all(contacts);
        bind_all(stays);
        bind_all(merged);
        shared.exec("COMMIT");
        byte_lock(F_UNLCK, lock_base, 1LL << 32);
        if (locked.size() != 1000)
            qFatal("floor: %d reservations locked", int(locked.size()));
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
        bench::answer out;
        sqlite3_stmt* held = raw.prepare("SELECT count(*), sum(guest_g = ?3), sum(trim(guest_rco) <> ''), sum(trim(guest_gco) <> '') "
                                         "FROM s_reser WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guest_r = ?3");
        bench::bind_all(held, h.org(), h.firm(), tc);
        bench::each_row(held, [&](sqlite3_stmt* st) { out.row(bench::integer(st, 0), bench::integer(st, 1), bench::integer(st, 2), bench::integer(st, 3)); });
        sqlite3_stmt* contact = shared.prepare("SELECT guestma, user FROM s_guest WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guest = ?3");
        bench::bind_all(contact, h.org(), h.firm(), mc);
        bench::each_row(contact, [&](sqlite3_stmt* st) { out.row(bench::text(st, 0).trimmed() == tc.trimmed(), bench::text(st, 1)); });
        return out;
    };
    merge_layer();
    const bench::answer code_answer = merged_answer();
    reset();
    merge_raw();
    const bench::answer floor_answer = merged_answer();
    reset();
    bench::expect_same("merge 1000", code_answer, floor_answer);
    bench::compare("merge 1000", merge_layer, merge_raw, rounds, {}, reset);
    // lock_fd stays open: closing a descriptor of the file would drop SQLite's own locks
    return 0;
}

// The reorganisation on a small house: which departed reservations get their stay history
// (once, by the role table), whose stays are counted, which settled ones go with their
// children, open bills and queued letters, what a lock held by another desk keeps, and how
// closed inquiries and old key cards are cleared. A second batch changes nothing.
#include <QtTest>

#include "engines/admin/audit_trail.h"
#include "engines/admin/reorganisation.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
QString gno(int n) { return house_fixture::guest_no(n); }
xbase::datetime at(int y, int m, int d, int h, int mi = 0) { return xbase::datetime::from_parts(ymd(y, m, d), h, mi); }

// A control text with the deletion rule at position 40 and the history rule at 41.
QString rules(char deletion, char history) { return QString(39, u' ') + QChar(QLatin1Char(deletion)) + QChar(QLatin1Char(history)); }

long long count(db::session& ss, const QString& sql, const std::vector<value>& params = {})
{
    long long n = 0;
    ss.read_cells(sql, params, [&](const db::session::cells& row) {
        n = row.number(0).to_int();
        return false;
    });
    return n;
}

QString text_of(db::session& ss, const QString& sql, const std::vector<value>& params)
{
    QString t;
    ss.read_cells(sql, params, [&](const db::session::cells& row) {
        t = row.text(0);
        return false;
    });
    return t;
}

struct house {
    house_fixture h;
    house()
    {
        os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(9, 0)));
        fixtures::desk_globals();
        h.house();
        h.room(s("101"), 4);
        h.room(s("102"), 4);
        h.code(s("regcode"), s("H2"), rules('1', '2'), s("history, counted, deleted by date1"));
        h.code(s("regcode"), s("HY"), rules(' ', 'Y'), s("history only"));
        h.code(s("regcode"), s("NN"), rules('2', 'N'), s("no history, deleted by date2"));
        for (int g = 1; g <= 4; ++g)
            h.guest(gno(g), QString(), g == 4 ? fixtures::row{{s("user10"), value(s("*nohistory"))}} : fixtures::row{});
    }
    ~house() { os::clock::reset(); }

    // A reservation of `type` departing at `departure`, with `paths` paths of one night each.
    void reser(const char* ident, const char* type, const xbase::datetime& departure, int paths = 1, int r = 1, int g = 1, int i = 1,
               fixtures::row more = {})
    {
        fixtures::row f{{s("regcode"), value(s(type))},
                        {s("arrival"), value(xbase::datetime::from_parts(departure.to_date().add_days(-paths), 14))},
                        {s("departure"), value(departure)},
                        {s("guest_g"), value(g ? gno(g) : QString())},
                        {s("guest_i"), value(i ? gno(i) : QString())}};
        f.insert(f.end(), more.begin(), more.end());
        h.reservation(s(ident), s(ident), gno(r), f);
        for (int p = 1; p <= paths; ++p)
            h.path(s(ident), p, departure.to_date().add_days(-paths + p - 1), 1, 2);
    }
    long long rows_of(const char* ident) { return count(h.session(), s("SELECT COUNT(*) FROM s_guest_st WHERE ident = ?"), {s(ident)}); }
    QString st_reorg(const char* ident)
    {
        return text_of(h.session(), s("SELECT st_reorg FROM s_reser WHERE ident = ?"), {s(ident)});
    }
    long long stays(int g) { return count(h.session(), s("SELECT stays FROM s_guest WHERE guest = ?"), {gno(g)}); }
    bool stored(const char* table, const char* ident)
    {
        return count(h.session(), s("SELECT COUNT(*) FROM %1 WHERE ident = ?").arg(s(table)), {s(ident)}) > 0;
    }
};

}  // namespace

class test_reorganisation : public QObject {
    Q_OBJECT

private slots:
    void history_deletion_and_locks();
    void inquiries_cards_and_log();
    void change_log_trimmed();
    void reindex_failures();
};

void test_reorganisation::history_deletion_and_locks()
{
    house t;
    // History: three paths, three different guests: nine rows, each guest one stay more.
    t.reser("R1", "H2", at(2030, 6, 9, 10), 3, 1, 2, 3);
    t.h.booking(s("R1"), 1, s("102"));
    t.h.booking(s("R1"), 1, s("101"));
    // No customer and no invoice guest: the booker's row and a customer row of the empty number.
    t.reser("R2", "HY", at(2030, 5, 20, 10), 1, 1, 0, 0);
    // Settled and departed before date1: deleted with its children, its open bill and letters.
    t.reser("R3", "H2", at(2030, 5, 10, 10), 1, 1, 1, 1, {{s("creditopen"), value(dec("-0.05"))}});
    t.h.booking(s("R3"), 1, s("101"));
    t.h.days({.ident = s("R3"), .beds = dec("2"), .number = 2, .rt = {}}, ymd(2030, 5, 9), 1);
    t.h.journal_head(s("R3"), 1);
    t.h.journal_head(s("R3"), 2, {{s("jstate"), value(s("2"))}});
    t.h.insert(s("s_spool"), {{s("ident"), value(s("R3"))}, {s("letter"), value(s("L1"))}});
    t.h.insert(s("s_dates"), {{s("ident"), value(s("R3"))}, {s("datetype"), value(s("20"))}, {s("closed"), value(true)}});
    // Not settled: open credit, billed "O", an open credit due date or manual reminder.
    t.reser("R4", "H2", at(2030, 5, 10, 10), 1, 1, 1, 1, {{s("creditopen"), value(dec("0.06"))}});
    t.reser("R5", "H2", at(2030, 5, 10, 10));
    t.h.insert(s("s_dates"), {{s("ident"), value(s("R5"))}, {s("datetype"), value(s("20"))}});
    t.reser("R9", "H2", at(2030, 5, 10, 10), 1, 1, 1, 1, {{s("billed"), value(s("O"))}});
    t.reser("R12", "H2", at(2030, 5, 10, 10));
    t.h.insert(s("s_dates"), {{s("ident"), value(s("R12"))}, {s("datetype"), value(s("95"))}});
    // Rule "2" with an empty date2, no history rule: untouched.
    t.reser("R6", "NN", at(2030, 5, 10, 10));
    // Departing later today: not yet; a minute ago: processed.
    t.reser("R7", "H2", at(2030, 6, 10, 10));
    t.reser("R8", "H2", at(2030, 6, 10, 8, 59));
    // A guest without history: no rows, but counted.
    t.reser("R11", "H2", at(2030, 6, 1, 10), 1, 4, 4, 4);
    // Held by another desk: skipped, taken by the next batch.
    t.reser("R10", "H2", at(2030, 6, 1, 10));
    db::session other(t.h.installation());
    db::cursor& held = other.open(s("s_reser"));
    held.set_order(s("lkey"));
    QVERIFY(held.seek_fields({t.h.org(), t.h.firm(), s("R10")}, db::seek_mode::exact));
    QVERIFY(held.lock());

    engines::admin::reorg_dates d{ymd(2030, 6, 1), {}, {}, {}};
    engines::admin::reorg_result r;
    {
        engines::admin::reorganisation batch(t.h.session(), framework::g());
        r = batch.run(d);
    }
    QCOMPARE(r.locked_out, 1LL);
    QCOMPARE(t.rows_of("R1"), 9LL);
    QCOMPARE(t.st_reorg("R1"), s("1"));
    QCOMPARE(text_of(t.h.session(), s("SELECT room FROM s_guest_st WHERE ident = ? AND position = 1 AND type = '2'"), {s("R1")}).trimmed(),
             s("101"));
    QCOMPARE(text_of(t.h.session(), s("SELECT staytype FROM s_guest_st WHERE ident = ? AND type = '3'"), {s("R1")}), s("  Y"));
    QCOMPARE(t.rows_of("R2"), 2LL);
    QCOMPARE(text_of(t.h.session(), s("SELECT guest FROM s_guest_st WHERE ident = ? AND type = '2'"), {s("R2")}).trimmed(), QString());
    QCOMPARE(text_of(t.h.session(), s("SELECT staytype FROM s_guest_st WHERE ident = ? AND type = '2'"), {s("R2")}), s(" YY"));
    // R3 is gone with what belongs to it; its booked bill and its history stay.
    for (const char* child : {"s_reser", "s_reser_p", "s_reser_d", "s_reser_hq", "s_dates", "s_spool"})
        QVERIFY2(!t.stored(child, "R3"), child);
    QCOMPARE(count(t.h.session(), s("SELECT COUNT(*) FROM s_jhead WHERE ident = ?"), {s("R3")}), 1LL);
    QCOMPARE(t.rows_of("R3"), 1LL);
    QCOMPARE(r.deleted, 1LL);
    for (const char* kept : {"R4", "R5", "R9", "R12"}) {
        QVERIFY2(t.stored("s_reser", kept), kept);
        QCOMPARE(t.st_reorg(kept), s("1"));
    }
    QVERIFY(t.stored("s_reser", "R6"));
    QCOMPARE(t.st_reorg("R6").trimmed(), QString());
    QCOMPARE(t.rows_of("R6"), 0LL);
    QCOMPARE(t.rows_of("R7"), 0LL);
    QCOMPARE(t.rows_of("R8"), 1LL);
    QCOMPARE(t.rows_of("R11"), 0LL);
    QCOMPARE(t.st_reorg("R10").trimmed(), QString());
    // Guest 1 is every role of R3, R4, R5, R8, R9, R12 and the booker of R1 and R2 (R2's rule does
    // not count): 7 stays; 2 and 3 one each; the guest without history one.
    QCOMPARE(t.stays(1), 7LL);
    QCOMPARE(t.stays(2), 1LL);
    QCOMPARE(t.stays(3), 1LL);
    QCOMPARE(t.stays(4), 1LL);

    // The desk lets go: the next batch takes R10 and nothing else a second time.
    held.unlock();
    {
        engines::admin::reorganisation batch(t.h.session(), framework::g());
        r = batch.run(d);
    }
    QCOMPARE(r.locked_out, 0LL);
    QCOMPARE(r.historised, 1LL);
    QCOMPARE(r.history_rows, 1LL);
    QCOMPARE(t.rows_of("R1"), 9LL);
    QCOMPARE(t.stays(1), 8LL);
    QCOMPARE(t.stays(2), 1LL);
}

void test_reorganisation::inquiries_cards_and_log()
{
    house t;
    const auto inquiry = [&](const char* reg, const char* state, const xbase::datetime& made, const xbase::datetime& changed,
                             int guest) {
        t.h.insert(s("s_inquiry"), {{s("reg"), value(s(reg))},
                                    {s("guest"), value(gno(guest))},
                                    {s("catstat"), value(s(state))},
                                    {s("catcode"), value(s("K1"))},
                                    {s("catclass"), value(s("B"))},
                                    {s("staff"), value(s("ANNA"))},
                                    {s("inquiry"), value(ymd(2030, 5, 1))},
                                    {s("memo"), value(xbase::value::memo(s("call back")))},
                                    {s("wdate"), value(made)},
                                    {s("cdate"), value(changed)}});
    };
    inquiry("Q1", "7", at(2030, 6, 1, 12), {}, 1);                   // eight days old, never changed: folded
    inquiry("Q2", "7", at(2030, 5, 1, 12), at(2030, 6, 4, 12), 2);   // changed six days ago: stays
    inquiry("Q3", "6", at(2030, 5, 1, 12), {}, 3);                   // still open: stays
    inquiry("Q4", "9", at(2030, 5, 1, 12), {}, 9);                   // lost, guest unknown: deleted without history
    t.h.insert(s("s_card"), {{s("ident"), value(s("R1"))}, {s("counter"), value(s("1"))},
                             {s("issued"), value(at(2030, 5, 1, 12))}, {s("departure"), value(at(2030, 6, 5, 10))}});
    t.h.insert(s("s_card"), {{s("ident"), value(s("R2"))}, {s("counter"), value(s("1"))},
                             {s("departure"), value(at(2030, 5, 5, 10))}});

    std::vector<xbase::datetime> trims;
    engines::admin::reorg_hooks hooks;
    hooks.trim_log = [&](db::session&, const xbase::datetime& cutoff) {
        trims.push_back(cutoff);
        return true;
    };
    engines::admin::reorg_result r;
    {
        engines::admin::reorganisation batch(t.h.session(), framework::g(), hooks);
        r = batch.run({{}, {}, ymd(2030, 6, 1), ymd(2030, 3, 1)});
    }
    QCOMPARE(r.inquiries, 2LL);
    QCOMPARE(count(t.h.session(), s("SELECT COUNT(*) FROM s_inquiry")), 2LL);
    QCOMPARE(count(t.h.session(), s("SELECT COUNT(*) FROM s_inquiry WHERE reg = 'Q2' OR reg = 'Q3'")), 2LL);
    QCOMPARE(count(t.h.session(), s("SELECT COUNT(*) FROM s_guest_st WHERE ident = ? AND position = 0"), {s("IQQ1        ")}), 1LL);
    QCOMPARE(count(t.h.session(), s("SELECT COUNT(*) FROM s_guest_st")), 1LL);
    QCOMPARE(text_of(t.h.session(), s("SELECT catclass FROM s_guest WHERE guest = ?"), {gno(1)}).trimmed(), s("B"));
    QCOMPARE(count(t.h.session(), s("SELECT COUNT(*) FROM s_guest WHERE guest = ? AND first_inq = ?"), {gno(1), ymd(2030, 5, 1)}), 1LL);
    QVERIFY(text_of(t.h.session(), s("SELECT infoh FROM s_guest_st"), {}).startsWith(s("ANNA / 7 / \r\n\r\ncall back")));
    // The issued card still opens after the cut-off and stays; the card never issued goes.
    QCOMPARE(r.cards, 1LL);
    QCOMPARE(count(t.h.session(), s("SELECT COUNT(*) FROM s_card WHERE ident = 'R1'")), 1LL);
    // The change log is switched off: not trimmed.
    QVERIFY(trims.empty());
    framework::g().inst.g_audit = true;
    {
        engines::admin::reorganisation batch(t.h.session(), framework::g(), hooks);
        batch.run({{}, {}, {}, ymd(2030, 3, 1)});
    }
    QCOMPARE(trims.size(), size_t(1));
    QCOMPARE(trims[0], at(2030, 3, 1, 0));
}

// The installed trim is the change log's: with g_audit on, the log rows before date4 go, by
// key, with their memo rows; without the change log's object nothing is trimmed.
void test_reorganisation::change_log_trimmed()
{
    framework::set_session_rules(engines::admin::audit_trail::with_triggers(nullptr));
    {
        house t;
        framework::g().inst.g_audit = true;
        framework::g().user.g_seclevel = s("30");
        const engines::admin::reorg_hooks hooks = engines::admin::reorganisation::installed_hooks();
        QVERIFY(hooks.trim_log);
        {
            engines::admin::reorganisation batch(t.h.session(), framework::g(), hooks);
            QVERIFY(!batch.run({{}, {}, {}, ymd(2030, 3, 1)}).log_trimmed);
        }
        engines::admin::audit_trail::start(t.h.session(), true, false);
        QVERIFY(engines::admin::audit_trail::oVarnak());
        os::clock::set(QDateTime(QDate(2030, 2, 1), QTime(9, 0)));
        t.h.room(s("201"), 2);
        t.h.room(s("202"), 2);
        os::clock::set(QDateTime(QDate(2030, 3, 1), QTime(0, 0)));
        t.h.room(s("203"), 2);
        os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(9, 0)));
        t.h.room(s("204"), 2);
        const long long before = count(t.h.session(), s("SELECT COUNT(*) FROM nelv_log WHERE tupd_when < ?"), {value(at(2030, 3, 1, 0))});
        const long long kept = count(t.h.session(), s("SELECT COUNT(*) FROM nelv_log WHERE tupd_when >= ?"), {value(at(2030, 3, 1, 0))});
        QVERIFY(before >= 2 && kept >= 2);
        engines::admin::reorg_result r;
        {
            engines::admin::reorganisation batch(t.h.session(), framework::g(), hooks);
            r = batch.run({{}, {}, {}, ymd(2030, 3, 1)});
        }
        QVERIFY(r.log_trimmed);
        QCOMPARE(count(t.h.session(), s("SELECT COUNT(*) FROM nelv_log WHERE tupd_when < ?"), {value(at(2030, 3, 1, 0))}), 0LL);
        QCOMPARE(count(t.h.session(), s("SELECT COUNT(*) FROM nelv_log WHERE tupd_when >= ?"), {value(at(2030, 3, 1, 0))}), kept);
        QCOMPARE(count(t.h.session(), s("SELECT COUNT(*) FROM audit_log WHERE ctran_type = 'P' AND crec_key LIKE 'TRIM%'")), 1LL);
        engines::admin::audit_trail::stop();
    }
    framework::set_session_rules({});
}

// The reindex that cannot start (a lock, a busy database) stops the batch as a refusal; any
// other store error travels as the store's, also from the table layer's own packing reindex.
void test_reorganisation::reindex_failures()
{
    struct failure_case {
        const char* name;
        db::errc code;
        bool told;  // carried as the store's failure
    };
    const failure_case cases[] = {
        {"lock", db::errc::locked, false},
        {"busy", db::errc::busy, false},
        {"trigger", db::errc::refused, true},
        {"engine", db::errc::engine, true},
    };
    for (const failure_case& f : cases) {
        house t;
        engines::admin::reorg_hooks hooks;
        QStringList asked;
        hooks.reindex = [&](const QString& database) -> bool {
            asked << database;
            throw db::error(f.code, s("s_room"), {}, s("the store said no"));
        };
        engines::admin::reorg_result r;
        {
            engines::admin::reorganisation batch(t.h.session(), framework::g(), hooks);
            r = batch.run({{}, {}, {}, {}});
        }
        QVERIFY2(r.stopped && !r.reindexed, f.name);
        QVERIFY2(asked == QStringList{s("hqvar")}, f.name);  // hqfix is not tried after a failure
        QVERIFY2(r.failure.store_failed() == f.told, f.name);
        if (f.told) {
            QVERIFY2(r.failure.store_code() == f.code, f.name);
            QVERIFY2(r.failure.detail().contains(s("the store said no")), qPrintable(r.failure.detail()));
        }
    }
    // the packing reindex the store refuses: a row marked deleted that the store keeps
    {
        house t;
        t.h.room(s("301"), 2);
        db::cursor& room = t.h.session().open(s("s_room"), s("rg_room"));
        room.set_order(s("lkey"));
        QVERIFY(room.seek_fields({value(t.h.org()), value(t.h.firm()), value(s("301"))}));
        room.mark_deleted();
        t.h.session().save({&room});
        t.h.session().close(s("rg_room"));
        t.h.refuse(s("s_room"), s("DELETE"), s("1 = 1"));
        engines::admin::reorg_result r;
        {
            engines::admin::reorganisation batch(t.h.session(), framework::g());
            r = batch.run({{}, {}, {}, {}});
        }
        t.h.lift_refusal(s("s_room"));
        QVERIFY(r.stopped && !r.reindexed);
        QVERIFY2(r.failure.store_failed(), qPrintable(r.failure.detail()));
        QVERIFY2(r.failure.store_code() != db::errc::locked && r.failure.store_code() != db::errc::busy,
                 qPrintable(r.failure.detail()));
    }
}

QTEST_MAIN(test_reorganisation)
#include "test_reorganisation.moc"

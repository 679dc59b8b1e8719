// The invalid-data repair on a house with a sound reservation beside damaged ones: orphan
// paths (also of a head marked deleted) and orphan days are listed and removed with what
// belongs to them, booked bills and allotment placeholder days stay, split lines without a
// bill go unless they were invoiced or booked; a bill another desk holds stays.
#include <QtTest>

#include "engines/admin/invalid_repair.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

long long count(db::session& ss, const QString& sql, const std::vector<value>& params = {})
{
    long long n = 0;
    ss.read_cells(sql, params, [&](const db::session::cells& row) {
        n = row.number(0).to_int();
        return false;
    });
    return n;
}

long long rows(house_fixture& h, const char* table, const char* ident)
{
    return count(h.session(), s("SELECT COUNT(*) FROM %1 WHERE ident = ?").arg(s(table)), {s(ident)});
}

struct damaged {
    house_fixture h;
    damaged()
    {
        os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(9, 0)));
        fixtures::desk_globals();
        h.house();
        h.room(s("101"), 4);
        // Sound: head, path, days, booking, bill.
        h.reservation(s("R1"), s("1"), house_fixture::guest_no(1));
        h.path(s("R1"), 1, ymd(2030, 6, 1), 2, 2);
        h.days({.ident = s("R1"), .beds = dec("2"), .number = 2, .rt = {}}, ymd(2030, 6, 1), 2);
        h.booking(s("R1"), 1, s("101"));
        h.journal_head(s("R1"), 1);
        // Orphan path with its days, booking, letters, an open and a booked bill.
        h.path(s("R2"), 1, ymd(2030, 6, 3), 1, 2, {{s("split"), value(true)}});
        h.days({.ident = s("R2"), .beds = dec("2"), .number = 2, .rt = {}}, ymd(2030, 6, 3), 1);
        h.booking(s("R2"), 1, s("101"), {{s("beds"), dec("2")}});
        h.insert(s("s_spool"), {{s("ident"), value(s("R2"))}, {s("letter"), value(s("L1"))}});
        h.journal_head(s("R2"), 1);
        h.journal_head(s("R2"), 2, {{s("jstate"), value(s("2"))}});
        // A head marked deleted: its path is an orphan (not split, no days).
        h.reservation(s("R3"), s("3"), house_fixture::guest_no(1));
        h.path(s("R3"), 1, ymd(2030, 6, 5), 1, 1);
        h.session().execute(s("DELETE FROM s_reser WHERE ident = 'R3'"));
        // Days alone: an orphan day and an allotment's placeholder days.
        h.days({.ident = s("R4"), .beds = dec("1"), .number = 1, .rt = {}}, ymd(2030, 6, 7), 1);
        h.days({.ident = s("Q1"), .beds = dec("1"), .number = 1, .rt = {}}, ymd(2030, 6, 7), 2);
        // Split lines: without a bill (open: goes; invoiced or booked: stays), with a bill (stays).
        const auto split = [&](const char* ident, int jnumber, fixtures::row more) {
            more.push_back({s("jtype"), value(s("S"))});
            h.journal_line(s(ident), jnumber, s("A1"), ymd(2030, 6, 1), 1, dec("10"), s("1"), dec("10"), more);
        };
        split("R1", 7, {});
        split("R1", 8, {{s("jinvno"), value(dec("12"))}});
        split("R1", 9, {{s("jstate"), value(s("2"))}});
        split("R1", 1, {});
    }
    ~damaged() { os::clock::reset(); }
};

}  // namespace

class test_invalid_repair : public QObject {
    Q_OBJECT

private slots:
    void sound_house_has_nothing();
    void orphan_paths_and_days();
    void split_lines();
};

void test_invalid_repair::sound_house_has_nothing()
{
    house_fixture h;
    h.house();
    h.reservation(s("R1"), s("1"), house_fixture::guest_no(1));
    h.path(s("R1"), 1, ymd(2030, 6, 1), 2, 2);
    h.days({.ident = s("Q1"), .beds = dec("1"), .number = 1, .rt = {}}, ymd(2030, 6, 7), 2);
    engines::admin::invalid_repair repair(h.session());
    QVERIFY(repair.list_paths().isEmpty());
    QVERIFY(repair.list_days().isEmpty());
    QVERIFY(repair.orphan_splits().empty());
    QCOMPARE(repair.delete_paths(), 0LL);
    QCOMPARE(repair.delete_days(), 0LL);
    QCOMPARE(repair.delete_splits(), 0LL);
    QCOMPARE(rows(h, "s_reser_p", "R1"), 1LL);
}

void test_invalid_repair::orphan_paths_and_days()
{
    damaged t;
    engines::admin::invalid_repair repair(t.h.session());
    const QString paths = repair.list_paths();
    // R2 with its day row's lines and its split lines, R3 without either.
    QCOMPARE(paths.count(s("*\r\n*\r\n*\r\n")), 2);
    QCOMPARE(paths.count(s(" Reg.No.: ")), 1);
    QCOMPARE(paths.count(s(" Split 1 (male/female): ")), 1);
    QVERIFY(paths.contains(s("  101      Type: ")) || paths.contains(s("  101")));
    QVERIFY(paths.contains(s("    Beds:   2\r\n")));
    QVERIFY(!paths.contains(s("Q1")));
    const QString days = repair.list_days();
    // R2's day and R4's; the allotment's days are no orphans.
    QCOMPARE(days.count(s("*\r\n*\r\n*\r\n")), 2);
    QCOMPARE(days.count(s(" Split 6 (male/female): ")), 2);

    QCOMPARE(repair.delete_paths(), 2LL);
    for (const char* table : {"s_reser_p", "s_reser_d", "s_reser_hq", "s_spool"})
        QVERIFY2(rows(t.h, table, "R2") == 0, table);
    QCOMPARE(rows(t.h, "s_jhead", "R2"), 1LL);  // the booked bill
    QCOMPARE(rows(t.h, "s_reser_p", "R3"), 0LL);
    QCOMPARE(rows(t.h, "s_reser_p", "R1"), 1LL);
    QCOMPARE(rows(t.h, "s_reser_hq", "R1"), 1LL);
    QCOMPARE(rows(t.h, "s_jhead", "R1"), 1LL);

    QCOMPARE(repair.delete_days(), 1LL);
    QCOMPARE(rows(t.h, "s_reser_d", "R4"), 0LL);
    QCOMPARE(rows(t.h, "s_reser_d", "Q1"), 2LL);
    QCOMPARE(rows(t.h, "s_reser_d", "R1"), 2LL);
    QVERIFY(repair.list_paths().isEmpty());
    QVERIFY(repair.list_days().isEmpty());
}

void test_invalid_repair::split_lines()
{
    damaged t;
    engines::admin::invalid_repair repair(t.h.session());
    QCOMPARE(repair.orphan_splits().size(), size_t(1));
    db::cursor& shown = repair.split_rows(s("w_split"));
    QCOMPARE(shown.reccount(), 1LL);
    // Another desk holds the line: it stays, and a later run takes it.
    db::session other(t.h.installation());
    db::cursor& held = other.open(s("s_journal"));
    QVERIFY(held.go_record(repair.orphan_splits().front().recno));
    QVERIFY(held.lock());
    t.h.session().set_lock_timeout(200);
    QCOMPARE(repair.delete_splits(), 0LL);
    held.unlock();
    QCOMPARE(repair.delete_splits(), 1LL);
    QVERIFY(repair.orphan_splits().empty());
    QCOMPARE(count(t.h.session(), s("SELECT COUNT(*) FROM s_journal WHERE jtype = 'S'")), 3LL);
}

QTEST_MAIN(test_invalid_repair)
#include "test_invalid_repair.moc"

// The data fixes, each as a table of rows before and after.
#include <QtTest>

#include "engines/admin/version_fixes.h"
#include "engines/guests/card_number.h"
#include "fixtures/house_fixture.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/session.h"

using engines::admin::version_fixes;
using fixtures::house_fixture;
using fixtures::row;
using xbase::value;

namespace {

// The slots work on house_fixture houses of their own: they insert the few rows one data fix looks
// at, call the fix on the house's session and read single fields back as text. No house outlives
// its slot or loop pass, so the order of the tests does not matter. Beside a row the fix must
// change there is often a near miss that it must leave alone. Fixes are called directly or by name
// through version_fixes::run, and where a rerun matters it is made on the same house.
QString s(const char* t) { return QString::fromLatin1(t); }
value t(const char* x) { return value(s(x)); }

// Gives the first column of the first row as text. A result without rows reads as "none", so a
// missing record cannot pass for a blank field, which trimming turns into an empty string. The
// cursor is closed before returning because every call uses the same alias.
QString one(db::session& ss, const QString& sql, const std::vector<value>& p = {})
{
    db::cursor& c = ss.query(s("one"), sql, p);
    const value v = c.eof() ? value() : c.get(0);
    const QString r = c.eof() ? s("none") : (v.is_text() ? v.text().trimmed() : v.number().to_qstring());
    ss.close(s("one"));
    return r;
}

// Data brought over from an older release: s_jhead without its unique key, so heads can
// share one.
void lose_unique_heads(db::session& ss)
{
    // The index is dropped by raw SQL, qualified with the schema of hqvar. While it stands, a
    // second head with the same key is refused and the shared keys could not be set up. IF EXISTS
    // lets the call pass when there is no such index.
    db::session::impl& d = db::detail::access::of(ss);
    d.st->exec("DROP INDEX IF EXISTS " + d.database(ss.inst(), s("hqvar")).schema + ".\"s_jhead__pkey__u\"", s("s_jhead"));
}

}  // namespace

class test_version_fixes : public QObject {
    Q_OBJECT
private slots:
    void updatef2100_and_updatef2120()
    {
        house_fixture h;
        db::session& ss = h.session();
        // The two rooms carry different rstype values: R gets probtype 99, G stays blank.
        h.insert(s("s_rstatus"), {{s("rstype"), t("R")}, {s("room"), t("101")}});
        h.insert(s("s_rstatus"), {{s("rstype"), t("G")}, {s("room"), t("102")}});
        version_fixes::updatef2100(ss);
        QCOMPARE(one(ss, s("SELECT probtype FROM s_rstatus WHERE room = ?"), {t("101")}), s("99"));
        QCOMPARE(one(ss, s("SELECT probtype FROM s_rstatus WHERE room = ?"), {t("102")}), s(""));
        // The fix raises widths that are too small and does not cut larger ones: 950 for a_dayview
        // stays, 700 for a_calendar becomes 792. The height of 500 must come through untouched.
        ss.execute(s("UPDATE c_label SET widthform = 950 WHERE section = ? AND form = ?"), {t("FC"), t("a_dayview")});
        ss.execute(s("UPDATE c_label SET widthform = 700, height = 500 WHERE section = ? AND form = ?"), {t("FC"), t("a_calendar")});
        version_fixes::updatef2120(ss);
        QCOMPARE(one(ss, s("SELECT widthform FROM c_label WHERE section = ? AND form = ?"), {t("FC"), t("a_dayview")}), s("950"));
        QCOMPARE(one(ss, s("SELECT widthform FROM c_label WHERE section = ? AND form = ?"), {t("FC"), t("a_calendar")}), s("792"));
        QCOMPARE(one(ss, s("SELECT height FROM c_label WHERE section = ? AND form = ?"), {t("FC"), t("a_calendar")}), s("500"));
    }

    void updatef2110_fills_identities_and_consolidates_only_at_2_10_0()
    {
        struct step {
            const char* org;
            const char* version;
            const char* guests_left;  // guests of another house after the fix
        };
        // The house is K&Y/000 in every pass; only the org and version handed to the fix vary. The
        // guest of firm 001 leaves that firm only when K&Y and 2.10.0 come together, so the first
        // two passes each miss one of the two conditions.
        for (const step& c : {step{"K&Y", "2.10.1", "1"}, step{"ABC", "2.10.0", "1"}, step{"K&Y", "2.10.0", "0"}}) {
            house_fixture h(s("K&Y"), s("000"));
            db::session& ss = h.session();
            h.insert(s("s_guest_st"), {{s("guest"), t("0000123456")}, {s("wdate"), value(xbase::datetime::from_qdatetime(QDateTime(QDate(2019, 5, 6), QTime(7, 8, 9))))}});
            h.insert(s("s_guest"), {{s("org"), t("K&Y")}, {s("firm"), t("001")}, {s("guest"), t("G2")}});
            version_fixes::updatef2110(ss, {s(c.org), s("000"), s(c.version)});
            // The identity is the last digit of the year, then month, day, hour, minute and second
            // in two digits each, then the last six digits of the guest number: 2019-05-06
            // 07:08:09 with 0000123456 gives 9 05 06 07 08 09 123456. It is filled in every pass,
            // whatever the org and version.
            QCOMPARE(one(ss, s("SELECT ident FROM s_guest_st WHERE guest = ?"), {t("0000123456")}), s("90506070809123456"));
            QVERIFY2(one(ss, s("SELECT COUNT(*) FROM s_guest WHERE firm = ?"), {t("001")}) == s(c.guests_left), c.version);
        }
    }

    void updatef280_and_updatef260()
    {
        house_fixture h;
        db::session& ss = h.session();
        // Only A gets a price path, in the same folder as its in_path. B shows that the script
        // name is matched with its case, and C, with the same path as A, is passed over because of
        // its org.
        h.insert(s("s_internet"), {{s("id"), t("A")}, {s("in_path"), t("/x/get-reser.php3")}});
        h.insert(s("s_internet"), {{s("id"), t("B")}, {s("in_path"), t("/x/GET-RESER.PHP3")}});
        h.insert(s("s_internet"), {{s("org"), t("QM ")}, {s("id"), t("C")}, {s("in_path"), t("/x/get-reser.php3")}});
        h.insert(s("s_firm"), {{s("firm"), t("009")}, {s("termd"), t("  thirty days")}});
        version_fixes::updatef280(ss);
        QCOMPARE(one(ss, s("SELECT in_path_pr FROM s_internet WHERE id = ?"), {t("A")}), s("/x/set-price.php3"));
        QCOMPARE(one(ss, s("SELECT in_path_pr FROM s_internet WHERE id = ?"), {t("B")}), s(""));
        QCOMPARE(one(ss, s("SELECT in_path_pr FROM s_internet WHERE id = ?"), {t("C")}), s(""));
        QCOMPARE(one(ss, s("SELECT termd FROM s_firm WHERE firm = ?"), {t("009")}), s("thirty days"));
        framework::general_settings::write(ss, s("toolsize"), s("3"));
        version_fixes::updatef260(ss);
        QCOMPARE(framework::general_settings::text(ss, s("toolsize")).trimmed(), s("1"));
    }

    void updatef260_starts_the_change_logs_numbering()
    {
        // no row, a row at 0, a row already numbering
        for (const char* before : {"", "0", "5"}) {
            house_fixture h;
            db::session& ss = h.session();
            // The table is emptied first so that each pass starts from exactly the state it names.
            ss.execute(s("DELETE FROM nelv_log_k"));
            // This tests for the empty string, not for zero: "0" still inserts a row, holding 0.
            if (*before)
                ss.execute(s("INSERT INTO nelv_log_k (inextkey) VALUES (?)"), {value::integer(QByteArray(before).toInt())});
            version_fixes::updatef260(ss);
            QCOMPARE(one(ss, s("SELECT COUNT(*) FROM nelv_log_k")), s("1"));
            // A missing row and a row at 0 both end at 1, while 5 is kept, since starting again at
            // 1 would hand out numbers already used.
            QVERIFY2(one(ss, s("SELECT inextkey FROM nelv_log_k")) == s(*before == '5' ? "5" : "1"), before);
        }
    }

    void updatef290_seals_clear_card_numbers_once()
    {
        house_fixture h;
        db::session& ss = h.session();
        QString problem;
        // The phrase belongs to the house's root folder. The test needs the same one as the fix,
        // both to prepare a sealed number and to open the result.
        const QString phrase = engines::guests::card_phrase(h.root(), problem);
        QVERIFY2(!phrase.isEmpty(), qPrintable(problem));
        // G2 is sealed beforehand with that phrase, so the fix meets a clear, a sealed and an
        // empty number in one run.
        const QString sealed_before = engines::guests::seal_card_number(s("5500000000000004"), phrase);
        h.insert(s("s_guest"), {{s("guest"), t("G1")}, {s("ccnumber"), t("4111111111111111")}});
        h.insert(s("s_guest"), {{s("guest"), t("G2")}, {s("ccnumber"), value(sealed_before)}});
        h.insert(s("s_guest"), {{s("guest"), t("G3")}});
        version_fixes::run(s("updatef290"), ss, {});
        const QString g1 = one(ss, s("SELECT ccnumber FROM s_guest WHERE guest = ?"), {t("G1")});
        // Two checks are needed: the stored text no longer shows the number, and it still opens to
        // the full number. A failed opening yields "?" and so fails the comparison.
        QVERIFY(!g1.contains(s("4111")));
        QCOMPARE(engines::guests::open_card_number(g1, phrase).value_or(s("?")), s("4111111111111111"));
        QCOMPARE(one(ss, s("SELECT ccnumber FROM s_guest WHERE guest = ?"), {t("G2")}), sealed_before);
        QCOMPARE(one(ss, s("SELECT ccnumber FROM s_guest WHERE guest = ?"), {t("G3")}), s(""));
        // a second run finds every number sealed and leaves it
        version_fixes::run(s("updatef290"), ss, {});
        // Comparing the stored text itself, not the opened number, shows that G1 was not sealed a
        // second time or sealed afresh.
        QCOMPARE(one(ss, s("SELECT ccnumber FROM s_guest WHERE guest = ?"), {t("G1")}), g1);
        QCOMPARE(one(ss, s("SELECT ccnumber FROM s_guest WHERE guest = ?"), {t("G2")}), sealed_before);
    }

    void updatef260b_renumbers_shared_bill_keys_and_makes_them_unique()
    {
        house_fixture h;
        db::session& ss = h.session();
        // This must come before the inserts below, which repeat keys on purpose.
        lose_unique_heads(ss);
        struct head {
            const char* ident;
            int jnumber;
            long long journalpno;
        };
        // R1/1 three times, R2/2 twice, R3/1 once
        for (const head& b : {head{"R1", 1, 10}, head{"R1", 1, 11}, head{"R2", 2, 20}, head{"R1", 1, 12}, head{"R2", 2, 21},
                              head{"R3", 1, 30}}) {
            // The posting number differs for each head, so it still identifies a head and its line
            // once jnumber has changed.
            const row key{{s("ident"), t(b.ident)}, {s("jnumber"), value::integer(b.jnumber)}, {s("journal"), t("01")},
                          {s("journalpno"), value::integer(b.journalpno)}};
            h.insert(s("s_jhead"), key);
            row line = key;
            line.push_back({s("article"), t("A")});
            h.insert(s("s_journal"), line);
        }
        // a line of R1/1 under another posting number belongs to no head and stays
        h.insert(s("s_journal"), {{s("ident"), t("R1")}, {s("jnumber"), value::integer(1)}, {s("journal"), t("01")},
                                  {s("journalpno"), value::integer(99)}});
        version_fixes::run(s("updatef260b"), ss, {});
        const auto number_of = [&](const char* table, long long journalpno) {
            // The table name is put in by arg because a bound parameter can only stand for a
            // value.
            return one(ss, s("SELECT jnumber FROM %1 WHERE journalpno = ?").arg(s(table)), {value::integer(journalpno)});
        };
        struct after {
            long long journalpno;
            const char* jnumber;
        };
        // Every head of a shared key gets a new number, the first one included, counting down from
        // 9999. The order is by key and then posting number, not by insertion: R1's 12 was
        // inserted after R2's 20 but takes 9997, before 20 takes 9996. R3 shares its key with no
        // other head and keeps 1.
        for (const after& a : {after{10, "9999"}, after{11, "9998"}, after{12, "9997"}, after{20, "9996"}, after{21, "9995"}, after{30, "1"}}) {
            QCOMPARE(number_of("s_jhead", a.journalpno), s(a.jnumber));
            QCOMPARE(number_of("s_journal", a.journalpno), s(a.jnumber));
        }
        QCOMPARE(number_of("s_journal", 99), s("1"));
        // the key is unique now
        QVERIFY_THROWS_EXCEPTION(db::error, h.insert(s("s_jhead"), {{s("ident"), t("R3")}, {s("jnumber"), value::integer(1)}}));
        // without shared keys nothing moves, the tag is made again
        version_fixes::run(s("updatef260b"), ss, {});
        // Both a head that was never touched and one renumbered by the first run keep their
        // numbers.
        QCOMPARE(number_of("s_jhead", 30), s("1"));
        QCOMPARE(number_of("s_jhead", 10), s("9999"));
    }
};

QTEST_GUILESS_MAIN(test_version_fixes)
#include "test_version_fixes.moc"

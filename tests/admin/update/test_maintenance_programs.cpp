// The maintenance programs run by name: orgfirm, newlang, genpkey and renum.
#include <QtTest>

#include "engines/admin/maintenance_programs.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"

using engines::admin::maintenance_programs;
using fixtures::house_fixture;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

// Returns the first column of the first row as an integer. There is no test for an empty result,
// so the query must yield a row: COUNT(*) does in any case, a plain SELECT only if something
// matches. The number is taken out before the cursor named "n" is closed, and the next call uses
// that name again.
long long count(db::session& ss, const QString& sql, const std::vector<value>& p = {})
{
    db::cursor& c = ss.query(s("n"), sql, p);
    const long long n = c.get(0).number().to_int();
    ss.close(s("n"));
    return n;
}

}  // namespace

class test_maintenance_programs : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test function. The level is global state and the first test
    // lowers it to 29, so without the reset the outcome would depend on the order of the tests.
    void init() { framework::g().user.g_seclevel = s("30"); }

    void level_30_and_arguments()
    {
        house_fixture h;
        framework::g().user.g_seclevel = s("29");
        QCOMPARE(maintenance_programs::newlang(h.session(), value(s("D "))), QStringList{maintenance_programs::refusal()});
        framework::g().user.g_seclevel = s("30");
        // Level 30 itself is enough to pass the check, so this answer comes from the argument: a
        // number is not accepted as a language.
        QCOMPARE(maintenance_programs::newlang(h.session(), value::integer(5)), QStringList{s("No language parameter")});
        // One empty parameter is enough for this answer, even though the other one is filled.
        QCOMPARE(maintenance_programs::orgfirm(h.session(), value(s("")), value(s("002002"))), QStringList{s("No Parameters found!")});
    }

    void orgfirm_moves_a_house_and_the_houses_that_use_its_guest_file()
    {
        house_fixture h;
        h.house();
        // House 002 points to 001/001 through orgc and firmc. The move has to carry this reference
        // along as well.
        h.house_of(s("001"), s("002"), {{s("orgc"), value(s("001"))}, {s("firmc"), value(s("001"))}});
        h.reservation(s("R1"), s("1"), s("G1"));
        framework::g().inst.g_org = s("001");
        framework::g().inst.g_firm = s("001");
        // Each argument packs two three-character codes: "009005" is org 009 and firm 005.
        const QStringList out = maintenance_programs::orgfirm(h.session(), value(s("001001")), value(s("009005")));
        QCOMPARE(out, (QStringList{s("Original: 001001"), s("New: 009005"), s("Done")}));
        db::session& ss = h.session();
        QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_reser WHERE org = ? AND firm = ?"), {value(s("009")), value(s("005"))}), 1LL);
        // The second house keeps its own firm 002; just its reference now names 009/005.
        QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_firm WHERE firm = ? AND orgc = ? AND firmc = ?"), {value(s("002")), value(s("009")), value(s("005"))}), 1LL);
        // The globals were set to the moved house above, so they must follow it to the new codes.
        QCOMPARE(framework::g().inst.g_firm, s("005"));
        QCOMPARE(framework::g().inst.g_org, s("009"));
    }

    void newlang_copies_the_english_texts_once()
    {
        house_fixture h;
        db::session& ss = h.session();
        const long long english = count(ss, s("SELECT COUNT(*) FROM c_label WHERE language = ?"), {value(s("E "))});
        // Guards the comparison below: with no English rows, 0 copied rows would equal 0 and prove
        // nothing.
        QVERIFY(english > 0);
        QCOMPARE(maintenance_programs::newlang(ss, value(s("X "))), QStringList{s("OK")});
        QCOMPARE(count(ss, s("SELECT COUNT(*) FROM c_label WHERE language = ?"), {value(s("X "))}), english);
        // a second run finds the rows there and adds none
        maintenance_programs::newlang(ss, value(s("X ")));
        QCOMPARE(count(ss, s("SELECT COUNT(*) FROM c_label WHERE language = ?"), {value(s("X "))}), english);
    }

    void genpkey_numbers_a_plain_key_and_refuses_the_stores()
    {
        house_fixture h;
        db::session& ss = h.session();
        db::table_def layout(s("w_keys"), s("hqvar"));
        layout.add_field(db::field_def{s("pkey"), xbase::kind::integer, 0, 0, false});
        layout.add_field(db::field_def::text(s("name"), 5));
        db::cursor& w = ss.create_work(s("w_keys"), layout);
        // The answer is the next free number, so an empty table gives 1 and the three rows below
        // give 4.
        QCOMPARE(maintenance_programs::genpkey(ss, s("w_keys")), QStringList{s("1")});
        // No pkey is set here, so the 3 read from the last row further down comes from the
        // numbering.
        for (int i = 0; i < 3; ++i) {
            w.append();
            w.replace(s("name"), value(QString::number(i)));
        }
        w.save();
        QCOMPARE(maintenance_programs::genpkey(ss, s("w_keys")), QStringList{s("4")});
        w.go_bottom();
        QCOMPARE(w.number(s("pkey")).to_int(), 3LL);
        QVERIFY(maintenance_programs::genpkey(ss, s("s_reser_bo")).front().contains(s("not renumbered")));
    }

    void renum_moves_the_bills_of_one_reservation_by_20_and_21()
    {
        house_fixture h;
        h.reservation(s("R1"), s("1"), s("G1"));
        // two heads of one reservation whose lines were posted under another number
        h.journal_head(s("R1"), 1, {{s("journalpno"), value::integer(10)}});
        h.journal_head(s("R1"), 2, {{s("journalpno"), value::integer(11)}});
        h.journal_line(s("R1"), 1, s("A"), fixtures::ymd(2030, 6, 1), 1, fixtures::dec("10"), s("1"), fixtures::dec("0"), {{s("journalpno"), value::integer(99)}});
        h.journal_line(s("R1"), 2, s("A"), fixtures::ymd(2030, 6, 1), 1, fixtures::dec("10"), s("1"), fixtures::dec("0"), {{s("journalpno"), value::integer(98)}});
        maintenance_programs::renum(h.session(), h.firm());
        db::session& ss = h.session();
        // The heads are looked up by journalpno because jnumber is the value that changes. The
        // shift grows with each bill: 1 + 20 = 21, and 2 + 21 = 23.
        QCOMPARE(count(ss, s("SELECT jnumber FROM s_jhead WHERE journalpno = 10")), 21LL);
        QCOMPARE(count(ss, s("SELECT jnumber FROM s_jhead WHERE journalpno = 11")), 23LL);
        QCOMPARE(count(ss, s("SELECT jnumber FROM s_reser WHERE ident = ?"), {value(s("R1"))}), 30LL);
    }
};

QTEST_GUILESS_MAIN(test_maintenance_programs)
#include "test_maintenance_programs.moc"

// The cash-program takeover's steps on a house: the run of a whole month-end export, the
// counters and numbers of its postings, the house preparation, the balances, the suppliers,
// and what a missing file, an unset drive or a table held elsewhere leave (nothing changed).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QtTest>

#include "cash_house.h"
#include "engines/common/custom_package.h"
#include "engines/common/param_package.h"
#include "engines/takeover/cash_takeover.h"
#include "engines/takeover/error_file.h"
#include "fixtures/house_fixture.h"
#include "fixtures/stored_rows.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

using fixtures::house_fixture;
using fixtures::stored;
using namespace engines::takeover::cash;
using xbase::value;

namespace {

using namespace cash_fixture;

// Another workstation: opens `table` until `stop` appears.
int workstation(const QString& root, const QString& table, const QString& stop)
{
    // The helper process builds its own installation over the test's root, so it meets the test's
    // session only through the files on disk, as a second workstation would.
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session ss(inst);
    // If the table is held elsewhere, the exception leaves this function before "ready" is
    // printed, and main turns it into exit code 3.
    ss.open(table);
    // Qt::endl also flushes; without that the line could stay in the buffer while the test waits
    // for it.
    QTextStream(stdout) << "ready" << Qt::endl;
    // The loop ends after 6000 turns of at least 10 ms, about a minute, so a helper whose test has
    // died does not hold the table for good.
    for (int i = 0; i < 6000 && !QFile::exists(stop); ++i)
        QThread::msleep(10);
    return 0;
}

}  // namespace

// Each slot sets up its own cash_house, so no rows pass from one test to the next. A run goes
// through find_house and check_ready first, then either through run_steps or through start,
// deljournal and the single steps under test. Results are read back with c.rows, which joins
// columns with a colon and rows with a blank.
class test_cash_takeover : public QObject {
    Q_OBJECT
private slots:
    void a_whole_month_end_run()
    {
        cash_house c;
        // The bill counter starts at 3 so that its reset by the preparation shows: the prepayment
        // gets bill 1, not 4.
        c.h.reservation(house_fixture::ident(s("R42")), s("        42"), house_fixture::guest_no(5), {{s("guest_i"), house_fixture::guest_no(5)}, {s("jnumber"), 3}});
        c.h.guest(house_fixture::guest_no(5), s("01"), {{s("name1"), s("Anna Berg")}, {s("street"), s("Ufer 2")}});
        // Amounts are in cents: 300.00 on desk 01, 200.00 on desk 02 and nothing on desk 15, which
        // still gets its posting.
        c.file("exgeld.txt", "01000030000 \r\n02000020000 \r\n15000000000 \r\n");
        c.file("exart.txt", "0170100005\r\n0170200003\r\n0270100001\r\n");
        // Reservation 42 exists and 77 does not, which covers the prepayment with a guest and the
        // one without.
        c.file("exvzlg.txt", deposit(42, 15000) + deposit(77, 500));
        c.file("exford.txt", "");
        c.file("extrans.txt", text_amount("Bank 1", 10000, '-'));
        // Two lines for the bank: 900.00 on 1100 and -0.50 on 1101, together 899.50.
        c.file("exsaldo.txt", "1100    0000000090000 \r\n1101    0000000000050-\r\n");
        cash_takeover run(c.h.session(), c.h.config(s("w_hqnelv")), variant::two, {c.program.path()});
        // find_house comes before the check, which needs the house to know the drive and the
        // folder of the files.
        QVERIFY(run.find_house(framework::house_key(s("580"), s("011"))));
        const inputs in = plain();
        QVERIFY(run.check_ready(in));
        // Runs all steps in order, preparation included. The tests below call the steps singly
        // instead, and then call start and deljournal themselves.
        run.run_steps(in, c.errors);
        // The lines of the error file are the failure message, since fileerror alone does not tell
        // which step stopped.
        QVERIFY2(!run.fileerror, qPrintable(c.error_lines()));

        // money counts on 001, 002, 015; goods counts in two desk runs; the prepayments; the
        // transfer; cash and bank carried forward: posting numbers from 1 in journal 11
        QCOMPARE(c.rows("SELECT journal, journalno, journalpno, jposno, transact, atransact, jinvno, amount FROM s_jhead ORDER BY journalpno"),
                 s("11:1:1:001:20::1:300 11:1:2:002:20::1:200 11:1:3:015:20::1:0 11:1:4:001:21::2:0 11:1:5:002:21::2:0 "
                   "11:1:6:015:35:20:2:0 11:1:7:015:35:20:3:0 11:1:8:015:35:25:4:0 11:1:9:015:35:80:5:0 11:1:10:015:35:80:6:0"));
        // The identity is desk 001, journal 11 and posting 1 right-aligned to twelve. The posting
        // day is yesterday, 20260309, with shift 01, and the user is *CONV, not the one signed on.
        QCOMPARE(c.rows("SELECT ident, user, jdayno FROM s_jhead WHERE journalpno = 1"),
                 s("00111") + QString(11, u' ') + s("1:*CONV:") + ymd(now.date().addDays(-1)) + s("01"));
        // 30000 cents are stored as 300, in the currency unit rather than in cents.
        QCOMPARE(c.rows("SELECT jtype, article, artd1, jquantity, amount, pricea, user FROM s_journal WHERE journalpno = 1"),
                 s("C:*CONV:Datenübernahme alte Kasse:1:300:300:*CONV"));
        // Desk 001 has both its articles in one posting; desk 002 has its single article in the
        // next.
        QCOMPARE(c.rows("SELECT article, jquantity FROM s_journal WHERE journalpno IN (4, 5) ORDER BY journalpno, article"),
                 s("701:5 702:3 701:1"));
        // the prepayment of a reservation: its next bill, its guest's address, its amount set
        QCOMPARE(c.rows("SELECT ident, jnumber, reg, guest, jptype2, jmatch, jpamount1, jpamount2, jtax1, jaddress2 FROM s_jhead WHERE journalpno = 6"),
                 house_fixture::ident(s("R42")).trimmed() + s(":1:        42:         5:VORAUS:VZLG:-150:150:99.99:Anna Berg\r\nUfer 2"));
        // The two lines mirror each other: accounts swapped, signs opposite, sum 0. The bank line
        // carries the minus, which is why prepayments lower a_bank.
        QCOMPARE(c.rows("SELECT artd1, account_j, account_c, amount, eamount, jbuilder FROM s_journal WHERE journalpno = 6 ORDER BY amount"),
                 s("Bank:1100:1400:-150:-150:1 Vorauszahlung:1400:1100:150:150:1"));
        // (the preparation set its bill counter back to 0 first)
        QCOMPARE(c.rows("SELECT jnumber, pinad, pinadc FROM s_reser"), s("1:-150:EURO"));
        // A prepayment without a reservation is not an error: it leaves this Info line and is
        // posted all the same, as posting 7.
        QVERIFY(c.error_lines().contains(s("Info: Reservierung für VZLG/Ford. nicht gefunden:         77 V\r\n")));
        // the transfer is an open one under its own receipt number
        QCOMPARE(c.rows("SELECT jaddress2, jmatch, jpamount1, jblockno, openstatus FROM s_jhead WHERE journalpno = 8"), s("Abgang:Abgang Tr:-100:4:O"));
        // The minus in the file means money leaving the cash desk: -100 on 1000 against 1800, with
        // the file's text kept in jbtext.
        QCOMPARE(c.rows("SELECT artd1, account_j, account_c, amount, jbtext FROM s_journal WHERE journalpno = 8 ORDER BY amount"),
                 s("Kasse:1000:1800:-100:Bank 1 Transfer Kasse/Bank:1800:1000:100:Bank 1"));
        // cash: 300 + 200 + 0 counted, 100 taken out = 600; bank: 899.50 old less the -150
        // the prepayments booked on it = 1049.50, each on its account's balance-forward account
        QCOMPARE(run.a_cash, 60000LL);
        // Both prepayments count, the 150.00 of 42 and the 5.00 of 77: -15000 - 500 = -15500
        // cents. Taken off the old 89950 cents that leaves 105450, the 1054.50 posted below.
        QCOMPARE(run.a_bank, -15500LL);
        // Each balance is a pair of lines against 99999, first cash on 9000, then bank on 9100.
        QCOMPARE(c.rows("SELECT artd1, account_j, account_c, amount FROM s_journal WHERE journalpno IN (9, 10) ORDER BY journalpno, amount"),
                 s("Ausbuchung Vortrag:99999:9000:-600 Vortrag:9000:99999:600 Ausbuchung Vortrag:99999:9100:-1054.5 Vortrag:9100:99999:1054.5"));

        // the desks: 002 a copy of 001's definition, 015 lists the others; every desk of the
        // counts closed on yesterday's shift 01; the journal counter at the last posting
        QCOMPARE(c.rows("SELECT code, control FROM c_code WHERE field = 'posd' ORDER BY code"),
                 s("001:001XXX 002:001XXX 015:015001002") + QString(27, u' ') + s("rest"));
        // The copied desk gets a description in each of the two languages, with its own number in
        // it.
        QCOMPARE(c.rows("SELECT language, descript FROM c_code_d WHERE field = 'posd' ORDER BY language"), s("D:Kasse 002 E:POS 002"));
        const QString closed = ymd(now.date().addDays(-1)) + s("01 C");
        // nnumber is the last receipt number of the desk: 001 and 002 have one money and one goods
        // posting each, 015 has its money count and postings 6 to 10, six in all.
        QCOMPARE(c.rows("SELECT field, anumber, nnumber, user FROM c_number WHERE field LIKE 'pos-%' ORDER BY field"),
                 s("pos-001:") + closed + s(":2:*SYS pos-002:") + closed + s(":2:*SYS pos-015:") + closed + s(":6:*SYS"));
        // The fixture's counter stood at 99, 7 and 40. The preparation set it to 11, 1 and 0, and
        // ten postings raised the last part to 10.
        QCOMPARE(c.rows("SELECT anumber, nnumber, nnumber2 FROM c_number WHERE field = 'journalno'"), s("11:1:10"));
        // the signed-on user is the user still
        QCOMPARE(framework::g().user.g_user, s("ADMIN"));
    }

    void nothing_changes_while_a_file_or_the_drive_is_missing()
    {
        cash_house c;
        // An old journal head and, below, a second house: the preparation would delete both, so
        // their counts show whether it has begun.
        c.h.journal_head(house_fixture::ident(s("OLD")), 1);
        c.h.house_of(s("580"), s("012"));
        const QString houses = c.rows("SELECT count(*) FROM s_firm");
        c.empty_files();
        // The other files are all there, so the refusal can come only from this one.
        QFile::remove(c.folder + s("/exsaldo.txt"));
        {
            // The block ends this run before the next one is built on the same session.
            cash_takeover run(c.h.session(), c.h.config(s("w_hqnelv")), variant::two, {c.program.path()});
            QVERIFY(run.find_house(framework::house_key(s("580"), s("011"))));
            QVERIFY(!run.check_ready(plain()));
            // Exactly one notice: the check names the missing file and adds nothing to it.
            QCOMPARE(run.notices.size(), size_t(1));
            QCOMPARE(run.notices[0].caption, s("Fehler"));
            QCOMPARE(run.notices[0].text, s("Datei Saldo ") + run.path + s("exsaldo.txt fehlt! Monatsabschluss alte Kasse mit neuen Programmen!"));
            QVERIFY(!run.check_ready(plain(variant::one)));  // exhq.txt is there; exsaldo.txt is still not
        }
        c.file("exsaldo.txt", {});
        QFile::remove(c.folder + s("/exlief.txt"));
        {
            inputs in = plain();
            // exlief.txt is asked for only with this input set; a_whole_month_end_run passes the
            // check without writing that file.
            in.supplier_postings = true;
            cash_takeover run(c.h.session(), c.h.config(s("w_hqnelv")), variant::two, {c.program.path()});
            QVERIFY(run.find_house(framework::house_key(s("580"), s("011"))));
            QVERIFY(!run.check_ready(in));
            QVERIFY(run.notices[0].text.startsWith(s("Datei Lieferantenbuchungen ")));
        }
        // a letter no folder is set up for, and one that is no drive letter
        for (const char* letter : {"E", "1"}) {
            // The fixture has set up a folder for drive D alone. E is a letter without a folder
            // and 1 is no letter; both must be refused.
            c.h.session().execute(s("UPDATE s_firm SET nelvpos_dr = ? WHERE firm = ?"), {s(letter), s("011")});
            cash_takeover run(c.h.session(), c.h.config(s("w_hqnelv")), variant::two, {c.program.path()});
            QVERIFY(run.find_house(framework::house_key(s("580"), s("011"))));
            QVERIFY(!run.check_ready(plain()));
            // The path stays empty, so no later step could read from a half-built folder name.
            QVERIFY(run.path.isEmpty());
        }
        // The old head and the second house are still there after all the refused checks.
        QCOMPARE(c.rows("SELECT count(*) FROM s_jhead"), s("1"));
        QCOMPARE(c.rows("SELECT count(*) FROM s_firm"), houses);
        // no house: the run does not begin
        cash_takeover run(c.h.session(), c.h.config(s("w_hqnelv")), variant::two, {c.program.path()});
        // An unknown house is refused by find_house already, before any file or table is looked
        // at.
        QVERIFY(!run.find_house(framework::house_key(s("580"), s("099"))));
    }

    void a_journal_table_another_workstation_holds()
    {
        cash_house c;
        c.empty_files();
        c.h.journal_head(house_fixture::ident(s("OLD")), 1);
        // Each table with the exact text of its refusal. The two journal tables have wordings of
        // their own, the others are named in the text.
        const std::pair<const char*, const char*> held[] = {
            {"s_jhead", "Rechnungen werden von anderem Programmen/Benutzern verwendet!"},
            {"s_journal", "Journal wird von anderem Programmen/Benutzern verwendet!"},
            {"s_suppli", "Tabelle s_suppli wird von anderem Programmen/Benutzern verwendet!"},
            {"s_pricelist", "Tabelle s_pricelist wird von anderem Programmen/Benutzern verwendet!"},
        };
        for (const auto& [table, refusal] : held) {
            const QString stop = c.program.path() + s("/stop");
            // A stop file left from the table before would let the new helper leave at once and
            // the table would not be held.
            QFile::remove(stop);
            QProcess desk;
            // Starts this same executable again; main sees the word "helper" with three further
            // arguments and runs workstation instead of the tests.
            desk.start(QCoreApplication::applicationFilePath(), {s("helper"), c.h.root(), s(table), stop});
            // Waiting for the line makes sure that the table is really held before check_ready
            // tries for it; without it the outcome would depend on timing.
            QVERIFY(desk.waitForReadyRead(20000));
            QVERIFY(desk.readLine().startsWith("ready"));
            {
                cash_takeover run(c.h.session(), c.h.config(s("w_hqnelv")), variant::two, {c.program.path()});
                QVERIFY(run.find_house(framework::house_key(s("580"), s("011"))));
                inputs in = plain();
                // With the suppliers asked for, s_suppli is among the tables the check needs to
                // itself.
                in.suppliers = true;
                QVERIFY(!run.check_ready(in));
                // The last notice is compared, the one that made the check fail.
                QCOMPARE(run.notices.back().text, s(refusal));
            }
            // Creating the stop file ends the helper. The wait after it matters too: the next turn
            // must start with this table free.
            QFile f(stop);
            f.open(QIODevice::WriteOnly);
            f.close();
            desk.waitForFinished(20000);
        }
        // Four refused runs have left the old head in place.
        QCOMPARE(c.rows("SELECT count(*) FROM s_jhead"), s("1"));
        // the tables free again: the run takes them, and another workstation is refused them
        cash_takeover run(c.h.session(), c.h.config(s("w_hqnelv")), variant::two, {c.program.path()});
        QVERIFY(run.find_house(framework::house_key(s("580"), s("011"))));
        QVERIFY(run.check_ready(plain()));
        QProcess desk;
        // This stop file is never made. If the helper did get the table, it would wait about a
        // minute and the 20 seconds below would run out, so a finished helper means that its open
        // was refused.
        desk.start(QCoreApplication::applicationFilePath(), {s("helper"), c.h.root(), s("s_jhead"), c.program.path() + s("/never")});
        QVERIFY(desk.waitForFinished(20000));
        // Usually 3, from the catch in main; any code but 0 shows that the table was not opened.
        QVERIFY(desk.exitCode() != 0);
    }

    void money_count_desks()
    {
        // desk 02 before the template of desk 01: no definition; 03 after it: a copy; a desk on
        // two lines counts twice, each time from a reset receipt counter; twelve desks before
        // 015 fill its eleven cash points
        cash_house c;
        c.empty_files();
        // A definition that already exists is replaced by the copy of 001, not kept.
        c.code(s("posd"), s("003"), s("old definition"));
        QByteArray file = "02000000100 \r\n01000000100 \r\n03000000100 \r\n03000000200-\r\n";
        // Desks 04 to 12 count nothing, yet they take their places in the list of cash points.
        for (int d = 4; d <= 12; ++d)
            file += QByteArray::number(d).rightJustified(2, '0') + "000000000 \r\n";
        file += "15000000000 \r\n";
        c.file("exgeld.txt", file);
        cash_takeover run(c.h.session(), c.h.config(s("w_hqnelv")), variant::two, {c.program.path()});
        QVERIFY(run.find_house(framework::house_key(s("580"), s("011"))));
        QVERIFY(run.check_ready(plain()));
        // The single steps need this order: start takes the error file, deljournal empties the
        // journal and resets its counter, and only then do the counts draw their numbers.
        run.start(c.errors);
        run.deljournal(plain());
        run.readcash();
        QVERIFY(!run.fileerror);
        // Desk 002 is missing because its line came before 01 had supplied the template; 003 has
        // lost its old text and 004 is new.
        QCOMPARE(c.rows("SELECT code, control FROM c_code WHERE field = 'posd' AND code < '005' ORDER BY code"),
                 s("001:001XXX 003:001XXX 004:001XXX"));
        // After the first three characters come eleven points of three, characters 4 to 36, in
        // file order with 003 twice. Desks 011 and 012 find no room, and "rest" from character 37
        // on stays untouched.
        QCOMPARE(c.rows("SELECT control FROM c_code WHERE field = 'posd' AND code = '015'"),
                 s("015002001003003004005006007008009010rest"));
        // Both postings of desk 003 have receipt 1, as the second line resets the counter again;
        // the negative count is posted as -2.
        QCOMPARE(c.rows("SELECT jinvno, amount FROM s_jhead WHERE jposno = '003' ORDER BY journalpno"), s("1:1 1:-2"));
        // One entry per line of the file, not per desk: four lines, then nine, then desk 15.
        QCOMPARE(run.apos.size(), 14);
        // 1.00 + 1.00 + 1.00 - 2.00 leaves 1.00, or 100 cents.
        QCOMPARE(run.a_cash, 100LL);
        // a definition of desk 015 whose control is all blank gets its cash points from
        // character 4 on all the same
        c.h.session().execute(s("UPDATE c_code SET control = ? WHERE field = ? AND code = ?"), {QString(), s("posd"), s("015")});
        // The step is run again on the changed definition; the check below reads only the first
        // two cash points.
        run.readcash();
        QCOMPARE(c.rows("SELECT substr(control, 4, 6) FROM c_code WHERE field = 'posd' AND code = '015'"), s("002001"));
    }

    void counter_rows_of_the_postings()
    {
        // own receipt numbers; desk 015 made on first use, or opened from a closed shift
        cash_house c({{s("invno_st"), s("Y")}});
        // The desk was last closed on an old day with receipt 4 in nnumber2; the first new receipt
        // therefore continues with 5.
        c.h.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), s("2026010101 C")}, {s("nnumber2"), 4}});
        c.empty_files();
        c.file("exgeld.txt", "01000000100 \r\n01000000200 \r\n");
        c.file("extrans.txt", text_amount("In", 100));
        cash_takeover run(c.h.session(), c.h.config(s("w_hqnelv")), variant::two, {c.program.path()});
        QVERIFY(run.find_house(framework::house_key(s("580"), s("011"))));
        QVERIFY(run.check_ready(plain()));
        run.start(c.errors);
        run.deljournal(plain());
        run.readcash();
        QVERIFY(run.readtrans(plain()));
        // With invno_st at Y the receipts come from nnumber2 on top of 50000000: 4 becomes
        // 50000005 and then 50000006, with no reset between the lines. Desk 001 posts on
        // yesterday's shift, desk 015 on today's.
        QCOMPARE(c.rows("SELECT jposno, jinvno, jdayno FROM s_jhead ORDER BY journalpno"),
                 s("001:50000005:") + ymd(now.date().addDays(-1)) + s("01 001:50000006:") + ymd(now.date().addDays(-1)) + s("01 015:50000001:") +
                     ymd(now.date()) + s("01"));
        // The row for desk 015 did not exist before the transfer. It starts on today's shift 01,
        // with its one receipt counted in nnumber2 and nnumber left at 0.
        QCOMPARE(c.rows("SELECT anumber, nnumber, nnumber2, user FROM c_number WHERE field = 'pos-015'"), ymd(now.date()) + s("01:0:1:*CONV"));

        // a closed desk 015: today's shift 02 opens as shift 03; shift 99 is refused with its
        // line and the run stops without a posting or a raised counter
        const struct {
            // The shift the counter row is closed on, and the shift expected to open from it; a
            // null pointer stands for a refusal.
            const char* shift;
            const char* opened;
        } cases[] = {{"02", "03"}, {"99", nullptr}};
        for (const auto& k : cases) {
            c.h.session().execute(s("UPDATE c_number SET anumber = ? WHERE field = ?"), {ymd(now.date()) + s(k.shift) + s(" C"), s("pos-015")});
            // Taken after the row is changed and before the step, so the difference is what this
            // one call posts.
            const QString before = c.rows("SELECT count(*) FROM s_jhead");
            const bool ok = run.readtrans(plain());
            QCOMPARE(ok, k.opened != nullptr);
            // An opened shift loses its " C"; a refused one keeps both its number and the mark.
            QCOMPARE(c.rows("SELECT anumber FROM c_number WHERE field = 'pos-015'"),
                     ymd(now.date()) + s(k.opened ? k.opened : k.shift) + s(k.opened ? "" : " C"));
            if (!k.opened) {
                QCOMPARE(c.rows("SELECT count(*) FROM s_jhead"), before);
                // The line names the transfer by its text from the file, so that it can be found
                // and posted by hand.
                QVERIFY(c.error_lines().contains(s("Betrifft Transfer: In")));
            }
        }
    }

    void postings_without_their_counters()
    {
        cash_house c;
        c.empty_files();
        // One line for each kind of posting: money on desk 01, goods on desk 09, which has no
        // counter row, and a prepayment of 1.00 for reservation 1.
        c.file("exgeld.txt", "01000000100 \r\n");
        c.file("exart.txt", "0970100001\r\n");
        c.file("exvzlg.txt", deposit(1, 100));
        cash_takeover run(c.h.session(), c.h.config(s("w_hqnelv")), variant::two, {c.program.path()});
        QVERIFY(run.find_house(framework::house_key(s("580"), s("011"))));
        QVERIFY(run.check_ready(plain()));
        run.start(c.errors);
        run.deljournal(plain());
        // a desk of the goods counts without its counter row: its run is left with a line
        run.readarticles();
        // A desk without its counter row costs only its own goods posting; it does not stop the
        // takeover as fileerror would.
        QVERIFY(!run.fileerror);
        QVERIFY(c.error_lines().contains(s("Info: Kasse 009 ohne Zähler pos-009")));
        // the journal counter locked by another desk: the count and the prepayment each write
        // their line and stop, without a head
        db::session other(c.h.installation());
        db::cursor& num = other.open(s("c_number"));
        // The cursor has to stand on the journalno row before lock is called, because the lock
        // applies to the current row.
        QVERIFY(num.locate([](const db::cursor& r) { return r.text(s("field")).trimmed() == u"journalno"; }));
        QVERIFY(num.lock());
        // Keeps the two refused attempts below short; each waits for the lock no longer than this
        // setting.
        c.h.session().set_lock_timeout(200);
        run.readcash();
        // The count step reports through fileerror, the prepayment step below through its return
        // value; a caller has to look at both.
        QVERIFY(run.fileerror);
        QVERIFY(!run.readdeposit(u'V', plain()));
        // "Journal 1" stands for a counter row that could not be locked, "Journal 2" further down
        // for one that is not there.
        QVERIFY(c.error_lines().contains(s("Journal 1 ging nicht. Betrifft Reservierungsnr.:          1\r\n")));
        // Released before the DELETE, which would otherwise meet the same lock.
        num.unlock();
        // the journal counter gone: "Journal 2"
        c.h.session().execute(s("DELETE FROM c_number WHERE field = ?"), {s("journalno")});
        QVERIFY(!run.readdeposit(u'V', plain()));
        QVERIFY(c.error_lines().contains(s("Journal 2 ging nicht. Betrifft Reservierungsnr.:          1\r\n")));
        // No attempt has left a head behind, so a posting does not begin until its number is
        // drawn.
        QCOMPARE(c.rows("SELECT count(*) FROM s_jhead"), s("0"));
    }

    void house_preparation()
    {
        cash_house c;
        c.empty_files();
        // A second house of the organisation, which must be gone after the preparation.
        c.h.house_of(s("580"), s("012"));
        const xbase::datetime arrive = xbase::datetime::from_parts(fixtures::ymd(2026, 3, 8), 14);
        // One reservation per case, compared against a departure date of 10 March 2026. The
        // columns carry the number, the days in March and the codes that decide how a stay is
        // billed.
        struct res {
            const char* tag;
            const char* reg;
            int departure_day;
            int arrival_day;
            const char* guestcode;
            const char* regcode;
            const char* jauto;
            const char* receipt;
            int jnumber;
        } cases[] = {
            {"A", "        11", 9, 8, "05", "01", "M", "1", 0},    // departed before the date
            {"B", "        12", 10, 8, "05", "24", "A", "3", 0},   // billed by the engine
            {"C", "        13", 10, 8, "09", "01", "M", "1", 0},   // guest code 09, arrived early
            {"D", "        14", 10, 9, "09", "01", "A", "1", 0},   // guest code 09, arrived late
            {"E", "0100000000", 10, 8, "05", "01", "M", " ", 5},   // a number of its own: kept
            {"F", "0012345678", 10, 8, "05", "01", "A", "1", 0},   // "00": as right-aligned
        };
        int n = 0;
        // Each reservation starts with bill counter 5, so a counter of 0 afterwards proves the
        // reset and a 5 proves that the row was left alone. Every case gets a guest of its own,
        // since the guest code is part of the decision.
        for (const res& r : cases) {
            const QString guest = house_fixture::guest_no(++n);
            c.h.guest(guest, s(r.guestcode));
            c.h.reservation(house_fixture::ident(s(r.tag)), s(r.reg), guest,
                            {{s("guest_i"), guest}, {s("regcode"), s(r.regcode)}, {s("jnumber"), 5},
                             {s("arrival"), xbase::datetime::from_parts(fixtures::ymd(2026, 3, r.arrival_day), 14)},
                             {s("departure"), xbase::datetime::from_parts(fixtures::ymd(2026, 3, r.departure_day), 10)}});
        }
        (void)arrive;
        // codes: old and kept accounts, pooled room types, every type1
        const auto stamped = [&](const char* field, const char* code, const char* pool, xbase::date w, xbase::date cd) {
            // An empty date is stored as an empty datetime rather than converted, so that a code
            // without a cdate can be tested.
            c.h.insert(s("c_code"), {{s("pool"), s(pool)}, {s("form"), QString()}, {s("field"), s(field)}, {s("code"), s(code)},
                                     {s("wdate"), xbase::datetime::from_parts(w)}, {s("cdate"), cd.empty() ? xbase::datetime() : xbase::datetime::from_parts(cd)}});
        };
        // The four accounts share one wdate and differ in cdate. A1, of 31 August 2003, goes and
        // A2, of 1 September, stays, so the limit lies between them; A4 without a cdate goes like
        // an old one.
        stamped("account", "A1", "", fixtures::ymd(2002, 1, 1), fixtures::ymd(2003, 8, 31));
        stamped("account", "A2", "", fixtures::ymd(2002, 1, 1), fixtures::ymd(2003, 9, 1));
        stamped("account", "A3", "", fixtures::ymd(2002, 1, 1), fixtures::ymd(2004, 1, 1));
        stamped("account", "A4", "", fixtures::ymd(2002, 1, 1), {});
        // The room type with a pool is deleted and the one without is kept; type10 goes although
        // it has no pool.
        stamped("rtype", "R1", "P1", fixtures::ymd(2020, 1, 1), {});
        stamped("rtype", "R2", "", fixtures::ymd(2020, 1, 1), {});
        stamped("type10", "T1", "", fixtures::ymd(2020, 1, 1), {});
        // The description of account A1, which has to disappear together with its code.
        c.h.insert(s("c_code_d"), {{s("pool"), QString()}, {s("form"), QString()}, {s("field"), s("account")}, {s("code"), s("A1")},
                                   {s("language"), s("E ")}, {s("descript"), s("old")}});
        // articles of organisation 221 move into the house (the second value set)
        c.h.insert(s("s_article"), {{s("org"), s("221")}, {s("firm"), s("999")}, {s("article"), s("BEER")}});
        c.h.insert(s("c_genera"), {{s("field"), s("gridtip01")}, {s("code"), s("Y")}});

        cash_takeover run(c.h.session(), c.h.config(s("w_hqnelv")), variant::two, {c.program.path()});
        QVERIFY(run.find_house(framework::house_key(s("580"), s("011"))));
        inputs in = plain();
        // The date the cases above are measured against: A left on the 9th and counts as departed,
        // the others leave on the 10th.
        in.departure = QDate(2026, 3, 10);
        in.account_p = s("P-ACC");
        QVERIFY(run.check_ready(in));
        run.start(c.errors);
        run.deljournal(in);
        QVERIFY(!run.fileerror);
        // C and D differ only in arrival: guest code 09 gives M for the 8th and A for the 9th. E
        // keeps counter 5 and gets no code, because a number of that form is not renumbered or
        // billed here. F starts with "00" and is handled like the blank-padded numbers.
        QCOMPARE(c.rows("SELECT reg, jauto, receipt, jnumber FROM s_reser ORDER BY reg"),
                 s("        11:M:1:0         12:A:3:0         13:M:1:0         14:A:1:0 0012345678:A:1:0 0100000000:M::5"));
        // Accounts 1000 and 1100 come from the fixture and stay, as their cdate lies in 2020.
        QCOMPARE(c.rows("SELECT field, code FROM c_code WHERE field IN ('account', 'rtype', 'type10') ORDER BY code"),
                 s("account:1000 account:1100 account:A2 account:A3 rtype:R2"));
        QCOMPARE(c.rows("SELECT count(*) FROM c_code_d WHERE code = 'A1'"), s("0"));
        // House 012 is gone; only the house being taken over remains.
        QCOMPARE(c.rows("SELECT org, firm FROM s_firm"), s("580:011"));
        QCOMPARE(c.rows("SELECT childc2, fuser23, st_spare, account_p, nelvpos_st FROM s_firm"), s("3-5::011 012:Y:P-ACC:0"));
        // Only the firm changes, from 999 to 011; the organisation stays 221.
        QCOMPARE(c.rows("SELECT org, firm FROM s_article WHERE article = 'BEER'"), s("221:011"));
        QCOMPARE(c.rows("SELECT code FROM c_genera WHERE field = 'gridtip01'"), s("N"));
        // Without postings the last part remains 0, so the first posting would get number 1.
        QCOMPARE(c.rows("SELECT anumber, nnumber, nnumber2 FROM c_number WHERE field = 'journalno'"), s("11:1:0"));
    }

    void house_preparation_per_value_set_data()
    {
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("articles");
        QTest::addColumn<QString>("prices");
        // the first deletes every article and price (its package is not there), the second
        // moves organisation 221's rows into the house, the third QIV's and drops old prices
        QTest::newRow("first") << 1 << QString() << QString();
        // The row of 221 changes its firm to 011 and keeps its organisation, and its price moves
        // with it; QIV's article stays with firm 999. Both prices of OWN remain, the one from 2004
        // included.
        QTest::newRow("second") << 2 << s("221:011:A221 580:011:OWN QIV:999:AQIV") << s("221:011:A221:20060101 580:011:OWN:20040601 580:011:OWN:20060101");
        // Here QIV's article moves and 221's stays. The price of 1 June 2004 is dropped and the
        // ones of 1 January 2006 are kept.
        QTest::newRow("third") << 3 << s("221:999:A221 580:011:OWN QIV:011:AQIV") << s("221:999:A221:20060101 580:011:OWN:20060101");
    }
    void house_preparation_per_value_set()
    {
        QFETCH(int, set);
        QFETCH(QString, articles);
        QFETCH(QString, prices);
        cash_house c;
        c.empty_files();
        // One article for each organisation, so a wrong move or deletion shows in a single list.
        for (const auto& [org, firm, article] : {std::tuple{"221", "999", "A221"}, {"QIV", "999", "AQIV"}, {"580", "011", "OWN"}})
            c.h.insert(s("s_article"), {{s("org"), s(org)}, {s("firm"), s(firm)}, {s("article"), s(article)}});
        const auto price = [&](const char* org, const char* firm, const char* article, xbase::date d, const char* currency) {
            c.h.insert(s("s_pricelist"), {{s("org"), s(org)}, {s("firm"), s(firm)}, {s("article"), s(article)}, {s("pricedate"), d},
                                          {s("pricec"), s(currency)}});
        };
        // An older and a newer price of the same article, so that dropping old prices can be told
        // from dropping all.
        price("580", "011", "OWN", fixtures::ymd(2004, 6, 1), "EURO");
        price("580", "011", "OWN", fixtures::ymd(2006, 1, 1), "DM");
        price("221", "999", "A221", fixtures::ymd(2006, 1, 1), "EURO");
        // the same in every set: prepayment reminders closed once departed, the state of a
        // German guest from the post codes, DM prepayments of stays after New Year 2003
        const auto stay = [&](const char* tag, xbase::date arrival, xbase::date departure, const char* currency) {
            // Arrival is at 14 hours and departure at 10, and the currency goes into pinad1c, the
            // field the DM rule works on.
            c.h.reservation(house_fixture::ident(s(tag)), s("0200000000"), house_fixture::guest_no(1),
                            {{s("arrival"), xbase::datetime::from_parts(arrival, 14)}, {s("departure"), xbase::datetime::from_parts(departure, 10)},
                             {s("pinad1c"), s(currency)}});
        };
        // The two stays lie on either side of both limits: arrival on 1 or 2 January 2003 for the
        // currency, departure on 10 or 11 March 2026 for the reminders.
        stay("GONE", fixtures::ymd(2003, 1, 1), fixtures::ymd(2026, 3, 10), "DM  ");
        stay("STAY", fixtures::ymd(2003, 1, 2), fixtures::ymd(2026, 3, 11), "DM  ");
        // NONE has no reservation at all, and type 17 sits on the departed stay to show that the
        // rule goes by type as well.
        for (const auto& [tag, type] : {std::pair{"GONE", "10"}, {"STAY", "15"}, {"GONE", "17"}, {"NONE", "15"}})
            c.h.insert(s("s_dates"), {{s("ident"), house_fixture::ident(s(tag))}, {s("datetype"), s(type)},
                                      {s("termdate"), xbase::datetime::from_parts(fixtures::ymd(2026, 1, 1))}});
        // The guest has a nation and a post code but no state; the row in s_zip below supplies it.
        c.h.guest(house_fixture::guest_no(1), s("01"), {{s("nation1"), s("D  ")}, {s("zip"), s("80331")}});
        c.h.insert(s("s_zip"), {{s("country"), s("D  ")}, {s("zip"), s("80331")}, {s("state"), s("BY")}});

        // The set number from the data row is cast straight to the variant, so the rows have to
        // use the enumeration's values 1 to 3.
        cash_takeover run(c.h.session(), c.h.config(s("w_hqnelv")), variant(set), {c.program.path()});
        QVERIFY(run.find_house(framework::house_key(s("580"), s("011"))));
        QVERIFY(run.check_ready(plain(variant(set))));
        run.start(c.errors);
        run.deljournal(plain(variant(set)));
        QVERIFY(!run.fileerror);
        QCOMPARE(c.rows("SELECT org, firm, article FROM s_article ORDER BY org, article"), articles);
        QCOMPARE(c.rows("SELECT org, firm, article, pricedate FROM s_pricelist ORDER BY org, article, pricedate"), prices);
        // Sorted by ident, then type: GONE has 10 closed and 17 open, NONE has 15 closed because
        // no stay is left for it, and STAY is open until it departs on the 11th.
        QCOMPARE(c.rows("SELECT datetype, closed FROM s_dates ORDER BY ident, datetype"), s("10:T 17:F 15:T 15:F"));
        QCOMPARE(c.rows("SELECT state FROM s_guest"), s("BY"));
        // The stay from 1 January 2003 keeps DM; the one from 2 January is changed to EURO.
        QCOMPARE(c.rows("SELECT pinad1c FROM s_reser ORDER BY arrival"), s("DM EURO"));
    }

    void packages_merge_from_trusted_folders_only()
    {
        // a package folder others may write into is passed over; the program's own merges
        for (bool foreign : {true, false}) {
            // A new house in each pass, so that the first pass cannot leave rows which the second
            // would count.
            cash_house c;
            c.empty_files();
            const QString folder = c.program.path() + s("/customqv");
            QDir().mkpath(folder);
            {
                // The block closes the package and its session before the run opens the same
                // folder.
                engines::common::custom_package made(folder, c.h.installation());
                made.make_empty();
                db::session ps(made.store());
                db::cursor& g = ps.open(s("c_genera"));
                g.append({{g.index_of(s("field")), s("zzcash")}, {g.index_of(s("code")), s("pkg")}});
                g.save();
                // counters of the package: one the installation lacks is added; the journal
                // counter the preparation has just reset runs on (a running number is never
                // set back by a package)
                db::cursor& n = ps.open(s("c_number"));
                // The package's journal counter, 77, 5 and 9, is unlike both the fixture's and the
                // reset one, so a merge over the reset row would show.
                n.append({{n.index_of(s("field")), s("journalno")}, {n.index_of(s("anumber")), s("77")},
                          {n.index_of(s("nnumber")), 5}, {n.index_of(s("nnumber2")), 9}});
                n.append({{n.index_of(s("field")), s("pos-099")}, {n.index_of(s("anumber")), s("2026010101")}});
                n.save();
            }
            // Set after the package is written. The two passes differ only in the rights of
            // others: with write access for them the folder is passed over, with none it is
            // merged.
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              (foreign ? QFileDevice::WriteOther | QFileDevice::ReadOther | QFileDevice::ExeOther
                                                       : QFileDevice::Permissions()));
            cash_takeover run(c.h.session(), c.h.config(s("w_hqnelv")), variant::two, {c.program.path()});
            QVERIFY(run.find_house(framework::house_key(s("580"), s("011"))));
            QVERIFY(run.check_ready(plain()));
            run.start(c.errors);
            run.deljournal(plain());
            // The setting exists only in the package, so its text tells whether the merge took
            // place.
            QCOMPARE(framework::general_settings::text(c.h.session(), s("zzcash")), foreign ? QString() : s("pkg"));
            QCOMPARE(c.rows("SELECT anumber, nnumber, nnumber2 FROM c_number WHERE field = 'journalno'"), s("11:1:0"));
            // The counter the installation lacks arrives with the merge and is absent when the
            // folder is passed over.
            QCOMPARE(c.rows("SELECT count(*) FROM c_number WHERE field = 'pos-099'"), foreign ? s("0") : s("1"));
        }
    }

    void first_value_set_takes_its_articles_from_the_package()
    {
        // the package customvu1 made from the house's own articles and prices: after the
        // preparation the house holds them again, less the DM prices and prices of no article
        cash_house c;
        c.empty_files();
        c.h.article(s("PKG1"));
        const auto price = [&](const char* article, xbase::date d, const char* currency) {
            c.h.insert(s("s_pricelist"), {{s("article"), s(article)}, {s("pricedate"), d}, {s("pricec"), s(currency)}});
        };
        // Of the three prices only the first can remain: the second is in DM and the third belongs
        // to an article that does not exist.
        price("PKG1", fixtures::ymd(2026, 1, 1), "EURO");
        price("PKG1", fixtures::ymd(2026, 2, 1), "DM");
        price("NOART", fixtures::ymd(2026, 1, 1), "EURO");
        const QString folder = c.program.path() + s("/customvu1");
        QDir().mkpath(folder);
        engines::common::param_package package(folder, c.h.installation());
        // One tick for each kind of row; value-initialised and then filled, so the export leaves
        // none out.
        engines::common::param_package::ticks all{};
        all.fill(true);
        package.export_rows(true, framework::house_key(s("580"), s("011")), {}, all, c.h.session());
        // Owner rights only, since a package folder that others may write into is passed over.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Inserted after the export and so not in the package; it has to be gone when the package
        // has replaced the articles.
        c.h.insert(s("s_article"), {{s("org"), s("221")}, {s("firm"), s("999")}, {s("article"), s("OTHER")}});

        cash_takeover run(c.h.session(), c.h.config(s("w_hqnelv")), variant::one, {c.program.path()});
        QVERIFY(run.find_house(framework::house_key(s("580"), s("011"))));
        QVERIFY(run.check_ready(plain(variant::one)));
        run.start(c.errors);
        run.deljournal(plain(variant::one));
        // PKG1 can have come back only from the package, as this value set deletes all articles
        // first.
        QCOMPARE(c.rows("SELECT org, firm, article FROM s_article"), s("580:011:PKG1"));
        QCOMPARE(c.rows("SELECT article, pricec FROM s_pricelist"), s("PKG1:EURO"));
    }

    void postings_number_on_a_pooled_journal_counter()
    {
        // the house's pool has a journal counter of its own: the preparation resets only the
        // installation's row, the postings draw from the pooled one
        cash_house c;
        c.empty_files();
        // Assigns house 580/011 to pool P1, which makes the counter of that pool the one its
        // postings use.
        c.h.insert(s("c_pool"), {{s("org"), s("580")}, {s("firm"), s("011")}, {s("pool"), s("P1")}});
        // Numbers well away from 11, 1 and 0, so that the checks show which of the two rows was
        // used.
        c.h.insert(s("c_number"), {{s("pool"), s("P1")}, {s("field"), s("journalno")}, {s("anumber"), s("77")}, {s("nnumber"), 3}, {s("nnumber2"), 500}});
        c.file("extrans.txt", text_amount("In", 100));
        nelv& n = c.h.config(s("w_hqnelv"));
        cash_takeover run(c.h.session(), n, variant::two, {c.program.path()});
        QVERIFY(run.find_house(framework::house_key(s("580"), s("011"))));
        QVERIFY(run.check_ready(plain()));
        run.start(c.errors);
        run.deljournal(plain());
        QVERIFY(run.readtrans(plain()));
        // The row without a pool stands first, freshly reset and not raised; the pooled one has
        // gone from 500 to 501.
        QCOMPARE(c.rows("SELECT pool, anumber, nnumber, nnumber2 FROM c_number WHERE field = 'journalno' ORDER BY pool"),
                 s(":11:1:0 P1:77:3:501"));
        // The posting carries all three parts of the pooled counter, its journal 77 included.
        QCOMPARE(c.rows("SELECT journal, journalno, journalpno FROM s_jhead"), s("77:3:501"));
    }

    void balances_and_their_accounts()
    {
        cash_house c;
        c.empty_files();
        c.account(s("1723"), s("9723"));
        c.account(s("12005"), s("9200"));  // found by the prefix rule only
        // 10.00 on the card account 1723, 5.00 on 17231 and 7.00 on a blank account, the case that
        // decides the checks below.
        c.file("exsaldo.txt", "1723    0000000001000 \r\n17231   0000000000500 \r\n        0000000000700 \r\n");
        cash_takeover run(c.h.session(), c.h.config(s("w_hqnelv")), variant::two, {c.program.path()});
        QVERIFY(run.find_house(framework::house_key(s("580"), s("011"))));
        inputs in = plain();
        in.bank = s("1200");
        // plain has emptied the five card entries, so card 1 is the only one in use. Its new
        // account is 1723; the old balances of 1723 and 17231 are both added to it.
        in.karte[0] = s("1723");
        in.kartealt[0] = s("1723");
        in.kartealt2[0] = s("17231");
        QVERIFY(run.check_ready(in));
        run.start(c.errors);
        run.deljournal(in);
        run.a_cash = 0;  // no cash posting
        QVERIFY(run.readsaldo(in));
        // One positive line only: 10.00 + 5.00 = 15.00, on the balance-forward account of 1723.
        QCOMPARE(c.rows("SELECT account_j, amount FROM s_journal WHERE amount > 0 ORDER BY journalpno"), s("9723:15"));
        // the blank account matched nothing: the bank inputs are filled and card 1's are too
        // the bank's text left empty: no account, the step stops with its line
        in.bank.clear();
        // An empty bank account is refused rather than matched with the first account in the
        // table.
        QVERIFY(!run.readsaldo(in));
        QVERIFY(c.error_lines().contains(s("Bankkonto fehlt im Kontenstamm!\r\n")));
        // the bank sum lands on the longer entry when the text has none of its own
        in.bank = s("1200");
        // An empty old account now matches the blank line of the file, so its 7.00 becomes the
        // bank sum; X matches nothing.
        in.bankalt = QString();
        in.bankalt2 = s("X");
        const QString before = c.rows("SELECT count(*) FROM s_jhead");
        QVERIFY(run.readsaldo(in));
        // There is no account 1200, so the search takes 12005, which begins with it, and books on
        // that account's 9200.
        QCOMPARE(c.rows("SELECT account_j, amount FROM s_journal WHERE account_j = '9200'"), s("9200:7"));
        // Two more heads: the card's balance is booked again by this second call, and the bank's
        // comes with it.
        QCOMPARE(c.rows("SELECT count(*) FROM s_jhead").toInt(), before.toInt() + 2);
        // an exact entry wins over a longer one found first in key order
        c.account(s("120"), s("9120"));
        // Account 120 now exists itself and is also the beginning of 12005; the balance has to
        // land on 9120 and not again on 9200.
        in.bank = s("120");
        QVERIFY(run.readsaldo(in));
        QCOMPARE(c.rows("SELECT count(*) FROM s_journal WHERE account_j = '9120'"), s("1"));
    }

    void suppliers_and_their_postings()
    {
        cash_house c;
        c.empty_files();
        // A supplier that is not in the file; the step replaces the whole table, so it must be
        // gone afterwards.
        c.h.insert(s("s_suppli"), {{s("suppli"), s("     999")}, {s("name1"), s("Old")}});
        c.h.insert(s("c_number"), {{s("field"), s("suppli")}, {s("anumber"), s("10")}, {s("nnumber"), 5}});
        // These records end after the name, so the later columns are missing; the reader fills in
        // nation D for them.
        auto line = [](const char* number, const char* name) {
            return QByteArray(number).rightJustified(5, '0') + QByteArray(18, ' ') + 'L' + QByteArray(4, ' ') +
                   QByteArray(name).leftJustified(30, ' ') + "\r\n";
        };
        // The numbers are out of order on purpose of the counter check: the last line is 7, while
        // the highest number is 12.
        c.file("exhq.txt", line("5", "Stadtwerke Nord") + line("12", "KD 17 Brauerei Stein") + line("7", "Backdienst Lenz"));
        // Supplier 00012 is stored as 120 by both readers, which is what ties the posting to the
        // supplier from exhq.txt.
        c.file("exlief.txt", text_amount("Rechnung 1", 15000, ' ', "00012"));
        cash_takeover run(c.h.session(), c.h.config(s("w_hqnelv")), variant::two, {c.program.path()});
        QVERIFY(run.find_house(framework::house_key(s("580"), s("011"))));
        inputs in = plain();
        // The account the liabilities are booked on; it appears in both lines of the posting
        // below.
        in.account_l = s("3300");
        QVERIFY(run.check_ready(in));
        run.start(c.errors);
        run.deljournal(in);
        // Called directly, so the suppliers input need not be set; readlief comes after it, once
        // the new suppliers are stored.
        run.readsuppli();
        // Sorted by number, not in file order. The match codes have lost their KD, and the old
        // supplier 999 is gone.
        QCOMPARE(c.rows("SELECT suppli, match1, nation1, zip_city_c FROM s_suppli ORDER BY suppli"),
                 s("      50:STADTWERKE NORD:D:01       70:BACIENST LENZ:D:01      120:BRAUEREI STEIN:D:01"));
        // the counter behind the last supplier of the file: 70 + 10
        QCOMPARE(c.rows("SELECT nnumber, user FROM c_number WHERE field = 'suppli'"), s("80:*SYS"));
        QVERIFY(run.readlief(in));
        // 15000 cents appear as -150 and 150 in the two amounts of the head.
        QCOMPARE(c.rows("SELECT suppli, atransact, jmatch, jpamount1, jpamount2 FROM s_jhead"), s("     120:05:Lieferant:-150:150"));
        // Two lines that cancel each other. Only the liability stays open, with eopen at -150; the
        // bank line is settled with 0.
        QCOMPARE(c.rows("SELECT artd1, account_j, account_c, amount, eopen, jben_date FROM s_journal ORDER BY amount"),
                 s("Verbindlichkeiten:3300:1100:-150:-150:20260310 Bank:1100:3300:150:0:20260310"));
        // a_bank follows the sign of the bank line: +150.00 here, where a prepayment with its
        // negative bank line lowers it.
        QCOMPARE(run.a_bank, 15000LL);
    }
};

// Written out instead of using a QtTest macro, because the executable also serves as the second
// workstation that the tests start.
int main(int argc, char** argv)
{
    // Has to exist before the tests run, as they use QProcess and ask for the application's own
    // path.
    QCoreApplication app(argc, argv);
    // Five arguments with the program name: the word helper, the root, the table and the stop
    // file. Any other call goes to QtTest.
    if (argc == 5 && QByteArray(argv[1]) == "helper") {
        try {
            return workstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
        } catch (...) {
            // Turns a refused table into an exit code; an exception leaving main would end the
            // process abnormally instead.
            return 3;
        }
    }
    test_cash_takeover t;
    // The return value is 0 only when no test failed, and it becomes the exit code of the program.
    return QTest::qExec(&t, argc, argv);
}

#include "test_cash_takeover.moc"

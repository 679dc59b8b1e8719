// The closing of a journal number: refusals that leave everything as it was, the period names
// across months and years, the balance forward on the workstation's safe desk (lines against
// "99999", the balancing line, the numbers it draws, own numbering, a closed safe desk
// re-opened and its pause marker lifted), a closing without balance accounts, one closing
// twice, and two workstations closing the same number at once (raised once, one forward).
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTextStream>

#include "engines/money/account_balances.h"
#include "engines/money/journal_closing.h"
#include "fixtures/house_fixture.h"
#include "fixtures/stored_rows.h"
#include "fixtures/workstations.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "framework/pause_markers.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::money::journal_closing;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::stored;
namespace bal = engines::money::account_balances;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QDateTime now(QDate(2030, 6, 10), QTime(9, 30));

void reset()
{
    framework::g() = {};
    framework::g().inst.g_currency = s("EUR ");
    framework::g().user.g_user = s("ANNA");
    framework::g().run.g_pos = s("K1 ");
}

QString account_control(const QString& carry)
{
    QString c(46, u' ');
    c[34] = u'R';
    c.replace(35, 8, xbase::padr(carry, 8));
    return c;
}

void line(house_fixture& h, long long journalno, const char* account, const char* jtype, const char* amount)
{
    h.insert(s("s_journal"), {{s("ident"), s("002011")}, {s("journal"), s("01")}, {s("journalno"), xbase::decimal(journalno)},
                              {s("jtype"), s(jtype)}, {s("account_j"), s(account)}, {s("eamount"), dec(amount)},
                              {s("amount"), dec(amount)}, {s("ecurrency"), s("EUR ")}});
}

// House 001/001, journal "01" number 5 at posting 100 with one line; workstation K1 at desk
// 002 whose safe is 009; balance accounts A (100.00) and B (-40.00) when `accounts`.
void base(house_fixture& h, bool accounts = true, const char* safe = "009")
{
    h.house();
    h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("01")}, {s("nnumber"), dec("5")},
                            {s("nnumber2"), dec("100")}});
    h.code(s("pos"), s("K1 "), s("002"));
    h.code(s("posd"), s("002"), s(safe));
    h.code(s("account"), s("99999"), QString(46, u' '), s("Balance"));
    line(h, 5, "X", "S", "1.00");
    if (!accounts)
        return;
    h.code(s("account"), s("A"), account_control(s("AF")), s("Account A"));
    h.code(s("account"), s("B"), account_control(s("BF")), s("Account B"));
    line(h, 5, "A", "P", "100.00");
    line(h, 5, "B", "S", "40.00");
}

struct station {
    db::session& ss;
    nelv& n;
    journal_closing closing;
    station(db::session& session, nelv& config) : ss(session), n(config), closing(session, config, framework::g())
    {
        ss.open(s("s_firm")).set_order(s("lkey"));
        ss.at(s("s_firm")).seek(s("001001"));
    }
    engines::money::closing_outcome close(long long number = 5) { return closing.close(s("01"), number, s("Journal")); }
};

// The marker a closed desk's end of shift leaves in the working folder, written as a program
// that has ended since left it (no process of this test owns it).
QString pause_marker(house_fixture& h)
{
    const QString path = QDir(h.session().inst().root()).filePath(framework::pause_markers::desk_closed());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("4711\r\n");
    return path;
}

// Another workstation holding the counter row `field` until `release`; the house's own
// session waits 200 ms for a lock.
struct row_held {
    db::session other;
    db::cursor& row;
    bool held = false;
    row_held(house_fixture& h, const char* field) : other(h.installation()), row(other.open(s("c_number")))
    {
        row.set_order(s("field"));
        held = row.seek(xbase::padr(s(field), 10)) && row.lock();
        h.session().set_lock_timeout(200);
    }
    void release() { row.unlock(); }
};

const char* counters_sql =
    "SELECT field, anumber, nnumber, nnumber2 FROM c_number WHERE field = 'journalno' OR field LIKE 'pos-%' ORDER BY field";
const char* heads_sql = "SELECT transact, journalno, journalpno, jinvno, jposno, jdayno, amount FROM s_jhead";

// A workstation that closes number 5 once let go: "closed <posting>" or "refused <why>".
int closing_workstation(const QString& root, const QString& go)
{
    reset();
    os::clock::set(now);
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session ss(inst);
    nelv n(ss, nelv::owner_info{s("a_journal"), true, s("001"), s("001")});
    station st(ss, n);
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    fixtures::workstations::start_signal(go);
    const engines::money::closing_outcome o = st.close();
    out << (o ? s("closed %1").arg(o.posting) : s("refused ") + o.failure.row()) << Qt::endl;
    return 0;
}

}  // namespace

class test_journal_closing : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        reset();
        os::clock::set(now);
    }
    void cleanup() { os::clock::reset(); }

    // Previous name and closing day, then the closed number's name.
    void period_names_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("name");
        QTest::newRow("early in the month names the one before") << s("012401") << QDate(2024, 3, 5) << s("022401");
        QTest::newRow("next month") << s("022401") << QDate(2024, 3, 15) << s("032401");
        QTest::newRow("same month runs on") << s("032401") << QDate(2024, 3, 20) << s("032402");
        QTest::newRow("early next month stays") << s("032401") << QDate(2024, 4, 5) << s("032402");
        QTest::newRow("one month left out is filled") << s("022401") << QDate(2024, 4, 15) << s("032401");
        QTest::newRow("two months left out") << s("022401") << QDate(2024, 5, 15) << s("052401");
        QTest::newRow("no previous name") << QString() << QDate(2024, 3, 15) << s("032401");
        QTest::newRow("across the year") << s("122401") << QDate(2025, 1, 20) << s("012501");
        QTest::newRow("early January names December") << s("122401") << QDate(2025, 1, 8) << s("122402");
        QTest::newRow("gap across the year") << s("112401") << QDate(2025, 1, 20) << s("122401");
        QTest::newRow("running past nine") << s("062409") << QDate(2024, 6, 28) << s("062410");
    }
    void period_names()
    {
        QFETCH(QString, previous);
        QFETCH(QDate, today);
        QFETCH(QString, name);
        QCOMPARE(journal_closing::period_name(previous, today), name);
    }

    // Refusals: each leaves the counters, codes and journal as they were.
    void refusals_data()
    {
        QTest::addColumn<int>("setup");
        QTest::addColumn<long long>("number");
        QTest::addColumn<QString>("why");
        QTest::newRow("older number") << 0 << 4LL << s("msgbox17");
        QTest::newRow("later number") << 0 << 6LL << s("msgbox17");
        QTest::newRow("no line") << 1 << 5LL << s("msgbox18");
        QTest::newRow("no journal row") << 2 << 5LL << s("msgbox19");
        QTest::newRow("desk without safe") << 3 << 5LL << s("msgbox44");
        QTest::newRow("workstation without desk") << 4 << 5LL << s("msgbox44");
    }
    void refusals()
    {
        QFETCH(int, setup);
        QFETCH(long long, number);
        QFETCH(QString, why);
        house_fixture h;
        base(h, true, setup == 3 ? "   " : "009");
        db::session& ss = h.session();
        framework::general_settings::write(ss, s("oldmonth"), s("Y"));
        if (setup == 1)
            h.raw_sql(s("hqvar"), s("DELETE FROM s_journal"));
        if (setup == 2)
            h.raw_sql(s("hqvar"), s("DELETE FROM c_number"));
        if (setup == 4)
            framework::g().run.g_pos = s("K7 ");
        const QString counters = stored(ss, s(counters_sql));
        const QString lines = stored(ss, s("SELECT account_j, eamount FROM s_journal ORDER BY pkey"));
        station st(ss, h.config(s("a_journal")));
        const engines::money::closing_outcome o = st.close(number);
        QVERIFY(!o);
        QCOMPARE(o.failure.row(), why);
        QCOMPARE(stored(ss, s(counters_sql)), counters);
        QCOMPARE(stored(ss, s("SELECT account_j, eamount FROM s_journal ORDER BY pkey")), lines);
        QCOMPARE(stored(ss, s(heads_sql)), QString());
        QCOMPARE(stored(ss, s("SELECT code FROM c_code WHERE field = 'journal'")), QString());
    }

    // A closes with 100.00 and B with -40.00: lines on their carry-forward accounts against
    // "99999", the balancing line of -60.00 on "*SPLIT", head amount 0; the journal row raised
    // with one posting number, the safe desk's receipt drawn; the balance view of the new
    // number shows what was brought forward; the period name written.
    void forward()
    {
        house_fixture h;
        base(h);
        h.insert(s("c_number"), {{s("field"), s("pos-009")}, {s("anumber"), s("2030061002")}, {s("nnumber"), dec("7")}});
        db::session& ss = h.session();
        framework::general_settings::write(ss, s("oldmonth"), s("Y"));
        h.code(s("journal"), journal_closing::period_code(s("01"), 4), s("052301"));
        station st(ss, h.config(s("a_journal")));
        const engines::money::closing_outcome o = st.close();
        QVERIFY2(o, qPrintable(o.failure.detail()));
        QVERIFY(o.forwarded);
        QCOMPARE(o.current, 6LL);
        QCOMPARE(o.period, s("053001"));  // closed on the 10th: the month before
        QCOMPARE(stored(ss, s(counters_sql)), s("journalno:01:6:101 pos-009:2030061002:8:0"));
        QCOMPARE(stored(ss, s(heads_sql)), s("36:6:101:8:009:2030061002:0"));
        QCOMPARE(stored(ss, s("SELECT ident, jstate, jaddress2, currency, user FROM s_jhead")),
                 s("00901         101:2:Journal:EUR:ANNA"));
        QCOMPARE(stored(ss, s("SELECT account_j, account_c, jtype, eamount, artd1, jbtext, jbuilder, journalno, journalpno, jinvno "
                              "FROM s_journal WHERE journalno = 6 ORDER BY pkey")),
                 s("AF:99999:P:100:Account A:Journal:1:6:101:8 BF:99999:P:-40:Account B:Journal:1:6:101:8 "
                   "99999:*SPLIT:P:-60:Balance:Journal:1:6:101:8"));
        QCOMPARE(stored(ss, s("SELECT code, control, user FROM c_code WHERE field = 'journal' ORDER BY code")),
                 s("01       4:052301: 01       5:053001:*SYS"));
        QStringList view;
        for (const bal::balance_row& r : bal::rows(st.n, framework::g(), s("01"), 6))
            view << r.account.trimmed() + u':' + r.amount1.normalized().to_qstring() + u':' + r.amount2.normalized().to_qstring() +
                        u':' + r.amount3.normalized().to_qstring();
        QCOMPARE(view, (QStringList{s("A:100:0:100"), s("B:-40:0:-40")}));

        // Closed once: the same number again is no longer current.
        const engines::money::closing_outcome again = st.close();
        QCOMPARE(again.failure.row(), s("msgbox17"));
        QCOMPARE(stored(ss, s("SELECT count(*) FROM s_jhead")), s("1"));
    }

    // The safe desk's state before the forward, then its counter text after it; own numbering.
    void safe_desk_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("after");
        QTest::addColumn<long long>("receipt");
        QTest::newRow("open") << s("2030061002") << false << s("2030061002") << 8LL;
        QTest::newRow("closed on an earlier day") << s("2030060503 C") << false << s("2030061001") << 8LL;
        QTest::newRow("closed today") << s("2030061003 C") << false << s("2030061004") << 8LL;
        QTest::newRow("own numbering") << s("2030061002") << true << s("2030061002") << 50000004LL;
        QTest::newRow("no counter row yet") << QString() << false << s("2030061001") << 1LL;
    }
    void safe_desk()
    {
        QFETCH(QString, before);
        QFETCH(bool, own);
        QFETCH(QString, after);
        QFETCH(long long, receipt);
        house_fixture h;
        base(h);
        if (own)
            h.raw_sql(s("hqvar"), s("UPDATE s_firm SET invno_st = 'Y'"));
        if (!before.isEmpty())
            h.insert(s("c_number"), {{s("field"), s("pos-009")}, {s("anumber"), before}, {s("nnumber"), dec("7")},
                                    {s("nnumber2"), dec("3")}});
        framework::general_settings::write(h.session(), s("aopenpos"), s("N"));
        // the pause an earlier program's end of shift left in the working folder
        const QString marker = pause_marker(h);
        station st(h.session(), h.config(s("a_journal")));
        const engines::money::closing_outcome o = st.close();
        QVERIFY2(o, qPrintable(o.failure.detail()));
        QCOMPARE(o.reopened, before.contains(u'C'));
        // re-opened: the pause goes; an open desk's marker is no business of the forward
        QCOMPARE(QFile::exists(marker), !o.reopened);
        QCOMPARE(o.receipt, receipt);
        QCOMPARE(stored(h.session(), s("SELECT anumber FROM c_number WHERE field = 'pos-009'")), after);
        QCOMPARE(stored(h.session(), s("SELECT transact, jinvno FROM s_jhead")), s("36:%1").arg(receipt));
    }

    // Without balance accounts the number is raised (and named) and no head is booked; with
    // "oldmonth" not "Y" no name is written.
    void without_accounts_data()
    {
        QTest::addColumn<QString>("oldmonth");
        QTest::addColumn<QString>("names");
        QTest::newRow("named") << s("Y") << s("01       5:053001");
        QTest::newRow("not named") << s("N") << QString();
    }
    void without_accounts()
    {
        QFETCH(QString, oldmonth);
        QFETCH(QString, names);
        house_fixture h;
        base(h, false);
        db::session& ss = h.session();
        framework::general_settings::write(ss, s("oldmonth"), oldmonth);
        station st(ss, h.config(s("a_journal")));
        const engines::money::closing_outcome o = st.close();
        QVERIFY2(o, qPrintable(o.failure.detail()));
        QVERIFY(!o.forwarded);
        QCOMPARE(stored(ss, s(counters_sql)), s("journalno:01:6:100"));
        QCOMPARE(stored(ss, s("SELECT count(*) FROM s_jhead")), s("0"));
        QCOMPARE(stored(ss, s("SELECT code, control FROM c_code WHERE field = 'journal'")), names);
        QCOMPARE(st.close().failure.row(), s("msgbox17"));
        QCOMPARE(stored(ss, s(counters_sql)), s("journalno:01:6:100"));
    }

    // A number that has its period name keeps it.
    void named_number_keeps_its_name()
    {
        house_fixture h;
        base(h);
        db::session& ss = h.session();
        framework::general_settings::write(ss, s("oldmonth"), s("Y"));
        h.code(s("journal"), journal_closing::period_code(s("01"), 5), s("013001"));
        station st(ss, h.config(s("a_journal")));
        const engines::money::closing_outcome o = st.close();
        QVERIFY2(o, qPrintable(o.failure.detail()));
        QCOMPARE(o.period, QString());
        QCOMPARE(stored(ss, s("SELECT code, control FROM c_code WHERE field = 'journal'")), s("01       5:013001"));
    }

    // The general settings unreadable (their table gone): the store's failure, not a closing
    // without the period name "oldmonth" asks for; nothing is written.
    void settings_unreadable_tells_the_store_failure()
    {
        house_fixture h;
        base(h);
        db::session& ss = h.session();
        framework::general_settings::write(ss, s("oldmonth"), s("Y"));
        const QString counters = stored(ss, s(counters_sql));
        h.raw_sql(s("hqfix"), s("DROP TABLE c_genera"));
        station st(ss, h.config(s("a_journal")));
        const engines::money::closing_outcome o = st.close();
        QVERIFY(!o);
        QVERIFY(o.failure.store_failed());
        QVERIFY(o.failure.row().isEmpty());  // the database box
        QCOMPARE(stored(ss, s(counters_sql)), counters);
        QCOMPARE(stored(ss, s("SELECT count(*) FROM s_jhead")), s("0"));
    }

    // The journal row held by another workstation: nothing is closed.
    void journal_row_held_elsewhere()
    {
        house_fixture h;
        base(h);
        row_held theirs(h, "journalno");
        QVERIFY(theirs.held);
        db::session& ss = h.session();
        station st(ss, h.config(s("a_journal")));
        const engines::money::closing_outcome o = st.close();
        QCOMPARE(o.failure.row(), s("msgbox19"));
        // the safe desk's row, made on its first use before the locks, stays
        QCOMPARE(stored(ss, s(counters_sql)), s("journalno:01:5:100 pos-009:2030061001:0:0"));
        QCOMPARE(stored(ss, s("SELECT count(*) FROM s_jhead")), s("0"));
        theirs.release();
        QVERIFY(st.close());
    }

    // A closed safe desk whose forward fails (its row held by another workstation) stays
    // closed and keeps its pause; the forward that gets through re-opens it and lifts it.
    void pause_kept_when_the_forward_fails()
    {
        house_fixture h;
        base(h);
        h.insert(s("c_number"), {{s("field"), s("pos-009")}, {s("anumber"), s("2030060503 C")}, {s("nnumber"), dec("7")}});
        const QString marker = pause_marker(h);
        row_held theirs(h, "pos-009");
        QVERIFY(theirs.held);
        db::session& ss = h.session();
        station st(ss, h.config(s("a_journal")));
        const engines::money::closing_outcome failed = st.close();
        QVERIFY(!failed);
        QVERIFY(!failed.reopened);
        QVERIFY(QFile::exists(marker));
        QCOMPARE(stored(ss, s("SELECT anumber FROM c_number WHERE field = 'pos-009'")), s("2030060503 C"));
        theirs.release();
        const engines::money::closing_outcome o = st.close();
        QVERIFY2(o, qPrintable(o.failure.detail()));
        QVERIFY(o.reopened);
        QVERIFY(!QFile::exists(marker));
    }

    // Two workstations close number 5 at the same moment: it is raised once and forwarded once.
    void two_workstations_closing()
    {
        house_fixture h;
        base(h);
        h.insert(s("c_number"), {{s("field"), s("pos-009")}, {s("anumber"), s("2030061002")}, {s("nnumber"), dec("7")}});
        fixtures::workstations ws(h.root() + s("/go"));
        for (int k = 0; k < 2; ++k)
            QVERIFY(ws.start({s("close"), h.root(), h.root() + s("/go")}));
        QVERIFY(ws.ready());
        ws.go();
        QStringList said;
        for (const auto& [exit_code, lines] : ws.finish()) {
            QCOMPARE(exit_code, 0);
            said << lines.join(u'|');
        }
        said.sort();
        QCOMPARE(said, (QStringList{s("closed 101"), s("refused msgbox17")}));
        db::session& ss = h.session();
        QCOMPARE(stored(ss, s(counters_sql)), s("journalno:01:6:101 pos-009:2030061002:8:0"));
        QCOMPARE(stored(ss, s(heads_sql)), s("36:6:101:8:009:2030061002:0"));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "helper" && QByteArray(argv[2]) == "close")
        return closing_workstation(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    test_journal_closing t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_journal_closing.moc"

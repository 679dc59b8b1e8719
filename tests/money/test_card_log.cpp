// The card log s_cc: every field of a terminal's row and of a web payment's row, the details
// read back opened (card data split, the terminal's date-time from the row's year, the detail
// text as the log shows it), a changed row that no longer opens, and the pending state of an
// approval whose booking did not commit: the bill's next issue finds it, a failed or killed
// booking leaves it pending, the committed booking settles it with the head's numbers. On
// the files and on the server.
#include <QtTest>

#include <QTextStream>
#include <QThread>

#include "fixtures/answered_terminal.h"
#include "fixtures/house_fixture.h"
#include "fixtures/workstations.h"
#include "framework/card_log.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/devices/card_terminal_sim.h"
#include "platform/os/clock.h"

using fixtures::dec;
using fixtures::house_fixture;
using framework::card_log;
using framework::card_record;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const QDateTime now(QDate(2031, 1, 1), QTime(0, 10, 5));

// The first driver's payment for bill (R1, 2) of desk 001, before its posting number.
framework::card_log_entry payment(const char* amount, const char* ident = "R1", int jnumber = 2, const char* ccvcx = " ")
{
    framework::card_log_entry e;
    e.org = s("001");
    e.firm = s("001");
    e.jposno = s("001");
    e.jdayno = s("2030123102C");   // the desk's counter text: its first ten characters count
    e.ident = s(ident);
    e.jnumber = jnumber;
    e.ccvcx = s(ccvcx);
    e.amount = dec(amount);
    e.currency = s("GBP");
    e.user = s("ANNA");
    return e;
}

bool log(house_fixture& h, const framework::card_log_entry& e, const devices::card_terminal_sim::answer& a)
{
    answered_terminal t(a);
    QString problem;
    const bool ok = card_log::append(h.session(), e, t, problem);
    if (!ok)
        qWarning("%s", qPrintable(problem));
    return ok;
}

std::optional<framework::card_keys> keys_of(house_fixture& h)
{
    QString problem;
    return framework::card_keys::read(h.root(), false, problem);
}

// Every row of the log in the order written, read as the log form reads them.
std::vector<card_record> rows(house_fixture& h)
{
    db::session fresh(h.installation());
    db::cursor& c = fresh.open(s("s_cc"), s("t_cc"));
    c.set_order(s("lkey"));
    std::vector<card_record> out;
    const auto keys = keys_of(h);
    for (bool more = c.go_top(); more && !c.eof(); more = c.skip())
        out.push_back(card_log::read(c, keys));
    return out;
}

framework::card_booked_head booked_head()
{
    framework::card_booked_head b;
    b.journal = s("J1");
    b.journalno = dec("42");
    b.journalpno = dec("1017");
    b.jinvno = dec("5501");
    b.jposno = s("001");
    b.jdayno = s("2030123102");
    return b;
}

// A workstation that books bill (R1, 2): settles its pending rows inside the write
// transaction, reports "settled N" and waits there to be killed.
int killed_workstation(const QString& root)
{
    db::session s(std::make_shared<db::installation>(root, house_fixture::schema()));
    s.begin();
    const int n = card_log::settle(s, QStringLiteral("001"), QStringLiteral("001"), QStringLiteral("R1"), 2, booked_head());
    QTextStream(stdout) << "settled " << n << Qt::endl;
    QThread::sleep(60);
    return 0;
}

}  // namespace

class test_card_log : public QObject {
    Q_OBJECT

private slots:
    void init() { os::clock::set(now); }
    void cleanup() { os::clock::reset(); }

    // A terminal's payment: every field of the row, the time and date as hhmmss and MMDD,
    // the details sealed and read back opened; pending until its head is booked.
    void terminal_row_every_field()
    {
        house_fixture h;
        auto a = devices::card_terminal_sim::approved(s("000777"));
        a.out_date = s("2030-12-31");
        a.out_time = s("23:59:58");
        QVERIFY(log(h, payment("25.50"), a));
        const auto all = rows(h);
        QCOMPARE(all.size(), size_t(1));
        const card_record& r = all[0];
        QCOMPARE(r.org + r.firm, s("001001"));
        QCOMPARE(r.journal, s("  "));
        QVERIFY(r.journalno.is_zero());
        QCOMPARE(r.journalpno, dec("999999999999"));
        QVERIFY(r.pending());
        QVERIFY(r.jinvno.is_zero());
        QCOMPARE(r.jposno, s("001"));
        QCOMPARE(r.jdayno, s("2030123102"));
        QCOMPARE(r.ident.trimmed(), s("R1"));
        QCOMPARE(r.jnumber, 2);
        QCOMPARE(r.ccinst.trimmed(), s("SIMBANK"));
        QCOMPARE(r.ccvcx, s(" "));
        QCOMPARE(r.amount, dec("25.50"));
        QCOMPARE(r.currency.trimmed(), s("GBP"));
        QCOMPARE(r.cctransr.trimmed(), s("000777"));
        QCOMPARE(r.cctransrh.trimmed(), s("H000777"));
        QCOMPARE(r.ccterm.trimmed(), s("T0000001"));
        QCOMPARE(r.ccaid.trimmed(), s("A0000000031010"));
        QCOMPARE(r.cctime, s("235958"));
        QCOMPARE(r.ccdate, s("1231"));
        QCOMPARE(r.user.trimmed(), s("ANNA"));
        QCOMPARE(r.wdate, xbase::datetime::from_qdatetime(now));
        // the terminal answered on 31 December, the row was written on 1 January: the year
        // is the row's
        QCOMPARE(r.terminal_time.to_qdatetime(), QDateTime(QDate(2031, 12, 31), QTime(23, 59, 58)));
        QVERIFY(r.opened);
        QCOMPARE(r.cardno, s("4111111111111111"));
        QCOMPARE(r.expire, s("1233"));
        QCOMPARE(r.account, s("0001234567"));
        QCOMPARE(r.bankcode, s("12345678"));
        // a detail without the receipt opening shows as hexadecimal pairs, its trailing
        // blanks dropped
        QCOMPARE(r.detail, QString::fromLatin1(QByteArray("APPROVED 0.01").toHex().toUpper()));
        QCOMPARE(r.detail.size(), 26);
        QVERIFY(!r.web());

        db::session fresh(h.installation());
        db::cursor& c = fresh.open(s("s_cc"), s("t_cc"));
        QVERIFY(c.go_top());
        QVERIFY(!c.text(s("ccdetail1")).contains(s("4111")));
    }

    // What the log shows of an opened detail text.
    void shown_detail_data()
    {
        QTest::addColumn<QByteArray>("opened");
        QTest::addColumn<QString>("shown");
        QTest::newRow("receipt without its leading line break")
            << QByteArray("\r\n<receipt>\r\nVISA 25.50\r\n   ") << s("<receipt>\r\nVISA 25.50\r\n");
        QTest::newRow("web reference as it stands") << QByteArray("OK\r\nmerchantId=M1&uppTransactionId=T9&")
                                                    << s("OK\r\nmerchantId=M1&uppTransactionId=T9&");
        QTest::newRow("character 0 stored as 238 comes back as 00") << QByteArray("A\xEE" "B") << s("410042");
        QTest::newRow("OK without a line break is no reference") << QByteArray("OK") << s("4F4B");
        QTest::newRow("receipt word without the line break") << QByteArray("<receipt>") << s("3C726563656970743E");
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void shown_detail()
    {
        QFETCH(QByteArray, opened);
        QFETCH(QString, shown);
        QCOMPARE(card_log::shown_detail(opened), shown);
    }

    // A detail with characters 0 goes through the seal as 238 and shows them again.
    void detail_with_zero_characters_round_trip()
    {
        house_fixture h;
        auto a = devices::card_terminal_sim::approved();
        a.out_detail = QByteArray("\r\n<receipt>\0X", 13);
        QVERIFY(log(h, payment("1"), a));
        QCOMPARE(rows(h)[0].detail, QString::fromLatin1(QByteArray("<receipt>\0X", 11)));
        auto b = devices::card_terminal_sim::approved(s("2"));
        b.out_detail = QByteArray("\0\x01 ", 3);
        QVERIFY(log(h, payment("1"), b));
        QCOMPARE(rows(h)[1].detail, s("0001"));
    }

    // The terminal's date-time from the row's year, MMDD and hhmmss.
    void terminal_time_data()
    {
        QTest::addColumn<QDateTime>("wdate");
        QTest::addColumn<QString>("ccdate");
        QTest::addColumn<QString>("cctime");
        QTest::addColumn<QDateTime>("shown");
        const QDateTime june(QDate(2030, 6, 1), QTime(14, 6));
        QTest::newRow("same day") << june << s("0601") << s("140500") << QDateTime(QDate(2030, 6, 1), QTime(14, 5));
        QTest::newRow("29 February of a leap year") << QDateTime(QDate(2032, 3, 1), QTime(1, 0)) << s("0229") << s("235959")
                                                    << QDateTime(QDate(2032, 2, 29), QTime(23, 59, 59));
        QTest::newRow("29 February of another year") << june << s("0229") << s("120000") << QDateTime();
        QTest::newRow("month 13") << june << s("1301") << s("120000") << QDateTime();
        QTest::newRow("hour 24") << june << s("0601") << s("240000") << QDateTime();
        QTest::newRow("no date (web payment)") << june << s("    ") << s("      ") << QDateTime();
        QTest::newRow("letters") << june << s("06x1") << s("120000") << QDateTime();
    }
    void terminal_time()
    {
        QFETCH(QDateTime, wdate);
        QFETCH(QString, ccdate);
        QFETCH(QString, cctime);
        QFETCH(QDateTime, shown);
        const auto t = card_log::terminal_time(xbase::datetime::from_qdatetime(wdate), ccdate, cctime);
        QCOMPARE(t.to_qdatetime(), shown);
    }

    // A web payment: the payment head's numbers, "2", "Web", the reservation's last eight
    // characters as terminal, no card data and no terminal time, the provider's reference.
    void web_payment_row()
    {
        house_fixture h;
        framework::card_web_payment w;
        w.org = s("001");
        w.firm = s("001");
        w.journal = s("J1");
        w.journalno = dec("42");
        w.journalpno = dec("88");
        w.jinvno = dec("5502");
        w.jposno = s("015");
        w.jdayno = s("2030123101");
        w.provider = s("PAYPROV");
        w.reservation = s("2030-000123456");
        w.merchant_id = s("M-77");
        w.transaction_id = s("U-9001");
        w.amount = dec("120.00");
        w.currency = s("GBP");
        w.user = s("*KOVAUTO");
        QString problem;
        QVERIFY2(card_log::append_web(h.session(), w, problem), qPrintable(problem));
        const card_record r = rows(h).at(0);
        QCOMPARE(r.ccvcx, s("2"));
        QCOMPARE(r.cctransr.trimmed(), s("Web"));
        QVERIFY(r.web());
        QCOMPARE(r.ccterm.trimmed(), s("00123456"));
        QCOMPARE(r.ccinst.trimmed(), s("PAYPROV"));
        QCOMPARE(r.journal + QString::number(r.journalno.to_int()) + u'/' + QString::number(r.journalpno.to_int()), s("J142/88"));
        QCOMPARE(r.jinvno, dec("5502"));
        QVERIFY(!r.pending());
        QVERIFY(r.opened);
        QVERIFY(r.cardno.isEmpty() && r.expire.isEmpty() && r.account.isEmpty() && r.bankcode.isEmpty());
        QVERIFY(r.terminal_time.empty());
        QCOMPARE(r.detail, s("OK\r\nmerchantId=M-77&uppTransactionId=U-9001&"));
        // the voids find it by the head's numbers
        const auto paid = card_log::of_head(h.session(), s("J1"), dec("42"), dec("88"), keys_of(h));
        QCOMPARE(paid.size(), size_t(1));
        QCOMPARE(paid[0].detail, r.detail);
        QVERIFY(card_log::of_head(h.session(), s("J1"), dec("42"), dec("89"), keys_of(h)).empty());
    }

    // A row changed after it was written no longer opens; the rest of it still reads.
    void changed_rows_do_not_open_data()
    {
        QTest::addColumn<bool>("web");
        QTest::addColumn<QString>("change");
        QTest::newRow("card data emptied") << false << s("UPDATE s_cc SET ccdetail1 = ''");
        QTest::newRow("card row passed for a web payment") << false << s("UPDATE s_cc SET cctransr = 'Web', ccdetail1 = ''");
        QTest::newRow("web payment of another house") << true << s("UPDATE s_cc SET firm = '002'");
        QTest::newRow("web reference changed") << true << s("UPDATE s_cc SET ccdetail2 = ccdetail1");
    }
    void changed_rows_do_not_open()
    {
        QFETCH(bool, web);
        QFETCH(QString, change);
        house_fixture h;
        QString problem;
        if (web) {
            framework::card_web_payment w;
            w.org = s("001");
            w.firm = s("001");
            w.reservation = s("77");
            w.amount = dec("10");
            QVERIFY2(card_log::append_web(h.session(), w, problem), qPrintable(problem));
        } else {
            QVERIFY(log(h, payment("10"), devices::card_terminal_sim::approved()));
        }
        QVERIFY(rows(h).at(0).opened);
        h.session().execute(change);
        const card_record r = rows(h).at(0);
        QVERIFY(!r.opened);
        QVERIFY(r.cardno.isEmpty() && r.detail.isEmpty());
        QCOMPARE(r.amount, dec("10"));
    }

    // An approval whose booking did not commit: the bill's next issue finds what was
    // approved for it (per driver and kind, this bill only); a booking rolled back leaves it
    // pending; the committed booking settles it, and the voids find it by the head.
    void pending_until_the_booking_commits()
    {
        house_fixture h;
        QVERIFY(log(h, payment("30.00"), devices::card_terminal_sim::approved(s("1"))));
        QVERIFY(log(h, payment("5.00"), devices::card_terminal_sim::approved(s("2"))));
        QVERIFY(log(h, payment("7.00", "R1", 2, "2"), devices::card_terminal_sim::approved(s("3"))));
        QVERIFY(log(h, payment("9.00", "R1", 3), devices::card_terminal_sim::approved(s("4"))));
        QVERIFY(log(h, payment("11.00", "R2", 2), devices::card_terminal_sim::approved(s("5"))));
        const QString org = s("001"), firm = s("001"), bill = s("R1");
        QCOMPARE(card_log::pending_amount(h.session(), org, firm, bill, 2, s(" ")), dec("35.00"));
        QCOMPARE(card_log::pending_amount(h.session(), org, firm, bill, 2, s("2")), dec("7.00"));
        QCOMPARE(card_log::pending_amount(h.session(), org, firm, bill, 2, s("A")), dec("0"));
        QCOMPARE(card_log::pending(h.session(), org, firm, bill, 2).size(), size_t(3));

        {  // the booking's transaction fails after the rows were settled in it
            db::transaction_guard t(h.session());
            QCOMPARE(card_log::settle(h.session(), org, firm, bill, 2, booked_head()), 3);
        }
        db::session other(h.installation());
        QCOMPARE(card_log::pending_amount(other, org, firm, bill, 2, s(" ")), dec("35.00"));

        {
            db::transaction_guard t(h.session());
            QCOMPARE(card_log::settle(h.session(), org, firm, bill, 2, booked_head()), 3);
            t.commit();
        }
        QCOMPARE(card_log::pending_amount(other, org, firm, bill, 2, s(" ")), dec("0"));
        QVERIFY(card_log::pending(other, org, firm, bill, 2).empty());
        // the other bills keep theirs
        QCOMPARE(card_log::pending_amount(other, org, firm, bill, 3, s(" ")), dec("9.00"));
        QCOMPARE(card_log::pending_amount(other, org, firm, s("R2"), 2, s(" ")), dec("11.00"));
        // a second booking of the same bill finds nothing left to settle
        QCOMPARE(card_log::settle(other, org, firm, bill, 2, booked_head()), 0);

        const auto paid = card_log::of_head(other, s("J1"), dec("42"), dec("1017"), keys_of(h));
        QCOMPARE(paid.size(), size_t(3));
        for (const card_record& r : paid) {
            QCOMPARE(r.jinvno, dec("5501"));
            QCOMPARE(r.jdayno, s("2030123102"));
            QVERIFY(r.opened);
            QCOMPARE(r.cardno, s("4111111111111111"));
        }
    }

    // A workstation killed inside the booking's transaction leaves the approval pending.
    void killed_booking_leaves_it_pending()
    {
        house_fixture h;
        QVERIFY(log(h, payment("30.00"), devices::card_terminal_sim::approved(s("1"))));
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {s("helper"), h.root()});
        QVERIFY(p.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(p.canReadLine() || p.state() == QProcess::NotRunning, 60000);
        QCOMPARE(QString::fromUtf8(p.readLine()).trimmed(), s("settled 1"));
        p.kill();
        QVERIFY(p.waitForFinished());
        db::session other(h.installation());
        QCOMPARE(card_log::pending_amount(other, s("001"), s("001"), s("R1"), 2, s(" ")), dec("30.00"));
        QVERIFY(rows(h).at(0).pending());
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "helper")
        return killed_workstation(QString::fromLocal8Bit(argv[2]));
    test_card_log t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_card_log.moc"

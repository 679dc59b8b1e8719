// The loopback devices as their drivers meet them: the card terminal over TCP (every
// operation's request arriving as sent, the answer's fields coming back unchanged, slow,
// silent, dropped and missing terminals), the German signature device (signing, log-on and
// time, storage information, export, scripted failures) and the fiscal services' HTTP post.
#include <QtTest>

#include "fixtures/fake_http.h"
#include "platform/devices/card_terminal_tcp.h"
#include "platform/devices/fiscal_http.h"
#include "platform/devices/signature_device.h"

using devices::card_terminal;
using devices::card_terminal_server;
using devices::card_terminal_sim;
using devices::card_terminal_tcp;

namespace {

// Keeps the status texts in the order they came, so that a test can compare the whole list with
// what the terminal was told to send.
struct watching_host : devices::card_host {
    QStringList shown;
    void status(const QString& text) override { shown << text; }
    bool unattended() const override { return false; }
};

// Turns an operation's name into the driver call of that name. Whatever is not matched falls
// through to vxpw, so a misspelt name would still make a call; request_reaches_terminal notices
// because it compares the kind the terminal recorded with the name asked for.
int run(card_terminal& t, const QString& op, watching_host& h)
{
    if (op == u"vxauth") return t.vxauth(QStringLiteral("Karte bitte"), QStringLiteral("Zahlung"), h);
    if (op == u"vxvoid") return t.vxvoid(QStringLiteral("Storno"), QStringLiteral("Zahlung"), h);
    if (op == u"vxeod") return t.vxeod(QStringLiteral("Tagesabschluss"), QStringLiteral("Terminal"), h);
    if (op == u"vxsignbox") return t.vxsignbox(QStringLiteral("Anmelden"), QStringLiteral("Terminal"), h);
    if (op == u"vxsign") return t.vxsign(h);
    return t.vxpw(h);
}

// The parts are client, host, port, TLS flag and device, so port 9000 gives a configuration for
// client KASSE1 without TLS. The parsed value is used without a check, so the port must be one
// that parse accepts; 70000 would not be.
devices::tse_config config_for(int port)
{
    return *devices::tse_config::parse(QStringLiteral("KASSE1,127.0.0.1,%1,0,TSE1").arg(port));
}

}  // namespace

// The class has no fields: each test that talks to a device starts its own server and takes the
// port from it, so tests share no calls, counters or scripted answers. Qt Test runs a slot once
// for each row of the slot with the same name and "_data".
class test_device_lines : public QObject {
    Q_OBJECT

private slots:
    // Whatever characters a field holds (tabs, line ends, "=", "%", umlauts), the terminal
    // sees the request as the driver was given it, for every operation.
    void request_reaches_terminal_data()
    {
        // The name serves three times: as the row's label, as the key that run() dispatches on,
        // and as the kind the terminal must have recorded.
        QTest::addColumn<QString>("op");
        for (const char* op : {"vxauth", "vxvoid", "vxeod", "vxsignbox", "vxsign", "vxpw"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }
    void request_reaches_terminal()
    {
        QFETCH(QString, op);
        card_terminal_server terminal;
        QVERIFY(terminal.start());
        card_terminal_tcp t(QStringLiteral("127.0.0.1"), terminal.port(), 5000);
        t.currency = QStringLiteral("EUR");
        t.set_amount(-1234);
        // set_amount(-1234) leaves "00001234" with a minus sign. Overwriting the sign shows that
        // the driver sends the field as it stands and does not work it out again from the amount.
        t.sign = QStringLiteral("+");
        t.password = QStringLiteral("12\t4=%");
        t.port = QStringLiteral("00003");
        t.inst = QStringLiteral("*AUTH");
        t.reg = QStringLiteral("R-ü\n7");
        t.authid = QStringLiteral("A 1");
        t.transrh = QStringLiteral("H000042");
        t.newpassword = QStringLiteral("654321");
        watching_host h;
        QCOMPARE(run(t, op, h), card_terminal::call_made);
        // The count also guards the index below: QCOMPARE leaves the test function when it fails,
        // so calls[0] is read only when exactly one call was recorded.
        const auto calls = terminal.calls();
        QCOMPARE(calls.size(), size_t(1));
        const card_terminal_sim::call& c = calls[0];
        QCOMPARE(c.kind, op);
        QCOMPARE(c.currency, QStringLiteral("EUR"));
        QCOMPARE(c.amount, QStringLiteral("00001234"));
        QCOMPARE(c.sign, QStringLiteral("+"));
        QCOMPARE(c.password, QStringLiteral("12\t4=%"));
        QCOMPARE(c.port, QStringLiteral("00003"));
        QCOMPARE(c.inst, QStringLiteral("*AUTH"));
        QCOMPARE(c.reg, QStringLiteral("R-ü\n7"));
        QCOMPARE(c.authid, QStringLiteral("A 1"));
        QCOMPARE(c.transrh, QStringLiteral("H000042"));
        QCOMPARE(c.newpassword, QStringLiteral("654321"));
        // Only vxauth's message is compared. vxsign and vxpw are given no texts at all, so the
        // check cannot simply be made for every operation.
        if (op == u"vxauth")
            QCOMPARE(c.message, QStringLiteral("Karte bitte"));
    }

    // The answer comes back field by field, card details as bytes (zero bytes and line ends
    // too), the booking account and its text, and the terminal's status texts in order.
    void answer_comes_back()
    {
        card_terminal_server terminal;
        QVERIFY(terminal.start());
        card_terminal_server::reply r;
        r.answer = card_terminal_sim::approved(QStringLiteral("777"));
        // The length is needed because QByteArray would otherwise stop at the zero byte and hold
        // only "4111". With it the value has 4 + 1 + 1 + 4 = 10 bytes, and the comparison further
        // down gives the same length.
        r.answer.out_cardno = QByteArray("4111\0\n1111", 10);
        r.answer.out_account_c = QStringLiteral("1360");
        r.answer.out_artd1 = QStringLiteral("Kreditkarte Übergang");
        r.statuses = {QStringLiteral("Karte einstecken"), QStringLiteral("PIN eingeben")};
        // Long enough that the driver really has to wait for the answer, and far below the 5000 it
        // is allowed.
        r.delay_ms = 150;
        terminal.script(r);
        card_terminal_tcp t(QStringLiteral("127.0.0.1"), terminal.port(), 5000);
        t.currency = QStringLiteral("EUR");
        watching_host h;
        QCOMPARE(t.vxauth({}, {}, h), 0);
        QCOMPARE(t.out_return, 0);
        QCOMPARE(t.out_fl, 0);
        // The extra brackets keep the preprocessor from taking the comma inside the braces for one
        // between macro arguments.
        QCOMPARE(h.shown, (QStringList{QStringLiteral("Karte einstecken"), QStringLiteral("PIN eingeben")}));
        QCOMPARE(t.out_transr, QStringLiteral("777"));
        QCOMPARE(t.out_transrh, QStringLiteral("H777"));
        QCOMPARE(t.out_inst, r.answer.out_inst);
        QCOMPARE(t.out_term, r.answer.out_term);
        QCOMPARE(t.out_aid, r.answer.out_aid);
        QCOMPARE(t.out_time, r.answer.out_time);
        QCOMPARE(t.out_date, r.answer.out_date);
        QCOMPARE(t.out_cardno, QByteArray("4111\0\n1111", 10));
        QCOMPARE(t.out_expire, r.answer.out_expire);
        QCOMPARE(t.out_account, r.answer.out_account);
        QCOMPARE(t.out_bankcode, r.answer.out_bankcode);
        QCOMPARE(t.out_detail, r.answer.out_detail);
        QCOMPARE(t.out_account_c, QStringLiteral("1360"));
        QCOMPARE(t.out_artd1, QStringLiteral("Kreditkarte Übergang"));
        // The card number was just seen to be filled, so finding it empty after this call shows
        // that the call itself removed it.
        t.clear_details();
        QVERIFY(t.out_cardno.isEmpty());
    }

    // A terminal that is not there, drops the line, or answers after the driver stopped
    // waiting is a communication error of its own kind; one that answers slowly but in time
    // is no error. The driver never waits much past its time.
    void trouble_on_the_line_data()
    {
        // The second column is the out_return expected for the trouble. 0 stands for the one row
        // in which the answer arrives in time.
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<int>("out_return");
        QTest::newRow("no terminal") << "none" << card_terminal_tcp::no_connection;
        QTest::newRow("line dropped") << "drop" << card_terminal_tcp::connection_dropped;
        QTest::newRow("dropped after a while") << "late drop" << card_terminal_tcp::connection_dropped;
        QTest::newRow("answers too late") << "late" << card_terminal_tcp::no_answer;
        QTest::newRow("slow, in time") << "slow" << 0;
    }
    void trouble_on_the_line()
    {
        QFETCH(QString, trouble);
        QFETCH(int, out_return);
        card_terminal_server terminal;
        QVERIFY(terminal.start());
        // Taken before the terminal may be stopped, so that the row without a terminal still has a
        // port number to try.
        int port = terminal.port();
        card_terminal_server::reply r;
        r.answer = card_terminal_sim::approved();
        // The delays are chosen around the driver's limit of 800: 300 stays below it, so the late
        // drop is seen as a drop and the slow answer still counts, while 1500 lies beyond it and
        // must end as no_answer.
        if (trouble == u"none")
            terminal.stop();
        else if (trouble == u"drop")
            r.drop = true;
        else if (trouble == u"late drop")
            r.drop = true, r.delay_ms = 300;
        else if (trouble == u"late")
            r.delay_ms = 1500;
        else
            r.delay_ms = 300;
        terminal.script(r);
        card_terminal_tcp t(QStringLiteral("127.0.0.1"), port, 800, 800);
        t.currency = QStringLiteral("EUR");
        watching_host h;
        QElapsedTimer clock;
        clock.start();
        // The call returns call_made even when no terminal was reached. What went wrong is told by
        // out_return alone, so a caller that looks only at the return value would miss it.
        QCOMPARE(t.vxauth({}, {}, h), card_terminal::call_made);
        // The bound leaves room above the limit of 800 but stays below the late row's 1500, so a
        // driver that sat waiting for the late answer would fail here. It is also less than both
        // limits of 800 used up one after the other.
        QVERIFY2(clock.elapsed() < 1400, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(t.out_return, out_return);
        // A transaction number must be there exactly when the call succeeded; after trouble the
        // field stays empty.
        QCOMPARE(t.out_transr.isEmpty(), out_return != 0);
    }

    // Client, host and port are required; the parts after them may be missing, as the row without
    // a vendor shows. In the refused rows the device and TLS columns are only fillers, because
    // signature_config returns before it reads them.
    void signature_config_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("tls");
        QTest::newRow("all parts") << "K1, 10.0.0.5 ,8080,1,TSE7,Acme" << true << "TSE7" << true;
        QTest::newRow("no vendor") << "K1,127.0.0.1,9000,0,TSE7" << true << "TSE7" << false;
        QTest::newRow("no port") << "K1,127.0.0.1" << false << "" << false;
        // TCP ports end at 65535.
        QTest::newRow("port out of range") << "K1,127.0.0.1,70000" << false << "" << false;
        QTest::newRow("no client") << ",127.0.0.1,9000" << false << "" << false;
        QTest::newRow("empty") << "" << false << "" << false;
    }
    void signature_config()
    {
        QFETCH(QString, control);
        QFETCH(bool, valid);
        const auto c = devices::tse_config::parse(control);
        QCOMPARE(c.has_value(), valid);
        // A row expected to be refused ends here as passed. One that was wrongly refused has
        // already failed on the line above.
        if (!c)
            return;
        QFETCH(QString, device);
        QFETCH(bool, tls);
        QCOMPARE(c->device_id, device);
        QCOMPARE(c->tls, tls);
        QCOMPARE(c->client_id, QStringLiteral("K1"));
    }

    // Two transactions: numbers and signature counters run on, the data signed is the data
    // given, and the signature is the device's own for it.
    void signs_transactions()
    {
        devices::signature_device_server device;
        QVERIFY(device.start());
        devices::signature_device_tcp tse(config_for(device.port()));
        // The text mixes the "^", "_" and ":" of receipt data with a semicolon, an umlaut and a
        // tab, so that a separator or encoding mistaken on the way would change what the device
        // signs.
        const QString data = QStringLiteral("Beleg^19.00_7.00_0.00_0.00_0.00^26.00:Bar;ä\tx");
        devices::tse_transaction first, second;
        // Pointers let the loop fill both variables, which are compared with each other
        // afterwards.
        for (devices::tse_transaction* t : {&first, &second}) {
            long long number = 0;
            QString start;
            QVERIFY2(tse.start_transaction(QStringLiteral("KASSE1"), QStringLiteral("Kassenbeleg-V1"), data, number, start),
                     qPrintable(tse.error()));
            // The number handed out by the start has to be passed on to the finish; it is what
            // ties the two calls together.
            QVERIFY(tse.finish_transaction(QStringLiteral("KASSE1"), number, QStringLiteral("Kassenbeleg-V1"), data, *t));
            QCOMPARE(t->number, number);
            QCOMPARE(t->start_time, start);
        }
        QCOMPARE(second.number, first.number + 1);
        // The counter moves by one although the second transaction took two calls, so starting a
        // transaction does not count as a signature.
        QCOMPARE(second.signature_counter, first.signature_counter + 1);
        const auto records = device.signed_records();
        QCOMPARE(records.size(), size_t(2));
        QCOMPARE(records[1].process_data, data);
        // The device works out the signature again from its own record, so a match shows that the
        // caller received the one belonging to this transaction and not to the first.
        QCOMPARE(second.signature, device.signature_of(records[1]));
        QCOMPARE(second.public_key, device.public_key());
        QVERIFY(!second.algorithm.isEmpty());
        // A transaction that was never started is refused.
        devices::tse_transaction none;
        QVERIFY(!tse.finish_transaction(QStringLiteral("KASSE1"), 99, QStringLiteral("x"), QStringLiteral("y"), none));
        QCOMPARE(tse.error(), QStringLiteral("ERROR_NO_TRANSACTION"));
    }

    // Time only after a log-on with the right secret; the log-off ends it.
    void time_needs_log_on()
    {
        // The first argument is the device's serial number, the second the secret that log_in must
        // present.
        devices::signature_device_server device(QStringLiteral("AB01"), QStringLiteral("geheim"));
        QVERIFY(device.start());
        devices::signature_device_tcp tse(config_for(device.port()));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Tried before any log-on, so the error is the one for a missing log-on; the wrong secret
        // below has an error of its own.
        QVERIFY(!tse.set_time(now));
        QCOMPARE(tse.error(), QStringLiteral("ERROR_USER_NOT_AUTHENTICATED"));
        QVERIFY(!tse.log_in(QStringLiteral("falsch")));
        QCOMPARE(tse.error(), QStringLiteral("ERROR_AUTHENTICATION_FAILED"));
        QVERIFY(tse.log_in(QStringLiteral("geheim")));
        QVERIFY(tse.set_time(now));
        // Compared as milliseconds since the epoch, so the time zone in which either side holds
        // the value does not matter.
        QCOMPARE(device.time_set().toMSecsSinceEpoch(), now.toMSecsSinceEpoch());
        QVERIFY(tse.log_out());
        QVERIFY(!tse.set_time(now));
    }

    // One transaction for each of two clients, then the device's totals against one client's
    // export: the counter covers both, the export only the client asked for.
    void storage_and_export()
    {
        devices::signature_device_server device(QStringLiteral("0a1b2c"));
        QVERIFY(device.start());
        devices::signature_device_tcp tse(config_for(device.port()));
        for (const char* client : {"KASSE1", "KASSE2"}) {
            long long n = 0;
            QString start;
            devices::tse_transaction t;
            QVERIFY(tse.start_transaction(QString::fromLatin1(client), QStringLiteral("SonstigerVorgang"), QStringLiteral("Geldzaehlung^5.00"), n, start));
            QVERIFY(tse.finish_transaction(QString::fromLatin1(client), n, QStringLiteral("SonstigerVorgang"), QStringLiteral("Geldzaehlung^5.00"), t));
        }
        devices::tse_storage info;
        QVERIFY(tse.storage_info(info));
        // The serial comes back in capitals although the device was given small letters, so a
        // caller comparing serials must expect capitals.
        QCOMPARE(info.serial, QStringLiteral("0A1B2C"));
        QCOMPARE(info.signature_counter, 2LL);
        QCOMPARE(info.public_key, device.public_key());
        QByteArray pem;
        QVERIFY(tse.log_certificate(pem));
        QVERIFY(pem.startsWith("-----BEGIN CERTIFICATE-----"));
        QByteArray data;
        // Read after both transactions were finished, so the exported period, from a day earlier
        // up to now, reaches past them.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QVERIFY(tse.export_data(QStringLiteral("KASSE2"), now.addDays(-1), now, data));
        // One line of number, type and data. KASSE2 came second on a new device, hence the 2;
        // KASSE1's transaction 1 must not appear.
        QCOMPARE(data, QByteArray("2;SonstigerVorgang;Geldzaehlung^5.00\n"));
    }

    // Scripted failures reach the caller as the device's text; a dropped line, a device too
    // slow for the driver and a TLS configuration as the transport's.
    void device_failures_data()
    {
        // The last column is looked for inside the driver's error and need not be all of it, which
        // leaves the transport free to say more around "nicht erreichbar".
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<int>("delay");
        QTest::addColumn<QString>("error");
        QTest::newRow("start refused") << "start" << "ERROR_SE_COMMUNICATION_FAILED" << false << 0 << "ERROR_SE_COMMUNICATION_FAILED";
        QTest::newRow("finish refused") << "finish" << "ERROR_TIME_NOT_SET" << false << 0 << "ERROR_TIME_NOT_SET";
        QTest::newRow("finish dropped") << "finish" << "" << true << 0 << "nicht erreichbar";
        // The driver gives up after 600 while the device holds its reply for 1500, so the scripted
        // text must not be what the caller reads.
        QTest::newRow("start too slow") << "start" << "never seen" << false << 1500 << "nicht erreichbar";
    }
    void device_failures()
    {
        QFETCH(QString, operation);
        QFETCH(QString, text);
        QFETCH(bool, drop);
        QFETCH(int, delay);
        QFETCH(QString, error);
        devices::signature_device_server device;
        QVERIFY(device.start());
        // The braces follow the member order of the scripted failure, delay before drop, whereas
        // the columns have drop first.
        device.fail({operation, text, delay, drop});
        devices::signature_device_tcp tse(config_for(device.port()), 600);
        long long n = 0;
        QString start;
        devices::tse_transaction t;
        // The finish runs only if the start succeeded, so after a refused start the error checked
        // below is still the start's. In the finish rows the start goes through and n holds the
        // device's number.
        const bool signed_ok = tse.start_transaction(QStringLiteral("K"), QStringLiteral("T"), QStringLiteral("D"), n, start)
                               && tse.finish_transaction(QStringLiteral("K"), n, QStringLiteral("T"), QStringLiteral("D"), t);
        QVERIFY(!signed_ok);
        QVERIFY2(tse.error().contains(error), qPrintable(tse.error()));
        // A started transaction alone leaves no record, so nothing may be listed in the finish
        // rows either.
        QVERIFY(device.signed_records().empty());
    }

    // A configuration with the TLS flag set is parsed without complaint; it is the driver that
    // turns it down. The device is running on the very port named, so the refusal cannot come from
    // a missing server, and its empty list of operations shows that nothing was asked of it in
    // plain text.
    void tls_is_refused()
    {
        devices::signature_device_server device;
        QVERIFY(device.start());
        devices::signature_device_tcp tse(*devices::tse_config::parse(QStringLiteral("K,127.0.0.1,%1,1").arg(device.port())));
        devices::tse_storage info;
        QVERIFY(!tse.storage_info(info));
        QVERIFY(tse.error().contains(QStringLiteral("TLS")));
        QVERIFY(device.operations().isEmpty());
    }

    // The fiscal services' post: text/xml in UTF-8, the body as given, the answer on 200
    // only, a silent server given up on after the time-out.
    void fiscal_post_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("delay");
        QTest::addColumn<bool>("answered");
        QTest::newRow("200") << 200 << 0 << true;
        QTest::newRow("500") << 500 << 0 << false;
        QTest::newRow("404") << 404 << 0 << false;
        // The status would be a good one, so only the delay can make this row fail: 2000 against
        // the 500 the post is allowed.
        QTest::newRow("silent") << 200 << 2000 << false;
    }
    void fiscal_post()
    {
        QFETCH(int, status);
        QFETCH(int, delay);
        QFETCH(bool, answered);
        fixtures::fake_http server;
        server.script({status, QByteArray("<answer><serial>99IEB012345</serial></answer>"), delay});
        // The letters outside ASCII make the body longer in bytes than in characters: "Zł €" is 4
        // characters but 1 + 2 + 1 + 3 = 7 bytes. A length counted in characters would cut the end
        // off.
        const QByteArray body = QStringLiteral("<report kind=\"Z\">Zł €</report>").toUtf8();
        QString problem;
        QElapsedTimer clock;
        clock.start();
        const auto answer = devices::fiscal_http::post_xml(server.url(QStringLiteral("/fiscal")), body, problem, 500);
        // Below the silent server's 2000, so a post that waited for the answer after all would be
        // noticed.
        QVERIFY(clock.elapsed() < 1800);
        QCOMPARE(answer.has_value(), answered);
        // The problem text is filled exactly when there is no answer, so a caller can rely on
        // finding a reason.
        QCOMPARE(problem.isEmpty(), answered);
        if (answered)
            QCOMPARE(*answer, QByteArray("<answer><serial>99IEB012345</serial></answer>"));
        const auto requests = server.requests();
        // Holds for the failing rows too: the request arrived even where the answer was refused or
        // came too late, and it was not sent a second time.
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(requests[0].body, body);
        QCOMPARE(requests[0].header("content-type"), QByteArray("text/xml; charset=utf-8"));
        // The blank after the path belongs to the check: it ends the path in the request line, so
        // a longer path would not match.
        QVERIFY(requests[0].head.startsWith("POST /fiscal "));
    }

    void fiscal_post_refuses_no_address()
    {
        QString problem;
        QVERIFY(!devices::fiscal_http::post_xml(QStringLiteral("192.168.1.9"), "<x/>", problem));
        QVERIFY(!problem.isEmpty());
    }

    // The Italian envelope: the serial command first, then the given XML unchanged.
    void italian_envelope()
    {
        const QString xml = QStringLiteral("<printerFiscalReport><printZReport operator=\"1\" /></printerFiscalReport>");
        const QByteArray e = devices::fiscal_http::italian_envelope(xml);
        QVERIFY(e.contains("<s:Envelope"));
        const qsizetype serial = e.indexOf("<readSerialNumber/>");
        const qsizetype given = e.indexOf(xml.toUtf8());
        // indexOf gives -1 for text it does not find, so this also fails when the command is
        // missing.
        QVERIFY(serial > 0);
        // Looking for the whole XML as one run of bytes shows that it was neither escaped nor
        // reformatted. If it were, the -1 would be smaller than serial and the check would fail.
        QVERIFY(given > serial);
    }
};

// The guiless form makes a QCoreApplication, which is enough for sockets and timers, so the tests
// run without a display.
QTEST_GUILESS_MAIN(test_device_lines)
#include "test_device_lines.moc"

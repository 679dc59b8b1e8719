// The card call every card step runs (framework::card_call): the sign-on and the one more
// try, the order in which an answer is judged and its texts, which failures stop the
// action, the report to the error window, the step left out without a driver; the desk's
// terminal from its code-list entry and the device file; the password change.
#include <QtTest>

#include <QTemporaryDir>

#include "framework/card_log.h"
#include "framework/device_secrets.h"
#include "platform/devices/card_terminal_sim.h"
#include "platform/devices/card_terminal_tcp.h"
#include "platform/os/secret_file.h"

using devices::card_terminal;
using devices::card_terminal_sim;
using framework::card_operation;

namespace {

// The host passed to every card call here. It drops the status texts and keeps no state, so the
// tests see a failure through the outcome and the report hook, not through the host.
struct quiet_host : devices::card_host {
    void status(const QString&) override {}
    bool unattended() const override { return true; }
};

using answers = QList<card_terminal_sim::answer>;

// An answer in which only the result of the call is set and the rest keeps its defaults. It stands
// for a call that failed as such, unlike status_of, which builds what the terminal itself said.
card_terminal_sim::answer result(int r)
{
    card_terminal_sim::answer a;
    a.result = r;
    return a;
}

}  // namespace

// Qt Test carries column values by their meta type, so both types must be declared, outside any
// namespace and ahead of the addColumn and QFETCH that use them.
Q_DECLARE_METATYPE(card_operation)
Q_DECLARE_METATYPE(answers)

class test_card_call : public QObject {
    Q_OBJECT

private slots:
    // Each row scripts the terminal's answers in the order they are used up, one per operation, so
    // script and calls have the same number of entries. A new row must keep to that, because
    // judged also checks that no answer is left over.
    void judged_data()
    {
        QTest::addColumn<card_operation>("op");
        QTest::addColumn<answers>("script");
        QTest::addColumn<QString>("calls");     // the operations the terminal saw
        QTest::addColumn<bool>("ok");
        // Separate from ok, since a failed call need not stop the action: the two currency rows
        // marked "goes on" have both false.
        QTest::addColumn<bool>("stops");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("pauses");

        const auto ok = card_terminal_sim::approved();
        // This status is 90, as the message "Communication Error: 90" shows when no retry follows.
        const auto off = card_terminal_sim::status_of(card_terminal::asks_sign_on);
        // Same form as refused below, a status of 0 with an error text. Only the text tells them
        // apart: one beginning with 173 leads to a sign-on, another one is a refusal.
        const auto off173 = card_terminal_sim::status_of(0, QStringLiteral("173 not signed on"), 1);
        const auto signed_on = card_terminal_sim::status_of(0);
        const auto refused = card_terminal_sim::status_of(0, QStringLiteral("Karte abgelehnt"), 1);
        using O = card_operation;
        QTest::newRow("paid") << O::auth << answers{ok} << "vxauth" << true << false << "" << 0;
        // Traced: vxauth is answered with the request to sign on, vxsign succeeds, one pause
        // follows, and the second vxauth is approved. The caller sees ok and no message.
        QTest::newRow("sign-on, then paid") << O::auth << answers{off, signed_on, ok} << "vxauth vxsign vxauth" << true << false << "" << 1;
        QTest::newRow("173 asks for the sign-on too") << O::reversal << answers{off173, signed_on, ok} << "vxvoid vxsign vxvoid" << true << false << "" << 1;
        QTest::newRow("end of day signs on") << O::eod << answers{off, signed_on, ok} << "vxeod vxsign vxeod" << true << false << "" << 1;
        // The second request to sign on is not followed by another vxsign. It is judged like any
        // other status, which keeps a terminal that goes on asking from causing an endless loop.
        // The pause count is 1 because the sign-on itself succeeded.
        QTest::newRow("one more try only") << O::auth << answers{off, signed_on, off} << "vxauth vxsign vxauth" << false << true << "Communication Error: 90" << 1;
        // The message comes from the failed sign-on, not from the first vxauth, so the user reads
        // why the sign-on was refused. No pause is made, as nothing is tried again.
        QTest::newRow("sign-on fails: no second try") << O::auth << answers{off, refused} << "vxauth vxsign" << false << true << "Karte abgelehnt" << 0;
        // This operation and the password change are not followed by a sign-on and a second try:
        // the 90 is reported at once.
        QTest::newRow("sign-on at opening: no retry") << O::signbox << answers{off} << "vxsignbox" << false << true << "Communication Error: 90" << 0;
        QTest::newRow("password: no retry") << O::password << answers{off} << "vxpw" << false << true << "Communication Error: 90" << 0;
        // A result of 5 means an unsupported currency for payments, the end of day and the sign-on
        // at opening. It stops the payment only.
        QTest::newRow("currency") << O::auth << answers{result(5)} << "vxauth" << false << true << "Currency not supported!" << 0;
        // Still a failure with a message that is reported, but stops is false, so the caller may
        // carry on with its next step.
        QTest::newRow("currency at the end of day goes on") << O::eod << answers{result(5)} << "vxeod" << false << false << "Currency not supported!" << 0;
        QTest::newRow("currency at the sign-on goes on") << O::signbox << answers{result(5)} << "vxsignbox" << false << false << "Currency not supported!" << 0;
        // A password change has no currency, so here 5 falls in with the other bad results and
        // gets their text.
        QTest::newRow("password: 5 is a failed call") << O::password << answers{result(5)} << "vxpw" << false << true << "Interface call failed (dll)!" << 0;
        QTest::newRow("failed call") << O::auth << answers{result(3)} << "vxauth" << false << true << "Interface call failed (dll)!" << 0;
        // This answer is bad in three ways: result 2, status 7 and a refusal text. The result of
        // the call is judged first, so neither the 7 nor the "x" shows up in the message.
        QTest::newRow("failed call before the terminal's text") << O::auth << answers{[] { auto a = card_terminal_sim::status_of(7, QStringLiteral("x"), 1); a.result = 2; return a; }()} << "vxauth" << false << true << "Interface call failed (dll)!" << 0;
        // The call itself worked, so the status is judged next: 7 wins over the refusal text "x".
        // The refusal text is used only when both result and status are fine, as in the next row.
        QTest::newRow("communication before refusal") << O::auth << answers{card_terminal_sim::status_of(7, QStringLiteral("x"), 1)} << "vxauth" << false << true << "Communication Error: 7" << 0;
        QTest::newRow("refused") << O::auth << answers{refused} << "vxauth" << false << true << "Karte abgelehnt" << 0;
    }
    void judged()
    {
        QFETCH(card_operation, op);
        QFETCH(answers, script);
        QFETCH(QString, calls);
        QFETCH(bool, ok);
        QFETCH(bool, stops);
        QFETCH(QString, message);
        QFETCH(int, pauses);
        // The script is shared between the test and the simulated terminal: the test loads the
        // answers here, card_call uses them up through the terminal, and afterwards the test reads
        // the recorded calls from the same object.
        auto s = std::make_shared<card_terminal_sim::script>();
        for (const auto& a : script)
            s->answers.push_back(a);
        card_terminal_sim t(s);
        quiet_host host;
        framework::card_request r;
        r.operation = op;
        r.currency = QStringLiteral("EUR");
        r.cents = 2550;
        QList<int> paused;
        // The hook notes the requested milliseconds instead of waiting, so the retry rows don't
        // slow the test. Both hooks capture local lists by reference, and these live until the
        // checks are done.
        r.pause = [&](int ms) { paused << ms; };
        QStringList reported;
        r.report = [&](const QString& text) { reported << text; };
        const framework::card_outcome o = framework::card_call(&t, host, r);
        QStringList seen;
        for (const auto& c : s->calls)
            seen << c.kind;
        // Comparing the joined kinds checks which operations ran, how many and in which order.
        QCOMPARE(seen.join(u' '), calls);
        QCOMPARE(o.ok, ok);
        QCOMPARE(o.stops, stops);
        QCOMPARE(o.message, message);
        QCOMPARE(paused.size(), pauses);
        // The guard keeps paused[0] from being read on an empty list. The size was compared just
        // before, and a failed QCOMPARE leaves the function.
        if (pauses)
            QCOMPARE(paused[0], 1000);
        // A failure is reported exactly once, with the text that is also in the outcome, even when
        // it doesn't stop the action. A success reports nothing, including one reached by way of a
        // sign-on.
        QCOMPARE(reported, ok ? QStringList{} : QStringList{message});
        // An answer left over means card_call gave up earlier than the row expects.
        QVERIFY(s->answers.empty());
    }

    // The request as the terminal gets it: amount in cents, the sign of a refund and of a
    // positive reversal, the authorisation's fields.
    void request_fields()
    {
        auto s = std::make_shared<card_terminal_sim::script>();
        // One answer for each of the two calls. Approved at once, neither needs a sign-on, so
        // calls[0] is the reversal and calls[1] the payment.
        s->answers = {card_terminal_sim::approved(), card_terminal_sim::approved()};
        card_terminal_sim t(s);
        quiet_host host;
        framework::card_request r;
        r.operation = card_operation::reversal;
        r.currency = QStringLiteral("CHF");
        r.cents = 1999;
        // Asks for an explicit "+" on a positive amount. The second call clears it, so its "-" can
        // only come from the negative cents.
        r.reversal_sign = true;
        r.inst = QStringLiteral("SIMBANK");
        r.transrh = QStringLiteral("H000123");
        r.password = QStringLiteral("123456");
        r.port = QStringLiteral("00002");
        QVERIFY(framework::card_call(&t, host, r).ok);
        // The request is reused, so fields not set again, such as currency, transrh and port, keep
        // the reversal's values.
        r.operation = card_operation::auth;
        r.cents = -500;
        r.reversal_sign = false;
        r.inst = QStringLiteral("*AUTH");
        r.reg = QStringLiteral("R0042");
        r.authid = QStringLiteral("AUTH77");
        QVERIFY(framework::card_call(&t, host, r).ok);
        QCOMPARE(s->calls[0].sign, QStringLiteral("+"));
        // The amount goes out in cents as eight digits filled with zeros: 1999 becomes "00001999".
        QCOMPARE(s->calls[0].amount, QStringLiteral("00001999"));
        QCOMPARE(s->calls[0].transrh, QStringLiteral("H000123"));
        QCOMPARE(s->calls[0].port, QStringLiteral("00002"));
        QCOMPARE(s->calls[1].sign, QStringLiteral("-"));
        // The sign travels in its own field and the amount stays without one: -500 becomes "-" and
        // "00000500".
        QCOMPARE(s->calls[1].amount, QStringLiteral("00000500"));
        QCOMPARE(s->calls[1].inst, QStringLiteral("*AUTH"));
        QCOMPARE(s->calls[1].reg, QStringLiteral("R0042"));
        QCOMPARE(s->calls[1].authid, QStringLiteral("AUTH77"));
    }

    void skipped_without_driver()
    {
        quiet_host host;
        framework::card_request r;
        bool reported = false;
        r.report = [&](const QString&) { reported = true; };
        const auto o = framework::card_call(nullptr, host, r);
        // Without a terminal the outcome is ok, so that the action goes on. A caller that must
        // know whether a card was really charged has to look at skipped as well.
        QVERIFY(o.ok);
        QVERIFY(o.skipped);
        QVERIFY(!reported);
    }

    // Over the line: a terminal that must be signed on first is signed on and paid in one
    // call; one that drops the line is a communication error.
    void over_the_line()
    {
        devices::card_terminal_server terminal;
        QVERIFY(terminal.start());
        terminal.set_needs_sign_on(true);
        // The port is read after start(), when the server is listening.
        devices::card_terminal_tcp t(QStringLiteral("127.0.0.1"), terminal.port(), 3000);
        quiet_host host;
        framework::card_request r;
        // No operation is set, so this relies on the default of card_request.
        r.currency = QStringLiteral("EUR");
        r.cents = 100;
        r.pause = [](int) {};
        auto o = framework::card_call(&t, host, r);
        QVERIFY2(o.ok, qPrintable(o.message));
        QVERIFY(terminal.signed_on());
        // Three calls: the first try that is told to sign on, the sign-on, and the second try. The
        // cast gives both sides of QCOMPARE the same type, which it demands.
        QCOMPARE(terminal.calls().size(), size_t(3));
        devices::card_terminal_server::reply drop;
        drop.drop = true;
        // The terminal is signed on by now, so the dropped line is the first thing this call
        // meets.
        terminal.script(drop);
        o = framework::card_call(&t, host, r);
        // The driver's own code for a dropped line is reported in the same form as a status sent
        // by the terminal.
        QCOMPARE(o.message, QStringLiteral("Communication Error: %1").arg(devices::card_terminal_tcp::connection_dropped));
    }

    // Positions 113-119 of the desk's entry; "*" marks send the password to the device file.
    void desk_terminal_data()
    {
        // Seven characters: the first is the port, the other six are the password.
        QTest::addColumn<QString>("at113");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("password");
        // "3654321" splits into "3" and "654321", and the port is filled with zeros to five
        // digits, "00003".
        QTest::newRow("clear") << "3654321" << true << "00003" << "654321";
        QTest::newRow("in the device file") << "7******" << true << "00007" << "secret";
        // Without a usable port the desk has no terminal, and the password is left empty too
        // although the entry holds one.
        QTest::newRow("no port") << " 654321" << false << "" << "";
        QTest::newRow("port 0") << "0654321" << false << "" << "";
        // The port alone isn't enough: a blank password also means no terminal, and then the port
        // is not given either.
        QTest::newRow("no password") << "3      " << false << "" << "";
    }
    void desk_terminal()
    {
        QFETCH(QString, at113);
        QFETCH(bool, present);
        QFETCH(QString, port);
        QFETCH(QString, password);
        QTemporaryDir root;
        QString problem;
        // Written for every row, so the "clear" row also shows that a password in the entry itself
        // is used although the file holds one for this desk.
        QVERIFY(framework::device_secrets::write(root.path(), QStringLiteral("card.015"), QStringLiteral("secret"), problem));
        // The desk's number "015" leads to the entry card.015 in the device file.
        const auto d = framework::card_desk::of(at113.left(1), at113.mid(1), QStringLiteral("015"), root.path());
        QCOMPARE(d.present, present);
        QCOMPARE(d.port, port);
        QCOMPARE(d.password, password);
    }

    // The file is the owner's alone; a file others may read is refused and gives nothing.
    void device_file_is_owners()
    {
        QTemporaryDir root;
        QString problem;
        // Written as "Card.001" and read below as "card.001": the case of a name doesn't matter.
        QVERIFY(framework::device_secrets::write(root.path(), QStringLiteral("Card.001"), QStringLiteral("111111"), problem));
        QVERIFY(framework::device_secrets::write(root.path(), QStringLiteral("tse.dev1"), QStringLiteral("12345"), problem));
        const QString path = root.filePath(framework::device_secrets::file_name());
        QVERIFY(!os::secret_file::open_to_others(path));
        QCOMPARE(framework::device_secrets::value(root.path(), QStringLiteral("card.001")), QStringLiteral("111111"));
        // Writing an empty value takes the old one away, while the other entry must still read
        // back.
        QVERIFY(framework::device_secrets::write(root.path(), QStringLiteral("card.001"), {}, problem));
        QVERIFY(framework::device_secrets::value(root.path(), QStringLiteral("card.001")).isEmpty());
        QCOMPARE(framework::device_secrets::value(root.path(), QStringLiteral("tse.dev1")), QStringLiteral("12345"));
        // setPermissions replaces the whole set, so the owner's rights are repeated and only
        // reading by others is added.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        // The value is still in the file, but none is handed out while others may read it. The
        // problem text names the chmod that helps.
        QVERIFY(framework::device_secrets::value(root.path(), QStringLiteral("tse.dev1"), &problem).isEmpty());
        QVERIFY(problem.contains(QStringLiteral("chmod 600")));
        // Writing is refused too, so no new value gets into a file that others can read.
        QVERIFY(!framework::device_secrets::write(root.path(), QStringLiteral("tse.dev1"), QStringLiteral("x"), problem));
    }

    // What the program writes is sealed under the installation's device key: the file holds
    // no clear value, each value reads back, a hand-written clear line still reads, a sealed
    // value moved to another name or opened under another key gives nothing and says so.
    void device_file_sealed_data()
    {
        QTest::addColumn<QString>("tamper");   // what is done to the file before reading
        QTest::addColumn<QString>("card001");  // read back
        QTest::addColumn<bool>("problem");
        QTest::newRow("as written") << "" << "111111" << false;
        QTest::newRow("hand-written clear line") << "clear" << "111111" << false;
        QTest::newRow("value moved to another name") << "moved" << "" << true;
        QTest::newRow("another installation's key") << "key" << "" << true;
        QTest::newRow("one byte changed") << "byte" << "" << true;
    }
    void device_file_sealed()
    {
        QFETCH(QString, tamper);
        QFETCH(QString, card001);
        QFETCH(bool, problem);
        QTemporaryDir root;
        QString why;
        const QString path = root.filePath(framework::device_secrets::file_name());
        const QString key = root.filePath(framework::device_secrets::key_file_name());
        QVERIFY2(framework::device_secrets::write(root.path(), QStringLiteral("card.001"), QStringLiteral("111111"), why), qPrintable(why));
        QVERIFY2(framework::device_secrets::write(root.path(), QStringLiteral("card.002"), QStringLiteral("222222"), why), qPrintable(why));
        QVERIFY(!os::secret_file::open_to_others(key));
        // Opens the file anew on each call, so it shows the current state. If the file can't be
        // opened the result is empty, which the search for "sealed:" below would catch.
        auto contents = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray written = contents();
        QVERIFY(!written.contains("111111") && !written.contains("222222"));
        QVERIFY(written.contains("card.001=sealed:"));
        QByteArray text = written;
        if (tamper == u"clear") {
            // Cuts out the text from "card.001=" up to the next line end and puts the clear line
            // in its place. The card.002 line stays sealed, so both kinds stand in one file.
            text.replace(text.mid(text.indexOf("card.001="), text.indexOf('\n', text.indexOf("card.001=")) - text.indexOf("card.001=")),
                         "card.001=111111");
        } else if (tamper == u"moved") {
            // Swaps the two values while the names stay, which relies on card.001 being the first
            // line and card.002 the second. Each value is intact, so the failure comes from the
            // name it now stands under.
            const auto lines = text.split('\n');
            text = "card.001=" + lines[1].mid(lines[1].indexOf('=') + 1) + "\ncard.002=" + lines[0].mid(lines[0].indexOf('=') + 1) + "\n";
        } else if (tamper == u"key") {
            // QFile::copy doesn't overwrite, so the key must be removed first. The first write
            // into the other directory creates a key there, and that one is brought over.
            QFile::remove(key);
            QTemporaryDir other;
            QVERIFY(framework::device_secrets::write(other.path(), QStringLiteral("x"), QStringLiteral("y"), why));
            QVERIFY(QFile::copy(other.filePath(framework::device_secrets::key_file_name()), key));
        } else if (tamper == u"byte") {
            // "card.001=sealed:" has 16 characters, so an offset of 20 falls on the fifth
            // character of the sealed text, not on the name or the marker.
            const qsizetype at = text.indexOf("card.001=sealed:") + 20;
            // Gives a different character in every case: an A turns into B, anything else into A.
            text[at] = text[at] == 'A' ? 'B' : 'A';
        }
        // The row "as written" leaves the file untouched. The block closes the file at its end, so
        // the text is on disk before it is read back.
        if (text != written) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
        }
        // The checks below judge by whether this text is empty, so nothing from earlier calls may
        // remain in it.
        why.clear();
        QCOMPARE(framework::device_secrets::value(root.path(), QStringLiteral("card.001"), &why), card001);
        QCOMPARE(!why.isEmpty(), problem);
        // the whole file: what opens is there, what does not is left out and named
        why.clear();
        const auto all = framework::device_secrets::read(root.path(), why);
        QVERIFY(all);
        QCOMPARE(all->count(QStringLiteral("card.001")) == 1, !card001.isEmpty());
        QCOMPARE(why.contains(QStringLiteral("card.001")), problem);
        // a write keeps the other entries as they stand and seals the new value
        QVERIFY(framework::device_secrets::write(root.path(), QStringLiteral("card.003"), QStringLiteral("333333"), why));
        // The entry must read exactly as before the write: one that opened still opens, and one
        // that didn't is neither repaired nor lost from view.
        QCOMPARE(framework::device_secrets::value(root.path(), QStringLiteral("card.001")), card001);
        QCOMPARE(framework::device_secrets::value(root.path(), QStringLiteral("card.003")), QStringLiteral("333333"));
        QVERIFY(!contents().contains("333333"));
    }

    // The password change: the terminal takes the new password only from the old one, and
    // the new one is kept in the device file; a refused change keeps the old one there.
    void password_change()
    {
        QTemporaryDir root;
        QString problem;
        QVERIFY(framework::device_secrets::write(root.path(), QStringLiteral("card.001"), QStringLiteral("111111"), problem));
        devices::card_terminal_server terminal;
        QVERIFY(terminal.start());
        // The terminal starts with the password that was just written to the device file. The
        // first change depends on the two being equal.
        terminal.set_password(QStringLiteral("111111"));
        devices::card_terminal_tcp t(QStringLiteral("127.0.0.1"), terminal.port(), 3000);
        quiet_host host;
        // The stars send the lookup to card.001, so the desk holds "111111" from here on.
        auto desk = framework::card_desk::of(QStringLiteral("1"), QStringLiteral("******"), QStringLiteral("001"), root.path());
        auto o = framework::card_change_password(&t, host, desk, QStringLiteral("001"), root.path(), QStringLiteral("222222"));
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(terminal.password(), QStringLiteral("222222"));
        QCOMPARE(framework::device_secrets::value(root.path(), QStringLiteral("card.001")), QStringLiteral("222222"));
        // The stale password of before is refused by the terminal; the file keeps the new one.
        o = framework::card_change_password(&t, host, desk, QStringLiteral("001"), root.path(), QStringLiteral("333333"));
        // The desk object was not read again after the first change and still carries "111111",
        // which the terminal no longer takes.
        QVERIFY(!o.ok);
        QCOMPARE(o.message, QStringLiteral("Wrong terminal password"));
        QCOMPARE(terminal.password(), QStringLiteral("222222"));
        QCOMPARE(framework::device_secrets::value(root.path(), QStringLiteral("card.001")), QStringLiteral("222222"));
        // The last recorded call shows that the stale password and the wanted new one were really
        // sent, so the refusal came from the terminal.
        QCOMPARE(terminal.calls().back().password, QStringLiteral("111111"));
        QCOMPARE(terminal.calls().back().newpassword, QStringLiteral("333333"));
    }
};

// No widget is used here, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(test_card_call)
#include "test_card_call.moc"

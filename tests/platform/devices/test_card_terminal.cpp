// The card terminal as drivers show it: the amount as the request takes it, drivers made by
// name for one use, and the simulator answering from its script and recording each call.
#include <QtTest>

#include "platform/devices/card_terminal_sim.h"

using devices::card_terminal;
using devices::card_terminal_sim;

namespace {

struct quiet_host : devices::card_host {
    QStringList shown;
    void status(const QString& text) override { shown << text; }
    bool unattended() const override { return true; }
};

}  // namespace

class test_card_terminal : public QObject {
    Q_OBJECT

private slots:
    void amount_data()
    {
        QTest::addColumn<long long>("cents");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("sign");
        QTest::newRow("one cent") << 1LL << "00000001" << " ";
        QTest::newRow("zero") << 0LL << "00000000" << " ";
        QTest::newRow("refund") << -12345LL << "00012345" << "-";
    }
    void amount()
    {
        QFETCH(long long, cents);
        QFETCH(QString, amount);
        QFETCH(QString, sign);
        card_terminal_sim t(std::make_shared<card_terminal_sim::script>());
        t.set_amount(cents);
        QCOMPARE(t.amount, amount);
        QCOMPARE(t.sign, sign);
    }

    // The script is answered in order, every call recorded with the request it saw; a call
    // past the script fails; a new answer clears what the last one left.
    void scripted_answers()
    {
        auto script = std::make_shared<card_terminal_sim::script>();
        auto first = card_terminal_sim::status_of(card_terminal::asks_sign_on);
        first.status = QStringLiteral("Please sign the terminal on");
        script->answers.push_back(first);
        script->answers.push_back(card_terminal_sim::status_of(0));
        script->answers.push_back(card_terminal_sim::approved(QStringLiteral("42")));
        card_terminal_sim::install(QStringLiteral("Card2"), script);
        QVERIFY(devices::card_driver_present(QStringLiteral("card2")));
        auto t = devices::make_card_driver(QStringLiteral("card2"));
        QVERIFY(t);
        quiet_host host;
        t->currency = QStringLiteral("EUR");
        t->set_amount(1);
        QCOMPARE(t->vxauth(QStringLiteral("Insert card"), QStringLiteral("Card check"), host), 0);
        QCOMPARE(t->out_return, card_terminal::asks_sign_on);
        QCOMPARE(host.shown, QStringList{QStringLiteral("Please sign the terminal on")});
        QCOMPARE(t->vxsign(host), 0);
        QCOMPARE(t->vxauth(QStringLiteral("Insert card"), QStringLiteral("Card check"), host), 0);
        QCOMPARE(t->out_return, 0);
        QCOMPARE(t->out_transr, QStringLiteral("42"));
        QCOMPARE(t->out_cardno, QByteArrayLiteral("4111111111111111"));
        QCOMPARE(t->vxauth({}, {}, host), 1);
        QVERIFY(t->out_cardno.isEmpty());
        QCOMPARE(t->out_fl, 1);
        QCOMPARE(script->calls.size(), size_t(4));
        QCOMPARE(script->calls[1].kind, QStringLiteral("vxsign"));
        QCOMPARE(script->calls[2].amount, QStringLiteral("00000001"));
        QCOMPARE(script->calls[2].message, QStringLiteral("Insert card"));
        t->clear_details();
        devices::install_card_driver(QStringLiteral("card2"), {});
        QVERIFY(!devices::make_card_driver(QStringLiteral("card2")));
    }
};

QTEST_MAIN(test_card_terminal)
#include "test_card_terminal.moc"

// The welcome tour and the what's-new window over the seed's pages.
#include <QtTest>

#include <QTextBrowser>

#include "framework/forms/messages.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "shell/m_entrance.h"
#include "shell_fixture.h"

// Walks the tour and the what's-new window through their public methods and named child controls,
// each test on its own desk installation. The tour goes forward to its choice page and one step
// back; in another test it is left through exit(), and the effect is read from the globals and
// from the c_genera table. The remaining tests cover a language without pages and the turning of
// page text into HTML. The tests that set the shared installation empty it again as their last
// step.
class test_entrance : public QObject {
    Q_OBJECT

private slots:
    void pages_then_choice()
    {
        // Declared before the tour because locals are destroyed in reverse order: the tour goes
        // first, while the installation it was given still exists.
        fixture::desk_installation d;
        nelvform::set_installation(d.inst);
        shell::m_entrance tour(d.inst);
        tour.start();
        QVERIFY(tour.has_pages());
        auto* back = tour.findChild<nelvcmdbutton*>(QStringLiteral("cmdback"));
        auto* forth = tour.findChild<nelvcmdbutton*>(QStringLiteral("cmdforth"));
        auto* header = tour.findChild<nelvtextbox*>(QStringLiteral("Text1"));
        QVERIFY(!back->isEnabled());
        QCOMPARE(header->text(), QStringLiteral("Welcome"));
        QCOMPARE(tour.caption(), QStringLiteral("Welcome"));
        // Every page of the language, the what's-new page included, then the choice page.
        QStringList seen{header->text()};
        // The last cmdforth() lands on the choice page, so the inner check keeps that page's
        // header out of the list. The header read before the loop is the first entry and three
        // more steps add the rest, 1 + 3 = 4.
        while (!tour.on_choice_page()) {
            tour.cmdforth();
            if (!tour.on_choice_page())
                seen << header->text();
        }
        QCOMPARE(seen.size(), 4);
        QVERIFY(!forth->isEnabled());
        QVERIFY(back->isEnabled());
        tour.cmdback();
        QVERIFY(!tour.on_choice_page());
        // Pages are counted from zero: with four pages, one step back from the choice page lands
        // on the last one, number 3.
        QCOMPARE(tour.current(), 3);
        QVERIFY(forth->isEnabled());
        nelvform::set_installation({});
    }

    // A demonstration house is taken only where the installation has it; otherwise the
    // choice is refused with a notice, nothing is stored and the tour stays open.
    void choice_writes_settings_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<QString>("firm");
        // An empty entrance means "whatever the table held before the tour"; the test fills it in
        // itself. An empty notice in the next column means that the choice is accepted.
        QTest::addColumn<QString>("entrance");
        QTest::addColumn<QString>("notice");
        QTest::newRow("demo hostel, ask again") << true << QStringLiteral("2") << true << QStringLiteral("002")
                                                << QStringLiteral("Y") << QString();
        QTest::newRow("keep the house, not again") << false << QStringLiteral(" ") << false << QStringLiteral("001")
                                                   << QStringLiteral("N") << QString();
        // refused: the stored show-again flag stays as the seed has it
        QTest::newRow("demo hotel, not a house here") << true << QStringLiteral("3") << false << QStringLiteral("001")
                                                      << QString() << QStringLiteral("(002/001)");
        QTest::newRow("demo hostel, fresh installation") << false << QStringLiteral("2") << false << QStringLiteral("001")
                                                         << QString() << QStringLiteral("(001/002)");
    }
    void choice_writes_settings()
    {
        QFETCH(bool, demo);
        QFETCH(QString, choice);
        QFETCH(bool, ask);
        QFETCH(QString, firm);
        QFETCH(QString, entrance);
        QFETCH(QString, notice);
        fixture::desk_installation d(demo);
        nelvform::set_installation(d.inst);
        db::cursor& c = d.table(QStringLiteral("c_genera"));
        // Read before the tour runs, so the comparison at the end shows that a refused choice left
        // the row alone. The key is padded with blanks to ten characters, like the one for firm.
        if (entrance.isEmpty()) {
            QVERIFY(c.seek(QStringLiteral("entrance  ")));
            entrance = c.get(QStringLiteral("code")).text().trimmed();
        }
        QStringList told;
        // Records each message and answers 1 in place of a dialog. The responder that was there
        // before is kept and put back once the tour is gone.
        const auto before = forms::messages::set_responder([&](const forms::question& q) {
            told << q.message;
            return 1;
        });
        {
            shell::m_entrance tour(d.inst);
            tour.start();
            tour.findChild<nelvcheckbox*>(QStringLiteral("i_entask"))->setChecked(ask);
            tour.exit(choice);
            // Only an accepted choice finishes the tour; a refused one leaves it open.
            QCOMPARE(tour.finished(), notice.isEmpty());
        }
        forms::messages::set_responder(before);
        QCOMPARE(told.size(), notice.isEmpty() ? 0 : 1);
        if (!notice.isEmpty()) {
            // The tail in brackets differs between the two refused rows, so it shows that the
            // notice was filled in for this very choice.
            QVERIFY(told[0].endsWith(notice));
            QVERIFY(!told[0].contains(QLatin1String("***")));
        }
        const auto& g = framework::g().inst;
        QCOMPARE(g.g_firm, firm);
        // g_firmc is compared for accepted choices only, while g_firm must match in both cases:
        // after a refusal it is still 001.
        if (notice.isEmpty())
            QCOMPARE(framework::g().run.g_firmc, firm);
        // This cursor was opened before the tour wrote its settings, so it is refreshed before the
        // rows are looked up again.
        c.refresh();
        QVERIFY(c.seek(QStringLiteral("firm      ")));
        QCOMPARE(c.get(QStringLiteral("code")).text().trimmed(), firm);
        QVERIFY(c.seek(QStringLiteral("entrance  ")));
        QCOMPARE(c.get(QStringLiteral("code")).text().trimmed(), entrance);
        nelvform::set_installation({});
    }

    void no_page_in_the_language()
    {
        fixture::desk_installation d;
        // Changed after the fixture is built and before either window, so both are created under a
        // language that has no pages.
        framework::g().inst.g_language = QStringLiteral("X ");
        shell::m_entrance tour(d.inst);
        QVERIFY(!tour.has_pages());
        shell::m_new news(d.inst);
        QVERIFY(!news.has_page());
    }

    void whats_new_page_and_plain_text()
    {
        fixture::desk_installation d;
        shell::m_new news(d.inst);
        QVERIFY(news.has_page());
        QCOMPARE(news.findChild<nelvtextbox*>(QStringLiteral("Text1"))->text(), QStringLiteral("What is new"));
        // Page text is data: markup stays text, addresses become links.
        const QString html = shell::entrance_html(QStringLiteral("<b>x</b> see https://example.invalid/a?b=1"));
        QVERIFY(html.contains(QStringLiteral("&lt;b&gt;")));
        QVERIFY(html.contains(QStringLiteral("<a href=\"https://example.invalid/a?b=1\">")));
    }
};

QTEST_MAIN(test_entrance)
#include "test_entrance.moc"

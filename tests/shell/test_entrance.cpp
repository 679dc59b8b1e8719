// The welcome tour and the what's-new window over the seed's pages.
#include <QtTest>

#include <QTextBrowser>

#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "shell/m_entrance.h"
#include "shell_fixture.h"

class test_entrance : public QObject {
    Q_OBJECT

private slots:
    void pages_then_choice()
    {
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
        QCOMPARE(tour.current(), 3);
        QVERIFY(forth->isEnabled());
        nelvform::set_installation({});
    }

    void choice_writes_settings_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<QString>("firm");
        QTest::addColumn<QString>("entrance");
        QTest::newRow("demo hostel, ask again") << QStringLiteral("2") << true << QStringLiteral("002") << QStringLiteral("Y");
        QTest::newRow("keep the house, not again") << QStringLiteral(" ") << false << QStringLiteral("001") << QStringLiteral("N");
    }
    void choice_writes_settings()
    {
        QFETCH(QString, choice);
        QFETCH(bool, ask);
        QFETCH(QString, firm);
        QFETCH(QString, entrance);
        fixture::desk_installation d;
        nelvform::set_installation(d.inst);
        {
            shell::m_entrance tour(d.inst);
            tour.start();
            tour.findChild<nelvcheckbox*>(QStringLiteral("i_entask"))->setChecked(ask);
            tour.exit(choice);
            QVERIFY(tour.finished());
        }
        const auto& g = framework::g().inst;
        QCOMPARE(g.g_firm, firm);
        QCOMPARE(framework::g().run.g_firmc, firm);
        QCOMPARE(g.g_entrance, entrance);
        db::cursor& c = d.table(QStringLiteral("c_genera"));
        QVERIFY(c.seek(QStringLiteral("firm      ")));
        QCOMPARE(c.get(QStringLiteral("code")).text().trimmed(), firm);
        QVERIFY(c.seek(QStringLiteral("entrance  ")));
        QCOMPARE(c.get(QStringLiteral("code")).text().trimmed(), entrance);
        nelvform::set_installation({});
    }

    void no_page_in_the_language()
    {
        fixture::desk_installation d;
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

// A reservation opened from the guest's stay history and active list: the history borrows a
// hidden idle form of the desk's list and shows it on the row's path, the active list takes a
// visible idle one; a reservation that is gone opens nothing (the borrowed form hides again),
// and a user kept to the own house opens nothing of another house.
#include <QtTest>

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "desk_api/reser_pool.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "guests/guest_history.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "reservation/reservation_forms.h"

using fixtures::house_fixture;
using fixtures::ymd;

class test_guest_opens : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { reservation::register_forms(); }
    void init() { fixtures::sign_on(); }

    void opened_from_history_and_active_list_data()
    {
        QTest::addColumn<bool>("history");
        QTest::addColumn<QString>("ident");
        QTest::addColumn<QString>("house");
        QTest::addColumn<bool>("own_house_only");
        QTest::addColumn<bool>("opened");
        QTest::newRow("history, path 2") << true << QStringLiteral("R1") << QStringLiteral("001001") << false << true;
        QTest::newRow("active list") << false << QStringLiteral("R1") << QStringLiteral("001001") << false << true;
        QTest::newRow("history, reservation gone") << true << QStringLiteral("GONE") << QStringLiteral("001001") << false << false;
        QTest::newRow("another house, kept to the own") << true << QStringLiteral("R1") << QStringLiteral("002001") << true << false;
    }
    void opened_from_history_and_active_list()
    {
        QFETCH(bool, history);
        QFETCH(QString, ident);
        QFETCH(QString, house);
        QFETCH(bool, own_house_only);
        QFETCH(bool, opened);
        fixtures::form_desk d;
        // the pooled reservation forms go before the house they work on: its database is
        // dropped with the desk, and a form still holding it would lose its connection
        const auto release_forms = qScopeGuard([] { desk_api::reser_pool::as_reser().clear(); });
        d.h.house();
        d.h.reservation(QStringLiteral("R1"), QStringLiteral("1"), house_fixture::guest_no(1),
                        {{QStringLiteral("count"), xbase::decimal(2)}, {QStringLiteral("regcode"), QStringLiteral("21")}});
        d.h.path(QStringLiteral("R1"), 1, ymd(2030, 6, 10), 2, 1);
        d.h.path(QStringLiteral("R1"), 2, ymd(2030, 6, 12), 2, 1);
        d.ready();
        framework::g().user.g_r_firm = own_house_only;
        desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
        QCOMPARE(guests::open_reservation(house.left(3), house.mid(3, 3), ident, history ? 2 : 0, history), opened);
        nelvform* form = nullptr;
        for (int i = 1; i <= pool.size(); ++i)
            if (pool.at(i))
                form = pool.at(i);
        if (own_house_only) {
            QVERIFY(!form);   // nothing asked of the pool
            return;
        }
        QVERIFY(form);
        QCOMPARE(desk_api::reser_pool::is_shown(form), opened);
        if (!opened)
            return;
        const db::cursor& head = form->session().at(QStringLiteral("s_reser"));
        QCOMPARE(head.text(QStringLiteral("ident")).trimmed(), QStringLiteral("R1"));
        const db::cursor& path = form->session().at(QStringLiteral("s_reser_p"));
        QCOMPARE(path.number(QStringLiteral("position")).to_int(), history ? 2LL : 1LL);
    }

    // The reservation opened from the active list comes to the front of the desk's windows,
    // also when the pool gives the desk's reservation form that stands shown behind the form
    // it is opened from.
    void opened_in_front()
    {
        fixtures::form_desk d;
        const auto release_forms = qScopeGuard([] { desk_api::reser_pool::as_reser().clear(); });
        d.h.house();
        d.h.reservation(QStringLiteral("R1"), QStringLiteral("1"), house_fixture::guest_no(1), {{QStringLiteral("regcode"), QStringLiteral("21")}});
        d.h.path(QStringLiteral("R1"), 1, ymd(2030, 6, 10), 2, 1);
        d.ready();
        QMainWindow main;
        auto* area = new QMdiArea;
        main.setCentralWidget(area);
        main.resize(900, 700);
        nelvform::set_mdi_area(area);
        const auto no_area = qScopeGuard([] { nelvform::set_mdi_area(nullptr); });
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        const auto over_it = [area] {
            QMdiSubWindow* o = area->addSubWindow(new QLabel(QStringLiteral("the guest file")));
            o->setAttribute(Qt::WA_DeleteOnClose);
            o->show();
            area->setActiveSubWindow(o);
            return o;
        };
        for (int round = 0; round < 2; ++round) {
            QMdiSubWindow* other = over_it();
            QCOMPARE(area->activeSubWindow(), other);
            QVERIFY(guests::open_reservation(d.h.org(), d.h.firm(), QStringLiteral("R1"), 0, false));
            QMdiSubWindow* active = area->activeSubWindow();
            QVERIFY(active && active != other);
            auto* form = qobject_cast<nelvform*>(active->widget());
            QVERIFY(form && form->isVisible());
            QCOMPARE(form->session().at(QStringLiteral("s_reser")).text(QStringLiteral("ident")).trimmed(), QStringLiteral("R1"));
        }
    }
};

QTEST_MAIN(test_guest_opens)
#include "test_guest_opens.moc"

// The rooms page of the reservation form: made on its first entry, its grid's clicks book
// and release in edit mode only and keep the path's counters, the sub-page shows them, and
// the save refuses an overbooked stay by the seeded rule unless the reservation is marked
// to be overbooked.
#include <QtTest>

#include <QRadioButton>

#include "engines/session_rules.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reser_desk.h"
#include "reservation/form/s_reser.h"
#include "reservation/reservation_forms.h"
#include "reservation/rooms/s_reser7.h"
#include "reservation/rooms/s_reser_room.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using reservation::s_reser;
using reservation::s_reser7;
using reservation::s_reser_room;

namespace {

const xbase::date june10 = ymd(2030, 6, 10);

// Rooms 101 (4 beds, 3 of them taken by R2 on every night) and 102 (2 beds); R1 for two
// guests over three nights without rooms.
struct desk {
    house_fixture h;
    QStringList told;
    forms::messages::responder before;

    desk()
    {
        h.house({{QStringLiteral("showf_r"), dec("30")}});
        h.room(QStringLiteral("101"), 4, 1);
        h.room(QStringLiteral("102"), 2, 1);
        for (int g : {1, 2})
            h.guest(house_fixture::guest_no(g), QStringLiteral("ST"), {{QStringLiteral("name1"), QStringLiteral("Guest %1").arg(g)}});
        for (const char* r : {"R1", "R2"}) {
            h.reservation(QString::fromLatin1(r), QString::fromLatin1(r).mid(1), house_fixture::guest_no(r[1] - '0'),
                          {{QStringLiteral("match1"), QString::fromLatin1(r)}, {QStringLiteral("number"), dec("2")}});
            h.path(QString::fromLatin1(r), 1, june10, 3, 2);
        }
        house_fixture::stay s;
        s.ident = QStringLiteral("R2");
        s.beds = dec("3");
        s.number = 3;
        h.days(s, june10, 3);
        h.booking(QStringLiteral("R2"), 1, QStringLiteral("101"), {{QStringLiteral("beds"), dec("3")}});
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        before = forms::messages::set_responder([this](const forms::question& q) {
            told << (q.row.isEmpty() ? q.message : q.row) + u' ' + q.message;
            return 1;
        });
    }
    ~desk()
    {
        forms::messages::set_responder(before);
        nelvform::set_installation({});
    }

    // The form on R1 with its rooms page made.
    std::unique_ptr<s_reser> open()
    {
        std::unique_ptr<s_reser> f = reser_test::form_on(reser_test::r1(), 7);
        return f;
    }
    QString path_value(s_reser& f, const char* field)
    {
        return f.session().at(QStringLiteral("s_reser_p")).number(QString::fromLatin1(field)).normalized().to_qstring();
    }
    long long stored_beds(const char* ident, const char* room)
    {
        long long n = 0;
        h.session().read_rows(QStringLiteral("SELECT sum(beds) FROM s_reser_hq WHERE ident = ? AND room = ?"),
                              {house_fixture::ident(QString::fromLatin1(ident)), xbase::padr(QString::fromLatin1(room), 9)},
                              [&](const std::vector<xbase::value>& r) {
                                  n = r[0].is_numeric() ? r[0].number().to_int() : 0;
                                  return false;
                              });
        return n;
    }
};

}  // namespace

class test_room_page : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        framework::set_session_rules(engines::session_rules());
        reservation::register_forms();
    }
    void cleanupTestCase() { framework::set_session_rules({}); }
    void init()
    {
        framework::g() = {};
        framework::g().user.g_user = QStringLiteral("ANNA      ");
        framework::g().inst.g_org = QStringLiteral("001");
        framework::g().inst.g_firm = QStringLiteral("001");
        os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
    }
    void cleanup() { os::clock::reset(); }

    // The page is made on entry; its grid lists both rooms with what is free over the stay.
    void page_made_on_entry()
    {
        desk d;
        auto f = d.open();
        s_reser7* page = reservation::rooms_page(*f);
        QVERIFY(page);
        auto* grid = f->findChild<s_reser_room*>(QStringLiteral("i_roomgrid"));
        QVERIFY(grid && grid == page->i_roomgrid);
        QVERIFY(grid->go_room(QStringLiteral("101")));
        db::cursor& w = f->session().at(QStringLiteral("w_roomres"));
        QCOMPARE(w.number(QStringLiteral("free")).to_int(), 1LL);
        QVERIFY(!w.text(QStringLiteral("booked")).trimmed().isEmpty());
        QVERIFY(grid->go_room(QStringLiteral("102")));
        QCOMPARE(w.number(QStringLiteral("free")).to_int(), 2LL);
        QVERIFY(f->findChild<QWidget*>(QStringLiteral("Pageframe1")));
    }

    // Browse mode: clicks change nothing. Edit mode: a whole room booked, a bed given back
    // (held as a fill-up bed) and booked again, the counters and the sub-page follow, the
    // save stores the booking.
    void clicks_book_in_edit_mode_only()
    {
        desk d;
        auto f = d.open();
        auto* grid = f->findChild<s_reser_room*>(QStringLiteral("i_roomgrid"));
        QVERIFY(grid->go_room(QStringLiteral("102")));
        grid->cmdin();
        QCOMPARE(d.path_value(*f, "bedsbooked"), QStringLiteral("0"));
        f->btns->cmdedit_click();
        QVERIFY(f->btns->editmode());
        grid->when();
        QVERIFY(grid->go_room(QStringLiteral("102")));
        grid->cmdin();
        QCOMPARE(d.path_value(*f, "bedsbooked"), QStringLiteral("2"));
        auto* booked = f->findChild<nelvdescript*>(QStringLiteral("d_bedsbooked"));
        QVERIFY(booked);
        QCOMPARE(booked->text(), QStringLiteral("2"));
        // the bed given back from the room the path held whole becomes a fill-up bed
        grid->cmdminus();
        QCOMPARE(d.path_value(*f, "bedsbooked"), QStringLiteral("2"));
        QCOMPARE(d.path_value(*f, "bfill"), QStringLiteral("1"));
        grid->cmdplus();
        QCOMPARE(d.path_value(*f, "bfill"), QStringLiteral("0"));
        // fill-up beds are their own group
        auto* fill = f->findChild<QRadioButton*>(QStringLiteral("opt_group10"));
        QVERIFY(fill);
        fill->click();
        QCOMPARE(grid->group(), 10);
        f->btns->cmdadd_click();
        QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|')));
        QCOMPARE(d.stored_beds("R1", "102"), 2LL);
    }

    // Two beds where one is free: the seeded rule refuses the save and the form stays in
    // edit mode with its booking; one bed given back, the save passes.
    void overbooking_refused_by_the_rule()
    {
        desk d;
        auto f = d.open();
        auto* grid = f->findChild<s_reser_room*>(QStringLiteral("i_roomgrid"));
        f->btns->cmdedit_click();
        grid->when();
        QVERIFY(grid->go_room(QStringLiteral("101")));
        grid->cmdin();
        grid->cmdplus();
        QCOMPARE(d.path_value(*f, "bedsbooked"), QStringLiteral("2"));
        f->btns->cmdadd_click();
        QVERIFY(f->btns->editmode());
        QCOMPARE(d.path_value(*f, "bedsbooked"), QStringLiteral("2"));
        QCOMPARE(d.stored_beds("R1", "101"), 0LL);
        // one bed back: the save passes
        QVERIFY(grid->go_room(QStringLiteral("101")));
        grid->cmdminus();
        f->btns->cmdadd_click();
        QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|')));
        QCOMPARE(d.stored_beds("R1", "101"), 1LL);
    }
};

QTEST_MAIN(test_room_page)
#include "test_room_page.moc"

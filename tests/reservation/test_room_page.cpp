// The rooms page of the reservation form: made on its first entry, its grid's clicks book
// and release in edit mode only and keep the path's counters, the sub-page shows them, and
// the save refuses an overbooked stay by the seeded rule unless the reservation is marked
// to be overbooked.
#include <QtTest>

#include <QRadioButton>

#include "desk_api/reser_changes.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/grid_column.h"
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
#include "reservation/rooms/rooms_page.h"
#include "reservation/rooms/s_reser_room.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using reservation::s_reser;
using reservation::rooms_page;
using reservation::s_reser_room;

namespace {

const xbase::date june10 = ymd(2030, 6, 10);

// Rooms 101 (4 beds, 3 of them taken by R2 on every night) and 102 (2 beds); R1 for two
// guests over three nights without rooms.
struct desk : fixtures::form_desk {
    explicit desk(const fixtures::row& house = {}, const fixtures::row& path = {})
    {
        h.house(fixtures::joined({{QStringLiteral("showf_r"), dec("30")}}, house));
        h.room(QStringLiteral("101"), 4, 1);
        h.room(QStringLiteral("102"), 2, 1);
        reser_test::two_reservations(h, june10, QStringLiteral("101"), 3, path);
        note = [](const forms::question& q) { return (q.row.isEmpty() ? q.message : q.row) + u' ' + q.message; };
        ready();
    }

    // The form on R1 with its rooms page made.
    std::unique_ptr<s_reser> open()
    {
        std::unique_ptr<s_reser> f = reser_test::form_on(reser_test::r1(), 7);
        return f;
    }
    QString path_value(s_reser& f, const char* field) { return reser_test::path_value(f, field); }
    // Another desk books R3 into the last free bed of 101 over R1's three nights.
    void second_desk_takes_the_last_bed()
    {
        h.reservation(QStringLiteral("R3"), QStringLiteral("3"), house_fixture::guest_no(2),
                      {{QStringLiteral("match1"), QStringLiteral("R3")}, {QStringLiteral("number"), dec("1")}});
        h.path(QStringLiteral("R3"), 1, june10, 3, 1);
        house_fixture::stay s;
        s.ident = QStringLiteral("R3");
        s.beds = dec("1");
        s.number = 1;
        h.days(s, june10, 3);
        h.booking(QStringLiteral("R3"), 1, QStringLiteral("101"), {{QStringLiteral("beds"), dec("1")}});
    }
    long long stored_beds(const char* ident, const char* room) { return reser_test::stored_beds(h, ident, room); }
};

}  // namespace

class test_room_page : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        framework::set_session_rules(engines::reservation::session_rules());
        reservation::register_forms();
    }
    void cleanupTestCase() { framework::set_session_rules({}); }
    void init()
    {
        fixtures::desk_globals();
        os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
    }
    void cleanup() { os::clock::reset(); }

    // The page is made on entry; its grid lists both rooms with what is free over the stay.
    void page_made_on_entry()
    {
        desk d;
        auto f = d.open();
        rooms_page* page = forms::find_page<rooms_page>(*f);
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

    // The keyboard road of the sub-pages goes down each group's column (its button, persons,
    // beds), then the views, the order and the overbooking; the room types' view the same
    // across its types. The number in the strip is a key input: never open on this page.
    void keyboard_road_and_the_strip()
    {
        desk d;
        auto f = d.open();
        rooms_page* page = forms::find_page<rooms_page>(*f);
        QVERIFY(page);
        const auto road = [](QWidget* sub) {
            QStringList names;
            for (QWidget* w = sub->nextInFocusChain(); w && w != sub && names.size() < 100; w = w->nextInFocusChain())
                if (sub->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->objectName().isEmpty()
                    && !w->objectName().startsWith(QLatin1String("qt_")))
                    names << w->objectName();
            return names;
        };
        QStringList persons{QStringLiteral("opt_group0"), QStringLiteral("d_number"), QStringLiteral("i_beds")};
        for (int g = 1; g <= 6; ++g)
            persons << QStringLiteral("opt_group%1").arg(g) << QStringLiteral("i_n%1").arg(g) << QStringLiteral("i_b%1").arg(g);
        persons << QStringLiteral("opt_group10") << QStringLiteral("cmdroom") << QStringLiteral("cmdorder") << QStringLiteral("i_overbook");
        QCOMPARE(road(page->Pageframe1->page1), persons);
        QStringList types;
        for (int t = 1; t <= 8; ++t)
            types << QStringLiteral("i_rtr%1").arg(t);
        types << QStringLiteral("cmdbed") << QStringLiteral("cmdorder") << QStringLiteral("i_overbook");
        QCOMPARE(road(page->Pageframe1->page2), types);
        // the grid comes before the sub-pages, after the strip
        QVERIFY(road(page).indexOf(QStringLiteral("i_roomgrid")) < road(page).indexOf(QStringLiteral("opt_group0")));
        f->btns->cmdedit_click();
        QVERIFY(f->btns->editmode());
        auto* number = page->findChild<QWidget*>(QStringLiteral("i_reg"));
        QVERIFY(number && !number->isEnabled());
        QVERIFY(page->findChild<QWidget*>(QStringLiteral("i_beds"))->isEnabled());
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

    // A second desk books the last free bed of 101: a save of the house in this desk, or the
    // window active again, counts the shown page again while the form browses; a save of
    // another house, a hidden page or an edit leave it as it was.
    void free_beds_follow_other_saves_data()
    {
        QTest::addColumn<QString>("trigger");   // "saved", "other house", "active"
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("free");
        QTest::newRow("a save of the house") << QStringLiteral("saved") << false << true << 0;
        QTest::newRow("a save of another house") << QStringLiteral("other house") << false << true << 1;
        QTest::newRow("the window active again") << QStringLiteral("active") << false << true << 0;
        QTest::newRow("a save while the form edits") << QStringLiteral("saved") << true << true << 1;
        QTest::newRow("a save while the form is hidden") << QStringLiteral("saved") << false << false << 1;
    }
    void free_beds_follow_other_saves()
    {
        QFETCH(QString, trigger);
        QFETCH(bool, edit);
        QFETCH(bool, shown);
        QFETCH(int, free);
        desk d;
        auto f = d.open();
        auto* grid = f->findChild<s_reser_room*>(QStringLiteral("i_roomgrid"));
        QVERIFY(grid);
        if (shown) {
            f->show();
            f->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(f.get()));
        }
        if (edit) {
            f->btns->cmdedit_click();
            QVERIFY(f->btns->editmode());
        }
        db::cursor& w = f->session().at(QStringLiteral("w_roomres"));
        const auto free_of_101 = [&] {
            return grid->go_room(QStringLiteral("101")) ? w.number(QStringLiteral("free")).to_int() : -1LL;
        };
        QCOMPARE(free_of_101(), 1LL);
        d.second_desk_takes_the_last_bed();
        if (trigger == u"active") {
            QWidget other;
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            f->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(f.get()));
        } else {
            const QString org = trigger == u"other house" ? QStringLiteral("ZZZ") : d.h.org();
            desk_api::reser_changes::instance().tell_saved(org, d.h.firm(), QStringLiteral("R3"));
        }
        QCoreApplication::processEvents();
        QCOMPARE(free_of_101(), (long long)free);
        if (edit)
            f->btns->cmdedit_click(true);
    }

    // In edit mode the grid counts again from the store when it is entered and before a bed
    // is chosen: the last bed of 101 that a second desk took meanwhile is refused at once,
    // not first at the save, and the beds this stay holds in 102 stay as the form holds them.
    void edit_counts_other_desks_again()
    {
        desk d;
        auto f = d.open();
        auto* grid = f->findChild<s_reser_room*>(QStringLiteral("i_roomgrid"));
        f->btns->cmdedit_click();
        grid->when();
        db::cursor& w = f->session().at(QStringLiteral("w_roomres"));
        QVERIFY(grid->go_room(QStringLiteral("102")));
        grid->cmdplus();
        QCOMPARE(d.path_value(*f, "bedsbooked"), QStringLiteral("2"));
        const auto own_of_102 = [&] {
            return grid->go_room(QStringLiteral("102"))
                       ? w.number(QStringLiteral("beds")).to_qstring() + u'+' + w.number(QStringLiteral("bfill")).to_qstring()
                       : QString();
        };
        const QString own = own_of_102();
        QVERIFY(grid->go_room(QStringLiteral("101")));
        QCOMPARE(w.number(QStringLiteral("free")).to_int(), 1LL);
        d.second_desk_takes_the_last_bed();
        // entering the grid
        f->show();
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        if (grid->hasFocus())
            f->btns->setFocus(Qt::TabFocusReason);
        grid->setFocus(Qt::TabFocusReason);
        QVERIFY(grid->hasFocus());
        QVERIFY(grid->go_room(QStringLiteral("101")));
        QCOMPARE(w.number(QStringLiteral("free")).to_int(), 0LL);
        // choosing the bed all the same
        d.told.clear();
        grid->cmdplus();
        QVERIFY2(d.told.join(u'|').contains(QStringLiteral("101: 0")), qPrintable(d.told.join(u'|')));
        QCOMPARE(d.path_value(*f, "bedsbooked"), QStringLiteral("2"));
        QCOMPARE(own_of_102(), own);
        f->btns->cmdadd_click();
        QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|')));
        QCOMPARE(d.stored_beds("R1", "102"), 1LL);
        QCOMPARE(d.stored_beds("R1", "101"), 0LL);
    }

    // One bed free in 101: "+" beyond it is refused at once, as a typed count is. A bed a
    // second desk takes meanwhile makes the seeded rule refuse the save, the form staying in
    // edit mode with its booking; once that desk gives the bed back, the save passes.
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
        QCOMPARE(d.path_value(*f, "bedsbooked"), QStringLiteral("1"));
        QVERIFY2(d.told.join(u'|').contains(QStringLiteral("101: 0")), qPrintable(d.told.join(u'|')));
        // the second desk's booking of the last bed
        d.second_desk_takes_the_last_bed();
        f->btns->cmdadd_click();
        QVERIFY(f->btns->editmode());
        QCOMPARE(d.path_value(*f, "bedsbooked"), QStringLiteral("1"));
        QCOMPARE(d.stored_beds("R1", "101"), 0LL);
        // the second desk gives the bed back: the save passes
        d.h.raw_sql(QStringLiteral("hqvar"), QStringLiteral("DELETE FROM s_reser_d WHERE ident LIKE 'R3%'"));
        d.h.raw_sql(QStringLiteral("hqvar"), QStringLiteral("DELETE FROM s_reser_hq WHERE ident LIKE 'R3%'"));
        f->btns->cmdadd_click();
        QVERIFY2(!f->btns->editmode(), qPrintable(d.told.join(u'|')));
        QCOMPARE(d.stored_beds("R1", "101"), 1LL);
    }

    // The columns the house does without (a "Y" at their place of housetype1) are hidden;
    // the group columns show only on a path split by gender, where they book for a group.
    void columns_the_house_hides_data()
    {
        QTest::addColumn<QString>("type1");
        QTest::addColumn<bool>("split");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("shown");
        const QStringList buttons{QStringLiteral("cmdin"), QStringLiteral("cmdout"), QStringLiteral("cmdplus"), QStringLiteral("cmdminus")};
        const QStringList groups{QStringLiteral("b1"), QStringLiteral("b6")};
        QTest::newRow("all, not split") << QString() << false << groups << buttons + QStringList{QStringLiteral("beds"), QStringLiteral("sex")};
        QTest::newRow("all, split") << QString() << true << QStringList{} << groups + buttons;
        QTest::newRow("no buttons, no gender") << QStringLiteral("Y       YYYY") << true << buttons + QStringList{QStringLiteral("sex")}
                                               << groups;
        QTest::newRow("no bed counts, group 1") << QStringLiteral(" YY") << true << QStringList{QStringLiteral("bfill"), QStringLiteral("beds"), QStringLiteral("b1")}
                                                << QStringList{QStringLiteral("b2"), QStringLiteral("cmdin")};
    }
    void columns_the_house_hides()
    {
        QFETCH(QString, type1);
        QFETCH(bool, split);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, shown);
        desk d({{QStringLiteral("housetype1"), type1}}, {{QStringLiteral("split"), split}});
        auto f = d.open();
        auto* grid = f->findChild<s_reser_room*>(QStringLiteral("i_roomgrid"));
        const auto hides = [&](const QString& name) { return grid->isColumnHidden(grid->column_named(name)->column()); };
        for (const QString& c : hidden)
            QVERIFY2(hides(c), qPrintable(c));
        for (const QString& c : shown)
            QVERIFY2(!hides(c), qPrintable(c));
    }

    // Two desks give beds of room 103 by their numbers: the second save is refused, the
    // room being full; after the grid is filled again, the room taken off and on offers
    // the bed that is still free, not one the first desk holds now.
    void taken_bed_not_offered_again()
    {
        desk d;
        d.h.raw_sql(QStringLiteral("hqvar"), QStringLiteral("UPDATE s_firm SET hqinfo = 'Y', bookroom = 'N'"));
        d.h.room(QStringLiteral("103"), 4, 1);
        for (const auto& [tag, guests] : {std::pair<const char*, int>{"R3", 3}, {"R4", 2}}) {
            d.h.reservation(QString::fromLatin1(tag), QString::fromLatin1(tag).mid(1), house_fixture::guest_no(1),
                            {{QStringLiteral("quota"), QStringLiteral("1")}, {QStringLiteral("store"), QStringLiteral("Y")}});
            d.h.path(QString::fromLatin1(tag), 1, june10, 3, guests);
        }
        auto a = reser_test::form_on(QStringLiteral("001001") + house_fixture::ident(QStringLiteral("R3")), 7);
        auto b = reser_test::form_on(QStringLiteral("001001") + house_fixture::ident(QStringLiteral("R4")), 7);
        const auto beds_of = [](s_reser& f) {
            auto* grid = f.findChild<s_reser_room*>(QStringLiteral("i_roomgrid"));
            db::cursor& w = f.session().at(QStringLiteral("w_roomres"));
            return grid->go_room(QStringLiteral("103")) ? w.text(QStringLiteral("info")).trimmed() : QStringLiteral("?");
        };
        const auto book = [](s_reser& f) {
            auto* grid = f.findChild<s_reser_room*>(QStringLiteral("i_roomgrid"));
            QVERIFY(grid->go_room(QStringLiteral("103")));
            grid->cmdin();
        };
        for (s_reser* f : {a.get(), b.get()}) {
            f->btns->cmdedit_click();
            QVERIFY(f->btns->editmode());
            f->findChild<s_reser_room*>(QStringLiteral("i_roomgrid"))->when();
            book(*f);
        }
        QCOMPARE(beds_of(*a), QStringLiteral("123"));
        QCOMPARE(beds_of(*b), QStringLiteral("12"));
        a->btns->cmdadd_click();
        QVERIFY2(!a->btns->editmode(), qPrintable(d.told.join(u'|')));
        b->btns->cmdadd_click();
        QVERIFY(b->btns->editmode());  // three of the four beds are a's now
        auto* grid = b->findChild<s_reser_room*>(QStringLiteral("i_roomgrid"));
        grid->fillgrid();
        QVERIFY(grid->go_room(QStringLiteral("103")));
        grid->cmdout();
        book(*b);
        QCOMPARE(beds_of(*b), QStringLiteral("4"));
        b->btns->cmdadd_click();
        QVERIFY2(!b->btns->editmode(), qPrintable(d.told.join(u'|')));
        QCOMPARE(d.stored_beds("R4", "103"), 1LL);
    }
};

QTEST_MAIN(test_room_page)
#include "test_room_page.moc"

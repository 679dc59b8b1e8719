// The rooms page as the desk works it: the bed filler after one bed more or less, the
// text-editing menu of the grid's text cells, the walk of a program over the path's own
// rooms, the beds per group of the persons and beds sub-page ("K" houses give group 1 the
// rest and refuse a rest below 0) and the count after a save, which meets the rule
// "overbook2".
#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QRadioButton>

#include "engines/reservation/session_rules.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_control.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/nelvspinner.h"
#include "framework/forms/shortcut_menu.h"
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
using reservation::s_reser_room;
using reser_test::path_value;

namespace {

const xbase::date june10 = ymd(2030, 6, 10);

// Rooms 101 (2 beds), 102 (4 beds), 103 (a 4-bed dormitory), 104 (4 beds, one taken by R2);
// R1 for two guests over three nights without rooms.
struct desk : fixtures::form_desk {
    explicit desk(const fixtures::row& house = {}, const fixtures::row& path = {})
    {
        h.house(fixtures::joined({{QStringLiteral("showf_r"), dec("30")}}, house));
        const struct {
            const char* room;
            int beds;
            const char* descript;
        } rooms[] = {{"101", 2, ""}, {"102", 4, ""}, {"103", 4, "Small DORM"}, {"104", 4, ""}};
        for (const auto& r : rooms)
            h.insert(QStringLiteral("s_room"), {{QStringLiteral("room"), QString::fromLatin1(r.room)}, {QStringLiteral("bed"), xbase::decimal(r.beds)},
                                                {QStringLiteral("rtype"), QStringLiteral("1")}, {QStringLiteral("rt"), xbase::decimal(1)},
                                                {QStringLiteral("descript"), QString::fromLatin1(r.descript)}});
        reser_test::two_reservations(h, june10, QStringLiteral("104"), 1, path);
    }
    // The form on R1, page 7, in edit mode.
    std::unique_ptr<s_reser> edit()
    {
        ready();
        auto f = reser_test::form_on(reser_test::r1(), 7);
        f->btns->cmdedit_click();
        if (!f->btns->editmode())
            qFatal("no edit mode");
        grid(*f).when();
        return f;
    }
    static s_reser_room& grid(s_reser& f) { return *forms::find_page<reservation::rooms_page>(f)->i_roomgrid; }
    static db::cursor& w(s_reser& f) { return f.session().at(QStringLiteral("w_roomres")); }
    // The row of `room`: "beds+bfill".
    static QString row(s_reser& f, const char* room)
    {
        if (!grid(f).go_room(QString::fromLatin1(room)))
            return QStringLiteral("?");
        return w(f).number(QStringLiteral("beds")).normalized().to_qstring() + u'+' + w(f).number(QStringLiteral("bfill")).normalized().to_qstring();
    }
    long long stored_beds(const char* room) { return reser_test::stored_beds(h, "R1", room); }
};

forms::form_control& control(s_reser& f, const char* name)
{
    forms::form_control* c = forms::find_control(forms::find_page<reservation::rooms_page>(f), QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return *c;
}

}  // namespace

class test_room_grid_fill : public QObject {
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
        reser_test::sign_on();
        framework::g().inst.g_org = QStringLiteral("001");
        framework::g().inst.g_firm = QStringLiteral("001");
        os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
    }
    void cleanup() { os::clock::reset(); }

    // One bed more or less on a room (steps: "+" the plus button, "-" the minus button,
    // "i" the book button, "b" one bed without the filler, as a room move books, "f" the
    // fill-up group chosen) and what the room holds after them.
    void bed_filler_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("want");
        QTest::newRow("first bed: the rest of the room fill-up beds") << "102" << "+" << "1+3";
        QTest::newRow("second bed: the fill-up beds give way") << "102" << "++" << "2+2";
        QTest::newRow("dormitory: one bed") << "103" << "+" << "1+0";
        QTest::newRow("room shared with another reservation") << "104" << "+" << "1+0";
        QTest::newRow("fill-up group: no filler") << "102" << "f+" << "0+1";
        QTest::newRow("bed without the filler") << "102" << "b" << "1+0";
        QTest::newRow("bed given back from a room held whole") << "101" << "i-" << "1+1";
        QTest::newRow("bed given back from a room held in part") << "102" << "bb-" << "1+0";
        QTest::newRow("last bed given back: the fill-up beds go") << "101" << "+-" << "0+0";
        QTest::newRow("dormitory held whole: the bed goes back alone") << "103" << "i-" << "3+0";
    }
    void bed_filler()
    {
        QFETCH(QString, room);
        QFETCH(QString, steps);
        QFETCH(QString, want);
        desk d({{QStringLiteral("hqinfo"), QStringLiteral("Y")}}, {{QStringLiteral("beds"), dec("4")}});
        auto f = d.edit();
        s_reser_room& g = desk::grid(*f);
        for (const QChar step : steps) {
            QVERIFY(g.go_room(room));
            switch (step.unicode()) {
            case '+': g.cmdplus(); break;
            case '-': g.cmdminus(); break;
            case 'i': g.cmdin(); break;
            case 'b': g.bookbed(); break;
            case 'f': g.set_group(10); break;
            }
        }
        QCOMPARE(desk::row(*f, room.toLatin1().constData()), want);
        const QStringList parts = want.split(u'+');
        QCOMPARE(path_value(*f, "bedsbooked"), QString::number(parts[0].toInt() + parts[1].toInt()));
        QCOMPARE(path_value(*f, "bfill"), parts[1]);
        // the group chosen before stays chosen
        QCOMPARE(g.group(), steps.contains(u'f') ? 10 : 0);
        // the last bed given back leaves no bed numbers
        if (want == u"0+0")
            QCOMPARE(desk::w(*f).text(QStringLiteral("info")).trimmed(), QString());
    }

    // A right click on a text cell opens the text-editing menu: over a cell that takes no
    // typing only copying is offered, over the name cell in edit mode its editor; the
    // count cells release, the locks and buttons have no menu.
    void text_cells_menu()
    {
        desk d;
        auto f = d.edit();
        f->resize(1800, 900);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        s_reser_room& g = desk::grid(*f);
        g.setorder(QStringLiteral("room"));
        QVERIFY(g.go_room(QStringLiteral("101")));
        g.cmdin();
        QVERIFY(g.go_room(QStringLiteral("101")));
        const int row = g.currentIndex().row();
        const auto cell = [&](int column) {
            g.scrollTo(g.model()->index(row, column));
            return g.visualRect(g.model()->index(row, column)).center();
        };
        QStringList menus;
        QString copied_from;
        forms::shortcut_menu::set_responder([&](const forms::shortcut_menu& m) {
            QStringList on;
            for (const auto& e : m.entries())
                if (!e.divider && e.enabled)
                    on << e.key;
            menus << on.join(u',');
            if (auto* box = g.viewport()->findChild<QLineEdit*>())
                copied_from = box->objectName();
            return forms::shortcut_menu::choice{forms::shortcut_menu::main_name, 210};  // copy
        });
        QApplication::clipboard()->clear();
        QTest::mouseClick(g.viewport(), Qt::RightButton, {}, cell(4));   // the room
        QCOMPARE(menus.size(), 1);
        QVERIFY2(menus[0].contains(QStringLiteral("menu210")) && !menus[0].contains(QStringLiteral("menu215")), qPrintable(menus[0]));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("101(2)"));
        QCOMPARE(copied_from, QStringLiteral("cell_text"));
        for (int column : {7, 18, 21, 22})   // lock, buttons, mix: no menu
            QTest::mouseClick(g.viewport(), Qt::RightButton, {}, cell(column));
        QCOMPARE(menus.size(), 1);
        QTest::mouseClick(g.viewport(), Qt::RightButton, {}, cell(11));  // a count cell releases
        QCOMPARE(menus.size(), 1);
        QCOMPARE(path_value(*f, "bedsbooked"), QStringLiteral("0"));
        QVERIFY(g.go_room(QStringLiteral("101")));
        g.cmdin();
        QTest::mouseClick(g.viewport(), Qt::RightButton, {}, cell(23));  // the name: its editor
        QCOMPARE(menus.size(), 2);
        QVERIFY2(menus[1].contains(QStringLiteral("menu215")) || QApplication::clipboard()->text().isEmpty(), qPrintable(menus[1]));
        QCOMPARE(copied_from, QStringLiteral("i_match1r"));
    }

    // A program's walk over the path's own rooms: the own order from the top, book while
    // the row holds beds of the path and has free beds, then the next row; past the last
    // row there are no beds.
    void own_order_walk()
    {
        desk d({}, {{QStringLiteral("beds"), dec("3")}});
        d.h.booking(QStringLiteral("R1"), 1, QStringLiteral("102"), {{QStringLiteral("beds"), dec("1")}});
        d.h.booking(QStringLiteral("R1"), 1, QStringLiteral("104"), {{QStringLiteral("beds"), dec("1")}});
        auto f = d.edit();
        s_reser_room& g = desk::grid(*f);
        g.setorder(QStringLiteral("room"));
        QVERIFY(g.go_room(QStringLiteral("104")));
        g.ownorder();
        QCOMPARE(g.order(), QStringLiteral("own"));
        QCOMPARE(desk::w(*f).text(QStringLiteral("room")).trimmed(), QStringLiteral("102"));
        int steps = 0;
        while (g.returnbeds() != 0 && g.returnfree() > 0 && steps < 10) {
            g.cmdin();
            g.skip1();
            ++steps;
        }
        QCOMPARE(steps, 2);
        QCOMPARE(desk::row(*f, "102"), QStringLiteral("4+0"));
        QCOMPARE(desk::row(*f, "104"), QStringLiteral("3+0"));
        // past the last row
        db::cursor& w = desk::w(*f);
        w.go_bottom();
        g.skip1();
        QVERIFY(w.eof());
        QCOMPARE(g.returnbeds().to_int(), 0LL);
        g.skip1();
        QVERIFY(w.eof());
    }

    // The beds per group on the persons and beds sub-page: in a "K" house on a split path
    // group 1 takes the rest and a rest below 0 is refused (the value goes back), by typing
    // and by the arrows; elsewhere the total follows the groups.
    void beds_per_group_data()
    {
        QTest::addColumn<QString>("type2");
        QTest::addColumn<int>("bfill");
        QTest::addColumn<int>("b2");
        QTest::addColumn<QString>("want");   // "b1/b2/beds", "!" when refused
        QTest::newRow("K: group 1 the rest") << "    K" << 0 << 2 << "4/2/6";
        QTest::newRow("K: rest 0") << "    K" << 1 << 5 << "0/5/6";
        QTest::newRow("K: rest below 0 refused") << "    K" << 1 << 6 << "!5/0/6";
        QTest::newRow("hostel: the total follows") << "" << 1 << 2 << "5/2/8";
    }
    void beds_per_group()
    {
        QFETCH(QString, type2);
        QFETCH(int, bfill);
        QFETCH(int, b2);
        QFETCH(QString, want);
        desk d({{QStringLiteral("housetype2"), type2}},
               {{QStringLiteral("split"), xbase::value(true)}, {QStringLiteral("n1"), dec("6")}, {QStringLiteral("b1"), xbase::decimal(6 - bfill)},
                {QStringLiteral("bfill"), xbase::decimal(bfill)}, {QStringLiteral("beds"), dec("6")}, {QStringLiteral("rtr1"), dec("6")}});
        auto f = d.edit();
        forms::form_control& box = control(*f, "i_b2");
        QVERIFY(box.widget()->isEnabled() && !box.widget()->isHidden());
        const bool refused = want.startsWith(u'!');
        QCOMPARE(forms::input(box, xbase::value(xbase::decimal(b2))), !refused);
        const QString got = path_value(*f, "b1") + u'/' + path_value(*f, "b2") + u'/' + path_value(*f, "beds");
        QCOMPARE(got, refused ? want.mid(1) : want);
        QCOMPARE(box.value().number().to_int(), refused ? 0LL : (long long)b2);
        QCOMPARE(d.told.size(), refused ? 1 : 0);
        if (refused) {
            // the arrow is refused the same way
            forms::input(box, xbase::value(xbase::decimal(5)));
            QCOMPARE(path_value(*f, "b1"), QStringLiteral("0"));
            static_cast<nelvspinner*>(box.widget())->stepBy(1);
            QCOMPARE(path_value(*f, "b2"), QStringLiteral("5"));
            QCOMPARE(path_value(*f, "b1"), QStringLiteral("0"));
            QCOMPARE(d.told.size(), 2);
        }
    }

    // Room-type requests typed on the room-type sub-page: a hotel's beds (rooms) and a "K"
    // house's beds follow them, group 1 of a split path by the difference; elsewhere the
    // beds stay. Requests of 1 and 2, then the first taken back.
    void beds_follow_the_requests_data()
    {
        QTest::addColumn<QString>("type2");
        QTest::addColumn<bool>("split");
        QTest::addColumn<QString>("want");   // "beds/b1" after each step
        QTest::newRow("hotel") << "   Z" << false << "2/2 3/2 2/2";
        QTest::newRow("K, split") << "    K" << true << "2/2 3/3 2/2";
        QTest::newRow("hostel") << "" << false << "2/2 2/2 2/2";
    }
    void beds_follow_the_requests()
    {
        QFETCH(QString, type2);
        QFETCH(bool, split);
        QFETCH(QString, want);
        desk d({{QStringLiteral("housetype2"), type2}}, {{QStringLiteral("split"), xbase::value(split)}});
        auto f = d.edit();
        const QStringList steps = want.split(u' ');
        const auto beds = [&] { return path_value(*f, "beds") + u'/' + path_value(*f, "b1"); };
        QCOMPARE(beds(), steps[0]);
        // the requests are typed on the room-type view, which its button brings up
        // a request as its box takes it (the box of a type the house does not use is not shown)
        const auto request = [&](const char* box, const char* n) {
            forms::set(control(*f, box), xbase::value(dec(n)));
            return forms::confirm(control(*f, box));
        };
        QVERIFY(request("i_rtr1", "1"));
        QVERIFY(request("i_rtr3", "2"));
        QCOMPARE(path_value(*f, "rtr3"), QStringLiteral("2"));
        QCOMPARE(beds(), steps[1]);
        QVERIFY(request("i_rtr1", "0"));
        QCOMPARE(beds(), steps[2]);
        QVERIFY(d.told.isEmpty());
    }

    // Position 2 of the house's housetype1 hides both bed count columns (and the fill-up
    // choice); a refresh then takes a path not split back to group 0, which the shown
    // columns do only for a group other than the fill-up beds.
    void bed_columns_by_the_house_data()
    {
        QTest::addColumn<QString>("type1");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("hidden") << " Y" << true;
        QTest::newRow("shown") << "" << false;
    }
    void bed_columns_by_the_house()
    {
        QFETCH(QString, type1);
        QFETCH(bool, hidden);
        desk d({{QStringLiteral("housetype1"), type1}});
        auto f = d.edit();
        s_reser_room& g = desk::grid(*f);
        QCOMPARE(g.isColumnHidden(10), hidden);   // fill-up beds
        QCOMPARE(g.isColumnHidden(11), hidden);   // beds
        QVERIFY(g.isColumnHidden(12));            // group 1: shown only on a path split by gender
        auto* fill = f->findChild<QRadioButton*>(QStringLiteral("opt_group10"));
        QVERIFY(fill);
        QCOMPARE(fill->isHidden(), hidden);
        g.set_group(10);
        f->refresh_form();
        QCOMPARE(g.group(), hidden ? 0 : 10);
        QCOMPARE(fill->isChecked(), !hidden);
        QCOMPARE(g.isColumnHidden(11), hidden);
        g.set_group(3);
        f->refresh_form();
        QCOMPARE(g.group(), 0);
        QVERIFY(f->findChild<QRadioButton*>(QStringLiteral("opt_group0"))->isChecked());
    }

    // The targets of a "K" house are the persons of the last full refresh in edit mode; the
    // bookings leave them, and the book button sizes a booking by them.
    void k_targets()
    {
        desk d({{QStringLiteral("housetype2"), QStringLiteral("    K")}, {QStringLiteral("bookroom"), QStringLiteral("N")}},
               {{QStringLiteral("n1"), dec("0")}});
        d.ready();
        auto f = reser_test::form_on(reser_test::r1(), 7);
        auto* o0 = f->findChild<nelvdescript*>(QStringLiteral("o0"));
        QVERIFY(o0);
        QCOMPARE(o0->text(), QString());   // browsing
        f->btns->cmdedit_click();
        QCOMPARE(o0->text(), QStringLiteral("2"));
        // no room type requested: the beds follow the bookings, none is typed
        for (const char* name : {"i_beds", "i_b1", "i_b2"})
            QVERIFY2(!control(*f, name).widget()->isEnabled(), name);
        // a path not split shows no gender groups
        for (const char* name : {"i_b2", "i_n2", "d_r2", "o2", "opt_group2"})
            QVERIFY2(forms::find_page<reservation::rooms_page>(*f)->findChild<QWidget*>(QString::fromLatin1(name))->isHidden(), name);
        s_reser_room& g = desk::grid(*f);
        // the beds the path needs first; then the persons follow the beds: the room given
        // back takes them, and the book button brings them back up to the target
        g.when();
        QVERIFY(g.go_room(QStringLiteral("102")));
        g.cmdin();
        QCOMPARE(desk::row(*f, "102"), QStringLiteral("2+0"));
        g.when();
        g.cmdout();
        QCOMPARE(path_value(*f, "number"), QStringLiteral("0"));
        QCOMPARE(o0->text(), QStringLiteral("2"));
        g.when();
        QVERIFY(g.go_room(QStringLiteral("102")));
        g.cmdin();
        QCOMPARE(desk::row(*f, "102"), QStringLiteral("2+0"));
        QCOMPARE(path_value(*f, "number"), QStringLiteral("2"));
        // the counts stay when their boxes are laid out anew
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        auto* booked = f->findChild<nelvdescript*>(QStringLiteral("d_bedsbooked"));
        for (nelvdescript* box : {o0, booked})
            box->resize(box->width() + 20, box->height());
        QCOMPARE(o0->text(), QStringLiteral("2"));
        QCOMPARE(booked->text(), QStringLiteral("2"));
    }

    // The order button shows the order menu with the current order ticked; a choice orders
    // the grid and marks its headers (the own rooms first: the room header pink), no choice
    // changes nothing. The overbooking box writes "Y" and a blank.
    void order_button_and_overbook_box()
    {
        desk d;
        auto f = d.edit();
        s_reser_room& g = desk::grid(*f);
        auto* page = forms::find_page<reservation::rooms_page>(*f)->Pageframe1;
        const auto back = [&](int column) { return g.model()->headerData(column, Qt::Horizontal, Qt::BackgroundRole).value<QColor>(); };
        int answer = 4;  // "own"
        QString ticked;
        forms::shortcut_menu::set_responder([&](const forms::shortcut_menu& m) {
            for (const auto& e : m.entries())
                if (e.checked)
                    ticked = e.key;
            return forms::shortcut_menu::choice{forms::shortcut_menu::main_name, answer};
        });
        g.setorder(QStringLiteral("room"));
        QCOMPARE(back(4), QColor(228, 228, 228));
        QCOMPARE(back(0), QColor(192, 192, 192));
        page->cmdorder->click();
        QCOMPARE(ticked, QStringLiteral("popup006_2"));
        QCOMPARE(g.order(), QStringLiteral("own"));
        QCOMPARE(back(4), QColor(255, 200, 200));
        QCOMPARE(back(5), QColor(192, 192, 192));
        answer = 0;
        page->cmdorder->click();
        QCOMPARE(g.order(), QStringLiteral("own"));
        QCOMPARE(back(4), QColor(255, 200, 200));
        answer = 1;  // "building"
        page->cmdorder->click();
        QCOMPARE(g.order(), QStringLiteral("building"));
        for (int column : {0, 1, 2})
            QCOMPARE(back(column), QColor(228, 228, 228));

        db::cursor& head = f->session().at(QStringLiteral("s_reser"));
        page->i_overbook->click();
        QCOMPARE(head.text(QStringLiteral("overbook")), QStringLiteral("Y"));
        page->i_overbook->click();
        QCOMPARE(head.text(QStringLiteral("overbook")).trimmed(), QString());
    }

    // "K" house: the remove-persons button, shown only while the path has no room, takes the
    // persons and beds away and keeps them as the targets; with hostelbedc "Y" it runs by
    // itself when the page is refreshed in edit mode and is never shown.
    void remove_persons_data()
    {
        QTest::addColumn<QString>("hostelbedc");
        QTest::addColumn<bool>("allocated");
        QTest::newRow("button") << "N" << false;
        QTest::newRow("by itself") << "Y" << false;
        QTest::newRow("allocated path") << "Y" << true;
    }
    void remove_persons()
    {
        QFETCH(QString, hostelbedc);
        QFETCH(bool, allocated);
        fixtures::row path{{QStringLiteral("n1"), dec("0")}, {QStringLiteral("rtr1"), dec("2")}};
        if (allocated)
            path.push_back({QStringLiteral("st_hqbed"), QStringLiteral("1")});
        desk d({{QStringLiteral("housetype2"), QStringLiteral("    K")}, {QStringLiteral("hostelbedc"), hostelbedc}}, path);
        auto f = d.edit();
        auto* page = forms::find_page<reservation::rooms_page>(*f)->Pageframe1;
        auto* o0 = f->findChild<nelvdescript*>(QStringLiteral("o0"));
        QVERIFY(!page->cmddelgu->isVisibleTo(f.get()) || hostelbedc == u"N");
        if (hostelbedc == u"N") {
            QVERIFY(page->cmddelgu->isVisibleTo(f.get()));
            QCOMPARE(path_value(*f, "number"), QStringLiteral("2"));
            page->cmddelgu->click();
        }
        const bool cleared = !allocated;
        QCOMPARE(path_value(*f, "number"), cleared ? QStringLiteral("0") : QStringLiteral("2"));
        QCOMPARE(path_value(*f, "beds"), cleared ? QStringLiteral("0") : QStringLiteral("2"));
        QCOMPARE(path_value(*f, "rtr1"), cleared ? QStringLiteral("0") : QStringLiteral("2"));
        QCOMPARE(o0->text(), QStringLiteral("2"));
    }

    // A house's variant letter gives the beds and the beds booked their own captions where
    // the text table has them; a missing row keeps the ordinary one.
    void variant_captions()
    {
        desk d({{QStringLiteral("housetype2"), QStringLiteral("H")}});
        d.h.insert(QStringLiteral("c_label"), {{QStringLiteral("pool"), QString()}, {QStringLiteral("section"), QStringLiteral("LA")}, {QStringLiteral("form"), QStringLiteral("s_reser")},
                                               {QStringLiteral("field"), QStringLiteral("bedsbookeh")}, {QStringLiteral("language"), QStringLiteral("E ")},
                                               {QStringLiteral("label"), QStringLiteral("Bunks taken")}});
        auto f = d.edit();
        auto* page = forms::find_page<reservation::rooms_page>(*f)->Pageframe1->page1;
        QCOMPARE(page->findChild<nelvprompt*>(QStringLiteral("bedsbooked"))->text(), QStringLiteral("Bunks taken"));
        QVERIFY(page->findChild<nelvprompt*>(QStringLiteral("beds"))->text().startsWith(QStringLiteral("Beds")));
    }

    // After a save the grid counts again: an overbooked stay meets "overbook2", whose
    // message shows over page 7 with the form back in edit mode; with the stay marked to be
    // overbooked, or no such rule, or no overbooking, the save ends in browse mode.
    void after_save_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("rule");
        QTest::addColumn<bool>("edit_after");
        QTest::newRow("overbooked") << "104" << false << true << true;
        QTest::newRow("marked to be overbooked") << "104" << true << true << false;
        QTest::newRow("no rule") << "104" << false << false << false;
        QTest::newRow("not overbooked") << "102" << false << true << false;
    }
    void after_save()
    {
        QFETCH(QString, room);
        QFETCH(bool, marked);
        QFETCH(bool, rule);
        QFETCH(bool, edit_after);
        desk d({}, {{QStringLiteral("beds"), dec("4")}});
        // the check before the save lets the overbooking through; the one after decides
        d.h.raw_sql(QStringLiteral("hqfix"), QStringLiteral("DELETE FROM c_check WHERE trim(field) = 'overbook1'"));
        if (!rule)
            d.h.raw_sql(QStringLiteral("hqfix"), QStringLiteral("DELETE FROM c_check WHERE trim(field) = 'overbook2'"));
        auto f = d.edit();
        s_reser_room& g = desk::grid(*f);
        QVERIFY(g.go_room(room));
        for (int i = 0; i < 4; ++i)
            g.bookbed();
        if (marked)
            f->session().at(QStringLiteral("s_reser")).replace(QStringLiteral("overbook"), xbase::value(QStringLiteral("Y")));
        f->reser_pages()->set_active_page(2);
        f->btns->cmdadd_click();
        QCOMPARE(d.stored_beds(room.toLatin1().constData()), 4LL);
        QCOMPARE(f->btns->editmode(), edit_after);
        if (edit_after) {
            QCOMPARE(f->active_page(), 7);
            QVERIFY(m_errormsg::find());
            QVERIFY2(m_errormsg::find()->text().contains(QStringLiteral("overbooked")), qPrintable(m_errormsg::find()->text()));
            // the form edits the saved reservation: its booking is there to change
            QCOMPARE(desk::row(*f, room.toLatin1().constData()), QStringLiteral("4+0"));
        }
    }
};

QTEST_MAIN(test_room_grid_fill)
#include "test_room_grid_fill.moc"

// The room grid's rows and commands: the filter is a value with its kind (the user's
// through the filter dialog, a provisional reservation's own room types set automatically),
// kept across refills, shown on the place headers only for the user's; the room search
// typed into the room column; the header clicks that order the rooms and choose the group;
// the count cells that book and release, the lock that keeps a booking.
#include <QtTest>

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>

#include "desk_api/room_filter_dialog.h"
#include "engines/availability/room_filter.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "reservation/form/s_reser.h"
#include "reservation/reservation_forms.h"
#include "reservation/rooms/room_grid_cells.h"
#include "reservation/rooms/room_grid_headers.h"
#include "reservation/rooms/s_reser_room.h"

using engines::availability::room_filter;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using reservation::s_reser;
using reservation::s_reser_room;

namespace {

const xbase::date june10 = ymd(2030, 6, 10);

// Rooms in buildings A and B of types 1 and 2; R1 an ordinary reservation, R2 a
// provisional one ("U") holding room 201 (type 2).
struct house {
    house_fixture h;
    forms::messages::responder before;
    house()
    {
        h.house({{QStringLiteral("showf_r"), dec("30")}});
        const char* rooms[][3] = {{"101", "A", "1"}, {"102", "A", "2"}, {"120", "A", "1"}, {"201", "B", "2"}, {"202", "B", "1"}};
        for (const auto& r : rooms)
            h.insert(QStringLiteral("s_room"), {{QStringLiteral("room"), QString::fromLatin1(r[0])},
                                                {QStringLiteral("building"), QString::fromLatin1(r[1])},
                                                {QStringLiteral("rtype"), QString::fromLatin1(r[2])},
                                                {QStringLiteral("rt"), xbase::decimal(QString::fromLatin1(r[2]).toInt())},
                                                {QStringLiteral("bed"), xbase::decimal(2)}});
        h.guest(house_fixture::guest_no(1), QStringLiteral("ST"), {{QStringLiteral("name1"), QStringLiteral("Guest")}});
        h.reservation(QStringLiteral("R1"), QStringLiteral("1"), house_fixture::guest_no(1));
        h.reservation(QStringLiteral("R2"), QStringLiteral("2"), house_fixture::guest_no(1), {{QStringLiteral("reduce_q"), QStringLiteral("U")}});
        for (const char* r : {"R1", "R2"})
            h.path(QString::fromLatin1(r), 1, june10, 2, 1);
        h.booking(QStringLiteral("R2"), 1, QStringLiteral("201"), {{QStringLiteral("beds"), dec("1")}});
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        before = forms::messages::set_responder([](const forms::question&) { return 1; });
    }
    ~house()
    {
        forms::messages::set_responder(before);
        nelvform::set_installation({});
    }
    std::unique_ptr<s_reser> open(const char* reservation)
    {
        const xbase::value args[] = {xbase::value(QStringLiteral("001")), xbase::value(QStringLiteral("001"))};
        std::unique_ptr<s_reser> f(dynamic_cast<s_reser*>(forms::form_registry::make(QStringLiteral("s_reser"), args)));
        go(*f, reservation);
        return f;
    }
    static void go(s_reser& f, const char* reservation)
    {
        db::cursor& k = f.session().at(QStringLiteral("s_reser1"));
        k.seek(QStringLiteral("001001") + house_fixture::ident(QString::fromLatin1(reservation)), db::seek_mode::exact);
        f.recno(int(k.recno()));
        f.btns->navrefresh();
        f.reser_pages()->set_active_page(7);
    }
};

s_reser_room& grid_of(s_reser& f)
{
    auto* g = f.findChild<s_reser_room*>(QStringLiteral("i_roomgrid"));
    if (!g)
        qFatal("no room grid");
    return *g;
}

QStringList rooms(s_reser& f)
{
    QStringList out;
    db::cursor& w = f.session().at(QStringLiteral("w_roomres"));
    for (bool on = w.go_top(); on && !w.eof(); on = w.skip(1))
        out << w.text(QStringLiteral("room")).trimmed();
    out.sort();
    return out;
}

QColor place_header(s_reser_room& g)
{
    return g.model()->headerData(0, Qt::Horizontal, Qt::ForegroundRole).value<QColor>();
}

}  // namespace

class test_room_grid_commands : public QObject {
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

    // A checked value selects the rooms whose whole value it is; the kind decides the
    // headers, not the values.
    void filter_values_and_kinds()
    {
        room_filter f = room_filter::of(room_filter::kind::user, {{{QStringLiteral("BLD1")}, {}, {}, {}}});
        QVERIFY(f.passes({QStringLiteral("BLD1      "), {}, {}, {}}));
        QVERIFY(!f.passes({QStringLiteral("BLD2"), {}, {}, {}}));
        QVERIFY(!f.passes({QStringLiteral("BLD"), {}, {}, {}}));
        QVERIFY(f.marks_places());
        QCOMPARE(room_filter::of(room_filter::kind::user, {}).k, room_filter::kind::none);
        QVERIFY(!room_filter::of_types(room_filter::kind::room_type, {QStringLiteral("2")}).marks_places());
        QVERIFY(!room_filter::of_types(room_filter::kind::automatic, {QStringLiteral("2")}).marks_places());
        QCOMPARE(room_filter::parse(f.text()).k, room_filter::kind::user);
        QCOMPARE(room_filter::parse(QStringLiteral(".T. AND .T. AND .T. AND .T.")).k, room_filter::kind::none);
    }

    // The user's filter through the header's dialog lasts through refills and path changes
    // and reddens the place headers; a provisional reservation shown sees only its own types
    // until another reservation is shown.
    void user_and_automatic_filters()
    {
        house d;
        auto f = d.open("R1");
        f->show();
        s_reser_room& g = grid_of(*f);
        QCOMPARE(rooms(*f), (QStringList{"101", "102", "120", "201", "202"}));
        // the dialog, as the room plan's library opens it, chooses building B
        int opened = 0;
        desk_api::room_filter_dialog::set([&](nelvform&, const room_filter& current, desk_api::room_filter_dialog::apply_fn apply) {
            ++opened;
            QCOMPARE(current.k, room_filter::kind::none);
            apply(room_filter::of(room_filter::kind::user, {{{QStringLiteral("B")}, {}, {}, {}}}));
        });
        QHeaderView* h = g.horizontalHeader();
        emit h->customContextMenuRequested(QPoint(h->sectionViewportPosition(1) + 3, 3));
        desk_api::room_filter_dialog::set({});
        QCOMPARE(opened, 1);
        QCOMPARE(rooms(*f), (QStringList{"201", "202"}));
        QCOMPARE(place_header(g), QColor(192, 0, 0));
        g.fillgrid();
        QCOMPARE(rooms(*f), (QStringList{"201", "202"}));

        // a reservation whose rooms are provisional: its own type only, the user's filter gone
        house::go(*f, "R2");
        QCOMPARE(g.filter().k, room_filter::kind::automatic);
        QCOMPARE(rooms(*f), (QStringList{"102", "201"}));
        QVERIFY(place_header(g) != QColor(192, 0, 0));
        // back to an ordinary one: the automatic filter goes
        house::go(*f, "R1");
        QCOMPARE(g.filter().k, room_filter::kind::none);
        QCOMPARE(rooms(*f).size(), 5);

        // the user's own filter outlives a path change
        g.set_filter(room_filter::of(room_filter::kind::user, {{{QStringLiteral("A")}, {}, {}, {}}}));
        house::go(*f, "R1");
        QCOMPARE(rooms(*f), (QStringList{"101", "102", "120"}));
    }

    // Typing in the room column finds the first room that begins with the text, in the
    // order shown; Delete gives the caption back.
    void room_search()
    {
        house d;
        auto f = d.open("R1");
        s_reser_room& g = grid_of(*f);
        g.setorder(QStringLiteral("room"));
        const int room_column = 4;
        const QString caption = g.model()->headerData(room_column, Qt::Horizontal).toString();
        g.setCurrentIndex(g.model()->index(0, room_column));
        QTest::keyClicks(&g, QStringLiteral("12"));
        db::cursor& w = f->session().at(QStringLiteral("w_roomres"));
        QCOMPARE(w.text(QStringLiteral("room")).trimmed(), QStringLiteral("120"));
        QCOMPARE(g.model()->headerData(room_column, Qt::Horizontal).toString(), QStringLiteral("12"));
        QTest::keyClick(&g, Qt::Key_Backspace);
        QTest::keyClicks(&g, QStringLiteral("02"));
        QCOMPARE(w.text(QStringLiteral("room")).trimmed(), QStringLiteral("102"));
        QTest::keyClick(&g, Qt::Key_Delete);
        QCOMPARE(g.model()->headerData(room_column, Qt::Horizontal).toString(), caption);
        QCOMPARE(g.room_search().text(), QString());
    }

    void header_clicks()
    {
        struct c { int column; const char* order; const char* wanted; };
        const c cases[] = {{4, "building", "own"}, {4, "own", "room"}, {4, "room", "own"}, {4, "free", "own"},
                           {0, "room", "building"}, {2, "building", ""}, {3, "room", "bed"}, {5, "own", "free"},
                           {5, "free", ""}, {6, "room", ""}, {12, "room", ""}};
        for (const c& x : cases)
            QVERIFY2(reservation::header_order(x.column, QString::fromLatin1(x.order)) == QLatin1String(x.wanted),
                     qPrintable(QStringLiteral("%1 %2").arg(x.column).arg(QLatin1String(x.order))));

        house d;
        auto f = d.open("R1");
        s_reser_room& g = grid_of(*f);
        QHeaderView* h = g.horizontalHeader();
        emit h->sectionClicked(4);
        QCOMPARE(g.order(), QStringLiteral("own"));
        // the end of a drag of the column's edge changes nothing; the next click does
        const QPoint at(h->sectionViewportPosition(4) + 5, 5);
        QTest::mousePress(h->viewport(), Qt::LeftButton, {}, at);
        emit h->sectionResized(4, 70, 90);
        QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, at);  // the release is the drag's click
        QCOMPARE(g.order(), QStringLiteral("own"));
        emit h->sectionClicked(4);
        QCOMPARE(g.order(), QStringLiteral("room"));
        // the count headers choose the group
        emit h->sectionClicked(10);
        QCOMPARE(g.group(), 10);
        emit h->sectionClicked(11);
        QCOMPARE(g.group(), 0);
        // a group's header chooses the whole path while the path is not split, the group on
        // a split one
        emit h->sectionClicked(13);
        QCOMPARE(g.group(), 0);
        emit h->sectionClicked(10);
        QCOMPARE(g.group(), 10);
        f->session().at(QStringLiteral("s_reser_p")).replace(QStringLiteral("split"), xbase::value(true));
        emit h->sectionClicked(13);
        QCOMPARE(g.group(), 2);
    }

    // A booking the path keeps through a change takes the time of that change, every time.
    void kept_booking_takes_the_time_of_its_change()
    {
        house d;
        auto f = d.open("R2");  // holds one of the two beds of room 201
        s_reser_room& g = grid_of(*f);
        f->btns->cmdedit_click();
        QVERIFY(f->btns->editmode());
        g.when();
        db::cursor& hq = f->session().at(QStringLiteral("s_reser_hq"));
        const QDateTime first(QDate(2030, 6, 1), QTime(9, 30)), then(QDate(2030, 6, 1), QTime(9, 45));
        os::clock::set(first);
        QVERIFY(g.go_room(QStringLiteral("201")));
        g.cmdplus();
        QCOMPARE(hq.text(QStringLiteral("room")).trimmed(), QStringLiteral("201"));
        QCOMPARE(hq.stamp(QStringLiteral("cdate")).to_qdatetime(), first);
        os::clock::set(then);
        QVERIFY(g.go_room(QStringLiteral("201")));
        g.cmdminus();
        QCOMPARE(hq.text(QStringLiteral("room")).trimmed(), QStringLiteral("201"));
        QCOMPARE(hq.stamp(QStringLiteral("cdate")).to_qdatetime(), then);
    }

    // A click on a count cell books the room for the cell's group, a right click releases
    // it; a locked row is neither; nothing of it while browsing.
    void count_cells_and_lock()
    {
        house d;
        auto f = d.open("R1");
        s_reser_room& g = grid_of(*f);
        g.setorder(QStringLiteral("room"));
        QVERIFY(g.go_room(QStringLiteral("102")));
        const int row = g.currentIndex().row();
        const auto cell = [&](int column) { return g.visualRect(g.model()->index(row, column)).center(); };
        const auto booked = [&] { return f->session().at(QStringLiteral("s_reser_p")).number(QStringLiteral("bedsbooked")).to_int(); };
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell(11));
        QCOMPARE(booked(), 0LL);
        f->btns->cmdedit_click();
        QVERIFY(f->btns->editmode());
        g.when();
        QVERIFY(g.go_room(QStringLiteral("102")));
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell(11));
        QCOMPARE(booked(), 2LL);  // the whole room
        QCOMPARE(g.group(), 0);
        // the lock keeps it
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell(7));
        db::cursor& w = f->session().at(QStringLiteral("w_roomres"));
        QVERIFY(w.logical(QStringLiteral("fix")));
        QTest::mouseClick(g.viewport(), Qt::RightButton, {}, cell(11));
        QCOMPARE(booked(), 2LL);
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell(7));
        QVERIFY(!w.logical(QStringLiteral("fix")));
        QTest::mouseClick(g.viewport(), Qt::RightButton, {}, cell(11));
        QCOMPARE(booked(), 0LL);
        // the fill-up cell chooses the fill-up group
        QTest::mouseClick(g.viewport(), Qt::RightButton, {}, cell(10));
        QCOMPARE(g.group(), 10);

        struct numbers { const char* others; int beds; bool open; const char* free; };
        const numbers cases[] = {{"", 3, true, "123"},          {"#13", 4, true, "24"},
                                 {"#1/10#2", 12, true, "3456789/11/12"}, {"#/11", 12, true, "123456789/10/12"},
                                 {"#12", 2, true, "X"},          {"", 2, false, "X"}};
        for (const numbers& n : cases)
            QCOMPARE(reservation::free_bed_numbers(QString::fromLatin1(n.others), n.beds, n.open), QString::fromLatin1(n.free));
        QCOMPARE(reservation::room_tooltip(QStringLiteral("ANNEX1 AB"), QStringLiteral("Lockers\r\n")), QStringLiteral("ANNEX1: Lockers"));
        QCOMPARE(reservation::room_tooltip(QStringLiteral("101      "), QString()), QStringLiteral("101"));
        QCOMPARE(reservation::room_tooltip(QStringLiteral("101"), QString(300, u'n')).size(), 5 + 247);
    }

    // The name and the VIP code typed over their cells go into the booking; a room type
    // booked whose position 85 is "Y" fills the room up, one with "N" gives the fill-up
    // beds back.
    void typed_cells_and_room_type()
    {
        house d;
        d.h.code(QStringLiteral("rtype"), QStringLiteral("1"), QString(84, u' ') + u'Y', QStringLiteral("Dorm"));
        d.h.code(QStringLiteral("rtype"), QStringLiteral("2"), QString(84, u' ') + u'N', QStringLiteral("Twin"));
        auto f = d.open("R1");
        f->resize(1800, 900);
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        s_reser_room& g = grid_of(*f);
        f->btns->cmdedit_click();
        g.when();
        g.setorder(QStringLiteral("room"));
        QVERIFY(g.go_room(QStringLiteral("102")));
        g.cmdplus();
        db::cursor& w = f->session().at(QStringLiteral("w_roomres"));
        QCOMPARE(w.number(QStringLiteral("beds")).to_int(), 1LL);
        QVERIFY(g.go_room(QStringLiteral("102")));
        const int row = g.currentIndex().row();
        const auto cell = [&](int column) {
            g.scrollTo(g.model()->index(row, column));
            return g.visualRect(g.model()->index(row, column)).center();
        };
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell(23));
        auto* name = g.viewport()->findChild<QLineEdit*>(QStringLiteral("i_match1r"));
        QVERIFY(name);
        name->setText(QStringLiteral("Smith"));
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(g.go_room(QStringLiteral("102")));
        QCOMPARE(w.text(QStringLiteral("match1r")).trimmed(), QStringLiteral("Smith"));
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, cell(25));
        auto* vip = g.viewport()->findChild<QComboBox*>(QStringLiteral("i_vip"));
        QVERIFY(vip);
        vip->setEditText(QStringLiteral("gold"));
        QTest::keyClick(vip, Qt::Key_Return);
        QVERIFY(g.go_room(QStringLiteral("102")));
        QCOMPARE(w.text(QStringLiteral("vip")), QStringLiteral("GOL"));

        QVERIFY(g.go_room(QStringLiteral("102")));
        reservation::choose_room_type(g, QStringLiteral("1"));
        QVERIFY(g.go_room(QStringLiteral("102")));
        QCOMPARE(w.text(QStringLiteral("rtypeused")), QStringLiteral("1"));
        QCOMPARE(w.number(QStringLiteral("bfill")).to_int(), 1LL);
        QCOMPARE(g.group(), 10);
        QVERIFY(g.go_room(QStringLiteral("102")));
        reservation::choose_room_type(g, QStringLiteral("2"));
        QVERIFY(g.go_room(QStringLiteral("102")));
        QCOMPARE(w.number(QStringLiteral("bfill")).to_int(), 0LL);
        QCOMPARE(w.number(QStringLiteral("beds")).to_int(), 1LL);
        // the booking keeps name, VIP code and type
        f->btns->cmdadd_click();
        QVERIFY(!f->btns->editmode());
        QString stored;
        d.h.session().read_rows(QStringLiteral("SELECT match1r, rtypeused FROM s_reser_hq WHERE ident = ?"),
                                {house_fixture::ident(QStringLiteral("R1"))}, [&](const std::vector<xbase::value>& r) {
                                    stored = r[0].text().left(5) + u'|' + r[0].text().mid(57, 3) + u'|' + r[1].text();
                                    return false;
                                });
        QCOMPARE(stored, QStringLiteral("Smith|GOL|2"));
    }

    // A count typed into the Beds cell books up to the room's free beds (101: two); more is
    // refused with the room and its free beds named and the booking stays as it was, unless
    // the reservation is marked to be overbooked. A smaller count is always taken.
    void typed_count_within_the_free_beds()
    {
        struct c { bool overbook; int before; int wanted; long long beds; const char* told; };
        const c cases[] = {
            {false, 0, 2, 2, ""}, {false, 0, 3, 0, "101: 2"}, {false, 1, 3, 1, "101: 1"},
            {false, 2, 1, 1, ""}, {true, 0, 4, 4, ""},        {true, 2, 3, 3, ""},
        };
        for (const c& k : cases) {
            house d;
            QStringList told;
            const auto keep = forms::messages::set_responder([&told](const forms::question& q) {
                told << q.message;
                return 1;
            });
            auto f = d.open("R1");
            s_reser_room& g = grid_of(*f);
            f->btns->cmdedit_click();
            g.when();
            f->session().at(QStringLiteral("s_reser")).replace(QStringLiteral("overbook"), xbase::value(QString::fromLatin1(k.overbook ? "Y" : " ")));
            g.setorder(QStringLiteral("room"));
            QVERIFY(g.go_room(QStringLiteral("101")));
            g.set_count(xbase::decimal(k.before));
            told.clear();
            QVERIFY(g.go_room(QStringLiteral("101")));
            g.set_count(xbase::decimal(k.wanted));
            QVERIFY(g.go_room(QStringLiteral("101")));
            const QString where = QStringLiteral("%1 to %2").arg(k.before).arg(k.wanted);
            QVERIFY2(f->session().at(QStringLiteral("w_roomres")).number(QStringLiteral("beds")).to_int() == k.beds, qPrintable(where));
            QVERIFY2(QString::fromLatin1(k.told).isEmpty() ? told.isEmpty() : told.join(u'|').endsWith(QString::fromLatin1(k.told)),
                     qPrintable(where + u' ' + told.join(u'|')));
            forms::messages::set_responder(keep);
        }
    }

    // "+" holds at the room's free beds as a typed count does (101, a dorm room of two beds,
    // booked bed by bed): a press beyond them is refused with the room and its free beds
    // named and Free never goes below 0, unless the reservation is marked to be overbooked.
    void plus_within_the_free_beds_data()
    {
        QTest::addColumn<bool>("overbook");
        QTest::addColumn<int>("presses");
        QTest::addColumn<long long>("beds");
        QTest::addColumn<int>("refusals");
        QTest::newRow("one") << false << 1 << 1LL << 0;
        QTest::newRow("to the free beds") << false << 2 << 2LL << 0;
        QTest::newRow("one beyond") << false << 3 << 2LL << 1;
        QTest::newRow("two beyond") << false << 4 << 2LL << 2;
        QTest::newRow("overbooked") << true << 3 << 3LL << 0;
    }
    void plus_within_the_free_beds()
    {
        QFETCH(bool, overbook);
        QFETCH(int, presses);
        QFETCH(long long, beds);
        QFETCH(int, refusals);
        house d;
        d.h.raw_sql(QStringLiteral("hqvar"), QStringLiteral("UPDATE s_room SET descript = 'Dorm' WHERE room LIKE '101%'"));
        QStringList told;
        const auto keep = forms::messages::set_responder([&told](const forms::question& q) {
            told << q.message;
            return 1;
        });
        auto f = d.open("R1");
        s_reser_room& g = grid_of(*f);
        f->btns->cmdedit_click();
        g.when();
        f->session().at(QStringLiteral("s_reser")).replace(QStringLiteral("overbook"), xbase::value(QString::fromLatin1(overbook ? "Y" : " ")));
        g.setorder(QStringLiteral("room"));
        for (int i = 0; i < presses; ++i) {
            QVERIFY(g.go_room(QStringLiteral("101")));
            g.cmdplus();
        }
        QVERIFY(g.go_room(QStringLiteral("101")));
        db::cursor& w = f->session().at(QStringLiteral("w_roomres"));
        QCOMPARE(w.number(QStringLiteral("beds")).to_int(), beds);
        if (!overbook)
            QVERIFY(w.number(QStringLiteral("free")).to_int() >= 0);
        QCOMPARE(int(told.size()), refusals);
        for (const QString& t : told)
            QVERIFY2(t.endsWith(QStringLiteral("101: 0")), qPrintable(t));
        forms::messages::set_responder(keep);
    }

    // A bed added over the free ones (overbooked) and saved, then given back with "−" and
    // the overbooking taken off: the path's beds follow the room's back to two, and no bed
    // more is stored than the room holds for the path.
    void overbooked_bed_given_back_after_a_save()
    {
        house d;
        d.h.raw_sql(QStringLiteral("hqvar"), QStringLiteral("UPDATE s_room SET descript = 'Dorm' WHERE room LIKE '101%'"));
        auto f = d.open("R1");
        s_reser_room& g = grid_of(*f);
        db::cursor& head = f->session().at(QStringLiteral("s_reser"));
        f->btns->cmdedit_click();
        g.when();
        head.replace(QStringLiteral("overbook"), xbase::value(QStringLiteral("Y")));
        g.setorder(QStringLiteral("room"));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(g.go_room(QStringLiteral("101")));
            g.cmdplus();
        }
        f->btns->cmdadd_click();
        const auto stored = [&] {
            const auto path = d.h.session().kept_rows(QStringLiteral("SELECT beds FROM s_reser_p"), {});
            const auto room = d.h.session().kept_rows(QStringLiteral("SELECT beds FROM s_reser_hq WHERE room LIKE '101%'"), {});
            return QStringLiteral("%1 %2").arg(path.empty() ? -1 : path.front()[0].number().to_int())
                .arg(room.empty() ? -1 : room.front()[0].number().to_int());
        };
        QCOMPARE(stored(), QStringLiteral("3 3"));
        f->btns->cmdedit_click();
        g.when();
        QVERIFY(g.go_room(QStringLiteral("101")));
        g.cmdminus();
        head.replace(QStringLiteral("overbook"), xbase::value(QStringLiteral(" ")));
        QCOMPARE(f->session().at(QStringLiteral("s_reser_p")).number(QStringLiteral("beds")).to_int(), 2LL);
        f->btns->cmdadd_click();
        QCOMPARE(stored(), QStringLiteral("2 2"));
    }
};

QTEST_MAIN(test_room_grid_commands)
#include "test_room_grid_commands.moc"

// The bed plan and the Gantt plan worked with the mouse, on a house whose reservations are saved by real
// reservation forms: clicks, drags and right clicks by synthetic events on the grid's
// viewport; bookings moved by drag and in two steps through hidden forms of the pool, with
// the confirmation, the room-type question and what the move history keeps; the split and
// merge of a path from the reservation menu; a move while another desk holds the
// reservation.
#include <QtTest>

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QPdfWriter>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>

#include "data/schema_loader.h"
#include "desk_api/reser_menu.h"
#include "desk_api/reser_operations.h"
#include "desk_api/reser_pool.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "fixtures/pdf_text.h"
#include "fixtures/workstations.h"
#include "framework/forms/export_link.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/shortcut_menu.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "plan/a_calendar.h"
#include "plan/a_calendar06.h"
#include "plan/a_calendar16.h"
#include "plan/gantt_view.h"
#include "plan/move_history.h"
#include "plan/plan_forms.h"
#include "plan/room_moves.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/layout_finder.h"
#include "platform/xbase/convert.h"
#include "reservation/form/s_reser.h"
#include "reservation/reser_desk.h"
#include "reservation/reservation_forms.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using plan::a_calendar06;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

const xbase::date june10 = ymd(2030, 6, 10);

// A house with rooms (code, beds, type), reservations stored over nights from June 10th,
// and the plan on it; the questions are answered from `answers` (1 when it runs out) and
// written down.
struct desk : fixtures::form_desk {
    std::unique_ptr<plan::a_calendar> host;

    explicit desk(const std::vector<std::tuple<const char*, int, int>>& rooms, const fixtures::row& house = {})
    {
        h.house(fixtures::joined({{s("showf_r"), dec("30")}}, house));
        for (const auto& [room, beds, type] : rooms)
            h.room(s(room), beds, type);
        reser_test::counting_type(h);
        h.code(s("rtype"), s("1"), {}, s("Dorm"));
        h.code(s("rtype"), s("2"), {}, s("Double"));
        h.code(s("rtype"), s("3"), {}, s("Suite"));
        h.guest(house_fixture::guest_no(1), s("ST"), {{s("name1"), s("Guest 1")}});
        note = [](const forms::question& q) {
            return q.row + u' ' + q.message + (q.buttons.isEmpty() ? QString() : u'[' + q.buttons.join(u'|') + u']');
        };
        ready();
    }
    ~desk()
    {
        host.reset();
        desk_api::reser_pool::as_reser().clear();
    }

    // Reservation `tag` (name = tag) with one path of `nights` nights of `guests` in `room`.
    void stored(const char* tag, const char* room, int guests, int nights = 3, const fixtures::row& booking = {},
                xbase::date arrival = june10)
    {
        const QString id = s(tag);
        h.reservation(id, id.mid(1), house_fixture::guest_no(1),
                      {{s("match1"), id}, {s("number"), xbase::decimal(guests)}, {s("regcode"), s("01")},
                       {s("store"), s("Y")}, {s("quota"), s("1")}, {s("reduce_q"), s("Y")}, {s("arrival"), xbase::datetime::from_parts(arrival, 14)},
                       {s("departure"), xbase::datetime::from_parts(arrival.add_days(nights), 10)},
                       {s("nights"), xbase::decimal(nights)}, {s("count"), xbase::decimal(1)}});
        h.path(id, 1, arrival, nights, guests,
               {{s("b1"), xbase::decimal(0)}, {s("n1"), xbase::decimal(0)}, {s("bedsbooked"), xbase::decimal(guests)},
                {s("st_hqbed"), s("2")}});
        house_fixture::stay st;
        st.ident = id;
        st.beds = xbase::decimal(guests);
        st.number = guests;
        for (int k = 0; k < nights; ++k) {
            fixtures::row dr = h.day_row(st, arrival.add_days(k));
            dr.emplace_back(s("match1"), id);
            dr.emplace_back(s("reg"), id.mid(1));
            h.insert(s("s_reser_d"), dr);
        }
        fixtures::row br{{s("beds"), xbase::decimal(guests)}, {s("match1r"), xbase::padr(id, 57)}, {s("rtypeused"), s("*")}};
        br.insert(br.end(), booking.begin(), booking.end());
        h.booking(id, 1, s(room), br);
    }

    a_calendar06& open(const char* form = "a_calendar")
    {
        host = std::make_unique<plan::a_calendar>(s(form));
        host->resize(1400, 600);
        host->start();
        host->show();
        if (!QTest::qWaitForWindowExposed(host.get()))
            qWarning("plan not exposed");
        auto* g = dynamic_cast<a_calendar06*>(host->active_grid());
        Q_ASSERT(g);
        return *g;
    }
    a_calendar06& grid() { return *dynamic_cast<a_calendar06*>(host->active_grid()); }

    // The Gantt plan page of the room plan, shown.
    plan::a_calendar16& open_gantt()
    {
        open();
        for (int p = 1; p <= host->page_total(); ++p)
            if (host->page_class(p) == u"a_calendar16")
                host->activate_page(p);
        auto* g = dynamic_cast<plan::a_calendar16*>(host->active_grid());
        if (!g) {
            QStringList classes;
            for (int p = 1; p <= host->page_total(); ++p)
                classes << host->page_class(p);
            QStringList rows;
            h.session().read_rows(s("SELECT section, form, field, header FROM c_label WHERE field LIKE 'page1%'"), {},
                                  [&](const std::vector<xbase::value>& r) {
                                      rows << r[0].text() + r[1].text() + r[2].text() + r[3].text();
                                      return true;
                                  });
            qFatal("no Gantt page among %s; %s", qPrintable(classes.join(u',')), qPrintable(rows.join(u';')));
        }
        return *g;
    }
    plan::a_calendar16& gantt() { return *dynamic_cast<plan::a_calendar16*>(host->active_grid()); }
    // The first booking bar of `tag` and the first row of `room` in the Gantt chart.
    int bar_of(const char* tag)
    {
        const auto& bars = gantt().chart().bars();
        for (size_t i = 0; i < bars.size(); ++i)
            if (bars[i].k == engines::availability::gantt_bar::kind::booking &&
                engines::availability::gantt_chart::cargo_field(bars[i].cargo, 1).trimmed() == house_fixture::ident(s(tag)).trimmed())
                return int(i);
        return -1;
    }
    int gantt_row(const char* room)
    {
        const auto& rows = gantt().chart().rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].room.trimmed() == s(room))
                return int(i);
        return -1;
    }
    // A point of the Gantt view's viewport: `row`, day `day` (1 = the first shown), at the
    // part `frac` of the day.
    QPoint gantt_at(int row, int day, double frac = 0.5)
    {
        plan::gantt_view& v = gantt().schedule();
        const int d = gantt().chart().first_day() + day - 1;
        return QPoint(v.x_of(d, int(frac * plan::gantt_view::day_marks)),
                      plan::gantt_view::ruler_height + (row - v.top_row()) * plan::gantt_view::row_height + 9);
    }
    void gantt_drag(QPoint from, QPoint to)
    {
        QWidget* v = gantt().schedule().viewport();
        QTest::mousePress(v, Qt::LeftButton, {}, from);
        QTest::mouseMove(v, (from + to) / 2);
        QTest::mouseMove(v, to);
        QTest::mouseRelease(v, Qt::LeftButton, {}, to);
    }

    // The model row of bed `bed` of `room`, or of the room when the plan shows it whole
    // (a room is split into beds where a booking needs it).
    int row(const char* room, int bed = 1)
    {
        const auto& m = grid().plan_model();
        int whole = -1;
        for (int r = 0; r < m.rowCount(); ++r) {
            const auto* x = m.row_at(r);
            if (x->room.trimmed() != s(room))
                continue;
            if (x->room_row())
                whole = r;
            else if (x->bedkey.trimmed().toInt() == bed)
                return r;
        }
        return whole;
    }
    QPoint at(int row, int column)
    {
        grid().scrollTo(grid().model()->index(row, column));
        return grid().visualRect(grid().model()->index(row, column)).center();
    }
    QPoint day(const char* room, int d, int bed = 1) { return at(row(room, bed), 4 + d); }
    QPoint bed_cell(const char* room, int bed = 1) { return at(row(room, bed), 4); }

    // The points are taken after the scroll that brings both into sight.
    void drag(QPoint from, QPoint to)
    {
        QWidget* v = grid().viewport();
        QTest::mousePress(v, Qt::LeftButton, {}, from);
        QTest::mouseMove(v, (from + to) / 2);
        QTest::mouseMove(v, to);
        QTest::mouseRelease(v, Qt::LeftButton, {}, to);
    }
    void click(QPoint p) { QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, p); }

    // The stored rooms of `tag`'s first path as "room/rtypeused", joined by blanks.
    QString rooms_of(const char* tag)
    {
        QStringList out;
        h.session().read_rows(s("SELECT room, rtypeused FROM s_reser_hq WHERE ident = ? ORDER BY room"), {house_fixture::ident(s(tag))},
                              [&](const std::vector<xbase::value>& r) {
                                  out << r[0].text().trimmed() + u'/' + r[1].text().trimmed();
                                  return true;
                              });
        return out.join(u' ');
    }
    // The stored paths of `tag` as "position:arrival-departure", joined by blanks.
    QString paths_of(const char* tag)
    {
        QStringList out;
        h.session().read_rows(s("SELECT position, arrival, departure FROM s_reser_p WHERE ident = ? ORDER BY position"),
                              {house_fixture::ident(s(tag))}, [&](const std::vector<xbase::value>& r) {
                                  out << r[0].number().normalized().to_qstring() + u':' +
                                             QString::number(r[1].as_datetime().to_date().day()) + u'-' +
                                             QString::number(r[2].as_datetime().to_date().day());
                                  return true;
                              });
        return out.join(u' ');
    }
    // The hidden forms of the pool that still edit.
    int editing_forms()
    {
        int n = 0;
        desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
        for (int i = 1; i <= pool.size(); ++i)
            if (desk_api::reser_operations* o = pool.ops(i); o && o->reser_editmode())
                ++n;
        return n;
    }
    // The plan in two panels: the room columns on the left, the days on the right.
    void two_panels()
    {
        h.insert(s("c_check"), {{s("form"), s("a_calendar")}, {s("field"), s("style")}, {s("adefault"), s("Y")}});
    }
    // A room column's cell in the left panel, in the panel's viewport.
    QPoint in_panel(int row, int column)
    {
        QTableView* left = grid().left_panel();
        left->scrollTo(grid().model()->index(row, column));
        return left->visualRect(grid().model()->index(row, column)).center();
    }
    void no_label(const char* row)
    {
        h.raw_sql(s("hqfix"), QStringLiteral("DELETE FROM c_label WHERE field LIKE '%1%'").arg(s(row)));
    }
};

QString history_text(const plan::move_history& h)
{
    QStringList out;
    for (const plan::move_entry& e : h.entries())
        out << QStringList{e.ident.trimmed(), e.newroom.trimmed(), e.oldroom.trimmed(), e.oldbedkey,
                           e.rtypeused ? u'"' + *e.rtypeused + u'"' : s("false"), e.text, QString::number(e.position)}
                   .join(u'|');
    return out.join(u'\n');
}

// "edit": holds R1 in edit mode until the file `go` appears, then reverts.
int workstation(const QString& root, const QString& go)
{
    reser_test::workstation_forms station(root);
    QTextStream out(stdout);
    {
        const xbase::value args[] = {xbase::value(s("001")), xbase::value(s("001"))};
        std::unique_ptr<reservation::s_reser> f(dynamic_cast<reservation::s_reser*>(forms::form_registry::make(s("s_reser"), args)));
        desk_api::reser_operations* ops = f.get();
        f->recno(ops->ident(house_fixture::ident(s("R1"))));
        f->btns->navrefresh();
        reser_test::hold_in_edit(*f, out, go);
    }
    return 0;
}

}  // namespace

class test_plan_moves : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        framework::set_session_rules(engines::reservation::session_rules());
        reservation::register_forms();
        plan::register_forms();
    }
    void cleanupTestCase() { framework::set_session_rules({}); }
    void init()
    {
        fixtures::desk_globals();
        os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(9, 0)));
    }
    void cleanup()
    {
        forms::shortcut_menu::set_responder({});
        os::clock::reset();
    }

    // A booking dragged onto another room's row: the confirmation names the move, the
    // hidden form saves it and goes back to the pool, the plan shows the booking in its new
    // room, and only the saved move enters the history. Declined, nothing changes.
    void drag_moves_a_booking_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("rooms");
        QTest::addColumn<int>("entries");
        QTest::newRow("confirmed") << 1 << s("103/*") << 1;
        QTest::newRow("declined") << 2 << s("101/*") << 0;
    }
    void drag_moves_a_booking()
    {
        QFETCH(int, answer);
        desk d({{"101", 4, 1}, {"103", 6, 1}});
        d.stored("R1", "101", 2);
        d.stored("R3", "103", 1, 1, {}, june10.add_days(2));
        a_calendar06& g = d.open();
        d.answers = {answer};
        // grabbed on its second night, dropped on a day the booking does not cover; the
        // question names the booking already there
        d.drag(d.day("101", 2), d.day("103", 9));
        QCOMPARE(d.told.value(0), s("msgbox87 101: R1/-R1 --> 103  1\r\nAlready booked on those days: R3/-R3[Move|Cancel]"));
        QTEST(d.rooms_of("R1"), "rooms");
        QCOMPARE(d.rooms_of("R3"), s("103/*"));
        QTEST(g.history().count(), "entries");
        QCOMPARE(d.editing_forms(), 0);
        if (answer == 1) {
            QCOMPARE(history_text(g.history()), s("R1|103|101| 1|false|101: R1/-R1 --> 103  1|1"));
            // rebuilt: the booking is drawn in its new room
            QCOMPARE(d.grid().plan_model().row_at(d.row("103"))->days[0].ident.trimmed(), house_fixture::ident(s("R1")).trimmed());
        }
    }

    // A move onto another room type asks which type the booking counts as: the old room's
    // (or the third type it already counts as), the new room's own, or nothing. History
    // column 5 keeps the use the booking had.
    void room_type_question_data()
    {
        QTest::addColumn<QString>("used");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("rooms");
        QTest::addColumn<QString>("history5");
        const QString own = s("msg3box8 101(Dorm): R1/-R1 --> 103(Double)[Count as Dorm|Count as Double|Cancel]");
        const QString third = s("msg3box8 101(Dorm): R1/-R1(Suite) --> 103(Double)[Count as Suite|Count as Double|Cancel]");
        QTest::newRow("own type, kept") << s("*") << 1 << own << s("103/1") << s("\"*\"");
        QTest::newRow("own type, new") << s("*") << 2 << own << s("103/*") << s("\"*\"");
        QTest::newRow("own type, cancel") << s("*") << 3 << own << s("101/*") << QString();
        QTest::newRow("third type, kept") << s("3") << 1 << third << s("103/3") << s("\"3\"");
    }
    void room_type_question()
    {
        QFETCH(QString, used);
        QFETCH(int, answer);
        desk d({{"101", 4, 1}, {"103", 6, 2}});
        d.stored("R1", "101", 2, 3, {{s("rtypeused"), used}});
        a_calendar06& g = d.open();
        d.answers = {answer};
        d.drag(d.day("101", 1), d.day("103", 1));
        QTEST(d.told.value(0), "question");
        QTEST(d.rooms_of("R1"), "rooms");
        QFETCH(QString, history5);
        if (history5.isEmpty()) {
            QVERIFY(g.history().empty());
        } else {
            QCOMPARE(g.history().count(), 1);
            const QStringList cols = history_text(g.history()).split(u'|');
            QCOMPARE(cols.value(4), history5);
            QCOMPARE(cols.value(5), d.told.value(0).mid(9).section(u'[', 0, 0));
        }
    }

    // The undo replays the newest move backwards through a hidden form: the booking goes
    // back to its room with the type use it had, and the entry is dropped; the tooltip lists
    // the newest moves first.
    void undo_replays_backwards()
    {
        desk d({{"101", 4, 1}, {"103", 6, 2}, {"104", 6, 1}});
        d.stored("R1", "101", 2);
        d.stored("R2", "104", 1, 3, {}, june10.add_days(5));
        a_calendar06& g = d.open();
        QStringList tips;
        g.history().changed = [&] { tips << g.history().tooltip(); };
        d.answers = {1, 1};
        d.drag(d.day("101", 1), d.day("103", 1));
        QCOMPARE(d.rooms_of("R1"), s("103/1"));
        d.drag(d.day("104", 6), d.day("101", 6));
        QCOMPARE(d.rooms_of("R2"), s("101/*"));
        QCOMPARE(tips.value(1), s("104: R2/-R2 --> 101\r\n101(Dorm): R1/-R1 --> 103(Double)"));
        auto u = g.history().undo_last(s("001"), s("001"));
        QVERIFY(u.ran && !u.editing && u.outcome.saved());
        QCOMPARE(d.rooms_of("R2"), s("104/*"));
        u = g.history().undo_last(s("001"), s("001"));
        QVERIFY(u.outcome.saved());
        QCOMPARE(d.rooms_of("R1"), s("101/*"));
        QVERIFY(g.history().empty());
        QCOMPARE(tips.last(), QString());
        QCOMPARE(d.editing_forms(), 0);
        // a reservation that is gone keeps its entry
        g.history().append({house_fixture::ident(s("R9")), s("103"), s("101"), s("++"), std::nullopt, s("x"), 1});
        QVERIFY(!g.history().undo_last(s("001"), s("001")).ran);
        QCOMPARE(g.history().count(), 1);
    }

    // Dropped on another day of itself the booking is selected: highlighted, a notice names
    // it; a click on the bed cell of its own row ends the selection, a declined move keeps
    // it, and a confirmed click on another row's bed cell moves it there.
    void two_step_move()
    {
        desk d({{"101", 4, 1}, {"103", 6, 1}});
        d.stored("R1", "101", 2);
        a_calendar06& g = d.open();
        d.drag(d.day("101", 1), d.day("101", 3));
        QVERIFY(d.told.isEmpty());
        QVERIFY(g.moves().move_mode());
        QCOMPARE(g.moves().selected().movec, 1);
        QCOMPARE(g.plan_model().high, house_fixture::ident(s("R1")).trimmed());
        QCOMPARE(g.moves().notice(), s("101: R1/-R1\n") + xbase::dtoc(june10) + s(" Monday - ") + xbase::dtoc(june10.add_days(3)) +
                                         s(" Thursday = 3 Pax: 2"));
        d.click(d.bed_cell("101"));
        QVERIFY(!g.moves().move_mode());
        QVERIFY(g.moves().notice().isEmpty());

        d.drag(d.day("101", 2), d.day("101", 1));
        QVERIFY(g.moves().move_mode());
        d.answers = {2};
        d.click(d.bed_cell("103"));
        QCOMPARE(d.told.value(0), s("msgbox88 101: R1/-R1 --> 103[Move|Cancel]"));
        QVERIFY(g.moves().move_mode());
        QCOMPARE(g.moves().notice(), s("101: R1/-R1"));
        QCOMPARE(d.rooms_of("R1"), s("101/*"));
        // Escape lets the selection go without closing the plan; Enter on a bed cell places it
        QTest::keyClick(&g, Qt::Key_Escape);
        QVERIFY(!g.moves().move_mode());
        QVERIFY(d.host->isVisible());
        d.drag(d.day("101", 2), d.day("101", 1));
        g.setCurrentIndex(g.model()->index(d.row("103"), 4));
        QTest::keyClick(&g, Qt::Key_Return);
        QCOMPARE(d.rooms_of("R1"), s("103/*"));
        QVERIFY(!g.moves().move_mode());
        QVERIFY(g.moves().notice().isEmpty());
        QCOMPARE(history_text(g.history()), s("R1|103|101| 1|false|101: R1/-R1 --> 103|1"));
        QVERIFY(g.plan_model().high.isEmpty());
    }

    // In two panels the mouse paths cross between them: a booking dragged from a day onto a
    // room's bed cell in the left panel moves there; a booking picked up is placed by a
    // click on a bed cell of the left panel, and leaving one panel for the other keeps the
    // selection.
    void two_panel_moves()
    {
        desk d({{"101", 4, 1}, {"103", 6, 1}, {"104", 6, 1}});
        d.two_panels();
        d.stored("R1", "101", 2);
        a_calendar06& g = d.open();
        QTableView* left = g.left_panel();
        QVERIFY(left);
        QWidget* v = g.viewport();
        // the release comes to the view the press began in, over the left panel
        d.answers = {1};
        const QPoint from = d.day("101", 1);
        const QPoint to = v->mapFromGlobal(left->viewport()->mapToGlobal(d.in_panel(d.row("103"), 4)));
        QVERIFY(to.x() < 0);
        d.drag(from, to);
        QCOMPARE(d.told.value(0), s("msgbox87 101: R1/-R1 --> 103[Move|Cancel]"));
        QCOMPARE(d.rooms_of("R1"), s("103/*"));

        d.drag(d.day("103", 2), d.day("103", 1));
        QVERIFY(g.moves().move_mode());
        QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, d.in_panel(d.row("101"), 3));
        QVERIFY(g.moves().move_mode());
        QCOMPARE(g.currentIndex().column(), 3);
        d.answers = {1};
        QTest::mouseClick(left->viewport(), Qt::LeftButton, {}, d.in_panel(d.row("104"), 4));
        QCOMPARE(d.rooms_of("R1"), s("104/*"));
        QVERIFY(!g.moves().move_mode());
        QCOMPARE(g.history().count(), 2);
    }

    // Without the texts no question is asked and the move is made as it stands; a refused
    // move (the booking locked) adds nothing to the history; a drop on a taken room names
    // the booking and its new room all the same.
    void texts_and_refusals()
    {
        desk d({{"101", 4, 1}, {"103", 6, 2}, {"104", 2, 1}});
        d.stored("R1", "101", 2);
        d.stored("R2", "104", 1, 3, {{s("fix"), xbase::value(true)}});
        d.no_label("msgbox87");
        d.no_label("msg3box8");
        a_calendar06& g = d.open();
        d.drag(d.day("101", 1), d.day("103", 2));
        QVERIFY(d.told.isEmpty());
        QCOMPARE(d.rooms_of("R1"), s("103/*"));
        QCOMPARE(history_text(g.history()), s("R1|103|101| 1|false|101: R1/-R1 --> 103|1"));
        d.drag(d.day("104", 1), d.day("101", 1));
        QCOMPARE(d.rooms_of("R2"), s("104/*"));
        QCOMPARE(g.history().count(), 1);
        QVERIFY2(d.told.value(0).contains(s("locked")), qPrintable(d.told.join(u'|')));
        QCOMPARE(d.editing_forms(), 0);
    }

    // A move whose save does not go through (the bed numbers it would take are another
    // booking's) is not recorded; its form stays in edit mode and comes forward.
    void failed_save_keeps_the_form()
    {
        desk d({{"101", 4, 1}, {"103", 6, 1}}, {{s("hqinfo"), s("Y")}});
        d.stored("R1", "101", 2, 3, {{s("info"), s("34")}});
        d.stored("R2", "103", 1, 3, {{s("info"), s("4")}});
        a_calendar06& g = d.open();
        d.drag(d.day("101", 1, 3), d.day("103", 1, 3));
        QCOMPARE(d.rooms_of("R1"), s("101/*"));
        QVERIFY(g.history().empty());
        QCOMPARE(d.editing_forms(), 1);
        desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
        for (int i = 1; i <= pool.size(); ++i)
            if (desk_api::reser_operations* o = pool.ops(i); o && o->reser_editmode())
                QVERIFY(desk_api::reser_pool::is_shown(pool.at(i)));
    }

    // Another desk holds the reservation: the move is refused, nothing is recorded, and
    // once the other desk lets go the same drag is saved.
    void move_while_another_desk_edits()
    {
        desk d({{"101", 4, 1}, {"103", 6, 1}});
        d.stored("R1", "101", 2);
        const QString go = d.h.root() + s("/go");
        fixtures::workstations ws(go);
        QVERIFY(ws.start({d.h.root(), go}));
        QVERIFY(ws.ready());
        a_calendar06& g = d.open();
        d.drag(d.day("101", 1), d.day("103", 1));
        QCOMPARE(d.rooms_of("R1"), s("101/*"));
        QVERIFY(g.history().empty());
        QCOMPARE(d.editing_forms(), 0);
        ws.go();
        const auto done = ws.finish();
        QVERIFY2(done.size() == 1 && done[0].lines.contains(s("released")), qPrintable(done[0].lines.join(u'|')));
        d.drag(d.day("101", 1), d.day("103", 1));
        QCOMPARE(d.rooms_of("R1"), s("103/*"));
        QCOMPARE(g.history().count(), 1);
    }

    // Free days: a click or a drag in either direction gives the quick reservation its
    // first day and nights, in the row the drag began; a grey target day, a press that is
    // no drag and a booking of a user who may not drag behave as clicks or nothing.
    void free_days_and_clicks()
    {
        desk d({{"101", 4, 1}, {"103", 6, 1}});
        d.stored("R1", "101", 2, 2, {}, june10.add_days(7));
        a_calendar06& g = d.open();
        QStringList seen;
        auto& hooks = a_calendar06::cell_hooks();
        const auto saved = hooks;
        hooks.free_click = [&](a_calendar06&, const engines::availability::room_matrix::row& r, int day, int days) {
            seen << QStringLiteral("free %1 %2 %3").arg(r.room.trimmed()).arg(day).arg(days);
        };
        hooks.booking_click = [&](a_calendar06&, const engines::availability::room_matrix::row& r, int day) {
            seen << QStringLiteral("booking %1 %2").arg(r.room.trimmed()).arg(day);
        };
        d.drag(d.day("103", 3), d.day("103", 5));
        d.drag(d.day("103", 5), d.day("101", 3));
        d.drag(d.day("103", 4), d.day("101", 4));
        d.drag(d.day("101", 10), d.day("101", 9));  // back onto a booking: its default action
        d.click(d.day("101", 2));                    // a free day made current: nothing yet
        QCOMPARE(seen.size(), 4);
        QTest::mouseDClick(d.grid().viewport(), Qt::LeftButton, {}, d.day("101", 2));
        framework::g().user.g_nodragdrop = true;
        d.drag(d.day("101", 8), d.day("103", 8));   // no drag: a click on the booking
        framework::g().user.g_r01 = true;
        d.click(d.day("103", 1));                    // may not add: nothing
        hooks = saved;
        QCOMPARE(seen, (QStringList{s("free 103 3 3"), s("free 103 3 3"), s("free 103 4 1"), s("booking 101 9"),
                                    s("free 101 2 1"), s("booking 101 8")}));
        QVERIFY(g.history().empty());
    }

    // The day view's undo button follows the history: on with the newest ten moves in its
    // tooltip, newest first; a switch of the house empties the history and turns it off.
    void history_on_the_day_view()
    {
        desk d({{"101", 4, 1}});
        a_calendar06& g = d.open("a_dayview");
        auto* undo = d.host->findChild<QAbstractButton*>(s("cmdundo"));
        QVERIFY(undo && !undo->isEnabled());
        for (int k = 1; k <= 12; ++k)
            g.history().append({house_fixture::ident(s("R1")), s("103"), s("101"), s("++"), std::nullopt,
                                QStringLiteral("m%1").arg(k), 1});
        QVERIFY(undo->isEnabled());
        const auto newest = [](int from) {
            QStringList l;
            for (int k = from; k > from - 10; --k)
                l << QStringLiteral("m%1").arg(k);
            return l.join(s("\r\n"));
        };
        QCOMPARE(undo->toolTip(), newest(12));
        g.history().drop_last();
        QCOMPARE(undo->toolTip(), newest(11));
        d.host->refreshdata();
        QCOMPARE(g.history().count(), 11);   // the same house keeps it
        d.host->cfirm = s("002");
        d.host->refreshdata();
        QVERIFY(g.history().empty());
        QVERIFY(!undo->isEnabled());
        QVERIFY(undo->toolTip().isEmpty());
    }

    // A click on a booking runs the user's default action: here the reservation form of the
    // pool, shown on that reservation and path.
    void booking_click_opens_the_reservation()
    {
        desk d({{"101", 4, 1}, {"102", 2, 1}});
        d.stored("R1", "101", 2);
        d.stored("R2", "102", 1);
        d.open();
        framework::g().inst.g_reseredit = s("Y");
        d.click(d.day("102", 2));
        desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
        nelvform* shown = nullptr;
        for (int i = 1; i <= pool.size(); ++i)
            if (pool.at(i) && desk_api::reser_pool::is_shown(pool.at(i)))
                shown = pool.at(i);
        QVERIFY(shown);
        QCOMPARE(shown->session().at(s("s_reser")).text(s("ident")), house_fixture::ident(s("R2")));
        QVERIFY(d.told.isEmpty());
    }

    // An extension saved in the reservation form shows at once on a shown plan of the house,
    // by the plan's own refresh, without its refresh button; a hidden plan is left alone.
    void a_save_elsewhere_shows_on_the_plan_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown plan") << true;
        QTest::newRow("hidden plan") << false;
    }
    void a_save_elsewhere_shows_on_the_plan()
    {
        QFETCH(bool, shown);
        desk d({{"101", 4, 1}});
        d.stored("R1", "101", 2, 3);
        a_calendar06& g = d.open();
        const int cell = d.row("101");
        const auto night4 = [&] { return g.plan_model().row_at(cell)->days[3].ident.trimmed(); };
        QCOMPARE(night4(), QString());
        if (!shown)
            d.host->hide();
        const int fills = g.fills();
        desk_api::reser_menu::caller c;
        c.form = d.host.get();
        desk_api::reser_menu::popup021_1(1, c, house_fixture::ident(s("R1")), 1);
        desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
        nelvform* f = nullptr;
        for (int i = 1; i <= pool.size(); ++i)
            if (desk_api::reser_operations* o = pool.ops(i); o && o->reser_editmode())
                f = pool.at(i);
        QVERIFY(f);
        auto* bar = qobject_cast<nelvbtns*>(f->bar_widget());
        QVERIFY(bar);
        bar->cmdadd_click();
        QVERIFY2(!bar->editmode(), qPrintable(d.told.join(u'|')));
        QCOMPARE(d.paths_of("R1"), s("1:10-14"));
        QCoreApplication::processEvents();
        if (shown) {
            QCOMPARE(g.fills(), fills + 1);
            QCOMPARE(night4(), house_fixture::ident(s("R1")).trimmed());
        } else {
            QCOMPARE(g.fills(), fills);
        }
    }

    // The reservation menu on a booking: the split is offered on every night but the first
    // and cuts the path at the day; the second path then offers the merge, which joins it
    // again; both are saved by hidden forms, and the plan is rebuilt.
    void split_and_merge_from_the_menu()
    {
        desk d({{"101", 4, 1}});
        d.stored("R1", "101", 2, 4);
        a_calendar06& g = d.open();
        QStringList menus;
        int choose = 0;
        forms::shortcut_menu::set_responder([&](const forms::shortcut_menu& m) {
            menus << QString::fromLatin1(m.find(110) ? "split" : "-") + (m.find(120) ? "+merge" : "");
            return forms::shortcut_menu::choice{forms::shortcut_menu::main_name, choose};
        });
        QTest::mouseClick(g.viewport(), Qt::RightButton, {}, d.day("101", 1));
        choose = 110;
        QTest::mouseClick(g.viewport(), Qt::RightButton, {}, d.day("101", 3));
        QCOMPARE(d.paths_of("R1"), s("1:10-12 2:12-14"));
        QCOMPARE(d.editing_forms(), 0);
        // another board type on the second path: no merge
        d.h.raw_sql(s("hqvar"), s("UPDATE s_reser_p SET boardtype = 'HB' WHERE position = 2"));
        choose = 0;
        QTest::mouseClick(g.viewport(), Qt::RightButton, {}, d.day("101", 4));
        d.h.raw_sql(s("hqvar"), s("UPDATE s_reser_p SET boardtype = '  ' WHERE position = 2"));
        choose = 120;
        QTest::mouseClick(g.viewport(), Qt::RightButton, {}, d.day("101", 4));
        QCOMPARE(d.paths_of("R1"), s("1:10-14"));
        QCOMPARE(menus, (QStringList{s("-"), s("split"), s("split"), s("split+merge")}));
    }

    // The Gantt plan: a booking bar dragged onto another room's row is moved there through
    // the reservation form's save and drawn there from the refill; onto a room another booking
    // fills, the save refuses it, the form is taken back and released, and the plan says why.
    // A bar dragged sideways or sized keeps its days.
    void gantt_drag_moves_through_the_save()
    {
        desk d({{"101", 2, 1}, {"102", 2, 1}, {"103", 2, 1}});
        d.stored("R1", "101", 2);
        d.stored("R2", "103", 2);
        plan::a_calendar16& g = d.open_gantt();
        QCOMPARE(g.chart().rows().size(), size_t(3));
        QVERIFY(d.bar_of("R1") >= 0);
        d.gantt_drag(d.gantt_at(d.gantt_row("101"), 2), d.gantt_at(d.gantt_row("102"), 2));
        QCOMPARE(d.rooms_of("R1"), s("102/*"));
        QCOMPARE(d.editing_forms(), 0);
        QCOMPARE(d.gantt().chart().bars()[size_t(d.bar_of("R1"))].row, d.gantt_row("102"));
        // onto the room R2 fills: refused in the save, taken back, told
        d.told.clear();
        d.gantt_drag(d.gantt_at(d.gantt_row("102"), 2), d.gantt_at(d.gantt_row("103"), 2));
        QCOMPARE(d.rooms_of("R1"), s("102/*"));
        QCOMPARE(d.rooms_of("R2"), s("103/*"));
        QCOMPARE(d.editing_forms(), 0);
        QVERIFY2(!d.told.isEmpty(), "the refusal is told");
        // sideways: nothing moves
        d.gantt_drag(d.gantt_at(d.gantt_row("102"), 2), d.gantt_at(d.gantt_row("101"), 4));
        QCOMPARE(d.rooms_of("R1"), s("102/*"));
        // sizing at the end edge: the bar and the path keep their days
        const int bar = d.bar_of("R1");
        const engines::availability::gantt_bar before = d.gantt().chart().bars()[size_t(bar)];
        const QRect box = d.gantt().schedule().bar_rect(bar);
        const QPoint edge(box.right() - 1, box.center().y());
        d.gantt_drag(edge, edge + QPoint(3 * d.gantt().schedule().day_width(), 0));
        const engines::availability::gantt_bar after = d.gantt().chart().bars()[size_t(d.bar_of("R1"))];
        QCOMPARE(after.end_day, before.end_day);
        QCOMPARE(after.start_day, before.start_day);
        QCOMPARE(d.paths_of("R1"), s("1:10-13"));
        QCOMPARE(g.ntype, 9);
    }

    // A bar drawn with the mouse over free days opens the quick reservation on the row's room
    // from the first day: ending before mark 180 of its last day it asks for the days between,
    // after it for one more. A click on an allotment day asks for one night.
    void gantt_drawn_bar_opens_the_quick_reservation()
    {
        desk d({{"101", 2, 1}, {"102", 2, 1}});
        d.stored("R1", "101", 2);
        plan::a_calendar16& g = d.open_gantt();
        std::vector<plan::quick_request> asked;
        auto keep = plan::a_calendar16::quick_reservation();
        plan::a_calendar16::quick_reservation() = [&](plan::a_calendar&, const plan::quick_request& q) { asked.push_back(q); };
        const int row = d.gantt_row("102");
        d.gantt_drag(d.gantt_at(row, 2, 0.5), d.gantt_at(row, 3, 0.05));
        d.gantt_drag(d.gantt_at(row, 2, 0.5), d.gantt_at(row, 3, 0.5));
        plan::a_calendar16::quick_reservation() = keep;
        QCOMPARE(asked.size(), size_t(2));
        QCOMPARE(asked[0].room.trimmed(), s("102"));
        QCOMPARE(asked[0].arrival, june10.add_days(1));
        QCOMPARE(asked[0].nights, 1);
        QCOMPARE(asked[1].nights, 2);
        QCOMPARE(asked[0].latest, june10.add_days(g.shown_days()));
        QCOMPARE(asked[0].bed, 2);
    }

    // A step back on the horizontal scroll bar shows the plan from one day earlier; typing
    // a room's name brings its first row to the top, two Backspaces give the room column its
    // caption back.
    void gantt_scroll_and_type_ahead()
    {
        std::vector<std::tuple<const char*, int, int>> rooms;
        static const char* const names[] = {"101", "102", "103", "104", "105", "106", "107", "108", "109", "110",
                                            "111", "112", "113", "114", "115", "116", "117", "118", "119", "120",
                                            "121", "122", "123", "124", "125", "126", "127", "128", "129", "130"};
        for (const char* n : names)
            rooms.emplace_back(n, 1, 1);
        desk d(rooms);
        plan::a_calendar16& g = d.open_gantt();
        plan::gantt_view& v = g.schedule();
        const xbase::date before = d.host->first_day();
        v.horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QCOMPARE(d.host->first_day(), before.add_days(-1));
        QVERIFY(v.hasFocus() || !v.window()->isActiveWindow());
        const QString caption = v.column_caption(3);
        QTest::keyClicks(&v, s("12"));
        QCOMPARE(g.curroomstring, s("12"));
        QCOMPARE(v.column_caption(3), s("12"));
        QCOMPARE(v.top_row(), std::min(d.gantt_row("120"), v.verticalScrollBar()->maximum()));
        QTest::keyClick(&v, Qt::Key_Backspace);
        QTest::keyClick(&v, Qt::Key_Backspace);
        QCOMPARE(g.curroomstring, QString());
        QCOMPARE(v.column_caption(3), caption);
        QCOMPARE(v.top_row(), 0);
        // only the rows in sight are painted
        v.viewport()->repaint();
        QVERIFY(v.painted_bars() < int(g.chart().bars().size()));
    }

    // The reservation menu on a bar: extending by one night opens the form on the stay with
    // the night added, and its save stores it; the check-in state set from the menu goes
    // through the reservation form's check-in.
    void gantt_menu_extends_and_checks_in()
    {
        desk d({{"101", 2, 1}, {"102", 2, 1}});
        d.stored("R1", "101", 2);
        d.open_gantt();
        std::vector<std::pair<QString, int>> choose{{forms::shortcut_menu::main_name, 30}, {forms::shortcut_menu::main_name, 1}};
        forms::shortcut_menu::set_responder([&](const forms::shortcut_menu&) {
            if (choose.empty())
                return forms::shortcut_menu::choice{forms::shortcut_menu::main_name, 0};
            const auto c = choose.front();
            choose.erase(choose.begin());
            return forms::shortcut_menu::choice{c.first, c.second};
        });
        const int bar = d.bar_of("R1");
        QTest::mouseClick(d.gantt().schedule().viewport(), Qt::RightButton, {}, d.gantt().schedule().bar_rect(bar).center());
        // the form shows the extension for the clerk to save
        desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
        nelvform* shown = nullptr;
        for (int i = 1; i <= pool.size(); ++i)
            if (desk_api::reser_operations* o = pool.ops(i); o && o->reser_editmode())
                shown = pool.at(i);
        QVERIFY(shown);
        qobject_cast<nelvbtns*>(shown->bar_widget())->cmdadd_click();
        QCOMPARE(d.paths_of("R1"), s("1:10-14"));
        shown->close();
        d.host->refreshdata();
        // check-in state "1" from the submenu
        choose = {{QStringLiteral("shortcut1"), 3}};
        QTest::mouseClick(d.gantt().schedule().viewport(), Qt::RightButton, {},
                          d.gantt().schedule().bar_rect(d.bar_of("R1")).center());
        QString state;
        d.h.session().read_rows(s("SELECT checkio FROM s_reser_p WHERE ident = ?"), {house_fixture::ident(s("R1"))},
                                [&](const std::vector<xbase::value>& r) {
                                    state = r[0].text();
                                    return false;
                                });
        QCOMPARE(state, s("1"));
        QCOMPARE(d.editing_forms(), 0);
    }

    // The ruler marks the house's marked days: a one-day entry with its letter and text, the
    // days of a longer period with the letter and the day of the month. A double click with
    // the default action "E" offers the five extensions alone.
    void gantt_ruler_marks_and_default_action()
    {
        desk d({{"101", 2, 1}});
        d.stored("R1", "101", 2);
        d.h.insert(s("s_days"), {{s("dday"), june10.add_days(1)}, {s("ddayto"), june10.add_days(1)},
                                 {s("daytype"), s("F")}, {s("daytext"), s("Fair")}});
        d.h.insert(s("s_days"), {{s("dday"), june10.add_days(3)}, {s("ddayto"), june10.add_days(5)},
                                 {s("daytype"), s("H")}, {s("daytext"), s("Holidays")}});
        plan::a_calendar16& g = d.open_gantt();
        const int s0 = g.chart().first_day() - (d.host->first_day() - june10);
        plan::gantt_view& v = g.schedule();
        QCOMPARE(v.ruler_text(s0 + 1), s("F Fair"));
        QCOMPARE(v.ruler_text(s0 + 4), s("H 14"));
        QCOMPARE(v.ruler_text(s0 + 2), QString());
        QStringList shown;
        forms::shortcut_menu::set_responder([&](const forms::shortcut_menu& m) {
            for (const auto& e : m.entries(forms::shortcut_menu::main_name))
                if (!e.divider)
                    shown << QString::number(e.bar);
            return forms::shortcut_menu::choice{forms::shortcut_menu::main_name, 0};
        });
        framework::g().inst.g_reseredit = s("E");
        QTest::mouseDClick(v.viewport(), Qt::LeftButton, {}, v.bar_rect(d.bar_of("R1")).center());
        QCOMPARE(shown, (QStringList{s("1"), s("2"), s("3"), s("4"), s("5")}));
        QCOMPARE(d.editing_forms(), 0);
    }

    // The printed plan: the scale divides by the shown days; the PDF reads back with the
    // plan's rooms and bookings.
    void gantt_prints_the_plan()
    {
        desk d({{"101", 2, 1}, {"102", 2, 1}});
        d.stored("R1", "101", 2);
        plan::a_calendar16& g = d.open_gantt();
        QCOMPARE(g.print_day_width(), (730 - g.schedule().list_width()) / g.shown_days());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(s("plan.pdf"));
        QVERIFY(g.print_plan(pdf));
        QProcess p;
        p.start(s("pdftotext"), {pdf, s("-")});
        QVERIFY(p.waitForFinished(20000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(text.contains(s("101(2)")), qPrintable(text));
        QVERIFY2(text.contains(s("R1/")), qPrintable(text));
        // without a layout nothing is printed or exported
        int exports = 0;
        report::export_request last;
        export_link::set([&](report::export_request r) {
            ++exports;
            last = std::move(r);
        });
        g.report(s("E"));
        QCOMPARE(exports, 0);
        QVERIFY(!g.print_to(dir.filePath(s("none.pdf"))));
        // the shipped layout: the export under the plan's caller id, the automatic one
        // flagged; the report over the work cursor lists the plan's rows
        framework::g().run.g_appdirectory = d.h.root() + u'/';
        report::layout_finder::install_missing(data::schema_loader::data_dir() + s("/layouts"), d.h.root());
        QCOMPARE(QFileInfo(g.layout_file()).completeBaseName(), s("r_calendar16"));
        g.report(s("E"));
        QCOMPARE(exports, 1);
        QCOMPARE(last.callid, s("a_calender06"));
        QVERIFY(!last.automatic);
        QVERIFY2(last.file_name.startsWith(s("gantt_plan-")) && last.file_name.endsWith(s(".pdf")), qPrintable(last.file_name));
        g.report(s("A"));
        QCOMPARE(exports, 2);
        QVERIFY(last.automatic);
        export_link::set({});
        QCOMPARE(g.work_cursor().count(), 2LL);
        QVERIFY(g.print_to(dir.filePath(s("report.pdf"))));
        QProcess r;
        r.start(s("pdftotext"), {dir.filePath(s("report.pdf")), s("-")});
        QVERIFY(r.waitForFinished(20000));
        QVERIFY2(QString::fromUtf8(r.readAllStandardOutput()).contains(s("101")), "the report lists the rooms");
    }

    // The shipped Gantt report over 31 shown days: a column for each of them (the last,
    // 10 July, headed), the heading ending on the last night shown; the printed plan of 14
    // days shows a marked day narrower than its text by its letter and number, never "F...".
    void gantt_report_shows_every_day()
    {
        desk d({{"101", 2, 1}});
        d.stored("R1", "101", 2, 25);
        d.h.insert(s("s_days"), {{s("dday"), june10.add_days(1)}, {s("ddayto"), june10.add_days(1)},
                                 {s("daytype"), s("F")}, {s("daytext"), s("Fair of the harbour town")}});
        plan::a_calendar16& g = d.open_gantt();
        d.host->set_first_day(june10);
        d.host->set_nights(31);
        QCOMPARE(g.shown_days(), 31);
        framework::g().run.g_appdirectory = d.h.root() + u'/';
        report::layout_finder::install_missing(data::schema_loader::data_dir() + s("/layouts"), d.h.root());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(s("report.pdf"));
        QVERIFY(g.print_to(pdf));
        const QString text = fixtures::pdf_text(pdf);
        QVERIFY2(text.contains(s("10.7.")), qPrintable(text));
        QVERIFY2(text.count(s("R1/")) == 25, qPrintable(QString::number(text.count(s("R1/")))));   // every night of the stay
        // the fixture's dates read month, day, year of two digits
        QVERIFY2(text.contains(s("06/10/30 - 07/10/30")), qPrintable(text));

        d.host->set_nights(14);
        const QString plan = dir.filePath(s("plan.pdf"));
        QVERIFY(g.print_plan(plan));
        const QString drawn = fixtures::pdf_text(plan);
        QVERIFY2(!drawn.contains(QChar(0x2026)) && !drawn.contains(s("F...")), qPrintable(drawn));
        QVERIFY2(drawn.contains(s("F 11")), qPrintable(drawn));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "helper")
        return workstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    test_plan_moves t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_plan_moves.moc"

// The housekeeping board as a page of the day view: made from the class its page names,
// marked from its buttons and keys, a refused write told and the board read again, marks
// only on the computer's date with one night, and the same status colours in the bed plan.
#include <QtTest>

#include <QFile>
#include <QHeaderView>
#include <QProcess>

#include "desklists/a_calendar17.h"
#include "data/schema_loader.h"
#include "desklists/desklists_forms.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvform.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/layout.h"
#include "platform/report/layout_finder.h"
#include "platform/xbase/convert.h"
#include "plan/a_calendar.h"
#include "plan/a_calendar06.h"

using desklists::a_calendar17;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;

namespace {

const date today = ymd(2030, 6, 10);

// A stay of `beds` beds in `room` of the listed reservation type; `state` its path's
// check-in state ("1" in, "8" out).
void stay(house_fixture& h, const QString& tag, const QString& room, date arrival, int nights, int beds,
          const QString& state = QStringLiteral(" "))
{
    const QString id = house_fixture::ident(tag);
    h.reservation(id, tag, house_fixture::guest_no(1),
                  {{QStringLiteral("regcode"), QStringLiteral("21")},
                   {QStringLiteral("arrival"), xbase::datetime::from_parts(arrival, 14)},
                   {QStringLiteral("departure"), xbase::datetime::from_parts(arrival.add_days(nights), 10)}});
    h.path(id, 1, arrival, nights, beds, {{QStringLiteral("checkio"), state}});
    h.booking(id, 1, room, {{QStringLiteral("beds"), xbase::decimal(beds)}});
    house_fixture::stay s;
    s.ident = id;
    s.beds = xbase::decimal(beds);
    s.number = beds;
    s.regcode = QStringLiteral("21");
    h.days(s, arrival, nights);
}

QString pdf_text(const QString& pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    return text.waitForFinished(20000) && text.exitCode() == 0 ? QString::fromUtf8(text.readAllStandardOutput()) : QString();
}

void entry(house_fixture& h, const QString& type, const QString& room, date day, const fixtures::row& more = {})
{
    fixtures::row r{{QStringLiteral("rstype"), type}, {QStringLiteral("room"), room}, {QStringLiteral("regdate"), day}};
    r.insert(r.end(), more.begin(), more.end());
    h.insert(QStringLiteral("s_rstatus"), r);
}

// Every question answered with its first button, every question and notice noted.
struct answers {
    QStringList asked;
    forms::messages::responder before;
    answers()
    {
        before = forms::messages::set_responder([this](const forms::question& q) {
            asked << (q.row.isEmpty() ? q.caption + u':' + q.message : q.row);
            return 1;
        });
    }
    ~answers() { forms::messages::set_responder(before); }
};

QString kinds(house_fixture& h, const QString& room)
{
    QStringList out;
    h.session().read_rows(QStringLiteral("SELECT rstype FROM s_rstatus WHERE room = ? ORDER BY rstype"), {xbase::value(room)},
                          [&](const std::vector<xbase::value>& v) {
                              out << v[0].text();
                              return true;
                          });
    return out.join(u',');
}

void press(QWidget* w, Qt::Key key, const QString& text = {})
{
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &e);
}

}  // namespace

class test_housekeeping_page : public QObject {
    Q_OBJECT

    // The day view of the house on `first` with `nights`, its board page shown.
    static a_calendar17* board(plan::a_calendar& host, date first, int nights)
    {
        host.start();
        host.set_first_day(first);
        host.set_nights(nights);
        host.activate_page(2);
        return dynamic_cast<a_calendar17*>(host.active_grid());
    }

    static void rooms(house_fixture& h)
    {
        h.house();
        h.insert(QStringLiteral("s_room"), {{QStringLiteral("room"), QStringLiteral("102")}, {QStringLiteral("bed"), xbase::decimal(2)},
                                            {QStringLiteral("building"), QStringLiteral("B")}});
        h.insert(QStringLiteral("s_room"), {{QStringLiteral("room"), QStringLiteral("101")}, {QStringLiteral("bed"), xbase::decimal(2)},
                                            {QStringLiteral("building"), QStringLiteral("A")}});
        h.insert(QStringLiteral("s_room"), {{QStringLiteral("room"), QStringLiteral("103")}, {QStringLiteral("bed"), xbase::decimal(1)},
                                            {QStringLiteral("building"), QStringLiteral("A")}});
    }

private slots:
    void initTestCase() { desklists::register_forms(); }
    void init() { os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(9, 0))); }
    void cleanup()
    {
        os::clock::reset();
        nelvform::set_installation({});
    }

    void made_from_its_class_and_marked_from_the_keys()
    {
        house_fixture h;
        rooms(h);
        entry(h, QStringLiteral("D"), QStringLiteral("101"), today);
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host(QStringLiteral("a_dayview"));
        a_calendar17* b = board(host, today, 1);
        QVERIFY(b);
        QCOMPARE(b->model.rowCount(), 3);
        // Building order: A 101, A 103, B 102; the room header click orders by room.
        QCOMPARE(b->model.data(b->model.index(0, 4), Qt::DisplayRole).toString(), QStringLiteral("101(2)"));
        QCOMPARE(b->model.data(b->model.index(2, 4), Qt::DisplayRole).toString(), QStringLiteral("102(2)"));
        b->set_order(QStringLiteral("room"));
        QCOMPARE(b->model.data(b->model.index(1, 4), Qt::DisplayRole).toString(), QStringLiteral("102(2)"));
        QCOMPARE(b->model.headerData(4, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 255));
        QVERIFY(b->markingAvail());
        QVERIFY(!b->cmdClean->isEnabled());

        // "a" selects every row, also those the filter hides.
        b->set_filter(3);
        QCOMPARE(b->model.rowCount(), 0);
        b->set_filter(1);
        b->set_filter(2);
        press(b->roomgrid, Qt::Key_A, QStringLiteral("a"));
        QCOMPARE(b->selitemcount, 3);
        QVERIFY(b->cmdClean->isEnabled() && b->cmdCheck->isEnabled());
        QVERIFY(!b->cmdProb->isEnabled());
        answers a;
        b->cmdClean->click();
        QCOMPARE(a.asked, QStringList{QStringLiteral("msgbox70")});
        QCOMPARE(kinds(h, QStringLiteral("101")), QStringLiteral("C"));
        QCOMPARE(kinds(h, QStringLiteral("102")), QStringLiteral("C"));
        // The selection survives the refill; the filter "not cleaned" shows nothing now.
        QCOMPARE(b->selitemcount, 3);
        QCOMPARE(b->model.rowCount(), 0);
        b->set_filter(1);
        // "u" deselects everything, space toggles the current row.
        press(b->roomgrid, Qt::Key_U, QStringLiteral("u"));
        QCOMPARE(b->selitemcount, 0);
        press(b->roomgrid, Qt::Key_Space, QStringLiteral(" "));
        QCOMPARE(b->selitemcount, 1);
        QCOMPARE(b->selected_rooms(), QStringList{QStringLiteral("101      ")});
        b->i_undo->setChecked(true);
        b->cmdClean->click();
        QCOMPARE(kinds(h, QStringLiteral("101")), QString());
        QCOMPARE(kinds(h, QStringLiteral("102")), QStringLiteral("C"));
    }

    // The board prints the rows shown (the show filter in force) with the shipped layout,
    // in the order shown; without a layout nothing is made.
    void board_prints_the_rows_shown()
    {
        house_fixture h;
        rooms(h);
        entry(h, QStringLiteral("D"), QStringLiteral("101"), today);
        nelvform::set_installation(h.session().inst_ptr());
        framework::g().run.g_appdirectory = h.root() + u'/';
        plan::a_calendar host(QStringLiteral("a_dayview"));
        a_calendar17* b = board(host, today, 1);
        QVERIFY(b);
        const QString pdf = h.root() + QStringLiteral("/board.pdf");
        QVERIFY(!b->print_to(pdf));  // no layout yet
        report::layout_finder::install_missing(data::schema_loader::data_dir() + QStringLiteral("/layouts"), h.root());
        b->set_order(QStringLiteral("room"));
        QVERIFY(b->print_to(pdf));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-");
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (text.waitForFinished(20000) && text.exitCode() == 0) {
            const QString out = QString::fromUtf8(text.readAllStandardOutput());
            const qsizetype r101 = out.indexOf(QStringLiteral("101")), r102 = out.indexOf(QStringLiteral("102")),
                            r103 = out.indexOf(QStringLiteral("103"));
            QVERIFY2(out.contains(QStringLiteral("Housekeeping")) && r101 >= 0 && r101 < r102 && r102 < r103, qPrintable(out));
        }
    }

    // The arrival and departure columns print as the board shows them: the pictograms on a
    // board of today with moves, the bed counts on any other day.
    void board_prints_arrivals_and_departures_as_shown_data()
    {
        QTest::addColumn<int>("from");  // the board's first day, days after today
        QTest::addColumn<QString>("departs");
        QTest::addColumn<QString>("arrivals");
        QTest::newRow("today: pictograms") << 0 << QStringLiteral("|>2") << QStringLiteral("1>|");
        QTest::newRow("tomorrow: counts") << 1 << QStringLiteral("2") << QStringLiteral("1");
    }
    void board_prints_arrivals_and_departures_as_shown()
    {
        QFETCH(int, from);
        QFETCH(QString, departs);
        QFETCH(QString, arrivals);
        house_fixture h;
        rooms(h);
        const date day = today.add_days(from);
        stay(h, QStringLiteral("R1"), QStringLiteral("102"), day.add_days(-1), 1, 2, QStringLiteral("8"));  // left on the day
        stay(h, QStringLiteral("R2"), QStringLiteral("103"), day, 2, 1);               // comes on the day
        nelvform::set_installation(h.session().inst_ptr());
        framework::g().run.g_appdirectory = h.root() + u'/';
        report::layout_finder::install_missing(data::schema_loader::data_dir() + QStringLiteral("/layouts"), h.root());
        plan::a_calendar host(QStringLiteral("a_dayview"));
        a_calendar17* b = board(host, day, 1);
        QVERIFY(b);
        const QString pdf = h.root() + QStringLiteral("/board.pdf");
        QVERIFY(b->print_to(pdf));
        const QString out = pdf_text(pdf);
        if (out.isEmpty())
            QSKIP("pdftotext is not installed");
        const QStringList lines = out.split(u'\n');
        const auto line_of = [&](const QString& room) {
            for (const QString& l : lines)
                if (l.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(room))))
                    return l;
            return QString();
        };
        QVERIFY2(line_of(QStringLiteral("102")).contains(departs), qPrintable(out));
        QVERIFY2(line_of(QStringLiteral("103")).contains(arrivals), qPrintable(out));
        // the departures stand apart from the beds before them
        const QRegularExpression apart(QStringLiteral("\\b102\\s+\\d+\\s{2,}\\S"));
        QVERIFY2(line_of(QStringLiteral("102")).contains(apart), qPrintable(line_of(QStringLiteral("102"))));
        if (from != 0)
            QVERIFY2(!out.contains(QStringLiteral("|>")) && !out.contains(QStringLiteral(">|")), qPrintable(out));
    }

    // The shipped lists set their figures in columns: every figure or text of a row stands
    // under its heading, in the heading's width and alignment, counts to the right (a bed
    // count against the gutter and the departures' count set to the left beside it read
    // as "8 2"), and no column runs into the next.
    void lists_set_their_figures_under_their_headings_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("housekeeping") << QStringLiteral("r_calendar17");
        QTest::newRow("in house") << QStringLiteral("r_calendar21");
        QTest::newRow("arrivals") << QStringLiteral("r_calendar08");
        QTest::newRow("departures") << QStringLiteral("r_calendar09");
    }
    void lists_set_their_figures_under_their_headings()
    {
        QFETCH(QString, layout);
        const report::layout l =
            report::layout::load(data::schema_loader::data_dir() + QStringLiteral("/layouts/reports/") + layout + QStringLiteral(".hqr"));
        const report::band* header = l.find_band(report::band_type::page_header);
        const report::band* detail = l.find_band(report::band_type::detail);
        QVERIFY(header && detail);
        // the headings: the header's row of the most texts
        std::map<int, std::vector<const report::element*>> rows;
        for (const report::element& e : header->elements)
            rows[e.y].push_back(&e);
        std::vector<const report::element*> headings;
        for (const auto& [y, r] : rows)
            if (r.size() > headings.size())
                headings = r;
        QVERIFY(headings.size() > 3);
        std::vector<const report::element*> figures;
        for (const report::element& e : detail->elements)
            if (e.type == report::element_type::text)
                figures.push_back(&e);
        QCOMPARE(figures.size(), headings.size());
        std::sort(figures.begin(), figures.end(), [](auto* a, auto* b) { return a->x < b->x; });
        std::sort(headings.begin(), headings.end(), [](auto* a, auto* b) { return a->x < b->x; });
        for (size_t i = 0; i < figures.size(); ++i) {
            const report::element& f = *figures[i];
            const report::element& h = *headings[i];
            QVERIFY2(f.x == h.x && f.width == h.width && f.align == h.align, qPrintable(h.expression + QStringLiteral(" over ") + f.expression));
            // a count stands to the right of its column, so two counts side by side keep
            // the column's width between them
            if (f.expression.contains(QLatin1String("STR(")))
                QVERIFY2(f.align == report::alignment::right, qPrintable(f.expression));
            if (i + 1 == figures.size())
                continue;
            // a column set to the right keeps a gutter of 4 mm before a text set to the left
            // ("1 Bed and breakfast" read as the board's name)
            const report::element& next = *figures[i + 1];
            const int gutter = f.align == report::alignment::right && next.align != report::alignment::right ? 1500 : 1;
            QVERIFY2(f.x + f.width + gutter <= next.x, qPrintable(f.expression + QStringLiteral(" runs into ") + next.expression));
        }
    }

    void refused_write_is_told_and_the_board_read_again()
    {
        house_fixture h;
        rooms(h);
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host(QStringLiteral("a_dayview"));
        a_calendar17* b = board(host, today, 1);
        QVERIFY(b);
        press(b->roomgrid, Qt::Key_S, QStringLiteral("s"));
        db::session other(h.installation(), db::session_options::unattended());
        other.open(QStringLiteral("s_rstatus"));
        auto held = std::make_unique<db::transaction_guard>(other, QStringLiteral("s_rstatus"));
        other.execute(QStringLiteral("UPDATE s_rstatus SET user = 'OTHER'"));
        host.session().set_lock_timeout(300);
        host.session().set_busy_timeout(300);
        answers a;
        QVERIFY(!b->mark(1, b->selected_rooms()));
        QCOMPARE(a.asked.size(), 2);   // the confirmation, then the notice of the failure
        held.reset();
        QCOMPARE(kinds(h, QStringLiteral("101")), QString());
        for (int r = 0; r < b->model.rowCount(); ++r)
            QCOMPARE(b->model.row(r).cleaned, QStringLiteral(" "));
        // Nothing is left pending: the next mark goes through.
        QVERIFY(b->mark(1, b->selected_rooms()));
        QCOMPARE(kinds(h, QStringLiteral("103")), QStringLiteral("C"));
    }

    // Marks only on today's board of one night, with rooms selected; a mark that cannot be
    // used says why in its tool tip, one that can shows its own.
    void marks_only_on_the_day_with_one_night_data()
    {
        QTest::addColumn<int>("shift");
        QTest::addColumn<int>("nights");
        QTest::addColumn<bool>("select");
        QTest::addColumn<bool>("avail");
        QTest::addColumn<QString>("why");   // a word of the reason, empty: the button's own tip
        QTest::newRow("today, one night") << 0 << 1 << true << true << QString();
        QTest::newRow("today, nothing selected") << 0 << 1 << false << true << QStringLiteral("Select");
        QTest::newRow("the day before") << -1 << 1 << true << false << QStringLiteral("today");
        QTest::newRow("today, two nights") << 0 << 2 << true << false << QStringLiteral("1 night");
    }
    void marks_only_on_the_day_with_one_night()
    {
        QFETCH(int, shift);
        QFETCH(int, nights);
        QFETCH(bool, select);
        QFETCH(bool, avail);
        QFETCH(QString, why);
        house_fixture h;
        rooms(h);
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host(QStringLiteral("a_dayview"));
        a_calendar17* b = board(host, today.add_days(shift), nights);
        QVERIFY(b);
        if (select)
            press(b->roomgrid, Qt::Key_A, QStringLiteral("a"));
        QCOMPARE(b->markingAvail(), avail);
        QCOMPARE(b->cmdClean->isEnabled(), avail && select);
        QCOMPARE(b->i_undo->isEnabled(), avail && select);
        if (why.isEmpty()) {
            QVERIFY(!b->cmdClean->toolTip().contains(QStringLiteral("Marks are made")));
        } else {
            QVERIFY2(b->cmdClean->toolTip().contains(why), qPrintable(b->cmdClean->toolTip()));
            QVERIFY2(b->i_undo->toolTip().contains(why), qPrintable(b->i_undo->toolTip()));
        }
    }

    // The board opens on today's board of one night, where its marks work, while the window
    // still shows the period it opened with (the hotel day, a week); a period the user chose
    // stays, and a board made for the bed plan's colours moves nothing until it is shown.
    void opens_on_today_data()
    {
        QTest::addColumn<int>("hour");      // of the computer's clock on the day
        QTest::addColumn<int>("chosen");    // nights the user chose before the page; -1 none
        QTest::addColumn<bool>("colours");  // the bed plan made the board first
        QTest::addColumn<int>("shift");     // the board's day from today
        QTest::addColumn<int>("nights");
        QTest::newRow("before the hotel day's change") << 3 << -1 << false << 0 << 1;
        QTest::newRow("in the day") << 9 << -1 << false << 0 << 1;
        QTest::newRow("made for the colours first") << 3 << -1 << true << 0 << 1;
        QTest::newRow("a week chosen") << 3 << 7 << false << -1 << 7;
    }
    void opens_on_today()
    {
        QFETCH(int, hour);
        QFETCH(int, chosen);
        QFETCH(bool, colours);
        QFETCH(int, shift);
        QFETCH(int, nights);
        os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(hour, 0)));
        house_fixture h;
        rooms(h);
        const auto rule = [&](const QString& field, const fixtures::row& more) {
            fixtures::row r{{QStringLiteral("form"), QStringLiteral("a_dayview")}, {QStringLiteral("field"), field}};
            r.insert(r.end(), more.begin(), more.end());
            h.insert(QStringLiteral("c_check"), r);
        };
        // the seed's rules: the day view opens on the hotel day for 7 nights
        if (colours)
            rule(QStringLiteral("housekeep"), {{QStringLiteral("adefault"), QStringLiteral("Page2")}});
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host(QStringLiteral("a_dayview"));
        host.start();
        const date hotel_day = hour < 5 ? today.add_days(-1) : today;
        QCOMPARE(host.first_day(), hotel_day);
        QCOMPARE(host.nights(), 7);
        if (chosen >= 0) {
            host.set_first_day(hotel_day);
            host.set_nights(chosen);
        }
        if (colours) {
            QVERIFY(host.grid(2));
            QCOMPARE(host.first_day(), hotel_day);   // not shown yet: the plan keeps its week
            QCOMPARE(host.nights(), 7);
        }
        host.activate_page(2);
        auto* b = dynamic_cast<a_calendar17*>(host.active_grid());
        QVERIFY(b);
        QCOMPARE(host.first_day(), today.add_days(shift));
        QCOMPARE(host.nights(), nights);
        QCOMPARE(b->markingAvail(), shift == 0 && nights == 1);
        QCOMPARE(b->housekeeping()->request().day, today.add_days(shift));
    }

    // One table of rooms and their colours: the board's status cell and the bed plan's
    // building cell agree, and a setting naming a page without a board leaves them white.
    void colours_of_board_and_bed_plan()
    {
        house_fixture h;
        rooms(h);
        entry(h, QStringLiteral("R"), QStringLiteral("102"), today.add_days(-1),
              {{QStringLiteral("rsinfo"), xbase::value::memo(QStringLiteral("Leak"))}});
        entry(h, QStringLiteral("C"), QStringLiteral("103"), today);
        h.code(QStringLiteral("housekstat"), QStringLiteral("01"), QStringLiteral("255000000#pr AND NOT #so"));
        h.code(QStringLiteral("housekstat"), QStringLiteral("02"), QStringLiteral("000255000#cl = \"X\""));
        h.insert(QStringLiteral("c_check"), {{QStringLiteral("form"), QStringLiteral("a_dayview")},
                                             {QStringLiteral("field"), QStringLiteral("housekeep")},
                                             {QStringLiteral("adefault"), QStringLiteral("Page2")}});
        nelvform::set_installation(h.session().inst_ptr());
        plan::a_calendar host(QStringLiteral("a_dayview"));
        host.start();
        host.set_first_day(today);
        host.set_nights(1);
        auto* plan = dynamic_cast<plan::a_calendar06*>(host.active_grid());
        QVERIFY(plan);
        auto* b = dynamic_cast<a_calendar17*>(host.grid(2));
        QVERIFY(b);   // made by the bed plan for its colours
        const std::pair<const char*, long long> table[] = {{"101", 16777215}, {"102", 255}, {"103", 65280}};
        QHash<QString, long long> in_plan;
        for (int r = 0; r < plan->plan_model().rowCount(); ++r)
            if (const auto* row = plan->plan_model().row_at(r))
                in_plan[xbase::rtrim(row->room)] = row->housekeep;
        for (const auto& entry : table) {
            // named, not bound: clang does not let the lambda below capture a structured binding
            const char* const room = entry.first;
            const long long colour = entry.second;
            QCOMPARE(in_plan.value(QString::fromLatin1(room), -1), colour);
            QCOMPARE(b->housekeeping()->colour_of(QString::fromLatin1(room)), colour);
            const int shown = [&] {
                for (int r = 0; r < b->model.rowCount(); ++r)
                    if (xbase::rtrim(b->model.row(r).room) == QLatin1String(room))
                        return r;
                return -1;
            }();
            QCOMPARE(b->model.data(b->model.index(shown, 12), Qt::BackgroundRole).value<QColor>().rgb() & 0xffffff,
                     QColor(int(colour & 0xff), int((colour >> 8) & 0xff), int(colour >> 16)).rgb() & 0xffffff);
        }
    }

    void housekeep_naming_a_page_without_a_board()
    {
        house_fixture h;
        rooms(h);
        h.code(QStringLiteral("housekstat"), QStringLiteral("01"), QStringLiteral("255000000.T."));
        h.insert(QStringLiteral("c_check"), {{QStringLiteral("form"), QStringLiteral("a_dayview")},
                                             {QStringLiteral("field"), QStringLiteral("housekeep")},
                                             {QStringLiteral("adefault"), QStringLiteral("Page1")}});
        h.insert(QStringLiteral("c_check"), {{QStringLiteral("form"), QStringLiteral("a_dayview")},
                                             {QStringLiteral("field"), QStringLiteral("order")},
                                             {QStringLiteral("adefault"), QStringLiteral("floorplan")}});
        nelvform::set_installation(h.session().inst_ptr());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("housekeep names Page1")));
        plan::a_calendar host(QStringLiteral("a_dayview"));
        host.start();
        host.set_first_day(today);
        host.set_nights(1);
        auto* plan = dynamic_cast<plan::a_calendar06*>(host.active_grid());
        QVERIFY(plan);
        for (int r = 0; r < plan->plan_model().rowCount(); ++r)
            QCOMPARE(plan->plan_model().row_at(r)->housekeep, 16777215LL);
        host.refreshdata();   // one line, not one a fill
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("default order floorplan")));
        a_calendar17* b = board(host, today, 1);
        QVERIFY(b);
        QCOMPARE(b->corder, QStringLiteral("bfcr"));
    }
};

QTEST_MAIN(test_housekeeping_page)
#include "test_housekeeping_page.moc"

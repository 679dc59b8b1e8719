// The month panel's cells and heads, and the date picker: the months shown at opening, the
// steps, and the write-back of a picked day through the box's steps.
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "forms_fixture.h"
#include "framework/forms/m_calendar.h"
#include "framework/forms/nelv_calendar_container.h"
#include "framework/forms/nelv_calendar_day.h"
#include "framework/forms/nelv_calendar_month.h"
#include "framework/forms/nelv_callback_button.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/db/cursor.h"
#include "platform/os/clock.h"

namespace {

xbase::date ymd(int y, int m, int d) { return xbase::date::from_ymd(y, m, d); }

// A host that records the days its cells hand over.
class host : public QWidget, public calendar_host {
public:
    // Kept in order and with repeats, so a test can tell no press, one press and several apart.
    QList<xbase::date> pressed;
    void day_pressed(const xbase::date& d) override { pressed << d; }
};

// Gives the label rows that the heads and titles are read from. dow1 is Monday whatever day the
// week starts on. February's text ends in a colon that the expected title lacks, and the header
// holds the short name shown on the picker's button for today.
void week_heads(fixture::installation& fx)
{
    const char* names[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
    for (int i = 0; i < 7; ++i)
        fx.label("LA", "", "", QStringLiteral("dow%1").arg(i + 1), QString::fromLatin1(names[i]));
    fx.label("LA", "", "", "month02", "February:", {{"header", "Feb"}});
    fx.label("LA", "", "", "month03", "March", {{"header", "Mar"}});
    fx.label("LA", "", "", "month04", "April", {{"header", "Apr"}});
}

}  // namespace

class test_calendar : public QObject {
    Q_OBJECT

private slots:
    void init() { framework::g() = {}; }

    void month_cells_data()
    {
        QTest::addColumn<QString>("first_dow");   // general setting; empty = no row
        QTest::addColumn<QDate>("month");
        QTest::addColumn<QString>("heads");
        // Cells are counted from 1 here, while the array m.cells starts at 0.
        QTest::addColumn<int>("first_cell");      // the cell showing " 1"
        QTest::addColumn<int>("last_cell");       // the cell showing the last day
        QTest::addColumn<QString>("title");
        // April 2026 begins on a Wednesday, February 2026 on a Sunday (28 days).
        QTest::newRow("monday first, no row") << "" << QDate(2026, 4, 15) << "Mo|Tu|We|Th|Fr|Sa|Su" << 3 << 32
                                              << "April 2026";
        // Code 1 puts Sunday first, so the 1st falls in cell 1 and the 28th in cell 28.
        QTest::newRow("sunday first") << "1" << QDate(2026, 2, 10) << "Su|Mo|Tu|We|Th|Fr|Sa" << 1 << 28
                                      << "February 2026";
        // Code 2 puts Monday first. Sunday the 1st then takes the seventh column, and the month
        // ends in cell 7 + 27 = 34.
        QTest::newRow("monday first, february") << "2" << QDate(2026, 2, 1) << "Mo|Tu|We|Th|Fr|Sa|Su" << 7 << 34
                                                << "February 2026";
    }
    void month_cells()
    {
        QFETCH(QString, first_dow);
        QFETCH(QDate, month);
        QFETCH(QString, heads);
        QFETCH(int, first_cell);
        QFETCH(int, last_cell);
        QFETCH(QString, title);
        fixture::forms_installation fx;
        week_heads(fx);
        // The row is left out for an empty setting, which tests the week start the panel falls
        // back on.
        if (!first_dow.isEmpty())
            fx.row("c_genera", {{"field", "FirstDOW"}, {"code", first_dow}});
        // Today lies outside the months tested, so its marker plays no part in these cells.
        os::fixed_clock at(QDateTime(QDate(2026, 1, 5), QTime(12, 0)));
        nelvform f(QStringLiteral("m_calendar"));
        nelv_calendar_month m(QStringLiteral("month1"), f.nelv1, &f);
        // The day passed may be anywhere in the month; the panel still lays out the month from its
        // 1st. The empty date means the box holds no day to mark.
        m.update(xbase::date::from_qdate(month), xbase::value(xbase::date()));
        QStringList h;
        for (QLabel* l : m.dow)
            h << l->text();
        QCOMPARE(h.join(u'|'), heads);
        QCOMPARE(m.month->text(), title);
        QCOMPARE(m.cells[size_t(first_cell - 1)]->text(), QStringLiteral(" 1"));
        QCOMPARE(m.cells[size_t(first_cell - 1)]->day, ymd(month.year(), month.month(), 1));
        // Cells before the 1st must carry an empty day, since a press hands over the day the cell
        // carries.
        for (int i = 1; i < first_cell; ++i)
            QVERIFY(m.cells[size_t(i - 1)]->day.empty());
        QCOMPARE(m.cells[size_t(last_cell - 1)]->text().trimmed(), QString::number(month.daysInMonth()));
        // The panel has 42 cells, six weeks of seven, because a 31-day month beginning in the last
        // column needs 6 + 31 = 37.
        for (int i = last_cell + 1; i <= 42; ++i) {
            QVERIFY(m.cells[size_t(i - 1)]->day.empty());
            QVERIFY(m.cells[size_t(i - 1)]->text().isEmpty());
        }
        // Weekend heads red, weekend cells shaded.
        for (int i = 0; i < 7; ++i) {
            // Taken from the head's text, not its column, because the weekend is columns 0 and 6
            // with Sunday first but 5 and 6 with Monday first.
            const bool weekend = h[i] == "Sa" || h[i] == "Su";
            QCOMPARE(m.dow[size_t(i)]->palette().color(QPalette::WindowText) == QColor(255, 0, 76), weekend);
            QCOMPARE(m.cells[size_t(7 + i)]->weekend(), weekend);   // the second week is always whole
        }
    }

    // Today and the box's day both ringed, green in front; a blank cell picks nothing;
    // after paging to a shorter month its trailing cells carry no day.
    void rings_and_blank_cells()
    {
        fixture::forms_installation fx;
        os::fixed_clock at(QDateTime(QDate(2026, 3, 31), QTime(12, 0)));
        // Declared before the form it is the parent of. Locals are destroyed in reverse order, so
        // the form leaves its parent first; the other way round the host would delete a form that
        // lives on the stack.
        host h;
        nelvform f(QStringLiteral("m_calendar"), &h);
        nelv_calendar_month m(QStringLiteral("month1"), f.nelv1, &f);
        // The box's value is a date-time here: its day alone decides the ring, and 14:30 does not
        // keep it from matching the 31st.
        m.update(ymd(2026, 3, 1), xbase::value(xbase::datetime::from_parts(ymd(2026, 3, 31), 14, 30)));
        QVERIFY(m.today_marker() && m.current_marker());
        // Qt paints siblings in the order of the child list, so a later index means further in
        // front.
        const QObjectList& kids = m.children();
        QVERIFY(kids.indexOf(m.current_marker()) > kids.indexOf(m.today_marker()));
        nelv_calendar_day* last = nullptr;
        // Found by its day, so the test does not depend on which weekday comes first.
        for (auto* c : m.cells)
            if (c->day == ymd(2026, 3, 31))
                last = c;
        QVERIFY(last);
        // March and February 2026 both begin on a Sunday, so the cell that held the 31st now lies
        // past the 28th. Neither today nor an empty value falls in February, which removes both
        // markers.
        m.update(ymd(2026, 2, 1), xbase::value(xbase::date()));
        QVERIFY(!m.today_marker() && !m.current_marker());
        last->press();
        QVERIFY(h.pressed.isEmpty());
        // The eleventh cell is in the second week and so holds a day of the month whatever the
        // week start. It shows that the host does receive a press on a filled cell.
        m.cells[10]->press();
        QCOMPARE(h.pressed, (QList<xbase::date>{m.cells[10]->day}));
    }

    void picker_opening_months_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("value");   // invalid: empty field
        QTest::addColumn<QDate>("first");
        QTest::addColumn<bool>("current_button");
        // With no value the three months start at today's month, and there is no day to go back
        // to, so the button for it is hidden.
        QTest::newRow("empty field") << QDate(2026, 1, 10) << QDate() << QDate(2026, 1, 1) << false;
        // January to March takes in both today's month and the value's month, so the picker opens
        // on the earlier of the two.
        QTest::newRow("today two before") << QDate(2026, 1, 10) << QDate(2026, 3, 15) << QDate(2026, 1, 1) << true;
        QTest::newRow("today two after") << QDate(2026, 5, 10) << QDate(2026, 3, 15) << QDate(2026, 3, 1) << true;
        // When both fall in one month, that month stands in the middle with the one before it on
        // the left. The button is hidden because it would lead to the same place as today's.
        QTest::newRow("same month") << QDate(2026, 3, 3) << QDate(2026, 3, 15) << QDate(2026, 2, 1) << false;
        // Too far apart for three panels, so the value wins and its month is put in the middle:
        // July 2030 opens at June.
        QTest::newRow("far away") << QDate(2026, 3, 3) << QDate(2030, 7, 4) << QDate(2030, 6, 1) << true;
    }
    void picker_opening_months()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, value);
        QFETCH(QDate, first);
        QFETCH(bool, current_button);
        fixture::forms_installation fx;
        week_heads(fx);
        fx.label("FC", "", "m_calendar", "", "Calendar");
        os::fixed_clock at(QDateTime(today, QTime(12, 0)));
        const xbase::value v = value.isValid() ? xbase::value(xbase::date::from_qdate(value)) : xbase::value(xbase::date());
        m_calendar c(nullptr, QStringLiteral("Arrival"), v);
        c.start();
        QCOMPARE(c.day, xbase::date::from_qdate(first));
        // The panels are counted from 0, so the third one shows the first month plus two.
        QCOMPARE(c.months[2]->day, xbase::date::from_qdate(first.addMonths(2)));
        // isVisibleTo tells whether the button would show along with the picker, so the answer
        // does not need the picker to be on the screen.
        QCOMPARE(c.current->isVisibleTo(&c), current_button);
        QCOMPARE(c.caption(), QStringLiteral("Calendar, \"Arrival\""));
        // Only the rows with today in March are checked, as the label rows cover February to
        // April. The short name comes from the header.
        if (today.month() == 3)
            QCOMPARE(c.today->text(), QStringLiteral("Mar 2026"));
    }

    void picker_steps_and_the_last_months()
    {
        fixture::forms_installation fx;
        os::fixed_clock at(QDateTime(QDate(2026, 1, 10), QTime(12, 0)));
        // November 9999 in the middle puts December 9999 in the third panel, the last month the
        // picker can reach.
        m_calendar c(nullptr, QString(), xbase::value(ymd(9999, 11, 20)));
        c.start();
        QCOMPARE(c.day, ymd(9999, 10, 1));           // October to December 9999
        // A step on would need January of the year 10000, so the months stay where they are.
        QTest::mouseClick(c.nmonth, Qt::LeftButton);
        QCOMPARE(c.day, ymd(9999, 10, 1));
        QTest::mouseClick(c.pyear, Qt::LeftButton);
        QCOMPARE(c.day, ymd(9998, 10, 1));
        // Today's month goes in the middle, so 10 January 2026 opens at December 2025, across the
        // turn of the year.
        QTest::mouseClick(c.today, Qt::LeftButton);
        QCOMPARE(c.day, ymd(2025, 12, 1));
        QTest::mouseClick(c.current, Qt::LeftButton);
        QCOMPARE(c.day, ymd(9999, 10, 1));
    }

    // A picked day goes through the box's steps into the record; a date-time keeps the
    // hour and minute the box held, seconds 0; a disabled box is never written.
    void picked_day_written_through_the_box()
    {
        fixture::forms_installation fx;
        os::fixed_clock at(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
        nelvform f(QStringLiteral("s_room"));
        db::cursor& rooms = f.open_table(QStringLiteral("t_room"));
        rooms.append();
        auto* arrival = new nelvtextbox(QStringLiteral("i_arrival"), &f, QStringLiteral("arrival"));
        auto* prompt = new QLabel(QStringLiteral(" Arrival: "), &f);
        prompt->setObjectName(QStringLiteral("arrival"));
        f.start();
        f.refresh_form();
        arrival->calendar_button_pressed();
        // A guarded pointer, since the picker closes itself after a day is picked and the test has
        // to see it go.
        QPointer<QWidget> picker = arrival->calendar;
        QVERIFY(picker);
        arrival->calendar_button_pressed();              // brought forward, not a second one
        QCOMPARE(arrival->calendar.data(), picker.data());
        auto* c = static_cast<m_calendar*>(picker.data());
        c->day_pressed(ymd(2026, 3, 20));
        QTRY_VERIFY(!picker);
        QCOMPARE(rooms.get(rooms.field_index("arrival")).as_date(), ymd(2026, 3, 20));

        // Has no field bound to it, so the result is read from the box itself. Declared after the
        // form, it is destroyed before its parent.
        nelvtextbox stamp(QStringLiteral("i_stamp"), &f);
        stamp.value_kind = xbase::kind::datetime;
        stamp.setup();
        // The 20 seconds are there to be lost: 15 March 14:30:20 with the 20th picked becomes 20
        // March 14:30:00.
        stamp.set_value(xbase::datetime::from_parts(ymd(2026, 3, 15), 14, 30, 20));
        m_calendar* p2 = m_calendar::open_for(&stamp, {}, stamp.value());
        p2->day_pressed(ymd(2026, 3, 20));
        QCOMPARE(stamp.value().as_datetime(), xbase::datetime::from_parts(ymd(2026, 3, 20), 14, 30));

        arrival->setEnabled(false);
        // Opened directly instead of by the box's button, so the refusal is tested at the write:
        // the record keeps the 20th.
        m_calendar* p3 = m_calendar::open_for(arrival, {}, arrival->value());
        p3->day_pressed(ymd(2026, 3, 25));
        QCOMPARE(rooms.get(rooms.field_index("arrival")).as_date(), ymd(2026, 3, 20));
    }
};

QTEST_MAIN(test_calendar)
#include "test_calendar.moc"

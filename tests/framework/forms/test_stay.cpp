// The coupled stay inputs: arrival, departure and nights kept consistent, and the weekday
// texts beside them.
#include <QtTest>

#include "forms_fixture.h"
#include "framework/forms/d_weekday1.h"
#include "framework/forms/d_weekday2.h"
#include "framework/forms/i_arrival.h"
#include "framework/forms/i_departure.h"
#include "framework/forms/i_nights.h"
#include "platform/db/cursor.h"

namespace {

// Adds t_stay to the common forms schema. Its nights field is four digits wide, more than the
// 0..999 the input accepts, so the range test cannot pass on the field width alone.
std::shared_ptr<db::schema> stay_schema()
{
    auto s = fixture::forms_schema();
    s->add(db::table_def::parse(QStringLiteral("table t_stay\n"
                                               "field org C 3\nfield firm C 3\nfield ident C 17\n"
                                               "field arrival T\nfield departure T\nfield nights N 4 0\n"),
                                QStringLiteral("hqvar")));
    return s;
}

// The schema goes to the base constructor, so t_stay is known before a form opens it.
struct stay_installation : fixture::installation {
    stay_installation() : fixture::installation({}, stay_schema())
    {
        // The installation is set for the form class as a whole, not for one form, so this has to
        // run before a nelvform is built.
        nelvform::set_installation(inst);
        // Monday = 1 .. Sunday = 7; "0" for no date.
        const char* names[] = {"none", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
        // The index is the code itself, so the loop runs to 7 inclusive. Each code needs both
        // calls: one for the code and one for its text.
        for (int i = 0; i <= 7; ++i) {
            code(QStringLiteral("weekday"), QString::number(i));
            descript(QStringLiteral("weekday"), QString::number(i), QString::fromLatin1(names[i]));
        }
    }
};

// A moment in March 2026, so the tests name just day and time.
xbase::value at(int d, int h, int m = 0)
{
    return xbase::value(xbase::datetime::from_parts(xbase::date::from_ymd(2026, 3, d), h, m));
}

// A form standing on one stay: arrival 10 March 2026 14:00, two nights, departure 12 March 10:30.
struct stay_form {
    // Members are built in the order they are declared: fx must stay above f, because its
    // constructor sets the installation f relies on. On the way out f goes first, while fx still
    // exists.
    stay_installation fx;
    nelvform f{QStringLiteral("s_stay")};
    i_arrival* arrival;
    i_departure* departure;
    i_nights* nights;
    d_weekday1* weekday1;
    d_weekday2* weekday2;
    stay_form()
    {
        db::cursor& c = f.open_table(QStringLiteral("t_stay"));
        // The row is filled before the controls are made and the form started, so they begin with
        // a consistent stay: from the 10th to the 12th is 2 nights.
        c.append();
        c.replace(QStringLiteral("arrival"), at(10, 14));
        c.replace(QStringLiteral("departure"), at(12, 10, 30));
        c.replace(QStringLiteral("nights"), xbase::value(xbase::decimal(2)));
        arrival = new i_arrival(&f, QStringLiteral("t_stay.arrival"));
        departure = new i_departure(&f, QStringLiteral("t_stay.departure"));
        nights = new i_nights(&f, QStringLiteral("t_stay.nights"));
        weekday1 = new d_weekday1(&f);
        weekday2 = new d_weekday2(&f);
        f.start();
        f.refresh_form();
    }
    // The form's own cursor, so a test sees what the controls wrote to the record and not just
    // what they display.
    db::cursor& stay() { return *f.cursor(QStringLiteral("t_stay")); }
    // Reads both texts without refreshing them. After an input, a right answer therefore means
    // that the coupled controls updated the weekdays themselves.
    QString weekdays() const
    {
        return weekday1->value().text().trimmed() + u'/' + weekday2->value().text().trimmed();
    }
};

}  // namespace

class test_stay : public QObject {
    Q_OBJECT

private slots:
    void init() { framework::g() = {}; }

    void weekday_texts()
    {
        stay_form s;
        QCOMPARE(s.weekdays(), QStringLiteral("Tuesday/Thursday"));
        // Sunday is code 7, not 1.
        QCOMPARE(d_weekday1::weekday_code(xbase::date::from_ymd(2026, 3, 15)), QStringLiteral("7"));
        QCOMPARE(d_weekday1::weekday_code(xbase::date::from_ymd(2026, 3, 16)), QStringLiteral("1"));
        // An empty moment has weekday code 0, whose text is "none". The value is set directly and
        // not typed, so the test refreshes the text itself.
        s.arrival->set_value(xbase::value(xbase::datetime()));
        s.weekday1->refresh();
        QCOMPARE(s.weekday1->value().text().trimmed(), QStringLiteral("none"));
    }

    void nights_move_the_departure_keeping_its_time()
    {
        stay_form s;
        // The nights are added to the arrival's day: 10 + 3 = 13. The departure keeps 10:30 and
        // does not take over the arrival's 14:00.
        QVERIFY(forms::input(*s.nights, xbase::value(xbase::decimal(3))));
        QCOMPARE(s.departure->value(), at(13, 10, 30));
        QCOMPARE(s.stay().get(QStringLiteral("departure")), at(13, 10, 30));
        QCOMPARE(s.weekdays(), QStringLiteral("Tuesday/Friday"));
        // An arrow click validates too.
        s.nights->stepBy(1);
        QCOMPARE(s.stay().get(QStringLiteral("nights")).number(), xbase::decimal(4));
        QCOMPARE(s.departure->value(), at(14, 10, 30));
        QCOMPARE(s.weekdays(), QStringLiteral("Tuesday/Saturday"));
        // The range is 0..999 whatever the field's width allows.
        s.nights->stepBy(-10);
        // 4 - 10 would be -6 and stops at 0. The departure falls on the arrival's day at 10:30,
        // earlier than the 14:00 arrival, and is left so.
        QCOMPARE(s.nights->value().number(), xbase::decimal(0));
        QCOMPARE(s.departure->value(), at(10, 10, 30));
    }

    void departure_sets_the_nights()
    {
        stay_form s;
        // Nights count calendar days, not full 24 hours: from the 10th at 14:00 to the 15th at
        // 9:00 is under five full days, yet gives 5.
        QVERIFY(forms::input(*s.departure, at(15, 9)));
        QCOMPARE(s.nights->value().number(), xbase::decimal(5));
        QCOMPARE(s.stay().get(QStringLiteral("nights")).number(), xbase::decimal(5));
        QCOMPARE(s.stay().get(QStringLiteral("departure")), at(15, 9));
        // Before the arrival: 0 nights, the departure on the arrival's day at its own time.
        QVERIFY(forms::input(*s.departure, at(9, 11)));
        QCOMPARE(s.nights->value().number(), xbase::decimal(0));
        // Just the day is raised, from the 9th to the 10th. The typed 11:00 stays, although the
        // arrival is at 14:00.
        QCOMPARE(s.departure->value(), at(10, 11));
        QCOMPARE(s.stay().get(QStringLiteral("departure")), at(10, 11));
        QCOMPARE(s.weekdays(), QStringLiteral("Tuesday/Tuesday"));
    }

    void arrival_moves_the_departure()
    {
        stay_form s;
        // The two nights are kept and the departure gives way: 20 + 2 = 22, again at 10:30.
        // Otherwise the new arrival would lie after the old departure on the 12th.
        QVERIFY(forms::input(*s.arrival, at(20, 14)));
        QCOMPARE(s.departure->value(), at(22, 10, 30));
        QCOMPARE(s.stay().get(QStringLiteral("departure")), at(22, 10, 30));
        QCOMPARE(s.weekdays(), QStringLiteral("Friday/Sunday"));
    }
};

QTEST_MAIN(test_stay)
#include "test_stay.moc"

// The Gantt plan's bars made from the plan's rows, without a widget: day numbers, the
// colour conversion, one bar per booking run with its images, an allotment day as a bar
// over a colour bar, colour bars of free days, separators between rooms, the gender mode,
// the cargo texts and the room index of the type-ahead.
#include <QtTest>

#include "engines/availability/gantt_chart.h"
#include "engines/availability/plan_free_colours.h"

using engines::availability::gantt_bar;
using engines::availability::gantt_chart;
using engines::availability::room_matrix;

namespace {

xbase::date ymd(int y, int m, int d) { return xbase::date::from_qdate(QDate(y, m, d)); }

room_matrix::row room_row(const QString& room, const QString& bedkey, int beds = 2)
{
    room_matrix::row r;
    r.room = room.leftJustified(9, u' ');
    r.bedkey = bedkey;
    r.des_bed = bedkey == u"++" ? QStringLiteral("   ") : bedkey;
    r.bed = beds;
    r.floor = QStringLiteral("1");
    r.rtype = QStringLiteral("1");
    r.bgcolorr = room_matrix::white;
    return r;
}

void book(room_matrix::row& r, int from, int nights, const QString& ident, const QString& text, long long bg,
          const QString& status = QStringLiteral("  "), int sex = 1)
{
    for (int n = from; n < from + nights; ++n) {
        room_matrix::cell& c = r.days[size_t(n)];
        c.ident = ident.leftJustified(17, u' ');
        c.position = 1;
        c.day = text;
        c.status = status;
        c.bgcolor = bg;
        c.fgcolor = 0;
        c.sex = sex;
    }
}

// "<kind> row start-end" for each bar, the first shown day as 0.
QString bars(const gantt_chart& c)
{
    QStringList out;
    for (const gantt_bar& b : c.bars()) {
        const char* k = b.k == gantt_bar::kind::booking ? "B" : b.k == gantt_bar::kind::allotment ? "A"
                        : b.k == gantt_bar::kind::colour ? "C" : "S";
        QString s = QStringLiteral("%1%2 %3-%4").arg(QLatin1String(k)).arg(b.row).arg(b.start_day - c.first_day()).arg(b.end_day - c.first_day());
        if (b.k == gantt_bar::kind::booking)
            s += QStringLiteral(" i%1%2").arg(b.start_image).arg(b.end_image);
        out << s;
    }
    return out.join(u',');
}

}  // namespace

class test_gantt_chart : public QObject {
    Q_OBJECT

private slots:
    void day_numbers()
    {
        QCOMPARE(gantt_chart::day_number(ymd(1900, 1, 1)), 0);
        QCOMPARE(gantt_chart::day_number(ymd(2000, 1, 1)), 36524);
        QCOMPARE(gantt_chart::date_of(36524), ymd(2000, 1, 1));
        QCOMPARE(gantt_chart::date_of(gantt_chart::day_number(ymd(2027, 3, 14))), ymd(2027, 3, 14));
    }

    void colours_data()
    {
        QTest::addColumn<long long>("colour");
        QTest::addColumn<double>("h");
        QTest::addColumn<double>("s");
        QTest::addColumn<double>("v");
        QTest::newRow("red") << 255LL << 0.0 << 1.0 << 255.0;
        QTest::newRow("green") << 65280LL << 120.0 << 1.0 << 255.0;
        QTest::newRow("blue") << 16711680LL << 240.0 << 1.0 << 255.0;
        QTest::newRow("grey") << 8421504LL << 0.0 << 0.0 << 128.0;
        QTest::newRow("black") << 0LL << 0.0 << 0.0 << 0.0;
        QTest::newRow("yellow: R before G") << 65535LL << 60.0 << 1.0 << 255.0;
        QTest::newRow("magenta: negative hue") << 16711935LL << 300.0 << 1.0 << 255.0;
    }
    void colours()
    {
        QFETCH(long long, colour);
        QFETCH(double, h);
        QFETCH(double, s);
        QFETCH(double, v);
        double hh = -1, ss = -1, vv = -1;
        gantt_chart::rgbtohsv(colour, hh, ss, vv);
        QCOMPARE(hh, h);
        QCOMPARE(ss, s);
        QCOMPARE(vv, v);
        QCOMPARE(gantt_chart::hsvtorgb(hh, ss, vv), colour);
        QCOMPARE(gantt_chart::hsvtorgb(360, 1, 255), 255LL);   // 360 counts as 0
    }

    // A run of one path in a row is one bar; the next path of the same reservation is a bar
    // of its own; images where the stay goes on beyond the bar.
    void booking_runs_and_images()
    {
        const xbase::date first = ymd(2027, 3, 1);
        std::vector<room_matrix::row> rows{room_row(QStringLiteral("101"), QStringLiteral(" 1"))};
        book(rows[0], 0, 2, QStringLiteral("R1"), QStringLiteral("Smith/1"), 1000);
        book(rows[0], 2, 2, QStringLiteral("R1"), QStringLiteral("Smith/1"), 1000);
        for (int n = 2; n < 4; ++n)
            rows[0].days[size_t(n)].position = 2;
        gantt_chart c;
        gantt_chart::draw_options o;
        o.first = first;
        o.days = 5;
        // the reservation arrived the day before the plan and leaves on day 4
        o.stay = [&](const QString&) { return std::pair{first.add_days(-1), first.add_days(4)}; };
        c.draw(rows, o);
        QCOMPARE(bars(c), QStringLiteral("B0 0-2 i12,B0 2-4 i10"));
        const gantt_bar& b = c.bars()[0];
        QCOMPARE(b.start_mark, 180);
        QCOMPARE(b.end_mark, 180);
        QCOMPARE(gantt_chart::cargo_field(b.cargo, 1).trimmed(), QStringLiteral("R1"));
        QCOMPARE(gantt_chart::cargo_field(b.cargo, 2).trimmed().toInt(), 1);
        QCOMPARE(gantt_chart::cargo_field(b.cargo, 4).trimmed(), QStringLiteral("101"));
        QCOMPARE(b.text, QStringLiteral("Smith/1  "));
        // the gradient from lighter to darker than the reservation's colour
        double h = 0, s = 0, v = 0, h2 = 0, s2 = 0, v2 = 0;
        gantt_chart::rgbtohsv(b.gradient_from, h, s, v);
        gantt_chart::rgbtohsv(b.gradient_to, h2, s2, v2);
        QVERIFY(v > v2);
    }

    // An allotment of two days: two bars, each over a colour bar; a grey day a colour bar;
    // white on white nothing; a separator on the last row of each room but the last;
    // the room colours alternate, the first room white.
    void allotments_colour_bars_and_separators()
    {
        std::vector<room_matrix::row> rows{room_row(QStringLiteral("101"), QStringLiteral(" 1")),
                                           room_row(QStringLiteral("101"), QStringLiteral(" 2")),
                                           room_row(QStringLiteral("102"), QStringLiteral("++"))};
        for (int n = 0; n < 2; ++n) {
            rows[0].days[size_t(n)].day = QStringLiteral("Q1/Net");
            rows[0].days[size_t(n)].bgcolor = 8388608;
            rows[0].days[size_t(n)].fgcolor = 65535;
        }
        rows[1].days[2].bgcolor = room_matrix::grey;
        rows[2].days[0].bgcolor = room_matrix::white;
        rows[2].days[0].fgcolor = room_matrix::white;
        rows[2].days[0].day = QStringLiteral("hidden");
        gantt_chart c;
        gantt_chart::draw_options o;
        o.first = ymd(2027, 3, 1);
        o.days = 3;
        c.draw(rows, o);
        QCOMPARE(bars(c), QStringLiteral("C0 0-1,A0 0-1,C0 1-2,A0 1-2,C1 2-3,S1 -1-5"));
        QCOMPARE(c.bars()[1].cargo, QStringLiteral("KONTINGENT"));
        QCOMPARE(c.rows()[0].background, gantt_chart::white);
        QCOMPARE(c.rows()[2].background, 16777160LL);
        QCOMPARE(c.rows()[0].columns[3], QStringLiteral("101(2)"));
        QCOMPARE(gantt_chart::cargo_field(c.rows()[1].cargo, 3), QStringLiteral(" 2"));
        QCOMPARE(gantt_chart::cargo_field(c.rows()[1].cargo, 2).trimmed().toInt(), 2);
    }

    // Colour mode "B": the bar takes the gender's colour and white text.
    void gender_bars()
    {
        std::vector<room_matrix::row> rows{room_row(QStringLiteral("101"), QStringLiteral("++"))};
        book(rows[0], 0, 1, QStringLiteral("R1"), QStringLiteral("A/1"), 1000, QStringLiteral("1X"), 1);
        book(rows[0], 1, 1, QStringLiteral("R2"), QStringLiteral("B/2"), 1000, QStringLiteral("8 "), 2);
        book(rows[0], 2, 1, QStringLiteral("R3"), QStringLiteral("C/3"), 1000, QStringLiteral("  "), 3);
        gantt_chart c;
        gantt_chart::draw_options o;
        o.first = ymd(2027, 3, 1);
        o.days = 3;
        o.gender_bars = true;
        c.draw(rows, o);
        QCOMPARE(c.bars()[0].back, 16711680LL);
        QCOMPARE(c.bars()[1].back, 255LL);
        QCOMPARE(c.bars()[2].back, 32768LL);
        QCOMPARE(c.bars()[0].fore, gantt_chart::white);
        QCOMPARE(c.bars()[0].font_slot, 3);   // checked in
        QCOMPARE(c.bars()[1].font_slot, 4);   // checked out
        QCOMPARE(c.bars()[0].text, QStringLiteral("A/1 X"));
    }

    // The gender of a room's day: one male and one female guest make it mixed; its free beds
    // take the mixed colour that day only. Room bands alternate from -1.
    void free_day_colours()
    {
        const engines::availability::gender_merge merge{{{0, 0, 0, 0, 0, 0, 0, 0, 0},
                                           {1, 1, 3, 3, 1, 1, 1, 1, 1},
                                           {2, 3, 2, 3, 2, 2, 2, 2, 2},
                                           {3, 3, 3, 3, 3, 3, 3, 3, 3},
                                           {4, 1, 2, 3, 4, 4, 4, 4, 4},
                                           {5, 5, 5, 5, 5, 5, 5, 5, 5},
                                           {6, 6, 6, 6, 6, 6, 6, 6, 6}}};
        std::vector<room_matrix::row> rows{room_row(QStringLiteral("101"), QStringLiteral(" 1")),
                                           room_row(QStringLiteral("101"), QStringLiteral(" 2")),
                                           room_row(QStringLiteral("101"), QStringLiteral(" 3")),
                                           room_row(QStringLiteral("102"), QStringLiteral("++"))};
        book(rows[0], 2, 1, QStringLiteral("R1"), QStringLiteral("M"), 1000, QStringLiteral("  "), 1);
        book(rows[1], 2, 1, QStringLiteral("R2"), QStringLiteral("F"), 1000, QStringLiteral("  "), 2);
        book(rows[1], 3, 1, QStringLiteral("R2"), QStringLiteral("F"), 1000, QStringLiteral("  "), 2);
        engines::availability::colour_free_by_gender(rows, 5, merge, {0, 11, 22, 33, 0, 0, 0});
        QCOMPARE(rows[2].days[2].bgcolor, 33LL);
        QCOMPARE(rows[2].days[3].bgcolor, 22LL);
        QCOMPARE(rows[0].days[3].bgcolor, 22LL);
        QCOMPARE(rows[2].days[1].bgcolor, room_matrix::white);
        QCOMPARE(rows[3].days[2].bgcolor, room_matrix::white);
        std::vector<room_matrix::row*> shown{&rows[0], &rows[1], &rows[2], &rows[3]};
        engines::availability::colour_room_bands(shown, 5);
        QCOMPARE(rows[0].band, -1);
        QCOMPARE(rows[3].band, 1);
        QCOMPARE(rows[3].days[0].bgcolor, engines::availability::band_colour);
        QCOMPARE(rows[0].days[0].bgcolor, room_matrix::white);
    }

    // The type-ahead: the first room equal to or after the typed text.
    void room_index()
    {
        std::vector<room_matrix::row> rows{room_row(QStringLiteral("10"), QStringLiteral("++")),
                                           room_row(QStringLiteral("12"), QStringLiteral(" 1")),
                                           room_row(QStringLiteral("12"), QStringLiteral(" 2")),
                                           room_row(QStringLiteral("20"), QStringLiteral("++"))};
        gantt_chart c;
        gantt_chart::draw_options o;
        o.first = ymd(2027, 3, 1);
        c.draw(rows, o);
        QCOMPARE(c.row_of_room(QStringLiteral("1")), 0);
        QCOMPARE(c.row_of_room(QStringLiteral("12")), 1);
        QCOMPARE(c.row_of_room(QStringLiteral("13")), 3);
        QCOMPARE(c.row_of_room(QStringLiteral("3")), -1);
    }
};

QTEST_GUILESS_MAIN(test_gantt_chart)
#include "test_gantt_chart.moc"

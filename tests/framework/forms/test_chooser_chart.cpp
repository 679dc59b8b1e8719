// The two-list chooser (moves one and all, back into the sorted choices, the edit mode of
// the button bar, a form's validitem) and the capacity bar chart (segments, scale, grid).
#include <QLabel>
#include <QPushButton>
#include <QFrame>
#include <QtTest>

#include "forms_fixture.h"
#include "framework/forms/nelv_vbar.h"
#include "framework/forms/nelv_vbars.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvlistbox.h"
#include "framework/forms/nelvmoversuper.h"

namespace {

// Builds list rows of two columns. The id comes first, because that is the column the tests and
// validitem read.
std::vector<QStringList> rows(const QStringList& ids)
{
    std::vector<QStringList> out;
    for (const QString& id : ids)
        out.push_back({id, QStringLiteral("beds of ") + id});
    return out;
}

QStringList column1(const nelvlistbox& l)
{
    QStringList out;
    for (int i = 0; i < l.count(); ++i)
        out << l.row(i).value(0);
    return out;
}

class picky_mover : public nelvmoversuper {
public:
    using nelvmoversuper::nelvmoversuper;
    // Judges the current row of the right list, so that row must still be there when this is
    // asked. It turns down 103 and accepts the rest.
    bool validitem() override { return lstRight->row(lstRight->current()).value(0) != QLatin1String("103"); }
};

struct chooser_form {
    // Declared before the form, so it is set up first and outlives the form when the struct is
    // destroyed.
    fixture::forms_installation fx;
    nelvform f{QStringLiteral("s_room")};
    nelvbtns* bar;
    picky_mover* mover;
    chooser_form()
    {
        f.open_table(QStringLiteral("t_room"));
        bar = new nelvbtns(f);
        mover = new picky_mover(QStringLiteral("i_rooms"), 2, &f);
        f.start();
    }
};

}  // namespace

class test_chooser_chart : public QObject {
    Q_OBJECT

private slots:
    void init() { framework::g() = {}; }

    void chooser_moves()
    {
        chooser_form c;
        nelvmoversuper& m = *c.mover;
        c.bar->cmdadd_click();  // the bar in edit mode (a new room), as a user's Add puts it
        QVERIFY(c.bar->editmode());
        // Given out of order on purpose: the choices are sorted on loading.
        m.initchoices(rows({"104", "101", "103"}));
        QCOMPARE(column1(*m.lstLeft), (QStringList{"101", "103", "104"}));
        // A button is enabled only while the list it takes from has rows; the right list is still
        // empty.
        QVERIFY(m.monea->isEnabled() && m.malla->isEnabled() && !m.moner->isEnabled());

        QTest::mouseClick(m.malla, Qt::LeftButton);
        QCOMPARE(column1(*m.lstRight), (QStringList{"101", "103", "104"}));
        QCOMPARE(m.lstLeft->count(), 0);
        QVERIFY(!m.monea->isEnabled() && !m.malla->isEnabled() && m.mallr->isEnabled());
        QVERIFY(m.updated);

        // The user drags 104 to the top: getselections follows the right list's order.
        QTreeWidgetItem* last = m.lstRight->takeTopLevelItem(2);
        // An item taken out of a tree widget belongs to the caller until it is put back. Its new
        // place at the top makes the order 104, 101, 103.
        m.lstRight->insertTopLevelItem(0, last);
        QStringList chosen;
        QCOMPARE(m.getselections(chosen), 3);
        QCOMPARE(chosen, (QStringList{"104", "101", "103"}));

        // Back into the sorted choices, selected there.
        m.lstRight->set_current(0);
        // Takes the current row of the right list, so each move is preceded by set_current(0):
        // first 104 goes, then 101, then 103.
        QVERIFY(m.move_left());
        QCOMPARE(column1(*m.lstLeft), QStringList{"104"});
        m.lstRight->set_current(0);
        QVERIFY(m.move_left());
        // 101 is placed before 104 by the sort and not at the end, and the current row moves to
        // it.
        QCOMPARE(column1(*m.lstLeft), (QStringList{"101", "104"}));
        QCOMPARE(m.lstLeft->current(), 0);
        // validitem refuses 103: it leaves the selections without joining the choices.
        m.lstRight->set_current(0);
        // True even though 103 is refused, so the result says that the row left the selections,
        // not that it reached the choices.
        QVERIFY(m.move_left());
        QCOMPARE(column1(*m.lstLeft), (QStringList{"101", "104"}));
        QCOMPARE(m.getselections(chosen), 0);
        // With nothing selected the list passed in is not emptied. A caller has to go by the
        // returned count, or it would read the three earlier ids as selections.
        QCOMPARE(chosen, (QStringList{"104", "101", "103"}));   // left as it was
        // No selection is kept as one row with an empty first column, so a size of 1 alone does
        // not mean that something is selected.
        QVERIFY(m.aSelections.size() == 1 && m.aSelections.front().value(0).isEmpty());
    }

    void chooser_in_browse_mode_moves_nothing()
    {
        chooser_form c;
        nelvmoversuper& m = *c.mover;
        m.initchoices(rows({"101", "102"}));
        m.initselections(rows({"201"}));
        // Nobody pressed Add on the bar here, so the chooser is not in edit mode although both
        // lists have rows.
        QVERIFY(!m.editmode);
        QVERIFY(!m.monea->isEnabled() && !m.moner->isEnabled() && !m.malla->isEnabled() && !m.mallr->isEnabled());
        QCOMPARE(m.lstLeft->palette().color(QPalette::Base), QColor(192, 192, 192));
        QVERIFY(!m.move_right());
        // A tree widget gets its mouse events through the viewport, and the row's rectangle is in
        // viewport coordinates. The double click has to hit a row to show that it moves nothing.
        QTest::mouseDClick(m.lstLeft->viewport(), Qt::LeftButton, {},
                           m.lstLeft->visualItemRect(m.lstLeft->topLevelItem(0)).center());
        QCOMPARE(m.lstLeft->count(), 2);
        QCOMPARE(m.lstRight->count(), 1);
        QVERIFY(!m.updated);
    }

    void bar_segments_data()
    {
        QTest::addColumn<double>("avail");
        QTest::addColumn<double>("booked");
        QTest::addColumn<double>("optional");
        // Gray is capacity less booked and optional, and may be negative. Green is the booked part
        // within capacity and red the part beyond it; yellow is the optional part that still fits
        // and orange the rest.
        QTest::addColumn<QList<double>>("units");     // gray(free), green, yellow, red, orange
        QTest::addColumn<QList<bool>>("labels");
        // Capacity 10 less 7 booked leaves 3, so of the 5 optional 3 are yellow and 2 orange; gray
        // is 10 - 7 - 5 = -2. Parts of zero or less get no label.
        QTest::newRow("optional beyond capacity") << 10.0 << 7.0 << 5.0 << QList<double>{-2, 7, 3, 0, 2}
                                                  << QList<bool>{false, true, true, false, true};
        // 12 booked against 10 fill the green with 10 and leave 2 red; gray is 10 - 12 = -2.
        QTest::newRow("overbooked") << 10.0 << 12.0 << 0.0 << QList<double>{-2, 10, 0, 2, 0}
                                    << QList<bool>{false, true, false, true, false};
        QTest::newRow("all zero") << 0.0 << 0.0 << 0.0 << QList<double>{0, 0, 0, 0, 0}
                                  << QList<bool>{false, false, false, false, false};
        QTest::newRow("free rest") << 10.0 << 4.0 << 0.0 << QList<double>{6, 4, 0, 0, 0}
                                   << QList<bool>{true, true, false, false, false};
    }
    void bar_segments()
    {
        QFETCH(double, avail);
        QFETCH(double, booked);
        QFETCH(double, optional);
        QFETCH(QList<double>, units);
        QFETCH(QList<bool>, labels);
        QWidget host;
        nelv_vbar b(QStringLiteral("bar1"), &host);
        b.resize(40, 120);
        QVERIFY(b.updateData(avail, booked, optional));
        // A negative figure returns false and leaves the bar as it was, which the checks below
        // rely on.
        QVERIFY(!b.updateData(-1, 0, 0));   // refused, kept
        b.setNumbersShown(true);
        // isVisible is true only when the parents are shown too, so the host has to be on display
        // before the labels are asked.
        host.show();
        for (int s = 0; s < 5; ++s) {
            QCOMPARE(b.units[size_t(s)], units[s]);
            QCOMPARE(b.labels[size_t(s)]->isVisible(), labels[s]);
        }
        if (avail + booked + optional > 0) {
            // The scale is the larger of capacity and demand. For 10, 7 and 5 it is 12, so one
            // unit takes 120 / 12 = 10 pixels.
            const double max = std::max(avail, booked + optional);
            QCOMPARE(b.barNorm, max);
            // The stack of the four coloured segments reaches the top for the largest part.
            int stacked = 0;
            for (int s = 1; s < 5; ++s)
                stacked += b.shapes[size_t(s)]->isVisible() ? b.shapes[size_t(s)]->height() : 0;
            // For 10, 7 and 5 the segments are 70 + 30 + 20 = 120 pixels. With 4 of 10 booked the
            // stack is 48.
            QCOMPARE(stacked, int(std::lround(120 * (booked + optional) / max)));
            // The gray shape is as high as the whole capacity, not the free rest in units[0]: 100
            // pixels for 10 of 12, even though units[0] is -2.
            QCOMPARE(b.shapes[0]->height(), int(std::lround(120 * avail / max)));
            // The green label gives the booked part and then the scale in brackets, such as "7
            // (12)".
            QCOMPARE(b.labels[1]->text(), QStringLiteral("%1 (%2)").arg(units[1]).arg(max));
        } else {
            // With all three at zero there is no scale to divide by, so none of the shapes is
            // shown.
            for (QFrame* s : b.shapes)
                QVERIFY(!s->isVisible());
        }
    }

    void chart_scale_and_grid()
    {
        // The step grows with the largest value: 5 up to 89, 10 from 90 to 189 and 15 at 200.
        QCOMPARE(nelv_vbars::grid_step(0), 5);
        QCOMPARE(nelv_vbars::grid_step(89), 5);
        QCOMPARE(nelv_vbars::grid_step(90), 10);
        QCOMPARE(nelv_vbars::grid_step(189), 10);
        QCOMPARE(nelv_vbars::grid_step(200), 15);
        nelv_vbars chart(QStringLiteral("chart"));
        chart.resize(400, 245);
        chart.setGridLinesShown(true);
        chart.setBarNamesShown(true);
        const int a = chart.addNewBar(QStringLiteral("01 Mar"));
        const int b = chart.addNewBar(QStringLiteral("02 Mar"));
        // Bars are numbered from 1, and the number returned is the one updateBarData and bar()
        // take.
        QCOMPARE(b, 2);
        chart.updateBarData(a, 20, 5, 0);
        chart.updateBarData(b, 10, 8, 2);
        // If bar 9 were counted, its 100 would become the largest value and the next check would
        // not give 20.
        chart.updateBarData(9, 100, 0, 0);    // no such bar: ignored
        QCOMPARE(chart.getMaxBarUnits(), 20.0);
        // On its own this bar would scale to 10, the larger of 10 and 8 + 2; the chart gives it
        // the 20 of the first bar so that heights can be compared.
        QCOMPARE(chart.bar(2)->barNorm, 20.0);   // one scale for all
        QCOMPARE(chart.gridLineCount, 5);        // 0, 5, 10, 15, 20
        // Grid lines are counted from 1 at the bottom, so with a step of 5 the fifth one stands at
        // 4 * 5 = 20.
        QCOMPARE(chart.lineLabel(5)->text(), QStringLiteral("20"));
        QCOMPARE(chart.nameLabel(1)->text(), QStringLiteral("01 Mar"));
        // A spacing of zero is passed over and the 10 in force stays.
        chart.setBarSpacing(0);                  // refused
        QCOMPARE(chart.barSpacing, 10);
        // Removes the grid lines and the kept names along with the bars.
        chart.clear();
        QCOMPARE(chart.barCount(), 0);
        QCOMPARE(chart.gridLineCount, 0);
        QVERIFY(chart.barNames.isEmpty());
    }
};

QTEST_MAIN(test_chooser_chart)
#include "test_chooser_chart.moc"

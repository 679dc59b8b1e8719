// The calculator and its keypad: steps left to right, the tape, Backspace and Esc, the
// decimal point of the installation, division by zero, and the write-back into the field.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include "forms_fixture.h"
#include "framework/forms/m_calc.h"
#include "framework/forms/nelv_calc_button.h"
#include "framework/forms/nelv_calc_controls.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/db/cursor.h"

namespace {

// Turns a typed string into the key codes that keypress takes: '\r' becomes 13, '\b' becomes 127,
// '\x1b' becomes 27, and other characters go in as their own code, so "5\r" sends 53 and then 13.
void keys(m_calc& c, const char* typed)
{
    for (const char* p = typed; *p; ++p)
        c.keypress(*p == '\r' ? 13 : *p == '\b' ? 127 : *p == '\x1b' ? 27 : *p);
}

}  // namespace

class test_calc : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this before each test function and each data row, so a point set by one row does
    // not reach the next.
    void init() { framework::g() = {}; }

    void steps_data()
    {
        QTest::addColumn<QString>("point");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("tape");
        // A number typed with no operation key counts as an addition. A tape line is the sign and
        // the number set to the right in ten places.
        QTest::newRow("plus five") << "." << "100.00" << "5\r" << "105.00" << "+      5.00\n";
        // Each operation key completes the step before it: 0 + 12 = 12, 12 * 3 = 36, and Enter
        // completes 36 + 1 = 37.
        QTest::newRow("left to right") << "." << "0" << "+12*3+1\r" << "37.00"
                                       << "+     12.00\n*      3.00\n+      1.00\n";
        QTest::newRow("rounded to the cent") << "." << "10" << "/3\r" << "3.33" << "/      3.00\n";
        QTest::newRow("division by zero clears") << "." << "10" << "/0\r" << "0.00" << "";
        // Only the point is dropped; the digits after it still join the number, so 1.2.5 reads as
        // 1.25.
        QTest::newRow("second point ignored") << "." << "0" << "1.2.5\r" << "1.25" << "+      1.25\n";
        // With a comma as the point, the typed '.' is passed over and the digits close up: 1.5
        // reads as 15.
        QTest::newRow("other convention's point ignored") << "," << "0" << "1.5\r" << "15,00" << "+     15,00\n";
        QTest::newRow("comma point") << "," << "2,50" << "1,5\r" << "4,00" << "+      1,50\n";
        // Backspace takes the whole number typed so far, not its last digit: 12.5 goes, 7 is
        // typed, and 1 + 7 = 8.
        QTest::newRow("backspace drops the number") << "." << "1" << "12.5\b7\r" << "8.00" << "+      7.00\n";
        // Esc drops the starting 9 as well as the 4, so the sum is 1.50. The literal is split
        // because a hex escape would otherwise take in the digit that follows it.
        QTest::newRow("esc clears, point again") << "." << "9" << "4\x1b" "1.5\r" << "1.50" << "+      1.50\n";
        // Without Enter the step stays pending: the sum is unchanged and the tape ends in the raw
        // "- 4", with no padding, decimals or line end.
        QTest::newRow("typing shows on the tape") << "." << "0" << "-4" << "0.00" << "- 4";
    }
    void steps()
    {
        QFETCH(QString, point);
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(QString, sum);
        QFETCH(QString, tape);
        framework::g().inst.g_point = point;
        fixture::forms_installation fx;
        m_calc c(start, nullptr);
        c.start();
        keys(c, typed.toLatin1().constData());
        QCOMPARE(c.calc_sum->text(), sum);
        QCOMPARE(c.displaybuffer, tape);
        QCOMPARE(c.calc_display->toPlainText(), tape);
    }

    // The keypad acts as the keys do; its decimal button sends the installation's point; an
    // operation button completes the pending step and marks itself.
    void keypad()
    {
        framework::g().inst.g_point = QStringLiteral(",");
        // 44 and 46 are the character codes of ',' and '.'; another g_point gives 0. The last
        // setting, ".", holds for the rest of the test.
        QCOMPARE(nelv_calc_controls::decimal_key(), 44);
        framework::g().inst.g_point = QStringLiteral("x");
        QCOMPARE(nelv_calc_controls::decimal_key(), 0);
        framework::g().inst.g_point = QStringLiteral(".");
        QCOMPARE(nelv_calc_controls::decimal_key(), 46);
        fixture::forms_installation fx;
        m_calc c(QStringLiteral("0"), nullptr);
        c.start();
        nelv_calc_controls& k = *c.calc_control;
        QTest::mouseClick(k.b_digit[1], Qt::LeftButton);
        QTest::mouseClick(k.b_digit[2], Qt::LeftButton);
        QTest::mouseClick(k.b_mult, Qt::LeftButton);
        QTest::mouseClick(k.b_digit[3], Qt::LeftButton);
        QTest::mouseClick(k.b_plus, Qt::LeftButton);   // 0 + 12 = 12, then 12 * 3 = 36
        QCOMPARE(c.calc_sum->text(), QStringLiteral("36.00"));
        QCOMPARE(c.operation, 1);
        QVERIFY(k.b_plus->marked && !k.b_mult->marked);
        // Taken while the button is marked, so that the mouse moving over it can be shown to leave
        // the mark's colour alone.
        const QColor marked = k.b_plus->palette().color(QPalette::Window);
        QTest::mouseMove(k.b_plus);
        QCOMPARE(k.b_plus->palette().color(QPalette::Window), marked);
        // A number may begin with the point: .5 is added to 36.
        QTest::mouseClick(k.b_dot, Qt::LeftButton);
        QTest::mouseClick(k.b_digit[5], Qt::LeftButton);
        QTest::mouseClick(k.b_eq, Qt::LeftButton);
        QCOMPARE(c.calc_sum->text(), QStringLiteral("36.50"));
        QTest::mouseClick(k.b_c, Qt::LeftButton);
        QCOMPARE(c.calc_sum->text(), QStringLiteral("0.00"));
    }

    // Enter with nothing typed hands the result to the field through its steps.
    void writes_back_into_the_field()
    {
        fixture::forms_installation fx;
        nelvform f(QStringLiteral("s_room"));
        db::cursor& rooms = f.open_table(QStringLiteral("t_room"));
        rooms.append();
        auto* beds = new nelvtextbox(QStringLiteral("i_beds"), &f, QStringLiteral("beds"));
        f.start();
        f.refresh_form();
        // Watched through a QPointer because the calculator goes away by itself after the
        // write-back.
        QPointer<m_calc> c = m_calc::open_for(QStringLiteral("100.00"), beds);
        // This Enter completes 100 + 5 and leaves the calculator open; the next one, with nothing
        // typed, writes 105 and closes it.
        keys(*c, "5\r");
        QVERIFY(c);
        keys(*c, "\r");
        QTRY_VERIFY(!c);
        QCOMPARE(rooms.get(rooms.field_index("beds")).number(), xbase::decimal(105));
        QCOMPARE(beds->text(), QStringLiteral("105"));

        // Enter straight away hands over the starting value. It differs from the 105 in the
        // record, so the check shows that a write took place.
        QPointer<m_calc> unchanged = m_calc::open_for(QStringLiteral("7.00"), beds);
        keys(*unchanged, "\r");
        QTRY_VERIFY(!unchanged);
        QCOMPARE(rooms.get(rooms.field_index("beds")).number(), xbase::decimal(7));
    }
};

QTEST_MAIN(test_calc)
#include "test_calc.moc"

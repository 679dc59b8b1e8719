// Where the balloon tooltip goes: above or below the pointer, and the fall-back from a
// thought balloon to a speech balloon to a plain one.
#include <QtTest>

#include "framework/wispnote_placement.h"

using framework::wispnote_type;

Q_DECLARE_METATYPE(framework::wispnote_type)

namespace {

// A text of 50 by 14 pixels with the default border distance and shadow: a thought body
// of 80 by 32 (62 high with its bubbles), a speech or plain body of 60 by 22 (42 high
// with the tail).
framework::wispnote_request text_at(wispnote_type type, int form_width, int form_height, int x, int y,
                                    int control_top, int control_height)
{
    framework::wispnote_request r;
    r.type = type;
    r.text_width = 50;
    r.text_height = 14;
    r.form_width = form_width;
    r.form_height = form_height;
    r.x = x;
    r.y = y;
    r.control_top = control_top;
    r.control_height = control_height;
    return r;
}

}  // namespace

class test_wispnote : public QObject {
    Q_OBJECT

private slots:
    void placement_data()
    {
        QTest::addColumn<wispnote_type>("asked");
        QTest::addColumn<int>("form_height");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("control_top");
        QTest::addColumn<int>("control_height");
        QTest::addColumn<wispnote_type>("type");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("height");   // shadow included for think and speak
        QTest::newRow("room above") << wispnote_type::think << 300 << 150 << 140 << 20
                                    << wispnote_type::think << true << 88 << 67;
        QTest::newRow("no room above: below") << wispnote_type::think << 300 << 20 << 10 << 20
                                              << wispnote_type::think << false << 20 << 67;
        // The thought balloon fits neither way; the smaller speech balloon fits above,
        // its text margin standing out above the form.
        QTest::newRow("think becomes speak") << wispnote_type::think << 70 << 30 << 20 << 20
                                             << wispnote_type::speak << true << -4 << 47;
        QTest::newRow("speak becomes plain") << wispnote_type::think << 50 << 30 << 25 << 10
                                             << wispnote_type::plain << true << 8 << 22;
        QTest::newRow("plain asked") << wispnote_type::plain << 300 << 150 << 140 << 20
                                     << wispnote_type::plain << true << 128 << 22;
        // Plain is placed even where it does not fit below the control's top.
        QTest::newRow("plain always placed") << wispnote_type::plain << 25 << 10 << 8 << 4
                                             << wispnote_type::plain << false << 7 << 22;
    }
    void placement()
    {
        QFETCH(wispnote_type, asked);
        QFETCH(int, form_height);
        QFETCH(int, y);
        QFETCH(int, control_top);
        QFETCH(int, control_height);
        QFETCH(wispnote_type, type);
        QFETCH(bool, up);
        QFETCH(int, top);
        QFETCH(int, height);
        const auto p = framework::place_wispnote(text_at(asked, 400, form_height, 100, y, control_top, control_height));
        QCOMPARE(p.type, type);
        QCOMPARE(p.up, up);
        QCOMPARE(p.top, top);
        QCOMPARE(p.height, height);
        QCOMPARE(p.left, 100);
        // The bubbles or the tail point at the pointer, from the edge nearest to it.
        QCOMPARE(p.tip_x, 100);
        QCOMPARE(p.tip_y, up ? p.top + p.height - (type == wispnote_type::plain ? 0 : 5) : p.top);
    }

    void horizontal_place_and_sizes()
    {
        // At the right edge the balloon moves left into the form.
        auto p = framework::place_wispnote(text_at(wispnote_type::think, 400, 300, 390, 150, 140, 20));
        QCOMPARE(p.left, 320);
        QCOMPARE(p.body_width, 80);
        QCOMPARE(p.body_height, 32);
        QCOMPARE(p.width, 85);
        // A form narrower than the balloon: it may stand out left only by its text margin.
        p = framework::place_wispnote(text_at(wispnote_type::think, 60, 300, 10, 150, 140, 20));
        QCOMPARE(p.left, -5);
        // Without shadow the area is the body's.
        auto r = text_at(wispnote_type::speak, 400, 300, 100, 150, 140, 20);
        r.shadow = false;
        p = framework::place_wispnote(r);
        QCOMPARE(p.width, 60);
        QCOMPARE(p.height, 42);

        QCOMPARE(framework::wispnote_type_of(QStringLiteral("Think")), wispnote_type::think);
        QCOMPARE(framework::wispnote_type_of(QStringLiteral(" speak ")), wispnote_type::speak);
        QCOMPARE(framework::wispnote_type_of(QStringLiteral("cloud")), wispnote_type::plain);
        QCOMPARE(framework::wispnote_text_limit(200, 1000, 5), 190);
        QCOMPARE(framework::wispnote_text_limit(200, 150, 5), 138);
    }
};

QTEST_MAIN(test_wispnote)
#include "test_wispnote.moc"

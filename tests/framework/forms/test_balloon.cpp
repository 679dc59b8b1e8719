// The balloon tooltip on a form: its timer (shown at the second tick on a control, hidden at
// the first tick elsewhere or while a button is held), the standard tooltips it replaces, the
// grid's texts and empty area, its drawing, and a click on it reaching the control beneath.
#include <QtTest>

#include <QPushButton>

#include "framework/forms/nelvgridbase.h"
#include "framework/forms/wispnote.h"
#include "platform/db/cursor.h"
#include "sample_form.h"

namespace {

// A form with two buttons and a small grid of three rooms; the pointer is what the test says.
struct balloon_form {
    fixture::forms_installation fx;
    nelvform f{QStringLiteral("s_plan")};
    QPushButton* ready;
    QPushButton* dirty;
    nelvgridbase* grid;
    wispnote* note = nullptr;
    QPoint at;   // the pointer, form pixels
    Qt::MouseButtons held = Qt::NoButton;
    int ready_presses = 0;

    explicit balloon_form(long long tiptimer = 400)
    {
        framework::g().inst.g_tiptimer = tiptimer;
        f.lorgfirm = false;
        db::cursor& rooms = f.open_table(QStringLiteral("t_room"), {}, QStringLiteral("lkey"));
        for (const char* r : {"101", "102", "103"}) {
            rooms.append();
            rooms.replace(QStringLiteral("room"), xbase::value(QString::fromLatin1(r)));
        }
        ready = new QPushButton(QStringLiteral("101"), &f);
        ready->setObjectName(QStringLiteral("cmd101"));
        ready->setGeometry(20, 120, 80, 30);
        ready->setToolTip(QStringLiteral("Room 101 is ready"));
        QObject::connect(ready, &QPushButton::pressed, &f, [this] { ++ready_presses; });
        dirty = new QPushButton(QStringLiteral("102"), &f);
        dirty->setObjectName(QStringLiteral("cmd102"));
        dirty->setGeometry(120, 120, 80, 30);
        dirty->setToolTip(QStringLiteral("Room 102 waits for housekeeping"));
        grid = new nelvgridbase(QStringLiteral("grdrooms"), QStringLiteral("t_room"), &f);
        grid->setGeometry(20, 200, 300, 150);
        auto& room = grid->add(QStringLiteral("Column1"), QStringLiteral("t_room.room"), 80);
        room.header = QStringLiteral("*no");
        auto& descript = grid->add(QStringLiteral("Column2"), QStringLiteral("t_room.descript"), 120);
        descript.header = QStringLiteral("*no");
        descript.tooltiptext = QStringLiteral("What the room offers");
        f.resize(400, 400);
        note = new wispnote(f);
        note->pointer = [this] { return f.mapToGlobal(at); };
        note->buttons = [this] { return held; };
        f.start();
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
    }
    void rest_on(QWidget* w) { at = w->mapTo(&f, w->rect().center()); }
    QString after_ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            note->tick();
        return note->isVisible() ? note->ctooltiptext : QString();
    }
};

}  // namespace

class test_balloon : public QObject {
    Q_OBJECT

private slots:
    void init() { framework::g() = {}; }

    void no_delay_no_balloon()
    {
        balloon_form b(0);
        QVERIFY(!b.note->Timer->isActive());
        QCOMPARE(b.note->Timer->interval(), 0);
        b.rest_on(b.ready);
        QCOMPARE(b.after_ticks(3), QString());
        // The standard tooltips stay.
        QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), b.ready->mapToGlobal(QPoint(5, 5)));
        QVERIFY(!QCoreApplication::sendEvent(b.ready, &tip) || tip.isAccepted());
        QVERIFY(!b.note->isVisible());
    }

    void shown_on_the_second_tick_and_moved_on()
    {
        balloon_form b;
        QVERIFY(b.note->Timer->isActive());
        QCOMPARE(b.note->Timer->interval(), 400);
        // The standard tooltips are off while the balloon is active.
        QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), b.ready->mapToGlobal(QPoint(5, 5)));
        QVERIFY(QCoreApplication::sendEvent(b.ready, &tip));

        b.rest_on(b.ready);
        QCOMPARE(b.after_ticks(1), QString());
        QCOMPARE(b.after_ticks(1), QStringLiteral("Room 101 is ready"));
        QCOMPARE(b.after_ticks(3), QStringLiteral("Room 101 is ready"));   // stays while resting
        QCOMPARE(b.note->cposition, QStringLiteral("UP"));
        QVERIFY(b.note->geometry().bottom() < b.at.y() + b.note->nshadowwidth);   // the shadow reaches below the tip

        b.rest_on(b.dirty);
        QCOMPARE(b.after_ticks(1), QString());                              // hidden at once
        QCOMPARE(b.after_ticks(1), QStringLiteral("Room 102 waits for housekeeping"));

        b.held = Qt::LeftButton;                                            // a held button hides it
        QCOMPARE(b.after_ticks(2), QString());
        b.held = Qt::NoButton;
        QCOMPARE(b.after_ticks(1), QStringLiteral("Room 102 waits for housekeeping"));

        // Near the top of the form there is no room above: below the pointer.
        b.at = QPoint(300, 60);   // the form's empty area first
        QCOMPARE(b.after_ticks(1), QString());
        b.dirty->move(120, 2);
        b.rest_on(b.dirty);
        b.after_ticks(2);
        QCOMPARE(b.note->cposition, QStringLiteral("DOWN"));
        QVERIFY(b.note->geometry().top() >= b.dirty->geometry().top());
    }

    void grid_texts_and_empty_area()
    {
        balloon_form b;
        b.grid->setToolTip(QStringLiteral("Rooms of the house"));   // after the grid's start
        const auto cell = [&](int row, int column) {
            const QRect r = b.grid->visualRect(b.grid->model()->index(row, column));
            return b.grid->viewport()->mapTo(&b.f, r.center());
        };
        b.at = cell(0, 0);
        QCOMPARE(b.after_ticks(2), QStringLiteral("Rooms of the house"));      // the column has none
        b.at = cell(1, 1);
        QCOMPARE(b.after_ticks(2), QStringLiteral("What the room offers"));
        // Below the last row: no balloon.
        b.at = b.grid->viewport()->mapTo(&b.f, QPoint(10, b.grid->viewport()->height() - 3));
        QVERIFY(!b.grid->indexAt(QPoint(10, b.grid->viewport()->height() - 3)).isValid());
        QCOMPARE(b.after_ticks(3), QString());
    }

    void a_click_on_the_balloon_reaches_the_control_beneath()
    {
        balloon_form b;
        b.dirty->move(105, 120);   // close to the first button, so the balloon covers it
        b.at = QPoint(90, 135);    // right end of "101"
        QCOMPARE(b.after_ticks(2), QStringLiteral("Room 101 is ready"));
        // A point of the balloon that lies over the second button.
        const QRect over = b.note->geometry().intersected(b.dirty->geometry());
        QPoint hit;
        for (int y = over.top(); y <= over.bottom() && hit.isNull(); ++y)
            for (int x = over.left(); x <= over.right(); ++x)
                if (b.note->mask().contains(b.note->mapFrom(&b.f, QPoint(x, y)))) {
                    hit = QPoint(x, y);
                    break;
                }
        if (hit.isNull()) {
            // the balloon lies above the buttons: aim at the first button beneath its body
            b.dirty->setGeometry(b.note->geometry().adjusted(10, 10, -10, -40));
            hit = b.dirty->geometry().center();
            QVERIFY(b.note->mask().contains(b.note->mapFrom(&b.f, hit)));
        }
        int dirty_clicks = 0;
        QObject::connect(b.dirty, &QPushButton::clicked, &b.f, [&] { ++dirty_clicks; });
        QTest::mouseClick(b.f.windowHandle(), Qt::LeftButton, {}, hit);
        QCOMPARE(dirty_clicks, 1);
        QVERIFY(!b.note->isVisible());
        QCOMPARE(b.note->cobjectclickedhierarchy, QStringLiteral("cmd101"));
        // No balloon for that control while the pointer stays on it ...
        QCOMPARE(b.after_ticks(3), QString());
        // ... until it has left it.
        b.rest_on(b.dirty);
        b.after_ticks(1);
        b.at = QPoint(90, 135);
        QCOMPARE(b.after_ticks(2), QStringLiteral("Room 101 is ready"));
    }

    void drawing_and_wrapping()
    {
        balloon_form b;
        b.ready->setToolTip(QStringLiteral("A long note on this room: the window does not close properly, "
                                           "the shower runs cold in the morning, and the guest asked twice."));
        b.ready->move(20, 360);
        b.rest_on(b.ready);
        b.after_ticks(2);
        QVERIFY(b.note->isVisible());
        QVERIFY(b.note->text_rect().width() <= 190);                         // 200 less twice 5
        QVERIFY(b.note->text_rect().height() >= 2 * b.note->fontMetrics().height());
        QCOMPARE(b.note->place().type, framework::wispnote_type::think);
        // The corners of a thought balloon are no part of it; its shadow is.
        QVERIFY(!b.note->mask().contains(QPoint(0, 0)));
        const QImage img = b.note->grab().toImage();
        const QPoint body_centre(b.note->place().body_width / 2, b.note->place().body_height / 2);
        QCOMPARE(img.pixelColor(body_centre), b.note->palette().color(QPalette::ToolTipBase));
        const QPoint shadow(b.note->place().body_width + 2, b.note->place().body_height / 2);
        QCOMPARE(img.pixelColor(shadow), QColor(Qt::black));

        // A plain balloon has no shadow and no bubbles.
        b.note->ctype = QStringLiteral("plain");
        b.note->hide_balloon();
        b.after_ticks(2);
        QCOMPARE(b.note->place().type, framework::wispnote_type::plain);
        QCOMPARE(b.note->width(), b.note->place().body_width);
    }

    void switched_off_for_good()
    {
        balloon_form b;
        b.note->switch_off();
        b.rest_on(b.ready);
        QCOMPARE(b.after_ticks(3), QString());
        QHelpEvent tip(QEvent::ToolTip, QPoint(5, 5), b.ready->mapToGlobal(QPoint(5, 5)));
        QVERIFY(!QCoreApplication::sendEvent(b.ready, &tip) || tip.isAccepted());
    }
};

QTEST_MAIN(test_balloon)
#include "test_balloon.moc"

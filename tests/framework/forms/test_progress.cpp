// The progress bar: the share done as a continuous width, clamped to 0..100 percent.
#include <QtTest>

#include <QFrame>
#include <QPushButton>

#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvprogressbar.h"

namespace {

// A click on `w` as the window system brings it: to the window, which hands it on.
void post_click(QWidget* w)
{
    QWindow* window = w->window()->windowHandle();
    const QPointF at = w->mapTo(w->window(), QPointF(w->width() / 2.0, w->height() / 2.0));
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(window, new QMouseEvent(t, at, w->window()->mapToGlobal(at), Qt::LeftButton,
                                                            t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                                            Qt::NoModifier));
}

// A job of 100 steps on the interface thread; `during` runs before step `at`. Returns the
// steps done.
int run_job(nelvprogressbar& bar, int at, const std::function<void()>& during)
{
    int done = 0;
    for (int i = 1; i <= 100; ++i) {
        if (i == at)
            during();
        if (!bar.update(i))
            break;
        ++done;
    }
    return done;
}

}  // namespace

class test_progress : public QObject {
    Q_OBJECT

private slots:
    void bar_width_follows_the_percentage_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<int>("width");
        QTest::newRow("start") << 0.0 << 0;
        QTest::newRow("a third, not in steps") << 33.3 << 67;
        QTest::newRow("half") << 50.0 << 100;
        QTest::newRow("over the top") << 150.0 << 200;
        QTest::newRow("below zero") << -5.0 << 0;
    }
    void bar_width_follows_the_percentage()
    {
        QFETCH(double, current);
        QFETCH(int, width);
        nelvprogressbar bar(QStringLiteral("nelvprogressbar1"), nullptr, 200, 12);
        QCOMPARE(bar.shpBar->width(), 0);
        bar.update(75);   // a different share first, so every row is a change
        bar.update(current);
        QCOMPARE(bar.shpBar->width(), width);
        QCOMPARE(bar.shpBar->height(), 12);
        QCOMPARE(bar.npercent, std::clamp(current, 0.0, 100.0));
    }

    void a_resized_bar_keeps_its_share()
    {
        nelvprogressbar bar(QStringLiteral("nelvprogressbar1"), nullptr, 200, 12);
        bar.update(25);
        bar.resize(400, 12);
        bar.update(30);
        QCOMPARE(bar.nmaxwidth, 400.0);
        QCOMPARE(bar.shpBar->width(), 120);
    }

    // A stoppable bar: the stop button ends the job at its next step, while a click on
    // anything else waits until the job is over; Esc stops as well.
    void a_long_job_can_be_stopped()
    {
        QWidget host;
        host.resize(400, 100);
        auto* other = new QPushButton(QStringLiteral("Close"), &host);
        other->setGeometry(0, 40, 100, 24);
        int other_clicks = 0;
        connect(other, &QPushButton::clicked, &host, [&] { ++other_clicks; });
        auto* bar = new nelvprogressbar(QStringLiteral("nelvprogressbar1"), &host, 300, 24);
        bar->set_stoppable(true);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(bar->cmdstop && bar->cmdstop->isVisible());
        // The track leaves room for the button.
        QVERIFY(bar->nmaxwidth < 300 && bar->nmaxwidth > 150);
        QCOMPARE(bar->cmdstop->text(), QStringLiteral("* cmdstop"));   // no form, no text row

        QSignalSpy stops(bar, &nelvprogressbar::stop_requested);
        QCOMPARE(run_job(*bar, 40, [&] { post_click(other); post_click(bar->cmdstop); }), 39);
        QVERIFY(bar->stopped);
        QCOMPARE(stops.count(), 1);
        QCOMPARE(other_clicks, 0);
        QVERIFY(!bar->update(50));          // stays stopped until reset
        QCoreApplication::processEvents();
        QCOMPARE(other_clicks, 0);          // swallowed, not delayed into a later action

        bar->reset();
        QCOMPARE(bar->shpBar->width(), 0);
        QCOMPARE(run_job(*bar, 200, [] {}), 100);   // untouched, the job runs to its end

        bar->reset();
        QCOMPARE(run_job(*bar, 10, [&] {
                     QCoreApplication::postEvent(&host, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
                 }),
                 9);
    }
};

QTEST_MAIN(test_progress)
#include "test_progress.moc"

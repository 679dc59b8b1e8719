// The progress bar: the share done as a continuous width, clamped to 0..100 percent.
#include <QtTest>

#include <QFrame>

#include "framework/forms/nelvprogressbar.h"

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
};

QTEST_MAIN(test_progress)
#include "test_progress.moc"

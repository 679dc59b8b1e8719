// bench_start_empty: bench_start's floor, an empty Qt Widgets program with one main window,
// linked with Qt Widgets alone (a floor in bench_start's own binary would load and relocate
// every library hqdesk links). It prints the monotonic clock once the window is shown; then
// it builds a plain menu bar from the entries in the file named by its argument (one a line,
// "P <key>" a pad, "E <key>" an entry of the pad before) and prints the time that took, twice
// (bench_start reads the same lines from its hqdesk child).
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>

#include "bench_timing.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.resize(1280, 800);
    w.show();
    QElapsedTimer wait;
    wait.start();
    while (!(w.windowHandle() && w.windowHandle()->isExposed()) && wait.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents();
    std::printf("%.3f\n", bench::clock_ms());
    QFile entries(argc >= 2 ? QString::fromLocal8Bit(argv[1]) : QString());
    if (!entries.open(QIODevice::ReadOnly))
        return 2;
    const QList<QByteArray> lines = entries.readAll().split('\n');
    QElapsedTimer t;
    t.start();
    QMenu* list = nullptr;
    for (const QByteArray& l : lines) {
        if (l.startsWith("P "))
            list = w.menuBar()->addMenu(QString::fromLatin1(l.mid(2)));
        else if (l.startsWith("E ") && list)
            list->addAction(QString::fromLatin1(l.mid(2)));
    }
    w.menuBar()->show();
    QApplication::processEvents();
    const double built = t.nsecsElapsed() / 1e6;
    std::printf("%.3f\n%.3f\n", built, built);
    return 0;
}

// bench_desk_memory: hqdesk's heap while the desk opens and closes its busiest forms. The
// program signs on to a demonstration installation as hqdesk does and then, round after
// round, opens the reservation form, the guest file and the room plan through the menu's
// actions, lets them paint, and closes every form window again. After each round it prints
// the heap in use (malloc's count of the bytes handed out and not given back) and the
// process's resident size. A heap that grows from round to round keeps something of every
// form it closed; run it under heaptrack or valgrind's massif to see what.
//
//   bench_desk_memory [ROUNDS]       (60 by default, the goal's)
//
// With HQ_BENCH_KEEP_HEAP set the program ends at once after the rounds, its heap as it
// stands (a heap profiler then reports what the rounds kept as not given back).
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <QApplication>
#include <QLineEdit>
#include <QPixmapCache>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include "app/every_form.h"
#include "shell/desk_program.h"
#include "shell/installation_setup.h"
#include "shell/m_signon.h"
#include "shell/main_window.h"
#include "shell/workstation.h"
#include "bench_timing.h"

namespace {

const QString password = QStringLiteral("bench1");

// Small blocks and the large ones malloc maps on their own (pictures, pixmaps).
double heap_mb()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

double rss_mb()
{
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return double(resident) * 4096.0 / (1024.0 * 1024.0);
}

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const int kb = qEnvironmentVariableIntValue("HQ_BENCH_PIXMAP_CACHE_KB"))
        QPixmapCache::setCacheLimit(kb);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    QTemporaryDir dir;
    {
        shell::setup_options o;
        o.root = dir.path();
        o.supervisor_password = password;
        o.demo = true;
        shell::installation_setup::open(o);
    }
    app::register_every_form();
    shell::desk_program::options o;
    o.root = dir.path();
    shell::desk_program p(std::move(o));
    if (!p.start())
        return 2;
    {
        shell::m_signon dlg(p.installation(), dir.path(), p.throttle(), shell::workstation{}, {});
        dlg.start();
        dlg.user_box()->setText(QStringLiteral("DEMO"));
        dlg.password_box()->setText(password);
        dlg.cmdcont();
        if (!dlg.finished() || !dlg.result())
            return 3;
    }
    p.after_sign_on();
    settle();
    QMdiArea& area = p.window().area();
    std::printf("signed on: heap %.1f MB, resident %.1f MB\n", heap_mb(), rss_mb());
    double first = 0, open_peak = 0;
    for (int r = 1; r <= rounds; ++r) {
        const double t = bench::ms([&] {
            for (const char* action : {"#start_reser", "s_guest", "a_calendar"}) {
                p.run_action(QString::fromLatin1(action));
                settle();
            }
            for (QMdiSubWindow* w : area.subWindowList())
                w->widget()->grab();
        });
        const int open = int(area.subWindowList().size());
        open_peak = std::max(open_peak, heap_mb());
        area.closeAllSubWindows();
        settle();
        const double heap = heap_mb();
        if (r == 1)
            first = heap;
        std::printf("round %d: %d forms opened in %.0f ms; closed: %d left, %d widgets, heap %.1f MB, resident %.1f MB\n", r,
                    open, t, int(area.subWindowList().size()), int(QApplication::allWidgets().size()), heap, rss_mb());
        std::fflush(stdout);
    }
    std::printf("heap with the forms open at most %.1f MB; after the first round %.1f MB, after the last %.1f MB: "
                "%.2f MB a round\n",
                open_peak, first, heap_mb(), rounds > 1 ? (heap_mb() - first) / (rounds - 1) : 0.0);
    malloc_trim(0);
    std::printf("resident once malloc gave its free pages back: %.1f MB\n", rss_mb());
    std::fflush(stdout);
    if (qEnvironmentVariableIsSet("HQ_BENCH_KEEP_HEAP")) {
        dir.remove();
        std::_Exit(0);
    }
    return 0;
}

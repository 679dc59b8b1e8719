// bench_start: hqdesk's start to the sign-on window, and the sign-on's OK to the main menu
// built, against an empty Qt Widgets program with one main window, under the offscreen
// platform.
//
// Each round starts this program as a child process as hqdesk on a demo installation
// (settings, main window, caption, watchdog, the sign-on form shown), and the empty program
// (bench_start_empty: an application and one main window shown, linked with Qt Widgets
// alone), in alternating order; the start is the time from the spawn to the window shown, so
// both pay for the process start and their libraries. The empty program's case run in this
// binary (which links every library hqdesk links, the floor of the earlier figures) is
// printed beside it, and so is the start against bench_start_fair, which does the start's own
// work by the shortest plan (the three files opened and their schemas checked by one read of
// each file's schema text against the digest written here, the sign-on form's rows read, a
// main window and a dialog with the sign-on form's widgets shown). The sign-on case is timed inside the child: the OK button (the password
// check included) until the menu and toolbar are built, against the empty program building a
// plain menu bar with as many entries; the third case is what is left after the OK's return
// (the sign-on builds the menu and toolbar while the one Argon2id verification at the
// interactive limits runs on another thread, as hqdesk's does); the fourth, from a third
// child of each round, the sign-on with the menu built after the check. The figure of a case
// is the median of the rounds' ratios.
// The start ends when the window is shown, read on the machine's monotonic clock, which the
// child prints.
//
// `bench_start --child hqdesk <folder> shown` ends the child as soon as the sign-on form is
// shown: a profile of the start alone.
//
// Output, one line per case:  <case>: hqdesk <ms> ms, empty <ms> ms, ratio <r>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QWindow>

#include <sqlite3.h>

#include "shell/desk_program.h"
#include "shell/installation_setup.h"
#include "shell/m_signon.h"
#include "shell/main_menu.h"
#include "shell/menu_table.h"
#include "shell/workstation.h"
#include "bench_raw.h"
#include "bench_timing.h"
#include "schema_digest_floor.h"
#include "widget_texts_floor.h"

namespace {

using bench::median;

const QString password = QStringLiteral("bench1");

using bench::clock_ms;

void wait_exposed(QWidget& w)
{
    QElapsedTimer t;
    t.start();
    while (!(w.windowHandle() && w.windowHandle()->isExposed()) && t.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents();
}

// The child as hqdesk: start, sign-on form shown; then the OK until the menu is built. With
// `texts`, the sign-on form's texts printed once it is shown, and no time.
int child_hqdesk(const QString& root, bool menu_after, bool shown_only, bool texts)
{
    shell::desk_program::options o;
    o.root = root;
    shell::desk_program p(std::move(o));
    if (!p.start())
        return 2;
    shell::m_signon dlg(p.installation(), root, p.throttle(), shell::workstation{}, {});
    // as hqdesk's sign-on does: the menu built while the password is checked (the third
    // child of a round builds it after the check, as the sign-on did before)
    if (!menu_after)
        dlg.set_preparation({[&p] { p.prepare_signed_on(); }, [&p] { p.discard_prepared(); }});
    dlg.start();
    dlg.show();
    wait_exposed(dlg);
    if (texts) {
        std::fputs(bench::widget_texts(dlg).constData(), stdout);
        return 0;
    }
    std::printf("%.3f\n", clock_ms());
    if (shown_only)
        return 0;
    dlg.user_box()->setText(QStringLiteral("DEMO"));
    dlg.password_box()->setText(password);
    QElapsedTimer t;
    t.start();
    dlg.cmdcont();
    if (!dlg.finished() || !dlg.result())
        return 3;
    QElapsedTimer menu;
    menu.start();
    p.after_sign_on();
    QApplication::processEvents();
    std::printf("%.3f\n%.3f\n", t.nsecsElapsed() / 1e6, menu.nsecsElapsed() / 1e6);
    return 0;
}

// The child as the empty program in this binary: one main window; then a plain menu bar of as
// many entries.
int child_empty()
{
    QMainWindow w;
    w.resize(1280, 800);
    w.show();
    wait_exposed(w);
    std::printf("%.3f\n", clock_ms());
    QElapsedTimer t;
    t.start();
    QMenu* list = nullptr;
    for (const shell::menu_row& r : shell::menu_table::rows()) {
        if (r.is_pad())
            list = w.menuBar()->addMenu(QString::fromLatin1(r.key));
        else if (list)
            list->addAction(QString::fromLatin1(r.key));
    }
    w.menuBar()->show();
    QApplication::processEvents();
    const double built = t.nsecsElapsed() / 1e6;
    std::printf("%.3f\n%.3f\n", built, built);
    return 0;
}

// The digest of a file's schema text, for bench_start_fair.
QByteArray schema_digest(const QString& file)
{
    const bench::raw_db db(file);
    return bench::schema_digest(db.handle(), "main");
}

struct run {
    double start_ms = 0;
    double inner_ms = 0;
    double menu_ms = 0;
};

run spawn(const QString& self, const QStringList& args, const QString& dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    const double t0 = clock_ms();
    p.start(self, args);
    p.waitForFinished(60000);
    run r;
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "child %s failed: %d %s\n", qPrintable(args.join(u' ')), p.exitCode(),
                     p.readAllStandardError().constData());
        std::exit(1);
    }
    const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
    r.start_ms = lines.value(0).toDouble() - t0;  // the spawn until the window is shown
    r.inner_ms = lines.value(1).toDouble();
    r.menu_ms = lines.value(2).toDouble();
    return r;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc >= 2 && QByteArray(argv[1]) == "--child") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        const QByteArray mode = argc >= 5 ? QByteArray(argv[4]) : QByteArray();
        return argc >= 4 && QByteArray(argv[2]) == "hqdesk"
                   ? child_hqdesk(QString::fromLocal8Bit(argv[3]), mode == "after", mode == "shown", mode == "texts")
                   : child_empty();
    }
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    {
        shell::setup_options o;
        o.root = dir.path();
        o.supervisor_password = password;
        o.demo = true;
        shell::installation_setup::open(o);
    }
    const QString self = QCoreApplication::applicationFilePath();
    const QString empty = QCoreApplication::applicationDirPath() + QStringLiteral("/floors/bench_start_empty");
    const QString entries = dir.filePath(QStringLiteral("menu_entries.txt"));
    {
        QFile f(entries);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        for (const shell::menu_row& r : shell::menu_table::rows())
            f.write((r.is_pad() ? QByteArray("P ") : QByteArray("E ")) + QByteArray(r.key) + '\n');
    }
    // the fair floor's digests of the three files' schema texts
    const QString digests = dir.filePath(QStringLiteral("schema_digests.txt"));
    {
        QFile f(digests);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        for (const char* file : {"DATA_FIX/hqfix.db", "DATA_VAR/hqvar.db", "DATA_SHARED/hqshared.db"}) {
            const QString path = dir.filePath(QString::fromLatin1(file));
            f.write(path.toUtf8() + ' ' + schema_digest(path) + '\n');
        }
    }
    const QString fair = QCoreApplication::applicationDirPath() + QStringLiteral("/floors/bench_start_fair");
    const int rounds = 15;
    std::vector<double> start_h, start_e, start_r, start_s, start_sr, start_f, start_fr;
    std::vector<double> menu_h, menu_e, menu_r, built_h, built_r, after_h, after_r, gain_r;
    {
        // the fair floor shows what the sign-on form shows
        const auto texts = [&](const QString& program, const QStringList& args) {
            QProcess p;
            p.setWorkingDirectory(dir.path());
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            p.setProcessEnvironment(env);
            p.start(program, args);
            p.waitForFinished(60000);
            if (p.exitCode() != 0) {
                std::fprintf(stderr, "%s failed: %d\n", qPrintable(program), p.exitCode());
                std::exit(1);
            }
            bench::answer a;
            for (const QByteArray& l : p.readAllStandardOutput().trimmed().split('\n'))
                a.line(l);
            std::printf("the sign-on window's texts: %zu\n", a.lines().size());
            return a;
        };
        bench::expect_same("start to sign-on window", texts(self, {QStringLiteral("--child"), QStringLiteral("hqdesk"), dir.path(), QStringLiteral("texts")}),
                           texts(fair, {dir.path(), digests, QStringLiteral("texts")}));
    }
    spawn(self, {QStringLiteral("--child"), QStringLiteral("hqdesk"), dir.path()}, dir.path());  // warm the caches
    spawn(self, {QStringLiteral("--child"), QStringLiteral("empty")}, dir.path());
    spawn(empty, {entries}, dir.path());
    spawn(fair, {dir.path(), digests}, dir.path());
    for (int i = 0; i < rounds; ++i) {
        run h, e, s, f;
        if (i % 2 == 0) {
            h = spawn(self, {QStringLiteral("--child"), QStringLiteral("hqdesk"), dir.path()}, dir.path());
            f = spawn(fair, {dir.path(), digests}, dir.path());
            e = spawn(empty, {entries}, dir.path());
            s = spawn(self, {QStringLiteral("--child"), QStringLiteral("empty")}, dir.path());
        } else {
            s = spawn(self, {QStringLiteral("--child"), QStringLiteral("empty")}, dir.path());
            e = spawn(empty, {entries}, dir.path());
            f = spawn(fair, {dir.path(), digests}, dir.path());
            h = spawn(self, {QStringLiteral("--child"), QStringLiteral("hqdesk"), dir.path()}, dir.path());
        }
        start_f.push_back(f.start_ms);
        start_fr.push_back(h.start_ms / f.start_ms);
        start_s.push_back(s.start_ms);
        start_sr.push_back(h.start_ms / s.start_ms);
        const run a = spawn(self, {QStringLiteral("--child"), QStringLiteral("hqdesk"), dir.path(), QStringLiteral("after")}, dir.path());
        after_h.push_back(a.inner_ms);
        after_r.push_back(a.inner_ms / e.inner_ms);
        gain_r.push_back(h.inner_ms / a.inner_ms);
        start_h.push_back(h.start_ms);
        start_e.push_back(e.start_ms);
        start_r.push_back(h.start_ms / e.start_ms);
        menu_h.push_back(h.inner_ms);
        menu_e.push_back(e.inner_ms);
        menu_r.push_back(h.inner_ms / e.inner_ms);
        built_h.push_back(h.menu_ms);
        built_r.push_back(h.menu_ms / e.menu_ms);
    }
    std::printf("start to sign-on window: hqdesk %.1f ms, empty %.1f ms, ratio %.2f\n", median(start_h), median(start_e),
                median(start_r));
    std::printf("start to sign-on window, against the same work by the shortest plan: hqdesk %.1f ms, floor %.1f ms, "
                "ratio %.2f\n",
                median(start_h), median(start_f), median(start_fr));
    std::printf("start to sign-on window, against the empty program in this binary: hqdesk %.1f ms, empty %.1f ms, "
                "ratio %.2f\n",
                median(start_h), median(start_s), median(start_sr));
    std::printf("sign-on OK to main menu: hqdesk %.1f ms, empty %.1f ms, ratio %.2f\n", median(menu_h), median(menu_e),
                median(menu_r));
    std::printf("menu and toolbar after the OK returned: hqdesk %.1f ms, empty %.1f ms, ratio %.2f\n", median(built_h),
                median(menu_e), median(built_r));
    std::printf("sign-on OK to main menu, the menu built after the check: hqdesk %.1f ms, empty %.1f ms, ratio %.2f; "
                "built during the check against after it: ratio %.2f\n",
                median(after_h), median(menu_e), median(after_r), median(gain_r));
    return 0;
}

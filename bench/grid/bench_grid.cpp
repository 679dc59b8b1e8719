// The list grid over a table of 1,000,000 rooms in tag order, against a plain QTableView
// over a table model of its own that reads the rows the view asks for by key ranges of the
// same order, through prepared statements on the same file (grid_floor.cpp), in the same
// process, under the offscreen platform: open to the first painted page; page down 100
// times; jump to the last record; back to the top; a seek by key that brings the found row
// into view. What each side shows after the steps but the page downs (its top and current
// rows) is compared in the first round.
// The rounds run both sides in turn; each line gives the medians and the median of the
// per-round ratios. Last, the resident memory the grid's side added.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/nelvgrid.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "bench_timing.h"
#include "bench_raw.h"
#include "grid_floor.h"

namespace {

using bench::ms;
using bench::median;

constexpr int total_rows = 1'000'000;
constexpr int rounds = 5;
constexpr int page_downs = 100;

long resident_kb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

QString room_of(int n)
{
    return QStringLiteral("%1").arg(n, 9, 10, QChar(u'0'));
}

void paint_widget(QWidget& w)
{
    w.grab();
}

// The form and its data session exist before the clock starts, as the connection of the
// other side does; the grid is made, started and painted inside it.
class grid_form : public nelvform {
public:
    grid_form() : nelvform(QStringLiteral("b_room"))
    {
        open_table(QStringLiteral("b_room"), {}, QStringLiteral("lkey"));
        lorgfirm = false;
        set_designed_size(500, 420);
    }
    void open_grid()
    {
        grid = new nelvgrid(QStringLiteral("NelvGrid1"), QStringLiteral("b_room"), this);
        grid->add(QStringLiteral("Column1"), QStringLiteral("b_room.room"), 100);
        grid->add(QStringLiteral("Column2"), QStringLiteral("b_room.descript"), 240);
        grid->add(QStringLiteral("Column3"), QStringLiteral("b_room.beds"), 60);
        grid->resize(480, 400);
        grid->start();
        grid->show();
    }
    nelvgrid* grid = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    auto sch = std::make_shared<db::schema>(db::schema::load_folder(QStringLiteral(HQ_SCHEMA_DIR)));
    sch->add(db::table_def::parse(QStringLiteral("table b_room\nfield org C 3\nfield firm C 3\nfield room C 9\n"
                                                 "field descript C 30\nfield beds N 3 0\n"
                                                 "tag lkey unique = org+firm+room\n"),
                                  QStringLiteral("hqvar")));
    auto inst = std::make_shared<db::installation>(root, sch);
    inst->create_or_update();
    nelvform::set_installation(inst);
    framework::g().run.g_autostart = true;
    {
        db::session s(inst);
        db::cursor& c = s.open(QStringLiteral("b_room"));
        if (c.reccount() == 0) {
            const double build = ms([&] {
                for (int n = 0; n < total_rows;) {
                    for (int k = 0; k < 20'000 && n < total_rows; ++k, ++n) {
                        c.append();
                        c.replace(0, QStringLiteral("001"));
                        c.replace(1, QStringLiteral("001"));
                        c.replace(2, room_of(n));
                        c.replace(3, QStringLiteral("Room %1").arg(n));
                        c.replace(4, xbase::value(n % 8));
                    }
                    c.save();
                }
            });
            std::printf("(building %d rows through the layer: %.0f ms)\n", total_rows, build);
        }
    }
    const QString seek_room = room_of(total_rows / 2 + 12'345);


    std::map<QString, std::vector<double>> grid_ms, qt_ms, ratio;
    // Qt's own start of the first window (fonts, backing store) is no part of the grid.
    QWidget warm;
    warm.show();
    paint_widget(warm);
    const long rss_before = resident_kb();
    long rss_grid = 0;
    auto record = [&](const QString& name, double g, double q) {
        grid_ms[name].push_back(g);
        qt_ms[name].push_back(q);
        ratio[name].push_back(q > 0 ? g / q : 0);
    };

    int grid_row_height = 0;
    std::vector<int> grid_widths;
    // what each side shows after each step (the top row and the current one; after the seek
    // the current one, which each view scrolls into sight where it places it; not after the
    // page downs, each view's page being its own)
    std::vector<QByteArray> grid_shown;
    std::unique_ptr<bench::grid_floor> floor_of;
    const auto current_of = [](const QByteArray& s) { return s.mid(s.indexOf("; current")); };
    for (int round = 0; round < rounds; ++round) {
        // --- the list grid ------------------------------------------------------------
        std::map<QString, double> g;
        {
            auto f = std::make_unique<grid_form>();
            f->start();
            f->show();
            g["open"] = ms([&] {
                f->open_grid();
                bench::paint(*f->grid);
            });
            grid_shown.clear();
            grid_shown.push_back(bench::shown(*f->grid));
            nelvgrid& grid = *f->grid;
            grid.setFocus();
            grid_row_height = grid.verticalHeader()->defaultSectionSize();
            grid_widths = {grid.columnWidth(0), grid.columnWidth(1), grid.columnWidth(2)};
            g["page down x100"] = ms([&] {
                for (int i = 0; i < page_downs; ++i) {
                    QTest::keyClick(&grid, Qt::Key_PageDown);
                    bench::paint(grid);
                }
            });
            db::cursor& c = *f->cursor(QStringLiteral("b_room"));
            g["jump to last"] = ms([&] {
                c.go_bottom();
                grid.refresh_grid();
                bench::paint(grid);
            });
            grid_shown.push_back(bench::shown(grid));
            g["jump to top"] = ms([&] {
                c.go_top();
                grid.refresh_grid();
                bench::paint(grid);
            });
            grid_shown.push_back(bench::shown(grid));
            g["seek by key"] = ms([&] {
                c.seek(QStringLiteral("001001") + seek_room);
                grid.refresh_grid();
                bench::paint(grid);
            });
            grid_shown.push_back(current_of(bench::shown(grid)));
            if (grid.model_().record_at(grid.currentIndex().row()) != c.recno())
                std::printf("grid: the found row is not the current row\n");
            if (round == 0)
                rss_grid = resident_kb();
            f->close();
        }
        // --- QTableView over the floor's own model (grid_floor.cpp) ----------------------
        std::map<QString, double> q;
        if (!qEnvironmentVariableIsSet("HQ_GRID_ONLY")) {
            // one connection for every round, as the grid's installation stays open
            if (!floor_of)
                floor_of = std::make_unique<bench::grid_floor>(inst->database_file(QStringLiteral("hqvar")),
                                                               grid_row_height, grid_widths);
            bench::grid_floor& floor = *floor_of;
            if (!floor.ok())
                qFatal("cannot open the file for the floor");
            floor.fresh();
            std::vector<QByteArray> floor_shown;
            q["open"] = ms([&] { floor.open(); });
            floor_shown.push_back(bench::shown(floor.view()));
            q["page down x100"] = ms([&] { floor.page_down(page_downs); });
            q["jump to last"] = ms([&] { floor.jump_to_last(); });
            floor_shown.push_back(bench::shown(floor.view()));
            q["jump to top"] = ms([&] { floor.jump_to_top(); });
            floor_shown.push_back(bench::shown(floor.view()));
            q["seek by key"] = ms([&] { floor.seek("001", "001", seek_room.toUtf8()); });
            floor_shown.push_back(current_of(bench::shown(floor.view())));
            if (round == 0) {
                bench::answer a, b;
                for (const QByteArray& l : grid_shown)
                    a.line(l);
                for (const QByteArray& l : floor_shown)
                    b.line(l);
                bench::expect_same("grid, the rows shown after the steps", a, b);
            }
        }
        for (const auto& [name, v] : g)
            record(name, v, q[name]);
    }

    for (const char* name : {"open", "page down x100", "jump to last", "jump to top", "seek by key"}) {
        const QString n = QString::fromLatin1(name);
        std::printf("%s: grid %.1f ms, raw %.1f ms, ratio %.2f\n", name, median(grid_ms[n]), median(qt_ms[n]),
                    median(ratio[n]));
    }
    std::printf("memory: grid process grew by %.1f MB\n", double(rss_grid - rss_before) / 1024.0);
    return 0;
}

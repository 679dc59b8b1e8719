// Shows a reservation's stay page carrying the framework's ready-made controls for a look at
// them: the stay inputs with their weekdays, a path grid with the check-in state cells (web
// check-in among them), quantities and coloured bars, the cash desk, the second button row,
// a stoppable progress bar and a balloon tooltip over the grid. Quits by itself after a
// moment. Not a test.
#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "forms_fixture.h"
#include "framework/forms/cell_column.h"
#include "framework/forms/checkio_cells.h"
#include "framework/forms/d_pos.h"
#include "framework/forms/d_weekday1.h"
#include "framework/forms/d_weekday2.h"
#include "framework/forms/gridbar.h"
#include "framework/forms/i_arrival.h"
#include "framework/forms/i_departure.h"
#include "framework/forms/i_nights.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/forms/nelvprogressbar.h"
#include "framework/forms/nelvprompt.h"
#include "framework/forms/rbuttons.h"
#include "framework/forms/wispnote.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"

// Fills a fresh installation with labels, codes and five path rows, then builds a form whose stay
// inputs and grid both read the one t_path cursor. Settings, schema and rows have to be in place
// before the form is started, as the controls draw on them. Once the event loop runs, a first
// timer moves the progress bar and brings up the balloon, and a second one ends the program. The
// timer's code and the balloon's pointer function refer to locals of main, which stay alive
// because app.exec() returns only at the end.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The reset replaces the whole global state, so it has to come before the settings below or it
    // would wipe them.
    framework::g() = {};
    framework::g().inst.g_tiptimer = 300;
    // The two numbers return as the code "003 007" in the `pos` row further down; change them
    // together.
    framework::g().run.g_pos = QStringLiteral("003");
    framework::g().user.g_userpos = QStringLiteral("007");
    // t_path is added before the installation is made, because the installation's constructor
    // creates the tables straight away.
    auto schema = fixture::forms_schema();
    // STR(position,3,0) pads the number to three characters, so that position 2 ("  2") sorts
    // before position 10 (" 10") in the text key.
    schema->add(db::table_def::parse(QStringLiteral("table t_path\n"
                                                    "field org C 3\nfield firm C 3\nfield ident C 17\nfield position N 3 0\n"
                                                    "field guest C 30\nfield arrival T\nfield departure T\nfield nights N 3 0\n"
                                                    "field checkio C 1\nfield persons N 3 0\nfield share N 2 0\n"
                                                    "tag lkey = org+firm+ident+STR(position,3,0)\n"),
                                     QStringLiteral("hqvar")));
    fixture::installation h({}, schema);
    // forms_installation does this by itself, but it brings its own schema. With the plain
    // installation used here, the call is needed before the first form is made.
    nelvform::set_installation(h.inst);
    for (const char* file : {"forms.tsv", "controls.tsv"})
        h.inst->seed(QStringLiteral("c_label"), QStringLiteral(HQ_SEED_DIR "/hqfix/c_label/") + QLatin1String(file), true);
    h.label("FC", "", "s_reser", "", "Reservation R-2026-0147");
    struct text_row { const char* field; const char* text; int width; };
    // The first four rows are prompts and have width 0; the last five are grid columns. The text
    // is stored as the label and as the header alike.
    for (const text_row& t : {text_row{"arrival", "Arrival:", 0}, text_row{"departure", "Departure:", 0},
                              text_row{"nights", "Nights:", 0}, text_row{"pos", "Cash desk:", 0},
                              text_row{"position", "Seg.", 40}, text_row{"checkio", "In", 34}, text_row{"guest", "Guest", 220},
                              text_row{"persons", "Persons", 70}, text_row{"share", "Paid", 90}})
        h.label("LA", "", "", QString::fromLatin1(t.field), QString::fromLatin1(t.text),
                {{"header", QString::fromLatin1(t.text)}, {"width", xbase::value(xbase::decimal(t.width))}});
    // The index is the weekday's code, from 1 for Monday to 7 for Sunday. Code 0 exists too, with
    // an empty text, so the array must keep its eight entries for the loop below.
    const char* days[] = {"", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    for (int i = 0; i <= 7; ++i) {
        h.code(QStringLiteral("weekday"), QString::number(i));
        h.descript(QStringLiteral("weekday"), QString::number(i), QString::fromLatin1(days[i]));
    }
    // In the control text the name begins at the ninth character, after "R02" and five blanks.
    h.code(QStringLiteral("pos"), QStringLiteral("003 007"), QStringLiteral("R02     Reception, front desk 2"));

    nelvform f(QStringLiteral("s_reser"));
    f.lorgfirm = false;
    db::cursor& path = f.open_table(QStringLiteral("t_path"), {}, QStringLiteral("lkey"));
    // Takes a day of March 2026 and a full hour: at(10, 14) is 10 March 2026, 14:00.
    const auto at = [](int d, int hh) { return xbase::value(xbase::datetime::from_parts(xbase::date::from_ymd(2026, 3, d), hh, 0)); };
    // `from` and `to` are days of the month, `state` is the one character stored in checkio, and
    // `share` must lie between 0 and 20 to have a bar in the grid.
    struct seg { const char* guest; int from, to; const char* state; int persons, share; };
    int position = 0;
    for (const seg& s : {seg{"Ana Ferreira", 10, 13, "1", 2, 20}, seg{"Jonas Berg", 10, 12, "0", 1, 10},
                         seg{"Mei Tanaka", 11, 14, " ", 3, 0}, seg{"Luca Romano", 8, 10, "8", 2, 20},
                         seg{"Sara Lindqvist", 12, 15, "2", 4, 5}}) {
        // The rows go in through the form's own cursor, the one that the grid and the stay inputs
        // name by its alias t_path.
        path.append();
        path.replace(QStringLiteral("org"), xbase::value(QStringLiteral("001")));
        path.replace(QStringLiteral("firm"), xbase::value(QStringLiteral("001")));
        path.replace(QStringLiteral("ident"), xbase::value(QStringLiteral("R1")));
        // Counted up before use, so the rows get positions 1 to 5 and keep this order under lkey.
        path.replace(QStringLiteral("position"), xbase::value(xbase::decimal(++position)));
        path.replace(QStringLiteral("guest"), xbase::value(QString::fromUtf8(s.guest)));
        path.replace(QStringLiteral("arrival"), at(s.from, 14));
        path.replace(QStringLiteral("departure"), at(s.to, 10));
        // Derived from the days and not stated twice: Ana Ferreira, from the 10th to the 13th,
        // gets 3 nights.
        path.replace(QStringLiteral("nights"), xbase::value(xbase::decimal(s.to - s.from)));
        path.replace(QStringLiteral("checkio"), xbase::value(QString::fromLatin1(s.state)));
        path.replace(QStringLiteral("persons"), xbase::value(xbase::decimal(s.persons)));
        path.replace(QStringLiteral("share"), xbase::value(xbase::decimal(s.share)));
    }
    path.save();
    // After the appends the cursor stands on the last row. Going to the top makes the stay inputs
    // show position 1, Ana Ferreira.
    path.go_top();

    auto* page = new QVBoxLayout(&f);
    auto* stay = new QWidget(&f);
    auto* stay_row = new QHBoxLayout(stay);
    stay_row->setContentsMargins(0, 0, 0, 0);
    // The prompt is given the bare field name, the same name under which its label row was written
    // above.
    stay_row->addWidget(new nelvprompt(QStringLiteral("arrival"), stay));
    stay_row->addWidget(new i_arrival(stay, QStringLiteral("t_path.arrival")));
    stay_row->addWidget(new d_weekday1(stay));
    stay_row->addWidget(new nelvprompt(QStringLiteral("nights"), stay));
    stay_row->addWidget(new i_nights(stay, QStringLiteral("t_path.nights")));
    stay_row->addWidget(new nelvprompt(QStringLiteral("departure"), stay));
    stay_row->addWidget(new i_departure(stay, QStringLiteral("t_path.departure")));
    stay_row->addWidget(new d_weekday2(stay));
    page->addWidget(stay);

    auto* grid = new nelvgridbase(QStringLiteral("grdpath"), QStringLiteral("t_path"), &f);
    grid->add(QStringLiteral("Column1"), QStringLiteral("t_path.position"), 40);
    // The reference is kept because the timer below asks this column for its place in the grid
    // when it looks for a cell to point at.
    auto& states = grid->add_column<forms::cell_column>(QStringLiteral("Column2"), QStringLiteral("t_path.checkio"), 34);
    forms::add_checkio_cells(states, forms::checkio_grid::path);
    states.tooltiptext = QStringLiteral("Check-in state: click to change it");
    grid->add(QStringLiteral("Column3"), QStringLiteral("t_path.guest"), 200);
    grid->add(QStringLiteral("Column4"), QStringLiteral("t_path.persons"), 70).alignright = 1;
    auto& paid = grid->add_column<forms::cell_column>(QStringLiteral("Column5"), QStringLiteral("t_path.share"), 60);
    // Makes one bar for each share from 0 to 20, named g0 to g20. The hue is six times the share:
    // 0 is red, 10 gives 60 and is yellow, 20 gives 120 and is green.
    for (int i = 0; i <= 20; ++i)
        paid.add_cell<gridbar>(QStringLiteral("g%1").arg(i), nullptr, QColor::fromHsv(i * 6, 170, 230));
    // Turns the cell's value into the name of its bar, so a share of 5 picks g5. A value outside 0
    // to 20 would name a bar that was not added above.
    paid.dynamic_current_control = [](const xbase::value& v) { return QStringLiteral("g%1").arg(v.number().to_int()); };
    page->addWidget(grid, 1);

    auto* bottom = new QFormLayout;
    bottom->addRow(new nelvprompt(QStringLiteral("pos"), &f), new d_pos(&f));
    auto* progress = new nelvprogressbar(QStringLiteral("nelvprogressbar1"), &f, 300, 24);
    progress->setMinimumHeight(24);
    progress->set_stoppable(true);
    bottom->addRow(new QLabel(QStringLiteral("Recalculating prices:"), &f), progress);
    page->addLayout(bottom);
    auto* bar = new nelvbtns(f);
    // This bar is made for the form but stays hidden and out of the layout; the row that takes a
    // place on the page is rbuttons.
    bar->hide();
    page->addWidget(new rbuttons(&f));
    auto* note = new wispnote(f);
    // Held in the form's coordinates and turned into a screen position at each call, so it stays
    // right when the window is moved.
    QPoint pointer;
    note->pointer = [&] { return f.mapToGlobal(pointer); };
    // Together with the pointer function this stands in for the real mouse, so the balloon does
    // not depend on where the mouse is or whether a button is down.
    note->buttons = [] { return Qt::NoButton; };
    f.set_designed_size(640, 420);
    f.start();
    f.refresh_form();
    f.show();
    // The wait lets the window be shown and laid out first; before that the grid's cells have no
    // final rectangles to point at.
    QTimer::singleShot(300, [&] {
        progress->update(62);
        // Model rows count from 0, so this is the check-in cell of the second row, Jonas Berg.
        const QRect r = grid->visualRect(grid->model()->index(1, states.column()));
        // visualRect() answers in the coordinates of the grid's viewport, which must be mapped to
        // the form's before the pointer function uses them. The pointer has to be set before the
        // ticks.
        pointer = grid->viewport()->mapTo(&f, r.center());
        note->tick();
        note->tick();
    });
    QTimer::singleShot(4000, &app, &QApplication::quit);
    return app.exec();
}

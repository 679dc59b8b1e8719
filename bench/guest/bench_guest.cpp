// The guest form over one guest file used by three houses, names rich in Soundex
// collisions (50,000 guests, then 500,000 for the sound search's goal; `bench_guest 1000000`
// runs every case at a million alone), against the raw kit's
// reads and writes of the same rows over the same files (guest_floor.cpp):
//   open lkey     the form opened on its list, painted; the floor builds the same window
//                 with plain Qt (the page tabs, the list's columns with the row buttons, the
//                 record bar's buttons, with the form's texts) and fills it by raw SQL
//   list match1   the list switched to match-code order, painted
//   type-ahead    one keystroke of type-ahead in the match-code column ("MEI", from the
//                 list's top), painted, with the found row's place in the whole list for the
//                 scroll bar (the list counted for the first time)
//   type-ahead warm  the same keystroke after a far one ("M"): the list's count kept from it
//   type-ahead cold  the same, another desk's commit to the guest file between the two
//                 keystrokes (on both sides): the count is taken again
//   next sound    the next guest with page 2 shown, its duplicates by sound searched
//   next match    the same, duplicates by match code
//   next sound fair / next match fair  the same steps against the fair floor: the guest's
//                 fields also shown in plain boxes of the form's (their texts set where they
//                 differ) and the duplicates filled into a plain list, as the page shows them
//   save new      a new guest typed and saved (number drawn, row written)
// For a profiler: HQ_BENCH_NEXTS=n repeats the step to the next guest with its search n
// times (sound and match code in turn, or by one of them: HQ_BENCH_NEXTS_BY=sound|match) and
// prints its processor time and statements, then the floor's processor time of as many steps;
// HQ_BENCH_KEYS=n the first keystroke of the type-ahead, each on a form opened anew.
// One untimed round of each side first: the rows each shows, the guests found and the row
// each stores compared, the program ends when they differ. Then both sides in turn in
// every round, the one first that went second before; each line gives the medians and the
// median of the per-round ratios.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "data/schema_loader.h"
#include "framework/forms/form_control.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvgrid.h"
#include "framework/globals.h"
#include "guests/s_guest.h"
#include "guests/address_page.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "bench_other_desk.h"
#include "bench_statements.h"
#include "bench_timing.h"
#include "guest_floor.h"

namespace {

using bench::median;
using bench::ms;


void paint(QAbstractItemView& v) { v.viewport()->grab(); }

// Last names that sound alike in groups (Meyer, Meier, Mayer ...), so that the sound search
// meets long runs of one code.
const char* const last_names[] = {"Meyer", "Meier", "Mayer", "Maier", "Myers", "Smith", "Smyth", "Schmidt", "Schmitt",
                                  "Miller", "Muller", "Moller", "Johnson", "Jonson", "Jansen", "Janssen", "Brown",
                                  "Braun", "Bruhn", "Fischer", "Fisher", "Visser", "Taylor", "Tailor", "Peters",
                                  "Pieters", "Petersen", "Clark", "Clarke", "Klerk", "Robert", "Rupert", "Roberts"};
const char* const first_names[] = {"Jan", "Jon", "John", "Joanna", "Anna", "Anne", "Ann", "Peter", "Piet", "Pieter",
                                   "Maria", "Marie", "Mary", "Paul", "Paula", "Karl", "Carl", "Carla", "Eva", "Eve"};

QString no(long long n) { return QString::number(n).rightJustified(10, u' '); }


bench::guests::form_look look_of(guests::s_guest& f)
{
    bench::guests::form_look look;
    if (auto* tabs = f.findChild<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            look.tabs << tabs->tabText(i);
    for (QPushButton* b : f.bar->findChildren<QPushButton*>())
        look.buttons.push_back({b->text(), b->toolTip(), !b->isHidden(), b->isEnabled(), b->width()});
    if (auto* choice = f.bar->findChild<QComboBox*>())
        look.choice_width = choice->isHidden() ? 0 : choice->width();
    if (auto* select = f.grid->findChild<QAbstractButton*>(QStringLiteral("cmdsel")))
        look.select_text = select->text();
    look.row_header = f.grid->verticalHeader()->isVisible();
    QAbstractItemModel* m = f.grid->model();
    for (int c = 0; c < m->columnCount(); ++c)
        look.columns.emplace_back(m->headerData(c, Qt::Horizontal).toString(), f.grid->columnWidth(c));
    look.row_height = f.grid->verticalHeader()->defaultSectionSize();
    return look;
}

// The form's boxes that show a field of the guest (line edits and combo boxes that take typed
// text), for the fair floor's page, and what each shows.
std::vector<bench::guests::shown_box> shown_boxes(guests::s_guest& f)
{
    std::vector<bench::guests::shown_box> out;
    db::cursor* guest = f.cursor(QStringLiteral("s_guest"));
    forms::walk_controls(&f, [&](forms::form_control& c) {
        QWidget* w = c.widget();
        auto* combo = qobject_cast<QComboBox*>(w);
        if (c.source_cursor() == guest && (qobject_cast<QLineEdit*>(w) || (combo && combo->isEditable())))
            out.push_back({c.source_field().toUtf8(), combo != nullptr, QRect(w->mapTo(&f, QPoint(0, 0)), w->size())});
        return true;
    });
    return out;
}

bench::answer page_texts(guests::s_guest& f)
{
    bench::answer a;
    db::cursor* guest = f.cursor(QStringLiteral("s_guest"));
    forms::walk_controls(&f, [&](forms::form_control& c) {
        QWidget* w = c.widget();
        auto* combo = qobject_cast<QComboBox*>(w);
        if (c.source_cursor() != guest)
            return true;
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            a.row(c.source_field(), edit->text());
        else if (combo && combo->isEditable())
            a.row(c.source_field(), combo->currentText());
        return true;
    });
    return a;
}

// The next guest the form stands on and its duplicates' numbers in the list's order.
bench::answer next_of(guests::s_guest& f)
{
    bench::answer a;
    a.row("next", f.cursor(QStringLiteral("s_guest"))->text(QStringLiteral("guest")).trimmed());
    db::cursor& w = f.session().at(QStringLiteral("w_guest"));
    for (w.go_top(); !w.eof(); w.skip(1))
        a.row(w.text(QStringLiteral("guest")).trimmed());
    return a;
}

// Every case over a guest file of `total` guests, made in `root` unless it is there.
// The profiler's steps are timed: the run ends there (HQ_BENCH_NEXTS, HQ_BENCH_KEYS).
struct steps_timed {};

void run(int total, const QString& root)
{
    auto inst = std::make_shared<db::installation>(root, data::schema_loader::load());
    data::schema_loader::prepare(*inst);
    nelvform::set_installation(inst);
    framework::g() = {};
    framework::g().user.g_user = QStringLiteral("BENCH     ");
    framework::g().user.g_seclevel = QStringLiteral("90");
    framework::g().run.g_autostart = true;  // no question waits
    const int last_count = int(std::size(last_names)), first_count = int(std::size(first_names));
    {
        db::session s(inst);
        s.execute(QStringLiteral("DELETE FROM s_firm"));
        db::cursor& firm = s.open(QStringLiteral("s_firm"));
        for (const char* f : {"001", "002", "003"}) {
            firm.append();
            firm.replace(QStringLiteral("org"), QStringLiteral("001"));
            firm.replace(QStringLiteral("firm"), QString::fromLatin1(f));
            firm.replace(QStringLiteral("orgc"), QStringLiteral("001"));
            firm.replace(QStringLiteral("firmc"), QStringLiteral("001"));
            firm.replace(QStringLiteral("descript"), QStringLiteral("House ") + QString::fromLatin1(f));
        }
        firm.save();
        db::cursor& c = s.open(QStringLiteral("s_guest"));
        if (c.reccount() == 0) {
            const double build = ms([&] {
                for (int n = 0; n < total;) {
                    for (int k = 0; k < 20'000 && n < total; ++k, ++n) {
                        const QString last = QString::fromLatin1(last_names[n % last_count]) + (n % 7 == 0 ? QStringLiteral("-") + QString::number(n % 97) : QString());
                        const QString first = QString::fromLatin1(first_names[(n / last_count) % first_count]);
                        c.append();
                        c.replace(QStringLiteral("org"), QStringLiteral("001"));
                        c.replace(QStringLiteral("firm"), QStringLiteral("001"));
                        c.replace(QStringLiteral("guest"), no(n + 1));
                        c.replace(QStringLiteral("lastname"), last);
                        c.replace(QStringLiteral("firstname"), first);
                        c.replace(QStringLiteral("name2"), first + u' ' + last);
                        c.replace(QStringLiteral("match1"), (last + QStringLiteral(", ") + first).toUpper());
                        c.replace(QStringLiteral("zip"), QString::number(10000 + n % 9000));
                        c.replace(QStringLiteral("city"), QStringLiteral("Town %1").arg(n % 500));
                        c.replace(QStringLiteral("street"), QStringLiteral("Street %1").arg(n % 3000));
                        c.replace(QStringLiteral("email"), QStringLiteral("guest%1@example.org").arg(n));
                    }
                    c.save();
                }
            });
            std::printf("(building %d guests through the layer: %.0f ms)\n", total, build);
            // Set with the build alone: a folder kept from an earlier run holds the guests its
            // rounds saved, and the counter has moved past them since.
            s.execute(QStringLiteral("UPDATE c_number SET nnumber = ? WHERE field = ?"),
                      {xbase::value(xbase::decimal(total + 10)), xbase::value(QStringLiteral("guest"))});
        }
    }
    {
        // The guests came in over earlier days, whose desks' sessions closed behind them: the
        // layer's upkeep at a session's end has given the planner its statistics by now.
        db::session earlier(inst);
        db::cursor& c = earlier.open(QStringLiteral("s_guest"));
        c.set_order(QStringLiteral("match1"));
        c.seek(QStringLiteral("001001MEI"));
        c.set_order(QStringLiteral("lkey"));
        c.seek(QStringLiteral("001001") + no(1000));
    }

    bench::guests::guest_floor floor(inst->database_file(QStringLiteral("hqshared")), inst->database_file(QStringLiteral("hqvar")),
                                     "001", "001");
    std::map<QString, std::vector<double>> layer_ms, raw_ms, ratio;
    std::vector<double> place_ms;  // the floor's place of the found row, within its type-ahead
    bench::guests::form_look look;
    {
        guests::s_guest f;
        f.resize(900, 600);
        f.start();
        f.show();
        paint(*f.grid);
        look = look_of(f);
        f.bar->cmdexit_click();
    }
    QWidget warm;
    warm.show();
    warm.grab();
    // the type-ahead's key: one the new guests the rounds save (Meyer, Jan) do not begin with
    const QString mey = QStringLiteral("MEI");
    const QString typed_before = QStringLiteral("M");
    // Another desk's commit to the guest file, before the cold keystroke of each side.
    bench::other_desk desk(inst->database_file(QStringLiteral("hqshared")));
    // HQ_BENCH_SHOTS: a folder for pictures of the form and of the floor's window, as opened
    const QString shots = qEnvironmentVariable("HQ_BENCH_SHOTS");
    // What each side showed or stored in the round before the timed ones, by case.
    using answers = std::map<QString, bench::answer>;
    constexpr int shown = 20;  // the rows of a list compared
    long long code_saved = 0;  // the record of the form's first new guest
    // --- the guest form -----------------------------------------------------------------
    const auto form_round = [&](int round, std::map<QString, double>& g, answers* out) {
        std::unique_ptr<guests::s_guest> f;
        g["open lkey"] = ms([&] {
            f = std::make_unique<guests::s_guest>();
            f->resize(900, 600);
            f->start();
            f->show();
            paint(*f->grid);
        });
        if (out)
            (*out)["open lkey"] = bench::guests::shown_rows(*f->grid, 1, shown);
        if (out && !shots.isEmpty())
            f->grab().save(shots + QStringLiteral("/form.png"));
        db::cursor& c = *f->cursor(QStringLiteral("s_guest"));
        g["list match1"] = ms([&] {
            c.set_order(QStringLiteral("match1"));
            c.seek(QStringLiteral("001001"));
            f->grid->refresh_grid();
            paint(*f->grid);
        });
        if (out)
            (*out)["list match1"] = bench::guests::shown_rows(*f->grid, 1, shown);
        // A keystroke of the type-ahead: the seek of the key typed so far, the list refreshed
        // and painted around the row found.
        const auto keystroke = [&](const QString& typed) {
            const double a = ms([&] { c.seek(QStringLiteral("001001") + typed); });
            const double b = ms([&] { f->grid->refresh_grid(); });
            const double p = ms([&] { paint(*f->grid); });
            if (getenv("HQ_BENCH_PARTS"))
                std::printf("  %s: seek %.1f refresh %.1f paint %.1f\n", qPrintable(typed), a, b, p);
        };
        // The first keystroke, from the list's top; then the same after a far keystroke (the
        // list counted then), and after it with another desk's commit to the guest file in
        // between.
        g["type-ahead"] = ms([&] { keystroke(mey); });
        if (const int keys = qEnvironmentVariableIntValue("HQ_BENCH_KEYS")) {
            // for a profiler: the first keystroke again and again, each on a form opened and
            // switched to the match-code order anew; the keystrokes' median printed
            std::vector<double> times;
            for (int i = 0; i < keys; ++i) {
                f = std::make_unique<guests::s_guest>();
                f->resize(900, 600);
                f->start();
                f->show();
                paint(*f->grid);
                db::cursor& k = *f->cursor(QStringLiteral("s_guest"));
                k.set_order(QStringLiteral("match1"));
                k.seek(QStringLiteral("001001"));
                f->grid->refresh_grid();
                paint(*f->grid);
                const bench::statement_counter counted(f->session());
                times.push_back(ms([&] {
                    k.seek(QStringLiteral("001001") + mey);
                    f->grid->refresh_grid();
                    paint(*f->grid);
                }));
            }
            std::printf("%d first keystrokes: %.2f ms (median)\n", keys, median(times));
            throw steps_timed{};
        }
        if (out)
            (*out)["type-ahead"].row("found", c.text(QStringLiteral("guest")).trimmed());
        keystroke(typed_before);
        g["type-ahead warm"] = ms([&] { keystroke(mey); });
        if (out)
            (*out)["type-ahead warm"].row("found", c.text(QStringLiteral("guest")).trimmed());
        keystroke(typed_before);
        desk.commit();
        g["type-ahead cold"] = ms([&] { keystroke(mey); });
        if (out)
            (*out)["type-ahead cold"].row("found", c.text(QStringLiteral("guest")).trimmed());
        c.set_order(QStringLiteral("lkey"));
        c.seek(QStringLiteral("001001") + no(1000 + round * 10));
        f->bar->navrefresh();
        f->show_page(2);
        f->page2()->set_exact(false);
        if (out)
            floor.show_page(shown_boxes(*f));  // the form's boxes, its pages made
        // The page searches the duplicates once the moves pause (a timer): timed here at
        // once, as a desk sees the list filled.
        double searched_ms = 0;  // the searches' share of the profiler's steps (wall time)
        const auto next_and_search = [&] {
            const double a = ms([&] { f->bar->cmdnext_click(); });
            const double b = ms([&] {
                if (f->page2()->search_pending())
                    f->page2()->search_duplicates();
            });
            searched_ms += b;
            if (getenv("HQ_BENCH_PARTS"))
                std::printf("  next %.2f search %.2f\n", a, b);
        };
        if (const int nexts = qEnvironmentVariableIntValue("HQ_BENCH_NEXTS")) {
            // for a profiler: the step to the next guest and its search alone, by sound and
            // by match code in turn; the processor time of a step printed
            // (and the statements a step starts: HQ_BENCH_STATEMENTS shows their texts)
            // HQ_BENCH_NEXTS_BY=sound or match keeps to one order; the floor's same steps
            // (from the guests after the form's) follow, their processor time printed too
            const QByteArray by = qgetenv("HQ_BENCH_NEXTS_BY");
            const auto exact_at = [&by](int i) { return by == "match" || (by != "sound" && i % 2 == 1); };
            std::clock_t start = std::clock();
            {
                const bench::statement_counter counted(f->session());
                for (int i = 0; i < nexts; ++i) {
                    f->page2()->exact = exact_at(i);
                    next_and_search();
                }
                std::printf("%d steps: %.3f ms of processor time a step (its search %.3f ms of wall time), %.1f statements a step\n",
                            nexts, 1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC / nexts, searched_ms / nexts,
                            double(counted.n) / nexts);
            }
            const long long from = c.text(QStringLiteral("guest")).trimmed().toLongLong() + 10;
            start = std::clock();
            for (int i = 0; i < nexts; ++i)
                floor.next(from + i, !exact_at(i));
            std::printf("the floor's %d steps: %.3f ms of processor time a step\n", nexts,
                        1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC / nexts);
            throw steps_timed{};  // main ends the run, and the temporary folder goes with it
        }
        // (the fair floor's cases are timed against the same steps)
        g["next sound"] = g["next sound fair"] = ms(next_and_search);
        if (out) {
            (*out)["next sound"] = next_of(*f);
            (*out)["next sound fair"] = next_of(*f);
            (*out)["next sound fair"].append(page_texts(*f));
        }
        f->page2()->exact = true;
        g["next match"] = g["next match fair"] = ms(next_and_search);
        if (out) {
            (*out)["next match"] = next_of(*f);
            (*out)["next match fair"] = next_of(*f);
            (*out)["next match fair"].append(page_texts(*f));
        }
        g["save new"] = ms([&] {
            const double a = ms([&] { f->bar->cmdadd_click(); });
            const double b = ms([&] { forms::input(*f->page2()->i_name2, xbase::value(QStringLiteral("Meyer"))); });
            const double c2 = ms([&] { forms::input(*f->page2()->i_firstname, xbase::value(QStringLiteral("Jan"))); });
            const double d = ms([&] { f->bar->cmdadd_click(); });
            if (getenv("HQ_BENCH_PARTS"))
                std::printf("  add %.1f last %.1f first %.1f save %.1f\n", a, b, c2, d);
        });
        if (f->bar->editmode()) {
            std::fprintf(stderr, "the new guest was not saved: %s\n", qPrintable(f->bar->last_findings()));
            std::exit(1);
        }
        if (out) {
            code_saved = c.recno();
            (*out)["save new"] = floor.saved_row(code_saved);
        }
        f->bar->cmdexit_click();
    };
    // --- the floor: the same reads and writes on the raw kit ----------------------------
    const auto floor_round = [&](int round, std::map<QString, double>& q, answers* out) {
        q["open lkey"] = ms([&] { floor.open(look); });
        if (out)
            (*out)["open lkey"] = bench::guests::shown_rows(floor.open_list(), 1, shown);
        if (out && !shots.isEmpty())
            floor.window()->grab().save(shots + QStringLiteral("/floor.png"));
        q["list match1"] = ms([&] { floor.list("_k_match1_1"); });
        if (out)
            (*out)["list match1"] = bench::guests::shown_rows(floor.plain_list(), 0, shown);
        // The scroll bar also shows where the found row stands in the whole list: its place,
        // which the cheapest plan estimates from 256 rows sampled by record number (an exact
        // count of the index range before it reads about half of the index, 10-15 ms).
        double place = -1;
        const auto keystroke = [&](const QString& typed) {
            floor.list("_k_match1_1", typed.toUtf8());
            const double p = ms([&] { place = floor.place("_k_match1_1", typed.toUtf8()); });
            if (typed == mey)
                place_ms.push_back(p);
        };
        q["type-ahead"] = ms([&] { keystroke(mey); });
        if (place < 0.2 || place > 0.8)
            std::printf("the floor's place of the found guest: %.2f\n", place);
        if (out)
            (*out)["type-ahead"].row("found", floor.plain_list().model()->index(0, 0).data().toString().trimmed());
        keystroke(typed_before);
        q["type-ahead warm"] = ms([&] { keystroke(mey); });
        if (out)
            (*out)["type-ahead warm"].row("found", floor.plain_list().model()->index(0, 0).data().toString().trimmed());
        keystroke(typed_before);
        desk.commit();
        q["type-ahead cold"] = ms([&] { keystroke(mey); });
        if (out)
            (*out)["type-ahead cold"].row("found", floor.plain_list().model()->index(0, 0).data().toString().trimmed());
        bench::answer sound, match, sound_shown, match_shown;
        q["next sound"] = ms([&] { sound = floor.next(1000 + round * 10, true); });
        q["next match"] = ms([&] { match = floor.next(1000 + round * 10 + 1, false); });
        // the fair floor: the same steps with the guest shown in plain boxes and the
        // duplicates in a plain list (from the guest before them, as the form steps)
        floor.next_shown(1000 + round * 10 - 1, true);
        q["next sound fair"] = ms([&] { sound_shown = floor.next_shown(1000 + round * 10, true); });
        if (out)
            sound_shown.append(floor.page_texts());
        q["next match fair"] = ms([&] { match_shown = floor.next_shown(1000 + round * 10 + 1, false); });
        if (out)
            match_shown.append(floor.page_texts());
        long long saved = 0;
        q["save new"] = ms([&] { saved = floor.save(); });
        if (out) {
            (*out)["next sound"] = sound;
            (*out)["next match"] = match;
            (*out)["next sound fair"] = sound_shown;
            (*out)["next match fair"] = match_shown;
            (*out)["save new"] = floor.saved_row(saved);
        }
    };
    const std::vector<const char*> cases = {"open lkey", "list match1", "type-ahead", "type-ahead warm", "type-ahead cold",
                                            "next sound", "next match",
                                            "next sound fair", "next match fair", "save new"};
    {
        // One round of each side, not timed: what they show and store compared first.
        std::map<QString, double> unused;
        answers code, raw;
        form_round(0, unused, &code);
        floor.learn_new_guest(code_saved);
        floor_round(0, unused, &raw);
        for (const char* name : cases)
            bench::expect_same(name, code[QString::fromLatin1(name)], raw[QString::fromLatin1(name)]);
        place_ms.clear();
    }
    // HQ_BENCH_ROUNDS: more rounds for a profile
    const int rounds = qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") : 7;
    for (int round = 0; round < rounds; ++round) {
        std::map<QString, double> g, q;
        // the side that went second in the round before goes first
        if (round % 2) {
            floor_round(round, q, nullptr);
            form_round(round, g, nullptr);
        } else {
            form_round(round, g, nullptr);
            floor_round(round, q, nullptr);
        }
        for (const auto& [name, v] : g) {
            layer_ms[name].push_back(v);
            raw_ms[name].push_back(q[name]);
            ratio[name].push_back(q[name] > 0 ? v / q[name] : 0);
        }
    }
    std::printf("guests: %d\n", total);
    for (const char* name : cases) {
        const QString n = QString::fromLatin1(name);
        std::printf("%s: form %.1f ms, raw %.1f ms, ratio %.2f\n", name, median(layer_ms[n]), median(raw_ms[n]), median(ratio[n]));
    }
    std::printf("(the raw type-ahead's place of the found row: %.2f ms)\n", median(place_ms));
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        if (argc > 1) {
            QTemporaryDir tmp;
            run(QString::fromLocal8Bit(argv[1]).toInt(), argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path());
            return 0;
        }
        // The sizes the goals name: the sound search's at half a million guests, where its runs
        // of one code are long; HQ_GUEST_LARGE sets that size lower for a quick run.
        const int large = qEnvironmentVariableIntValue("HQ_GUEST_LARGE") > 0 ? qEnvironmentVariableIntValue("HQ_GUEST_LARGE") : 500'000;
        for (const int total : {50'000, large}) {
            QTemporaryDir tmp;
            run(total, tmp.path());
        }
    } catch (const steps_timed&) {
    }
    return 0;
}

// bench_code_editors: the code-list editors against the sqlite3 C API doing the same work in
// its best plan. Interleaved rounds; the figure is the median of the per-round ratios.
//
// The house: 5,000 codes over the ten lists (eight room types, the rest shared alike), eight
// descriptions of each (40,000 rows of c_code_d), 1,000 articles with 100 dated prices each
// (100,000 rows of s_pricelist).
//
// Cases:
//   (a) open <form>   the editor made and started on its list and the list walked with each
//                     code's control text read (the editor is closed after the round,
//                     untimed). Floor: the list's rows (every column) in the list's order
//                     through one prepared, indexed read. Cold, another desk's commit to
//                     the configuration's file (the forms' kept lookups and seeks) before
//                     each opening, and warm. Goal (cold): open under 30 ms.
//   (a) list <form>   the same list walked on the editor once it is open, against the same
//                     floor: the list's part of the opening. Goal 1.5.
//                     Before the rounds, the rows the editor walks (list, code, control text)
//                     are compared with the floor's.
//   (b) save          on the open editor, a board type added through the bar with 10
//                     descriptions and 20 dated prices of its article, saved in one
//                     transaction. Floor: the rows of the first save learnt and inserted
//                     again by prepared statements under another code and article, one
//                     transaction over both files (board_save_floor.cpp); the tables, rows
//                     and values written compared first; wall, processor time and syncs of
//                     each side. Goal 2.
//   (c) accessors     every slot of 200,000 board-type texts read through the accessor type.
//                     Floor: the same positions cut by QString::mid. Goal 1.5.
//
// Output:  <case>: layer <ms> ms, raw <ms> ms, ratio <r>
// HQ_BENCH_ROUNDS=n runs n rounds in place of 7; HQ_BENCH_ONLY=<start of a case's name> runs
// the cases whose names begin with it (for a profiler).
#include <cstdio>
#include <functional>
#include <memory>

#include <QApplication>

#include <sqlite3.h>

#include "articles/c_code_b1.h"
#include "articles/c_code_b2.h"
#include "articles/c_code_b3.h"
#include "articles/c_code_b4.h"
#include "bench_other_desk.h"
#include "bench_raw.h"
#include "bench_row_diff.h"
#include "bench_syncs.h"
#include "board_save_floor.h"
#include "bench_timing.h"
#include "code_list_floor.h"
#include "engines/prices/board_slots.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/c_code_grid.h"
#include "framework/forms/child_rows_grid.h"
#include "framework/forms/form_control.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/globals.h"
#include "money/c_code_b5.h"
#include "money/c_code_b7.h"
#include "money/c_code_b8.h"
#include "money/c_code_b9.h"
#include "money/c_code_b91.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "reservation/rooms/c_code_b6.h"

using fixtures::house_fixture;

namespace {

const int k_rounds = qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") : 7;
QString t(const char* s) { return QString::fromLatin1(s); }
bool wanted(const QByteArray& name) { return name.startsWith(qgetenv("HQ_BENCH_ONLY")); }

struct editor {
    const char* form;
    const char* list;
    bool prefix;
    std::function<std::unique_ptr<desk_api::code_list_editor>()> make;
};

const editor k_editors[] = {
    {"c_code_b1", "type", true, [] { return std::make_unique<articles::c_code_b1>(); }},
    {"c_code_b2", "boardtype", false, [] { return std::make_unique<articles::c_code_b2>(); }},
    {"c_code_b3", "boardpos", true, [] { return std::make_unique<articles::c_code_b3>(); }},
    {"c_code_b4", "regcode_ar", false, [] { return std::make_unique<articles::c_code_b4>(); }},
    {"c_code_b5", "pos", false, [] { return std::make_unique<money::c_code_b5>(); }},
    {"c_code_b6", "rtype", false, [] { return std::make_unique<reservation::c_code_b6>(); }},
    {"c_code_b7", "cmdcash", false, [] { return std::make_unique<money::c_code_b7>(); }},
    {"c_code_b8", "posd", true, [] { return std::make_unique<money::c_code_b8>(); }},
    {"c_code_b9", "account", true, [] { return std::make_unique<money::c_code_b9>(); }},
    {"c_code_b91", "atransact", true, [] { return std::make_unique<money::c_code_b91>(); }},
};

const char* k_lists[] = {"type1", "boardtype", "boardpos", "regcode_ar", "pos", "cmdcash", "posd", "account", "atransact"};

void fill_house(house_fixture& h)
{
    h.house();
    h.hold_rows();
    const char* languages[] = {"E ", "D ", "F ", "I ", "S ", "N ", "P ", "H "};
    auto code = [&](const QString& list, const QString& c) {
        h.insert(t("c_code"), {{t("field"), list}, {t("code"), c}, {t("control"), QString(120, u'x')}});
        for (const char* l : languages)
            h.insert(t("c_code_d"), {{t("field"), list}, {t("code"), c}, {t("language"), t(l)}, {t("descript"), t("Description ") + c}});
    };
    for (int r = 1; r <= 8; ++r)
        code(t("rtype"), QString::number(r));
    const int each = (5000 - 8) / 9;
    for (const char* list : k_lists)
        for (int n = 0; n < each; ++n)
            code(t(list), QStringLiteral("C%1").arg(n, 4, 10, QLatin1Char('0')));
    for (int a = 0; a < 1000; ++a)
        for (int p = 0; p < 100; ++p)
            h.insert(t("s_pricelist"), {{t("article"), QStringLiteral("A%1").arg(a, 7, 10, QLatin1Char('0'))},
                                        {t("pricedate"), fixtures::ymd(2030, 1, 1).add_days(7 * p)},
                                        {t("pricea"), xbase::decimal(10 + p % 9)}, {t("pricec"), t("EUR ")}});
    h.release_rows();
}

}  // namespace

int main(int argc, char** argv)
{
    bench::sync_counter::install();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fixtures::desk_globals();
    framework::g().user.g_seclevel = t("90");
    framework::g().inst.g_language = t("E ");
    framework::g().inst.g_currency = t("EUR ");
    forms::messages::set_responder([](const forms::question&) { return 1; });
    house_fixture h;
    fill_house(h);
    nelvform::set_installation(h.installation());

    // (a) each editor opened on its list
    bench::code_lists::raw_list floor_list(h.installation()->database_file(t("hqfix")));
    // The editors' lists and the forms' labels and rules are kept while the configuration's
    // file stays as it was.
    bench::other_desk desk(h.installation()->database_file(t("hqfix")));
    const auto commit = [&] { desk.commit(); };
    for (const editor& e : k_editors) {
        long long seen = 0;
        const QByteArray list = e.prefix ? QByteArray(e.list) : xbase::padr(t(e.list), 10).toLatin1();
        auto walk_list = [&](desk_api::code_list_editor& f) {
            db::cursor& c = *f.cursor(f.edited_alias());
            for (bool on = c.go_top(); on && !c.eof(); on = c.skip())
                seen += c.text(t("control")).size();
        };
        // the editor is closed after its round, untimed: what is timed is its opening
        std::unique_ptr<desk_api::code_list_editor> opened;
        auto code = [&] {
            opened = e.make();
            opened->start();
            walk_list(*opened);
        };
        auto floor = [&] { seen += floor_list.read(list, e.prefix); };
        auto close = [&] { opened.reset(); };
        std::unique_ptr<desk_api::code_list_editor> started = e.make();
        started->start();
        bench::answer shown;
        db::cursor& c = *started->cursor(started->edited_alias());
        for (bool on = c.go_top(); on && !c.eof(); on = c.skip())
            shown.row(c.text(t("field")).trimmed(), c.text(t("code")).trimmed(), int(c.text(t("control")).size()));
        bench::expect_same(e.form, shown, floor_list.rows(list, e.prefix));
        // Twice: cold, another desk's commit to the configuration's file after each side (so
        // before each opening), and warm, on unchanged data; the goal holds for cold. (The walk
        // on the open editor reads its list's windows again either way: nothing of it is kept.)
        const QByteArray name = QByteArray("(a) open ") + e.form;
        if (wanted(name)) {
            commit();
            bench::compare((name + ", cold").constData(), code, floor, k_rounds, {}, [&] {
                close();
                commit();
            });
            bench::compare((name + ", warm").constData(), code, floor, k_rounds, {}, close);
            // Each opening makes a session of its own, on the connection the one before left
            // kept: the connection's statements run on from one opening to the next.
            long long last = 0;
            const auto statements_of_open = [&] {
                code();
                const long long n = opened->session().counts().statements, d = n - last;
                last = n;
                close();
                return d;
            };
            statements_of_open();
            commit();
            const long long cold = statements_of_open(), warm = statements_of_open();
            std::printf("  %s: statements a call cold %lld, warm %lld\n", name.constData(), cold, warm);
        }
        // the list's part of it: the started editor's list walked again
        const QByteArray list_name = QByteArray("(a) list ") + e.form;
        if (wanted(list_name))
            bench::compare(list_name.constData(), [&] { walk_list(*started); }, floor, k_rounds);
    }

    // (b) a board type with 10 descriptions and 20 dated prices, saved
    int made = 0;
    QString last;
    // the form is open: what is timed is the add, the rows typed in and the save
    articles::c_code_b2 f;
    f.start();
    auto code_save = [&] {
        nelvbtns& b = *f.bar;
        b.cmdadd_click();
        last = QStringLiteral("%1").arg(++made, 2, 36, QLatin1Char('0')).toUpper().right(2);
        forms::input(*forms::find_control(&f, t("i_code")), xbase::value(last));
        forms::input(*forms::find_control(&f, t("i_article")), xbase::value(t("BENCHART")));
        f.descriptions->enter();
        for (int i = 0; i < 10; ++i) {
            f.descriptions->add_row();
            db::cursor& d = *f.cursor(t("c_code_d1"));
            d.replace(t("language"), xbase::value(QStringLiteral("L%1").arg(i)));
            d.replace(t("descript"), xbase::value(t("Board")));
        }
        for (int i = 0; i < 20; ++i) {
            f.price_grid->add_row();
            db::cursor& p = *f.cursor(t("s_pricelist"));
            p.replace(t("pricedate"), xbase::value(fixtures::ymd(2031, 1, 1).add_days(i)));
            p.replace(t("pricea"), xbase::value(xbase::decimal(20 + i)));
        }
        b.cmdadd_click();
        if (b.editmode())
            qFatal("save: %s", qPrintable(b.last_findings()));
    };
    // the floor: the rows of the editor's first save learnt, stored again under codes and an
    // article of its own; before the rounds, each side's first save compared (the tables and
    // rows written, the rows read back)
    bench::code_lists::board_save floor(h.installation()->database_file(t("hqfix")), h.installation()->database_file(t("hqvar")));
    const auto padded = [](const QString& c, int width) { return xbase::padr(c, width).toLatin1(); };
    int floored = 0;
    const QByteArray floor_article = "FLOORART";
    auto floor_save = [&] { floor.save(padded(QStringLiteral("F%1").arg(floored++, 4, 10, QLatin1Char('0')), 15), floor_article); };
    // between the rounds the board article's prices go, so that each save adds its 20
    auto between = [&] { h.session().execute(t("DELETE FROM s_pricelist WHERE article IN ('BENCHART', 'FLOORART')")); };
    if (wanted("(b) save")) {
        bench::written_rows files({{"hqfix", h.installation()->database_file(t("hqfix"))}, {"hqvar", h.installation()->database_file(t("hqvar"))}});
        files.appended_only("s_pricelist");
        const QByteArray by_code = files.written_by(code_save);
        const QByteArray code_article = "BENCHART";
        floor.learn(padded(last, 15), code_article);
        const bench::answer code_rows = floor.rows(padded(last, 15), code_article);
        const QByteArray by_floor = files.written_by(floor_save);
        bench::expect_same("(b) save, the tables written", bench::answer().line(by_code), bench::answer().line(by_floor));
        const QByteArray floor_code = padded(QStringLiteral("F%1").arg(floored - 1, 4, 10, QLatin1Char('0')), 15);
        bench::expect_same("(b) save, the rows", code_rows, floor.rows(floor_code, floor_article));
        std::printf("(b) save writes %s\n", by_code.constData());
        between();
        bench::compare_measured("(b) save", code_save, floor_save, k_rounds, {}, between);
    }

    // (c) the accessors against cutting the positions by hand
    std::vector<QString> texts;
    texts.reserve(200000);
    for (int i = 0; i < 200000; ++i)
        texts.push_back(QString(120, QChar(u'A' + i % 26)));
    const auto slot_list = engines::prices::boardtype_control::all_slots();
    std::vector<std::pair<int, int>> places;
    for (const engines::common::control_slot& s : slot_list)
        places.emplace_back(s.from - 1, s.width);
    long long chars = 0;
    auto accessors = [&] {
        for (const QString& x : texts) {
            const engines::prices::boardtype_control c(x);
            for (const engines::common::control_slot& s : slot_list)
                chars += c.text(s).size();
        }
    };
    auto by_hand = [&] {
        for (const QString& x : texts)
            for (const auto& [from, width] : places)
                chars += x.mid(from, width).leftJustified(width, u' ').size();
    };
    if (wanted("(c) accessors"))
        bench::compare("(c) accessors", accessors, by_hand, k_rounds);
    std::printf("(checksum %lld)\n", chars);
    nelvform::set_installation(nullptr);
    return 0;
}

// The reservation form over a house of 300 rooms, 2,000 beds, 50,000 guests, 100,000
// reservations with a path each and 300,000 day rows, under the offscreen platform:
//   a new instance to its first painted list, against a QTableView over QSqlQueryModel
//   showing the same first page of the list from the same file (first_list_floor.cpp; the
//   list's rows and their stored texts compared first);
//   a hidden instance reused (record, navigation, path), against the two keyed reads of the
//   same head and path through the sqlite3 C API (reuse_floor.cpp; the head's and path's
//   stored texts compared with the form's first), warm and cold (another desk's commit to the
//   reservations' file before each reuse and each of the floor's reads);
//   the billing page's first paint on a bill of 400 lines (the page made, its bills and lines
//   read, the grid painted), against a QTableView over QSqlQueryModel painting the same
//   400 lines from the same file (billing_floor.cpp; the page's lines and their stored texts
//   compared with the floor's first).
// The rounds run both sides in turn; each line gives the medians and the median of the
// per-round ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>

#include "data/schema_loader.h"
#include "framework/forms/form_page.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "reservation/billing/billing_page.h"
#include "reservation/form/s_reser.h"
#include "reservation/reservation_forms.h"
#include "bench_other_desk.h"
#include "bench_raw.h"
#include "bench_timing.h"
#include "billing_floor.h"
#include "first_list_floor.h"
#include "reuse_floor.h"

namespace {

using bench::median;
using bench::ms;

constexpr int reservations = 100'000;
constexpr int guests = 50'000;
constexpr int rooms = 300;
constexpr int nights = 3;
constexpr int rounds = 7;
constexpr int reuses = 50;
constexpr int bill_lines = 400;
// The billing page among the form's pages.
constexpr int billing_page_number = 11;

QString ident_of(int n) { return QStringLiteral("B%1").arg(n, 16, 10, QChar(u'0')); }

void fill(db::session& s)
{
    s.begin();
    for (int r = 1; r <= rooms; ++r)
        s.execute(QStringLiteral("INSERT INTO s_room (org, firm, room, bed, rt) VALUES ('001', '001', ?, ?, 1)"),
                  {xbase::value(QStringLiteral("%1").arg(r, 4, 10, QChar(u'0'))), xbase::value(r <= 200 ? 7 : 6)});
    for (int g = 1; g <= guests; ++g)
        s.execute(QStringLiteral("INSERT INTO s_guest (org, firm, guest, name1, city) VALUES ('001', '001', ?, ?, 'Town')"),
                  {xbase::value(xbase::padl(QString::number(g), 10)), xbase::value(QStringLiteral("Guest %1").arg(g))});
    const xbase::date first = xbase::date::from_ymd(2030, 1, 1);
    for (int n = 1; n <= reservations; ++n) {
        const xbase::date arrival = first.add_days(n % 700);
        const xbase::value arr(xbase::datetime::from_parts(arrival, 14)), dep(xbase::datetime::from_parts(arrival.add_days(nights), 10));
        const xbase::value id(ident_of(n)), guest(xbase::padl(QString::number(1 + n % guests), 10));
        s.execute(QStringLiteral("INSERT INTO s_reser (org, firm, ident, reg, guest_r, guest_g, match1, arrival, departure, "
                                 "nights, number, count, store, st_conf, billed, regcode) "
                                 "VALUES ('001', '001', ?, ?, ?, ?, ?, ?, ?, 3, 1, 1, 'Y', ?, ?, '01')"),
                  {id, xbase::value(xbase::padl(QString::number(n), 10)), guest, guest,
                   xbase::value(QStringLiteral("MATCH%1").arg(n)), arr, dep, xbase::value(QString(n % 5 == 0 ? "N" : "Y")),
                   xbase::value(QString(n % 7 == 0 ? "O" : " "))});
        s.execute(QStringLiteral("INSERT INTO s_reser_p (org, firm, ident, position, count, arrival, departure, nights, number) "
                                 "VALUES ('001', '001', ?, 1, 1, ?, ?, 3, 1)"),
                  {id, arr, dep});
        for (int k = 0; k < nights; ++k)
            s.execute(QStringLiteral("INSERT INTO s_reser_d (org, firm, ident, position, regdate, guest_r, quota, reduce_q, "
                                     "beds, number, regcode) VALUES ('001', '001', ?, 1, ?, ?, '1', 'Y', 1, 1, '01')"),
                      {id, xbase::value(arrival.add_days(k)), guest});
    }
    s.commit();
}

// An open bill of `bill_lines` lines on reservation 1.
void fill_bill(db::session& s)
{
    s.begin();
    const xbase::value id(ident_of(1));
    s.execute(QStringLiteral("INSERT INTO s_jhead (org, firm, ident, jnumber, jstate, currency, amount, jmatch) "
                             "VALUES ('001', '001', ?, 1, ' ', 'EUR', ?, '*1')"),
              {id, xbase::value(xbase::decimal(bill_lines) * xbase::decimal(12))});
    for (int n = 0; n < bill_lines; ++n)
        s.execute(QStringLiteral("INSERT INTO s_journal (org, firm, ident, jnumber, jtype, jbuilder, article, artd1, jquantity, "
                                 "pricea, amount, currency, jben_date, vat, jtax, jstate) "
                                 "VALUES ('001', '001', ?, 1, ' ', '6', ?, ?, 1, 12, 12, 'EUR', ?, '1', 19, ' ')"),
                  {id, xbase::value(QStringLiteral("A%1").arg(n % 50, 3, 10, QChar(u'0'))),
                   xbase::value(QStringLiteral("Article line %1").arg(n)),
                   xbase::value(xbase::date::from_ymd(2030, 1, 1).add_days(n % 30))});
    s.commit();
    db::cursor& r = s.open(QStringLiteral("s_reser"), QStringLiteral("bill_head"));
    r.set_order(QStringLiteral("lkey"));
    if (r.seek(QStringLiteral("001001") + ident_of(1), db::seek_mode::exact)) {
        r.replace(QStringLiteral("jnumber"), xbase::decimal(1));
        s.save({&r});
    }
}

}  // namespace

// The bill's lines as the floor's plain model reads them.
QString bill_sql()
{
    return QStringLiteral("SELECT jben_date, jquantity, article, artd1, pricea, jdiscount, amount FROM s_journal "
                          "WHERE _del = 0 AND org = '001' AND firm = '001' AND ident = '%1' AND jnumber = 1 "
                          "ORDER BY jtype, jben_date, jbuilder, article")
        .arg(ident_of(1));
}

// Ends the program when the floor's plain model does not hold the rows the form's list shows:
// its rows (at most `rows`), and cell by cell where the file keeps the text the grid shows
// (texts and codes; dates and numbers are stored as day numbers and mantissas, which the
// plain view shows raw).
void same_texts(const char* name, const QAbstractItemModel& shown, const QAbstractItemModel& floor, int rows)
{
    bench::answer by_form, by_floor;
    by_form.row("rows", std::min(shown.rowCount(), rows));
    by_floor.row("rows", floor.rowCount());
    const int n = std::min(shown.rowCount(), floor.rowCount()), cols = std::min(shown.columnCount(), floor.columnCount());
    for (int row = 0; row < n; ++row)
        for (int c = 0; c < cols; ++c) {
            const QVariant stored = floor.data(floor.index(row, c));
            if (stored.typeId() != QMetaType::QString)
                continue;
            by_form.row(row, c, shown.data(shown.index(row, c)).toString().trimmed());
            by_floor.row(row, c, stored.toString().trimmed());
        }
    bench::expect_same(name, by_form, by_floor);
}

// The character fields of the table `c` reads, by name: what a stored row and the cursor's
// row both give as the same text.
std::vector<QByteArray> text_fields(const db::cursor& c)
{
    std::vector<QByteArray> out;
    for (const db::field_def& f : c.def().fields())
        if (f.type == xbase::kind::text)
            out.push_back(f.name.toUtf8());
    return out;
}

// The row `c` stands on as the floor gives a stored row: "<table>|<field>|<text>".
bench::answer stored_texts(const db::cursor& c, const std::vector<QByteArray>& fields)
{
    bench::answer a;
    for (const QByteArray& f : fields)
        a.row(c.def().name(), f, c.text(QString::fromUtf8(f)));
    return a;
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : tmp.path();
    const QString data = QStringLiteral(HQ_SCHEMA_DIR) + QStringLiteral("/..");
    auto inst = std::make_shared<db::installation>(root, data::schema_loader::load(data));
    data::schema_loader::prepare(*inst, data);
    nelvform::set_installation(inst);
    framework::g().run.g_autostart = true;
    framework::g().inst.g_org = QStringLiteral("001");
    framework::g().inst.g_firm = QStringLiteral("001");
    framework::g().user.g_user = QStringLiteral("BENCH     ");
    reservation::register_forms();
    {
        db::session s(inst);
        if (s.open(QStringLiteral("s_reser")).reccount() == 0) {
            const double t = ms([&] { fill(s); });
            std::printf("(building the house through the layer: %.0f ms)\n", t);
        }
        if (s.open(QStringLiteral("s_jhead")).reccount() == 0)
            fill_bill(s);
    }

    const bench::reser::first_list_floor listed(inst->database_file(QStringLiteral("hqvar")), QSize(980, 560));
    if (!listed.ok()) {
        std::printf("cannot open the file for the first list's floor\n");
        return 1;
    }
    QWidget warm;
    warm.show();
    warm.grab();

    // Another desk's commit to the reservations' file, for the cold reuse.
    bench::other_desk desk(inst->database_file(QStringLiteral("hqvar")));
    std::map<QString, std::vector<double>> form_ms, floor_ms, ratio;
    const auto record = [&](const char* name, double f, double q) {
        form_ms[name].push_back(f);
        floor_ms[name].push_back(q);
        ratio[name].push_back(q > 0 ? f / q : 0);
    };
    std::mt19937 pick(7);
    const xbase::value args[] = {xbase::value(QStringLiteral("001")), xbase::value(QStringLiteral("001"))};
    {
        // The rows came in over earlier days, whose desks' sessions closed behind them: the
        // layer's upkeep at a session's end has given the planner its statistics by now.
        std::unique_ptr<reservation::s_reser> earlier(
            dynamic_cast<reservation::s_reser*>(forms::form_registry::make(QStringLiteral("s_reser"), args)));
        earlier->btns->navrefresh();
        earlier->setmode(0);
        earlier->recno(1);
        earlier->btns->navrefresh(false, true);
        earlier->path(1);
    }
    // a new instance of the form, shown with its first page painted
    const auto first_list = [&] {
        std::unique_ptr<nelvform> f(forms::form_registry::make(QStringLiteral("s_reser"), args));
        f->resize(980, 640);
        f->show();
        auto* r = dynamic_cast<reservation::s_reser*>(f.get());
        r->btns->navrefresh();
        r->grid->viewport()->grab();
        return f;
    };
    {
        // the same answer: the first page's rows as the form's list shows them and as the
        // floor's model holds them, cell by cell where the file keeps the text the list
        // shows (the texts and codes; dates and numbers are stored as day numbers and
        // mantissas, which the plain view shows raw)
        std::unique_ptr<nelvform> f = first_list();
        auto* r = dynamic_cast<reservation::s_reser*>(f.get());
        same_texts("a new instance to its first painted list", *r->grid->model(), *listed.first_page(), 40);
        f->close();
    }
    std::unique_ptr<reservation::s_reser> hidden(
        dynamic_cast<reservation::s_reser*>(forms::form_registry::make(QStringLiteral("s_reser"), args)));
    hidden->btns->navrefresh();
    const auto reuse = [&](long long rec) {
        hidden->setmode(0);
        hidden->recno(int(rec));
        hidden->btns->leave_ends(true);
        hidden->btns->navrefresh(false, true);
        hidden->path(1);
    };
    bench::reser::reuse_floor reused(inst->database_file(QStringLiteral("hqvar")));
    {
        // the same answer: the head and path the reused form stands on, their stored texts
        // field by field, against the floor's keyed reads of the same record
        const std::vector<QByteArray> head_texts = text_fields(hidden->session().at(QStringLiteral("s_reser")));
        const std::vector<QByteArray> path_texts = text_fields(hidden->session().at(QStringLiteral("s_reser_p")));
        bench::answer by_form, by_floor;
        for (long long rec : {1LL, 2LL, 4'999LL, (long long)reservations}) {
            reuse(rec);
            by_form.append(stored_texts(hidden->session().at(QStringLiteral("s_reser")), head_texts));
            by_form.append(stored_texts(hidden->session().at(QStringLiteral("s_reser_p")), path_texts));
            by_floor.append(reused.fields(rec, head_texts, path_texts));
        }
        bench::expect_same("a hidden one reused", by_form, by_floor);
    }
    // The bill's grid of lines as the billing page of `f` shows it.
    const auto bill_grid = [](nelvform& f) -> QAbstractItemView* {
        auto* page = forms::find_page<reservation::billing_page>(f);
        return page ? page->findChild<QAbstractItemView*>(QStringLiteral("i_grid1")) : nullptr;
    };
    // The billing page's first paint: the form on reservation 1, then `shown` on it.
    const auto bill_page = [&](const std::function<void(reservation::s_reser&)>& shown) {
        std::unique_ptr<nelvform> f(forms::form_registry::make(QStringLiteral("s_reser"), args));
        auto* r = dynamic_cast<reservation::s_reser*>(f.get());
        f->resize(980, 640);
        f->show();
        r->btns->navrefresh();
        r->ident(ident_of(1));
        shown(*r);
        f->close();
    };
    bench::reser::billing_floor billed(inst->database_file(QStringLiteral("hqvar")), bill_sql(), QSize(900, 460));
    if (!billed.ok()) {
        std::printf("cannot open the file for the billing page's floor\n");
        return 1;
    }
    bill_page([&](reservation::s_reser& r) {
        // the same answer: the lines the page's grid holds and their texts where the file
        // stores them, against the floor's model of the bill's lines
        r.reser_pages()->set_active_page(billing_page_number);
        QAbstractItemView* grid = bill_grid(r);
        if (!grid) {
            std::printf("the billing page has no grid of lines\n");
            std::exit(1);
        }
        grid->viewport()->grab();
        // the grid reads its rows a page at a time as it is scrolled: all of them, to compare
        QAbstractItemModel& lines = *grid->model();
        while (lines.canFetchMore({}))
            lines.fetchMore({});
        billed.paint();
        same_texts("billing page first paint", lines, billed.model(), bill_lines);
    });
    for (int round = 0; round < rounds; ++round) {
        // --- a new instance to its first painted list --------------------------------------
        double form = ms([&] { first_list()->close(); });
        double floor = ms([&] { listed.paint(); });
        record("a new instance to its first painted list", form, floor);

        // --- a hidden instance reused: record, navigation, path ---------------------------
        std::vector<long long> recs;
        for (int i = 0; i < reuses; ++i)
            recs.push_back(1 + pick() % reservations);
        form = ms([&] {
            for (long long rec : recs)
                reuse(rec);
        }) / reuses;
        floor = ms([&] { reused.read(recs); }) / reuses;
        record("a hidden one reused (recno, navrefresh, path)", form, floor);
        // the same cold: another desk's commit before each reuse (untimed) drops what the
        // form kept of the file (the seeks' windows, kept reads and counts)
        form = floor = 0;
        for (size_t i = 0; i < recs.size(); ++i) {
            const auto form_side = [&] {
                desk.commit();
                form += ms([&] { reuse(recs[i]); });
            };
            const auto floor_side = [&] {
                desk.commit();
                floor += ms([&] { reused.read({recs[i]}); });
            };
            // the side that went first goes second the next time
            if (i % 2)
                floor_side(), form_side();
            else
                form_side(), floor_side();
        }
        record("a hidden one reused, cold (recno, navrefresh, path)", form / reuses, floor / reuses);

        // --- the billing page's first paint on a bill of 400 lines ------------------------
        bill_page([&](reservation::s_reser& r) {
            form = ms([&] {
                r.reser_pages()->set_active_page(billing_page_number);
                if (QAbstractItemView* g = bill_grid(r))
                    g->viewport()->grab();
            });
        });
        floor = ms([&] { billed.paint(); });
        record("billing page first paint, 400 lines", form, floor);
    }
    for (const auto& [name, r] : ratio)
        std::printf("%s: form %.2f ms, floor %.2f ms, ratio %.2f\n", qPrintable(name), median(form_ms[name]),
                    median(floor_ms[name]), median(r));
    hidden.reset();
    nelvform::set_installation({});
    return 0;
}

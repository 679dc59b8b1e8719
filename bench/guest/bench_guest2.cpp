// The guest form's later pages over one guest file used by three houses: 1,000,000 guests,
// 300,000 reservations and 2,000,000 stay rows (`bench_guest2 GUESTS RESERVATIONS STAYS
// [FOLDER]` for other sizes, `bench_guest2 50000` for a quicker figure), against the raw SQL
// of the same work over the same files (the raw kit's connection to the guest file, the
// houses' file attached with the layer's settings, its rows shown by a plain table model):
//   page 3 refresh   the stay-history page of the next guest: its stay rows with their
//                    texts, its reservations in three roles and its inquiries in every house
//                    of the guest file, both grids painted; the houses' rows (their names
//                    and the houses of the guest file) are kept from the guest before while
//                    the houses' file stands
//   page 3 refresh, cold  the same on the guest after it, another desk's commit to the guest
//                    file and the houses' file before the round's two sides
//                    (bench_other_desk.h): the houses' rows are read again
// The guests shown are regulars, a guest of its own at each refresh: each has 40 stay rows
// and 12 active reservations (rows added for them to the spread of the rest, which gives a
// guest of 1,000,000 two stays).
// Both sides run in turn in every round, the one first that went second before; the line
// gives the sizes, the medians and the median of the per-round ratios (goal: at most 2).
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>

#include "data/schema_loader.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/globals.h"
#include "guests/guest_history.h"
#include "guests/guest_pages.h"
#include "guests/s_guest.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "bench_other_desk.h"
#include "bench_raw.h"
#include "bench_timing.h"

namespace {

using bench::median;
using bench::ms;

constexpr int rounds = 7;
constexpr long long regular_stays = 40, regular_reservations = 12;

// The regulars: the first is the guest the page shows before the rounds, then each round's
// warm and cold refresh shows a guest of its own (the next guest, as a desk steps on).
constexpr int regulars = 1 + 2 * rounds;
long long regular(int k) { return 1000 + k * 37; }
long long shown_guest(int round, bool cold) { return regular(1 + 2 * round + (cold ? 1 : 0)); }

void paint(QAbstractItemView& v) { v.viewport()->grab(); }

// The rows of a statement as a plain table view shows them: every row read, each cell a
// text, the columns named as the statement names them.
class rows_model : public QAbstractTableModel {
public:
    void fill(sqlite3_stmt* st)
    {
        beginResetModel();
        rows_.clear();
        names_.clear();
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            names_.push_back(QString::fromUtf8(sqlite3_column_name(st, c)));
        bench::each_row(st, [&](sqlite3_stmt* r) {
            std::vector<QString> row;
            for (int c = 0; c < int(names_.size()); ++c)
                row.push_back(bench::text(r, c));
            rows_.push_back(std::move(row));
        });
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(names_.size()); }
    QVariant data(const QModelIndex& i, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(rows_[size_t(i.row())][size_t(i.column())]) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return o == Qt::Horizontal ? QVariant(names_[size_t(section)]) : QVariant(section + 1);
    }

private:
    std::vector<QString> names_;
    std::vector<std::vector<QString>> rows_;
};

QString no(long long n) { return QString::number(n).rightJustified(10, u' '); }
QString firm_of(long long n) { return QStringLiteral("00%1").arg(1 + n % 3); }

long long arg_or(int argc, char** argv, int i, long long fallback)
{
    return argc > i ? QString::fromLocal8Bit(argv[i]).toLongLong() : fallback;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long long guests = arg_or(argc, argv, 1, 1'000'000), reservations = arg_or(argc, argv, 2, 300'000),
                    stays = arg_or(argc, argv, 3, 2'000'000);
    QTemporaryDir tmp;
    const QString root = argc > 4 ? QString::fromLocal8Bit(argv[4]) : tmp.path();
    auto inst = std::make_shared<db::installation>(root, data::schema_loader::load());
    data::schema_loader::prepare(*inst);
    nelvform::set_installation(inst);
    framework::g() = {};
    framework::g().user.g_user = QStringLiteral("BENCH     ");
    framework::g().user.g_seclevel = QStringLiteral("90");
    framework::g().run.g_autostart = true;  // no question waits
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
        db::cursor& g = s.open(QStringLiteral("s_guest"));
        if (g.reccount() == 0) {
            const double build = ms([&] {
                const auto batches = [](long long total, auto&& one, db::cursor& c) {
                    for (long long n = 0; n < total;) {
                        for (int k = 0; k < 20'000 && n < total; ++k, ++n)
                            one(n);
                        c.save();
                    }
                };
                batches(guests, [&](long long n) {
                    g.append();
                    g.replace(QStringLiteral("org"), QStringLiteral("001"));
                    g.replace(QStringLiteral("firm"), QStringLiteral("001"));
                    g.replace(QStringLiteral("guest"), no(n + 1));
                    g.replace(QStringLiteral("name2"), QStringLiteral("Guest %1").arg(n + 1));
                    g.replace(QStringLiteral("match1"), QStringLiteral("GUEST %1").arg(n + 1));
                }, g);
                db::cursor& r = s.open(QStringLiteral("s_reser"));
                batches(reservations, [&](long long n) {
                    r.append();
                    r.replace(QStringLiteral("org"), QStringLiteral("001"));
                    r.replace(QStringLiteral("firm"), firm_of(n));
                    r.replace(QStringLiteral("ident"), QStringLiteral("B%1").arg(n, 16, 10, QChar(u'0')));
                    r.replace(QStringLiteral("reg"), no(n + 1));
                    r.replace(QStringLiteral("regcode"), QStringLiteral("RE"));
                    r.replace(QStringLiteral("guest_r"), no(1 + n % guests));
                    r.replace(QStringLiteral("guest_g"), no(1 + (n * 7) % guests));
                    r.replace(QStringLiteral("guest_i"), no(1 + (n * 7) % guests));
                    r.replace(QStringLiteral("arrival"), xbase::datetime::from_qdatetime(QDateTime(QDate(2030, 1, 1).addDays(n % 700), QTime(14, 0))));
                }, r);
                db::cursor& st = s.open(QStringLiteral("s_guest_st"));
                batches(stays, [&](long long n) {
                    st.append();
                    st.replace(QStringLiteral("org"), QStringLiteral("001"));
                    st.replace(QStringLiteral("firm"), QStringLiteral("001"));
                    st.replace(QStringLiteral("guest"), no(1 + n % guests));
                    st.replace(QStringLiteral("orgc"), QStringLiteral("001"));
                    st.replace(QStringLiteral("firmc"), firm_of(n));
                    st.replace(QStringLiteral("ident"), QStringLiteral("S%1").arg(n, 16, 10, QChar(u'0')));
                    st.replace(QStringLiteral("position"), xbase::decimal(1));
                    st.replace(QStringLiteral("type"), QStringLiteral("1"));
                    st.replace(QStringLiteral("staytype"), QStringLiteral("YYY"));
                    st.replace(QStringLiteral("reg"), no(n + 1));
                    st.replace(QStringLiteral("regcode"), QStringLiteral("RE"));
                    st.replace(QStringLiteral("bvalue"), xbase::decimal(1000 + n % 5000));
                }, st);
            });
            std::printf("(building %lld guests, %lld reservations, %lld stay rows through the layer: %.0f ms)\n", guests,
                        reservations, stays, build);
        }
        // The guests the rounds show: brought to 40 stay rows and 12 reservations.
        const auto cursor_of = [&](const QString& table) -> db::cursor& { return s.is_open(table) ? s.at(table) : s.open(table); };
        db::cursor& st = cursor_of(QStringLiteral("s_guest_st"));
        db::cursor& r = cursor_of(QStringLiteral("s_reser"));
        const auto count = [&](const QString& sql, long long guest, int uses) {
            long long n = 0;
            s.read_rows(sql, std::vector<xbase::value>(size_t(uses), xbase::value(no(guest))),
                        [&](const std::vector<xbase::value>& row) {
                            n = row[0].number().to_int();
                            return false;
                        });
            return n;
        };
        for (int k = 0; k < regulars; ++k) {
            const long long guest = regular(k);
            const long long have_stays =
                count(QStringLiteral("SELECT COUNT(*) FROM s_guest_st WHERE guest = ?"), guest, 1);
            for (long long k = have_stays; k < regular_stays; ++k) {
                st.append();
                st.replace(QStringLiteral("org"), QStringLiteral("001"));
                st.replace(QStringLiteral("firm"), QStringLiteral("001"));
                st.replace(QStringLiteral("guest"), no(guest));
                st.replace(QStringLiteral("orgc"), QStringLiteral("001"));
                st.replace(QStringLiteral("firmc"), firm_of(k));
                st.replace(QStringLiteral("ident"), QStringLiteral("T%1").arg(guest * 100 + k, 16, 10, QChar(u'0')));
                st.replace(QStringLiteral("position"), xbase::decimal(1));
                st.replace(QStringLiteral("type"), QStringLiteral("1"));
                st.replace(QStringLiteral("staytype"), QStringLiteral("YYY"));
                st.replace(QStringLiteral("reg"), no(guest * 100 + k));
                st.replace(QStringLiteral("regcode"), QStringLiteral("RE"));
                st.replace(QStringLiteral("bvalue"), xbase::decimal(1000 + k));
            }
            st.save();
            const long long have_reservations =
                count(QStringLiteral("SELECT COUNT(*) FROM s_reser WHERE guest_r = ? OR guest_g = ? OR guest_i = ?"), guest, 3);
            for (long long k = have_reservations; k < regular_reservations; ++k) {
                r.append();
                r.replace(QStringLiteral("org"), QStringLiteral("001"));
                r.replace(QStringLiteral("firm"), firm_of(k));
                r.replace(QStringLiteral("ident"), QStringLiteral("R%1").arg(guest * 100 + k, 16, 10, QChar(u'0')));
                r.replace(QStringLiteral("reg"), no(guest * 100 + k));
                r.replace(QStringLiteral("regcode"), QStringLiteral("RE"));
                r.replace(QStringLiteral("guest_r"), no(guest));
                r.replace(QStringLiteral("guest_g"), no(guest));
                r.replace(QStringLiteral("guest_i"), no(guest));
                r.replace(QStringLiteral("arrival"),
                          xbase::datetime::from_qdatetime(QDateTime(QDate(2030, 3, 1).addDays(k * 10), QTime(14, 0))));
            }
            r.save();
        }
    }

    // Another desk's commit to the guest file and the houses' file, before the sides of a cold
    // refresh: the houses' rows the page keeps from the guest before are read again.
    bench::other_desk var_desk(inst->database_file(QStringLiteral("hqvar"))),
        shared_desk(inst->database_file(QStringLiteral("hqshared")));
    const auto other_commit = [&] {
        var_desk.commit();
        shared_desk.commit();
    };
    bench::raw_db sql(inst->database_file(QStringLiteral("hqshared")));
    sql.attach("hqvar", inst->database_file(QStringLiteral("hqvar")));
    // the stay rows with their house's description and type text
    sqlite3_stmt* stays_q = sql.prepare(
        "SELECT st.stayyear, st.staymonth, st.staytype, st.reg, st.arrival, st.departure, st.number, st.total, st.regcode, "
        "st.bvalue, st.boardtype, st.infoh, COALESCE(h.descript, st.orgc || st.firmc), st.ruser05h, st.room "
        "FROM s_guest_st st LEFT JOIN hqvar.s_firm h ON h.org = st.orgc AND h.firm = st.firmc AND h._del = 0 "
        "WHERE st._del = 0 AND st.org = '001' AND st.firm = '001' AND st.guest = ?1 "
        "ORDER BY st.orgc, st.firmc, st.ident, st.position, st.type");
    // the reservations in three roles and the inquiries in every house of the file
    QByteArray active_sql;
    for (const char* role : {"guest_g", "guest_r", "guest_i"})
        active_sql += "SELECT r.arrival, r.reg, r.regcode, r.org, r.firm, h.descript, r.ident, r.guest_r, r.guest_g, r.guest_i "
                      "FROM hqvar.s_firm h JOIN hqvar.s_reser r ON r._del = 0 AND r.org = h.org AND r.firm = h.firm AND r."
                      + QByteArray(role) + " = ?1 WHERE h._del = 0 AND h.orgc = '001' AND h.firmc = '001' UNION ALL ";
    active_sql += "SELECT q.inquiry, q.reg, q.catcode, q.org, q.firm, h.descript, '', '', '', '' FROM hqvar.s_firm h "
                  "JOIN hqvar.s_inquiry q ON q._del = 0 AND q.org = h.org AND q.firm = h.firm AND q.guest = ?1 "
                  "WHERE h._del = 0 AND h.orgc = '001' AND h.firmc = '001' ORDER BY 1 DESC";
    sqlite3_stmt* active_q = sql.prepare(active_sql);

    {
        // The rows came in over earlier days, whose desks' sessions closed behind them: the
        // layer's upkeep at a session's end has given the planner its statistics by now.
        guests::s_guest earlier;
        earlier.resize(900, 600);
        earlier.start();
        earlier.show();
        earlier.cursor(QStringLiteral("s_guest"))->seek(QStringLiteral("001001") + no(1000));
        earlier.bar->navrefresh();
        earlier.show_page(3);
        if (auto* p = earlier.findChild<guests::guest_stays_page*>(QStringLiteral("page")))
            p->refresh_page();
    }
    std::map<QString, std::vector<double>> layer_ms, raw_ms, ratio;
    auto f = std::make_unique<guests::s_guest>();
    f->resize(900, 600);
    f->start();
    f->show();
    db::cursor& c = *f->cursor(QStringLiteral("s_guest"));
    c.seek(QStringLiteral("001001") + no(1000));
    f->bar->navrefresh();
    f->show_page(3);
    auto* page = f->findChild<guests::guest_stays_page*>(QStringLiteral("page"));
    if (!page) {
        std::printf("page 3 was not made\n");
        return 1;
    }
    rows_model stays_model, active_model;
    QTableView stays_view, active_view;
    for (QTableView* v : {&stays_view, &active_view}) {
        v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        v->resize(880, 250);
    }
    int shown_stays = 1 << 30, shown_active = 1 << 30;   // the fewest rows a round showed
    for (int round = 0; round < rounds; ++round) {
        long long guest = shown_guest(round, false);
        std::map<QString, double> g, q;
        c.seek(QStringLiteral("001001") + no(guest));
        if (getenv("HQ_BENCH_PARTS")) {
            const double a = ms([&] {
                guests::active_reservations(f->session(), f->nelv1, QStringLiteral("001"), QStringLiteral("001"), no(guest), {});
            });
            const double p = ms([&] {
                paint(*page->history);
                paint(*page->active);
            });
            std::printf("  active list %.1f paint %.1f\n", a, p);
        }
        // the page's own refresh on the next guest, as the form's navigation calls it
        const auto form_side = [&](const char* name) {
            g[name] = ms([&] {
                page->refresh_page();
                paint(*page->history);
                paint(*page->active);
            });
            shown_stays = std::min(shown_stays, page->history_rows());
            shown_active = std::min(shown_active, page->active_rows());
        };
        const auto floor_side = [&](const char* name) {
            q[name] = ms([&] {
                sql.in_read_transaction([&] {
                    stays_model.fill(bench::bind_all(stays_q, no(guest)));
                    active_model.fill(bench::bind_all(active_q, no(guest)));
                });
                stays_view.setModel(&stays_model);
                stays_view.show();
                paint(stays_view);
                active_view.setModel(&active_model);
                active_view.show();
                paint(active_view);
            });
        };
        // warm: the houses' rows the page read for the guest before (kept while the houses'
        // file stands); cold: another desk's commit to both files before the two sides (each
        // side's connection finds the files changed at its first read after it)
        for (const bool cold : {false, true}) {
            const char* name = cold ? "page 3 refresh, cold" : "page 3 refresh";
            guest = shown_guest(round, cold);
            c.seek(QStringLiteral("001001") + no(guest));
            if (cold)
                other_commit();
            for (int side = 0; side < 2; ++side) {
                if ((side == 0) == (round % 2 == 0))
                    form_side(name);
                else
                    floor_side(name);
            }
        }
        for (const auto& [name, v] : g) {
            layer_ms[name].push_back(v);
            raw_ms[name].push_back(q[name]);
            ratio[name].push_back(q[name] > 0 ? v / q[name] : 0);
        }
    }
    std::printf("guests: %lld, reservations: %lld, stay rows: %lld; rows of the last guest: %d stays, %d active\n", guests,
                reservations, stays, page->history_rows(), page->active_rows());
    for (const char* name : {"page 3 refresh", "page 3 refresh, cold"}) {
        const QString n = QString::fromLatin1(name);
        std::printf("%s (%lld guests, guest with %d stays, %d active): form %.1f ms, raw %.1f ms, ratio %.2f\n", name, guests,
                    shown_stays, shown_active, median(layer_ms[n]), median(raw_ms[n]), median(ratio[n]));
    }
    f->bar->cmdexit_click();
    return 0;
}

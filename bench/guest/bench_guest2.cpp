// The guest form's later pages over one guest file used by three houses: 1,000,000 guests,
// 300,000 reservations and 2,000,000 stay rows (`bench_guest2 GUESTS RESERVATIONS STAYS
// [FOLDER]` for other sizes, `bench_guest2 50000 15000 100000` for a quicker figure), against
// the raw SQL of the same work over the same files (stays_page_floor.h: the guest file with
// the houses' file and the configuration attached, its rows shown by plain table views):
//   page 3 refresh   the stay-history page of the next guest: its stay rows with their
//                    texts, its reservations in three roles and its inquiries in every house
//                    of the guest file, both grids painted; the houses' rows (their names
//                    and the houses of the guest file) are kept from the guest before while
//                    the houses' file stands
//   page 3 refresh, cold  the same on the guest after it, another desk's commit to the guest
//                    file and the houses' file before the round's two sides
//                    (bench_other_desk.h): the houses' rows are read again
// The guests shown are regulars, a guest of its own at each refresh: each has 40 stay rows,
// 12 active reservations and 2 inquiries (rows added for them to the spread of the rest,
// which gives a guest of 1,000,000 two stays); their stay rows have dates, boards and memos,
// the first added one a marketing action without a number, and the codes they show have
// texts in the configuration's shared lists. Both grids' rows and cells, the page's against
// the floor's, are compared on the guest the page shows first and after each round's sides
// (HQ_BENCH_SHOW=1 prints the page's); the program fails when they differ.
// Both sides run in turn in every round, the one first that went second before; the line
// gives the sizes, the medians and the median of the per-round ratios (goal: at most 2).
#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>
#include <vector>

#include <QApplication>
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
#include "bench_timing.h"
#include "stays_page_floor.h"

namespace {

using bench::median;
using bench::ms;

constexpr int rounds = 7;
constexpr long long regular_stays = 40, regular_reservations = 12, regular_inquiries = 2;

// The regulars: the first is the guest the page shows before the rounds, then each round's
// warm and cold refresh shows a guest of its own (the next guest, as a desk steps on).
constexpr int regulars = 1 + 2 * rounds;
long long regular(int k) { return 1000 + k * 37; }
long long shown_guest(int round, bool cold) { return regular(1 + 2 * round + (cold ? 1 : 0)); }

void paint(QAbstractItemView& v) { v.viewport()->grab(); }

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
        // The texts of the codes the page shows, in the configuration's shared lists (blank
        // pool and form): the stay rows' type and board, the inquiries' category.
        s.execute(QStringLiteral("DELETE FROM c_code WHERE trim(field) IN ('regcode', 'catcode', 'boardtype')"));
        s.execute(QStringLiteral("DELETE FROM c_code_d WHERE trim(field) IN ('regcode', 'catcode', 'boardtype')"));
        db::cursor& code = s.open(QStringLiteral("c_code"));
        db::cursor& code_d = s.open(QStringLiteral("c_code_d"));
        for (const auto& [field, value, text] : {std::tuple{"regcode", "RE", "Reservation"}, std::tuple{"catcode", "IQ", "Inquiry by mail"},
                                                 std::tuple{"boardtype", "HB", "Half board"}, std::tuple{"boardtype", "FB", "Full board"}}) {
            code.append();
            code.replace(QStringLiteral("field"), QString::fromLatin1(field));
            code.replace(QStringLiteral("code"), QString::fromLatin1(value));
            code_d.append();
            code_d.replace(QStringLiteral("field"), QString::fromLatin1(field));
            code_d.replace(QStringLiteral("code"), QString::fromLatin1(value));
            code_d.replace(QStringLiteral("language"), framework::g().inst.g_language);
            code_d.replace(QStringLiteral("descript"), QString::fromLatin1(text));
        }
        code.save();
        code_d.save();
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
        db::cursor& q = cursor_of(QStringLiteral("s_inquiry"));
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
                // the first added a marketing action (no number: its memo's first line is its type)
                if (k > have_stays)
                    st.replace(QStringLiteral("reg"), no(guest * 100 + k));
                st.replace(QStringLiteral("regcode"), QStringLiteral("RE"));
                st.replace(QStringLiteral("bvalue"), xbase::decimal(1000 + 997 * k));
                const QDate arrival = QDate(2024, 1, 5).addDays(k * 23);
                st.replace(QStringLiteral("arrival"), xbase::date::from_qdate(arrival));
                st.replace(QStringLiteral("departure"), xbase::date::from_qdate(arrival.addDays(1 + k % 6)));
                st.replace(QStringLiteral("stayyear"), QString::number(arrival.year()));
                st.replace(QStringLiteral("staymonth"), QStringLiteral("%1").arg(arrival.month(), 2, 10, QChar(u'0')));
                st.replace(QStringLiteral("number"), xbase::decimal(1 + k % 3));
                st.replace(QStringLiteral("total"), xbase::decimal((1 + k % 3) * (1 + k % 6)));
                st.replace(QStringLiteral("boardtype"), QString::fromLatin1(k % 3 == 0 ? "  " : k % 3 == 1 ? "HB" : "FB"));
                if (k % 4 == 0 || k == have_stays)
                    st.replace(QStringLiteral("infoh"), QStringLiteral("Mailing %1\r\nsecond line").arg(k));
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
            // two inquiries, in the second and third house of the guest file
            const long long have_inquiries = count(QStringLiteral("SELECT COUNT(*) FROM s_inquiry WHERE guest = ?"), guest, 1);
            for (long long k = have_inquiries; k < regular_inquiries; ++k) {
                q.append();
                q.replace(QStringLiteral("org"), QStringLiteral("001"));
                q.replace(QStringLiteral("firm"), firm_of(k + 1));
                q.replace(QStringLiteral("reg"), QStringLiteral("Q%1").arg(guest * 100 + k, 9, 10, QChar(u'0')));
                q.replace(QStringLiteral("guest"), no(guest));
                q.replace(QStringLiteral("catcode"), QStringLiteral("IQ"));
                q.replace(QStringLiteral("inquiry"), xbase::date::from_qdate(QDate(2030, 2, 10).addDays(k * 40)));
            }
            q.save();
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
    // The floor: what the page shows of its own (its grids' headers, the date shape, the
    // separator and the language of the texts) as a plain program holds it.
    const auto headers = [](const QAbstractItemView& v) {
        QStringList h;
        for (int k = 0; k < v.model()->columnCount(); ++k)
            h << v.model()->headerData(k, Qt::Horizontal, Qt::DisplayRole).toString();
        return h;
    };
    bench::guests::stays_page_floor floor(inst->database_file(QStringLiteral("hqshared")), inst->database_file(QStringLiteral("hqvar")),
                                          inst->database_file(QStringLiteral("hqfix")),
                                          {headers(*page->history), headers(*page->active), QStringLiteral("MM/dd/yy"),
                                           framework::g().inst.g_separator, framework::g().inst.g_language.toUtf8()});
    const auto shown = [&](long long guest) {
        return bench::guests::shown_guest{"001", "001", no(guest).toUtf8(), c.text(QStringLiteral("guestcode")),
                                          c.text(QStringLiteral("user10"))};
    };
    // Both grids' rows and cells, the page's against the floor's: of the guest the page stands
    // on before the rounds, and of each round's guests after their sides ran.
    const auto compare = [&](const char* name) {
        const auto rows = [](const QAbstractItemView& history, const QAbstractItemView& active) {
            return bench::guests::view_rows(history).line("--").append(bench::guests::view_rows(active));
        };
        const bench::answer a = rows(*page->history, *page->active);
        if (getenv("HQ_BENCH_SHOW"))
            for (const QByteArray& l : a.lines())
                std::printf("  %s\n", l.constData());
        bench::expect_same(name, a, rows(floor.history(), floor.active()));
    };
    floor.refresh(shown(regular(0)));
    compare("page 3 refresh");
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
            const bench::guests::shown_guest who = shown(guest);
            q[name] = ms([&] { floor.refresh(who); });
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
            compare(name);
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

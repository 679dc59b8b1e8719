// bench_desklists_checkout: the departures list's batch check-out of 50 fully billed,
// checked-in stays of a hotel of 400 rooms with two years of history behind the day
// (100 arrivals a day; HQ_DESKLISTS_SCALE scales the days and arrivals), each stay saved
// through a hidden reservation form with all its rules.
//
// Case (e), in interleaved rounds against its floor, median of the per-round ratios:
// - batch check-out 50 stays; floor (checkout_floor.cpp): per stay, in one bare transaction,
//   the rows that decide its check-out read by its key (head, paths, room bookings, day rows),
//   then the same writes (the columns the batch changed, with the values it wrote, found by
//   comparing the rows before and after a first batch), raw sqlite3 on the same file,
//   statements prepared once. The stays' rows either side leaves are compared first.
//   Between the rounds (untimed) the stays are put back to checked in. Cold, another desk's
//   commit to the configuration's and the guests' files (the forms' kept lookups) before each
//   batch, and warm, on unchanged files. Goal (cold): ratio 3.
//
// Both sides are bound by the commits' syncs: each side's syncs and processor time are shown
// beside its wall time, and the processor's ratio shows the batch's own work.
//
// Output:  (e) batch check-out 50 stays (<n> day rows): batch <ms> ms (cpu <ms> ms, <n> syncs),
//          floor <ms> ms (cpu <ms> ms, <n> syncs), ratio <r>, cpu ratio <q>
// with the tables and columns written per stay.
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <random>

#include <QApplication>
#include <QDir>

#include "bench_other_desk.h"
#include "bench_row_diff.h"
#include "bench_syncs.h"
#include "bench_timing.h"
#include "bench_writer.h"
#include "checkout_floor.h"
#include "desk_api/reser_pool.h"
#include "desklists/desklists_forms.h"
#include "desklists/stay_actions.h"
#include "engines/desklists/stay_list.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "reservation/reservation_forms.h"

using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

const date departure_day = ymd(2030, 6, 10);
const int stays = 50;

using bench::raw_writer;

// A stored value of a column, as the file holds it.
using cell = bench::written_rows::cell;
using bench::written_rows;

// The rows of the 50 stays in one table, by record id: every column.
using snapshot = std::map<long long, std::vector<cell>>;

const char* stay_tables[] = {"s_reser", "s_reser_p", "s_reser_hq", "s_reser_d"};

snapshot read_stays(raw_writer& w, const char* table, QStringList& columns)
{
    sqlite3_stmt* st = w.prepare(QByteArray("SELECT rowid, * FROM ") + table + " WHERE ident LIKE 'C%'");
    snapshot out;
    columns.clear();
    for (int c = 1; c < sqlite3_column_count(st); ++c)
        columns << QString::fromUtf8(sqlite3_column_name(st, c));
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<cell> row;
        for (int c = 1; c < sqlite3_column_count(st); ++c)
            row.push_back(written_rows::cell_of(st, c));
        out[sqlite3_column_int64(st, 0)] = std::move(row);
    }
    sqlite3_reset(st);
    return out;
}

long long count_rows(raw_writer& w, const QByteArray& table)
{
    sqlite3_stmt* st = w.prepare("SELECT COUNT(*) FROM " + table);
    const long long n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_reset(st);
    return n;
}

// The hotel: 400 rooms, a history of stays ending a month before the day, the 50 departing
// stays (two nights, billed, checked in) in rooms 100-149.
// Returns the history's day rows.
long long build(fixtures::form_desk& d, int days, int per_day)
{
    house_fixture& h = d.h;
    h.house({{s("checkouth"), decimal(11)}});
    for (int i = 0; i < 400; ++i)
        h.room(QStringLiteral("%1").arg(100 + i), 2, 1);
    QString control(60, u' ');
    control[1] = u'Y';
    h.code(s("regcode"), s("21"), control);
    h.code(s("rtype"), s("1"), {}, s("Double"));
    h.guest(house_fixture::guest_no(1), s("ST"), {{s("name1"), s("Guest 1")}});

    h.hold_rows();
    bench::batch_writer heads(h, s("s_reser"), {"org", "firm", "ident", "reg", "match1", "regcode", "count", "billed"});
    bench::batch_writer paths(h, s("s_reser_p"), {"org", "firm", "ident", "position", "count", "arrival", "departure", "nights", "number", "checkio"});
    bench::batch_writer hq(h, s("s_reser_hq"), {"org", "firm", "ident", "position", "room", "beds", "checkio"});
    bench::batch_writer dayrows(h, s("s_reser_d"), {"org", "firm", "ident", "position", "regdate", "quota", "reduce_q", "beds"});
    std::mt19937 rng(2030);
    std::uniform_int_distribution<int> len(1, 5), room(0, 399);
    const date first = departure_day.add_days(-30 - days);
    long long n = 0;
    for (int k = 0; k < days; ++k) {
        const date a = first.add_days(k);
        for (int j = 0; j < per_day; ++j) {
            const QString ident = xbase::padr(QStringLiteral("H%1").arg(++n, 8, 10, QChar(u'0')), 17);
            const int l = len(rng);
            heads.add({h.org(), h.firm(), ident, QString::number(n), QStringLiteral("GUEST%1").arg(n % 997), s("21"),
                       value(decimal(1)), s("X")});
            paths.add({h.org(), h.firm(), ident, value(decimal(1)), value(decimal(1)), xbase::datetime::from_parts(a, 14),
                       xbase::datetime::from_parts(a.add_days(l), 10), value(decimal(l)), value(decimal(2)), s("8")});
            hq.add({h.org(), h.firm(), ident, value(decimal(1)), QStringLiteral("%1").arg(100 + room(rng)), value(decimal(2)), s("8")});
            for (int x = 0; x < l; ++x)
                dayrows.add({h.org(), h.firm(), ident, value(decimal(1)), a.add_days(x), s("1"), s("Y"), value(decimal(2))});
        }
    }
    for (bench::batch_writer* w : {&heads, &paths, &hq, &dayrows})
        w->flush();
    h.release_rows();
    std::printf("history: %lld reservations, %lld paths, %lld day rows\n", heads.total, paths.total, dayrows.total);
    const long long history_rows = dayrows.total;

    const date arrival = departure_day.add_days(-2);
    for (int i = 0; i < stays; ++i) {
        const QString id = QStringLiteral("C%1").arg(i + 1, 3, 10, QChar(u'0'));
        const QString room = QString::number(100 + i);
        h.reservation(id, id.mid(1), house_fixture::guest_no(1),
                      {{s("match1"), id}, {s("number"), decimal(1)}, {s("regcode"), s("21")}, {s("billed"), s("X")},
                       {s("store"), s("Y")}, {s("quota"), s("1")}, {s("reduce_q"), s("Y")},
                       {s("arrival"), xbase::datetime::from_parts(arrival, 14)},
                       {s("departure"), xbase::datetime::from_parts(departure_day, 10)}, {s("nights"), decimal(2)},
                       {s("count"), decimal(1)}});
        h.path(id, 1, arrival, 2, 1,
               {{s("b1"), decimal(0)}, {s("n1"), decimal(0)}, {s("bedsbooked"), decimal(1)}, {s("st_hqbed"), s("2")},
                {s("checkio"), s("1")}});
        house_fixture::stay st;
        st.ident = id;
        st.beds = decimal(1);
        st.number = 1;
        st.regcode = s("21");
        for (int k = 0; k < 2; ++k) {
            fixtures::row dr = h.day_row(st, arrival.add_days(k));
            dr.emplace_back(s("match1"), id);
            dr.emplace_back(s("reg"), id.mid(1));
            h.insert(s("s_reser_d"), dr);
        }
        h.booking(id, 1, room,
                  {{s("beds"), decimal(1)}, {s("match1r"), xbase::padr(id, 57)}, {s("rtypeused"), s("*")}, {s("checkio"), s("1")}});
    }
    return history_rows;
}

engines::desklists::fill_input departures_of_the_day()
{
    engines::desklists::fill_input in;
    in.house = framework::house_key(s("001"), s("001"));
    in.first = departure_day;
    in.end = departure_day.add_days(1);
    in.today = departure_day;
    in.now_hhmm = 1200;
    return in;
}

// One table's writes of a stay: the changed columns of its rows, with the values the batch
// wrote, as an UPDATE by record id.
struct table_writes {
    QByteArray table;
    QStringList changed;
    std::vector<std::pair<long long, std::vector<cell>>> rows;   // record id, values of `changed`
    std::vector<std::vector<cell>> before;                         // the values before the batch
    sqlite3_stmt* update = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bench::sync_counter::install();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    reservation::register_forms();
    desklists::register_forms();
    fixtures::desk_globals();
    const double scale = qEnvironmentVariableIsSet("HQ_DESKLISTS_SCALE") ? qEnvironmentVariable("HQ_DESKLISTS_SCALE").toDouble() : 1.0;
    const int rounds = 9;
    {
        fixtures::form_desk d;
        auto t0 = std::chrono::steady_clock::now();
        const long long history_rows = build(d, std::max(30, int(730 * scale)), std::max(5, int(100 * scale)));
        std::printf("built in %.1f s\n", bench::ms_since(t0) / 1000);
        // The history is written as it stands (its random rooms overlap); the desk's rules
        // hold from here on.
        framework::set_session_rules(engines::reservation::session_rules());
        d.ready();
        {
            // The rows came in over earlier days, whose desks' sessions closed behind them:
            // the layer's upkeep at a session's end has given the planner its statistics.
            db::session earlier(d.h.installation());
            engines::desklists::departures_list l;
            l.fillgrid(earlier, departures_of_the_day());
        }
        const QString file = QDir(d.h.root()).filePath(s("DATA_VAR/hqvar.db"));
        raw_writer w(file);
        engines::desklists::departures_list list;
        list.fillgrid(d.h.session(), departures_of_the_day());
        if (list.rows().size() != size_t(stays))
            qFatal("the departures list shows %zu stays, not %d", list.rows().size(), stays);

        // A first batch tells the writes of a check-out: the columns it changed, and rows
        // it added to any table of the file.
        std::map<QByteArray, long long> counts;
        std::vector<QByteArray> all_tables;
        {
            sqlite3_stmt* t = w.prepare("SELECT name FROM sqlite_master WHERE type = 'table'");
            while (sqlite3_step(t) == SQLITE_ROW)
                all_tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(t, 0)));
            sqlite3_reset(t);
        }
        for (const QByteArray& t : all_tables)
            counts[t] = count_rows(w, t);
        std::vector<snapshot> before;
        std::vector<QStringList> columns(std::size(stay_tables));
        for (size_t i = 0; i < std::size(stay_tables); ++i)
            before.push_back(read_stays(w, stay_tables[i], columns[i]));
        const desklists::batch_outcome first = desklists::batch_checkout(list, s("001"), s("001"));
        if (first.checked_out != stays)
            qFatal("the batch checked out %d of %d stays (%zu refused%s%s)", first.checked_out, stays, first.refused.size(),
                   first.refused.empty() ? "" : ": ", first.refused.empty() ? "" : qPrintable(first.refused[0].reason));
        for (const QByteArray& t : all_tables)
            if (const long long n = count_rows(w, t); n != counts[t])
                std::printf("(e) the batch added %lld rows to %s\n", n - counts[t], t.constData());
        std::vector<table_writes> writes;
        for (size_t i = 0; i < std::size(stay_tables); ++i) {
            QStringList cols;
            const snapshot after = read_stays(w, stay_tables[i], cols);
            table_writes tw{stay_tables[i], {}, {}, {}, nullptr};
            std::vector<int> changed;
            for (int c = 0; c < cols.size(); ++c)
                for (const auto& [id, row] : after)
                    if (before[i].count(id) && before[i].at(id)[size_t(c)] != row[size_t(c)]) {
                        changed.push_back(c);
                        tw.changed << cols[c];
                        break;
                    }
            if (changed.empty())
                continue;
            for (const auto& [id, row] : after) {
                std::vector<cell> v, was;
                for (int c : changed) {
                    v.push_back(row[size_t(c)]);
                    was.push_back(before[i].count(id) ? before[i].at(id)[size_t(c)] : row[size_t(c)]);
                }
                tw.rows.emplace_back(id, std::move(v));
                tw.before.push_back(std::move(was));
            }
            QByteArray sql = "UPDATE " + tw.table + " SET ";
            for (int k = 0; k < tw.changed.size(); ++k)
                sql += (k ? ", " : "") + tw.changed[k].toUtf8() + " = ?" + QByteArray::number(k + 1);
            sql += " WHERE rowid = ?" + QByteArray::number(tw.changed.size() + 1);
            tw.update = w.prepare(sql);
            std::printf("(e) writes per stay: %s (%zu rows): %s\n", tw.table.constData(), tw.rows.size() / stays,
                        qPrintable(tw.changed.join(u' ')));
            writes.push_back(std::move(tw));
        }

        // Back to checked in, untimed, with the list refilled as the desk shows it.
        // Every column the batch changed back to its value before it, in one transaction.
        const auto back = [&] {
            w.exec_kept("BEGIN IMMEDIATE");
            for (table_writes& tw : writes)
                for (size_t k = 0; k < tw.rows.size(); ++k) {
                    for (size_t c = 0; c < tw.before[k].size(); ++c)
                        written_rows::bind(tw.update, int(c + 1), tw.before[k][c]);
                    sqlite3_bind_int64(tw.update, int(tw.before[k].size() + 1), tw.rows[k].first);
                    bench::run(tw.update);
                }
            w.exec_kept("COMMIT");
            list.cfrom = true;
            list.crefresh = true;
            list.fillgrid(d.h.session(), departures_of_the_day());
        };
        back();
        int checked_out = 0;
        const auto batch = [&] { checked_out = desklists::batch_checkout(list, s("001"), s("001")).checked_out; };
        // Each stay's writes, by its ident: one transaction a stay.
        std::map<QByteArray, std::vector<bench::checkout::row_write>> per_stay;
        for (table_writes& tw : writes)
            for (size_t k = 0; k < tw.rows.size(); ++k) {
                sqlite3_stmt* q = w.prepare("SELECT ident FROM " + tw.table + " WHERE rowid = " + QByteArray::number(tw.rows[k].first));
                if (sqlite3_step(q) == SQLITE_ROW)
                    per_stay[reinterpret_cast<const char*>(sqlite3_column_text(q, 0))].push_back(
                        {tw.table, tw.rows[k].first, tw.changed, tw.rows[k].second});
                sqlite3_reset(q);
            }
        bench::checkout::raw_checkout raw(file, "001", "001", {"s_reser", "s_reser_p", "s_reser_hq", "s_reser_d"});
        const auto floor = [&] { raw.run(per_stay); };
        // The stays' rows as either side leaves them, compared before the rounds.
        const auto stays_now = [&] {
            bench::answer a;
            for (const char* t : stay_tables) {
                QStringList cols;
                for (const auto& [id, row] : read_stays(w, t, cols)) {
                    QByteArray line = QByteArray(t) + '|' + QByteArray::number(id);
                    for (size_t c = 0; c < row.size(); ++c) {
                        // the times of the writes are the clock's, not the check-out's
                        if (cols[int(c)] == u"cdate" || cols[int(c)] == u"wdate")
                            continue;
                        const cell& v = row[c];
                        line += '|' + QByteArray::number(v.type) + ':' + (v.type == SQLITE_INTEGER ? QByteArray::number(v.i)
                                                                          : v.type == SQLITE_FLOAT ? QByteArray::number(v.f, 'g', 17)
                                                                                                   : v.bytes);
                    }
                    a.line(line);
                }
            }
            return a;
        };
        batch();
        const bench::answer by_batch = stays_now();
        back();
        floor();
        bench::expect_same("(e) batch check-out", by_batch, stays_now());
        back();
        // The batch writes the reservations' file, which drops what was kept of it; the forms'
        // configuration and the guests stay kept while their files stay as they were: cold,
        // another desk's commit to each after each side (so before each batch); warm, on
        // unchanged files. The goal holds for cold.
        bench::other_desk desks({d.h.installation()->database_file(s("hqfix")), d.h.installation()->database_file(s("hqshared"))});
        const auto commit = [&] { desks.commit(); };
        const QByteArray name = "(e) batch check-out " + QByteArray::number(stays) + " stays (" + QByteArray::number(history_rows)
                                + " day rows)";
        for (const bool cold : {true, false}) {
            if (cold)
                commit();
            const bench::measured_comparison c = bench::interleave_measured(rounds, batch, floor, [&] {
                back();
                if (cold)
                    commit();
            });
            if (checked_out != stays)
                qFatal("a timed batch checked out %d of %d stays", checked_out, stays);
            bench::print_measured((name + (cold ? ", cold" : ", warm")).constData(), c, {"batch", "floor", 1});
            if (cold && c.ratio > 3)
                std::printf("(e) over the goal\n");
            std::printf("(e) %.2f ms a stay, floor %zu transactions, syncs a stay: batch %.1f, floor %.1f\n", c.code.wall / stays,
                        per_stay.size(), c.code.syncs / stays, c.floor.syncs / stays);
        }
        desk_api::reser_pool::as_reser().clear();
    }
    return 0;
}

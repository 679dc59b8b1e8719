// bench_reser_propagate: what follows a reservation's save, and its expert copy, against the
// raw SQL of the same work, under the offscreen platform.
//
//   pickup diff 500 lines    the pick-up step after a save that left the 500 invoice lines of
//                            a reservation (250 groups) unchanged: the groups after the save
//                            against those noted when editing began, nothing to log.
//                            Floor: one GROUP BY over the same lines through the sqlite3 C
//                            API, prepared once, every column of every result row read.
//   expert copy 20x30        the form's expert copy of a reservation with 20 paths of 30
//                            nights in 40 rooms (600 board and 600 day rows) and its write in
//                            one transaction, the room check of every save included. Floor:
//                            the new identity drawn from its counter (c_number "ident") in a
//                            transaction of its own, as the copy draws it when it begins,
//                            long before its save; then INSERT ... SELECT of the same rows
//                            (head, paths, room bookings, board rows, day rows) under that
//                            identity and the room check's reads (every booking of the copy's
//                            rooms on the copy's nights, with the rooms' beds: one statement,
//                            every row stepped) in one transaction.
//
// The floors' statements are prepared once, as the layer keeps its own. The copy is removed
// again after each round, outside the times. Interleaved rounds, the one
// that went first goes second in the next; medians of the times and of the per-round ratios.
// Output: <case>: layer <ms> ms, raw <ms> ms, ratio <r>. HQ_BENCH_ROUNDS=n runs n rounds of each
// (for a profiler).
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include <QApplication>

#include "bench_raw.h"
#include "bench_timing.h"
#include "engines/reservation/reser_save.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reservation/form/reser_copy.h"
#include "reservation/form/reser_propagate.h"
#include "reservation/form/s_reser.h"
#include "reservation/reservation_forms.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::value;

namespace {

const int rounds = qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("HQ_BENCH_ROUNDS") : 15;
const xbase::date arrival = ymd(2030, 6, 10);

QString s(const char* t) { return QString::fromLatin1(t); }

class raw {
public:
    explicit raw(const db::installation& inst)
    {
        if (sqlite3_open_v2(inst.database_file(s("hqvar")).toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr))
            qFatal("cannot open hqvar");
        sqlite3_busy_timeout(db_, 5000);
    }
    ~raw()
    {
        for (sqlite3_stmt* st : kept_)
            sqlite3_finalize(st);
        sqlite3_close(db_);
    }
    void exec(const std::string& sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK)
            qFatal("raw: %s (%s)", err, sql.c_str());
    }
    // A statement prepared once, as the layer keeps its own.
    sqlite3_stmt* keep(const std::string& sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            qFatal("raw: %s (%s)", sqlite3_errmsg(db_), sql.c_str());
        kept_.push_back(st);
        return st;
    }
    // Every row of a kept statement stepped and every column of it read; the number of rows.
    static int rows(sqlite3_stmt* st)
    {
        sqlite3_reset(st);
        long long n = 0;
        bench::raw_db::read_all(st, n);
        if (sqlite3_reset(st) != SQLITE_OK)
            qFatal("raw: %s", sqlite3_errmsg(sqlite3_db_handle(st)));
        return int(n);
    }
    // The stored columns of a table but the record number.
    std::vector<std::string> columns(const std::string& table)
    {
        std::vector<std::string> out;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, ("PRAGMA table_info(" + table + ")").c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            const std::string c = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            if (c != "pkey" && c != "_recno" && c != "_ver")
                out.push_back(c);
        }
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> kept_;
};

std::string ident_text(const QString& tag) { return house_fixture::ident(tag).toStdString(); }

// INSERT ... SELECT of one table's rows of `from` under `to`.
std::string copy_rows(raw& r, const std::string& table, const std::string& from, const std::string& to)
{
    std::string cols, sel;
    for (const std::string& c : r.columns(table)) {
        cols += (cols.empty() ? "" : ", ") + c;
        sel += (sel.empty() ? "" : ", ") + (c == "ident" ? "'" + to + "'" : c);
    }
    return "INSERT INTO " + table + " (" + cols + ") SELECT " + sel + " FROM " + table + " WHERE _del = 0 AND org = '001' AND firm = '001' AND ident = '" +
           from + "'";
}

void report(const char* name, const std::vector<double>& layer, const std::vector<double>& floor)
{
    std::vector<double> ratio;
    for (size_t i = 0; i < layer.size(); ++i)
        ratio.push_back(layer[i] / floor[i]);
    std::printf("%s: layer %.2f ms, raw %.2f ms, ratio %.2f\n", name, bench::median(layer), bench::median(floor), bench::median(ratio));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    framework::g() = {};
    framework::g().run.g_autostart = true;
    framework::g().inst.g_org = s("001");
    framework::g().inst.g_firm = s("001");
    framework::g().inst.g_currency = s("EUR ");
    framework::g().user.g_user = s("BENCH     ");
    os::clock::set(QDateTime(QDate(2030, 6, 1), QTime(9, 0)));
    framework::set_session_rules(engines::reservation::session_rules());
    reservation::register_forms();
    forms::messages::set_responder([](const forms::question&) { return 2; });

    house_fixture h;
    h.house();
    QString type(60, u' ');
    type[1] = u'Y', type[5] = u'Y';
    h.code(s("regcode"), s("01"), type);
    h.guest(house_fixture::guest_no(1), s("ST"), {{s("name1"), s("Bench")}});
    for (int r = 1; r <= 40; ++r)
        h.room(QStringLiteral("R%1").arg(r, 3, 10, QChar(u'0')), 4, 1);
    const auto at = [](xbase::date d, int hour) { return value(xbase::datetime::from_parts(d, hour)); };

    // --- pick-up: 500 lines in 250 groups ------------------------------------------------
    h.reservation(s("LINES"), s("1"), house_fixture::guest_no(1), {{s("regcode"), s("01")}});
    h.session().begin();
    for (int i = 0; i < 500; ++i)
        h.journal_line(s("LINES"), 1 + i / 100, QStringLiteral("A%1").arg(i % 125, 3, 10, QChar(u'0')), arrival.add_days(i % 2), 1,
                       dec("40"), s("1"), dec("10"),
                       {{s("eamount"), dec("40")}, {s("etaxa"), dec("4")}, {s("epricea"), dec("40")}, {s("artd1"), s("Night")}});
    h.session().commit();

    // --- copy: 20 paths of 30 nights, two rooms each -----------------------------------------
    h.reservation(s("COPY"), s("2"), house_fixture::guest_no(1),
                  {{s("regcode"), s("01")}, {s("store"), s("Y")}, {s("arrival"), at(arrival, 14)},
                   {s("departure"), at(arrival.add_days(30), 10)}, {s("count"), dec("20")}, {s("number"), dec("40")}});
    const QString copy_ident = house_fixture::ident(s("COPY"));
    h.session().begin();
    for (int p = 1; p <= 20; ++p) {
        h.path(s("COPY"), p, arrival, 30, 2, {{s("count"), dec(QByteArray::number(p).constData())}, {s("boardtype"), s("HP")}});
        for (int k = 0; k < 2; ++k)
            h.booking(s("COPY"), p, QStringLiteral("R%1").arg(2 * p - 1 + k, 3, 10, QChar(u'0')), {{s("beds"), dec("1")}});
        house_fixture::stay st;
        st.ident = s("COPY");
        st.position = p;
        st.beds = dec("2");
        st.number = 2;
        h.days(st, arrival, 30);
        for (int n = 0; n < 30; ++n)
            h.insert(s("s_reser_bo"), {{s("ident"), copy_ident}, {s("pos"), dec(QByteArray::number(p).constData())},
                                       {s("regdate"), arrival.add_days(n)}, {s("position"), s("0001")}, {s("boardtype"), s("HP")},
                                       {s("quantity"), dec("2")}});
    }
    h.session().commit();

    nelvform::set_installation(h.installation());
    const xbase::value args[] = {value(s("001")), value(s("001"))};
    auto* f = dynamic_cast<reservation::s_reser*>(forms::form_registry::make(s("s_reser"), args));
    raw r(*h.installation());

    // the snapshot when editing began, as the edit button takes it
    f->ident(house_fixture::ident(s("LINES")));
    f->btns->navrefresh();
    f->save().snapshot();
    std::vector<double> layer, floor;
    const std::string lines_sql =
        "SELECT jtype, jreal_date, jben_date, article, epricea, jtax, vat, jbuilder, account_j, jsubtype, ecurrency, SUM(jquantity), "
        "SUM(eamount + eround), SUM(etaxa), SUM(arrivals), SUM(overnights * jquantity), MAX(artd1) FROM s_journal "
        "WHERE _del = 0 AND org = '001' AND firm = '001' AND ident = '" + ident_text(s("LINES")) +
        "' GROUP BY jtype, jreal_date, jben_date, article, epricea, jtax, vat, jbuilder, account_j, jsubtype, ecurrency";
    sqlite3_stmt* lines = r.keep(lines_sql);
    int groups = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto one = [&] { layer.push_back(bench::ms([&] { f->propagation().afterupdaterows(s("U")); })); };
        const auto two = [&] { floor.push_back(bench::ms([&] { groups = raw::rows(lines); })); };
        if (i % 2) {
            two();
            one();
        } else {
            one();
            two();
        }
    }
    if (groups != 250 || f->propagation().pickup().pending() != 0)
        qFatal("pick-up: %d groups", groups);
    report("pickup diff 500 lines", layer, floor);

    // --- the copy -------------------------------------------------------------------------
    f->ident(copy_ident);
    f->btns->navrefresh();
    const std::string target = ident_text(s("RAWCOPY"));
    const std::vector<std::string> tables = {"s_reser", "s_reser_p", "s_reser_hq", "s_reser_bo", "s_reser_d"};
    std::vector<sqlite3_stmt*> inserts;
    for (const std::string& t : tables)
        inserts.push_back(r.keep(copy_rows(r, t, copy_ident.toStdString(), target)));
    // What the room check reads inside the save's transaction: for each room booking of the
    // copy, the room's beds and every booking of that room on each of the booking's nights
    // (in this order: the files carry no statistics the planner could take it from).
    const std::string check_sql =
        "SELECT c.room, n.regdate, s.bed, s.sparebed, h.beds, h.bfill, h.info FROM s_reser_hq c "
        "CROSS JOIN s_room s ON s._del = 0 AND s.org = c.org AND s.firm = c.firm AND s.room = c.room "
        "CROSS JOIN s_reser_d n ON n._del = 0 AND n.org = c.org AND n.firm = c.firm AND n.ident = c.ident AND n.position = c.position "
        "AND n.quota <> '0' AND n.reduce_q <> 'U' "
        "CROSS JOIN s_reser_hq h ON h._del = 0 AND h.org = c.org AND h.firm = c.firm AND h.room = c.room "
        "CROSS JOIN s_reser_d d ON d._del = 0 AND d.org = h.org AND d.firm = h.firm AND d.ident = h.ident AND d.position = h.position "
        "AND d.regdate = n.regdate AND d.quota <> '0' AND d.reduce_q <> 'U' "
        "WHERE c._del = 0 AND c.org = '001' AND c.firm = '001' AND c.ident = '" + target + "'";
    sqlite3_stmt* check = r.keep(check_sql);
    // The identity's counter raised, as the copy's draw raises it (the text it keeps).
    sqlite3_stmt* draw = r.keep("UPDATE c_number SET anumber = ?1 WHERE _del = 0 AND field IN ('ident', 'ident     ')");
    int draws = 0;
    int checked = 0;
    layer.clear();
    floor.clear();
    std::vector<double> copying;
    const auto remove = [&](const std::string& ident) {
        for (const std::string& t : tables)
            r.exec("DELETE FROM " + t + " WHERE ident = '" + ident + "'");
    };
    for (int i = 0; i < rounds; ++i) {
        const auto one = [&] {
            QString made;
            layer.push_back(bench::ms([&] {
                f->copies().cmdexpert_click();
                made = f->session().at(s("s_reser")).text(s("ident"));
                f->save().write();
            }));
            if (!f->btns->addmode())
                qFatal("copy: not in add mode");
            f->btns->cmdedit_click(true);
            remove(made.toStdString());
            for (db::cursor* c : f->save().tables().in_order())
                c->refresh();
            f->ident(copy_ident);
            f->btns->navrefresh();
        };
        const auto two = [&] {
            double drawing = 0;
            floor.push_back(bench::ms([&] {
                drawing = bench::ms([&] {
                    r.exec("BEGIN IMMEDIATE");
                    sqlite3_reset(draw);
                    sqlite3_bind_text(draw, 1, target.c_str(), int(target.size()), SQLITE_STATIC);
                    if (sqlite3_step(draw) != SQLITE_DONE)
                        qFatal("raw: %s", sqlite3_errmsg(sqlite3_db_handle(draw)));
                    draws += sqlite3_changes(sqlite3_db_handle(draw));
                    r.exec("COMMIT");
                });
                r.exec("BEGIN IMMEDIATE");
                for (sqlite3_stmt* st : inserts)
                    raw::rows(st);
                checked = raw::rows(check);
                r.exec("COMMIT");
            }));
            copying.push_back(floor.back() - drawing);
            remove(target);
        };
        if (i % 2) {
            two();
            one();
        } else {
            one();
            two();
        }
    }
    if (checked != 40 * 30 * 2)
        qFatal("copy: the room check read %d rows", checked);
    if (draws != rounds)
        qFatal("copy: the identity's counter raised %d times", draws);
    report("expert copy 20x30", layer, floor);
    // Against the floor of the rounds before, which drew no identity.
    report("expert copy 20x30, floor without the draw", layer, copying);
    delete f;
    return 0;
}

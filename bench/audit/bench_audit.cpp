// The audit trail's cost inside the saves, on the SQLite files:
// (a) the save of a reservation family (a head with two memos and 99 paths) logged, against
//     the same save unlogged and against raw prepared inserts of the same rows and log rows
//     (learnt from the code's first save) in one transaction over hqvar and hqfix;
// (b) 10,000 set-wise one-field updates logged, against the raw plan of the same rows;
// (c) the viewer's one-day search (10,000 of 1,000,000 log rows) against the range SELECT of
//     the same rows; (d) one record's history against an indexed look-up;
// (e) the export of 100,000 records, against a raw copy into a set of the same tables and
//     indexes, and the trim of 500,000 against one UPDATE; (f) the roll back of 10,000 records
//     against keyed raw updates from the log and the run's record in the other log.
// The floors of (a), (b), (e) and (f) (family_floor, setwise_floor, export_floor, rollback_floor)
// work on copies of the same files (or into the same kind of set) with the same indexes and
// settings, and their answer is compared with the code's first; so are the rows of (c) and (d).
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "engines/admin/audit_trail.h"
#include "engines/admin/varnak.h"
#include "bench_raw.h"
#include "bench_row_diff.h"
#include "bench_syncs.h"
#include "bench_timing.h"
#include "export_floor.h"
#include "family_floor.h"
#include "log_read_floor.h"
#include "rollback_floor.h"
#include "setwise_floor.h"
#include "fixtures/house_fixture.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace {

using bench::audit::digest;
using bench::audit::digest_of_file;
using bench::audit::log_columns;

QString s(const char* t) { return QString::fromLatin1(t); }

void same_answer(const char* what, const QByteArray& code, const QByteArray& floor)
{
    if (code != floor)
        qFatal("%s: the floor's answer differs from the code's (%s against %s)", what, code.constData(), floor.constData());
    std::printf("%s: the floor writes what the code writes (%s)\n", what, code.constData());
}

// The rows `sql` gives on `db`, a line each (every column named with its value): an answer
// whose first difference expect_same shows.
bench::answer rows_answer(sqlite3* db, const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        qFatal("rows: %s: %s", sqlite3_errmsg(db), sql.constData());
    bench::answer a;
    while (sqlite3_step(st) == SQLITE_ROW)
        a.line(bench::row_text(st));
    sqlite3_finalize(st);
    return a;
}

// (a) one family saved in one save: a head with two memos and 99 paths.
void family_case(fixtures::house_fixture& h)
{
    db::session& ss = h.session();
    db::cursor& head = ss.open(s("s_reser"), s("b_reser"));
    db::cursor& paths = ss.open(s("s_reser_p"), s("b_reser_p"));
    const int ih = head.field_index(s("ident")), ip = paths.field_index(s("ident")), ipos = paths.field_index(s("position"));
    const int im = head.field_index(s("memo")), it = head.field_index(s("text"));
    int family = 0;
    const auto save_family = [&] {
        const QString ident = xbase::padr(s("B%1").arg(++family), 17);
        head.append({{head.field_index(s("org")), s("001")}, {head.field_index(s("firm")), s("001")}, {ih, ident},
                     {im, xbase::value::memo(s("memo of %1").arg(family))}, {it, xbase::value::memo(s("text of %1").arg(family))}});
        for (int p = 1; p <= 99; ++p)
            paths.append({{paths.field_index(s("org")), s("001")}, {paths.field_index(s("firm")), s("001")}, {ip, ident},
                          {ipos, xbase::value(xbase::decimal(p))}, {paths.field_index(s("rt_name")), s("path %1").arg(p)}});
        ss.save({&head, &paths});
    };
    const auto logged = [&] {
        framework::g().inst.g_audit = true;
        save_family();
    };
    const auto unlogged = [&] {
        framework::g().inst.g_audit = false;
        save_family();
    };
    // the floor: copies of the files as they stand before the first save; the rows the code
    // adds in its first logged save learnt, the floor's first two families compared with the
    // code's in every table either wrote
    const QString fix = ss.inst().database_file(s("hqfix")), var = ss.inst().database_file(s("hqvar"));
    bench::audit::family_floor raw(QDir(h.root()).filePath(s("floor_a")), var, fix);
    const auto ident_of = [](int f) { return xbase::padr(s("B%1").arg(f), 17).toUtf8(); };
    const auto memos_of = [](int f) { return std::vector<QByteArray>{s("memo of %1").arg(f).toUtf8(), s("text of %1").arg(f).toUtf8()}; };
    QByteArray summary;
    {
        bench::written_rows w({{"hqvar", var}, {"hqfix", fix}});
        summary = w.written_by(logged);
        raw.learn(w, ident_of(family), memos_of(family));
    }
    int rfamily = 0;
    const auto floor = [&] {
        ++rfamily;
        raw.save(ident_of(rfamily), memos_of(rfamily));
    };
    // a second family on each side, the floor's with its ident, memos and numbers drawn anew
    logged();
    floor();
    floor();
    {
        // every table the saves wrote, whole, as the code left it and as the floor did
        const bench::raw_db code_var(var), code_fix(fix);
        for (const QByteArray& written : summary.split(' ')) {
            if (written.isEmpty() || written.startsWith('+') || written.startsWith('~') || written.startsWith('-') || written.startsWith('['))
                continue;
            const bool in_fix = written.startsWith("nelv_log");
            const QByteArray sql = "SELECT * FROM %1" + written + " ORDER BY _recno";
            const bench::answer by_code = rows_answer((in_fix ? code_fix : code_var).handle(), QByteArray(sql).replace("%1", ""));
            const bench::answer by_floor = rows_answer(raw.handle(), QByteArray(sql).replace("%1", in_fix ? "hqfix." : "hqvar."));
            bench::expect_same(("a " + written).constData(), by_code, by_floor);
            std::printf("a %s: the floor writes what the code writes (%zu rows)\n", written.constData(), by_code.lines().size());
        }
        std::printf("a: the save writes %s\n", summary.constData());
    }
    bench::compare_measured("a_family_vs_unlogged", logged, unlogged, 15, {"logged", "unlogged"});
    bench::compare_measured("a_family_vs_raw", logged, floor, 15, {"logged", "raw"});
    framework::g().inst.g_audit = true;
}

// (b) 10,000 rooms' description in one set-wise UPDATE, against the best raw plan of the same
// rows on copies of the same files: the old descriptions and keys read, one UPDATE, the
// numbers drawn in the key row, 10,000 log rows inserted into the log table with its indexes,
// in one transaction over hqvar and hqfix.
void setwise_case(fixtures::house_fixture& h)
{
    db::session& ss = h.session();
    db::cursor& rooms = ss.open(s("s_room"), s("b_room"));
    framework::g().inst.g_audit = false;
    for (int r = 0; r < 10000; ++r)
        rooms.append({{0, s("001")}, {1, s("001")}, {2, s("R%1").arg(r)}});
    ss.save({&rooms});
    ss.close(s("b_room"));
    framework::g().inst.g_audit = true;
    const QString fix = ss.inst().database_file(s("hqfix")), var = ss.inst().database_file(s("hqvar"));
    bench::audit::setwise_floor raw(QDir(h.root()).filePath(s("floor_b")), fix, var);
    int round = 0, rround = 0;
    const auto logged = [&] { ss.execute(s("UPDATE s_room SET descript = ?"), {s("round %1").arg(++round)}); };
    const auto floor = [&] { raw.update(++rround); };
    // the same answer: one round of each on the same rows
    logged();
    raw.learn_constants(fix);
    floor();
    const QByteArray cols = log_columns(fix, "nelv_log");
    const QByteArray rooms_sql = "SELECT _recno, _del, _ver, descript FROM %1s_room ORDER BY _recno";
    const QByteArray log_sql = "SELECT " + cols + " FROM %1nelv_log ORDER BY ilog_key";
    const auto on = [](QByteArray sql, const char* schema) { return sql.replace("%1", schema); };
    same_answer("b rooms", digest_of_file(var, on(rooms_sql, "").constData()), digest(raw.handle(), on(rooms_sql, "hqvar.").constData()));
    same_answer("b log", digest_of_file(fix, on(log_sql, "").constData()), digest(raw.handle(), on(log_sql, "hqfix.").constData()));
    bench::compare_measured("b_setwise_10000", logged, floor, 7, {"logged", "raw"});
}

// The log's rows of the viewer's, history's, export's and trim's cases: 1,000,000, fewer for
// a quick run or a profiler (HQ_AUDIT_ROWS).
long long log_rows()
{
    static const long long n = qEnvironmentVariableIsSet("HQ_AUDIT_ROWS") ? qEnvironmentVariableIntValue("HQ_AUDIT_ROWS") : 1000000;
    return n;
}

// (e) the export of 100,000 log rows into a set of its own, against a raw range copy into
// the same kind of file; the trim of 500,000 rows, against one raw UPDATE of their marks.
void export_trim_cases(fixtures::house_fixture& h, engines::admin::varnak& v)
{
    db::session& ss = h.session();
    const QString file = ss.inst().database_file(s("hqfix"));
    const long long last = 100000 + log_rows() - 1;
    const long long from = last - 1 - 100000;  // the newest row waits for a later one
    const QString set = QDir(h.root()).filePath(s("export.DBF")), rawset = QDir(h.root()).filePath(s("export_raw.db"));
    // every column but the record number, which each set gives its rows anew
    const QByteArray log_cols = log_columns(file, "nelv_log") + ", tupd_when", memo_cols = log_columns(file, "nelv_log_m");
    long long got = 0;
    const auto code = [&] { got = v.Export(ss, from, set, 5); };
    long long rgot = 0;
    const auto floor = [&] { rgot = bench::audit::export_floor(file, rawset, from, log_cols, memo_cols); };
    const auto fresh = [&] {
        QFile::remove(set);
        QFile::remove(rawset);
    };
    // the same answer: the rows of the two sets and the indexes they carry
    fresh();
    code();
    floor();
    const QByteArray rows_sql = "SELECT " + log_cols + " FROM nelv_log ORDER BY ilog_key";
    const char* index_sql = "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name LIKE 'nelv_log%' ORDER BY name";
    same_answer("e rows", digest_of_file(set, rows_sql.constData()), digest_of_file(rawset, rows_sql.constData()));
    same_answer("e indexes", digest_of_file(set, index_sql), digest_of_file(rawset, index_sql));
    if (got != rgot)
        qFatal("e: the export ends at %lld, the floor at %lld", got, rgot);
    fresh();
    bench::compare("e_export_100000", code, floor, 5, {"export", "raw"}, fresh);
    std::printf("e exported to key %lld\n", got);

    // the trim: the rows before the 500,000th by time marked deleted, the marks taken back
    // between the rounds
    const xbase::datetime day0 = xbase::datetime::from_parts(xbase::date::from_ymd(2030, 1, 1));
    const xbase::datetime cut = day0.add_seconds(log_rows() / 2 * 864 / 100);
    const auto trim = [&] { v.reorg(ss, cut); };
    long long cut_key = 0;
    ss.read_rows(s("SELECT MIN(ilog_key) FROM nelv_log WHERE tupd_when >= ?"), {xbase::value(cut)}, [&](const std::vector<xbase::value>& r) {
        cut_key = r[0].number().to_int();
        return false;
    });
    const auto raw_trim = [&] { bench::audit::trim_floor(file, cut_key); };
    const auto undo = [&] {
        bench::raw_writer w(file);
        w.exec("UPDATE nelv_log SET _del = 0 WHERE _del = 1");
    };
    // the same answer: the rows each side marks deleted
    const char* marks_sql = "SELECT ilog_key, _del FROM nelv_log ORDER BY ilog_key";
    trim();
    const QByteArray by_code = digest_of_file(file, marks_sql);
    undo();
    raw_trim();
    same_answer("e trim", by_code, digest_of_file(file, marks_sql));
    undo();
    bench::compare("e_trim_500000", trim, raw_trim, 5, {"trim", "raw"}, undo);
}

// (c) one day of 100 days of 10,000 log rows each: the viewer's read by the time tag.
void search_case(fixtures::house_fixture& h)
{
    db::session& ss = h.session();
    const QString file = ss.inst().database_file(s("hqfix"));
    db::cursor& log = ss.open(s("nelv_log"), s("b_log"));
    const xbase::datetime day0 = xbase::datetime::from_parts(xbase::date::from_ymd(2030, 1, 1));
    framework::g().inst.g_audit = false;
    for (int i = 0; i < log_rows(); ++i) {
        log.append({{0, xbase::value::integer(100000 + i)}, {1, s("U")}, {7, s("S_ROOM")}, {10, s("001001%1").arg(i % 5000)},
                    {11, xbase::value::memo(s("C~DESCRIPT~a~b~\r"))}, {15, s("CLERK")}, {16, day0.add_seconds(i * 864LL / 100)}});
        if (i % 20000 == 19999)
            ss.save({&log});
    }
    ss.save({&log});
    engines::admin::varnak& v = *engines::admin::audit_trail::oVarnak();
    const xbase::datetime from = xbase::datetime::from_parts(xbase::date::from_ymd(2030, 2, 10)), to = from.add_seconds(86399);
    std::vector<engines::admin::log_row> found;
    const auto code = [&] { found = v.search(ss, from, to); };
    bench::audit::log_read_floor raw(file);
    // the layer stores a date-time as its seconds
    const auto floor = [&] { raw.search(from.seconds(), to.seconds()); };
    code();
    {
        bench::answer by_code;
        for (const engines::admin::log_row& r : found)
            by_code.row(r.key, r.tran_type.trimmed(), r.tbl_name.trimmed(), r.rec_key.trimmed(), r.who.trimmed(), r.actions);
        bench::expect_same("c_viewer_day_search", by_code, raw.search(from.seconds(), to.seconds()));
    }
    bench::compare("c_viewer_day_search", code, floor, 9, {"viewer", "raw"});
    std::printf("c rows: viewer %zu\n", found.size());

    // (d) one record's history: its 200 rows by the table-and-key tag
    size_t hgot = 0;
    const auto history = [&] {
        const QString alias = v.BuildHistoryCursor(ss, s("s_room.descript"), xbase::value(s("0010014321")), {}, {});
        hgot = size_t(ss.at(alias).reccount());
        ss.close(alias);
    };
    const auto hfloor = [&] { raw.history("S_ROOM", "0010014321", "DESCRIPT"); };
    history();
    {
        // the history's rows, every field of each, against the floor's
        const QString alias = v.BuildHistoryCursor(ss, s("s_room.descript"), xbase::value(s("0010014321")), {}, {});
        db::cursor& hc = ss.at(alias);
        const int ik = hc.field_index(s("ilog_key")), iu = hc.field_index(s("cupdated"));
        const auto text_of = [&](const char* f) { return hc.text(QString::fromLatin1(f)).trimmed(); };
        bench::answer rows, by_code;
        long long n = 0;
        for (bool on = hc.go_top(); on && !hc.eof(); on = hc.skip()) {
            ++n;
            rows.row(hc.get_integer(ik), static_cast<long long>(hc.get(s("tupd_when")).as_datetime().seconds()), text_of("cupd_who"), text_of("corig"),
                     hc.text(iu).trimmed(), text_of("ctable"), text_of("cdatatype"), text_of("cfield"));
        }
        ss.close(alias);
        by_code.row("rows", n).append(rows);
        bench::expect_same("d_record_history", by_code, raw.history("S_ROOM", "0010014321", "DESCRIPT"));
        std::printf("d_record_history: the floor reads what the history holds (%lld rows, every field)\n", n);
    }
    bench::compare("d_record_history", history, hfloor, 9, {"history", "raw"});
    std::printf("d rows: history %zu\n", hgot);
    export_trim_cases(h, v);
}

// (f) the roll back of 10,000 logged updates, against the best raw plan on copies of the same
// files: the log rows read in key order, each line's old value put back by a keyed UPDATE of
// the row through the table's unique index, in one transaction of hqvar; then the run's record
// in the other log, a transaction of hqfix (the code's two commits, each of one file).
void rollback_case(fixtures::house_fixture& h)
{
    db::session& ss = h.session();
    db::cursor& rooms = ss.open(s("s_room"), s("f_room"));
    framework::g().inst.g_audit = false;
    for (int r = 0; r < 10000; ++r)
        rooms.append({{0, s("001")}, {1, s("001")}, {2, s("R%1").arg(r)}, {3, s("before")}});
    ss.save({&rooms});
    ss.close(s("f_room"));
    framework::g().inst.g_audit = true;
    ss.execute(s("UPDATE s_room SET descript = ?"), {s("after")});
    engines::admin::varnak& v = *engines::admin::audit_trail::oVarnak();
    const xbase::value since(xbase::date::from_ymd(2000, 1, 1));
    const auto back = [&] { v.ProcessLog(ss, {s("RB"), s("NELV_LOG"), since, true, false, 1}); };
    const auto forward = [&] { v.ProcessLog(ss, {s("RF"), s("NELV_LOG"), since, true, false, 1}); };
    const QString fix = ss.inst().database_file(s("hqfix")), var = ss.inst().database_file(s("hqvar"));
    bench::audit::rollback_floor raw(QDir(h.root()).filePath(s("floor_f")), fix, var);
    const long long since_seconds = xbase::datetime::from_parts(since.as_date()).seconds();
    const QByteArray after = QByteArray("after").leftJustified(40);
    // the run's arguments as the record in the other log names them, the counts of rows after
    const QByteArray head = ("log NELV_LOG, from " + xbase::ttoc1(xbase::datetime::from_parts(since.as_date())) + ", start key 1, logged no").toUtf8();
    const auto raw_forward = [&] { raw.forward(after); };
    const auto floor = [&] { raw.back(since_seconds, head); };
    // the same answer: one roll back of each on the same rows, the rooms in hqvar and the
    // run's record in hqfix (every column but the record number and the time, which the
    // floor takes from the code's row; every log and key table of the file)
    back();
    raw.learn_record(fix);
    floor();
    const auto on = [](const char* sql, const char* schema) { return QByteArray(sql).replace("%1", schema); };
    const char* rooms_sql = "SELECT _recno, _del, _ver, descript FROM %1s_room ORDER BY _recno";
    same_answer("f rooms", digest_of_file(var, on(rooms_sql, "").constData()), digest(raw.handle(), on(rooms_sql, "hqvar.").constData()));
    for (const char* log : {"audit_log", "nelv_log"}) {
        const QByteArray rows_sql = "SELECT " + log_columns(fix, log) + ", tupd_when FROM %1" + log + " ORDER BY ilog_key";
        const QByteArray memo_sql = "SELECT " + log_columns(fix, (QByteArray(log) + "_m").constData()) + " FROM %1" + log + "_m ORDER BY 1, 2";
        const QByteArray key_sql = QByteArray("SELECT inextkey FROM %1") + log + "_k";
        for (const QByteArray& sql : {rows_sql, memo_sql, key_sql}) {
            const bench::raw_db code_fix(fix);
            const bench::answer by_code = rows_answer(code_fix.handle(), on(sql.constData(), "")), by_floor = rows_answer(raw.handle(), on(sql.constData(), "hqfix."));
            if (by_code.empty() && by_floor.empty())
                continue;  // a table neither side wrote into
            bench::expect_same(("f " + QByteArray(log)).constData(), by_code, by_floor);
        }
        std::printf("f %s: the floor writes what the code writes (%zu rows)\n", log,
                    rows_answer(raw.handle(), on(rows_sql.constData(), "hqfix.")).lines().size());
    }
    // between the rounds both sides are rolled forward again, untimed
    bool code_back = true, floor_back = true;
    const auto again_forward = [&] {
        if (code_back)
            forward();
        if (floor_back)
            raw_forward();
        code_back = floor_back = false;
    };
    again_forward();
    bench::compare_measured("f_rollback_10000", [&] { back(); code_back = true; }, [&] { floor(); floor_back = true; }, 5,
                            {"rollback", "raw"}, again_forward);
}

}  // namespace

int main(int argc, char** argv)
{
    bench::sync_counter::install();  // before any connection opens
    QCoreApplication app(argc, argv);
    framework::set_session_rules(engines::admin::audit_trail::with_triggers(nullptr));
    framework::g().inst.g_audit = true;
    framework::g().inst.g_version = s("2.15.0");
    framework::g().user.g_user = s("BENCH     ");
    framework::g().user.g_seclevel = s("30");
    const QStringList only = app.arguments().mid(1);
    const auto wanted = [&](const char* c) { return only.isEmpty() || only.contains(QString::fromLatin1(c)); };
    if (wanted("a")) {
        fixtures::house_fixture h;
        engines::admin::audit_trail::start(h.session(), true, true);
        family_case(h);
    }
    if (wanted("b")) {
        fixtures::house_fixture h;
        engines::admin::audit_trail::start(h.session(), true, true);
        setwise_case(h);
    }
    if (wanted("c")) {
        fixtures::house_fixture h;
        engines::admin::audit_trail::start(h.session(), true, true);
        search_case(h);
    }
    if (wanted("f")) {
        fixtures::house_fixture h;
        engines::admin::audit_trail::start(h.session(), true, true);
        rollback_case(h);
    }
    engines::admin::audit_trail::stop();
    return 0;
}

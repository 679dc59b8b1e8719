// The audit trail's cost inside the saves, on the SQLite files:
// (a) the save of a reservation family (a head with two memos and 99 paths) logged, against
//     the same save unlogged and against raw prepared inserts of the rows and their log rows
//     in one transaction;
// (b) 10,000 set-wise one-field updates logged, against a raw UPDATE and the raw log inserts;
// (c) the viewer's one-day search (10,000 of 1,000,000 log rows) against the range SELECT of
//     the same rows; (d) one record's history against an indexed look-up;
// (e) the export of 100,000 records and the trim of 500,000 against a raw range copy and one
//     UPDATE; (f) the roll back of 10,000 records against keyed raw updates.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "engines/admin/audit_format.h"
#include "engines/admin/audit_trail.h"
#include "engines/admin/varnak.h"
#include "bench_raw.h"
#include "bench_timing.h"
#include "fixtures/house_fixture.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
namespace fmt = admin::audit_format;

void bind_text(sqlite3_stmt* st, int i, const QString& t)
{
    const QByteArray b = t.toUtf8();
    sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

void step(sqlite3_stmt* st)
{
    if (sqlite3_step(st) != SQLITE_DONE)
        qFatal("floor: step");
    sqlite3_reset(st);
}

// The floor's tables: rows of the width of the logged tables and the log's three tables.
struct raw_store {
    QString file;
    bench::raw_writer w;
    int fields;
    sqlite3_stmt* row;
    sqlite3_stmt* log;
    sqlite3_stmt* memo;
    sqlite3_stmt* key_up;
    sqlite3_stmt* key_get;
    // an empty file first: the floor's writer opens files that exist
    static const QString& made(const QString& f)
    {
        QFile(f).open(QIODevice::WriteOnly);
        return f;
    }
    explicit raw_store(const QString& f, int n) : file(f), w(made(f)), fields(n)
    {
        QString cols, marks;
        for (int i = 0; i < n; ++i) {
            cols += s(", f%1").arg(i);
            marks += s(", ?");
        }
        w.exec(s("CREATE TABLE IF NOT EXISTS t (_recno INTEGER PRIMARY KEY, _del, _ver%1)").arg(cols).toUtf8().constData());
        w.exec("CREATE TABLE IF NOT EXISTS lg (_recno INTEGER PRIMARY KEY, k INTEGER, typ, tbl, rkey, act, who, tm)");
        w.exec("CREATE TABLE IF NOT EXISTS lm (_recno INTEGER PRIMARY KEY, k INTEGER, fld, o, u)");
        w.exec("CREATE TABLE IF NOT EXISTS lk (n INTEGER)");
        w.exec("INSERT INTO lk SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM lk)");
        row = w.prepare(s("INSERT INTO t VALUES (NULL, 0, 0%1)").arg(marks).toUtf8().constData());
        log = w.prepare("INSERT INTO lg VALUES (NULL, ?, ?, ?, ?, ?, ?, ?)");
        memo = w.prepare("INSERT INTO lm VALUES (NULL, ?, ?, ?, ?)");
        key_up = w.prepare("UPDATE lk SET n = n + 1");
        key_get = w.prepare("SELECT n - 1 FROM lk");
    }
    long long key()
    {
        step(key_up);
        sqlite3_step(key_get);
        const long long k = sqlite3_column_int64(key_get, 0);
        sqlite3_reset(key_get);
        return k;
    }
    // One row and its log row: every field's line built from its text.
    void insert(const std::vector<QString>& values, const QString& rkey)
    {
        QString act;
        for (int i = 0; i < fields; ++i) {
            bind_text(row, i + 1, values[size_t(i)]);
            act += fmt::line(u'C', s("F%1").arg(i), QString(), values[size_t(i)]);
        }
        step(row);
        sqlite3_bind_int64(log, 1, key());
        bind_text(log, 2, s("I"));
        bind_text(log, 3, s("T"));
        bind_text(log, 4, rkey);
        bind_text(log, 5, act);
        bind_text(log, 6, s("BENCH"));
        sqlite3_bind_int64(log, 7, 0);
        step(log);
    }
};

std::vector<QString> texts_of(const db::table_def& def, int family, int pos)
{
    std::vector<QString> v;
    for (int i = 0; i < def.field_count(); ++i)
        v.push_back(s("%1-%2-%3").arg(family).arg(pos).arg(i).left(std::max(1, def.field(i).width)));
    return v;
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
    raw_store raw(QDir(h.root()).filePath(s("floor_a.db")), ss.inst().tables().at(s("s_reser_p")).field_count());
    const db::table_def& pdef = ss.inst().tables().at(s("s_reser_p"));
    int rfamily = 0;
    const auto floor = [&] {
        ++rfamily;
        raw.w.exec("BEGIN");
        for (int p = 0; p < 100; ++p)
            raw.insert(texts_of(pdef, rfamily, p), s("001001B%1").arg(rfamily));
        for (int m = 0; m < 2; ++m) {
            sqlite3_bind_int64(raw.memo, 1, rfamily);
            bind_text(raw.memo, 2, m ? s("TEXT") : s("MEMO"));
            bind_text(raw.memo, 3, QString());
            bind_text(raw.memo, 4, s("memo of %1").arg(rfamily));
            step(raw.memo);
        }
        raw.w.exec("COMMIT");
    };
    bench::compare("a_family_vs_unlogged", logged, unlogged, 15, {"logged", "unlogged"});
    bench::compare("a_family_vs_raw", logged, floor, 15, {"logged", "raw"});
    framework::g().inst.g_audit = true;
}

// (b) 10,000 rooms' description in one set-wise UPDATE.
void setwise_case(fixtures::house_fixture& h)
{
    db::session& ss = h.session();
    db::cursor& rooms = ss.open(s("s_room"), s("b_room"));
    framework::g().inst.g_audit = false;
    for (int r = 0; r < 10000; ++r)
        rooms.append({{0, s("001")}, {1, s("001")}, {2, s("R%1").arg(r)}});
    ss.save({&rooms});
    framework::g().inst.g_audit = true;
    int round = 0;
    const auto logged = [&] { ss.execute(s("UPDATE s_room SET descript = ?"), {s("round %1").arg(++round)}); };
    raw_store raw(QDir(h.root()).filePath(s("floor_b.db")), 30);
    raw.w.exec("BEGIN");
    for (int r = 0; r < 10000; ++r) {
        std::vector<QString> v(30, s("x"));
        v[2] = s("R%1").arg(r);
        for (int i = 0; i < 30; ++i)
            bind_text(raw.row, i + 1, v[size_t(i)]);
        step(raw.row);
    }
    raw.w.exec("COMMIT");
    sqlite3_stmt* upd = raw.w.prepare("UPDATE t SET f3 = ?, _ver = _ver + 1");
    sqlite3_stmt* read = raw.w.prepare("SELECT f0 || f1 || f2, f3 FROM t");
    int rround = 0;
    const auto floor = [&] {
        ++rround;
        raw.w.exec("BEGIN");
        // the old values first, as the log takes them
        std::vector<std::pair<QString, QString>> before;
        while (sqlite3_step(read) == SQLITE_ROW)
            before.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read, 0))),
                                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read, 1))));
        sqlite3_reset(read);
        bind_text(upd, 1, s("round %1").arg(rround));
        step(upd);
        for (const auto& [key, old] : before) {
            sqlite3_bind_int64(raw.log, 1, raw.key());
            bind_text(raw.log, 2, s("U"));
            bind_text(raw.log, 3, s("S_ROOM"));
            bind_text(raw.log, 4, key);
            bind_text(raw.log, 5, fmt::line(u'C', s("DESCRIPT"), old, s("round %1").arg(rround)));
            bind_text(raw.log, 6, s("BENCH"));
            sqlite3_bind_int64(raw.log, 7, 0);
            step(raw.log);
        }
        raw.w.exec("COMMIT");
    };
    bench::compare("b_setwise_10000", logged, floor, 7, {"logged", "raw"});
}

// (e) the export of 100,000 log rows into a set of its own, against a raw range copy into
// the same kind of file; the trim of 500,000 rows, against one raw UPDATE of their marks.
void export_trim_cases(fixtures::house_fixture& h, admin::varnak& v)
{
    db::session& ss = h.session();
    const QString file = ss.inst().database_file(s("hqfix"));
    const long long last = 100000 + 1000000 - 1;
    const long long from = last - 1 - 100000;  // the newest row waits for a later one
    const QString set = QDir(h.root()).filePath(s("export.DBF")), rawset = QDir(h.root()).filePath(s("export_raw.db"));
    long long got = 0;
    const auto code = [&] { got = v.Export(ss, from, set, 5); };
    const auto floor = [&] {
        QFile(rawset).open(QIODevice::WriteOnly | QIODevice::Append);  // the writer opens files that exist
        bench::raw_writer w(file);
        const QByteArray attach = "ATTACH '" + rawset.toUtf8() + "' AS x";
        w.exec(attach.constData());
        w.exec("CREATE TABLE IF NOT EXISTS x.lg AS SELECT * FROM nelv_log WHERE 0");
        w.exec("CREATE TABLE IF NOT EXISTS x.lm AS SELECT * FROM nelv_log_m WHERE 0");
        w.exec("BEGIN");
        const QByteArray copy = "INSERT INTO x.lg SELECT * FROM nelv_log WHERE _del = 0 AND ilog_key > " + QByteArray::number(from)
                                + " AND ilog_key < " + QByteArray::number(last) + " ORDER BY ilog_key";
        w.exec(copy.constData());
        w.exec("COMMIT");
    };
    const auto fresh = [&] {
        QFile::remove(set);
        QFile::remove(rawset);
    };
    fresh();
    bench::compare("e_export_100000", code, floor, 5, {"export", "raw"}, fresh);
    std::printf("e exported to key %lld\n", got);

    // the trim: the rows before the 500,000th by time marked deleted, the marks taken back
    // between the rounds
    const xbase::datetime day0 = xbase::datetime::from_parts(xbase::date::from_ymd(2030, 1, 1));
    const xbase::datetime cut = day0.add_seconds(500000LL * 864 / 100);
    const auto trim = [&] { v.reorg(ss, cut); };
    long long cut_key = 0;
    ss.read_rows(s("SELECT MIN(ilog_key) FROM nelv_log WHERE tupd_when >= ?"), {xbase::value(cut)}, [&](const std::vector<xbase::value>& r) {
        cut_key = r[0].number().to_int();
        return false;
    });
    const auto raw_trim = [&] {
        bench::raw_writer w(file);
        const QByteArray sql = "UPDATE nelv_log SET _del = 1, _ver = _ver + 1 WHERE _del = 0 AND ilog_key < " + QByteArray::number(cut_key);
        w.exec("BEGIN");
        w.exec(sql.constData());
        w.exec("COMMIT");
    };
    const auto undo = [&] {
        bench::raw_writer w(file);
        w.exec("UPDATE nelv_log SET _del = 0 WHERE _del = 1");
    };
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
    for (int i = 0; i < 1000000; ++i) {
        log.append({{0, xbase::value::integer(100000 + i)}, {1, s("U")}, {7, s("S_ROOM")}, {10, s("001001%1").arg(i % 5000)},
                    {11, xbase::value::memo(s("C~DESCRIPT~a~b~\r"))}, {15, s("CLERK")}, {16, day0.add_seconds(i * 864LL / 100)}});
        if (i % 20000 == 19999)
            ss.save({&log});
    }
    ss.save({&log});
    admin::varnak& v = *admin::audit_trail::oVarnak();
    const xbase::datetime from = xbase::datetime::from_parts(xbase::date::from_ymd(2030, 2, 10)), to = from.add_seconds(86399);
    size_t got = 0;
    const auto code = [&] { got = v.search(ss, from, to).size(); };
    bench::raw_db raw(file);
    // the columns the viewer lists, each row's texts taken as the viewer takes them
    sqlite3_stmt* st = raw.prepare("SELECT ilog_key, ctran_type, cdbc_drive, cdbc_path, cdbc_name, ctbl_drive, ctbl_path, ctbl_name, "
                                   "ctag_name, ckey_type, crec_key, mactions, lmemos, cusermsg1, cusermsg2, cupd_who, tupd_when "
                                   "FROM nelv_log WHERE _del = 0 AND tupd_when BETWEEN ? AND ? AND ctran_type IN ('I', 'U', 'D') "
                                   "ORDER BY ilog_key");
    size_t rgot = 0;
    const auto floor = [&] {
        // the layer stores a date-time as its seconds
        sqlite3_bind_int64(st, 1, from.seconds());
        sqlite3_bind_int64(st, 2, to.seconds());
        rgot = 0;
        std::vector<QString> texts;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 1; i < 16; ++i)
                texts.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
            ++rgot;
        }
        sqlite3_reset(st);
    };
    bench::compare("c_viewer_day_search", code, floor, 9, {"viewer", "raw"});
    std::printf("c rows: viewer %zu, raw %zu\n", got, rgot);

    // (d) one record's history: its 200 rows by the table-and-key tag
    size_t hgot = 0;
    const auto history = [&] {
        const QString alias = v.BuildHistoryCursor(ss, s("s_room.descript"), xbase::value(s("0010014321")), {}, {});
        hgot = size_t(ss.at(alias).reccount());
        ss.close(alias);
    };
    sqlite3_stmt* hs = raw.prepare("SELECT ilog_key, cupd_who, tupd_when, mactions FROM nelv_log WHERE _del = 0 AND ctbl_name = ? "
                                   "AND crec_key = ? ORDER BY ilog_key");
    size_t hraw = 0;
    const auto hfloor = [&] {
        const QByteArray table = QByteArray("S_ROOM").leftJustified(12, ' '), key = QByteArray("0010014321").leftJustified(67, ' ');
        sqlite3_bind_text(hs, 1, table.constData(), int(table.size()), SQLITE_STATIC);
        sqlite3_bind_text(hs, 2, key.constData(), int(key.size()), SQLITE_STATIC);
        std::vector<QString> lines;
        hraw = 0;
        while (sqlite3_step(hs) == SQLITE_ROW) {
            for (const fmt::change_line& l : fmt::read_lines(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(hs, 3)))))
                lines.push_back(l.updated);
            ++hraw;
        }
        sqlite3_reset(hs);
    };
    bench::compare("d_record_history", history, hfloor, 9, {"history", "raw"});
    std::printf("d rows: history %zu, raw %zu\n", hgot, hraw);
    export_trim_cases(h, v);
}

// (f) the roll back of 10,000 logged updates, against keyed raw updates of the rows.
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
    admin::varnak& v = *admin::audit_trail::oVarnak();
    const xbase::value since(xbase::date::from_ymd(2000, 1, 1));
    const auto back = [&] { v.ProcessLog(ss, {s("RB"), s("NELV_LOG"), since, true, false, 1}); };
    const auto again = [&] { v.ProcessLog(ss, {s("RF"), s("NELV_LOG"), since, true, false, 1}); };
    raw_store raw(QDir(h.root()).filePath(s("floor_f.db")), 30);
    raw.w.exec("BEGIN");
    for (int r = 0; r < 10000; ++r) {
        std::vector<QString> row(30, s("x"));
        row[2] = s("R%1").arg(r);
        for (int i = 0; i < 30; ++i)
            bind_text(raw.row, i + 1, row[size_t(i)]);
        step(raw.row);
    }
    raw.w.exec("COMMIT");
    raw.w.exec("CREATE INDEX IF NOT EXISTS t_key ON t (f0, f1, f2)");
    sqlite3_stmt* upd = raw.w.prepare("UPDATE t SET f3 = ?, _ver = _ver + 1 WHERE f0 = 'x' AND f1 = 'x' AND f2 = ?");
    const auto floor = [&] {
        raw.w.exec("BEGIN");
        for (int r = 9999; r >= 0; --r) {
            bind_text(upd, 1, s("before"));
            bind_text(upd, 2, s("R%1").arg(r));
            step(upd);
        }
        raw.w.exec("COMMIT");
    };
    bench::compare("f_rollback_10000", back, floor, 5, {"rollback", "raw"}, again);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    framework::set_session_rules(admin::audit_trail::with_triggers(nullptr));
    framework::g().inst.g_audit = true;
    framework::g().inst.g_version = s("2.15.0");
    framework::g().user.g_user = s("BENCH     ");
    framework::g().user.g_seclevel = s("30");
    const QStringList only = app.arguments().mid(1);
    const auto wanted = [&](const char* c) { return only.isEmpty() || only.contains(QString::fromLatin1(c)); };
    if (wanted("a")) {
        fixtures::house_fixture h;
        admin::audit_trail::start(h.session(), true, true);
        family_case(h);
    }
    if (wanted("b")) {
        fixtures::house_fixture h;
        admin::audit_trail::start(h.session(), true, true);
        setwise_case(h);
    }
    if (wanted("c")) {
        fixtures::house_fixture h;
        admin::audit_trail::start(h.session(), true, true);
        search_case(h);
    }
    if (wanted("f")) {
        fixtures::house_fixture h;
        admin::audit_trail::start(h.session(), true, true);
        rollback_case(h);
    }
    admin::audit_trail::stop();
    return 0;
}

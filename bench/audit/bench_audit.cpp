// The audit trail's cost inside the saves, on the SQLite files:
// (a) the save of a reservation family (a head with two memos and 99 paths) logged, against
//     the same save unlogged and against raw prepared inserts of the rows and their log rows
//     in one transaction;
// (b) 10,000 set-wise one-field updates logged, against the raw plan of the same rows;
// (c) the viewer's one-day search (10,000 of 1,000,000 log rows) against the range SELECT of
//     the same rows; (d) one record's history against an indexed look-up;
// (e) the export of 100,000 records, against a raw copy into a set of the same tables and
//     indexes, and the trim of 500,000 against one UPDATE; (f) the roll back of 10,000 records
//     against keyed raw updates from the log.
// The floors of (b), (e) and (f) work on copies of the same files (or into the same kind of
// set) with the same indexes and settings, and their answer is compared with the code's first.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "engines/admin/audit_trail.h"
#include "engines/admin/varnak.h"
#include "bench_raw.h"
#include "bench_syncs.h"
#include "bench_timing.h"
#include "family_floor.h"
#include "log_read_floor.h"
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

// The floor's copies of the installation's files, opened as the layer opens them: an empty
// scratch file as the main database (the super-journal of a commit across files lies beside
// it) with the copies attached under the files' names, each in the layer's journal mode,
// sync and page cache. Transactions are deferred: a file is locked only when it is read or
// written.
class floor_files {
public:
    floor_files(const QString& folder, const std::vector<std::pair<QByteArray, QString>>& files) : folder_(folder)
    {
        QDir().mkpath(folder);
        const QString main = QDir(folder).filePath(s("scratch.db"));
        QFile::remove(main);
        if (sqlite3_open_v2(main.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            qFatal("floor: %s", sqlite3_errmsg(db_));
        sqlite3_busy_timeout(db_, 10000);
        exec("PRAGMA main.journal_mode = MEMORY; PRAGMA main.synchronous = OFF");
        for (const auto& [name, source] : files) {
            const QString copy = QDir(folder).filePath(QString::fromLatin1(name) + s(".db"));
            QFile::remove(copy);
            if (!QFile::copy(source, copy))
                qFatal("floor: cannot copy %s", qPrintable(source));
            exec("ATTACH '" + copy.toUtf8() + "' AS " + name);
            exec("PRAGMA " + name + ".journal_mode = DELETE; PRAGMA " + name + ".synchronous = FULL; PRAGMA " + name + ".cache_size = -16384");
        }
    }
    ~floor_files()
    {
        for (sqlite3_stmt* st : statements_)
            sqlite3_finalize(st);
        sqlite3_close(db_);
    }
    floor_files(const floor_files&) = delete;
    floor_files& operator=(const floor_files&) = delete;
    void exec(const QByteArray& sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.constData(), nullptr, nullptr, &err) != SQLITE_OK)
            qFatal("floor: %s: %s", sql.constData(), err);
    }
    sqlite3_stmt* prepare(const QByteArray& sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(db_, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            qFatal("floor: %s: %s", sqlite3_errmsg(db_), sql.constData());
        statements_.push_back(st);
        return st;
    }
    sqlite3* handle() const { return db_; }

private:
    QString folder_;
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
};

// A digest of the rows `sql` gives on `db` (every column as text): equal digests, the same
// rows. The floors' answers are compared with the code's by it before anything is timed.
QByteArray digest(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        qFatal("digest: %s: %s", sqlite3_errmsg(db), sql);
    QCryptographicHash h(QCryptographicHash::Sha1);
    long long rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const unsigned char* v = sqlite3_column_text(st, c);
            h.addData(QByteArrayView(v ? reinterpret_cast<const char*>(v) : "<null>"));
            h.addData(QByteArrayView("|"));
        }
    }
    sqlite3_finalize(st);
    return QByteArray::number(rows) + ' ' + h.result().toHex();
}

QByteArray digest_of_file(const QString& file, const char* sql)
{
    bench::raw_db r(file);
    return digest(r.handle(), sql);
}

void same_answer(const char* what, const QByteArray& code, const QByteArray& floor)
{
    if (code != floor)
        qFatal("%s: the floor's answer differs from the code's (%s against %s)", what, code.constData(), floor.constData());
    std::printf("%s: the floor writes what the code writes (%s)\n", what, code.constData());
}

// The values of row `pos` of family `family`, a text per field cut to the field's width.
std::vector<QByteArray> texts_of(const db::table_def& def, int family, int pos)
{
    std::vector<QByteArray> v;
    const QByteArray head = QByteArray::number(family) + '-' + QByteArray::number(pos) + '-';
    for (int i = 0; i < def.field_count(); ++i)
        v.push_back((head + QByteArray::number(i)).left(std::max(1, def.field(i).width)));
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
    const db::table_def& pdef = ss.inst().tables().at(s("s_reser_p"));
    bench::audit::family_floor raw(QDir(h.root()).filePath(s("floor_a.db")), pdef.field_count());
    int rfamily = 0;
    std::vector<std::vector<QByteArray>> rows;
    const auto floor = [&] {
        ++rfamily;
        rows.clear();
        for (int p = 0; p < 100; ++p)
            rows.push_back(texts_of(pdef, rfamily, p));
        raw.save(rows, s("001001B%1").arg(rfamily).toUtf8(), rfamily, {s("memo of %1").arg(rfamily).toUtf8(), s("memo of %1").arg(rfamily).toUtf8()});
    };
    bench::compare_measured("a_family_vs_unlogged", logged, unlogged, 15, {"logged", "unlogged"});
    bench::compare_measured("a_family_vs_raw", logged, floor, 15, {"logged", "raw"});
    framework::g().inst.g_audit = true;
}

// The columns of a log table but the record number and the time of the writing, for the
// digests of log rows.
QByteArray log_columns(const QString& file, const char* table)
{
    bench::raw_db r(file);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(r.handle(), QByteArray("PRAGMA table_info(").append(table).append(")").constData(), -1, &st, nullptr);
    QByteArray cols;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QByteArray c(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        if (c != "_recno" && c != "tupd_when")
            cols += (cols.isEmpty() ? "" : ", ") + c;
    }
    sqlite3_finalize(st);
    return cols;
}

// The texts of a change line as the log stores them ("~" inside a value becomes "¬").
void put_value(std::string& out, const char* v, int n)
{
    for (int i = 0; i < n; ++i) {
        if (v[i] == '~')
            out += "\xc2\xac";
        else
            out += v[i];
    }
}

// The log's constant columns of a commit (the installation's folders, the tag, the user, the
// version) as the code stored them in its newest row: the floor writes the same.
struct log_constants {
    QByteArray dbc_drive, dbc_path, dbc_name, tbl_drive, tbl_path, tbl_name, tag, key_type, msg1, msg2, who;
    long long when = 0;
    static log_constants of(const QString& fix_file)
    {
        bench::raw_db r(fix_file);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(r.handle(),
                           "SELECT cdbc_drive, cdbc_path, cdbc_name, ctbl_drive, ctbl_path, ctbl_name, ctag_name, ckey_type, cusermsg1, "
                           "cusermsg2, cupd_who, tupd_when FROM nelv_log ORDER BY ilog_key DESC LIMIT 1",
                           -1, &st, nullptr);
        log_constants c;
        if (sqlite3_step(st) == SQLITE_ROW) {
            QByteArray* f[] = {&c.dbc_drive, &c.dbc_path, &c.dbc_name, &c.tbl_drive, &c.tbl_path, &c.tbl_name,
                               &c.tag, &c.key_type, &c.msg1, &c.msg2, &c.who};
            for (int i = 0; i < 11; ++i)
                *f[i] = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
            c.when = sqlite3_column_int64(st, 11);
        }
        sqlite3_finalize(st);
        return c;
    }
};

// The floor's insert of a log row (every field the code writes; the others take their
// defaults, as the code's do).
sqlite3_stmt* log_insert(floor_files& raw)
{
    return raw.prepare("INSERT INTO hqfix.nelv_log (ilog_key, ctran_type, cdbc_drive, cdbc_path, cdbc_name, ctbl_drive, ctbl_path, "
                       "ctbl_name, ctag_name, ckey_type, crec_key, mactions, lmemos, cusermsg1, cusermsg2, cupd_who, tupd_when) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)");
}

void bind_log(sqlite3_stmt* st, const log_constants& c, long long key, const char* type, const std::string& rkey, const std::string& act)
{
    sqlite3_bind_int64(st, 1, key);
    sqlite3_bind_text(st, 2, type, 1, SQLITE_STATIC);
    const QByteArray* f[] = {&c.dbc_drive, &c.dbc_path, &c.dbc_name, &c.tbl_drive, &c.tbl_path, &c.tbl_name, &c.tag, &c.key_type};
    for (int i = 0; i < 8; ++i)
        sqlite3_bind_text(st, 3 + i, f[i]->constData(), int(f[i]->size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 11, rkey.data(), int(rkey.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 12, act.data(), int(act.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 13, c.msg1.constData(), int(c.msg1.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 14, c.msg2.constData(), int(c.msg2.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 15, c.who.constData(), int(c.who.size()), SQLITE_STATIC);
    sqlite3_bind_int64(st, 16, c.when);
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
    floor_files raw(QDir(h.root()).filePath(s("floor_b")), {{"hqfix", fix}, {"hqvar", var}});
    int round = 0;
    const auto logged = [&] { ss.execute(s("UPDATE s_room SET descript = ?"), {s("round %1").arg(++round)}); };
    sqlite3_stmt* read = raw.prepare("SELECT org, firm, room, descript FROM hqvar.s_room WHERE _del = 0");
    sqlite3_stmt* upd = raw.prepare("UPDATE hqvar.s_room SET descript = ?, _ver = _ver + 1 WHERE _del = 0");
    sqlite3_stmt* draw = raw.prepare("UPDATE hqfix.nelv_log_k SET inextkey = inextkey + ?");
    sqlite3_stmt* drawn = raw.prepare("SELECT inextkey FROM hqfix.nelv_log_k");
    sqlite3_stmt* ins = log_insert(raw);
    log_constants c;
    int rround = 0;
    const auto floor = [&] {
        std::string value = QString(s("round %1").arg(++rround)).leftJustified(40).toStdString();
        raw.exec("BEGIN");
        // the old values and the keys first, as the log takes them
        std::vector<std::pair<std::string, std::string>> before;
        while (sqlite3_step(read) == SQLITE_ROW) {
            std::string key;
            for (int i = 0; i < 3; ++i)
                key.append(reinterpret_cast<const char*>(sqlite3_column_text(read, i)), size_t(sqlite3_column_bytes(read, i)));
            key.resize(67, ' ');
            before.emplace_back(std::move(key), std::string(reinterpret_cast<const char*>(sqlite3_column_text(read, 3)),
                                                            size_t(sqlite3_column_bytes(read, 3))));
        }
        sqlite3_reset(read);
        sqlite3_bind_text(upd, 1, value.data(), int(value.size()), SQLITE_STATIC);
        bench::run(upd);
        sqlite3_bind_int64(draw, 1, (long long)before.size());
        bench::run(draw);
        sqlite3_step(drawn);
        long long key = sqlite3_column_int64(drawn, 0) - (long long)before.size();
        sqlite3_reset(drawn);
        std::string act;
        for (const auto& [rkey, old] : before) {
            act.assign("C~DESCRIPT~");
            put_value(act, old.data(), int(old.size()));
            act += '~';
            put_value(act, value.data(), int(value.size()));
            act += "~\r";
            bind_log(ins, c, key++, "U", rkey, act);
            bench::run(ins);
        }
        raw.exec("COMMIT");
    };
    // the same answer: one round of each on the same rows
    logged();
    c = log_constants::of(fix);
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
    // The floor: the same walk to the settled end, the rows of one version copied inside
    // SQLite into a new file holding the log's three tables, their indexes built after the
    // rows (the set must have them: a set is read as a log), in the layer's file settings.
    const QByteArray fix = file.toUtf8();
    long long rgot = 0;
    const auto floor = [&] {
        QFile(rawset).open(QIODevice::WriteOnly | QIODevice::Append);  // the writer opens files that exist
        bench::raw_writer w(file);
        w.exec("PRAGMA cache_size = -16384");
        w.exec(QByteArray("ATTACH '" + rawset.toUtf8() + "' AS x").constData());
        w.exec("PRAGMA x.journal_mode = DELETE; PRAGMA x.synchronous = FULL; PRAGMA x.cache_size = -16384");
        w.exec("BEGIN");
        // the settled end: from the top down, the first key followed by the next after a
        // quiet spell of more than the gap
        sqlite3_stmt* walk = w.prepare("SELECT ilog_key, tupd_when FROM nelv_log INDEXED BY nelv_log__ilog_key2 WHERE _del = 0 "
                                       "AND ilog_key > ? ORDER BY ilog_key DESC");
        sqlite3_bind_int64(walk, 1, from);
        long long boundary = 0, later = -1, later_when = 0;
        while (sqlite3_step(walk) == SQLITE_ROW) {
            const long long k = sqlite3_column_int64(walk, 0), when = sqlite3_column_int64(walk, 1);
            if (later == k + 1 && later_when - when > 5) {
                boundary = k;
                break;
            }
            later = k;
            later_when = when;
        }
        sqlite3_reset(walk);
        // one version: up to the first row of another
        sqlite3_stmt* other = w.prepare("SELECT MIN(ilog_key) FROM nelv_log INDEXED BY nelv_log__ilog_key2 WHERE _del = 0 AND ilog_key > ?1 "
                                        "AND ilog_key <= ?2 AND cusermsg2 <> (SELECT cusermsg2 FROM nelv_log INDEXED BY nelv_log__ilog_key2 "
                                        "WHERE _del = 0 AND ilog_key > ?1 ORDER BY ilog_key LIMIT 1)");
        sqlite3_bind_int64(other, 1, from);
        sqlite3_bind_int64(other, 2, boundary);
        sqlite3_step(other);
        const long long upto = sqlite3_column_type(other, 0) == SQLITE_NULL ? boundary : sqlite3_column_int64(other, 0) - 1;
        sqlite3_reset(other);
        std::vector<QByteArray> indexes;
        sqlite3_stmt* ddl = w.prepare("SELECT type, sql FROM main.sqlite_master WHERE tbl_name IN ('nelv_log', 'nelv_log_m', 'nelv_log_k') "
                                      "AND sql IS NOT NULL ORDER BY type DESC");
        while (sqlite3_step(ddl) == SQLITE_ROW) {
            const QByteArray sql(reinterpret_cast<const char*>(sqlite3_column_text(ddl, 1)));
            const QByteArray in = QByteArray(sql).replace("CREATE TABLE ", "CREATE TABLE x.").replace("CREATE INDEX ", "CREATE INDEX x.")
                                      .replace("CREATE UNIQUE INDEX ", "CREATE UNIQUE INDEX x.");
            if (qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(ddl, 0)), "table") == 0)
                w.exec(in.constData());
            else
                indexes.push_back(in);
        }
        sqlite3_reset(ddl);
        const QByteArray range = " WHERE _del = 0 AND ilog_key > " + QByteArray::number(from) + " AND ilog_key <= " + QByteArray::number(upto)
                                 + " ORDER BY ilog_key";
        w.exec(("INSERT INTO x.nelv_log (" + log_cols + ") SELECT " + log_cols + " FROM nelv_log" + range).constData());
        w.exec(("INSERT INTO x.nelv_log_m (" + memo_cols + ") SELECT " + memo_cols + " FROM nelv_log_m" + range).constData());
        for (const QByteArray& i : indexes)
            w.exec(i.constData());
        w.exec("COMMIT");
        rgot = upto;
    };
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
    const auto hfloor = [&] { raw.history("S_ROOM", "0010014321"); };
    history();
    bench::expect_same("d_record_history", bench::answer().row("rows", (long long)hgot), bench::answer().line(raw.history("S_ROOM", "0010014321").lines().front()));
    bench::compare("d_record_history", history, hfloor, 9, {"history", "raw"});
    std::printf("d rows: history %zu\n", hgot);
    export_trim_cases(h, v);
}

// (f) the roll back of 10,000 logged updates, against the best raw plan on copies of the same
// files: the log rows read in key order, each line's old value put back by a keyed UPDATE of
// the row through the table's unique index, in one transaction of the file written.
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
    floor_files raw(QDir(h.root()).filePath(s("floor_f")), {{"hqfix", fix}, {"hqvar", var}});
    sqlite3_stmt* log = raw.prepare("SELECT ctbl_name, crec_key, mactions FROM hqfix.nelv_log WHERE _del = 0 AND ilog_key >= "
                                    "(SELECT MIN(ilog_key) FROM hqfix.nelv_log WHERE _del = 0 AND tupd_when >= ?) "
                                    "AND ctran_type IN ('I', 'U', 'D') ORDER BY ilog_key DESC");
    sqlite3_stmt* upd = raw.prepare("UPDATE hqvar.s_room SET descript = ?, _ver = _ver + 1 WHERE _del = 0 AND org = ? AND firm = ? AND room = ?");
    const long long since_seconds = xbase::datetime::from_parts(since.as_date()).seconds();
    const auto raw_replay = [&](bool to_before) {
        raw.exec("BEGIN");
        sqlite3_bind_int64(log, 1, since_seconds);
        if (!to_before)
            qFatal("f: the floor replays backwards only");
        while (sqlite3_step(log) == SQLITE_ROW) {
            const char* key = reinterpret_cast<const char*>(sqlite3_column_text(log, 1));
            const QByteArray act(reinterpret_cast<const char*>(sqlite3_column_text(log, 2)), sqlite3_column_bytes(log, 2));
            // lines "C~FIELD~old~new~\r"; this log holds the description's alone
            for (const QByteArray& line : act.split('\r')) {
                const QList<QByteArray> part = line.split('~');
                if (part.size() < 4 || part[1] != "DESCRIPT")
                    continue;
                const QByteArray old = QByteArray(part[2]).replace("\xc2\xac", "~");
                sqlite3_bind_text(upd, 1, old.constData(), int(old.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(upd, 2, key, 3, SQLITE_STATIC);
                sqlite3_bind_text(upd, 3, key + 3, 3, SQLITE_STATIC);
                sqlite3_bind_text(upd, 4, key + 6, 9, SQLITE_STATIC);
                bench::run(upd);
            }
        }
        sqlite3_reset(log);
        raw.exec("COMMIT");
    };
    sqlite3_stmt* again = raw.prepare("UPDATE hqvar.s_room SET descript = ?, _ver = _ver + 1 WHERE _del = 0");
    const QByteArray after = QByteArray("after").leftJustified(40);
    const auto raw_forward = [&] {
        raw.exec("BEGIN");
        sqlite3_bind_text(again, 1, after.constData(), int(after.size()), SQLITE_STATIC);
        bench::run(again);
        raw.exec("COMMIT");
    };
    const auto floor = [&] { raw_replay(true); };
    // the same answer: one roll back of each on the same rows
    back();
    floor();
    const char* rooms_sql = "SELECT _recno, _del, _ver, descript FROM s_room ORDER BY _recno";
    const char* raw_rooms_sql = "SELECT _recno, _del, _ver, descript FROM hqvar.s_room ORDER BY _recno";
    same_answer("f rooms", digest_of_file(var, rooms_sql), digest(raw.handle(), raw_rooms_sql));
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

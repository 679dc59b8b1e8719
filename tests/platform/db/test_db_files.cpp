// Tests of the table layer's files and locks under faults: emptied, unreadable and
// damaged database files (refused, then repaired from a kept copy), the integrity check
// of the first program, record locks that nothing beside the database can break and that
// waiters get in turn, files that killed sessions leave in the work folder, and the
// naming of a database that stays locked.
#include <sqlite3.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <thread>

#include "db_fixture.h"
#include "platform/db/store_settings.h"
#include "platform/db/cursor.h"
#include "platform/db/database_health.h"
#include "platform/db/database_repair.h"
#include "platform/db/data_stamp.h"
#include "platform/db/error.h"
#include "platform/db/integrity_check.h"
#include "platform/db/internal/layout_revision.h"
#include "platform/db/internal/page_cache.h"
#include "platform/db/internal/record_locks.h"
#include "platform/db/internal/table_layout.h"
#include "platform/db/work_folder.h"
#include "platform/xbase/convert.h"

using namespace db;
using db_test::child;
using db_test::fixture;
using xbase::date;
using xbase::decimal;
using xbase::value;

namespace {

void add_days(session& s, int n, int from = 0)
{
    cursor& d = s.open("t_day");
    for (int i = from; i < from + n; ++i) {
        d.append();
        d.replace("org", QStringLiteral("001"));
        d.replace("firm", QStringLiteral("001"));
        d.replace("regdate", date::from_ymd(2024, 1, 1).add_days(i % 365));
        d.replace("guest_r", QStringLiteral("G%1").arg(i % 97));
        d.replace("ident", QStringLiteral("R%1").arg(i, 8, 10, QChar(u'0')));
        d.replace("position", value(decimal(i % 7)));
        d.replace("beds", value(decimal(1 + i % 3)));
    }
    d.save();
    s.close("t_day");
}

void add_codes(session& s, const QStringList& codes)
{
    cursor& c = s.open("t_code");
    for (const QString& code : codes) {
        c.append();
        c.replace("code", code);
    }
    c.save();
    s.close("t_code");
}

void add_guest(session& s)
{
    cursor& g = s.open("t_guest");
    g.append();
    g.replace("guest", QStringLiteral("G"));
    g.save();
    s.close("t_guest");
}

void sql(const QString& file, const char* text)
{
    sqlite3* h = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &h), SQLITE_OK);
    QCOMPARE(sqlite3_exec(h, text, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
}

// Overwrites one page in the middle of the file with bytes no page can hold.
void damage_middle(const QString& file)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const qint64 pages = f.size() / 4096;
    QVERIFY(pages > 8);
    f.seek(pages / 2 * 4096);
    f.write(QByteArray(4096, '\x5a'));
}

error expect_error(const std::function<void()>& f)
{
    try {
        f();
    } catch (const error& e) {
        return e;
    }
    return error(errc::usage, {}, {}, QStringLiteral("no error"));
}

long long count_of(session& s, const QString& table)
{
    long long n = 0;
    s.read_rows(QStringLiteral("SELECT COUNT(*) FROM ") + table, {}, [&](const std::vector<value>& r) {
        n = r[0].number().to_int();
        return false;
    });
    return n;
}

// The rows of the planner's statistics for `table` in the file; -1 when the file has none at all.
int statistics_rows(const QString& file, const char* table)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(h, "SELECT count(*) FROM sqlite_stat1 WHERE tbl = ?", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return n;
}

}  // namespace

class test_db_files : public QObject {
    Q_OBJECT
private slots:
    void damaged_file_refused_data();
    void damaged_file_refused();
    void repair_keeps_copy_and_carries_rows();
    void repair_keeps_the_installations_tags();
    void damage_in_the_middle_found_and_repaired();
    void damage_met_while_running_data();
    void damage_met_while_running();
    void every_opening_checks_in_background_data();
    void every_opening_checks_in_background();
    void record_lock_survives_removed_files();
    void data_stamp_sees_every_commit_of_any_connection();
    void waiter_gets_its_turn();
    void holders_records_in_any_order();
    void work_files_of_ended_sessions_removed();
    void locked_database_named();
    void file_held_by_another_connection_named_data();
    void file_held_by_another_connection_named();
    void statistics_kept_as_a_session_ends();
    void statistics_of_a_table_used_later();
    void files_met_as_they_are_after_a_session_data();
    void files_met_as_they_are_after_a_session();
    void files_changed_since_the_update_checked_whole_data();
    void files_changed_since_the_update_checked_whole();
    void layouts_pinned_to_their_revision();
    void pages_read_afresh_after_another_commit_data();
    void pages_read_afresh_after_another_commit();
};

void test_db_files::damaged_file_refused_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("cause");
    QTest::newRow("emptied") << "empty" << "is empty";
    QTest::newRow("removed") << "remove" << "is missing";
    QTest::newRow("not a database") << "garbage" << "cannot be read";
    QTest::newRow("catalogue dropped") << "catalogue" << "has lost its tables";
    QTest::newRow("table dropped") << "table" << "t_day";
}

// An existing installation with a file gone, emptied or without its tables is not made
// again from the schema: the rows would be lost without a word.
void test_db_files::damaged_file_refused()
{
    if (test_store::on_server())
        QSKIP("a damaged file: the server keeps its own integrity");
    QFETCH(QString, damage);
    QFETCH(QString, cause);
    fixture fx;
    add_days(*fx.open(), 30);
    const QString file = fx.inst->database_file(QStringLiteral("hqvar"));
    if (damage == u"empty")
        QFile(file).resize(0);
    else if (damage == u"remove")
        QFile::remove(file);
    else if (damage == u"garbage") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.write(QByteArray(512, 'x'));
    } else if (damage == u"catalogue")
        sql(file, "DROP TABLE _hq_tables");
    else
        sql(file, "DROP TABLE t_day");
    const QByteArray before = QFile::exists(file) ? [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }() : QByteArray();

    error e = expect_error([&] { fx.inst->create_or_update(); });
    QVERIFY2(e.code() == errc::damaged, qPrintable(e.message()));
    QVERIFY2(e.message().contains(file) && e.message().contains(cause) && e.message().contains(QStringLiteral("repair")),
             qPrintable(e.message()));
    // Left as it was for the repair; still an installation, not a new one to set up.
    QVERIFY(installation::exists(fx.dir.path()));
    QCOMPARE(QFile::exists(file), damage != u"remove");
    if (QFile::exists(file)) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
    // A session says the same, not that the installation is to be created.
    e = expect_error([&] { session s(fx.inst); });
    QCOMPARE(e.code(), errc::damaged);
    QVERIFY2(e.message().contains(file) && e.message().contains(QStringLiteral("repair")), qPrintable(e.message()));
    QVERIFY(!e.message().contains(QStringLiteral("create")));
}

void test_db_files::repair_keeps_copy_and_carries_rows()
{
    if (test_store::on_server())
        QSKIP("the repair of a file: the server keeps its own integrity");
    fixture fx;
    add_codes(*fx.open(), {"A", "B", "C"});
    const QString file = fx.inst->database_file(QStringLiteral("hqfix"));
    sql(file, "DROP TABLE _hq_tables");
    QVERIFY_THROWS_EXCEPTION(error, fx.inst->create_or_update());

    const QByteArray damaged = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    {
        // Not while anything works on the file.
        record_locks in_use(file);
        QVERIFY_THROWS_EXCEPTION(error, database_repair::run(*fx.inst, QStringLiteral("hqfix")));
    }
    repair_report r = database_repair::run(*fx.inst, QStringLiteral("hqfix"));
    QFile copy(r.copy);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), damaged);
    QCOMPARE(r.rows(), 3LL);
    QVERIFY(r.complete());
    QVERIFY(database_health::inspect(file).sound());
    QVERIFY(!fx.inst->create_or_update().changed());
    auto s = fx.open();
    cursor& c = s->open("t_code");
    c.set_order("lkey");
    QVERIFY(c.seek(QStringLiteral("B")));
    s->close("t_code");
    add_codes(*s, {"D"});
    QCOMPARE(count_of(*s, "t_code"), 4LL);

    // An emptied file: the copy is kept, the new file holds the tables and no rows.
    s.reset();
    const QString var = fx.inst->database_file(QStringLiteral("hqvar"));
    QFile(var).resize(0);
    r = database_repair::run(*fx.inst, QStringLiteral("hqvar"));
    QVERIFY(QFileInfo::exists(r.copy) && QFileInfo(r.copy).size() == 0);
    QCOMPARE(r.rows(), 0LL);
    QVERIFY(!r.complete());
    fx.inst->create_or_update();
    add_days(*fx.open(), 2);
}

// The tags the installation adds to a table of the damaged file are those of the repaired
// one: the tag, its index, its maintained column as the rows held it (a value written
// beside the layer stays as it was, not computed anew), and a start rebuilds nothing.
void test_db_files::repair_keeps_the_installations_tags()
{
    if (test_store::on_server())
        QSKIP("the repair of a file: the server keeps its own integrity");
    fixture fx;
    {
        auto s = fx.open();
        cursor& c = s->open("t_code");
        for (const char* code : {"A", "B", "C"}) {
            c.append();
            c.replace("code", QString::fromLatin1(code));
            c.replace("descript", QStringLiteral("d") + QString::fromLatin1(code));
        }
        c.save();
    }
    tag_def t;
    t.name = QStringLiteral("bydesc");
    t.key = QStringLiteral("UPPER(descript)");
    fx.inst->add_tag(QStringLiteral("t_code"), t);
    const QString file = fx.inst->database_file(QStringLiteral("hqfix"));
    sql(file, "UPDATE t_code SET descript = 'zz' WHERE rtrim(code) = 'A'");
    sql(file, "DROP TABLE _hq_tables");
    QVERIFY_THROWS_EXCEPTION(error, fx.inst->create_or_update());

    const repair_report r = database_repair::run(*fx.inst, QStringLiteral("hqfix"));
    QVERIFY(r.complete());
    QCOMPARE(r.rows(), 3LL);
    const std::vector<tag_def> tags = fx.inst->added_tags(QStringLiteral("t_code"));
    QCOMPARE(int(tags.size()), 1);
    QCOMPARE(tags[0].key, t.key);
    QVERIFY(!fx.inst->create_or_update().changed());
    sqlite3* h = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &h), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    QCOMPARE(sqlite3_prepare_v2(h, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 't_code__bydesc'", -1, &st,
                                nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_step(st), SQLITE_ROW);
    const int indexes = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(h);
    QCOMPARE(indexes, 1);

    auto s = fx.open();
    cursor& c = s->open("t_code");
    c.set_order(QStringLiteral("bydesc"));
    QStringList order;
    for (c.go_top(); !c.eof(); c.skip())
        order << xbase::rtrim(c.get("code").text());
    QCOMPARE(order.join(u','), QStringLiteral("A,B,C"));  // A's key as it was: DA
    QVERIFY(c.seek(QStringLiteral("DA")));
    QCOMPARE(xbase::rtrim(c.get("descript").text()), QStringLiteral("zz"));
}

// Damage inside the file shows only when a read reaches it; the quick check finds it,
// saves are refused until the repair, which carries over what can still be read.
void test_db_files::damage_in_the_middle_found_and_repaired()
{
    if (test_store::on_server())
        QSKIP("the repair of a file: the server keeps its own integrity");
    fixture fx;
    add_days(*fx.open(), 3000);
    const QString file = fx.inst->database_file(QStringLiteral("hqvar"));
    damage_middle(file);
    QVERIFY(database_health::inspect(file).sound());  // the cheap checks do not see it

    std::vector<health_report> found = integrity_check::run(*fx.inst);
    QCOMPARE(int(found.size()), 3);
    QVERIFY(found[0].sound() && found[2].sound());
    QCOMPARE(found[1].state, file_state::unreadable);
    QVERIFY(QFileInfo::exists(database_health::mark_path(file)));

    {
        auto s = fx.open();  // still opens for reading
        error e = expect_error([&] { add_days(*s, 1); });
        QCOMPARE(e.code(), errc::damaged);
        QVERIFY2(e.message().contains(file) && e.message().contains(QStringLiteral("repair")), qPrintable(e.message()));
        // The other databases of the installation stay readable.
        QCOMPARE(count_of(*s, "t_code"), 0LL);
    }
    QVERIFY_THROWS_EXCEPTION(error, fx.inst->create_or_update());

    repair_report r = database_repair::run(*fx.inst, QStringLiteral("hqvar"));
    QVERIFY(QFileInfo::exists(r.copy));
    QVERIFY(!QFileInfo::exists(database_health::mark_path(file)));
    QCOMPARE(database_health::quick_check(file).state, file_state::sound);
    QVERIFY(r.rows() > 0 && r.rows() <= 3000);
    auto s = fx.open();
    QCOMPARE(count_of(*s, "t_day"), r.rows());
    add_days(*s, 1, 3000);
    QCOMPARE(count_of(*s, "t_day"), r.rows() + 1);
}

// Damage that appears while programs run (after the check at start) is found by the first
// read that meets it: the read fails naming the file, the file is marked, and no session
// writes any more, as after the check at start; the sound files are not marked.
void test_db_files::damage_met_while_running_data()
{
    QTest::addColumn<QByteArray>("garbage");
    QTest::newRow("one byte repeated") << QByteArray(4096, '\x5a');
    QByteArray noise(4096, '\0');
    quint32 x = 2463534242u;
    for (char& c : noise) {  // xorshift: the same noise every run
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x & 0xff);
    }
    QTest::newRow("noise") << noise;
    // A page whose header still says "table leaf" while its cells point outside it.
    QByteArray leaf(4096, '\xff');
    leaf[0] = '\x0d';
    leaf[1] = leaf[2] = '\0';
    leaf[3] = '\0';
    leaf[4] = '\x04';
    leaf[5] = '\x00';
    leaf[6] = '\x10';
    leaf[7] = '\0';
    QTest::newRow("leaf with cells out of place") << leaf;
}

void test_db_files::damage_met_while_running()
{
    if (test_store::on_server())
        QSKIP("damage inside a file: the server keeps its own integrity");
    QFETCH(QByteArray, garbage);
    fixture fx;
    add_days(*fx.open(), 3000);
    const QString file = fx.inst->database_file(QStringLiteral("hqvar"));
    // a page the walk below meets: the middle one of the leaves of the order's index (the
    // middle of the file is not that page once the file holds another table)
    long long page = 0;
    {
        sqlite3* h = nullptr;
        sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(h, "SELECT pageno FROM dbstat WHERE name = 't_day__lkey' AND pagetype = 'leaf' ORDER BY pageno",
                                    -1, &st, nullptr),
                 SQLITE_OK);
        std::vector<long long> leaves;
        while (sqlite3_step(st) == SQLITE_ROW)
            leaves.push_back(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(h);
        QVERIFY(leaves.size() > 2);
        page = leaves[leaves.size() / 2];
    }
    auto s = fx.open();  // a program that started while the file was sound
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek((page - 1) * 4096);
        f.write(garbage);
    }
    error e = expect_error([&] {
        cursor& d = s->open("t_day");
        d.set_order("lkey");
        long long beds = 0;
        for (d.go_top(); !d.eof(); d.skip())
            beds += d.get(QStringLiteral("beds")).number().to_int();
        (void)count_of(*s, "t_day");
    });
    QCOMPARE(e.code(), errc::damaged);
    QVERIFY2(e.message().contains(file), qPrintable(e.message()));
    QVERIFY(QFileInfo::exists(database_health::mark_path(file)));
    s->close("t_day");
    // Neither this program nor another writes now.
    error w = expect_error([&] { add_days(*s, 1, 5000); });
    QCOMPARE(w.code(), errc::damaged);
    auto other = fx.open();
    QCOMPARE(expect_error([&] { add_days(*other, 1, 6000); }).code(), errc::damaged);
    QVERIFY(!QFileInfo::exists(database_health::mark_path(fx.inst->database_file(QStringLiteral("hqfix")))));
}

// Every program that opens the installation checks its files in the background, also when
// other workstations were on it first (damage that came while they ran is found at the next
// opening, not at the next first start of the day); once per program. A later program
// checks table by table, which finds the damage in the middle as the whole check does.
void test_db_files::every_opening_checks_in_background_data()
{
    QTest::addColumn<bool>("by_table");
    QTest::newRow("whole file") << false;
    QTest::newRow("table by table") << true;
}

void test_db_files::every_opening_checks_in_background()
{
    if (test_store::on_server())
        QSKIP("the integrity check of the files: the server keeps its own integrity");
    QFETCH(bool, by_table);
    fixture fx;
    add_days(*fx.open(), 3000);
    const QString file = fx.inst->database_file(QStringLiteral("hqvar"));
    {
        // Another program came first: this one checks all the same.
        fixture other;
        child first({QStringLiteral("join"), other.dir.path()});
        QCOMPARE(first.line(), QStringLiteral("first"));
        QVERIFY(integrity_check::start(*other.inst));
        integrity_check::wait();
        QVERIFY(!QFileInfo::exists(database_health::mark_path(other.inst->database_file(QStringLiteral("hqvar")))));
    }
    damage_middle(file);
    QVERIFY(database_health::inspect(file).sound());  // the cheap checks of an opening do not see it
    if (by_table) {
        const std::vector<health_report> found = integrity_check::run(*fx.inst, true);
        QCOMPARE(found[1].state, file_state::unreadable);
        QVERIFY(found[0].sound() && found[2].sound());
    } else {
        QVERIFY(integrity_check::start(*fx.inst));
        QVERIFY(!integrity_check::start(*fx.inst));  // once per program
        integrity_check::wait();
    }
    QVERIFY(QFileInfo::exists(database_health::mark_path(file)));
    QVERIFY(!QFileInfo::exists(database_health::mark_path(fx.inst->database_file(QStringLiteral("hqfix")))));
    auto s = fx.open();
    const error e = expect_error([&] { add_days(*s, 1, 3001); });
    QCOMPARE(e.code(), errc::damaged);
    QVERIFY2(e.message().contains(file), qPrintable(e.message()));
    child later({QStringLiteral("join"), fx.dir.path()});
    QCOMPARE(later.line(), QStringLiteral("not first"));
}

// Outside a transaction a file's stamp asks its version only once its header moved: every
// commit shows, one of a plain SQLite connection that changes a value in place as well as the
// layer's; asked again with nothing committed it stands; a file in WAL form, whose commits
// leave the header, is asked every time.
void test_db_files::data_stamp_sees_every_commit_of_any_connection()
{
    if (test_store::on_server())
        QSKIP("the files' headers");
    fixture fx;
    add_codes(*fx.open(), {"A"});
    auto s = fx.open();
    auto other = fx.open();
    cursor& codes = s->open("t_code");
    const QString file = fx.inst->database_file(QStringLiteral("hqfix"));
    unsigned long long stamp = db::data_stamp(*s, codes);
    QCOMPARE(db::data_stamp(*s, codes), stamp);
    for (int i = 0; i < 3; ++i) {
        sql(file, i % 2 ? "UPDATE t_code SET descript = 'b'" : "UPDATE t_code SET descript = 'a'");
        const unsigned long long after = db::data_stamp(*s, codes);
        QVERIFY2(after != stamp, qPrintable(QString::number(i)));
        QCOMPARE(db::data_stamp(*s, codes), after);
        stamp = after;
    }
    add_codes(*other, {"B"});
    QVERIFY(db::data_stamp(*s, codes) != stamp);
    stamp = db::data_stamp(*s, codes);
    sql(file, "PRAGMA journal_mode = WAL");
    stamp = db::data_stamp(*s, codes);
    for (const char* text : {"UPDATE t_code SET descript = 'w'", "UPDATE t_code SET descript = 'v'"}) {
        sql(file, text);
        const unsigned long long after = db::data_stamp(*s, codes);
        QVERIFY(after != stamp);
        stamp = after;
    }
}

// The locks are bytes of the database file itself: removing or replacing anything beside
// it cannot let a second holder in.
void test_db_files::record_lock_survives_removed_files()
{
    if (test_store::on_server())
        QSKIP("lock bytes in the files: on the server record locks are advisory locks of the connection");
    fixture fx;
    add_codes(*fx.open(), {"A", "B"});
    child holder({QStringLiteral("hold-lock"), fx.dir.path(), QStringLiteral("1")});
    QCOMPARE(holder.line(), QStringLiteral("locked"));
    const QString dir = fx.inst->folder(QStringLiteral("hqfix"));
    for (const QString& f : QDir(dir).entryList(QDir::Files))
        if (!f.endsWith(QStringLiteral(".db")))
            QVERIFY(QFile::remove(dir + u'/' + f));
    QFile stray(dir + QStringLiteral("/hqfix.lck"));
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.close();

    session_options o;
    o.lock_timeout_ms = 300;
    auto s = fx.open(o);
    cursor& c = s->open("t_code");
    QVERIFY(c.go_top());
    QVERIFY(!c.lock());
    QVERIFY(c.lock(2));
    // Nothing but the database is needed: no file was made for the locks.
    QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList({QStringLiteral("hqfix.db"), QStringLiteral("hqfix.lck")}));
    holder.kill();
    QVERIFY(c.lock());
}

// A process that lets go of a record and takes it again at once does not starve a
// waiter: the waiter gets it at the next release.
void test_db_files::waiter_gets_its_turn()
{
    fixture fx;
    add_codes(*fx.open(), {"A"});
    child greedy({QStringLiteral("retake"), fx.dir.path()});
    QCOMPARE(greedy.line(), QStringLiteral("running"));
    auto s = fx.open();
    cursor& c = s->open("t_code");
    QVERIFY(c.go_top());
    int got = 0;
    for (int i = 0; i < 10; ++i) {
        s->set_lock_timeout(2000);
        if (c.lock())
            ++got;
        c.unlock_all();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    QCOMPARE(got, 10);
    QVERIFY(greedy.p.state() == QProcess::Running);  // and it kept taking the lock meanwhile
}

// A holder's records taken in any order, over tables whose lock bytes meet, let go one by
// one and in lists: another holder gets exactly what was let go, and the kernel holds exactly
// what is still held (seen through a description of the file's own).
void test_db_files::holders_records_in_any_order()
{
    if (test_store::on_server())
        QSKIP("the files' lock bytes: the server keeps its own locks");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("locks.db"));
    record_locks a(file), b(file);
    // t16564 and t59600 share their bytes (their names' hashes meet); t_code is apart.
    const QString meet1 = QStringLiteral("t16564"), meet2 = QStringLiteral("T59600"), apart = QStringLiteral("t_code");
    QCOMPARE(record_locks::offset(meet1, 7), record_locks::offset(meet2, 7));
    const std::vector<std::pair<QString, long long>> taken{{apart, 9}, {meet1, 8}, {apart, 3}, {meet2, 7}, {meet1, 7},
                                                           {apart, 5}, {meet1, 1}, {apart, 4}, {meet1, 2}};
    for (const auto& [t, r] : taken)
        QVERIFY(a.try_lock(t, r));
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(fd >= 0);
    // Whether the kernel holds the byte for another description: a lock test from this one.
    const auto kernel_holds = [fd](const QString& t, long long r) {
        struct flock fl{};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = record_locks::offset(t, r);
        fl.l_len = 1;
        return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    };
    const auto check = [&](const std::vector<std::pair<QString, long long>>& held, const char* when) {
        for (const auto& [t, r] : taken) {
            const bool h = std::find(held.begin(), held.end(), std::make_pair(t, r)) != held.end();
            const bool byte = std::any_of(held.begin(), held.end(), [&, &t = t, r = r](const auto& k) {
                return record_locks::offset(k.first, k.second) == record_locks::offset(t, r);
            });
            const QByteArray what = QByteArray(when) + ": " + t.toUtf8() + ' ' + QByteArray::number(r);
            QVERIFY2(a.holds(t, r) == h, what.constData());
            QVERIFY2(kernel_holds(t, r) == byte, what.constData());
            QVERIFY2(!byte || !b.try_lock(t, r), what.constData());
        }
    };
    check(taken, "all taken");
    // One of the two records on a shared byte: the byte stays for the other.
    a.unlock(meet1, 7);
    check({{apart, 9}, {meet1, 8}, {apart, 3}, {meet2, 7}, {apart, 5}, {meet1, 1}, {apart, 4}, {meet1, 2}}, "one of a shared byte");
    // A list out of order, with a record not held and one twice.
    a.unlock(apart, {5, 9, 6, 3, 5});
    a.unlock(meet1, {2, 7, 1});
    check({{meet1, 8}, {meet2, 7}, {apart, 4}}, "lists");
    QVERIFY(b.try_lock(apart, 5));
    QVERIFY(b.try_lock(meet1, 1));
    b.unlock_all();
    // Taken again in between the held ones, then all let go.
    QVERIFY(a.try_lock(apart, 5));
    QVERIFY(a.try_lock(meet1, 1));
    check({{meet1, 8}, {meet2, 7}, {apart, 4}, {apart, 5}, {meet1, 1}}, "taken again");
    a.unlock_all();
    check({}, "all let go");
    ::close(fd);
}

void test_db_files::work_files_of_ended_sessions_removed()
{
    if (test_store::on_server())
        QSKIP("scratch files of sessions: a session on the server has none");
    fixture fx;
    add_days(*fx.open(), 1);
    add_guest(*fx.open());
    const QString work = work_folder::path(*fx.inst);
    // Writers killed during saves across two files leave scratch files and super-journals.
    long long dead = 0;
    for (int round = 0; round < 8; ++round) {
        child writer({QStringLiteral("count-loop"), fx.dir.path()});
        QCOMPARE(writer.line(), QStringLiteral("running"));
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + 23 * round));
        dead = writer.p.processId();
        writer.kill();
    }
    QVERIFY(!QDir(work).entryList(QDir::Files).isEmpty());
    // A super-journal still named by a journal stays; one that nothing names goes.
    const QString named = fx.inst->folder(QStringLiteral("hqvar")) + QStringLiteral("/other.db-journal");
    for (const auto& [name, child_journal] : {std::pair{QStringLiteral("s%1-90.db-mj0A1B2C3D"), named},
                                              std::pair{QStringLiteral("s%1-91.db-mj0A1B2C3E"), named + QStringLiteral("x")}}) {
        QFile f(work + u'/' + name.arg(dead));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QFile::encodeName(child_journal) + '\0');
    }
    {
        // A journal that would be played back and names the first one at its end.
        const QByteArray super_name = QFile::encodeName(work + u'/' + QStringLiteral("s%1-90.db-mj0A1B2C3D").arg(dead));
        QByteArray tail = QByteArray::fromHex("40000000") + super_name;
        const quint32 len = quint32(super_name.size());
        tail += char(len >> 24) + QByteArray(1, char(len >> 16)) + char(len >> 8) + char(len);
        tail += QByteArray(4, '\0') + QByteArray::fromHex("d9d505f920a163d7");
        QFile j(named);
        QVERIFY(j.open(QIODevice::WriteOnly));
        j.write(QByteArray(512, '\x11') + tail);
    }

    fx.inst->create_or_update();
    // This program's own scratch files (of a connection kept for its next session) are
    // not stale.
    const QStringList left = QDir(work).entryList(QDir::Files).filter(
        QRegularExpression(QStringLiteral("^s%1-").arg(QCoreApplication::applicationPid())));
    QStringList others = QDir(work).entryList(QDir::Files);
    for (const QString& f : left)
        others.removeAll(f);
    QCOMPARE(others.join(u' '), QStringLiteral("s%1-90.db-mj0A1B2C3D").arg(dead));
    // Both files hold the same count: nothing removed was still needed.
    auto s = fx.open();
    cursor& d = s->open("t_day");
    cursor& g = s->open("t_guest");
    QVERIFY(d.go_top() && g.go_top());
    QCOMPARE(d.get("beds").number().truncate(0).to_int(), g.get("visits").number().to_int());
}

void test_db_files::locked_database_named()
{
    fixture fx;
    add_codes(*fx.open(), {"A"});
    add_days(*fx.open(), 1);
    add_guest(*fx.open());
    child writer({QStringLiteral("save-and-wait"), fx.dir.path()});
    QCOMPARE(writer.line(), QStringLiteral("written"));
    session_options o;
    o.busy_timeout_ms = 300;
    auto s = fx.open(o);
    cursor& c = s->open("t_code");
    QVERIFY(c.go_top());
    c.replace("descript", QStringLiteral("x"));
    error e = expect_error([&] { c.save(); });
    QCOMPARE(e.code(), errc::busy);
    if (test_store::on_server()) {
        // The server's database is named, with the time waited.
        const QString database = store_settings::read(fx.dir.path()).database;
        QVERIFY2(e.table() == u"t_code" && e.message().contains(database) && e.message().contains(QStringLiteral("0.3 s")),
                 qPrintable(e.message()));
    } else
    QVERIFY2(e.table() == u"t_code" && e.message().contains(fx.inst->database_file(QStringLiteral("hqvar")).section(u'/', -1))
                 && e.message().contains(fx.inst->folder(QStringLiteral("hqvar"))) && e.message().contains(QStringLiteral("0.3 s")),
             qPrintable(e.message()));
    // The same for a save of several tables.
    e = expect_error([&] { s->save({&c}); });
    QCOMPARE(e.code(), errc::busy);
    QCOMPARE(e.table(), QStringLiteral("t_code"));
}

void test_db_files::file_held_by_another_connection_named_data()
{
    QTest::addColumn<QByteArray>("lock");
    QTest::addColumn<bool>("open_first");
    // Held exclusively, the file cannot even be attached: the opening of the session waits.
    QTest::newRow("exclusive, session opening") << QByteArray("BEGIN EXCLUSIVE") << false;
    QTest::newRow("exclusive, save") << QByteArray("BEGIN EXCLUSIVE") << true;
    QTest::newRow("reserved, save") << QByteArray("BEGIN IMMEDIATE") << true;
}

// A file another connection holds in a transaction is named in the busy error, beside the
// session's other files that nobody holds.
void test_db_files::file_held_by_another_connection_named()
{
    if (test_store::on_server())
        QSKIP("the server's busy message names its database (locked_database_named)");
    QFETCH(QByteArray, lock);
    QFETCH(bool, open_first);
    fixture fx;
    add_codes(*fx.open(), {"A"});
    const QString file = fx.inst->database_file(QStringLiteral("hqvar"));
    session_options o;
    o.busy_timeout_ms = 200;
    std::unique_ptr<session> s;
    if (open_first) {
        s = fx.open(o);
        QVERIFY(s->open("t_code").go_top());
    }
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &other), SQLITE_OK);
    QCOMPARE(sqlite3_exec(other, lock.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    const error e = expect_error([&] {
        if (!s)
            s = fx.open(o);
        add_days(*s, 1);
    });
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    QCOMPARE(e.code(), errc::busy);
    const QString named = QStringLiteral("the database %1 (%2) stayed locked by another program for 0.2 s")
                              .arg(QFileInfo(file).fileName(), QFileInfo(file).absolutePath());
    QVERIFY2(e.message().contains(named), qPrintable(e.message()));
}

// The planner of the files learns how many rows a key selects only from ANALYZE: a session
// that read a table leaves its statistics behind as it ends; one ending while another program
// holds the files ends without waiting out the files' busy time and leaves them sound.
void test_db_files::statistics_kept_as_a_session_ends()
{
    if (test_store::on_server())
        QSKIP("the server gathers its statistics itself");
    fixture fx;
    add_days(*fx.open(), 600);
    add_guest(*fx.open());
    const QString file = fx.inst->database_file(QStringLiteral("hqvar"));
    const auto stat_rows = [&](const char* table) { return statistics_rows(file, table); };
    const auto read_days = [](session& s) {
        double beds = 0;
        s.read_rows(QStringLiteral("SELECT beds FROM t_day WHERE org = ? AND firm = ? AND regdate >= ? AND guest_r = ?"),
                    {value(QStringLiteral("001")), value(QStringLiteral("001")), value(date::from_ymd(2024, 3, 1)),
                     value(QStringLiteral("G5"))},
                    [&](const std::vector<value>& r) {
                        beds += r[0].number().to_double();
                        return true;
                    });
        return beds;
    };
    QCOMPARE(stat_rows("t_day"), -1);
    {
        // Another program in the middle of a save holds the files: the ending session skips
        // the step after a short wait instead of the ten seconds a save would wait.
        child writer({QStringLiteral("save-and-wait"), fx.dir.path()});
        QCOMPARE(writer.line(), QStringLiteral("written"));
        QElapsedTimer waited;
        {
            auto s = fx.open();
            QVERIFY(read_days(*s) > 0);
            waited.start();
        }
        QVERIFY2(waited.elapsed() < 5000, qPrintable(QString::number(waited.elapsed())));
        writer.kill();
    }
    QVERIFY(stat_rows("t_day") <= 0);
    {
        auto s = fx.open();
        QVERIFY(read_days(*s) > 0);
    }
    QVERIFY(stat_rows("t_day") > 0);
    // The statistics change no result and the file stays sound.
    auto s = fx.open();
    cursor& d = s->open("t_day");
    d.set_order(QStringLiteral("regdate"));
    long long n = 0;
    for (bool ok = d.go_top(); ok; ok = d.skip(1))
        ++n;
    QCOMPARE(n, 600LL);
    QCOMPARE(database_health::quick_check(file).state, file_state::sound);
}

// A table that sessions read only after its rows came is analysed at the end of the first
// session that reads it, however many sessions of the program ended before without it; an
// empty table is not analysed.
void test_db_files::statistics_of_a_table_used_later()
{
    if (test_store::on_server())
        QSKIP("the server gathers its statistics itself");
    fixture fx;
    const QString file = fx.inst->database_file(QStringLiteral("hqvar"));
    const auto analysed = [&](const char* table) { return statistics_rows(file, table) > 0; };
    for (int i = 0; i < 3; ++i) {
        auto s = fx.open();
        QCOMPARE(count_of(*s, "t_code"), 0LL);
        if (i == 0)
            add_guest(*s);
    }
    add_days(*fx.open(), 400);
    QVERIFY(!analysed("t_day"));
    {
        auto s = fx.open();
        s->read_rows(QStringLiteral("SELECT beds FROM t_day WHERE org = ? AND firm = ? AND guest_r = ?"),
                     {value(QStringLiteral("001")), value(QStringLiteral("001")), value(QStringLiteral("G5"))},
                     [](const std::vector<value>&) { return true; });
    }
    QVERIFY(analysed("t_day"));
    QVERIFY(!analysed("t_code"));
}

void test_db_files::files_met_as_they_are_after_a_session_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("an older copy put in place") << "older";
    QTest::newRow("an older copy put in place during the session") << "older during";
    QTest::newRow("removed") << "remove";
    QTest::newRow("emptied") << "empty";
    QTest::newRow("marked damaged") << "mark";
    QTest::newRow("none") << "none";
}

// A session that follows an ended one of the program (whose connection it may take over)
// meets the files as a first session would: a file put in place since is the one read, a
// file gone, emptied or marked is refused as it would be, and nothing is left of the ended
// session's work cursors.
void test_db_files::files_met_as_they_are_after_a_session()
{
    if (test_store::on_server())
        QSKIP("the installation's files: the server keeps its own");
    QFETCH(QString, change);
    fixture fx;
    add_days(*fx.open(), 30);
    const QString file = fx.inst->database_file(QStringLiteral("hqvar"));
    const QString older = fx.dir.filePath(QStringLiteral("older.db"));
    QVERIFY(QFile::copy(file, older));
    {
        auto s = fx.open();
        add_days(*s, 10, 30);
        QCOMPARE(count_of(*s, "t_day"), 40LL);
        cursor& w = s->create_work("w_days", "t_day");
        w.append();
        w.replace("guest_r", QStringLiteral("W"));
        w.save();
        QCOMPARE(w.count(), 1LL);
        if (change == u"older during")
            QCOMPARE(std::rename(QFile::encodeName(older).constData(), QFile::encodeName(file).constData()), 0);
    }
    if (change == u"older")
        QCOMPARE(std::rename(QFile::encodeName(older).constData(), QFile::encodeName(file).constData()), 0);
    else if (change == u"remove")
        QVERIFY(QFile::remove(file));
    else if (change == u"empty")
        QVERIFY(QFile(file).resize(0));
    else if (change == u"mark")
        database_health::mark(file, QStringLiteral("a page that cannot be read"));
    if (change == u"remove" || change == u"empty") {
        error e = expect_error([&] { session s(fx.inst); });
        QCOMPARE(e.code(), errc::damaged);
        QVERIFY2(e.message().contains(file) && e.message().contains(change == u"remove" ? QStringLiteral("is missing") : QStringLiteral("is empty")),
                 qPrintable(e.message()));
        return;
    }
    auto s = fx.open();
    if (change == u"mark") {
        error e = expect_error([&] { add_days(*s, 1, 40); });
        QCOMPARE(e.code(), errc::damaged);
        QVERIFY2(e.message().contains(file), qPrintable(e.message()));
        return;
    }
    const bool older_file = change.startsWith(u"older");
    QCOMPARE(count_of(*s, "t_day"), older_file ? 30LL : 40LL);
    add_days(*s, 1, 40);
    QCOMPARE(count_of(*s, "t_day"), older_file ? 31LL : 41LL);
    cursor& w = s->create_work("w_days", "t_day", {field_def::text("extra", 4)});
    QCOMPARE(w.count(), 0LL);
    QVERIFY(w.field_index("extra") >= 0);
}

void test_db_files::files_changed_since_the_update_checked_whole_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("reported");  // what the next update must report, empty: nothing
    QTest::newRow("none") << "" << "";
    QTest::newRow("a column renamed") << "ALTER TABLE t_code RENAME COLUMN valid TO was_valid" << "hqfix.t_code.valid";
    QTest::newRow("the catalogue's signatures changed") << "UPDATE _hq_tables SET tags = '' WHERE name = 't_code'"
                                                        << "hqfix.t_code.lkey";
    QTest::newRow("the digest damaged") << "UPDATE _hq_state SET value = 'x y'" << "";
    QTest::newRow("the digest gone") << "DROP TABLE _hq_state" << "";
}

// A start on files this program left as they are skips the table by table check; a file
// changed since (by another program's update, by hand, or its digest damaged) is checked whole
// and brought back, and the start after that writes nothing.
void test_db_files::files_changed_since_the_update_checked_whole()
{
    if (test_store::on_server())
        QSKIP("the installation's files: the server's schemas are checked whole");
    QFETCH(QString, change);
    QFETCH(QString, reported);
    fixture fx;
    const QString file = fx.inst->database_file(QStringLiteral("hqfix"));
    auto contents = [](const QString& f) {
        QFile in(f);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    auto indexes = [&] {
        QStringList out;
        sqlite3* h = nullptr;
        sqlite3_open(QFile::encodeName(file).constData(), &h);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 't_code' AND sql IS NOT NULL ORDER BY name",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(h);
        return out;
    };
    QVERIFY(!fx.inst->create_or_update().changed());
    const QStringList made = indexes();
    QVERIFY(!made.isEmpty());
    if (!change.isEmpty())
        sql(file, change.toUtf8().constData());

    const update_report r = fx.inst->create_or_update();
    if (reported.isEmpty())
        QVERIFY(!r.changed());
    else
        QVERIFY2(r.added_fields.contains(reported) || r.rebuilt_tags.contains(reported),
                 qPrintable((r.added_fields + r.rebuilt_tags).join(u',')));
    QCOMPARE(indexes(), made);
    // the file now as this program leaves it: the next start changes and writes nothing
    const QByteArray after = contents(file);
    QVERIFY(!fx.inst->create_or_update().changed());
    QCOMPARE(contents(file), after);
    auto s = fx.open();
    cursor& c = s->open("t_code");
    c.append();
    c.replace("code", QStringLiteral("A"));
    c.replace("valid", value(true));
    c.save();
    c.set_order("lkey");
    QVERIFY(c.seek(QStringLiteral("A")));
    QCOMPARE(c.get("valid").logical(), true);
}

// What the layer makes of a declaration is pinned here to layout_revision: a
// change of the columns, indexes or signatures made from the same declarations must raise the
// revision (else the files of an earlier build would be taken as current) and pin its figure.
void test_db_files::layouts_pinned_to_their_revision()
{
    static const std::map<int, QByteArray> pinned = {
        {1, "7bd501a314fc3df6f8575103973e04a64d4549917313252213262efa198472f5"},
    };
    const schema sc = schema::load_folder(QStringLiteral(HQ_TEST_SCHEMA));
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const table_def& t : sc.tables()) {
        const table_layout L(t);
        h.addData(t.name().toUtf8());
        for (int i = 0; i < t.field_count(); ++i)
            h.addData(QByteArray::fromStdString(L.field_signature(i) + "\n"));
        for (int p = 0; p < int(L.plans().size()); ++p)
            h.addData(QByteArray::fromStdString(L.index_ddl(p, "main", "x") + L.unique_ddl(p, "main", "x") + "\t" + L.sql(p).signature + "\n"));
        h.addData(QByteArray::fromStdString(L.create_table("main.x")));
    }
    const QByteArray figure = h.result().toHex();
    QVERIFY2(pinned.count(layout_revision), "pin the figure of the new revision");
    QVERIFY2(pinned.at(layout_revision) == figure,
             qPrintable(QStringLiteral("the layouts changed: raise layout_revision and pin %1")
                            .arg(QString::fromLatin1(figure))));
}

// --- helper roles run in a child process -------------------------------------------------

static int own_role(const QString& name, const QStringList& args, const std::shared_ptr<installation>& inst, QTextStream& out)
{
    Q_UNUSED(args);
    if (name == u"join") {
        out << (record_locks::first_user(inst->database_file(QStringLiteral("hqvar"))) ? "first\n" : "not first\n");
        out.flush();
        db_test::wait_forever();
    }
    if (name == u"retake") {
        session s(inst);
        cursor& c = s.open("t_code");
        c.go_top();
        s.set_lock_timeout(60000);
        for (bool first = true;; first = false) {
            if (!c.lock())
                return 2;
            if (first) {
                out << "running\n";
                out.flush();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            c.unlock_all();
        }
    }
    return db_test::not_mine;
}

void test_db_files::pages_read_afresh_after_another_commit_data()
{
    QTest::addColumn<int>("before");  // rows read once before the rounds
    QTest::addColumn<int>("rows");    // rows read after each commit
    QTest::newRow("few pages") << 0 << 30;
    QTest::newRow("more pages than the cache lists") << 0 << 30000;
    QTest::newRow("a long read, then few pages") << 30000 << 30;
}

// Every connection of the process has the layer's page cache, which a commit of another
// connection empties at the reader's next read: the reader sees each commit whatever it held
// before, and its own growth rolled back leaves no page behind.
void test_db_files::pages_read_afresh_after_another_commit()
{
    if (test_store::on_server())
        QSKIP("the files' page cache");
    QFETCH(int, before);
    QFETCH(int, rows);
    QVERIFY(page_cache::install());
    QTemporaryDir dir;
    const QByteArray file = QFile::encodeName(dir.filePath(QStringLiteral("pages.db")));
    sqlite3 *w = nullptr, *r = nullptr;
    QCOMPARE(sqlite3_open(file.constData(), &w), SQLITE_OK);
    QCOMPARE(sqlite3_open(file.constData(), &r), SQLITE_OK);
    const auto exec = [](sqlite3* h, const QByteArray& text) { QCOMPARE(sqlite3_exec(h, text.constData(), nullptr, nullptr, nullptr), SQLITE_OK); };
    exec(w, "CREATE TABLE t (k INTEGER PRIMARY KEY, n INTEGER, v TEXT); BEGIN; "
            "WITH RECURSIVE s(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM s WHERE k < 29999) "
            "INSERT INTO t SELECT k, 0, printf('%0100d', k) FROM s; COMMIT");
    exec(r, "PRAGMA cache_size = -16384");
    sqlite3_stmt* read = nullptr;
    QCOMPARE(sqlite3_prepare_v2(r, "SELECT count(*), sum(n) FROM t WHERE k < ?", -1, &read, nullptr), SQLITE_OK);
    const auto sum_of = [&](int below, long long& count) {
        sqlite3_bind_int(read, 1, below);
        const bool row = sqlite3_step(read) == SQLITE_ROW;
        count = row ? sqlite3_column_int64(read, 0) : -1;
        const long long sum = row ? sqlite3_column_int64(read, 1) : -1;
        sqlite3_reset(read);
        return sum;
    };
    long long count = 0;
    if (before)
        sum_of(before, count);
    for (int round = 1; round <= 3; ++round) {
        exec(w, "UPDATE t SET n = " + QByteArray::number(round) + " WHERE k < " + QByteArray::number(rows));
        QCOMPARE(sum_of(rows, count), (long long)rows * round);
        QCOMPARE(count, (long long)rows);
    }
    // the pages the rolled-back rows took are taken again by the rows written after them
    exec(r, "BEGIN; INSERT INTO t SELECT k + 30000, 9, v FROM t; ROLLBACK");
    exec(r, "INSERT INTO t SELECT k + 30000, 1, v FROM t WHERE k < 100");
    QCOMPARE(sum_of(70000, count), (long long)rows * 3 + 100);
    QCOMPARE(count, 30100LL);
    sqlite3_finalize(read);
    sqlite3_close(r);
    sqlite3_close(w);
}

int main(int argc, char** argv)
{
    return db_test::test_main<test_db_files>(argc, argv, own_role);
}

#include "test_db_files.moc"

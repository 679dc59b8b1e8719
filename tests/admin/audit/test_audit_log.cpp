// The audit trail's engine: the change lines and key texts, the logging of every write path
// from inside the save, the log numbers (under two processes too), rights and secrets, and
// the replay backwards and forwards over random edits.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include "engines/admin/audit_format.h"
#include "engines/admin/audit_tables.h"
#include "engines/admin/command_line.h"
#include "engines/admin/audit_trail.h"
#include "engines/admin/varnak.h"
#include "fixtures/house_fixture.h"
#include "fixtures/stored_rows.h"
#include "fixtures/test_store.h"
#include "fixtures/workstations.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/pkey_numbering.h"
#include "platform/db/range_copy.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/db/structure_update.h"
#include "platform/os/clock.h"

using fixtures::house_fixture;
using fixtures::stored;
namespace fmt = engines::admin::audit_format;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

void sign_on(const char* user, const char* level = "30")
{
    framework::g().inst.g_audit = true;
    framework::g().inst.g_version = s("2.15.0");
    framework::g().user.g_user = xbase::padr(s(user), 10);
    framework::g().user.g_seclevel = s(level);
}

// The audit objects on the fixture's installation, logging.
void start(house_fixture& h)
{
    engines::admin::audit_trail::start(h.session(), true, true);
    QVERIFY(engines::admin::audit_trail::oVarnak());
    engines::admin::varnak* v = engines::admin::audit_trail::oVarnak();
    v->set_asker({[](const QString&, const QString& text, engines::admin::asker::icon i) {
                      if (i == engines::admin::asker::icon::stop)
                          qInfo().noquote() << text;
                  },
                  [](const QString&, const QString&) { return true; }, {}});
}

engines::admin::varnak& log1() { return *engines::admin::audit_trail::oVarnak(); }

QString rows_of(house_fixture& h, const char* log = "nelv_log")
{
    return stored(h, s("SELECT ilog_key, ctran_type, ctbl_name, ctag_name, ckey_type, crec_key, cupd_who, cusermsg2 FROM %1 ORDER BY ilog_key")
                         .arg(QLatin1String(log)));
}

QString next_key(house_fixture& h) { return stored(h, s("SELECT inextkey FROM nelv_log_k")); }

QString rooms(house_fixture& h)
{
    return stored(h, s("SELECT room, descript, bed, rtype, dfrom, wdate, fill, rotext FROM s_room ORDER BY room"));
}

db::cursor& room_cursor(house_fixture& h)
{
    db::cursor& c = h.session().find(s("t_room")) ? h.session().at(s("t_room")) : h.session().open(s("s_room"), s("t_room"));
    c.set_order(s("lkey"));
    return c;
}

bool seek_room(db::cursor& c, const QString& room) { return c.seek_fields({s("001"), s("001"), room}, db::seek_mode::exact); }

// One logged workstation: `n` saves of room 101's description, each in its own save.
int logging_workstation(const QString& root, const QString& go, int n)
{
    framework::set_session_rules(engines::admin::audit_trail::with_triggers(nullptr));
    sign_on("DESK");
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session ss(inst);
    engines::admin::audit_trail::start(ss, true, false);
    db::cursor& c = ss.open(s("s_room"), s("w_room"));
    c.set_order(s("lkey"));
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    fixtures::workstations::start_signal(go);
    for (int i = 0; i < n; ++i) {
        c.refresh();
        if (!c.seek_fields({s("001"), s("001"), s("101")}, db::seek_mode::exact))
            return 2;
        c.replace(s("descript"), s("desk %1 %2").arg(QCoreApplication::applicationPid()).arg(i));
        c.save(true);
    }
    out << "done" << Qt::endl;
    return 0;
}

// A workstation that has the change log open until it is let go.
int holding_workstation(const QString& root, const QString& go)
{
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session ss(inst);
    ss.open(s("nelv_log"), s("w_log"));
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    fixtures::workstations::start_signal(go);
    return 0;
}

// Every row a table holds, those marked deleted too.
long long physical(house_fixture& h, const char* table)
{
    db::cursor& c = h.session().open(s(table), s("w_physical"));
    c.set_show_deleted(true);
    const long long n = c.visible_count();
    h.session().close(s("w_physical"));
    return n;
}

// What an SQLite file holds, read by the C API: a set of the log is always one such file,
// whichever store the installation has.
QString stored_in(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    QStringList out;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out.join(u' ');
}

// The indexes of the log's three tables in a file.
QString set_indexes(const QString& file)
{
    return stored_in(file, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name IN ('nelv_log', 'nelv_log_m', "
                           "'nelv_log_k') ORDER BY name");
}

}  // namespace

class test_audit_log : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { framework::set_session_rules(engines::admin::audit_trail::with_triggers(nullptr)); }
    void cleanupTestCase()
    {
        engines::admin::audit_trail::stop();
        framework::set_session_rules({});
    }
    void init()
    {
        sign_on("CLERK");
        // Every save of a logged table names the log's file with its own: its lock is waited
        // for at the start, never met at the commit after the file was read.
        QTest::failOnWarning(QRegularExpression(s("written in a transaction that read its file without naming it")));
    }

    // Each field type's old and new texts, as the log writes them and its readers take them
    // back: the separator inside a text, null on either side, an empty date, decimals with the
    // point whatever the program's, a carriage return inside a value.
    void lines_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<xbase::value>("before");
        QTest::addColumn<xbase::value>("after");
        QTest::addColumn<QString>("line");
        using k = xbase::kind;
        const auto d = [](const char* t) { return xbase::value(*xbase::decimal::parse(QString::fromLatin1(t))); };
        QTest::newRow("text") << int(k::text) << 0 << xbase::value(s("Miller  ")) << xbase::value(s("Millers ")) << s("C~F~Miller  ~Millers ~\r");
        QTest::newRow("tilde") << int(k::text) << 0 << xbase::value(s("a")) << xbase::value(s("a~b")) << s("C~F~a~a¬b~\r");
        QTest::newRow("cr") << int(k::text) << 0 << xbase::value(s("a")) << xbase::value(s("x\ry")) << s("C~F~a~x\ry~\r");
        QTest::newRow("null new") << int(k::text) << 0 << xbase::value(s("a")) << xbase::value() << s("C~F~a~.NULL.~\r");
        QTest::newRow("null old") << int(k::number) << 2 << xbase::value() << d("1") << s("N~F~~1.00~\r");
        QTest::newRow("number") << int(k::number) << 2 << d("3") << d("12.5") << s("N~F~3.00~12.50~\r");
        QTest::newRow("integer") << int(k::integer) << 0 << xbase::value(7) << xbase::value(-8) << s("N~F~7~-8~\r");
        QTest::newRow("currency") << int(k::currency) << 4 << xbase::value::currency(*xbase::decimal::parse(s("1.5")))
                                  << xbase::value::currency(*xbase::decimal::parse(s("2"))) << s("Y~F~1.5000~2.0000~\r");
        QTest::newRow("logical") << int(k::logical) << 0 << xbase::value(false) << xbase::value(true) << s("L~F~False~True~\r");
        QTest::newRow("date emptied") << int(k::date) << 0 << xbase::value(xbase::date::from_ymd(2024, 3, 3))
                                      << xbase::value(xbase::date()) << s("D~F~20240303~~\r");
        QTest::newRow("date-time") << int(k::datetime) << 0 << xbase::value(xbase::datetime())
                                   << xbase::value(xbase::datetime::from_parts(xbase::date::from_ymd(2024, 3, 3), 14, 5, 9))
                                   << s("T~F~~20240303140509~\r");
        QTest::newRow("memo") << int(k::memo) << 0 << xbase::value::memo(s("a")) << xbase::value::memo(s("b")) << s("M~F~Memo~Memo~\r");
    }
    void lines()
    {
        QFETCH(int, kind);
        QFETCH(int, decimals);
        QFETCH(xbase::value, before);
        QFETCH(xbase::value, after);
        QFETCH(QString, line);
        db::field_def f{s("f"), xbase::kind(kind), 10, decimals, false};
        const QString l = fmt::line(fmt::type_letter(f), s("F"), fmt::value_text(f, before, false), fmt::value_text(f, after, true));
        QCOMPARE(l, line);
        // read back whole, also where a value held a carriage return, and as the replay
        // writes it (null as the field's blank: the stores keep no null)
        const auto read = fmt::read_lines(l + s("C~G~1~2~\r"));
        QCOMPARE(int(read.size()), 2);
        QCOMPARE(read[0].field, s("F"));
        QCOMPARE(read[0].updated, fmt::value_text(f, after, true));
        QCOMPARE(read[1].orig, s("1"));
        if (f.type != xbase::kind::memo && !after.is_null() && !line.contains(u'¬'))
            QCOMPARE(f.conform(fmt::restored_value(read[0].type, read[0].updated, f)), f.conform(after));
    }

    void keys_data()
    {
        QTest::addColumn<xbase::value>("key");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("date") << xbase::value(xbase::date::from_ymd(2024, 3, 3)) << s("D") << s("03/03/2024");
        QTest::newRow("date-time") << xbase::value(xbase::datetime::from_parts(xbase::date::from_ymd(2024, 3, 3), 14, 5, 9)) << s("T")
                                   << s("20240303140509");
        QTest::newRow("number") << xbase::value(12345) << s("N") << s("12345");
        QTest::newRow("rounded") << xbase::value(*xbase::decimal::parse(s("17.6"))) << s("N") << s("18");
        QTest::newRow("currency") << xbase::value::currency(*xbase::decimal::parse(s("3"))) << s("Y") << s("3");
        QTest::newRow("text") << xbase::value(s("001001101  ")) << s("C") << s("001001101  ");
        QTest::newRow("logical") << xbase::value(true) << s("L") << s("True");
    }
    void keys()
    {
        QFETCH(xbase::value, key);
        QFETCH(QString, type);
        QFETCH(QString, text);
        const auto k = fmt::key_to_char(key);
        QVERIFY(k);
        QCOMPARE(QString(k->type), type);
        QCOMPARE(k->text, text);
        const xbase::value back = fmt::key_value(k->type, k->text);
        if (type != u"N" || text != u"18")
            QCOMPARE(fmt::key_to_char(back)->text, text);
        QVERIFY(!fmt::key_to_char(xbase::value()));  // a null key is refused
    }

    // Declarations the trail cannot serve are refused when they are read.
    void declarations_checked()
    {
        QTemporaryDir dir;
        db::schema own = *house_fixture::schema();
        own.add(db::table_def::parse(s("table t_long\nfield code C 70\ntag lkey = code\n"), s("hqvar")));
        const auto refused = [&](const char* line) {
            QFile f(dir.filePath(s("a.tsv")));
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(QByteArray("table\tlog\ttag\tsecret\n") + line + "\n");
            f.close();
            try {
                engines::admin::audit_tables::load(f.fileName(), own);
            } catch (const db::error& e) {
                return e.code() == db::errc::schema;
            }
            return false;
        };
        QVERIFY(!refused("s_room\tNELV_LOG\tlkey\t"));
        QVERIFY(refused("s_room\tOTHER_LOG\tlkey\t"));
        QVERIFY(refused("s_room\tNELV_LOG\tnotag\t"));
        QVERIFY(refused("s_room\tNELV_LOG\tlkey\tnofield"));
        QVERIFY(refused("nelv_log\tNELV_LOG\tilog_key\t"));
        QVERIFY(refused("t_long\tNELV_LOG\tlkey\t"));  // a key longer than the log's 67 characters
        // the program's own declarations are sound
        engines::admin::audit_tables::load(engines::admin::audit_tables::file_of(QStringLiteral(HQ_TEST_DATA_DIR)), *house_fixture::schema());
    }

    // Insert, update and delete through a buffered save, a forced save and set-wise
    // statements: one log row per row changed, with the lines of 32.101, the key and the
    // tag; a save of equal values writes nothing and draws no number.
    void every_write_path()
    {
        house_fixture h;
        start(h);
        db::cursor& c = room_cursor(h);
        c.append({{c.field_index(s("org")), s("001")}, {c.field_index(s("firm")), s("001")}, {c.field_index(s("room")), s("101")},
                  {c.field_index(s("descript")), s("Garden")}, {c.field_index(s("bed")), xbase::value(*xbase::decimal::parse(s("2")))}});
        c.save();
        QCOMPARE(rows_of(h), s("1:I:S_ROOM:LKEY:C:001001101:CLERK:2.15."));
        const QString insert_lines = stored(h, s("SELECT mactions FROM nelv_log WHERE ilog_key = 1"));
        QVERIFY(insert_lines.startsWith(s("C~ORG~~001~\rC~FIRM~~001~\rC~ROOM~~101      ~\rC~DESCRIPT~~Garden")));
        QVERIFY(insert_lines.contains(s("\rN~BED~~2~\r")));
        QVERIFY(insert_lines.contains(s("\rM~ROTEXT~Memo~Memo~\r")));
        QVERIFY(insert_lines.contains(s("\rL~FILL~~False~\r")));

        // the same values again: no row, no number
        QVERIFY(seek_room(c, s("101")));
        c.replace(s("descript"), s("Garden"));
        c.save();
        QCOMPARE(next_key(h), s("2"));

        // one text and one memo: two lines and one memo row
        c.replace(s("descript"), s("Sea"));
        c.replace(s("rotext"), xbase::value::memo(s("quiet\rroom")));
        c.save(true);
        QCOMPARE(stored(h, s("SELECT ctran_type, mactions, lmemos FROM nelv_log WHERE ilog_key = 2")),
                 s("U:C~DESCRIPT~Garden") + QString(34, u' ') + s("~Sea") + QString(37, u' ') + s("~\rM~ROTEXT~Memo~Memo~\r:T"));
        QCOMPARE(stored(h, s("SELECT ilog_key, cfield, morig, mupdated FROM nelv_log_m")), s("1:ROTEXT:: 2:ROTEXT::quiet\rroom"));

        // set-wise: an UPDATE and a DELETE of two rows log one row each
        h.room(s("102"), 1);
        h.session().execute(s("UPDATE s_room SET bed = 4"));
        h.session().execute(s("DELETE FROM s_room WHERE room = '102'"));
        QCOMPARE(stored(h, s("SELECT ctran_type, crec_key FROM nelv_log WHERE ilog_key > 2 ORDER BY ctran_type, crec_key")),
                 s("D:001001102 I:001001102 U:001001101 U:001001102"));
        // a delete writes every field's old text and an empty new one
        const QString del = stored(h, s("SELECT mactions FROM nelv_log WHERE ctran_type = 'D'"));
        QVERIFY(del.contains(s("\rN~BED~4~~\r")));
        QVERIFY(del.startsWith(s("C~ORG~001~~\r")));

        // a work cursor of the same layout is never logged
        db::table_def w = h.session().inst().tables().at(s("s_room"));
        w.set_name(s("w_room"));
        db::cursor& work = h.session().create_work(s("w_room"), w);
        work.append({{0, s("001")}});
        work.save();
        // nor is anything while the switch is off
        framework::g().inst.g_audit = false;
        h.session().execute(s("UPDATE s_room SET bed = 5"));
        framework::g().inst.g_audit = true;
        log1().lLogUpdates = false;
        h.session().execute(s("UPDATE s_room SET bed = 6"));
        log1().lLogUpdates = true;
        QCOMPARE(stored(h, s("SELECT COUNT(*) FROM nelv_log")), s("6"));
    }

    // A save failing at its last table leaves no log row and no number drawn; a log row that
    // cannot be appended leaves the change saved and a line in nelv-audit.log.
    void failed_saves()
    {
        house_fixture h;
        start(h);
        framework::g().run.g_appdirectory = h.root() + u'/';
        h.refuse(s("s_reser"), s("INSERT"), s("1 = 1"));
        db::cursor& c = room_cursor(h);
        db::cursor& r = h.session().open(s("s_reser"), s("t_reser"));
        c.append({{c.field_index(s("org")), s("001")}, {c.field_index(s("firm")), s("001")}, {c.field_index(s("room")), s("201")}});
        r.append({{r.field_index(s("org")), s("001")}, {r.field_index(s("firm")), s("001")}, {r.field_index(s("ident")), s("R1")}});
        QVERIFY_THROWS_EXCEPTION(db::error, h.session().save({&c, &r}));
        QCOMPARE(stored(h, s("SELECT COUNT(*) FROM nelv_log")), s("0"));
        QCOMPARE(next_key(h), s("1"));
        QVERIFY(c.is_added());  // the buffers stay for another try
        h.lift_refusal(s("s_reser"));
        r.revert_all();

        engines::admin::varnak::fail_next_append = true;
        c.save();
        QCOMPARE(stored(h, s("SELECT room FROM s_room")), s("201"));
        QCOMPARE(stored(h, s("SELECT COUNT(*) FROM nelv_log")), s("0"));
        QFile f(h.root() + s("/nelv-audit.log"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString l = QString::fromUtf8(f.readAll());
        QVERIFY2(l.contains(s(" Attempt: 1 Log Error number: ")) && l.contains(s(" S_ROOM 001001201 ")) && l.endsWith(s("\r\n")), qPrintable(l));
        // the number is not handed out again
        QVERIFY(seek_room(c, s("201")));
        c.replace(s("descript"), s("x"));
        c.save();
        QCOMPARE(stored(h, s("SELECT ilog_key FROM nelv_log")), s("2"));
        framework::g().run.g_appdirectory.clear();
    }

    // An emptied key table starts at 0; a key row put back behind the log goes on after
    // its highest number.
    void key_table()
    {
        house_fixture h;
        start(h);
        h.room(s("101"), 1);
        h.raw_sql(s("hqfix"), s("DELETE FROM nelv_log_k"));
        h.room(s("102"), 1);
        h.raw_sql(s("hqfix"), s("UPDATE nelv_log_k SET inextkey = 1"));
        h.room(s("103"), 1);
        QCOMPARE(stored(h, s("SELECT ilog_key, crec_key FROM nelv_log ORDER BY ilog_key")), s("0:001001102 1:001001101 2:001001103"));
        QCOMPARE(next_key(h), s("3"));
    }

    // Two workstations logging at once: every change gets its own number, none is lost.
    void keys_under_two_processes()
    {
        house_fixture h;
        start(h);
        h.room(s("101"), 1);
        fixtures::workstations ws(h.root() + s("/go"));
        for (int k = 0; k < 2; ++k)
            QVERIFY(ws.start({s("log"), h.root(), h.root() + s("/go"), s("20")}));
        QVERIFY(ws.ready());
        ws.go();
        for (const auto& [exit_code, lines] : ws.finish())
            QCOMPARE(exit_code, 0);
        QCOMPARE(stored(h, s("SELECT COUNT(*), COUNT(DISTINCT ilog_key), MIN(ilog_key), MAX(ilog_key) FROM nelv_log")), s("41:41:1:41"));
        QCOMPARE(next_key(h), s("42"));
        QCOMPARE(stored(h, s("SELECT COUNT(DISTINCT cupd_who) FROM nelv_log WHERE ilog_key > 1")), s("1"));
    }

    // Secrets are logged as "*****"; below level 30 nobody reads, replays or trims the log.
    void rights_and_secrets()
    {
        house_fixture h;
        start(h);
        h.insert(s("s_guest"), {{s("guest"), house_fixture::guest_no(1)}, {s("ccnumber"), s("4111111111111111")}});
        const QString lines = stored(h, s("SELECT mactions FROM nelv_log WHERE ctbl_name = 'S_GUEST'"));
        QVERIFY(lines.contains(s("\rC~CCNUMBER~*****~*****~\r")));
        QVERIFY(!lines.contains(s("4111")));

        sign_on("CLERK", "20");
        QVERIFY(!log1().ProcessLog(h.session(), {s("RB"), s("NELV_LOG"), xbase::value(xbase::date::from_ymd(2000, 1, 1)), true, false}));
        QVERIFY(log1().BuildHistoryCursor(h.session(), s("s_guest"), xbase::value(1), {}, {}).isEmpty());
        log1().reorg(h.session(), os::clock::now_value().add_seconds(60));
        QCOMPARE(stored(h, s("SELECT COUNT(*) FROM s_guest")), s("1"));
        QCOMPARE(stored(h, s("SELECT COUNT(*) FROM nelv_log")), s("1"));
    }

    // Random edits on every write path, then a roll back to the start gives the starting
    // rows, and a roll forward from the first key the rows at the end; each run is recorded
    // in the other log.
    void replay_random_edits()
    {
        house_fixture h;
        h.room(s("100"), 1);
        h.room(s("101"), 2);
        start(h);
        const QString at_start = rooms(h);
        os::fixed_clock clock(QDateTime(QDate(2030, 6, 10), QTime(12, 0)));
        QRandomGenerator rnd(94);
        db::cursor& c = room_cursor(h);
        QStringList present{s("100"), s("101")};
        for (int step = 0; step < 120; ++step) {
            const int what = int(rnd.bounded(6));
            const QString room = s("%1").arg(100 + rnd.bounded(8));
            const bool there = present.contains(room);
            if (!there && what < 4) {
                c.append({{c.field_index(s("org")), s("001")}, {c.field_index(s("firm")), s("001")}, {c.field_index(s("room")), room},
                          {c.field_index(s("descript")), s("new~%1").arg(step)}, {c.field_index(s("dfrom")), xbase::date::from_ymd(2030, 1, 1 + step % 28)}});
                c.save();
                present << room;
            } else if (there && what < 3) {
                QVERIFY(seek_room(c, room));
                c.replace(s("descript"), s("edit %1\rline").arg(step));
                c.replace(s("fill"), step % 2 == 0);
                c.replace(s("wdate"), xbase::datetime::from_parts(xbase::date::from_ymd(2030, 2, 1), step % 24, 1, 2));
                if (step % 3 == 0)
                    c.replace(s("rotext"), xbase::value::memo(s("note %1").arg(step)));
                c.save(what == 2);
            } else if (there && what == 3) {
                h.session().execute(s("UPDATE s_room SET bed = ? WHERE room = ?"), {xbase::value(*xbase::decimal::parse(QString::number(step % 9))), room});
            } else if (there && what == 4) {
                QVERIFY(seek_room(c, room));
                c.mark_deleted();
                c.save();
                present.removeAll(room);
            } else if (there) {
                h.session().execute(s("DELETE FROM s_room WHERE room = ?"), {room});
                present.removeAll(room);
            }
        }
        const QString at_end = rooms(h);
        QVERIFY(at_end != at_start);
        h.session().close(s("t_room"));
        engines::admin::varnak::replay_args back{s("RB"), s("data_fix\\NELV_LOG.DBF"), xbase::value(xbase::date::from_ymd(2030, 6, 10)), true, false};
        QVERIFY(log1().ProcessLog(h.session(), back));
        // a value that held the separator comes back with "¬" in its place
        QCOMPARE(rooms(h), at_start);
        engines::admin::varnak::replay_args forward{s("RF"), s("NELV_LOG"), xbase::value(xbase::date::from_ymd(2030, 6, 10)), true, false, 1};
        QVERIFY(log1().ProcessLog(h.session(), forward));
        QCOMPARE(rooms(h), QString(at_end).replace(u'~', QChar(0xAC)));
        QCOMPARE(stored(h, s("SELECT ctran_type, ctbl_name, cupd_who FROM audit_log ORDER BY ilog_key")), s("P:NELV_LOG:CLERK P:NELV_LOG:CLERK"));
        QVERIFY(stored(h, s("SELECT mactions FROM audit_log ORDER BY ilog_key")).startsWith(s("C~PROCESS~~RB~\rC~ARGUMENTS~~log NELV_LOG")));
    }

    // A replay locks its tables whole before the first change: another desk's record lock
    // stops it with nothing changed. A roll forward switches the store's pkey numbering off for
    // the run and on again after it, unless told not to. The archive needs the log to itself:
    // another desk's open log refuses it.
    void replay_holds_numbering_and_archive()
    {
        house_fixture h;
        start(h);
        QStringList told;
        log1().set_asker({[&](const QString&, const QString& text, engines::admin::asker::icon) { told << text; },
                          [](const QString&, const QString&) { return true; }, {}});
        h.room(s("101"), 1);
        h.room(s("102"), 1);
        const QString before = rooms(h);
        const engines::admin::varnak::replay_args back{s("RB"), s("NELV_LOG"), xbase::value(xbase::date::from_ymd(2000, 1, 1)), true, false};
        db::session other(h.installation());
        {
            db::cursor& o = other.open(s("s_room"), s("o_room"));
            o.set_order(s("lkey"));
            QVERIFY(seek_room(o, s("102")));
            QVERIFY(o.lock());
            QVERIFY(!log1().ProcessLog(h.session(), back));
            QCOMPARE(rooms(h), before);
            QVERIFY(told.join(u'\n').contains(s("Here are the table(s) causing the problems: \n\nS_ROOM\n")));
            o.unlock_all();
            other.close(s("o_room"));
        }
        QVERIFY(log1().ProcessLog(h.session(), back));
        QCOMPARE(stored(h, s("SELECT COUNT(*) FROM s_room")), s("0"));
        // packed: the rows are gone for good, and the roll forward makes them again
        db::structure_update::reindex(h.session(), h.session().inst().tables().at(s("s_room")).database(), true);
        db::pkey_numbering::switch_off(h.session(), {s("s_dta")});
        engines::admin::varnak::replay_args forward{s("RF"), s("NELV_LOG"), xbase::value(xbase::date::from_ymd(2000, 1, 1)), true, false};
        forward.no_autoinc = true;
        QVERIFY(log1().ProcessLog(h.session(), forward));
        QCOMPARE(rooms(h), before);
        QVERIFY(!db::pkey_numbering::is_on(h.session(), s("s_dta")));  // left alone
        QVERIFY(log1().ProcessLog(h.session(), back));
        forward.no_autoinc = false;
        QVERIFY(log1().ProcessLog(h.session(), forward));
        QCOMPARE(rooms(h), before);
        QVERIFY(db::pkey_numbering::is_on(h.session(), s("s_dta")));  // off for the run, on after it
        // the archive: refused while another desk has the log open, nothing leaves it
        QTemporaryDir out;
        const QString logged = stored(h, s("SELECT COUNT(*) FROM nelv_log"));
        other.open(s("nelv_log"), s("o_log"));
        QVERIFY(!log1().Archive(h.session(), xbase::value(xbase::date::from_ymd(2000, 1, 1)), out.filePath(s("arch")), true, false));
        QVERIFY(log1().ErrorState());
        QCOMPARE(stored(h, s("SELECT COUNT(*) FROM nelv_log")), logged);
        other.close(s("o_log"));
        log1().lError = false;
        QVERIFY(log1().Archive(h.session(), xbase::value(xbase::date::from_ymd(2000, 1, 1)), out.filePath(s("arch")), true, false));
        QCOMPARE(stored(h, s("SELECT COUNT(*) FROM nelv_log")), s("0"));
    }

    // A statement of the command window is logged as typed but for the literals given to a
    // password-like name.
    void command_masks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("logged");
        const auto row = [](const char* typed, const char* logged) { QTest::newRow(typed) << s(typed) << s(logged); };
        row("? oVarnak.LogLocation()", "? oVarnak.LogLocation()");
        row("lcPassword = 'S3cret'", "lcPassword = '*****'");
        row("g_pwd = \"a\" + [b] + 'c'", "g_pwd = '*****' + '*****' + '*****'");
        row("oUser.cPass = 1234", "oUser.cPass = '*****'");
        row("x = 'plain'\ncSecret = 'hidden'\ny = 'seen'", "x = 'plain'\ncSecret = '*****'\ny = 'seen'");
        row("= nelv_set('UpdExpPass', 'zip-key', 'Y')", "= nelv_set('UpdExpPass', '*****', '*****')");
        row("DO genpkey WITH 'PASS', 'x'", "DO genpkey WITH 'PASS', '*****'");
        row("IF lcToken == 'abc' OR n = 'open'", "IF lcToken == '*****' OR n = 'open'");
        row("cPassword = 'unclosed", "cPassword = '*****'");
        row("c = 'unclosed", "c = 'unclosed");
    }
    void command_masks()
    {
        QFETCH(QString, typed);
        QFETCH(QString, logged);
        QCOMPARE(engines::admin::command_line::masked(typed), logged);
    }

    // The archive copies the rows from its time on with their memo rows; keeping them adds
    // none twice to the same file; taking them out packs the log: the rows are gone for good,
    // those an earlier trim marked too. Another workstation's open log refuses it.
    void archive_packs_the_log()
    {
        house_fixture h;
        start(h);
        QDateTime t(QDate(2030, 6, 10), QTime(8, 0));
        os::clock::set(t);
        h.room(s("101"), 1);
        os::clock::set(t.addSecs(10));
        h.room(s("102"), 1);
        os::clock::set(t.addDays(1));
        for (const char* room : {"101", "102"}) {
            db::cursor& c = room_cursor(h);
            QVERIFY(seek_room(c, s(room)));
            c.replace(s("rotext"), xbase::value::memo(s("note of %1").arg(s(room))));
            c.replace(s("descript"), s("changed"));
            c.save();
        }
        os::clock::set(t.addDays(2));
        h.room(s("103"), 1);
        os::clock::reset();
        QCOMPARE(stored(h, s("SELECT COUNT(*) FROM nelv_log")), s("5"));
        QCOMPARE(physical(h, "nelv_log_m"), 5LL);  // the note of every insert and update
        QTemporaryDir out;
        const QString file = out.filePath(s("arch"));
        const xbase::value day2(xbase::date::from_ymd(2030, 6, 11));
        // kept: the log as it was; a second run into the same file adds nothing twice
        QVERIFY(log1().Archive(h.session(), day2, file, true, true));
        QVERIFY(!log1().ErrorState());
        {
            auto layout = std::make_shared<db::schema>();
            for (const char* table : {"nelv_log", "nelv_log_m", "nelv_log_k"})
                layout->add(h.session().inst().tables().at(s(table)));
            db::session set(db::installation::single_file(file + s(".DBF"), layout));
            QCOMPARE(stored(set, s("SELECT ilog_key FROM nelv_log ORDER BY ilog_key")), s("3 4 5"));
            QCOMPARE(stored(set, s("SELECT ilog_key, RTRIM(cfield) FROM nelv_log_m ORDER BY ilog_key")), s("3:ROTEXT 4:ROTEXT 5:ROTEXT"));
            // the set is indexed as the log is
            db::cursor& c = set.open(s("nelv_log"));
            c.set_order(s("ilog_key"));
            QVERIFY(c.seek(xbase::value::integer(4), db::seek_mode::exact));
            c.set_order(s("reckey"));
            QVERIFY(c.seek(s("S_ROOM      001001103"), db::seek_mode::exact));
            QCOMPARE(c.number(s("ilog_key")).to_int(), 5LL);
        }
        QVERIFY(log1().Archive(h.session(), day2, file, true, true));
        QVERIFY(log1().ErrorState());
        log1().lError = false;
        QCOMPARE(physical(h, "nelv_log"), 5LL);
        // held open by another workstation: refused, nothing leaves the log
        fixtures::workstations ws(h.root() + s("/go"));
        QVERIFY(ws.start({s("hold"), h.root(), h.root() + s("/go")}));
        QVERIFY(ws.ready());
        QVERIFY(!log1().Archive(h.session(), day2, out.filePath(s("other")), true, false));
        QVERIFY(log1().ErrorState());
        QCOMPARE(physical(h, "nelv_log"), 5LL);
        ws.go();
        QCOMPARE(ws.finish().front().exit_code, 0);
        log1().lError = false;
        // a trim marks the first row; the archive of the later days packs it away with them
        log1().reorg(h.session(), xbase::datetime::from_qdatetime(t.addSecs(5)));
        QCOMPARE(stored(h, s("SELECT COUNT(*) FROM nelv_log")), s("4"));
        QCOMPARE(physical(h, "nelv_log"), 5LL);
        QVERIFY(log1().Archive(h.session(), day2, file, true, false));
        QCOMPARE(stored(h, s("SELECT ilog_key FROM nelv_log")), s("2"));
        QCOMPARE(physical(h, "nelv_log"), 1LL);
        QCOMPARE(log1().log_count(h.session()), 1LL);
        QCOMPARE(stored(h, s("SELECT ilog_key FROM nelv_log_m")), s("2"));
        QCOMPARE(physical(h, "nelv_log_m"), 1LL);
        // logging goes on with the next number
        h.room(s("104"), 1);
        QCOMPARE(stored(h, s("SELECT ilog_key FROM nelv_log ORDER BY ilog_key")), s("2 6"));
    }

    // A run longer than a batch of saved rows: many changes of the same rows across the
    // batches, a row deleted and one made again under its key at the end; back to the start
    // and forward to the end, every change in its place.
    void replay_in_batches()
    {
        house_fixture h;
        for (int r = 0; r < 10; ++r)
            h.room(s("%1").arg(200 + r), 1);
        start(h);
        const QString at_start = rooms(h);
        os::fixed_clock clock(QDateTime(QDate(2030, 6, 10), QTime(12, 0)));
        for (int round = 0; round < 70; ++round)
            h.session().execute(s("UPDATE s_room SET descript = ?, bed = ? WHERE room >= ?"),
                                {s("round %1").arg(round), xbase::value(xbase::decimal(round % 9)), s("%1").arg(200 + round % 10)});
        h.session().execute(s("DELETE FROM s_room WHERE room = '205'"));
        db::cursor& c = room_cursor(h);
        c.append({{c.field_index(s("org")), s("001")}, {c.field_index(s("firm")), s("001")}, {c.field_index(s("room")), s("205")},
                  {c.field_index(s("descript")), s("made again")}});
        c.save();
        h.session().close(s("t_room"));
        const QString at_end = rooms(h);
        QVERIFY(stored(h, s("SELECT COUNT(*) FROM nelv_log")).toInt() > 300);
        QVERIFY(log1().ProcessLog(h.session(), {s("RB"), s("NELV_LOG"), xbase::value(xbase::date::from_ymd(2030, 6, 10)), true, false}));
        QCOMPARE(rooms(h), at_start);
        QVERIFY(log1().ProcessLog(h.session(), {s("RF"), s("NELV_LOG"), xbase::value(xbase::date::from_ymd(2030, 6, 10)), true, false, 1}));
        QCOMPARE(rooms(h), at_end);
    }

    // A replay whose write fails writes nothing; nothing selected changes nothing.
    void replay_failures()
    {
        house_fixture h;
        start(h);
        h.room(s("101"), 1);
        h.session().execute(s("UPDATE s_room SET bed = 3"));
        h.room(s("102"), 1);
        const QString before = rooms(h);
        h.refuse(s("s_room"), s("UPDATE"), s("1 = 1"));
        QVERIFY(!log1().ProcessLog(h.session(), {s("RB"), s("NELV_LOG"), xbase::value(xbase::date::from_ymd(2000, 1, 1)), true, false}));
        QCOMPARE(rooms(h), before);
        QCOMPARE(log1().last_replay().outcome, s("Log processing terminated. The log WAS NOT processed."));
        h.lift_refusal(s("s_room"));
        QVERIFY(!log1().ProcessLog(h.session(), {s("RF"), s("NELV_LOG"), xbase::value(xbase::date::from_ymd(2100, 1, 1)), true, false}));
        QCOMPARE(log1().last_replay().selected, 0LL);
        QCOMPARE(rooms(h), before);
    }

    // The history of one record's field by table and key; the viewer's search by type, table
    // and user; export to its boundary and the trim by key.
    void history_viewer_export_trim()
    {
        house_fixture h;
        start(h);
        QDateTime t(QDate(2030, 6, 10), QTime(8, 0));
        const auto at = [&](int secs) { os::clock::set(t.addSecs(secs)); };
        at(0);
        h.room(s("101"), 1);
        h.room(s("1010"), 1);
        for (int i = 1; i <= 3; ++i) {
            at(i);
            h.session().execute(s("UPDATE s_room SET descript = ? WHERE room = '101'"), {s("v%1").arg(i)});
        }
        at(100);
        sign_on("SUPER");
        h.session().execute(s("UPDATE s_room SET bed = 7 WHERE room = '1010'"));
        at(101);
        h.session().execute(s("UPDATE s_room SET bed = 8 WHERE room = '1010'"));
        os::clock::reset();
        const QString hc = log1().BuildHistoryCursor(h.session(), s("s_room.descript"), xbase::value(s("001001101")), {}, {});
        // the insert's line and the three updates; room 1010, whose key begins alike, is not listed
        QCOMPARE(stored(h, s("SELECT cupd_who, corig, cupdated, cfield FROM %1 ORDER BY ilog_key").arg(hc)),
                 s("CLERK:::DESCRIPT CLERK::v1:DESCRIPT CLERK:v1:v2:DESCRIPT CLERK:v2:v3:DESCRIPT"));
        QCOMPARE(stored(h, s("SELECT COUNT(*) FROM %1").arg(hc)), s("4"));  // the insert's line and three updates
        QCOMPARE(stored(h, s("SELECT RTRIM(cupdated) FROM %1 ORDER BY ilog_key").arg(hc)), s(" v1 v2 v3"));
        const xbase::datetime from = xbase::datetime::from_qdatetime(t), to = from.add_seconds(200);
        QCOMPARE(int(log1().search(h.session(), from, to).size()), 7);
        QCOMPARE(int(log1().search(h.session(), from, to, s("TRANSTYPE"), s("I")).size()), 2);
        QCOMPARE(int(log1().search(h.session(), from, to, s("TABLE"), s("s_ro")).size()), 7);
        QCOMPARE(int(log1().search(h.session(), from, to, s("USER"), s("SUPER")).size()), 2);
        QCOMPARE(int(log1().search(h.session(), from, to, s("TRANSTYPE"), {}).size()), 0);
        QCOMPARE(log1().distinct(h.session(), s("cupd_who")), (QStringList{s("CLERK"), s("SUPER")}));
        // the export takes the keys up to the last one followed after a quiet spell
        QTemporaryDir out;
        QCOMPARE(log1().Export(h.session(), 0, out.filePath(s("export")), 30), 5LL);
        QCOMPARE(log1().Export(h.session(), 5, out.filePath(s("export")), 30), 0LL);
        // a new set takes its rows before its indexes; it has every index of the log, also
        // when there was nothing to export
        QCOMPARE(log1().Export(h.session(), 5, out.filePath(s("nothing")), 30), 0LL);
        for (const char* set : {"export.DBF", "nothing.DBF"})
            QCOMPARE(set_indexes(out.filePath(s(set))),
                     s("nelv_log__ctbl_name nelv_log__ctran_type nelv_log__cupd_who nelv_log__ilog_key nelv_log__ilog_key2 "
                       "nelv_log__ilog_key__u nelv_log__reckey nelv_log__tupd_when nelv_log_m__ilog_key nelv_log_m__pkey"));
        QCOMPARE(stored_in(out.filePath(s("export.DBF")), "SELECT ilog_key FROM nelv_log ORDER BY ilog_key"), s("1 2 3 4 5"));
        // the trim takes away by key what lies before the first row at or after the time
        log1().reorg(h.session(), from.add_seconds(100));
        QCOMPARE(stored(h, s("SELECT ilog_key FROM nelv_log ORDER BY ilog_key")), s("6 7"));
        QCOMPARE(stored(h, s("SELECT mactions FROM audit_log")).section(u'\r', 0, 0), s("C~PROCESS~~TRIM~"));
    }

    // A new set takes the live rows of one program version up to the settled end with their
    // memo rows, cell for cell; a later export into the same set adds the next version's. The
    // set's name is taken as it stands (a quote in it).
    void export_takes_one_version_with_its_memos()
    {
        house_fixture h;
        start(h);
        QDateTime t(QDate(2030, 6, 10), QTime(8, 0));
        os::clock::set(t);
        h.room(s("101"), 1);
        os::clock::set(t.addSecs(1));
        h.room(s("102"), 1);
        os::clock::set(t.addSecs(2));
        for (const char* room : {"101", "102"}) {
            db::cursor& c = room_cursor(h);
            QVERIFY(seek_room(c, s(room)));
            c.replace(s("rotext"), xbase::value::memo(s("note of %1").arg(s(room))));
            c.save();
        }
        const QString version = log1().cUserMsg2;
        log1().cUserMsg2 = s("9.9.9");
        os::clock::set(t.addSecs(3));
        h.room(s("103"), 1);
        os::clock::set(t.addSecs(100));
        h.room(s("104"), 1);
        os::clock::reset();
        log1().cUserMsg2 = version;
        log1().reorg(h.session(), xbase::datetime::from_qdatetime(t.addSecs(1)));  // marks key 1 deleted
        QTemporaryDir out;
        const QString name = out.filePath(s("it's export")), file = name + s(".DBF");
        QCOMPARE(log1().Export(h.session(), 0, name, 30), 4LL);
        QCOMPARE(stored_in(file, "SELECT ilog_key FROM nelv_log ORDER BY ilog_key"), s("2 3 4"));
        QCOMPARE(stored_in(file, "SELECT ilog_key FROM nelv_log_m ORDER BY ilog_key"), s("2 3 4"));
        QCOMPARE(stored_in(file, "SELECT mactions FROM nelv_log WHERE ilog_key = 3").trimmed(),
                 stored(h, s("SELECT mactions FROM nelv_log WHERE ilog_key = 3")).trimmed());
        QCOMPARE(stored_in(file, "SELECT RTRIM(crec_key) || ':' || RTRIM(cusermsg2) FROM nelv_log WHERE ilog_key = 3"),
                 stored(h, s("SELECT crec_key, cusermsg2 FROM nelv_log WHERE ilog_key = 3")));
        QCOMPARE(stored_in(file, "SELECT mupdated FROM nelv_log_m WHERE ilog_key = 3"), s("note of 101"));
        QCOMPARE(set_indexes(file).count(u' ') + 1, 10);
        // the next version into the same set, up to the last key followed after a quiet spell
        QCOMPARE(log1().Export(h.session(), 4, name, 30), 5LL);
        QCOMPARE(stored_in(file, "SELECT ilog_key FROM nelv_log ORDER BY ilog_key"), s("2 3 4 5"));
        QCOMPARE(stored_in(file, "SELECT RTRIM(cusermsg2) FROM nelv_log WHERE ilog_key = 5"), s("9.9.9"));
        // the log goes on after the export
        h.room(s("105"), 1);
        QCOMPARE(stored(h, s("SELECT COUNT(*) FROM nelv_log")), s("6"));
    }

    // The range copy writes the target's file in one transaction: a copy that meets a key the
    // target holds under its unique tag leaves the target as it was, and the session goes on
    // logging. On the server it copies nothing and says so.
    void range_copy_all_or_nothing()
    {
        house_fixture h;
        start(h);
        for (const char* room : {"101", "102", "103"})
            h.room(s(room), 1);
        QTemporaryDir out;
        const QString file = out.filePath(s("set.DBF"));
        auto layout = std::make_shared<db::schema>();
        for (const char* table : {"nelv_log", "nelv_log_m", "nelv_log_k"}) {
            db::table_def def = h.session().inst().tables().at(s(table));
            def.set_database(s("hqfix"));
            layout->add(std::move(def));
        }
        const auto set = db::installation::single_file(file, layout);
        set->create_or_update();
        const auto first = db::copy_key_ranges(h.session(), *set, {{s("nelv_log"), s("ilog_key"), 1, 2}});
        if (test_store::on_server()) {
            QVERIFY(!first);
            return;
        }
        QVERIFY(first);
        QCOMPARE(first->front(), 1LL);
        QCOMPARE(stored_in(file, "SELECT ilog_key FROM nelv_log"), s("2"));
        QVERIFY_THROWS_EXCEPTION(db::error, db::copy_key_ranges(h.session(), *set, {{s("nelv_log_m"), s("ilog_key"), 0, 3},
                                                                                    {s("nelv_log"), s("ilog_key"), 0, 3}}));
        QCOMPARE(stored_in(file, "SELECT ilog_key FROM nelv_log ORDER BY ilog_key"), s("2"));
        QCOMPARE(stored_in(file, "SELECT COUNT(*) FROM nelv_log_m"), s("0"));
        h.room(s("104"), 1);
        QCOMPARE(stored(h, s("SELECT COUNT(*) FROM nelv_log")), s("4"));
    }

    // A change through another installation's session goes to that installation's log.
    void other_installation()
    {
        house_fixture h, other;
        start(h);
        db::session there(other.installation(), db::session_options{});
        there.execute(s("INSERT INTO s_room (org, firm, room) VALUES ('001', '001', '900')"));
        QCOMPARE(stored(other, s("SELECT crec_key FROM nelv_log")), s("001001900"));
        QCOMPARE(stored(h, s("SELECT COUNT(*) FROM nelv_log")), s("0"));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 6 && QByteArray(argv[1]) == "helper" && QByteArray(argv[2]) == "log")
        return logging_workstation(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]), QByteArray(argv[5]).toInt());
    if (argc == 5 && QByteArray(argv[1]) == "helper" && QByteArray(argv[2]) == "hold")
        return holding_workstation(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    test_audit_log t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_audit_log.moc"

// The stores under the table layer, each through the same interface: the stored forms,
// the byte order of texts, unique tags over live rows and one transaction across the
// three databases. Every case runs on each store this machine offers.
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/store_settings.h"
#include "platform/db/internal/field_codec.h"
#include "platform/db/internal/sqlite_store.h"
#include "platform/db/internal/table_layout.h"
#include "db_fixture.h"
#include "store_fixture.h"

using namespace db;
using xbase::date;
using xbase::decimal;
using xbase::value;

namespace {

using db_test::test_schema;

// One table of the test declarations in a store.
struct table_in_store : store_test::table_in_store {
    table_in_store(store& s, const QString& table) : store_test::table_in_store(s, test_schema()->at(table)) {}
};

}  // namespace

class test_db_store : public QObject {
    Q_OBJECT

    std::unique_ptr<store_test::place> place_;
    // A store of a fresh place; more stores of the same place come from place_->open().
    std::unique_ptr<store> open()
    {
        QFETCH_GLOBAL(QString, kind);
        place_ = std::make_unique<store_test::place>(kind, test_schema());
        return place_->open();
    }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<QString>("kind");
        for (const QString& k : store_test::kinds())
            QTest::newRow(qPrintable(k)) << k;
    }

    // Texts in the byte order of the code page (the euro sign 0x80 between "z" and "ä"),
    // padded to width; exact decimals; the empty date before every other date.
    void stored_forms_and_order()
    {
        auto st = open();
        st->open_database(QStringLiteral("hqvar"));
        QVERIFY(!st->has_table(QStringLiteral("hqvar"), QStringLiteral("t_day")));
        table_in_store t(*st, QStringLiteral("t_day"));
        QVERIFY(st->has_table(QStringLiteral("hqvar"), QStringLiteral("t_day")));
        const date d1 = date::from_ymd(2026, 3, 1), d2 = date::from_ymd(2025, 12, 31);
        t.insert(1, {{"org", "ä"}, {"ident", "a"}, {"regdate", d1}, {"beds", decimal::from_raw(25, 1)}});
        t.insert(2, {{"org", "€"}, {"ident", "b"}, {"regdate", date()}, {"beds", decimal::from_raw(-5, 1)}});
        t.insert(3, {{"org", "z"}, {"ident", "c"}, {"regdate", d2}, {"beds", decimal::from_raw(1234, 1)}});
        t.insert(4, {{"org", "Z"}, {"ident", "d"}, {"regdate", d1}});
        t.insert(5, {{"org", "z"}, {"ident", "e"}, {"regdate", d1}}, /*deleted=*/true);

        QCOMPARE(t.column_in_order("regdate", "org"), (QStringList{"Z  ", "z  ", "€  ", "ä  "}));
        QCOMPARE(t.column_in_order("lkey", "beds"), (QStringList{"0.0", "123.4", "-0.5", "2.5"}));
        const QStringList days = t.column_in_order("day", "regdate");
        QCOMPARE(days.size(), 4);
        QCOMPARE(days.first(), QStringLiteral("0"));
        QCOMPARE(days.mid(1), (QStringList{QString::number(d2.jdn()), QString::number(d1.jdn()), QString::number(d1.jdn())}));
    }

    // A unique tag holds over the live rows only: a deleted row's key may come again.
    void unique_over_live_rows()
    {
        auto st = open();
        table_in_store t(*st, QStringLiteral("t_day"));
        const date d = date::from_ymd(2026, 1, 5);
        t.insert(1, {{"org", "001"}, {"ident", "R1"}, {"regdate", d}}, /*deleted=*/true);
        t.insert(2, {{"org", "001"}, {"ident", "R1"}, {"regdate", d}});
        try {
            t.insert(3, {{"org", "001"}, {"ident", "R1"}, {"regdate", d}});
            QFAIL("a second live row with the same unique key was stored");
        } catch (const error& e) {
            QCOMPARE(e.code(), errc::unique);
        }
        QCOMPARE(t.count(), 2);
    }

    // NULL parameters of either kind, in a condition and in a value.
    void null_parameters()
    {
        auto st = open();
        const store::result r = st->rows("SELECT coalesce(?, 5), CASE WHEN ? IS NULL THEN 1 ELSE 0 END, coalesce(?, 'x')",
                                         {sql_value::null(), sql_value::null(true), sql_value::text("y")});
        QCOMPARE(r.rows(), size_t(1));
        QCOMPARE(r.at(0, 0).i, 5LL);
        QCOMPARE(r.at(0, 1).i, 1LL);
        QCOMPARE(r.at(0, 2).t, QByteArray("y"));
        const store::result n = st->rows("SELECT ?", {sql_value::null(true)});
        QVERIFY(n.is_null(0, 0));
    }

    // A save across the three databases is one transaction: undone whole, kept whole.
    void transaction_across_databases()
    {
        auto st = open();
        table_in_store fix(*st, QStringLiteral("t_code")), var(*st, QStringLiteral("t_day")),
            shared(*st, QStringLiteral("t_guest"));
        auto write_all = [&](long long recno) {
            fix.insert(recno, {});
            var.insert(recno, {{"ident", QString::number(recno)}});
            shared.insert(recno, {});
        };
        try {
            st->transaction([&] {
                write_all(1);
                throw std::runtime_error("the save failed half-way");
            });
        } catch (const std::runtime_error&) {
        }
        QCOMPARE(fix.count() + var.count() + shared.count(), 0);
        st->transaction([&] { write_all(2); });
        QCOMPARE(fix.count() + var.count() + shared.count(), 3);
    }

    // The data stamp moves when another connection commits and stays while nobody writes.
    void data_stamp_sees_commits()
    {
        auto st = open();
        table_in_store t(*st, QStringLiteral("t_day"));
        auto writer = place_->open();
        table_in_store w(*writer, QStringLiteral("t_day"));
        const unsigned long long before = st->data_stamp();
        QCOMPARE(st->data_stamp(), before);
        w.insert(1, {{"ident", "A"}});
        const unsigned long long after = st->data_stamp();
        QVERIFY(after != before);
        QCOMPARE(st->data_stamp(), after);
    }

    // A workstation whose connection drops in the middle of a save across the three
    // schemas leaves nothing of it on the server, and hears of it as a failure.
    void dropped_connection_mid_save()
    {
        QFETCH_GLOBAL(QString, kind);
        if (kind != QLatin1String("postgresql"))
            QSKIP("a connection to drop is the server's");
        auto st = open();
        table_in_store fix(*st, QStringLiteral("t_code")), var(*st, QStringLiteral("t_day")),
            shared(*st, QStringLiteral("t_guest"));
        const long long pid = st->rows("SELECT pg_backend_pid()", {}).at(0, 0).i;
        try {
            st->transaction([&] {
                fix.insert(1, {});
                var.insert(1, {});
                place_->open()->run("SELECT pg_terminate_backend(CAST(? AS integer))", {sql_value::integer(pid)});
                shared.insert(1, {});
            });
            QFAIL("the save on a dropped connection was reported as done");
        } catch (const error& e) {
            QCOMPARE(e.code(), errc::io);
        }
        auto again = place_->open();
        for (const QString& t : {QStringLiteral("t_code"), QStringLiteral("t_day"), QStringLiteral("t_guest")})
            QCOMPARE(again->rows("SELECT count(*) FROM " + again->qualified(test_schema()->at(t).database(), t), {}).at(0, 0).i,
                     0LL);
    }

    // A wait time changed inside a transaction holds after that transaction and the next
    // one are rolled back (a SET sent with BEGIN belongs to its transaction on the server).
    void busy_wait_kept_over_rollbacks()
    {
        QFETCH_GLOBAL(QString, kind);
        if (kind != QLatin1String("postgresql"))
            QSKIP("the files' busy wait is the connection's, outside any transaction");
        auto st = open();
        auto waits = [&] {
            st->begin();
            const QByteArray shown = st->rows("SHOW lock_timeout", {}).at(0, 0).t;
            st->rollback();
            return shown;
        };
        st->begin();
        st->set_busy_wait(4321, {});
        st->rollback();
        QCOMPARE(waits(), QByteArray("4321ms"));
        QCOMPARE(waits(), QByteArray("4321ms"));
        st->begin();
        st->commit();
        QCOMPARE(waits(), QByteArray("4321ms"));
    }

    // A record lock excludes every other process until released, and dies with the
    // process holding it; a waiter is told between tries and may give up.
    void record_lock_across_processes()
    {
        auto st = open();
        QProcess holder;
        holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        holder.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("hold-lock")} + place_->address());
        QVERIFY(holder.waitForReadyRead(20000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));

        const QString var = QStringLiteral("hqvar"), day = QStringLiteral("t_day");
        QVERIFY(!st->lock_record(var, day, 7, 0));
        int told = 0;
        QVERIFY(!st->lock_record(var, day, 7, 5000, [&](int) { return ++told < 3; }));
        QCOMPARE(told, 3);
        QVERIFY(st->lock_record(var, day, 8, 0));                       // another record
        QVERIFY(st->lock_record(QStringLiteral("hqfix"), day, 7, 0));   // the same number elsewhere

        holder.kill();
        holder.waitForFinished();
        QVERIFY(st->lock_record(var, day, 7, 10000));
        st->unlock_record(var, day, 7);
        auto other = place_->open();
        QVERIFY(other->lock_record(var, day, 7, 0));
        QVERIFY(!st->lock_record(var, day, 7, 0));
    }

    // A statement the store has run before reads a table made again with other columns
    // (a work table of the same name, a schema update), also when another connection
    // changed it: a server's prepared form is made again, at the latest at the next call.
    void statement_after_table_made_again()
    {
        auto st = open();
        st->open_database(QStringLiteral("hqvar"));
        const std::string q = st->qualified(QStringLiteral("hqvar"), QStringLiteral("t_again"));
        const std::string read = "SELECT * FROM " + q + " WHERE a >= ? ORDER BY a";
        st->exec("CREATE TABLE " + q + " (a BIGINT NOT NULL, b TEXT NOT NULL)");
        st->run("INSERT INTO " + q + " VALUES (?, ?)", {sql_value::integer(1), sql_value::text("x")});
        QCOMPARE(st->rows(read, {sql_value::integer(0)}).columns, 2);
        st->exec("DROP TABLE " + q);
        st->exec("CREATE TABLE " + q + " (a BIGINT NOT NULL, b TEXT NOT NULL, c TEXT NOT NULL)");
        st->run("INSERT INTO " + q + " VALUES (?, ?, ?)", {sql_value::integer(2), sql_value::text("y"), sql_value::text("z")});
        store::result r = st->rows(read, {sql_value::integer(0)});
        QCOMPARE(r.columns, 3);
        QCOMPARE(r.at(0, 2).t, QByteArray("z"));

        auto other = place_->open();
        other->open_database(QStringLiteral("hqvar"));
        other->exec("ALTER TABLE " + q + " ADD COLUMN d BIGINT NOT NULL DEFAULT 7");
        try {
            r = st->rows(read, {sql_value::integer(0)});
        } catch (const error&) {
            r = st->rows(read, {sql_value::integer(0)});   // the server's form of the old table
        }
        QCOMPARE(r.columns, 4);
        QCOMPARE(r.at(0, 3).i, 7LL);
    }

    // Work tables are private to the store that made them and go with it: two stores make
    // the same name, each sees its own rows in the order of its tag, and a store opened
    // after one has closed finds nothing of its table.
    void work_tables_private()
    {
        auto a = open();
        auto b = place_->open();
        table_def def = test_schema()->at(QStringLiteral("w_list"));
        def.set_database(store::work_database());
        store_test::table_in_store wa(*a, def), wb(*b, def);
        wa.insert(1, {{QStringLiteral("room"), value(QStringLiteral("B"))}});
        wa.insert(2, {{QStringLiteral("room"), value(QStringLiteral("A"))}});
        wb.insert(1, {{QStringLiteral("room"), value(QStringLiteral("C"))}});
        QCOMPARE(wa.column_in_order(QStringLiteral("lkey"), QStringLiteral("room")),
                 (QStringList{QStringLiteral("A    "), QStringLiteral("B    ")}));
        QCOMPARE(wb.column_in_order(QStringLiteral("lkey"), QStringLiteral("room")), QStringList{QStringLiteral("C    ")});
        a.reset();
        auto c = place_->open();
        QVERIFY(!c->has_table(store::work_database(), QStringLiteral("w_list")));
        QVERIFY(b->has_table(store::work_database(), QStringLiteral("w_list")));
        QCOMPARE(wb.count(), 1LL);
    }

    // The installation's choice of store; a password in the shared file, or a passfile
    // others may read, is refused rather than used.
    // File texts against what becomes of them: read as the server's settings, or refused
    // with a message naming the file and what is wrong; none of them is taken as the files.
    void settings_file_texts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("refusal");  // empty: read as the server
        const QByteArray named = "host=db\ndatabase=hq\nuser=desk\n";
        QTest::newRow("plain") << "[postgresql]\n" + named << QString();
        QTest::newRow("section in other case") << "[PostgreSQL]\n" + named << QString();
        QTest::newRow("keys in other case, blanks, comments")
            << QByteArray("; the server\n[postgresql]\r\n  Host = db \r\nDATABASE=hq\n# who\nUser=\"desk\"\n") << QString();
        QTest::newRow("with a byte-order mark") << "\xEF\xBB\xBF[postgresql]\r\n" + named << QString();
        QTest::newRow("empty") << QByteArray() << QStringLiteral("no section [postgresql]");
        QTest::newRow("blank lines only") << QByteArray("\n\n  \n") << QStringLiteral("no section [postgresql]");
        QTest::newRow("misspelt section") << "[postgres]\n" + named << QStringLiteral("[postgres]");
        QTest::newRow("other section") << QByteArray("[sqlite]\nfolder=x\n") << QStringLiteral("[sqlite]");
        QTest::newRow("garbage") << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10) << QStringLiteral("line 1");
        QTest::newRow("keys before the section") << named + "[postgresql]\n" << QStringLiteral("line 1");
        QTest::newRow("bracket not closed") << "[postgresql\n" + named << QStringLiteral("line 1");
        QTest::newRow("misspelt key") << QByteArray("[postgresql]\nhots=db\ndatabase=hq\nuser=desk\n") << QStringLiteral("\"hots\"");
        QTest::newRow("key twice") << "[postgresql]\n" + named + "Host=other\n" << QStringLiteral("second time");
        QTest::newRow("password") << "[postgresql]\n" + named + "password=secret\n" << QStringLiteral("password");
        QTest::newRow("Password") << "[postgresql]\n" + named + "Password=secret\n" << QStringLiteral("password");
        QTest::newRow("PASSWORD") << "[postgresql]\n" + named + "PASSWORD=secret\n" << QStringLiteral("password");
        QTest::newRow("no database") << QByteArray("[postgresql]\nhost=db\nuser=desk\n") << QStringLiteral("database");
    }
    void settings_file_texts()
    {
        QFETCH_GLOBAL(QString, kind);
        if (kind != QLatin1String("sqlite"))
            QSKIP("the settings are read the same for every store");
        QFETCH(QByteArray, text);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        QFile f(dir.filePath(store_settings::file_name()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        try {
            const store_settings s = store_settings::read(dir.path());
            QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
            QVERIFY(s.server);
            QCOMPARE(s.host, QStringLiteral("db"));
            QCOMPARE(s.database, QStringLiteral("hq"));
            QCOMPARE(s.user, QStringLiteral("desk"));
        } catch (const error& e) {
            const QString m = QString::fromUtf8(e.what());
            QVERIFY2(!refusal.isEmpty(), qPrintable(m));
            QCOMPARE(e.code(), errc::schema);
            QVERIFY2(m.contains(store_settings::file_name()), qPrintable(m));
            QVERIFY2(m.contains(refusal), qPrintable(m));
        }
        // However it is read, nothing is made in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{store_settings::file_name()});
    }

    void settings()
    {
        QFETCH_GLOBAL(QString, kind);
        if (kind != QLatin1String("sqlite"))
            QSKIP("the settings are read the same for every store");
        QTemporaryDir dir;
        QCOMPARE(store_settings::read(dir.path()).server, false);
        const QString pass = dir.filePath(QStringLiteral("pgpass"));
        QFile pf(pass);
        QVERIFY(pf.open(QIODevice::WriteOnly));
        pf.write("*:*:*:desk:secret\n");
        pf.close();
        auto write_ini = [&](const QByteArray& body) {
            QFile f(dir.filePath(store_settings::file_name()));
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("[postgresql]\n" + body);
        };
        const QByteArray named = "host=db.house.lan\nport=5433\ndatabase=hq\nuser=desk\n";
        struct refused_case {
            const char* name;
            QByteArray body;
            QFileDevice::Permissions perms;
        } refused[] = {
            {"password in the shared file", named + "password=secret\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner},
            {"passfile readable by others", named + "passfile=" + pass.toUtf8() + "\n",
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther},
            {"no user", "database=hq\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner},
            {"bad port", named + "port=http\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner},
        };
        for (const refused_case& c : refused) {
            write_ini(c.body);
            QVERIFY(pf.setPermissions(c.perms));
            try {
                store_settings::read(dir.path());
                QFAIL(c.name);
            } catch (const error& e) {
                QCOMPARE(e.code(), errc::schema);
            }
        }
        write_ini(named + "passfile=" + pass.toUtf8() + "\n");
        QVERIFY(pf.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        const store_settings s = store_settings::read(dir.path());
        QVERIFY(s.server);
        QCOMPARE(s.host, QStringLiteral("db.house.lan"));
        QCOMPARE(s.port, 5433);
        QCOMPARE(s.database, QStringLiteral("hq"));
        QCOMPARE(s.user, QStringLiteral("desk"));
        QCOMPARE(s.passfile, pass);
    }
};

// A child process holding a record lock until it is killed.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("hold-lock")) {
        std::shared_ptr<installation> inst;
        auto st = store_test::place::opened_elsewhere(args.mid(2), test_schema(), inst);
        if (!st->lock_record(QStringLiteral("hqvar"), QStringLiteral("t_day"), 7, 0))
            return 2;
        std::fputs("locked\n", stdout);
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    }
    test_db_store t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_db_store.moc"

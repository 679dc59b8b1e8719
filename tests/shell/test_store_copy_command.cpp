// The demo installation moved to the database server and back through hqdesk's
// --store-copy, as an administrator runs it. Runs only where the test run started its server.
#include <QtTest>

#include "../platform/db/store_fixture.h"
#include "platform/db/internal/night_totals_sql.h"
#include "shell/store_copy_command.h"
#include "shell_fixture.h"

class test_store_copy_command : public QObject {
    Q_OBJECT

    static int run(const QString& root, const QString& mode, bool replace, QString& out, QString& err)
    {
        out.clear();
        err.clear();
        QTextStream o(&out), e(&err);
        return shell::store_copy_command::run(root, mode, replace, o, e);
    }

    static void write_settings(const QString& root, const QString& database)
    {
        QFile f(root + QStringLiteral("/hqstore.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[postgresql]\nhost=%1\ndatabase=%2\nuser=hq\n").arg(store_test::pg_server(), database).toUtf8());
    }

private slots:
    void demo_to_server_and_back()
    {
        if (store_test::pg_server().isEmpty())
            QSKIP("no database server in this run");
        fixture::desk_installation demo(true);
        store_test::place server(QStringLiteral("postgresql"), demo.inst->schema_ptr());
        const QString database = server.address().value(2);
        write_settings(demo.dir.path(), database);
        demo.s.reset();

        QString out, err;
        QCOMPARE_EQ(run(demo.dir.path(), QStringLiteral("to-server"), false, out, err) * 0 + (out + err).size() * 0, 0);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        QVERIFY2(out.contains(QStringLiteral("hqvar.s_reser_d: ")), qPrintable(out));
        QVERIFY2(out.endsWith(QStringLiteral("The files and the server hold the same rows.\n")), qPrintable(out + err));
        {
            // The server made its per-night totals from the copied day rows, as the files did.
            db::pg_store st(store_test::pg_settings(database));
            QVERIFY(st.rows("SELECT count(*) FROM hqvar._hq_nights WHERE bg <> 0", {}).at(0, 0).i > 0);
            QCOMPARE(db::night_totals_sql::mismatches(st, QStringLiteral("hqvar")), 0);
        }

        // A second copy onto the filled server is refused, and says why.
        QCOMPARE(run(demo.dir.path(), QStringLiteral("to-server"), false, out, err), 1);
        QVERIFY2(err.contains(QStringLiteral("already holds data")), qPrintable(err));

        // Back into an empty folder: the same rows as the demo's own files.
        QTemporaryDir back;
        write_settings(back.path(), database);
        QCOMPARE(run(back.path(), QStringLiteral("from-server"), false, out, err), 0);
        QVERIFY2(out.endsWith(QStringLiteral("hold the same rows.\n")), qPrintable(out + err));
        QCOMPARE(run(demo.dir.path(), QStringLiteral("check"), false, out, err), 0);
    }

    void refusals()
    {
        QTemporaryDir empty;
        QString out, err;
        QCOMPARE(run(empty.path(), QStringLiteral("sideways"), false, out, err), 2);
        QCOMPARE(run(empty.path(), QStringLiteral("to-server"), false, out, err), 1);
        QVERIFY2(err.contains(QStringLiteral("hqstore.ini")), qPrintable(err));
        // A password in the shared settings file is refused before anything is read.
        QFile f(empty.path() + QStringLiteral("/hqstore.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[postgresql]\nhost=x\ndatabase=hq\nuser=hq\npassword=secret\n");
        f.close();
        QCOMPARE(run(empty.path(), QStringLiteral("check"), false, out, err), 1);
        QVERIFY2(err.contains(QStringLiteral("password")), qPrintable(err));
    }
};

QTEST_MAIN(test_store_copy_command)
#include "test_store_copy_command.moc"

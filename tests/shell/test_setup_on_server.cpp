// The set-up of a new installation whose hqstore.ini names a database server, as the
// first program on it runs it: the schemas, the seed rows and the supervisor on the server,
// no file of the folder made. Runs only where the test run started its server.
#include <QDir>
#include <QtTest>

#include "../platform/db/store_fixture.h"
#include "data/schema_loader.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "shell/installation_setup.h"

class test_setup_on_server : public QObject {
    Q_OBJECT

private slots:
    void new_installation_made_on_the_server()
    {
        if (store_test::pg_server().isEmpty())
            QSKIP("no database server in this run");
        QTemporaryDir dir;
        store_test::place server(QStringLiteral("postgresql"), data::schema_loader::load());
        QFile f(dir.filePath(QStringLiteral("hqstore.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[postgresql]\nhost=%1\ndatabase=%2\nuser=hq\n")
                    .arg(store_test::pg_server(), server.address().value(2))
                    .toUtf8());
        f.close();

        shell::setup_options o;
        o.root = dir.path();
        o.supervisor_password = QStringLiteral("Harbour7");
        QVERIFY(!db::installation::exists(dir.path()));
        const shell::setup_result r = shell::installation_setup::open(o);
        QVERIFY(r.created);
        QVERIFY(db::installation::exists(dir.path()));
        QVERIFY(!db::installation::has_files(dir.path()));
        QVERIFY(QDir(dir.path()).entryList({QStringLiteral("DATA_*")}, QDir::Dirs).isEmpty());
        {
            db::session s(r.inst);
            db::cursor& users = s.open(QStringLiteral("c_user"));
            QCOMPARE(users.count(), 1LL);
            QVERIFY(users.go_top());
            QCOMPARE(users.get(QStringLiteral("username")).text().trimmed(), QStringLiteral("Supervisor"));
            // The seed rows (the forms' texts) are there.
            QVERIFY(s.open(QStringLiteral("c_label")).count() > 0);
        }
        // A second start finds it and asks for nothing.
        shell::setup_options again;
        again.root = dir.path();
        again.ask_password = [] { return std::optional<QString>(); };
        QVERIFY(!shell::installation_setup::open(again).created);
    }
};

QTEST_GUILESS_MAIN(test_setup_on_server)
#include "test_setup_on_server.moc"

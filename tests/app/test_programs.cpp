// hqdesk started without a window (--prepare, --store-copy): whatever goes wrong is said on
// standard error and the program ends with a code other than 0, making nothing; the first
// supervisor's password read from a file only its owner may read, or from standard input.
// kovauto started in an installation's folder as a scheduler starts it: one run, its
// markers, its error file.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "fixtures/test_store.h"

namespace {

struct outcome {
    bool ended = false;
    int code = -1;
    QString err;
};

outcome run_program(const QString& program, const QString& folder, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    outcome o;
    if (!p.waitForStarted(10000))
        return o;
    p.write(input);
    p.closeWriteChannel();
    o.ended = p.waitForFinished(60000);
    if (!o.ended) {
        p.kill();
        p.waitForFinished();
    }
    o.code = p.exitCode();
    o.err = QString::fromUtf8(p.readAllStandardError());
    return o;
}

outcome run_desk(const QString& folder, const QStringList& args, const QByteArray& input = {})
{
    return run_program(QStringLiteral(HQ_DESK_PROGRAM), folder, args, input);
}

outcome run_auto(const QString& folder) { return run_program(QStringLiteral(HQ_AUTO_PROGRAM), folder, {}); }

void write_file(const QString& path, const QByteArray& text, QFileDevice::Permissions perms)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    QVERIFY(f.setPermissions(perms));
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

const auto owner_only = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

}  // namespace

class test_programs : public QObject {
    Q_OBJECT

private slots:
    void no_window_errors_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QByteArray>("store_file");
        QTest::addColumn<QString>("said");
        const QStringList options{QStringLiteral("--prepare"), QStringLiteral("--store-copy=check")};
        for (const QString& o : options) {
            const QByteArray named = "database=hq\nuser=hq\n";
            QTest::addRow("%s, server not reachable", qPrintable(o))
                << o << "[postgresql]\nhost=@FOLDER@/no-server\n" + named << QStringLiteral("no-server");
            QTest::addRow("%s, file not understood", qPrintable(o))
                << o << QByteArray("[postgres]\nhost=db\n") << QStringLiteral("not understood");
            QTest::addRow("%s, Password in the file", qPrintable(o))
                << o << "[postgresql]\nhost=db\n" + named + "Password=secret\n" << QStringLiteral("password");
        }
    }
    void no_window_errors()
    {
        QFETCH(QString, option);
        QFETCH(QByteArray, store_file);
        QFETCH(QString, said);
        QTemporaryDir dir;
        write_file(dir.filePath(QStringLiteral("hqstore.ini")), store_file.replace("@FOLDER@", dir.path().toUtf8()),
                   owner_only);
        const outcome o = run_desk(dir.path(), {option, QStringLiteral("--supervisor-password=Start1")});
        QVERIFY2(o.ended, "waited for an answer nobody can give");
        QVERIFY(o.code != 0);
        QVERIFY2(o.err.contains(said), qPrintable(o.err));
        QVERIFY2(o.err.contains(QStringLiteral("hqstore.ini")) || said == u"no-server", qPrintable(o.err));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("hqstore.ini")});
    }

    void password_from_a_file_data()
    {
        QTest::addColumn<QString>("source");  // "file" or "-"
        QTest::addColumn<int>("perms");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("refusal");  // empty: the installation is made
        QTest::newRow("owner's file") << "file" << int(owner_only) << QByteArray("Start1\n") << QString();
        QTest::newRow("readable by the group") << "file" << int(owner_only | QFileDevice::ReadGroup)
                                               << QByteArray("Start1\n") << QStringLiteral("others");
        QTest::newRow("readable by all") << "file" << int(owner_only | QFileDevice::ReadOther)
                                         << QByteArray("Start1\n") << QStringLiteral("others");
        QTest::newRow("empty line") << "file" << int(owner_only) << QByteArray("\n") << QStringLiteral("empty");
        QTest::newRow("standard input") << "-" << 0 << QByteArray("Start1\n") << QString();
        QTest::newRow("nothing on standard input") << "-" << 0 << QByteArray() << QStringLiteral("empty");
    }
    void password_from_a_file()
    {
        QFETCH(QString, source);
        QFETCH(int, perms);
        QFETCH(QByteArray, text);
        QFETCH(QString, refusal);
        QTemporaryDir dir, secrets;
        QString arg = QStringLiteral("-");
        if (source == u"file") {
            arg = secrets.filePath(QStringLiteral("first"));
            write_file(arg, text, QFileDevice::Permissions(perms));
        }
        const outcome o = run_desk(dir.path(), {QStringLiteral("--prepare"), QStringLiteral("--supervisor-password-file=") + arg},
                                   source == u"-" ? text : QByteArray());
        QVERIFY(o.ended);
        if (refusal.isEmpty()) {
            QVERIFY2(o.code == 0, qPrintable(o.err));
            QVERIFY(QFile::exists(dir.filePath(QStringLiteral("DATA_VAR/hqvar.db"))));
        } else {
            QVERIFY(o.code != 0);
            QVERIFY2(o.err.contains(refusal), qPrintable(o.err));
            QCOMPARE(entries(dir.path()), QStringList());
        }
    }

    // Driven (--driven), standard input carries the starter's commands: the first password
    // cannot come from there too, and a closed input ends the program wherever it waits (here
    // at the question for the first password of a new installation), making nothing.
    void driven_by_standard_input_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("said");
        QTest::newRow("password from standard input")
            << QStringList{QStringLiteral("--driven"), QStringLiteral("--supervisor-password-file=-")} << QStringLiteral("--driven");
        QTest::newRow("input closed") << QStringList{QStringLiteral("--driven")} << QStringLiteral("closed standard input");
    }
    void driven_by_standard_input()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const outcome o = run_desk(dir.path(), args, "Start1\n");
        QVERIFY2(o.ended, "still running without its starter");
        QVERIFY(o.code != 0);
        QVERIFY2(o.err.contains(said), qPrintable(o.err));
        QCOMPARE(entries(dir.path()), QStringList());
    }

    // kovauto in an installation without an enabled connection: one run that downloads and
    // uploads nothing, ends with 0 and leaves no running marker and no error record; a
    // running marker left by a run its error handler ended stays until such a run. With the
    // pause marker it ends at once, removing a stale running marker and touching nothing else.
    void kovauto_runs_and_pauses()
    {
        QTemporaryDir dir;
        test_store::place(dir.path());
        const outcome made = run_desk(dir.path(), {QStringLiteral("--prepare"), QStringLiteral("--supervisor-password=Start1")});
        QVERIFY2(made.ended && made.code == 0, qPrintable(made.err));
        const QDir d(dir.path());
        const QString running = d.filePath(QStringLiteral("kovauto.txt"));
        const QString paused = d.filePath(QStringLiteral("no-kovauto.txt"));
        const QString errors = d.filePath(QStringLiteral("kovautoerror.txt"));
        write_file(running, {}, owner_only);
        const outcome run = run_auto(dir.path());
        QVERIFY(run.ended);
        QVERIFY2(run.code == 0, qPrintable(run.err));
        QVERIFY(!QFile::exists(running));
        QVERIFY2(!QFile::exists(errors), qPrintable(run.err));

        write_file(paused, {}, owner_only);
        write_file(running, {}, owner_only);
        const QStringList before = entries(dir.path());
        const outcome held = run_auto(dir.path());
        QVERIFY(held.ended);
        QCOMPARE(held.code, 0);
        QVERIFY(!QFile::exists(running));
        QVERIFY(QFile::exists(paused));
        QStringList expected = before;
        expected.removeAll(QStringLiteral("kovauto.txt"));
        QCOMPARE(entries(dir.path()), expected);

        // a run its error handler ends (here: no installation in the folder) leaves the
        // running marker and its record
        QTemporaryDir empty;
        const outcome failed = run_auto(empty.path());
        QVERIFY(failed.ended);
        QVERIFY(failed.code != 0);
        QVERIFY(QFile::exists(QDir(empty.path()).filePath(QStringLiteral("kovauto.txt"))));
        QFile record(QDir(empty.path()).filePath(QStringLiteral("kovautoerror.txt")));
        QVERIFY(record.open(QIODevice::ReadOnly));
        QVERIFY(record.readAll().contains("No installation"));
    }
};

QTEST_GUILESS_MAIN(test_programs)
#include "test_programs.moc"

// Start-up pieces: the command line, the backup watchdog's three outcomes, macro mode and
// its error record, the version update with its lock and pause markers.
#include <thread>

#include <QDirIterator>
#include <QFile>
#include <QThread>

#include "data/schema_loader.h"
#include "framework/error_handler.h"
#include "framework/pause_markers.h"
#include "platform/db/installation_lock.h"
#include "platform/expr/expr.h"
#include "shell/backup_watchdog.h"
#include "shell/macro_mode.h"
#include "shell/start_arguments.h"
#include "shell/version_update.h"
#include "shell_fixture.h"

namespace {

QString read_all(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void write_all(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Copies the files below `from` into `to`, leaving out the file names `without`.
void copy_tree(const QString& from, const QString& to, const QStringList& without = {})
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (without.contains(it.fileName()))
            continue;
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
}

// Update programs that note what ran and whether the pause markers were there meanwhile.
struct noting_programs : shell::update_programs {
    QString folder;
    std::vector<shell::update_step> ran;
    bool markers_seen = true;
    QString fail_at;
    void run(const shell::update_step& step) override
    {
        for (const QString& m : framework::pause_markers::names())
            markers_seen = markers_seen && QFile::exists(QDir(folder).filePath(m));
        if (!fail_at.isEmpty() && step.package == fail_at)
            throw std::runtime_error("The update package " + fail_at.toStdString() + " is missing.");
        ran.push_back(step);
    }
};

}  // namespace

class test_start : public QObject {
    Q_OBJECT

private slots:
    void init() { framework::g() = {}; }
    void cleanup()
    {
        framework::error_handler::set_end_program({});
        framework::error_handler::install(&framework::errhand);
    }

    void arguments_data();
    void arguments();
    void unattended_arguments();
    void watchdog_data();
    void watchdog();
    void watchdog_key_file();
    void macro_names_data();
    void macro_names();
    void macro_error_record();
    void update_rows_data();
    void update_rows();
    void update_runs_under_lock();
    void update_brings_the_second_set_along();
    void update_missing_package();
    void update_waits_for_another_program();
    void update_adds_the_tables_a_newer_program_needs();
};

void test_start::arguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("themes");
    QTest::addColumn<long long>("fore");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<bool>("macro");
    QTest::newRow("none") << QStringList{} << true << 16000000LL << false << false;
    QTest::newRow("themes off, small buffer") << QStringList{"NO", "500"} << false << 16000000LL << false << false;
    QTest::newRow("large buffer") << QStringList{"XP", "32000000"} << true << 32000000LL << false << false;
    QTest::newRow("shared \"0\" is none") << QStringList{"XP", "", "", "0"} << true << 16000000LL << false << false;
    QTest::newRow("shared folder and macro") << QStringList{"XP", "", "", "/srv/guests", "night"} << true << 16000000LL << true << true;
    QTest::newRow("options between") << QStringList{"--demo", "XP", "--supervisor-password=a=b"} << true << 16000000LL << false << false;
}

void test_start::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(bool, themes);
    QFETCH(long long, fore);
    QFETCH(bool, shared);
    QFETCH(bool, macro);
    const shell::start_arguments a = shell::start_arguments::parse(args);
    QCOMPARE(a.themes(), themes);
    QCOMPARE(a.foreground_bytes(), fore);
    QCOMPARE(a.has_shared(), shared);
    QCOMPARE(a.has_macro(), macro);
    const QStringList path = a.search_path(QStringLiteral("/inst"));
    QCOMPARE(path.size(), 5);
    QCOMPARE(path[2], shared ? QStringLiteral("/srv/guests") : QStringLiteral("/inst/DATA_SHARED"));
    if (args.contains(QStringLiteral("--demo"))) {
        QVERIFY(a.demo);
        QCOMPARE(*a.supervisor_password, QStringLiteral("a=b"));
    }
}

// kovauto's one argument is the guest folder
void test_start::unattended_arguments()
{
    const shell::start_arguments u = shell::start_arguments::parse_unattended({QStringLiteral("/srv/guests")});
    QVERIFY(u.has_shared());
    QCOMPARE(u.search_path(QStringLiteral("/inst"))[2], QStringLiteral("/srv/guests"));
    QVERIFY(!shell::start_arguments::parse_unattended({}).has_shared());
}

void test_start::watchdog_data()
{
    QTest::addColumn<long long>("warn");
    QTest::addColumn<long long>("stop");
    QTest::addColumn<int>("minutes_ago");
    QTest::addColumn<int>("outcome");
    using o = shell::watchdog_outcome;
    QTest::newRow("stop equal: no stop") << 48LL << 72LL << 72 * 60 << int(o::warning);
    QTest::newRow("one hour more stops") << 48LL << 72LL << 73 * 60 << int(o::stop);
    QTest::newRow("never stop, warn") << 48LL << 999LL << 100 * 60 << int(o::warning);
    QTest::newRow("never warn, below stop") << 999LL << 72LL << 50 * 60 << int(o::none);
    QTest::newRow("never warn, above stop") << 999LL << 72LL << 73 * 60 << int(o::stop);
    QTest::newRow("59 minutes are 0 hours") << 0LL << 0LL << 59 << int(o::none);
    QTest::newRow("unreadable thresholds count 0") << 0LL << 0LL << 61 << int(o::stop);
}

void test_start::watchdog()
{
    QFETCH(long long, warn);
    QFETCH(long long, stop);
    QFETCH(int, minutes_ago);
    QFETCH(int, outcome);
    const QDateTime now(QDate(2030, 6, 1), QTime(12, 0));
    const shell::watchdog_result r = shell::backup_watchdog::judge(warn, stop, now.addSecs(-60LL * minutes_ago), now);
    QCOMPARE(int(r.outcome), outcome);
    if (r.outcome == shell::watchdog_outcome::warning) {
        QCOMPARE(r.caption, QStringLiteral("Warning"));
        QCOMPARE(r.text, QStringLiteral("There was no backup for %1 hours. Please make a backup to avoid that system stops "
                                        "working after %2 hours without backup. ").arg(r.hours).arg(stop));
    }
    if (r.outcome == shell::watchdog_outcome::stop)
        QCOMPARE(r.text, QStringLiteral("There was no backup for %1 hours. Please make a backup first to use the system again.")
                             .arg(r.hours));
}

void test_start::watchdog_key_file()
{
    QTemporaryDir dir;
    const QDateTime now(QDate(2030, 6, 1), QTime(12, 0));
    QCOMPARE(int(shell::backup_watchdog::check(dir.path(), QStringLiteral("k"), now).outcome), int(shell::watchdog_outcome::none));
    const QString phrase = QStringLiteral("0123456789abcdef0123456789abcdef");
    const auto line = [&](const QString& v) { return shell::backup_watchdog::encode(v, phrase).toLatin1(); };
    write_all(shell::backup_watchdog::key_file(dir.path()),
              "written by the backup tool\r\n" + line(QStringLiteral("24")) + "\r\n" + line(QStringLiteral("48")) + "\r\n"
                  + line(QStringLiteral("2030-05-31 00:00:00")) + "\r\n");
    const shell::watchdog_result r = shell::backup_watchdog::check(dir.path(), phrase, now);
    QCOMPARE(int(r.outcome), int(shell::watchdog_outcome::warning));
    QCOMPARE(r.hours, 36LL);
    // under another pass phrase nothing decodes: thresholds 0 and no last backup stop the start
    QCOMPARE(int(shell::backup_watchdog::check(dir.path(), QStringLiteral("guess"), now).outcome),
             int(shell::watchdog_outcome::stop));
}

void test_start::macro_names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cleaned");
    QTest::newRow("plain") << "night_audit" << "night_audit";
    QTest::newRow("ending not doubled") << "night.txt" << "night";
    QTest::newRow("ending in capitals stays a name") << "night.TXT" << "nightTXT";
    QTest::newRow("parent folder") << "../../etc/passwd" << "etcpasswd";
    QTest::newRow("backslashes") << "..\\data_var\\x" << "data_varx";
    QTest::newRow("absolute path") << "/tmp/x-1" << "tmpx-1";
}

void test_start::macro_names()
{
    QFETCH(QString, name);
    QFETCH(QString, cleaned);
    QCOMPARE(shell::macro_mode::clean_name(name), cleaned);
    QCOMPARE(shell::macro_mode::script_file(QStringLiteral("/inst"), name), QStringLiteral("/inst/macros/") + cleaned + ".txt");
}

void test_start::macro_error_record()
{
    QTemporaryDir dir;
    framework::g().run.g_appdirectory = dir.path() + u'/';
    framework::g().run.g_exe = QStringLiteral("hqdesk");
    bool ended = false;
    framework::error_handler::set_end_program([&] { ended = true; });
    write_all(dir.filePath(QStringLiteral("macros/count.txt")), "n = 1\nDO WHILE n < 3\n  n = n + 1\nENDDO\ng_result = n\n");
    write_all(dir.filePath(QStringLiteral("macros/broken.txt")), "x = 1\ny = x / 0\n");
    QVERIFY(shell::macro_mode::run(dir.path(), QStringLiteral("count.txt")));
    QVERIFY(!ended);
    QCOMPARE(framework::g().user.g_user, QStringLiteral("*MACRO    "));
    QCOMPARE(framework::g().user.g_seclevel, QStringLiteral("30"));
    QVERIFY(framework::error_handler::installed() == &framework::errhandauto);

    QVERIFY(!shell::macro_mode::run(dir.path(), QStringLiteral("missing")));
    QVERIFY(!ended);  // a missing script ends without a message
    QVERIFY(shell::macro_mode::run(dir.path(), QStringLiteral("broken")));
    QVERIFY(ended);
    QVERIFY(framework::g().run.g_error);
    const QString log = read_all(dir.filePath(QStringLiteral("hqdeskerror.txt")));
    QVERIFY2(log.contains(QLatin1String("Line of code with error: y = x / 0\r\n")), qPrintable(log));
    QVERIFY(log.contains(QLatin1String("Line number of error: 2\r\n")));
    QVERIFY(log.contains(QLatin1String("Program with error: macros/broken.txt\r\n")));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("nelverror.txt"))));  // no dialog's record
}

void test_start::update_rows_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("steps");  // 0 = no update
    QTest::newRow("current") << "2.15.0" << 0;
    QTest::newRow("blank") << "      " << 0;
    QTest::newRow("older than any row") << "2.8.0" << 0;
    QTest::newRow("between the rows") << "2.13.0" << 0;
    QTest::newRow("2.10.1 runs the row of 2.10.0") << "2.10.1" << 6;
    QTest::newRow("begins with a listed one") << "2.9.0b" << 3;
    QTest::newRow("2.14.0") << "2.14.0" << 4;
}

void test_start::update_rows()
{
    QFETCH(QString, version);
    QFETCH(int, steps);
    const shell::update_row* r = shell::version_update::row_for(version);
    QCOMPARE(r ? int(r->steps.size()) : 0, steps);
}

void test_start::update_runs_under_lock()
{
    fixture::desk_installation fx;
    QTemporaryDir program;
    noting_programs p;
    p.folder = program.path();
    shell::version_update::options o;
    o.root = fx.dir.path();
    o.program_folder = program.path();
    framework::g().inst.g_audit = true;
    const shell::update_result r = shell::version_update::run(QStringLiteral("2.14.0"), p, o);
    QCOMPARE(int(r.outcome), int(shell::update_outcome::updated));
    QCOMPARE(r.message, QStringLiteral("Nelv software updated successfully."));
    const std::vector<shell::update_step> expected{{"updatedb", {}}, {"updatec", "custom214-3"},
                                                   {"updatec", "custom215-1"}, {"updatec", "custom215-2"}};
    QVERIFY(p.ran == expected);
    QVERIFY(p.markers_seen);  // written before the first program ran
    for (const QString& m : framework::pause_markers::names())
        QVERIFY(!QFile::exists(QDir(program.path()).filePath(m)));  // and gone after
    QCOMPARE(shell::version_update::run(QStringLiteral("2.15.0"), p, o).outcome, shell::update_outcome::none);
}

void test_start::update_brings_the_second_set_along()
{
    fixture::desk_installation fx;
    QTemporaryDir program;
    noting_programs live;
    live.folder = program.path();
    shell::version_update::options o;
    o.root = fx.dir.path();
    o.program_folder = program.path();
    std::vector<shell::update_step> back_ran;
    bool back_markers = true;
    o.second_set = [&]() -> std::unique_ptr<shell::update_programs> {
        if (!db::installation::has_second_set(fx.dir.path()))
            return nullptr;
        auto p = std::make_unique<noting_programs>();
        p->folder = program.path();
        struct forward : shell::update_programs {
            std::unique_ptr<noting_programs> p;
            std::vector<shell::update_step>& ran;
            bool& markers;
            forward(std::unique_ptr<noting_programs> q, std::vector<shell::update_step>& r, bool& m)
                : p(std::move(q)), ran(r), markers(m) {}
            void run(const shell::update_step& s) override
            {
                p->run(s);
                ran = p->ran;
                markers = p->markers_seen;
            }
        };
        return std::make_unique<forward>(std::move(p), back_ran, back_markers);
    };
    if (test_store::on_server())
        QSKIP("a second data set (BACK_FIX, BACK_VAR, BACK_SHARED) is kept in files only");
    // Without BACK folders only the live set is updated.
    QCOMPARE(int(shell::version_update::run(QStringLiteral("2.14.0"), live, o).outcome), int(shell::update_outcome::updated));
    QVERIFY(back_ran.empty());
    // A second set in BACK_FIX, BACK_VAR, BACK_SHARED gets the same steps, under the same pause.
    db::installation back(fx.dir.path(), fx.inst->schema_ptr(), {}, QStringLiteral("BACK"));
    back.create_or_update();
    QCOMPARE(back.folder(QStringLiteral("hqvar")), QDir(fx.dir.path()).absoluteFilePath(QStringLiteral("BACK_VAR")));
    QVERIFY(db::installation::has_second_set(fx.dir.path()));
    live.ran.clear();
    QCOMPARE(int(shell::version_update::run(QStringLiteral("2.14.0"), live, o).outcome), int(shell::update_outcome::updated));
    QVERIFY(!live.ran.empty());
    QVERIFY(back_ran == live.ran);
    QVERIFY(back_markers);
}

void test_start::update_missing_package()
{
    fixture::desk_installation fx;
    QTemporaryDir program;
    // as this build has them: a package folder that is absent is an error, never a success
    shell::installed_update_programs installed(fx.inst, program.path());
    shell::version_update::options o;
    o.root = fx.dir.path();
    o.program_folder = program.path();
    shell::update_result r = shell::version_update::run(QStringLiteral("2.10.2"), installed, o);
    QCOMPARE(int(r.outcome), int(shell::update_outcome::failed));
    QCOMPARE(r.message, QStringLiteral("The update package custom211-4 is missing."));
    // a pause another program holds is not lifted by this one's failure
    write_all(QDir(program.path()).filePath(QStringLiteral("no-kovauto.txt")), "other\r\n");
    noting_programs p;
    p.folder = program.path();
    p.fail_at = QStringLiteral("custom211-4");
    r = shell::version_update::run(QStringLiteral("2.10.2"), p, o);
    QCOMPARE(int(r.outcome), int(shell::update_outcome::failed));
    QVERIFY(QFile::exists(QDir(program.path()).filePath(QStringLiteral("no-kovauto.txt"))));
    QVERIFY(!QFile::exists(QDir(program.path()).filePath(QStringLiteral("no-updauto.txt"))));
}

void test_start::update_waits_for_another_program()
{
    fixture::desk_installation fx;
    QTemporaryDir program;
    noting_programs p;
    p.folder = program.path();
    shell::version_update::options o;
    o.root = fx.dir.path();
    o.program_folder = program.path();
    o.wait_ms = 200;
    QString stored = QStringLiteral("2.14.0");
    o.read_version = [&] { return stored; };
    // the other program's lock as it takes it
    db::installation_lock other(fx.dir.path(), QStringLiteral("_update"));
    QVERIFY(other.lock(0));
    // the other program still updates: this one gives up with a message
    shell::update_result r = shell::version_update::run(QStringLiteral("2.14.0"), p, o);
    QCOMPARE(int(r.outcome), int(shell::update_outcome::busy));
    QVERIFY(p.ran.empty());
    // it has finished and raised the version: this one starts without updating again
    o.wait_ms = 5000;
    std::thread releaser([&] {
        QThread::msleep(100);
        stored = QStringLiteral("2.15.0");
        other.unlock();
    });
    r = shell::version_update::run(QStringLiteral("2.14.0"), p, o);
    releaser.join();
    QCOMPARE(int(r.outcome), int(shell::update_outcome::none));
    QVERIFY(p.ran.empty());
}

// An installation made before the sign-on log existed keeps its copy of the declarations of
// then: the update of a newer program adds the table all the same, and it takes rows.
void test_start::update_adds_the_tables_a_newer_program_needs()
{
    QTemporaryDir dir, program;
    test_store::place(dir.path());
    const QString copy = dir.filePath(QStringLiteral("data"));
    for (const char* part : {"schema", "seed"})
        copy_tree(data::schema_loader::program_data_dir() + u'/' + QLatin1String(part), copy + u'/' + QLatin1String(part),
                  {QStringLiteral("s_signon.tbl")});
    QCOMPARE(data::schema_loader::data_dir(dir.path()), QDir(copy).absolutePath());
    {
        db::installation then(dir.path(), std::make_shared<db::schema>(db::schema::load_folder(copy + QStringLiteral("/schema"))));
        then.create_or_update();
        QVERIFY(!then.tables().find(QStringLiteral("s_signon")));
    }
    auto inst = std::make_shared<db::installation>(dir.path(), data::schema_loader::load(data::schema_loader::data_dir(dir.path())));
    shell::installed_update_programs(inst, program.path()).run({QStringLiteral("updatedb"), {}});
    db::session s(inst);
    db::cursor& log = s.open(QStringLiteral("s_signon"));
    log.append();
    log.replace(QStringLiteral("usercode"), xbase::value(QStringLiteral("ANNA")));
    log.save();
    db::session other(inst);
    QCOMPARE(other.open(QStringLiteral("s_signon")).reccount(), 1LL);
}

QTEST_GUILESS_MAIN(test_start)
#include "test_start.moc"

// Sign-on and password change against a new installation: both stored password forms, the
// levels they are bound to, the folder and house limits, password lifetimes, the slowing
// down of guesses, the printer rules and the stored form after a change.
#include <QFile>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

#include "framework/nelv.h"
#include "platform/db/error.h"
#include "shell/password_change.h"
#include "shell/signon.h"
#include "shell/signon_throttle.h"
#include "framework/user_replication.h"
#include "shell_fixture.h"
#include "fixtures/workstations.h"

using fixture::desk_installation;
using xbase::value;

namespace {

const QString supervisor = QStringLiteral("SUPERVISOR");

shell::workstation desk(int session = 0)
{
    shell::workstation w;
    w.machine_name = QStringLiteral("desk1");
    w.windows_user = QStringLiteral("anna");
    w.session_id = session;
    return w;
}

struct attempt {
    explicit attempt(desk_installation& f) : fx(f) {}
    desk_installation& fx;
    shell::signon_throttle throttle;
    QString folder = QStringLiteral("/srv/hq1");
    int changes_asked = 0;
    bool change_answer = false;
    QString offered;

    shell::signon_result operator()(const QString& user, const QString& password, shell::workstation ws = desk())
    {
        shell::signon s(*fx.s, folder, throttle, ws);
        return s.sign_on(user, password, [&](const QString& current) {
            ++changes_asked;
            offered = current;
            return change_answer;
        });
    }
};

xbase::datetime days_ago(int n)
{
    return xbase::datetime::from_qdatetime(os::clock::now().addDays(-n));
}

}  // namespace

class test_signon : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { os::clock::reset(); }

    void new_installation_holds_only_the_hash();
    void password_forms_data();
    void password_forms();
    void old_form_rewritten_to_hash();
    void limits_data();
    void limits();
    void required_change_data();
    void required_change();
    void session_variables();
    void guesses_are_slowed_down();
    void slow_down_outlives_the_program();
    void failures_at_once_all_count();
    void sign_on_without_the_log();
    void printer_rules();
    void password_change_messages();
    void password_change_guesses_are_slowed_down();
    void password_change_stores_hash();
    void user_pull_keeps_watermark();
};

void test_signon::new_installation_holds_only_the_hash()
{
    desk_installation fx;
    db::cursor& u = fx.table(QStringLiteral("c_user"));
    QVERIFY(u.seek(xbase::padr(supervisor, 10), db::seek_mode::exact));
    QVERIFY(u.text(QStringLiteral("pwhash")).startsWith(QLatin1String("$argon2id$")));
    QCOMPARE(u.get_integer(u.index_of(QStringLiteral("code1"))), 0);
    QCOMPARE(u.text(QStringLiteral("seclevel")), QStringLiteral("30"));
    if (test_store::on_server()) {
        // a folder with hqstore.ini alone became an installation on the server: no files made
        QVERIFY(!db::installation::has_files(fx.dir.path()));
        QVERIFY(db::installation::exists(fx.dir.path()));
    } else {
        // the password is nowhere in the files
        for (const QString& file : {fx.inst->database_file(QStringLiteral("hqvar")), fx.inst->database_file(QStringLiteral("hqfix"))}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(!f.readAll().contains("Secret1"));
        }
    }
    // the seed is there: caption row, menu rows, rules, settings
    QVERIFY(framework::g().inst.g_version == QLatin1String("2.15.0"));
    nelv n(*fx.s, {QStringLiteral("screen"), false, {}, {}});
    QVERIFY(n.readlabel(QStringLiteral("FC")));
    QCOMPARE(n.label(), QStringLiteral(" Hostel Quarters"));
    QVERIFY(n.readlabel(QStringLiteral("MU"), QStringLiteral("menu180")));

    // a second start keeps what is stored and asks for nothing
    shell::setup_options again;
    again.root = fx.dir.path();
    again.ask_password = [] { return std::optional<QString>(QStringLiteral("other")); };
    fx.s.reset();
    const shell::setup_result r = shell::installation_setup::open(again);
    QVERIFY(!r.created);

    // a new installation without a password is not made at all
    QTemporaryDir empty;
    shell::setup_options none;
    none.root = empty.path() + QStringLiteral("/inst");
    QVERIFY_THROWS_EXCEPTION(shell::setup_error, shell::installation_setup::open(none));
    QVERIFY(!db::installation::exists(none.root));
    none.supervisor_password = QString(11, u'x');  // the boxes take ten characters
    QVERIFY_THROWS_EXCEPTION(shell::setup_error, shell::installation_setup::open(none));

    // A folder whose hqstore.ini names a database server that cannot be reached (a socket
    // folder without a server): the set-up says so, and the folder's files are neither made
    // nor opened in the server's place.
    const QString nowhere = empty.path() + QStringLiteral("/no-server");
    auto name_server = [&](const QString& folder) {
        QDir().mkpath(folder);
        QFile ini(folder + QStringLiteral("/hqstore.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[postgresql]\nhost=" + nowhere.toUtf8() + "\ndatabase=hq\nuser=desk\n");
    };
    for (const QString& folder : {empty.path() + QStringLiteral("/served"), fx.dir.path()}) {
        name_server(folder);
        shell::setup_options o;
        o.root = folder;
        o.supervisor_password = QStringLiteral("Harbour7");
        const bool had_files = db::installation::has_files(folder);
        const QString var = folder + QStringLiteral("/DATA_VAR/hqvar.db");
        const QDateTime written = QFileInfo(var).lastModified();
        try {
            shell::installation_setup::open(o);
            QFAIL("set up an installation whose server cannot be reached");
        } catch (const db::error& e) {
            QCOMPARE(e.code(), db::errc::io);
            QVERIFY2(e.message().contains(QStringLiteral("cannot connect to the database hq")), qPrintable(e.message()));
        }
        QCOMPARE(db::installation::has_files(folder), had_files);
        QCOMPARE(QFileInfo(var).lastModified(), written);
    }
    QVERIFY_THROWS_EXCEPTION(db::error, db::session(r.inst));  // nor does a session of a program

    // hqstore.ini written beside an installation in files, naming an empty server database
    // (the copy not made yet): no new, empty installation is made there in the files' place.
    if (test_store::on_server()) {
        QTemporaryDir files;
        shell::setup_options f;
        f.root = files.path();
        f.supervisor_password = QStringLiteral("Harbour7");
        shell::installation_setup::open(f);  // on the files: no hqstore.ini yet
        QVERIFY(db::installation::has_files(files.path()));
        test_store::write_store_file(files.path(), test_store::new_server_database());
        try {
            shell::installation_setup::open(f);
            QFAIL("made a new installation on the server beside the one in files");
        } catch (const shell::setup_error& e) {
            QVERIFY2(e.message().contains(QStringLiteral("--store-copy=to-server")), qPrintable(e.message()));
        }
        QVERIFY(!db::installation::exists(files.path()));  // nothing written on the server
    }
}

void test_signon::password_forms_data()
{
    QTest::addColumn<bool>("old_form");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("level_then");
    QTest::addColumn<QString>("level_now");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("hash: right") << false << "Harbour7" << "20" << "20" << "Harbour7" << true;
    QTest::newRow("hash: wrong case") << false << "Harbour7" << "20" << "20" << "harbour7" << false;
    QTest::newRow("hash: after ten ignored") << false << "abcdefghij" << "20" << "20" << "abcdefghijXYZ" << true;
    QTest::newRow("hash: trailing blanks") << false << "Harbour7" << "20" << "20" << "Harbour7  " << true;
    QTest::newRow("hash: level changed") << false << "Harbour7" << "10" << "20" << "Harbour7" << false;
    QTest::newRow("hash: high characters differ") << false << "uuuu" << "20" << "20" << "vvvv" << false;
    QTest::newRow("codes: right") << true << "Harbour7" << "20" << "20" << "Harbour7" << true;
    QTest::newRow("codes: wrong") << true << "Harbour7" << "20" << "20" << "Harbour8" << false;
    QTest::newRow("codes: level changed") << true << "Harbour7" << "10" << "20" << "Harbour7" << false;
    QTest::newRow("codes: high characters alike") << true << "uuuu" << "20" << "20" << "vvvv" << true;
}

void test_signon::password_forms()
{
    QFETCH(bool, old_form);
    QFETCH(QString, stored);
    QFETCH(QString, level_then);
    QFETCH(QString, level_now);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    desk_installation fx;
    if (old_form)
        fx.old_user(QStringLiteral("ANNA"), level_then, stored);
    else {
        shell::installation_setup::add_user(*fx.s, QStringLiteral("ANNA"), QStringLiteral("Anna"), level_then, stored);
    }
    fx.amend_user(QStringLiteral("ANNA"), {{"seclevel", level_now}});
    attempt a(fx);
    const shell::signon_result r = a(QStringLiteral("ANNA"), typed);
    QCOMPARE(r.signed_on, accepted);
    if (!accepted) {
        QCOMPARE(r.messages, QStringLiteral("Error User/Password!"));  // never which test failed
        QCOMPARE(framework::g().user.g_user, QString(10, u' '));
    } else {
        QCOMPARE(framework::g().user.g_user, xbase::padr(QStringLiteral("ANNA"), 10));
    }
}

void test_signon::old_form_rewritten_to_hash()
{
    desk_installation fx;
    fx.old_user(QStringLiteral("BERT"), QStringLiteral("20"), QStringLiteral("Tide42"));
    // a hash decides alone, whatever codes the row still holds
    fx.old_user(QStringLiteral("CARL"), QStringLiteral("20"), QStringLiteral("Old1"));
    fx.amend_user(QStringLiteral("CARL"), {{"pwhash", framework::user_password::hash(QStringLiteral("New1"), QStringLiteral("20"))}});
    attempt a(fx);
    QVERIFY(!a(QStringLiteral("CARL"), QStringLiteral("Old1")).signed_on);
    QVERIFY(a(QStringLiteral("CARL"), QStringLiteral("New1")).signed_on);

    QVERIFY(a(QStringLiteral("bert"), QStringLiteral("Tide42")).signed_on == false);  // codes are exact
    QVERIFY(a(QStringLiteral("BERT"), QStringLiteral("Tide42")).signed_on);
    db::cursor& u = fx.table(QStringLiteral("c_user"));
    u.refresh_row();
    QVERIFY(u.seek(xbase::padr(QStringLiteral("BERT"), 10), db::seek_mode::exact));
    QVERIFY(u.text(QStringLiteral("pwhash")).startsWith(QLatin1String("$argon2id$")));
    for (const char* f : {"code1", "code2", "code3"})
        QCOMPARE(u.get_integer(u.index_of(QString::fromLatin1(f))), 0);
    // the rewritten record still takes the same password, and only it
    QVERIFY(a(QStringLiteral("BERT"), QStringLiteral("Tide42")).signed_on);
    QVERIFY(!a(QStringLiteral("BERT"), QStringLiteral("Tide43")).signed_on);
}

void test_signon::limits_data()
{
    QTest::addColumn<QString>("limitpath");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("limitfirm");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("no limits") << "" << "/srv/hq1" << "" << "" << true;
    QTest::newRow("folder listed, other case") << "/SRV/HQ1,/srv/hq2" << "/srv/hq1" << "" << "" << true;
    QTest::newRow("folder with trailing separator") << "/srv/hq1/;/srv/hq2" << "/srv/hq1" << "" << "" << true;
    QTest::newRow("part of an entry is no entry") << "/srv/hq1,/srv/hq2" << "/srv/hq" << "" << "" << false;
    QTest::newRow("folder not listed") << "/srv/hq2" << "/srv/hq1" << "" << "" << false;
    QTest::newRow("own house listed") << "" << "/srv/hq1" << "001002" << "001001,001002" << true;
    QTest::newRow("houses run together") << "" << "/srv/hq1" << "001002" << "001001001002" << true;
    QTest::newRow("house across two entries") << "" << "/srv/hq1" << "001001" << "100100100200" << false;
    QTest::newRow("no own house: default house") << "" << "/srv/hq1" << "" << "001001" << true;
    QTest::newRow("no own house, default not listed") << "" << "/srv/hq1" << "" << "001002" << false;
}

void test_signon::limits()
{
    QFETCH(QString, limitpath);
    QFETCH(QString, folder);
    QFETCH(QString, org);
    QFETCH(QString, limitfirm);
    QFETCH(bool, accepted);
    desk_installation fx;
    shell::installation_setup::add_user(*fx.s, QStringLiteral("ANNA"), QStringLiteral("Anna"), QStringLiteral("20"),
                                        QStringLiteral("Harbour7"), org.left(3), org.mid(3));
    fx.amend_user(QStringLiteral("ANNA"), {{"limitpath", limitpath}, {"limitfirm", limitfirm}});
    attempt a(fx);
    a.folder = folder;
    const shell::signon_result r = a(QStringLiteral("ANNA"), QStringLiteral("Harbour7"));
    QCOMPARE(r.signed_on, accepted);
    if (!accepted)
        QCOMPARE(r.messages, QStringLiteral("Error User/Password!"));
}

void test_signon::required_change_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("changed_days_ago");  // -1 = never changed
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("message");
    QTest::newRow("fresh password") << "Harbour7" << 10 << false << false << "";
    QTest::newRow("one day before the end") << "Harbour7" << 89 << false << false << "";
    QTest::newRow("lifetime over, not changed") << "Harbour7" << 90 << false << true
                                                 << "Your password has expired. Please choose a new password.";
    QTest::newRow("lifetime over, changed") << "Harbour7" << 120 << true << true << "";
    QTest::newRow("never changed") << "Harbour7" << -1 << false << true
                                   << "Your password has expired. Please choose a new password.";
    QTest::newRow("password is the user code") << "aNNa" << 1 << false << true
                                               << "Your password equals your user code. Please choose a new password.";
}

void test_signon::required_change()
{
    QFETCH(QString, password);
    QFETCH(int, changed_days_ago);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(QString, message);
    desk_installation fx;
    shell::installation_setup::add_user(*fx.s, QStringLiteral("ANNA"), QStringLiteral("Anna"), QStringLiteral("20"), password);
    fx.amend_user(QStringLiteral("ANNA"), {{"cdate", changed_days_ago < 0 ? value(xbase::datetime()) : value(days_ago(changed_days_ago))}});
    attempt a(fx);
    a.change_answer = answer;
    const shell::signon_result r = a(QStringLiteral("ANNA"), password);
    QCOMPARE(a.changes_asked, asked ? 1 : 0);
    QCOMPARE(r.messages, message);
    QCOMPARE(r.signed_on, message.isEmpty());
    if (asked) {
        QCOMPARE(a.offered, xbase::padr(password, 10));  // the dialog gets the current password
        QCOMPARE(framework::g().user.g_seclevel, QStringLiteral("20"));
    }
}

void test_signon::session_variables()
{
    desk_installation fx;
    shell::installation_setup::add_user(*fx.s, QStringLiteral("EVA"), QStringLiteral("Eva + phone"), QStringLiteral("10"),
                                        QStringLiteral("Dune5"), QStringLiteral("001"), QStringLiteral("001"));
    fx.amend_user(QStringLiteral("EVA"), {{"rights02", true}, {"aroom", true}});
    attempt a(fx);
    QVERIFY(a(QStringLiteral("EVA"), QStringLiteral("Dune5")).signed_on);
    const auto& u = framework::g().user;
    QCOMPARE(u.g_seclevel, QStringLiteral("10"));
    QVERIFY(u.g_r02 && !u.g_r01 && u.g_aroom);
    QCOMPARE(u.g_userorgc, QStringLiteral("001"));  // the guest-file house of the own house
    QCOMPARE(framework::g().inst.g_language, QStringLiteral("E "));  // the installation's
    QVERIFY(u.g_tapi);  // the caller-identification entry is visible and the name holds "+"

    // hidden from level 10, the entry takes the caller identification with it
    fx.table(QStringLiteral("c_label"));
    nelv n(*fx.s, {QStringLiteral("screen"), false, {}, {}});
    QVERIFY(n.readlabel(QStringLiteral("MU"), QStringLiteral("menu137")));
    db::cursor& l = n.c_label();
    l.replace(QStringLiteral("applyprops"), QStringLiteral("Y"));
    l.replace(QStringLiteral("format"), QStringLiteral("10"));
    l.save();
    QVERIFY(a(QStringLiteral("EVA"), QStringLiteral("Dune5")).signed_on);
    QVERIFY(!framework::g().user.g_tapi);
    // a language of the user's own replaces the installation's
    fx.amend_user(QStringLiteral("EVA"), {{"language", QStringLiteral("D ")}});
    QVERIFY(a(QStringLiteral("EVA"), QStringLiteral("Dune5")).signed_on);
    QCOMPARE(framework::g().inst.g_language, QStringLiteral("D "));
}

void test_signon::guesses_are_slowed_down()
{
    desk_installation fx;
    os::fixed_clock now(QDateTime::currentDateTime());
    attempt a(fx);
    for (int i = 0; i < shell::signon_throttle::free_failures; ++i)
        QCOMPARE(a(supervisor, QStringLiteral("guess")).wait_seconds, 0);
    QVERIFY(!a(supervisor, QStringLiteral("guess")).signed_on);
    // now even the right password waits, and says so
    shell::signon_result r = a(supervisor, QStringLiteral("Secret1"));
    QVERIFY(!r.signed_on);
    QCOMPARE(r.wait_seconds, 1);
    QVERIFY(r.messages.contains(QLatin1String("wait 1 seconds")));
    // other codes are not slowed down by it
    QCOMPARE(a(QStringLiteral("OTHER"), QStringLiteral("x")).wait_seconds, 0);
    // each further failure doubles the wait
    os::clock::set(os::clock::now().addSecs(1));
    QVERIFY(!a(supervisor, QStringLiteral("guess")).signed_on);
    QCOMPARE(a(supervisor, QStringLiteral("Secret1")).wait_seconds, 2);
    os::clock::set(os::clock::now().addSecs(2));
    QVERIFY(a(supervisor, QStringLiteral("Secret1")).signed_on);
    QCOMPARE(a.throttle.failures(*fx.s, supervisor), 0);
}

// The count lives in the installation: a second program started after twelve wrong
// guesses still waits the full minute, a workstation's failure counts for the others, and
// a success anywhere clears it.
void test_signon::slow_down_outlives_the_program()
{
    desk_installation fx;
    QDateTime t0 = QDateTime::currentDateTime();
    t0.setTime(QTime(t0.time().hour(), t0.time().minute(), t0.time().second()));  // what a command line carries
    os::fixed_clock at(t0);
    QDateTime now = t0;
    {
        attempt a(fx);
        for (int guesses = 0; guesses < 12;) {
            const shell::signon_result r = a(supervisor, QStringLiteral("guess"));
            QVERIFY(!r.signed_on);
            if (r.wait_seconds > 0) {  // refused unjudged: wait, then guess again
                now = now.addSecs(r.wait_seconds);
                os::clock::set(now);
            } else {
                ++guesses;
            }
        }
        QCOMPARE(a.throttle.failures(*fx.s, supervisor), 12);
    }
    // another program start, at the same moment: even the right password waits
    const auto started = [&](const QDateTime& when, const QString& password) {
        QProcess p;
        p.start(qEnvironmentVariable("HQ_TEST_HELPER", QCoreApplication::applicationFilePath()),
                {QStringLiteral("helper"), fx.dir.path(), when.toString(Qt::ISODate), password});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            return QStringLiteral("failed: ") + QString::fromUtf8(p.readAllStandardError());
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    QCOMPARE(started(now, QStringLiteral("Secret1")), QStringLiteral("wait 60 signed 0"));
    QCOMPARE(started(now.addSecs(59), QStringLiteral("Secret1")), QStringLiteral("wait 1 signed 0"));
    // once the wait is over the other program signs on, and the count is gone for this one
    QCOMPARE(started(now.addSecs(60), QStringLiteral("Secret1")), QStringLiteral("wait 0 signed 1"));
    attempt b(fx);
    QCOMPARE(b.throttle.failures(*fx.s, supervisor), 0);
    os::clock::set(now.addSecs(61));
    QVERIFY(!b(supervisor, QStringLiteral("guess")).signed_on);
    QVERIFY(!b(supervisor, QStringLiteral("guess")).signed_on);
    // the third failure is the other program's: this one now waits for it
    QCOMPARE(started(now.addSecs(61), QStringLiteral("guess")), QStringLiteral("wait 0 signed 0"));
    QCOMPARE(b(supervisor, QStringLiteral("Secret1")).wait_seconds, 1);
}

// Workstations failing at the same moment: every failure counts, none is lost to another's
// write.
void test_signon::failures_at_once_all_count()
{
    desk_installation fx;
    QDateTime t0 = QDateTime::currentDateTime();
    t0.setTime(QTime(t0.time().hour(), t0.time().minute(), t0.time().second()));
    constexpr int stations = 4, tries = 20;
    const QString go = fx.dir.filePath(QStringLiteral("go"));
    fixtures::workstations ws(go);
    for (int i = 0; i < stations; ++i)
        QVERIFY(ws.start({fx.dir.path(), t0.toString(Qt::ISODate), QStringLiteral("guess"), go, QString::number(tries)}));
    QVERIFY(ws.ready());
    ws.go();
    for (const auto& [code, lines] : ws.finish()) {
        QCOMPARE(code, 0);
        QCOMPARE(lines, QStringList(tries, QStringLiteral("wait 0 signed 0")));
    }
    shell::signon_throttle throttle;
    QCOMPARE(throttle.failures(*fx.s, supervisor), stations * tries);
}

// A session that cannot reach the log of failures (an installation whose declarations
// lack it): the tries are judged as ever, only not counted.
void test_signon::sign_on_without_the_log()
{
    desk_installation fx;
    auto lacking = std::make_shared<db::schema>();
    for (const db::table_def& t : fx.inst->tables().tables())
        if (t.name().compare(QStringLiteral("s_signon"), Qt::CaseInsensitive) != 0)
            lacking->add(t);
    db::session s(std::make_shared<db::installation>(fx.dir.path(), lacking));
    shell::signon_throttle throttle;
    const auto try_with = [&](const QString& password) {
        shell::signon on(s, QStringLiteral("/srv/hq1"), throttle, desk());
        return on.sign_on(supervisor, password, [](const QString&) { return false; });
    };
    for (int i = 0; i <= shell::signon_throttle::free_failures; ++i) {
        const shell::signon_result r = try_with(QStringLiteral("guess"));
        QVERIFY(!r.signed_on);
        QCOMPARE(r.wait_seconds, 0);
    }
    QCOMPARE(throttle.failures(s, supervisor), 0);
    QVERIFY(try_with(QStringLiteral("Secret1")).signed_on);
}

void test_signon::printer_rules()
{
    desk_installation fx;
    db::cursor& p = fx.table(QStringLiteral("c_printer"));
    const auto rule = [&](const char* order, const char* machine, const char* user, const char* printer, const char* pos) {
        p.append();
        p.replace(QStringLiteral("porder"), QString::fromLatin1(order));
        p.replace(QStringLiteral("pmachine"), QString::fromLatin1(machine));
        p.replace(QStringLiteral("usercode"), QString::fromLatin1(user));
        p.replace(QStringLiteral("printer"), QString::fromLatin1(printer));
        p.replace(QStringLiteral("printerpos"), QString::fromLatin1(pos));
        p.save();
    };
    rule("15", "DESK1", "", "front-#SESS#", "receipt");
    rule("10", "DESK1", "SUPERVISOR", "office", "");
    rule(" 1", "DESK1X", "", "never", "never");  // a longer name is another machine
    shell::installation_setup::add_user(*fx.s, QStringLiteral("ANNA"), QStringLiteral("Anna"), QStringLiteral("20"),
                                        QStringLiteral("Harbour7"));
    attempt a(fx);
    QVERIFY(a(QStringLiteral("ANNA"), QStringLiteral("Harbour7"), desk(7)).signed_on);
    QCOMPARE(framework::g().user.g_printerdefault, QStringLiteral("front-7"));
    QCOMPARE(framework::g().user.g_printerposdefault, QStringLiteral("receipt"));
    QVERIFY(a(supervisor, QStringLiteral("Secret1"), desk(7)).signed_on);
    QCOMPARE(framework::g().user.g_printerdefault, QStringLiteral("office"));
    // no rule for the machine: the printers stay as they were
    shell::workstation other = desk(7);
    other.machine_name = QStringLiteral("lobby");
    QVERIFY(a(QStringLiteral("ANNA"), QStringLiteral("Harbour7"), other).signed_on);
    QCOMPARE(framework::g().user.g_printerdefault, QStringLiteral("office"));
}

void test_signon::password_change_messages()
{
    desk_installation fx;
    framework::g().user.g_user = xbase::padr(supervisor, 10);
    shell::password_change pc(*fx.s);
    // every complaint at once: wrong current password, repetition differs
    shell::password_change_result r = pc.confirm(supervisor, QStringLiteral("wrong"), QStringLiteral("Abc1"), QStringLiteral("abc1"));
    QVERIFY(!r.changed);
    QCOMPARE(r.messages, QStringLiteral("The current password is not correct.\r\n"
                                        "Please type the new password twice, the same both times."));
    r = pc.confirm(supervisor, QStringLiteral("Secret1"), QString(), QString());
    QCOMPARE(r.messages, QStringLiteral("Please type the new password twice, the same both times.\r\n"
                                        "The new password must not be empty."));
    r = pc.confirm(supervisor, QStringLiteral("Secret1"), QStringLiteral("Secret1"), QStringLiteral("Secret1"));
    QCOMPARE(r.messages, QStringLiteral("The new password must differ from the current one."));
    // other capitals are another password
    r = pc.confirm(supervisor, QStringLiteral("Secret1"), QStringLiteral("SECRET1"), QStringLiteral("SECRET1"));
    QVERIFY(r.changed);
}

// Guessing the current password in the password form counts as guessing at the sign-on box:
// after the free failures even the right one waits, and the sign-on waits too.
void test_signon::password_change_guesses_are_slowed_down()
{
    desk_installation fx;
    os::fixed_clock now(QDateTime::currentDateTime());
    framework::g().user.g_user = xbase::padr(supervisor, 10);
    shell::password_change pc(*fx.s);
    for (int i = 0; i <= shell::signon_throttle::free_failures; ++i)
        QVERIFY(!pc.confirm(supervisor, QStringLiteral("guess"), QStringLiteral("New1"), QStringLiteral("New1")).changed);
    shell::password_change_result r = pc.confirm(supervisor, QStringLiteral("Secret1"), QStringLiteral("New1"), QStringLiteral("New1"));
    QVERIFY(!r.changed);
    QVERIFY2(r.messages.contains(QLatin1String("wait 1 seconds")), qPrintable(r.messages));
    attempt a(fx);
    QCOMPARE(a(supervisor, QStringLiteral("Secret1")).wait_seconds, 1);
    os::clock::set(os::clock::now().addSecs(1));
    QVERIFY(pc.confirm(supervisor, QStringLiteral("Secret1"), QStringLiteral("New1"), QStringLiteral("New1")).changed);
    QCOMPARE(a.throttle.failures(*fx.s, supervisor), 0);
}

void test_signon::password_change_stores_hash()
{
    desk_installation fx;
    os::fixed_clock now(QDateTime(QDate(2030, 6, 1), QTime(9, 30)));
    fx.old_user(QStringLiteral("BERT"), QStringLiteral("20"), QStringLiteral("Tide42"));
    fx.amend_user(QStringLiteral("BERT"), {{"cdate", value(xbase::datetime())}});
    framework::g().user.g_user = xbase::padr(QStringLiteral("BERT"), 10);
    {
        shell::password_change pc(*fx.s);
        QVERIFY(pc.confirm(QStringLiteral("BERT"), QStringLiteral("Tide42"), QStringLiteral("Reef9"), QStringLiteral("Reef9")).changed);
    }
    db::cursor& u = fx.table(QStringLiteral("c_user"));
    u.refresh_row();
    QVERIFY(u.seek(xbase::padr(QStringLiteral("BERT"), 10), db::seek_mode::exact));
    QVERIFY(u.text(QStringLiteral("pwhash")).startsWith(QLatin1String("$argon2id$")));
    QCOMPARE(u.get_integer(u.index_of(QStringLiteral("code2"))), 0);
    QCOMPARE(u.stamp(QStringLiteral("cdate")), os::clock::now_value());
    QCOMPARE(u.text(QStringLiteral("user")), xbase::padr(QStringLiteral("BERT"), 10));
    attempt a(fx);
    QVERIFY(!a(QStringLiteral("BERT"), QStringLiteral("Tide42")).signed_on);
    QVERIFY(a(QStringLiteral("BERT"), QStringLiteral("Reef9")).signed_on);
    QCOMPARE(a.changes_asked, 0);  // the lifetime starts again
}

namespace {

// A replication server on this machine: it hands out one changed user per pull.
struct fake_server : framework::user_replication {
    QStringList calls;
    QString next = QStringLiteral("2030-06-01 10:00:00");
    bool connect() override { calls << "connect"; return true; }
    void disconnect() override { calls << "disconnect"; }
    QString sync_users(db::cursor& users, const QString& org, const QString& firm, const QString& watermark) override
    {
        calls << QStringLiteral("sync %1 %2 %3").arg(org, firm, watermark);
        if (next.isEmpty())
            return {};
        users.append();
        users.replace(QStringLiteral("usercode"), QStringLiteral("PULLED"));
        users.replace(QStringLiteral("seclevel"), QStringLiteral("20"));
        return next;
    }
    bool push_user(const db::cursor&, QChar) override { calls << "push"; return true; }
};

}  // namespace

void test_signon::user_pull_keeps_watermark()
{
    desk_installation fx;
    framework::g().inst.g_myuser = QStringLiteral("DSN=users,001,002,app,secret");
    QCOMPARE(framework::user_replication::watermark_name(framework::g().inst.g_myuser), QStringLiteral("myus001002"));
    fake_server server;
    shell::signon_throttle throttle;
    shell::signon s(*fx.s, fx.dir.path(), throttle, desk());
    // a new installation creates the watermark at the far end: nothing is pulled from it
    framework::user_replication::pull(*fx.s, s.config(), s.users(), &server);
    QCOMPARE(server.calls, (QStringList{"connect", "sync 001 002 2099-12-31 00:00:00", "disconnect"}));
    QVERIFY(s.users().seek(xbase::padr(QStringLiteral("PULLED"), 10), db::seek_mode::exact));
    nelv& n = s.config();
    QVERIFY(n.number(QStringLiteral("myus001002")));
    QCOMPARE(xbase::rtrim(n.c_number().text(QStringLiteral("anumber"))),
             QStringLiteral("2030-06-01 10:00:00"));
    // another workstation pulls: this one skips
    db::session other(fx.inst);
    nelv o(other, {QStringLiteral("m_signon"), false, {}, {}});
    QVERIFY(o.number(QStringLiteral("myus001002")) && o.c_number().lock());
    server.calls.clear();
    fx.s->set_lock_timeout(100);
    framework::user_replication::pull(*fx.s, s.config(), s.users(), &server);
    QVERIFY(server.calls.isEmpty());
    o.c_number().unlock();
    // nothing applied: the watermark stays
    server.next.clear();
    framework::user_replication::pull(*fx.s, s.config(), s.users(), &server);
    QCOMPARE(server.calls.value(1), QStringLiteral("sync 001 002 2030-06-01 10:00:00"));
    QVERIFY(n.number(QStringLiteral("myus001002")));
    QCOMPARE(xbase::rtrim(n.c_number().text(QStringLiteral("anumber"))),
             QStringLiteral("2030-06-01 10:00:00"));
}

// A program of its own on the installation in argv[2], its clock at argv[3]: sign-ons of the
// supervisor with the password argv[4], each reported as "wait W signed S". With a start
// file and a number of tries it reports "ready", waits for the file, and tries that often,
// an hour later each time. Each program has a clock of its own, so one that runs ahead can
// make another wait for a try it counted in its future: a refused try is then made again an
// hour later, and only the judged tries are reported.
int signon_program(const QString& root, const QString& when, const QString& password, const QString& start_file = {},
                   int tries = 1)
{
    QDateTime now = QDateTime::fromString(when, Qt::ISODate);
    os::fixed_clock at(now);
    shell::setup_options o;
    o.root = root;
    auto inst = shell::installation_setup::open(o).inst;
    db::session s(inst);
    framework::startup_options so;
    so.program_folder = root;
    so.program_name = QStringLiteral("hqdesk");
    so.terminal = os::terminal_session::from(QProcessEnvironment(), QStringLiteral("DESK2"));
    framework::startup(s, so);
    shell::signon_throttle throttle;
    shell::signon sign(s, QStringLiteral("/srv/hq1"), throttle, desk(1));
    if (!start_file.isEmpty()) {
        std::printf("ready\n");
        std::fflush(stdout);
        fixtures::workstations::start_signal(start_file);
    }
    QDateTime at_try = now;
    for (int judged = 0, refused = 0; judged < tries; at_try = at_try.addSecs(3600)) {
        os::clock::set(at_try);
        const shell::signon_result r = sign.sign_on(supervisor, password, [](const QString&) { return false; });
        if (!start_file.isEmpty() && r.wait_seconds > 0 && ++refused < 1000)
            continue;
        std::printf("wait %d signed %d\n", r.wait_seconds, r.signed_on ? 1 : 0);
        ++judged;
    }
    return 0;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "helper")
        return signon_program(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                              QString::fromLocal8Bit(argv[4]));
    if (argc == 7 && QByteArray(argv[1]) == "helper")
        return signon_program(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                              QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]), std::atoi(argv[6]));
    test_signon t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_signon.moc"

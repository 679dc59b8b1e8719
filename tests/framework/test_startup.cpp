// Start-up: settings into globals, the default house, the workstation's cash desk, the
// audit objects by version; the error handlers and their records; the display settings.
#include <QProcessEnvironment>

#include "config_fixture.h"
#include "framework/error_handler.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/pause_markers.h"
#include "framework/startup.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixture::installation;
using xbase::value;

namespace {

// Runs start-up over a fixture installation and compares the variables it leaves in
// framework::g(), then checks the error handlers, the terminal session and the display of dates
// against the same globals. A typical test adds rows, takes its options from a folders object,
// calls startup() and reads the result. Globals, handler callbacks and clock belong to the whole
// process, so init() empties the globals before a test and cleanup() resets the clock and the
// callbacks after it. The folders object stands in for the program folder and for the user's and
// machine's registry; its directories go when it does, so it has to outlive whatever uses their
// paths.
struct folders {
    QTemporaryDir program, user, machine;
    framework::startup_options options(long long colours = 1LL << 24) const
    {
        framework::startup_options o;
        o.program_folder = program.path();
        o.program_name = QStringLiteral("hqdesk");
        o.screen_colours = colours;
        o.registry = os::registry(user.path(), machine.path());
        o.terminal = os::terminal_session::from(QProcessEnvironment(), QStringLiteral("HOST1"));
        return o;
    }
};

// Adds one general setting. Start-up reads the settings when it runs, so call this before
// startup().
void setting(installation& fx, const QString& key, const QString& code)
{
    fx.row(QStringLiteral("c_genera"), {{"field", key}, {"code", code}});
}

// Gives an empty string when the file can't be opened, so a missing log shows up as a failed
// comparison. The file is opened without text mode, which keeps the \r\n line ends that the
// expected records contain.
QString read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

// Qt Test calls the private slots as tests; a slot ending in _data fills the table for the test of
// the same name, and init() and cleanup() run around each row of such a table.
class test_startup : public QObject {
    Q_OBJECT

private slots:
    // Start from empty globals, so that a value set by one data row can't make the next one pass.
    void init() { framework::g() = {}; }
    // Runs after a failed check too. The callbacks capture local variables of the test by
    // reference, so they have to be dropped before a later error could call them.
    void cleanup()
    {
        os::clock::reset();
        framework::error_handler::set_report({});
        framework::error_handler::set_end_program({});
    }

    void settings_data();
    void settings();
    void defaults_without_rows();
    void rich_tooltips_need_colours();
    void new_installation_seed();
    void house_settings_data();
    void house_settings();
    void audit_objects_data();
    void audit_objects();
    void unattended_start_up();
    void cash_desk_data();
    void cash_desk();
    void terminal_session_data();
    void terminal_session();
    void printer_errors_are_survived();
    void fatal_error_records_appended();
    void unattended_handler();
    void display_settings_data();
    void display_settings();
    void empty_dates_data();
    void empty_dates();
};

void test_startup::settings_data()
{
    QTest::addColumn<QString>("rows");      // key=code|key=code
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("expected");  // the variable as an expression sees it
    // The data puts one or two settings into the table and names a single variable to look at, so
    // one setting can be checked for its effect on several variables in separate rows.
    QTest::newRow("rtexweb alone leaves rtex off") << "rtexweb=Y" << "g_rtex" << ".F.";
    QTest::newRow("rtexweb switch") << "rtexweb=Y" << "g_rtexweb" << ".T.";
    QTest::newRow("rtex row with its blank") << "rtex=Y|rtexweb=N" << "g_rtex" << ".T.";
    // One character is kept: "15" gives 1, not 15.
    QTest::newRow("warning: first character only") << "warning=15" << "g_warning" << "1";
    QTest::newRow("negative msgtimer is 0") << "msgtimer=-500" << "g_msgtimer" << "0";
    QTest::newRow("msgtimer") << "msgtimer=60000" << "g_msgtimer" << "60000";
    // Text variables have a fixed width. A short value is filled with blanks, "EU" to four
    // characters, and a long one is cut, "EURO1" to "EURO".
    QTest::newRow("currency padded to 4") << "currency=EU" << "g_currency" << "EU  ";
    QTest::newRow("currency cut to 4") << "currency=EURO1" << "g_currency" << "EURO";
    QTest::newRow("language, padded") << "language=D" << "g_language" << "D ";
    QTest::newRow("language also installation's") << "language=DE" << "g_languageorg" << "DE";
    QTest::newRow("nation1 is g_home") << "nation1=AUT" << "g_home" << "AUT";
    QTest::newRow("house") << "org=002|firm=05" << "g_firm" << "05 ";
    QTest::newRow("version trimmed") << "version=2.14.0   " << "g_version" << "2.14.0";
    // The setting is a percentage and the variable a factor: 125 / 100 = 1.25. Zero gives 1
    // instead, since a factor of 0 would leave forms without any size.
    QTest::newRow("zoom in percent") << "zoom=125" << "g_zoom" << "1.25";
    QTest::newRow("zoom 0 keeps forms their size") << "zoom=0" << "g_zoom" << "1";
    QTest::newRow("errorcol") << "errorcol=   255" << "g_errorcol" << "255";
    QTest::newRow("cas2: two characters") << "cas2=123" << "g_cas2" << "12";
    // Cut first, then converted: "0216001" becomes "021600", which is the number 21600.
    QTest::newRow("hotelday: six characters") << "hotelday=0216001" << "g_hotelday" << "21600";
    QTest::newRow("jdayno") << "jdayno=120" << "g_jdayno" << "120";
    QTest::newRow("roundd") << "roundd=0" << "g_roundd" << "0";
    // One setting feeds two variables: of "Y3" the first character goes to g_boardtypea and the
    // second, as a number, to g_boardtypen.
    QTest::newRow("boardtypea letter") << "boardtypea=Y3" << "g_boardtypea" << "Y";
    QTest::newRow("boardtypea digit") << "boardtypea=Y3" << "g_boardtypen" << "3";
    QTest::newRow("audit on") << "audit=Yes" << "g_audit" << ".T.";
    QTest::newRow("mysql both trimmed") << "mysql=  dsn,001,001,u,p  " << "g_mysql" << "dsn,001,001,u,p";
    QTest::newRow("readpos two characters") << "readpos=YY" << "g_readpos" << "YY";
    // The longer key comes first here and last in the "exact key" row below, so the result must
    // not depend on the order of the rows.
    QTest::newRow("a longer key is another key") << "datex=04|date=03" << "g_date" << "03";
    QTest::newRow("rtexweb is not rtex") << "rtexweb=Y" << "g_rtex" << ".F.";
    QTest::newRow("exact key before a longer one") << "date=03|datex=04" << "g_date" << "03";
}

void test_startup::settings()
{
    QFETCH(QString, rows);
    QFETCH(QString, variable);
    QFETCH(QString, expected);
    folders f;
    installation fx;
    for (const QString& r : rows.split(u'|')) {
        // The key ends at the first "=", and the value is everything after it, so a value may
        // itself contain "=".
        const QString key = r.section(u'=', 0, 0);
        // The rtex key is stored with a blank at its end, so these rows also check that start-up
        // finds it in that form.
        setting(fx, key == QLatin1String("rtex") ? QStringLiteral("rtex ") : key, r.section(u'=', 1));
    }
    framework::startup(*fx.s, f.options());
    // value_of() finds the variable by name and to_text() turns it into text, so logical values
    // (.T., .F.), numbers and strings can share one expected column.
    QCOMPARE(xbase::to_text(framework::g().value_of(variable)), expected);
}

void test_startup::defaults_without_rows()
{
    folders f;
    installation fx;
    framework::g().inst.g_currency = QStringLiteral("XXX ");  // start-up declares everything anew
    framework::startup(*fx.s, f.options());
    const framework::installation_variables& v = framework::g().inst;
    QCOMPARE(v.g_currency, QStringLiteral("    "));
    QCOMPARE(v.g_language, QStringLiteral("E "));
    QCOMPARE(v.g_org + v.g_firm, QStringLiteral("001001"));
    QCOMPARE(v.g_hotelday, 18000);
    QCOMPARE(v.g_errorcol, 8421631LL);
    QCOMPARE(v.g_macro, QStringLiteral("N"));
    QVERIFY(!v.bell && !v.statusbar);
    // Empty text variables hold blanks at their full width, ten for the user and three for the
    // cash desk, not empty strings. Comparisons with QString() would therefore fail.
    QCOMPARE(framework::g().user.g_user, QString(10, u' '));
    QCOMPARE(framework::g().run.g_pos, QStringLiteral("   "));
    // The folder ends in a slash, so a file name can be added to it directly.
    QVERIFY(framework::g().run.g_appdirectory.endsWith(u'/'));
    QCOMPARE(framework::g().run.g_exe, QStringLiteral("hqdesk"));
    QVERIFY(!framework::g().run.g_error);
    // An attended start installs errhand; the unattended program works with errhandauto.
    QVERIFY(framework::error_handler::installed() == &framework::errhand);
}

void test_startup::rich_tooltips_need_colours()
{
    folders f;
    installation fx;
    setting(fx, QStringLiteral("tiptimer"), QStringLiteral("500"));
    // The same row gives 0 at 256 colours and 500 at 65536. The second start on the same session
    // must work the value out again and not keep the 0 of the first.
    framework::startup(*fx.s, f.options(256));
    QCOMPARE(framework::g().inst.g_tiptimer, 0LL);
    framework::startup(*fx.s, f.options(65536));
    QCOMPARE(framework::g().inst.g_tiptimer, 500LL);
}

// The seed rows of a new installation: the current data version and the first numbers.
void test_startup::new_installation_seed()
{
    folders f;
    installation fx;
    // HQ_SCHEMA_DIR has to be a quoted string literal from the build, because it is joined to the
    // path by standing next to it.
    const QString seed = QStringLiteral(HQ_SCHEMA_DIR "/../seed/");
    // The settings file may grow, so more than one row is enough here; the numbers file must give
    // exactly two.
    QVERIFY(fx.inst->seed(QStringLiteral("c_genera"), seed + QStringLiteral("hqfix/c_genera.tsv")) > 1);
    QCOMPARE(fx.inst->seed(QStringLiteral("c_number"), seed + QStringLiteral("hqvar/c_number.tsv")), 2LL);
    framework::startup(*fx.s, f.options());
    // Ties the seed file to the constant: whoever raises current_version has to raise the version
    // row of the seed as well.
    QCOMPARE(framework::g().inst.g_version, QString::fromLatin1(framework::current_version));
    // A new installation must begin with a version for which both audit objects are in use.
    const framework::audit_objects a = framework::audit_objects_for(framework::g().inst.g_version);
    QVERIFY(a.varnak && a.varnak2);
}

void test_startup::house_settings_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("house_row");
    QTest::addColumn<QString>("sigcreate");
    QTest::addColumn<QString>("guest_file");
    QTest::addColumn<QString>("old1");
    QTest::addColumn<QString>("aopenpos");
    // The guest file is shown as house and firm joined: 009 and 010 from the house row give
    // "009010".
    QTest::newRow("current version, house row") << "2.15.0" << true << " " << "009010" << "2" << "Y";
    // The setting asks for Y, but the 6 in the house row's sigcreate turns it to N. Compare the
    // row for the older version, where the same 6 leaves it at Y.
    QTest::newRow("German fiscal mode stops shift opening") << "2.15.0" << true << "6" << "009010" << "2" << "N";
    // Without a house row the guest file falls back to the house itself, 002 and 003, and the cash
    // mode stays empty.
    QTest::newRow("no house row") << "2.15.0" << false << " " << "002003" << "" << "Y";
    // the menu follows the house's cash mode whatever the version; the other fields wait
    QTest::newRow("older data: the cash mode read, other house fields not") << "2.14.0" << true << "6" << "002003" << "2" << "Y";
}

void test_startup::house_settings()
{
    QFETCH(QString, version);
    QFETCH(bool, house_row);
    QFETCH(QString, sigcreate);
    QFETCH(QString, guest_file);
    QFETCH(QString, old1);
    QFETCH(QString, aopenpos);
    folders f;
    installation fx;
    setting(fx, QStringLiteral("version"), version);
    setting(fx, QStringLiteral("org"), QStringLiteral("002"));
    setting(fx, QStringLiteral("firm"), QStringLiteral("003"));
    setting(fx, QStringLiteral("aopenpos"), QStringLiteral("Y"));
    // The row carries the same org and firm as the settings above, since that pair is what
    // start-up looks the house up by.
    if (house_row)
        fx.row(QStringLiteral("s_firm"), {{"org", QStringLiteral("002")}, {"firm", QStringLiteral("003")},
                                          {"orgc", QStringLiteral("009")}, {"firmc", QStringLiteral("010")},
                                          {"nelvpos_st", QStringLiteral("2")}, {"nelvpos_dr", QStringLiteral("K")},
                                          {"sigcreate", sigcreate}});
    framework::startup(*fx.s, f.options());
    const framework::runtime_variables& r = framework::g().run;
    QCOMPARE(r.g_orgc + r.g_firmc, guest_file);
    QCOMPARE(r.g_old1, old1);
    // g_old2 comes from the house row but, unlike g_old1, waits for the version: K at 2.15.0 and
    // empty at 2.14.0, although the row is the same.
    QCOMPARE(r.g_old2, old1 == QLatin1String("2") && version == QLatin1String("2.15.0") ? QStringLiteral("K") : QString());
    QCOMPARE(framework::g().inst.g_aopenpos, aopenpos);
    // Start-up reads the house under an alias of its own and has to close it again before it
    // returns.
    QVERIFY(!fx.s->is_open(QStringLiteral("startup_s_firm")));
}

void test_startup::audit_objects_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("varnak");
    QTest::addColumn<bool>("varnak2");
    QTest::newRow("2.14.0") << "2.14.0" << true << true;
    // As text "2.9.0" lies above "2.14.0", because 9 comes after 1 at the third character. It is
    // therefore treated like the newest versions.
    QTest::newRow("2.9.0 (compared as text)") << "2.9.0" << true << true;
    // Together with its neighbours this row fixes the two limits: varnak begins above 2.10.2 and
    // at 2.11.0 at the latest, varnak2 above 2.11.0 and at 2.14.0 at the latest.
    QTest::newRow("2.11.0") << "2.11.0" << true << false;
    QTest::newRow("2.10.2") << "2.10.2" << false << false;
    QTest::newRow("2.15.0") << "2.15.0" << true << true;
    // A blank sorts before any digit, so an installation without a version lies below both limits.
    QTest::newRow("no version") << "      " << false << false;
}

void test_startup::audit_objects()
{
    QFETCH(QString, version);
    QFETCH(bool, varnak);
    QFETCH(bool, varnak2);
    const framework::audit_objects a = framework::audit_objects_for(version);
    QCOMPARE(a.varnak, varnak);
    QCOMPARE(a.varnak2, varnak2);
}

// kovauto's start-up: the guest-file house read whatever the data version, neither the
// description's nor the fiscal mode's settings touched, no portal marker, no desk looked up
// by the terminal client's name, and the audit objects by the rule with "2.10.0".
void test_startup::unattended_start_up()
{
    folders f;
    installation fx;
    // An attended start with this version leaves the guest file at 002003; here the house row must
    // be read all the same and give 009010.
    setting(fx, QStringLiteral("version"), QStringLiteral("2.14.0"));
    setting(fx, QStringLiteral("org"), QStringLiteral("002"));
    setting(fx, QStringLiteral("firm"), QStringLiteral("003"));
    setting(fx, QStringLiteral("aopenpos"), QStringLiteral("Y"));
    fx.row(QStringLiteral("s_firm"), {{"org", QStringLiteral("002")}, {"firm", QStringLiteral("003")},
                                      {"orgc", QStringLiteral("009")}, {"firmc", QStringLiteral("010")},
                                      {"sigcreate", QStringLiteral("6")}});
    // A desk for the client name does exist, and cash_desk() shows an attended start finding it.
    // The blank g_pos below thus means that it was not looked up.
    fx.code(QStringLiteral("client"), QStringLiteral("FRONTPC"), QStringLiteral("020 desk"));
    // The marker is really there, so g_zorvi staying false shows that it was ignored, not that it
    // was missing.
    QFile marker(QDir(f.program.path()).filePath(QStringLiteral("zv.txt")));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    framework::startup_options o = f.options();
    o.program_name = QStringLiteral("kovauto");
    o.unattended = true;
    QProcessEnvironment env;
    env.insert(QStringLiteral("CLIENTNAME"), QStringLiteral("frontpc"));
    o.terminal = os::terminal_session::from(env, QStringLiteral("HOST1"));
    const framework::startup_result r = framework::startup(*fx.s, o);
    QCOMPARE(framework::g().run.g_orgc + framework::g().run.g_firmc, QStringLiteral("009010"));
    QCOMPARE(framework::g().inst.g_aopenpos, QStringLiteral("Y"));
    QVERIFY(!framework::g().run.g_zorvi);
    QVERIFY(framework::g().run.g_autostart);
    QCOMPARE(framework::g().run.g_pos, QStringLiteral("   "));
    QVERIFY(r.audit.varnak && r.audit.varnak2);
    // The limit is compared as text as well. "2.6.0" lies above "2.10.0" because 6 comes after 1,
    // while "2.1.0" lies below it because the full stop sorts before the 0. Both objects follow
    // the one limit, so a single flag is enough.
    const std::pair<const char*, bool> versions[] = {{"2.15.0", true}, {"2.10.2", true}, {"2.6.0", true}, {"2.1.0", false}, {"      ", false}};
    for (const auto& [version, both] : versions) {
        const framework::audit_objects a = framework::audit_objects_unattended(QString::fromLatin1(version));
        QCOMPARE(a.varnak, both);
        QCOMPARE(a.varnak2, both);
    }
}

void test_startup::cash_desk_data()
{
    QTest::addColumn<QString>("user_pos");      // registry value under the user's key, "-" = none
    QTest::addColumn<QString>("machine_pos");   // under the machine's "SOFTWARE\Nelv"
    QTest::addColumn<QString>("client");        // terminal client name
    QTest::addColumn<QString>("expected");
    // The desk has three characters: "07" is filled with a blank and "0123" is cut to "012".
    QTest::newRow("two characters padded") << "07" << "-" << "" << "07 ";
    QTest::newRow("four characters cut") << "0123" << "-" << "" << "012";
    QTest::newRow("machine key when the user has none") << "-" << "555" << "" << "555";
    // The places are tried in a fixed order: the user's key, then the machine's, then the row for
    // the terminal client. The first one that has a value decides.
    QTest::newRow("the user's key decides") << "111" << "555" << "" << "111";
    // The row is stored as FRONTPC, so the client's name must be put into upper case before the
    // lookup.
    QTest::newRow("client name in lower case") << "-" << "-" << "frontpc" << "020";
    QTest::newRow("client without row") << "-" << "-" << "otherpc" << "   ";
    QTest::newRow("marked client row absent") << "-" << "-" << "oldpc" << "   ";
    QTest::newRow("nothing") << "-" << "-" << "" << "   ";
}

void test_startup::cash_desk()
{
    QFETCH(QString, user_pos);
    QFETCH(QString, machine_pos);
    QFETCH(QString, client);
    QFETCH(QString, expected);
    folders f;
    installation fx;
    // The desk is the first three characters of the row's text, so "020 desk" gives "020" and the
    // rest is free for a description.
    fx.code(QStringLiteral("client"), QStringLiteral("FRONTPC"), QStringLiteral("020 desk"));
    // This row has a desk too, but its delete mark must hide it: the expected result is three
    // blanks, not 030.
    fx.code(QStringLiteral("client"), QStringLiteral("OLDPC"), QStringLiteral("030"), {{"delete", QStringLiteral("Y")}});
    framework::startup_options o = f.options();
    using scope = os::registry::scope;
    // A "-" means that no value is written at all, which is a different case from an empty value.
    if (user_pos != u'-')
        QVERIFY(o.registry.write_text(scope::user, QStringLiteral("Nelv"), QStringLiteral("POS"), user_pos));
    if (machine_pos != u'-')
        QVERIFY(o.registry.write_text(scope::machine, QStringLiteral("SOFTWARE\\Nelv"), QStringLiteral("POS"), machine_pos));
    QProcessEnvironment env;
    // Set even when the name is empty, so the "nothing" row also shows that an empty client name
    // counts as no client.
    env.insert(QStringLiteral("CLIENTNAME"), client);
    o.terminal = os::terminal_session::from(env, QStringLiteral("HOST1"));
    framework::startup(*fx.s, o);
    QCOMPARE(framework::g().run.g_pos, expected);
}

void test_startup::terminal_session_data()
{
    QTest::addColumn<QString>("session_name");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QString>("client_address");
    QTest::newRow("console") << "Console" << "" << "" << "" << false << "";
    QTest::newRow("remote session with id") << "RDP-Tcp#" << "3" << "FRONTPC" << "10.0.0.7" << true << "10.0.0.7";
    // A client name is enough to make the session remote; neither a session name nor an id is
    // needed.
    QTest::newRow("client name alone") << "" << "" << "FRONTPC" << "" << true << "";
    // An address that isn't IPv4 is reported as empty, though the session still counts as remote.
    QTest::newRow("IPv6 client gives no address") << "RDP-Tcp#" << "2" << "PC" << "fe80::1" << true << "";
    // The "ssh:" prefix belongs to this table and tells the test to fill SSH_CLIENT instead of
    // CLIENTADDRESS. The variable holds three fields separated by blanks, and the first is the
    // address. It does not make the session a remote one.
    QTest::newRow("address from a remote login") << "" << "" << "" << "ssh:192.168.1.20 5000 22" << false << "192.168.1.20";
}

void test_startup::terminal_session()
{
    QFETCH(QString, session_name);
    QFETCH(QString, id);
    QFETCH(QString, client);
    QFETCH(QString, address);
    QFETCH(bool, remote);
    QFETCH(QString, client_address);
    QProcessEnvironment env;
    // Variables are set just for the columns that have a value, so the empty columns test a
    // missing variable and not an empty one.
    if (!session_name.isEmpty())
        env.insert(QStringLiteral("SESSIONNAME"), session_name);
    if (!id.isEmpty())
        env.insert(QStringLiteral("HQ_SESSION_ID"), id);
    if (!client.isEmpty())
        env.insert(QStringLiteral("CLIENTNAME"), client);
    if (address.startsWith(QLatin1String("ssh:")))
        env.insert(QStringLiteral("SSH_CLIENT"), address.mid(4));
    else if (!address.isEmpty())
        env.insert(QStringLiteral("CLIENTADDRESS"), address);
    const os::terminal_session t = os::terminal_session::from(env, QStringLiteral("HOST1"));
    QCOMPARE(t.is_remote(), remote);
    const framework::client_info c = framework::get_client_info(t);
    QCOMPARE(c.client_address, client_address);
    QCOMPARE(c.client_name, client);
    // toInt() gives 0 for an empty string, so a session without an id has to report 0.
    QCOMPARE(c.session_id, id.toInt());
}

void test_startup::printer_errors_are_survived()
{
    folders f;
    // startup() isn't called here, so the folder for the error file has to be set by hand, with
    // the slash at its end.
    framework::g().run.g_appdirectory = f.program.path() + u'/';
    QStringList reports;
    bool ended = false;
    framework::error_handler::set_report([&](const QString& caption, const QString& text) { reports << caption << text; });
    framework::error_handler::set_end_program([&] { ended = true; });
    // Fields in order: number, message, line of code, program, line number. An error with this
    // number is taken as a printer problem, which the program survives.
    const framework::error_info e{125, QStringLiteral("Printer not ready"), QStringLiteral("REPORT FORM x"), QStringLiteral("printlist"), 12};
    QCOMPARE(framework::errhand(e), framework::error_outcome::survived);
    QCOMPARE(reports, (QStringList{QStringLiteral("Printer Error"),
                                   QStringLiteral("Printer problem: 125\r\nMessage: Printer not ready\r\n")}));
    QCOMPARE(framework::errhandauto(e), framework::error_outcome::survived);
    // Still the two entries from errhand(): the unattended handler survives the same error without
    // reporting it.
    QCOMPARE(reports.size(), 2);
    QVERIFY(!ended);
    QVERIFY(!framework::g().run.g_error);
    // A survived error leaves no record, so the program folder must stay empty.
    QVERIFY(QDir(f.program.path()).entryList(QDir::Files).isEmpty());
}

void test_startup::fatal_error_records_appended()
{
    folders f;
    // The records contain the time of the error, so the clock is held still to make their text
    // comparable.
    os::fixed_clock clock(QDateTime(QDate(2024, 12, 24), QTime(15, 5, 9)));
    framework::g().run.g_appdirectory = f.program.path() + u'/';
    // The handler writes its time in the display format of the settings. Code 04 with century
    // gives day, month and a four-digit year with full stops; seconds are not switched on, so the
    // 9 seconds don't appear.
    framework::g().inst.g_date = QStringLiteral("04");
    framework::g().inst.g_century = QStringLiteral("Y");
    QStringList reports;
    // A counter instead of a flag, so that ending the program twice for one error would be
    // noticed.
    int ended = 0;
    framework::error_handler::set_report([&](const QString& caption, const QString& text) { reports << caption << text; });
    framework::error_handler::set_end_program([&] { ++ended; });

    QCOMPARE(framework::errhand({1426, QStringLiteral("OLE error"), QStringLiteral("x = y"), QStringLiteral("s_reser.save"), 40}),
             framework::error_outcome::fatal);
    QVERIFY(framework::g().run.g_error);
    QCOMPARE(ended, 1);
    QCOMPARE(reports.at(0), QStringLiteral("Nelv-Error"));
    QVERIFY(reports.at(1).endsWith(QLatin1String("\r\n\r\nThe programme will be closed in a controlled manner!")));
    // forwarded by an object's error method: no source line
    framework::errhand({12, QStringLiteral("Variable not found"), QString(), QStringLiteral("nelvbtns.save"), 7});
    const QString record1 = QStringLiteral("24.12.2024 15:05 Error number: 1426\r\nError message: OLE error\r\n"
                                           "Line of code with error: x = y\r\nLine number of error: 40\r\n"
                                           "Program with error: s_reser.save\r\n\r\n");
    const QString record2 = QStringLiteral("24.12.2024 15:05 Error number: 12\r\nError message: Variable not found\r\n"
                                           "Line of code with error: \r\nLine number of error: 7\r\n"
                                           "Program with error: nelvbtns.save\r\n\r\n");
    // Compares the whole file, so the order of the records, the blank line after each and the
    // empty line of code in the second one all count.
    QCOMPARE(read_file(QDir(f.program.path()).filePath(QStringLiteral("nelverror.txt"))), record1 + record2);
    QVERIFY(!QFile::exists(QDir(f.program.path()).filePath(QStringLiteral("hqdeskerror.txt"))));
}

void test_startup::unattended_handler()
{
    folders f;
    const QDir dir(f.program.path());
    framework::g().run.g_appdirectory = f.program.path() + u'/';
    // The unattended handler names its error file after this variable, whereas the attended one
    // uses a fixed name.
    framework::g().run.g_exe = QStringLiteral("kovauto");
    framework::g().run.g_autostart = true;
    // one marker of this process, one of another program that must stay
    QVERIFY(framework::pause_markers::write(dir.path(), QStringLiteral("no-kovauto.txt")));
    QFile marker(dir.filePath(QStringLiteral("no-kovauto.txt")));
    QFile foreign(dir.filePath(QStringLiteral("no-updauto.txt")));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.close();
    // The file exists already, so write() refuses and the marker does not become this process's.
    // That is why the handler leaves it in place further down.
    QVERIFY(!framework::pause_markers::write(dir.path(), QStringLiteral("no-updauto.txt")));
    bool reported = false, ended = false;
    framework::error_handler::set_report([&](const QString&, const QString&) { reported = true; });
    framework::error_handler::set_end_program([&] { ended = true; });
    QCOMPARE(framework::errhandauto({1098, QStringLiteral("sync failed"), QString(), QStringLiteral("m_sync"), 3}),
             framework::error_outcome::fatal);
    QVERIFY(!reported);  // no window in the unattended program
    QVERIFY(ended);
    QVERIFY(framework::g().run.g_error);
    // The handler removes the marker of its own process before the program ends; otherwise the
    // pause would outlast the program that asked for it.
    QVERIFY(!marker.exists());
    QVERIFY(foreign.exists());  // written by another process: its pause holds
    QVERIFY(read_file(dir.filePath(QStringLiteral("kovautoerror.txt"))).contains(QLatin1String("Error message: sync failed\r\n")));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("nelverror.txt"))));
    // after an outside component has run, the unattended program keeps its handler
    framework::fpreset();
    QVERIFY(framework::error_handler::installed() == &framework::errhandauto);
    // The current folder belongs to the whole process, and by this point it has to be the program
    // folder again.
    QCOMPARE(QDir::current().absolutePath(), dir.absolutePath());
}

namespace {
// The display settings as the general settings give them; an empty mark = the format's own.
void set_display(const QString& date, const QString& century, const QString& mark,
                 const QString& seconds = QStringLiteral("N"), const QString& hours = QStringLiteral("N"))
{
    framework::installation_variables& v = framework::g().inst;
    v.g_date = date;
    v.g_century = century;
    // The mark takes two variables: g_mark1 says whether an own separator is used and g_mark2
    // holds it. Without one they are N and a blank, and the separator of the date format applies.
    v.g_mark1 = mark.isEmpty() ? QStringLiteral("N") : QStringLiteral("Y");
    v.g_mark2 = mark.isEmpty() ? QStringLiteral(" ") : mark;
    v.g_seconds = seconds;
    v.g_hours = hours;
}
}  // namespace

void test_startup::display_settings_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("century");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("expected");
    QTest::newRow("01") << "01" << "N" << "" << "N" << "N" << "12/24/24 15:05";
    QTest::newRow("04 with century") << "04" << "Y" << "" << "N" << "N" << "24.12.2024 15:05";
    QTest::newRow("04 with mark") << "04" << "Y" << "-" << "N" << "N" << "24-12-2024 15:05";
    // With a two-digit year the day and the year look the same in this date. That code 02 puts the
    // year first can be seen from its row in empty_dates_data().
    QTest::newRow("02") << "02" << "N" << "" << "Y" << "N" << "24.12.24 15:05:09";
    // An unknown code falls back to the format of 01. Hours set to Y means the twelve-hour clock,
    // so 15:05 becomes 03:05 PM.
    QTest::newRow("unknown code as 01") << "99" << "N" << "" << "N" << "Y" << "12/24/24 03:05 PM";
    QTest::newRow("11") << "11" << "Y" << "" << "N" << "N" << "2024/12/24 15:05";
    QTest::newRow("06 year first") << "06" << "N" << "" << "N" << "N" << "24/12/24 15:05";
    // The mark replaces the format's separator and leaves the order of the parts alone: the
    // slashes of 06 become full stops.
    QTest::newRow("06 with mark") << "06" << "Y" << "." << "N" << "N" << "2024.12.24 15:05";
}

void test_startup::display_settings()
{
    QFETCH(QString, date);
    QFETCH(QString, century);
    QFETCH(QString, mark);
    QFETCH(QString, seconds);
    QFETCH(QString, hours);
    QFETCH(QString, expected);
    set_display(date, century, mark, seconds, hours);
    // Nine seconds are added in all rows but are shown just where seconds is Y, so the other rows
    // check that they are left out.
    QCOMPARE(framework::datetime_text(fixture::at(2024, 12, 24, 15, 5).add_seconds(9)), expected);
    // a form's session converts with the same settings
    const db::session_options o = framework::session_options();
    // session_options() is built from the same globals as the text above, so set_display() has to
    // come first.
    QCOMPARE(o.settings.hours, hours == u'Y' ? 12 : 24);
    QCOMPARE(o.settings.century, century == u'Y');
    // ... and reads the shown date back as the same day (DTOC and CTOD of configuration
    // expressions, text boxes and grids use the session's settings)
    const xbase::date day = xbase::date::from_ymd(2024, 12, 24);
    QCOMPARE(xbase::dtoc(day, o.settings), framework::date_text(day));
    // The way back is the stricter check: with the century off, the text holds two digits of the
    // year, and ctod() must still find the same day in the same century.
    QCOMPARE(xbase::ctod(framework::date_text(day), o.settings), day);
}

// An empty date keeps the shape of its format: blanks between the format's separators.
void test_startup::empty_dates_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("century");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("expected");
    QTest::newRow("01") << "01" << "N" << "" << "  /  /  ";
    QTest::newRow("04 with century") << "04" << "Y" << "" << "  .  .    ";
    // Four blanks in front: this format begins with the year, and the century widens that part
    // from two to four.
    QTest::newRow("02 with century") << "02" << "Y" << "" << "    .  .  ";
    QTest::newRow("05") << "05" << "N" << "" << "  -  -  ";
    // The mark applies to an empty date as well, so the separators change while the number of
    // blanks stays the same.
    QTest::newRow("03 with mark") << "03" << "N" << "." << "  .  .  ";
}

void test_startup::empty_dates()
{
    QFETCH(QString, date);
    QFETCH(QString, century);
    QFETCH(QString, mark);
    QFETCH(QString, expected);
    set_display(date, century, mark);
    // A default-constructed date is the empty one; it must not come out as an empty string,
    // because the format's shape is kept.
    QCOMPARE(framework::date_text(xbase::date()), expected);
    // The same text is expected as for the date: an empty date and time shows no time part, not
    // even blanks for it.
    QCOMPARE(framework::datetime_text(xbase::datetime()), expected);
}

QTEST_GUILESS_MAIN(test_startup)
#include "test_startup.moc"

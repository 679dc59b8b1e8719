// The German signature device as the desk's bookings use it (engines::money::fiscal_de), against
// the loopback device: the signature record, the process data passed through unchanged,
// the refusals and their texts, the excluded desks (whole codes), the outage, failures of
// the device and the line with their lines in the signature error file, the time, the
// device's s_tse row, and the daily export with its counter row.
#include <QtTest>

#include <QSysInfo>

#include "engines/money/fiscal_de.h"
#include "engines/money/fiscal_z.h"
#include "fixtures/fake_http.h"
#include "fixtures/house_fixture.h"
#include "framework/device_secrets.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "framework/signature_errors.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/devices/signature_device.h"
#include "platform/os/clock.h"

using engines::money::fiscal_de;
using fixtures::house_fixture;

namespace {

// The desk that has a stored configuration, "germany1". The tests use "002" for a desk without
// one, "015" and "A01" for excluded desks.
const QString desk = QStringLiteral("001");

// One installation with a running device, built anew by each test that needs it. A fresh device
// starts its numbering again, which is why tests can expect signature number 1.
struct house {
    house_fixture fx;
    // The serial is given in lower case on purpose: device_row() looks it up in upper case. The
    // second value must equal the secret stored in the constructor, or the log on is refused.
    devices::signature_device_server device{QStringLiteral("0a1b2c3d"), QStringLiteral("4711")};

    house()
    {
        // The globals outlive a test, and several tests change them (outage text, machine list,
        // opening flag). Without this reset those settings would leak into the next test or data
        // row.
        framework::g() = {};
        framework::g().inst.g_aopenpos = QStringLiteral("N");
        // This machine stands second in the list, after a comma and a blank, so signing works only
        // if the list is split and its entries trimmed.
        framework::g().inst.g_tsehosts = QStringLiteral("elsewhere, ") + QSysInfo::machineHostName();
        framework::g().user.g_user = QStringLiteral("CLERK");
        // A QVERIFY here would merely leave the constructor and let the test run on without a
        // device, so the program is ended instead.
        if (!device.start())
            qFatal("no loopback device");
        fx.house({{QStringLiteral("sigcreate"), xbase::value(QStringLiteral("6"))}});
        // Stored only after start(), because the configuration text contains the port the device
        // listens on.
        fx.code(QStringLiteral("germany1"), desk, config());
        // The seed has the list's codes with empty controls.
        fx.raw_sql(QStringLiteral("hqfix"), QStringLiteral("UPDATE c_code SET control = '0010, 015/A01' "
                                                          "WHERE trim(field) = 'germany' AND trim(code) = 'exclude'"));
        QString problem;
        framework::device_secrets::write(fx.root(), QStringLiteral("tse.TSE1"), QStringLiteral("4711"), problem);
    }
    // Comma-separated parts: the client name comes first and returns in each signature record, the
    // device's port is third, and the last part names the secret, so TSE1 leads to the stored
    // "tse.TSE1".
    QString config() const { return QStringLiteral("KASSE1,127.0.0.1,%1,0,TSE1").arg(device.port()); }
    nelv& n() { return fx.config(QStringLiteral("s_eod")); }
    // The lines of the signature error file. A file that can't be opened gives an empty list,
    // which the tests read as "nothing was logged". Skipping empty parts drops the piece after the
    // final line break, so the size is the number of entries.
    QStringList error_lines() const
    {
        QFile f(QDir(fx.root()).filePath(framework::signature_errors::file_name()));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
};

}  // namespace

// QtTest runs the private slots in order. A slot whose name ends in _data fills the table for the
// slot of the same name, which then runs once per row.
class test_fiscal_de : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function and every data row, also after a failed one, so a changed
    // clock can't reach the next test.
    void cleanup() { os::clock::reset(); }

    // The record: every part in its place; the data signed is the data given, character
    // for character; the signature is the device's for that data.
    void signature_record()
    {
        house h;
        fiscal_de de(h.n(), framework::g());
        const QString data = QStringLiteral("Beleg^19.00_7.00_0.00_0.00_-3.50^26.00:Bar_-3.50:Unbar");
        QString sig;
        QVERIFY2(de.sign(QStringLiteral("Kassenbeleg-V1"), data, {}, sig, {}, desk), qPrintable(sig));
        // Splitting on the semicolon yields exactly 12 parts only because the process data
        // contains none itself.
        const QStringList p = sig.split(u';');
        QCOMPARE(p.size(), 12);
        QCOMPARE(p[0], QStringLiteral("V0"));
        QCOMPARE(p[1], QStringLiteral("KASSE1"));
        QCOMPARE(p[2], QStringLiteral("Kassenbeleg-V1"));
        QCOMPARE(p[3], data);
        QCOMPARE(p[4], QStringLiteral("1"));
        QCOMPARE(p[5], QStringLiteral("1"));
        // fromString() gives an invalid date for empty or differently formed text, so this checks
        // both the presence and the ISO form of the two times.
        QVERIFY(QDateTime::fromString(p[6], Qt::ISODateWithMs).isValid());
        QVERIFY(QDateTime::fromString(p[7], Qt::ISODateWithMs).isValid());
        QCOMPARE(p[9], QStringLiteral("unixTime"));
        // The device's own record is compared as well as the returned text: a change made on the
        // way to the device would not show in the text alone.
        const auto rec = h.device.signed_records();
        QCOMPARE(rec.size(), size_t(1));
        QCOMPARE(rec[0].process_data, data);
        QCOMPARE(rec[0].client, QStringLiteral("KASSE1"));
        QCOMPARE(p[10], h.device.signature_of(rec[0]));
        QCOMPARE(p[11], h.device.public_key());
        // The next one runs on, and a configuration given by the caller is taken as given.
        QVERIFY(de.sign(QStringLiteral("SonstigerVorgang"), QStringLiteral("Geldzaehlung^0.00"), h.config(), sig, {}, QStringLiteral("099")));
        QCOMPARE(sig.split(u';')[4], QStringLiteral("2"));
        QVERIFY(h.error_lines().isEmpty());
    }

    // An empty case_ leaves the house as its constructor built it. An empty text means that the
    // signature must come back empty, not that it goes unchecked.
    void refusals_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<QString>("desk");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");   // the signature text, or a part of it
        QTest::newRow("excluded desk") << "" << "015" << true << "";
        QTest::newRow("excluded, third code") << "" << "A01" << true << "";
        // "010" occurs inside the listed "0010", so a plain substring search would wrongly exclude
        // this desk. It has no configuration either, hence the expected text.
        QTest::newRow("part of a listed code is not listed") << "" << "010" << false << fiscal_de::not_configured();
        // An outage counts as success: the outage text itself takes the place of the signature,
        // and the device is not asked.
        QTest::newRow("outage") << "outage" << "001" << true << "TSE-Ausfall seit 01.06.";
        QTest::newRow("not a signing machine") << "hosts" << "001" << false << "nicht erlaubt";
        QTest::newRow("neither machines nor folders") << "no hosts" << "001" << false << "tsehosts";
        // The machine list is emptied for this row, so only the folder list can permit signing.
        // The folder is listed second and with a trailing slash.
        QTest::newRow("the program's folder counts") << "folder" << "001" << true << "V0;KASSE1;";
        QTest::newRow("automatic opening") << "aopenpos" << "001" << false << "aopenpos";
        QTest::newRow("own numbering") << "own" << "001" << false << "invno_st";
        QTest::newRow("form-numbered head") << "head" << "001" << false << "formularabhängiger";
        QTest::newRow("no configuration") << "" << "002" << false << fiscal_de::not_configured();
    }
    void refusals()
    {
        QFETCH(QString, case_);
        QFETCH(QString, desk);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        house h;
        // Taken after the house is built, since its constructor resets these globals and would
        // wipe the row's setting.
        auto& g = framework::g().inst;
        fiscal_de::form_state form;
        if (case_ == u"outage")
            g.g_tseausfall = QStringLiteral("TSE-Ausfall seit 01.06.");
        else if (case_ == u"hosts")
            g.g_tsehosts = QStringLiteral("kasse-pc1,kasse-pc2");
        else if (case_ == u"no hosts")
            g.g_tsehosts.clear();
        else if (case_ == u"folder")
            g.g_tsehosts.clear(), g.g_tsepaths = QStringLiteral("/opt/none;") + QCoreApplication::applicationDirPath() + u'/';
        else if (case_ == u"aopenpos")
            g.g_aopenpos = QStringLiteral("Y");
        else if (case_ == u"own")
            form.own_numbering = true;
        else if (case_ == u"head")
            form.head_jinvno = xbase::decimal(50000007);
        fiscal_de de(h.n(), framework::g());
        // Filled beforehand so that the excluded desks prove that sign() clears the text. With an
        // empty start value a text left untouched would pass too.
        QString sig = QStringLiteral("left from before");
        QCOMPARE(de.sign(QStringLiteral("Kassenbeleg-V1"), QStringLiteral("Beleg^0.00_0.00_0.00_0.00_0.00"), {}, sig, form, desk), ok);
        // contains() is true for an empty search text whatever the string holds, so an expected
        // empty signature needs its own check.
        if (text.isEmpty())
            QVERIFY(sig.isEmpty());
        else
            QVERIFY2(sig.contains(text), qPrintable(sig));
        // Only a signature that was made reached the device.
        QCOMPARE(h.device.signed_records().size(), size_t(sig.startsWith(u"V0;") ? 1 : 0));
        // Refusals that come from the settings or the form are told to the caller only; the error
        // file is for failures of the device and its line.
        QVERIFY(h.error_lines().isEmpty());
    }

    // Whole codes of the exclude list, whatever separates them; a run of three-character
    // codes names each of them.
    void exclude_list_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("desk");
        QTest::addColumn<bool>("listed");
        QTest::newRow("one") << "015" << "015" << true;
        QTest::newRow("comma and blank") << "001, 015" << "015" << true;
        // A four-character entry is one code of its own, not a run of three-character codes, so
        // "015" is not found in it.
        QTest::newRow("inside a longer code") << "0150" << "015" << false;
        // With the comma removed the list would read "001501", which holds "015" from its second
        // character. The separator has to end a code.
        QTest::newRow("across two codes") << "001,501" << "015" << false;
        QTest::newRow("blank desk") << "001" << "   " << false;
        QTest::newRow("case") << "a01" << "A01" << true;
        QTest::newRow("run of codes, second") << "002001" << "001" << true;
        QTest::newRow("run of codes, first") << "002001;003" << "002" << true;
        // The run divides into "000" and "100". "001" appears only from the second character on,
        // across the two codes, and does not count.
        QTest::newRow("run, not on a code's start") << "000100" << "001" << false;
    }
    void exclude_list()
    {
        QFETCH(QString, list);
        QFETCH(QString, desk);
        QFETCH(bool, listed);
        QCOMPARE(fiscal_de::listed(list, desk), listed);
    }

    // The device's refusal, a dropped line and a device that is not there: false with the
    // text, which also goes to the signature error file with the desk.
    void device_failures_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::addColumn<QString>("text");
        // The failure is set on the closing step, after the start has gone through. Even then no
        // signed record may remain on the device.
        QTest::newRow("refused") << "refuse" << "ERROR_SE_COMMUNICATION_FAILED";
        QTest::newRow("dropped") << "drop" << "nicht erreichbar";
        QTest::newRow("not there") << "gone" << "nicht erreichbar";
    }
    void device_failures()
    {
        QFETCH(QString, trouble);
        QFETCH(QString, text);
        house h;
        // The house is already built with the device's port, so stopping the device now leaves a
        // valid configuration that points to a port where nothing answers.
        if (trouble == u"refuse")
            h.device.fail({QStringLiteral("finish"), QStringLiteral("ERROR_SE_COMMUNICATION_FAILED")});
        else if (trouble == u"drop")
            h.device.fail({QStringLiteral("start"), {}, 0, true});
        else
            h.device.stop();
        fiscal_de de(h.n(), framework::g());
        QString sig;
        QVERIFY(!de.sign(QStringLiteral("Kassenbeleg-V1"), QStringLiteral("Beleg^1.00"), {}, sig, {}, desk));
        QVERIFY2(sig.contains(text), qPrintable(sig));
        const QStringList lines = h.error_lines();
        // Exactly one line per failed call, whether the device refused or the connection was lost.
        QCOMPARE(lines.size(), 1);
        // The fields are separated by tabs: after the first come the desk, the operation and the
        // same text that the caller received.
        const QStringList parts = lines[0].split(u'\t');
        QCOMPARE(parts[1], desk);
        QCOMPARE(parts[2], QStringLiteral("sign"));
        QCOMPARE(parts[3], sig);
        QVERIFY(h.device.signed_records().empty());
    }

    void amounts_data()
    {
        // Values are passed as text and parsed to decimals, so that a tie such as -0.005 arrives
        // exactly; as a binary fraction it could lie to either side.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << "26" << "26.00";
        QTest::newRow("negative") << "-3.5" << "-3.50";
        QTest::newRow("rounded half away") << "-0.005" << "-0.01";
        // -0.001 rounds to zero, and the sign must go with it: "-0.00" would be wrong.
        QTest::newRow("minus zero") << "-0.001" << "0.00";
        QTest::newRow("large") << "1234567.891" << "1234567.89";
    }
    void amounts()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(fiscal_de::amount(*xbase::decimal::parse(value)), text);
    }

    // Log on with the installation's secret, time, log off; the outage needs no device;
    // a wrong secret is the device's text, in the error file too.
    void time()
    {
        house h;
        fiscal_de de(h.n(), framework::g());
        QString sig;
        QVERIFY2(de.set_time(h.config(), sig), qPrintable(sig));
        // The list is compared whole, so an additional or missing device call fails the test as
        // much as a wrong order.
        QCOMPARE(h.device.operations(), (QStringList{QStringLiteral("login"), QStringLiteral("settime"), QStringLiteral("logout")}));
        QVERIFY(std::abs(h.device.time_set().secsTo(QDateTime::currentDateTimeUtc())) < 60);
        h.device.fail({QStringLiteral("settime"), QStringLiteral("ERROR_SET_TIME")});
        QVERIFY(!de.set_time(h.config(), sig, desk));
        QCOMPARE(sig, QStringLiteral("ERROR_SET_TIME"));
        QCOMPARE(h.device.operations().back(), QStringLiteral("logout"));   // never left logged on
        QString problem;
        // The stored secret is replaced while the same object stays in use. The refusal that
        // follows shows that the secret is read anew for each call and not kept from the first log
        // on.
        framework::device_secrets::write(h.fx.root(), QStringLiteral("tse.TSE1"), QStringLiteral("0000"), problem);
        QVERIFY(!de.set_time(h.config(), sig, desk));
        QCOMPARE(sig, QStringLiteral("ERROR_AUTHENTICATION_FAILED"));
        // One line for the failed time setting and one for the refused log on; the successful
        // first call left none.
        QCOMPARE(h.error_lines().size(), 2);
        // Set after the object was built and still obeyed, so the outage text is looked up at the
        // time of the call.
        framework::g().inst.g_tseausfall = QStringLiteral("Ausfall");
        // Remembered to show that the outage path makes no device call at all, not even a log on.
        const int before = h.device.operations().size();
        QVERIFY(de.set_time(h.config(), sig));
        QCOMPARE(sig, QStringLiteral("Ausfall"));
        QCOMPARE(h.device.operations().size(), before);
    }

    // The device's row goes into the caller's buffer once, keyed by its serial in upper
    // case, and is stored with the caller's save.
    void device_row()
    {
        house h;
        db::session& s = h.fx.session();
        // With table buffering new rows stay in this cursor until save(), so store_info() itself
        // stores nothing.
        db::cursor& tse = s.open(QStringLiteral("s_tse"), QStringLiteral("s_tse"), db::buffering::table);
        fiscal_de de(h.n(), framework::g());
        QString message;
        QVERIFY2(de.store_info(h.config(), message, tse), qPrintable(message));
        // The second call comes before the save, when the row exists only in the buffer. It has to
        // be found there, or the save would store the device twice.
        QVERIFY(de.store_info(h.config(), message, tse));
        tse.save();
        // A second alias reads the table afresh, so the checks see what was stored and not the
        // buffer of the first cursor.
        db::cursor& check = s.open(QStringLiteral("s_tse"), QStringLiteral("check_tse"));
        check.set_order(QStringLiteral("lkey"));
        QVERIFY(check.seek(QStringLiteral("0A1B2C3D"), db::seek_mode::exact));
        QCOMPARE(check.text(QStringLiteral("clientid")).trimmed(), QStringLiteral("KASSE1"));
        QCOMPARE(check.text(QStringLiteral("publickey")).trimmed(), h.device.public_key());
        QVERIFY(check.text(QStringLiteral("certificate")).startsWith(QStringLiteral("-----BEGIN CERTIFICATE")));
        // Counts the whole table, since the search above would succeed just as well with a
        // duplicate row.
        int rows = 0;
        for (check.go_top(); !check.eof(); check.skip())
            ++rows;
        QCOMPARE(rows, 1);
        h.device.fail({QStringLiteral("info"), QStringLiteral("ERROR_SE_API_NOT_INITIALIZED")});
        QVERIFY(!de.store_info(h.config(), message, tse));
        QCOMPARE(message, QStringLiteral("ERROR_SE_API_NOT_INITIALIZED"));
    }

    // The daily export: refusals, the counter row made with yesterday's start, the file,
    // the start moved to today only when the export worked, nothing more the same day.
    void daily_export()
    {
        house h;
        db::session& s = h.fx.session();
        fiscal_de de(h.n(), framework::g());
        QString message;
        // The order of the checks shows here: no export folder is set yet, but a desk without
        // configuration is told about the configuration first.
        QVERIFY(!de.export_day(message, {}, QStringLiteral("002")));
        QCOMPARE(message, fiscal_de::not_configured());
        QVERIFY(!de.export_day(message, {}, desk));
        QCOMPARE(message, fiscal_de::no_export_folder());
        // Succeeds although the export folder is still missing: an excluded desk has nothing to
        // export, so the folder isn't asked for.
        QVERIFY(de.export_day(message, {}, QStringLiteral("015")));   // excluded
        QTemporaryDir out;
        QVERIFY(framework::general_settings::write(s, QStringLiteral("tseexport"), out.path()));

        QString sig;
        QVERIFY(de.sign(QStringLiteral("SonstigerVorgang"), QStringLiteral("Geldzaehlung^5.00"), {}, sig, {}, desk));
        h.device.fail({QStringLiteral("export"), QStringLiteral("ERROR_EXPORT")});
        QList<bool> shown;
        fiscal_de::form_state form;
        // Records each change of the busy display. It must be switched off after a failed export
        // as well, or the form would stay busy.
        form.busy = [&](bool on) { shown << on; };
        QVERIFY(!de.export_day(message, form, desk));
        QCOMPARE(message, QStringLiteral("ERROR_EXPORT"));
        QCOMPARE(shown, (QList<bool>{true, false}));
        nelv& n = h.n();
        // Puts the counter cursor on the desk's row, which the reads below depend on.
        QVERIFY(n.number(QStringLiteral("tse-001")));
        // Midnight at the start of the day before: on 10 June 2030 this is "20300609000000". The
        // failed export created the row but leaves this start, so the next attempt covers the same
        // period.
        const QString yesterday = QDateTime(os::clock::now().date().addDays(-1), QTime(0, 0)).toString(QStringLiteral("yyyyMMddHHmmss"));
        QCOMPARE(n.c_number().text(QStringLiteral("anumber")).trimmed(), yesterday);
        QCOMPARE(n.c_number().text(QStringLiteral("user")).trimmed(), QStringLiteral("*SYSTSE"));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 0);

        // The failure set above applies to one call only, so the same export now works without any
        // clearing.
        QVERIFY2(de.export_day(message, form, desk), qPrintable(message));
        const QStringList files = QDir(out.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY(files[0].contains(QStringLiteral("KASSE1")));
        QFile f(QDir(out.path()).filePath(files[0]));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("1;SonstigerVorgang;Geldzaehlung^5.00\n"));
        // Looked up again, because the export has changed the row since it was last read.
        QVERIFY(n.number(QStringLiteral("tse-001")));
        const QString today = QDateTime(os::clock::now().date(), QTime(0, 0)).toString(QStringLiteral("yyyyMMddHHmmss"));
        QCOMPARE(n.c_number().text(QStringLiteral("anumber")).trimmed(), today);
        // With the start already at today, the next call reports success without asking the
        // device.
        const int asked = h.device.operations().count(QStringLiteral("export"));
        QVERIFY(de.export_day(message, form, desk));
        QCOMPARE(h.device.operations().count(QStringLiteral("export")), asked);
        // The refusals for the missing configuration and the missing folder were not logged.
        QCOMPARE(h.error_lines().size(), 1);   // the failed export
    }

    // Two workstations of one desk: while one exports, the other finds the counter row
    // locked and exports nothing; afterwards it finds today's start. One file, one export.
    void export_from_two_workstations()
    {
        house h;
        QTemporaryDir out;
        QVERIFY(framework::general_settings::write(h.fx.session(), QStringLiteral("tseexport"), out.path()));
        QString message;
        fiscal_de first(h.n(), framework::g());
        // A failed export is the short way to a counter row that still holds yesterday's start:
        // the row can then be locked, and an export is still due.
        h.device.fail({QStringLiteral("export"), QStringLiteral("ERROR_EXPORT")});
        QVERIFY(!first.export_day(message, {}, desk));   // the row is made

        // A session of its own on the same installation stands for the second workstation, as it
        // competes with the first for the row lock.
        db::session other(h.fx.installation());
        // Keeps the wait for the locked row short; the test expects this wait to fail.
        other.set_lock_timeout(200);
        nelv n2(other, {QStringLiteral("s_eod"), true, h.fx.org(), h.fx.firm()});
        n2.init();
        fiscal_de second(n2, framework::g());
        nelv& n1 = h.n();
        QVERIFY(n1.number(QStringLiteral("tse-001")));
        QVERIFY(n1.c_number().lock());   // the first workstation's export is running
        QVERIFY(!second.export_day(message, {}, desk));
        QVERIFY2(message.contains(QStringLiteral("gesperrt")), qPrintable(message));
        // Has to come before the next call, which needs the lock for its own export.
        n1.c_number().unlock();
        QVERIFY2(second.export_day(message, {}, desk), qPrintable(message));
        // The second workstation has moved the start to today, so the first succeeds without
        // another export; the count below stays at 2.
        QVERIFY(first.export_day(message, {}, desk));
        QCOMPARE(h.device.operations().count(QStringLiteral("export")), 2);   // the failed one and one more
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 1);
    }

    // What the signing sees of the form: the house's own numbering and the current head's
    // receipt number, from the session's cursors where they stand.
    void form_state_from_cursors()
    {
        house h;
        h.fx.house_of(QStringLiteral("001"), QStringLiteral("002"), {{QStringLiteral("invno_st"), xbase::value(QStringLiteral("Y"))}});
        db::session& s = h.fx.session();
        nelv& n = h.n();
        // Asked before this test opens the house and head tables; the state must then fall back to
        // no own numbering.
        QVERIFY(!fiscal_de::form_state::of(n).own_numbering);
        // From here to the end of the function the name means this cursor and hides the struct of
        // the same name.
        db::cursor& house = s.open(QStringLiteral("s_firm"), QStringLiteral("s_firm"));
        house.set_order(QStringLiteral("lkey"));
        // The key is the organisation and the firm in one text, "001" and "002", and needs the
        // order set above.
        QVERIFY(house.seek(QStringLiteral("001002"), db::seek_mode::exact));
        h.fx.journal_head(house_fixture::ident(QStringLiteral("R1")), 1, {{QStringLiteral("jinvno"), xbase::value(xbase::decimal(50000003))}});
        db::cursor& head = s.open(QStringLiteral("s_jhead"), QStringLiteral("s_jhead"));
        QVERIFY(head.go_top());
        const auto f = fiscal_de::form_state::of(n);
        QVERIFY(f.own_numbering);
        QCOMPARE(f.head_jinvno, xbase::decimal(50000003));
        // Only the cursor is moved, and the answer changes with it: the state is read at each call
        // and not remembered.
        QVERIFY(house.seek(QStringLiteral("001001"), db::seek_mode::exact));
        QVERIFY(!fiscal_de::form_state::of(n).own_numbering);
    }

    // The Z reports: the answer on 200; an empty text and a line in the error file else.
    void z_reports()
    {
        house h;
        fixtures::fake_http server;
        // The answers are served in the order of the requests: two for fiscal_it, then one for
        // fiscal_pl.
        server.script({200, QByteArray("<response success=\"true\"><serial>99MEY000123</serial></response>"), 0});
        server.script({500, QByteArray("busy"), 0});
        server.script({200, QByteArray("<ok/>"), 0});
        const QString xml = QStringLiteral("<printerFiscalReport><printZReport operator=\"1\"/></printerFiscalReport>");
        const QString root = h.fx.root();
        QCOMPARE(engines::money::fiscal_z::fiscal_it(xml, server.url(), root, desk),
                 QStringLiteral("<response success=\"true\"><serial>99MEY000123</serial></response>"));
        // The server's "busy" must not be passed on as an answer; a status other than 200 yields
        // the empty text.
        QVERIFY(engines::money::fiscal_z::fiscal_it(xml, server.url(), root, desk).isEmpty());
        // Contains letters outside ASCII, so the comparison of the request body below also checks
        // that it is sent as UTF-8.
        const QString pl = QStringLiteral("<raport typ=\"dobowy\">zażółć</raport>");
        QCOMPARE(engines::money::fiscal_z::fiscal_pl(pl, server.url(), root, desk), QStringLiteral("<ok/>"));
        const auto requests = server.requests();
        QCOMPARE(requests.size(), size_t(3));
        // The report text doesn't contain this command: fiscal_it adds it to the request, while
        // fiscal_pl sends its text unchanged.
        QVERIFY(requests[0].body.contains("readSerialNumber"));
        QVERIFY(requests[0].body.contains(xml.toUtf8()));
        QCOMPARE(requests[2].body, pl.toUtf8());
        // Nothing is expected to listen on this port, so the connection itself fails. That is
        // treated like a bad status: an empty text and one line in the error file.
        QVERIFY(engines::money::fiscal_z::fiscal_pl(pl, QStringLiteral("http://127.0.0.1:1/"), root, desk).isEmpty());
        const QStringList lines = h.error_lines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].contains(QStringLiteral("fiscal_it")));
        QVERIFY(lines[0].contains(QStringLiteral("HTTP 500")));
        QVERIFY(lines[1].contains(QStringLiteral("fiscal_pl")));
        // Blanks around both parts are dropped and the mode is turned into upper case. The next
        // check covers a text without a comma, which is the address alone.
        QCOMPARE(engines::money::fiscal_z::desk_service::parse(QStringLiteral(" http://10.0.0.7/cgi , f ")).mode, QStringLiteral("F"));
        QCOMPARE(engines::money::fiscal_z::desk_service::parse(QStringLiteral("http://10.0.0.7/cgi")).address, QStringLiteral("http://10.0.0.7/cgi"));
    }
};

// Creates a QCoreApplication without a GUI. The folder row of refusals() needs one, as
// applicationDirPath() depends on it.
QTEST_GUILESS_MAIN(test_fiscal_de)
#include "test_fiscal_de.moc"

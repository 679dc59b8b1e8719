// hqdesk started without a window (--prepare, --store-copy): whatever goes wrong is said on
// standard error and the program ends with a code other than 0, making nothing; the first
// supervisor's password read from a file only its owner may read, or from standard input.
// kovauto started in an installation's folder as a scheduler starts it: one run, its
// markers, its error file; on the demo installation against loopback fakes of every channel
// (the demo's channel server hqchannelsim, a socket peer and the tourism service of the test),
// the bookings stored once with their next numbers.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "engines/prices/channel_connections.h"
#include "fixtures/demo_channels.h"
#include "fixtures/driven_desk.h"
#include "fixtures/fake_channel.h"
#include "fixtures/test_store.h"
#include "sync/socket_ntak/fake_channel.h"
#include "sync/socket_ntak/fake_ntak.h"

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

QString read_all(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// The socket peer's dialogue: the login, the client's reference, then `bookings` (empty: none new).
std::vector<fake_channel::step> socket_dialogue(long long reference, const std::vector<fake_channel::step>& bookings)
{
    std::vector<fake_channel::step> v{{'S', "+HELLO hw-service 1.0"},
                                      {'C', "+USER anna"},
                                      {'S', "+OK user known"},
                                      {'C', "+PASSWD s3cret"},
                                      {'S', "+AUTH welcome"},
                                      {'C', "+OK I'm just fine, a bit tired though."},
                                      {'S', "+NUMBK 1"},
                                      {'C', "+CUSTRF " + QByteArray::number(reference)}};
    if (bookings.empty()) {
        v.push_back({'S', "+NEWBKS 0"});
        return v;
    }
    v.push_back({'S', "+NEWBKS 1"});
    v.push_back({'C', "+HITME WOW! New bookings! Tell me more!"});
    v.insert(v.end(), bookings.begin(), bookings.end());
    return v;
}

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

    // The synchronisation's road on the demo installation: its three XML channels served by
    // hqchannelsim (reached through the installation's endpoint map), a socket peer and the
    // tourism service over TLS with the test's own authority. The first run stores each
    // channel's new bookings once and their next numbers and reports to the service; a second
    // run stores nothing twice; a run whose channel server is gone writes its error record to
    // the run log and ends as a run does.
    void kovauto_synchronises()
    {
        using fixtures::demo_installation;
        const auto s = [](const char* t) { return QString::fromUtf8(t); };
        const auto v = [](const char* t) { return xbase::value(QString::fromUtf8(t)); };
        demo_installation demo(QStringLiteral(HQ_DESK_PROGRAM));
        QVERIFY2(demo.made(), qPrintable(demo.error()));
        const QString root = demo.root();
        const QDir d(root);

        QTemporaryDir certs;
        fixtures::throwaway_ca ca(certs.path());
        const QString socket_host = s("sockets.booking-portal.example");
        QVERIFY(ca.ok() && ca.server(s("ntak"), s("ntak.demo")) && ca.server(s("socket"), socket_host));
        const auto identity = [&](const QString& name) {
            QFile cert(ca.cert(name)), key(ca.key(name));
            return fake_channel::tls_identity{cert.open(QIODevice::ReadOnly) ? QSslCertificate(cert.readAll()) : QSslCertificate(),
                                              key.open(QIODevice::ReadOnly) ? QSslKey(key.readAll(), QSsl::Ec) : QSslKey()};
        };
        const fake_channel::tls_identity ntak_id = identity(s("ntak"));
        fake_ntak ntak(ntak_id.cert, ntak_id.key);
        const std::vector<fake_channel::step> booking{
            {'S', "+BOOKNO 9001"},
            {'C', "+OKBKG Got the booking number!"},
            {'S', "+CUST SK-77\tweb\tNora Hale\t+44 20 555\tnora@example.org\tx\tGB\t1 Dock Road\t\t\t\t\t42\t\tlate"},
            {'C', "+OKCUST Got the customer record!"},
            {'S', "+BKLINE x\t2027-05-03\t\tDorm\tR1\t1\tEUR 20"},
            {'C', "+OKLINE Got the booking sub-record!"},
            {'S', "+NOMORE bye"}};
        // the socket peer over TLS behind the endpoint map; each run's peer is a new one
        const QString endpoints = d.filePath(s("hqendpoints.txt"));
        std::unique_ptr<fake_channel> peer;
        const auto new_peer = [&](const std::vector<fake_channel::step>& script) {
            peer = std::make_unique<fake_channel>(script, fake_channel::writes::whole, identity(s("socket")));
            QFile f(endpoints);
            if (f.open(QIODevice::Append))
                f.write(QStringLiteral("%1 4400 %2 %3\n").arg(socket_host).arg(peer->port()).arg(ca.ca_file()).toUtf8());
        };
        new_peer(socket_dialogue(41, booking));

        QString problem;
        const auto password = engines::prices::channel_credentials::seal(root, s("SOCK1"), s("in_passwd"), "s3cret", problem);
        const auto token = engines::prices::channel_credentials::seal_entry(root, s("hungary;auth"), "tok-road", problem);
        QVERIFY2(password && token, qPrintable(problem));
        const std::vector<std::pair<QString, xbase::value>> house{{s("org"), v("001")}, {s("firm"), v("002")}};
        const auto with_house = [&](std::vector<std::pair<QString, xbase::value>> r) {
            r.insert(r.end(), house.begin(), house.end());
            return r;
        };
        QVERIFY2(demo.append(s("s_internet"),
                             with_house({{s("id"), v("SOCK1")}, {s("is_enabled"), xbase::value(true)}, {s("in_stype"), v("W")},
                                         {s("in_server"), xbase::value(socket_host)}, {s("in_path"), v("4400")}, {s("in_secure"), xbase::value(true)},
                                         {s("in_user"), v("anna")}, {s("in_passwd"), xbase::value::memo(*password)},
                                         {s("in_count"), xbase::value(xbase::decimal(42))}, {s("is_reser"), v("W")},
                                         {s("regcode"), v("21")}, {s("altregcode"), v("02")}}),
                             problem),
                 qPrintable(problem));
        QVERIFY2(demo.append(s("s_internet"),
                             with_house({{s("id"), v("NTAK1")}, {s("is_enabled"), xbase::value(true)}, {s("in_stype"), v("N")},
                                         {s("in_server"), v("ntak.demo")}, {s("in_path"), v("/ntak/v1")}}),
                             problem),
                 qPrintable(problem));
        for (const auto& [code, control] : {std::pair{"unit", s("U77,HX01 main")}, {"auth", *token}})
            QVERIFY2(demo.append(s("c_code"), {{s("field"), v("hungary")}, {s("code"), v(code)}, {s("control"), xbase::value(control)}},
                                 problem),
                     qPrintable(problem));

        // the channels' lists as the demo has them; a later run's lists are put in their place
        QTemporaryDir answers;
        const QDir demo_lists(s(HQ_DEMO_CHANNELS));
        for (const QString& name : demo_lists.entryList({s("*.xml")}, QDir::Files))
            QVERIFY(QFile::copy(demo_lists.filePath(name), QDir(answers.path()).filePath(name)));
        const auto later = [&](const char* name) {
            const QString target = QDir(answers.path()).filePath(s(name));
            return QFile::remove(target) && QFile::copy(demo_lists.filePath(s("later/") + s(name)), target);
        };
        // the partner engine over TLS, the other two plain
        QProcess sim;
        QVERIFY(fixtures::start_demo_channels(sim, s(HQ_CHANNELSIM), answers.path(), s(HQ_CHANNELSIM_CERT), root, certs.path()));
        QFile map(endpoints);
        QVERIFY(map.open(QIODevice::Append));
        map.write(QStringLiteral("ntak.demo 443 %1 %2\n").arg(ntak.port()).arg(ca.ca_file()).toUtf8());
        map.close();

        const QString running = d.filePath(s("kovauto.txt")), log = d.filePath(s("kovautoerror.txt"));
        const QString channel_rows = s("SELECT match2, org, firm, regcode FROM s_reser WHERE match2 <> '' ORDER BY match2");
        QStringList stored{s("ENG-501 001 002 21"), s("HW-7781 001 002 21"), s("SK-77 001 002 21"), s("WEB-1001 001 002 21"),
                                 s("WEB-1002 001 002 21")};
        const QString counts = s("SELECT id, in_count FROM s_internet ORDER BY id");
        QStringList next{s("CXL1 1"), s("ENG1 2"), s("HWO1 2"), s("NTAK1 0"), s("OCI1 2"), s("ODK1 2"), s("OWN1 3"), s("SOCK1 43")};
        // what the own server's web services bring: the travellers of the web check-in with
        // their registration forms filed, the door keys of the phones, the rooms the
        // housekeeping staff marked, the do-not-rent list
        const std::vector<xbase::value> miller{v("00100200000001001")};
        const QString travellers = s("SELECT no, lastname, firstname, docnum, user FROM s_reser_pa WHERE ident = ? ORDER BY no");
        const QStringList travelled{s("1 Miller Anna P1234567 *WEBPART"), s("2 Miller Jacob P7654321 *WEBPART")};
        const QString documents = s("SELECT position, olename, olepath, oletitle FROM s_auto WHERE ident1 = ? ORDER BY position");
        const QStringList filed{s("1 002-0000000001.pdf docs\\ PDF Registration"), s("2 002-0000000001-2.pdf docs\\ PDF Registration 2")};
        const QString cards = s("SELECT room, bed, user FROM s_card WHERE ident = ? AND user = '*mobile' ORDER BY bed");
        const QStringList keyed{s("D1 1 *mobile"), s("D1 2 *mobile")};
        const QString marks = s("SELECT rstype, room, probtype FROM s_rstatus WHERE user = '*WEBHK' ORDER BY rstype, room");
        const QStringList marked{s("C D2 "), s("R D4 99"), s("S D2 ")};
        const QString listed = s("SELECT blackident, search1, user FROM s_blacklist WHERE user = '*WEBDNR'");
        const auto web_services_stored = [&] {
            QCOMPARE(demo.rows(travellers, miller), travelled);
            QCOMPARE(demo.rows(documents, miller), filed);
            QVERIFY(QFile::exists(d.filePath(s("docs/002-0000000001.pdf"))) && QFile::exists(d.filePath(s("docs/002-0000000001-2.pdf"))));
            QCOMPARE(demo.rows(cards, miller), keyed);
            QCOMPARE(demo.rows(s("SELECT checkio FROM s_reser_p WHERE ident = ? AND position = 1"), miller), QStringList{s("1")});
            QCOMPARE(demo.rows(marks), marked);
            QCOMPARE(demo.rows(listed), QStringList{s("DNR0000000001 HARLOW *WEBDNR")});
        };

        const outcome first = run_auto(root);
        QVERIFY(first.ended);
        QVERIFY2(first.code == 0, qPrintable(first.err));
        QVERIFY(!QFile::exists(running));
        QVERIFY2(!QFile::exists(log), qPrintable(read_all(log)));
        QCOMPARE(demo.rows(channel_rows), stored);
        QCOMPARE(demo.rows(counts), next);
        QCOMPARE(demo.rows(s("SELECT lastname, firstname FROM s_guest WHERE lastname IN ('Hale', 'Weber', 'Costa') ORDER BY lastname")),
                 QStringList({s("Costa Ana"), s("Hale Nora"), s("Weber Jonas")}));
        // the demo's booking kind matches guests by e-mail: Sara Lindqvist is the guest file's
        QCOMPARE(demo.rows(s("SELECT guest_r FROM s_reser WHERE match2 = 'WEB-1001'")), QStringList{s("3")});
        QCOMPARE(demo.rows(s("SELECT COUNT(*) FROM s_guest WHERE lastname = 'Lindqvist'")), QStringList{s("1")});
        const std::vector<fake_ntak::request> reports = ntak.requests();
        QVERIFY(!reports.empty());
        for (const fake_ntak::request& r : reports) {
            QVERIFY2(r.path().startsWith("/ntak/v1"), r.path().constData());
            QCOMPARE(r.header("authorization"), QByteArray("Bearer tok-road"));
        }
        QVERIFY(demo.rows(s("SELECT lastpdate FROM s_internet WHERE id = 'NTAK1'")).value(0).size() > 0);
        QVERIFY(!first.err.contains(s("s3cret")) && !first.err.contains(s("tok-road")));
        web_services_stored();

        // nothing new anywhere: nothing stored twice, the numbers stay
        new_peer(socket_dialogue(42, {}));
        const outcome second = run_auto(root);
        QVERIFY(second.ended);
        QVERIFY2(second.code == 0, qPrintable(second.err));
        QVERIFY2(!QFile::exists(log), qPrintable(read_all(log)));
        QCOMPARE(demo.rows(channel_rows), stored);
        QCOMPARE(demo.rows(counts), next);
        QCOMPARE(peer->heard().back(), QByteArray("+CUSTRF 42"));
        web_services_stored();

        // a later run brings a change of WEB-1002 (a night more, two guests): the reservation
        // changed, its type the kind's modification type, nothing stored twice
        const QString web_1002 =
            s("SELECT nights, number, COUNT(*) FROM s_reser_p WHERE ident IN (SELECT ident FROM s_reser WHERE match2 = 'WEB-1002') "
              "GROUP BY nights, number");
        QCOMPARE(demo.rows(web_1002), QStringList{s("2 1 1")});
        QVERIFY(later("bookings.xml"));
        new_peer(socket_dialogue(42, {}));
        const outcome changed = run_auto(root);
        QVERIFY(changed.ended);
        QVERIFY2(changed.code == 0, qPrintable(changed.err));
        QVERIFY2(!QFile::exists(log), qPrintable(read_all(log)));
        QCOMPARE(demo.rows(web_1002), QStringList{s("3 2 1")});
        QVERIFY(demo.rows(s("SELECT in_mail FROM s_reser WHERE match2 = 'WEB-1002'")).value(0).startsWith(s("MODIFICATIONS")));
        QCOMPARE(demo.rows(channel_rows), stored);
        next[6] = s("OWN1 4");
        QCOMPARE(demo.rows(counts), next);

        // and one after it its cancellation: the type of cancelled reservations, still one
        QVERIFY(later("cancellations.xml"));
        new_peer(socket_dialogue(42, {}));
        const outcome cancelled = run_auto(root);
        QVERIFY(cancelled.ended);
        QVERIFY2(cancelled.code == 0, qPrintable(cancelled.err));
        QVERIFY2(!QFile::exists(log), qPrintable(read_all(log)));
        stored[4] = s("WEB-1002 001 002 09");
        QCOMPARE(demo.rows(channel_rows), stored);
        next[0] = s("CXL1 2");
        QCOMPARE(demo.rows(counts), next);

        // the channel server is gone: the run's error record, the numbers untouched, no marker left
        new_peer(socket_dialogue(42, {}));
        sim.terminate();
        QVERIFY(sim.waitForFinished(5000));
        const QString printed = QString::fromUtf8(sim.readAllStandardOutput());
        QVERIFY2(printed.contains(s("POST /api/bookings HTTP/1.1  user=harbour&passwd=***&count=3&house=000042&type=WEB")),
                 qPrintable(printed));
        // the block's uploads reached the server: allotment days, prices, the room list of the
        // calendar day
        for (const char* sent : {"POST /api/allotments HTTP/1.1  user=harbour&passwd=***&house=000042&quota=",
                                 "POST /api/prices HTTP/1.1  user=harbour&passwd=***&house=000042&prices=",
                                 "POST /api/housekeeping HTTP/1.1  user=harbour&passwd=***&house=000042&regdate=",
                                 "POST /api/donotrent HTTP/1.1  user=harbour&passwd=***&house=000042&passkey="})
            QVERIFY2(printed.contains(s(sent)), sent);

        const outcome gone = run_auto(root);
        QVERIFY(gone.ended);
        QVERIFY2(gone.code == 0, qPrintable(gone.err));
        QVERIFY(!QFile::exists(running));
        const QString record = read_all(log);
        // the record names the reason (the first connection of the server is the cancellations')
        QVERIFY2(record.contains(s(" Error: 101 No answer from booking.harbour-hostel.example/api/cancellations: no connection to ")) &&
                     record.endsWith(s("\r\n\r\n")),
                 qPrintable(record));
        QCOMPARE(demo.rows(counts), next);
    }
};

QTEST_GUILESS_MAIN(test_programs)
#include "test_programs.moc"

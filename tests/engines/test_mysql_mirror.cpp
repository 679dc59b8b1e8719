// The MySQL mirror of guests and stays against the run's MariaDB server on loopback, with
// the installations on the files and on the server: the settings and value rules, the log,
// the sealed password, pushes in every mode (the look-up after an update that changed
// nothing, the deletion mark, a reservation's stays marked and sent again), and pulls
// between two installations (own rows never come back, a new watermark pulls nothing, the
// overlap takes a row committed late, a deleted guest that is still booked is kept).
#include <QtTest>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include "engines/guests/mysql_mirror.h"
#include "engines/guests/mysql_user_mirror.h"
#include "engines/statistics/guest_report_output.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/mirror/mirror_log.h"
#include "platform/mirror/mirror_settings.h"
#include "platform/mirror/mirror_values.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using fixtures::ymd;
using engines::guests::mirror_changes;
using engines::guests::mysql_mirror;

namespace {

QString no(int n) { return house_fixture::guest_no(n); }

// "FOLDER PORT" of the run's server.
int server_port()
{
    // The file named by the environment variable holds one line such as "/tmp/run 3310", and the
    // port is its second word. An unset variable, an unreadable file and a line without a second
    // word all give 0.
    QFile f(qEnvironmentVariable("HQ_MYSQL_SERVER"));
    if (f.fileName().isEmpty() || !f.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromUtf8(f.readAll()).trimmed().section(u' ', 1, 1).toInt();
}

// A raw connection of the test to its own database on the server.
class server {
public:
    // The connection name is fixed, so only one server object may live at a time; each test
    // function that needs one makes its own and gives the name back in the destructor.
    server()
    {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("test_raw"));
        db_.setHostName(QStringLiteral("127.0.0.1"));
        db_.setPort(server_port());
        db_.setUserName(QStringLiteral("hq"));
        db_.setPassword(QStringLiteral("hq-test"));
        db_.setDatabaseName(QStringLiteral("hqmirror"));
        // A constructor cannot report a failed test, so a missing server ends the whole program
        // here instead of letting the later checks fail one by one.
        if (!db_.open())
            qFatal("no MariaDB test server: %s", qPrintable(db_.lastError().text()));
        // The process number keeps programs running at the same time apart, and the last digit
        // tells a run with HQ_TEST_STORE set (1) from one without it (0). Process 4711 on the
        // files gets hqmirror_4711_0.
        name_ = QStringLiteral("hqmirror_%1_%2").arg(QCoreApplication::applicationPid()).arg(qEnvironmentVariable("HQ_TEST_STORE").isEmpty() ? 0 : 1);
        // A database left behind by an aborted process with the same number would bring old rows
        // into the counts, so it goes first. From the USE on, DATABASE() in the checks means this
        // new database.
        exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name_));
        exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(name_));
        exec(QStringLiteral("USE `%1`").arg(name_));
    }
    ~server()
    {
        exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name_));
        db_.close();
        // Qt wants no QSqlDatabase handle left on a connection when it is removed, so the member
        // is replaced by an empty one before removeDatabase.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("test_raw"));
    }
    QString database() const { return name_; }
    void exec(const QString& sql)
    {
        QSqlQuery q(db_);
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    }
    QVariant one(const QString& sql)
    {
        QSqlQuery q(db_);
        if (!q.exec(sql) || !q.next())
            return QStringLiteral("<none>");
        return q.value(0);
    }
    QSqlDatabase& raw() { return db_; }

private:
    QSqlDatabase db_;
    QString name_;
};

// One installation on the mirror: its house, its mirror object, the messages it showed.
struct desk {
    // The mirror object is declared last and so is destroyed first, while the fixture, the
    // messages and the setting that its callbacks use still exist.
    house_fixture h;
    QStringList told;
    QString setting;
    std::unique_ptr<mysql_mirror> m;

    // A port other than 0 replaces the server's own, which is how a test gets an installation
    // whose mirror cannot be reached.
    desk(const QString& org, const QString& firm, server& srv, int port = 0)
        : h(org, firm)
    {
        h.house();
        QString problem;
        // The password is sealed under the key in this installation's own folder, so the fixture
        // must have its root before this step, and the sealed text is of use to this desk only.
        const auto sealed = engines::guests::mirror_password::seal(h.root(), QStringLiteral("mysql"), QStringLiteral("hq-test"), problem);
        // The first arg fills %1 with a number, the second fills %2 and %3 together. The five
        // parts are source, mirror org, mirror firm, user and sealed password; M01 and 001 are the
        // house on the mirror, whatever house the desk itself has.
        setting = QStringLiteral("127.0.0.1:%1/%2,M01,001,hq,%3").arg(port ? port : server_port()).arg(srv.database(), sealed.value_or(QString()));
        engines::guests::mirror_site site;
        site.root = h.root();
        site.log_folder = h.root();
        // This callback and the one for the setting capture the desk's address, so a desk has to
        // stay where it was built.
        site.tell = [this](const QString& t) { told << t; };
        site.stamp = [] { return QStringLiteral("30.06.2030 10:00:00"); };
        // The setting goes in as a function, not as text: a test can change the member after
        // construction and the next connection uses the new text.
        m = std::make_unique<mysql_mirror>(site, *house_fixture::schema(), [this] { return setting; });
    }
    // Opens the guest table once under the alias g and hands out the same cursor afterwards. The
    // order is set on each call because the seek in on() depends on it.
    db::cursor& guests()
    {
        db::cursor* c = h.session().find(QStringLiteral("g"));
        if (!c)
            c = &h.session().open(QStringLiteral("s_guest"), QStringLiteral("g"));
        c->set_order(QStringLiteral("lkey"));
        return *c;
    }
    // Puts the shared cursor on a guest of the desk's own house. The result of the seek is not
    // passed on, so the guest must have been inserted before; a further call moves the cursor that
    // an earlier call returned.
    db::cursor& on(const QString& guest)
    {
        db::cursor& c = guests();
        c.seek(h.org() + h.firm() + guest, db::seek_mode::exact);
        return c;
    }
    QString log() const
    {
        QFile f(h.root() + QStringLiteral("/mysqlerror.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// Pulls for the desk's own house, not for the mirror house. A failed pull becomes the time
// <failed>, which keeps it apart from a pull that found nothing, whose time is empty.
const mirror_changes pulled(desk& d, const QString& since)
{
    auto c = d.m->changes_since(framework::house_key(d.h.org(), d.h.firm()), since);
    return c ? *c : mirror_changes{QStringLiteral("<failed>"), {}};
}

QString field(const engines::guests::mirror_row& r, const char* name)
{
    // Text comes back with its padding, so callers trim it; other values go through to_text, which
    // turns a true logical into ".T.". A field the row lacks gives <absent>, distinct from an
    // empty one.
    for (const auto& [f, v] : r.fields)
        if (f == QLatin1String(name))
            return v.is_text() ? v.text() : xbase::to_text(v);
    return QStringLiteral("<absent>");
}

// An earlier time than any row of the test.
QString long_ago() { return QStringLiteral("2000-01-01 00:00:00"); }

}  // namespace

// The functions share no rows: those that use the server object start with an empty database and
// drop it at the end, so they can run alone or in another order.
class test_mysql_mirror : public QObject {
    Q_OBJECT

private slots:
    void values_and_settings_data();
    void values_and_settings();
    void log_is_appended();
    void password_is_sealed_under_the_installation_key();
    void connection_down_is_told_and_logged();
    void tls_checks_the_server_against_the_ca();
    void guest_pushes_in_every_mode();
    void stays_are_marked_and_sent_again();
    void pull_between_two_installations();
    void overlap_takes_a_late_commit();
    void pulled_deletion_keeps_a_booked_guest();
    void users_travel_as_hashes_within_this_installation_s_levels();
    void marketing_history_reaches_the_mirror();
};

// Qt Test calls this before the function of the same name without _data and runs that one once per
// row. Both texts are worked out here already, so the function itself only compares them.
void test_mysql_mirror::values_and_settings_data()
{
    QTest::addColumn<QString>("got");
    QTest::addColumn<QString>("want");
    using mirror::mydat;
    using mirror::mytim;
    QTest::newRow("empty date") << mydat({}) << "0000-00-00";
    QTest::newRow("date") << mydat(ymd(2024, 3, 5)) << "2024-03-05";
    QTest::newRow("empty time") << mytim({}) << "0000-00-00 00:00:00";
    QTest::newRow("time 24h") << mytim(xbase::datetime::from_parts(ymd(2024, 3, 5), 16, 7, 9)) << "2024-03-05 16:07:09";
    // A logical travels as X or O. On the way back an O and an empty text both read as false, as
    // the rows further down check.
    QTest::newRow("logical true") << mirror::to_mirror(xbase::value(true), mirror::column_kind::logical).toString() << "X";
    QTest::newRow("logical false") << mirror::to_mirror(xbase::value(false), mirror::column_kind::logical).toString() << "O";
    QTest::newRow("amount") << mirror::to_mirror(xbase::value(fixtures::dec("12.5")), mirror::column_kind::amount).toString() << "12.50";
    // Whole numbers are rounded, not cut: 2.6 becomes 3, where cutting would give 2.
    QTest::newRow("whole rounded") << mirror::to_mirror(xbase::value(fixtures::dec("2.6")), mirror::column_kind::whole).toString() << "3";
    QTest::newRow("back: blank logical") << xbase::to_text(mirror::from_mirror(QString(), {QStringLiteral("termch"), mirror::column_kind::logical}))
                                         << ".F.";
    QTest::newRow("back: O logical") << xbase::to_text(mirror::from_mirror(QStringLiteral("O"), {QStringLiteral("termch"), mirror::column_kind::logical}))
                                     << ".F.";
    // The zero date is MySQL's way of writing no date; it has to come back as an empty date, which
    // dtos shows as eight blanks.
    QTest::newRow("back: zero date") << xbase::dtos(mirror::from_mirror(QStringLiteral("0000-00-00"), {QStringLiteral("birth"), mirror::column_kind::date}).as_date())
                                     << "        ";
    // Text is filled up to the column's width, here 6, so the three letters of the name are
    // followed by three blanks.
    QTest::newRow("back: text padded") << mirror::from_mirror(QStringLiteral("Ann"), {QStringLiteral("name1"), mirror::column_kind::text, 6}).text()
                                       << "Ann   ";
    // The comma at the end counts: it makes an empty fifth part, the sealed password, rather than
    // a setting of four parts.
    const auto s = mirror::mirror_settings::parse(QStringLiteral("src,001,002,bob,"));
    QTest::newRow("setting: parts") << (s.source + u'|' + s.org + u'|' + s.firm + u'|' + s.user + u'|' + s.sealed_password) << "src|001|002|bob|";
    // Without a comma the whole text is the source, blanks included, and the other parts stay
    // empty.
    const auto whole = mirror::mirror_settings::parse(QStringLiteral("only source"));
    QTest::newRow("setting: no comma") << (whole.source + u'|' + whole.org + u'|' + whole.user) << "only source||";
    // A source reads host:port/database, with the path of a CA file after ?tls=. The 1 at the end
    // of the expected text is the valid flag; a source that names no database, as in the next row,
    // is not valid.
    const auto d = mirror::data_source::parse(QStringLiteral("db.example:3307/mirror?tls=/etc/ca.pem"));
    QTest::newRow("source") << QStringLiteral("%1 %2 %3 %4 %5").arg(d.host).arg(d.port).arg(d.database, d.tls_ca).arg(d.valid)
                            << "db.example 3307 mirror /etc/ca.pem 1";
    QTest::newRow("source without database") << QString::number(mirror::data_source::parse(QStringLiteral("host")).valid) << "0";
}

void test_mysql_mirror::values_and_settings()
{
    QFETCH(QString, got);
    QFETCH(QString, want);
    QCOMPARE(got, want);
}

void test_mysql_mirror::log_is_appended()
{
    QTemporaryDir dir;
    QVERIFY(mirror::mirror_log::write(dir.path(), QStringLiteral("01.02.2030 10:00:00"), QStringLiteral("first")));
    QVERIFY(mirror::mirror_log::write(dir.path(), QStringLiteral("01.02.2030 10:00:01"), QStringLiteral("second\nline")));
    QFile f(dir.path() + QStringLiteral("/mysqlerror.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The second write must not replace the first, and a line break inside a message becomes a
    // blank, so that an entry always takes exactly one line, ended by CR LF.
    QCOMPARE(f.readAll(), QByteArray("01.02.2030 10:00:00 first\r\n01.02.2030 10:00:01 second line\r\n"));
}

void test_mysql_mirror::password_is_sealed_under_the_installation_key()
{
    QTemporaryDir a, b;
    QString problem;
    // The first seal in an empty folder also leaves the key file there, which the last check of
    // this function looks at. The name passed as second argument is bound into the result: opening
    // needs the same folder and the same name.
    const auto sealed = engines::guests::mirror_password::seal(a.path(), QStringLiteral("mysql"), QStringLiteral("s3cret,pw"), problem);
    QVERIFY2(sealed && !sealed->isEmpty(), qPrintable(problem));
    QVERIFY(!sealed->contains(QStringLiteral("s3cret")));
    QVERIFY(!sealed->contains(u','));  // the setting stays five parts
    QCOMPARE(engines::guests::mirror_password::open(a.path(), QStringLiteral("mysql"), *sealed, problem).value_or(QString()), QStringLiteral("s3cret,pw"));
    // another setting's, or another installation's key: it does not open
    QVERIFY(!engines::guests::mirror_password::open(a.path(), QStringLiteral("myuser"), *sealed, problem));
    // Sealing anything in b gives that folder a key of its own, so the refusal on the next line
    // comes from a key that differs and not from one that is absent.
    engines::guests::mirror_password::seal(b.path(), QStringLiteral("mysql"), QStringLiteral("x"), problem);
    QVERIFY(!engines::guests::mirror_password::open(b.path(), QStringLiteral("mysql"), *sealed, problem));
    // The comparison is exact, so any right for the group or for others fails it. Qt reports the
    // rights of the owner a second time as those of the current user, hence four flags for plain
    // read and write.
    QVERIFY(QFile(a.path() + u'/' + engines::guests::mirror_password::key_file_name()).permissions() ==
            (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser));
}

void test_mysql_mirror::connection_down_is_told_and_logged()
{
    // Declared before the desks, so that the database is dropped only after their mirrors are
    // gone.
    server srv;
    // a port nobody listens on, then a wrong password
    desk d(QStringLiteral("001"), QStringLiteral("001"), srv, 1);
    QVERIFY(!d.m->open());
    // The whole list is compared: one failed open tells the user exactly once.
    QCOMPARE(d.told, QStringList{QStringLiteral("MySQL Connection Down!")});
    QVERIFY(d.log().startsWith(QStringLiteral("30.06.2030 10:00:00 MySQL Connection Down")));
    desk w(QStringLiteral("001"), QStringLiteral("001"), srv);
    QString problem;
    // Keeps the first four parts and exchanges the fifth. The new password is sealed under this
    // desk's own key, so it opens as usual and it is the server that refuses the sign-on.
    w.setting = w.setting.section(u',', 0, 3) + u',' + *engines::guests::mirror_password::seal(w.h.root(), QStringLiteral("mysql"), QStringLiteral("wrong-pw"), problem);
    QVERIFY(!w.m->open());
    QVERIFY(w.log().contains(QStringLiteral("MySQL Connection Down")));
    // The log may name the failure but must not carry the password that was tried.
    QVERIFY(!w.log().contains(QStringLiteral("wrong-pw")));
}

void test_mysql_mirror::tls_checks_the_server_against_the_ca()
{
    QFile f(qEnvironmentVariable("HQ_MYSQL_SERVER"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString folder = QString::fromUtf8(f.readAll()).trimmed().section(u' ', 0, 0);
    // Only %1 is filled here. The %2 stays in the text and takes the path of a CA file below, so
    // both connections use the same source except for that file.
    const QString source = QStringLiteral("127.0.0.1:%1/hqmirror?tls=%2").arg(server_port());
    QString problem;
    mirror::mirror_connection good;
    QVERIFY2(good.open(mirror::data_source::parse(source.arg(folder + QStringLiteral("/tls/ca.pem"))), QStringLiteral("hq"),
                       QStringLiteral("hq-test"), problem),
             qPrintable(problem));
    QVERIFY(good.encrypted());
    // a CA the server's certificate does not chain to: refused
    QTemporaryDir other;
    // Makes a self-signed certificate with the openssl program and waits for it to end. The check
    // for the file afterwards matters: without the program there would be no CA file, and the
    // refusal below would prove nothing about the chain.
    QProcess::execute(QStringLiteral("openssl"), {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                                                  QStringLiteral("-nodes"), QStringLiteral("-keyout"), other.filePath(QStringLiteral("k.pem")),
                                                  QStringLiteral("-out"), other.filePath(QStringLiteral("ca.pem")), QStringLiteral("-days"),
                                                  QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=someone else")});
    QVERIFY(QFile::exists(other.filePath(QStringLiteral("ca.pem"))));
    mirror::mirror_connection bad;
    // Server, user and password are those that worked above, so the CA is the only thing left that
    // can cause the refusal.
    QVERIFY(!bad.open(mirror::data_source::parse(source.arg(other.filePath(QStringLiteral("ca.pem")))), QStringLiteral("hq"),
                      QStringLiteral("hq-test"), problem));
}

void test_mysql_mirror::guest_pushes_in_every_mode()
{
    server srv;
    desk d(QStringLiteral("001"), QStringLiteral("001"), srv);
    QVERIFY(d.m->open());
    QString problem;
    // The database is still empty, so the tables have to be made before the first push, on the
    // connection that open has just set up.
    QVERIFY2(d.m->ensure_tables(problem), qPrintable(problem));
    // The quote and the backslash in the name are characters that SQL text treats specially; the
    // value must arrive unchanged. The card and the account are filled so that their absence on
    // the mirror means something.
    d.h.guest(no(7), QStringLiteral("A"), {{QStringLiteral("name1"), QStringLiteral("O'Brien \\ Co")},
                                          {QStringLiteral("ccnumber"), QStringLiteral("sealed-card")},
                                          {QStringLiteral("account"), QStringLiteral("DE00 1234")},
                                          {QStringLiteral("termch"), true},
                                          {QStringLiteral("birth"), ymd(1980, 2, 3)}});
    QVERIFY(d.m->push_guest(d.on(no(7)), u'I'));
    // The condition uses the mirror house M01/001 from the setting, although the local row belongs
    // to 001/001.
    const QString key = QStringLiteral("WHERE org = 'M01' AND firm = '001' AND guest = '%1'").arg(no(7));
    // under the mirror house, with the writer's house, exactly as stored, no card or bank
    QCOMPARE(srv.one(QStringLiteral("SELECT name1 FROM s_guest ") + key).toString(), xbase::padr(QStringLiteral("O'Brien \\ Co"), 40));
    // The pieces of the expected text are the writer's house 001001, a blank for a row that is not
    // deleted, X for the true logical, and the birth date.
    QCOMPARE(srv.one(QStringLiteral("SELECT CONCAT(sy_orgfirm, sy_deleted, termch, birth) FROM s_guest ") + key).toString(),
             QStringLiteral("001001 X1980-02-03"));
    QCOMPARE(srv.one(QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = DATABASE() AND "
                                    "column_name IN ('ccnumber', 'account', 'bank', 'ccexpire')")).toInt(), 0);

    // "U" of a row the mirror does not hold inserts it; "U" within the same second finds it
    d.h.guest(no(8), QStringLiteral("A"), {{QStringLiteral("name1"), QStringLiteral("Eight")}});
    QVERIFY(d.m->push_guest(d.on(no(8)), u'U'));
    // The same values in the same second change nothing, and the server then reports no changed
    // row, just as for a row that is missing. Only a look-up tells the two apart; without it this
    // push would try a second insert.
    QVERIFY(d.m->push_guest(d.on(no(8)), u'U'));
    QCOMPARE(srv.one(QStringLiteral("SELECT COUNT(*) FROM s_guest WHERE guest = '%1'").arg(no(8))).toInt(), 1);

    // "D" marks; the other columns stay; "D" of a row not there changes nothing
    QVERIFY(d.m->push_guest(d.on(no(7)), u'D'));
    QCOMPARE(srv.one(QStringLiteral("SELECT CONCAT(sy_deleted, TRIM(name1)) FROM s_guest ") + key).toString(), QStringLiteral("XO'Brien \\ Co"));
    d.h.guest(no(9), QStringLiteral("A"));
    QVERIFY(d.m->push_guest(d.on(no(9)), u'D'));
    // Guests 7 and 8 make the two rows. Guest 9 was never pushed, and its deletion must not create
    // a marked row for it.
    QCOMPARE(srv.one(QStringLiteral("SELECT COUNT(*) FROM s_guest")).toInt(), 2);
    // "U" of a deleted row makes it live again
    QVERIFY(d.m->push_guest(d.on(no(7)), u'U'));
    QCOMPARE(srv.one(QStringLiteral("SELECT sy_deleted FROM s_guest ") + key).toString(), QStringLiteral(" "));
    // The checks below compare the complete list of messages, so nothing may have been told up to
    // here.
    QVERIFY(d.told.isEmpty());

    // a statement the server refuses is told and logged with the guest's key
    srv.exec(QStringLiteral("ALTER TABLE s_guest DROP COLUMN crmid"));
    QVERIFY(!d.m->push_guest(d.on(no(7)), u'I'));
    QCOMPARE(d.told, QStringList{QStringLiteral("MySQL Insert Failed!")});
    // The key in the log is the local one, house 001001 and the guest number, so the entry leads
    // to the row in this installation and not to the mirror house.
    QVERIFY(d.log().contains(QStringLiteral("MySQL Insert Failed: 001001") + no(7)));
    d.m->close();
}

void test_mysql_mirror::stays_are_marked_and_sent_again()
{
    server srv;
    desk d(QStringLiteral("001"), QStringLiteral("001"), srv);
    QVERIFY(d.m->open());
    QString problem;
    QVERIFY(d.m->ensure_tables(problem));
    // Builds a stay as a plain list of fields and values, without a cursor or a local row. The
    // ident is filled to 17 characters, while marking the reservation as deleted passes the short
    // form R1 and must still find both stays.
    const auto stay = [&](int pos, const char* type) {
        return engines::guests::stay_row{{QStringLiteral("org"), QStringLiteral("001")}, {QStringLiteral("firm"), QStringLiteral("001")},
                                 {QStringLiteral("guest"), no(7)}, {QStringLiteral("orgc"), QStringLiteral("001")},
                                 {QStringLiteral("firmc"), QStringLiteral("001")}, {QStringLiteral("ident"), xbase::padr(QStringLiteral("R1"), 17)},
                                 {QStringLiteral("position"), xbase::value(pos)}, {QStringLiteral("type"), QString::fromLatin1(type)},
                                 {QStringLiteral("arrival"), ymd(2030, 6, 1)}, {QStringLiteral("bvalue"), fixtures::dec("99.5")}};
    };
    d.m->push(stay(1, "1"), u'I');
    d.m->push(stay(2, "2"), u'I');
    // the reservation lost its second path: everything marked, the first sent again
    d.m->mark_all_deleted(framework::house_key(QStringLiteral("001"), QStringLiteral("001")), QStringLiteral("R1"));
    // The order matters: marking takes in every stay of the reservation, and sending one again
    // clears its mark. The other way round, both would end up deleted.
    d.m->push(stay(1, "1"), u'U');
    // Position 1 gives 1, type 1, a blank mark, then M01 and 99.50; position 2 was not sent again
    // and keeps its X.
    QCOMPARE(srv.one(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(position, type, sy_deleted, ':', org, bvalue) ORDER BY position) FROM s_guest_st")).toString(),
             QStringLiteral("11 :M0199.50,22X:M0199.50"));
    QVERIFY(d.told.isEmpty());
}

void test_mysql_mirror::pull_between_two_installations()
{
    server srv;
    // All three desks use the same mirror house, so only the writer's house on a row tells whose
    // it is: 001001 for a and its twin, 002001 for b.
    desk a(QStringLiteral("001"), QStringLiteral("001"), srv);
    desk b(QStringLiteral("002"), QStringLiteral("001"), srv);
    desk twin(QStringLiteral("001"), QStringLiteral("001"), srv);  // same guest-file house as a
    QVERIFY(a.m->open());
    QString problem;
    QVERIFY(a.m->ensure_tables(problem));
    a.h.guest(no(7), QStringLiteral("A"), {{QStringLiteral("name1"), QStringLiteral("Seven")}, {QStringLiteral("editlock"), true}});
    QVERIFY(a.m->push_guest(a.on(no(7)), u'I'));
    a.m->close();
    QThread::msleep(1100);  // the pull stops one second before the server's clock

    // a new watermark pulls nothing
    QCOMPARE(pulled(b, QStringLiteral("2099-12-31 00:00:00")).until, QString());
    // b gets a's guest under the key a wrote; a and its twin never get it back
    const mirror_changes got = pulled(b, long_ago());
    // The time is the new watermark that a caller would store for its next pull, so it must be set
    // whenever rows came in.
    QVERIFY(!got.until.isEmpty());
    QCOMPARE(int(got.rows.size()), 1);
    QCOMPARE(field(got.rows[0], "guest"), no(7));
    QCOMPARE(field(got.rows[0], "name1").trimmed(), QStringLiteral("Seven"));
    // The logical was written as X and has to be a true logical again, not the letter.
    QCOMPARE(field(got.rows[0], "editlock"), QStringLiteral(".T."));
    QVERIFY(!got.rows[0].deleted);
    // An empty time, and not merely an empty list, shows that an installation's own rows do not
    // move its watermark either.
    QCOMPARE(pulled(a, long_ago()).until, QString());
    QCOMPARE(pulled(twin, long_ago()).until, QString());

    // a deletes: b reads the mark
    QVERIFY(a.m->open());
    QVERIFY(a.m->push_guest(a.on(no(7)), u'D'));
    a.m->close();
    QThread::msleep(1100);
    const mirror_changes del = pulled(b, long_ago());
    // A deletion marks the row that is already there, so a pull from long ago still sees one row,
    // now with the mark, and not a live one and a deleted one.
    QCOMPARE(int(del.rows.size()), 1);
    QVERIFY(del.rows[0].deleted);

    // a row with a blank number is read (the time moves on) but not handed over
    srv.exec(QStringLiteral("INSERT INTO s_guest (org, firm, guest, sy_deleted, sy_datetime, sy_orgfirm) VALUES "
                            "('M01', '001', '          ', ' ', NOW() - INTERVAL 5 SECOND, '009009')"));
    // Moves the guest of a out of reach: its row is now 30 minutes old, while the pull below
    // starts from 8 minutes ago. Only the blank row, 5 seconds old and written by 009009, is left
    // to be read.
    srv.exec(QStringLiteral("UPDATE s_guest SET sy_datetime = NOW() - INTERVAL 30 MINUTE WHERE guest <> '          '"));
    // Taken from the server's clock, which also stamps the rows; the clock of the machine running
    // the test may differ.
    const auto since = srv.one(QStringLiteral("SELECT DATE_FORMAT(NOW() - INTERVAL 8 MINUTE, '%Y-%m-%d %H:%i:%s')")).toString();
    const mirror_changes only_blank = pulled(b, since);
    QVERIFY(!only_blank.until.isEmpty());
    QCOMPARE(int(only_blank.rows.size()), 0);
}

void test_mysql_mirror::overlap_takes_a_late_commit()
{
    server srv;
    desk a(QStringLiteral("001"), QStringLiteral("001"), srv);
    desk b(QStringLiteral("002"), QStringLiteral("001"), srv);
    QVERIFY(a.m->open());
    QString problem;
    QVERIFY(a.m->ensure_tables(problem));
    a.m->close();
    // a push whose transaction is still open when b pulls
    mirror::mirror_connection late;
    QVERIFY(late.open(mirror::data_source::parse(QStringLiteral("127.0.0.1:%1/%2").arg(server_port()).arg(srv.database())), QStringLiteral("hq"),
                      QStringLiteral("hq-test"), problem));
    // Until end() the row exists for this connection only, as with a writer that is slow to
    // commit.
    QVERIFY(late.begin());
    a.h.guest(no(5), QStringLiteral("A"), {{QStringLiteral("name1"), QStringLiteral("Late")}});
    std::vector<mirror::column> cols{{QStringLiteral("org"), mirror::column_kind::text, 3},
                                     {QStringLiteral("firm"), mirror::column_kind::text, 3},
                                     {QStringLiteral("guest"), mirror::column_kind::text, 10},
                                     {QStringLiteral("name1"), mirror::column_kind::text, 40}};
    // The values stand in the order of the columns above. This call goes past the desk's mirror
    // object, so the mirror house and the writer's house 001001 are given by hand.
    QVERIFY(late.replace_row(QStringLiteral("s_guest"), cols, {QStringLiteral("M01"), QStringLiteral("001"), no(5), QStringLiteral("Late")},
                             QStringLiteral("001001"), problem));
    // Lets the row's time fall well behind the limit of the pull. The empty result that follows is
    // then due to the open transaction and not to a row that is too new.
    QThread::msleep(2100);
    const mirror_changes before = pulled(b, long_ago());
    QCOMPARE(int(before.rows.size()), 0);
    QVERIFY(late.end());
    // the next pull starts at the watermark the first one would have set, less the overlap
    const QString watermark = mirror::stamp_text(mirror::stamp_of(srv.one(QStringLiteral("SELECT DATE_FORMAT(NOW() - INTERVAL 1 SECOND, '%Y-%m-%d %H:%i:%s')")).toString()));
    const mirror_changes after = pulled(b, watermark);
    QCOMPARE(int(after.rows.size()), 1);
    QCOMPARE(field(after.rows[0], "name1").trimmed(), QStringLiteral("Late"));
}

void test_mysql_mirror::pulled_deletion_keeps_a_booked_guest()
{
    house_fixture h;
    h.house();
    h.guest(no(1), QStringLiteral("A"));
    h.guest(no(2), QStringLiteral("A"));
    h.guest(no(3), QStringLiteral("A"));
    h.guest(no(4), QStringLiteral("A"));
    // Guests 1 to 3 each get one kind of use and guest 4 none, so every answer below comes from a
    // single check.
    h.reservation(QStringLiteral("R1"), QStringLiteral("1"), no(1));
    h.insert(QStringLiteral("s_guest_a"), {{QStringLiteral("guest"), no(2)}, {QStringLiteral("suborg"), QStringLiteral("009")},
                                           {QStringLiteral("subfirm"), QStringLiteral("009")}, {QStringLiteral("subguest"), no(5)}});
    h.insert(QStringLiteral("s_jhead"), {{QStringLiteral("ident"), QStringLiteral("J1")}, {QStringLiteral("guest"), no(3)}});
    // The answer names what still uses the guest and so forbids the deletion; an empty text lets
    // it go ahead.
    QCOMPARE(engines::guests::pulled_deletion_refused(h.session(), framework::house_key(h.org(), h.firm()), no(1)), QStringLiteral("reservation"));
    QCOMPARE(engines::guests::pulled_deletion_refused(h.session(), framework::house_key(h.org(), h.firm()), no(2)), QStringLiteral("reference link"));
    QCOMPARE(engines::guests::pulled_deletion_refused(h.session(), framework::house_key(h.org(), h.firm()), no(3)), QStringLiteral("journal"));
    QCOMPARE(engines::guests::pulled_deletion_refused(h.session(), framework::house_key(h.org(), h.firm()), no(4)), QString());
}

namespace {

// An installation with the user mirror on top of a desk. The user mirror has a setting of its own,
// since its password is sealed under another name and its second and third parts mean the writer.
struct user_desk {
    desk d;
    QString setting;
    std::unique_ptr<engines::guests::mysql_user_mirror> m;
    user_desk(const QString& org, server& srv) : d(org, QStringLiteral("001"), srv)
    {
        QString problem;
        setting = d.setting;
        // For A01 the part ",M01,001," becomes ",A01,001,". Rows written from here then carry
        // A01001, and a pull can leave out its own.
        setting.replace(QStringLiteral(",M01,001,"), u',' + org + QStringLiteral(",001,"));
        // The password is sealed anew: the text in the desk's setting was sealed for "mysql" and
        // does not open for "myuser".
        setting = setting.section(u',', 0, 3) + u',' +
                  *engines::guests::mirror_password::seal(d.h.root(), QStringLiteral("myuser"), QStringLiteral("hq-test"), problem);
        engines::guests::mirror_site site;
        site.root = d.h.root();
        site.log_folder = d.h.root();
        site.stamp = [] { return QStringLiteral("-"); };
        m = std::make_unique<engines::guests::mysql_user_mirror>(site, *house_fixture::schema(), framework::g(), [this] { return setting; });
    }
    db::cursor& users()
    {
        db::cursor* c = d.h.session().find(QStringLiteral("u"));
        if (!c)
            c = &d.h.session().open(QStringLiteral("c_user"), QStringLiteral("u"));
        c->set_order(QStringLiteral("lkey"));
        return *c;
    }
    void user(const QString& code, const QString& level, const QString& hash = QStringLiteral("$argon2id$stub"))
    {
        d.h.insert(QStringLiteral("c_user"), {{QStringLiteral("usercode"), code}, {QStringLiteral("seclevel"), level},
                                              {QStringLiteral("pwhash"), hash}, {QStringLiteral("code1"), xbase::value(123456)},
                                              {QStringLiteral("rights03"), true}});
    }
    QString level_of(const QString& code)
    {
        db::cursor& u = users();
        // The key has a fixed width of 10, so the code is padded before an exact seek. A user who
        // is not there gives <gone>.
        return u.seek(xbase::padr(code, 10), db::seek_mode::exact) ? u.text(QStringLiteral("seclevel")) : QStringLiteral("<gone>");
    }
};

}  // namespace

void test_mysql_mirror::users_travel_as_hashes_within_this_installation_s_levels()
{
    server srv;
    user_desk a(QStringLiteral("A01"), srv), b(QStringLiteral("B01"), srv);
    QStringList logged;
    // The sink refers to a local list, so it is taken out again at the end, before the list goes
    // out of scope.
    framework::run_log::set_sink([&](const QString&, const QString& t) { logged << t; });
    // The users of a are chosen against those of b: BOSS ranks above b's highest level, ANNA is
    // unknown there, and ADM has a lower level than at b.
    a.user(QStringLiteral("BOSS"), QStringLiteral("50"));
    a.user(QStringLiteral("ANNA"), QStringLiteral("10"));
    a.user(QStringLiteral("ADM"), QStringLiteral("10"));
    b.user(QStringLiteral("ADM"), QStringLiteral("30"));   // b's only administrator
    b.user(QStringLiteral("ME"), QStringLiteral("15"));
    b.user(QStringLiteral("OLD"), QStringLiteral("10"));
    QVERIFY(a.m->connect());
    QString problem;
    QVERIFY(a.m->ensure_table(problem));
    for (const char* code : {"BOSS", "ANNA", "ADM"}) {
        db::cursor& u = a.users();
        // The push takes the row the cursor stands on, so a failed seek has to stop the test
        // before a wrong row is sent.
        QVERIFY(u.seek(xbase::padr(QString::fromLatin1(code), 10), db::seek_mode::exact));
        QVERIFY(a.m->push_user(u, u'I'));
    }
    // the mirror holds the hash, never the reversible codes, and the writer's parts 2 and 3
    QCOMPARE(srv.one(QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = DATABASE() AND "
                                    "table_name = 'c_user' AND column_name LIKE 'code%'")).toInt(), 0);
    QCOMPARE(srv.one(QStringLiteral("SELECT CONCAT(TRIM(pwhash), sy_orgfirm, rights03) FROM c_user WHERE usercode = 'BOSS      '")).toString(),
             QStringLiteral("$argon2id$stubA01001X"));
    // a never pulls back what it wrote
    QThread::msleep(1100);
    QCOMPARE(a.m->sync_users(a.users(), QStringLiteral("A01"), QStringLiteral("001"), long_ago()), QString());
    // OLD deleted elsewhere, ME too: the signed-on ME stays
    srv.exec(QStringLiteral("INSERT INTO c_user (usercode, seclevel, sy_deleted, sy_datetime, sy_orgfirm) VALUES "
                            "('OLD       ', '10', 'X', NOW(), 'C01001'), ('ME        ', '15', 'X', NOW(), 'C01001')"));
    a.m->disconnect();
    QThread::msleep(1100);

    // The signed-on user is read from the globals during the pull, so it must be set before and
    // cleared afterwards, since later test functions share the same globals.
    framework::g().user.g_user = QStringLiteral("ME");
    QVERIFY(b.m->connect());
    db::cursor& u = b.users();
    QVERIFY(!b.m->sync_users(u, QStringLiteral("B01"), QStringLiteral("001"), long_ago()).isEmpty());
    u.save();
    b.m->disconnect();
    framework::g().user.g_user.clear();
    QCOMPARE(b.level_of(QStringLiteral("BOSS")), QStringLiteral("30"));  // capped at b's highest
    QCOMPARE(b.level_of(QStringLiteral("ANNA")), QStringLiteral("10"));
    QCOMPARE(b.level_of(QStringLiteral("ADM")), QStringLiteral("30"));   // the last administrator is not demoted
    QCOMPARE(b.level_of(QStringLiteral("ME")), QStringLiteral("15"));    // signed on: not deleted
    QCOMPARE(b.level_of(QStringLiteral("OLD")), QStringLiteral("<gone>"));
    // level_of moves the same cursor that u refers to, and it last looked for OLD, so ANNA has to
    // be sought again before her fields are read.
    QVERIFY(u.seek(xbase::padr(QStringLiteral("ANNA"), 10), db::seek_mode::exact));
    QCOMPARE(u.text(QStringLiteral("pwhash")).trimmed(), QStringLiteral("$argon2id$stub"));
    // The mirror has no column for the code, so the new user gets 0 here and not the number stored
    // at a.
    QCOMPARE(u.get(QStringLiteral("code1")).number().to_int(), 0LL);
    QVERIFY(u.logical(QStringLiteral("rights03")));
    QVERIFY(logged.join(u'\n').contains(QStringLiteral("BOSS from the mirror capped at level 30")));
    QVERIFY(logged.join(u'\n').contains(QStringLiteral("ME deleted on the mirror, kept")));
    framework::run_log::set_sink({});
}

// The function defined below this line still runs: Qt finds the slots through the class, not
// through their place in the file.
QTEST_GUILESS_MAIN(test_mysql_mirror)
void test_mysql_mirror::marketing_history_reaches_the_mirror()
{
    server srv;
    desk d(QStringLiteral("001"), QStringLiteral("001"), srv);
    d.h.guest(no(1), QStringLiteral("A"));
    d.h.guest(no(2), QStringLiteral("A"));
    db::cursor& result = d.h.session().query(QStringLiteral("w_query"),
                                             QStringLiteral("SELECT org, firm, guest, name1 FROM s_guest ORDER BY guest"));
    const xbase::datetime now = xbase::datetime::from_parts(ymd(2030, 6, 20), 9, 30, 5);
    // the installation's mirror, as the desk installs it
    engines::guests::set_guest_mirror(std::shared_ptr<engines::guests::guest_mirror>(d.m.get(), [](engines::guests::guest_mirror*) {}));
    framework::g().inst.g_mysql = d.setting;
    const auto written = engines::statistics::guest_report_output::create_history(d.h.session(), result, QStringLiteral("mkt spring"),
                                                                         QStringLiteral(" Spring letter "), QStringLiteral("ANNA"), now,
                                                                         framework::g());
    // A call that fails returns no value, which the -1 makes visible as something other than a
    // count.
    QCOMPARE(written.value_or(-1), 2);
    // every local row on the mirror, under the mirror house, with the writer's house
    QCOMPARE(srv.one(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(TRIM(guest), ':', regcode, ':', ident, ':', org, sy_orgfirm, ':', TRIM(user)) "
                                    "ORDER BY ident) FROM s_guest_st")).toString(),
             QStringLiteral("%1:MK:00620093005000001:M01001001:ANNA,%2:MK:00620093005000002:M01001001:ANNA").arg(no(1).trimmed(), no(2).trimmed()));
    QVERIFY(d.told.isEmpty());

    // the mirror down: the rows are still written here, the connection's failure told and logged
    d.setting.replace(QRegularExpression(QStringLiteral(":\\d+/")), QStringLiteral(":1/"));
    const auto offline = engines::statistics::guest_report_output::create_history(d.h.session(), result, QStringLiteral("mkt spring"),
                                                                         QStringLiteral("Spring letter"), QStringLiteral("ANNA"), now,
                                                                         framework::g());
    QCOMPARE(offline.value_or(-1), 2);
    // Two rows from each run are stored locally, while the mirror below still holds only the two
    // of the first run.
    QCOMPARE(d.h.session().kept_rows(QStringLiteral("SELECT COUNT(*) FROM s_guest_st"), {}).at(0).at(0).number().to_int(), 4LL);
    QCOMPARE(srv.one(QStringLiteral("SELECT COUNT(*) FROM s_guest_st")).toInt(), 2);
    // Two rows were written with the mirror down, yet the user is told once and not once per row.
    QCOMPARE(d.told, QStringList{QStringLiteral("MySQL Connection Down!")});
    QVERIFY(d.log().contains(QStringLiteral("MySQL Connection Down")));
    // Takes the mirror out of the globals while the desk still exists; afterwards the pointer
    // would lead to a destroyed object.
    engines::guests::set_guest_mirror(nullptr);
    framework::g().inst.g_mysql.clear();
}

#include "test_mysql_mirror.moc"

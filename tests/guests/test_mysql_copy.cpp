// The copy of the databases to a MySQL server: its rules as tables (column types, the dump's
// value texts, the keys made of the tags, the selection), and whole runs against the run's
// MariaDB server on loopback with the installation on the files and on the server: guests
// with awkward texts loaded and read back equal, keys made, the Recno column gone, dumps
// removed after a clean comparison, an empty table left empty, the logs; and the runs that end
// early (a required box empty: no file; no server: the log file still written).
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <thread>

#include "engines/guests/mysql_copy.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "guests/w_mysql.h"
#include <QPlainTextEdit>
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"
#include "platform/db/field_def.h"
#include "platform/db/session.h"
#include "platform/db/tag_def.h"
#include "platform/mirror/mysql_client.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using engines::guests::mysql_copy;
using xbase::value;

// Lets a test table carry an xbase::value in a column: QTest keeps its cells by Qt meta type, and
// value_texts stores its input values that way.
Q_DECLARE_METATYPE(xbase::value)

namespace {

// The literals are read as UTF-8 and not as Latin-1, since the copy test sends "Ünal" to the
// server and compares it with what comes back as UTF-8.
QString s(const char* t) { return QString::fromUtf8(t); }

// The port is the second blank-separated word of the file that HQ_MYSQL_SERVER names. An unset
// variable, a file that does not open and a word that is no number all give 0, and the tests that
// need a server skip on 0.
int server_port()
{
    QFile f(qEnvironmentVariable("HQ_MYSQL_SERVER"));
    if (f.fileName().isEmpty() || !f.open(QIODevice::ReadOnly))
        return 0;
    // Trimming comes first because a leading blank would count as an empty first word and move the
    // port out of place 1 (section counts from 0).
    return QString::fromUtf8(f.readAll()).trimmed().section(u' ', 1, 1).toInt();
}

// A server database of this process's own: the runs on the files and on the server go side by side.
QString own(const char* name)
{
    // For process 4711, own("hqmirror_copy") gives hqmirror_copy_4711. The name stays the same
    // throughout one process, so a second run within a test meets the tables of the first.
    return QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(QCoreApplication::applicationPid());
}

// Fills the connection boxes and the folder, so that a test can spoil one of them and know that it
// alone causes the outcome. Tables, verify and the statement time-out keep the defaults of the
// request unless the test sets them.
mysql_copy::request request_to(const QString& folder, const QString& database)
{
    mysql_copy::request r;
    r.driver = s("MySQL ODBC 3.51 Driver");
    r.server = s("127.0.0.1");
    // Without a server this is "0". The tests that go on regardless either put in another port or
    // end before a connection is tried.
    r.port = QString::number(server_port());
    r.user = s("hq");
    r.password = s("hq-test");
    r.database = database;
    r.folder = folder;
    return r;
}

// The server's rows of a statement, each as its columns joined by "|".
QStringList rows(const QString& database, const QString& sql)
{
    // A connection apart from the one the copy used, so the rows show what the server really
    // holds.
    mirror::mysql_client c;
    mirror::mysql_client::options o;
    o.host = s("127.0.0.1");
    o.port = server_port();
    o.user = s("hq");
    o.password = s("hq-test");
    o.database = database;
    // A failed connection comes back as one row with the error text, so the caller's comparison
    // fails and prints the reason instead of passing for an empty table.
    if (!c.open(o))
        return {c.errors()};
    QStringList out;
    c.query(sql, [&](const std::vector<QString>&, const mirror::mysql_client::row& r) {
        QStringList cells;
        // A cell without a value is written as NULL, while an empty text stays empty: a guest with
        // no memo reads "Ünal|".
        for (const auto& v : r)
            cells << (v ? QString::fromUtf8(*v) : s("NULL"));
        out << cells.join(u'|');
    });
    return out;
}

}  // namespace

// The first tests call the static rule functions of mysql_copy and need no server; the later ones
// make whole runs, each with a house and a temporary folder of its own. The server databases
// differ by test (hqmirror_copy, hqmirror_wait, hqmirror_form), so tables left by one test do not
// show up in another.
class test_mysql_copy : public QObject {
    Q_OBJECT

private slots:
    void column_types_data();
    void column_types();
    void value_texts_data();
    void value_texts();
    void keys_data();
    void keys();
    void selection();
    void required_boxes();
    void no_server();
    void copy_and_compare();
    void long_statements();
    void form_from_the_keyboard();
};

// Every row is tried with width 12 and 2 decimals, so the expected text shows which kinds use
// them: text becomes CHAR(12) and number DECIMAL(12,2), while integer, currency and logical keep
// fixed sizes.
void test_mysql_copy::column_types_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("definition");
    QTest::newRow("C") << int(xbase::kind::text) << s("CHAR(12) NOT NULL default ''");
    QTest::newRow("N") << int(xbase::kind::number) << s("DECIMAL(12,2) NOT NULL default '0'");
    QTest::newRow("I") << int(xbase::kind::integer) << s("INT NOT NULL default '0'");
    QTest::newRow("Y") << int(xbase::kind::currency) << s("DECIMAL(20,4) NOT NULL default 0");
    QTest::newRow("L") << int(xbase::kind::logical) << s("CHAR(1) NOT NULL default ''");
    // The default is the same zero date that value_text writes for an empty date, so a date left
    // out and a date left empty look alike on the server.
    QTest::newRow("D") << int(xbase::kind::date) << s("DATE NOT NULL default '0000-00-00'");
    QTest::newRow("T") << int(xbase::kind::datetime) << s("DATETIME NOT NULL default '0000-00-00 00:00:00'");
    // The one type here without a default clause: MySQL takes no literal default for a TEXT
    // column.
    QTest::newRow("M") << int(xbase::kind::memo) << s("TEXT NOT NULL");
}

void test_mysql_copy::column_types()
{
    QFETCH(int, kind);
    QFETCH(QString, definition);
    // The kind travels through the table as an int and is cast back here, which spares registering
    // the enum with Qt.
    db::field_def f{s("f"), xbase::kind(kind), 12, 2, false};
    QCOMPARE(mysql_copy::column_definition(f), definition);
}

void test_mysql_copy::value_texts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<xbase::value>("v");
    QTest::addColumn<QString>("text");
    // Turns the enum into the int that the "kind" column holds; QTest checks the type of each cell
    // against its column, so a bare enum would not fit.
    const auto k = [](xbase::kind x) { return int(x); };
    // The backslash, tab, carriage return and line feed each become two characters, and the blank
    // at the end survives. An undoubled backslash would be taken for the start of an escape when
    // the dump is loaded.
    QTest::newRow("text keeps its blanks, escapes") << k(xbase::kind::text) << 10 << 0 << value(s("a\\b\tc\r\nd ")) << s("a\\\\b\\tc\\r\\nd ");
    // Backslash and N is the null mark of MySQL's LOAD DATA. A text holding those two characters
    // cannot be mistaken for it, because its backslash is doubled as in the row above.
    QTest::newRow("null") << k(xbase::kind::text) << 10 << 0 << value() << s("\\N");
    // True is the letter X and false the letter O, one character each, to fit the CHAR(1) column
    // of a logical field.
    QTest::newRow("logical true") << k(xbase::kind::logical) << 1 << 0 << value(true) << s("X");
    QTest::newRow("logical false") << k(xbase::kind::logical) << 1 << 0 << value(false) << s("O");
    // "-12.50" has six characters, so two blanks go in front to reach the width of 8.
    QTest::newRow("numeric right-aligned") << k(xbase::kind::number) << 8 << 2 << value(fixtures::dec("-12.5")) << s("  -12.50");
    // Unlike a number or a currency value, an integer gets no padding, even though the field's
    // width is 4.
    QTest::newRow("integer") << k(xbase::kind::integer) << 4 << 0 << value(fixtures::dec("42")) << s("42");
    // Padded well past the field's width of 8: the currency text follows its DECIMAL(20,4) column
    // and not the width in the field definition.
    QTest::newRow("currency") << k(xbase::kind::currency) << 8 << 4 << value(fixtures::dec("3.5")) << s("              3.5000");
    QTest::newRow("date") << k(xbase::kind::date) << 8 << 0 << value(fixtures::ymd(2031, 2, 3)) << s("2031-02-03");
    QTest::newRow("empty date") << k(xbase::kind::date) << 8 << 0 << value(xbase::date()) << s("0000-00-00");
    // Five past five in the afternoon has to read 17:05, and the seconds, which were not given,
    // come out as 00.
    QTest::newRow("date-time on a 24-hour clock")
        << k(xbase::kind::datetime) << 8 << 0 << value(xbase::datetime::from_parts(fixtures::ymd(2031, 2, 3), 17, 5)) << s("2031-02-03 17:05:00");
    QTest::newRow("empty date-time") << k(xbase::kind::datetime) << 8 << 0 << value(xbase::datetime()) << s("0000-00-00 00:00:00");
}

void test_mysql_copy::value_texts()
{
    QFETCH(int, kind);
    QFETCH(int, width);
    QFETCH(int, decimals);
    QFETCH(xbase::value, v);
    QFETCH(QString, text);
    QCOMPARE(mysql_copy::value_text(db::field_def{s("f"), xbase::kind(kind), width, decimals, false}, v), text);
}

// Each row gives a tag and the three things to expect: the clause, the column list and the reason
// for leaving the tag out. A clause and a reason exclude each other.
void test_mysql_copy::keys_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("unique");
    QTest::addColumn<QString>("clause");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("problem");
    // Written in lower case although keys() hands over the LKEY expression in capitals, so the
    // "same as lkey" row also shows that the comparison ignores case.
    const QString lkey = s("org+firm+ident");
    // STR and DTOC only turn values into text for the tag's joined key. A server key lists
    // columns, so both reduce to the bare POSITION and REGDATE.
    QTest::newRow("lkey: the primary key") << s("s_reser_d") << s("lkey") << s("org+firm+ident+STR(position,3,0)+DTOC(regdate,1)") << true
                                           << s("PRIMARY KEY") << s("`ORG` ASC,`FIRM` ASC,`IDENT` ASC,`POSITION` ASC,`REGDATE` ASC") << QString();
    // For this table the usual roles are swapped: lkey is unique here and still becomes a plain
    // key.
    QTest::newRow("stays: lkey a plain key") << s("s_guest_st") << s("lkey") << lkey << true << s("KEY `LKEY`") << s("`ORG` ASC,`FIRM` ASC,`IDENT` ASC")
                                             << QString();
    // The other half of the swap: ident is not marked unique, yet it becomes the primary key.
    QTest::newRow("stays: ident the primary key") << s("s_guest_st") << s("ident") << s("ident") << false << s("PRIMARY KEY") << s("`IDENT` ASC")
                                                  << QString();
    // An empty clause with a reason means that the tag is left out. The column list is not
    // compared for such a row.
    QTest::newRow("same as lkey") << s("s_reser") << s("other") << lkey << true << QString() << QString() << s("Same expression as in LKEY, ignoring");
    QTest::newRow("unique") << s("s_reser") << s("reg") << s("UPPER(reg)") << true << s("UNIQUE KEY `REG`") << s("`REG` ASC") << QString();
    // SUBSTR(name1,1,20) turns into a key over the first 20 characters, `NAME1`(20), and TTOC
    // falls away like the other conversions.
    QTest::newRow("regular, first characters") << s("s_reser") << s("name") << s("SUBSTR(name1,1,20)+TTOC(wdate,1)") << false << s("KEY `NAME`")
                                               << s("`NAME1`(20) ASC,`WDATE` ASC") << QString();
    // One UPPER around both fields gives two columns, and this list is expected without the ASC
    // that the other rows carry.
    QTest::newRow("the post-code city") << s("c_zip") << s("city") << s("UPPER(country+city)") << false << s("KEY `CITY`") << s("`COUNTRY`,`CITY`")
                                        << QString();
}

void test_mysql_copy::keys()
{
    QFETCH(QString, table);
    QFETCH(QString, tag);
    QFETCH(QString, key);
    QFETCH(bool, unique);
    QFETCH(QString, clause);
    QFETCH(QString, columns);
    QFETCH(QString, problem);
    db::tag_def t{tag, key, {}, unique, {}};
    QString why;
    // The reason is written through the last argument. It has to stay empty when a clause is
    // returned, which the next comparison checks for every row.
    QCOMPARE(mysql_copy::key_clause(table, t, s("ORG+FIRM+IDENT"), &why), clause);
    QCOMPARE(why, problem);
    // sql_index is given the expression in capitals because the expected column names are in
    // capitals.
    if (!clause.isEmpty())
        QCOMPARE(mysql_copy::sql_index(key.toUpper(), false).columns, columns);
    // The second argument turns the order round, from ASC to DESC. This does not depend on the row
    // and is simply repeated with each.
    QCOMPARE(mysql_copy::sql_index(s("STR(POSITION,3,0)"), true).columns, s("`POSITION` DESC"));
}

void test_mysql_copy::selection()
{
    // Blanks and quotation marks around the names are dropped, and the comma separates them.
    const QStringList names = mysql_copy::table_names(s(" \"s_guest\" , \"s_reser\" "));
    QCOMPARE(names, (QStringList{s("s_guest"), s("s_reser")}));
    // the guest selection takes names as they are; any other takes every table of the name
    QVERIFY(mysql_copy::selected(s("s_guest"), names, true));
    QVERIFY(!mysql_copy::selected(s("s_guest_p"), names, true));
    QVERIFY(mysql_copy::selected(s("s_guest_p"), names, false));
    QVERIFY(!mysql_copy::selected(s("s_firm"), names, false));
    // Every line comes out 68 characters long: a short one is filled up with the given character,
    // and one of 80 is cut.
    QCOMPARE(mysql_copy::padded_line(s("Total time: 1.500 s  "), u'*').size(), 68);
    QCOMPARE(mysql_copy::padded_line(QString(80, u'x'), u'-').size(), 68);
}

void test_mysql_copy::required_boxes()
{
    house_fixture h;
    QTemporaryDir folder;
    mysql_copy::request r = request_to(folder.path(), own("hqmirror_copy"));
    // One empty box is enough to stop the run; the others stay filled.
    r.password.clear();
    mysql_copy copy(h.session(), {});
    // The message is the whole result, without the total time that a failed connection still logs,
    // so the run ends before it starts any log.
    QCOMPARE(copy.run(r), s("All of above fields are required\r\n"));
    QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

void test_mysql_copy::no_server()
{
    house_fixture h;
    QTemporaryDir folder;
    mysql_copy::request r = request_to(folder.path(), own("hqmirror_copy"));
    r.port = s("1");  // nothing listens there
    mysql_copy copy(h.session(), {});
    const QString log = copy.run(r);
    QVERIFY2(log.startsWith(s("Could not connect to 127.0.0.1:1 (")), qPrintable(log));
    QVERIFY(log.contains(s("Total time: ")));
    const QStringList files = QDir(folder.path()).entryList({s("mysql-*-log.txt")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile f(QDir(folder.path()).filePath(files[0]));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(f.readAll());
    QVERIFY(written.contains(s("Could not connect to")));
    // The request carries the password, and the log file stays in the folder after the run, so it
    // must not hold it.
    QVERIFY(!written.contains(s("hq-test")));
}

void test_mysql_copy::copy_and_compare()
{
    if (server_port() == 0)
        QSKIP("no MariaDB server of the test run");
    house_fixture h;
    // The same characters that value_texts shows escaped in the dump. Here they must come back
    // from the server as the single characters they were.
    h.guest(s("1"), s("P"), {{s("name1"), value(s("Back\\slash\tand tab"))}, {s("memo"), value(s("two\r\nlines"))}});
    h.guest(s("2"), s("P"), {{s("name1"), value(s("Ünal"))}});
    QTemporaryDir folder;
    mysql_copy::request r = request_to(folder.path(), own("hqmirror_copy"));
    // No stay is added to the house, so s_guest_st is the table that is created but stays empty.
    r.tables = {s("s_guest"), s("s_guest_st")};
    r.verify = true;
    std::vector<mysql_copy::index_row> index;
    mysql_copy::hooks hooks;
    // Keeps the index rows for the checks below and creates an empty file at the path it is given;
    // the count of -idx.xlsx files further down finds that file.
    hooks.save_index = [&](const QString& path, const std::vector<mysql_copy::index_row>& rows, QString*) {
        index = rows;
        QFile(path).open(QIODevice::WriteOnly);
        return true;
    };
    mysql_copy copy(h.session(), hooks);
    const QString log = copy.run(r);
    QVERIFY2(log.contains(s("Database ") + own("hqmirror_copy").toUpper() + s(" created  ")), qPrintable(log));
    QVERIFY2(log.contains(s("MySQL table s_guest verified successfully")), qPrintable(log));
    QVERIFY2(log.contains(s("Table hqshared!S_GUEST_ST created")), qPrintable(log));
    QVERIFY2(!log.contains(s("ERROR:")), qPrintable(log));
    QVERIFY(!log.contains(s("hq-test")));
    // the rows as the desk holds them, the Recno column gone
    QCOMPARE(rows(own("hqmirror_copy"), s("SELECT name1, memo FROM s_guest ORDER BY guest")),
             (QStringList{s("Back\\slash\tand tab|two\r\nlines"), s("Ünal|")}));
    // The query covers the whole database, so a Recno column left in either of the two tables
    // would be counted.
    QCOMPARE(rows(own("hqmirror_copy"), s("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '") + own("hqmirror_copy") +
                                        s("' AND COLUMN_NAME = 'Recno'")),
             QStringList{s("0")});
    // the primary key of the guests, the stays' ident; the stays stay empty
    QCOMPARE(rows(own("hqmirror_copy"), s("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = '") + own("hqmirror_copy") +
                                        s("' AND TABLE_NAME = 's_guest' AND INDEX_NAME = 'PRIMARY'"))
                 .value(0)
                 .toInt() > 0,
             true);
    QCOMPARE(rows(own("hqmirror_copy"), s("SELECT COUNT(*) FROM s_guest_st")), QStringList{s("0")});
    // Stays false if the row for IDENT is missing altogether, so a lost index row fails the test
    // just as a wrong one does.
    bool stays_primary = false;
    for (const auto& x : index)
        if (x.table == u"s_guest_st" && x.name == u"IDENT")
            stays_primary = x.sql_name == u"PRIMARY KEY" && x.created.startsWith(s("Yes"));
    QVERIFY(stays_primary);
    // a clean comparison takes its dump away; the logs stay
    QDir dir(folder.path());
    QVERIFY(dir.entryList({s("mysql-*.sql")}, QDir::Files).isEmpty());
    QCOMPARE(dir.entryList({s("mysql-*-log.txt")}, QDir::Files).size(), 1);
    QCOMPARE(dir.entryList({s("mysql-*-idx.xlsx")}, QDir::Files).size(), 1);
    // a second run replaces the server's tables
    h.guest(s("3"), s("P"), {{s("name1"), value(s("Third"))}});
    // Without the comparison, this run only has to load. Had it added to the old tables, the count
    // would be 2 + 3 = 5; the expected 3 shows that they were replaced.
    r.verify = false;
    copy.run(r);
    QCOMPARE(rows(own("hqmirror_copy"), s("SELECT COUNT(*) FROM s_guest")), QStringList{s("3")});
}

// A large table's load, keys and Recno drop keep the copy waiting for minutes: the copy waits
// for them past the connection's ten seconds, and a wait that does run out is logged, never
// passed over as a copied table. The test holds the loaded table locked from a connection of
// its own as the copy goes to drop its Recno column, and lets it go `held` seconds later.
void test_mysql_copy::long_statements()
{
    if (server_port() == 0)
        QSKIP("no MariaDB server of the test run");
    house_fixture h;
    h.guest(s("1"), s("P"), {{s("name1"), value(s("Waited for"))}});
    const QString database = own("hqmirror_wait");
    // Makes one copy of s_guest with the given statement wait, while the table stays locked for
    // held_s seconds, and returns the log of the run.
    const auto run = [&](int wait_s, int held_s) {
        mirror::mysql_client locker;
        mirror::mysql_client::options o;
        o.host = s("127.0.0.1");
        o.port = server_port();
        o.user = s("hq");
        o.password = s("hq-test");
        // The locking connection gets a long wait of its own, so that its statements do not run
        // out while the copy is busy with the table.
        o.statement_timeout_s = 60;
        if (!locker.open(o))
            qFatal("no connection: %s", qPrintable(locker.errors()));
        std::thread release;
        mysql_copy::hooks hooks;
        // The line saying that the table was copied marks the moment between the load and the drop
        // of Recno. The lock is taken before the hook returns, and only then does the thread start
        // counting.
        hooks.log = [&](const QString& line) {
            if (line != u"Table hqshared!s_guest copied")
                return;
            if (!locker.execute(s("LOCK TABLES ") + mirror::mysql_client::quoted(database) + s(".`s_guest` WRITE")))
                qFatal("no lock: %s", qPrintable(locker.errors()));
            // MySQL table locks belong to the connection that took them, so the thread must unlock
            // through the same client. The hook is built for one such line per run: assigning to a
            // std::thread that is still joinable ends the process.
            release = std::thread([&locker, held_s] {
                std::this_thread::sleep_for(std::chrono::seconds(held_s));
                locker.execute(s("UNLOCK TABLES"));
            });
        };
        QTemporaryDir folder;
        mysql_copy::request r = request_to(folder.path(), database);
        r.tables = {s("s_guest")};
        r.statement_timeout_s = wait_s;
        const QString log = mysql_copy(h.session(), hooks).run(r);
        // The thread exists only if the line came. It has to be joined before the lambda ends,
        // because it uses locker, and destroying a joinable std::thread terminates the program.
        if (release.joinable())
            release.join();
        return log;
    };
    const QString recno = s("SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '") + database +
                          s("' AND TABLE_NAME = 's_guest' AND COLUMN_NAME = 'Recno'");
    // a wait that runs out is told in the log
    QString log = run(1, 3);
    // A wait of 1 second against a lock of 3 runs out. The data was loaded by then, so the table
    // still counts as copied and the Recno column gets a line of its own.
    QVERIFY2(log.contains(s("Table hqshared!s_guest copied")), qPrintable(log));
    QVERIFY2(log.contains(s("Column Recno of table hqshared!s_guest not dropped (")), qPrintable(log));
    // by default the copy waits longer than the connection's ten seconds
    log = run(mysql_copy::request{}.statement_timeout_s, 11);
    // The default wait is taken from a fresh request, so this check follows it if it changes, as
    // long as it outlasts the 11 seconds of the lock.
    QVERIFY2(!log.contains(s("not dropped")) && !log.contains(s("not copied")), qPrintable(log));
    QCOMPARE(rows(database, recno), QStringList{s("0")});
    QCOMPARE(rows(database, s("SELECT TRIM(name1) FROM s_guest")), QStringList{s("Waited for")});
}

// The form: below level 30 it tells so and copies nothing; an administrator's Enter runs the
// copy with what the boxes hold, the log box shows the run and the password is gone after it.
void test_mysql_copy::form_from_the_keyboard()
{
    if (server_port() == 0)
        QSKIP("no MariaDB server of the test run");
    fixtures::form_desk d;
    d.h.guest(s("1"), s("P"), {{s("name1"), value(s("Keyboard"))}});
    // The guest is added before the desk is made ready, as the house's data has to be complete
    // before a form opens.
    d.ready();
    QTemporaryDir folder;
    framework::g().run.g_appdirectory = folder.path() + u'/';
    framework::g().user.g_seclevel = s("10");
    {
        // The braces end this form before the second one is made, so the refused form does not
        // live on beside it.
        guests::w_mysql f;
        f.start();
        // The password is filled in so that an empty box cannot be the reason why nothing is
        // copied.
        f.i_pwd->setText(s("hq-test"));
        f.run();
        QVERIFY(f.i_log->toPlainText().isEmpty());
        QVERIFY(d.told.join(u' ').contains(s("security level 30")));
    }
    // 30 is the lowest level allowed, so the two forms test both sides of the limit.
    framework::g().user.g_seclevel = s("30");
    guests::w_mysql f;
    f.start();
    f.show();
    // Key events need a window that is really on the screen, so the test waits for it before
    // typing.
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(f.i_mysqltbls->value().text().trimmed(), s("3"));
    // Only port, user, database and password are filled in here; driver, server and the choice of
    // tables are what the form itself starts with.
    f.i_port->setText(QString::number(server_port()));
    f.i_uid->setText(s("hq"));
    f.i_database->setText(own("hqmirror_form"));
    f.i_pwd->setFocus();
    QTest::keyClicks(f.i_pwd, s("hq-test"));
    QTest::keyClick(f.i_pwd, Qt::Key_Return);
    // Checked straight after the key without waiting: the copy has to finish while Return is still
    // being handled.
    QVERIFY2(f.i_log->toPlainText().contains(s("Table hqshared!s_guest copied")), qPrintable(f.i_log->toPlainText()));
    QVERIFY(f.i_pwd->text().isEmpty());
    QVERIFY(f.cmdExport->isEnabled());
    QCOMPARE(rows(own("hqmirror_form"), s("SELECT TRIM(name1) FROM s_guest")), QStringList{s("Keyboard")});
    // Escape closes
    QTest::keyClick(f.i_driver, Qt::Key_Escape);
    // Closing may need another turn of the event loop, so the check is repeated for a while
    // instead of being made once.
    QTRY_VERIFY(!f.isVisible());
}

QTEST_MAIN(test_mysql_copy)
#include "test_mysql_copy.moc"

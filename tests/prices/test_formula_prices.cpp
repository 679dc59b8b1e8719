// Formula prices: what a formula sees and how its result is stored, a failing formula that
// fails only its own row, the sandbox (no files, no processes, no other method of p_this, a
// step budget), the trigger files of the code list "pricefile" and of the organisations
// that keep their own, and the unattended run's log lines.
#include <QtTest>

#include <QDir>
#include <QFile>

#include "engines/prices/formula_prices.h"
#include "fixtures/house_fixture.h"
#include "framework/nelv.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::prices::formula_prices;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using xbase::date;
using xbase::decimal;

namespace {

const date today = ymd(2030, 6, 10);
const QDateTime now(QDate(2030, 6, 10), QTime(10, 3));

QString art(const QString& a) { return xbase::padr(a, 8); }

void price(house_fixture& h, const QString& article, date day, const char* amount, const QString& formula = {},
           const QString& org = {}, const QString& firm = {})
{
    fixtures::row r{{QStringLiteral("article"), art(article)},
                    {QStringLiteral("pricedate"), day},
                    {QStringLiteral("pricea"), dec(amount)},
                    {QStringLiteral("pricec"), QStringLiteral("EUR")},
                    {QStringLiteral("pfunction"), xbase::value::memo(formula)}};
    if (!org.isEmpty()) {
        r.push_back({QStringLiteral("org"), org});
        r.push_back({QStringLiteral("firm"), firm});
    }
    h.insert(QStringLiteral("s_pricelist"), r);
}

struct stored {
    decimal pricea;
    xbase::datetime cdate;
};

stored read(house_fixture& h, const QString& article, date day, const QString& org = QStringLiteral("001"),
            const QString& firm = QStringLiteral("001"))
{
    stored out;
    h.session().read_rows(QStringLiteral("SELECT pricea, cdate FROM s_pricelist WHERE org = ? AND firm = ? AND article = ? AND pricedate = ?"),
                          {xbase::value(org), xbase::value(firm), xbase::value(art(article)), xbase::value(day)},
                          [&](const std::vector<xbase::value>& r) {
                              out.pricea = r[0].number();
                              out.cdate = r[1].is_datetime() ? r[1].as_datetime() : xbase::datetime();
                              return false;
                          });
    return out;
}

QString num(const decimal& d) { return d.normalized().to_qstring(); }

// The days of the availability arrays: the rule default of "nights" of the window (365 in
// a new installation).
void nights_rule(house_fixture& h, const char* nights)
{
    db::cursor& rules = h.session().open(QStringLiteral("c_check"), QStringLiteral("t_rules"), db::buffering::table);
    QVERIFY(rules.locate([](const db::cursor& c) {
        return c.text(QStringLiteral("form")).trimmed() == u"m_price" && c.text(QStringLiteral("field")).trimmed() == u"nights";
    }));
    rules.replace(QStringLiteral("ndefault"), xbase::value(dec(nights)));
    rules.save();
    h.session().close(QStringLiteral("t_rules"));
}

// A house of 6 beds in two room types (counted in rooms), 2 beds in the room of type 1
// booked on today's night; arrays of
// `nights` days.
void small_house(house_fixture& h, const char* nights = "60")
{
    nights_rule(h, nights);
    h.house();
    h.room(QStringLiteral("101"), 4, 1);
    h.room(QStringLiteral("102"), 2, 2);
    house_fixture::stay s;
    s.ident = QStringLiteral("R1");
    s.beds = dec("2");
    s.number = 2;
    s.rt = {{1, dec("1")}};
    h.days(s, today, 1);
}

QString exchange(house_fixture& h)
{
    const QString folder = QDir(h.root()).filePath(QStringLiteral("EXCHANGE"));
    QDir().mkpath(folder);
    return folder;
}

void touch(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

}  // namespace

class test_formula_prices : public QObject {
    Q_OBJECT

private slots:
    void init() { os::clock::set(now); }
    void cleanup()
    {
        os::clock::reset();
        framework::run_log::set_sink({});
    }

    // What one formula gives, stored as the row's price (or not): rounding, the open range,
    // texts, the day number, the arrays, the lookup of another article, the row's fields,
    // scripts.
    void results_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<int>("day");         // days after today
        QTest::addColumn<QString>("expected");  // stored price afterwards
        QTest::newRow("rounded down") << "PRICE= 12.344" << 0 << "12.34";
        QTest::newRow("rounded up") << "PRICE= 12.346" << 0 << "12.35";
        QTest::newRow("half away from zero") << "PRICE= -0.005" << 0 << "-0.01";
        QTest::newRow("lower end is outside") << "PRICE= -99999" << 0 << "50";
        QTest::newRow("just inside the lower end") << "PRICE= -99998.99" << 0 << "-99998.99";
        QTest::newRow("upper end is outside") << "PRICE= 999999" << 0 << "50";
        QTest::newRow("a text is no price") << "PRICE= '12'" << 0 << "50";
        QTest::newRow("a logical is no price") << "PRICE= .T." << 0 << "50";
        QTest::newRow("first seven characters are the label") << "1234567 8" << 0 << "8";
        QTest::newRow("n is 1 today") << "PRICE= n * 10" << 0 << "10";
        QTest::newRow("n counts the days") << "PRICE= n * 10" << 2 << "30";
        QTest::newRow("capacity of the house") << "PRICE= a_all(n, 9)" << 0 << "6";
        QTest::newRow("capacity of a type, in rooms") << "PRICE= a_all(n, 1)" << 0 << "1";
        QTest::newRow("free beds today") << "PRICE= a_free(n, 9)" << 0 << "4";
        QTest::newRow("free beds tomorrow") << "PRICE= a_free(n, 9)" << 1 << "6";
        QTest::newRow("free of a type") << "PRICE= a_free(n, 1) * 100 + a_free(n, 2)" << 0 << "1";
        QTest::newRow("free of a type tomorrow") << "PRICE= a_free(n, 1) * 100 + a_free(n, 2)" << 1 << "101";
        QTest::newRow("nothing in allotments") << "PRICE= a_freea(n, 9) + 3" << 0 << "3";
        QTest::newRow("another article's price") << "PRICE= p_this.getprice(pricedate, 'BASE') + 5" << 0 << "25";
        QTest::newRow("its later price") << "PRICE= p_this.getprice(pricedate + 1, 'BASE')" << 0 << "30";
        QTest::newRow("no price before the first row") << "PRICE= p_this.getprice(pricedate - 400, 'BASE')" << 0 << "0";
        QTest::newRow("an article without prices") << "PRICE= p_this.getprice(pricedate, 'NONE') + 1" << 0 << "1";
        QTest::newRow("the row's own price") << "PRICE= s_pricelist.pricea * 2" << 0 << "100";
        QTest::newRow("the row's article") << "PRICE= IIF(s_pricelist.article = 'ROOM', 7, 8)" << 0 << "7";
        QTest::newRow("the work row's date") << "PRICE= DAY(pricedate)" << 3 << "13";
        QTest::newRow("the house's field") << "PRICE= IIF(s_firm.firm = '001', 3, 4)" << 0 << "3";
        QTest::newRow("script") << "x = 5\nRETURN x * 2 + n" << 0 << "11";
        QTest::newRow("script with a loop") << "t = 0\nFOR i = 1 TO 4\nt = t + i\nENDFOR\nRETURN t" << 0 << "10";
    }
    void results()
    {
        QFETCH(QString, formula);
        QFETCH(int, day);
        QFETCH(QString, expected);
        house_fixture h;
        small_house(h);
        price(h, QStringLiteral("BASE"), today.add_days(-30), "20");
        price(h, QStringLiteral("BASE"), today.add_days(1), "30");
        price(h, QStringLiteral("ROOM"), today.add_days(day), "50", formula);
        formula_prices run(h.session(), h.config(QStringLiteral("m_price")));
        const formula_prices::outcome o = run.run(h.key(), today);
        QVERIFY(o.ran);
        QCOMPARE(o.rows, 1);
        QVERIFY2(o.failures.empty(), o.failures.empty() ? "" : qPrintable(o.failures.front().message));
        QCOMPARE(num(read(h, QStringLiteral("ROOM"), today.add_days(day)).pricea), expected);
    }

    // Formulas that fail: each fails its own row, which keeps its price and is reported with
    // article and date; the rows after it are recalculated. The sandbox refuses files,
    // processes and every member of p_this but getprice, and ends a loop that never ends.
    void failing_rows_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("message");  // part of the failure's message
        QTest::newRow("syntax") << "PRICE= 1 +" << "";
        QTest::newRow("unknown name") << "PRICE= nosuchname * 2" << "nosuchname";
        QTest::newRow("array row past the days") << "PRICE= a_free(n + 60, 9)" << "";
        QTest::newRow("file access") << "PRICE= FILE('hqvar.db')" << "";
        QTest::newRow("file reading") << "PRICE= LEN(FILETOSTR('/etc/passwd'))" << "";
        QTest::newRow("process") << "RUN ls\nRETURN 1" << "";
        QTest::newRow("other member of p_this") << "PRICE= p_this.release()" << "";
        QTest::newRow("property of p_this") << "PRICE= p_this.caption" << "";
        QTest::newRow("runaway loop") << "DO WHILE .T.\nENDDO\nRETURN 1" << "";
        QTest::newRow("getprice without an article") << "PRICE= p_this.getprice(pricedate)" << "";
        QTest::newRow("division by zero") << "PRICE= 1 / 0" << "";
    }
    void failing_rows()
    {
        QFETCH(QString, formula);
        QFETCH(QString, message);
        house_fixture h;
        small_house(h);
        price(h, QStringLiteral("AAA"), today, "11", QStringLiteral("PRICE= 12"));
        price(h, QStringLiteral("BAD"), today.add_days(1), "40", formula);
        price(h, QStringLiteral("ZZZ"), today, "13", QStringLiteral("PRICE= 14"));
        formula_prices run(h.session(), h.config(QStringLiteral("m_price")));
        const formula_prices::outcome o = run.run(h.key(), today);
        QVERIFY(o.ran);
        QVERIFY(!o.stopped);
        QCOMPARE(int(o.failures.size()), 1);
        QCOMPARE(o.failures.front().article, art(QStringLiteral("BAD")));
        QCOMPARE(o.failures.front().pricedate, today.add_days(1));
        QVERIFY(!o.failures.front().message.isEmpty());
        if (!message.isEmpty())
            QVERIFY2(o.failures.front().message.contains(message, Qt::CaseInsensitive), qPrintable(o.failures.front().message));
        QCOMPARE(num(read(h, QStringLiteral("BAD"), today.add_days(1)).pricea), QStringLiteral("40"));
        QCOMPARE(num(read(h, QStringLiteral("AAA"), today).pricea), QStringLiteral("12"));
        QCOMPARE(num(read(h, QStringLiteral("ZZZ"), today).pricea), QStringLiteral("14"));
        QCOMPARE(o.changed, 2);
    }

    // Which rows a run touches: from today on, only rows with a formula, only its own house;
    // a result equal to the stored price is not written (its change time stays); the rows of
    // one article run in date order, so a later day reads the earlier day's new price.
    void rows_touched()
    {
        house_fixture h;
        small_house(h);
        h.house_of(QStringLiteral("001"), QStringLiteral("002"));
        price(h, QStringLiteral("ROOM"), today.add_days(-1), "10", QStringLiteral("PRICE= 99"));
        price(h, QStringLiteral("ROOM"), today, "10", QStringLiteral("PRICE= 20"));
        price(h, QStringLiteral("ROOM"), today.add_days(1), "10",
              QStringLiteral("PRICE= p_this.getprice(pricedate - 1, 'ROOM') + 1"));
        price(h, QStringLiteral("SAME"), today, "15", QStringLiteral("PRICE= 15.004"));
        price(h, QStringLiteral("PLAIN"), today, "10");
        price(h, QStringLiteral("ROOM"), today, "10", QStringLiteral("PRICE= 77"), QStringLiteral("001"), QStringLiteral("002"));
        const xbase::datetime before = read(h, QStringLiteral("SAME"), today).cdate;
        formula_prices run(h.session(), h.config(QStringLiteral("m_price")));
        const std::vector<formula_prices::work_row> work = run.work_list(h.key(), today);
        QCOMPARE(int(work.size()), 3);
        const formula_prices::outcome o = run.run(h.key(), today);
        QCOMPARE(o.rows, 3);
        QCOMPARE(o.changed, 2);
        QCOMPARE(num(read(h, QStringLiteral("ROOM"), today.add_days(-1)).pricea), QStringLiteral("10"));
        QCOMPARE(num(read(h, QStringLiteral("ROOM"), today).pricea), QStringLiteral("20"));
        QCOMPARE(num(read(h, QStringLiteral("ROOM"), today.add_days(1)).pricea), QStringLiteral("21"));
        QCOMPARE(read(h, QStringLiteral("SAME"), today).cdate, before);
        QVERIFY(read(h, QStringLiteral("ROOM"), today).cdate != before);
        QCOMPARE(num(read(h, QStringLiteral("ROOM"), today, QStringLiteral("001"), QStringLiteral("002")).pricea), QStringLiteral("10"));

        // a house without formula prices from today on: nothing runs
        const formula_prices::outcome none = run.run(framework::house_key(QStringLiteral("001"), QStringLiteral("003")), today);
        QVERIFY(!none.ran);
    }

    // The rule default of "nights" gives the days of the arrays: a formula reading past
    // them fails; position 50 of "pricefile" not "Y" leaves the arrays out altogether.
    void array_days()
    {
        house_fixture h;
        small_house(h, "30");
        price(h, QStringLiteral("IN"), today.add_days(29), "1", QStringLiteral("PRICE= a_all(n, 9)"));
        price(h, QStringLiteral("OUT"), today.add_days(40), "1", QStringLiteral("PRICE= a_all(n, 9)"));
        formula_prices run(h.session(), h.config(QStringLiteral("m_price")));
        formula_prices::outcome o = run.run(h.key(), today);
        QCOMPARE(num(read(h, QStringLiteral("IN"), today.add_days(29)).pricea), QStringLiteral("6"));
        QCOMPARE(int(o.failures.size()), 1);
        QCOMPARE(o.failures.front().article, art(QStringLiteral("OUT")));

        h.code(QStringLiteral("pricefile"), QString(), QString(49, u' ') + u'N');
        formula_prices again(h.session(), h.config(QStringLiteral("m_price2")));
        o = again.run(h.key(), today);
        QCOMPARE(int(o.failures.size()), 2);
    }

    // Trigger files: the code list names one in the exchange folder; missing, nothing runs
    // and nothing is deleted; there, it is gone after a complete run. A name that leaves the
    // folder, a link or a folder counts as missing and is never deleted.
    void trigger_files_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("made");   // "file", "outside", "link", "folder", "none"
        QTest::addColumn<bool>("runs");
        QTest::newRow("missing") << "go.txt" << "none" << false;
        QTest::newRow("there") << "go.txt" << "file" << true;
        QTest::newRow("there, in another case") << "GO.TXT" << "file" << true;
        QTest::newRow("in a subfolder") << "sub/go.txt" << "file" << true;
        QTest::newRow("leaves the folder") << "../go.txt" << "outside" << false;
        QTest::newRow("absolute name") << "/tmp/go.txt" << "outside" << false;
        QTest::newRow("link out of the folder") << "go.txt" << "link" << false;
        QTest::newRow("a folder") << "go.txt" << "folder" << false;
    }
    void trigger_files()
    {
        QFETCH(QString, name);
        QFETCH(QString, made);
        QFETCH(bool, runs);
        house_fixture h;
        small_house(h);
        const QString folder = exchange(h);
        QTemporaryDir elsewhere;
        const QString outside = QDir(h.root()).filePath(QStringLiteral("go.txt"));
        const QString target = name.startsWith(u'/') ? elsewhere.filePath(QStringLiteral("go.txt")) : outside;
        const QString stated = name.startsWith(u'/') ? target : name;
        const QString inside = QDir(folder).filePath(name.compare(u"GO.TXT") == 0 ? QStringLiteral("go.txt") : name);
        if (made == u"file") {
            QDir().mkpath(QFileInfo(inside).absolutePath());
            touch(inside);
        } else if (made == u"outside") {
            touch(target);
        } else if (made == u"link") {
            touch(outside);
            QVERIFY(QFile::link(outside, inside));
        } else if (made == u"folder") {
            QVERIFY(QDir().mkpath(inside));
        }
        h.code(QStringLiteral("pricefile"), QString(), xbase::padr(stated, 49) + u'Y');
        price(h, QStringLiteral("ROOM"), today, "10", QStringLiteral("PRICE= 20"));
        formula_prices run(h.session(), h.config(QStringLiteral("m_price")));
        const formula_prices::outcome o = run.run(h.key(), today);
        QCOMPARE(o.ran, runs);
        QCOMPARE(num(read(h, QStringLiteral("ROOM"), today).pricea), runs ? QStringLiteral("20") : QStringLiteral("10"));
        if (made == u"file")
            QVERIFY(!QFileInfo::exists(inside));
        if (made == u"outside" || made == u"link")
            QVERIFY(QFileInfo::exists(target));
        if (made == u"link")
            QVERIFY(QFileInfo(inside).isSymLink());
        if (made == u"folder")
            QVERIFY(QFileInfo(inside).isDir());
    }

    // The organisations with files of their own: OXB runs only while revcalendar.csv is
    // there and deletes it afterwards; WOJ deletes pricetable.csv after each run; K&Y is
    // recalculated by the unattended program only in the first five minutes of an hour.
    void organisations()
    {
        house_fixture h(QStringLiteral("OXB"), QStringLiteral("001"));
        small_house(h);
        const QString folder = exchange(h);
        formula_prices run(h.session(), h.config(QStringLiteral("m_price")));
        QString why;
        QVERIFY(!run.may_start(QStringLiteral("OXB"), QStringLiteral("SUPERVISOR"), now, why));
        touch(QDir(folder).filePath(QStringLiteral("revcalendar.csv")));
        QVERIFY(run.may_start(QStringLiteral("OXB"), QStringLiteral("SUPERVISOR"), now, why));
        price(h, QStringLiteral("ROOM"), today, "10", QStringLiteral("PRICE= 20"), QStringLiteral("OXB"), QStringLiteral("001"));
        formula_prices::outcome o = run.run(framework::house_key(QStringLiteral("OXB"), QStringLiteral("001")), today);
        QVERIFY(o.ran);
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("revcalendar.csv"))));
        QCOMPARE(o.deleted, QStringList{QStringLiteral("revcalendar.csv")});

        touch(QDir(folder).filePath(QStringLiteral("pricetable.csv")));
        h.house_of(QStringLiteral("WOJ"), QStringLiteral("001"));
        price(h, QStringLiteral("ROOM"), today, "10", QStringLiteral("PRICE= 20"), QStringLiteral("WOJ"), QStringLiteral("001"));
        o = run.run(framework::house_key(QStringLiteral("WOJ"), QStringLiteral("001")), today);
        QVERIFY(o.ran);
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("pricetable.csv"))));

        const QDateTime at_three(QDate(2030, 6, 10), QTime(10, 3));
        const QDateTime at_five(QDate(2030, 6, 10), QTime(10, 5));
        QVERIFY(run.may_start(QStringLiteral("K&Y"), QStringLiteral("*KOVAUTO"), at_three, why));
        QVERIFY(!run.may_start(QStringLiteral("K&Y"), QStringLiteral("*KOVAUTO"), at_five, why));
        QVERIFY(run.may_start(QStringLiteral("K&Y"), QStringLiteral("SUPERVISOR"), at_five, why));
    }

    // A store that fails (another workstation stored the row after the run read it) stops
    // the run: the rows stored before stay, the other workstation's price stays, the rows
    // after it are not touched and the trigger file stays for the next run.
    void failed_store_stops()
    {
        house_fixture h;
        small_house(h);
        const QString folder = exchange(h);
        touch(QDir(folder).filePath(QStringLiteral("go.txt")));
        h.code(QStringLiteral("pricefile"), QString(), xbase::padr(QStringLiteral("go.txt"), 49) + u'Y');
        price(h, QStringLiteral("AAA"), today, "10", QStringLiteral("PRICE= 20"));
        price(h, QStringLiteral("BBB"), today, "10", QStringLiteral("PRICE= 30"));
        price(h, QStringLiteral("CCC"), today, "10", QStringLiteral("PRICE= 40"));
        db::session desk(h.installation());
        db::cursor& other = desk.open(QStringLiteral("s_pricelist"), QStringLiteral("s_pricelist"), db::buffering::table);
        other.set_order(QStringLiteral("lkey"));
        formula_prices run(h.session(), h.config(QStringLiteral("m_price")));
        // the progress is told once the row is read: the other desk stores BBB then
        run.set_progress([&](int percent) {
            if (percent == 66) {
                if (!other.seek(h.org() + h.firm() + art(QStringLiteral("BBB")) + xbase::dtos(today), db::seek_mode::exact))
                    return false;
                other.replace(QStringLiteral("pricea"), xbase::value(dec("33")));
                other.save();
            }
            return true;
        });
        const formula_prices::outcome o = run.run(h.key(), today);
        QVERIFY(o.stopped);
        QVERIFY(!o.store_error.isEmpty());
        QCOMPARE(o.changed, 1);
        QCOMPARE(num(read(h, QStringLiteral("AAA"), today).pricea), QStringLiteral("20"));
        QCOMPARE(num(read(h, QStringLiteral("BBB"), today).pricea), QStringLiteral("33"));
        QCOMPARE(num(read(h, QStringLiteral("CCC"), today).pricea), QStringLiteral("10"));
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("go.txt"))));
        QVERIFY(o.deleted.isEmpty());
    }

    // The unattended run: one line per failing formula (article, date, message) and one
    // summary line per house in the run log; nothing waits for an answer.
    void unattended_log()
    {
        house_fixture h;
        small_house(h);
        price(h, QStringLiteral("GOOD"), today, "10", QStringLiteral("PRICE= 20"));
        price(h, QStringLiteral("BAD"), today.add_days(2), "10", QStringLiteral("PRICE= 1 +"));
        QStringList lines;
        framework::run_log::set_sink([&lines](const QString&, const QString& text) { lines << text; });
        engines::prices::update_prices(h.session(), h.config(QStringLiteral("m_price")), {QStringLiteral("001001"), QStringLiteral("001009")},
                               QStringLiteral("*KOVAUTO"));
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].contains(QStringLiteral("article BAD")) && lines[0].contains(QStringLiteral("20300612")), qPrintable(lines[0]));
        QVERIFY2(lines[1].contains(QStringLiteral("001/001")) && lines[1].contains(QStringLiteral("2 formula prices, 1 changed, 1 failed")),
                 qPrintable(lines[1]));
        QVERIFY2(lines[2].contains(QStringLiteral("001/009")) && lines[2].contains(QStringLiteral("not run")), qPrintable(lines[2]));
        QCOMPARE(num(read(h, QStringLiteral("GOOD"), today).pricea), QStringLiteral("20"));
    }
};

QTEST_GUILESS_MAIN(test_formula_prices)
#include "test_formula_prices.moc"

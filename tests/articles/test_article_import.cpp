// The article and price import against the simulated cash program: the fields each record
// gives, overwriting without duplicates, what a failing library or record leaves, and two
// desks importing at once; on the files and on the server.
#include <QtTest>

#include "cash_sim_install.h"
#include "engines/prices/article_import.h"
#include "engines/prices/cash_program.h"
#include "engines/reservation/session_rules.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "fixtures/workstations.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using cash_sim::record;
using cash_sim::s;
using fixtures::dec;
using fixtures::house_fixture;
using xbase::value;

namespace {

// Builds one script line: the entry point's name, a blank, then the fixed-width record. The
// default kind "01" is stored as an article; a "02" record is only counted as passed over.
QString article(const char* number, const char* name, const char* kind = "01")
{
    // Positions count from 1: kind fills 1 and 2, so the number starts at 3. Moving one position
    // shifts what the import reads for that field.
    record r(273);
    r.at(1, kind).at(3, number).at(30, name).at(122, "16").at(124, "4000");
    return s("qp_article ") + r.text;
}

// `from` is a six-digit yymmdd day and `cents` a zero-filled amount: "300101" with "004500" is
// stored as 20300101 and 45.00. Currency "E" becomes EURO, a blank becomes DM.
QString price(const char* number, const char* from, const char* cents, const char* currency = "E")
{
    record r(108);
    r.at(8, from).at(14, number).at(43, cents).at(49, currency);
    return s("qp_pricelist ") + r.text;
}

// Runs the import in a session of its own that ends with the call, so the checks through
// h.session() look at what was really stored.
engines::prices::article_import_result import(house_fixture& h, bool articles = true, bool prices = true)
{
    db::session ss(h.installation());
    engines::prices::cash_library lib(h.root());
    return engines::prices::article_import(ss, lib, framework::g()).run(framework::house_key(s("001"), s("001")), articles, prices);
}

// Articles as "number|artd1|disable|vat", prices as "number date price currency".
QStringList articles_of(house_fixture& h)
{
    QStringList out;
    // ar05 and user follow the four fields named above: ar05 shows whether an overwrite spared a
    // field the record does not carry. disable and vat stay untrimmed, hence the "N " in the
    // expected rows.
    h.session().read_rows(s("SELECT article, artd1, disable, vat, ar05, user FROM s_article ORDER BY article"), {},
                          [&](const std::vector<value>& r) {
                              out << QStringList{xbase::rtrim(r[0].text()), xbase::rtrim(r[1].text()), r[2].text(), r[3].text(),
                                                 xbase::rtrim(r[4].text()), xbase::rtrim(r[5].text())}
                                         .join(u'|');
                              return true;
                          });
    return out;
}
QStringList prices_of(house_fixture& h)
{
    QStringList out;
    db::cursor& c = h.session().open(s("s_pricelist"), s("t_prices"));
    // The expected lists rely on this order: by article, then by day.
    c.set_order(s("lkey"));
    for (bool on = c.go_top(); on && !c.eof(); on = c.skip(1))
        out << QStringList{xbase::rtrim(c.text(s("article"))), xbase::dtos(c.day(s("pricedate"))), c.number(s("pricea")).to_qstring(),
                           c.text(s("pricec")), c.text(s("delete"))}
                   .join(u' ');
    // mark_price_deleted opens the same alias, so each helper has to give it back before the other
    // runs.
    h.session().close(s("t_prices"));
    return out;
}

// Marks the prices of `article` deleted (the flag "delete" "Y").
void mark_price_deleted(house_fixture& h, const QString& article)
{
    db::cursor& c = h.session().open(s("s_pricelist"), s("t_prices"), db::buffering::table);
    c.scan([&](const db::cursor& x) { return xbase::rtrim(x.text(s("article"))) == article; }, [](db::cursor& x) {
        x.replace(s("delete"), value(s("Y")));
        return true;
    });
    // With table buffering the replaced flags wait in the cursor; closing without this save would
    // leave the stored prices unmarked.
    c.save();
    h.session().close(s("t_prices"));
}

}  // namespace

class test_article_import : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { framework::set_session_rules(engines::reservation::session_rules()); }
    void cleanupTestCase() { framework::set_session_rules({}); }
    // Qt Test runs this before each test function and each data row, so every case starts from the
    // same globals and the same fixed clock.
    void init()
    {
        fixtures::desk_globals();
        framework::g().user.g_seclevel = s("30");
        os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(11, 0)));
        framework::run_log::set_sink([](const QString&, const QString&) {});
    }
    // Clock and log sink are process-wide. Qt Test calls this after a failed case too, so nothing
    // leaks into the next one.
    void cleanup()
    {
        os::clock::reset();
        framework::run_log::set_sink({});
    }

    // Both sections; a second run overwrites, an existing article keeps what the record does
    // not name, a price of an unknown article is stored all the same.
    void articles_and_prices()
    {
        house_fixture h;
        // These two settings come back in the parameter block checked below, as the 07 and the D
        // of "0730D".
        h.house({{s("nelvpos_no"), s("07")}, {s("nelvpos_dr"), s("D")}});
        // Article 100 exists beforehand: its name must be overwritten while ar05, which the record
        // does not name, must survive.
        h.article(s("100"), {{s("artd1"), s("Old name")}, {s("ar05"), s("KEEP")}});
        cash_sim::installed sim(h.root());
        // Four article records give three stored and one passed over (999, kind "02"). Of the
        // three only 050 and 1234 are new. Price 7777 has no article.
        sim.script({article("050", "Bar"), article("100", "Übernachtung"), article("1234", "Frühstück"), article("999", "Group", "02"),
                    price("100", "300101", "004500"), price("100", "300601", "005000", " "), price("7777", "300101", "000990")});
        engines::prices::article_import_result r = import(h);
        QVERIFY2(!r.failed, qPrintable(r.messages.join(u'|')));
        QCOMPARE(r.articles, 3);
        QCOMPARE(r.new_articles, 2);
        QCOMPARE(r.passed, 1);
        QCOMPARE(r.prices, 3);
        const QStringList want_articles = {s("050|Bar|Y|N |"), s("100|Übernachtung| |N |KEEP|ANNA"), s("1234|Frühstück| |N |")};
        QCOMPARE(articles_of(h).size(), 3);
        QCOMPARE(articles_of(h)[1], want_articles[1]);
        // For the two new articles only the start is compared; the exact check of ar05 and user is
        // made on the overwritten article 100.
        QVERIFY(articles_of(h)[0].startsWith(want_articles[0]));
        QVERIFY(articles_of(h)[2].startsWith(want_articles[2]));
        // The currency is four characters wide, then come the separator and the deletion flag, so
        // "EURO" with two blanks means not deleted.
        const QStringList want_prices = {s("100 20300101 45.00 EURO  "), s("100 20300601 50.00 DM    "), s("7777 20300101 9.90 EURO  ")};
        QCOMPARE(prices_of(h), want_prices);
        // the parameter block of the house
        QVERIFY(sim.calls().front().startsWith("ANNA    0730D\tS\t"));

        // again, with a changed price: overwritten, nothing doubled; a deletion mark stays; a
        // day delivered twice, another article between, is one row with the later price
        mark_price_deleted(h, s("7777"));
        // Article 100 gets 47.00 and then 48.00 for the same day, and the later record wins. Its
        // June price is not delivered and stays as it was.
        sim.script({article("100", "Übernachtung"), price("100", "300101", "004700"), price("7777", "300101", "000990"),
                    price("100", "300101", "004800")});
        r = import(h);
        QVERIFY(!r.failed);
        QCOMPARE(r.new_articles + r.new_prices, 0);
        QCOMPARE(prices_of(h), (QStringList{s("100 20300101 48.00 EURO  "), want_prices[1], s("7777 20300101 9.90 EURO Y")}));
        QCOMPARE(articles_of(h).size(), 3);
    }

    // What a section that cannot run, or stops, leaves and tells.
    void failures_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<bool>("library");
        QTest::addColumn<bool>("articles_ticked");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("articles");
        QTest::addColumn<int>("prices");
        const QString a1 = article("100", "Room"), a2 = article("200", "Bar"), p1 = price("100", "300101", "001000");
        // A missing article library ends the whole run: the price is not stored either, although
        // its section was ticked.
        QTest::newRow("no library") << QStringList{a1, p1} << false << true << true << s("Interface Artikelstamm fehlt!") << 0 << 0;
        // A refused start is no failure: the article section is left out and the prices still come
        // in.
        QTest::newRow("start refused") << QStringList{s("qp_article NOSTART"), a1, p1} << true << true << false << s("") << 0 << 1;
        // What was read before the failure stays: a1 is stored, while a2 and the price section are
        // never reached.
        QTest::newRow("call fails midway") << QStringList{a1, s("qp_article FAIL"), a2, p1} << true << true << true
                                           << s("answer failed") << 1 << 0;
        // "301340" would be month 13, day 40. The readable price behind it is not stored either,
        // but the finished article section keeps its row.
        QTest::newRow("record does not read")
            << QStringList{a1, price("100", "301340", "001000"), price("100", "300101", "001000")} << true << true << true
            << s("valid-from date") << 1 << 0;
        QTest::newRow("only prices") << QStringList{a1, p1} << true << false << false << s("") << 0 << 1;
    }
    void failures()
    {
        QFETCH(QStringList, script);
        QFETCH(bool, library);
        QFETCH(bool, articles_ticked);
        QFETCH(bool, failed);
        QFETCH(QString, message);
        QFETCH(int, articles);
        QFETCH(int, prices);
        house_fixture h;
        h.house();
        cash_sim::installed sim(h.root());
        sim.script(script);
        // The file has to go after the simulator is installed and before the import looks for it.
        if (!library)
            QFile::remove(engines::prices::cash_library::file(h.root(), s("qp_article")));
        const engines::prices::article_import_result r = import(h, articles_ticked, true);
        QCOMPARE(r.failed, failed);
        // An empty message means the row expects no particular text, not that there must be none.
        if (!message.isEmpty())
            QVERIFY2(r.messages.join(u'|').contains(message), qPrintable(r.messages.join(u'|')));
        QCOMPARE(articles_of(h).size(), articles);
        QCOMPARE(prices_of(h).size(), prices);
    }

    // Two desks import the same lists at once: every article and price once.
    void two_desks_at_once()
    {
        house_fixture h;
        h.house();
        cash_sim::installed sim(h.root());
        QStringList lines;
        for (int i = 100; i < 400; ++i) {
            lines << article(qPrintable(QString::number(i)), "Article");
            lines << price(qPrintable(QString::number(i)), "300101", "000100");
        }
        sim.script(lines);
        const QString go = h.root() + s("/go");
        fixtures::workstations ws(go);
        // main() takes the helper branch only with five arguments: program, "helper", root, go
        // file and "run". The last one merely completes the count.
        QVERIFY(ws.start({h.root(), go, s("run")}));
        QVERIFY(ws.start({h.root(), go, s("run")}));
        // Both desks must have reported before the signal is given, or one could finish before the
        // other starts and nothing would overlap.
        QVERIFY(ws.ready());
        ws.go();
        // A helper returns 0 even when its import failed, so the verdict is its last output line:
        // "ok" or the joined messages.
        for (const auto& [code, out] : ws.finish()) {
            QCOMPARE(code, 0);
            QVERIFY2(!out.isEmpty() && out.last() == u"ok", qPrintable(out.join(u'|')));
        }
        // Each desk delivers all 300 numbers; 600 rows, or anything above 300, would mean both
        // inserted the same key.
        QCOMPARE(articles_of(h).size(), 300);
        QCOMPARE(prices_of(h).size(), 300);
    }
};

namespace {

// The desk run by a helper process. It sets up its own globals and opens the house the parent
// already created under `root`.
int importing_desk(const QString& root, const QString& go)
{
    fixtures::desk_globals();
    framework::g().user.g_seclevel = QStringLiteral("30");
    framework::g().inst.g_nelvpos_pa = QStringLiteral("C:\\POS\\");
    db::session ss(std::make_shared<db::installation>(root, house_fixture::schema()));
    // The desks write the same rows, so one may have to wait long for the other's locks without
    // that counting as an error.
    ss.set_lock_timeout(60000);
    engines::prices::cash_library lib(root);
    QTextStream out(stdout);
    // Qt::endl flushes. Without it "ready" could stay in the buffer while this process waits for
    // the signal and the parent waits for the line.
    out << "ready" << Qt::endl;
    fixtures::workstations::start_signal(go);
    const engines::prices::article_import_result r = engines::prices::article_import(ss, lib, framework::g()).run(framework::house_key(QStringLiteral("001"), QStringLiteral("001")), true, true);
    out << (r.failed ? r.messages.join(u'|') : QStringLiteral("ok")) << Qt::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Checked before Qt Test sees the arguments, since qExec would take them for its own options
    // or test names.
    if (argc == 5 && QByteArray(argv[1]) == "helper") {
        QCoreApplication app(argc, argv);
        return importing_desk(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication app(argc, argv);
    test_article_import t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_article_import.moc"

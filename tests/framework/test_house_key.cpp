// The house key: both parts by s_firm's widths, however the key was made (typed, from the
// program's settings, from a stored row, from a longer key), so that keys of one house are
// equal and seek the rows of that house alone.
#include <QSet>
#include <QtTest>

#include <map>

#include "config_fixture.h"
#include "framework/globals.h"
#include "framework/house_key.h"

using framework::house_key;
using fixture::installation;

// The tests check one rule from several sides: a key is its two parts, each brought to three
// characters, so comparing, hashing and seeking can work on the same six characters.
class test_house_key : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test, also after one that failed halfway, so the org and firm set in
    // one_house_however_made don't reach later tests.
    void cleanup() { framework::g() = {}; }
    void parts_data();
    void parts();
    void one_house_however_made();
    void order_and_hash();
    void row_of_a_house_on_the_store();
};

void test_house_key::parts_data()
{
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("firm");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("blank");
    QTest::newRow("as stored") << "001" << "002" << "001002" << false;
    // Parts are filled with blanks on the right: "1" becomes "1  " and the empty firm three
    // blanks.
    QTest::newRow("short parts padded") << "1" << "" << "1     " << false;
    // Each part is cut on its own, "00123" to "001" and "0045" to "004", so a long org never runs
    // into the firm.
    QTest::newRow("long parts cut") << "00123" << "0045" << "001004" << false;
    QTest::newRow("blank") << "" << "  " << "      " << true;
    // The blank belongs to the org: "01 " and "1  " give "01 1  ", not "011".
    QTest::newRow("trailing blanks kept apart") << "01 " << "1" << "01 1  " << false;
}

void test_house_key::parts()
{
    QFETCH(QString, org);
    QFETCH(QString, firm);
    QFETCH(QString, key);
    QFETCH(bool, blank);
    const house_key h(org, firm);
    QCOMPARE(house_key::org_width(), 3);
    QCOMPARE(house_key::firm_width(), 3);
    QCOMPARE(h.key(), key);
    QCOMPARE(h.org() + h.firm(), key);
    QCOMPARE(h.blank(), blank);
    // Splitting the key at the org's width must give back the same house.
    QCOMPARE(house_key::of_key(key), h);
    QVERIFY(h.heads(key + QStringLiteral("  42")));
    QVERIFY(!h.heads(key.left(5)));  // shorter than a house: no house's key
}

void test_house_key::one_house_however_made()
{
    // Stored once without and once with trailing blanks. Both are compared below with parts padded
    // the other way round.
    framework::g().inst.g_org = QStringLiteral("7");
    framework::g().inst.g_firm = QStringLiteral("8  ");
    // "007" is a different org from "7", because padding adds blanks on the right and no leading
    // zeros.
    framework::g().user.g_userorg = QStringLiteral("007");
    framework::g().user.g_userfirm = QStringLiteral("009");
    QCOMPARE(house_key::program(), house_key(QStringLiteral("7  "), QStringLiteral("8")));
    QCOMPARE(house_key::program().key(), QStringLiteral("7  8  "));
    QCOMPARE(house_key::user().key(), QStringLiteral("007009"));
    QVERIFY(house_key::user() != house_key::program());
    // The firm of one house is never the org of another: "00100" + "1" is not "001" + "001".
    QVERIFY(house_key(QStringLiteral("00"), QStringLiteral("1001")) != house_key(QStringLiteral("001"), QStringLiteral("001")));
    // The first six characters are "001 01", so the firm compared is " 01", not "001".
    QVERIFY(!house_key(QStringLiteral("001"), QStringLiteral("001")).heads(QStringLiteral("001 01001")));
    QCOMPARE(house_key(), house_key(QString(), QString()));
    QVERIFY(house_key().blank());
}

void test_house_key::order_and_hash()
{
    const house_key a(QStringLiteral("001"), QStringLiteral("002"));
    const house_key b(QStringLiteral("001"), QStringLiteral("010"));
    const house_key c(QStringLiteral("002"), QStringLiteral("001"));
    // The org decides first, then the firm. A key must not be less than itself, which std::map
    // relies on.
    QVERIFY(a < b && b < c && !(b < a) && !(a < a));
    std::map<house_key, int> by_house{{c, 3}, {a, 1}, {b, 2}};
    QCOMPARE(by_house.begin()->first, a);
    // "001 " is cut to "001", so the third key equals a and must also hash alike. Two keys remain.
    QSet<house_key> set{a, b, house_key(QStringLiteral("001 "), QStringLiteral("002"))};
    QCOMPARE(set.size(), 2);
}

void test_house_key::row_of_a_house_on_the_store()
{
    installation fx;
    fx.row(QStringLiteral("s_firm"), {{"org", QStringLiteral("001")}, {"firm", QStringLiteral("001")}});
    fx.row(QStringLiteral("s_firm"), {{"org", QStringLiteral("001")}, {"firm", QStringLiteral("2")}, {"orgc", QStringLiteral("001")},
                                      {"firmc", QStringLiteral("001")}});
    db::cursor& f = fx.s->open(QStringLiteral("s_firm"), QStringLiteral("firms"));
    // The seeks below go through this order, so it is set first.
    f.set_order(QStringLiteral("lkey"));
    const house_key second(QStringLiteral("001"), QStringLiteral("2"));
    QVERIFY(f.seek(second.key(), db::seek_mode::exact));
    // Reads the row the cursor stands on, so it depends on the seek before it.
    QCOMPARE(house_key::of_row(f), second);
    QVERIFY(second.holds(f));
    // The same row also names another house in orgc and firmc, so the columns passed decide which
    // house is read.
    QCOMPARE(house_key::of_row(f, "orgc", "firmc"), house_key(QStringLiteral("001"), QStringLiteral("001")));
    QVERIFY(!house_key::of_row(f, "orgc", "firmc").holds(f));
    QVERIFY(f.seek(house_key(QStringLiteral("001"), QStringLiteral("001")).key(), db::seek_mode::exact));
    // An exact seek for a house without a row finds nothing, not the nearest one.
    QVERIFY(!f.seek(house_key(QStringLiteral("001"), QStringLiteral("003")).key(), db::seek_mode::exact));
}

QTEST_GUILESS_MAIN(test_house_key)
#include "test_house_key.moc"

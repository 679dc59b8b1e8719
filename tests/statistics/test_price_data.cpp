// The price-data export: the CSV byte for byte over the year's period with its margins, the
// lead-time windows at their edges (1/2, 14/15, 56/57 days), reservation type "21", another
// house, a customer missing from the guest file, and the list rule by which an empty code
// is always listed.
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "engines/prices/price_data.h"
#include "fixtures/house_fixture.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using engines::prices::price_data;
using engines::prices::price_data_settings;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

const xbase::date arrival = ymd(2031, 3, 10);

// A reservation booked `lead` days before its arrival on 2031-03-10, one night of `persons`.
void booked(house_fixture& h, const char* tag, int lead, int persons, const QString& guest, const char* type = "22",
            const QString& firm = s("001"))
{
    const QString id = house_fixture::ident(s(tag));
    h.insert(s("s_reser"), {{s("firm"), firm}, {s("ident"), id}, {s("reg"), xbase::padl(s(tag), 10)}, {s("guest_g"), guest},
                            {s("regcode"), s(type)}, {s("arrival"), xbase::datetime::from_parts(arrival, 14)},
                            {s("inquiry"), arrival.add_days(-lead)}});
    house_fixture::stay st;
    st.ident = id;
    st.number = persons;
    auto row = h.day_row(st, arrival);
    row.emplace_back(s("firm"), firm);
    h.insert(s("s_reser_d"), row);
}

void revenue(house_fixture& h, const char* tag, const char* account, const char* amount, const char* round = "0")
{
    h.journal_line(house_fixture::ident(s(tag)), 1, s("A1"), arrival, 1, dec(amount), s("1"), dec("0"),
                   {{s("account_j"), s(account)}, {s("eamount"), dec(amount)}, {s("eround"), dec(round)}});
}

QByteArray zero_line(const xbase::date& d) { return "\"" + xbase::dtos(d).toLatin1() + "\",0,0,0,0.00,0.00,0.00,0,0.00\r\n"; }

}  // namespace

class test_price_data : public QObject {
    Q_OBJECT

private slots:
    void listed_when_an_entry_begins_with_the_code();
    void settings_and_their_defaults();
    void the_file_byte_for_byte();
};

void test_price_data::listed_when_an_entry_begins_with_the_code()
{
    struct {
        const char* code;
        QStringList list;
        bool listed;
    } cases[] = {
        {"", {s("VIP")}, true},           // an empty code is always listed
        {"", {s("")}, true},
        {"VIP", {s("")}, false},          // an empty list entry takes only the empty code
        {"vi", {s(" VIP ")}, true},       // trimmed, letter case ignored, a prefix
        {"VIPX", {s("VIP")}, false},
        {" 40 ", {s("4000"), s("41")}, true},
        {"42", {s("4000"), s("41")}, false},
    };
    for (const auto& c : cases)
        QVERIFY2(price_data::listed(s(c.code), c.list) == c.listed, c.code);
    QCOMPARE(price_data::window(0), 0);
    QCOMPARE(price_data::window(-1), -1);
}

void test_price_data::settings_and_their_defaults()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(s("pricedata_settings.prop"));
    const auto read = [&](const QByteArray& text) {
        QFile f(file);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
        f.close();
        return price_data_settings::read(engines::prices::properties(file));
    };
    price_data_settings d = price_data_settings::read(engines::prices::properties(dir.filePath(s("missing.prop"))));
    QCOMPARE(d.expfilename, s("precalc_pricedata.csv"));
    QCOMPARE(d.revaccounts, QStringList{QString()});
    QCOMPARE(d.guestcodes, QStringList{QString()});
    QCOMPARE(d.yearoffset, 0);
    d = read("# export\nexpfilename = out.csv\nrevaccounts= 4000 , 41\nguestcodes:VIP\nyearoffset=-1.7 years\n");
    QCOMPARE(d.expfilename, s("out.csv"));
    QCOMPARE(d.revaccounts, (QStringList{s("4000"), s("41")}));
    QCOMPARE(d.guestcodes, QStringList{s("VIP")});
    QCOMPARE(d.yearoffset, -1);
    QCOMPARE(read("yearoffset=\n").yearoffset, 0);
    // an empty guest-code line lists every guest, with a code or without; a missing one
    // not every code
    d = read("guestcodes=\n");
    QVERIFY(d.guestcodes.isEmpty());
    for (const char* code : {"VIP", "STD", ""})
        QVERIFY2(price_data::listed(s(code), d.guestcodes), code);
    QVERIFY(!price_data::listed(s("VIP"), read("yearoffset=1\n").guestcodes));
    // the file is written beside the program and nowhere else
    for (const char* bad : {"../out.csv", "sub/out.csv", "sub\\out.csv", "C:out.csv"})
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, read("expfilename=" + QByteArray(bad)));
    // the period: offset 1 from 2030 covers 27 December 2030 to 5 January 2032
    QCOMPARE(price_data::first_day(2031), ymd(2030, 12, 27));
    QCOMPARE(price_data::last_day(2031), ymd(2032, 1, 5));
    QCOMPARE(price_data::first_day(2029), ymd(2028, 12, 27));
}

void test_price_data::the_file_byte_for_byte()
{
    house_fixture h;
    h.house();
    h.house_of(s("001"), s("002"));
    h.guest(house_fixture::guest_no(1), s("VIP"));
    h.guest(house_fixture::guest_no(2), s("STD"));
    h.guest(house_fixture::guest_no(3), s(""));
    const QString vip = house_fixture::guest_no(1), std_ = house_fixture::guest_no(2), none = house_fixture::guest_no(3);
    booked(h, "L0", 0, 1, vip);        // a
    booked(h, "L1", 1, 2, vip);        // a
    booked(h, "L2", 2, 4, vip);        // b
    booked(h, "L14", 14, 8, none);     // b: no guest code is listed by any list
    booked(h, "L15", 15, 16, vip);     // c
    booked(h, "L56", 56, 32, std_);    // c, but the code is not listed: totals only
    booked(h, "L57", 57, 64, vip);     // totals only
    booked(h, "T21", 1, 128, vip, "21");                    // never
    booked(h, "OTH", 1, 256, vip, "22", s("002"));          // another house: never
    booked(h, "MIS", 1, 512, house_fixture::guest_no(9));   // customer not in the guest file: never
    booked(h, "LATE", -1, 1024, vip, "24");                 // booked after arrival: totals only
    revenue(h, "L1", "4000", "100.00", "0.01");   // a
    revenue(h, "L15", "4", "50.50");              // c: the entry "4000" begins with "4"
    revenue(h, "L15", "4100", "7.00");            // no entry begins with "4100": not listed
    revenue(h, "L15", "5000", "7.00");            // not listed
    revenue(h, "L2", "", "3.00");                 // no account: listed
    revenue(h, "L57", "4000", "20.00");           // totals only
    revenue(h, "T21", "4000", "999.00");          // never

    QTemporaryDir dir;
    QFile prop(dir.filePath(s("pricedata_settings.prop")));
    QVERIFY(prop.open(QIODevice::WriteOnly));
    prop.write("expfilename=out.csv\nrevaccounts=4000,41\nguestcodes=vip, corp\nyearoffset=1\n");
    prop.close();
    QFile old(dir.filePath(s("out.csv")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older file, replaced without asking");
    old.close();

    const QString written = price_data::run(h.session(), dir.path(), h.key(), h.key(), 2030);
    QCOMPARE(written, dir.filePath(s("out.csv")));
    QFile f(written);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray got = f.readAll();

    QByteArray expected = "rdate,lovern_a,lovern_b,lovern_c,lrev_a,lrev_b,lrev_c,overn,revenue\r\n";
    int lines = 0;
    for (xbase::date d = ymd(2030, 12, 27); d <= ymd(2032, 1, 5); d = d.add_days(1), ++lines)
        expected += d == arrival ? QByteArray("\"20310310\",3,12,16,100.01,3.00,50.50,1151,173.51\r\n") : zero_line(d);
    QCOMPARE(lines, 375);
    QCOMPARE(got.mid(got.indexOf("\"20310310\""), 60), expected.mid(expected.indexOf("\"20310310\""), 60));
    QCOMPARE(got, expected);
}

QTEST_MAIN(test_price_data)
#include "test_price_data.moc"

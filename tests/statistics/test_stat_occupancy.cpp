// The statistics dialog's eight occupancy figures: whole stays and stays cut by the range,
// the three text ranges compared over each bound's length, and the day rows that never
// count (allotment placeholders, paths without nights, customers not in the guest file).
#include <QtTest>

#include "engines/statistics/stat_occupancy.h"
#include "fixtures/house_fixture.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using fixtures::house_fixture;
using fixtures::ymd;
using engines::statistics::occupancy_ranges;
using engines::statistics::stat_occupancy;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

// One reservation of `persons` on one path of `nights` nights from `from`, its customer
// `guest` with `guestcode`; day rows carry `numberbook`.
void stay(house_fixture& h, const char* tag, xbase::date from, int nights, int persons, const char* regcode = "22",
          const char* conf = "Y", const QString& guest = house_fixture::guest_no(1), int numberbook = -1)
{
    const QString id = house_fixture::ident(s(tag));
    h.reservation(id, s(tag), guest, {{s("st_conf"), value(s(conf))}, {s("regcode"), value(s(regcode))}});
    h.path(id, 1, from, nights, persons);
    house_fixture::stay st;
    st.ident = id;
    st.beds = xbase::decimal(persons);
    st.number = persons;
    st.regcode = s(regcode);
    for (int k = 0; k < nights; ++k) {
        auto row = h.day_row(st, from.add_days(k));
        row.emplace_back(s("numberbook"), xbase::decimal(numberbook < 0 ? persons : numberbook));
        h.insert(s("s_reser_d"), row);
    }
}

QStringList shown(house_fixture& h, xbase::date from, xbase::date to, const occupancy_ranges& r = {})
{
    const auto sums = stat_occupancy::read01(h.session(), framework::house_key(h.org(), h.firm()), from, to, r);
    QStringList out;
    for (const QString& f : stat_occupancy::figures(sums, stat_occupancy::days(from, to), xbase::settings::defaults()))
        out << f.trimmed();
    return out;
}

}  // namespace

class test_stat_occupancy : public QObject {
    Q_OBJECT

private slots:
    void figures_of_whole_and_cut_stays();
    void ranges_by_the_bounds_length();
    void rows_that_never_count();
    void shown_widths_and_separators();
};

void test_stat_occupancy::figures_of_whole_and_cut_stays()
{
    house_fixture h;
    h.house();
    h.guest(house_fixture::guest_no(1), s("A1"));
    stay(h, "R1", ymd(2030, 6, 3), 4, 2, "22", "Y", house_fixture::guest_no(1), 1);
    // bed-nights, per day, guests, average stay, overnights, per day, as booked, per day
    QCOMPARE(shown(h, ymd(2030, 6, 1), ymd(2030, 6, 10)),
             (QStringList{s("8"), s("0.80"), s("2"), s("4.00"), s("8"), s("0.80"), s("4"), s("0.40")}));
    // two of its four nights: the average is that of whole stays
    QCOMPARE(shown(h, ymd(2030, 6, 5), ymd(2030, 6, 14)),
             (QStringList{s("4"), s("0.40"), s("1"), s("4.00"), s("4"), s("0.40"), s("2"), s("0.20")}));
    // nothing in the range: empty, not 0; the last day before the first: empty too
    QCOMPARE(shown(h, ymd(2030, 7, 1), ymd(2030, 7, 10)), QStringList(8, QString()));
    QCOMPARE(stat_occupancy::days(ymd(2030, 6, 10), ymd(2030, 6, 1)), 0);
    QCOMPARE(shown(h, ymd(2030, 6, 10), ymd(2030, 6, 1)), QStringList(8, QString()));
    // no house chosen
    QVERIFY(!stat_occupancy::read01(h.session(), framework::house_key(h.org(), s("   ")), ymd(2030, 6, 1), ymd(2030, 6, 10), {}));
}

void test_stat_occupancy::ranges_by_the_bounds_length()
{
    house_fixture h;
    h.house();
    h.guest(house_fixture::guest_no(1), s("A1"));
    h.guest(house_fixture::guest_no(2), s("B7"));
    stay(h, "R1", ymd(2030, 6, 1), 1, 1, "22", "Y", house_fixture::guest_no(1));
    stay(h, "R2", ymd(2030, 6, 1), 1, 2, "24", "N", house_fixture::guest_no(1));
    stay(h, "R3", ymd(2030, 6, 1), 1, 4, "31", "Y", house_fixture::guest_no(2));
    const auto overnights = [&](occupancy_ranges r) { return shown(h, ymd(2030, 6, 1), ymd(2030, 6, 1), r).at(4); };
    struct {
        const char* what;
        occupancy_ranges r;
        const char* expected;
    } cases[] = {
        {"empty bounds take every code", {}, "7"},
        {"upper bound of one character", {s(""), s("2"), {}, {}, {}, {}}, "3"},
        {"both bounds", {s("24"), s("31"), {}, {}, {}, {}}, "6"},
        {"confirmation state", {{}, {}, s("Y"), s("Y"), {}, {}}, "5"},
        {"customer's guest code", {{}, {}, {}, {}, s("B"), s("B9")}, "4"},
        {"nothing between", {s("25"), s("30"), {}, {}, {}, {}}, ""},
    };
    for (const auto& c : cases)
        QVERIFY2(overnights(c.r) == s(c.expected), c.what);
}

void test_stat_occupancy::rows_that_never_count()
{
    house_fixture h;
    h.house();
    h.guest(house_fixture::guest_no(1), s("A1"));
    stay(h, "R1", ymd(2030, 6, 1), 2, 1);
    // an allotment placeholder: day rows without a head
    house_fixture::stay q;
    q.ident = house_fixture::ident(s("Q1"));
    q.quota = s("0");
    q.number = 9;
    q.beds = xbase::decimal(9);
    h.days(q, ymd(2030, 6, 1), 2);
    // a customer missing from the guest file, and one left blank
    stay(h, "R2", ymd(2030, 6, 1), 2, 5, "22", "Y", house_fixture::guest_no(7));
    stay(h, "R3", ymd(2030, 6, 1), 2, 5, "22", "Y", QString(10, u' '));
    // a path without nights
    const QString id = house_fixture::ident(s("R4"));
    h.reservation(id, s("R4"), house_fixture::guest_no(1));
    h.path(id, 1, ymd(2030, 6, 1), 0, 3);
    house_fixture::stay z;
    z.ident = id;
    z.number = 3;
    h.days(z, ymd(2030, 6, 1), 1);
    QCOMPARE(shown(h, ymd(2030, 6, 1), ymd(2030, 6, 2)).at(4), s("2"));
}

void test_stat_occupancy::shown_widths_and_separators()
{
    xbase::settings set = xbase::settings::defaults();
    set.point = u',';
    set.separator = u'.';
    QCOMPARE(stat_occupancy::whole(xbase::decimal(1234567), set), s("   1.234.567"));
    QCOMPARE(stat_occupancy::two_decimals(*xbase::decimal::parse(QStringLiteral("1234.565")), set), s("      1.234,57"));
    QCOMPARE(stat_occupancy::whole(xbase::decimal(0), xbase::settings::defaults()).size(), 12);
}

QTEST_MAIN(test_stat_occupancy)
#include "test_stat_occupancy.moc"

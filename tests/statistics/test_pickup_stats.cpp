// Booking pick-up statistics: the previous year's days aligned to the same weekday 364 days
// before, new, changed and cancelled bookings apart, a reservation saved twice on one day
// counted once, rows that only the previous year fills, the service month a year on, and
// the result cursor of the guest report's join types "70", "72" and "74".
#include <QtTest>

#include "engines/statistics/guest_selection.h"
#include "engines/statistics/pickup_stats.h"
#include "fixtures/house_fixture.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using engines::statistics::pickup_row;
using engines::statistics::pickup_stats;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

// Inserts one booking-log row. ident and reg both come from the same tag, so two calls with one
// tag describe the same reservation. In regnew, "Y" ends up as new, "D" as cancelled, and "N" or a
// blank as changed.
void log(house_fixture& h, const char* reg, xbase::date booked, const char* regnew, xbase::date service, const char* amount,
         const char* regcode = "22")
{
    h.insert(s("s_pickup"), {{s("ident"), house_fixture::ident(s(reg))}, {s("reg"), xbase::padl(s(reg), 10)}, {s("regdate"), booked},
                             {s("regcode"), s(regcode)}, {s("regnew"), s(regnew)}, {s("jben_date"), service},
                             {s("eamount"), dec(amount)}});
}

// Flattens a row into one string, so a mismatch shows every figure at once. Array index 0 is new,
// 1 changed, 2 cancelled; an empty date or month prints as "-". The current year stands left of
// the bar, last year right of it.
QString shown(const pickup_row& r)
{
    // The expected strings write amounts without trailing zeros, such as 150, hence the
    // normalizing.
    const auto n = [](const xbase::decimal& d) { return d.normalized().to_qstring(); };
    return QStringLiteral("%1 %2 new %3/%4 mod %5/%6 cxl %7/%8 | pre %9 %10 new %11/%12 mod %13/%14 cxl %15/%16")
        .arg(xbase::dtos(r.regdate), r.servicemonth.trimmed().isEmpty() ? s("-") : r.servicemonth)
        .arg(n(r.amount[0])).arg(r.bookings[0]).arg(n(r.amount[1])).arg(r.bookings[1]).arg(n(r.amount[2])).arg(r.bookings[2])
        .arg(r.preregdate.empty() ? s("-") : xbase::dtos(r.preregdate), r.preservicemonth.trimmed().isEmpty() ? s("-") : r.preservicemonth)
        .arg(n(r.preamount[0])).arg(r.prebookings[0]).arg(n(r.preamount[1])).arg(r.prebookings[1]).arg(n(r.preamount[2])).arg(r.prebookings[2]);
}

// Fixture house with a small log around two aligned booking days, plus the request that covers
// them. Each test that needs the log builds its own instance, and the expected figures below all
// follow from these rows.
struct pickups : house_fixture {
    pickups()
    {
        house();
        const xbase::date d = ymd(2030, 6, 15), p = ymd(2029, 6, 16);  // a Saturday, the Saturday 364 days before
        log(*this, "1", d, "Y", ymd(2030, 12, 5), "100");   // new, saved twice on the day
        log(*this, "1", d, "Y", ymd(2030, 12, 6), "50");
        // "N" and a blank fall into the same class: by day they give -20 + 5 = -15 for one
        // booking. The service dates lie in different months, so by month they split into two
        // rows.
        log(*this, "2", d, "N", ymd(2030, 12, 5), "-20");   // changed
        log(*this, "2", d, " ", ymd(2031, 1, 5), "5");
        log(*this, "3", d, "D", ymd(2030, 11, 1), "-80", "*D");  // cancelled by deletion
        log(*this, "9", p, "Y", ymd(2029, 12, 5), "70");    // last year's counterpart
        // 17 June 2029 aligns with 16 June 2030, a day without any booking of its own, so the row
        // exists only through last year.
        log(*this, "8", p.add_days(1), "D", ymd(2029, 12, 9), "-30");  // only last year on the next day
        // This day aligns with 14 June 2030, outside the requested range. Matching by calendar
        // date would let the conspicuous 999 into the totals.
        log(*this, "7", ymd(2029, 6, 15), "Y", ymd(2029, 12, 5), "999");  // the calendar date a year back: not aligned
    }
    engines::statistics::pickup_request request(bool by_month) const
    {
        engines::statistics::pickup_request r;
        r.house = framework::house_key(org(), firm());
        r.a1 = ymd(2030, 6, 15);
        r.a2 = ymd(2030, 6, 16);
        r.d2 = ymd(9999, 12, 31);
        // The highest Latin-1 character twice, an upper bound above every type code used here,
        // including "*D".
        r.regcode2 = QString(2, QChar(0xFF));
        r.by_month = by_month;
        return r;
    }
};

}  // namespace

class test_pickup_stats : public QObject {
    Q_OBJECT

private slots:
    void previous_year_aligned_to_the_weekday();
    void classes_counted_by_day_and_month();
    void result_cursor_of_the_join_types();
};

void test_pickup_stats::previous_year_aligned_to_the_weekday()
{
    // The dates include a leap day and both ends of a year. 364 is 52 whole weeks, so the weekday
    // holds: 29 February 2032 gives 2 March 2031.
    for (const xbase::date a : {ymd(2030, 6, 15), ymd(2030, 1, 1), ymd(2032, 2, 29), ymd(2031, 3, 1), ymd(2030, 12, 31)}) {
        const xbase::date p = pickup_stats::aligned_previous(a);
        QCOMPARE(a.jdn() - p.jdn(), 364);
        QCOMPARE(p.dow(), a.dow());
    }
    // Without a count the step is 12 months. A day the target month lacks becomes that month's
    // last day.
    QCOMPARE(pickup_stats::months_back(ymd(2032, 2, 29)), ymd(2031, 2, 28));
    QCOMPARE(pickup_stats::months_back(ymd(2030, 3, 31), 1), ymd(2030, 2, 28));
    // no range, or an open end: yesterday alone
    xbase::date a1, a2 = ymd(2030, 6, 30);
    // Both dates are changed in place. An empty start discards the given end too, so 30 June
    // becomes 14 June.
    pickup_stats::default_range(a1, a2, ymd(2030, 6, 15));
    QCOMPARE(a1, ymd(2030, 6, 14));
    QCOMPARE(a2, ymd(2030, 6, 14));
    a1 = ymd(2030, 6, 1);
    a2 = ymd(9999, 12, 31);
    pickup_stats::default_range(a1, a2, ymd(2030, 6, 15));
    QCOMPARE(a1, ymd(2030, 6, 14));
}

void test_pickup_stats::classes_counted_by_day_and_month()
{
    pickups h;
    QStringList got;
    for (const pickup_row& r : pickup_stats::rows(h.session(), h.request(false)))
        got << shown(r);
    QCOMPARE(got, (QStringList{
                      s("20300615 - new 150/1 mod -15/1 cxl -80/1 | pre 20290616 - new 70/1 mod 0/0 cxl 0/0"),
                      s("20300616 - new 0/0 mod 0/0 cxl 0/0 | pre 20290617 - new 0/0 mod 0/0 cxl -30/1"),
                  }));
    got.clear();
    for (const pickup_row& r : pickup_stats::rows(h.session(), h.request(true)))
        got << shown(r);
    // Reservation 2 counts once in December and once in January, though only once by day, so
    // monthly counts need not add up to the daily ones. December 2029 is shown against December
    // 2030.
    QCOMPARE(got, (QStringList{
                      s("20300615 203011 new 0/0 mod 0/0 cxl -80/1 | pre - - new 0/0 mod 0/0 cxl 0/0"),
                      s("20300615 203012 new 150/1 mod -20/1 cxl 0/0 | pre 20290616 202912 new 70/1 mod 0/0 cxl 0/0"),
                      s("20300615 203101 new 0/0 mod 5/1 cxl 0/0 | pre - - new 0/0 mod 0/0 cxl 0/0"),
                      s("20300616 203012 new 0/0 mod 0/0 cxl 0/0 | pre 20290617 202912 new 0/0 mod 0/0 cxl -30/1"),
                  }));
    // a type range that leaves out "*D" leaves out the deletion
    auto r = h.request(false);
    // "*" sorts before the digits, so "*D" lies below the lower bound "10".
    r.regcode1 = s("10");
    r.regcode2 = s("99");
    QCOMPARE(shown(pickup_stats::rows(h.session(), r).front()).section(u'|', 0, 0).trimmed(),
             s("20300615 - new 150/1 mod -15/1 cxl 0/0"));
    // a service range is moved back 12 months for last year; an open end stays open
    r = h.request(false);
    // This year keeps 50 and 5. The start becomes 6 December 2029 for last year, which drops the
    // 70 of 5 December and leaves that side empty.
    r.d1 = ymd(2030, 12, 6);
    QCOMPARE(shown(pickup_stats::rows(h.session(), r).front()), s("20300615 - new 50/1 mod 5/1 cxl 0/0 | pre - - new 0/0 mod 0/0 cxl 0/0"));
}

void test_pickup_stats::result_cursor_of_the_join_types()
{
    pickups h;
    engines::statistics::selection_request r;
    // Every selection field starts out blank; only those set below narrow the result.
    for (const db::field_def& f : h.session().inst().tables().find(s("r_guest"))->fields())
        r.def[f.name] = f.blank();
    r.def[s("org")] = value(s("001"));
    r.def[s("firm")] = value(s("001"));
    // For these join types the arrival range selects booking days and the departure range service
    // days: the log's service dates are all months after June.
    r.def[s("arrival")] = value(ymd(2030, 6, 15));
    r.def[s("arrival2")] = value(ymd(2030, 6, 16));
    r.def[s("departure2")] = value(ymd(9999, 12, 31));
    r.def[s("regcode2")] = value(s("zz"));
    r.today = ymd(2030, 7, 1);
    r.def[s("reportjoin")] = value(s("70"));
    r.sort_found = true;
    // The order expression begins after 40 characters, here left blank.
    r.sort_control = QString(40, u' ') + s("eamount DESC");
    // Type "70" returns the log rows themselves, the five booked on 15 June 2030, with no grouping
    // and no previous year.
    QCOMPARE(engines::statistics::guest_selection::run(h.session(), r), 5LL);
    db::cursor& w = h.session().at(s("w_query"));
    w.go_top();
    QCOMPARE(w.get(s("eamount")).number(), dec("100"));
    QCOMPARE(w.def().field_index(s("guest")), -1);  // no guest column: no history rows
    r.def[s("reportjoin")] = value(s("74"));
    r.sort_control = QString(40, u' ') + s("servicemonth DESC, regdate");
    // Type "74" groups by day and service month, giving the same four rows as the monthly request
    // above.
    QCOMPARE(engines::statistics::guest_selection::run(h.session(), r), 4LL);
    QStringList names;
    for (const db::field_def& f : h.session().at(s("w_query")).def().fields())
        names << f.name;
    QCOMPARE(names, (QStringList{s("org"), s("firm"), s("regdate"), s("servicemonth"), s("amountnew"), s("amountmod"), s("amountcxl"),
                                 s("bookingsnew"), s("bookingsmod"), s("bookingscxl"), s("preamountnew"), s("preamountmod"),
                                 s("preamountcxl"), s("prebookingsnew"), s("prebookingsmod"), s("prebookingscxl"), s("preregdate"),
                                 s("preservicemonth")}));
    db::cursor& v = h.session().at(s("w_query"));
    v.go_top();
    QCOMPARE(v.get(s("servicemonth")).text(), s("203101"));
    // no sort code: by booking day and month
    r.sort_found = false;
    r.def[s("reportjoin")] = value(s("72"));
    // Type "72" groups by day alone; the second row is 16 June, filled only by last year.
    QCOMPARE(engines::statistics::guest_selection::run(h.session(), r), 2LL);
    db::cursor& x = h.session().at(s("w_query"));
    x.go_top();
    QCOMPARE(xbase::to_text(x.get(s("regdate"))) + u' ' + xbase::to_text(x.get(s("amountcxl"))), s("06/15/2030 -80.00"));
    QCOMPARE(x.get(s("prebookingsnew")).number(), dec("1"));
    // a free condition over the log
    r.def[s("reportjoin")] = value(s("70"));
    // reg is padded on the left to ten characters, so the literal needs its leading blanks to
    // match reservation 2.
    r.def[s("sql")] = value(s("reg = '         2'"));
    QCOMPARE(engines::statistics::guest_selection::run(h.session(), r), 2LL);
    // The log has no guest column, so the condition must end in a query_error rather than an empty
    // result.
    r.def[s("sql")] = value(s("guest = 1"));
    QVERIFY_THROWS_EXCEPTION(engines::statistics::query_error, engines::statistics::guest_selection::run(h.session(), r));
}

// Q_OBJECT is used in a .cpp file, so the moc file has to be included after the class for the test
// to link.
QTEST_MAIN(test_pickup_stats)
#include "test_pickup_stats.moc"

// The booking record as the channel downloads fill it and the booking import reads it: first
// and next entries of a key, groups, whole keys, the rtype key form, and the value forms.
#include <QtTest>

#include "engines/sync/booking_record.h"

using engines::sync::booking_record;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// The order of the add calls matters: "summe" stands once in each of two "article" START/STOP
// pairs and once after the last STOP, so one record serves both group-limited and whole-record
// reads.
booking_record sample()
{
    booking_record r;
    r.add(s("booking"), s("START"));
    r.add(s("regnr"), s("41"));
    r.add(s("guest_r"), s("77"));
    r.add(s("quota"), s("2030-06-10 -1 0"));
    r.add(s("quota"), s("2030-06-11 -2 0"));
    r.add(s("rtype2_1"), s("3"));
    r.add(s("rtype_x_y"), s("not an rtype key"));
    r.add(s("article"), s("START"));
    r.add(s("summe"), s("100.00"));
    r.add(s("res_package"), s("P1"));
    r.add(s("article"), s("STOP"));
    r.add(s("article"), s("START"));
    r.add(s("summe"), s("50.00"));
    r.add(s("article"), s("STOP"));
    r.add(s("summe"), s("outside"));
    return r;
}

}  // namespace

// Qt Test calls a slot ending in "_data" first and then runs the slot of the same name once per
// row, so a new case is just another row.
class test_booking_record : public QObject {
    Q_OBJECT

private slots:
    // The checks depend on their order, because text, next and enter_group build on the reading
    // position left by earlier calls on the same record.
    void reading()
    {
        booking_record r = sample();
        QCOMPARE(r.text(s("regnr")), s("41"));
        QCOMPARE(r.text(s("guest")), QString());  // whole keys: guest never finds guest_r
        QVERIFY(!r.has(s("guest")));
        QCOMPARE(r.text(s("quota")), s("2030-06-10 -1 0"));
        QCOMPARE(r.text(s("regnr")), s("41"));  // another key read between does not move it
        // next goes on behind the entry that text returned for this key. The result is
        // dereferenced unchecked, so the sample must hold a second "quota".
        QCOMPARE(r.next(s("quota"))->toString(), s("2030-06-11 -2 0"));
        QVERIFY(!r.next(s("quota")));
        QCOMPARE(r.values(s("quota")).size(), size_t(2));
        // "rtype2_1" and "rtype2,1" are one key; "rtype_x_y" has no "_" seventh
        QCOMPARE(r.text(s("rtype2,1")), s("3"));
        QCOMPARE(r.text(s("rtype2_1")), s("3"));
        // The first underscore is the seventh character here, and both turn into commas; in
        // "rtype_x_y" it is the sixth, so that key stays as it is.
        QCOMPARE(booking_record::normal_key(s("rtype1_2_b")), s("rtype1,2,b"));
        QCOMPARE(r.text(s("rtype_x_y")), s("not an rtype key"));
        // groups: the next article group each time, keys inside it only, then the whole record
        QVERIFY(r.enter_group(s("article")));
        QCOMPARE(r.text(s("summe")), s("100.00"));
        QCOMPARE(r.text(s("res_package")), s("P1"));
        QVERIFY(r.enter_group(s("article")));
        QCOMPARE(r.text(s("summe")), s("50.00"));
        QCOMPARE(r.text(s("res_package")), QString());  // not taken from the group before
        // The search ends at the group's STOP, so the "outside" entry behind it is not reached.
        QVERIFY(!r.next(s("summe")));
        // There is no third START. The failed call also leaves the second group, which is why
        // "summe" reads 100.00 again below.
        QVERIFY(!r.enter_group(s("article")));
        QCOMPARE(r.text(s("summe")), s("100.00"));
        QCOMPARE(r.values(s("summe")).size(), size_t(3));
        r.clear();
        QVERIFY(r.empty());
        QCOMPARE(r.text(s("regnr")), QString());
    }

    void dates_data()
    {
        QTest::addColumn<QVariant>("in");
        QTest::addColumn<QDate>("out");
        QTest::newRow("iso") << QVariant(s("2030-06-10")) << QDate(2030, 6, 10);
        QTest::newRow("leap day") << QVariant(s("2028-02-29")) << QDate(2028, 2, 29);
        QTest::newRow("no such day") << QVariant(s("2030-02-30")) << QDate();
        QTest::newRow("seconds") << QVariant(s("86400")) << QDate(1970, 1, 2);
        // 1906934400 / 86400 is exactly 22071 days after 1970-01-01, which gives 6 June 2030.
        QTest::newRow("seconds of a day") << QVariant(s("1906934400")) << QDate(2030, 6, 6);
        // Zero means no date, not 1 January 1970.
        QTest::newRow("zero") << QVariant(s("0")) << QDate();
        QTest::newRow("words") << QVariant(s("tomorrow")) << QDate();
        QTest::newRow("empty") << QVariant(QString()) << QDate();
        QTest::newRow("date value") << QVariant(QDate(2030, 1, 2)) << QDate(2030, 1, 2);
    }
    void dates()
    {
        QFETCH(QVariant, in);
        QFETCH(QDate, out);
        QCOMPARE(booking_record::date_of(in), xbase::date::from_qdate(out));
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("point");
        QTest::addColumn<QString>("out");
        QTest::newRow("dot") << s("12.50") << s(".") << s("12.5");
        QTest::newRow("dot in a comma installation") << s("12.50") << s(",") << s("12.5");
        // With "." as the point, the comma ends the number and only the 1 before it counts.
        QTest::newRow("comma stops") << s("1,5.0") << s(".") << s("1");
        QTest::newRow("comma point") << s("1,5.0") << s(",") << s("1.5");
        QTest::newRow("negative") << s("-3.25") << s(".") << s("-3.25");
        QTest::newRow("trailing text") << s("100 EUR") << s(".") << s("100");
        QTest::newRow("nothing") << s("abc") << s(".") << s("0");
        QTest::newRow("empty") << QString() << s(".") << s("0");
    }
    void numbers()
    {
        QFETCH(QString, in);
        QFETCH(QString, point);
        QFETCH(QString, out);
        // The comparison is between decimals, not texts, so "12.50" matches "12.5". Each row needs
        // a non-empty point and an "out" that parses, since both are used unchecked.
        QCOMPARE(booking_record::decimal_of(in, point[0]), *xbase::decimal::parse(out));
    }

    void integers_and_guests()
    {
        QCOMPARE(booking_record::integer_of(s(" 41 ")), std::optional<long long>(41));
        // Trailing text voids an integer entirely, whereas decimal_of keeps the 100 of "100 EUR".
        QCOMPARE(booking_record::integer_of(s("4x")), std::nullopt);
        QCOMPARE(booking_record::integer_of(QString()), std::nullopt);
        // Guest numbers are right-aligned to ten characters: eight blanks and "77". Blank input
        // gives an empty string instead of ten blanks.
        QCOMPARE(booking_record::guest_number_of(s("77")), s("        77"));
        QCOMPARE(booking_record::guest_number_of(s("  ")), QString());
        QVERIFY(booking_record::flag_of(s("Y")));
        QVERIFY(!booking_record::flag_of(s("y")));
    }
};

// This macro creates no application object, so a slot that needs an event loop would not work
// here.
QTEST_APPLESS_MAIN(test_booking_record)
#include "test_booking_record.moc"

// Values: decimal arithmetic and rounding, dates, texts and their conversions.
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "platform/xbase/blank_padded.h"
#include "platform/xbase/code_page.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

using namespace xbase;

// Exercises the xbase value types and functions, mostly through tables: Qt Test runs a slot once
// for each row that its "_data" partner filled in, and a slot without a partner runs once.
// Operands and results mostly travel as text, so a comparison checks a decimal's scale as well as
// its value. The slots share no fields and build their own settings, so none depends on another
// having run. The helpers below build decimals, dates and settings, and several picture tables
// share one row check. The metatype declaration lets xbase::value be a table column and has to
// stand before the first addColumn<value>.
Q_DECLARE_METATYPE(xbase::value)

namespace {

// Parses a number written in the test itself and keeps its scale, so dec("100.00") has two
// decimals. A literal that does not parse aborts the whole run through qFatal, so the dereference
// below is reached only with a value.
decimal dec(const char* s)
{
    const auto d = decimal::parse(std::string_view(s));
    if (!d)
        qFatal("bad decimal literal in test: %s", s);
    return *d;
}

// Text shows what == hides: 0.00 and 0 compare equal as decimals but differ here, so tests that go
// through this also fix the number of decimals.
QString text_of(const decimal& d) { return d.to_qstring(); }

// A day that does not exist gives an empty date, not an error, so a mistyped date in a test shows
// up as an empty one.
date ymd(int y, int m, int d) { return date::from_ymd(y, m, d); }

// The current row of a TRANSFORM table: value, picture, expected text.
void transform_row()
{
    // QFETCH finds the columns of the running test by name and type, so a table that uses this
    // helper has to declare v, picture and expected exactly so.
    QFETCH(value, v);
    QFETCH(QString, picture);
    QFETCH(QString, expected);
    // A failing QCOMPARE returns from this helper only, not from the slot that called it. The
    // calling slots therefore do nothing after the call; code added there would still run after a
    // failure.
    QCOMPARE(xbase::transform(v, picture), expected);
}

// Sets the two fields that decide order and length of a date text and leaves the others at their
// defaults. For 5 March 2024, format 4 gives "05.03.24" without century and "05.03.2024" with it.
// A test that wants another separator sets date_mark afterwards.
settings with_format(int format, bool century)
{
    settings s;
    s.date_format = format;
    s.century = century;
    return s;
}

}  // namespace

// Qt Test finds the private slots through the meta object that Q_OBJECT generates and pairs
// "x_data" with "x" by name. A new test has to be declared here as well as defined, and its table
// slot has to carry the same name plus "_data".
class test_xbase : public QObject {
    Q_OBJECT

private slots:
    // ---- decimal ----
    void decimal_arithmetic_data();
    void decimal_arithmetic();
    void decimal_rounding_data();
    void decimal_rounding();
    void decimal_accountant();
    void decimal_compare_data();
    void decimal_compare();
    void decimal_parse_data();
    void decimal_parse();
    void decimal_overflow_data();
    void decimal_overflow();
    void decimal_long_chain();
    void decimal_doubles();

    // ---- texts ----
    void padding_data();
    void padding();
    void text_equal_data();
    void text_equal();
    void text_compare_data();
    void text_compare();
    void text_order_data();
    void text_order();
    void blank_padded_order_data();
    void blank_padded_order();
    void case_mapping_data();
    void case_mapping();
    void supplementary_characters();

    // ---- STR, VAL, TRANSFORM ----
    void str_data();
    void str();
    void val_data();
    void val();
    void transform_data();
    void transform();
    void transform_settings();
    void picture_sign_data();
    void picture_sign();
    void picture_fill_data();
    void picture_fill();
    void picture_functions_data();
    void picture_functions();
    void number_edges_data();
    void number_edges();
    void date_range_data();
    void date_range();

    // ---- dates ----
    void julian_day_data();
    void julian_day();
    void julian_day_matches_calendar();
    void invalid_dates_data();
    void invalid_dates();
    void empty_date_sorts_first();
    void dtoc_data();
    void dtoc();
    void system_date_formats_read_back();
    void ctod_data();
    void ctod();
    void two_digit_years_data();
    void two_digit_years();
    void date_arithmetic();
    void datetime_parts();

    // ---- code pages, values ----
    void code_page_round_trip_data();
    void code_page_round_trip();
    void chr_asc_data();
    void chr_asc();
    void value_kinds();
    void value_empty_data();
    void value_empty();
};

// ---------------------------------------------------------------- decimal

void test_xbase::decimal_arithmetic_data()
{
    // The values streamed into a row fill the columns in the order declared here. Qt stores a
    // plain string literal as a QString, so the columns are QString and not const char*.
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("expected");

    QTest::newRow("0.1+0.2") << "+" << "0.1" << "0.2" << "0.3";
    // Both operands are brought to the larger scale first: 1.10 becomes 1100 thousandths, plus
    // 2205 gives 3305, read as 3.305.
    QTest::newRow("add aligns scales") << "+" << "1.10" << "2.205" << "3.305";
    // At 18 decimals the left operand would need more than 40 digits, past the largest mantissa of
    // 2^127 - 1. Without its trailing zeros the right operand is 1.5, so one decimal is enough and
    // the sum stays exact.
    QTest::newRow("add trims zeros to stay in range")
        << "+" << "100000000000000000000000" << "1.500000000000000000" << "100000000000000000000001.5";
    QTest::newRow("sub to negative") << "-" << "5" << "7.5" << "-2.5";
    QTest::newRow("sub keeps scale") << "-" << "2.50" << "2.50" << "0.00";
    // The scales add up even when the new digits are zeros: 10000 times 25 is 250000 at scale 4,
    // shown as 25.0000.
    QTest::newRow("mul adds scales") << "*" << "100.00" << "0.25" << "25.0000";
    QTest::newRow("mul signs") << "*" << "-1.5" << "-2" << "3.0";
    QTest::newRow("mul negative") << "*" << "-1.5" << "2" << "-3.0";
    // The exact product has 19 decimals and ends in ...5678. The last digit is dropped to stay at
    // 18, and as it is an 8 the digit before it goes from 7 to 8.
    QTest::newRow("mul reduced to 18 digits")
        << "*" << "0.123456789012345678" << "0.1" << "0.012345678901234568";
    // A quotient gets twelve decimals here, even for whole operands or an exact result such as
    // 1/8. An operand with more decimals raises that number, as the row with fourteen shows.
    QTest::newRow("div 10/3") << "/" << "10" << "3" << "3.333333333333";
    QTest::newRow("div rounds half away") << "/" << "2" << "3" << "0.666666666667";
    QTest::newRow("div negative rounds away") << "/" << "-2" << "3" << "-0.666666666667";
    QTest::newRow("div exact") << "/" << "1" << "8" << "0.125000000000";
    QTest::newRow("div keeps operand scale")
        << "/" << "1.00000000000000" << "3" << "0.33333333333333";
    QTest::newRow("div by fraction") << "/" << "1" << "0.0003" << "3333.333333333333";
    QTest::newRow("div large dividend")
        << "/" << "123456789012345678901234" << "7" << "17636684144620811271604.857142857143";
    // Either side of the 64- and 128-bit shortcuts of products and quotients.
    QTest::newRow("mul of two below 2^63")
        << "*" << "9223372036854775807" << "-9223372036854775807" << "-85070591730234615847396907784232501249";
    QTest::newRow("mul of 2^63") << "*" << "9223372036854775808" << "3" << "27670116110564327424";
    // Zero is expected without a sign whatever the operands' signs, because the result is compared
    // as text and "-0.0" would not match.
    QTest::newRow("mul by zero has no sign") << "*" << "-1.5" << "0" << "0.0";
    QTest::newRow("div quotient above 2^64")
        << "/" << "18446744073709551616" << "1" << "18446744073709551616.000000000000";
    QTest::newRow("div dividend above 2^128")
        << "/" << "100000000000000000000000000" << "10000000000000" << "10000000000000.000000000000";
    QTest::newRow("div of zero has no sign") << "/" << "0" << "-7" << "0.000000000000";
    QTest::newRow("mod") << "%" << "7" << "3" << "1";
    // The remainder takes the sign of the divisor, unlike the % of C++. For -7 and 3 the quotient
    // is rounded down to -3, which leaves -7 + 9 = 2; for 7 and -3 it leaves 7 - 9 = -2.
    QTest::newRow("mod sign of divisor") << "%" << "-7" << "3" << "2";
    QTest::newRow("mod negative divisor") << "%" << "7" << "-3" << "-2";
    QTest::newRow("mod fraction") << "%" << "5.5" << "2" << "1.5";
}

void test_xbase::decimal_arithmetic()
{
    QFETCH(QString, op);
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, expected);
    // Both operands have to be valid numbers, since the optionals are dereferenced without a
    // check.
    const decimal x = *decimal::parse(a), y = *decimal::parse(b);
    decimal r;
    // The chain ends in a plain else, so an operator other than + - * / is computed as a
    // remainder. A row with a new operator needs its own branch.
    if (op == u"+")
        r = x + y;
    else if (op == u"-")
        r = x - y;
    else if (op == u"*")
        r = x * y;
    else if (op == u"/")
        r = x / y;
    else
        r = x % y;
    QCOMPARE(text_of(r), expected);
}

void test_xbase::decimal_rounding_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("n");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    // As a binary double 2.675 lies slightly below its written value and would round to 2.67. The
    // decimal holds it exactly, so the half is a true half and goes away from zero.
    QTest::newRow("ROUND(2.675,2)") << "round" << "2.675" << 2 << "2.68";
    QTest::newRow("ROUND(-2.675,2)") << "round" << "-2.675" << 2 << "-2.68";
    QTest::newRow("2.5 half away") << "round" << "2.5" << 0 << "3";
    QTest::newRow("-2.5 half away") << "round" << "-2.5" << 0 << "-3";
    QTest::newRow("-2.4") << "round" << "-2.4" << 0 << "-2";
    // The mantissa, with the decimal counted in, is 123456789012345678905, more than 64 bits hold.
    // Rounding has to work on the full width and still move a negative half away from zero.
    QTest::newRow("mantissa above 2^64") << "round" << "-12345678901234567890.5" << 0 << "-12345678901234567891";
    // Rounding to tens drops the 18 decimals and one more digit, so the divisor is 10^19, which no
    // longer fits a signed 64-bit integer. Half a unit is far below half of ten, so the result is
    // 0.
    QTest::newRow("19 digits dropped") << "round" << "0.500000000000000000" << -1 << "0";
    QTest::newRow("-0.4 to zero") << "round" << "-0.4" << 0 << "0";
    // Negative decimals count places left of the point: 1250 is 12.5 hundreds, which rounds to 13
    // hundreds. The result is a whole number with scale 0, not one with a negative scale.
    QTest::newRow("tens") << "round" << "1250" << -2 << "1300";
    QTest::newRow("tens down") << "round" << "1249.99" << -2 << "1200";
    QTest::newRow("more decimals pads") << "round" << "3" << 2 << "3.00";
    // The power of ten asked for, 10^40, is larger than a 128-bit integer can hold. The result is
    // known to be zero and is expected as such, not as an overflow.
    QTest::newRow("far past the digits") << "round" << "0.4" << -40 << "0";
    QTest::newRow("truncate") << "truncate" << "2.679" << 2 << "2.67";
    QTest::newRow("truncate negative") << "truncate" << "-2.679" << 2 << "-2.67";
    // Floor goes towards minus infinity, so it moves a negative number away from zero: -2.671
    // becomes -2.68, while truncating it would give -2.67.
    QTest::newRow("floor negative") << "floor" << "-2.671" << 2 << "-2.68";
    QTest::newRow("floor positive") << "floor" << "2.679" << 0 << "2";
    QTest::newRow("ceiling") << "ceiling" << "2.671" << 2 << "2.68";
    // Ceiling of a negative number goes towards zero: -2.679 becomes -2. With the floor rows this
    // fixes the direction for both signs.
    QTest::newRow("ceiling negative") << "ceiling" << "-2.679" << 0 << "-2";
    QTest::newRow("ceiling exact") << "ceiling" << "2.000" << 0 << "2";
    QTest::newRow("rescale up") << "rescale" << "1.5" << 4 << "1.5000";
    // Rescale sets exactly the number of decimals asked for. Going up it appends zeros; going down
    // it rounds half away from zero, so 1.2345 becomes 1.235.
    QTest::newRow("rescale down rounds") << "rescale" << "1.2345" << 3 << "1.235";
    // The decimals column has no meaning for the normalized rows and is 0 just to fill the place.
    QTest::newRow("normalized") << "normalized" << "1.2300" << 0 << "1.23";
    QTest::newRow("normalized zero") << "normalized" << "0.000" << 0 << "0";
    QTest::newRow("normalized negative") << "normalized" << "-120.500" << 0 << "-120.5";
    // Only zeros behind the point are removed. Taking them from 1200 as well would need a negative
    // scale.
    QTest::newRow("normalized integer kept") << "normalized" << "1200" << 0 << "1200";
    // With its one decimal the mantissa is 9223372036854775810, two above 2^63, so stripping the
    // zero must not go through a signed 64-bit integer.
    QTest::newRow("normalized just past 2^63") << "normalized" << "922337203685477581.0" << 0 << "922337203685477581";
    QTest::newRow("normalized above 2^64") << "normalized" << "123456789012345678901.2000" << 0 << "123456789012345678901.2";
}

void test_xbase::decimal_rounding()
{
    QFETCH(QString, how);
    QFETCH(QString, n);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    const decimal x = *decimal::parse(n);
    decimal r;
    if (how == u"round")
        r = x.round(decimals);
    else if (how == u"truncate")
        r = x.truncate(decimals);
    else if (how == u"floor")
        r = x.floor(decimals);
    else if (how == u"ceiling")
        r = x.ceiling(decimals);
    else if (how == u"rescale")
        r = x.rescale(decimals);
    else
        r = x.normalized();
    QCOMPARE(text_of(r), expected);
}

// Chains several operations the way an invoice does and states where the rounding takes place. The
// expected texts depend on the order: multiplying before dividing and rounding at the end keeps
// the cents right.
void test_xbase::decimal_accountant()
{
    // 25 % of 100.00, rounded down to the cent.
    QCOMPARE(text_of((dec("100.00") * decimal(25) / decimal(100)).truncate(2)), QStringLiteral("25.00"));
    // The same share reached through a factor. The product has four decimals while the quotient
    // above has twelve, and cutting both to two must give the same text.
    QCOMPARE(text_of((dec("100.00") * dec("0.25")).truncate(2)), QStringLiteral("25.00"));
    // 0.1 + 0.2 equals 0.3 exactly.
    QVERIFY(dec("0.1") + dec("0.2") == dec("0.3"));
    // Net of a gross amount with 20 % VAT, kept to 5 decimals, and the tax back to the cent.
    const decimal gross = dec("119.99");
    // 119.99 / 1.2 is 99.991666666667 at twelve decimals, which rounds to 99.99167.
    const decimal net = (gross / dec("1.2")).round(5);
    QCOMPARE(text_of(net), QStringLiteral("99.99167"));
    // 119.99 - 99.99167 is 19.99833. Only this last step is rounded to the cent, which gives
    // 20.00.
    QCOMPARE(text_of((gross - net).round(2)), QStringLiteral("20.00"));
    // Thirds of 100.00 summed back: the cent of difference is visible, not hidden.
    const decimal third = (dec("100.00") / decimal(3)).round(2);
    // Each third is rounded to 33.33 before it is added, so the sum is 99.99. The type does not
    // put the lost cent back.
    QCOMPARE(text_of(third + third + third), QStringLiteral("99.99"));
}

void test_xbase::decimal_compare_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");

    QTest::newRow("scales equal") << "1.0" << "1.00" << 0;
    QTest::newRow("negative fractions") << "-1.5" << "-1.25" << -1;
    // The two differ in the 18th decimal. As doubles they would be the same number, so the
    // comparison has to stay in integers.
    QTest::newRow("tiny difference") << "0.1" << "0.100000000000000001" << -1;
    QTest::newRow("zero signs") << "-0.00" << "0" << 0;
    QTest::newRow("negative below positive") << "-1000" << "0.001" << -1;
    // The operands differ by a single unit of the 18th decimal. Brought to that scale the left one
    // is 10^38, which still fits below the mantissa limit of about 1.7 * 10^38.
    QTest::newRow("wide scale difference")
        << "100000000000000000000" << "99999999999999999999.999999999999999999" << 1;
    QTest::newRow("negative wide") << "-100000000000000000000" << "-99999999999999999999.5" << -1;
}

void test_xbase::decimal_compare()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    const decimal x = *decimal::parse(a), y = *decimal::parse(b);
    // The operator gives an ordering object and not a number, so it is mapped to -1, 0 or 1 for
    // the int column.
    const auto c = x <=> y;
    QCOMPARE(c < 0 ? -1 : (c > 0 ? 1 : 0), expected);
    // The swapped comparison is mapped the other way round, so the same expected value must come
    // out. For -1.5 and -1.25 the first gives less and this one greater, and both end as -1.
    const auto back = y <=> x;
    QCOMPARE(back < 0 ? 1 : (back > 0 ? -1 : 0), expected);
}

void test_xbase::decimal_parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected");

    QTest::newRow("integer") << "12" << true << "12";
    QTest::newRow("keeps scale") << "-3.50" << true << "-3.50";
    // A leading plus and a missing integer part are accepted, but neither survives: the text
    // written back is "0.5".
    QTest::newRow("sign and point only") << "+.5" << true << "0.5";
    QTest::newRow("blanks around") << " 7 " << true << "7";
    QTest::newRow("trailing point") << "5." << true << "5";
    // The 19th decimal is a 9 and carries into the 18th, so ...678 becomes ...679. Too many
    // decimals are rounded, whereas too many integer digits make the parse fail.
    QTest::newRow("beyond 18 decimals rounds") << "0.1234567890123456789" << true << "0.123456789012345679";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("letters") << "abc" << false << "";
    QTest::newRow("two points") << "1.2.3" << false << "";
    QTest::newRow("exponent") << "1e5" << false << "";
    QTest::newRow("trailing letters") << "12a" << false << "";
    QTest::newRow("point alone") << "." << false << "";
    QTest::newRow("sign alone") << "-" << false << "";
    QTest::newRow("blank inside") << "1 2" << false << "";
    // Forty digits are more than the largest mantissa has, which is 39. The parse reports this as
    // a missing value and does not throw.
    QTest::newRow("too many digits") << "1234567890123456789012345678901234567890" << false << "";
    // U+0662 is a decimal digit in Unicode, so a test like QChar::isDigit would take it. Parsing
    // accepts ASCII digits alone.
    QTest::newRow("non-ascii digit") << QString::fromUtf8("1\u0662") << false << "";
}

void test_xbase::decimal_parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, expected);
    const auto d = decimal::parse(text);
    QCOMPARE(d.has_value(), ok);
    // A refused text leaves the optional empty, so it may be dereferenced only on this path. The
    // expected column is empty in those rows.
    if (ok)
        QCOMPARE(text_of(*d), expected);
}

void test_xbase::decimal_overflow_data()
{
    // The rows carry just a keyword; the operation itself is chosen in the lambda of
    // decimal_overflow. A new keyword needs a branch there, because an unknown one runs the VAL
    // case.
    QTest::addColumn<QString>("what");

    QTest::newRow("mul") << "mul";
    QTest::newRow("add") << "add";
    QTest::newRow("sub") << "sub";
    QTest::newRow("div by zero") << "div0";
    QTest::newRow("mod by zero") << "mod0";
    QTest::newRow("div result too large") << "div";
    QTest::newRow("to_int") << "to_int";
    QTest::newRow("rescale") << "rescale";
    QTest::newRow("round to tens beyond range") << "round";
    QTest::newRow("from_raw") << "from_raw";
    QTest::newRow("infinite double") << "double";
    QTest::newRow("STR of a huge VAL") << "val";
}

void test_xbase::decimal_overflow()
{
    QFETCH(QString, what);
    // The square of this is 10^40, past the limit of about 1.7 * 10^38, although each factor is
    // well inside it.
    const decimal big = dec("100000000000000000000");                        // 10^20
    // At 2^126 the sum of two of these is 2^127, just one more than the largest mantissa. The
    // difference -huge - huge is -2^127, which two's complement could hold but the symmetric range
    // of decimal refuses.
    const decimal huge = decimal::from_raw(decimal::mantissa_t(1) << 126, 0);  // about 8.5e37
    // The operation sits in a lambda so that it runs inside the macro that waits for the
    // exception. The casts to void mark the results as dropped on purpose.
    auto run = [&] {
        if (what == u"mul")
            (void)(big * big);
        else if (what == u"add")
            (void)(huge + huge);
        else if (what == u"sub")
            (void)(-huge - huge);
        else if (what == u"div0")
            (void)(decimal(1) / dec("0.00"));
        else if (what == u"mod0")
            (void)(decimal(1) % decimal(0));
        else if (what == u"div")
            (void)(huge / dec("0.001"));
        else if (what == u"to_int")
            (void)big.to_int();
        else if (what == u"rescale")
            (void)(big * decimal(10)).rescale(18);  // 10^39
        else if (what == u"from_raw")
            (void)decimal::from_raw(huge.mantissa(), -2);
        else if (what == u"double")
            (void)decimal::from_double(INFINITY);
        else
            (void)xbase::val(QString(50, u'9'));
    };
    // This row expects results as well as an error, so it is checked apart. The return matters:
    // going on to run() would take its last branch and test VAL instead.
    if (what == u"round") {
        // Rounding far past the digits gives zero rather than an error.
        QCOMPARE(text_of(huge.round(-39)), QStringLiteral("0"));
        // The floor of -1 at this place is -10^38, a 39-digit number that still fits. One place
        // further it would be -10^39, which does not, so the next line expects the error.
        QCOMPARE(dec("-1").floor(-38).to_qstring(), QStringLiteral("-1") + QString(38, u'0'));
        QVERIFY_THROWS_EXCEPTION(numeric_error, (void)dec("-1").floor(-39));
        return;
    }
    QVERIFY_THROWS_EXCEPTION(numeric_error, run());
}

void test_xbase::decimal_long_chain()
{
    // Interest compounded 60 times: the scale is capped, the value stays exact enough.
    decimal x(1);
    // Three decimals per factor would give 180 after 60 exact products. The limit of 18 is reached
    // at the sixth, and from then on each product is rounded.
    const decimal rate = dec("1.015");
    for (int i = 0; i < 60; ++i)
        x = x * rate;
    QCOMPARE(x.scale(), decimal::max_scale);
    // The result is about 2.44. Errors of the order of the 18th decimal add up to far less than
    // 1e-12, so the tolerance mainly leaves room for the double arithmetic of to_double and pow.
    QVERIFY(std::fabs(x.to_double() - std::pow(1.015, 60)) < 1e-12);
    // Products of whole amounts keep trailing zeros out of the way.
    decimal y = dec("1.000000000");
    // Each factor brings nine decimals: the first product is at scale 9, the second at 18, and the
    // third would be at 27 and is cut back. The extra digits are zeros, so 10^5 comes out exactly.
    for (int i = 0; i < 5; ++i)
        y = y * dec("10.000000000");
    QCOMPARE(y.round(0).to_int(), 100000LL);
}

void test_xbase::decimal_doubles()
{
    // The double nearest to 2.675 is slightly smaller, yet 2.68 is expected. The conversion has to
    // go by the number's short decimal text and not by its exact binary value.
    QCOMPARE(text_of(decimal::from_double(2.675, 2)), QStringLiteral("2.68"));
    // In binary the sum is 0.30000000000000004. Without a number of decimals the conversion must
    // drop that tail and also leave no padding zeros.
    QCOMPARE(text_of(decimal::from_double(0.1 + 0.2)), QStringLiteral("0.3"));
    QCOMPARE(text_of(decimal::from_double(1.0 / 3, 4)), QStringLiteral("0.3333"));
    QCOMPARE(text_of(decimal::from_double(-1.5e-7, 8)), QStringLiteral("-0.00000015"));
    // The number of decimals is an upper bound here and does not pad: two were allowed, and the
    // whole number comes back without a point.
    QCOMPARE(text_of(decimal::from_double(1e20, 2)), QStringLiteral("100000000000000000000"));
    QCOMPARE(dec("0.1").to_double(), 0.1);
    // The conversion to an integer cuts towards zero; rounding down would give -13.
    QCOMPARE(dec("-12.75").to_int(), -12LL);
    QCOMPARE(text_of(decimal::from_raw(-5, 2)), QStringLiteral("-0.05"));
    // A negative scale is multiplied out: 5 with scale -2 is stored as the whole number 500, so
    // the result's text has no trace of it.
    QCOMPARE(text_of(decimal::from_raw(5, -2)), QStringLiteral("500"));
}

// ---------------------------------------------------------------- texts

void test_xbase::padding_data()
{
    QTest::addColumn<QString>("fn");
    QTest::addColumn<QString>("in");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");

    QTest::newRow("padr pads") << "padr" << "ab" << 5 << "ab   ";
    QTest::newRow("padr cuts") << "padr" << "abcdef" << 3 << "abc";
    QTest::newRow("padr zero width") << "padr" << "abc" << 0 << "";
    // A width of zero or less gives an empty text and no error, so callers may pass a computed
    // width that went negative.
    QTest::newRow("padr negative width") << "padr" << "abc" << -1 << "";
    QTest::newRow("padl pads") << "padl" << "ab" << 5 << "   ab";
    // A text that is too long keeps its beginning, as with padr, although the blanks of padl go in
    // front. The result is "abc" and not "def".
    QTest::newRow("padl of a longer text") << "padl" << "abcdef" << 3 << "abc";
    // Three blanks are to be shared: one goes in front and two behind, so the odd one is on the
    // right.
    QTest::newRow("padc odd") << "padc" << "ab" << 5 << " ab  ";
    QTest::newRow("padc even") << "padc" << "ab" << 6 << "  ab  ";
    QTest::newRow("padc cuts") << "padc" << "abcdef" << 4 << "abcd";
    // The name has six characters but seven bytes in UTF-8. Counting characters adds two blanks,
    // where counting bytes would add one.
    QTest::newRow("widths count characters") << "padr" << QString::fromUtf8("Müller") << 8 << QString::fromUtf8("Müller  ");
    QTest::newRow("rtrim") << "rtrim" << "  ab  " << 0 << "  ab";
    // Trimming takes blanks alone. The tab stays, although the test for an empty value further
    // down counts tabs as nothing.
    QTest::newRow("rtrim keeps tabs") << "rtrim" << "ab\t" << 0 << "ab\t";
    QTest::newRow("ltrim") << "ltrim" << "  ab  " << 0 << "ab  ";
    QTest::newRow("alltrim") << "alltrim" << "  a b  " << 0 << "a b";
    QTest::newRow("alltrim blanks only") << "alltrim" << "    " << 0 << "";
}

void test_xbase::padding()
{
    QFETCH(QString, fn);
    QFETCH(QString, in);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QString r;
    if (fn == u"padr")
        r = padr(in, width);
    else if (fn == u"padl")
        r = padl(in, width);
    else if (fn == u"padc")
        r = padc(in, width);
    else if (fn == u"rtrim")
        r = rtrim(in);
    else if (fn == u"ltrim")
        r = ltrim(in);
    else
        r = alltrim(in);
    QCOMPARE(r, expected);
    // The table has no column for the fill character, so this fixed check, the same in each row,
    // covers the third argument.
    QCOMPARE(padl(QStringLiteral("7"), 3, u'0'), QStringLiteral("007"));
}

void test_xbase::text_equal_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("off");    // "=" with exact off
    QTest::addColumn<bool>("on");     // "=" with exact on
    QTest::addColumn<bool>("exact_equal"); // "=="

    // With exact off the comparison stops at the end of the right side, so "abc" = "ab" holds
    // while "ab" = "abc" does not. Swapping the sides changes the result, and an empty right side
    // matches any text.
    QTest::newRow("prefix") << "abc" << "ab" << true << false << false;
    QTest::newRow("right side longer") << "ab" << "abc" << false << false << false;
    QTest::newRow("empty right side") << "abc" << "" << true << false << false;
    QTest::newRow("both empty") << "" << "" << true << true << true;
    QTest::newRow("blank against empty") << "  " << "" << true << true << true;
    // With exact off the right side has three characters and the left one only two, so they
    // differ. With exact on the shorter side is padded with blanks, and the two are equal.
    QTest::newRow("right trailing blank counts") << "ab" << "ab " << false << true << true;
    QTest::newRow("left trailing blanks") << "ab  " << "ab" << true << true << true;
    QTest::newRow("leading blank") << " ab" << "ab" << false << false << false;
    QTest::newRow("case") << "Ab" << "ab" << false << false << false;
    QTest::newRow("same") << "abc" << "abc" << true << true << true;
}

void test_xbase::text_equal()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, off);
    QFETCH(bool, on);
    QFETCH(bool, exact_equal);
    // The xbase:: is needed because the slot has the same name as the function, and inside the
    // class an unqualified name would find the slot first. The same holds for the other qualified
    // calls in these tests.
    QCOMPARE(xbase::text_equal(a, b, false), off);
    QCOMPARE(xbase::text_equal(a, b, true), on);
    QCOMPARE(text_exact_equal(a, b), exact_equal);
}

void test_xbase::text_compare_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("expected");

    const QString w52 = QStringLiteral("windows-1252"), w50 = QStringLiteral("windows-1250");
    QTest::newRow("plain") << "a" << "b" << w52 << -1;
    QTest::newRow("upper before lower") << "Z" << "a" << w52 << -1;
    QTest::newRow("padded with blanks") << "ab" << "ab  " << w52 << 0;
    // The shorter text is compared as if blanks followed it, so here a blank, 0x20, meets "!",
    // 0x21, and is smaller. Against a control character the padded side is the greater one.
    QTest::newRow("blank below '!'") << "ab" << "ab!" << w52 << -1;
    QTest::newRow("blank above control") << "ab" << QStringLiteral("ab\x01") << w52 << 1;
    QTest::newRow("empty against blanks") << "" << "   " << w52 << 0;
    QTest::newRow("accent after ascii") << QString::fromUtf8("é") << "z" << w52 << 1;
    // By byte, not by code point: euro 0x80 < y-diaeresis 0xFF although U+20AC > U+00FF.
    QTest::newRow("euro before y-diaeresis") << QString::fromUtf8("€") << QString::fromUtf8("ÿ") << w52 << -1;
    // In page 1252 these are the bytes 0x8A and 0x9E, below the accented letters from 0xC0 on. The
    // order is that of the page and not an alphabet.
    QTest::newRow("S caron before z caron") << QString::fromUtf8("Š") << QString::fromUtf8("ž") << w52 << -1;
    // 1250: A-ogonek 0xA5 after L-stroke 0xA3 although U+0104 < U+0141.
    QTest::newRow("1250 A-ogonek after L-stroke") << QString::fromUtf8("Ą") << QString::fromUtf8("Ł") << w50 << 1;
    // Encoded, the Cyrillic letter would become "?", 0x3F, and sort before the letters. The
    // comparison has to recognise it and put it behind the last byte of the page.
    QTest::newRow("outside the page sorts last") << QString::fromUtf8("Ж") << QString::fromUtf8("ÿ") << w52 << 1;
    // Both letters would encode to the same "?" and look equal. They have to stay different, or a
    // lookup by this order would take one for the other.
    QTest::newRow("distinct outside chars differ") << QString::fromUtf8("Ж") << QString::fromUtf8("И") << w52 << -1;
}

void test_xbase::text_compare()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, page);
    QFETCH(int, expected);
    settings set;
    set.code_page = page;
    QCOMPARE(xbase::text_compare(a, b, set), expected);
    // Swapping the texts must give the opposite sign. Since the values are compared exactly, the
    // function has to return -1, 0 or 1 and not just any negative or positive number.
    QCOMPARE(xbase::text_compare(b, a, set), -expected);
    // The form without settings uses the defaults, so it must agree with page 1252 and is checked
    // for those rows alone.
    if (page == u"windows-1252")
        QCOMPARE(xbase::text_compare(a, b), expected);
}

void test_xbase::text_order_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<int>("expected");

    // Exact off: as far as the right side goes, as "=" compares.
    QTest::newRow("longer left is equal") << "ABCD" << "ABC" << false << 0;
    QTest::newRow("anything against empty") << "ABC" << "" << false << 0;
    QTest::newRow("empty against empty") << "" << "" << false << 0;
    // Nothing is padded with exact off: the left side ends where the right still has a blank, and
    // so it is smaller. With exact on the same pair is equal.
    QTest::newRow("left ends first") << "ABC" << "ABC " << false << -1;
    QTest::newRow("empty against text") << "" << "A" << false << -1;
    QTest::newRow("prefix of the right side") << "AB" << "ABC" << false << -1;
    QTest::newRow("differs within the right side") << "ABD" << "ABC" << false << 1;
    // With exact off an upper limit of "M" takes in each name that begins with M, since the
    // comparison ends after one letter. With exact on the same name lies past the limit, as the
    // last row shows.
    QTest::newRow("name within a range end") << "Mueller" << "M" << false << 0;
    // Only the first character counts, the right side being one long. In the page the euro is 0x80
    // and y-diaeresis 0xFF, so the left side is smaller, although its code point is the larger
    // one.
    QTest::newRow("by the page's byte") << QString::fromUtf8("€x") << QString::fromUtf8("ÿ") << false << -1;
    // Exact on: padded, as the stored order.
    QTest::newRow("on: longer left is greater") << "ABCD" << "ABC" << true << 1;
    QTest::newRow("on: against empty") << "ABC" << "" << true << 1;
    QTest::newRow("on: trailing blank equal") << "ABC" << "ABC " << true << 0;
    QTest::newRow("on: blank against empty") << "  " << "" << true << 0;
    QTest::newRow("on: name past a range end") << "Mueller" << "M" << true << 1;
}

void test_xbase::text_order()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, exact);
    QFETCH(int, expected);
    settings set;
    set.exact = exact;
    // There is no check with the sides swapped, as there is for text_compare. With exact off
    // "ABCD" against "ABC" is 0 but "ABC" against "ABCD" is -1, so this order is not symmetric and
    // does not suit a sort.
    QCOMPARE(xbase::text_order(a, b, set), expected);
    // the order never contradicts "=" under the same setting
    QCOMPARE(xbase::text_order(a, b, set) == 0, xbase::text_equal(a, b, exact));
}

void test_xbase::blank_padded_order_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    QTest::newRow("trailing blanks tie") << "AB" << "AB  " << 0;
    QTest::newRow("both empty") << "" << "" << 0;
    QTest::newRow("empty and blanks") << "" << "   " << 0;
    QTest::newRow("blank below a mark") << "AB" << "AB!" << -1;
    // The missing third character counts as a blank, 0x20, and a tab is 0x09. The longer text is
    // therefore the smaller one.
    QTest::newRow("control character below a blank") << "AB\t" << "AB" << -1;
    QTest::newRow("first difference decides") << "ABZ" << "ACA" << -1;
    // The third character is a blank on one side and padding on the other, which ties. The fourth,
    // "C" against padding, decides.
    QTest::newRow("longer is greater") << "AB C" << "AB" << 1;
    // by UTF-16 code, not by the stored code page ("\u20ac" is 0x80 there)
    QTest::newRow("code units") << QString(QChar(0xe9)) << QString(QChar(0x20ac)) << -1;
}

// Checks the comparison in three ways that must agree: directly in both directions, as plain text
// padded to one width, and as the first part of a tuple. The second tuple parts are 2 and 1, so on
// a tie the tuple comparison is false, and it is true only when the texts themselves are in order.
void test_xbase::blank_padded_order()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    // The ordering is weak because two texts can be equivalent without being the same, such as
    // "AB" and "AB  ".
    const auto sign = [](std::weak_ordering o) { return o < 0 ? -1 : o > 0 ? 1 : 0; };
    QCOMPARE(sign(xbase::blank_padded(a) <=> xbase::blank_padded(b)), expected);
    QCOMPARE(sign(xbase::blank_padded(b) <=> xbase::blank_padded(a)), -expected);
    // the order of the two padded to one width, as a joined sort key had them
    const int w = int(std::max(a.size(), b.size()));
    // Padding both to the longer length makes QString's own comparison, which goes by UTF-16 code
    // unit, a reference for blank_padded without sharing its code.
    const QString pa = xbase::padr(a, w), pb = xbase::padr(b, w);
    QCOMPARE(pa < pb ? -1 : pb < pa ? 1 : 0, expected);
    // a tie hands the order on to the next part
    QCOMPARE(std::tuple(xbase::blank_padded(a), 2) < std::tuple(xbase::blank_padded(b), 1), expected < 0);
}

void test_xbase::case_mapping_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("upper");
    QTest::addColumn<QString>("lower");

    const QString w52 = QStringLiteral("windows-1252"), w50 = QStringLiteral("windows-1250");
    QTest::newRow("ascii") << w52 << "Hotel 7" << "HOTEL 7" << "hotel 7";
    QTest::newRow("empty") << w52 << "" << "" << "";
    // Full Unicode mapping would turn the sharp s into "SS" and make the text longer. Mapping
    // character by character keeps the length, so a text that filled a column still fits.
    QTest::newRow("sharp s keeps its place") << w52 << QString::fromUtf8("Straße") << QString::fromUtf8("STRAßE")
                                             << QString::fromUtf8("straße");
    // The capital of the micro sign is the Greek letter Mu, which page 1252 does not have. The
    // character stays as it is, since changing it would make the stored form a "?".
    QTest::newRow("micro has no capital in the page") << w52 << QString::fromUtf8("µ") << QString::fromUtf8("µ")
                                                      << QString::fromUtf8("µ");
    QTest::newRow("y diaeresis to 0x9F") << w52 << QString::fromUtf8("ÿ") << QString::fromUtf8("Ÿ")
                                         << QString::fromUtf8("ÿ");
    QTest::newRow("s caron both in 1252") << w52 << QString::fromUtf8("šŠ") << QString::fromUtf8("ŠŠ")
                                          << QString::fromUtf8("šš");
    // The letter has a capital in Unicode, but neither form is in page 1252, so it passes through
    // unchanged. The same letter in page 1250 is mapped.
    QTest::newRow("l stroke not in 1252") << w52 << QString::fromUtf8("ł") << QString::fromUtf8("ł")
                                          << QString::fromUtf8("ł");
    QTest::newRow("l stroke in 1250") << w50 << QString::fromUtf8("łŁ") << QString::fromUtf8("ŁŁ")
                                      << QString::fromUtf8("łł");
    QTest::newRow("y diaeresis has no capital in 1250") << w50 << QString::fromUtf8("ÿ") << QString::fromUtf8("ÿ")
                                                        << QString::fromUtf8("ÿ");
}

void test_xbase::case_mapping()
{
    QFETCH(QString, page);
    QFETCH(QString, text);
    QFETCH(QString, upper);
    QFETCH(QString, lower);
    settings set;
    set.code_page = page;
    QCOMPARE(xbase::upper(text, set), upper);
    QCOMPARE(xbase::lower(text, set), lower);
    // what the page holds stays in the page: the stored form keeps its length and has no "?"
    const code_page& cp = code_page::by_name(page);
    // Encoding writes "?" for a character the page lacks. Rows whose text already has such a
    // character, like the l-stroke in 1252, are left out, because the "?" would not come from the
    // case mapping.
    if (!cp.encode(text).contains('?'))
        QVERIFY(!cp.encode(xbase::upper(text, set)).contains('?') && !cp.encode(xbase::lower(text, set)).contains('?'));
}

void test_xbase::supplementary_characters()
{
    const QString emoji = QString::fromUtf8("Ann\xF0\x9F\x98\x80");  // U+1F600 after "Ann"
    // The emoji lies above U+FFFF and takes two UTF-16 units after the three letters. Folding and
    // encoding must each turn the pair into a single "?" and not into two, so that both give the
    // same four characters.
    QCOMPARE(emoji.size(), 5);
    QCOMPARE(fold_supplementary(emoji), QStringLiteral("Ann?"));
    QCOMPARE(code_page::windows_1252().encode(emoji), QByteArray("Ann?"));
    // a lone half of a pair is one "?" too; text without pairs comes back as it was
    QCOMPARE(fold_supplementary(QString(QChar(0xD83D)) + u'x'), QStringLiteral("?x"));
    QCOMPARE(fold_supplementary(QString::fromUtf8("Müller")), QString::fromUtf8("Müller"));
}

// ---------------------------------------------------------------- STR, VAL, TRANSFORM

void test_xbase::str_data()
{
    QTest::addColumn<QString>("n");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    // Rounding goes away from zero as in decimal::round, and the number is set against the right
    // edge of the width.
    QTest::newRow("STR(-1.5)") << "-1.5" << 10 << 0 << "        -2";
    QTest::newRow("STR(1.5)") << "1.5" << 10 << 0 << "         2";
    // The number is rounded before the sign is written, so the result is a plain 0 and not "-0".
    QTest::newRow("STR(-0.4)") << "-0.4" << 3 << 0 << "  0";
    QTest::newRow("decimals") << "123.456" << 8 << 2 << "  123.46";
    QTest::newRow("half away") << "2.675" << 5 << 2 << " 2.68";
    QTest::newRow("padding decimals") << "3" << 6 << 2 << "  3.00";
    // "123.46" needs six columns and there are five, so one decimal is given up and the original
    // number is rounded again to 123.5. Decimals go before the number is replaced by asterisks.
    QTest::newRow("decimals reduced first") << "123.456" << 5 << 2 << "123.5";
    // Even one decimal would need five columns. Without decimals the point goes too, and the three
    // digits are set right in four columns.
    QTest::newRow("decimals dropped") << "123.456" << 4 << 2 << " 123";
    QTest::newRow("no point without decimals") << "123.456" << 3 << 2 << "123";
    // "9.96" is too wide for three columns. With one decimal it rounds to "10.0", which is again
    // too wide, so it ends as " 10"; the width has to be checked after each rounding.
    QTest::newRow("rounding carries") << "9.96" << 3 << 2 << " 10";
    QTest::newRow("integer too wide") << "12345" << 3 << 0 << "***";
    QTest::newRow("sign makes it too wide") << "-123" << 3 << 0 << "***";
    QTest::newRow("exactly fits") << "1234567890" << 10 << 0 << "1234567890";
    QTest::newRow("one digit too many") << "12345678901" << 10 << 0 << "**********";
    // 999.5 would fit by its integer digits but rounds to 1000, which needs four columns.
    // Asterisks show that the number has no room.
    QTest::newRow("rounds up past the width") << "999.5" << 3 << 0 << "***";
    QTest::newRow("key of a position") << "7" << 3 << 0 << "  7";
    QTest::newRow("zero width") << "7" << 0 << 0 << "";
}

void test_xbase::str()
{
    QFETCH(QString, n);
    QFETCH(int, width);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(xbase::str(*decimal::parse(n), width, decimals), expected);
}

void test_xbase::val_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("expected");

    // VAL reads as far as the text looks like a number and ignores the rest. Where decimal::parse
    // refuses "12abc", this gives 12, and a text that does not begin with a number gives 0.
    QTest::newRow("12abc") << "12abc" << "." << "12";
    QTest::newRow("leading blanks") << "  -3.5x" << "." << "-3.5";
    QTest::newRow("abc") << "abc" << "." << "0";
    QTest::newRow("comma is not the point") << "1,5" << "." << "1";
    QTest::newRow("comma point") << "1,5" << "," << "1.5";
    // With a comma as the decimal mark a point is an ordinary character and ends the number, so
    // 1.5 is read as 1.
    QTest::newRow("point with comma setting") << "1.5" << "," << "1";
    QTest::newRow("empty") << "" << "." << "0";
    QTest::newRow("plus") << "+7" << "." << "7";
    QTest::newRow("leading point") << ".5" << "." << "0.5";
    QTest::newRow("second point stops") << "1.2.3" << "." << "1.2";
    // The digits have to follow the sign at once. After "- " no number has begun, so the result is
    // 0 and not -5.
    QTest::newRow("blank after sign") << "- 5" << "." << "0";
    QTest::newRow("tab") << "\t42" << "." << "42";
    QTest::newRow("line feed") << "\n12" << "." << "12";
    QTest::newRow("line end and blanks") << "\r\n  -7.5" << "." << "-7.5";
    QTest::newRow("blanks only") << " \t\r\n" << "." << "0";
    // Twenty decimals are cut to 18. The first dropped digit is a 9, so ...678 becomes ...679, as
    // when parsing.
    QTest::newRow("many decimals") << "0.12345678901234567891" << "." << "0.123456789012345679";
}

void test_xbase::val()
{
    QFETCH(QString, text);
    QFETCH(QString, point);
    QFETCH(QString, expected);
    settings set;
    set.point = point[0];
    QCOMPARE(text_of(xbase::val(text, set)), expected);
}

void test_xbase::transform_data()
{
    QTest::addColumn<value>("v");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("expected");

    // Default texts.
    QTest::newRow("number keeps its decimals") << value(dec("2.675")) << "" << "2.675";
    QTest::newRow("integer") << value(42) << "" << "42";
    // A currency value carries four decimals whatever it was built from, and the default text
    // shows them.
    QTest::newRow("currency") << value::currency(dec("12.5")) << "" << "12.5000";
    QTest::newRow("logical true") << value(true) << "" << ".T.";
    QTest::newRow("logical false") << value(false) << "" << ".F.";
    // Null has its own text, which no picture function changes.
    QTest::newRow("null") << value::null() << "@!" << ".NULL.";
    QTest::newRow("date") << value(ymd(2024, 3, 5)) << "" << "03/05/2024";
    QTest::newRow("empty date") << value(date()) << "" << "  /  /    ";
    QTest::newRow("text") << value("abc ") << "" << "abc ";

    // Texts.
    QTest::newRow("@!") << value(QString::fromUtf8("straße ab")) << "@!" << QString::fromUtf8("STRAßE AB");
    QTest::newRow("@R inserts literals") << value("1234567890") << "@R 999-999" << "123-456";
    // Without @R the hyphen stands in place of the fourth character, which is lost, so 5 follows.
    // With @R in the row above it is put in between, and 4 follows. Characters past the template
    // are dropped in both cases.
    QTest::newRow("literal replaces a character") << value("1234567890") << "999-999" << "123-567";
    QTest::newRow("! in template") << value("abcd") << "@R !X-XX" << "Ab-cd";
    // The template sets the length of the result: places for which the text has no more characters
    // become blanks, and the literal is still written.
    QTest::newRow("template longer than text") << value("ab") << "@R XX-XX" << "ab-  ";
    QTest::newRow("@! with template") << value("abcd") << "@!R XX/XX" << "AB/CD";

    // Numbers.
    QTest::newRow("grouping") << value(dec("1234.5")) << "999,999.99" << "  1,234.50";
    QTest::newRow("grouping million") << value(dec("123456")) << "999,999.99" << "123,456.00";
    // When the integer part does not fit, digit places and separators become asterisks but the
    // decimal point stays, so the width is kept and the column is plainly not a number.
    QTest::newRow("overflow") << value(dec("1234567.891")) << "999,999.99" << "*******.**";
    QTest::newRow("99.9 rounds half away") << value(dec("12.35")) << "99.9" << "12.4";
    QTest::newRow("99.9 overflow") << value(dec("123.4")) << "99.9" << "**.*";
    QTest::newRow("negative") << value(dec("-12.5")) << "999.99" << "-12.50";
    QTest::newRow("negative fits") << value(-1) << "999" << " -1";
    QTest::newRow("negative with grouping") << value(dec("-1234")) << "999,999" << " -1,234";
    QTest::newRow("negative does not fit") << value(-100) << "999" << "***";
    QTest::newRow("leading zero kept") << value(dec("0.5")) << "99.99" << " 0.50";
    QTest::newRow("only decimals") << value(dec("0.5")) << ".99" << ".50";
    QTest::newRow("@Z blank when zero") << value(dec("0.00")) << "@Z 999.99" << "      ";
    QTest::newRow("@Z not zero") << value(dec("1")) << "@Z 999.99" << "  1.00";
    // Without a template there is no width to blank out, so a zero gives a single blank.
    QTest::newRow("@Z default text") << value(0) << "@Z" << " ";
    QTest::newRow("@L leading zeros") << value(5) << "@L 9999" << "0005";
    // The sign takes the first place and zeros fill the ones between, so the width stays at four
    // and the sign is not stuck behind zeros.
    QTest::newRow("@L negative") << value(-5) << "@L 9999" << "-005";
    QTest::newRow("@B left-justify") << value(5) << "@B 9999" << "5   ";
    // The picture is always written with "," between groups and "." before the decimals. @E swaps
    // the characters in the result, not their meaning in the picture.
    QTest::newRow("@E number") << value(dec("1234.5")) << "@E 999,999.99" << "  1.234,50";
    QTest::newRow("@E default") << value(dec("1234.5")) << "@E" << "1234,5";
    // Digits are laid into their places from the right, and the hyphen keeps its position without
    // using up a digit.
    QTest::newRow("literal in number") << value(1234) << "99-99" << "12-34";
    QTest::newRow("currency through template") << value::currency(dec("9.995")) << "9999.99" << "  10.00";

    // Dates and logicals.
    QTest::newRow("@E date") << value(ymd(2024, 3, 5)) << "@E" << "05/03/2024";
    // @D follows the date setting, which by default puts the month first, whereas @E puts the day
    // first.
    QTest::newRow("@D date") << value(ymd(2024, 3, 5)) << "@D" << "03/05/2024";
    QTest::newRow("logical Y") << value(true) << "Y" << "Y";
    QTest::newRow("logical N") << value(false) << "Y" << "N";
}

void test_xbase::transform()
{
    transform_row();
}

void test_xbase::transform_settings()
{
    settings set;
    set.point = u',';
    set.separator = u'.';
    set.date_format = 4;
    set.century = false;
    // The comma and point in the picture name the kind of place. Which characters are written
    // there comes from the settings, here the other way round.
    QCOMPARE(xbase::transform(value(dec("1234.5")), QStringLiteral("999,999.99"), set), QStringLiteral("  1.234,50"));
    QCOMPARE(xbase::transform(value(dec("2.5")), {}, set), QStringLiteral("2,5"));
    QCOMPARE(xbase::transform(value(ymd(2024, 3, 5)), {}, set), QStringLiteral("05.03.24"));
    QCOMPARE(to_text(value(ymd(2024, 3, 5)), set), QStringLiteral("05.03.24"));
}

void test_xbase::picture_sign_data()
{
    QTest::addColumn<value>("v");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("expected");

    // The three digits fill the places behind the comma, so the comma is not needed and its
    // position takes the sign. The width stays at ten.
    QTest::newRow("sign takes the free separator") << value(dec("-123.45")) << "999,999.99" << "   -123.45";
    QTest::newRow("@E") << value(dec("-134.24")) << "@E 99,999.99" << "  -134,24";
    // Two digits leave a place free behind the comma, and the sign goes there, next to the number.
    // The unused comma turns into a blank.
    QTest::newRow("sign in a digit place") << value(dec("-12.5")) << "999,999.99" << "    -12.50";
    QTest::newRow("thousands") << value(dec("-1234")) << "999,999" << " -1,234";
    // Six digits and the comma fill the picture, and there is no place left for the sign. The
    // whole number is replaced, since dropping the sign would show a wrong amount.
    QTest::newRow("no place left") << value(dec("-123456")) << "999,999" << "*******";
    QTest::newRow("zero integer part") << value(dec("-0.5")) << "99.99" << "-0.50";
    // The value rounds to zero first, and a zero has no sign. Taking the sign from the unrounded
    // value would give asterisks, as there is no place for it.
    QTest::newRow("rounds to zero: no sign") << value(dec("-0.004")) << "9.99" << "0.00";
}

void test_xbase::picture_sign()
{
    transform_row();
}

void test_xbase::picture_fill_data()
{
    QTest::addColumn<value>("v");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("expected");

    QTest::newRow("$$$9") << value(41) << "$$$9" << "$$41";
    QTest::newRow("***9") << value(41) << "***9" << "**41";
    // The sign takes the place of the first comma, which no digit has reached, and asterisks fill
    // the three places before it. The comma inside the number is written as usual.
    QTest::newRow("check protection") << value(dec("-123456.78")) << "***,***,***.**" << "***-123,456.78";
    QTest::newRow("check protection positive") << value(dec("1234.5")) << "***,***.**" << "**1,234.50";
    QTest::newRow("full width") << value(4321) << "$$$9" << "4321";
    // A "$" or "*" place fills its own position, and a free separator between two of them;
    // free "9" and "#" places, and separators beside them, stay blank.
    QTest::newRow("$ before 9 places") << value(42) << "$9999" << "$  42";
    QTest::newRow("$ taken by a digit") << value(12345) << "$9999" << "12345";
    // Of the five places the digits take the last two and the sign the one before. The second is a
    // free "9" place and stays blank, and the "$" keeps the first.
    QTest::newRow("$ with a sign") << value(-42) << "$9999" << "$ -42";
    QTest::newRow("* before # places") << value(7) << "**###" << "**  7";
    QTest::newRow("free separator between * places") << value(5) << "***,***" << "******5";
    QTest::newRow("* separator and decimals") << value(5) << "***,***.**" << "******5.00";
    QTest::newRow("two * separators") << value(5) << "***,***,***.**" << "**********5.00";
    QTest::newRow("* separator, sign") << value(-5) << "***,***.**" << "*****-5.00";
    // The digits 42 take the last two integer places. The comma has "$" places on both sides and
    // becomes a "$" itself, so there are five of them without a gap.
    QTest::newRow("free separator between $ places") << value(42) << "$$$,$$9.99" << "$$$$$42.00";
    QTest::newRow("separator between 9 places") << value(5) << "$99,999" << "$     5";
    // The comma has a "$" place on one side only. That is not enough to fill it, so it stays blank
    // like the free places behind it.
    QTest::newRow("separator between $ and 9") << value(5) << "$$$,999" << "$$$   5";
    QTest::newRow("does not fit") << value(99999) << "9.999" << "*.***";
    QTest::newRow("does not fit, literals stay") << value(123456) << "99-99" << "**-**";
    // The comma between the groups becomes an asterisk, while the decimal point stays and is
    // written as @E writes it.
    QTest::newRow("does not fit, @E point") << value(dec("123456.7")) << "@E 9,999.99" << "*****,**";
}

void test_xbase::picture_fill()
{
    transform_row();
}

void test_xbase::picture_functions_data()
{
    QTest::addColumn<value>("v");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("refused");  // the function named in the error, empty when known

    QTest::newRow("@C") << value(5) << "@C 999" << "@C";
    QTest::newRow("@X") << value(-5) << "@X 999" << "@X";
    // The digits belong to the function, so the error has to name "@S10" and not just "@S".
    QTest::newRow("@S10 on a text") << value("abc") << "@S10" << "@S10";
    QTest::newRow("@( among known ones") << value(-5) << "@Z( 999" << "@(";
    QTest::newRow("known: @Z") << value(0) << "@Z 999" << "";
    QTest::newRow("known: @!R") << value("ab") << "@!R X-X" << "";
    QTest::newRow("known: @D") << value(ymd(2024, 3, 5)) << "@D" << "";
    // Several function letters can follow a single @, up to the blank before the template.
    QTest::newRow("known: @T, @B, @L, @E") << value(5) << "@TBLE 99" << "";
}

void test_xbase::picture_functions()
{
    QFETCH(value, v);
    QFETCH(QString, picture);
    QFETCH(QString, refused);
    try {
        // Either a picture is refused with a type_error that names the function, or it runs
        // through. Rows with an empty "refused" column must get past this call, the others must
        // not.
        xbase::transform(v, picture);
        QVERIFY2(refused.isEmpty(), "a picture function the evaluator does not build passed");
    } catch (const type_error& e) {
        QVERIFY2(!refused.isEmpty(), e.what());
        // The message has to end with a blank and the function's name. A row without such a name
        // is already stopped by the check before, so this one does not pass on an empty ending.
        QVERIFY2(QString::fromUtf8(e.what()).endsWith(u' ' + refused), e.what());
    }
}

void test_xbase::number_edges_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected");

    // This is 2^127 - 1. The range is symmetric, so the same digits with a minus are valid too,
    // and one more is refused.
    const QString max = QStringLiteral("170141183460469231731687303715884105727");  // largest mantissa
    QTest::newRow("largest mantissa parses") << "parse " + max << max;
    QTest::newRow("its negative parses") << "parse -" + max << "-" + max;
    QTest::newRow("one more does not") << "parse 170141183460469231731687303715884105728" << "none";
    QTest::newRow("VAL of the largest") << "val " + max << max;
    // The 39 digits, the point and two decimals take 42 of the 50 columns. The value rescaled to
    // two decimals would no longer fit the mantissa, yet the zeros have to be printed.
    QTest::newRow("STR drops decimals it has no room for") << "str " + max << "        " + max + ".00";
    QTest::newRow("STR of the largest, narrow") << "strnarrow " + max << "**********";
    QTest::newRow("TRANSFORM fills with *") << "transform " + max << "*******.**";
    // Each operand is 10^38 at 18 decimals, and their sum of 2 * 10^38 is past the limit. At a
    // smaller scale it fits, so the addition must reduce the scale before it reports an overflow.
    QTest::newRow("+ when the sum fits a smaller scale")
        << "add 100000000000000000000.000000000000000000 100000000000000000000.000000000000000000"
        << "200000000000000000000";
    // Brought to one decimal the left operand would be 2 * 10^38, which does not fit. The
    // difference does, so the limit applies to the result and not to the steps on the way.
    QTest::newRow("- when the aligned operand does not fit")
        << "sub 20000000000000000000000000000000000000 16999999999999999999999999999999999999.9"
        << "3000000000000000000000000000000000000.1";
    QTest::newRow("+ that does not fit") << "add " + max + " 1" << "overflow";
    // At the divisor's scale the dividend is 10^39, too large for the mantissa. In tenths, 10^39
    // leaves 1 when divided by 3, hence 0.1; for the negative dividend it is 0.3 - 0.1 = 0.2.
    QTest::newRow("MOD of a huge dividend") << "mod 100000000000000000000000000000000000000 0.3" << "0.1";
    QTest::newRow("MOD keeps the divisor's sign") << "mod -100000000000000000000000000000000000000 0.3" << "0.2";
    // Here it is the divisor that cannot be brought to the other scale. The dividend is smaller
    // and has the same sign, so it is itself the remainder.
    QTest::newRow("MOD of a small dividend by a huge divisor")
        << "mod 0.5 100000000000000000000000000000000000000" << "0.5";
    QTest::newRow("from_double above 1e16 is the shortest text")
        << "double 123456789012345678" << "123456789012345680";
    // The nearest double is a little below 10^23 and would print as a row of nines if written out
    // exactly. The shortest text that reads back as the same double gives the round number.
    QTest::newRow("from_double 1e23") << "double 1e23" << "100000000000000000000000";
}

void test_xbase::number_edges()
{
    QFETCH(QString, what);
    QFETCH(QString, expected);
    // A row is a small command: a keyword, then its operands, parted by single blanks. Operands
    // can therefore hold no blanks, and all but those of parse and val have to be valid numbers.
    const QStringList w = what.split(u' ');
    auto number = [&](int i) { return *decimal::parse(w[i]); };
    QString got;
    try {
        if (w[0] == u"parse") {
            const auto d = decimal::parse(w[1]);
            got = d ? d->to_qstring() : QStringLiteral("none");
        } else if (w[0] == u"val") {
            got = xbase::val(w[1]).to_qstring();
        } else if (w[0] == u"str") {
            got = xbase::str(number(1), 50, 2);
        } else if (w[0] == u"strnarrow") {
            got = xbase::str(number(1), 10, 2);
        } else if (w[0] == u"transform") {
            got = xbase::transform(value(number(1)), QStringLiteral("999,999.99"));
        } else if (w[0] == u"add") {
            // Normalizing takes off trailing zeros, so these rows check the value and leave open
            // which scale the operation settled on.
            got = (number(1) + number(2)).normalized().to_qstring();
        } else if (w[0] == u"sub") {
            got = (number(1) - number(2)).normalized().to_qstring();
        } else if (w[0] == u"mod") {
            got = (number(1) % number(2)).normalized().to_qstring();
        } else if (w[0] == u"double") {
            got = decimal::from_double(w[1].toDouble(), 2).to_qstring();
        }
    } catch (const numeric_error&) {
        // Turns the exception into a text, so a row can expect an error in the same column as a
        // result. A refused parse does not come here: it gives an empty optional, shown as "none".
        got = QStringLiteral("overflow");
    }
    QCOMPARE(got, expected);
}

// ---------------------------------------------------------------- dates

void test_xbase::date_range_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("d");
    QTest::addColumn<qlonglong>("days");
    QTest::addColumn<QString>("expected");  // DTOS of the sum, or "error"

    QTest::newRow("last day") << 9999 << 12 << 30 << 1LL << "99991231";
    QTest::newRow("past the last day") << 9999 << 12 << 31 << 1LL << "error";
    QTest::newRow("first day") << 1 << 1 << 2 << -1LL << "00010101";
    QTest::newRow("before the first day") << 1 << 1 << 1 << -1LL << "error";
    // The count is close to the 64-bit limit, so a range check that multiplies it, by the seconds
    // of a day for instance, would overflow before it could refuse.
    QTest::newRow("9.2e18 days") << 2024 << 1 << 1 << 9'200'000'000'000'000'000LL << "error";
    // This number has no positive counterpart in 64 bits, so a check that negates it first would
    // itself overflow.
    QTest::newRow("most negative count") << 2024 << 1 << 1 << std::numeric_limits<qlonglong>::min() << "error";
}

void test_xbase::date_range()
{
    QFETCH(int, y);
    QFETCH(int, m);
    QFETCH(int, d);
    QFETCH(qlonglong, days);
    QFETCH(QString, expected);
    const date start = ymd(y, m, d);
    QString got;
    try {
        got = dtos(start.add_days(days));
    } catch (const numeric_error&) {
        got = QStringLiteral("error");
    }
    QCOMPARE(got, expected);
    // the same bound for seconds: the day's last second and one more
    const datetime t = datetime::from_parts(start, 23, 59, 59);
    // Only in the row that starts on 9999-12-31 does one second after 23:59:59 leave the range.
    // The other rows still run the checks that follow.
    const bool last = y == 9999 && m == 12 && d == 31;
    if (last)
        QVERIFY_THROWS_EXCEPTION(numeric_error, t.add_seconds(1));
    // The seconds are counted from a positive number, so adding the largest 64-bit value would
    // overflow. The bound has to be checked before the sum is formed.
    QVERIFY_THROWS_EXCEPTION(numeric_error, t.add_seconds(std::numeric_limits<int64_t>::max()));
    QCOMPARE(dtos(t.add_seconds(-1).to_date()), dtos(start));
}

void test_xbase::julian_day_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("d");
    QTest::addColumn<qlonglong>("jdn");
    // Days of the week run from 1 for Sunday to 7 for Saturday. The rows fit (jdn + 1) % 7 + 1:
    // 2440588 gives 4 + 1 = 5, a Thursday.
    QTest::addColumn<int>("dow");

    QTest::newRow("2000-01-01") << 2000 << 1 << 1 << 2451545LL << 7;  // Saturday
    QTest::newRow("1970-01-01") << 1970 << 1 << 1 << 2440588LL << 5;  // Thursday
    QTest::newRow("1858-11-17") << 1858 << 11 << 17 << 2400001LL << 4;
    QTest::newRow("2024-02-29") << 2024 << 2 << 29 << 2460370LL << 5;
    QTest::newRow("2024-03-05") << 2024 << 3 << 5 << 2460375LL << 3;  // Tuesday
    QTest::newRow("1900-03-01") << 1900 << 3 << 1 << 2415080LL << 5;
    // The first valid day, counted in the Gregorian calendar carried back before its introduction.
    // With the last day, 5373484, it shows that each valid day number has seven digits.
    QTest::newRow("0001-01-01") << 1 << 1 << 1 << 1721426LL << 2;
    QTest::newRow("9999-12-31") << 9999 << 12 << 31 << 5373484LL << 6;
}

void test_xbase::julian_day()
{
    QFETCH(int, y);
    QFETCH(int, m);
    QFETCH(int, d);
    QFETCH(qlonglong, jdn);
    QFETCH(int, dow);
    const date x = ymd(y, m, d);
    QCOMPARE(qlonglong(x.jdn()), jdn);
    QCOMPARE(x.year(), y);
    QCOMPARE(x.month(), m);
    QCOMPARE(x.day(), d);
    QCOMPARE(x.dow(), dow);
    QCOMPARE(date::from_jdn(jdn), x);
    // The reservation identity begins with these 7 digits.
    QCOMPARE(QString::number(x.jdn()).size(), 7);
}

void test_xbase::julian_day_matches_calendar()
{
    // Every day from 1899 to 2101 against Qt's calendar, both ways.
    const QDate first(1899, 1, 1), last(2101, 12, 31);
    // Some 74,000 days are compared with a plain if, and QFAIL names the first day that differs.
    // The span has 1900 and 2100, which are not leap years, and 2000, which is.
    for (QDate q = first; q <= last; q = q.addDays(1)) {
        const date d = date::from_qdate(q);
        if (d.jdn() != q.toJulianDay() || d.to_qdate() != q)
            QFAIL(qPrintable(q.toString(Qt::ISODate)));
    }
}

void test_xbase::invalid_dates_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("d");

    QTest::newRow("29 Feb of a common year") << 2023 << 2 << 29;
    // A year divisible by 100 is a leap year only if 400 divides it too, so 1900 has no 29
    // February while 2000, checked at the end of the test, has one.
    QTest::newRow("1900 is not leap") << 1900 << 2 << 29;
    QTest::newRow("month 13") << 2024 << 13 << 1;
    QTest::newRow("day 0") << 2024 << 1 << 0;
    QTest::newRow("31 April") << 2024 << 4 << 31;
    QTest::newRow("year 0") << 0 << 1 << 1;
}

void test_xbase::invalid_dates()
{
    QFETCH(int, y);
    QFETCH(int, m);
    QFETCH(int, d);
    const date x = ymd(y, m, d);
    // An invalid day becomes an empty date without an exception. Its parts read as 0, so a caller
    // has to ask empty() before using them.
    QVERIFY(x.empty());
    QCOMPARE(x.year(), 0);
    QCOMPARE(x.dow(), 0);
    QVERIFY(!x.to_qdate().isValid());
    QVERIFY(ymd(2000, 2, 29).jdn() > 0);
}

void test_xbase::empty_date_sorts_first()
{
    // Two empty dates are in the list to show that they end up side by side at the front, before
    // the first valid day.
    std::vector<date> v{ymd(2024, 1, 1), date(), ymd(1, 1, 1), ymd(1960, 5, 5), date()};
    std::sort(v.begin(), v.end());
    QVERIFY(v[0].empty() && v[1].empty());
    QCOMPARE(v[2], ymd(1, 1, 1));
    QCOMPARE(v[4], ymd(2024, 1, 1));
    // The same order holds for the stored text forms.
    QCOMPARE(dtos(date()), QStringLiteral("        "));
    // The empty date is stored as eight blanks, and a blank, 0x20, is below the digit "0", 0x30.
    // Sorting the texts therefore gives the same order as sorting the dates.
    QVERIFY(xbase::text_compare(dtos(date()), dtos(ymd(1, 1, 1))) < 0);
    QVERIFY(xbase::text_compare(dtoc1(ymd(1999, 12, 31)), dtoc1(ymd(2000, 1, 1))) < 0);
    QVERIFY(datetime() < datetime::from_parts(ymd(1, 1, 1)));
    QVERIFY(date::from_dtos(QStringLiteral("        ")).empty());
    QCOMPARE(date::from_dtos(QStringLiteral("20240305")), ymd(2024, 3, 5));
    // A text of the right shape is still checked against the calendar, and one with seven digits
    // is refused by its length. Both give an empty date.
    QVERIFY(date::from_dtos(QStringLiteral("20240230")).empty());
    QVERIFY(date::from_dtos(QStringLiteral("2024035")).empty());
    QVERIFY(date::from_qdate(QDate()).empty());
}

void test_xbase::dtoc_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("century");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("empty");

    // The codes of the "date" setting, the one table every conversion follows.
    QTest::newRow("01") << 1 << false << "" << "03/05/24" << "  /  /  ";
    // The text of an empty date has the separators and width of a filled one, so it is two columns
    // longer with the century.
    QTest::newRow("01 century") << 1 << true << "" << "03/05/2024" << "  /  /    ";
    QTest::newRow("02") << 2 << false << "" << "24.03.05" << "  .  .  ";
    QTest::newRow("02 century") << 2 << true << "" << "2024.03.05" << "    .  .  ";
    QTest::newRow("03") << 3 << true << "" << "05/03/2024" << "  /  /    ";
    QTest::newRow("04") << 4 << false << "" << "05.03.24" << "  .  .  ";
    QTest::newRow("04 century") << 4 << true << "" << "05.03.2024" << "  .  .    ";
    QTest::newRow("05") << 5 << false << "" << "05-03-24" << "  -  -  ";
    QTest::newRow("06") << 6 << false << "" << "24/03/05" << "  /  /  ";
    QTest::newRow("07") << 7 << true << "" << "2024/03/05" << "    /  /  ";
    QTest::newRow("08") << 8 << false << "" << "03-05-24" << "  -  -  ";
    QTest::newRow("09") << 9 << false << "" << "03/05/24" << "  /  /  ";
    QTest::newRow("10") << 10 << false << "" << "05/03/24" << "  /  /  ";
    QTest::newRow("11") << 11 << false << "" << "24/03/05" << "  /  /  ";
    QTest::newRow("unknown code as 01") << 99 << false << "" << "03/05/24" << "  /  /  ";
    // The separator setting replaces the format's own.
    QTest::newRow("04 with mark -") << 4 << true << "-" << "05-03-2024" << "  -  -    ";
    QTest::newRow("06 with mark .") << 6 << false << "." << "24.03.05" << "  .  .  ";
}

void test_xbase::dtoc()
{
    QFETCH(int, format);
    QFETCH(bool, century);
    QFETCH(QString, mark);
    QFETCH(QString, expected);
    QFETCH(QString, empty);
    settings set = with_format(format, century);
    // An empty mark in the table leaves the setting alone, so the format's own separator is used.
    if (!mark.isEmpty())
        set.date_mark = mark.at(0);
    QCOMPARE(xbase::dtoc(ymd(2024, 3, 5), set), expected);
    QCOMPARE(xbase::dtoc(date(), set), empty);
    // Reading the text back gives the date again.
    QCOMPARE(xbase::ctod(expected, set), ymd(2024, 3, 5));
    QVERIFY(xbase::ctod(empty, set).empty());
    // The sortable form takes no settings and must stay year, month, day whatever format the row
    // has set.
    QCOMPARE(dtoc1(ymd(2024, 3, 5)), QStringLiteral("20240305"));
}

void test_xbase::system_date_formats_read_back()
{
    // No fixed text is expected for these two formats. It is enough that the text is not blank and
    // that ctod under the same settings finds the date again.
    for (int format : {12, 13}) {
        const settings set = with_format(format, false);
        for (const date d : {ymd(2024, 3, 5), ymd(1999, 12, 31)}) {
            const QString shown = xbase::dtoc(d, set);
            QVERIFY2(!shown.trimmed().isEmpty(), qPrintable(shown));
            QCOMPARE(xbase::ctod(shown, set), d);
        }
        // Here an empty date gives an empty text, not the blank shape with separators that formats
        // 1 to 11 give.
        QVERIFY(xbase::dtoc(date(), set).isEmpty());
    }
}

void test_xbase::ctod_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");  // DTOS

    QTest::newRow("american") << 1 << "3/5/2024" << "20240305";
    QTest::newRow("german") << 4 << "05.03.1960" << "19600305";
    QTest::newRow("year first") << 6 << "1960/03/05" << "19600305";
    // After "^" the order is year, month, day whatever the format, here one that would otherwise
    // read the day first.
    QTest::newRow("strict form") << 4 << "^2024-03-05" << "20240305";
    QTest::newRow("30 February") << 3 << "30/02/2024" << "        ";
    QTest::newRow("empty") << 1 << "" << "        ";
    QTest::newRow("blank shape") << 1 << "  /  /    " << "        ";
    // A date needs three numbers; the year is not filled in from the current day. Like other texts
    // that cannot be read, it gives an empty date, whose DTOS is eight blanks.
    QTest::newRow("two numbers") << 1 << "03/05" << "        ";
    QTest::newRow("letters") << 1 << "abc" << "        ";
    QTest::newRow("surrounding blanks") << 1 << "  12/31/1999 " << "19991231";
}

void test_xbase::ctod()
{
    QFETCH(int, format);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(dtos(xbase::ctod(text, with_format(format, true))), expected);
}

void test_xbase::two_digit_years_data()
{
    QTest::addColumn<int>("yy");
    QTest::addColumn<int>("year");

    QTest::newRow("00") << 0 << 2000;
    QTest::newRow("24") << 24 << 2024;
    // The two-digit years turn over between 59 and 60: 59 is 2059 and 60 is 1960. A shift of this
    // limit would move stored two-digit years by a century.
    QTest::newRow("59") << 59 << 2059;
    QTest::newRow("60") << 60 << 1960;
    QTest::newRow("99") << 99 << 1999;
    QTest::newRow("four digits stay") << 1959 << 1959;
}

void test_xbase::two_digit_years()
{
    QFETCH(int, yy);
    QFETCH(int, year);
    QCOMPARE(expand_year(yy), year);
    if (yy < 100) {
        // Padding to two digits makes 0 into "00", so the text has the usual shape. Reading it
        // back shows that ctod uses the same limit as expand_year.
        const QString text = QStringLiteral("01/02/") + QString::number(yy).rightJustified(2, u'0');
        QCOMPARE(xbase::ctod(text).year(), year);
    }
}

void test_xbase::date_arithmetic()
{
    QCOMPARE(ymd(2024, 2, 28).add_days(1), ymd(2024, 2, 29));
    QCOMPARE(ymd(2023, 2, 28).add_days(1), ymd(2023, 3, 1));
    QCOMPARE(ymd(2023, 12, 31).add_days(1), ymd(2024, 1, 1));
    QCOMPARE(ymd(2024, 3, 1).add_days(-1), ymd(2024, 2, 29));
    // 2024 is a leap year, so 366 days lead exactly to the next 1 January.
    QCOMPARE(ymd(2024, 1, 1).add_days(366), ymd(2025, 1, 1));
    QCOMPARE(ymd(2025, 1, 1) - ymd(2024, 1, 1), int64_t(366));
    QCOMPARE(ymd(2024, 1, 1) - ymd(2024, 1, 10), int64_t(-9));
    // Adding days to an empty date leaves it empty, so a missing date does not turn into a real
    // one through arithmetic.
    QVERIFY(date().add_days(5).empty());
    QCOMPARE(date::from_qdate(QDate(2024, 3, 5)).to_qdate(), QDate(2024, 3, 5));
}

void test_xbase::datetime_parts()
{
    const datetime t = datetime::from_parts(ymd(2024, 3, 5), 23, 59, 30);
    QCOMPARE(t.to_date(), ymd(2024, 3, 5));
    QCOMPARE(t.hour(), 23);
    QCOMPARE(t.minute(), 59);
    QCOMPARE(t.second(), 30);
    // A date-time counts seconds as day number times 86400 plus the seconds of the day: 23 * 3600
    // + 59 * 60 + 30 = 86370.
    QCOMPARE(t.seconds(), ymd(2024, 3, 5).jdn() * 86400 + 86370);
    const datetime next = t.add_seconds(45);
    QCOMPARE(next.to_date(), ymd(2024, 3, 6));
    // 86370 + 45 = 86415, which is 15 seconds into the next day, so the date moves on by one.
    QCOMPARE(next.seconds_of_day(), 15);
    QCOMPARE(next - t, int64_t(45));
    QCOMPARE(ttoc1(t), QStringLiteral("20240305235930"));
    QCOMPARE(ttoc(t), QStringLiteral("03/05/2024 23:59:30"));
    settings twelve;
    twelve.hours = 12;
    QCOMPARE(ttoc(t, twelve), QStringLiteral("03/05/2024 11:59:30 PM"));
    // On the twelve-hour clock the hour after midnight is written as 12 AM and not as 0.
    QCOMPARE(ttoc(datetime::from_parts(ymd(2024, 3, 5), 0, 5), twelve), QStringLiteral("03/05/2024 12:05:00 AM"));
    QCOMPARE(ctot(QStringLiteral("03/05/2024 23:59:30")), t);
    // The twelve-hour form is read although the default settings write the 24-hour form, so the PM
    // in the text decides and not the setting.
    QCOMPARE(ctot(QStringLiteral("03/05/2024 11:59:30 PM")), t);
    QCOMPARE(ctot(QStringLiteral("^2024-03-05 23:59:30")), t);
    QCOMPARE(ctot(QStringLiteral("03/05/2024")), datetime::from_parts(ymd(2024, 3, 5)));
    // An hour of 25 makes the whole text invalid; the date part is not kept by itself.
    QVERIFY(ctot(QStringLiteral("03/05/2024 25:00")).empty());
    QVERIFY(ctot(QString()).empty());
    // Without a day there is no date-time: the hour given here is dropped and the result is empty.
    QVERIFY(datetime::from_parts(date(), 10).empty());
    QVERIFY(datetime().add_seconds(10).empty());
    QCOMPARE(ttoc1(datetime()), QString(14, u' '));
    QCOMPARE(ttoc(datetime()), QStringLiteral("  /  /             "));
    const QDateTime q(QDate(2024, 3, 5), QTime(8, 15, 0));
    QCOMPARE(datetime::from_qdatetime(q).to_qdatetime(), q);
    QVERIFY(datetime::from_qdatetime(QDateTime()).empty());
}

// ---------------------------------------------------------------- code pages, values

void test_xbase::code_page_round_trip_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("windows-1252") << "windows-1252";
    QTest::newRow("windows-1250") << "windows-1250";
}

void test_xbase::code_page_round_trip()
{
    QFETCH(QString, page);
    settings set;
    set.code_page = page;
    QByteArray all;
    for (int b = 0; b < 256; ++b) {
        // Covers bytes to which the Windows page assigns no character too. They also need a
        // character of their own, or a stored text would not come back byte for byte.
        QCOMPARE(asc(chr(b, set), set), b);
        all.append(char(b));
    }
    const code_page& cp = code_page::by_name(page);
    QCOMPARE(cp.name(), page);
    const QString text = cp.decode(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(cp.encode(text), all);
    // No two bytes share a character.
    QSet<QChar> seen(text.begin(), text.end());
    // If two bytes decoded to one character, encoding could give back only one of them, and the
    // set would have fewer than 256 entries.
    QCOMPARE(seen.size(), 256);
}

void test_xbase::chr_asc_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("ch");

    QTest::newRow("A") << "windows-1252" << 65 << "A";
    QTest::newRow("euro 1252") << "windows-1252" << 0x80 << QString::fromUtf8("€");
    QTest::newRow("S caron 1252") << "windows-1252" << 0x8A << QString::fromUtf8("Š");
    QTest::newRow("u-diaeresis 1252") << "windows-1252" << 0xFC << QString::fromUtf8("ü");
    QTest::newRow("euro 1250") << "windows-1250" << 0x80 << QString::fromUtf8("€");
    QTest::newRow("A-ogonek 1250") << "windows-1250" << 0xA5 << QString::fromUtf8("Ą");
    QTest::newRow("L-stroke 1250") << "windows-1250" << 0xA3 << QString::fromUtf8("Ł");
    QTest::newRow("c caron 1250") << "windows-1250" << 0xE8 << QString::fromUtf8("č");
    // The page is also found under its short name, so a settings text need not use the full form.
    QTest::newRow("name alias") << "CP1250" << 0xE8 << QString::fromUtf8("č");
}

void test_xbase::chr_asc()
{
    QFETCH(QString, page);
    QFETCH(int, code);
    QFETCH(QString, ch);
    settings set;
    set.code_page = page;
    QCOMPARE(QString(chr(code, set)), ch);
    QCOMPARE(asc(ch[0], set), code);
    // Outside the page: "?".
    QCOMPARE(asc(QChar(u'Ж'), set), 63);
    // A code is one byte, so 256 and -1 are refused. Wrapping them round would quietly give
    // another character.
    QVERIFY_THROWS_EXCEPTION(numeric_error, chr(256, set));
    QVERIFY_THROWS_EXCEPTION(numeric_error, chr(-1, set));
    QCOMPARE(code_page::windows_1252().encode(QString::fromUtf8("Łx")), QByteArray("?x"));
}

void test_xbase::value_kinds()
{
    QCOMPARE(value().type(), kind::null);
    QCOMPARE(value("a").type(), kind::text);
    QCOMPARE(value::memo(QStringLiteral("a")).type(), kind::memo);
    QVERIFY(value::memo(QStringLiteral("a")).is_text());
    QCOMPARE(value(dec("1.5")).type(), kind::number);
    // The C++ type of the argument chooses the kind: an int gives an integer and a decimal gives a
    // number, even for the same amount.
    QCOMPARE(value(3).type(), kind::integer);
    QCOMPARE(value::currency(dec("1.5")).number().scale(), 4);
    QCOMPARE(value(true).type(), kind::logical);
    QCOMPARE(value(date()).type(), kind::date);
    QCOMPARE(value(datetime()).type(), kind::datetime);

    // The accessors do not convert: a number is not given as text, nor a text as a number. A
    // caller has to look at the kind first or be ready for the type_error.
    QVERIFY_THROWS_EXCEPTION(type_error, value(1).text());
    QVERIFY_THROWS_EXCEPTION(type_error, value("1").number());
    QVERIFY_THROWS_EXCEPTION(type_error, value().logical());
    QVERIFY_THROWS_EXCEPTION(type_error, value(true).as_date());
    QVERIFY_THROWS_EXCEPTION(type_error, value(date()).as_datetime());

    // the day of a stored date or date-time column; anything else has none
    QCOMPARE(value(ymd(2024, 3, 5)).day(), ymd(2024, 3, 5));
    // day() is the lenient counterpart of as_date: it drops the time of a date-time and gives an
    // empty date for other kinds instead of throwing, even for a text or integer that looks like a
    // date.
    QCOMPARE(value(datetime::from_parts(ymd(2024, 3, 5), 23, 59, 30)).day(), ymd(2024, 3, 5));
    QVERIFY(value().day().empty());
    QVERIFY(value("2024-03-05").day().empty());
    QVERIFY(value(20240305).day().empty());

    QVERIFY(value(dec("1.0")) == value(dec("1.00")));
    QVERIFY(!(value(1) == value(dec("1"))));  // integer and number are different kinds
    QVERIFY(!(value("a") == value::memo(QStringLiteral("a"))));
    // Equality of values is strict about trailing blanks, whereas text_equal and text_exact_equal
    // take these two texts as equal. It also tells text from memo, but ignores a number's scale.
    QVERIFY(!(value("a") == value("a ")));
    QVERIFY(value() == value::null());
}

void test_xbase::value_empty_data()
{
    QTest::addColumn<value>("v");
    QTest::addColumn<bool>("empty");

    // Null is a kind of its own and does not count as empty, so code that wants both has to ask
    // for both.
    QTest::newRow("null is not empty") << value::null() << false;
    QTest::newRow("blank text") << value("   ") << true;
    QTest::newRow("empty text") << value("") << true;
    // Tabs and line ends count as blank here, although rtrim would leave them in place.
    QTest::newRow("tabs and line ends") << value(" \t\r\n") << true;
    QTest::newRow("text") << value(" a ") << false;
    QTest::newRow("blank memo") << value::memo(QStringLiteral(" ")) << true;
    QTest::newRow("zero") << value(dec("0.00")) << true;
    QTest::newRow("number") << value(dec("0.01")) << false;
    QTest::newRow("integer zero") << value(0) << true;
    // False counts as empty like a zero, so empty() cannot tell a logical that was never set from
    // one set to false.
    QTest::newRow("false") << value(false) << true;
    QTest::newRow("true") << value(true) << false;
    QTest::newRow("empty date") << value(date()) << true;
    QTest::newRow("date") << value(ymd(2024, 1, 1)) << false;
    QTest::newRow("empty date-time") << value(datetime()) << true;
}

void test_xbase::value_empty()
{
    QFETCH(value, v);
    QFETCH(bool, empty);
    QCOMPARE(v.empty(), empty);
}

// Creates a core application without a display, which is enough for these types. The moc file has
// to be included after the class because Q_OBJECT stands in a .cpp and not in a header.
QTEST_GUILESS_MAIN(test_xbase)
#include "test_xbase.moc"

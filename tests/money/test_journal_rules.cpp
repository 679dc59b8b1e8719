// The journal's and the desk's arithmetic without a table: storno numbers, the amount a head
// is shown with, settlement lines, the shift identifier's advance, the day of a shift, the
// benefit date of desk bookings and the signature device's process data of shift events.
#include <QtTest>

#include "engines/money/desk_shift.h"
#include "engines/money/journal_closing.h"
#include "engines/money/journal_codes.h"
#include "engines/money/shift_events.h"
#include "fixtures/house_fixture.h"

using fixtures::dec;
using fixtures::ymd;
namespace journal = engines::money::journal;
namespace shift = engines::money::desk_shift;

namespace {
// Checks functions of the money engines that work from their arguments alone, against fixed inputs
// and expected results. Where a rule has many cases, a slot ending in _data names the columns and
// fills the rows, and Qt Test then runs the slot of the same name without the ending once per row,
// which fetches the columns by name. The other slots compare literals directly. Amounts and days
// travel through the tables as text and are turned into decimals and dates in the test slot, so a
// row reads as a user would write it. The slots share no state and can run in any order or singly.
QString s(const char* t) { return QString::fromUtf8(t); }
// An empty date becomes "-", so a row can expect "no day" in the same text column as an ISO date.
QString day_text(const xbase::date& d) { return d.empty() ? s("-") : d.to_qdate().toString(Qt::ISODate); }
}  // namespace

class test_journal_rules : public QObject {
    Q_OBJECT

private slots:
    void storno_numbers_data()
    {
        // The column types must match those in QFETCH exactly. The expected number is text so that
        // "none" can stand for an empty optional, which is a different answer from 0.
        QTest::addColumn<int>("voided");
        QTest::addColumn<QString>("storno");
        QTest::newRow("first head") << 1 << s("-1");
        QTest::newRow("a storno of a storno") << -1 << s("1");
        // Zero is returned as a number here. journal_void::free_storno_number is the one that
        // passes over it and takes the first free negative number.
        QTest::newRow("zero stays zero") << 0 << s("0");
        QTest::newRow("last that fits negated") << 999 << s("-999");
        // A negated number that no longer fits four characters is raised by 1000: 1000 gives -1000
        // + 1000 = 0, and 1999 gives -1999 + 1000 = -999.
        QTest::newRow("1000 wraps to 0") << 1000 << s("0");
        QTest::newRow("1500 wraps to -500") << 1500 << s("-500");
        QTest::newRow("1999 wraps to -999") << 1999 << s("-999");
        // Even raised, -2000 + 1000 = -1000 needs five characters, so there is no number to give.
        QTest::newRow("2000 cannot be written") << 2000 << s("none");
        QTest::newRow("9999 cannot be written") << 9999 << s("none");
        QTest::newRow("-999 negated") << -999 << s("999");
    }
    void storno_numbers()
    {
        QFETCH(int, voided);
        QFETCH(QString, storno);
        const std::optional<int> n = journal::storno_number(voided);
        QCOMPARE(n ? QString::number(*n) : s("none"), storno);
    }

    void shown_amount_data()
    {
        // A nonzero amount is shown as it is. With amount 0 the rows expect half the sum of the
        // payments' absolute values, with the sign of the first payment that is not zero.
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QStringList>("payments");
        QTest::addColumn<QString>("shown");
        QTest::newRow("amount wins") << s("12.50") << QStringList{s("99"), s("0"), s("0"), s("0")} << s("12.50");
        QTest::newRow("negative amount") << s("-7.20") << QStringList{s("0"), s("0"), s("0"), s("0")} << s("-7.20");
        QTest::newRow("two sides, first positive") << s("0") << QStringList{s("30"), s("-30"), s("0"), s("0")} << s("30");
        QTest::newRow("two sides, first negative") << s("0") << QStringList{s("-30"), s("30"), s("0"), s("0")} << s("-30");
        QTest::newRow("first payment empty") << s("0") << QStringList{s("0"), s("20"), s("-20"), s("0")} << s("20");
        // (10.01 + 5 + 5) / 2 = 10.005, negative because the first payment is. The half cent
        // stays: the result is not rounded.
        QTest::newRow("uneven sides") << s("0") << QStringList{s("-10.01"), s("5"), s("5"), s("0")} << s("-10.005");
        QTest::newRow("nothing") << s("0") << QStringList{s("0"), s("0"), s("0"), s("0")} << s("0");
    }
    void shown_amount()
    {
        QFETCH(QString, amount);
        QFETCH(QStringList, payments);
        QFETCH(QString, shown);
        // Each row must list four amounts that parse, since the list is indexed 0 to 3 and the
        // parse results are dereferenced without a check.
        const xbase::decimal p[4] = {*xbase::decimal::parse(payments[0]), *xbase::decimal::parse(payments[1]),
                                     *xbase::decimal::parse(payments[2]), *xbase::decimal::parse(payments[3])};
        const xbase::decimal got = journal::shown_amount(*xbase::decimal::parse(amount), p);
        QCOMPARE(got, *xbase::decimal::parse(shown));
    }

    // A settlement line has fixed places: a reader takes the key from position 3 up to "*#"
    // and the amount in hundredths after it.
    void settlement_lines()
    {
        const journal::settlement one{s("01"), 12, s("1200"), 345, dec("12.34")};
        const QString line = journal::settlement_line(one);
        QCOMPARE(line, s("*$01      121200             345*#         1234"));
        // The widths are 2 for "*$", 2 for the journal, 8 for its number, 8 for the left-aligned
        // account, 12 for the posting number, 2 for "*#" and 13 for the amount: 47 in total.
        QCOMPARE(line.size(), 47);
        QCOMPARE(line.mid(2, 30), s("01      121200             345"));
        QCOMPARE(journal::parse_settlement(line), std::optional(one));

        // The extremes of the layout: an empty account with zeros, fields filled so that no blank
        // separates them, and an amount whose sign must survive a whole part of 0. -9876543210.12
        // becomes -987654321012, which takes exactly the 13 places.
        const struct {
            journal::settlement s;
        } cases[] = {
            {{s("AB"), 0, s(""), 0, dec("0")}},
            {{s("01"), 99999999, s("12345678"), 999999999999LL, dec("-9876543210.12")}},
            {{s("02"), 7, s("4000"), 1, dec("-0.01")}},
        };
        QString text;
        std::vector<journal::settlement> all;
        for (const auto& c : cases) {
            const QString l = journal::settlement_line(c.s);
            QCOMPARE(journal::parse_settlement(l), std::optional(c.s));
            text += l + s("\r\n") + s("001/17: 12.00\r\n");  // the settled head's own notes between
            all.push_back(c.s);
        }
        // The settlements come back in the order of the text, and the note lines between them are
        // passed over.
        QCOMPARE(journal::settlements(text), all);
        // Amounts are kept to the cent.
        QCOMPARE(journal::settlement_line({s("01"), 1, s("1"), 1, dec("1.005")}).right(13), s("          101"));

        // In turn: empty, no amount part, a wrong opening mark, a key too short for its places, a
        // letter in the number and a letter in the amount. A line that is wrong in one place must
        // give nothing, not a partly filled settlement.
        for (const char* bad : {"", "*$01", "#$01      121200             345*#1234", "*$01      121200   345*#         1234",
                                "*$01      1X1200             345*#         1234", "*$01      121200             345*#       12x34"})
            QVERIFY2(!journal::parse_settlement(s(bad)), bad);
    }

    void desk_event_identity()
    {
        // Desk padded to 3, journal padded to 2 and the number right-aligned in 12 make 17
        // characters. Shorter codes are filled with blanks on the right, so the number starts at
        // the same place.
        QCOMPARE(journal::desk_ident(s("001"), s("01"), 42), s("00101          42"));
        QCOMPARE(journal::desk_ident(s("7"), s("1"), 123456789012LL), s("7  1 123456789012"));
        QCOMPARE(journal::desk_ident(s("001"), s("01"), 1).size(), 17);
        // A closed period's code in list "journal": the journal and its number as the lines store them.
        QCOMPARE(engines::money::journal_closing::period_code(s("01"), 4), s("01       4"));
        // Eight digits fill the number's field, so only the padding of the journal to two
        // characters still separates the two.
        QCOMPARE(engines::money::journal_closing::period_code(s("7"), 12345678), s("7 12345678"));
        for (const char* code : {"05", "10", "17", "18", "35"})
            QVERIFY2(journal::voidable(s(code)), code);
        // Blank and unknown codes are refused too. A voidable code is not enough for a void:
        // journal_void also refuses heads with code 10 or 35 for their state or currency.
        for (const char* code : {"12", "15", "20", "21", "24", "25", "30", "36", "40", "  ", "99"})
            QVERIFY2(!journal::voidable(s(code)), code);
    }

    void shift_advance_data()
    {
        // An identifier is yyyymmdd and a two-digit shift, with " C" behind it once closed. The
        // column late holds the minutes after midnight during which the previous day still counts.
        QTest::addColumn<QString>("anumber");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("late");
        QTest::addColumn<QString>("next");
        const QDateTime noon(QDate(2026, 3, 15), QTime(12, 0));
        const QDateTime early_16th(QDate(2026, 3, 16), QTime(1, 30));
        QTest::newRow("same day, next shift") << s("2026031505 C") << noon << 0 << s("2026031506");
        QTest::newRow("open desk keeps counting") << s("2026031505") << noon << 0 << s("2026031506");
        QTest::newRow("later day starts at 01") << s("2026031005 C") << noon << 0 << s("2026031501");
        // 01:30 less 120 minutes is 23:30 on the 15th, so the shift goes on counting. With 60
        // minutes it is 00:30 on the 16th, and the new day starts at 01.
        QTest::newRow("after midnight within the minutes") << s("2026031505 C") << early_16th << 120 << s("2026031506");
        QTest::newRow("after midnight past the minutes") << s("2026031505 C") << early_16th << 60 << s("2026031601");
        QTest::newRow("new day, no minutes") << s("2026031505 C") << early_16th << 0 << s("2026031601");
        // The clock never takes an identifier back: the 17th is kept although it is the 15th, and
        // only the shift rises.
        QTest::newRow("an identifier ahead of the clock") << s("2026031702 C") << noon << 0 << s("2026031703");
        // After 99 the count runs on into the next day as shift 00, not 01, so the identifier
        // still grows by the smallest step.
        QTest::newRow("shift 99 moves the day") << s("2026031599 C") << noon << 0 << s("2026031600");
        // Adding 1 to the digits would give 2026013200, which is no calendar day. The carry has to
        // go through the calendar, as the rows for other month ends, leap days and the year's end
        // also check.
        QTest::newRow("shift 99 on January 31") << s("2026013199 C") << QDateTime(QDate(2026, 1, 31), QTime(20, 0)) << 0
                                                << s("2026020100");
        QTest::newRow("shift 99 on April 30") << s("2026043099 C") << QDateTime(QDate(2026, 4, 30), QTime(20, 0)) << 0
                                              << s("2026050100");
        QTest::newRow("shift 99 on a leap February 28") << s("2024022899 C") << QDateTime(QDate(2024, 2, 28), QTime(9, 0))
                                                        << 0 << s("2024022900");
        QTest::newRow("shift 99 on February 29") << s("2024022999 C") << QDateTime(QDate(2024, 2, 29), QTime(9, 0)) << 0
                                                 << s("2024030100");
        QTest::newRow("shift 99 at the year's end") << s("2026123199 C") << QDateTime(QDate(2026, 12, 31), QTime(23, 0)) << 0
                                                    << s("2027010100");
        QTest::newRow("shift 99 of the day before, within the minutes")
            << s("2026033199 C") << QDateTime(QDate(2026, 4, 1), QTime(0, 30)) << 60 << s("2026040100");
        QTest::newRow("empty row text") << s("") << noon << 0 << s("2026031501");
    }
    void shift_advance()
    {
        QFETCH(QString, anumber);
        QFETCH(QDateTime, now);
        QFETCH(int, late);
        QFETCH(QString, next);
        const QString got = shift::advance(anumber, now, late);
        QCOMPARE(got, next);
        // The advance drops the closed mark, so its result names an open shift.
        QVERIFY(!shift::is_closed(got));
        QVERIFY2(!shift::shift_day(got).empty(), "every identifier the advance gives names a calendar day");
    }

    void closed_mark()
    {
        QVERIFY(shift::is_closed(s("2026031505 C")));
        QVERIFY(!shift::is_closed(s("2026031505")));
        // Trailing blanks, as a padded field has them, are not a closed mark.
        QVERIFY(!shift::is_closed(s("2026031505  ")));
        QCOMPARE(shift::closed(s("2026031505")), s("2026031505 C"));
        // Closing twice must not add a second mark.
        QCOMPARE(shift::closed(s("2026031505 C")), s("2026031505 C"));
        QCOMPARE(shift::jdayno(s("2026031505 C")), s("2026031505"));
        QCOMPARE(shift::first_shift(ymd(2026, 3, 5)), s("2026030501"));
        QCOMPARE(shift::desk_row(s("AB1")), s("pos-ab1"));
        QCOMPARE(shift::z_row(s(" 01")), s("znum-01"));
        QVERIFY(shift::is_desk(shift::shared_desk()));
        QVERIFY(!shift::is_desk(s("   ")));
        QVERIFY(shift::is_desk(s("001")));
    }

    void shift_days_data()
    {
        QTest::addColumn<QString>("jdayno");
        QTest::addColumn<QString>("day");
        QTest::newRow("plain") << s("2026031505") << s("2026-03-15");
        QTest::newRow("shift 00") << s("2026031600") << s("2026-03-16");
        // Days past the month's end are carried over: January 32 is February 1, and February 30,
        // 2026 is March 2. Month 13 and day 00 are not carried and give no day.
        QTest::newRow("past the month's end, as older desks wrote it") << s("2026013200") << s("2026-02-01");
        QTest::newRow("past February's end") << s("2026023001") << s("2026-03-02");
        QTest::newRow("month 13") << s("2026133101") << s("-");
        QTest::newRow("day 00") << s("2026030001") << s("-");
        // This text has ten characters like a real identifier, so its length alone cannot rule it
        // out.
        QTest::newRow("not digits") << s("2026-03-15") << s("-");
        QTest::newRow("empty") << s("") << s("-");
    }
    void shift_days()
    {
        QFETCH(QString, jdayno);
        QFETCH(QString, day);
        QCOMPARE(day_text(shift::shift_day(jdayno)), day);
    }

    void z_numbers()
    {
        // The counter holds the base plus the last number, and next_z takes the base off and adds
        // 1: 90000041 gives 42.
        QCOMPARE(shift::next_z(shift::z_base), 1LL);
        QCOMPARE(shift::next_z(shift::z_base + 41), 42LL);
        QCOMPARE(shift::z_base + shift::next_z(shift::z_base), 90000001LL);
    }

    void benefit_dates_data()
    {
        // With by_shift 0 the date is the day of booking, else the day of the shift. A shift day
        // that is not after the cut-off moves to the day following the cut-off.
        QTest::addColumn<int>("by_shift");
        QTest::addColumn<QString>("jdayno");
        QTest::addColumn<QString>("cutoff");
        QTest::addColumn<QString>("day");
        QTest::newRow("dated by booking time") << 0 << s("2026031402") << s("") << s("2026-03-15");
        QTest::newRow("booking time ignores the cut-off") << 0 << s("2026031402") << s("2026-03-20") << s("2026-03-15");
        QTest::newRow("dated by shift") << 60 << s("2026031402") << s("") << s("2026-03-14");
        QTest::newRow("shift day after the cut-off") << 60 << s("2026031402") << s("2026-03-13") << s("2026-03-14");
        // The 14th is not after the cut-off of the 14th, so the date becomes the 15th.
        QTest::newRow("shift day on the cut-off") << 60 << s("2026031402") << s("2026-03-14") << s("2026-03-15");
        // The moved date may lie after the booking itself: cut-off the 16th gives the 17th for a
        // booking on the 15th.
        QTest::newRow("shift day before the cut-off") << 60 << s("2026031402") << s("2026-03-16") << s("2026-03-17");
    }
    void benefit_dates()
    {
        QFETCH(int, by_shift);
        QFETCH(QString, jdayno);
        QFETCH(QString, cutoff);
        QFETCH(QString, day);
        const xbase::date cut = cutoff.isEmpty() ? xbase::date() : xbase::date::from_qdate(QDate::fromString(cutoff, Qt::ISODate));
        // The booking time is fixed at 01:10 on the 15th while the shift is of the 14th, so the
        // two ways of dating give different days.
        QCOMPARE(day_text(shift::benefit_date(by_shift, jdayno, cut, QDateTime(QDate(2026, 3, 15), QTime(1, 10)))), day);
    }

    void process_data_data()
    {
        QTest::addColumn<QString>("transact");
        QTest::addColumn<QString>("difference");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("data");
        QTest::newRow("start of shift") << s("30") << s("0") << s("SonstigerVorgang") << s("Kasseneroeffnung");
        QTest::newRow("drawer") << s("40") << s("0") << s("SonstigerVorgang") << s("OeffnenSchublade");
        // The difference stands in the fifth amount and again as the cash payment, both with two
        // decimals and the same sign.
        QTest::newRow("closing short") << s("25") << s("-3.5") << s("Kassenbeleg-V1")
                                       << s("Beleg^0.00_0.00_0.00_0.00_-3.50^-3.50:Bar");
        QTest::newRow("opening over") << s("24") << s("12") << s("Kassenbeleg-V1")
                                      << s("Beleg^0.00_0.00_0.00_0.00_12.00^12.00:Bar");
        // Without a difference the payment part goes together with its "^".
        QTest::newRow("no difference") << s("25") << s("0") << s("Kassenbeleg-V1") << s("Beleg^0.00_0.00_0.00_0.00_0.00");
        QTest::newRow("no grouping") << s("25") << s("1234567.891") << s("Kassenbeleg-V1")
                                     << s("Beleg^0.00_0.00_0.00_0.00_1234567.89^1234567.89:Bar");
        // The amount is rounded before it is compared with zero, so -0.004 leaves neither a
        // "-0.00" nor a payment part. -0.005 rounds away from zero to -0.01 and counts as a
        // difference.
        QTest::newRow("below a cent is none") << s("24") << s("-0.004") << s("Kassenbeleg-V1")
                                              << s("Beleg^0.00_0.00_0.00_0.00_0.00");
        QTest::newRow("a cent short") << s("24") << s("-0.005") << s("Kassenbeleg-V1")
                                      << s("Beleg^0.00_0.00_0.00_0.00_-0.01^-0.01:Bar");
    }
    void process_data()
    {
        QFETCH(QString, transact);
        QFETCH(QString, difference);
        QFETCH(QString, type);
        QFETCH(QString, data);
        QCOMPARE(engines::money::shift_events::process_type(transact), type);
        QCOMPARE(engines::money::shift_events::process_data(transact, *xbase::decimal::parse(difference)), data);
    }
};

// Runs the class under a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(test_journal_rules)
#include "test_journal_rules.moc"

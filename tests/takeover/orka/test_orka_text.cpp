// The readers and text rules of the Orka export files, each as a table of cases: the row
// reader (code page 437 against iconv, quotes, line ends, surplus fields), the row drops,
// dates, amounts, room numbers and types, meeting-room slots, guest codes, the guest and
// contact rules; and the bad inputs of the fuzz corpus, which must give rows or nothing.
#include <QtTest>

#include <QDir>
#include <QProcess>

#include "engines/takeover/orka_text.h"
#include "orka_properties.h"

using namespace engines::takeover::orka;

namespace {

// Decodes as UTF-8, so umlauts in the literals below survive; a Latin-1 decode would turn "Müller"
// into two wrong characters for the ü.
QString u(const char* t) { return QString::fromUtf8(t); }

// A row of fields A, B, C ... from (column, text) pairs.
QStringList row_of(std::initializer_list<std::pair<const char*, const char*>> cells)
{
    // The list grows with empty fields up to the highest column named, so {"D", "x"} gives four
    // fields, the first three empty, and the pairs may come in any order. Column names must be
    // valid: column_index gives -1 for others, the padding loop then adds nothing and r[i] is out
    // of range.
    QStringList r;
    for (const auto& [col, text] : cells) {
        const int i = column_index(QString::fromLatin1(col));
        while (r.size() <= i)
            r << QString();
        r[i] = u(text);
    }
    return r;
}

}  // namespace

class test_orka_text : public QObject {
    Q_OBJECT
private slots:
    void code_page_437_against_iconv()
    {
        QByteArray all;
        // An int counter is needed to reach 255 and stop. Starting at 32 keeps control characters
        // out, so no tab or line end can split the bytes: one row with one field is expected.
        for (int b = 32; b < 256; ++b)
            if (b != '\t' && b != '\n' && b != '\r' && b != '"')
                all.append(char(b));
        QProcess iconv;
        iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP437"), QStringLiteral("-t"), QStringLiteral("UTF-8")});
        QVERIFY(iconv.waitForStarted());
        iconv.write(all);
        // iconv reads its input up to end of file. Without closing the channel it would keep
        // waiting, and waitForFinished would time out.
        iconv.closeWriteChannel();
        QVERIFY(iconv.waitForFinished());
        const QString oracle = QString::fromUtf8(iconv.readAllStandardOutput());
        const auto rows = read_tra(all);
        QCOMPARE(rows.size(), size_t(1));
        // The first byte is a blank, so equality also shows that the reader does not trim a field.
        QCOMPARE(rows[0].value(0), oracle);
    }

    void rows_and_fields()
    {
        // Both CR LF and LF end a row, and the last row needs no line end. A tab before the line
        // end opens one more empty field, which is why the first row has three. The empty line
        // counts as a row with a single empty field.
        const auto rows = read_tra("\"Meier\"\tB\t\r\n\"a\"b\"\t\"\"\n\nlast");
        QCOMPARE(rows.size(), size_t(4));
        QCOMPARE(rows[0], (QStringList{u("Meier"), u("B"), QString()}));
        QCOMPARE(rows[1], (QStringList{u("a\"b"), QString()}));  // only enclosing quotes go
        QCOMPARE(rows[2], QStringList{QString()});
        QCOMPARE(rows[3], QStringList{u("last")});
        QCOMPARE(cell(rows[0], u"B"), u("B"));
        QCOMPARE(cell(rows[0], u"AC"), QString());  // a missing field reads empty
        QByteArray wide;
        // Each tab opens another field, so without a limit this row would have 201.
        for (int i = 0; i < 200; ++i)
            wide += "x\t";
        QCOMPARE(read_tra(wide)[0].size(), qsizetype(max_columns));  // surplus fields are ignored
        // No bytes at all give no row, unlike an empty line.
        QVERIFY(read_tra("").empty());
    }

    void column_names()
    {
        // The letters count like digits 1 to 26 without a zero, less one for the index: AP is 1 *
        // 26 + 16 - 1 = 41. ZZ at 701 and AAA at 702 check the step from two letters to three.
        for (const auto& [i, name] : {std::pair{0, "A"}, {25, "Z"}, {26, "AA"}, {28, "AC"}, {31, "AF"}, {33, "AH"}, {41, "AP"}, {701, "ZZ"}, {702, "AAA"}}) {
            QCOMPARE(column_name(i), QString::fromLatin1(name));
            QCOMPARE(column_index(QString::fromLatin1(name)), i);
        }
        // Lower case is not accepted, and an empty name is no column.
        QCOMPARE(column_index(u"a1"), -1);
        QCOMPARE(column_index(u""), -1);
    }

    void drops()
    {
        const auto rows = [](int n) {
            std::vector<QStringList> r;
            for (int i = 1; i <= n; ++i)
                r.push_back({QString::number(i)});
            return r;
        };
        // Edges takes two rows from each end, so four rows or fewer must leave nothing, and a
        // short file must not make the count run below zero.
        for (int n : {0, 1, 4}) {
            auto r = rows(n);
            drop_rows(r, drop::edges);
            QVERIFY(r.empty());
        }
        auto r = rows(7);
        drop_rows(r, drop::edges);
        QCOMPARE(r.size(), size_t(3));
        QCOMPARE(r.front()[0], u("3"));
        QCOMPARE(r.back()[0], u("5"));
        // Decimals count: cutting 0,5 to its whole part would make it zero and leave one row
        // instead of two. An empty A is dropped like a zero.
        std::vector<QStringList> z{{u("0")}, {u("")}, {u("0,00")}, {u("0,5")}, {u("12")}};
        drop_rows(z, drop::zero_a);
        QCOMPARE(z.size(), size_t(2));
        // A blank D and a row too short to have a D both count as empty.
        std::vector<QStringList> d{row_of({{"D", " "}}), row_of({{"D", "x"}}), row_of({{"A", "y"}})};
        drop_rows(d, drop::empty_d);
        QCOMPARE(d.size(), size_t(1));
    }

    void dates_data()
    {
        // QFETCH in dates() looks these columns up by name and type, and every newRow must stream
        // its values in this order.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("four-digit year") << u("15.08.2011") << QDate(2011, 8, 15);
        QTest::newRow("two-digit year") << u("15.08.11") << QDate(2011, 8, 15);
        // This row and the next fix the turn of the century for two-digit years: 86 still belongs
        // to 19xx, 85 already to 20xx.
        QTest::newRow("86 is 1986") << u("03.03.86") << QDate(1986, 3, 3);
        QTest::newRow("85 is 2085") << u("03.03.85") << QDate(2085, 3, 3);
        QTest::newRow("trailing blanks") << u("15.08.2011  ") << QDate(2011, 8, 15);
        QTest::newRow("other separators") << u("15/08/2011") << QDate(2011, 8, 15);
        QTest::newRow("31 February") << u("31.02.2011") << QDate();
        QTest::newRow("empty") << QString() << QDate();
        QTest::newRow("blanks") << u("   ") << QDate();
        QTest::newRow("no date") << u("gestern") << QDate();
        QTest::newRow("zero") << u("00.00.0000") << QDate();
    }
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        const xbase::date d = getdate(text);
        // Unreadable dates come back as an empty xbase::date; it is mapped to a null QDate so that
        // it compares equal to the QDate() in the table.
        QCOMPARE(d.empty() ? QDate() : QDate(d.year(), d.month(), d.day()), expected);
    }

    void amounts()
    {
        // Dots group thousands and the comma starts the decimals. A third decimal rounds half away
        // from zero: 12,345 gives 1235 and -0,005 gives -1. Reading stops at the first character
        // that does not fit, so "3,1x" is 310 and "abc" is 0, not an error. The last case, with 13
        // whole digits, must still be accepted.
        for (const auto& [text, cents] : {std::pair{"1.234,56", 123456LL}, {"", 0LL}, {"-12,5", -1250LL}, {"0,005", 1LL},
                                          {"-0,005", -1LL}, {" 7", 700LL}, {"12,345", 1235LL}, {"3,1x", 310LL}, {"abc", 0LL},
                                          {"1.000.000", 100000000LL}, {"9.999.999.999.999,99", 999999999999999LL}})
            QCOMPARE(amount_cents(u(text)), std::optional<long long>(cents));
        QCOMPARE(amount_cents(u("12345678901234")), std::nullopt);  // 14 whole digits: reported, not wrapped
        QCOMPARE(whole_number(u("12A")), std::optional<long long>(12));
        QCOMPARE(whole_number(u("1234567890123456")), std::nullopt);
    }

    void room_numbers()
    {
        struct c {
            const char* text;
            int width;
            bool both;
            std::optional<QString> expected;
        };
        // With width 3 the thousands digit falls away up to 8999, so 1101 and 2101 both become
        // 101, while 9000 is refused; with width 4 it is kept. Leading digits decide, so "12A" is
        // 012. Text that starts with a letter stays text: leading blanks always go, trailing ones
        // only when both is set.
        for (const c& t : {c{"7", 3, false, u("007")}, c{"7", 4, false, u("0007")}, c{"101", 3, false, u("101")},
                           c{"1101", 3, false, u("101")}, c{"2101", 3, false, u("101")}, c{"8999", 3, false, u("999")},
                           c{"9000", 3, false, std::nullopt}, c{"9000", 4, false, u("9000")}, c{"90000", 4, false, std::nullopt},
                           c{" A12 ", 3, false, u("A12 ")}, c{" A12 ", 3, true, u("A12")}, c{"12A", 3, false, u("012")},
                           c{"-5", 3, false, std::nullopt}})
            QCOMPARE(room_number(u(t.text), t.width, t.both), t.expected);
        // Zero beds give a blank type, and counts above 8 or below zero end up in type 8.
        for (const auto& [beds, rtype, rt] : {std::tuple{0LL, " ", 0}, {1LL, "1", 1}, {6LL, "6", 6}, {8LL, "8", 8}, {12LL, "8", 8}, {-1LL, "8", 8}}) {
            QCOMPARE(room_type_of(beds).rtype, u(rtype));
            QCOMPARE(room_type_of(beds).rt, rt);
        }
    }

    void meeting_room_slots()
    {
        struct c {
            const char *start, *end, *flags;
        };
        // Each of the ten characters is one slot of the day. An end on a slot boundary does not
        // take the next slot: 08:00 to 12:00 fills the first three, and 12:30 falls into the
        // fourth. An end of 00:00:00 after a 14:00 start runs to the last slot. An end equal to
        // the start, or an empty one, marks just the slot of the start.
        for (const c& t : {c{"08:00:00", "12:00:00", "BBB       "}, c{"12:30:00", "12:45:00", "   B      "},
                           c{"19:00:00", "22:00:00", "         B"}, c{"14:00:00", "00:00:00", "     BBBBB"},
                           c{"00:00:00", "23:59:59", "BBBBBBBBBB"}, c{"00:00:00", "11:00:00", "BB        "},
                           c{"10:00:00", "10:00:00", " B        "}, c{"17:59:59", "18:00:00", "        B "},
                           c{"15:00:00", "", "      B   "}})
            QCOMPARE(engines::takeover::orka::mark_slots(QString(10, u' '), u(t.start), u(t.end)), u(t.flags));
        // a second booking adds its slots to those of the first
        QCOMPARE(engines::takeover::orka::mark_slots(u("BBB       "), u"19:00:00", u"20:00:00"), u("BBB      B"));
        // Seconds are cut, not rounded; rounding 23:59:59 would reach midnight.
        QCOMPARE(slot_info(u"14:00:00", u"23:59:59"), u("14:00-23:59"));
    }

    void guest_codes()
    {
        // An empty code is a valid result for 0, 98, 99 and empty text, distinct from the nullopt
        // below. Thousands are dropped first, so 1012 gives the same code as 12. Numbers without a
        // special code are padded to two digits, as 5 to 05.
        for (const auto& [g, code] : {std::pair{"12", "063"}, {"5", "05"}, {"", ""}, {"0", ""}, {"98", ""}, {"99", ""},
                                      {"13", "069"}, {"14", "07"}, {"71", "061"}, {"72", "066"}, {"73", "065"},
                                      {"74", "064"}, {"76", "068"}, {"97", "063"}, {"1012", "063"}, {"40", "40"}})
            QCOMPARE(guest_code(u(g)), std::optional<QString>(u(code)));
        QCOMPARE(guest_code(u("9000")), std::nullopt);  // out of range: reported by the step
        QCOMPARE(guest_code(u("-1")), std::nullopt);
    }

    void guest_names_and_salutations()
    {
        // With B empty, A splits at the comma into last and first name. M is cut to ten characters
        // for match2.
        const guest_fields g = guest_of(row_of({{"A", "Müller, Hans"}, {"Z", "2"}, {"M", "0000000001xx"}}));
        QCOMPARE(g.lastname, u("Müller"));
        QCOMPARE(g.firstname, u("Hans"));
        QCOMPARE(g.name2, u("Hans Müller"));
        QCOMPARE(g.match1, u("MÜLLER"));
        QCOMPARE(g.match2, u("0000000001"));
        QCOMPARE(g.salutation, u("Sehr geehrter Herr Müller,"));
        QCOMPARE(g.salut1, u("Herrn"));
        // With B and F both filled, A is the firm and B the person. Z is 1 here, yet the
        // salutation stays the general one.
        const guest_fields firm = guest_of(row_of({{"A", "Reisebüro Sonne"}, {"B", "Schulz"}, {"F", "Gruppe"}, {"Z", "1"}}));
        QCOMPARE(firm.name1, u("Reisebüro Sonne"));
        QCOMPARE(firm.lastname, u("Schulz"));
        QCOMPARE(firm.name3, u("Gruppe"));
        QCOMPARE(firm.match1, u("REISEBÜRO SONNE"));
        QCOMPARE(firm.salutation, u("Sehr geehrte Damen und Herren,"));
        QCOMPARE(firm.salut1, QString());  // the default stays
        for (const auto& [z, text, salut1] : {std::tuple{"1", "Sehr geehrte Frau Roth,", "Frau"}, {"3", "Sehr geehrte Familie Roth,", "Frau"},
                                              {"4", "Sehr geehrte Damen und Herren,", ""}}) {
            // The blank before the comma must not stay in the last name, or it would show up in
            // the salutation.
            const guest_fields s = guest_of(row_of({{"A", "Roth ,Eva"}, {"Z", z}}));
            QCOMPARE(s.salutation, u(text));
            QCOMPARE(s.salut1, u(salut1));
        }
        // B alone is a further name line; then the comma does not split
        const guest_fields b = guest_of(row_of({{"A", "Roth, Eva"}, {"B", "c/o Hotel"}}));
        QCOMPARE(b.lastname, u("Roth, Eva"));
        QCOMPARE(b.name3, u("c/o Hotel"));
        QCOMPARE(b.firstname, QString());
    }

    void guest_post_codes_and_nations()
    {
        // Numeric post codes in D are padded to five digits, and text without a number becomes
        // 00000. The code in AA is text: trimmed and put in upper case.
        QCOMPARE(guest_of(row_of({{"D", "1067"}})).zip, u("01067"));
        QCOMPARE(guest_of(row_of({{"D", "x"}})).zip, u("00000"));
        QCOMPARE(guest_of(row_of({{"AA", " sw1a 1aa"}})).zip, u("SW1A 1AA"));
        QVERIFY(!guest_of(row_of({{"D", "1234567"}})).problems.isEmpty());  // no six-digit overflow
        // These three values of H all lead to the home nation, padded to three characters. nation2
        // stays empty until finish_nation fills it from the region passed in, so the order of the
        // checks matters.
        for (const char* h : {"1", "100", "2"}) {
            guest_fields g = guest_of(row_of({{"H", h}, {"D", "80331"}, {"C", "München"}}));
            QCOMPARE(g.nation1, u("D  "));
            QCOMPARE(g.nation2, QString());
            QCOMPARE(zip_country(g.nation1), u("D  "));
            finish_nation(g, u("BAY"));
            QCOMPARE(g.nation2, u("025"));
            QCOMPARE(g.zip_city, u("80331 München"));
        }
        // A foreign guest takes the nation from Y and the post code from AA, and the city line
        // gets the nation as a prefix.
        guest_fields f = guest_of(row_of({{"H", "0"}, {"Y", "gb"}, {"AA", "w1"}, {"C", "London"}}));
        QCOMPARE(f.nation1, u("GB"));
        QCOMPARE(f.nation2, QString());
        QCOMPARE(f.zip_city, u("GB-W1 London"));
        QCOMPARE(zip_country(f.nation1), QString());
        QCOMPARE(guest_of(row_of({{"H", "45"}, {"Y", "1X"}})).nation1, QString());  // a code not beginning with a letter
        // The thousands digit is dropped and the rest padded to three digits: 1045 becomes 045.
        QCOMPARE(guest_of(row_of({{"H", "1045"}})).nation2, u("045"));
        guest_fields kept = guest_of(row_of({{"H", "45"}}));
        finish_nation(kept, u("BAY"));
        QCOMPARE(kept.nation2, u("045"));  // a region of the file stays
        QCOMPARE(guest_of(row_of({{"I", "1"}})).user13, u("1"));
        QCOMPARE(guest_of(row_of({{"E", "01.02.03"}})).wdate, xbase::date::from_ymd(2003, 2, 1));
    }

    void contacts()
    {
        struct c {
            const char *n, *y, *z, *phone, *phone2;
        };
        // Y moves up to phone when N is empty; otherwise it is the second number, unless it equals
        // N after trimming. Z takes precedence over Y as the second number, but never moves up to
        // phone.
        for (const c& t : {c{"", "0711", "", "0711", ""}, c{"0711", "0712", "", "0711", "0712"}, c{"0711", " 0711 ", "", "0711", ""},
                           c{"0711", "0712", "0799", "0711", "0799"}, c{"", "", "0799", "", "0799"}}) {
            const contact_fields k = contact_of(row_of({{"N", t.n}, {"Y", t.y}, {"Z", t.z}}));
            QCOMPARE(k.phone, u(t.phone));
            QCOMPARE(k.phone2, u(t.phone2));
        }
        const contact_fields k = contact_of(row_of({{"A", " 12345678901"}, {"J", " Berg"}, {"L", "ab1"}, {"X", "  note  "}, {"AH", "1"}}));
        // The blank is trimmed before the cut to ten digits; otherwise it would use up one of the
        // ten places after AN.
        QCOMPARE(k.match2, u("AN1234567890"));
        QCOMPARE(k.lastname, u("Berg"));
        QCOMPARE(k.match1, u("BERG"));
        QCOMPARE(k.zip, u("AB1"));
        QCOMPARE(k.memo, u("note"));
        QVERIFY(k.adr_lock);
        QCOMPARE(k.salutation, u("Sehr geehrte Damen und Herren,"));
        // Right-aligned to ten characters.
        QCOMPARE(guest_number(3000), u("      3000"));
        // The end is the next hundred strictly above the number, so 3000 gives 3100 and not
        // itself.
        QCOMPARE(block_end(3000), 3100LL);
        QCOMPARE(block_end(3050), 3100LL);
        QCOMPARE(block_end(3099), 3100LL);
    }

    void fuzz_corpus()
    {
        // ORKA_CORPUS must be defined by the build as a string literal, since QStringLiteral
        // accepts nothing else.
        const QDir dir(QStringLiteral(ORKA_CORPUS));
        const QStringList files = dir.entryList(QDir::Files);
        // A wrong path also lists no files; without this check the loop would not run and the test
        // would pass.
        QVERIFY(!files.isEmpty());
        for (const QString& name : files) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The file name is the failure message, as the slot ends at the first input that
            // fails.
            QVERIFY2(orka_properties::hold(f.readAll()), qPrintable(name));
        }
    }
};

// No application object is created, so the iconv test relies on the blocking waitFor calls instead
// of an event loop. The moc include below is needed because the Q_OBJECT class is defined in a
// source file.
QTEST_APPLESS_MAIN(test_orka_text)
#include "test_orka_text.moc"

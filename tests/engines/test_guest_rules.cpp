// The guest file's rules as plain functions: Soundex, particles, match codes and their
// suggestions, salutations, one-line addresses, numbers and masks, card strings and the
// change log's lines.
#include <QtTest>

#include "engines/guests/guest_rules.h"
#include "engines/prices/cash_program.h"
#include "engines/prices/cash_record.h"
#include "platform/xbase/soundex.h"

using namespace engines::guests;
using engines::prices::cash_params;
using engines::prices::cash_record_input;
using engines::prices::cash_record_text;

// Qt Test runs each private slot as a test of its own, and a slot named with the suffix _data
// first fills a table for the slot of the same name. That slot then runs once per row, reading the
// columns by name through QFETCH. The other slots carry their values inline. The class has no data
// members, so nothing passes from one test to the next and their order doesn't matter. The rules
// under test are called directly with plain values, and today's date, the home nation and the time
// stamps are passed in too, so the expected results don't depend on the clock or on settings.
class test_guest_rules : public QObject {
    Q_OBJECT
private slots:
    void soundex_data();
    void soundex();
    void particles_data();
    void particles();
    void match_codes_data();
    void match_codes();
    void suggestions_and_names();
    void salutations_data();
    void salutations();
    void one_line_data();
    void one_line();
    void inward_part();
    void numbers();
    void card_strings();
    void birth_window();
    void change_log_lines();
    void cash_record_layout();
};

void test_guest_rules::soundex_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("Robert") << "Robert" << "R163";
    QTest::newRow("Rupert") << "Rupert" << "R163";
    QTest::newRow("Rubin") << "Rubin" << "R150";
    // S and C both have code 2 and only an H stands between them, so they give one digit: A, 2, R
    // 6, F 1. If the H separated them, the result would be A226.
    QTest::newRow("Ashcraft: H between equal codes") << "Ashcraft" << "A261";
    // Here a vowel does separate equal codes: M gives 5, C and Z together one 2, and the K after
    // the A a second 2.
    QTest::newRow("Tymczak") << "Tymczak" << "T522";
    // P and F share code 1, so the F after the initial adds no digit, and S, T, R give 236.
    QTest::newRow("Pfister: first letter's code") << "Pfister" << "P236";
    QTest::newRow("Honeyman") << "Honeyman" << "H555";
    QTest::newRow("Meyer") << "Meyer" << "M600";
    QTest::newRow("Meier") << "Meier" << "M600";
    QTest::newRow("Mayer") << "Mayer" << "M600";
    QTest::newRow("Müller as Muller") << QStringLiteral("M\u00fcller") << "M460";
    QTest::newRow("lower case, blanks") << "  lee " << "L000";
    // Without any letter the result is four zeros, not an empty string.
    QTest::newRow("empty") << "" << "0000";
    QTest::newRow("no letter") << "12 -" << "0000";
}

void test_guest_rules::soundex()
{
    QFETCH(QString, name);
    QFETCH(QString, code);
    QCOMPARE(xbase::soundex(name), code);
}

void test_guest_rules::particles_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("two particles") << "VAN DER BERG" << "BERG";
    QTest::newRow("de la") << "DE LA CRUZ" << "CRUZ";
    QTest::newRow("whole words only") << "VANDERBERG" << "VANDERBERG";
    // Each particle is taken off at most once, so the second DE survives as part of the name.
    QTest::newRow("equal particles: only the first") << "DE DE ROSA" << "DE ROSA";
    QTest::newRow("particle alone") << "VAN" << "";
    QTest::newRow("apostrophe t") << "IN 'T VELD" << "VELD";
}

void test_guest_rules::particles()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(removeprefix(in), out);
}

void test_guest_rules::match_codes_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("matchdef");
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // The "-" comes from value_or() in match_codes(), so a row expecting it fails if the rule
    // returns an empty string instead of no value.
    QTest::addColumn<QString>("expect");  // "-" = none
    const int name1 = int(name_box::name1), last = int(name_box::lastname), first = int(name_box::firstname),
              city = int(name_box::city);
    QTest::newRow("default: last name") << last << " " << "001" << "Jan" << "Smith" << "SMITH";
    // With "5" the code waits for the first name: leaving the last name box writes nothing, and
    // leaving the first name box then writes "SMITH, JAN", or just "SMITH" if no first name was
    // given.
    QTest::newRow("5: last name writes nothing") << last << "5" << "001" << "" << "Smith" << "-";
    QTest::newRow("5: first name gives the pair") << first << "5" << "001" << "Jan" << "Smith" << "SMITH, JAN";
    QTest::newRow("5: empty first name gives the last") << first << "5" << "001" << "" << "Smith" << "SMITH";
    QTest::newRow("default: first name writes nothing") << first << " " << "001" << "Jan" << "Smith" << "-";
    // The org "WOJ" takes the particles off before the code is built, also for the pair in the
    // next row. A name that is nothing but a particle leaves no text, and then no code is written
    // at all.
    QTest::newRow("WOJ particles") << last << " " << "WOJ" << "" << "van der Berg" << "BERG";
    QTest::newRow("WOJ 5 pair") << first << "5" << "WOJ" << "Jan" << "van der Berg" << "BERG, JAN";
    QTest::newRow("WOJ particle alone") << last << " " << "WOJ" << "" << "Van" << "-";
    QTest::newRow("3: never") << last << "3" << "001" << "" << "Smith" << "-";
    QTest::newRow("4: city only") << city << "4" << "001" << "" << "" << "BERLIN";
    QTest::newRow("4: not the last name") << last << "4" << "001" << "" << "Smith" << "-";
    QTest::newRow("2: not the city") << city << "2" << "001" << "" << "" << "-";
    QTest::newRow("2: name line") << name1 << "2" << "001" << "" << "" << "HOTEL ZUR POST";
    QTest::newRow("3: no name line") << name1 << "3" << "001" << "" << "" << "-";
}

void test_guest_rules::match_codes()
{
    QFETCH(int, box);
    QFETCH(QString, matchdef);
    QFETCH(QString, org);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, expect);
    // The last name goes before the first name here, while the table has them the other way round.
    // Both are strings, so a swap would compile and only show up in the expected codes.
    const auto m = match_from_box(name_box(box), matchdef, org, QStringLiteral("Hotel Zur Post"), last, first,
                                  QStringLiteral("Berlin"));
    QCOMPARE(m.value_or(QStringLiteral("-")), expect);
}

void test_guest_rules::suggestions_and_names()
{
    // The words of both name lines come first, then the city and last the pair, all in capitals.
    // SMITH is listed once although it occurs in the second name line and as the last name. The
    // arguments again take the last name before the first.
    QCOMPARE(match_suggestions(QStringLiteral("Hotel Zur Post"), QStringLiteral("Jan Smith"), QStringLiteral("Berlin"),
                               QStringLiteral("Smith"), QStringLiteral("Jan")),
             QStringList({"HOTEL", "ZUR", "POST", "JAN", "SMITH", "BERLIN", "SMITH, JAN"}));
    QCOMPARE(full_name(QStringLiteral("Jan"), QStringLiteral("Smith")), QStringLiteral("Jan Smith"));
    QCOMPARE(full_name(QString(), QStringLiteral("Smith")), QStringLiteral("Smith"));
    // 30 + 1 + 30 characters would make 61, so the result is cut to the limit of 40.
    QCOMPARE(full_name(QString(30, u'A'), QString(30, u'B'), 40).size(), 40);
    // The parts are joined without a separator. Blanks at the end of a part are dropped, those
    // inside it stay, and empty parts add nothing.
    QCOMPARE(blacklist_key(QStringLiteral("Acme "), QStringLiteral("Jan Smith"), {}, QStringLiteral("Berlin"), {}, {}, {}, {}),
             QStringLiteral("ACMEJAN SMITHBERLIN"));
}

void test_guest_rules::salutations_data()
{
    QTest::addColumn<QString>("descript");
    QTest::addColumn<QString>("abbr");
    QTest::addColumn<QString>("name3");
    QTest::addColumn<QString>("expect");
    // The abbreviation picks the name: X the last, F the first, B both, and an empty one leaves
    // the text as it is. A comma at the end of the text stays at the end, with the name put in
    // front of it.
    QTest::newRow("comma: name before it") << "Dear Mr," << "X" << "" << "Dear Mr Smith,";
    QTest::newRow("first name") << "Dear," << "F" << "" << "Dear Jan,";
    QTest::newRow("both names") << "Hello" << "B" << "" << "Hello Jan Smith";
    QTest::newRow("no abbreviation") << "Dear Sir or Madam," << "" << "" << "Dear Sir or Madam,";
    QTest::newRow("addition gives the name") << "Dear Ms," << "X" << "Anna Miller" << "Dear Ms Miller,";
}

void test_guest_rules::salutations()
{
    QFETCH(QString, descript);
    QFETCH(QString, abbr);
    QFETCH(QString, name3);
    QFETCH(QString, expect);
    // Unlike match_from_box(), this takes the first name before the last.
    QCOMPARE(build_salutation(descript, abbr, QStringLiteral("Jan Smith"), name3, QStringLiteral("Jan"), QStringLiteral("Smith")),
             expect);
}

void test_guest_rules::one_line_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("nation");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("expect");
    // The home nation is "USA" in all rows, set in one_line(). A nation equal to it, or empty, is
    // home and is not printed.
    QTest::newRow("01 home") << "01" << "USA" << "" << "12345 Springfield";
    QTest::newRow("01 abroad") << "01" << "D" << "" << "D-12345 Springfield";
    QTest::newRow("01 empty nation is home") << "01" << "" << "" << "12345 Springfield";
    QTest::newRow("02 home") << "02" << "USA" << "IL" << "IL, Springfield 12345";
    // An empty state drops out together with its comma, so no ", ," is left behind.
    QTest::newRow("03 no state") << "03" << "USA" << "" << "Springfield, 12345";
    QTest::newRow("03 abroad") << "03" << "CAN" << "ON" << "Springfield, ON, 12345, CAN";
    // Code 04 leaves the state out even when it is filled: ON doesn't appear.
    QTest::newRow("04") << "04" << "CAN" << "ON" << "Springfield, 12345, CAN";
    QTest::newRow("05 home") << "05" << "USA" << "IL" << "Springfield, IL 12345";
    QTest::newRow("05 abroad") << "05" << "CAN" << "ON" << "CAN Springfield, ON 12345";
    QTest::newRow("99 typed") << "99" << "USA" << "" << "-";
}

void test_guest_rules::one_line()
{
    QFETCH(QString, code);
    QFETCH(QString, nation);
    QFETCH(QString, state);
    QFETCH(QString, expect);
    QCOMPARE(one_line_address(code, nation, QStringLiteral("USA"), QStringLiteral("12345"), QStringLiteral("Springfield"), state)
                 .value_or(QStringLiteral("-")),
             expect);
}

void test_guest_rules::inward_part()
{
    // The arguments are nation, old code, new code. For GB and NL the old second part is kept when
    // only the first was entered, and "NL " shows that blanks after the nation don't matter. Other
    // nations take the new code as it is.
    QCOMPARE(keep_inward_part(QStringLiteral("GB"), QStringLiteral("AB1 2CD"), QStringLiteral("AB1")), QStringLiteral("AB1 2CD"));
    QCOMPARE(keep_inward_part(QStringLiteral("NL "), QStringLiteral("1234 AB"), QStringLiteral("5678")), QStringLiteral("5678 AB"));
    QCOMPARE(keep_inward_part(QStringLiteral("D"), QStringLiteral("1234 AB"), QStringLiteral("5678")), QStringLiteral("5678"));
}

void test_guest_rules::numbers()
{
    // A number is right-aligned to ten characters, so eight blanks precede 42. Empty input is
    // valid and stays empty, unlike the refused inputs below, which give no value. The last of
    // those has eleven digits, one too many for the width.
    QCOMPARE(typed_number(QStringLiteral(" 42")).value(), QStringLiteral("        42"));
    QCOMPARE(typed_number(QString()).value(), QString());
    QVERIFY(!typed_number(QStringLiteral("12a")));
    QVERIFY(!typed_number(QStringLiteral("-5")));
    QVERIFY(!typed_number(QStringLiteral("12345678901")));
    // The end is the first multiple of the block size above the number, so it lies outside the
    // block: 1235 and 1230 both belong to 1230-1239 and give 1240.
    QCOMPARE(block_end(1235, 10), 1240LL);
    QCOMPARE(block_end(1230, 10), 1240LL);
    QCOMPARE(block_end(1200, 100), 1300LL);
    // print lists: the whole block of the guest
    QCOMPARE(print_mask(number_text(1200), print_precision(u'N', 100)), QStringLiteral("      12__"));
    // With "N" the block size sets how many digits are masked: 100 hides two, as above, and 1
    // hides none.
    QCOMPARE(print_mask(number_text(1200), print_precision(u'N', 1)), number_text(1200));
    // A digit as the setting is itself the number of places, whatever the block size. "X" masks
    // nothing even with a block of 10.
    QCOMPARE(print_precision(u'2', 1), 2);
    QCOMPARE(print_precision(u'X', 10), 0);
}

void test_guest_rules::card_strings()
{
    // The text before "%" is skipped and the "?" at the end is not part of the last field. Between
    // them are 13 parts split at ";": counted from 0, the birth date is part 8, the validity 11
    // and the creation date 12.
    const QString card = QStringLiteral("\u00fe%123456789012345;Dr.;Jan;Smith;Main St 1;12345;Springfield;A;05.11.30;M;Adult;2030;01.01.24?");
    const auto d = parse_card(card);
    // QVERIFY leaves the function on failure, so the lines below never read from an empty result.
    QVERIFY(d);
    QCOMPARE(d->number, QStringLiteral("123456789012345"));
    QCOMPARE(d->title, QStringLiteral("Dr."));
    QCOMPARE(d->lastname, QStringLiteral("Smith"));
    QCOMPARE(d->zip, QStringLiteral("12345"));
    QCOMPARE(d->birth, QStringLiteral("05.11.30"));
    QCOMPARE(d->gender, QStringLiteral("M"));
    QCOMPARE(d->validity, QStringLiteral("2030"));
    QCOMPARE(d->created, QStringLiteral("01.01.24"));
    QVERIFY(!parse_card(QStringLiteral("123;Dr.;Jan;Smith")));                           // no "%"
    QVERIFY(!parse_card(QStringLiteral("%123;Dr.;Jan;Smith;;;;;;;;;x?")));              // empty validity
    QVERIFY(!parse_card(QStringLiteral("%;Dr.;Jan;Smith;;;;;;;;2030;x?")));             // no number
    QCOMPARE(parse_card(QStringLiteral("%9;;;Smith;;;;;;;;2030"))->created, QString());  // missing part empty
}

void test_guest_rules::birth_window()
{
    const xbase::date today = xbase::date::from_ymd(2024, 6, 1);
    // Only the years are compared: 30 is above 24 and goes to 1930, while 24 stays in 2024
    // although 5 November is still ahead of the given day.
    QCOMPARE(card_birth(QStringLiteral("05.11.30"), today), xbase::date::from_ymd(1930, 11, 5));
    QCOMPARE(card_birth(QStringLiteral("05.11.24"), today), xbase::date::from_ymd(2024, 11, 5));
    QVERIFY(card_birth(QStringLiteral("31.04.90"), today).empty());  // no such day: left empty
    QVERIFY(card_birth(QStringLiteral("  "), today).empty());
    const xbase::date y2025 = xbase::date::from_ymd(2025, 3, 1);
    QCOMPARE(birth_century_year(30, y2025), 1930);
    QCOMPARE(birth_century_year(25, y2025), 2025);
    QCOMPARE(birth_century_year(5, y2025), 2005);
}

void test_guest_rules::change_log_lines()
{
    // No changes give an empty string, without even the heading line.
    QCOMPARE(edit_entry({}, QStringLiteral("01/02/24 10:00"), QStringLiteral("ANNA  ")), QString());
    // The lines come out in reverse order of the list, with the field names in capitals. The entry
    // whose fourth value is true is logged by name only, without old and new text.
    const QString e = edit_entry({{QStringLiteral("name1"), QStringLiteral("Old"), QStringLiteral("New")},
                                  {QStringLiteral("termch"), {}, {}, true},
                                  {QStringLiteral("stays"), QStringLiteral("1"), QStringLiteral("2")}},
                                 QStringLiteral("01/02/24 10:00"), QStringLiteral("ANNA  "));
    QCOMPARE(e, QStringLiteral("E 01/02/24 10:00 ANNA\r\n  STAYS: 1 -> 2\r\n  TERMCH\r\n  NAME1: Old -> New\r\n"));
    QCOMPARE(new_entry(QStringLiteral("t"), QStringLiteral(" SUPER ")), QStringLiteral("N t SUPER\r\n"));
}

void test_guest_rules::cash_record_layout()
{
    cash_record_input in;
    in.st = QStringLiteral("1");
    in.type_found = true;
    // The record is cut from fixed offsets, so the filler matters: "E" sits at offset 33 and
    // "PR01" at 35. In the board text below, "B" sits at 104. Adding or removing a blank would
    // shift what the record picks up.
    in.type = QString(33, u' ') + QStringLiteral("EY") + QStringLiteral("PR01");
    in.board_found = true;
    in.board = QString(104, u' ') + QStringLiteral("B") + QStringLiteral("BD02");
    in.reg = QStringLiteral("     12 45");
    in.arrival = xbase::date::from_ymd(2024, 3, 5);
    in.departure = xbase::date::from_ymd(2024, 3, 8);
    in.today = xbase::date::from_ymd(2024, 3, 1);
    in.split = true;
    in.n1 = 3;
    in.n2 = 2;
    in.zip = QStringLiteral("12345");
    in.name2 = QStringLiteral("Jan Smith");
    in.guestcode = QStringLiteral("10");
    in.nation2 = QStringLiteral("AB");
    const QString r = cash_record_text(in);
    // The positions checked below count from 0 and hold only while every field keeps its width.
    QCOMPARE(r.size(), 189);
    QCOMPARE(r.left(3), QStringLiteral("U1Y"));       // prepared invoice, arrival still ahead
    QCOMPARE(r.mid(3, 5), QStringLiteral("12045"));    // characters 6-10 of reg, blanks as 0
    QCOMPARE(r.mid(15, 1), QStringLiteral("F"));       // "E" with guest code 10
    QCOMPARE(r.mid(146, 1), QStringLiteral("A"));      // category of guest code 10
    QCOMPARE(r.mid(147, 12), QStringLiteral("240305240308"));
    // A split record shows n1 and n2, each right-aligned to three characters.
    QCOMPARE(r.mid(159, 6), QStringLiteral("  3  2"));
    QCOMPARE(r.mid(177, 5), QStringLiteral("BPR01"));
    QCOMPARE(r.mid(187, 1), QStringLiteral(" "));
    // The same input is used again with three changes. n1 and n2 still hold 3 and 2, so the "  5
    // 0" below shows that they are ignored without the split. The new day lies after both arrival
    // and departure, which changes the marks at 2 and 187.
    in.split = false;
    in.number = 5;
    in.today = xbase::date::from_ymd(2024, 3, 10);
    const QString late = cash_record_text(in);
    QCOMPARE(late.mid(2, 1), QStringLiteral("A"));     // only update the prepared invoice
    QCOMPARE(late.mid(159, 6), QStringLiteral("  5  0"));
    QCOMPARE(late.mid(187, 1), QStringLiteral("Y"));   // departed
    // The values are joined by position, not by a separator: blanks fill the columns to 13
    // characters in all.
    QCOMPARE(cash_params(QStringLiteral("ANNA"), QStringLiteral("3"), QStringLiteral("20"), QStringLiteral("D")),
             QStringLiteral("ANNA    3 20D"));
}

// This supplies main(). The .moc include after it is needed because a class with Q_OBJECT is
// defined in a .cpp file, so its generated code has to be compiled in here.
QTEST_MAIN(test_guest_rules)
#include "test_guest_rules.moc"

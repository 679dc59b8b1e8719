// The pure rules of the Orka reservation import, as tables: identity and number of an
// imported reservation, the segment set (join, order, departure filter, reservation numbers
// twice or too long, impossible stays), type and confirmation state, the type flags of a
// control string, the open-item selections for prepayments and receivables, and the service
// list of the Orka bill head with its amounts.
#include <QtTest>

#include "engines/takeover/orka_reservations.h"
#include "engines/takeover/orka_text.h"
#include "orka_export.h"

using namespace engines::takeover::orka;
using orka_fixture::cols;

namespace {
// Some literals here hold umlauts, such as "ungültig", so the bytes are read as UTF-8 before they
// are compared with what the rules return.
QString s(const char* t) { return QString::fromUtf8(t); }
}  // namespace

class test_orka_reservations : public QObject {
    Q_OBJECT
private slots:
    // The identity is 17 characters long: the number right-aligned in eight, then nine blanks, so
    // 12345 has three blanks in front. The registration number is the same number filled with
    // zeros to ten digits.
    void identities()
    {
        QCOMPARE(reservation_ident(12345), std::optional<QString>(s("   12345         ")));
        QCOMPARE(reservation_reg(12345), std::optional<QString>(s("0000012345")));
        QCOMPARE(reservation_ident(99999999)->size(), 17);
        QCOMPARE(reservation_ident(100000000), std::nullopt);  // nine digits do not fit the identity
        // Zero is no reservation number; it gives an empty result instead of ten zeros, so callers
        // have to check before they use the value.
        QCOMPARE(reservation_reg(0), std::nullopt);
    }

    void segment_set_of_the_files()
    {
        const auto head = [](const char* b) { return cols({{"A", s("1")}, {"B", s(b)}}); };
        // Cell F of a segment names its reservation and is matched with cell B of the head; A and
        // B of the segment are arrival and departure.
        const auto seg = [](const char* f, const char* a, const char* b) { return cols({{"A", s(a)}, {"B", s(b)}, {"F", s(f)}}); };
        // Heads and segments come unsorted, so the order of the result is the join's own work. The
        // second head 10 must not double the segments of 10. Of the segments of 20, the one
        // departing on 31.12.2016 falls to the filter date of 1 January 2017, while the one
        // without arrival departs a day after that date and stays.
        const segment_set set = join_segments(
            {head("20"), head("10"), head("30"), head("10"), head("123456789"), head("40")},
            {seg("10", "05.03.2027", "07.03.2027"), seg("10", "01.03.2027", "03.03.2027"), seg("20", "01.01.2016", "31.12.2016"),
             seg("20", "", "02.01.2017"), seg("20", "01.03.2027", "05.03.2027"), seg("99", "01.03.2027", "02.03.2027"),
             seg("40", "01.01.2027", "01.01.2030"), seg("40", "05.01.2027", "01.01.2027"), seg("40", "01.01.2027", "")},
            xbase::date::from_ymd(2017, 1, 1));
        // Number and day of arrival are enough to tell these rows apart; an empty arrival is shown
        // as "-" because it has no day to print.
        QStringList got;
        for (const segment_row& r : set.rows)
            got << QStringLiteral("%1 %2").arg(r.number).arg(r.arrival.empty() ? s("-") : QString::number(r.arrival.day()));
        // 10 by arrival; 20 without its segment departing on or before the filter date, the
        // one without arrival first; 30 has no segment, 99 no reservation; 40's stays are
        // impossible or have no departure
        QCOMPARE(got, (QStringList{s("10 1"), s("10 5"), s("20 -"), s("20 1")}));
        // Nights are departure minus arrival: 365 + 366 + 365 = 1096 from 2027 to 2030, with the
        // leap year 2028, and -4 from the 5th back to the 1st. The stay without departure, the
        // head without segment and the segment without head are dropped without a line.
        QCOMPARE(set.problems, (QStringList{s("Reservierungsnummer mehrfach: 10"), s("Reservierungsnummer ungültig: 123456789"),
                                            s("Aufenthalt ungültig (1096 Nächte) Res.: 40"), s("Aufenthalt ungültig (-4 Nächte) Res.: 40")}));
        // Head and segment agree and the stay is possible, so the number 0 alone keeps this row
        // out.
        QVERIFY(join_segments({head("0")}, {seg("0", "01.03.2027", "02.03.2027")}, {}).rows.empty());
    }

    void types_by_status()
    {
        struct c {
            const char *status, *code;
            int persons;
            const char *regcode, *conf;
        };
        // The first two rows differ in their persons alone: nine give 21, ten give 22 with "N".
        // Under status O fifty persons still give 21. A lower-case "a" does not end in the
        // fallback that an empty or unknown status gets, which is 24 with a blank confirmation.
        for (const c& t : {c{"A", "10 ", 9, "21", " "}, c{"A", "10 ", 10, "22", "N"}, c{"a", "063", 2, "22", "N"},
                           c{"B", "", 1, "22", "Y"}, c{"C", "09", 3, "24", " "}, c{"Cx", "05", 3, "22", "Y"}, c{"O", "10", 50, "21", " "},
                           c{"S", "11", 1, "19", " "}, c{"", "10", 1, "24", " "}, c{"Z", "", 1, "24", " "}}) {
            const reservation_type r = type_of(s(t.status), s(t.code), t.persons);
            QCOMPARE(r.regcode, s(t.regcode));
            QCOMPARE(r.st_conf, s(t.conf));
        }
    }

    void flags_of_a_type()
    {
        // Without a control string the defaults hold, and there is no colour even though the
        // second argument allows one.
        const type_flags none = flags_of(std::nullopt, true);
        QCOMPARE(none.quota, s("1"));
        QCOMPARE(none.store, s("N"));
        QVERIFY(!none.bgcolor);
        //                      1234567890123456789012345678901234567890123456
        const QString control = s("xYYAB YxxxPQRST255000000000000255") + QString(9, u' ') + s("I C");
        const type_flags f = flags_of(control, true);
        QCOMPARE(f.store, s("Y"));
        QCOMPARE(f.quota, s("0"));
        QCOMPARE(f.regcode_o, s("AB"));
        QCOMPARE(f.boardstore, s("N"));
        QCOMPARE(f.st_pinad1 + f.st_pinad2 + f.st_cancel + f.st_expire + f.st_credit, s("PQRST"));
        QCOMPARE(f.st_invoice, s("I"));
        QCOMPARE(f.receipt, s("C"));
        // The first three groups make the background and the last three the text colour. The first
        // group of a colour counts by 1 and the third by 65536, so 255,000,000 is 255 and
        // 000,000,255 is 16711680.
        QCOMPARE(f.bgcolor, std::optional<long long>(255));
        QCOMPARE(f.fgcolor, std::optional<long long>(255 * 65536));
        QVERIFY(!flags_of(control, false).bgcolor);  // the house does not colour by type
    }

    void segments_and_room_bookings()
    {
        const xbase::date today = xbase::date::from_ymd(2027, 3, 3);
        const auto row = [](QStringList seg, QStringList head = {}) {
            // The date fields are filled from the same cells A and B that the raw row carries, so
            // the two cannot disagree.
            segment_row r;
            r.segment = seg;
            r.head = head;
            r.arrival = getdate(cell(seg, u"A"));
            r.departure = getdate(cell(seg, u"B"));
            return r;
        };
        // Entries are trimmed, and those that are empty or not a number are skipped with the order
        // kept: "1518, 1550,x,,1501" leaves three. The second list is the one read back as full.
        const service_lists lists{service_lists::parse(s("9000")), service_lists::parse(s("1518, 1550,x,,1501")),
                                  service_lists::parse(s("1511,1513")), service_lists::parse(QString())};
        QCOMPARE(lists.full, (std::vector<long long>{1518, 1550, 1501}));
        QVERIFY(lists.fill.empty());  // an empty list matches nothing
        const auto service = [](const char* article, const char* day, const char* k) {
            return cols({{"B", s(article)}, {"H", s(day)}, {"K", s(k)}});
        };
        // The services write articles with a thousands point, so "1.511" and "1.518" have to match
        // the list entries 1511 and 1518. Article 9000 comes twice with the later day first:
        // taking the first row would give 3 free places, the earliest day gives 2.
        segment_fields f = segment_of(row(cols({{"A", s("01.03.2027")}, {"B", s("04.03.2027")}, {"AN", s("10")}, {"AW", s("2")}, {"BF", s("1")},
                                                {"J", s("1")}, {"K", s("1")}, {"BO", s("DZ Meerblick")}})),
                                      u"c", {service("1.511", "01.03.2027", "1"), service("1.518", "02.03.2027", "1"),
                                             service("9.000", "02.03.2027", "3"), service("9.000", "01.03.2027", "2")},
                                      lists, today);
        QCOMPARE(f.number, 12LL);
        QCOMPARE(f.beds, 13LL);
        QVERIFY(!f.split);
        QCOMPARE(f.boardtype, s("30"));  // full board wins over half board
        QCOMPARE(f.children9, 2LL);      // the free places of the earliest day
        QCOMPARE(f.boardstart, s("2"));
        QCOMPARE(f.checkio, s("1"));     // checked in: departs after today
        QCOMPARE(f.nights, 3LL);
        QVERIFY(f.fill_up);
        // This stay ends on 3 March, which is today, so the state is 8 where the stay until the
        // 4th had 1. The groups come from neighbouring cells, AO filling the first and AQ the
        // third.
        f = segment_of(row(cols({{"A", s("01.03.2027")}, {"B", s("03.03.2027")}, {"AO", s("2")}, {"AQ", s("1")}}), cols({{"BL", s("2")}})),
                       u"C", {service("1511", "01.03.2027", "1")}, lists, today);
        QCOMPARE(f.checkio, s("8"));
        QCOMPARE(f.boardtype, s("24"));
        QCOMPARE(f.board1, 2LL);  // from the head row, which holds the column here
        QVERIFY(f.split);
        QCOMPARE((std::vector<long long>(std::begin(f.groups), std::end(f.groups))), (std::vector<long long>{2, 0, 1, 0, 0, 0}));
        // These cells name no guest groups, so the sex has to come from the segment passed along:
        // its groups 2,0,1 give 1, and 1,1,0 set below give 3.
        const room_booking whole = booking_of(cols({{"C", s("1")}, {"I", s("3")}}), f);
        QCOMPARE(whole.beds, 3LL);
        QCOMPARE(whole.sex, 1);
        f.groups[2] = 0;
        f.groups[0] = 1;
        f.groups[1] = 1;
        QCOMPARE(booking_of(cols({{"C", s("1")}, {"I", s("2")}}), f).sex, 3);
        // Here the segment is empty and the booking brings its own group cells. Four cells of one
        // person each make 4 beds, and two of them fall into the same group, the fifth.
        const room_booking own = booking_of(cols({{"J", s("1")}, {"L", s("1")}, {"M", s("1")}, {"Q", s("1")}}), {});
        QCOMPARE(own.beds, 4LL);
        QCOMPARE(own.groups[4], 2LL);
        QCOMPARE(booking_of(cols({{"J", s("1")}, {"L", s("1")}}), {}).sex, 2);
    }

    void open_items()
    {
        // A is the account, B the running number, C the reference, G the amount; any text in J,
        // here "x", marks the item closed.
        const auto item = [](const char* a, const char* b, const char* c, const char* g, const char* j = "") {
            return cols({{"A", s(a)}, {"B", s(b)}, {"C", s(c)}, {"G", s(g)}, {"J", s(j)}});
        };
        // Running numbers carry a thousands point too, and 1.002 occurs twice for one reference.
        // The references decide between the two selections: eight digits belong to prepayments,
        // those beginning with RE to receivables.
        const std::vector<QStringList> rows{item("D100", "1.001", "00012345", "100,00"), item("D100", "1.002", "00012345", "50,00"),
                                            item("D100", "1.002", "00012345", "25,00"), item("D100", "900", "00099999", "10,00", "x"),
                                            item("K100", "5", "00077777", "10,00"), item("D200", "7", "RE-1234", "30,00"),
                                            item("D200", "8", "RE-1234", "-30,00"), item("D300", "3", "RE-2001", "0,00"),
                                            item("D300", "4", "RE-2002", "-12,00"), item("D400", "3", "RE-3001", "20,00"),
                                            item("D400", "4", "RE-3002", "-20,00")};
        QStringList pre;
        for (const open_item& o : prepayment_rows(rows))
            pre << cell(o.row, u"C") + u' ' + cell(o.row, u"G");
        // both rows of the highest number of their reference; a closed row and a creditor pass
        QCOMPARE(pre, (QStringList{s("00012345 50,00"), s("00012345 25,00")}));
        // The total is taken per account over the latest rows of its references: 20 and -20 under
        // two references cancel D400 as a whole. The number kept with a row is the last three
        // digits of its reference, so RE-1234 gives 234.
        QStringList rec;
        for (const open_item& o : receivable_rows(rows))
            rec << cell(o.row, u"A") + u' ' + cell(o.row, u"G") + u' ' + o.renr;
        // D200's latest row alone totals -30; D300 totals -12 with its 0 row; D400 totals 0
        QCOMPARE(rec, (QStringList{s("D200 -30,00 234"), s("D300 0,00 001"), s("D300 -12,00 002")}));
    }

    void amounts_as_the_bill_head_writes_them()
    {
        // Amounts are whole cents. 5 needs zeros on both sides of the comma, and the sign stands
        // before the grouped digits, so -100000000 has no point directly after the minus.
        const struct {
            long long cents;
            QChar thousands;
            const char* text;
        } cases[] = {{0, u'.', "0,00"},           {5, u'.', "0,05"},          {-1250, u'.', "-12,50"},
                     {100000, u'.', "1.000,00"}, {123456789, u'.', "1.234.567,89"}, {123456789, u'\'', "1'234'567,89"},
                     {-100000000, u'.', "-1.000.000,00"}};
        for (const auto& c : cases)
            QCOMPARE(money_text(c.cents, c.thousands), s(c.text));
    }

    // The services of a reservation in date then article order, their texts from the
    // catalogue, a repeated date as blanks; an amount too large counts 0 and is named.
    void services_of_a_reservation()
    {
        // The amount is C times K times the price D: for article 1.518 that is 2 x 3 x 12,50 =
        // 75,00. The printed list shows K before C.
        const auto billed = [](const char* b, const char* h, const char* c, const char* k, const char* d, const char* q) {
            return cols({{"A", s("1")}, {"B", s(b)}, {"C", s(c)}, {"D", s(d)}, {"H", s(h)}, {"K", s(k)}, {"Q", s(q)}});
        };
        const std::vector<QStringList> rows{billed("1.600", "02.06.2030", "1", "1", "3,00", "3,00"),
                                            billed("1.518", "02.06.2030", "2", "3", "12,50", "75,00"),
                                            billed("9", "01.06.2030", "1", "1", "99999999999999,00", "1,00"),
                                            billed("1.700", "03.06.2030", "1", "1", "1.000,00", "1.000,00")};
        const std::vector<QStringList> catalogue_rows{cols({{"A", s("1.518")}, {"C", s("Halbpension mit einem sehr langen Namen")}})};
        std::vector<const QStringList*> list;
        for (const QStringList& r : rows)
            list.push_back(&r);
        // The catalogue is looked up by the article as the file writes it, "1.518", although the
        // service's code is 1518. It and the list hold pointers, so the rows behind them must
        // outlive the call.
        QHash<QString, const QStringList*> catalogue{{s("1.518"), &catalogue_rows[0]}};
        QStringList problems;
        const std::vector<service> got = services_of(list, catalogue, &problems);
        QCOMPARE(problems, QStringList{s("9")});
        QStringList codes;
        for (const service& sv : got)
            codes << sv.code();
        QCOMPARE(codes, (QStringList{s("9"), s("1518"), s("1600"), s("1700")}));
        // Dates print month first, and texts are cut or filled to 28 characters. A repeated date
        // is eight blanks where a date has ten characters, so that line is two shorter. The empty
        // last entry comes from the line end that closes the last line.
        QCOMPARE(service_list(got, u'.').split(s("\r\n")),
                 (QStringList{s("06/01/2030 ") + QString(28, u' ') + s("  1   1     0,00     1,00"),
                              s("06/02/2030 Halbpension mit einem sehr l  3   2    12,50    75,00"),
                              QString(8, u' ') + u' ' + QString(28, u' ') + s("  1   1     3,00     3,00"),
                              s("06/03/2030 ") + QString(28, u' ') + s("  1   1 1.000,00 1.000,00"), QString()}));
    }
};

// No application object is made, since these rules need neither an event loop nor a database.
QTEST_APPLESS_MAIN(test_orka_reservations)
#include "test_orka_reservations.moc"

// The records the cash program exchanges, read and built position by position, and the
// libraries it is reached through: loaded from the installation's own folder only, under
// their exact names, never while others than their owner may change them; the buffers cross
// in the program's code page, byte for byte.
#include <QtTest>

#include "cash_sim_install.h"
#include "engines/prices/cash_program.h"
#include "engines/prices/cash_record.h"
#include "engines/reservation/walkin_import.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

using cash_sim::record;
using cash_sim::s;
using fixtures::house_fixture;

// Builds fixed-position records with the simulator's helpers, gives them to the readers for
// walk-ins, articles and prices, and compares what comes out field by field or by a part of the
// error text. The later tests install the simulator under the fixture's root and call it through
// cash_library, checking both the bytes that arrived and the cases in which no call may happen.
// Tests with a _data partner run once for each row, and the rows carry the expected result. The
// run log sink set in init fills logged_, which libraries_refused reads, and cleanup must take the
// sink away again because it points into this object.
class test_cash_records : public QObject {
    Q_OBJECT

    QStringList logged_;

private slots:
    // QtTest runs this before each test and again before each data row, so logged_ starts empty
    // for every row. The count of one refusal in libraries_refused depends on that.
    void init()
    {
        fixtures::desk_globals();
        framework::g().user.g_seclevel = s("30");
        logged_.clear();
        // Source and text are joined into one string, so a filter on the list finds a word in
        // either of them.
        framework::run_log::set_sink([this](const QString& source, const QString& text) { logged_ << source + u':' + text; });
    }
    void cleanup()
    {
        framework::run_log::set_sink({});
        // The cash program setting outlives a single test, so it is emptied here and the next test
        // starts without one.
        engines::prices::set_cash_program({});
    }

    void dates_with_the_century_rule_data()
    {
        QTest::addColumn<QString>("yymmdd");
        QTest::addColumn<bool>("empty_ok");
        QTest::addColumn<QString>("want");  // yyyymmdd, "-" none, "" the empty date
        QTest::newRow("2030") << s("300610") << false << s("20300610");
        // This row and the next hold the two sides of the century rule: year 59 still counts as
        // 20xx, year 60 already as 19xx. Moving the limit by one year breaks one of them.
        QTest::newRow("59 is 2059") << s("591231") << false << s("20591231");
        QTest::newRow("60 is 1960") << s("600101") << false << s("19600101");
        QTest::newRow("leap day") << s("280229") << false << s("20280229");
        // The day is checked against the full year, after the century is chosen: 2028 has a 29
        // February, 2029 has none.
        QTest::newRow("no leap day") << s("290229") << false << s("-");
        QTest::newRow("month 13") << s("301301") << false << s("-");
        // The third character is the letter O, not a zero, so the text has the right length and
        // fails only on its content.
        QTest::newRow("letters") << s("30O610") << false << s("-");
        QTest::newRow("short") << s("30061") << false << s("-");
        // The same six zeros stand in this row and the next; only empty_ok decides whether they
        // are refused or read as the empty date.
        QTest::newRow("zeros refused") << s("000000") << false << s("-");
        QTest::newRow("zeros empty") << s("000000") << true << s("");
        QTest::newRow("blanks empty") << s("      ") << true << s("");
    }
    void dates_with_the_century_rule()
    {
        QFETCH(QString, yymmdd);
        QFETCH(bool, empty_ok);
        QFETCH(QString, want);
        // The result has three forms: no value for a refused text, a value holding the empty date,
        // and a value holding a real date.
        const auto d = engines::prices::cash_date(yymmdd, empty_ok);
        if (want == u"-") {
            QVERIFY(!d);
        } else {
            QVERIFY(d);
            // An empty date is compared as an empty string without going through dtos, so the
            // row's "" does not depend on how dtos writes an empty date.
            QCOMPARE(d->empty() ? QString() : xbase::dtos(*d), want);
        }
    }

    // Every field of a walk-in record from its positions; a record that does not read says why.
    void walkin_record_fields()
    {
        // The last four numbers are the persons and come back below in the order n1, b1, n2, b2,
        // as 2, 0, 1, 2. The values differ enough that swapped neighbours show up.
        record r = cash_sim::walkin("07", 1234, "300610", "300613", 2, 0, 1, 2);
        // Positions count from 1, as in the record's description, not from 0 as in QString. The
        // zip fills 17 to 23, seven characters, and the next field starts at 24.
        r.at(17, "A-1010 ").at(39, "Jürgen Müller").at(69, "Bäckerei Groß").at(99, "Hauptstraße 4").at(129, "Wien");
        r.at(159, "AT ").at(162, "A  ").at(165, "10").at(167, "HP  ").at(195, " 3").at(203, "12  ").at(207, "101   ");
        const engines::prices::walkin_read w = engines::prices::read_walkin(u'N', r.text);
        QVERIFY2(w.record, qPrintable(w.error));
        const engines::prices::walkin_record& x = *w.record;
        // The ident is the cash number and the eight-digit document number together, positions 1
        // to 10: "07" and "00001234" give "0700001234". docno is the second part alone, with its
        // leading zeros.
        QCOMPARE(x.ident, s("0700001234"));
        QCOMPARE(x.docno, s("00001234"));
        QCOMPARE(xbase::dtos(x.arrival), s("20300610"));
        QCOMPARE(xbase::dtos(x.departure), s("20300613"));
        // Short codes such as zip, nations, board and room are compared with their trailing
        // blanks, so the reader must keep their width. The name and address fields are trimmed
        // first, and their padding is left open.
        QCOMPARE(x.zip, s("A-1010 "));
        QCOMPARE(xbase::rtrim(x.name), s("Jürgen Müller"));
        QCOMPARE(xbase::rtrim(x.name2), s("Bäckerei Groß"));
        QCOMPARE(xbase::rtrim(x.street), s("Hauptstraße 4"));
        QCOMPARE(xbase::rtrim(x.city), s("Wien"));
        QCOMPARE(x.nation2, s("AT "));
        QCOMPARE(x.nation1, s("A  "));
        QCOMPARE(x.guestcode, s("10"));
        QCOMPARE(x.board, s("HP  "));
        QCOMPARE(x.n1, 2LL);
        QCOMPARE(x.b1, 0LL);
        QCOMPARE(x.n2, 1LL);
        QCOMPARE(x.b2, 2LL);
        // The bed number arrives right-aligned as " 3" and is read as a number, while the bed list
        // "12  " stays text.
        QCOMPARE(x.bedno, 3);
        QCOMPARE(x.beds, s("12  "));
        QCOMPARE(x.room, s("101   "));
    }

    void walkin_record_refusals_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("why");
        const QString good = cash_sim::walkin("07", 5, "300610", "300613", 2).at(39, "Ann Lee").text;
        // Lays the good record over a blank one of 276 characters and then overwrites one place.
        // Each row made this way differs from a readable record in a single field, so the error
        // must come from that field.
        auto with = [&](int pos, const char* v) { return record(276).at(1, good).at(pos, v).text; };
        // One character less than the full 276 is enough to refuse the record before its fields
        // matter.
        QTest::newRow("short") << s("N") << good.left(275) << s("275 characters");
        QTest::newRow("document") << s("N") << with(3, "0000012A") << s("document number");
        QTest::newRow("no cash number") << s("N") << with(1, "  ") << s("no cash number");
        QTest::newRow("arrival") << s("N") << with(171, "301340") << s("arrival");
        QTest::newRow("departure") << s("N") << with(11, "3006x3") << s("departure");
        // Both dates are valid by themselves; the departure, 9 June 2030, lies one day before the
        // arrival on 10 June.
        QTest::newRow("before arrival") << s("N") << with(11, "300609") << s("before arrival");
        QTest::newRow("persons") << s("N") << with(180, " 2a") << s("180-182");
        QTest::newRow("nobody") << s("N") << with(180, "  0") << s("no persons");
        QTest::newRow("bed list") << s("N") << with(203, "1x") << s("bed list");
        QTest::newRow("bed number") << s("N") << with(195, "b1") << s("bed number");
        QTest::newRow("no name") << s("N") << with(39, "       ") << s("no name");
        // The last two rows use the other record types, because the numbers at 34 and at 24 belong
        // to a check-in (R) and a cancellation (S). A blank inside the number, "12 45", is refused
        // and not closed up.
        QTest::newRow("check-in number") << s("R") << with(34, "12 45") << s("reservation number");
        QTest::newRow("cancelled walk-in") << s("S") << with(24, "07000000x1") << s("walk-in to cancel");
    }
    void walkin_record_refusals()
    {
        QFETCH(QString, type);
        QFETCH(QString, text);
        QFETCH(QString, why);
        const engines::prices::walkin_read w = engines::prices::read_walkin(type[0], text);
        QVERIFY(!w.record);
        // Only a part of the message is compared, so its wording may change as long as it still
        // names the field at fault.
        QVERIFY2(w.error.contains(why), qPrintable(w.error));
    }

    // Article records: kind "01" without "J" in 144 only; the flags as article fields;
    // numbers up to "099" disabled.
    // Control characters of the cash program's records (escape sequences, tabs, DEL, a byte
    // without a character of the code page) never reach an article's names or a walk-in's
    // name, from which the reservation's match code is made.
    void records_lose_control_characters_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("kept");
        QTest::newRow("plain") << s("Kaffee Würze") << s("Kaffee Würze");
        // Only the escape character itself is dropped. The "[1m" after it consists of printable
        // characters and stays in the name.
        QTest::newRow("escape sequence") << QString(s("Kaf") + QChar(0x1b) + s("[1mfee")) << s("Kaf[1mfee");
        QTest::newRow("tab") << QString(s("Kaf") + QChar(u'\t') + s("fee")) << s("Kaffee");
        QTest::newRow("delete") << QString(s("Kaf") + QChar(0x7f) + s("fee")) << s("Kaffee");
        QTest::newRow("no character of the code page") << QString(s("Kaf") + QChar(0x81) + s("fee")) << s("Kaffee");
        QTest::newRow("line break") << QString(s("Kaf") + QChar(u'\r') + QChar(u'\n') + s("fee")) << s("Kaffee");
    }
    void records_lose_control_characters()
    {
        QFETCH(QString, sent);
        QFETCH(QString, kept);
        record a(273);
        a.at(1, "01").at(3, "1234    ").at(13, "KAFFEE").at(30, sent).at(124, "4000    ");
        const engines::prices::article_read ar = engines::prices::read_article(a.text);
        QVERIFY2(ar.record, qPrintable(ar.error));
        // The fields come as a list of name and value pairs, so the article's first name is looked
        // up by its field name.
        for (const auto& [name, v] : ar.record->fields)
            if (name == u"artd1")
                QCOMPARE(xbase::rtrim(v.text()), kept);
        record w = cash_sim::walkin("07", 1234, "300610", "300613", 2);
        w.at(39, sent);
        const engines::prices::walkin_read wr = engines::prices::read_walkin(u'N', w.text);
        QVERIFY2(wr.record, qPrintable(wr.error));
        QCOMPARE(xbase::rtrim(wr.record->name), kept);
        // The match code is expected to be the last word in upper case: "Kaffee Würze" gives
        // "WÜRZE", and "Kaf[1mfee", having no blank, gives "KAF[1MFEE".
        QCOMPARE(engines::reservation::walkin_import::match_code(wr.record->name), kept.toUpper().section(u' ', -1));
    }

    void article_record_fields()
    {
        record r(273);
        // The texts are shorter than their fields on purpose: the expected values below show the
        // width each one is padded to, for instance 9 for match, 30 for artd1 and 20 for artds.
        r.at(1, "01").at(3, "1234    ").at(13, "KAFFEE").at(30, "Kaffee Würze").at(60, "Coffee").at(90, "Kaffee kurz");
        r.at(114, "J").at(115, "J").at(117, "J").at(118, "N").at(119, "J").at(122, "16").at(124, "4000    ").at(133, "05");
        r.at(146, "200     ").at(164, "300     ").at(181, "11").at(199, "X ");
        const engines::prices::article_read a = engines::prices::read_article(r.text);
        QVERIFY2(a.record && a.record->taken, qPrintable(a.error));
        QCOMPARE(a.record->article, s("1234    "));
        QMap<QString, QString> f;
        // Numbers and texts are both turned into strings, so that one map can hold them all and be
        // compared in a single step.
        for (const auto& [name, v] : a.record->fields)
            f[name] = v.is_numeric() ? v.number().to_qstring() : v.text();
        // The whole map is compared, so a field too many or too few fails just as a wrong value
        // does; a new article field has to be added here. A filled number such as ar01 brings q01
        // as 1, a blank one such as ar02 brings q02 as 0.
        const QMap<QString, QString> want = {
            {s("match"), s("KAFFEE   ")}, {s("artd1"), s("Kaffee Würze").leftJustified(30)}, {s("artd2"), s("Coffee").leftJustified(30)},
            {s("artds"), s("Kaffee kurz").leftJustified(20)}, {s("ar_void"), s("-")}, {s("ar_access"), s("-")},
            {s("account_j"), s("4000    ")}, {s("inp_de"), s("Y")}, {s("inp_pr"), s("N")}, {s("inp_di"), s("Y")},
            {s("disable"), s(" ")}, {s("argr1"), s("05")}, {s("argr2"), s("11")}, {s("overnights"), s("1")},
            {s("stock"), s("1")}, {s("vat"), s("N ")}, {s("ar01"), s("200     ")}, {s("q01"), s("1")},
            {s("ar02"), s("        ")}, {s("q02"), s("0")}, {s("ar03"), s("300     ")}, {s("q03"), s("1")},
            {s("ar04"), s("        ")}, {s("q04"), s("0")}};
        QCOMPARE(f, want);
    }
    void article_record_kinds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("p144");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("disable");
        QTest::newRow("050 disabled") << s("01") << s("050") << s(" ") << true << s("Y");
        // 099 and 100 are the two sides of the limit for disabled articles.
        QTest::newRow("099 disabled") << s("01") << s("099") << s(" ") << true << s("Y");
        QTest::newRow("100 enabled") << s("01") << s("100") << s(" ") << true << s(" ");
        QTest::newRow("1234 enabled") << s("01") << s("1234") << s(" ") << true << s(" ");
        QTest::newRow("kind 02") << s("02") << s("1234") << s(" ") << false << s("");
        QTest::newRow("J in 144") << s("01") << s("1234") << s("J") << false << s("");
    }
    void article_record_kinds()
    {
        QFETCH(QString, kind);
        QFETCH(QString, number);
        QFETCH(QString, p144);
        QFETCH(bool, taken);
        QFETCH(QString, disable);
        const engines::prices::article_read a = engines::prices::read_article(record(273).at(1, kind).at(3, number).at(144, p144).text);
        // A record of another kind still reads without error. It comes back with taken false,
        // which lets a caller tell "not for us" from "unreadable".
        QVERIFY(a.record);
        QCOMPARE(a.record->taken, taken);
        if (taken) {
            for (const auto& [name, v] : a.record->fields)
                if (name == u"disable")
                    QCOMPARE(v.text(), disable);
        }
    }

    void price_records_data()
    {
        QTest::addColumn<QString>("cents");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("price");  // "-" refused
        QTest::addColumn<QString>("pricec");
        // The amount is in cents without a decimal point, six characters from position 43:
        // "001250" is 12.50 and "000001" is 0.01.
        QTest::newRow("euro") << s("001250") << s("E") << s("12.50") << s("EURO");
        QTest::newRow("blank is DM") << s("001250") << s(" ") << s("12.50") << s("DM  ");
        QTest::newRow("D is DM") << s("000001") << s("D") << s("0.01") << s("DM  ");
        // Leading blanks are accepted in place of leading zeros, but a comma, as in the last row,
        // refuses the whole record.
        QTest::newRow("right-aligned") << s("   990") << s("E") << s("9.90") << s("EURO");
        QTest::newRow("no number") << s("12,50 ") << s("E") << s("-") << s("");
    }
    void price_records()
    {
        QFETCH(QString, cents);
        QFETCH(QString, currency);
        QFETCH(QString, price);
        QFETCH(QString, pricec);
        const engines::prices::price_read p = engines::prices::read_price(record(108).at(8, "300101").at(14, "KAFFEE").at(43, cents).at(49, currency).text);
        if (price == u"-") {
            QVERIFY(!p.record);
            QVERIFY(p.error.contains(s("price")));
            return;
        }
        QVERIFY2(p.record, qPrintable(p.error));
        // The article number comes back padded to eight characters, "KAFFEE" with two blanks.
        QCOMPARE(p.record->article, s("KAFFEE  "));
        QCOMPARE(xbase::dtos(p.record->pricedate), s("20300101"));
        QCOMPARE(p.record->pricea.to_qstring(), price);
        QCOMPARE(p.record->pricec, pricec);
        // A price with a date that does not exist, month 13, gives no record even though its
        // amount is good.
        QVERIFY(!engines::prices::read_price(record(108).at(8, "301301").at(14, "KAFFEE").at(43, "000100").text).record);
    }

    // The five libraries through the simulator: each buffer crosses in the code page, byte for
    // byte, and comes back decoded at the same length.
    void buffers_cross_in_the_code_page()
    {
        house_fixture h;
        cash_sim::installed sim(h.root());
        const QString walk = cash_sim::walkin("07", 2, "300610", "300613", 1).at(39, "Renée Ørsted").text;
        record art(273);
        art.at(1, "01").at(3, "1234").at(30, "Crème brûlée");
        record price(108);
        price.at(8, "300101").at(14, "1234").at(43, "000450").at(49, "E");
        // Each script line names the library that is to answer and, after a blank, the record it
        // hands out.
        sim.script({s("vx74 N ") + walk, s("qp_article ") + art.text, s("qp_pricelist ") + price.text});
        engines::prices::cash_library lib(h.root());
        const QString params = engines::prices::cash_params(s("ANNA"), s("07"), s("30"), s("D"));
        // The user name is padded to eight characters, then follow the cash number, "30" and "D"
        // without separators: 13 characters, a length the last check of this test counts on.
        QCOMPARE(params, s("ANNA    0730D"));

        // The buffers are passed to the library and changed in place, so after the call the same
        // vector holds the answer.
        std::vector<QString> b = {params, s("S"), s(" "), engines::prices::walkin_start(s("07"), 1)};
        QCOMPARE(lib.call(s("vx74"), b), std::optional<int>(0));
        QCOMPARE(b[1], s("N"));
        QCOMPARE(b[2], s("N"));
        QCOMPARE(b[3], walk);   // decoded: "é" and "Ø" as they were
        // The length is counted in characters after decoding. Had "é" or "Ø" been read as two
        // characters, every field behind the name would be shifted.
        QCOMPARE(b[3].size(), 276);

        std::vector<QString> a = {params, s("S"), QString(273, u' ')};
        QCOMPARE(lib.call(s("qp_article"), a), std::optional<int>(0));
        // For articles and prices a call with "S" comes first and one with "N" follows on the same
        // buffers; the record is compared after the second.
        a[1] = s("N");
        QCOMPARE(lib.call(s("qp_article"), a), std::optional<int>(0));
        QCOMPARE(a[2], art.text);
        std::vector<QString> p = {params, s("S"), QString(108, u' ')};
        lib.call(s("qp_pricelist"), p);
        p[1] = s("N");
        lib.call(s("qp_pricelist"), p);
        QCOMPARE(p[2], price.text);

        // the reservation record goes out in the code page
        engines::prices::cash_record_input in;
        in.st = s("1");
        // The number is right-aligned in ten characters, the form in which reservation numbers are
        // kept in these tests.
        in.reg = s("     12345");
        in.name2 = s("Jürgen Müller");
        in.city = s("Zürich");
        in.number = 2;
        std::vector<QString> r = {params, engines::prices::cash_record_text(in)};
        QCOMPARE(r[1].size(), 189);
        QCOMPARE(lib.call(s("vx62"), r), std::optional<int>(0));

        const QList<QByteArray> calls = sim.calls();
        // One call for the walk-in, two each for articles and prices and one for the reservation
        // make six, so the reservation is calls[5].
        QCOMPARE(calls.size(), 6);
        QByteArray start = "ANNA    0730D\tS\t \t0700000001";
        // The start buffer has ten characters filled, cash number and document number 1; 266
        // blanks bring it to the 276 of a walk-in record.
        start += QByteArray(266, ' ');
        QCOMPARE(calls[0], start);
        QCOMPARE(calls[1], QByteArray("ANNA    0730D\tS\t") + QByteArray(273, ' '));
        // In the code page "ü" is the single byte FC. The hex escape ends at the first letter that
        // is no hex digit, here "r" and "l"; a name with a letter from a to f after the umlaut
        // would need the literal split.
        QVERIFY(calls[5].contains(QByteArray("J\xfcrgen M\xfcller")));
        QVERIFY(calls[5].contains(QByteArray("Z\xfcrich")));
        // 13 bytes of parameters, one tab between the buffers and 189 bytes of record make 203. In
        // UTF-8 the three umlauts would take two bytes each and the sum would be 206.
        QCOMPARE(calls[5].size(), 13 + 1 + 189);
    }

    // A reservation number beyond five digits is never sent cut to its last five: a linked
    // house's send is refused with a notice; five digits and fewer go as they are.
    void numbers_beyond_five_digits_data()
    {
        QTest::addColumn<QString>("reg");
        QTest::addColumn<QString>("sent");  // the number in positions 4-8, empty: refused
        // Shorter numbers are filled with zeros on the left to five digits, so 123 goes out as
        // 00123.
        QTest::newRow("five digits") << s("     99999") << s("99999");
        QTest::newRow("three digits") << s("       123") << s("00123");
        QTest::newRow("six digits") << s("    123456") << s("");
        QTest::newRow("nine digits") << s(" 123456789") << s("");
    }
    void numbers_beyond_five_digits()
    {
        QFETCH(QString, reg);
        QFETCH(QString, sent);
        // The rule is asked directly first, then through the whole reservation call below, so both
        // must agree on which numbers fit.
        QCOMPARE(engines::prices::cash_number_fits(reg), !sent.isEmpty());
        house_fixture h;
        h.house({{s("nelvpos_st"), s("1")}, {s("nelvpos_no"), s("07")}});
        QString type(60, u' ');
        // Index 33 is position 34 of the code's type text.
        type[33] = u'E';
        h.code(s("regcode"), s("01"), type);
        h.guest(house_fixture::guest_no(1), s("20"), {{s("name2"), s("Ann Lee")}});
        h.reservation(s("R1"), reg, house_fixture::guest_no(1), {{s("regcode"), s("01")}, {s("guest_i"), house_fixture::guest_no(1)}});
        // The libraries are installed before the call is built; otherwise the call could fail
        // because they are absent and the row would say nothing about the number.
        cash_sim::installed sim(h.root());
        engines::prices::cash_library lib(h.root());
        db::cursor& firm = h.session().open(s("s_firm"), s("t_firm"));
        firm.set_order(s("lkey"));
        // The call is given this cursor, so it must stand on the house's own record, organisation
        // 001 and firm 001, before it is passed on.
        QVERIFY(firm.seek(s("001001"), db::seek_mode::exact));
        bool missing = false;
        QString refused;
        const auto call = engines::prices::reservation_cash_call(h.session(), h.config(s("s_reser")), framework::g(), firm, house_fixture::ident(s("R1")), u'U',
                                                         lib, missing, &refused);
        QVERIFY(!missing);
        if (sent.isEmpty()) {
            QVERIFY(!call);
            // The notice must name the full number as well as the limit, so that the user can tell
            // which reservation was not sent.
            QVERIFY2(refused.contains(xbase::alltrim(reg)) && refused.contains(s("five digits")), qPrintable(refused));
        } else {
            QVERIFY(call);
            QVERIFY(refused.isEmpty());
            // mid counts from 0, so mid(3, 5) is positions 4 to 8.
            QCOMPARE(call->record.mid(3, 5), sent);
        }
    }

    // Only the fixed folder, only the five names, only while none but the owner may write the
    // folders or the file; a refusal says why, once in the run log.
    void libraries_refused_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("why");
        // The unchanged installation must work. Without this row the others could pass merely
        // because the simulator was never usable.
        QTest::newRow("sound") << s("") << s("");
        QTest::newRow("folder group-writable") << s("folder") << s("may be written by others");
        QTest::newRow("INTERFACE world-writable") << s("interface") << s("may be written by others");
        QTest::newRow("file world-writable") << s("file") << s("may be written by others");
        QTest::newRow("a link") << s("link") << s("is a link");
        QTest::newRow("another name") << s("name") << s("no library of the cash program");
    }
    void libraries_refused()
    {
        QFETCH(QString, change);
        QFETCH(QString, why);
        house_fixture h;
        cash_sim::installed sim(h.root());
        // The folder is returned with a slash at its end; cleanPath removes it, so that the
        // permissions are set on the plain folder path.
        const QString folder = QDir::cleanPath(engines::prices::cash_library::folder(h.root()));
        const QString file = engines::prices::cash_library::file(h.root(), s("vx58"));
        QString name = s("vx58");
        // Adds a permission to those already there, so the owner keeps access and the added write
        // permission is the only difference from the sound row.
        const auto more = [](const QString& path, QFileDevice::Permissions p) { QFile::setPermissions(path, QFile::permissions(path) | p); };
        if (change == u"folder")
            more(folder, QFileDevice::WriteGroup);
        else if (change == u"interface")
            more(QDir(h.root()).filePath(s("INTERFACE")), QFileDevice::WriteOther);
        else if (change == u"file")
            more(file, QFileDevice::WriteOther);
        else if (change == u"link") {
            // The library is moved aside and a link with its old name points to it. The target is
            // the same file as in the sound row, so the link itself is the reason for the refusal.
            const QString real = QDir(h.root()).filePath(s("elsewhere.so"));
            QVERIFY(QFile::rename(file, real));
            QVERIFY(QFile::link(real, file));
        } else if (change == u"name")
            name = s("VX58");
        engines::prices::cash_library lib(h.root());
        std::vector<QString> b = {s("ANNA    0730D"), QString(36, u'0')};
        if (why.isEmpty()) {
            QVERIFY(lib.available(name));
            QVERIFY(lib.refusal(name).isEmpty());
            QVERIFY(lib.call(name, b).has_value());
            return;
        }
        QVERIFY(!lib.available(name));
        QVERIFY2(lib.refusal(name).contains(why), qPrintable(lib.refusal(name)));
        QVERIFY(!lib.call(name, b).has_value());
        // The simulator records each call it receives; an empty list shows that the refused
        // library was not entered at all.
        QVERIFY(sim.calls().isEmpty());
        if (change != u"name") {
            // The library has been asked several times by now, through available, refusal and
            // call, and still the log holds a single entry.
            QCOMPARE(logged_.filter(s("refused")).size(), 1);
            QVERIFY(logged_.filter(s("refused")).front().contains(why));
        }
    }

    // A library that is not there is missing, not refused; a setting's folder is never used.
    void library_only_from_the_installation()
    {
        // No simulator is installed in this test, so the fixture's root holds no library of the
        // cash program.
        house_fixture h;
        engines::prices::cash_library lib(h.root());
        QVERIFY(!lib.available(s("vx74")));
        // An empty refusal next to available being false is how a caller recognises a missing
        // library, as opposed to one that is there and may not be loaded.
        QVERIFY(lib.refusal(s("vx74")).isEmpty());
        // the setting names a folder holding the library: it is not looked at
        QTemporaryDir other;
        QDir().mkpath(other.filePath(s("lib")));
        // A real library is copied there under the right name, so a search in that folder would
        // find something to load and the check below would fail.
        QVERIFY(QFile::copy(QStringLiteral(HQ_CASH_SIM), other.filePath(s("lib/vx74.so"))));
        framework::g().inst.g_nelvpos_pa = other.filePath(s("lib")) + u'/';
        QVERIFY(!lib.available(s("vx74")));
        QCOMPARE(engines::prices::cash_library::folder(h.root()), QDir(h.root()).filePath(s("INTERFACE/nelvpos")) + u'/');
    }
};

// The moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header; without it the class's meta object is not defined and the test does not
// link.
QTEST_MAIN(test_cash_records)
#include "test_cash_records.moc"

// The booking import over a run of the test's own: a new booking into guest, reservation, path
// and derived rows with its numbers and identity; the guest matching; the person split; the
// flags of the reservation type; cancellations; a save that fails at one table; another desk
// holding the counters or the reservation; a room's last beds taken by another writer first,
// for a new booking and for a modification's new rooms.
// Every session carries the programs' rules. On the files and on the server.
#include <QtTest>

#include "fixtures/house_fixture.h"
#include "fixtures/recording_run.h"
#include "import_setup.h"
#include "framework/globals.h"
#include "platform/os/clock.h"
#include "engines/reservation/session_rules.h"
#include "engines/sync/booking_import.h"
#include "framework/general_procedures.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::recording_run;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

using import_setup::count;
using import_setup::ctl;
using import_setup::set_code;
using import_setup::text;

QDateTime stamp(house_fixture& h, const QString& sql)
{
    xbase::datetime t;
    h.session().read_rows(sql, {}, [&](const std::vector<value>& r) {
        t = r[0].as_datetime();
        return false;
    });
    return t.to_qdatetime();
}

// The house with a booking connection of kind `kind`, its types, board type and counters.
void setup(house_fixture& h, const QString& kind = s("R"), const QString& matching = s("Y"), const QString& split = s("10"))
{
    // the booking kinds the new installation lists, with the kind's options
    import_setup::web_connection(h, kind, ctl({{11, qPrintable(matching)}}), {},
                                 {{s("in_per2per"), value(split)}, {s("guestcode"), value(s("IN"))}});
    h.code(s("boardtype"), s("HP"), s("1 1 1").leftJustified(120, u' '));
}

// Ann Smith's booking 41 for three nights from 1 July 2030.
void booking(engines::sync::booking_record& r, const std::vector<std::pair<const char*, const char*>>& more = {})
{
    r.clear();
    const std::pair<const char*, const char*> base[] = {
        {"booking", "START"},     {"regnr", "41"},           {"f_regnr", "BK-1"},    {"type", "B"},
        {"lastname", "Smith"},    {"firstname", "Ann"},      {"mail", "Ann@Example.com"}, {"zip", "1010"},
        {"city", "Vienna"},       {"arrival", "2030-07-01"}, {"depart", "2030-07-04"}, {"arrivaltime", "143000"},
        {"per", "2"},             {"board_type", "HP"},      {"pad", "late arrival"}, {"pinad", "12,50"},
        {"pinadd", "2030-06-20"}, {"currency", "EUR"},       {"cxl", "150"},          {"pinadi", "tok_4111"},
        {"total", "300.00"},      {"paid", "Y"}};
    std::map<QString, QString> over;
    for (const auto& [k, v] : more)
        over[s(k)] = s(v);
    for (const auto& [k, v] : base)
        if (!over.count(s(k)))
            r.add(s(k), s(v));
    for (const auto& [k, v] : more)
        if (*v)
            r.add(s(k), s(v));
}

QString last_head(house_fixture& h, const char* field)
{
    return text(h, s("SELECT %1 FROM s_reser ORDER BY ident DESC").arg(s(field)));
}

// A house of two rooms E1 and E2 of two beds, in that order in the connection's template "T",
// whose allocation counts the other bookings for stays up to `showf_r` nights; a booking the
// allocation finds no room for takes the alternative type.
void two_rooms_of_two_beds(house_fixture& h, int showf_r)
{
    setup(h, s("R"), s("Y"), s("30"));
    set_code(h, s("is_reser"), s("R"), ctl({{11, "Y"}, {16, "Y"}}));
    for (const char* r : {"E1", "E2"})
        h.insert(s("s_room"), {{s("room"), s(r)}, {s("bed"), dec("2")}, {s("rtype"), s("1")}});
    h.insert(s("s_roompa"), {{s("descript"), s("T")}, {s("prefroom"), s("E1\r\nE2")}});
    h.session().execute(s("UPDATE s_internet SET template1 = 'T'"));
    h.session().execute(s("UPDATE s_firm SET showf_r = ?"), {value(xbase::decimal(showf_r))});
}

// A desk's reservation D1 of two guests in room E1's two beds for three nights from `from`,
// stored with its day rows.
void desk_in_e1(house_fixture& h, xbase::date from)
{
    h.reservation(s("D1"), s("900"), house_fixture::guest_no(5));
    h.path(s("D1"), 1, from, 3, 2);
    house_fixture::stay desk;
    desk.ident = s("D1");
    desk.beds = dec("2");
    h.days(desk, from, 3);
    h.booking(s("D1"), 1, s("E1"), {{s("beds"), dec("2")}});
}

// The rows of a case run with the other bookings counted in the allocation and without.
void others_counted_or_not()
{
    QTest::addColumn<int>("showf_r");
    QTest::newRow("others counted") << 30;
    QTest::newRow("none counted") << 0;
}

}  // namespace

class test_booking_import : public QObject {
    Q_OBJECT

private slots:
    // The rules hqdesk and kovauto give every data session, for every session a case makes.
    void initTestCase() { framework::set_session_rules(engines::reservation::session_rules()); }
    void cleanupTestCase() { framework::set_session_rules({}); }
    void init()
    {
        import_setup::start_case(s("ANNA      "));
    }
    void cleanup() { os::clock::reset(); }

    void match_codes_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("code");
        QTest::newRow("plain") << s("Smith") << s("Ann") << s("SMITH ANN");
        QTest::newRow("ten characters") << s("Le Roy") << s("Jean") << s("LE ROY JEAN");
        QTest::newRow("short last word") << s("van der Berg") << s("Piet") << s("DER BERG PIET");
        QTest::newRow("long last word") << s("van den Bosch") << s("Piet") << s("BOSCH PIET");
        QTest::newRow("one blank") << s("Gonzalez Rodriguez") << s(" Ana ") << s("RODRIGUEZ ANA");
        QTest::newRow("no first name") << s("Smith") << QString() << s("SMITH ");
    }
    void match_codes()
    {
        QFETCH(QString, last);
        QFETCH(QString, first);
        QFETCH(QString, code);
        QCOMPARE(engines::sync::booking_import::match_code(last, first), code);
    }

    // A new booking: guest and reservation numbers from their counters, the identity, the
    // head's terms, one path, day and board rows, and the connection's next booking number.
    void new_booking()
    {
        house_fixture h;
        setup(h);
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking());
        engines::sync::booking_import imp(run);
        QVERIFY2(imp.create_main(), qPrintable(run.error_lines().join(u'|')));
        QVERIFY2(run.errors.empty(), qPrintable(run.error_lines().join(u'|')));

        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_guest")), 1LL);
        const QString guest = text(h, s("SELECT guest FROM s_guest"));
        QCOMPARE(guest, house_fixture::guest_no(100));
        QCOMPARE(text(h, s("SELECT match1 FROM s_guest")).trimmed(), s("SMITH ANN"));
        QCOMPARE(text(h, s("SELECT zip_city FROM s_guest")).trimmed(), s("1010 Vienna"));
        QCOMPARE(text(h, s("SELECT guestcode FROM s_guest")).trimmed(), s("IN"));
        QCOMPARE(count(h, s("SELECT nnumber FROM c_number WHERE field = 'guest'")), 101LL);
        QCOMPARE(count(h, s("SELECT nnumber FROM c_number WHERE field = 'reg'")), 5001LL);

        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser")), 1LL);
        QCOMPARE(last_head(h, "reg"), s("      5000"));
        // I, the type, the last 7 digits of regnr, the last 4 of the milliseconds, the minute
        QCOMPARE(last_head(h, "ident").trimmed(), s("IB0000041012305"));
        QCOMPARE(last_head(h, "guest_r"), guest);
        QCOMPARE(last_head(h, "guest_i"), guest);
        QCOMPARE(last_head(h, "match2").trimmed(), s("BK-1"));
        QCOMPARE(last_head(h, "regcode"), s("01"));
        QCOMPARE(last_head(h, "store"), s("Y"));
        QCOMPARE(count(h, s("SELECT cancelw FROM s_reser")), 99LL);
        QCOMPARE(count(h, s("SELECT pinad1 * 100 FROM s_reser")), 1250LL);
        QVERIFY(last_head(h, "memo").contains(s("late arrival")));
        QVERIFY(!last_head(h, "memo").contains(s("tok_4111")));
        QCOMPARE(last_head(h, "pinadi").trimmed(), s("tok_4111"));
        const QString ident = last_head(h, "ident");
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_p WHERE ident = ?"), {value(ident)}), 1LL);
        QCOMPARE(text(h, s("SELECT boardtype FROM s_reser_p")), s("HP"));
        QCOMPARE(count(h, s("SELECT nights FROM s_reser_p")), 3LL);
        QCOMPARE(stamp(h, s("SELECT arrival FROM s_reser")), QDateTime(QDate(2030, 7, 1), QTime(14, 30)));
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_d WHERE ident = ?"), {value(ident)}), 3LL);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_bo WHERE ident = ? AND position = '0001'"), {value(ident)}), 4LL);
        QCOMPARE(count(h, s("SELECT in_count FROM s_internet")), 42LL);
        QCOMPARE(run.hand_over_members().pamount, dec("300"));
        QVERIFY(run.hand_over_members().paid);
        QVERIFY(!run.hand_over_members().recno.isEmpty());
        QCOMPARE(run.config_form(), s("m_internet"));  // the form name given back

        // the same booking sent again never moves the next booking number back
        booking(run.booking(), {{"regnr", "12"}});
        QVERIFY(imp.create_main());
        QCOMPARE(count(h, s("SELECT in_count FROM s_internet")), 42LL);
    }

    void guest_matching_data()
    {
        QTest::addColumn<QString>("matching");   // column 11 of the booking kind
        QTest::addColumn<QString>("last");       // the stored guest's last name and name2
        QTest::addColumn<QString>("name2");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<bool>("stoplist");
        QTest::addColumn<QString>("key");        // the booking's guest
        QTest::addColumn<bool>("matched");
        QTest::newRow("by e-mail") << s("Y") << s("Jones") << s("Jones") << s("9999") << false << QString() << true;
        QTest::newRow("matching off") << s("N") << s("Smith") << s("Smith") << s("1010") << false << QString() << false;
        QTest::newRow("stop list") << s("Y") << s("Smith") << s("Smith") << s("1010") << true << QString() << false;
        QTest::newRow("extended") << s("E") << s("Smith") << s("Smith") << s("1010") << false << QString() << true;
        QTest::newRow("extended, other post code") << s("E") << s("Smith") << s("Smith") << s("2020") << false << QString() << false;
        QTest::newRow("extended, no post code") << s("E") << s("Smith") << s("Smith") << QString() << false << QString() << true;
        QTest::newRow("extended, by name2") << s("E") << s("Smyth") << s("smith") << s("1010") << false << QString() << true;
        QTest::newRow("extended, other name") << s("E") << s("Jones") << s("Jones") << s("1010") << false << QString() << false;
        QTest::newRow("by number") << s("N") << s("Jones") << s("Jones") << s("1010") << true << s("10") << true;
        QTest::newRow("number not in the file") << s("Y") << s("Smith") << s("Smith") << s("1010") << false << s("11") << false;
    }
    void guest_matching()
    {
        QFETCH(QString, matching);
        QFETCH(QString, last);
        QFETCH(QString, name2);
        QFETCH(QString, zip);
        QFETCH(bool, stoplist);
        QFETCH(QString, key);
        QFETCH(bool, matched);
        house_fixture h;
        setup(h, s("R"), matching);
        h.guest(house_fixture::guest_no(10), s("AA"),
                {{s("lastname"), last}, {s("name2"), name2}, {s("zip"), zip}, {s("email"), s("ann@example.com")}});
        if (stoplist)
            h.code(s("stoplist"), s("ann@example.com"));
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking(), {{"guest", qPrintable(key)}, {"tel", "+43 1 555"}});
        engines::sync::booking_import imp(run);
        QVERIFY(imp.create_main());
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_guest")), matched ? 1LL : 2LL);
        QCOMPARE(last_head(h, "guest_r") == house_fixture::guest_no(10), matched);
        const bool by_mail = matched && key.isEmpty();
        // a guest found by e-mail: the booking's address goes to the memo, the guest unchanged
        QCOMPARE(last_head(h, "memo").contains(s("Ann Smith\r\n1010 Vienna\r\n+43 1 555\r\n")), by_mail);
        QCOMPARE(text(h, s("SELECT lastname FROM s_guest WHERE guest = ?"), {value(house_fixture::guest_no(10))}).trimmed(), last);
        if (matched)
            QCOMPARE(last_head(h, "email").trimmed(), s("Ann@Example.com"));
    }

    // The billing address and the person booked for: guests of their own, or found.
    void billing_and_booked_for()
    {
        house_fixture h;
        setup(h);
        h.guest(house_fixture::guest_no(10), s("AA"),
                {{s("lastname"), s("Acme Ltd")}, {s("street"), s("Main St 1")}, {s("zip"), s("1010")}, {s("city"), s("Vienna")}});
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking(), {{"invoicename", "ACME LTD"},
                                {"invoicestreet", "Main St 1"},
                                {"invoicezip", "1010"},
                                {"invoicecity", "vienna"},
                                {"guestfirstname", "Bo"},
                                {"guestlastname", "Lee"},
                                {"guestemail", "bo@example.com"}});
        engines::sync::booking_import imp(run);
        QVERIFY(imp.create_main());
        QCOMPARE(last_head(h, "guest_i"), house_fixture::guest_no(10));
        const QString g = last_head(h, "guest_g");
        QCOMPARE(text(h, s("SELECT name2 FROM s_guest WHERE guest = ?"), {value(g)}).trimmed(), s("Bo Lee"));
        QCOMPARE(text(h, s("SELECT match1 FROM s_guest WHERE guest = ?"), {value(g)}).trimmed(), s("LEE BO"));
        QVERIFY(last_head(h, "guest_r") != g);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_guest")), 3LL);
    }

    void person_split_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("keys");  // key=value
        QTest::addColumn<QString>("expect");    // number split n1 n2 n3 b1 b2 d12
        QTest::addColumn<bool>("error");
        QTest::newRow("none") << s("10") << QStringList{s("per=4")} << s("0 N 0 0 0 0 0 0") << false;
        QTest::newRow("inquiry") << s("20") << QStringList{s("per=10"), s("rtype1_1=3"), s("rtype1_5=2"), s("rtype1_2=4"), s("rtype1_3=1")}
                                 << s("10 Y 5 4 1 5 4 0") << false;
        QTest::newRow("group, not adding up") << s("22") << QStringList{s("per=10"), s("rtype1_1=9")} << s("10 N 0 0 0 0 0 0") << true;
        QTest::newRow("family") << s("30") << QStringList{s("per=4")} << s("4 N 0 0 0 0 0 0") << false;
        QTest::newRow("individual beds") << s("40") << QStringList{s("per=3"), s("rtype2_1=1"), s("rtype2_2=2")} << s("3 Y 1 2 0 1 2 0")
                                         << false;
        QTest::newRow("individual rooms") << s("40") << QStringList{s("per=2"), s("rtype2_5=1")} << s("2 N 0 0 0 0 0 0") << false;
        QTest::newRow("beds and rooms") << s("40") << QStringList{s("per=2"), s("rtype2_1=2"), s("rtype2_5=1")} << s("2 N 0 0 0 0 0 0")
                                        << true;
        QTest::newRow("no persons") << s("40") << QStringList{s("per=0")} << s("0 N 0 0 0 0 0 0") << true;
        QTest::newRow("private units") << s("30") << QStringList{s("per=4"), s("d12=3")} << s("4 N 0 0 0 0 0 1") << false;
    }
    void person_split()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, keys);
        QFETCH(QString, expect);
        QFETCH(bool, error);
        house_fixture h;
        setup(h, s("R"), s("Y"), mode);
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        std::vector<std::pair<QByteArray, QByteArray>> kv;
        for (const QString& k : keys)
            kv.emplace_back(k.section(u'=', 0, 0).toUtf8(), k.section(u'=', 1).toUtf8());
        std::vector<std::pair<const char*, const char*>> more;
        for (const auto& [k, v] : kv)
            more.emplace_back(k.constData(), v.constData());
        booking(run.booking(), more);
        engines::sync::booking_import imp(run);
        QVERIFY(imp.create_main());
        QString got;
        h.session().read_rows(s("SELECT number, split, n1, n2, n3, b1, b2, d12 FROM s_reser_p"), {}, [&](const std::vector<value>& r) {
            got = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                      .arg(r[0].number().to_int())
                      .arg(r[1].logical() ? s("Y") : s("N"))
                      .arg(r[2].number().to_int())
                      .arg(r[3].number().to_int())
                      .arg(r[4].number().to_int())
                      .arg(r[5].number().to_int())
                      .arg(r[6].number().to_int())
                      .arg(r[7].number().to_int());
            return false;
        });
        if (mode != u"10")
            QCOMPARE(got, expect);
        QCOMPARE(last_head(h, "memo").contains(s("Error 71")), error);
    }

    void type_flags_data()
    {
        QTest::addColumn<QString>("type");      // the booking's regcode
        QTest::addColumn<QString>("control");   // of type "05"
        QTest::addColumn<QString>("flags");     // store quota boardstore st_expire
        QTest::addColumn<long long>("days");
        QTest::addColumn<long long>("board");
        QTest::addColumn<bool>("expiry");
        QTest::newRow("occupancy and allotment") << s("05") << ctl({{2, "Y"}, {3, "Y"}, {6, "Y"}}) << s("Y0Y ") << 3LL << 4LL << false;
        QTest::newRow("allotment only") << s("05") << ctl({{3, "Y"}}) << s("N0N ") << 0LL << 0LL << false;
        QTest::newRow("no entry") << s("77") << QString() << s("N1N ") << 0LL << 0LL << false;
        QTest::newRow("expiry kept") << s("05") << ctl({{2, "Y"}, {14, "Y"}}) << s("Y1NY") << 3LL << 0LL << true;
    }
    void type_flags()
    {
        QFETCH(QString, type);
        QFETCH(QString, control);
        QFETCH(QString, flags);
        QFETCH(long long, days);
        QFETCH(long long, board);
        QFETCH(bool, expiry);
        house_fixture h;
        setup(h);
        if (!control.isEmpty())
            set_code(h, s("regcode"), type, control);
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking(), {{"regcode", qPrintable(type)}, {"expire", "2030-06-25"}, {"quota", "2030-07-01 -1"}});
        engines::sync::booking_import imp(run);
        QVERIFY(imp.create_main());
        QCOMPARE(last_head(h, "regcode"), type);
        QCOMPARE(last_head(h, "store") + last_head(h, "quota") + last_head(h, "boardstore") + last_head(h, "st_expire"), flags);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_d")), days);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_bo")), board);
        xbase::date expire;
        h.session().read_rows(s("SELECT expire FROM s_reser"), {}, [&](const std::vector<value>& r) {
            if (!r[0].is_null())
                expire = r[0].as_date();
            return false;
        });
        QCOMPARE(expire, expiry ? fixtures::ymd(2030, 6, 25) : xbase::date());
        // a booking with allotment lines whose listed type does not count: no floating recomputation
        QCOMPARE((run.held_floats.count(s("001001")) > 0), !control.isEmpty() && flags[0] != u'Y');
        // a type other than the connection's regular one gets no bill
        QVERIFY(run.hand_over_members().recno.isEmpty());
    }

    // Colours: the booking's own, else those of the type when the house takes them.
    void colours()
    {
        house_fixture h;
        setup(h);
        h.house({{s("colr"), s("Y")}});
        set_code(h, s("regcode"), s("01"), ctl({{2, "Y"}, {16, "255000000"}, {25, "000000255"}}));
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        engines::sync::booking_import imp(run);
        booking(run.booking());
        QVERIFY(imp.create_main());
        QCOMPARE(last_head(h, "color"), s("99"));
        QCOMPARE(count(h, s("SELECT bgcolor FROM s_reser ORDER BY ident DESC")), 255LL);
        QCOMPARE(count(h, s("SELECT fgcolor FROM s_reser ORDER BY ident DESC")), 255LL * 65536);
        booking(run.booking(), {{"regnr", "42"}, {"bgcolor", "7"}, {"fgcolor", "8"}});
        QVERIFY(imp.create_main());
        QCOMPARE(last_head(h, "color"), s("00"));
        QCOMPARE(count(h, s("SELECT bgcolor FROM s_reser ORDER BY ident DESC")), 7LL);
    }

    // The defaults as the configuration stands at each booking: a rule another desk adds
    // after the first booking of an import gives the next booking's head its default.
    void defaults_follow_the_rules()
    {
        house_fixture h;
        setup(h);
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        engines::sync::booking_import imp(run);
        booking(run.booking());
        QVERIFY(imp.create_main());
        QCOMPARE(last_head(h, "ruser07").trimmed(), QString());
        h.insert(s("c_check"), {{s("pool"), QString()}, {s("form"), QString()}, {s("field"), s("ruser07")}, {s("adefault"), s("WEB")}});
        booking(run.booking(), {{"regnr", "42"}});
        QVERIFY(imp.create_main());
        QCOMPARE(last_head(h, "ruser07").trimmed(), s("WEB"));
    }

    // Two board types: none taken, the error in the memo; a rate code into configured head
    // fields, a name that is no text field of the head passed over.
    void board_and_rate_code()
    {
        house_fixture h;
        setup(h);
        h.code(s("cratecode1"), QString(), s("ruser05   nights    "));
        h.code(s("cratecode1"), s("NR"), s("NONREF"));
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking(), {{"board_type", "HP"}, {"board_type", "VP"}, {"cratecode1", "NR"}});
        engines::sync::booking_import imp(run);
        QVERIFY(imp.create_main());
        QVERIFY(last_head(h, "memo").contains(s("Error 712")));
        QCOMPARE(text(h, s("SELECT boardtype FROM s_reser_p")).trimmed(), QString());
        QCOMPARE(last_head(h, "ruser05").trimmed(), s("NONREF"));
        QCOMPARE(count(h, s("SELECT nights FROM s_reser")), 3LL);
    }

    // A save refused at one table stores nothing of the booking; the next booking number stays,
    // the numbers drawn stay used; the booking comes again and is stored then.
    void save_fails()
    {
        house_fixture h;
        setup(h);
        h.refuse(s("s_reser_p"), s("INSERT"), s("1 = 1"));
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking());
        engines::sync::booking_import imp(run);
        QVERIFY(!imp.create_main());
        QVERIFY2(run.error_lines().join(u'|').contains(s("/711")), qPrintable(run.error_lines().join(u'|')));
        for (const char* t : {"s_guest", "s_reser", "s_reser_p", "s_reser_d", "s_reser_bo"})
            QCOMPARE(count(h, s("SELECT COUNT(*) FROM %1").arg(s(t))), 0LL);
        QCOMPARE(count(h, s("SELECT in_count FROM s_internet")), 5LL);
        QCOMPARE(count(h, s("SELECT nnumber FROM c_number WHERE field = 'reg'")), 5001LL);
        h.lift_refusal(s("s_reser_p"));
        run.errors.clear();
        QVERIFY(imp.create_main());
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser")), 1LL);
        QCOMPARE(last_head(h, "reg"), s("      5001"));
        QCOMPARE(count(h, s("SELECT in_count FROM s_internet")), 42LL);
    }

    // A booking without a running number is not taken: nothing stored, the run stops.
    void no_running_number()
    {
        house_fixture h;
        setup(h);
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking(), {{"regnr", "x1"}});
        engines::sync::booking_import imp(run);
        QVERIFY(!imp.create_main());
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser")), 0LL);
        QCOMPARE(count(h, s("SELECT nnumber FROM c_number WHERE field = 'reg'")), 5000LL);
    }

    // Another desk holds the counter rows: the guest takes a number of its own, the
    // reservation none; the booking is stored.
    void counters_held_by_another_desk()
    {
        house_fixture h;
        setup(h);
        db::session other(h.installation());
        db::cursor& n = other.open(s("c_number"), s("t_number"), db::buffering::table);
        for (n.go_top(); !n.eof(); n.skip())
            QVERIFY(n.lock());
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking());
        engines::sync::booking_import imp(run);
        QVERIFY(imp.create_main());
        const QString guest = text(h, s("SELECT guest FROM s_guest"));
        QVERIFY2(guest.startsWith(s("99")) && guest.trimmed().size() == 8, qPrintable(guest));
        QCOMPARE(last_head(h, "guest_r"), guest);
        QCOMPARE(last_head(h, "reg").trimmed(), QString());
        QCOMPARE(count(h, s("SELECT nnumber FROM c_number WHERE field = 'reg'")), 5000LL);
        QCOMPARE(count(h, s("SELECT in_count FROM s_internet")), 42LL);
    }

    // The new guest's number and the reservation's are drawn together: one counter held by
    // another desk leaves that number alone (a made-up guest number, or no reservation
    // number), the other is drawn and stored all the same.
    void one_counter_held_by_another_desk_data()
    {
        QTest::addColumn<QString>("held");
        QTest::newRow("guest") << s("guest");
        QTest::newRow("reg") << s("reg");
    }
    void one_counter_held_by_another_desk()
    {
        QFETCH(QString, held);
        house_fixture h;
        setup(h);
        db::session other(h.installation());
        db::cursor& n = other.open(s("c_number"), s("t_number"), db::buffering::table);
        for (n.go_top(); !n.eof(); n.skip())
            if (n.text(s("field")).trimmed() == held)
                QVERIFY(n.lock());
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking());
        engines::sync::booking_import imp(run);
        QVERIFY(imp.create_main());
        const QString guest = text(h, s("SELECT guest FROM s_guest"));
        const bool guest_held = held == u"guest";
        QCOMPARE(guest.startsWith(s("99")), guest_held);
        QCOMPARE(count(h, s("SELECT nnumber FROM c_number WHERE field = 'guest'")), guest_held ? 100LL : 101LL);
        QCOMPARE(last_head(h, "reg").trimmed(), guest_held ? s("5000") : QString());
        QCOMPARE(count(h, s("SELECT nnumber FROM c_number WHERE field = 'reg'")), guest_held ? 5001LL : 5000LL);
        // the next booking draws both again once the desk lets go
        n.unlock_all();
        booking(run.booking(), {{"regnr", "42"}});
        QVERIFY(imp.create_main());
        QCOMPARE(last_head(h, "reg").trimmed(), guest_held ? s("5001") : s("5000"));
    }

    // Two importers at once: the numbers the first draws stay held under the counter rows'
    // locks until its save, which stores the raises with the booking. The second, importing
    // meanwhile, finds the rows held (past its lock time: a made-up guest number, no
    // reservation number); no number is given twice, and once the first let go the second
    // draws the next ones.
    void two_importers_at_once()
    {
        house_fixture h;
        setup(h);
        h.insert(s("s_internet"), {{s("id"), value(s("WEB2"))}, {s("is_enabled"), value(true)}, {s("is_reser"), value(s("R"))},
                                   {s("regcode"), value(s("01"))}, {s("altregcode"), value(s("02"))}, {s("in_per2per"), value(s("10"))},
                                   {s("in_count"), value(dec("5"))}, {s("in_type"), value(s("XXX"))}});
        recording_run first(h, recording_run::session_of_its_own{s("WEB1")});
        recording_run second(h, recording_run::session_of_its_own{s("WEB2")});
        engines::sync::booking_import one(first), other(second);
        const auto guest_of = [&](const char* channel_number) {
            return text(h, s("SELECT guest_r FROM s_reser WHERE TRIM(match2) = ?"), {value(s(channel_number))});
        };
        const auto reg_of = [&](const char* channel_number) {
            return text(h, s("SELECT reg FROM s_reser WHERE TRIM(match2) = ?"), {value(s(channel_number))}).trimmed();
        };
        bool second_ran = false, second_stored = false;
        first.before_save = [&] {
            if (std::exchange(second_ran, true))
                return;
            booking(second.booking(), {{"regnr", "77"}, {"f_regnr", "BK-2"}, {"lastname", "Jones"}, {"mail", "bob@example.net"}});
            second_stored = other.create_main();
            // the first's raises are not stored yet
            QCOMPARE(count(h, s("SELECT nnumber FROM c_number WHERE field = 'guest'")), 100LL);
            QCOMPARE(count(h, s("SELECT nnumber FROM c_number WHERE field = 'reg'")), 5000LL);
        };
        booking(first.booking());
        QVERIFY(one.create_main());
        QVERIFY(second_stored);
        const QString held_out = guest_of("BK-2");
        QVERIFY2(held_out.startsWith(s("99")) && held_out.trimmed().size() == 8, qPrintable(held_out));
        QCOMPARE(reg_of("BK-2"), QString());
        QCOMPARE(guest_of("BK-1"), house_fixture::guest_no(100));
        QCOMPARE(reg_of("BK-1"), s("5000"));
        QCOMPARE(count(h, s("SELECT nnumber FROM c_number WHERE field = 'guest'")), 101LL);
        QCOMPARE(count(h, s("SELECT nnumber FROM c_number WHERE field = 'reg'")), 5001LL);
        // the locks went with the first's save
        booking(second.booking(), {{"regnr", "78"}, {"f_regnr", "BK-3"}, {"lastname", "Brown"}, {"mail", "cy@example.net"}});
        QVERIFY(other.create_main());
        QCOMPARE(guest_of("BK-3"), house_fixture::guest_no(101));
        QCOMPARE(reg_of("BK-3"), s("5001"));
        QCOMPARE(count(h, s("SELECT COUNT(DISTINCT guest) FROM s_guest")), 3LL);
    }

    void cancellations_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("error");
        QTest::newRow("cancelled") << s("BK-7") << false << QString();
        QTest::newRow("only the beginning") << s("BK") << false << s("154/154: BK");
        QTest::newRow("held by another desk") << s("BK-7") << true << s("155/155: 4711");
    }
    void cancellations()
    {
        QFETCH(QString, number);
        QFETCH(bool, held);
        QFETCH(QString, error);
        house_fixture h;
        setup(h, s("C"));
        const QString ident = house_fixture::ident(s("R1"));
        h.reservation(ident, s("      4711"), house_fixture::guest_no(10),
                      {{s("match2"), s("BK-7")}, {s("regcode"), s("01")}, {s("store"), s("Y")}, {s("ruser02"), s("keep")}});
        h.path(ident, 1, fixtures::ymd(2030, 7, 1), 2, 2);
        db::session other(h.installation());
        db::cursor& desk = other.open(s("s_reser"), s("t_reser"), db::buffering::table);
        if (held) {
            desk.go_top();
            QVERIFY(desk.lock());
        }
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking(), {{"f_regnr", qPrintable(number)}, {"pinad", "12.50"}, {"txt", "guest ill"}, {"ruser01", "web"}});
        engines::sync::booking_import imp(run);
        QVERIFY(imp.create_main());
        QCOMPARE(run.error_lines().join(u'|'), error);
        QCOMPARE(run.user_messages, held ? QStringList{s("LO")} : QStringList());
        QCOMPARE(count(h, s("SELECT in_count FROM s_internet")), 42LL);
        const bool done = error.isEmpty();
        QCOMPARE(last_head(h, "regcode"), done ? s("09") : s("01"));
        QCOMPARE(imp.last().cancelled, done);
        if (!done)
            return;
        QCOMPARE(last_head(h, "store"), s("N"));
        QCOMPARE(last_head(h, "ruser01").trimmed(), s("web"));
        QCOMPARE(last_head(h, "ruser02").trimmed(), s("keep"));
        QVERIFY(last_head(h, "memo").contains(s("guest ill")));
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_d")), 0LL);
        // after the refund on the web (-12.50), what was paid and is still to give back
        QCOMPARE(run.hand_over_members().pamount, dec("287.5"));
        QVERIFY(run.hand_over_members().paid);
        // a second cancellation of the same booking finds it cancelled already
        booking(run.booking(), {{"f_regnr", "BK-7"}, {"regnr", "42"}});
        QVERIFY(imp.create_main());
        QCOMPARE(run.error_lines().join(u'|'), s("154/154: BK-7"));
    }

    // Which stored reservation a booking sent again changes, by its channel number.
    void modification_found_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QStringList>("stored");  // match2:regcode of the stored reservations
        QTest::addColumn<QString>("modifies");    // match2 of the one changed, empty: a new one
        QTest::addColumn<bool>("recognised");     // modifications switched on
        QTest::newRow("same number") << s("BK-9") << QStringList{s("BK-9:01")} << s("BK-9") << true;
        QTest::newRow("switched off") << s("BK-9") << QStringList{s("BK-9:01")} << QString() << false;
        QTest::newRow("type 1 passed over") << s("BK-9") << QStringList{s("BK-9:11"), s("BK-9:01")} << s("BK-9:01") << true;
        QTest::newRow("suffix -02, stored -01") << s("1234567890-02") << QStringList{s("1234567890-01:01")} << s("1234567890-01") << true;
        QTest::newRow("suffix before position 10") << s("12345-01") << QStringList{s("12345:01")} << QString() << true;
    }
    void modification_found()
    {
        QFETCH(QString, sent);
        QFETCH(QStringList, stored);
        QFETCH(QString, modifies);
        QFETCH(bool, recognised);
        house_fixture h;
        setup(h);
        set_code(h, s("regcode"), s("07"), ctl({{2, "Y"}}));
        h.guest(house_fixture::guest_no(10), s("AA"));
        int n = 0;
        for (const QString& st : stored) {
            const QString ident = house_fixture::ident(s("R") + QString::number(++n));
            h.reservation(ident, QString::number(4710 + n), house_fixture::guest_no(10),
                          {{s("match2"), st.section(u':', 0, 0)}, {s("regcode"), st.section(u':', 1)}});
            h.path(ident, 1, fixtures::ymd(2030, 7, 1), 3, 2);
        }
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        if (recognised)
            run.hand_over_members().modifyregcode = s("07");
        booking(run.booking(), {{"f_regnr", qPrintable(sent)}});
        engines::sync::booking_import imp(run);
        QVERIFY(imp.create_main());
        const long long heads = count(h, s("SELECT COUNT(*) FROM s_reser"));
        QCOMPARE(heads, modifies.isEmpty() ? qsizetype(stored.size()) + 1 : qsizetype(stored.size()));
        if (modifies.isEmpty())
            return;
        const QString match2 = modifies.section(u':', 0, 0), type = modifies.section(u':', 1);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser WHERE regcode = '07'")), 1LL);
        QCOMPARE(text(h, s("SELECT match2 FROM s_reser WHERE regcode = '07'")).trimmed(), match2);
        if (!type.isEmpty())  // the reservation of type 1 stays as it was
            QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser WHERE regcode = '11'")), 1LL);
    }

    // What a modification takes and what it only lists for the staff.
    void modification_changes()
    {
        house_fixture h;
        setup(h);
        set_code(h, s("regcode"), s("07"), ctl({{2, "Y"}}));
        h.guest(house_fixture::guest_no(10), s("AA"));
        const QString ident = house_fixture::ident(s("R1"));
        h.reservation(ident, s("4711"), house_fixture::guest_no(10),
                      {{s("match2"), s("BK-9")},
                       {s("regcode"), s("01")},
                       {s("match1"), s("SMITH ANN")},
                       {s("arrival"), xbase::datetime::from_parts(fixtures::ymd(2030, 7, 1), 14)},
                       {s("departure"), xbase::datetime::from_parts(fixtures::ymd(2030, 7, 3), 10)},
                       {s("number"), dec("2")},
                       {s("bvalue"), dec("300")},
                       {s("pinadi"), s("tok_old")},
                       {s("memo"), value::memo(s("LATE ARRIVAL known"))}});
        h.path(ident, 1, fixtures::ymd(2030, 7, 1), 2, 2);
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        run.hand_over_members().modifyregcode = s("07");
        booking(run.booking(), {{"f_regnr", "BK-9"},
                                {"arrival", "2030-07-02"},
                                {"depart", "2030-07-05"},
                                {"per", "3"},
                                {"total", "300.00"},
                                {"pinadi", "tok_new"},
                                {"txt", "late arrival"},
                                {"mail_body", "Dear hotel"}});
        engines::sync::booking_import imp(run);
        QVERIFY(imp.create_main());
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser")), 1LL);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_guest")), 1LL);  // the guest is the reservation's
        QCOMPARE(last_head(h, "regcode"), s("07"));
        QCOMPARE(count(h, s("SELECT nights FROM s_reser_p")), 3LL);
        QCOMPARE(count(h, s("SELECT number FROM s_reser_p")), 3LL);
        QCOMPARE(count(h, s("SELECT beds FROM s_reser_p")), 3LL);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_d")), 3LL);
        const QString mail = last_head(h, "in_mail");
        // the labels are the reservation form's prompts; the card token is named, never shown;
        // the same total in another form and a text the memo holds already are not listed
        QCOMPARE(mail, s("MODIFICATIONS 06/10/2030 11:05:00\r\n"
                         "Arrival 07/02/2030 (07/01/2030)\r\n"
                         "Departure 07/05/2030 (07/03/2030)\r\n"
                         "Persons 3 (2)\r\n"
                         "Deposit note\r\n"
                         "NO AUTOMATIC ROOM ALLOCATION CONFIGURED\r\n"
                         "\r\n"
                         "Dear hotel\r\n\r\n"));
        // the new day, at the time the reservation had
        QCOMPARE(stamp(h, s("SELECT arrival FROM s_reser")), QDateTime(QDate(2030, 7, 2), QTime(14, 0)));
        QCOMPARE(stamp(h, s("SELECT arrival FROM s_reser_p")), QDateTime(QDate(2030, 7, 2), QTime(14, 0)));
        QCOMPARE(last_head(h, "pinadi").trimmed(), s("tok_new"));
        QCOMPARE(count(h, s("SELECT in_count FROM s_internet")), 42LL);
    }

    // The prompt of a field under the run's configuration name: the reservation form's while
    // a booking is handled, another form's where the run switched to it; a field without a
    // prompt row is named by itself.
    void readlabel()
    {
        house_fixture h;
        setup(h);
        h.insert(s("c_label"), {{s("section"), s("LA")}, {s("form"), s("s_acc")}, {s("field"), s("arrival")}, {s("language"), s("E ")},
                                {s("label"), s("Booked on")}});
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        engines::sync::booking_import imp(run);
        const QString before = run.switch_config_form(s("s_reser"));
        QCOMPARE(imp.readlabel(s("arrival")), s("Arrival"));
        QCOMPARE(imp.readlabel(s("nosuchfld")), s("nosuchfld"));
        run.switch_config_form(s("s_acc"));
        QCOMPARE(imp.readlabel(s("arrival")), s("Booked on"));
        run.switch_config_form(before);
    }

    // A reservation of two paths: dates and persons stay; the change list says why.
    void modification_of_two_paths()
    {
        house_fixture h;
        setup(h);
        set_code(h, s("regcode"), s("07"), ctl({{2, "Y"}}));
        h.guest(house_fixture::guest_no(10), s("AA"));
        const QString ident = house_fixture::ident(s("R1"));
        h.reservation(ident, s("4711"), house_fixture::guest_no(10),
                      {{s("match2"), s("BK-9")}, {s("regcode"), s("01")}, {s("match1"), s("SMITH ANN")}, {s("number"), dec("4")},
                       {s("arrival"), xbase::datetime::from_parts(fixtures::ymd(2030, 7, 1), 14)},
                       {s("departure"), xbase::datetime::from_parts(fixtures::ymd(2030, 7, 4), 10)}});
        h.path(ident, 1, fixtures::ymd(2030, 7, 1), 3, 2);
        h.path(ident, 2, fixtures::ymd(2030, 7, 1), 3, 2);
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        run.hand_over_members().modifyregcode = s("07");
        booking(run.booking(), {{"f_regnr", "BK-9"}, {"arrival", "2030-07-02"}, {"per", "5"}, {"total", ""}});
        engines::sync::booking_import imp(run);
        QVERIFY(imp.create_main());
        const QString mail = last_head(h, "in_mail");
        QVERIFY2(mail.contains(s("Arrival 07/02/2030 (07/01/2030) NO AUTOMATIC action - multiple paths\r\n")), qPrintable(mail));
        QVERIFY2(mail.contains(s("Persons 5 (4) NO AUTOMATIC action - multiple paths or split\r\n")), qPrintable(mail));
        QVERIFY(!mail.contains(s("ROOM ALLOCATION")));
        QCOMPARE(stamp(h, s("SELECT arrival FROM s_reser_p WHERE position = 2")), QDateTime(QDate(2030, 7, 1), QTime(14, 0)));
        QCOMPARE(count(h, s("SELECT SUM(number) FROM s_reser_p")), 4LL);
        QCOMPARE(last_head(h, "regcode"), s("07"));
    }

    // The reservation a modification changes is held by another desk: nothing is stored, the
    // booking is fetched again.
    void modification_held_by_another_desk()
    {
        house_fixture h;
        setup(h);
        h.guest(house_fixture::guest_no(10), s("AA"));
        const QString ident = house_fixture::ident(s("R1"));
        h.reservation(ident, s("4711"), house_fixture::guest_no(10), {{s("match2"), s("BK-9")}, {s("regcode"), s("01")}});
        h.path(ident, 1, fixtures::ymd(2030, 7, 1), 2, 2);
        db::session other(h.installation());
        db::cursor& desk = other.open(s("s_reser"), s("t_reser"), db::buffering::table);
        desk.go_top();
        QVERIFY(desk.lock());
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        run.hand_over_members().modifyregcode = s("07");
        booking(run.booking(), {{"f_regnr", "BK-9"}, {"per", "5"}});
        engines::sync::booking_import imp(run);
        QVERIFY(!imp.create_main());
        QCOMPARE(run.error_lines().join(u'|'), s("0/183: 4711"));
        QVERIFY(!run.hand_over_members().modifylock);
        QCOMPARE(count(h, s("SELECT in_count FROM s_internet")), 5LL);
        QCOMPARE(last_head(h, "regcode"), s("01"));
        desk.unlock();
        QVERIFY(imp.create_main());
        QCOMPARE(last_head(h, "regcode"), s("07"));
        QCOMPARE(count(h, s("SELECT number FROM s_reser")), 5LL);
    }

    // A modification or cancellation holds the reservation it changes up to the end of its
    // save: a desk that comes between the import's read and its save finds the row held, and
    // takes it once the booking is stored.
    void changed_reservation_held_until_saved_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("regcode");
        QTest::newRow("modification") << s("R") << s("07");
        QTest::newRow("cancellation") << s("C") << s("09");
    }
    void changed_reservation_held_until_saved()
    {
        QFETCH(QString, kind);
        QFETCH(QString, regcode);
        house_fixture h;
        setup(h, kind);
        h.guest(house_fixture::guest_no(10), s("AA"));
        const QString ident = house_fixture::ident(s("R1"));
        h.reservation(ident, s("4711"), house_fixture::guest_no(10), {{s("match2"), s("BK-9")}, {s("regcode"), s("01")}});
        h.path(ident, 1, fixtures::ymd(2030, 7, 1), 2, 2);
        db::session other(h.installation());
        other.set_lock_timeout(200);
        db::cursor& desk = other.open(s("s_reser"), s("t_reser"), db::buffering::table);
        desk.go_top();
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        if (kind == u"R")
            run.hand_over_members().modifyregcode = s("07");
        bool desk_held_off = false;
        run.before_save = [&] {
            desk.refresh();
            desk_held_off = !desk.lock();
        };
        booking(run.booking(), {{"f_regnr", "BK-9"}, {"per", "5"}});
        engines::sync::booking_import imp(run);
        QVERIFY(imp.create_main());
        QVERIFY(desk_held_off);
        QCOMPARE(last_head(h, "regcode"), regcode);
        desk.refresh();
        QVERIFY(desk.lock());
        desk.unlock();
    }

    // Interactive runs search the blacklist by the booking's names and address, once for
    // the same key in a row; unattended runs never.
    void blacklist()
    {
        house_fixture h;
        setup(h);
        h.insert(s("s_blacklist"), {{s("blackident"), s("B1")}, {s("search1"), s("SMITH")}, {s("search2"), s("VIENNA")},
                                    {s("blackinfo"), value::memo(s("unpaid bill 2029"))}});
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        engines::sync::booking_import imp(run);
        QStringList alerts;
        imp.blacklist_alert = [&](const QString& text) { alerts << text; };
        booking(run.booking());
        QVERIFY(imp.create_main());
        QVERIFY(alerts.isEmpty());
        run.unattended = false;
        booking(run.booking(), {{"regnr", "42"}});
        QVERIFY(imp.create_main());
        booking(run.booking(), {{"regnr", "43"}});
        QVERIFY(imp.create_main());
        QCOMPARE(alerts.size(), 1);
        QVERIFY2(alerts[0].contains(s("unpaid bill 2029")), qPrintable(alerts[0]));
        booking(run.booking(), {{"regnr", "44"}, {"city", "Graz"}});
        QVERIFY(imp.create_main());
        QCOMPARE(alerts.size(), 1);  // another key that hits nothing
    }

    // The automatic room allocation by the connection's template: rooms booked, or error 158
    // with the path as it was and, with column 16 of the booking kind, the alternative type.
    void allocation_data()
    {
        QTest::addColumn<QString>("per");
        QTest::addColumn<QString>("templ");   // the booking's template
        QTest::addColumn<bool>("switches");   // column 16 "Y"
        QTest::addColumn<long long>("rooms");
        QTest::addColumn<QString>("type");
        QTest::newRow("allocated") << s("2") << QString() << true << 1LL << s("01");
        QTest::newRow("too many guests") << s("5") << QString() << true << 0LL << s("02");
        QTest::newRow("too many, type kept") << s("5") << QString() << false << 0LL << s("01");
        QTest::newRow("conflicting templates") << s("2") << s("*conflict") << true << 0LL << s("02");
    }
    void allocation()
    {
        QFETCH(QString, per);
        QFETCH(QString, templ);
        QFETCH(bool, switches);
        QFETCH(long long, rooms);
        QFETCH(QString, type);
        house_fixture h;
        setup(h, s("R"), s("Y"), s("30"));
        set_code(h, s("is_reser"), s("R"), ctl({{11, "Y"}, {16, switches ? "Y" : " "}}));
        h.insert(s("s_room"), {{s("room"), s("E1")}, {s("bed"), dec("2")}, {s("rtype"), s("1")}});
        h.insert(s("s_room"), {{s("room"), s("E2")}, {s("bed"), dec("2")}, {s("rtype"), s("1")}});
        h.insert(s("s_roompa"), {{s("descript"), s("T")}, {s("prefroom"), s("E1\r\nE2")}});
        h.session().execute(s("UPDATE s_internet SET template1 = 'T'"));
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking(), {{"per", qPrintable(per)}, {"template", qPrintable(templ)}});
        engines::sync::booking_import imp(run);
        QVERIFY(imp.create_main());
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_hq")), rooms);
        QCOMPARE(last_head(h, "regcode"), type);
        QCOMPARE(last_head(h, "memo").contains(s("Error 158")), rooms == 0);
        QCOMPARE(run.warned(s("158")), rooms == 0);
        QCOMPARE(count(h, s("SELECT number FROM s_reser_p")), per.toLongLong());
        // a reservation left with another type than the connection's regular one gets no bill
        QCOMPARE(run.hand_over_members().recno.isEmpty(), type != u"01");
    }

    // An import's bookings one after the other on one run: each takes the first listed room
    // the bookings before it left free, and a room another desk adds between two bookings is
    // taken when its turn in the list comes.
    void allocation_over_a_run()
    {
        house_fixture h;
        setup(h, s("R"), s("Y"), s("30"));
        set_code(h, s("is_reser"), s("R"), ctl({{11, "Y"}, {16, "Y"}}));
        for (const char* r : {"E1", "E2", "E3"})
            h.insert(s("s_room"), {{s("room"), s(r)}, {s("bed"), dec("2")}, {s("rtype"), s("1")}});
        h.insert(s("s_roompa"), {{s("descript"), s("T")}, {s("prefroom"), s("E0\r\nE1\r\nE2\r\nE3")}});
        h.session().execute(s("UPDATE s_internet SET template1 = 'T'"));
        h.session().execute(s("UPDATE s_firm SET showf_r = 30"));  // other bookings counted for stays up to 30 nights
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        engines::sync::booking_import imp(run);
        const auto room_of = [&](int n) {
            const QByteArray number = QByteArray::number(40 + n), channel = "BK-" + QByteArray::number(n),
                             mail = "guest" + QByteArray::number(n) + "@example.net";
            booking(run.booking(), {{"regnr", number.constData()}, {"f_regnr", channel.constData()}, {"mail", mail.constData()}});
            if (!imp.create_main())
                return s("not imported");
            return text(h, s("SELECT b.room FROM s_reser_hq b JOIN s_reser r ON r.ident = b.ident WHERE TRIM(r.match2) = ?"),
                        {value(QString::fromLatin1(channel))})
                .trimmed();
        };
        QCOMPARE(room_of(1), s("E1"));
        QCOMPARE(room_of(2), s("E2"));
        h.insert(s("s_room"), {{s("room"), s("E0")}, {s("bed"), dec("2")}, {s("rtype"), s("1")}});
        QCOMPARE(room_of(3), s("E0"));
        QCOMPARE(room_of(4), s("E3"));
        QCOMPARE(room_of(5), QString());  // no room left: error 158, nothing booked
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_hq")), 4LL);
    }

    // Two writers into the last beds of one room: E1 comes first in the template and a first
    // booking of two guests fills its two beds, the import's own or a reservation a desk
    // stored. A house that counts the other bookings in the allocation (showf_r 30) places
    // the import's next booking in E2; one that counts none (showf_r 0) puts it into E1 as
    // well, and the save refuses those rooms: the booking is stored as one for which no room
    // was left (error 158, the alternative type), with the numbers it drew, for the clerk.
    void last_beds_of_a_room_data()
    {
        QTest::addColumn<bool>("desk_first");
        QTest::addColumn<int>("showf_r");
        QTest::addColumn<QString>("room");  // of the import's second booking; empty: none
        QTest::newRow("two imports, others counted") << false << 30 << s("E2");
        QTest::newRow("two imports, none counted") << false << 0 << QString();
        QTest::newRow("a desk and the import, others counted") << true << 30 << s("E2");
        QTest::newRow("a desk and the import, none counted") << true << 0 << QString();
    }
    void last_beds_of_a_room()
    {
        QFETCH(bool, desk_first);
        QFETCH(int, showf_r);
        QFETCH(QString, room);
        house_fixture h;
        two_rooms_of_two_beds(h, showf_r);
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        engines::sync::booking_import imp(run);
        const auto import = [&](const char* number, const char* channel, const char* mail) {
            booking(run.booking(), {{"regnr", number}, {"f_regnr", channel}, {"mail", mail}});
            return imp.create_main();
        };
        const auto room_of = [&](const char* channel) {
            return text(h, s("SELECT b.room FROM s_reser_hq b JOIN s_reser r ON r.ident = b.ident WHERE TRIM(r.match2) = ?"),
                        {value(s(channel))})
                .trimmed();
        };
        if (desk_first) {
            desk_in_e1(h, fixtures::ymd(2030, 7, 1));  // the same three nights
        } else {
            QVERIFY(import("41", "BK-1", "guest1@example.net"));
            QCOMPARE(room_of("BK-1"), s("E1"));
        }
        QVERIFY(import("42", "BK-2", "guest2@example.net"));
        QCOMPARE(room_of("BK-2"), room);
        const auto of_second = [&](const char* field) {
            return text(h, s("SELECT %1 FROM s_reser WHERE TRIM(match2) = 'BK-2'").arg(s(field))).trimmed();
        };
        QCOMPARE(of_second("memo").contains(s("Error 158")), room.isEmpty());
        QCOMPARE(run.warned(s("158")), room.isEmpty());
        QCOMPARE(of_second("regcode"), room.isEmpty() ? s("02") : s("01"));
        if (room.isEmpty()) {
            QVERIFY2(run.save_failure.endsWith(s("room E1, bed 3, night 2030-07-01 is already taken")), qPrintable(run.save_failure));
            QVERIFY(run.errors.empty());
            // the head and its path as an allocation that found no room leaves them
            QCOMPARE(of_second("st_hqbed"), QString());
            // one line of the change log, of the type stored; no day rows for that type
            const QStringList log = of_second("history").split(s("\r\n"), Qt::SkipEmptyParts);
            QCOMPARE(log.size(), 1);
            QVERIFY2(log[0].contains(s(" 02 ")), qPrintable(log[0]));
            QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_d d JOIN s_reser r ON r.ident = d.ident WHERE TRIM(r.match2) = 'BK-2'")), 0LL);
            QCOMPARE(count(h, s("SELECT p.bedsbooked FROM s_reser_p p JOIN s_reser r ON r.ident = p.ident WHERE TRIM(r.match2) = 'BK-2'")),
                     0LL);
        }
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_hq")), room.isEmpty() ? 1LL : 2LL);
        QCOMPARE(count(h, s("SELECT SUM(beds) FROM s_reser_hq WHERE room = 'E1'")), 2LL);
        // the numbers the imports drew are the stored ones: none given twice, none lost
        const long long imported = desk_first ? 1 : 2;
        QCOMPARE(count(h, s("SELECT COUNT(DISTINCT reg) FROM s_reser WHERE TRIM(match2) LIKE 'BK-%'")), imported);
        QCOMPARE(count(h, s("SELECT nnumber FROM c_number WHERE field = 'reg'")), 5000 + imported);
        QCOMPARE(of_second("reg").toLongLong(), 5000 + imported - 1);  // the counter holds the next one
        QCOMPARE(count(h, s("SELECT COUNT(DISTINCT guest) FROM s_guest")), count(h, s("SELECT COUNT(*) FROM s_guest")));
        QCOMPARE(count(h, s("SELECT nnumber FROM c_number WHERE field = 'guest'")), 100 + imported);
    }

    // Two importers at once into a room's last beds: the first allocates E1 and, before its
    // save, the second allocates E1 too (the first's rooms are not stored yet) and stores
    // them. The first's save is then refused by the room rule, whether its allocation
    // counted the others or not: it is stored without rooms, error 158 on it, no bed twice.
    void two_importers_into_the_last_beds_data() { others_counted_or_not(); }
    void two_importers_into_the_last_beds()
    {
        QFETCH(int, showf_r);
        house_fixture h;
        two_rooms_of_two_beds(h, showf_r);
        h.insert(s("s_internet"), {{s("id"), value(s("WEB2"))}, {s("is_enabled"), value(true)}, {s("is_reser"), value(s("R"))},
                                   {s("regcode"), value(s("01"))}, {s("altregcode"), value(s("02"))}, {s("in_per2per"), value(s("30"))},
                                   {s("in_count"), value(dec("5"))}, {s("in_type"), value(s("XXX"))}, {s("template1"), value(s("T"))}});
        recording_run first(h, recording_run::session_of_its_own{s("WEB1")});
        recording_run second(h, recording_run::session_of_its_own{s("WEB2")});
        engines::sync::booking_import one(first), other(second);
        bool second_ran = false, second_stored = false;
        first.before_save = [&] {
            if (std::exchange(second_ran, true))
                return;  // the first's save again, without rooms
            booking(second.booking(), {{"regnr", "77"}, {"f_regnr", "BK-2"}, {"lastname", "Jones"}, {"mail", "bob@example.net"}});
            second_stored = other.create_main();
        };
        booking(first.booking());
        QVERIFY(one.create_main());
        QVERIFY(second_stored);
        const auto of = [&](const char* channel, const char* field) {
            return text(h, s("SELECT %1 FROM s_reser WHERE TRIM(match2) = ?").arg(s(field)), {value(s(channel))}).trimmed();
        };
        QCOMPARE(text(h, s("SELECT b.room FROM s_reser_hq b JOIN s_reser r ON r.ident = b.ident WHERE TRIM(r.match2) = 'BK-2'")).trimmed(),
                 s("E1"));
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_hq")), 1LL);
        QCOMPARE(count(h, s("SELECT SUM(beds) FROM s_reser_hq WHERE room = 'E1'")), 2LL);
        QVERIFY(of("BK-1", "memo").contains(s("Error 158")));
        QVERIFY(first.warned(s("158")));
        QCOMPARE(of("BK-1", "regcode"), s("02"));
        QVERIFY(!of("BK-2", "memo").contains(s("Error 158")));
        QVERIFY(first.errors.empty());
        QCOMPARE(count(h, s("SELECT COUNT(DISTINCT reg) FROM s_reser")), 2LL);
        QCOMPARE(count(h, s("SELECT COUNT(DISTINCT guest) FROM s_guest")), 2LL);
    }

    // A modification moves an imported booking (room E1, 1-4 July) to 5-8 July: its rooms
    // are allocated anew, E1 again, and before its save a desk books E1's two beds for those
    // nights. The room rule refuses the save, whether the allocation counted the others or
    // not: the change is stored as one for which no room was left (error 158, the type the
    // modification gives, as when its allocation finds no room), the old room booking
    // released as a change of rooms releases it,
    // its other changes taken, nothing drawn twice; the booking number moves on, so the
    // connection's next booking is taken.
    void modification_into_beds_a_desk_took_data() { others_counted_or_not(); }
    void modification_into_beds_a_desk_took()
    {
        QFETCH(int, showf_r);
        house_fixture h;
        two_rooms_of_two_beds(h, showf_r);
        set_code(h, s("regcode"), s("07"), ctl({{2, "Y"}}));
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        engines::sync::booking_import imp(run);
        booking(run.booking());
        QVERIFY(imp.create_main());
        const auto of_booking = [&](const char* field) {
            return text(h, s("SELECT %1 FROM s_reser WHERE TRIM(match2) = 'BK-1'").arg(s(field))).trimmed();
        };
        const auto rooms_of = [&](const char* channel) {
            return count(h, s("SELECT COUNT(*) FROM s_reser_hq b JOIN s_reser r ON r.ident = b.ident WHERE TRIM(r.match2) = '%1'")
                                .arg(s(channel)));
        };
        QCOMPARE(text(h, s("SELECT b.room FROM s_reser_hq b JOIN s_reser r ON r.ident = b.ident WHERE TRIM(r.match2) = 'BK-1'")).trimmed(),
                 s("E1"));
        const QString reg = of_booking("reg");
        const long long log_lines = of_booking("history").split(s("\r\n"), Qt::SkipEmptyParts).size();
        const long long reg_counter = count(h, s("SELECT nnumber FROM c_number WHERE field = 'reg'"));
        const long long guest_counter = count(h, s("SELECT nnumber FROM c_number WHERE field = 'guest'"));

        bool desk_booked = false;
        run.before_save = [&] {
            if (std::exchange(desk_booked, true))
                return;  // the modification's save again, without rooms
            desk_in_e1(h, fixtures::ymd(2030, 7, 5));
        };
        run.hand_over_members().modifyregcode = s("07");
        booking(run.booking(), {{"regnr", "42"}, {"arrival", "2030-07-05"}, {"depart", "2030-07-08"}, {"pinadi", "tok_new"},
                                {"txt", "arriving by train"}});
        QVERIFY(imp.create_main());
        QVERIFY(desk_booked);
        QVERIFY2(run.save_failure.endsWith(s("room E1, bed 3, night 2030-07-05 is already taken")), qPrintable(run.save_failure));
        QVERIFY(run.errors.empty());
        QCOMPARE(count(h, s("SELECT in_count FROM s_internet WHERE id = 'WEB1'")), 43LL);

        // the reservation changed, without rooms, for the clerk to allocate
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser WHERE TRIM(match2) = 'BK-1'")), 1LL);
        QCOMPARE(stamp(h, s("SELECT arrival FROM s_reser WHERE TRIM(match2) = 'BK-1'")), QDateTime(QDate(2030, 7, 5), QTime(14, 30)));
        QCOMPARE(stamp(h, s("SELECT p.departure FROM s_reser_p p JOIN s_reser r ON r.ident = p.ident WHERE TRIM(r.match2) = 'BK-1'")).date(),
                 QDate(2030, 7, 8));
        QCOMPARE(of_booking("regcode"), s("07"));
        QVERIFY(run.warned(s("158")));
        const QString memo = of_booking("memo");
        QVERIFY2(memo.contains(s("Error 158")) && memo.contains(s("arriving by train")), qPrintable(memo));
        QCOMPARE(of_booking("pinadi"), s("tok_new"));
        // the change list in front of the mail text says the rooms were not taken
        const QString listed = text(h, s("SELECT in_mail FROM s_reser WHERE TRIM(match2) = 'BK-1'")).section(s("\r\n\r\n"), 0, 0);
        QVERIFY2(listed.startsWith(s("MODIFICATIONS ")) && listed.contains(s("\r\nArrival 07/05/2030 (07/01/2030)\r\n")) &&
                     listed.endsWith(s("\r\nFAILED AUTOMATIC ROOM ALLOCATION")),
                 qPrintable(listed));
        QCOMPARE(of_booking("st_hqbed"), QString());
        QCOMPARE(count(h, s("SELECT p.bedsbooked FROM s_reser_p p JOIN s_reser r ON r.ident = p.ident WHERE TRIM(r.match2) = 'BK-1'")), 0LL);
        QCOMPARE(count(h, s("SELECT p.number FROM s_reser_p p JOIN s_reser r ON r.ident = p.ident WHERE TRIM(r.match2) = 'BK-1'")), 2LL);
        QCOMPARE(text(h, s("SELECT p.st_hqbed FROM s_reser_p p JOIN s_reser r ON r.ident = p.ident WHERE TRIM(r.match2) = 'BK-1'")).trimmed(),
                 QString());
        // one log line more, newest first
        const QStringList log = of_booking("history").split(s("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(log.size(), log_lines + 1);
        QVERIFY2(log.first().contains(s(" 07 ")) && log.first().contains(s("07/05/30 - 07/08/30")), qPrintable(log.join(u'|')));
        // the old room booking released, the desk's stands alone in E1
        QCOMPARE(rooms_of("BK-1"), 0LL);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_hq")), 1LL);
        QCOMPARE(count(h, s("SELECT SUM(beds) FROM s_reser_hq WHERE room = 'E1'")), 2LL);
        // its numbers kept, none drawn for the change
        QCOMPARE(of_booking("reg"), reg);
        QCOMPARE(count(h, s("SELECT nnumber FROM c_number WHERE field = 'reg'")), reg_counter);
        QCOMPARE(count(h, s("SELECT nnumber FROM c_number WHERE field = 'guest'")), guest_counter);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_guest")), 1LL);

        // the connection's next booking is taken: into E2 where the allocation counts the
        // others, else into E1 once more, which the save refuses again
        run.before_save = {};
        run.hand_over_members().modifyregcode.clear();
        booking(run.booking(), {{"regnr", "43"}, {"f_regnr", "BK-3"}, {"arrival", "2030-07-05"}, {"depart", "2030-07-08"},
                                {"mail", "guest3@example.net"}});
        QVERIFY(imp.create_main());
        QCOMPARE(text(h, s("SELECT b.room FROM s_reser_hq b JOIN s_reser r ON r.ident = b.ident WHERE TRIM(r.match2) = 'BK-3'")).trimmed(),
                 showf_r > 0 ? s("E2") : QString());
        QCOMPARE(count(h, s("SELECT in_count FROM s_internet WHERE id = 'WEB1'")), 44LL);
    }

    // A modification for more guests than the rooms hold: no new rooms, and the old ones are
    // released all the same; the path's figures say it has none (not the rooms it had).
    void modification_for_which_no_room_is_found()
    {
        house_fixture h;
        two_rooms_of_two_beds(h, 30);
        set_code(h, s("regcode"), s("07"), ctl({{2, "Y"}}));
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        engines::sync::booking_import imp(run);
        booking(run.booking());
        QVERIFY(imp.create_main());
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_hq")), 1LL);
        run.hand_over_members().modifyregcode = s("07");
        booking(run.booking(), {{"regnr", "42"}, {"per", "5"}, {"total", ""}});
        QVERIFY(imp.create_main());
        QVERIFY(run.warned(s("158")));
        const QString mail = last_head(h, "in_mail");
        QVERIFY2(mail.contains(s("\r\nPersons 5 (2)\r\nFAILED AUTOMATIC ROOM ALLOCATION\r\n\r\n")), qPrintable(mail));
        QCOMPARE(last_head(h, "regcode"), s("07"));
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser_hq")), 0LL);
        QCOMPARE(count(h, s("SELECT number FROM s_reser_p")), 5LL);
        QCOMPARE(count(h, s("SELECT bedsbooked FROM s_reser_p")), 0LL);
        QCOMPARE(text(h, s("SELECT st_hqbed FROM s_reser_p")).trimmed(), QString());
        QCOMPARE(last_head(h, "st_hqbed").trimmed(), QString());
    }

    // Hostelworld: the info text in front of the mail text, and the persons of the first
    // night split into male and female beds.
    void hostelworld_info()
    {
        house_fixture h;
        setup(h, s("R"), s("Y"), s("40"));
        h.session().execute(s("UPDATE s_internet SET reg = '        Q1'"));
        h.allotment(s("A1"), s("        Q1"), house_fixture::guest_no(10),
                    {{s("rtypehw0"), s("4")}, {s("bed0"), dec("6")}, {s("rtypehw1"), s("5")}, {s("bed1"), dec("4")}, {s("ensuite1"), true}});
        h.code(s("rtypehw"), s("4"), QString(), s("Male dorm"));
        h.code(s("rtypehw"), s("5"), QString(), s("Female dorm"));
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        run.set_server_type(s("howo"));
        booking(run.booking(), {{"per", ""},
                                {"cur", "EUR"},
                                {"total-amount", "90.00"},
                                {"discount", "9.00"},
                                {"balance-due", "81.00"},
                                {"mail_body", "from the portal"},
                                {"quota", "2030-07-01 -2 -1 0 0 0 0 0 0 0 0 0 0"},
                                {"quota", "2030-07-02 -1 0 0 0 0 0 0 0 0 0 0 0"}});
        engines::sync::booking_import imp(run);
        QVERIFY(imp.create_main());
        QCOMPARE(last_head(h, "in_mail"), s("Ann Smith\r\nTotal Amount: EUR 90.00\r\nDeposit Paid: EUR 9.00\r\nDUE ON ARRIVAL: EUR 81.00\r\n\r\n"
                                            "07/01/2030\r\nPersons: 2\r\n6 Bed Male dorm\r\nPersons: 1\r\n4 Bed Female dorm Ensuite\r\n\r\n"
                                            "07/02/2030\r\nPersons: 1\r\n6 Bed Male dorm\r\n\r\n"
                                            "from the portal"));
        QCOMPARE(count(h, s("SELECT number FROM s_reser_p")), 3LL);
        QCOMPARE(count(h, s("SELECT n1 FROM s_reser_p")), 2LL);
        QCOMPARE(count(h, s("SELECT n2 FROM s_reser_p")), 1LL);
    }

    // The booked package on the head: one package (the last group's name and price), or
    // "*SPLIT" for two different ones.
    void packages_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("inclusive");
        QTest::addColumn<QString>("incdes");
        QTest::addColumn<long long>("price");
        QTest::newRow("one package") << s("P1") << s("P1") << s("Spa week end") << 150LL;
        QTest::newRow("two packages") << s("P2") << s("*SPLIT") << QString() << 0LL;
    }
    void packages()
    {
        QFETCH(QString, second);
        QFETCH(QString, inclusive);
        QFETCH(QString, incdes);
        QFETCH(long long, price);
        house_fixture h;
        setup(h);
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking());
        engines::sync::booking_record& r = run.booking();
        for (const auto& [pack, name, sum] : {std::tuple{s("P1"), s("Spa"), s("100.00")}, {second, s("Spa\r\nweek end"), s("150.00")}}) {
            r.add(s("article"), s("START"));
            r.add(s("res_package"), pack);
            r.add(s("name"), name);
            r.add(s("summe"), sum);
            r.add(s("article"), s("STOP"));
        }
        engines::sync::booking_import imp(run);
        QVERIFY(imp.create_main());
        QCOMPARE(last_head(h, "inclusive").trimmed(), inclusive);
        QCOMPARE(last_head(h, "incdes").trimmed(), incdes);
        QCOMPARE(count(h, s("SELECT incprice FROM s_reser")), price);
        QCOMPARE(last_head(h, "incpricec").trimmed(), price ? s("EUR") : QString());
    }

    // Another desk saves a change of the reservation between the cancellation and its save:
    // the save refuses to overwrite it, nothing of the booking is stored, it comes again.
    void cancellation_meets_a_change_of_another_desk()
    {
        house_fixture h;
        setup(h, s("C"));
        const QString ident = house_fixture::ident(s("R1"));
        h.reservation(ident, s("4711"), house_fixture::guest_no(10), {{s("match2"), s("BK-7")}, {s("regcode"), s("01")}});
        h.path(ident, 1, fixtures::ymd(2030, 7, 1), 2, 2);
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        db::session other(h.installation());
        run.before_save = [&] {
            db::cursor& desk = other.open(s("s_reser"), s("t_reser"), db::buffering::table);
            desk.go_top();
            desk.replace(s("ruser03"), value(s("desk")));
            desk.save();
            run.before_save = {};
        };
        booking(run.booking(), {{"f_regnr", "BK-7"}});
        engines::sync::booking_import imp(run);
        QVERIFY(!imp.create_main());
        QCOMPARE(last_head(h, "regcode"), s("01"));
        QCOMPARE(last_head(h, "ruser03").trimmed(), s("desk"));
        QCOMPARE(count(h, s("SELECT in_count FROM s_internet")), 5LL);
        // fetched again, it is taken over the desk's change
        QVERIFY(imp.create_main());
        QCOMPARE(last_head(h, "regcode"), s("09"));
        QCOMPARE(last_head(h, "ruser03").trimmed(), s("desk"));
        QCOMPARE(count(h, s("SELECT in_count FROM s_internet")), 42LL);
    }

    // Organisation OXB: by CRM id (the newest guest), else by e-mail and both names.
    void oxb_matching_data()
    {
        QTest::addColumn<QString>("crmid");
        QTest::addColumn<QString>("first");   // the booking's first name
        QTest::addColumn<QString>("guest");   // the guest used, empty: a new one
        QTest::newRow("by CRM id, newest") << s("C-77") << s("Ann") << house_fixture::guest_no(12);
        QTest::newRow("by e-mail and names") << QString() << s("ann ") << house_fixture::guest_no(11);
        QTest::newRow("another first name") << QString() << s("Bea") << QString();
    }
    void oxb_matching()
    {
        QFETCH(QString, crmid);
        QFETCH(QString, first);
        QFETCH(QString, guest);
        house_fixture h(s("OXB"), s("001"));
        setup(h, s("R"), s("N"));
        const auto at = [](int day) { return xbase::datetime::from_parts(fixtures::ymd(2030, 1, day), 9); };
        h.guest(house_fixture::guest_no(11), s("AA"), {{s("lastname"), s("Smith")}, {s("firstname"), s("Ann")}, {s("email"), s("ann@example.com")},
                                                       {s("crmid"), s("C-77")}, {s("cdate"), at(1)}});
        h.guest(house_fixture::guest_no(12), s("AA"), {{s("lastname"), s("Other")}, {s("email"), s("x@example.com")},
                                                       {s("crmid"), s("C-77")}, {s("cdate"), at(5)}});
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking(), {{"crmid", qPrintable(crmid)}, {"firstname", qPrintable(first)}});
        engines::sync::booking_import imp(run);
        QVERIFY(imp.create_main());
        if (guest.isEmpty()) {
            QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_guest")), 3LL);
        } else {
            QCOMPARE(last_head(h, "guest_r"), guest);
            QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_guest")), 2LL);
            QVERIFY(!last_head(h, "memo").contains(s("Vienna")));  // no address note for this organisation
        }
    }

    // The channels' nation codes mapped to the system's, and the country that follows.
    void nations_data()
    {
        QTest::addColumn<QString>("nation");
        QTest::addColumn<QString>("cou");
        QTest::addColumn<QString>("type");    // the connection's channel code
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expect");  // nation2|nation1|country
        QTest::newRow("mapped") << s("GER") << QString() << s("XXX") << s("USA") << s("D|D|GERMANY");
        QTest::newRow("home nation") << s("GER") << QString() << s("XXX") << s("D") << s("D|D|");
        QTest::newRow("not mapped") << s("FRA") << QString() << s("XXX") << s("USA") << s("FRA|F|FRANCE");
        QTest::newRow("mapped to blanks") << s("XXL") << QString() << s("XXX") << s("USA") << s("||");
        QTest::newRow("channel code BOO, cou wins") << s("FRA") << s("de") << s("BOO") << s("USA") << s("D|D|GERMANY");
        QTest::newRow("cou of another channel") << QString() << s("de") << s("XXX") << s("USA") << s("||de");
    }
    void nations()
    {
        QFETCH(QString, nation);
        QFETCH(QString, cou);
        QFETCH(QString, type);
        QFETCH(QString, home);
        QFETCH(QString, expect);
        house_fixture h;
        setup(h);
        framework::g().inst.g_home = home;
        h.session().execute(s("UPDATE s_internet SET in_type = '%1'").arg(type));
        h.code(s("nationmap"), s("GER"), s("D  "));
        h.code(s("nationmap"), s("XXL"), s("   "));
        h.code(s("nation-boo"), s("DE"), s("D  "));
        h.code(s("nation2"), s("D  "), s("D  "));
        h.code(s("nation2"), s("FRA"), s("F  "));
        h.code(s("nation1"), s("D  "), QString(), s("Germany"));
        h.code(s("nation1"), s("F  "), QString(), s("France"));
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking(), {{"nation", qPrintable(nation)}, {"cou", qPrintable(cou)}});
        engines::sync::booking_import imp(run);
        QVERIFY(imp.create_main());
        const QString got = text(h, s("SELECT nation2 FROM s_guest")).trimmed() + u'|' + text(h, s("SELECT nation1 FROM s_guest")).trimmed() +
                            u'|' + text(h, s("SELECT country FROM s_guest")).trimmed();
        QCOMPARE(got, expect);
    }

    // Guest-only kinds: a guest of its own, without matching, and no reservation.
    void guest_only()
    {
        house_fixture h;
        setup(h, s("G"));
        h.guest(house_fixture::guest_no(10), s("AA"), {{s("email"), s("ann@example.com")}});
        recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking(), {{"guest_type", "AA"}, {"guest_type", "BB"}});
        engines::sync::booking_import imp(run);
        QVERIFY(imp.create_main());
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_guest")), 2LL);
        QCOMPARE(count(h, s("SELECT COUNT(*) FROM s_reser")), 0LL);
        // guest codes that disagree: the connection's
        QCOMPARE(text(h, s("SELECT guestcode FROM s_guest WHERE guest <> ?"), {value(house_fixture::guest_no(10))}).trimmed(), s("IN"));
        QCOMPARE(count(h, s("SELECT in_count FROM s_internet")), 42LL);
    }
};

QTEST_MAIN(test_booking_import)
#include "test_booking_import.moc"

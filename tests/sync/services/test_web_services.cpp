// The own server's web services: the web check-in participants (travellers, the customer's
// e-mail, the registration forms filed, the automatic bill and check-in), the mobile door
// keys (cards, the path checked in), the housekeeping exchange (the room list sent, the
// marks written) and the do-not-rent list. Each answer fetched twice adds nothing twice, a
// booking of a house outside the block is passed, and a store that fails at its last table
// keeps nothing.
#include <QtTest>

// replies are written with designated initializers, naming only what differs
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "fixtures/fake_channel.h"
#include "fixtures/house_fixture.h"
#include "fixtures/recording_run.h"
#include "fixtures/stored_rows.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/net/endpoint_map.h"
#include "platform/os/clock.h"
#include "engines/sync/booking_import.h"
#include "engines/sync/dnr_download.h"
#include "engines/sync/housekeeping_exchange.h"
#include "engines/sync/participants_import.h"
#include "engines/sync/roomkeys_import.h"
#include "engines/sync/run_errors.h"

using fixtures::dec;
using fixtures::fake_channel;
using fixtures::house_fixture;
using fixtures::recording_run;
using fixtures::stored;
using fixtures::ymd;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

// A house 001/001 with connection WEB1 of the own server (booking kind `kind`) towards the
// fake on loopback, and a second house 002/001 that belongs to no connection.
struct service_house {
    house_fixture h;
    fake_channel f;
    recording_run run;
    explicit service_house(const char* kind = "2") : run(h)
    {
        h.house();
        h.house_of(s("002"), s("001"));
        run.connect(s("WEB1"), {{s("in_server"), value(s("booking.test"))}, {s("in_stype"), value(s("A"))},
                                {s("in_user"), value(s("hostel"))},        {s("in_passwd"), value(s("secret"))},
                                {s("in_house"), value(s("H1"))},           {s("is_reser"), value(s(kind))},
                                {s("in_count"), dec("5")},                 {s("in_path_hk"), value(s("/hk.php"))},
                                {s("in_path_dn"), value(s("/dnr.php"))},   {s("passkey"), value(s("KEY1"))}});
        run.http().set_timeouts(2000, 700);
        net::endpoint_map::set(s("booking.test"), 80, {f.port(), {}});
    }
    void script(fake_channel::reply r)
    {
        net::endpoint_map::set(s("booking.test"), 80, {f.port(), {}});
        f.script(std::move(r));
    }
    QString count() { return stored(h, s("SELECT in_count FROM s_internet")); }
    QString body() const { return f.requests().empty() ? QString() : QString::fromUtf8(f.requests().back().body); }
};

QString b64(const char* text) { return QString::fromLatin1(QByteArray(text).toBase64()); }

// One booking of a participants answer.
QString participants_booking(const char* org, const char* ident, const char* regnr, const QString& travellers)
{
    return s("<booking><org>") + s(org) + s("</org><firm>001</firm><ident>") + s(ident) + s("</ident><reg>12</reg><regnr>") +
           s(regnr) + s("</regnr>") + travellers + s("</booking>");
}

const QString main_guest = s("<guest><no>1</no><lastname>Smith &amp; Co</lastname><firstname>Ann</firstname><number>0</number>"
                             "<birth>1990-04-02</birth><arrival>2030-06-10T14:00:00</arrival><email> ann@example.com </email>"
                             "<pdfregistration>") +
                           b64("%PDF-1 main") + s("</pdfregistration></guest>");
const QString third = s("<participants><p><no>3</no><lastname>Third</lastname><pdfregistration>") + b64("%PDF-1 third") +
                      s("</pdfregistration></p></participants>");

}  // namespace

class test_web_services : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        framework::g() = {};
        framework::g().inst.g_org = s("001");
        framework::g().inst.g_firm = s("001");
        os::clock::set(QDateTime(QDate(2030, 6, 10), QTime(9, 30)));
    }
    void cleanup()
    {
        os::clock::reset();
        net::endpoint_map::clear();
        engines::sync::form_billing::installed() = {};
    }

    void participants();
    void participants_bill_and_check_in();
    void participants_failed_store_keeps_nothing();
    void pdf_names_data();
    void pdf_names();
    void door_keys();
    void door_keys_without_card_numbers();
    void rows_another_desk_holds();
    void issue_time_data();
    void issue_time();
    void escaping_data();
    void escaping();
    void housekeeping_room_list();
    void housekeeping_marks();
    void housekeeping_failures_data();
    void housekeeping_failures();
    void housekeeping_list_unreadable();
    void housekeeping_without_board();
    void do_not_rent();
    void do_not_rent_failures_data();
    void do_not_rent_failures();
};

// Travellers 1 and 3 for a reservation with rows 1-5 (row 2 marked deleted): 1 and 3 are
// updated, 2 comes back untouched, 4 and 5 go; the main guest takes the reservation's persons
// and path 1's children, the customer guest the e-mail; the two forms are filed. The same
// answer again adds neither rows nor documents; a booking of another house is passed.
void test_web_services::participants()
{
    service_house x;
    house_fixture& h = x.h;
    const QString g1 = house_fixture::guest_no(1);
    h.guest(g1, s("ST"), {{s("name1"), s("Smith")}, {s("email"), s("old@example.com")}});
    h.reservation(s("R1"), s("12"), g1, {{s("guest_g"), g1}, {s("number"), dec("4")}});
    h.path(s("R1"), 1, ymd(2030, 6, 10), 2, 4, {{s("children1"), dec("1")}, {s("children8"), dec("1")}});
    for (int no = 1; no <= 5; ++no)
        h.insert(s("s_reser_pa"), {{s("ident"), house_fixture::ident(s("R1"))}, {s("no"), value(no)},
                                   {s("lastname"), value(s("Before %1").arg(no))}});
    {
        db::cursor& pa = h.session().open(s("s_reser_pa"), s("t_pa"), db::buffering::row);
        pa.set_order(s("lkey"));
        QVERIFY(pa.seek_fields({value(s("001")), value(s("001")), value(house_fixture::ident(s("R1"))), value(2)}, db::seek_mode::exact));
        pa.mark_deleted();
        pa.save();
        h.session().close(s("t_pa"));
    }
    QVERIFY(framework::general_settings::write(h.session(), s("pdfwebreg"), s("webreg")));
    const QString answer = s("<?xml version=\"1.0\" encoding=\"windows-1252\"?><answer>") +
                           participants_booking("001", "R1", "7", main_guest + third) +
                           participants_booking("002", "R1", "8", main_guest) + s("</answer>");

    for (int round = 1; round <= 2; ++round) {
        QCOMPARE(engines::sync::create_participants(x.run, answer), 2);
        QVERIFY2(x.run.errors.empty(), qPrintable(x.run.error_lines().join(u';')));
        QCOMPARE(stored(h, s("SELECT no, lastname, number, children, user FROM s_reser_pa ORDER BY no")),
                 s("1:Smith & Co:4:2:*WEBPART 2:Before 2:0:0: 3:Third:0:0:*WEBPART"));
        QCOMPARE(stored(h, s("SELECT birth, email FROM s_reser_pa WHERE no = 1")), s("19900402: ann@example.com"));
        QCOMPARE(stored(h, s("SELECT email, user FROM s_guest")), s("ann@example.com:*WCI"));
        QCOMPARE(stored(h, s("SELECT identtype, ident1, ident2, reg, position, olename, oletitle, olepath, user FROM s_auto "
                             "ORDER BY position")),
                 s("RG:R1:") + g1 + s(":        12:1:001-0000000012.pdf:PDF Registration:webreg\\:*WEBPART ") + s("RG:R1:") + g1 +
                     s(":        12:2:001-0000000012-3.pdf:PDF Registration 3:webreg\\:*WEBPART"));
        QCOMPARE(x.count(), s("9"));
        QVERIFY(x.run.warned(s("WEB1: web check-in of house 002001 passed, not a house of this connection")));
    }
    QFile main(h.root() + s("/webreg/001-0000000012.pdf"));
    QVERIFY(main.open(QIODevice::ReadOnly));
    QCOMPARE(main.readAll(), QByteArray("%PDF-1 main"));
    QCOMPARE(stored(h, s("SELECT COUNT(*) FROM s_reser_pa WHERE ident LIKE '001%'")), s("0"));

    // an answer without bookings changes nothing, the counter included
    QCOMPARE(engines::sync::create_participants(x.run, s("<answer/>")), 0);
    QCOMPARE(x.count(), s("9"));
}

// The main guest's form with the stay paid (bill 1 of amount 0 with payments 50, 50, 0, 100:
// total 100) bills the reservation on the automatic-billing desk and checks path 1 in.
void test_web_services::participants_bill_and_check_in()
{
    service_house x;
    house_fixture& h = x.h;
    h.session().execute(s("DELETE FROM c_code WHERE field = 'is_reser'"));
    h.code(s("is_reser"), s("2"), s("X           A001"));
    h.code(s("posd"), s("001"), {});
    h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")}});
    h.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), s("2030061001")}, {s("nnumber"), dec("20")}});
    h.insert(s("c_check"), {{s("pool"), QString()}, {s("form"), QString()}, {s("field"), s("checkiowci")}, {s("adefault"), s("1")}});
    const QString g1 = house_fixture::guest_no(1);
    h.guest(g1, s("ST"), {{s("name1"), s("Smith")}});
    h.reservation(s("R1"), s("12"), g1, {{s("guest_g"), g1}, {s("billed"), s("O")}, {s("pinad"), dec("100")}});
    h.path(s("R1"), 1, ymd(2030, 6, 10), 2, 1);
    h.journal_head(s("R1"), 1, {{s("amount"), dec("0")}, {s("jpamount1"), dec("50")}, {s("jpamount2"), dec("-50")},
                                {s("jpamount4"), dec("100")}});
    QStringList issued;
    engines::sync::form_billing::installed().issue = [&](const framework::house_key&, const QString& ident, QChar flag, const QString& desk) {
        issued << ident.trimmed() + u' ' + flag + u' ' + desk;
        h.session().execute(s("UPDATE s_jhead SET jstate = '2'"));
    };
    // the run's own session, as the form has it: the booking import's tables in its orders
    recording_run run(h, recording_run::session_of_its_own{s("WEB1")});
    QCOMPARE(engines::sync::create_participants(run, participants_booking("001", "R1", "7", main_guest)), 1);
    QCOMPARE(issued.join(u'|'), s("R1 A 001"));
    QCOMPARE(stored(h, s("SELECT billed FROM s_reser")), s("X"));
    QCOMPARE(stored(h, s("SELECT checkio FROM s_reser_p")), s("1"));
}

// The last table of the store refuses: no traveller, no document, the counter as it was, and
// the status names the table.
void test_web_services::participants_failed_store_keeps_nothing()
{
    service_house x;
    house_fixture& h = x.h;
    h.reservation(s("R1"), s("12"), house_fixture::guest_no(1));
    h.refuse(s("s_internet"), s("UPDATE"), s("1 = 1"));
    QCOMPARE(engines::sync::create_participants(x.run, participants_booking("001", "R1", "7", main_guest + third)), -1);
    h.lift_refusal(s("s_internet"));
    QCOMPARE(stored(h, s("SELECT COUNT(*) FROM s_reser_pa")), s("0"));
    QCOMPARE(stored(h, s("SELECT COUNT(*) FROM s_auto")), s("0"));
    QCOMPARE(x.count(), s("5"));
    QCOMPARE(x.run.last_status(), s(" not stored: s_reser_pa"));
}

void test_web_services::pdf_names_data()
{
    QTest::addColumn<QString>("reg");
    QTest::addColumn<int>("no");
    QTest::addColumn<QString>("name");
    QTest::newRow("main guest, leading blanks") << s("    12") << 1 << s("001-000012.pdf");
    QTest::newRow("third traveller") << s("12") << 3 << s("001-12-3.pdf");
    QTest::newRow("what a path would need") << s("../a\\b:c") << 1 << s("001-abc.pdf");
}

void test_web_services::pdf_names()
{
    QFETCH(QString, reg);
    QFETCH(int, no);
    QFETCH(QString, name);
    QCOMPARE(engines::sync::participant_pdf_name(s("001"), reg, no), name);
}

// Keys of a stored reservation: a card each; path 1 (expected) is checked in by its first
// key, path 2 in web check-in keeps its state, a key without position changes no path; keys
// of an unknown reservation are recorded under its key. The same answer again adds no card.
void test_web_services::door_keys()
{
    service_house x("3");
    house_fixture& h = x.h;
    h.reservation(s("R1"), s("12"), house_fixture::guest_no(1));
    h.path(s("R1"), 1, ymd(2030, 6, 10), 2, 1);
    h.path(s("R1"), 2, ymd(2030, 6, 10), 2, 1, {{s("checkio"), s("0")}});
    const QString card = s("<key><position>%1</position><issued>2030-06-10T08:00:00</issued><room>%2</room><bed>%3</bed>"
                           "<arrival>2030-06-10T14:00:00</arrival><departure>2030-06-12T10:00:00</departure></key>");
    const QString answer = s("<answer><booking><org>001</org><firm>001</firm><ident>R1</ident><regnr>11</regnr><cards>") +
                           card.arg(1).arg(s("101")).arg(1) + card.arg(1).arg(s("101")).arg(2) + card.arg(2).arg(s("102")).arg(1) +
                           card.arg(QString()).arg(s("103")).arg(1) +
                           s("</cards></booking><booking><org>001</org><firm>001</firm><ident>R9</ident><regnr>12</regnr><cards>") +
                           card.arg(1).arg(s("104")).arg(1) +
                           s("</cards></booking><booking><org>002</org><firm>001</firm><ident>R1</ident><regnr>13</regnr><cards>") +
                           card.arg(1).arg(s("201")).arg(1) + s("</cards></booking></answer>");
    for (int round = 1; round <= 2; ++round) {
        QCOMPARE(engines::sync::create_roomkeys(x.run, answer), 3);
        QVERIFY2(x.run.errors.empty(), qPrintable(x.run.error_lines().join(u';')));
        QCOMPARE(stored(h, s("SELECT ident, counter, room, bed, user, selected, zone1 FROM s_card ORDER BY counter")),
                 s("R1:         1:101:1:*mobile:F:F R1:         2:101:2:*mobile:F:F R1:         3:102:1:*mobile:F:F "
                   "R1:         4:103:1:*mobile:F:F R9:         5:104:1:*mobile:F:F"));
        QCOMPARE(stored(h, s("SELECT position, checkio FROM s_reser_p ORDER BY position")), s("1:1 2:0"));
        QCOMPARE(x.count(), s("14"));
    }
}

// A card number the counter cannot give fails the answer: no card, no path, no counter.
// Counters another workstation holds past the wait are the run's refusal; a counter row the
// store refuses is the store's error, not a counter in use.
void test_web_services::door_keys_without_card_numbers()
{
    service_house x("3");
    house_fixture& h = x.h;
    h.reservation(s("R1"), s("12"), house_fixture::guest_no(1));
    h.path(s("R1"), 1, ymd(2030, 6, 10), 2, 1);
    const QString answer = s("<booking><org>001</org><firm>001</firm><ident>R1</ident><regnr>11</regnr><cards><key>"
                             "<position>1</position><room>101</room></key></cards></booking>");
    const auto nothing_stored = [&] {
        QCOMPARE(stored(h, s("SELECT COUNT(*) FROM s_card")), s("0"));
        QCOMPARE(stored(h, s("SELECT checkio FROM s_reser_p")), QString());
        QCOMPARE(x.count(), s("5"));
    };

    h.refuse(s("c_counter"), s("INSERT"), s("1 = 1"));
    QCOMPARE(engines::sync::create_roomkeys(x.run, answer), -1);
    h.lift_refusal(s("c_counter"));
    QVERIFY2(x.run.errors.empty(), qPrintable(x.run.error_lines().join(u';')));
    QCOMPARE(x.run.warnings.size(), size_t(1));
    QVERIFY2(x.run.warnings.front().startsWith(s("Door keys of Ref.No. 11 not stored, the database refused the card number: ")) &&
                 x.run.warnings.front().contains(s("c_counter")),
             qPrintable(x.run.warnings.front()));
    nothing_stored();

    x.run.warnings.clear();
    db::session other(h.installation());
    QVERIFY(other.lock_name(s("hqvar"), s("c_counter")));
    x.run.session().set_lock_timeout(200);
    QCOMPARE(engines::sync::create_roomkeys(x.run, answer), -1);
    other.unlock_name(s("hqvar"), s("c_counter"));
    QCOMPARE(x.run.error_lines().join(u';'), s("0/729: s_card | 11"));
    QVERIFY(x.run.warnings.empty());
    nothing_stored();
}

// Another desk holds the reservation and the customer guest: the keys are recorded and the
// path keeps its state; the travellers are stored and the guest keeps its e-mail.
void test_web_services::rows_another_desk_holds()
{
    service_house x("3");
    house_fixture& h = x.h;
    const QString g1 = house_fixture::guest_no(1);
    h.guest(g1, s("ST"), {{s("name1"), s("Smith")}, {s("email"), s("old@example.com")}});
    h.reservation(s("R1"), s("12"), g1, {{s("guest_g"), g1}});
    h.path(s("R1"), 1, ymd(2030, 6, 10), 2, 1);
    db::session desk(h.installation());
    db::cursor& head = desk.open(s("s_reser"), s("s_reser"), db::buffering::row);
    db::cursor& guest = desk.open(s("s_guest"), s("s_guest"), db::buffering::row);
    QVERIFY(head.go_top() && head.lock());
    QVERIFY(guest.go_top() && guest.lock());

    recording_run run(h, recording_run::session_of_its_own{s("WEB1"), 200});
    QCOMPARE(engines::sync::create_roomkeys(run, s("<booking><org>001</org><firm>001</firm><ident>R1</ident><regnr>11</regnr>"
                                              "<cards><key><position>1</position><room>101</room></key></cards></booking>")),
             1);
    QCOMPARE(stored(h, s("SELECT ident, room FROM s_card")), s("R1:101"));
    QCOMPARE(stored(h, s("SELECT checkio FROM s_reser_p")), QString());

    QCOMPARE(engines::sync::create_participants(run, participants_booking("001", "R1", "12", main_guest)), 1);
    QCOMPARE(stored(h, s("SELECT no, lastname FROM s_reser_pa")), s("1:Smith & Co"));
    QCOMPARE(stored(h, s("SELECT email FROM s_guest")), s("old@example.com"));
    QCOMPARE(x.count(), s("13"));
    QVERIFY(run.warnings.empty());

    // a guest the store refuses keeps its e-mail too, and the run says why
    guest.unlock();
    head.unlock();
    h.refuse(s("s_guest"), s("UPDATE"), s("1 = 1"));
    QCOMPARE(engines::sync::create_participants(run, participants_booking("001", "R1", "12", main_guest)), 1);
    h.lift_refusal(s("s_guest"));
    QCOMPARE(stored(h, s("SELECT email FROM s_guest")), s("old@example.com"));
    QCOMPARE(run.warnings.size(), size_t(1));
    QVERIFY2(run.warnings.front().startsWith(s("E-mail of guest 1 not stored, the database refused it: ")),
             qPrintable(run.warnings.front()));
}

void test_web_services::issue_time_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("utc");
    QTest::addColumn<QString>("local");
    QTest::newRow("one hour east") << 3600 << s("2030-06-10T10:00:00") << s("2030-06-10 11:00:00");
    QTest::newRow("over midnight west") << -7200 << s("2030-06-10T01:30:00") << s("2030-06-09 23:30:00");
    QTest::newRow("not a time") << 3600 << s("soon") << QString();
}

void test_web_services::issue_time()
{
    QFETCH(int, offset);
    QFETCH(QString, utc);
    QFETCH(QString, local);
    const value v = engines::sync::issued_local(utc, QTimeZone(offset));
    QCOMPARE(v.as_datetime().to_qdatetime().toString(s("yyyy-MM-dd HH:mm:ss")), local);
}

void test_web_services::escaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << s("101") << s("101");
    QTest::newRow("comma and semicolon") << s("a,b;c") << s("a\\,b\\;c");
    QTest::newRow("backslash before a comma") << s("a\\,b") << s("a\\\\\\,b");
    QTest::newRow("backslash at the end") << s("a\\") << s("a\\\\");
}

void test_web_services::escaping()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(engines::sync::str_escape(text), escaped);
    QCOMPARE(engines::sync::str_unescape(escaped), text);
}

// The rooms sent: in room order, the board's figures, the early arrival (a path without a
// time counts with the house's check-in time), a room's VIP code and problem escaped.
void test_web_services::housekeeping_room_list()
{
    service_house x;
    house_fixture& h = x.h;
    h.session().execute(s("UPDATE s_firm SET checkinh = 13, checkinm = 0, checkouth = 11, checkoutm = 0"));
    h.code(s("webhk"), s("checkin"), s("14:00"));
    h.code(s("webhk"), s("checkout"), s("10:00"));
    h.code(s("webhk"), s("ooo"), s("77, 78"));
    h.room(s("102"), 2);
    h.room(s("101"), 1);
    h.room(s("A,1"), 3);
    h.reservation(s("R1"), s("12"), house_fixture::guest_no(1),
                  {{s("regcode"), s("21")}, {s("departure"), value(xbase::datetime::from_parts(ymd(2030, 6, 12), 10))}});
    fixtures::row midnight{{s("arrival"), value(xbase::datetime::from_parts(ymd(2030, 6, 10)))}};
    h.path(s("R1"), 1, ymd(2030, 6, 10), 2, 2, midnight);
    h.booking(s("R1"), 1, s("102"), {{s("beds"), dec("2")}, {s("match1r"), value(QString(57, u' ') + s("V;P"))}});
    h.days({s("R1"), 1, QString(10, u' '), s("1"), s("Y"), dec("2"), 2, 0, 0, s("21"), {}}, ymd(2030, 6, 10), 2);
    h.insert(s("s_rstatus"), {{s("rstype"), s("R")}, {s("room"), s("A,1")}, {s("regdate"), ymd(2030, 6, 9)},
                              {s("rsinfo"), value::memo(s("Door\\lock; stuck"))}});
    const QString list = engines::sync::hk_room_list(x.run, ymd(2030, 6, 10));
    QCOMPARE(list, s("101      ,1,0,0,0,9,255255255,0,0,,0,,,,;"
                     "102      ,2,0,0,2,0,255255255,1,0,V\\;P,0,2>|  |,,,;"
                     "A\\,1      ,3,0,0,0,9,255255255,0,0,,0,,,Door\\\\lock\\; stuck,"));
}

// An answer's marks: cleaned (one entry, only stamped when there), checked, a problem with
// its type 99, an old problem withdrawn, a solved one closed today, a problem withdrawn in the
// same answer gone; a room unknown today is passed, a dirty entry stays; a count above the
// answers present takes those present; the request carries the login, the day and the rooms.
void test_web_services::housekeeping_marks()
{
    service_house x;
    house_fixture& h = x.h;
    h.room(s("101"), 1);
    h.room(s("102"), 2);
    h.room(s("103"), 2, 0, {}, ymd(2030, 6, 1));
    h.room(s("104"), 2);
    h.insert(s("s_rstatus"), {{s("rstype"), s("C")}, {s("room"), s("101")}, {s("regdate"), ymd(2030, 6, 10)}, {s("user"), s("ANNA")}});
    h.insert(s("s_rstatus"), {{s("rstype"), s("D")}, {s("room"), s("101")}, {s("regdate"), ymd(2030, 6, 10)}});
    h.insert(s("s_rstatus"), {{s("rstype"), s("R")}, {s("room"), s("101")}, {s("regdate"), ymd(2030, 6, 2)}});
    h.insert(s("s_rstatus"), {{s("rstype"), s("R")}, {s("room"), s("102")}, {s("regdate"), ymd(2030, 6, 3)}});
    x.script({.body = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><rooms count=\"6\">"
                      "<r clean=\"1\" undoproblem=\"true\">101</r>"
                      "<r checked=\"1\" problem=\"Tap &amp; drain\" solvedproblem=\"1\">102</r>"
                      "<r clean=\"1\">103</r><r clean=\"1\">999</r><r problem=\"Lamp\" undoproblem=\"true\">104</r></rooms>"});
    QCOMPARE(engines::sync::internet_one_upload_hk(x.run), 6);
    QVERIFY2(x.run.errors.empty(), qPrintable(x.run.error_lines().join(u';')));
    QVERIFY(x.body().startsWith(s("user=hostel&passwd=secret&house=H1&regdate=20300610&rooms=101      ,1,")));
    QCOMPARE(stored(h, s("SELECT rstype, room, regdate, rsinfo, probtype, closedate, user FROM s_rstatus ORDER BY rstype, room, regdate")),
             s("C:101:20300610::::*WEBHK D:101:20300610:::: R:102:20300603:::20300610:*WEBHK "
               "R:102:20300610:Tap & drain:99:20300610:*WEBHK S:102:20300610::::*WEBHK"));
    QCOMPARE(x.run.status_lines.join(u'|'), s("WEB1: Housekeeping: rooms sent ...| 6 rooms marked"));
}

void test_web_services::housekeeping_failures_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("refused") << QByteArray("<x><ERROR>42</ERROR></x>") << 200 << s("42/708");
    QTest::newRow("status 500") << QByteArray("busy") << 500 << s("500/705: booking.test | /hk.php");
    QTest::newRow("empty") << QByteArray() << 200 << s("0/707");
    QTest::newRow("not XML") << QByteArray("<rooms count=\"1\"><r clean=\"1\">101</rooms>") << 200
                             << s("0/707: Opening and ending tag mismatch.");
    QTest::newRow("document type") << QByteArray("<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><rooms count=\"1\">"
                                                 "<r problem=\"&x;\">101</r></rooms>")
                                   << 200 << s("0/707: the answer declares a document type");
}

// Every failing answer is reported and writes nothing; a failed save neither.
void test_web_services::housekeeping_failures()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, error);
    service_house x;
    x.h.room(s("101"), 1);
    x.script({.status = status, .body = body});
    QCOMPARE(engines::sync::internet_one_upload_hk(x.run), -1);
    QCOMPARE(x.run.error_lines().join(u';'), error);
    QCOMPARE(stored(x.h, s("SELECT COUNT(*) FROM s_rstatus")), s("0"));

    x.run.errors.clear();
    x.h.refuse(s("s_rstatus"), s("INSERT"), s("1 = 1"));
    x.script({.body = "<rooms count=\"1\"><r clean=\"1\" checked=\"1\">101</r></rooms>"});
    QCOMPARE(engines::sync::internet_one_upload_hk(x.run), -1);
    x.h.lift_refusal(s("s_rstatus"));
    QVERIFY(x.run.errors.empty());
    QCOMPARE(stored(x.h, s("SELECT COUNT(*) FROM s_rstatus")), s("0"));
    QVERIFY(x.run.last_status().endsWith(s("not stored: s_rstatus")));
    // with the store's own words
    const QString said = x.run.warning_lines().join(u';');
    QVERIFY2(said.contains(s("not stored: s_rstatus: ")) && said.contains(s("refused")), qPrintable(said));
}

// A room list the store cannot read is 709 with the store's words in its mark; nothing is
// sent. The text has the place for them.
void test_web_services::housekeeping_list_unreadable()
{
    service_house x;
    x.h.room(s("101"), 1);
    x.h.raw_sql(s("hqvar"), s("DROP TABLE s_rstatus"));
    QCOMPARE(engines::sync::internet_one_upload_hk(x.run), -1);
    QVERIFY(x.f.requests().empty());
    QCOMPARE(x.run.errors.size(), size_t(1));
    QCOMPARE(x.run.errors[0].default_number, engines::sync::in_error::bad_data);
    const QString words = x.run.errors[0].p1;
    QVERIFY2(words.startsWith(s(": ")) && words.contains(s("s_rstatus")), qPrintable(words));
    db::cursor& texts = x.h.session().open(s("c_code_d"), s("texts_709"));
    QVERIFY(texts.locate([](const db::cursor& c) {
        return c.text(s("field")).trimmed() == u"in_error" && c.text(s("code")).trimmed() == u"709";
    }));
    QVERIFY2(texts.text(s("descript")).contains(s("#1")), qPrintable(texts.text(s("descript"))));
}

// A day view whose pages hold no housekeeping board sends nothing.
void test_web_services::housekeeping_without_board()
{
    service_house x;
    x.h.session().execute(s("DELETE FROM c_label WHERE header = 'a_calendar17'"));
    QCOMPARE(engines::sync::internet_one_upload_hk(x.run), 0);
    QVERIFY(x.f.requests().empty());
}

// The list mirrored: an entry present before keeps its inactive flag and wdate and takes the
// texts (search terms in capitals); a new one comes; the same ident twice is one entry with
// the later texts; a downloaded entry the list no longer holds goes; the installation's own
// entries stay, also when the list names one; an empty list leaves only those.
void test_web_services::do_not_rent()
{
    service_house x;
    house_fixture& h = x.h;
    h.insert(s("s_blacklist"), {{s("blackident"), s("LOCAL000000000000001")}, {s("search1"), s("OWN")}, {s("user"), s("ANNA")}});
    h.insert(s("s_blacklist"), {{s("blackident"), s("DNR0000000001")}, {s("search1"), s("OLD")}, {s("delete"), s("Y")},
                                {s("wdate"), xbase::datetime::from_parts(ymd(2030, 1, 1))}});
    h.insert(s("s_blacklist"), {{s("blackident"), s("DNR0000000009")}, {s("search1"), s("GONE")}});
    const auto entry = [](const char* ident, const char* search, const char* info) {
        return s("<e><ident>") + s(ident) + s("</ident><search1>") + s(search) + s("</search1><search2>b</search2><search3/><blackinfo>") +
               s(info) + s("</blackinfo><descript>Desc</descript></e>");
    };
    x.script({.body = (s("<list count=\"5\">") + entry("DNR0000000001", "smith", "Did not pay") + entry("DNR0000000002", "Jones", "first") +
                       entry("DNR0000000002", "Jones", "second") + entry("LOCAL000000000000001", "x", "y") + s("</list>"))
                          .toUtf8()});
    QCOMPARE(engines::sync::internet_one_upload_dn(x.run), 5);
    QVERIFY2(x.run.errors.empty(), qPrintable(x.run.error_lines().join(u';')));
    QCOMPARE(x.body(), s("user=hostel&passwd=secret&house=H1&passkey=KEY1"));
    QCOMPARE(stored(h, s("SELECT blackident, search1, search2, blackinfo, descript, delete, user FROM s_blacklist ORDER BY blackident")),
             s("DNR0000000001:SMITH:B:Did not pay:Desc:Y:*WEBDNR DNR0000000002:JONES:B:second:Desc::*WEBDNR "
               "LOCAL000000000000001:OWN:::::ANNA"));
    QCOMPARE(stored(h, s("SELECT wdate FROM s_blacklist WHERE blackident = 'DNR0000000001'")),
             QString::number(xbase::datetime::from_parts(ymd(2030, 1, 1)).seconds()));
    QVERIFY(x.run.warned(s("WEB1: do-not-rent entry LOCAL000000000000001 passed, its ident is not one of the list's")));

    x.script({.body = "<list count=\"0\"/>"});
    QCOMPARE(engines::sync::internet_one_upload_dn(x.run), 0);
    QCOMPARE(stored(h, s("SELECT blackident FROM s_blacklist")), s("LOCAL000000000000001"));
}

void test_web_services::do_not_rent_failures_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("refused_store");
    QTest::addColumn<QString>("error");
    QTest::newRow("no count") << QByteArray("<list><e><ident>DNR0000000002</ident></e></list>") << false << s("0/707: no count");
    QTest::newRow("not XML") << QByteArray("<list count=\"1\">") << false << s("0/707: Premature end of document.");
    QTest::newRow("store refused") << QByteArray("<list count=\"1\"><e><ident>DNR0000000002</ident></e></list>") << true << QString();
}

// A failing answer or store leaves the table as it was.
void test_web_services::do_not_rent_failures()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, refused_store);
    QFETCH(QString, error);
    service_house x;
    x.h.insert(s("s_blacklist"), {{s("blackident"), s("DNR0000000001")}});
    if (refused_store)
        x.h.refuse(s("s_blacklist"), s("INSERT"), s("1 = 1"));
    x.script({.body = body});
    QCOMPARE(engines::sync::internet_one_upload_dn(x.run), -1);
    if (refused_store)
        x.h.lift_refusal(s("s_blacklist"));
    QCOMPARE(x.run.error_lines().join(u';'), error);
    QCOMPARE(stored(x.h, s("SELECT blackident FROM s_blacklist")), s("DNR0000000001"));
}

QTEST_MAIN(test_web_services)
#include "test_web_services.moc"

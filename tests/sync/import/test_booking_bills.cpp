// The bills of imported bookings: the invoice positions of a web booking (line import and
// central-reservation import), the web payment on the workstation's desk with its numbers
// drawn once, the refund of a cancellation, a web-shop order with its automatic bill, and
// another desk holding the journal row while the import posts, the open bill issued through
// the hidden reservation form and the first path checked in. On the files and the server.
#include <QtTest>

#include <QScopeGuard>

#include "desk_api/reser_pool.h"
#include "engines/money/desk_booking.h"
#include "engines/money/desk_shift.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvform.h"
#include "reservation/reservation_forms.h"
#include "sync/form_billing.h"

#include "fixtures/house_fixture.h"
#include "framework/globals.h"
#include "fixtures/recording_run.h"
#include "import_setup.h"
#include "platform/os/clock.h"
#include "engines/sync/booking_import.h"

using fixtures::dec;
using fixtures::house_fixture;
using xbase::value;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

using import_setup::ctl;
using import_setup::set_code;

// A number as the columns show it: two decimals, none when they are zero.
QString shown(const value& v)
{
    if (!v.is_numeric())
        return v.text().trimmed();
    QString t = QString::fromStdString(v.number().rescale(2).to_string());
    return t.endsWith(QStringLiteral(".00")) ? t.chopped(3) : t;
}

QString one(house_fixture& h, const QString& sql, const std::vector<value>& p = {})
{
    QString t;
    h.session().read_rows(sql, p, [&](const std::vector<value>& r) {
        t = shown(r[0]);
        return false;
    });
    return t;
}

// Every row of a query, its columns joined by "|", rows by ";".
QString rows(house_fixture& h, const QString& sql)
{
    QStringList out;
    h.session().read_rows(sql, {}, [&](const std::vector<value>& r) {
        QStringList cols;
        for (const value& v : r)
            cols << shown(v);
        out << cols.join(u'|');
        return true;
    });
    return out.join(u';');
}

// The house with its own cash desk (or not), a connection of booking kind `kind` with the
// kind's entry `entry`, the payment types "PY" (debit cash to prepayments) and "RF" (credit),
// the workstation's desk 001 and its counters.
void setup(house_fixture& h, const QString& kind, const QString& entry, const char* own_desk = "0")
{
    import_setup::web_connection(h, kind, entry,
                                 {{s("nelvpos_st"), value(s(own_desk))}, {s("account_ca"), value(s("1000"))},
                                  {s("account_c"), value(s("1200"))}, {s("account_p"), value(s("1300"))}},
                                 {{s("guestcode"), value(s("IN"))}, {s("arnr_disc"), value(s("DISC"))}});
    h.code(s("boardtype"), s("HP"), s("1 1 1").leftJustified(120, u' '));
    h.code(s("atransact"), s("PY"), ctl({{21, "D"}, {31, "1000"}, {41, "1300"}}), s("Web payment"));
    h.code(s("atransact"), s("RF"), ctl({{21, "C"}, {31, "1000"}, {41, "1300"}}), s("Web refund"));
    h.code(s("account"), s("1000"), ctl({{1, "PY RF"}, {34, "Y"}, {35, "P"}}, 90), s("Cash"));
    h.code(s("account"), s("1300"), ctl({{1, "PY RF"}, {34, "Y"}}, 90), s("Prepayments"));
    h.code(s("pos"), s("WS1"), s("001"));
    h.code(s("posd"), s("001"), {});
    h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")}, {s("nnumber2"), dec("100")}});
    h.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), s("2030061001")}, {s("nnumber"), dec("20")}});
}

using pairs = std::vector<std::pair<const char*, const char*>>;

// Ann Smith's booking 41, three nights from 1 July 2030, with `more` and the article blocks.
void booking(engines::sync::booking_record& r, const pairs& more = {}, const std::vector<pairs>& articles = {})
{
    r.clear();
    const pairs base = {{"booking", "START"}, {"regnr", "41"},          {"f_regnr", "BK-1"},   {"type", "B"},
                        {"lastname", "Smith"}, {"firstname", "Ann"},    {"mail", "ann@example.com"},
                        {"arrival", "2030-07-01"}, {"depart", "2030-07-04"}, {"per", "2"},
                        {"board_type", "HP"},  {"currency", "EUR"},     {"total", "300.00"},   {"paid", "Y"}};
    std::map<QString, QString> over;
    for (const auto& [k, v] : more)
        over[s(k)] = s(v);
    for (const auto& [k, v] : base)
        r.add(s(k), over.count(s(k)) ? over[s(k)] : s(v));
    for (const auto& [k, v] : more) {
        bool in_base = false;
        for (const auto& b : base)
            in_base = in_base || s(b.first) == s(k);
        if (!in_base)
            r.add(s(k), s(v));
    }
    for (const pairs& a : articles) {
        r.add(s("article"), s("START"));
        for (const auto& [k, v] : a)
            r.add(s(k), s(v));
        r.add(s("article"), s("STOP"));
    }
}

const std::vector<pairs> room_and_breakfast = {
    {{"arnr", "ROOM"}, {"summe", "240.00"}, {"preis", "80.00"}, {"name", "Double\r\nroom"}, {"uarr", "2030-07-01"}, {"res_package", "P1"}},
    {{"arnr", "BRK"}, {"summe", "60.00"}, {"preis", "0"}, {"name", "Breakfast"}, {"res_package", "P2"}}};

// The rows the hidden reservation form bills with: the VAT rate, a room night, cash, a
// payment on account and one on the prepayment account; guest 1's reservation R1 (channel
// number "BK-1") with one path, and the check-in state "1" of automatic check-in.
void hidden_form_house(house_fixture& h)
{
    h.code(s("vat"), s("1"), s("1900"), s("Full rate"));
    h.article(s("ROOM"), {{s("artd1"), s("Room night")}, {s("vat"), s("1")}, {s("overnights"), dec("1")}, {s("account_j"), s("8000")}});
    h.article(s("CASH"), {{s("artd1"), s("Cash")}, {s("ptype"), s("0")}, {s("st_payment"), s("Y")}, {s("account_j"), s("1000")}});
    h.article(s("CREDIT"), {{s("artd1"), s("On account")}, {s("ptype"), s("4")}, {s("st_payment"), s("Y")}, {s("account_j"), s("1200")}});
    h.article(s("PREPAID"), {{s("artd1"), s("Prepaid")}, {s("ptype"), s("5")}, {s("st_payment"), s("Y")}, {s("account_j"), s("1300")}});
    const QString g1 = house_fixture::guest_no(1);
    h.guest(g1, s("ST"), {{s("name1"), s("North Star Travel")}, {s("nation2"), s("D")}});
    h.reservation(s("R1"), s("1"), g1,
                  {{s("store"), s("Y")}, {s("guest_g"), g1}, {s("jnumber"), dec("1")}, {s("billed"), s("O")}, {s("match2"), s("BK-1")},
                   {s("regcode"), s("01")}});
    h.path(s("R1"), 1, fixtures::ymd(2030, 6, 10), 2, 1);
    h.insert(s("c_check"), {{s("pool"), QString()}, {s("form"), QString()}, {s("field"), s("checkiowci")}, {s("adefault"), s("1")}});
}

// The hidden reservation forms over the house's installation, questions answered with yes,
// for the life of the guard; they go before the house's databases do (on the server a dropped
// database ends their connections under them).
auto hidden_forms(house_fixture& h)
{
    framework::g().user.g_userorg = s("001");
    framework::g().user.g_userfirm = s("001");
    nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
    const forms::messages::responder before = forms::messages::set_responder([](const forms::question&) { return 1; });
    channels::install_form_billing();
    return qScopeGuard([before] {
        desk_api::reser_pool::as_reser().clear();
        nelvform::set_installation({});
        forms::messages::set_responder(before);
    });
}

}  // namespace

class test_booking_bills : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { reservation::register_forms(); }
    void init()
    {
        import_setup::start_case(s("ANNA      "));
        framework::g().run.g_pos = s("WS1");
    }
    void cleanup()
    {
        engines::sync::form_billing::installed() = {};
        desk_api::reser_pool::as_reser().clear();
        nelvform::set_installation({});
        os::clock::reset();
    }

    // Line import: bill 1 with a line per article (quantity from the price, the guests on the
    // first stay line), two packages split, the discount line; no payment type configured.
    void line_import()
    {
        house_fixture h;
        setup(h, s("R"), ctl({{1, "L"}}, 90));
        fixtures::recording_run run(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking(), {{"discount", "-20.00"}, {"discount-name", "Web discount"}}, room_and_breakfast);
        engines::sync::booking_import imp(run);
        QVERIFY2(imp.create_main(), qPrintable(run.error_lines().join(u'|')));
        QCOMPARE(rows(h, s("SELECT jnumber, jmatch, amount, jpamount1, jtax1, jstate FROM s_jhead")), s("1|*1|300|300|99.99|"));
        QCOMPARE(rows(h, s("SELECT article, artd1, pricea, jquantity, amount, arrivals, jbuilder FROM s_journal ORDER BY pkey")),
                 s("ROOM|Double room|80|3|240|2|0;BRK|Breakfast|0|1|60|0|0;DISC|Web discount|-20|1|-20|0|0"));
        QCOMPARE(rows(h, s("SELECT jnumber, billed, inclusive, incprice FROM s_reser")), s("1|O|*SPLIT|0"));
        QVERIFY(run.warnings.empty());
    }

    // Central-reservation import "H": the formula doubles the room line, the breakfast is an
    // agreement billed by rule, the deposit closes the bill; without an own cash desk nothing.
    void crs_import()
    {
        house_fixture h;
        setup(h, s("R"), ctl({{1, "H"}}, 90));
        h.code(s("crsimport"), s("ROOM"), ctl({{1, "I0"}, {11, "#val * 2"}}, 160));
        h.code(s("crsimport"), s("BRK"), ctl({{1, "P Y"}}, 160));
        fixtures::recording_run run(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking(), {{"payonarrival", "100"}}, room_and_breakfast);
        engines::sync::booking_import imp(run);
        QVERIFY2(imp.create_main(), qPrintable(run.error_lines().join(u'|')));
        QCOMPARE(rows(h, s("SELECT amount, jpamount1 FROM s_jhead")), s("100|100"));
        QCOMPARE(rows(h, s("SELECT article, pricea, jquantity, amount FROM s_journal ORDER BY pkey")),
                 s("ROOM|160|3|480;DISC|300|-1|-300"));
        QCOMPARE(one(h, s("SELECT artd1 FROM s_journal WHERE article = 'DISC'")), s("Internet Deposit"));
        QCOMPARE(rows(h, s("SELECT itemid, article, pricea, billit, billtimes FROM s_reser_pr")), s("1|BRK|60|42|1"));
        QCOMPARE(one(h, s("SELECT inclusive FROM s_reser")), s("*SPLIT"));  // packages as without a bill
    }

    // A modification that moves the departure of a single path appends the CRS agreements
    // after the reservation's own (4 after 1 to 3); one that changes nothing automatically
    // writes none.
    void crs_agreements_of_a_modification()
    {
        house_fixture h;
        setup(h, s("R"), ctl({{1, "X"}}, 90));
        set_code(h, s("regcode"), s("07"), ctl({{2, "Y"}}));
        h.code(s("crsimport"), s("BRK"), ctl({{1, "P Y"}}, 160));
        h.guest(house_fixture::guest_no(10), s("AA"));
        const QString ident = house_fixture::ident(s("R1"));
        h.reservation(ident, s("4711"), house_fixture::guest_no(10), {{s("match2"), s("BK-1")}, {s("regcode"), s("01")}});
        h.path(ident, 1, fixtures::ymd(2030, 7, 1), 3, 2);
        for (int k = 1; k <= 3; ++k)
            h.insert(s("s_reser_pr"), {{s("ident"), ident}, {s("itemid"), value(xbase::decimal(k))}, {s("article"), s("OWN")}});
        const std::vector<pairs> breakfast = {{{"arnr", "BRK"}, {"summe", "30"}, {"preis", "10"}, {"name", "Breakfast"}}};
        fixtures::recording_run run(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        run.hand_over_members().modifyregcode = s("07");
        booking(run.booking(), {{"depart", "2030-07-05"}}, breakfast);
        engines::sync::booking_import imp(run);
        QVERIFY2(imp.create_main(), qPrintable(run.error_lines().join(u'|')));
        QCOMPARE(rows(h, s("SELECT itemid, article, pricea, billtimes FROM s_reser_pr ORDER BY itemid")),
                 s("1|OWN|0|0;2|OWN|0|0;3|OWN|0|0;4|BRK|10|3"));
        QCOMPARE(one(h, s("SELECT COUNT(*) FROM s_jhead")), s("0"));
        run.hand_over_members().modifyregcode = s("07");
        booking(run.booking(), {{"regnr", "42"}, {"depart", "2030-07-05"}}, breakfast);
        QVERIFY(imp.create_main());
        QCOMPARE(one(h, s("SELECT COUNT(*) FROM s_reser_pr")), s("4"));
    }

    // The paid web booking: its empty main bill 1, the payment as bill 2 on the workstation's
    // safe desk, the journal and receipt numbers drawn once each, the prepayment raised, the
    // provider's reference sealed; a second booking draws the next numbers.
    void web_payment()
    {
        house_fixture h;
        setup(h, s("R"), ctl({{2, "PY"}, {4, "Y"}}, 90), "1");
        fixtures::recording_run run(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking(), {{"payproviderid", "PSP"}, {"merchantid", "M-77"}, {"transactionid", "T-123"}});
        engines::sync::booking_import imp(run);
        QVERIFY2(imp.create_main(), qPrintable(run.error_lines().join(u'|')));
        QVERIFY2(run.warnings.empty(), qPrintable(run.warning_lines().join(u'|')));
        QCOMPARE(rows(h, s("SELECT jnumber, jmatch, amount, jstate, transact FROM s_jhead ORDER BY jnumber")),
                 s("1|*1|0||;2|Web paymen|0|2|35"));
        QCOMPARE(rows(h, s("SELECT jinvno, jposno, journal, journalno, journalpno, jpamount1, jpamount2 FROM s_jhead WHERE jnumber = 2")),
                 s("21|001|07|3|101|-300|300"));
        QCOMPARE(rows(h, s("SELECT account_j, jtype, amount FROM s_journal ORDER BY pkey")), s("1000|P|300;1300||300"));
        QCOMPARE(rows(h, s("SELECT field, nnumber, nnumber2 FROM c_number WHERE field IN ('journalno', 'pos-001') ORDER BY field")),
                 s("journalno|3|101;pos-001|21|0"));
        QCOMPARE(rows(h, s("SELECT jnumber, pinad FROM s_reser")), s("2|300"));
        QCOMPARE(rows(h, s("SELECT ccinst, cctransr, amount FROM s_cc")), s("PSP|Web|300"));
        const QString sealed = one(h, s("SELECT ccdetail2 FROM s_cc"));
        QVERIFY(!sealed.isEmpty() && !sealed.contains(s("T-123")) && !sealed.contains(s("merchantId")));

        // unpaid on the web with paid-only: nothing booked; then a paid one: the next numbers
        booking(run.booking(), {{"regnr", "42"}, {"f_regnr", "BK-2"}, {"paid", "N"}});
        QVERIFY(imp.create_main());
        QCOMPARE(one(h, s("SELECT COUNT(*) FROM s_jhead WHERE transact = '35'")), s("1"));
        booking(run.booking(), {{"regnr", "43"}, {"f_regnr", "BK-3"}, {"currency", "USD"}});
        QVERIFY(imp.create_main());
        QCOMPARE(run.warning_lines().join(u'|'), s("Currencies do not match: 5002! Please contact Nelv."));
        booking(run.booking(), {{"regnr", "44"}, {"f_regnr", "BK-4"}});
        QVERIFY(imp.create_main());
        QCOMPARE(rows(h, s("SELECT field, nnumber, nnumber2 FROM c_number WHERE field IN ('journalno', 'pos-001') ORDER BY field")),
                 s("journalno|3|102;pos-001|22|0"));
        QCOMPARE(one(h, s("SELECT in_count FROM s_internet")), s("45"));
    }

    // A closed desk takes the payment in its next shift (today's first after an earlier
    // day), whatever the installation's re-opening setting; own numbering gives 50000000 plus
    // the desk's own counter.
    void closed_desk_and_own_numbers_data()
    {
        QTest::addColumn<QString>("shift");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("head");  // jdayno and jinvno of the payment
        QTest::newRow("closed on an earlier day") << s("2030060503") << s("N") << s("2030061001|21");
        QTest::newRow("closed today in shift 3") << s("2030061003") << s("N") << s("2030061004|21");
        QTest::newRow("own numbering") << s("2030061001") << s("Y") << s("2030061002|50000042");
    }
    void closed_desk_and_own_numbers()
    {
        QFETCH(QString, shift);
        QFETCH(QString, own);
        QFETCH(QString, head);
        framework::g().inst.g_aopenpos = s("N");
        house_fixture h;
        setup(h, s("R"), ctl({{2, "PY"}}, 90));
        h.session().execute(s("UPDATE s_firm SET invno_st = ?"), {value(own)});
        h.session().execute(s("UPDATE c_number SET anumber = ?, nnumber2 = 41 WHERE field = 'pos-001'"),
                            {value(engines::money::desk_shift::closed(shift))});
        fixtures::recording_run run(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking());
        engines::sync::booking_import imp(run);
        QVERIFY(imp.create_main());
        QVERIFY2(run.warnings.empty(), qPrintable(run.warning_lines().join(u'|')));
        QCOMPARE(rows(h, s("SELECT jdayno, jinvno FROM s_jhead WHERE transact = '35'")), head);
    }

    // A cancellation paid 100 on the web of which 30 came back there: -30 with the payment
    // type and the 70 still owed with the refund type; the prepayment goes back to 0.
    void refund_on_cancellation()
    {
        house_fixture h;
        setup(h, s("C"), ctl({{2, "PY"}, {5, "RF"}}, 90));
        const QString ident = house_fixture::ident(s("R7"));
        h.reservation(ident, s("7001"), house_fixture::guest_no(5),
                      {{s("match2"), s("BK-7")}, {s("regcode"), s("01")}, {s("pinad"), dec("100")}, {s("pinadc"), s("EUR ")},
                       {s("jnumber"), dec("1")}});
        h.journal_head(ident, 1, {{s("amount"), dec("100")}});
        fixtures::recording_run run(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking(), {{"f_regnr", "BK-7"}, {"total", "100"}, {"pinad", "30"}});
        engines::sync::booking_import imp(run);
        QVERIFY2(imp.create_main(), qPrintable(run.error_lines().join(u'|')));
        QVERIFY2(run.warnings.empty(), qPrintable(run.warning_lines().join(u'|')));
        QCOMPARE(rows(h, s("SELECT jnumber, atransact, jpamount1, jinvno, journalpno FROM s_jhead WHERE transact = '35' ORDER BY jnumber")),
                 s("2|PY|30|21|101;3|RF|70|22|102"));
        QCOMPARE(rows(h, s("SELECT regcode, jnumber, pinad FROM s_reser")), s("09|3|0"));
    }

    // A web-shop order for a stored reservation: the sale on a new open bill (the booked one
    // gives its guest code), the payment on the automatic-billing desk, the bill issued; an
    // order for a number that is only the beginning of one finds nothing; a reservation held
    // by another desk stops this and every later order, the counter staying.
    void shop_order()
    {
        house_fixture h;
        setup(h, s("1"), ctl({{1, "X"}, {2, "PY"}, {13, "A"}, {14, "001"}}, 90));
        h.code(s("crsimport"), s("SPA"), ctl({{1, "I0"}}, 160));
        const QString ident = house_fixture::ident(s("R9"));
        h.reservation(ident, s("9001"), house_fixture::guest_no(5),
                      {{s("match2"), s("BK-9")}, {s("regcode"), s("01")}, {s("jnumber"), dec("1")}, {s("billed"), s("O")}});
        h.journal_head(ident, 1, {{s("amount"), dec("50")}, {s("jstate"), s("2")}, {s("guestcode"), s("VI")}});
        fixtures::recording_run run(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        engines::sync::booking_import imp(run);
        QStringList issued;
        imp.issue_through_form = [&](const framework::house_key&, const QString& id, QChar flag, const QString& desk) {
            issued << id.trimmed() + u' ' + flag + u' ' + desk;
            h.session().execute(s("UPDATE s_jhead SET jstate = '2' WHERE jnumber = 2"));
        };
        const std::vector<pairs> spa = {{{"arnr", "SPA"}, {"summe", "50"}, {"preis", "25"}, {"name", "Spa"}}};
        booking(run.booking(), {{"f_regnr", "BK-9"}, {"regnr", "41"}, {"total", "50"}}, spa);
        QVERIFY2(imp.create_main(), qPrintable(run.error_lines().join(u'|')));
        QVERIFY2(run.warnings.empty(), qPrintable(run.warning_lines().join(u'|')));
        QCOMPARE(rows(h, s("SELECT jnumber, jmatch, amount, guestcode FROM s_jhead WHERE transact <> '35' ORDER BY jnumber")),
                 s("1||50|VI;2|*2|50|VI"));
        QCOMPARE(rows(h, s("SELECT jnumber, article, jquantity, amount FROM s_journal WHERE article = 'SPA'")), s("2|SPA|2|50"));
        QCOMPARE(rows(h, s("SELECT jnumber, jposno, jpamount1 FROM s_jhead WHERE transact = '35'")), s("3|001|-50"));
        QCOMPARE(rows(h, s("SELECT jnumber, pinad FROM s_reser")), s("3|50"));
        QCOMPARE(issued.join(u'|'), s("R9 A 001"));
        QCOMPARE(one(h, s("SELECT in_count FROM s_internet")), s("42"));

        booking(run.booking(), {{"f_regnr", "BK"}, {"regnr", "42"}, {"total", "10"}});
        QVERIFY(imp.create_main());
        QCOMPARE(run.error_lines().join(u'|'), s("184/184: WEB1 | BK"));
        QCOMPARE(run.user_messages, QStringList{s("PF")});
        QCOMPARE(one(h, s("SELECT in_count FROM s_internet")), s("43"));

        fixtures::recording_run other(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        db::cursor& held = other.table(s("s_reser"));
        QVERIFY(held.seek_fields({value(h.org()), value(h.firm()), value(ident)}, db::seek_mode::exact) && held.lock());
        run.errors.clear();
        for (const char* regnr : {"43", "44"}) {
            booking(run.booking(), {{"f_regnr", "BK-9"}, {"regnr", regnr}, {"total", "10"}}, spa);
            QVERIFY(imp.create_main());
        }
        QCOMPARE(run.error_lines().join(u'|'), s("185/185: WEB1 | 9001"));
        QCOMPARE(run.user_messages, QStringList({s("PF"), s("PL")}));  // the later order asks nothing
        QCOMPARE(one(h, s("SELECT in_count FROM s_internet")), s("43"));
        QCOMPARE(one(h, s("SELECT COUNT(*) FROM s_jhead WHERE transact = '35'")), s("1"));
    }

    // A web-shop order's meal plan of single days: the main board row of the article's date
    // less the board type's billing day offset takes the board type, its meal types follow
    // it; the reservation's empty user fields take the connection's.
    void shop_order_meal_plan_and_user_fields()
    {
        house_fixture h;
        setup(h, s("1"), ctl({{1, "X"}}, 90));
        h.code(s("boardtype"), s("FB"), ctl({{1, "1 1 1"}, {110, "1"}}, 120));
        h.code(s("crsimport"), s("DINNER"), ctl({{1, "P"}}, 160));
        h.session().execute(s("UPDATE s_internet SET ruser01 = 'WEB', ruser02 = 'SHOP'"));
        const QString ident = house_fixture::ident(s("R9"));
        h.reservation(ident, s("9001"), house_fixture::guest_no(5),
                      {{s("match2"), s("BK-9")}, {s("regcode"), s("01")}, {s("boardstore"), s("Y")}, {s("ruser01"), s("DESK")}});
        h.path(ident, 1, fixtures::ymd(2030, 7, 1), 3, 2, {{s("boardtype"), s("HP")}});
        for (int day = 1; day <= 4; ++day)
            h.insert(s("s_reser_bo"), {{s("ident"), ident},
                                       {s("pos"), value(xbase::decimal(1))},
                                       {s("regdate"), value(fixtures::ymd(2030, 7, day))},
                                       {s("position"), s("0001")},
                                       {s("boardtype"), s("HP")}});
        fixtures::recording_run run(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        engines::sync::booking_import imp(run);
        booking(run.booking(), {{"f_regnr", "BK-9"}, {"regnr", "41"}, {"total", "0"}},
                {{{"arnr", "DINNER"}, {"summe", "30"}, {"preis", "30"}, {"name", "Dinner"}, {"board_type", "FB"}, {"uarr", "2030-07-03"}}});
        QVERIFY2(imp.create_main(), qPrintable(run.error_lines().join(u'|')));
        // the nights' main rows (the departure's is the engine's)
        QCOMPARE(rows(h, s("SELECT boardtype FROM s_reser_bo WHERE position = '0001' ORDER BY regdate")).split(u';').mid(0, 3),
                 QStringList({s("HP"), s("FB"), s("HP")}));
        QCOMPARE(rows(h, s("SELECT ruser01, ruser02, ruser03 FROM s_reser")), s("DESK|SHOP|"));
        QCOMPARE(rows(h, s("SELECT article, pricea FROM s_reser_pr")), s("DINNER|30"));
    }

    // Another desk holds the journal row, then the desk's counter row, while the import
    // posts: the booking is stored, its payment is not and the run says so; no number moves.
    void desk_held_while_posting_data()
    {
        QTest::addColumn<QString>("row");
        QTest::newRow("journal row") << s("journalno");
        QTest::newRow("desk row") << s("pos-001");
    }
    void desk_held_while_posting()
    {
        QFETCH(QString, row);
        house_fixture h;
        setup(h, s("R"), ctl({{2, "PY"}}, 90));
        fixtures::recording_run other(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        db::cursor& counters = other.table(s("c_number"));
        QVERIFY(counters.locate([&](const db::cursor& c) { return c.text(s("field")).trimmed() == row; }) && counters.lock());
        fixtures::recording_run run(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking());
        engines::sync::booking_import imp(run);
        QVERIFY(imp.create_main());
        QCOMPARE(run.warning_lines().join(u'|'), s("Payment for Ref.No. 5000 not booked! Please book it manually."));
        QCOMPARE(one(h, s("SELECT COUNT(*) FROM s_reser")), s("1"));
        QCOMPARE(one(h, s("SELECT COUNT(*) FROM s_jhead WHERE transact = '35'")), s("0"));
        QCOMPARE(rows(h, s("SELECT field, nnumber, nnumber2 FROM c_number WHERE field IN ('journalno', 'pos-001') ORDER BY field")),
                 s("journalno|3|100;pos-001|20|0"));
        QCOMPARE(rows(h, s("SELECT jnumber, pinad FROM s_reser")), s("1|0"));
        QCOMPARE(one(h, s("SELECT in_count FROM s_internet")), s("42"));
    }

    // The store refuses the payment's head: the booking is stored, its payment stays owed
    // and the run gives the store's error; once the store takes it, the next run books it.
    void store_refuses_the_payment()
    {
        house_fixture h;
        setup(h, s("R"), ctl({{2, "PY"}}, 90));
        h.refuse(s("s_jhead"), s("INSERT"), s("NEW.transact = '35'"));
        fixtures::recording_run run(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking());
        engines::sync::booking_import imp(run);
        QVERIFY(imp.create_main());
        QCOMPARE(run.warnings.size(), size_t(1));
        const QString told = run.warning_lines().join(u'|');
        QVERIFY2(told.startsWith(s("Payment for Ref.No. 5000 not booked, the database refused it: ")) && told.contains(s("refused")) &&
                     told.endsWith(s("A later run books it.")),
                 qPrintable(told));
        QCOMPARE(rows(h, s("SELECT jnumber, pinad, webpayst FROM s_reser")), s("1|0|Y"));
        QCOMPARE(one(h, s("SELECT COUNT(*) FROM s_jhead WHERE transact = '35'")), s("0"));
        QCOMPARE(rows(h, s("SELECT field, nnumber, nnumber2 FROM c_number WHERE field IN ('journalno', 'pos-001') ORDER BY field")),
                 s("journalno|3|100;pos-001|20|0"));

        h.lift_refusal(s("s_jhead"));
        fixtures::recording_run next(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        engines::sync::booking_import later(next);
        QCOMPARE(later.pending_payments(), 1);
        QVERIFY2(next.warnings.empty(), qPrintable(next.warning_lines().join(u'|')));
        QCOMPARE(rows(h, s("SELECT jnumber, pinad, webpayst FROM s_reser")), s("2|300|"));
    }

    // The run stops between the booking's save and its payment's: the booking is stored and
    // owes its payment, which the next run books once. Two programs taking it up at once book
    // it once (the second finds the reservation held and leaves it, saying nothing); one that
    // another program booked meanwhile is not booked again.
    void payment_owed_after_a_stop()
    {
        struct stopped {};
        house_fixture h;
        setup(h, s("R"), ctl({{2, "PY"}}, 90));
        const auto cleanup_hook = qScopeGuard([] { engines::money::desk_booking::set_step_hook({}); });
        const auto stop_at_save = [] {
            engines::money::desk_booking::set_step_hook([](std::string_view at) {
                if (at == "saved")
                    throw stopped{};
            });
        };
        const auto stopped_import = [&](const pairs& more) {
            fixtures::recording_run run(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
            booking(run.booking(), more);
            engines::sync::booking_import imp(run);
            stop_at_save();
            bool thrown = false;
            try {
                imp.create_main();
            } catch (const stopped&) {
                thrown = true;
            }
            engines::money::desk_booking::set_step_hook({});
            return thrown;
        };
        QVERIFY(stopped_import({{"payproviderid", "PSP"}, {"merchantid", "M-77"}, {"transactionid", "T-123"}}));
        QCOMPARE(rows(h, s("SELECT jnumber, pinad, webpayst FROM s_reser")), s("1|0|Y"));
        QCOMPARE(one(h, s("SELECT COUNT(*) FROM s_jhead WHERE transact = '35'")), s("0"));
        QCOMPARE(one(h, s("SELECT in_count FROM s_internet")), s("42"));
        // the provider's reference waits sealed, never in the clear
        const QString owed = one(h, s("SELECT webpay FROM s_reser"));
        QVERIFY2(owed.contains(s("PY")) && !owed.contains(s("T-123")) && !owed.contains(s("M-77")), qPrintable(owed));

        fixtures::recording_run first(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        fixtures::recording_run second(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        engines::sync::booking_import a(first), b(second);
        int by_second = -1;
        engines::money::desk_booking::set_step_hook([&](std::string_view at) {
            if (at == "locked" && by_second < 0)
                by_second = b.pending_payments();
        });
        QCOMPARE(a.pending_payments(), 1);
        engines::money::desk_booking::set_step_hook({});
        QCOMPARE(by_second, 0);
        QCOMPARE(b.pending_payments(), 0);
        QVERIFY2(first.warnings.empty() && second.warnings.empty(),
                 qPrintable((first.warning_lines() + second.warning_lines()).join(u'|')));
        QCOMPARE(rows(h, s("SELECT jnumber, jposno, jinvno, journalpno, jpamount1 FROM s_jhead WHERE transact = '35'")),
                 s("2|001|21|101|-300"));
        QCOMPARE(rows(h, s("SELECT jnumber, pinad, webpayst FROM s_reser")), s("2|300|"));
        QCOMPARE(rows(h, s("SELECT ccinst, amount FROM s_cc")), s("PSP|300"));

        // the next booking stops the same way; another program books its payment meanwhile
        QVERIFY(stopped_import({{"regnr", "42"}, {"f_regnr", "BK-2"}}));
        fixtures::recording_run third(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        engines::sync::booking_import c(third);
        engines::money::desk_booking::set_step_hook([&](std::string_view at) {
            if (at == "locked")
                h.session().execute(s("UPDATE s_reser SET webpay = '', webpayst = ' ' WHERE match2 = 'BK-2'"));
        });
        QCOMPARE(c.pending_payments(), 0);
        engines::money::desk_booking::set_step_hook({});
        QVERIFY2(third.warnings.empty(), qPrintable(third.warning_lines().join(u'|')));
        QCOMPARE(one(h, s("SELECT COUNT(*) FROM s_jhead WHERE transact = '35'")), s("1"));
        QCOMPARE(rows(h, s("SELECT field, nnumber, nnumber2 FROM c_number WHERE field IN ('journalno', 'pos-001') ORDER BY field")),
                 s("journalno|3|101;pos-001|21|0"));
    }

    // The bill after the import, column 12 "Y" or its package variant "P": the stored booking
    // saved once more through the hidden reservation form, whose save totals bill 1 (its VAT
    // slots filled from the lines' rates, nothing left to pay); "P" applies the stay's package
    // again first, which takes the house's own description and price of it.
    void bill_after_the_import_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("package");  // inclusive, incdes, incprice
        QTest::newRow("Y") << s("Y") << s("P1|Double room|240");
        QTest::newRow("P") << s("P") << s("P1|Half board|0");
    }
    void bill_after_the_import()
    {
        QFETCH(QString, variant);
        QFETCH(QString, package);
        house_fixture h;
        setup(h, s("R"), ctl({{1, "L"}, {12, qPrintable(variant)}}, 90));
        h.code(s("vat"), s("1"), s("1900"), s("Full rate"));
        h.article(s("ROOM"), {{s("artd1"), s("Room night")}, {s("vat"), s("1")}, {s("overnights"), dec("1")}, {s("account_j"), s("8000")}});
        h.article(s("P1"), {{s("artd1"), s("Half board")}, {s("st_incl"), s("Y")}});
        const auto release = hidden_forms(h);
        fixtures::recording_run run(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        booking(run.booking(), {}, {room_and_breakfast[0]});
        engines::sync::booking_import imp(run);
        QVERIFY2(imp.create_main(), qPrintable(run.error_lines().join(u'|')));
        QCOMPARE(rows(h, s("SELECT jnumber, jtax1, jstate, amount, jpamount1, jpamount4 FROM s_jhead")), s("1|19||240|240|0"));
        QCOMPARE(rows(h, s("SELECT inclusive, incdes, incprice FROM s_reser")), package);
        QCOMPARE(one(h, s("SELECT COUNT(*) FROM s_reser")), s("1"));
    }

    // The open bill of a stored reservation issued through the hidden reservation form on
    // the automatic-billing desk: flag "A" books it with what remains under the desk's next
    // receipt, flag "Y" leaves a bill with a remainder open and the form undone; either way
    // the first path takes the check-in state of the "checkiowci" default.
    void hidden_form_bill_and_checkin_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("nation_rule");  // the bill's empty nationality refused by its rule
        QTest::addColumn<QString>("heads");
        QTest::newRow("always") << s("A") << false << s("2|001|21");
        QTest::newRow("only when covered") << s("Y") << false << s("||0");
        QTest::newRow("nationality refused") << s("A") << true << s("||0");
    }
    void hidden_form_bill_and_checkin()
    {
        QFETCH(QString, flag);
        QFETCH(bool, nation_rule);
        QFETCH(QString, heads);
        house_fixture h;
        setup(h, s("1"), ctl({{1, "X"}, {13, qPrintable(flag)}, {14, "001"}}, 90));
        hidden_form_house(h);
        if (nation_rule)
            h.insert(s("c_check"), {{s("pool"), QString()}, {s("form"), QString()}, {s("field"), s("nation2")}, {s("nulla"), s("N")}});
        const QString ident = house_fixture::ident(s("R1"));
        h.journal_head(s("R1"), 1, {{s("currency"), s("EUR ")}, {s("amount"), dec("80")}, {s("jptype1"), s("CASH")}, {s("jpamount1"), dec("80")},
                                        {s("jptype4"), s("CREDIT")}});
        h.journal_line(s("R1"), 1, s("ROOM"), fixtures::ymd(2030, 6, 10), 1, dec("80"), s("1"), dec("19"), {{s("amount"), dec("80")}});
        const auto release = hidden_forms(h);

        fixtures::recording_run run(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        engines::sync::booking_import imp(run);
        QString f, desk;
        imp.auto_bill_config(f, desk);
        QCOMPARE(f + u' ' + desk, flag + s(" 001"));
        QCOMPARE(imp.auto_bill_exec(ident, f, desk), heads != u"||0");
        QCOMPARE(rows(h, s("SELECT jstate, jposno, jinvno FROM s_jhead")), heads);
        imp.auto_checkin(ident, 1);
        QCOMPARE(one(h, s("SELECT checkio FROM s_reser_p")), s("1"));
    }

    // A web-shop order paid on the web with column 12 "Y": the hidden reservation form's save
    // takes the prepayment into the open bill as its second payment, so that automatic
    // billing "Y" finds nothing left to pay and issues it; the first path is checked in.
    void shop_order_prepaid_into_the_bill()
    {
        house_fixture h;
        setup(h, s("1"), ctl({{1, "X"}, {2, "PY"}, {12, "Y"}, {13, "Y"}, {14, "001"}}, 90));
        hidden_form_house(h);
        h.journal_head(s("R1"), 1, {{s("currency"), s("EUR ")}, {s("amount"), dec("80")}, {s("jptype1"), s("CASH")}, {s("jpamount1"), dec("80")}});
        h.journal_line(s("R1"), 1, s("ROOM"), fixtures::ymd(2030, 6, 10), 1, dec("80"), s("1"), dec("19"), {{s("amount"), dec("80")}});
        const auto release = hidden_forms(h);
        fixtures::recording_run run(h, fixtures::recording_run::session_of_its_own{s("WEB1")});
        engines::sync::booking_import imp(run);
        booking(run.booking(), {{"f_regnr", "BK-1"}, {"regnr", "41"}, {"total", "80"}});
        QVERIFY2(imp.create_main(), qPrintable(run.error_lines().join(u'|')));
        QVERIFY2(run.warnings.empty(), qPrintable(run.warning_lines().join(u'|')));
        QCOMPARE(rows(h, s("SELECT jnumber, jstate, jptype2, jpamount1, jpamount2, jposno FROM s_jhead ORDER BY jnumber")),
                 s("1|2|PREPAID|0|80|001;2|2|CASH|-80|80|001"));
        QCOMPARE(one(h, s("SELECT checkio FROM s_reser_p")), s("1"));
    }
};

QTEST_MAIN(test_booking_bills)
#include "test_booking_bills.moc"

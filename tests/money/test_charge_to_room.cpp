// A cash desk's open bill charged to a reservation of a guest in the house: the reservations
// listed by day, check-out time, state and search text; a charge end to end (agreements,
// the bill emptied, the reservation to bill); payment and VAT rows never charged; refusals
// leaving everything as it was, a reservation held by another desk among them; a program
// ended at each step of the charge, on the files and on the server.
#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QProcess>

#include "data/schema_loader.h"
#include "desk_api/reser_pool.h"
#include "engines/money/room_charge.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "fixtures/stored_rows.h"
#include "framework/forms/export_link.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "money/money_forms.h"
#include "money/s_cash.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/report/layout_finder.h"
#include "platform/xbase/convert.h"
#include "reservation/reservation_forms.h"

namespace rc = engines::money::room_charge;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using fixtures::stored;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }

const xbase::date today = ymd(2030, 6, 15);
const QString holder = s("001");

// A house with check-out at 10:00 and its guests:
//  R1 MUELLER  room 101 and 205 (two segments), in the house 13..17 June, customer without name 1
//  R2 SCHMIDT  room 1010, arrives today
//  R3 KRAUSE   room 102, departs today
//  R4 GONE     room 103, checked out ("8")
//  R5 MANUAL   room 104, billed manually
//  R6 OPTION   room 105, reservation type "1" (not in the house as a guest)
//  R7 INVOICE  room 106, type "1" but invoice state "B"
//  R8 ASIS     room 107, type "2" but billed neither by hand nor automatically
// Every reservation but R5 and R8 is invoiced automatically ("A", invoice mode "Y" unless
// said), in a house with its own cash desk.
// The desk's holder "001" has the open bill 1: coffee x3 at 4.50, its VAT line, a cash
// deposit of 2.00.
void make_guests(house_fixture& h)
{
    h.house({{s("checkouth"), dec("10")}, {s("checkoutm"), dec("0")}, {s("nelvpos_st"), s("0")}});
    struct guest {
        const char* tag; const char* match; const char* reg; const char* name1; const char* name2; const char* city;
        int from; int nights; const char* room; const char* regcode; const char* checkio; const char* jauto; const char* st_invoice;
    };
    const guest guests[] = {
        {"R1", "MUELLER", "101", "", "Mueller GmbH", " Berlin ", 13, 4, "205", "21", "1", "A", "Y"},
        {"R2", "SCHMIDT", "102", "Anna Schmidt", "", "Hamburg", 15, 2, "1010", "21", "1", "A", "Y"},
        {"R3", "KRAUSE", "103", "Karl Krause", "", "Bonn", 12, 3, "102", "21", "1", "A", "Y"},
        {"R4", "GONE", "104", "Gerd Gone", "", "Ulm", 12, 5, "103", "21", "8", "A", "Y"},
        {"R5", "MANUAL", "105", "Max Manual", "", "Kiel", 12, 5, "104", "21", "1", "M", "Y"},
        {"R6", "OPTION", "106", "Otto Option", "", "Jena", 12, 5, "105", "11", "1", "A", ""},
        {"R7", "INVOICE", "107", "Ida Invoice", "", "Gera", 12, 5, "106", "11", "1", "A", "B"},
        {"R8", "ASIS", "108", "Ada Asis", "", "Jena", 12, 5, "107", "21", "1", "", ""},
    };
    int n = 0;
    for (const guest& g : guests) {
        const QString no = house_fixture::guest_no(++n);
        h.guest(no, s("1"), {{s("name1"), s(g.name1)}, {s("name2"), s(g.name2)}, {s("city"), s(g.city)}, {s("match1"), s(g.match)}});
        h.reservation(s(g.tag), s(g.reg), no, {{s("match1"), s(g.match)}, {s("regcode"), s(g.regcode)}, {s("jauto"), s(g.jauto)},
                                             {s("st_invoice"), s(g.st_invoice)}});
        h.path(s(g.tag), 1, ymd(2030, 6, g.from), g.nights, 1, {{s("checkio"), s(g.checkio)}});
        h.booking(s(g.tag), 1, s(g.room));
    }
    // MUELLER's second segment, in the lower room
    h.path(s("R1"), 2, ymd(2030, 6, 15), 2, 1, {{s("checkio"), s("1")}});
    h.booking(s("R1"), 2, s("101"));
    h.article(s("COFFEE"), {{s("artd1"), s("Coffee")}, {s("vat"), s("1")}, {s("account_j"), s("8400")}});
    h.article(s("CASH"), {{s("artd1"), s("Cash")}, {s("ptype"), s("0")}, {s("st_payment"), s("Y")}, {s("account_j"), s("1000")}});
}

void make_bill(house_fixture& h)
{
    h.journal_head(holder, 1, {{s("amount"), dec("13.5")}, {s("eamount"), dec("13.5")}, {s("jpamount1"), dec("2")},
                               {s("currency"), s("EUR ")}});
    h.journal_line(holder, 1, s("COFFEE"), today, 3, dec("4.5"), s("1"), dec("19"), {{s("artd1"), s("Coffee")}});
    h.journal_line(holder, 1, s("COFFEE"), today, 1, dec("0"), s("1"), dec("19"), {{s("jbuilder"), s("2")}, {s("artd1"), s("VAT 19 %")}});
    h.journal_line(holder, 1, s("CASH"), today, 1, dec("-2"), s(""), dec("0"), {{s("jtype"), s("P")}, {s("artd1"), s("Deposit")}});
}

void make_house(house_fixture& h)
{
    make_guests(h);
    make_bill(h);
}

// The sale form's desk: desk 001 of workstation WS1, coffee at 4.50 with 19 % VAT.
void make_desk(house_fixture& h)
{
    h.code(s("vat"), s("1"), s("1900"), s("Full rate"));
    h.code(s("pos"), s("WS1"), s("001     Front desk"));
    h.code(s("posd"), s("001"), QString(), s("Front desk"));
    h.insert(s("s_pricelist"), {{s("article"), s("COFFEE")}, {s("pricedate"), ymd(2030, 1, 1)}, {s("pricea"), dec("4.5")}, {s("pricec"), s("EUR ")}});
}

// The hidden reservation forms a re-save left in the pool, released before the house they
// work on goes (declared after the desk, so it ends first).
struct pooled_forms_released {
    ~pooled_forms_released() { desk_api::reser_pool::as_reser().clear(); }
};

// The forms of the desk's house at 17:30 on the charge's day, ANNA signed on at WS1 with
// the right to charge.
void sign_on_at_the_desk(fixtures::form_desk& d)
{
    os::clock::set(QDateTime(QDate(2030, 6, 15), QTime(17, 30)));
    fixtures::sign_on();
    framework::g().inst.g_currency = s("EUR ");
    framework::g().inst.g_language = s("E ");
    framework::g().run.g_pos = s("WS1");
    framework::g().user.g_resercash = true;
    d.ready();
}

std::unique_ptr<money::s_cash> open_desk()
{
    const xbase::value args[] = {xbase::value(true)};
    return std::unique_ptr<money::s_cash>(dynamic_cast<money::s_cash*>(forms::form_registry::make(s("s_cash"), args)));
}

rc::request charge_of(const char* reservation)
{
    rc::request r;
    r.house = framework::house_key(s("001"), s("001"));
    r.holder = holder;
    r.jnumber = 1;
    r.reservation = house_fixture::ident(s(reservation));
    r.shift = s("2030061502");
    r.user = s("ANNA");
    r.moment = xbase::datetime::from_parts(today, 17, 30);
    return r;
}

const char* const bill_as_saved = "COFFEE:3:6 COFFEE:1:2 CASH:1:6";

QString bill_lines(db::session& ss)
{
    return stored(ss, s("SELECT article, jquantity, jbuilder FROM s_journal WHERE ident = '001' ORDER BY pkey"));
}

// A program that charges the bill of `root` to R2 and is ended at `step`.
int ended_charge(const QString& root, const QString& step)
{
    db::session ss(std::make_shared<db::installation>(root, house_fixture::schema()));
    rc::set_step_hook([step](std::string_view at) {
        if (QLatin1String(at.data(), qsizetype(at.size())) == step)
            ::_exit(9);
    });
    rc::charge(ss, charge_of("R2"));
    return 0;
}

}  // namespace

class test_charge_to_room : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        reservation::register_forms();
        money::register_forms();
    }
    void cleanup()
    {
        rc::set_step_hook({});
        os::clock::reset();
    }

    // The reservations listed: by the reference day (before the check-out time the day
    // before), the guests' state, type, billing mode and the search text.
    void listed_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("listed");
        QTest::newRow("09:00: departing today still in, arriving today not yet") << 9 << "" << "INVOICE KRAUSE MUELLER";
        QTest::newRow("11:00: departed gone, arrived in") << 11 << "" << "INVOICE MUELLER SCHMIDT";
        QTest::newRow("room, number, match code or name line: 101") << 11 << "101" << "MUELLER SCHMIDT";
        QTest::newRow("reservation number 102") << 11 << "102" << "SCHMIDT";
        QTest::newRow("name line in any case") << 11 << "gmbh" << "MUELLER";
        QTest::newRow("match code contains") << 11 << "MID" << "SCHMIDT";
        QTest::newRow("manual and gone never") << 11 << "MANUAL" << "";
        QTest::newRow("not invoiced by itself never") << 11 << "ASIS" << "";
    }
    void listed()
    {
        QFETCH(int, hour);
        QFETCH(QString, text);
        QFETCH(QString, listed);
        house_fixture h;
        make_house(h);
        QStringList got;
        for (const rc::listed& r : rc::list(h.session(), framework::house_key(h.org(), h.firm()), xbase::datetime::from_parts(today, hour), text))
            got << r.match;
        QCOMPARE(got.join(u' '), listed);
    }

    // One row per reservation: the lower room of two segments, the city trimmed and name
    // line 2 for an empty name line 1, the number without leading blanks; the description.
    void listed_row()
    {
        house_fixture h;
        make_house(h);
        const std::vector<rc::listed> rows = rc::list(h.session(), framework::house_key(h.org(), h.firm()), xbase::datetime::from_parts(today, 11), s("MUELLER"));
        QCOMPARE(int(rows.size()), 1);
        QCOMPARE(rows[0].room, s("101"));
        QCOMPARE(rows[0].reg, s("101"));
        QCOMPARE(rows[0].name, s("Berlin, Mueller GmbH"));
        QCOMPARE(rows[0].ident, house_fixture::ident(s("R1")));
        QCOMPARE(rc::description(rows[0]), s("101/MUELLER"));
        QCOMPARE(rc::description({s("WALKIN"), s("9"), s(""), s(""), s("")}), s("WALKIN"));
        QCOMPARE(rc::info(s("001"), s("ANNA      "), s("2030061502")), s("001 ANNA 2030-06-15/02"));
        QCOMPARE(rc::info(s("001"), s("ANNA"), s("")), s("001 ANNA"));
    }

    // The bill charged: one agreement for the article line (VAT line and deposit give none),
    // every line gone, the head an empty open bill, the reservation to bill; a second charge
    // numbers its agreements after the first's.
    void charge_end_to_end()
    {
        house_fixture h;
        make_house(h);
        db::session& ss = h.session();
        const rc::result r = rc::charge(ss, charge_of("R2"));
        QVERIFY(r.ok());
        QCOMPARE(r.agreements, 1);
        QCOMPARE(stored(ss, s("SELECT itemid, prorder, locked, billit, billtimes, pricea, pricec, article, artd1, jposno, jdayno, info, user "
                              "FROM s_reser_pr WHERE ident = 'R2'")),
                 s("1:1:Y:42:3:4.5:EUR:COFFEE:Coffee:001:2030061502:001 ANNA 2030-06-15/02:ANNA"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_reser_pr WHERE ident = 'R2' AND billdate = ? AND wdate = ?"),
                        {xbase::value(today), xbase::value(xbase::datetime::from_parts(today, 17, 30))}),
                 s("1"));
        QCOMPARE(bill_lines(ss), s(""));
        QCOMPARE(stored(ss, s("SELECT jnumber, jstate, amount, eamount, jpamount1 FROM s_jhead WHERE ident = '001'")), s("1::0:0:0"));
        QCOMPARE(stored(ss, s("SELECT billed FROM s_reser WHERE ident = 'R2'")), s("O"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_reser WHERE billed = 'O'")), s("1"));

        // a second bill charged to the same guest, a returned article negative
        h.journal_line(holder, 1, s("COFFEE"), today, -1, dec("4.5"), s("1"), dec("19"));
        QVERIFY(rc::charge(ss, charge_of("R2")).ok());
        QCOMPARE(stored(ss, s("SELECT itemid, billtimes FROM s_reser_pr WHERE ident = 'R2' ORDER BY itemid")), s("1:3 2:-1"));
        QVERIFY(!ss.at(s("rc_reser")).is_locked());
    }

    // Refusals leave bill, reservation and agreements as they were.
    void refusals_data()
    {
        QTest::addColumn<QString>("reservation");
        QTest::addColumn<QString>("holder_ident");
        QTest::addColumn<int>("jnumber");
        QTest::addColumn<int>("kind");
        QTest::newRow("unknown reservation") << "R9" << "001" << 1 << int(rc::outcome::missing);
        QTest::newRow("billed manually") << "R5" << "001" << 1 << int(rc::outcome::missing);
        QTest::newRow("not invoiced by itself") << "R8" << "001" << 1 << int(rc::outcome::missing);
        QTest::newRow("no such bill") << "R2" << "001" << 2 << int(rc::outcome::no_bill);
        QTest::newRow("no holder") << "R2" << "" << 1 << int(rc::outcome::no_bill);
    }
    void refusals()
    {
        QFETCH(QString, reservation);
        QFETCH(QString, holder_ident);
        QFETCH(int, jnumber);
        QFETCH(int, kind);
        house_fixture h;
        make_house(h);
        rc::request r = charge_of("R2");
        r.reservation = house_fixture::ident(reservation);
        r.holder = holder_ident;
        r.jnumber = jnumber;
        QCOMPARE(int(rc::charge(h.session(), r).kind), kind);
        QCOMPARE(bill_lines(h.session()), s(bill_as_saved));
        QCOMPARE(stored(h.session(), s("SELECT COUNT(*) FROM s_reser_pr")), s("0"));
        QCOMPARE(stored(h.session(), s("SELECT amount FROM s_jhead WHERE ident = '001'")), s("13.5"));
    }

    // The findings of the bill's article lines, the first per line: missing, disabled,
    // not sold at the desk (overnights, prepayment account, balance), price 0 where the
    // price is not entered, restricted, without date; a VAT line of a disabled article passes.
    void findings_data()
    {
        QTest::addColumn<QString>("fields");   // article fields "name=value,..."; "-" no article
        QTest::addColumn<QString>("line");     // line fields
        QTest::addColumn<bool>("access");
        QTest::addColumn<QString>("found");
        QTest::newRow("sold at the desk") << "" << "" << false << "";
        QTest::newRow("missing") << "-" << "" << false << "article1:N";
        QTest::newRow("disabled") << "disable=Y" << "" << false << "article2:N";
        QTest::newRow("disabled, VAT line") << "disable=Y" << "jbuilder=2" << false << "";
        QTest::newRow("overnights") << "overnights=1" << "" << false << "article3:N";
        QTest::newRow("prepayment account") << "account_j=1710" << "" << false << "article3:N";
        QTest::newRow("balance") << "balance=1" << "" << false << "article3:N";
        QTest::newRow("price 0, entered price") << "" << "pricea=0" << false << "article4:N";
        QTest::newRow("price 0, fixed price") << "inp_pr=0" << "pricea=0" << false << "";
        QTest::newRow("restricted") << "ar_access=*" << "" << false << "article5:N";
        QTest::newRow("restricted, with access") << "ar_access=*" << "" << true << "";
        QTest::newRow("restricted returns, a sale") << "ar_access=-" << "" << false << "";
        QTest::newRow("restricted sales, a sale") << "ar_access=+" << "" << false << "article5:N";
        QTest::newRow("no date") << "" << "jben_date=" << false << "article6:M";
    }
    void findings()
    {
        QFETCH(QString, fields);
        QFETCH(QString, line);
        QFETCH(bool, access);
        QFETCH(QString, found);
        house_fixture h;
        h.house({{s("account_p"), s("1710")}});
        const auto parse = [](const QString& text) {
            fixtures::row r;
            for (const QString& kv : text.split(u',', Qt::SkipEmptyParts)) {
                const QString k = kv.section(u'=', 0, 0), v = kv.section(u'=', 1);
                if (k == u"overnights" || k == u"pricea")
                    r.emplace_back(k, xbase::decimal(v.toInt()));
                else if (k == u"jben_date")
                    r.emplace_back(k, xbase::date());
                else
                    r.emplace_back(k, v);
            }
            return r;
        };
        if (fields != u"-")
            h.article(s("TEA"), fixtures::joined({{s("account_j"), s("8400")}}, parse(fields)));
        h.journal_head(holder, 1);
        h.journal_line(holder, 1, s("TEA"), today, 1, dec("3"), s("1"), dec("19"), fixtures::joined({{s("amount"), dec("3")}}, parse(line)));
        h.journal_line(holder, 1, s("CASH"), today, 1, dec("-3"), s(""), dec("0"), {{s("jtype"), s("P")}});
        QStringList got;
        for (const rc::finding& f : rc::findings(h.session(), charge_of("R2"), s("1710"), access)) {
            got << f.rule + u':' + f.value;
            QCOMPARE(f.article, s("TEA"));
        }
        QCOMPARE(got.join(u' '), found);
    }

    // A reservation another desk holds: refused without a change; once it is free the
    // charge goes through.
    void reservation_held_by_another_desk()
    {
        house_fixture h;
        make_house(h);
        db::session other(h.installation());
        db::cursor& theirs = other.open(s("s_reser"));
        theirs.set_order(s("lkey"));
        QVERIFY(theirs.seek(h.org() + h.firm() + house_fixture::ident(s("R2")), db::seek_mode::exact));
        QVERIFY(theirs.lock());
        h.session().set_lock_timeout(200);
        QCOMPARE(rc::charge(h.session(), charge_of("R2")).kind, rc::outcome::locked);
        QCOMPARE(bill_lines(h.session()), s(bill_as_saved));
        QCOMPARE(stored(h.session(), s("SELECT billed FROM s_reser WHERE ident = 'R2'")), s(""));
        theirs.unlock();
        QVERIFY(rc::charge(h.session(), charge_of("R2")).ok());
        QCOMPARE(stored(other, s("SELECT COUNT(*) FROM s_reser_pr")), s("1"));
    }

    // A failing table inside the transaction: every table as it was, the failing table named.
    void failed_write_reverts_all()
    {
        house_fixture h;
        make_house(h);
        rc::set_step_hook([](std::string_view at) {
            if (at == "s_jhead")
                throw db::error(db::errc::refused, s("s_jhead"), s("001"), s("refused in a test"));
        });
        const rc::result r = rc::charge(h.session(), charge_of("R2"));
        QCOMPARE(r.kind, rc::outcome::failed);
        QCOMPARE(r.table, s("s_jhead"));
        QVERIFY(rc::failure_text(19, r).startsWith(s("Error:   19 ")));
        QVERIFY(rc::failure_text(19, r).endsWith(s("\nTable: s_jhead\nCash Register assign to Reservation\n")));
        QCOMPARE(bill_lines(h.session()), s(bill_as_saved));
        QCOMPARE(stored(h.session(), s("SELECT COUNT(*) FROM s_reser_pr")), s("0"));
        QCOMPARE(stored(h.session(), s("SELECT billed FROM s_reser WHERE ident = 'R2'")), s(""));
        rc::set_step_hook({});
        QVERIFY(!h.session().at(s("rc_reser")).is_locked());
        QVERIFY(!h.session().at(s("rc_journal")).has_pending());
        QVERIFY(rc::charge(h.session(), charge_of("R2")).ok());
    }

    // A program ended at each step: before the commit nothing is charged and the bill stands
    // as saved; after it all of it is there.
    void ended_charge_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("committed");
        for (const char* st : {"locked", "s_reser1", "s_reser_pr", "s_journal", "s_jhead", "saved"})
            QTest::newRow(st) << s(st) << false;
        QTest::newRow("committed") << s("committed") << true;
    }
    void ended_charge()
    {
        QFETCH(QString, step);
        QFETCH(bool, committed);
        house_fixture h;
        make_house(h);
        QProcess p;
        p.start(qEnvironmentVariable("HQ_TEST_HELPER", QCoreApplication::applicationFilePath()), {s("end"), h.root(), step});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 9);
        db::session& ss = h.session();
        QCOMPARE(bill_lines(ss), committed ? s("") : s(bill_as_saved));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_reser_pr")), committed ? s("1") : s("0"));
        QCOMPARE(stored(ss, s("SELECT amount FROM s_jhead WHERE ident = '001'")), committed ? s("0") : s("13.5"));
        QCOMPARE(stored(ss, s("SELECT billed FROM s_reser WHERE ident = 'R2'")), committed ? s("O") : s(""));
    }

    // The sale form: the charge shown only while a sale is edited by a user with the right;
    // a refused confirmation charges nothing; a confirmed one leaves an empty open bill in
    // edit and the reservation's agreement.
    void charge_from_the_sale_form()
    {
        fixtures::form_desk d;
        make_guests(d.h);
        make_desk(d.h);
        const pooled_forms_released pool;
        sign_on_at_the_desk(d);
        std::unique_ptr<money::s_cash> f = open_desk();
        QVERIFY(f && f->editing());
        QVERIFY(f->i_reser && f->i_resers && f->i_reserf);
        QVERIFY(!f->i_reser->isHidden());
        QVERIFY(f->bill->add_article(s("COFFEE"), dec("3")));

        // nothing chosen: refused in words
        f->i_resers->setText(s("NOBODY"));
        f->fillreser();
        QCOMPARE(f->i_reserf->count(), 1);
        QVERIFY(!f->charge_to_room());
        QCOMPARE(d.told.size(), 1);
        QVERIFY(f->editing());

        f->i_resers->setText(s("SCHMIDT"));
        f->fillreser();
        QCOMPARE(f->i_reserf->count(), 1);
        QCOMPARE(f->i_reserf->currentData().toString(), house_fixture::ident(s("R2")));
        db::session& ss = d.h.session();
        d.answers = {2};   // the confirmation refused
        QVERIFY(!f->charge_to_room());
        QVERIFY(d.told.last().endsWith(s(" 1010/SCHMIDT")));
        QVERIFY(f->editing());
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_reser_pr")), s("0"));
        QCOMPARE(stored(ss, s("SELECT article, jquantity FROM s_journal WHERE jtype = ' ' AND jbuilder <> '2'")), s("COFFEE:3"));

        QVERIFY(f->charge_to_room());
        QVERIFY(f->editing());
        QCOMPARE(stored(ss, s("SELECT billtimes, pricea, billit, jposno FROM s_reser_pr WHERE ident = 'R2'")), s("3:4.5:42:001"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_journal WHERE ident = '001'")), s("0"));
        QCOMPARE(stored(ss, s("SELECT amount FROM s_jhead WHERE ident = '001' AND jstate = ' '")), s("0"));
        // the list and the text stay while the sale is edited
        QCOMPARE(f->i_resers->text(), s("SCHMIDT"));

        // without the right the charge is not shown
        f->undo_sale();
        framework::g().user.g_resercash = false;
        QVERIFY(f->start_sale());
        QVERIFY(f->i_reser->isHidden());
        QCOMPARE(f->i_reserf->count(), 0);
    }

    // The reservation's re-save after the charge: its own invoicing turns the agreement into
    // a line of its open bill, so the reservation stays to be billed ("O").
    void charge_billed_by_the_reservations_save_data()
    {
        QTest::addColumn<QString>("jauto");
        QTest::addColumn<QString>("st_invoice");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("billed");
        QTest::newRow("automatic invoice") << "A" << "Y" << "COFFEE:3:4.5:1" << "O";
        QTest::newRow("compressed, without rooms") << "C" << "B" << "COFFEE:3:4.5:1" << "O";
    }
    void charge_billed_by_the_reservations_save()
    {
        QFETCH(QString, jauto);
        QFETCH(QString, st_invoice);
        QFETCH(QString, lines);
        QFETCH(QString, billed);
        fixtures::form_desk d;
        make_guests(d.h);
        make_desk(d.h);
        d.h.session().execute(s("UPDATE s_reser SET jauto = ?, st_invoice = ? WHERE ident = ?"),
                           {xbase::value(jauto), xbase::value(st_invoice), xbase::value(house_fixture::ident(s("R2")))});
        const pooled_forms_released pool;
        sign_on_at_the_desk(d);
        std::unique_ptr<money::s_cash> f = open_desk();
        QVERIFY(f && f->editing());
        QVERIFY(f->bill->add_article(s("COFFEE"), dec("3")));
        f->i_resers->setText(s("SCHMIDT"));
        f->fillreser();
        // the charge note goes out twice by the user's output choice (here the export at
        // once), addressed to the room and without payment type 1
        report::layout_finder::install_missing(data::schema_loader::data_dir() + s("/layouts"), d.h.root());
        framework::g().run.g_appdirectory = d.h.root();
        framework::g().inst.g_export = s("Y");
        framework::g().inst.g_printer = s("Y");
        QStringList notes;
        export_link::set([&](report::export_request) {
            db::cursor& head = f->session().at(s("s_jhead"));
            notes << head.text(s("jaddress")).trimmed() + u'|' + head.text(s("jptype1")).trimmed();
        });
        const QString ptype = f->session().at(s("s_jhead")).text(s("jptype1"));
        const bool charged = f->charge_to_room();
        export_link::set({});
        framework::g().run.g_appdirectory.clear();
        QVERIFY(charged);
        QCOMPARE(notes, (QStringList{s("1010/SCHMIDT|"), s("1010/SCHMIDT|")}));
        QCOMPARE(f->session().at(s("s_jhead")).text(s("jptype1")), ptype);
        db::session& ss = d.h.session();
        QCOMPARE(stored(ss, s("SELECT article, jquantity, pricea, jbuilder FROM s_journal WHERE ident = ? AND jtype = ' ' AND article = 'COFFEE'"),
                        {xbase::value(house_fixture::ident(s("R2")))}),
                 lines);
        QCOMPARE(stored(ss, s("SELECT billed FROM s_reser WHERE ident = ?"), {xbase::value(house_fixture::ident(s("R2")))}), billed);
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_journal WHERE ident = '001'")), s("0"));
    }
};

int main(int argc, char** argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "end") {
        QCoreApplication app(argc, argv);
        return ended_charge(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    test_charge_to_room t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_charge_to_room.moc"

// The guest-ledger cut-off of a house: the period's reservations by one grouped query over
// the day rows, the two steps of s_gledger on a hidden reservation form over a fixture
// period (bills split per benefit date and booked, the re-saved reservations keeping their
// stamps, the date stored only on the question's first button), a reservation another
// workstation holds, and a run ended in the middle by a program killed and started again.
#include <QtTest>

#include <unistd.h>

#include <QApplication>

#include "desk_api/reser_pool.h"
#include "engines/money/ledger_cutoff.h"
#include "fixtures/form_desk.h"
#include "fixtures/house_fixture.h"
#include "fixtures/stored_rows.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "money/money_forms.h"
#include "money/s_gledger.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "reservation/reservation_forms.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using fixtures::stored;
using money::s_gledger;
using xbase::decimal;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }
QString g(int n) { return house_fixture::guest_no(n); }
const QDateTime now(QDate(2030, 6, 20), QTime(11, 0));
const QDateTime stamped(QDate(2030, 5, 2), QTime(8, 15));

void reset_globals()
{
    fixtures::sign_on();
    framework::g().inst.g_currency = s("EUR ");
    framework::g().run.g_pos = s("WS1");
}

// One night of a stay as its day row.
house_fixture::stay night_of(const QString& tag)
{
    house_fixture::stay st;
    st.ident = house_fixture::ident(tag);
    st.beds = dec("1");
    st.number = 1;
    return st;
}

// The house: room nights at 80.00, the guest-ledger article LEDGER, the desk 001 of WS1,
// the stored cut-off 9 June 2030 and the new date proposed as 12 June.
//   R1  nights 10-13 June, open bill 1: room nights of 10, 11 and 13 June
//   R2  nights 11-12 June, open bill 1: one line of 14 June only (nothing to cut)
//   R3  night 12 June, no bill
//   R4  nights 10-11 June, open bill 1: room night of 11 June
//   PH  day rows of 11 June without reservation (an allotment's placeholder)
//   R5  night 20 June (after the period)
void make_house(house_fixture& h)
{
    h.house();
    h.code(s("vat"), s("1"), s("1900"), s("Full rate"));
    h.code(s("pos"), s("WS1"), s("001     Front desk"));
    h.article(s("ROOM"), {{s("artd1"), s("Room night")}, {s("vat"), s("1")}, {s("overnights"), dec("1")}, {s("account_j"), s("8000")}});
    h.article(s("CASH"), {{s("artd1"), s("Cash")}, {s("ptype"), s("0")}, {s("st_payment"), s("Y")}, {s("account_j"), s("1000")}});
    h.article(s("LEDGER"), {{s("artd1"), s("Guest ledger")}, {s("st_payment"), s("Y")}, {s("account_j"), s("1400")}});
    h.guest(g(1), s("ST"), {{s("name1"), s("North Star Travel")}, {s("nation2"), s("D")}});
    h.insert(s("c_number"), {{s("field"), s("gledger")}, {s("anumber"), s("20300609")}});
    h.insert(s("c_check"), {{s("field"), s("gledger")}, {s("adefault"), s("LEDGER")}});
    h.date_default(s("cutoffnew"), ymd(2030, 6, 12));
    const struct {
        const char* tag;
        int day, nights;
    } stays[] = {{"R1", 10, 4}, {"R2", 11, 2}, {"R3", 12, 1}, {"R4", 10, 2}, {"R5", 20, 1}};
    int reg = 0;
    for (const auto& st : stays) {
        const QString tag = s(st.tag);
        h.reservation(tag, QString::number(++reg), g(1),
                      {{s("store"), s("Y")}, {s("guest_g"), g(1)}, {s("user"), s("BEN")}, {s("cdate"), xbase::datetime::from_qdatetime(stamped)}});
        h.path(tag, 1, ymd(2030, 6, st.day), st.nights, 1);
        h.days(night_of(tag), ymd(2030, 6, st.day), st.nights);
    }
    h.days(night_of(s("PH")), ymd(2030, 6, 11), 1);
    const auto bill = [&h](const char* tag, std::initializer_list<int> days) {
        decimal total;
        for (int d : days) {
            h.journal_line(s(tag), 1, s("ROOM"), ymd(2030, 6, d), 1, dec("80"), s("1"), dec("19"), {{s("amount"), dec("80")}});
            total += dec("80");
        }
        h.journal_head(s(tag), 1, {{s("currency"), s("EUR ")}, {s("amount"), total}});
    };
    bill("R1", {10, 11, 13});
    bill("R2", {14});
    bill("R4", {11});
    h.raw_sql(s("hqvar"), s("UPDATE s_reser SET jnumber = 1 WHERE ident <> '") + house_fixture::ident(s("R3")) + s("'"));
}

QString cutoff_row(db::session& ss) { return stored(ss, s("SELECT anumber FROM c_number WHERE field = 'gledger'")); }

xbase::value id(const char* tag) { return xbase::value(house_fixture::ident(s(tag))); }

// The heads of a reservation as "number:state", and the lines of one bill.
QString heads(db::session& ss, const char* tag)
{
    return stored(ss, s("SELECT jnumber, jstate FROM s_jhead WHERE ident = ? ORDER BY jnumber"), {id(tag)});
}
QString lines(db::session& ss, const char* tag, int jnumber)
{
    return stored(ss, s("SELECT jben_date, article, jtype, amount FROM s_journal WHERE ident = ? AND jnumber = ? "
                        "ORDER BY article, jben_date"),
                  {id(tag), xbase::value(decimal(jnumber))});
}

// The house of a test, whose hidden reservation forms go before its store does.
struct cutoff_house {
    house_fixture h;
    cutoff_house() { make_house(h); }
    ~cutoff_house() { desk_api::reser_pool::as_reser().clear(); }
};

// The form on the installation.
std::unique_ptr<s_gledger> open_form()
{
    auto f = std::make_unique<s_gledger>();
    f->start();
    return f;
}

// A workstation that runs both steps and ends after the cut-off step handled `after`
// reservations, as a program killed there.
int killed_workstation(const QString& root, int after)
{
    os::clock::set(now);
    reset_globals();
    reservation::register_forms();
    nelvform::set_installation(std::make_shared<db::installation>(root, house_fixture::schema()));
    forms::messages::set_responder([](const forms::question&) { return 1; });
    s_gledger::set_step_hook([after](const QString& step, int done) {
        if (step == u"cutoff" && done == after)
            ::_exit(9);
    });
    auto f = open_form();
    if (!f->opened() || !f->cmdcutupd_click())
        return 1;
    f->cmdcutex_click();
    return 2;   // never reached: the hook ended the program
}

}  // namespace

class test_ledger_cutoff : public QObject {
    Q_OBJECT

    QStringList told;
    std::vector<int> answers;
    forms::messages::responder before;
    std::unique_ptr<os::fixed_clock> clock;

private slots:
    void initTestCase()
    {
        reservation::register_forms();
        money::register_forms();
    }
    void init()
    {
        reset_globals();
        clock = std::make_unique<os::fixed_clock>(now);
        told.clear();
        answers.clear();
        before = forms::messages::set_responder([this](const forms::question& q) {
            told << q.message;
            if (answers.empty())
                return 1;
            const int a = answers.front();
            answers.erase(answers.begin());
            return a;
        });
    }
    void cleanup()
    {
        desk_api::reser_pool::as_reser().clear();
        s_gledger::set_step_hook({});
        forms::messages::set_responder(before);
        nelvform::set_installation({});
        clock.reset();
    }

    // The period's reservations: nights after the stored date up to the new one, one
    // identity each (the placeholder too), none when the new date is not after the old.
    void period_selection_data()
    {
        QTest::addColumn<QDate>("after");
        QTest::addColumn<QDate>("upto");
        QTest::addColumn<QString>("idents");
        QTest::newRow("first nights") << QDate(2030, 6, 9) << QDate(2030, 6, 10) << "R1 R4";
        QTest::newRow("the fixture's period") << QDate(2030, 6, 9) << QDate(2030, 6, 12) << "PH R1 R2 R3 R4";
        QTest::newRow("after the old date only") << QDate(2030, 6, 12) << QDate(2030, 6, 13) << "R1";
        QTest::newRow("no stored date: from the first night") << QDate() << QDate(2030, 6, 11) << "PH R1 R2 R4";
        QTest::newRow("same date") << QDate(2030, 6, 12) << QDate(2030, 6, 12) << "";
        QTest::newRow("new before old") << QDate(2030, 6, 12) << QDate(2030, 6, 10) << "";
        QTest::newRow("a later stay alone") << QDate(2030, 6, 14) << QDate(2030, 6, 30) << "R5";
    }
    void period_selection()
    {
        QFETCH(QDate, after);
        QFETCH(QDate, upto);
        QFETCH(QString, idents);
        cutoff_house house;
        house_fixture& h = house.h;
        const auto day = [](const QDate& d) { return xbase::date::from_qdate(d); };
        QStringList got;
        for (const QString& i : engines::money::ledger_cutoff::period(h.session(), framework::house_key(h.org(), h.firm()), day(after), day(upto)))
            got << i.trimmed();
        QCOMPARE(got.join(u' '), idents);
    }

    // Both steps over the fixture period, the question answered with either button: the
    // bills up to the new date split and booked per benefit date, bills with nothing to cut
    // left alone, every reservation keeping its last writer and change time, the date
    // stored only on the first button, both steps closed afterwards.
    void cutoff_over_the_period_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("date");
        QTest::newRow("store the date") << 1 << "20300612";
        QTest::newRow("keep the old date") << 2 << "20300609";
    }
    void cutoff_over_the_period()
    {
        QFETCH(int, answer);
        QFETCH(QString, date);
        cutoff_house house;
        house_fixture& h = house.h;
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        db::session& ss = h.session();
        auto f = open_form();
        QVERIFY(f->opened());
        QCOMPARE(f->i_cutoffold->value().as_date(), ymd(2030, 6, 9));
        QCOMPARE(f->i_cutoffnew->value().as_date(), ymd(2030, 6, 12));
        QVERIFY(f->cmdcutupd->isEnabled());
        QVERIFY(!f->cmdcutex->isEnabled());

        QVERIFY2(f->cmdcutupd_click(), qPrintable(told.join(u'|')));
        QCOMPARE(f->i_cutoffupd->value().text(), s("5/5"));
        QVERIFY(f->cmdcutex->isEnabled());
        QVERIFY(!f->i_cutoffnew->isEnabled());
        // the update saved and changed nothing that the stamps tell
        const QString stamps = s("SELECT reg, user, cdate FROM s_reser ORDER BY reg");
        const QString before_stamps = stored(ss, stamps);
        QVERIFY(!before_stamps.contains(s("ANNA")));
        QCOMPARE(cutoff_row(ss), s("20300609"));

        answers = {answer};
        QVERIFY2(f->cmdcutex_click(), qPrintable(told.join(u'|')));
        QCOMPARE(f->i_cutoffex->value().text(), s("5/5"));
        QCOMPARE(cutoff_row(ss), date);
        QVERIFY(!f->cmdcutupd->isEnabled());
        QVERIFY(!f->cmdcutex->isEnabled());

        // R1: the nights of 10 and 11 June in bill 2, booked, each day balanced by one line
        // of the guest-ledger article, which the issue makes a payment of the booking day;
        // 13 June stays open in bill 1
        QCOMPARE(heads(ss, "R1"), s("1: 2:2"));
        QCOMPARE(lines(ss, "R1", 2), s("20300620:LEDGER:P:-80 20300620:LEDGER:P:-80 20300610:ROOM::80 20300611:ROOM::80"));
        QCOMPARE(stored(ss, s("SELECT sum(amount) FROM s_journal WHERE ident = ? AND jnumber = 2"), {id("R1")}), s("0"));
        QCOMPARE(lines(ss, "R1", 1), s("20300613:ROOM::80"));
        // the open bill's total follows its remaining line; its first payment is left with the
        // moved total negated: the totals put each change of the total into payment 1, and the
        // split's raise of amount and payment 1 is undone by the issue's own totals
        QCOMPARE(stored(ss, s("SELECT amount, jpamount1 FROM s_jhead WHERE ident = ? AND jnumber = 1"), {id("R1")}), s("80:-160"));
        QCOMPARE(stored(ss, s("SELECT jmatch, jinvno FROM s_jhead WHERE ident = ? AND jnumber = 2"), {id("R1")}),
                 xbase::dtoc(ymd(2030, 6, 12)) + s(":1"));
        QCOMPARE(stored(ss, s("SELECT jnumber FROM s_reser WHERE ident = ?"), {id("R1")}), s("2"));
        // R4: its one night moved; R2 (a line after the date) and R3 (no bill) untouched
        QCOMPARE(heads(ss, "R4"), s("1: 2:2"));
        QCOMPARE(lines(ss, "R4", 1), QString());
        QCOMPARE(heads(ss, "R2"), s("1:"));
        QCOMPARE(lines(ss, "R2", 1), s("20300614:ROOM::80"));
        QCOMPARE(heads(ss, "R3"), QString());
        QCOMPARE(stored(ss, stamps), before_stamps);
        QVERIFY2(!told.join(u'|').contains(s("***")), qPrintable(told.join(u'|')));
    }

    // A reservation held by another workstation stops the update step with its number;
    // nothing is stored, the buttons stay, and the step runs once the reservation is free.
    void reservation_held_elsewhere()
    {
        cutoff_house house;
        house_fixture& h = house.h;
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        auto other = std::make_shared<db::installation>(h.root(), house_fixture::schema());
        auto held = std::make_unique<db::session>(other);
        db::cursor& r = held->open(s("s_reser"), s("held"));
        r.set_order(s("lkey"));
        QVERIFY(r.seek(s("001001") + house_fixture::ident(s("R2")), db::seek_mode::exact));
        QVERIFY(r.lock());

        auto f = open_form();
        QVERIFY(f->opened());
        QVERIFY(!f->cmdcutupd_click());
        QVERIFY(!told.isEmpty());
        QVERIFY2(told.last().endsWith(s(" 2")), qPrintable(told.join(u'|')));
        QVERIFY(f->cmdcutupd->isEnabled());
        QVERIFY(!f->cmdcutex->isEnabled());
        QCOMPARE(cutoff_row(h.session()), s("20300609"));

        r.unlock_all();
        held.reset();
        told.clear();
        QVERIFY2(f->cmdcutupd_click(), qPrintable(told.join(u'|')));
        QVERIFY(f->cmdcutex_click());
        QCOMPARE(cutoff_row(h.session()), s("20300612"));
        QCOMPARE(heads(h.session(), "R2"), s("1:"));
        QCOMPARE(heads(h.session(), "R1"), s("1: 2:2"));
    }

    // The same hold stops the cut-off step with the reservation's number: no new date stored,
    // the step offered again.
    void reservation_held_at_the_cutoff()
    {
        cutoff_house house;
        house_fixture& h = house.h;
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        auto f = open_form();
        QVERIFY(f->opened());
        QVERIFY2(f->cmdcutupd_click(), qPrintable(told.join(u'|')));

        auto other = std::make_shared<db::installation>(h.root(), house_fixture::schema());
        auto held = std::make_unique<db::session>(other);
        db::cursor& r = held->open(s("s_reser"), s("held"));
        r.set_order(s("lkey"));
        QVERIFY(r.seek(s("001001") + house_fixture::ident(s("R2")), db::seek_mode::exact));
        QVERIFY(r.lock());
        told.clear();
        QVERIFY(!f->cmdcutex_click());
        QVERIFY2(!told.isEmpty() && told.last().endsWith(s(" 2")), qPrintable(told.join(u'|')));
        QVERIFY(f->cmdcutex->isEnabled());
        QCOMPARE(cutoff_row(h.session()), s("20300609"));
    }

    // The report choice: a code's layout name and kind from its control text (a folder of
    // layouts when position 11 holds anything); an unknown code clears both, and print and
    // preview are offered only with a report.
    void report_choice_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::newRow("one layout") << "01" << "ledger" << "";
        QTest::newRow("a folder of layouts") << "02" << "cutoff" << "F";
        QTest::newRow("unknown code") << "09" << "" << "";
    }
    void report_choice()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, kind);
        cutoff_house house;
        house_fixture& h = house.h;
        h.code(s("jreportg"), s("01"), s("ledger"), s("Guest ledger"));
        h.code(s("jreportg"), s("02"), s("cutoff    F"), s("Cut-off set"));
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        auto f = open_form();
        QVERIFY(!f->cmdPrint->isEnabled());
        f->choose_report(code);
        QCOMPARE(f->reportname, name);
        QCOMPARE(f->reporttype, kind);
        QCOMPARE(f->cmdPrint->isEnabled(), !name.isEmpty());
        QCOMPARE(f->cmdPreview->isEnabled(), !name.isEmpty());
        // no layout of that name is installed: nothing is output
        QVERIFY(f->report_layouts().isEmpty());
        QVERIFY(!f->print(s("V")));
    }

    // The counter row is held for the form's life: a second cut-off does not open while
    // the first is open, and opens once it is released.
    void one_cutoff_at_a_time()
    {
        cutoff_house house;
        house_fixture& h = house.h;
        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        auto first = open_form();
        QVERIFY(first->opened());
        QVERIFY(!forms::form_registry::make(s("s_gledger"), {}));
        QCOMPARE(told.size(), 1);
        first.reset();
        told.clear();
        std::unique_ptr<nelvform> second(forms::form_registry::make(s("s_gledger"), {}));
        QVERIFY(second);
        QVERIFY(told.isEmpty());
    }

    // A program killed after the cut-off step's first reservation: what it booked stays
    // booked, the date is not stored; the steps run again split every bill once and store
    // the date.
    void rerun_after_a_kill()
    {
        cutoff_house house;
        house_fixture& h = house.h;
        QProcess p;
        p.start(qEnvironmentVariable("HQ_TEST_HELPER", QCoreApplication::applicationFilePath()), {s("kill"), h.root(), s("2")});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 9);
        db::session& ss = h.session();
        // PH then R1 were handled: R1's bill booked, R4's not yet, the date not stored
        QCOMPARE(heads(ss, "R1"), s("1: 2:2"));
        QCOMPARE(heads(ss, "R4"), s("1:"));
        QCOMPARE(cutoff_row(ss), s("20300609"));

        nelvform::set_installation(std::make_shared<db::installation>(h.root(), house_fixture::schema()));
        auto f = open_form();
        QVERIFY2(f->opened(), qPrintable(told.join(u'|')));
        QVERIFY2(f->cmdcutupd_click(), qPrintable(told.join(u'|')));
        QVERIFY2(f->cmdcutex_click(), qPrintable(told.join(u'|')));
        QCOMPARE(heads(ss, "R1"), s("1: 2:2"));
        QCOMPARE(heads(ss, "R4"), s("1: 2:2"));
        QCOMPARE(stored(ss, s("SELECT count(*) FROM s_journal WHERE article = 'LEDGER'")), s("3"));
        QCOMPARE(cutoff_row(ss), s("20300612"));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "kill")
        return killed_workstation(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    test_ledger_cutoff t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_ledger_cutoff.moc"

// The money count of a desk: the sheet built from the count-sheet rows, what the cashier
// types into it, the total per currency in the house currency, clearing, reading back the
// desk's last count, and the booking "20" with its lines: booked once per change, a zero
// count with its one line, signed in a German house, refused without using a number, two
// workstations counting on one desk at once, a host that holds the desk row for the whole
// count, and a program ended at each step of the booking. On the files and on the server.
#include <QtTest>

#include <unistd.h>

#include <QTextStream>

#include "engines/money/desk_booking.h"
#include "engines/money/money_count.h"
#include "fixtures/ended_step.h"
#include "fixtures/house_fixture.h"
#include "fixtures/stored_rows.h"
#include "fixtures/workstations.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

using engines::money::desk_booking;
using engines::money::money_count;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using fixtures::stored;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QDateTime now(QDate(2030, 6, 10), QTime(9, 30));

void reset()
{
    framework::g() = {};
    framework::g().inst.g_currency = s("EUR ");
    framework::g().user.g_user = s("ANNA");
}

// Stored values, one row per text, columns joined by ":".
// The sheet of a desk that counts euros and pounds: notes by count, a coin roll of a
// typed value, pounds as a whole amount, a fixed float, a row of desk 002 only and one
// that ended yesterday.
void sheet_rows(house_fixture& h)
{
    auto row = [&](const char* article, const char* text, const char* pos, const char* price, const char* currency,
                   const char* amount, const char* open, xbase::date dto = {}) {
        fixtures::row r{{s("article"), s(article)}, {s("artd1"), s(text)},     {s("pos"), s(pos)},
                        {s("pricea"), dec(price)},  {s("currency"), s(currency)}, {s("amount"), dec(amount)},
                        {s("dto"), dto}};
        for (const char* f : {"inp_qu", "inp_de", "inp_pr", "inp_cu", "inp_am"})
            r.emplace_back(s(f), QString::fromLatin1(open).contains(QString::fromLatin1(f).mid(4, 2)) ? s("Y") : s(" "));
        h.insert(s("s_countca"), r);
    };
    row("E050", "50 euro", "", "50", "EUR", "0", "qu");
    row("E010", "10 euro", "", "10", "EUR", "0", "qu");
    row("ROLL", "coin roll", "", "0", "EUR", "0", "qu pr de");
    row("GBP", "pounds", "", "0", "GBP", "0", "am cu");
    row("FLOAT", "float", "", "0", "EUR", "100", "");
    row("D002", "desk 002", "002", "20", "EUR", "0", "qu");
    row("OLD", "old notes", "", "5", "EUR", "0", "qu", ymd(2030, 6, 9));
}

void journal_row(house_fixture& h, long long posting = 0)
{
    h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")},
                            {s("nnumber2"), xbase::decimal(posting)}});
}

// A workstation of a house counting desk 001, as a count's host opens it.
struct counting_desk {
    db::session& ss;
    nelv& n;
    desk_booking booking;
    money_count count;
    counting_desk(db::session& session, nelv& config) : ss(session), n(config), booking(session, config, framework::g()), count(session, config, framework::g())
    {
        for (const char* t : {"s_jhead", "s_journal", "s_firm"})
            if (!ss.find(s(t)))
                ss.open(s(t));
        ss.at(s("s_firm")).set_order(s("lkey"));
        ss.at(s("s_firm")).seek(s("001001"));
        count.build(s("001"), xbase::date::from_qdate(now.date()));
    }
    bool go(const char* article)
    {
        db::cursor& w = count.sheet();
        return w.locate([&](const db::cursor& r) { return xbase::rtrim(r.text(s("article"))) == s(article); });
    }
    bool type(const char* article, const char* field, const xbase::value& v) { return go(article) && count.enter(s(field), v); }
    QString amounts()
    {
        QStringList out;
        count.sheet().scan({}, [&](db::cursor& r) {
            out << xbase::rtrim(r.text(s("article"))) + u'=' + r.number(s("amount")).normalized().to_qstring();
            return true;
        });
        return out.join(u' ');
    }
};

// A workstation booking `count` money counts of 10 euros on desk 001 once let go.
int counting_workstation(const QString& root, int count, const QString& go)
{
    reset();
    os::clock::set(now);
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session ss(inst);
    nelv n(ss, nelv::owner_info{s("s_count"), true, s("001"), s("001")});
    counting_desk d(ss, n);
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    fixtures::workstations::start_signal(go);
    for (int k = 0; k < count; ++k) {
        d.type("E010", "jquantity", k + 1);
        const engines::money::desk_outcome o = d.count.book(d.booking, s("001"));
        if (!o) {
            out << "failed " << o.told.detail() << Qt::endl;
            return 1;
        }
        out << "receipt " << o.numbers.receipt << ' ' << o.numbers.posting << Qt::endl;
    }
    return 0;
}

// A workstation that books one count and ends at `step` of it, as a program killed there.
int ended_workstation(const QString& root, const QString& at)
{
    reset();
    os::clock::set(now);
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session ss(inst);
    nelv n(ss, nelv::owner_info{s("s_count"), true, s("001"), s("001")});
    counting_desk d(ss, n);
    d.type("E050", "jquantity", 2);
    fixtures::end_at_step(at);
    return d.count.book(d.booking, s("001")) ? 0 : 1;
}

}  // namespace

class test_money_count : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        reset();
        os::clock::set(now);
    }
    void cleanup()
    {
        desk_booking::set_step_hook({});
        os::clock::reset();
    }

    // The sheet of desk 001 today: its rows and the shared ones valid today, in article
    // order, with their presets; the called desk 002 has its own row instead.
    void sheet_of_the_desk()
    {
        house_fixture h;
        h.house();
        sheet_rows(h);
        counting_desk d(h.session(), h.config(s("s_count")));
        QCOMPARE(d.amounts(), s("E010=0 E050=0 FLOAT=100 GBP=0 ROLL=0"));
        QCOMPARE(d.count.total(), dec("100"));
        d.count.build(s("002"), ymd(2030, 6, 10));
        QCOMPARE(d.amounts(), s("D002=0 E010=0 E050=0 FLOAT=100 GBP=0 ROLL=0"));
        // No row valid for the desk: an empty sheet of total 0.
        h.raw_sql(s("hqvar"), s("DELETE FROM s_countca"));
        d.count.build(s("001"), ymd(2030, 6, 10));
        QCOMPARE(d.count.sheet().reccount(), 0LL);
        QCOMPARE(d.count.total(), dec("0"));
    }

    // What the cashier types: the cell must be open on its row; below 0 becomes 0; a count
    // or a value makes the row's amount, an amount or a currency only the total; pounds are
    // converted into euros through the house's rate.
    void typing_and_totals_data()
    {
        QTest::addColumn<QString>("article");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("amounts");
        QTest::addColumn<QString>("total");
        QTest::newRow("three fifties") << s("E050") << s("jquantity") << s("3") << true
                                       << s("E010=0 E050=150 FLOAT=100 GBP=0 ROLL=0") << s("250");
        QTest::newRow("a count below 0 becomes 0") << s("E050") << s("jquantity") << s("-3") << true
                                                   << s("E010=0 E050=0 FLOAT=100 GBP=0 ROLL=0") << s("100");
        QTest::newRow("the value of a note is not open") << s("E050") << s("pricea") << s("20") << false
                                                         << s("E010=0 E050=0 FLOAT=100 GBP=0 ROLL=0") << s("100");
        QTest::newRow("a typed value makes the roll's amount") << s("ROLL") << s("pricea") << s("25") << true
                                                               << s("E010=0 E050=0 FLOAT=100 GBP=0 ROLL=0") << s("100");
        QTest::newRow("pounds as a whole, at 1.15") << s("GBP") << s("amount") << s("20") << true
                                                    << s("E010=0 E050=0 FLOAT=100 GBP=20 ROLL=0") << s("123");
        QTest::newRow("an amount below 0 becomes 0") << s("GBP") << s("amount") << s("-20") << true
                                                     << s("E010=0 E050=0 FLOAT=100 GBP=0 ROLL=0") << s("100");
        QTest::newRow("the float is fixed") << s("FLOAT") << s("amount") << s("50") << false
                                            << s("E010=0 E050=0 FLOAT=100 GBP=0 ROLL=0") << s("100");
    }
    void typing_and_totals()
    {
        QFETCH(QString, article);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, taken);
        QFETCH(QString, amounts);
        QFETCH(QString, total);
        house_fixture h;
        h.house();
        sheet_rows(h);
        h.code(s("exchange"), s("GBP EUR "), s("M1.15"));
        counting_desk d(h.session(), h.config(s("s_count")));
        QCOMPARE(d.type(article.toLatin1().constData(), field.toLatin1().constData(), xbase::val(value)), taken);
        QCOMPARE(d.amounts(), amounts);
        QCOMPARE(d.count.total(), xbase::val(total));
    }

    // A whole count: rows counted, the roll's count against its typed value, pounds in
    // their currency, then totals per currency added in euros to the cent; the change of
    // the total is noted, a change of text is not.
    void total_per_currency()
    {
        house_fixture h;
        h.house();
        sheet_rows(h);
        h.code(s("exchange"), s("EUR GBP "), s("M") + xbase::padr(s("0.86956"), 13) + s(" 4"));  // a pound at 1.15 euros, stored the other way
        counting_desk d(h.session(), h.config(s("s_count")));
        QVERIFY(d.type("E050", "jquantity", 2));
        QVERIFY(d.type("E010", "jquantity", 7));
        QVERIFY(d.type("ROLL", "pricea", dec("12.5")));
        QVERIFY(d.type("ROLL", "jquantity", 3));
        QVERIFY(d.type("GBP", "amount", dec("10.01")));
        QCOMPARE(d.amounts(), s("E010=70 E050=100 FLOAT=100 GBP=10.01 ROLL=37.5"));
        // 307.50 euros and 10.01 pounds / 0.86956 = 11.5116...
        QCOMPARE(d.count.total(), dec("319.01"));
        d.count.timelastchanged = 0;
        QVERIFY(d.type("ROLL", "artd1", s("roll of two")));
        QCOMPARE(d.count.timelastchanged, 0LL);
        QVERIFY(d.type("E010", "jquantity", 8));
        QCOMPARE(d.count.timelastchanged, 9LL * 3600 + 30 * 60);
    }

    // Clearing: typed counts and values go, their rows' amounts with them, typed amounts
    // go; the float, texts and currencies stay.
    void clearing()
    {
        house_fixture h;
        h.house();
        sheet_rows(h);
        counting_desk d(h.session(), h.config(s("s_count")));
        QVERIFY(d.type("E050", "jquantity", 2));
        QVERIFY(d.type("ROLL", "pricea", dec("12.5")));
        QVERIFY(d.type("ROLL", "jquantity", 3));
        QVERIFY(d.type("ROLL", "artd1", s("my roll")));
        QVERIFY(d.type("GBP", "currency", s("USD")));
        QVERIFY(d.type("GBP", "amount", dec("10")));
        d.count.clear();
        QCOMPARE(d.amounts(), s("E010=0 E050=0 FLOAT=100 GBP=0 ROLL=0"));
        QCOMPARE(d.count.total(), dec("100"));
        QCOMPARE(stored(h.session(), s("SELECT article, jquantity, pricea, artd1, currency FROM w_journal ORDER BY article")),
                 s("E010:0:10:10 euro:EUR E050:0:50:50 euro:EUR FLOAT:0:0:float:EUR GBP:0:0:pounds:USD ROLL:0:0:my roll:EUR"));
    }

    // The booking: one head "20" on the desk's shift with receipt and posting numbers, one
    // line "C" per row with an amount in the row's currency, in sheet order; the house
    // currency's total on the head.
    void booking_lines()
    {
        house_fixture h;
        h.house();
        sheet_rows(h);
        journal_row(h, 40);
        h.code(s("exchange"), s("GBP EUR "), s("M1.15"));
        db::session& ss = h.session();
        counting_desk d(ss, h.config(s("s_count")));
        QVERIFY(d.type("E050", "jquantity", 2));
        QVERIFY(d.type("GBP", "amount", dec("20")));
        const engines::money::desk_outcome o = d.count.book(d.booking, s("001"));
        QVERIFY2(o, qPrintable(o.told.detail()));
        QCOMPARE(stored(ss, s("SELECT org, firm, ident, jnumber, transact, jstate, jposno, jinvno, jdayno, journal, journalno, "
                              "journalpno, currency, ecurrency, amount, eamount, signature, user FROM s_jhead")),
                 s("001:001:00107          41:1:20:2:001:1:2030061001:07:3:41:EUR:EUR:223:223::ANNA"));
        QCOMPARE(stored(ss, s("SELECT ident, jnumber, jtype, article, artd1, jquantity, pricea, amount, currency, ecurrency, "
                              "eamount, jinvno, jdayno, journalpno, jstate, jposno, user FROM s_journal ORDER BY article")),
                 s("00107          41:1:C:E050:50 euro:2:50:100:EUR:EUR:0:1:2030061001:41:2:001:ANNA "
                   "00107          41:1:C:FLOAT:float:0:0:100:EUR:EUR:0:1:2030061001:41:2:001:ANNA "
                   "00107          41:1:C:GBP:pounds:0:0:20:GBP:EUR:0:1:2030061001:41:2:001:ANNA"));
        QCOMPARE(stored(ss, s("SELECT nnumber, nnumber2 FROM c_number WHERE field IN ('pos-001', 'journalno') ORDER BY field")),
                 s("3:41 1:0"));
        QCOMPARE(d.count.amountlaststored, dec("223"));
        QCOMPARE(d.count.timelaststored, 9LL * 3600 + 30 * 60);
    }

    // Booked once per change of the total: pressing twice books one head; a change of text
    // books nothing more; a change of the total books again, even when it is brought back to
    // the total booked; a host's reset forgets what was booked.
    void booking_twice()
    {
        house_fixture h;
        h.house();
        sheet_rows(h);
        journal_row(h);
        db::session& ss = h.session();
        counting_desk d(ss, h.config(s("s_count")));
        const auto heads = [&] { return stored(ss, s("SELECT COUNT(*) FROM s_jhead")); };
        QVERIFY(d.type("E050", "jquantity", 2));
        QVERIFY(d.count.book(d.booking, s("001")));
        QVERIFY(d.count.booked_as_is());
        QVERIFY(d.type("ROLL", "artd1", s("another text")));
        QVERIFY(d.count.booked_as_is());
        QCOMPARE(heads(), s("1"));
        QVERIFY(d.type("E050", "jquantity", 3));
        QVERIFY(d.type("E050", "jquantity", 2));
        QVERIFY(!d.count.booked_as_is());
        QVERIFY(d.count.book(d.booking, s("001")));
        QCOMPARE(heads(), s("2"));
        QCOMPARE(stored(ss, s("SELECT jinvno, journalpno, amount FROM s_jhead ORDER BY journalpno")), s("1:1:200 2:2:200"));
        d.count.discard();
        QVERIFY(!d.count.booked_as_is());
        QCOMPARE(d.count.timelaststored, 0LL);
    }

    // A zero count (no row valid for the desk) is booked with exactly one line "C" without
    // amount, dated by the head.
    void zero_count()
    {
        house_fixture h;
        h.house();
        journal_row(h);
        db::session& ss = h.session();
        counting_desk d(ss, h.config(s("s_count")));
        QCOMPARE(d.count.total(), dec("0"));
        QVERIFY(d.count.book(d.booking, s("001")));
        QCOMPARE(stored(ss, s("SELECT transact, amount FROM s_jhead")), s("20:0"));
        QCOMPARE(stored(ss, s("SELECT jtype, jbuilder, amount, jben_date, jinvno, currency FROM s_journal")),
                 s("C:1:0:20300610:1:EUR"));
    }

    // Own numbering takes the receipt from the second counter, 50000000 up.
    void own_numbering()
    {
        house_fixture h;
        h.house({{s("invno_st"), s("Y")}});
        sheet_rows(h);
        journal_row(h);
        db::session& ss = h.session();
        counting_desk d(ss, h.config(s("s_count")));
        QVERIFY(d.count.book(d.booking, s("001")));
        QCOMPARE(stored(ss, s("SELECT jinvno FROM s_jhead")), s("50000001"));
        QCOMPARE(stored(ss, s("SELECT nnumber, nnumber2 FROM c_number WHERE field = 'pos-001'")), s("0:1"));
    }

    // Reading back the desk's newest money count: counts always; values and amounts only
    // where the sheet's are 0; currency and text where the row opens them. A newer drawer
    // head does not hide it; another desk's or journal's count is not read.
    void reading_back()
    {
        house_fixture h;
        h.house();
        sheet_rows(h);
        journal_row(h);
        db::session& ss = h.session();
        {
            counting_desk first(ss, h.config(s("s_count")));
            QVERIFY(first.type("E050", "jquantity", 1));
            QVERIFY(first.count.book(first.booking, s("001")));
            QVERIFY(first.type("E050", "jquantity", 4));
            QVERIFY(first.type("E010", "jquantity", 2));
            QVERIFY(first.type("ROLL", "pricea", dec("25")));
            QVERIFY(first.type("ROLL", "jquantity", 2));
            QVERIFY(first.type("ROLL", "artd1", s("two rolls")));
            QVERIFY(first.type("GBP", "currency", s("USD")));
            QVERIFY(first.type("GBP", "amount", dec("30")));
            QVERIFY(first.count.book(first.booking, s("001")));
            // Another desk's count afterwards, in the same journal.
            QVERIFY(first.count.book(first.booking, s("002")));
            first.count.discard();
        }
        h.insert(s("s_jhead"), {{s("ident"), s("00107          99")}, {s("jnumber"), dec("1")}, {s("transact"), s("40")},
                                {s("journal"), s("07")}, {s("jposno"), s("001")}, {s("journalpno"), dec("99")}});
        counting_desk d(ss, h.config(s("s_count")));
        QVERIFY(d.type("ROLL", "pricea", dec("12.5")));  // typed: keeps its value, takes the count
        QVERIFY(d.count.read_last(s("07"), s("001")));
        // Shown again from the first row.
        const long long shown = d.count.sheet().recno();
        d.count.sheet().go_top();
        QCOMPARE(shown, d.count.sheet().recno());
        QCOMPARE(d.amounts(), s("E010=20 E050=200 FLOAT=100 GBP=30 ROLL=25"));
        QCOMPARE(stored(ss, s("SELECT article, jquantity, pricea, artd1, currency FROM w_journal WHERE article IN ('ROLL', 'GBP') "
                              "ORDER BY article")),
                 s("GBP:0:0:pounds:USD ROLL:2:12.5:two rolls:EUR"));

        // Another journal code (a new period): nothing is read.
        d.count.build(s("001"), ymd(2030, 6, 10));
        QVERIFY(!d.count.read_last(s("08"), s("001")));
        QCOMPARE(d.amounts(), s("E010=0 E050=0 FLOAT=100 GBP=0 ROLL=0"));
    }

    // The newest count lies more than 1000 heads of the desk back: nothing is read; at 999
    // heads back it is.
    void reading_back_looks_no_further_than_1000_heads()
    {
        house_fixture h;
        h.house();
        sheet_rows(h);
        journal_row(h);
        db::session& ss = h.session();
        counting_desk d(ss, h.config(s("s_count")));
        QVERIFY(d.type("E050", "jquantity", 1));
        QVERIFY(d.count.book(d.booking, s("001")));
        h.hold_rows();
        for (int k = 0; k < 999; ++k)
            h.insert(s("s_jhead"), {{s("ident"), s("00107") + xbase::padl(QString::number(100 + k), 12)}, {s("jnumber"), dec("1")},
                                    {s("transact"), s("40")}, {s("journal"), s("07")}, {s("jposno"), s("001")},
                                    {s("journalpno"), xbase::decimal(100 + k)}});
        h.release_rows();
        d.count.build(s("001"), ymd(2030, 6, 10));
        QVERIFY(d.count.read_last(s("07"), s("001")));
        QCOMPARE(d.amounts(), s("E010=0 E050=50 FLOAT=100 GBP=0 ROLL=0"));
        h.insert(s("s_jhead"), {{s("ident"), s("00107        2000")}, {s("jnumber"), dec("1")}, {s("transact"), s("40")},
                                {s("journal"), s("07")}, {s("jposno"), s("001")}, {s("journalpno"), dec("2000")}});
        d.count.build(s("001"), ymd(2030, 6, 10));
        QVERIFY(!d.count.read_last(s("07"), s("001")));
        QCOMPARE(d.amounts(), s("E010=0 E050=0 FLOAT=100 GBP=0 ROLL=0"));
    }

    // A German house signs the count as "SonstigerVorgang" with the total to the cent, a
    // zero count as 0.00; a refusing device books nothing and uses no number.
    void signing_data()
    {
        QTest::addColumn<int>("fifties");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QString>("data");
        QTest::newRow("counted") << 3 << false << s("Geldzaehlung^250.00");
        QTest::newRow("zero") << -1 << false << s("Geldzaehlung^0.00");
        QTest::newRow("device refuses") << 3 << true << s("Geldzaehlung^250.00");
    }
    void signing()
    {
        QFETCH(int, fifties);
        QFETCH(bool, refuse);
        QFETCH(QString, data);
        house_fixture h;
        h.house({{s("sigcreate"), s("6")}});
        if (fifties >= 0)
            sheet_rows(h);
        journal_row(h);
        db::session& ss = h.session();
        counting_desk d(ss, h.config(s("s_count")));
        if (fifties >= 0)
            QVERIFY(d.type("E050", "jquantity", fifties));
        engines::money::function_signer device;
        QStringList asked;
        device.on_sign = [&](const engines::money::desk_signing& w) {
            asked << w.desk + u'|' + w.process_type + u'|' + w.process_data;
            return refuse ? engines::money::desk_signer::result{false, {}, s("TSE nicht erreichbar")}
                          : engines::money::desk_signer::result{true, s("V0;K1;") + w.process_data, {}};
        };
        d.booking.set_signer(&device);
        const engines::money::desk_outcome o = d.count.book(d.booking, s("001"));
        QCOMPARE(asked, QStringList{s("001|SonstigerVorgang|") + data});
        QCOMPARE(bool(o), !refuse);
        if (refuse) {
            QCOMPARE(o.why(), s("msgbox15"));
            QCOMPARE(o.told.values(), QStringList{s("TSE nicht erreichbar")});
            QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_jhead")), s("0"));
            QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_journal")), s("0"));
            QCOMPARE(stored(ss, s("SELECT nnumber, nnumber2 FROM c_number WHERE field IN ('pos-001', 'journalno') ORDER BY field")),
                     s("3:0 0:0"));
            QVERIFY(!d.count.booked_as_is());
            for (db::cursor* c : ss.cursors())
                QVERIFY2(!c->has_pending() || c->alias() == u"w_journal", qPrintable(c->alias()));
        } else {
            QCOMPARE(stored(ss, s("SELECT signature FROM s_jhead")), s("V0;K1;") + data);
        }
    }

    // Without the journal row nothing is booked and no number is used.
    void without_journal_row()
    {
        house_fixture h;
        h.house();
        sheet_rows(h);
        db::session& ss = h.session();
        counting_desk d(ss, h.config(s("s_count")));
        const engines::money::desk_outcome o = d.count.book(d.booking, s("001"));
        QVERIFY(!o);
        QCOMPARE(o.why(), s("msgbox15"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_jhead")), s("0"));
        QCOMPARE(stored(ss, s("SELECT nnumber FROM c_number WHERE field = 'pos-001'")), s("0"));
    }

    // A host that holds the desk row for its whole count (the shift form) books through the
    // step and still holds the row afterwards; another workstation cannot book meanwhile.
    void host_keeps_its_desk_lock()
    {
        house_fixture h;
        h.house();
        sheet_rows(h);
        journal_row(h);
        db::session& ss = h.session();
        counting_desk d(ss, h.config(s("s_count")));
        QVERIFY(d.booking.ensure_desk_row(s("001")));
        nelv& n = h.config(s("s_count"));
        QVERIFY(n.number(s("pos-001")));
        const long long desk_row = n.c_number().recno();
        QVERIFY(n.c_number().lock(desk_row));
        QVERIFY(d.type("E050", "jquantity", 1));
        QVERIFY(d.count.book(d.booking, s("001")));
        QVERIFY(n.c_number().is_locked(desk_row));
        QVERIFY(d.type("E050", "jquantity", 2));
        QVERIFY(d.count.book(d.booking, s("001")));
        QVERIFY(n.c_number().is_locked(desk_row));

        db::session other(h.installation());
        other.set_lock_timeout(200);
        nelv on(other, nelv::owner_info{s("s_count"), true, s("001"), s("001")});
        counting_desk second(other, on);
        const engines::money::desk_outcome refused = second.count.book(second.booking, s("001"));
        QVERIFY(!refused);
        QVERIFY(refused.locked);
        n.c_number().unlock(desk_row);
        QVERIFY(second.count.book(second.booking, s("001")));
        QCOMPARE(stored(ss, s("SELECT jinvno, journalpno FROM s_jhead ORDER BY journalpno")), s("1:1 2:2 3:3"));
    }

    // Two workstations count on one desk at the same moment: every count gets its own
    // receipt and posting number, consecutive, none twice, none skipped.
    void two_workstations_at_once()
    {
        house_fixture h;
        h.house();
        sheet_rows(h);
        journal_row(h, 10);
        const int each = 6;
        fixtures::workstations ws(h.root() + s("/go"));
        for (int k = 0; k < 2; ++k)
            QVERIFY(ws.start({s("count"), h.root(), QString::number(each), h.root() + s("/go")}));
        QVERIFY(ws.ready());
        ws.go();
        QList<long long> receipts, postings;
        for (const auto& r : ws.finish()) {
            QCOMPARE(r.exit_code, 0);
            for (const QString& line : r.lines)
                if (line.startsWith(u"receipt ")) {
                    receipts << line.section(u' ', 1, 1).toLongLong();
                    postings << line.section(u' ', 2, 2).toLongLong();
                }
        }
        std::sort(receipts.begin(), receipts.end());
        std::sort(postings.begin(), postings.end());
        QCOMPARE(receipts.size(), 2 * each);
        for (int k = 0; k < 2 * each; ++k) {
            QCOMPARE(receipts[k], k + 1LL);
            QCOMPARE(postings[k], k + 11LL);
        }
        db::session& ss = h.session();
        QCOMPARE(stored(ss, s("SELECT COUNT(*), COUNT(DISTINCT jinvno) FROM s_jhead WHERE transact = '20'")), s("12:12"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_journal WHERE article = 'E010'")), s("12"));
    }

    // A program ended at each step of a count's booking leaves all of it or none.
    void ended_mid_booking_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("stored_all");
        for (const char* step : {"locked", "numbered", "written", "signed", "saved"})
            QTest::newRow(step) << s(step) << false;
        QTest::newRow("committed") << s("committed") << true;
    }
    void ended_mid_booking()
    {
        QFETCH(QString, step);
        QFETCH(bool, stored_all);
        house_fixture h;
        h.house();
        sheet_rows(h);
        journal_row(h, 10);
        db::session& ss = h.session();
        {
            counting_desk d(ss, h.config(s("s_count")));
            QVERIFY(d.booking.ensure_desk_row(s("001")));
        }
        QProcess p;
        p.start(qEnvironmentVariable("HQ_TEST_HELPER", QCoreApplication::applicationFilePath()), {s("end"), h.root(), step});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 9);
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_jhead")), s(stored_all ? "1" : "0"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_journal")), s(stored_all ? "2" : "0"));
        QCOMPARE(stored(ss, s("SELECT nnumber FROM c_number WHERE field = 'pos-001'")), s(stored_all ? "1" : "0"));
        QCOMPARE(stored(ss, s("SELECT nnumber2 FROM c_number WHERE field = 'journalno'")), s(stored_all ? "11" : "10"));

        counting_desk d(ss, h.config(s("s_count")));
        QVERIFY(d.type("E050", "jquantity", 1));
        const engines::money::desk_outcome next = d.count.book(d.booking, s("001"));
        QVERIFY2(next, qPrintable(next.told.detail()));
        QCOMPARE(next.numbers.receipt, stored_all ? 2LL : 1LL);
        QCOMPARE(next.numbers.posting, stored_all ? 12LL : 11LL);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 6 && QByteArray(argv[1]) == "helper" && QByteArray(argv[2]) == "count")
        return counting_workstation(QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toInt(), QString::fromLocal8Bit(argv[5]));
    if (argc == 4 && QByteArray(argv[1]) == "end")
        return ended_workstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    test_money_count t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_money_count.moc"

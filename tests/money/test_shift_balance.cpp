// The cash balance of a desk's shift and the booking of its difference: the opening balance
// from the previous shift's last money count only, the shift's figures equal to the sums
// over the stored lines after any mix of events (computed + difference = counted), the
// balance text's columns, the tax contained in a difference, and the opening ("24") and
// closing ("25") differences as stored, including the desk row lock the shift form holds
// for its count staying held through the booking. On the files and on the server.
#include <QtTest>

#include <QProcess>
#include <QRandomGenerator>

#include <unistd.h>

#include "engines/money/desk_booking.h"
#include "engines/money/desk_shift.h"
#include "engines/money/shift_balance.h"
#include "engines/reservation/f_hq.h"
#include "fixtures/ended_step.h"
#include "fixtures/house_fixture.h"
#include "fixtures/stored_rows.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::money::shift_balance;
using engines::money::shift_figures;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::stored;
using xbase::decimal;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QDateTime now(QDate(2030, 6, 10), QTime(9, 30));
const QString shift = s("2030061002");
const QString previous = s("2030061001");
const QString earlier = s("2030060901");

void reset()
{
    framework::g() = {};
    framework::g().inst.g_currency = s("EUR ");
    framework::g().user.g_user = s("ANNA");
}

// A house with cash, surplus and shortfall accounts, the journal row and desk 001 open in
// `shift`.
struct desk_house {
    house_fixture h;
    long long posting = 100;
    desk_house()
    {
        reset();
        os::clock::set(now);
        h.house({{s("account_ca"), s("1000")}, {s("account_s"), s("8800")}, {s("account_d"), s("6800")}});
        h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")},
                                {s("nnumber2"), dec("500")}});
        h.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), shift}, {s("nnumber"), dec("40")}});
        h.code(s("account"), s("1000"), QString(), s("Cash"));
        h.code(s("account"), s("8800"), QString(), s("Cash surplus"));
        h.code(s("account"), s("6800"), QString(), s("Cash shortfall"));
        db::session& ss = h.session();
        for (const char* t : {"s_jhead", "s_journal", "s_firm"})
            ss.open(s(t));
        ss.at(s("s_firm")).set_order(s("lkey"));
        ss.at(s("s_firm")).seek(s("001001"));
    }
    nelv& n() { return h.config(s("s_eod")); }
    // One head of the desk with one line per (jtype, account, amount).
    void head(const QString& day, const char* transact, const std::vector<std::tuple<const char*, const char*, decimal>>& lines,
              const char* desk = "001")
    {
        ++posting;
        const QString ident = xbase::padr(s(desk), 3) + s("07") + xbase::padl(QString::number(posting), 12);
        decimal total;
        for (const auto& l : lines)
            total += std::get<2>(l);
        h.journal_head(ident, 1, {{s("transact"), s(transact)}, {s("jposno"), s(desk)}, {s("jdayno"), day},
                                  {s("journal"), s("07")}, {s("journalno"), dec("3")},
                                  {s("journalpno"), decimal(posting)}, {s("jstate"), s("2")},
                                  {s("eamount"), total}, {s("ecurrency"), s("EUR")}});
        for (const auto& [type, account, amount] : lines)
            h.insert(s("s_journal"), {{s("ident"), ident}, {s("jnumber"), dec("1")}, {s("jtype"), s(type)},
                                      {s("account_j"), s(account)}, {s("eamount"), amount}, {s("amount"), amount},
                                      {s("jposno"), s(desk)}, {s("jdayno"), day}, {s("journal"), s("07")},
                                      {s("journalno"), dec("3")}, {s("journalpno"), decimal(posting)}});
    }
};

// The sums the page must show, read past the engine: every stored line of the shift with its
// head's code, grouped by the rules of the balance.
shift_figures sums_of(db::session& ss, const QString& day, const decimal& counted, const decimal& cashbeg)
{
    shift_figures f;
    f.counted = counted;
    f.cashbeg = cashbeg;
    ss.read_rows(s("SELECT h.transact, l.jtype, l.account_j, l.eamount, l.jposno, l.jdayno FROM s_journal l, s_jhead h "
                   "WHERE h.org = l.org AND h.firm = l.firm AND h.ident = l.ident AND h.jnumber = l.jnumber"),
                 {}, [&](const std::vector<xbase::value>& r) {
                     if (xbase::rtrim(r[4].text()) != u"001" || xbase::rtrim(r[5].text()) != day)
                         return true;
                     const QString t = r[0].text(), type = r[1].text(), account = xbase::rtrim(r[2].text());
                     const decimal a = r[3].number();
                     if (type == u"P")
                         f.payall += a;
                     if (account == u"1000") {
                         f.paycash += a;  // the test's cash condition: the cash account
                         if (t == u"24" || t == u"25")
                             f.diffst += a;
                         else if (t >= u"15")
                             (a >= decimal() ? f.credit : f.debit) += a >= decimal() ? a : -a;
                         else
                             f.sales += a;
                     }
                     return true;
                 });
    f.payall += f.difference();
    f.paycash += f.difference();
    return f;
}

// A workstation that books the end of the shift of desk 001 and ends at `step` of it, as a
// program killed there.
int closing_workstation(const QString& root, const QString& at)
{
    reset();
    os::clock::set(now);
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session ss(inst);
    nelv n(ss, nelv::owner_info{s("s_eod"), true, s("001"), s("001")});
    for (const char* t : {"s_jhead", "s_journal", "s_firm"})
        ss.open(s(t));
    ss.at(s("s_firm")).set_order(s("lkey"));
    ss.at(s("s_firm")).seek(s("001001"));
    engines::money::desk_booking booking(ss, n, framework::g());
    fixtures::end_at_step(at);
    shift_balance b(ss, n, framework::g());
    shift_balance::closing c;
    c.desk = s("001");
    c.end_of_shift = true;
    c.figures = b.figures(s("07"), s("001"), shift, dec("12.34"), QString());
    c.text = s("closing");
    return b.book(booking, c) ? 0 : 1;
}

}  // namespace

class test_shift_balance : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { os::clock::reset(); }

    void amounts_and_texts_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("point");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << s("0") << s(".") << s(",") << s("           0.00");
        QTest::newRow("grouped") << s("1234567.5") << s(".") << s(",") << s("   1,234,567.50");
        QTest::newRow("negative") << s("-1000") << s(".") << s(",") << s("      -1,000.00");
        QTest::newRow("continental") << s("9876543210.05") << s(",") << s(".") << s("9.876.543.210,05");
        QTest::newRow("rounded") << s("-0.005") << s(".") << s(",") << s("          -0.01");
        QTest::newRow("three digits") << s("999.99") << s(".") << s(",") << s("         999.99");
    }
    void amounts_and_texts()
    {
        QFETCH(QString, amount);
        QFETCH(QString, point);
        QFETCH(QString, separator);
        QFETCH(QString, text);
        QCOMPARE(shift_balance::amount_text(*decimal::parse(amount), point, separator), text);
    }

    // Prompts padded or cut to 20, the amount in 15, the currency; surplus or shortfall last,
    // the comment after an empty line.
    void balance_text()
    {
        const QStringList prompts{s("Opening balance"), s("Differences"),  s("Paid in"),  s("Paid out"), s("Sales"),
                                  s("Computed"),        s("Counted cash"), s("Surplus"),  s("Shortfall of the shift's cash")};
        shift_figures f;
        f.cashbeg = dec("100");
        f.sales = dec("50.5");
        f.debit = dec("20");
        f.counted = dec("120");
        const QString t = shift_balance::balance_text(prompts, f, s("EUR"), s("till roll jammed"), s("."), s(","));
        const QStringList lines = t.split(s("\r\n"));
        QCOMPARE(lines.size(), 13);
        QCOMPARE(lines[0], s("Opening balance              100.00 EUR"));
        QCOMPARE(lines[3], s("Paid out                      20.00 EUR"));
        QCOMPARE(lines[5], QString());
        QCOMPARE(lines[6], s("Computed                     130.50 EUR"));
        QCOMPARE(lines[7], s("Counted cash                 120.00 EUR"));
        QCOMPARE(lines[9], s("Shortfall of the shi         -10.50 EUR"));
        QCOMPARE(lines[10], QString());
        QCOMPARE(lines[11], s("till roll jammed"));
        QCOMPARE(lines[12], QString());
        f.counted = dec("130.5");
        const QString even = shift_balance::balance_text(prompts, f, s("EUR"), QString(), s("."), s(","));
        QVERIFY(even.endsWith(s("\r\nSurplus                        0.00 EUR\r\n")));
    }

    void contained_tax_data()
    {
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("tax");
        QTest::newRow("19 of 11.90") << s("11.90") << s("19") << s("1.90");
        QTest::newRow("7 of -10.70") << s("-10.70") << s("7") << s("-0.70");
        QTest::newRow("rounded half away") << s("0.05") << s("19") << s("0.01");
        QTest::newRow("no rate") << s("12.34") << s("0") << s("0");
    }
    void contained_tax()
    {
        QFETCH(QString, gross);
        QFETCH(QString, rate);
        QFETCH(QString, tax);
        QCOMPARE(shift_balance::contained_tax(*decimal::parse(gross), *decimal::parse(rate)), *decimal::parse(tax));
    }

    // Only the previous shift is searched, newest head first: its last count counts, an
    // earlier shift's never, and a previous shift without count gives 0.
    void opening_balance()
    {
        desk_house d;
        shift_balance b(d.h.session(), d.n(), framework::g());
        QCOMPARE(b.opening_balance(s("07"), s("001"), shift), decimal());
        // the shift before the previous one is never searched; a previous shift without
        // count gives 0
        d.head(earlier, "20", {{"C", "", dec("999")}});
        d.head(previous, "30", {{" ", "", dec("0")}});
        d.head(previous, "10", {{"P", "1000", dec("12")}});
        d.head(shift, "30", {{" ", "", dec("0")}});
        QCOMPARE(b.opening_balance(s("07"), s("001"), shift), decimal());
        // the previous shift's last count, newest first; another desk's and this shift's
        // own count do not count
        const QString next = s("2030061003");
        d.head(shift, "20", {{"C", "", dec("150")}});
        d.head(shift, "10", {{"P", "1000", dec("12")}});
        d.head(shift, "20", {{"C", "", dec("162.40")}});
        d.head(shift, "25", {{"P", "1000", dec("0")}});
        d.head(shift, "20", {{"C", "", dec("5")}}, "002");
        d.head(next, "30", {{" ", "", dec("0")}});
        d.head(next, "20", {{"C", "", dec("77")}});
        QCOMPARE(b.opening_balance(s("07"), s("001"), next), dec("162.40"));
        QCOMPARE(b.opening_balance(s("07"), s("002"), next), dec("5"));
        // a shift without heads yet: the last shift's last count
        d.head(next, "25", {{"P", "1000", dec("0")}});
        QCOMPARE(b.opening_balance(s("07"), s("001"), s("2030061004")), dec("77"));
    }

    // After any sequence of events the figures are the sums over the stored lines, and
    // computed + difference = counted.
    void figures_are_sums_of_the_lines()
    {
        for (int round = 0; round < 4; ++round) {
            desk_house d;
            // the seed has the code with an empty control
            d.h.raw_sql(s("hqfix"), s("UPDATE c_code SET control = 'ALLTRIM(s_journal.account_j) == \"1000\"' "
                                      "WHERE trim(field) = 'germany' AND trim(code) = 'bar2'"));
            QRandomGenerator rng(4711 + round);
            d.head(previous, "20", {{"C", "", dec("200")}});
            const char* codes[] = {"05", "10", "12", "15", "17", "20", "24", "30", "35", "40"};
            const char* accounts[] = {"1000", "4000", "", "1000"};
            const char* types[] = {" ", "P", "C", "M"};
            for (int k = 0; k < 60; ++k) {
                std::vector<std::tuple<const char*, const char*, decimal>> lines;
                const int n = 1 + int(rng.bounded(3));
                for (int i = 0; i < n; ++i)
                    lines.emplace_back(types[rng.bounded(4)], accounts[rng.bounded(4)],
                                       decimal(qint64(rng.bounded(40001)) - 20000) / decimal(100));
                d.head(rng.bounded(5) == 0 ? previous : shift, codes[rng.bounded(10)], lines,
                       rng.bounded(6) == 0 ? "002" : "001");
            }
            shift_balance b(d.h.session(), d.n(), framework::g());
            const decimal counted = decimal(qint64(rng.bounded(100000))) / decimal(100);
            const decimal cashbeg = b.opening_balance(s("07"), s("001"), shift);
            const shift_figures want = sums_of(d.h.session(), shift, counted, cashbeg);
            // The house's condition, summed in the store; one without a form in SQL, line
            // by line; one that reads the head, in the store while every line has its head.
            const QString conditions[] = {b.cash_condition(), s("UPPER(ALLTRIM(account_j)) == \"1000\""),
                                          s("ALLTRIM(s_journal.account_j) == \"1000\" AND s_jhead.transact <> \"99\"")};
            for (const QString& condition : conditions) {
                const shift_figures f = b.figures(s("07"), s("001"), shift, counted, condition);
                QCOMPARE(f.cashbeg, want.cashbeg);
                QCOMPARE(f.diffst, want.diffst);
                QCOMPARE(f.credit, want.credit);
                QCOMPARE(f.debit, want.debit);
                QCOMPARE(f.sales, want.sales);
                QCOMPARE(f.payall, want.payall);
                QVERIFY2(f.paycash == want.paycash, qPrintable(f.paycash.to_qstring() + u' ' + want.paycash.to_qstring()));
                QCOMPARE(f.calc() + f.difference(), counted);
                QCOMPARE(f.plus() + f.minus(), f.difference());
                QVERIFY(f.plus() >= decimal() && f.minus() <= decimal());
            }
            // A cash line whose head is gone counts among the sales, and every way of
            // summing agrees on it (the head's fields read blank on it).
            d.h.insert(s("s_journal"), {{s("ident"), s("001gone")}, {s("jnumber"), dec("1")}, {s("jtype"), s("P")},
                                        {s("account_j"), s("1000")}, {s("eamount"), dec("7.35")}, {s("amount"), dec("7.35")},
                                        {s("jposno"), s("001")}, {s("jdayno"), shift}, {s("journal"), s("07")}});
            const shift_figures orphan = b.figures(s("07"), s("001"), shift, counted, conditions[0]);
            QCOMPARE(orphan.sales, want.sales + dec("7.35"));
            for (const QString& condition : conditions) {
                const shift_figures f = b.figures(s("07"), s("001"), shift, counted, condition);
                QCOMPARE(f.sales, orphan.sales);
                QCOMPARE(f.payall, orphan.payall);
                QCOMPARE(f.paycash, orphan.paycash);
            }
        }
    }

    // "24" leaves the desk open; its payment line counts among the differences at the end
    // of the shift, whose "25" closes the desk with Z number, shift record and both lines;
    // a shortfall books on the shortfall account, the surplus account's VAT code taxes it.
    void opening_and_closing_differences()
    {
        desk_house d;
        // the surplus account's VAT code at 79-80
        d.h.raw_sql(s("hqfix"), s("UPDATE c_code SET control = '%1' WHERE trim(field) = 'account' AND trim(code) = '8800'")
                                    .arg(QString(78, u'.') + s("19")));
        d.h.code(s("vat"), s("19"), s("1900"), s("19 %"));
        d.head(previous, "20", {{"C", "", dec("100")}});
        db::session& ss = d.h.session();
        f_hq hq(ss, &d.n(), framework::g());
        engines::money::desk_booking booking(ss, d.n(), framework::g());
        shift_balance b(ss, d.n(), framework::g());
        const QStringList prompts{s("beg"), s("diff"), s("in"), s("out"), s("sales"), s("calc"), s("count"), s("plus"), s("minus")};

        shift_balance::closing open;
        open.desk = s("001");
        open.figures = b.figures(s("07"), s("001"), shift, dec("111.90"), QString());
        QCOMPARE(open.figures.difference(), dec("11.90"));
        open.text = shift_balance::balance_text(prompts, open.figures, s("EUR"), QString(), s("."), s(","));
        open.rates = &hq;
        const engines::money::desk_outcome o = b.book(booking, open);
        QVERIFY2(o, qPrintable(o.told.detail()));
        QCOMPARE(stored(ss, s("SELECT anumber, nnumber FROM c_number WHERE field = 'pos-001'")), s("2030061002:41"));
        QCOMPARE(stored(ss, s("SELECT transact, amount, eamount, jinvno, journalpno, jblockno FROM s_jhead WHERE transact = '24'")),
                 s("24:11.9:11.9:41:501:0"));
        const QString opening_text = stored(ss, s("SELECT jtext FROM s_jhead WHERE transact = '24'"));
        QVERIFY2(opening_text.contains(s("\r\nplus                          11.90 EUR\r\n")), qPrintable(opening_text));
        QCOMPARE(stored(ss, s("SELECT jtype, account_j, artd1, amount, vat, jtax, etaxa, jbuilder FROM s_journal "
                              "WHERE journalpno = 501 ORDER BY jtype")),
                 s(":8800:Cash surplus:11.9:19:19:1.9:1 P:1000:Cash:11.9::0:0:1"));
        bool have_tax = false;
        for (const auto& [field, value] : b.difference_line)
            if (field == u"account_j")
                have_tax = xbase::rtrim(value.text()) == u"8800";
        QVERIFY(have_tax);

        // The end of the shift: the "24" payment line is a difference of this shift now.
        d.head(shift, "10", {{" ", "4000", dec("30")}, {"P", "1000", dec("30")}});
        db::cursor& counters = d.n().c_number();
        QVERIFY(d.n().number(s("pos-001")));
        const long long desk_rec = counters.recno();
        QVERIFY(counters.lock(desk_rec));  // the count's lock, as the shift form holds it
        shift_balance::closing end;
        end.desk = s("001");
        end.end_of_shift = true;
        end.figures = b.figures(s("07"), s("001"), shift, dec("140"), QString());
        QCOMPARE(end.figures.diffst, dec("11.90"));
        QCOMPARE(end.figures.calc(), dec("141.90"));
        end.text = shift_balance::balance_text(prompts, end.figures, s("EUR"), s("short"), s("."), s(","));
        const engines::money::desk_outcome e = b.book(booking, end);
        QVERIFY2(e, qPrintable(e.told.detail()));
        QVERIFY2(counters.is_locked(desk_rec), "the count's own lock stays held");
        counters.unlock(desk_rec);
        QCOMPARE(stored(ss, s("SELECT anumber, nnumber FROM c_number WHERE field = 'pos-001'")), s("2030061002 C:42"));
        QCOMPARE(stored(ss, s("SELECT nnumber FROM c_number WHERE field = 'znum-001'")), s("90000001"));
        QCOMPARE(stored(ss, s("SELECT transact, amount, jblockno FROM s_jhead WHERE transact = '25'")), s("25:-1.9:90000001"));
        QCOMPARE(stored(ss, s("SELECT jtype, account_j, amount, vat, etaxa FROM s_journal WHERE journalpno = 502 ORDER BY jtype")),
                 s(":6800:-1.9::0 P:1000:-1.9::0"));
        const QString text = stored(ss, s("SELECT jtext FROM s_jhead WHERE transact = '25'"));
        QVERIFY2(text.endsWith(s("\r\nminus                         -1.90 EUR\r\n\r\nshort\r\n")), qPrintable(text));
        QCOMPARE(stored(ss, s("SELECT znum, jinvno FROM s_eod")), s("1:42"));
    }

    // While one workstation counts on the desk (its row locked), another's closing cannot be
    // booked and uses no number.
    void a_counting_workstation_keeps_the_desk()
    {
        desk_house d;
        db::session& ss = d.h.session();
        QVERIFY(d.n().number(s("pos-001")));
        QVERIFY(d.n().c_number().lock());
        auto inst = std::make_shared<db::installation>(d.h.root(), house_fixture::schema());
        db::session other(inst);
        other.set_lock_timeout(300);
        nelv n2(other, nelv::owner_info{s("s_eod"), true, s("001"), s("001")});
        for (const char* t : {"s_jhead", "s_journal", "s_firm"})
            other.open(s(t));
        engines::money::desk_booking booking(other, n2, framework::g());
        shift_balance b(other, n2, framework::g());
        shift_balance::closing end;
        end.desk = s("001");
        end.end_of_shift = true;
        end.figures = b.figures(s("07"), s("001"), shift, dec("0"), QString());
        const engines::money::desk_outcome o = b.book(booking, end);
        QVERIFY(!o);
        QVERIFY(o.locked);
        QCOMPARE(o.why(), s("msgbox15"));
        QCOMPARE(stored(ss, s("SELECT anumber, nnumber FROM c_number WHERE field = 'pos-001'")), s("2030061002:40"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_jhead")), s("0"));
    }

    // The end of a shift killed at each step of its booking leaves all of it (head, both
    // lines, closed mark, Z number, shift record) or none of it.
    void closing_killed_at_each_step_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("stored_all");
        QTest::newRow("numbered") << s("numbered") << false;
        QTest::newRow("written") << s("written") << false;
        QTest::newRow("saved") << s("saved") << false;
        QTest::newRow("committed") << s("committed") << true;
    }
    void closing_killed_at_each_step()
    {
        QFETCH(QString, step);
        QFETCH(bool, stored_all);
        desk_house d;
        QProcess p;
        p.start(qEnvironmentVariable("HQ_TEST_HELPER", QCoreApplication::applicationFilePath()), {s("end"), d.h.root(), step});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 9);
        db::session& ss = d.h.session();
        QCOMPARE(stored(ss, s("SELECT anumber, nnumber FROM c_number WHERE field = 'pos-001'")),
                 s(stored_all ? "2030061002 C:41" : "2030061002:40"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_jhead WHERE transact = '25'")), s(stored_all ? "1" : "0"));
        QCOMPARE(stored(ss, s("SELECT jtype, account_j, amount FROM s_journal ORDER BY jtype")),
                 s(stored_all ? ":8800:12.34 P:1000:12.34" : ""));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM c_number WHERE field = 'znum-001' AND nnumber = 90000001")),
                 s(stored_all ? "1" : "0"));
        QCOMPARE(stored(ss, s("SELECT COUNT(*) FROM s_eod WHERE jinvno = 41")), s(stored_all ? "1" : "0"));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "end")
        return closing_workstation(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    test_shift_balance t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_shift_balance.moc"

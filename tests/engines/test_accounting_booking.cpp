// The accounting booking: golden bookings (plain with VAT, the sign table by direction and
// account kind, a prepayment of a reservation with its question, a split booking with a
// discount, a supplier invoice with its payment order, an open item settled), each voided
// again to what stood before; the check keys in their order with the fiscal message first;
// refusals and failures leaving every row and counter as it was; the control texts by slot;
// the split page's arithmetic; four processes booking on one desk and one reservation at
// once.
#include <QtTest>

#include <QTextStream>

#include <algorithm>

#include "engines/accounting/accounting_booking.h"
#include "engines/accounting/accounting_header.h"
#include "engines/accounting/accounting_open_items.h"
#include "engines/accounting/accounting_split.h"
#include "engines/money/account_slots.h"
#include "engines/money/desk_booking.h"
#include "engines/money/desk_shift.h"
#include "engines/money/journal_codes.h"
#include "engines/money/journal_void.h"
#include "fixtures/control_texts.h"
#include "fixtures/house_fixture.h"
#include "fixtures/stored_rows.h"
#include "fixtures/workstations.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::money::account_control;
using engines::accounting::accounting_booking;
using engines::accounting::accounting_entry;
using engines::accounting::accounting_inputs;
using engines::accounting::accounting_outcome;
using engines::accounting::accounting_page;
using engines::accounting::accounting_split;
using engines::money::atransact_control;
using engines::money::desk_booking;
using engines::money::journal_void;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::stored;
using fixtures::ymd;
using xbase::decimal;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QDateTime now(QDate(2030, 6, 10), QTime(9, 30));

void reset()
{
    framework::g() = {};
    framework::g().inst.g_currency = s("EUR ");
    framework::g().inst.g_aopenpos = s("Y");
    framework::g().user.g_user = s("CLERK");
}

QString ctl(std::initializer_list<std::pair<int, const char*>> at, int width = 90) { return fixtures::control_at(at, width); }

// Types: "10" a sale with VAT, "SC"/"SD" bare transfers credit/debit, "20" a reservation's
// prepayment, "30" a split booking, "40" a supplier invoice, "41" its payment.
void configure(house_fixture& fx)
{
    fx.code(s("atransact"), s("10"), ctl({{1, "Y"}, {3, "Y"}, {4, "Y"}, {5, "Y"}, {6, "Y"}, {9, "Y"}, {21, "C"}, {53, "Y"}}, 60),
            s("Sale"));
    fx.code(s("atransact"), s("SC"), ctl({{3, "Y"}, {4, "Y"}, {6, "Y"}, {21, "C"}}, 60), s("Credit"));
    fx.code(s("atransact"), s("SD"), ctl({{3, "Y"}, {4, "Y"}, {6, "Y"}, {21, "D"}}, 60), s("Debit"));
    fx.code(s("atransact"), s("20"),
            ctl({{3, "Y"}, {4, "Y"}, {6, "Y"}, {8, "Y"}, {21, "C"}, {31, "1300"}, {41, "1000"}, {55, "Y"}}, 60), s("Deposit"));
    fx.code(s("atransact"), s("30"), ctl({{1, "Y"}, {3, "Y"}, {4, "Y"}, {6, "Y"}, {21, "C"}, {53, "Y"}, {60, "3"}}, 60),
            s("Split"));
    fx.code(s("atransact"), s("40"), ctl({{1, "Y"}, {3, "Y"}, {4, "Y"}, {6, "Y"}, {9, "Y"}, {21, "D"}, {54, "Y"}}, 60),
            s("Invoice"));
    fx.code(s("atransact"), s("41"), ctl({{1, "Y"}, {3, "Y"}, {4, "Y"}, {6, "Y"}, {21, "C"}}, 60), s("Pay inv"));
    fx.code(s("account"), s("1000"), ctl({{1, "10 20 30 41 SC SD"}, {34, "Y"}, {35, "P"}}), s("Cash"));
    fx.code(s("account"), s("1100"), ctl({{1, "SC SD"}, {34, "Y"}, {35, "P"}}), s("Bank"));
    fx.code(s("account"), s("1200"), ctl({{1, "20"}, {34, "Y"}}), s("Open credit"));
    fx.code(s("account"), s("1300"), ctl({{1, "20"}, {34, "Y"}}), s("Prepayments"));
    fx.code(s("account"), s("1600"), ctl({{1, "41"}, {34, "Y"}, {63, "Y"}, {82, "Y"}}), s("Suppliers"));
    fx.code(s("account"), s("4000"), ctl({{1, "40"}, {34, "Y"}}), s("Expenses"));
    fx.code(s("account"), s("8300"), ctl({{1, "10 30"}, {34, "Y"}, {79, "07"}}), s("Revenue 7"));
    fx.code(s("account"), s("8400"), ctl({{1, "10 30 SC SD"}, {34, "Y"}, {79, "19"}}), s("Revenue 19"));
    fx.code(s("account"), s("*SPLIT"), ctl({{1, "30"}}), s("Split"));
    fx.code(s("vat"), s("19"), s("1900"));
    fx.code(s("vat"), s("07"), s("0700"));
    fx.code(s("vat"), s("0720300101"), s("1000"));  // 10 % from 2030-01-01
    fx.code(s("regcode"), s("21"), {}, s("Booked"));
    fx.code(s("regcode"), s("50"), {}, s("Blocked"));
}

struct acc_desk {
    house_fixture fx;
    db::session& ss;
    nelv& n;
    desk_booking desk;
    accounting_booking engine;

    acc_desk()
        : ss(fx.session()),
          n((fx.house({{s("account_ca"), s("1000")}, {s("account_c"), s("1200")}, {s("account_p"), s("1300")}}),
             fx.config(s("s_acc")))),
          desk(ss, n, framework::g()),
          engine(ss, n, desk)
    {
        configure(fx);
        fx.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")},
                                  {s("nnumber2"), dec("100")}});
        fx.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), s("2030061001")}, {s("nnumber"), dec("20")},
                                  {s("nnumber2"), dec("5")}, {s("nnumber3"), dec("300")}});
        fx.insert(s("s_suppli"), {{s("suppli"), s("     901")}, {s("name1"), s("Bakery Ltd")}, {s("accountn"), s("")},
                                  {s("iban"), s("DE12 3456 7890 1234 5678 90")}, {s("bic"), s(" ABCDEFGH ")},
                                  {s("jbtext1"), s("")}});
        fx.reservation(house_fixture::ident(s("R1")), s("      2001"), house_fixture::guest_no(7),
                       {{s("regcode"), s("21")}, {s("jnumber"), dec("4")}, {s("creditopen"), dec("0")}});
    }

    // An entry of type `type` with the inputs the type opens.
    accounting_entry entry(const char* type, const char* a1, const char* a2, const char* amount)
    {
        accounting_entry e;
        e.desk = s("001");
        e.atransact = s(type);
        e.jmatch = n.code_descript(s("atransact"), xbase::value(e.atransact)).trimmed();
        atransact_control t;
        if (n.code(s("atransact"), xbase::value(e.atransact)))
            t = atransact_control(n.control());
        e.open = accounting_inputs::of_type(t);
        e.account1 = s(a1);
        e.account2 = s(a2);
        if (n.code(s("account"), xbase::value(xbase::padr(e.account2, 8))))
            e.open.apply_account2(account_control(n.control()), true);
        e.amount = dec(amount);
        e.currency = s("EUR ");
        e.jben_date = ymd(2030, 6, 10);
        return e;
    }
    QString lines()
    {
        return stored(ss, s("SELECT account_j, account_c, jtype, amount, eamount, vat, jtax, etaxa, eopen, jstate FROM s_journal "
                            "ORDER BY pkey"));
    }
    // Everything a booking may write.
    QString everything()
    {
        QStringList all;
        for (const char* q : {"SELECT * FROM s_jhead ORDER BY pkey", "SELECT * FROM s_journal ORDER BY pkey",
                              "SELECT field, anumber, nnumber, nnumber2, nnumber3 FROM c_number ORDER BY field",
                              "SELECT ident, jnumber, creditopen, creditc, pinad, pinadc FROM s_reser ORDER BY ident",
                              "SELECT * FROM s_dta ORDER BY pkey"})
            all << stored(ss, s(q));
        return all.join(u'\n');
    }
    void refusing_rule(const QString& field, const QString& message)
    {
        fx.insert(s("c_check"), {{s("form"), s("s_acc")}, {s("field"), field}, {s("range"), s("Y")}, {s("afrom"), s("Y")},
                                 {s("ato"), s("Y")}});
        fx.insert(s("c_check_d"), {{s("form"), s("s_acc")}, {s("field"), field}, {s("language"), s("E ")}, {s("errorm"), message}});
    }
    // Every row of `table` (those `keep` accepts) gets the values, stored through the layer.
    void set_all(const char* table, const fixtures::row& values, const std::function<bool(db::cursor&)>& keep = {})
    {
        db::cursor& c = ss.find(s("t_") + s(table)) ? ss.at(s("t_") + s(table)) : ss.open(s(table), s("t_") + s(table));
        for (bool on = c.go_top(); on && !c.eof(); on = c.skip())
            if (!keep || keep(c))
                for (const auto& [f, v] : values)
                    c.replace(f, v);
        c.save();
    }
    // The void of a booked head by the journal browser's engine.
    engines::money::void_outcome void_head(long long head_recno)
    {
        nelv& vn = fx.config(s("s_journal"));
        desk_booking b(ss, vn, framework::g());
        journal_void v(ss, vn, b);
        for (const char* t : {"s_jhead", "s_journal", "s_reser", "s_dta"})
            if (!ss.find(s(t)))
                ss.open(s(t));
        if (!ss.find(s("s_firm")))
            ss.open(s("s_firm")).set_order(s("lkey"));
        ss.at(s("s_firm")).seek(s("001001"));
        return v.run(s("001"), head_recno);
    }
};

QString why(const accounting_outcome& o) { return o.failure.detail() + u' ' + o.errors; }

}  // namespace

class test_accounting_booking : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        reset();
        os::clock::set(now);
    }

    // --- control texts, inputs and pages ---------------------------------------------

    void control_slots()
    {
        const atransact_control t(ctl({{1, "Y"}, {4, "C"}, {8, "D"}, {21, "D"}, {31, "1300"}, {56, "P"}, {57, "01"}, {60, "5"}}, 60));
        QVERIFY(t.opens(atransact_control::inp1));
        QVERIFY(t.opens_amount());
        QVERIFY(t.opens_reg() && t.receivables());
        QVERIFY(t.debit() && !t.credit());
        QCOMPARE(t.direction(), QChar(u'D'));
        QCOMPARE(t.text(atransact_control::account1), s("1300    "));
        QCOMPARE(t.article_mode(), QChar(u'P'));
        QCOMPARE(t.receipt_counter(), 5);
        QVERIFY(t.offered_at(s("015")) && !t.offered_at(s("020")));
        QVERIFY(!atransact_control(QString()).credit() && !atransact_control(QString()).debit());

        const account_control a(ctl({{1, "10 20"}, {35, "R"}, {63, "Y"}, {79, "19"}, {81, "N"}}));
        QVERIFY(a.first_with(s("20")) && !a.first_with(s("30")));
        QVERIFY(a.payment_account() && a.balance_account() && a.open_items() && a.vat_fixed() && a.sets_vat());
        QVERIFY(account_control(ctl({{81, "N"}})).sets_vat() && !account_control(QString()).sets_vat());
        QCOMPARE(account_control::key(s("1000")), s("1000    "));
    }

    void inputs_and_pages()
    {
        const atransact_control t(ctl({{2, "Y"}, {3, "Y"}, {6, "Y"}, {8, "A"}, {53, "Y"}, {54, "Y"}, {56, "C"}}, 60));
        accounting_inputs in = accounting_inputs::of_type(t);
        QVERIFY(in.jinvno && in.account1 && in.account2 && in.reg && in.vat && in.suppli && in.article);
        QVERIFY(!in.jben_date && !in.amount && !in.currency && !in.jbtext && !in.project);
        QCOMPARE(in.article_mode, QChar(u'C'));
        in.apply_account2(account_control(ctl({{47, "Y"}, {82, "Y"}})), true);
        QVERIFY(in.jrefno && in.duedays && in.autopay);
        in.apply_account2(account_control(ctl({{47, "Y"}, {82, "Y"}})), false);
        QVERIFY(!in.jrefno && !in.duedays && !in.autopay);
        // a type not in its list: every input closes
        const accounting_inputs none = accounting_inputs::of_type(atransact_control(QString()));
        QVERIFY(!none.account1 && !none.amount && !none.reg && !none.article && none.article_mode == u' ');

        const account_control plain(ctl({{1, "10"}})), open(ctl({{63, "Y"}}));
        QCOMPARE(engines::accounting::choose_page(s("*SPLIT"), &plain, t), accounting_page::split);
        QCOMPARE(engines::accounting::choose_page(s("1600"), &open, t), accounting_page::open_items);
        QCOMPARE(engines::accounting::choose_page(s("8400"), &plain, t), accounting_page::receivables);
        QCOMPARE(engines::accounting::choose_page(s("8400"), &plain, atransact_control(ctl({{8, "Y"}}, 60))), accounting_page::plain);
        QCOMPARE(engines::accounting::choose_page(s("XXXX"), nullptr, atransact_control(ctl({{8, "D"}}, 60))), accounting_page::receivables);
    }

    void split_arithmetic()
    {
        struct row_case {
            const char* name;
            const char* amount;
            int rate;
            bool net;
            const char* discount;
            const char* total, *before, *discounted;
        };
        const row_case cases[] = {
            {"net 19 %", "100", 1900, true, "0", "119", "0", "0"},
            {"net 19 % less 10 %", "100", 1900, true, "10", "107.1", "119", "11.9"},
            {"gross less 10 %", "100", 1900, false, "10", "90", "100", "10"},
            {"all discounted", "100", 1900, true, "100", "0", "0", "0"},
            {"net without VAT", "50", 0, true, "20", "40", "50", "10"},
            {"halves away from zero", "0.05", 0, false, "50", "0.03", "0.06", "0.03"},
        };
        for (const row_case& c : cases) {
            accounting_split::input in;
            in.amount[0] = dec(c.amount);
            in.rate[0] = decimal(c.rate);
            in.net = c.net;
            in.discount = dec(c.discount);
            const accounting_split::result r = accounting_split::compute(in);
            QVERIFY2(r.total[0] == dec(c.total), c.name);
            QVERIFY2(r.sum == dec(c.total), c.name);
            QVERIFY2(r.before_discount.round(2) == dec(c.before), c.name);
            QVERIFY2(r.discount_amount.round(2) == dec(c.discounted), c.name);
        }
        // the remaining amount follows the row with the focus in net entry
        accounting_split::input in;
        in.amount[0] = dec("100");
        in.rate[0] = in.rate[1] = decimal(1900);
        in.net = true;
        in.header = dec("238");
        in.reference = 2;
        QCOMPARE(accounting_split::compute(in).remaining, dec("100"));
        in.reference = 0;
        QCOMPARE(accounting_split::compute(in).remaining, dec("119"));
    }

    // --- golden bookings ---------------------------------------------------------------

    // A sale of 119.00 at 19 %: the revenue line carries the tax, the cash line the payment;
    // the numbers come from the desk's receipt counter and the journal's posting counter.
    void plain_with_vat()
    {
        acc_desk d;
        accounting_entry e = d.entry("10", "8400", "1000", "119");
        e.vat = s("19");
        e.jbtext = s("Coffee");
        const accounting_outcome o = d.engine.book(e);
        QVERIFY2(o, qPrintable(why(o)));
        QCOMPARE(o.numbers.receipt, 21LL);
        QCOMPARE(o.numbers.posting, 101LL);
        QCOMPARE(stored(d.ss, s("SELECT ident, jnumber, jinvno, jposno, journal, journalno, journalpno, transact, atransact, jmatch, "
                                "jpamount1, jpamount2, amount, openstatus, jblockno, jaddress2, jstate FROM s_jhead")),
                 engines::money::journal::desk_ident(s("001"), s("07"), 101) + s(":1:21:001:07:3:101:35:10:Sale:119:-119:0::0:Coffee:2"));
        QCOMPARE(d.lines(), s("8400:1000::119:119:19:19:19:0:2 1000:8400:P:119:119::0:0:0:2"));
        QCOMPARE(o.lines.size(), size_t(2));
        QCOMPARE(stored(d.ss, s("SELECT nnumber, nnumber2 FROM c_number WHERE field IN ('journalno', 'pos-001') ORDER BY field")),
                 s("3:101 21:5"));
        // the rate valid on the benefit date: 10 % from 2030 for code 07
        accounting_entry seven = d.entry("10", "8300", "1000", "110");
        seven.vat = s("07");
        QVERIFY(d.engine.book(seven));
        QCOMPARE(stored(d.ss, s("SELECT jtax, etaxa FROM s_journal WHERE account_j = '8300'")), s("10:10"));
        seven.jben_date = ymd(2029, 12, 31);
        QVERIFY(d.engine.book(seven));
        QCOMPARE(stored(d.ss, s("SELECT jtax, etaxa FROM s_journal WHERE account_j = '8300' ORDER BY pkey")), s("10:10 7:7.2"));
    }

    // The sign of each line by direction and by the kinds of both accounts; the balance
    // displays (payment lines positive, the others negative) always balance.
    void sign_table()
    {
        struct sign_case {
            const char* type;
            const char* a1;
            const char* a2;
            int first, second;
        };
        // 1000 and 1100 are payment accounts, 8400 is not
        const sign_case cases[] = {
            {"SC", "1000", "8400", -1, -1}, {"SC", "8400", "1000", 1, 1},  {"SC", "1000", "1100", -1, 1},
            {"SC", "8400", "8400", 1, -1},  {"SD", "1000", "8400", 1, 1},  {"SD", "8400", "1000", -1, -1},
            {"SD", "1000", "1100", 1, -1},  {"SD", "8400", "8400", -1, 1},
        };
        for (const sign_case& c : cases) {
            QCOMPARE(accounting_booking::first_side_sign(s(c.type).at(1), s(c.a1) != u"8400"), c.first);
            QCOMPARE(accounting_booking::second_side_sign(s(c.type).at(1), s(c.a2) != u"8400"), c.second);
        }
        acc_desk d;
        for (const sign_case& c : cases)
            QVERIFY(d.engine.book(d.entry(c.type, c.a1, c.a2, "10")));
        QStringList want;
        for (const sign_case& c : cases)
            want << QString::number(10 * c.first) + u' ' + QString::number(10 * c.second);
        QStringList got;
        d.ss.read_rows(s("SELECT h.journalpno, l.amount, l.jtype FROM s_jhead h JOIN s_journal l ON l.ident = h.ident "
                         "ORDER BY h.journalpno, l.pkey"),
                       {}, [&](const std::vector<xbase::value>& r) {
                           got << r[1].number().normalized().to_qstring();
                           return true;
                       });
        QStringList pairs;
        for (int k = 0; k + 1 < got.size(); k += 2)
            pairs << got[k] + u' ' + got[k + 1];
        QCOMPARE(pairs, want);
        QCOMPARE(stored(d.ss, s("SELECT SUM(CASE WHEN jtype = 'P' THEN eamount ELSE -eamount END) FROM s_journal")), s("0"));
    }

    // A prepayment of a reservation: its question, its bill number, its balance, the payment
    // articles of both accounts on the head; declined, nothing is booked; voided, the
    // reservation's balance is back.
    void prepayment()
    {
        acc_desk d;
        d.fx.article(s("CASH"), {{s("account_j"), s("1000")}, {s("ptype"), s("0")}, {s("st_payment"), s("Y")}});
        d.fx.article(s("ADVANCE"), {{s("account_j"), s("1300")}, {s("ptype"), s("1")}, {s("st_payment"), s("Y")}});
        d.set_all("s_reser", {{s("creditopen"), dec("80")}});
        accounting_entry e = d.entry("20", "1300", "1000", "100");
        e.reg = s("      2001");
        QStringList asked;
        bool answer = false;
        d.engine.ask = [&](const QString& row, const QString&) {
            asked << row;
            return answer;
        };
        const QString before = d.everything();
        accounting_outcome o = d.engine.book(e);
        QVERIFY(!o && o.cancelled);
        QCOMPARE(asked, QStringList{s("msgbox34")});
        QCOMPARE(d.everything(), before);

        answer = true;
        o = d.engine.book(e);
        QVERIFY2(o, qPrintable(why(o)));
        QCOMPARE(stored(d.ss, s("SELECT ident, jnumber, reg, jptype1, jptype2, jpamount1 FROM s_jhead")),
                 s("R1:5:      2001:CASH:ADVANCE:100"));
        QCOMPARE(stored(d.ss, s("SELECT jnumber, creditopen, pinad, pinadc FROM s_reser")), s("5:80:100:EUR"));
        QCOMPARE(d.lines(), s("1300:1000::100:100::0:0:0:2 1000:1300:P:100:100::0:0:0:2"));

        // the void gives it all back
        const engines::money::void_outcome v = d.void_head(o.head_recno);
        QVERIFY2(v, qPrintable(v.why() + u' ' + v.told.detail() + u' ' + v.errors.join(u'|')));
        QCOMPARE(stored(d.ss, s("SELECT jnumber, creditopen, pinad FROM s_reser")), s("6:80:0"));

        // a reservation of another type asks its question with the type's name
        d.set_all("s_reser", {{s("regcode"), s("50")}, {s("creditopen"), dec("0")}});
        QString extra;
        asked.clear();
        d.engine.ask = [&](const QString& row, const QString& more) {
            asked << row;
            extra = more;
            return false;
        };
        QVERIFY(!d.engine.book(e));
        QCOMPARE(asked, QStringList{s("msgbox55")});
        QCOMPARE(extra, s("Blocked"));
    }

    // A split over two rows with 10 % discount, the first entered net: the row totals after
    // discount, tax contained in each at the benefit date's rate, the account-2 line with the
    // total against "*SPLIT"; the receipt from the type's counter 3.
    void split_with_discount()
    {
        acc_desk d;
        accounting_entry e = d.entry("30", "*SPLIT", "1000", "152.1");
        e.net = true;
        e.discount = dec("10");
        e.split_account[0] = s("8400");
        e.split_vat[0] = s("19");
        e.split_amount[0] = dec("100");   // 119.00 gross, 107.10 after discount
        e.split_account[2] = s("8400");
        e.split_amount[2] = dec("50");    // no VAT: 45.00
        const accounting_outcome o = d.engine.book(e);
        QVERIFY2(o, qPrintable(why(o)));
        QCOMPARE(o.numbers.receipt, 301LL);
        QCOMPARE(d.lines(), s("8400:1000::107.1:107.1:19:19:17.1:0:2 8400:1000::45:45::0:0:0:2 1000:*SPLIT:P:152.1:152.1::0:0:0:2"));
        // the totals must reach the amount: 152.09 fails "total"
        d.refusing_rule(s("total"), s("Split rows do not add up"));
        e.amount = dec("152.09");
        const accounting_outcome bad = d.engine.book(e);
        QVERIFY(!bad);
        QCOMPARE(bad.errors, s("Split rows do not add up"));
    }

    // A supplier invoice on an open-item account makes a payment order in the booking's
    // transaction (head and order name the supplier as stored); its payment settles part of the open item; voiding the payment gives the
    // open amount back, voiding the invoice removes its unpaid order.
    void payment_order_and_open_item()
    {
        acc_desk d;
        accounting_entry inv = d.entry("40", "4000", "1600", "500");
        inv.suppli = s("901");  // as typed: found right-aligned, as the counter writes it
        inv.autopay = s("Y");
        inv.duedays = 14;
        inv.jben_date = ymd(2030, 6, 1);
        inv.jbtext = s("INV-77|kitchen");
        QVERIFY(inv.open.suppli && inv.open.autopay && inv.open.duedays);
        const accounting_outcome o = d.engine.book(inv);
        QVERIFY2(o, qPrintable(why(o)));
        QVERIFY(o.order_made);
        QCOMPARE(stored(d.ss, s("SELECT journal, jposno, jinvno, amount, jben_date, jbtext1, jbtext2, suppli, accountn, iban, bic, jrefno "
                                "FROM s_dta")),
                 s("07:001:21:500:20300615:INV-77::     901:Bakery Ltd:DE12345678901234567890:ABCDEFGH:"));
        // direction "D": expense line -500, the supplier line records the open amount; its
        // reference is the auto-payment code
        QCOMPARE(d.lines(), s("4000:1600::-500:-500::0:0:0:2 1600:4000::500:500::0:0:500:2"));
        QCOMPARE(stored(d.ss, s("SELECT jrefno FROM s_journal WHERE account_j = '1600'")), s("Y"));

        // the payment settles 150 of it
        long long line = 0;
        d.ss.read_rows(s("SELECT pkey FROM s_journal WHERE account_j = '1600'"), {}, [&](const std::vector<xbase::value>& r) {
            line = r[0].number().to_int();
            return true;
        });
        accounting_entry pay = d.entry("41", "1600", "1000", "150");
        pay.open_items_page = true;
        pay.settle = {{line, dec("500"), dec("150")}};
        // the list showed another open amount: nothing is written
        pay.settle[0].shown_open = dec("400");
        const QString before = d.everything();
        accounting_outcome p = d.engine.book(pay);
        QCOMPARE(p.failure.row(), s("msgbox56"));
        QVERIFY(p.refill);
        QCOMPARE(d.everything(), before);
        pay.settle[0].shown_open = dec("500");
        p = d.engine.book(pay);
        QVERIFY2(p, qPrintable(why(p)));
        QCOMPARE(stored(d.ss, s("SELECT eopen FROM s_journal WHERE pkey = ?"), {xbase::value(decimal(line))}), s("350"));
        QCOMPARE(stored(d.ss, s("SELECT jtext FROM s_jhead WHERE pkey = ?"), {xbase::value(decimal(p.head_recno))}),
                 engines::money::journal::settlement_line({s("07"), 3, s("1600"), 101, dec("150")}));
        QCOMPARE(stored(d.ss, s("SELECT eopenstatus, jtext FROM s_jhead WHERE jinvno = 21")),
                 s("N:001/22:        150.00"));
        // the settled invoice cannot be voided; the payment can, and gives the amount back
        QCOMPARE(d.void_head(o.head_recno).why(), s("msgbox42"));
        const engines::money::void_outcome vp = d.void_head(p.head_recno);
        QVERIFY2(vp, qPrintable(vp.why() + u' ' + vp.told.detail()));
        QCOMPARE(stored(d.ss, s("SELECT eopen FROM s_journal WHERE pkey = ?"), {xbase::value(decimal(line))}), s("500"));
        QCOMPARE(stored(d.ss, s("SELECT eopenstatus FROM s_jhead WHERE jinvno = 21")), s(""));
        const engines::money::void_outcome vi = d.void_head(o.head_recno);
        QVERIFY2(vi, qPrintable(vi.why() + u' ' + vi.told.detail()));
        QCOMPARE(stored(d.ss, s("SELECT COUNT(*) FROM s_dta")), s("0"));

        // a negative amount books without an order and keeps the entered reference
        inv.amount = dec("-20");
        inv.jrefno = s("R-9");
        const accounting_outcome neg = d.engine.book(inv);
        QVERIFY2(neg, qPrintable(why(neg)));
        QVERIFY(!neg.order_made);
        QCOMPARE(stored(d.ss, s("SELECT COUNT(*) FROM s_dta")), s("0"));
        QCOMPARE(stored(d.ss, s("SELECT jrefno FROM s_journal WHERE jinvno = ? AND account_j = '1600'"),
                        {xbase::value(decimal(neg.numbers.receipt))}),
                 s("R-9"));
    }

    // The open items come alike from the joined statement and from the cursor's own read (a
    // cursor holding an unsaved row, its lines' heads read afterwards): the text of booking
    // text, desk and receipt, the due day, the supplier and its name, the open amount.
    void open_items_both_reads()
    {
        acc_desk d;
        for (const auto& [amount, day, text] : {std::tuple{"70", 5, "  Flour "}, std::tuple{"60", 1, ""}}) {
            accounting_entry inv = d.entry("40", "4000", "1600", amount);
            inv.suppli = s("     901");
            inv.jben_date = ymd(2030, 6, day);
            QVERIFY(d.engine.book(inv));
            d.ss.execute(s("UPDATE s_journal SET jbtext = ? WHERE jinvno = ? AND account_j = '1600'"),
                         {xbase::value(s(text)), xbase::value(decimal(inv.amount == dec("70") ? 21 : 22))});
        }
        const auto listed = [&] {
            engines::accounting::accounting_open_items items(d.ss, d.n, framework::g());
            items.fill(s("07"), 3, s("1600"), u'C');
            QStringList rows;
            for (const auto& r : items.rows())
                rows << QStringList{r.text, xbase::dtos(r.due), r.suppli, r.name1, r.open.to_qstring()}.join(u'|');
            return rows;
        };
        const QStringList joined = listed();
        QCOMPARE(joined, (QStringList{s("001/22|20300601|     901|Bakery Ltd|60.00"), s("Flour 001/21|20300605|     901|Bakery Ltd|70.00")}));
        db::cursor& lines = engines::accounting::accounting_area(d.ss, "s_journal", "eopen");
        lines.append();
        QVERIFY(lines.has_pending());
        QCOMPARE(listed(), joined);
        lines.revert_all();
    }

    // The open items of the supplier account in due order: a click marks what the amount
    // leaves and goes on to the supplier's later items; an item whose payment order waits is
    // not marked by a click; typed amounts are held within the open amount; the marked rows
    // settle the booking.
    void open_items_marking()
    {
        acc_desk d;
        for (const auto& [amount, day] : {std::pair{"70", 5}, std::pair{"60", 1}}) {
            accounting_entry inv = d.entry("40", "4000", "1600", amount);
            inv.suppli = s("     901");
            inv.jben_date = ymd(2030, 6, day);
            QVERIFY(d.engine.book(inv));
        }
        engines::accounting::accounting_open_items items(d.ss, d.n, framework::g());
        items.fill(s("07"), 3, s("1600"), u'C');
        QCOMPARE(items.rows().size(), size_t(2));
        QCOMPARE(items.rows()[0].open, dec("60"));
        QCOMPARE(items.rows()[0].name1, s("Bakery Ltd"));
        QCOMPARE(items.rows()[0].text, s("001/22"));
        items.click(0, dec("100"));
        QCOMPARE(items.rows()[0].pay, dec("60"));
        QCOMPARE(items.rows()[1].pay, dec("40"));
        QCOMPARE(items.marked(), dec("100"));
        items.clear(0);
        items.clear(1);
        items.click(1, dec("100"));
        QCOMPARE(items.rows()[1].pay, dec("70"));
        QCOMPARE(items.rows()[0].pay, dec("0"));
        items.enter(1, dec("90"));
        QCOMPARE(items.rows()[1].pay, dec("70"));
        items.enter(1, dec("-5"));
        QCOMPARE(items.rows()[1].pay, dec("0"));
        // direction "D" lists them negated
        engines::accounting::accounting_open_items debit(d.ss, d.n, framework::g());
        debit.fill(s("07"), 3, s("1600"), u'D');
        QCOMPARE(debit.rows()[0].open, dec("-60"));

        // the marked rows settle a payment of 100
        items.click(0, dec("100"));
        accounting_entry pay = d.entry("41", "1600", "1000", "100");
        pay.open_items_page = true;
        pay.settle = items.settle();
        const accounting_outcome o = d.engine.book(pay);
        QVERIFY2(o, qPrintable(why(o)));
        QCOMPARE(stored(d.ss, s("SELECT eopen FROM s_journal WHERE account_j = '1600' AND jinvno < 23 ORDER BY jinvno")), s("30 0"));
        items.fill(s("07"), 3, s("1600"), u'C');
        QCOMPARE(items.rows().size(), size_t(1));

        // an order waiting for its run: a click marks nothing, a typed amount is taken
        d.fx.insert(s("s_dta"), {{s("journal"), s("07")}, {s("jposno"), s("001")}, {s("jinvno"), dec("21")}, {s("jrefno"), s("")},
                                 {s("amount"), dec("30")}});
        items.click(0, dec("10"));
        QCOMPARE(items.rows()[0].pay, dec("0"));
        items.enter(0, dec("10"));
        QCOMPARE(items.rows()[0].pay, dec("10"));
        // once executed, a click marks up to the order's amount
        d.fx.insert(s("s_dta"), {{s("journal"), s("07")}, {s("jposno"), s("001")}, {s("jinvno"), dec("21")},
                                 {s("jrefno"), s("00000007")}, {s("amount"), dec("20")}});
        items.clear(0);
        items.click(0, dec("50"));
        QCOMPARE(items.rows()[0].pay, dec("20"));
    }

    // The header's lookups: an open receipt gives the amount its direction pays, a
    // reservation is found by "#" and its second search code, a supplier typed without its
    // leading blanks by its right-aligned number.
    void header_lookups()
    {
        acc_desk d;
        d.fx.insert(s("s_reser"), {{s("ident"), house_fixture::ident(s("R2"))}, {s("reg"), s("      2002")}, {s("match1"), s("Miller")},
                                   {s("match2"), s("MIL77")}, {s("guest_i"), house_fixture::guest_no(9)}});
        engines::accounting::accounting_header head(d.ss, d.n);
        const auto r = head.find_reservation(framework::house_key(s("001"), s("001")), s("#MIL"));
        QVERIFY(r.found);
        QCOMPARE(r.reg, s("      2002"));
        QCOMPARE(r.text, s("Miller #MIL"));
        QCOMPARE(r.guest, house_fixture::guest_no(9));
        QVERIFY(head.find_reservation(framework::house_key(s("001"), s("001")), s("      2001")).found);
        QVERIFY(!head.find_reservation(framework::house_key(s("001"), s("001")), s("#XYZ")).found);
        const auto sup = head.find_supplier(framework::house_key(s("001"), s("001")), s("901"));
        QVERIFY(sup.found);
        QCOMPARE(sup.number, s("     901"));
        QCOMPARE(sup.name1, s("Bakery Ltd"));

        const accounting_outcome sale = d.engine.book(d.entry("10", "8400", "1000", "30"));
        QVERIFY(sale);
        const auto open_sale = [](db::cursor& c) { return c.number(s("jinvno")) == dec("21"); };
        d.set_all("s_jhead", {{s("openstatus"), s("O")}, {s("jblockno"), dec("21")}}, open_sale);
        // the sale's first payment is positive: a debit pays it, a credit does not
        const auto paid = head.receipt_to_pay(s("07"), s("001"), dec("21"), u'D');
        QVERIFY(paid);
        QCOMPARE(paid->amount, dec("30"));
        QCOMPARE(paid->currency, s("EUR "));
        QVERIFY(!head.receipt_to_pay(s("07"), s("001"), dec("21"), u'C'));
        QVERIFY(!head.receipt_to_pay(s("07"), s("001"), dec("99"), u'D'));
    }

    // --- checks, refusals and failures -------------------------------------------------

    // The verdict keys in their order, the fiscal message of a German desk first; every
    // check runs after a failure; nothing is written.
    void checks_in_order()
    {
        acc_desk d;
        d.set_all("s_firm", {{s("sigcreate"), s("6")}});
        for (const char* k : {"account1v", "account2v", "regv", "suppli", "autopay2"})
            d.refusing_rule(s(k), s(k));
        accounting_entry e = d.entry("40", "8400", "1000", "5");
        e.open.reg = true;
        e.reg = s("123");        // left-aligned: refused
        e.suppli = s("999");     // no supplier
        e.open.autopay = true;
        e.autopay = s("Y");
        e.open.account2 = true;
        e.account2 = s("4711");  // not in the list
        const QString before = d.everything();
        const accounting_outcome o = d.engine.book(e);
        QVERIFY(!o);
        QCOMPARE(o.errors, s("Kasse mit TSE kann nicht für Buchhaltung verwendet werden!\r\naccount1v\r\naccount2v\r\nregv\r\n"
                             "suppli\r\nautopay2"));
        QCOMPARE(d.everything(), before);
    }

    // A German desk named in the exclude text books; a reservation number of the house's own
    // range written right-aligned passes "regv" and books without a reservation.
    void exempt_desk_and_own_number()
    {
        acc_desk d;
        d.set_all("s_firm", {{s("sigcreate"), s("6")}});
        d.refusing_rule(s("regv"), s("regv"));
        // the installation's own exclude entry lists the desk among others
        d.set_all("c_code", {{s("control"), s("002,001")}}, [](db::cursor& c) {
            return c.text(s("field")).trimmed() == u"germany" && c.text(s("code")).trimmed() == u"exclude";
        });
        accounting_entry e = d.entry("10", "8400", "1000", "5");
        e.open.reg = true;
        e.reg = s("       123");
        const accounting_outcome ok = d.engine.book(e);
        QVERIFY2(ok, qPrintable(why(ok)));
        QCOMPARE(stored(d.ss, s("SELECT ident, jnumber, reg FROM s_jhead")), engines::money::journal::desk_ident(s("001"), s("07"), 101) + s(":1:       123"));
    }

    // Bill numbers up to 9980 are accepted, 9981 refused; a receipt to pay must be an open one
    // of the journal and desk in the type's direction.
    void reservation_and_receipt_rules()
    {
        acc_desk d;
        d.refusing_rule(s("regv"), s("regv"));
        d.refusing_rule(s("jinvno2"), s("jinvno2"));
        accounting_entry e = d.entry("20", "1300", "1000", "1");
        e.reg = s("      2001");
        d.set_all("s_reser", {{s("jnumber"), dec("9981")}});
        QCOMPARE(d.engine.book(e).errors, s("regv"));
        d.set_all("s_reser", {{s("jnumber"), dec("9980")}});
        QVERIFY(d.engine.book(e));

        // an open receipt (type "10" made open by its head) paid by its number closes
        accounting_entry sale = d.entry("10", "8400", "1000", "30");
        const accounting_outcome first = d.engine.book(sale);
        QVERIFY(first);
        const auto sale_head = [&](db::cursor& c) { return c.number(s("jinvno")) == decimal(first.numbers.receipt); };
        d.set_all("s_jhead", {{s("openstatus"), s("O")}, {s("jblockno"), decimal(first.numbers.receipt)}}, sale_head);
        accounting_entry pay = d.entry("SC", "1000", "1100", "30");
        pay.open.jinvno = true;
        pay.jinvno = decimal(first.numbers.receipt);
        // direction "C" may not pay a receipt whose first payment is positive
        QCOMPARE(d.engine.book(pay).errors, s("jinvno2"));
        pay.jinvno = decimal(first.numbers.receipt + 1000);
        QCOMPARE(d.engine.book(pay).errors, s("jinvno2"));
        d.set_all("s_jhead", {{s("jpamount1"), dec("-30")}}, sale_head);
        pay.jinvno = decimal(first.numbers.receipt);
        const accounting_outcome paid = d.engine.book(pay);
        QVERIFY2(paid, qPrintable(why(paid)));
        QCOMPARE(stored(d.ss, s("SELECT openstatus FROM s_jhead WHERE jinvno = 22")), s(""));
        QCOMPARE(stored(d.ss, s("SELECT jblockno FROM s_jhead WHERE pkey = ?"), {xbase::value(decimal(paid.head_recno))}), s("22"));
        // its void opens the receipt again
        QVERIFY(d.void_head(paid.head_recno));
        QCOMPARE(stored(d.ss, s("SELECT openstatus FROM s_jhead WHERE jinvno = 22")), s("O"));
    }

    // A closed desk without automatic opening, a reservation held by another workstation,
    // a missing journal row: refused, with every row and counter as it was.
    void refusals_leave_everything()
    {
        acc_desk d;
        const auto pos_row = [](db::cursor& c) { return c.text(s("field")).trimmed() == u"pos-001"; };
        const accounting_entry plain = d.entry("10", "8400", "1000", "10");
        framework::g().inst.g_aopenpos = s("N");
        d.set_all("c_number", {{s("anumber"), engines::money::desk_shift::closed(s("2030061001"))}}, pos_row);
        QString before = d.everything();
        accounting_outcome o = d.engine.book(plain);
        QCOMPARE(o.failure.row(), s("msgbox29"));
        QCOMPARE(d.everything(), before);
        // with automatic opening the desk opens in the next shift of the day
        framework::g().inst.g_aopenpos = s("Y");
        d.set_all("c_number", {{s("anumber"), engines::money::desk_shift::closed(s("2030061002"))}}, pos_row);
        QVERIFY(d.engine.book(plain));
        QCOMPARE(stored(d.ss, s("SELECT anumber FROM c_number WHERE field = 'pos-001'")), s("2030061003"));

        // the reservation locked elsewhere
        auto other = std::make_shared<db::installation>(d.fx.root(), house_fixture::schema());
        db::session other_s(other);
        db::cursor& r = other_s.open(s("s_reser"));
        r.go_top();
        QVERIFY(r.lock());
        d.ss.set_lock_timeout(200);
        accounting_entry e = d.entry("20", "1300", "1000", "100");
        e.reg = s("      2001");
        before = d.everything();
        o = d.engine.book(e);
        QCOMPARE(o.failure.row(), s("msgbox15"));
        QCOMPARE(d.everything(), before);
        r.unlock();
        QVERIFY(d.engine.book(e));

        d.set_all("c_number", {{s("field"), s("journalno-gone")}}, [](db::cursor& c) { return c.text(s("field")).trimmed() == u"journalno"; });
        before = d.everything();
        QCOMPARE(d.engine.book(plain).failure.row(), s("msgbox15"));
        QCOMPARE(d.everything(), before);

        // the store failing: the form's row, with the store's error for the log
        d.set_all("c_number", {{s("field"), s("journalno")}}, [](db::cursor& c) { return c.text(s("field")).startsWith(u"journalno-"); });
        d.fx.raw_sql(s("hqvar"), s("DROP TABLE s_journal"));
        const accounting_outcome gone = d.engine.book(d.entry("10", "1000", "1300", "5"));
        QVERIFY(!gone);
        QCOMPARE(gone.failure.row(), s("msgbox15"));
        QVERIFY2(gone.failure.store_failed(), qPrintable(why(gone)));
    }

    // --- four processes at once ---------------------------------------------------------

    // Four processes book prepayments of one reservation on one desk at the same moment:
    // every receipt and posting number once, none skipped, the reservation's bill numbers
    // and its balance exact to the cent.
    void four_processes_at_once()
    {
        acc_desk d;
        const int each = 10;
        fixtures::workstations ws(d.fx.root() + s("/go"));
        for (int k = 0; k < 4; ++k)
            QVERIFY(ws.start({s("book"), d.fx.root(), QString::number(each), d.fx.root() + s("/go")}));
        QVERIFY(ws.ready());
        ws.go();
        QList<long long> receipts, postings;
        for (const auto& [exit_code, lines] : ws.finish()) {
            QVERIFY2(exit_code == 0, qPrintable(lines.join(u'|')));
            QCOMPARE(lines.size(), each);
            for (const QString& l : lines) {
                QVERIFY2(l.startsWith(u"receipt"), qPrintable(l));
                receipts << l.section(u' ', 1, 1).toLongLong();
                postings << l.section(u' ', 2, 2).toLongLong();
            }
        }
        std::sort(receipts.begin(), receipts.end());
        std::sort(postings.begin(), postings.end());
        QList<long long> want_r, want_p;
        for (int k = 1; k <= 4 * each; ++k) {
            want_r << 20 + k;
            want_p << 100 + k;
        }
        QCOMPARE(receipts, want_r);
        QCOMPARE(postings, want_p);
        QCOMPARE(stored(d.ss, s("SELECT jnumber, pinad FROM s_reser")), s("44:40.4"));
        QCOMPARE(stored(d.ss, s("SELECT COUNT(DISTINCT jnumber), MIN(jnumber), MAX(jnumber) FROM s_jhead")), s("40:5:44"));
    }
};

// A workstation booking `count` prepayments of 1.01 on reservation 2001 at desk 001 once let
// go: "receipt <n> <posting>" for each.
int booking_workstation(const QString& root, int count, const QString& go)
{
    reset();
    os::clock::set(now);
    auto inst = std::make_shared<db::installation>(root, house_fixture::schema());
    db::session ss(inst);
    nelv n(ss, nelv::owner_info{s("s_acc"), true, s("001"), s("001")});
    desk_booking desk(ss, n, framework::g());
    accounting_booking engine(ss, n, desk);
    accounting_entry e;
    e.desk = s("001");
    e.atransact = s("20");
    e.account1 = s("1300");
    e.account2 = s("1000");
    e.amount = dec("1.01");
    e.currency = s("EUR ");
    e.reg = s("      2001");
    e.open = accounting_inputs::of_type(atransact_control(n.code(s("atransact"), xbase::value(e.atransact)) ? n.control() : QString()));
    QTextStream out(stdout);
    out << "ready" << Qt::endl;
    fixtures::workstations::start_signal(go);
    for (int k = 0; k < count; ++k) {
        const accounting_outcome o = engine.book(e);
        if (!o) {
            out << "failed " << o.failure.detail() << ' ' << o.errors << Qt::endl;
            return 1;
        }
        out << "receipt " << o.numbers.receipt << ' ' << o.numbers.posting << Qt::endl;
    }
    return 0;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 6 && QByteArray(argv[1]) == "helper" && QByteArray(argv[2]) == "book")
        return booking_workstation(QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toInt(), QString::fromLocal8Bit(argv[5]));
    test_accounting_booking t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_accounting_booking.moc"

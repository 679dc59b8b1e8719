// Payment orders: the order an auto-payment booking makes (texts, payment date, bank data),
// the list's columns and the supplier input's rule, the form's open and paid orders, the
// one writer's rules on every save, and a paid order that another desk paid meanwhile. On
// the files and on the server.
#include <QtTest>

#include <QPushButton>

#include "accounting/accounting_forms.h"
#include "accounting/s_dta.h"
#include "engines/accounting/payment_orders.h"
#include "fixtures/form_desk.h"
#include "fixtures/stored_rows.h"
#include "framework/forms/form_control.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

using engines::accounting::payment_orders;
using fixtures::dec;
using fixtures::form_desk;
using fixtures::house_fixture;
using fixtures::stored;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QDateTime now(QDate(2030, 6, 10), QTime(9, 30));

nelvbtns* bar_of(nelvform& f) { return qobject_cast<nelvbtns*>(f.bar_widget()); }

void type_into(nelvform& f, const char* name, const QString& value)
{
    forms::form_control* c = forms::find_control(&f, s(name));
    QVERIFY2(c, name);
    QVERIFY2(forms::input(*c, xbase::value(value)), name);
}

// An order of house 001/001 (open unless `jrefno` says otherwise).
void order(house_fixture& h, const char* suppli, const char* holder, const char* jrefno, const char* amount)
{
    h.insert(s("s_dta"), {{s("suppli"), QString::fromLatin1(suppli).rightJustified(8, u' ')},
                          {s("accountn"), s(holder)},
                          {s("jrefno"), s(jrefno)},
                          {s("amount"), dec(amount)},
                          {s("currency"), s("EUR ")},
                          {s("iban"), s("DE89370400440532013000")},
                          {s("jben_date"), fixtures::ymd(2030, 6, 20)}});
}

}  // namespace

class test_payment_orders : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { accounting::register_forms(); }
    void init()
    {
        fixtures::sign_on();
        framework::g().inst.g_currency = s("EUR ");
        os::clock::set(now);
    }
    void cleanup() { os::clock::reset(); }

    // --- the order of a booking ----------------------------------------------------------

    void of_booking_data()
    {
        QTest::addColumn<QString>("fixed");     // the supplier's payment text
        QTest::addColumn<QString>("jbtext");    // the booking text
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("texts");     // jbtext1|jbtext2, "-" for no order
        QTest::newRow("reference and note") << QString() << s("INV 4711|internal note") << s("80") << s("INV 4711|");
        QTest::newRow("fixed text first") << s("Customer 55") << s("INV 4711|internal note") << s("80") << s("Customer 55|INV 4711");
        QTest::newRow("text without bar") << QString() << s("INV 4711") << s("80") << s("INV 4711|");
        QTest::newRow("zero amount") << QString() << s("Credit") << s("0") << s("Credit|");
        QTest::newRow("negative amount") << QString() << s("Refund") << s("-5") << s("-");
    }
    void of_booking()
    {
        QFETCH(QString, fixed);
        QFETCH(QString, jbtext);
        QFETCH(QString, amount);
        QFETCH(QString, texts);
        payment_orders::supplier sup{s("Blue Harbour"), QString(), fixed, s(" 370 400 44 "), s("532 013 000"),
                                     s("DE89 3704 0044 0532 0130 00"), s(" COBADEFF XXX")};
        payment_orders::booking b;
        b.org = s("001");
        b.firm = s("001");
        b.journal = s("07");
        b.jposno = s("1");
        b.jinvno = dec("21");
        b.amount = dec(qPrintable(amount));
        b.currency = s("EUR ");
        b.jbtext = jbtext;
        b.suppli = s("     901");
        b.benefit = xbase::date::from_dtos(s("20300601"));
        b.duedays = 14;
        const auto o = payment_orders::of_booking(b, &sup);
        if (texts == u"-") {
            QVERIFY(!o);
            return;
        }
        QVERIFY(o);
        QCOMPARE(o->jbtext1 + u'|' + o->jbtext2, texts);
        QCOMPARE(o->jben_date.to_qdate(), QDate(2030, 6, 15));
        QCOMPARE(o->iban, s("DE89370400440532013000"));
        QCOMPARE(o->bankcode + u'/' + o->account + u'/' + o->bic, s("37040044/532013000/COBADEFFXXX"));
        QCOMPARE(o->accountn, s("Blue Harbour"));
        QCOMPARE(o->jposno, s("1  "));
        QVERIFY(!payment_orders::of_booking(b, nullptr));
    }

    void list_columns_data()
    {
        QTest::addColumn<QString>("jrefno");
        QTest::addColumn<QString>("disable");
        QTest::addColumn<QString>("shown");
        QTest::newRow("open") << QString() << QString() << QString();
        QTest::newRow("open, disabled") << QString() << s("Y") << s("X");
        QTest::newRow("leading zeros") << s("00001234") << QString() << s("1234");
        QTest::newRow("no digits") << s("RUN-7") << QString() << s("0");
        QTest::newRow("paid, disabled") << s("42") << s("Y") << s("42");
    }
    void list_columns()
    {
        QFETCH(QString, jrefno);
        QFETCH(QString, disable);
        QFETCH(QString, shown);
        QCOMPARE(payment_orders::reference_column(jrefno, disable), shown);
        // the text column: the second line when there is one
        QCOMPARE(payment_orders::text_column(s("INV 4711"), jrefno), jrefno.trimmed().isEmpty() ? s("INV 4711") : jrefno);
    }

    void supplier_change_rule_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("changed");
        QTest::newRow("first entry") << QString() << s("901") << true;
        QTest::newRow("still empty") << QString() << s("  ") << false;
        QTest::newRow("same, blanks aside") << s("     901") << s("901 ") << false;
        QTest::newRow("another") << s("901") << s("950") << true;
        QTest::newRow("longer number") << s("90") << s("901") << true;  // whole numbers compared
        QTest::newRow("emptied") << s("901") << QString() << true;
    }
    void supplier_change_rule()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, changed);
        QCOMPARE(payment_orders::supplier_changed(before, after), changed);
    }

    // --- the form --------------------------------------------------------------------------

    // A paid order cannot be edited or deleted; moving to an open one enables both again. A
    // copy of the paid order is open, with a new row number.
    void paid_and_open_orders()
    {
        form_desk d;
        d.h.house();
        order(d.h, "901", "Paid Ltd", "00000042", "10");
        order(d.h, "902", "Open Ltd", "", "20");
        d.ready();
        accounting::s_dta f;
        f.start();
        nelvbtns& bar = *bar_of(f);
        // open orders first
        QCOMPARE(f.cursor(s("s_dta"))->text(s("accountn")).trimmed(), s("Open Ltd"));
        QVERIFY(bar.button(s("cmdEdit"))->isEnabled() && bar.button(s("cmdDelete"))->isEnabled());
        bar.cmdnext_click();
        QCOMPARE(f.cursor(s("s_dta"))->text(s("accountn")).trimmed(), s("Paid Ltd"));
        QVERIFY(!bar.button(s("cmdEdit"))->isEnabled() && !bar.button(s("cmdDelete"))->isEnabled());
        bar.cmdedit_click(true);
        QVERIFY(!bar.editmode());
        bar.cmdcopy_click();
        QVERIFY(bar.editmode());
        bar.cmdadd_click();
        QVERIFY2(!bar.editmode(), qPrintable(bar.last_findings()));
        QCOMPARE(stored(d.h, s("SELECT COUNT(*), COUNT(DISTINCT pkey) FROM s_dta WHERE accountn = 'Paid Ltd'")), s("2:2"));
        QCOMPARE(stored(d.h, s("SELECT COUNT(*) FROM s_dta WHERE accountn = 'Paid Ltd' AND TRIM(jrefno) = ''")), s("1"));
        bar.cmdtop_click();
        QVERIFY(bar.button(s("cmdEdit"))->isEnabled());
    }

    // Another supplier in the order's supplier input takes its holder and its bank data
    // together; a number that is no supplier empties both; the first supplier typed into a
    // new order takes them as well. Every save keeps the bank data without blanks.
    void another_supplier_brings_its_bank_fields()
    {
        form_desk d;
        d.h.house();
        d.h.insert(s("s_suppli"), {{s("suppli"), s("     950")}, {s("name1"), s("Second Ltd")}, {s("iban"), s("GB33 BUKB 2020 1555 5555 55")},
                                   {s("bic"), s("BUKBGB22")}});
        order(d.h, "901", "First Ltd", "", "10");
        d.ready();
        accounting::s_dta f;
        f.start();
        nelvbtns& bar = *bar_of(f);
        bar.cmdedit_click(true);
        QVERIFY(bar.editmode());
        f.set_active_page(2);
        type_into(f, "i_suppli", s("950"));
        bar.cmdadd_click();
        QVERIFY2(!bar.editmode(), qPrintable(bar.last_findings()));
        QCOMPARE(stored(d.h, s("SELECT TRIM(suppli), accountn, iban, bic FROM s_dta")), s("950:Second Ltd:GB33BUKB20201555555555:BUKBGB22"));

        bar.cmdedit_click(true);
        type_into(f, "i_suppli", s("999"));
        type_into(f, "i_bic", s(" AB CD "));
        bar.cmdadd_click();
        QVERIFY2(!bar.editmode(), qPrintable(bar.last_findings()));
        QCOMPARE(stored(d.h, s("SELECT TRIM(suppli), accountn, iban, bic FROM s_dta")), s("999:::ABCD"));

        // a new order: the first supplier typed brings its holder and bank data
        bar.cmdadd_click();
        type_into(f, "i_suppli", s("950"));
        QCOMPARE(f.cursor(s("s_dta"))->text(s("accountn")).trimmed(), s("Second Ltd"));
        QCOMPARE(f.cursor(s("s_dta"))->text(s("iban")).trimmed(), s("GB33BUKB20201555555555"));
        bar.cmdedit_click(true);
    }

    // Desk A changes an open order that desk B pays meanwhile: A's save is refused and the
    // paid order keeps what B stored.
    void paid_at_another_desk()
    {
        form_desk d;
        d.h.house();
        order(d.h, "901", "First Ltd", "", "10");
        d.ready();
        accounting::s_dta f;
        f.start();
        nelvbtns& bar = *bar_of(f);
        bar.cmdedit_click(true);
        QVERIFY(bar.editmode());
        type_into(f, "i_amount", s("99"));
        {
            db::session other(std::make_shared<db::installation>(d.h.root(), house_fixture::schema()));
            db::cursor& c = other.open(s("s_dta"));
            c.go_top();
            c.replace(s("jrefno"), xbase::value(s("00000007")));
            c.save();
        }
        bar.cmdadd_click();
        QVERIFY(bar.editmode());
        QCOMPARE(stored(d.h, s("SELECT amount, jrefno FROM s_dta")), s("10:00000007"));
    }
};

QTEST_MAIN(test_payment_orders)
#include "test_payment_orders.moc"

// The accounting form driven through its controls: the types a desk is offered, what a type
// opens and presets, the pages account 1 chooses, a booking with its question, the error
// list of refused checks, the split page's totals and a split booking; the form's inputs
// after a booking. On the files and on the server.
#include <QtTest>

#include "framework/forms/m_calc.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableWidget>

#include "accounting/combo_codes.h"
#include "accounting/s_acc.h"
#include "fixtures/control_texts.h"
#include "fixtures/form_desk.h"
#include "fixtures/stored_rows.h"
#include "framework/general_procedures.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

using fixtures::dec;
using fixtures::form_desk;
using fixtures::stored;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QDateTime now(QDate(2030, 6, 10), QTime(9, 30));

QString ctl(std::initializer_list<std::pair<int, const char*>> at, int width = 90) { return fixtures::control_at(at, width); }

// House 001/001 with its journal row and desk 001 of workstation K1; types "10" (a sale with
// VAT at every desk), "30" (a split), "41" (a supplier payment), "77" (offered at desk 002
// only); accounts 1000 (cash), 8400 (revenue, VAT 19), 1600 (open items), *SPLIT.
void house(form_desk& d, fixtures::row firm = {})
{
    firm.push_back({s("account_ca"), s("1000")});
    d.h.house(firm);
    d.h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("07")}, {s("nnumber"), dec("3")},
                              {s("nnumber2"), dec("100")}});
    d.h.insert(s("c_number"), {{s("field"), s("pos-001")}, {s("anumber"), s("2030061001")}, {s("nnumber"), dec("20")}});
    d.h.code(s("pos"), s("K1 "), s("001"));
    d.h.code(s("atransact"), s("10"),
             ctl({{1, "Y"}, {3, "Y"}, {4, "Y"}, {5, "Y"}, {6, "Y"}, {9, "Y"}, {21, "C"}, {41, "1000"}, {53, "Y"}}, 60), s("Sale"));
    d.h.code(s("atransact"), s("30"),
             ctl({{3, "Y"}, {4, "Y"}, {6, "Y"}, {21, "C"}, {31, "*SPLIT"}, {41, "1000"}, {53, "Y"}}, 60), s("Split"));
    d.h.code(s("atransact"), s("77"), ctl({{3, "Y"}, {57, "002"}}, 60), s("Elsewhere"));
    d.h.code(s("account"), s("1000"), ctl({{1, "10 30"}, {34, "Y"}, {35, "P"}}), s("Cash"));
    d.h.code(s("account"), s("8400"), ctl({{1, "10 30"}, {34, "Y"}, {79, "19"}}), s("Revenue"));
    d.h.code(s("account"), s("*SPLIT"), ctl({{1, "30"}}), s("Split"));
    d.h.code(s("vat"), s("19"), s("1900"));
    d.h.code(s("atransact"), s("41"), ctl({{3, "Y"}, {4, "Y"}, {6, "Y"}, {21, "C"}, {31, "1600"}, {41, "1000"}}, 60), s("Pay"));
    d.h.code(s("account"), s("1600"), ctl({{1, "41"}, {34, "Y"}, {63, "Y"}, {64, "60"}, {82, "Y"}}), s("Suppliers"));
}

// A supplier invoice: type "60" (debit, 4500 against the open-item account 1600, supplier
// input open); suppliers 901 with bank data and 902 without in this house, 1000 in house
// 001/002 only.
void supplier_invoices(form_desk& d)
{
    d.h.code(s("atransact"), s("60"),
             ctl({{1, "Y"}, {3, "Y"}, {4, "Y"}, {5, "Y"}, {6, "Y"}, {9, "Y"}, {21, "D"}, {31, "4500"}, {41, "1600"}, {54, "Y"}}, 60),
             s("Supplier invoice"));
    d.h.code(s("account"), s("4500"), ctl({{1, "60"}}), s("Goods"));
    d.h.insert(s("s_suppli"), {{s("suppli"), s("     901")}, {s("name1"), s("Harbour Ltd")}, {s("iban"), s("DE89 3704 0044 0532 0130 00")},
                               {s("bic"), s("COBADEFFXXX")}, {s("duedays"), dec("14")}});
    d.h.insert(s("s_suppli"), {{s("suppli"), s("     902")}, {s("name1"), s("No Bank Ltd")}});
    d.h.insert(s("s_suppli"), {{s("org"), s("001")}, {s("firm"), s("002")}, {s("suppli"), s("    1000")}, {s("name1"), s("Main House Supplies")},
                               {s("iban"), s("DE02 1203 0000 0000 2020 51")}});
}

// A supplier invoice of 60.00 left open on account 1600 (receipt 5 of desk 001).
void open_invoice(form_desk& d)
{
    const QString id = s("00107           9");
    d.h.journal_head(id, 1, {{s("transact"), s("35")}, {s("jstate"), s("2")}, {s("journal"), s("07")}, {s("journalno"), dec("3")},
                             {s("jposno"), s("001")}, {s("jinvno"), dec("5")}, {s("suppli"), s("     901")}, {s("duedays"), dec("10")}});
    d.h.insert(s("s_journal"), {{s("ident"), id}, {s("jnumber"), dec("1")}, {s("jstate"), s("2")}, {s("journal"), s("07")},
                                {s("journalno"), dec("3")}, {s("journalpno"), dec("9")}, {s("jposno"), s("001")}, {s("jinvno"), dec("5")},
                                {s("account_j"), s("1600")}, {s("amount"), dec("60")}, {s("eamount"), dec("60")}, {s("eopen"), dec("60")},
                                {s("ecurrency"), s("EUR ")}, {s("jben_date"), fixtures::ymd(2030, 6, 1)}, {s("jbtext"), s("INV-5")}});
}

// The house's rule for account 1 fitting the type, with its message.
void account1_rule(form_desk& d)
{
    d.h.insert(s("c_check"), {{s("form"), s("s_acc")}, {s("field"), s("account1v")}, {s("range"), s("Y")}, {s("afrom"), s("Y")},
                              {s("ato"), s("Y")}});
    d.h.insert(s("c_check_d"), {{s("form"), s("s_acc")}, {s("field"), s("account1v")}, {s("language"), s("E ")},
                                {s("errorm"), s("Account 1 does not fit the type")}});
}

void choose(QComboBox& box, const QString& code)
{
    const int at = box.findData(code);
    QVERIFY2(at >= 0, qPrintable(code));
    box.setCurrentIndex(at);
    emit box.activated(at);
}

void type_in(nelvtextbox& box, const QString& text)
{
    box.setFocus();
    box.selectAll();
    QTest::keyClicks(&box, text);
    emit box.editingFinished();
}

QStringList items(const QComboBox& box)
{
    QStringList out;
    for (int k = 0; k < box.count(); ++k)
        out << box.itemData(k).toString();
    return out;
}

}  // namespace

class test_accounting_form : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        fixtures::sign_on();
        framework::g().inst.g_currency = s("EUR ");
        framework::g().run.g_pos = s("K1 ");
        os::clock::set(now);
    }
    void cleanup() { os::clock::reset(); }

    // The desk's types; the sale opens its inputs, presets account 2 and today's date, and
    // books 119.00 with its tax after the question; the inputs of the next booking are
    // cleared, the type and account 2 stay.
    void plain_booking()
    {
        form_desk d;
        house(d);
        d.ready();
        accounting::s_acc f;
        f.start();
        QCOMPARE(f.pos, s("001"));
        QCOMPARE(items(*f.i_atransact), (QStringList{s("10"), s("30"), s("41")}));
        choose(*f.i_atransact, s("10"));
        QCOMPARE(f.d_atransact->text(), s("Sale"));
        QVERIFY(f.i_amount->isEnabled() && f.i_account1->isEnabled() && f.i_jbtext->isEnabled());
        QVERIFY(!f.i_reg->isEnabled() && !f.i_suppli->isEnabled() && !f.i_jinvno->isEnabled());
        QCOMPARE(items(*f.i_account1), (QStringList{s("1000"), s("8400")}));
        QCOMPARE(f.i_account2->currentData().toString(), s("1000"));
        QVERIFY(f.i_jben_date->value().is_date());
        choose(*f.i_account1, s("8400"));
        QCOMPARE(f.i_vat->text().trimmed(), s("19"));
        QCOMPARE(f.Nelvpageframe1->currentIndex(), 0);
        type_in(*f.i_amount, s("119"));
        type_in(*f.i_jbtext, s("Coffee"));
        QTest::mouseClick(f.cmdPrint, Qt::LeftButton);
        QCOMPARE(d.told, QStringList{s("Book this transaction?")});
        QCOMPARE(stored(d.h, s("SELECT account_j, amount, vat, etaxa FROM s_journal ORDER BY pkey")), s("8400:119:19:19 1000:119::0"));
        QVERIFY(f.d_last->text().startsWith(s("001/00000021")));
        QCOMPARE(f.i_amount->text().toDouble(), 0.0);
        QCOMPARE(f.i_account1->currentIndex(), -1);
        QCOMPARE(f.i_account2->currentData().toString(), s("1000"));
        QCOMPARE(f.i_atransact->currentData().toString(), s("10"));

        // declined, nothing is booked
        d.answer = 2;
        choose(*f.i_account1, s("8400"));
        type_in(*f.i_amount, s("5"));
        QTest::mouseClick(f.cmdPrint, Qt::LeftButton);
        QCOMPARE(stored(d.h, s("SELECT COUNT(*) FROM s_jhead")), s("1"));
    }

    // Account 1 an open-item account: page 3 lists its open items; a click marks the amount,
    // the booking settles it and the list is filled again.
    void open_items_page()
    {
        form_desk d;
        house(d);
        open_invoice(d);
        d.ready();
        accounting::s_acc f;
        f.start();
        choose(*f.i_atransact, s("41"));
        QCOMPARE(f.Nelvpageframe1->currentIndex(), 2);
        QCOMPARE(f.s_acc_grid->rowCount(), 1);
        QCOMPARE(f.s_acc_grid->item(0, 0)->text(), framework::date_text(fixtures::ymd(2030, 6, 11)));  // the installation's format
        QCOMPARE(f.s_acc_grid->item(0, 3)->text(), s("INV-5 001/5"));
        QCOMPARE(f.s_acc_grid->item(0, 6)->text(), s("60.00"));
        type_in(*f.i_amount, s("60"));
        emit f.s_acc_grid->cellClicked(0, 7);
        QCOMPARE(f.s_acc_grid->item(0, 7)->text(), s("60.00"));
        QCOMPARE(f.d_marked->text(), s("60.00 EUR"));
        QVERIFY(f.check());
        QCOMPARE(stored(d.h, s("SELECT eopen FROM s_journal WHERE journalpno = 9")), s("0"));
        QCOMPARE(f.s_acc_grid->rowCount(), 0);
    }

    // A refused check shows its message in the error list and books nothing.
    void refused_check()
    {
        form_desk d;
        house(d);
        account1_rule(d);
        d.ready();
        accounting::s_acc f;
        f.start();
        choose(*f.i_atransact, s("10"));
        f.i_account1->setEditText(s("4711"));
        f.i_account1->setCurrentIndex(-1);
        type_in(*f.i_amount, s("3"));
        QVERIFY(!f.check());
        QVERIFY(m_errormsg::find());
        QVERIFY(m_errormsg::find()->text().contains(s("Account 1 does not fit the type")));
        QCOMPARE(stored(d.h, s("SELECT COUNT(*) FROM s_jhead")), s("0"));
    }

    // The split type: page 2, the rows' totals as entered net at the benefit date's rate,
    // the booking of its rows and the account-2 line against "*SPLIT".
    void split_booking()
    {
        form_desk d;
        house(d);
        d.ready();
        accounting::s_acc f;
        f.start();
        choose(*f.i_atransact, s("30"));
        QCOMPARE(f.i_account1->currentData().toString(), s("*SPLIT"));
        QCOMPARE(f.Nelvpageframe1->currentIndex(), 1);
        QVERIFY(!items(*f.i_split_account[0]).contains(s("*SPLIT")));
        choose(*f.i_gross, s("2"));
        choose(*f.i_split_account[0], s("8400"));
        QCOMPARE(f.i_split_vat[0]->text().trimmed(), s("19"));
        type_in(*f.i_split_amount[0], s("100"));
        type_in(*f.i_amount, s("119"));
        QCOMPARE(f.d_split_total[0]->text(), s("119.00"));
        QCOMPARE(f.d_open->text(), s("0.00"));
        QVERIFY(f.check());
        QCOMPARE(stored(d.h, s("SELECT account_j, account_c, amount, etaxa FROM s_journal ORDER BY pkey")),
                 s("8400:1000:119:19 1000:*SPLIT:119:0"));
    }

    // A supplier invoice with auto-payment: a supplier of another house is refused, as is an
    // order without a supplier; a supplier of the house books and its order is written in the
    // booking (the bank data the supplier has, to be completed on the order).
    void supplier_invoice_with_payment_order_data()
    {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("orders");
        QTest::newRow("another house's") << s("1000") << s("not one of this house's suppliers") << s("");
        QTest::newRow("without a supplier") << QString() << s("needs the invoice's supplier") << s("");
        QTest::newRow("without bank data") << s("902") << QString() << s("902:No Bank Ltd::120:20300624");
        QTest::newRow("with bank data") << s("901") << QString() << s("901:Harbour Ltd:DE89370400440532013000:120:20300624");
    }
    void supplier_invoice_with_payment_order()
    {
        QFETCH(QString, supplier);
        QFETCH(QString, told);
        QFETCH(QString, orders);
        form_desk d;
        house(d);
        supplier_invoices(d);
        d.ready();
        accounting::s_acc f;
        f.start();
        choose(*f.i_atransact, s("60"));
        QCOMPARE(f.i_account2->currentData().toString(), s("1600"));
        QVERIFY(f.i_suppli->isEnabled() && f.i_autopay->isEnabled());
        type_in(*f.i_amount, s("120"));
        type_in(*f.i_suppli, supplier);
        type_in(*f.i_duedays, s("14"));
        type_in(*f.i_autopay, s("Y"));
        QCOMPARE(f.check(), told.isEmpty());
        if (!told.isEmpty()) {
            QVERIFY(m_errormsg::find());
            QVERIFY2(m_errormsg::find()->text().contains(told), qPrintable(m_errormsg::find()->text()));
        }
        QCOMPARE(stored(d.h, s("SELECT COUNT(*) FROM s_jhead")), told.isEmpty() ? s("1") : s("0"));
        QCOMPARE(stored(d.h, s("SELECT TRIM(suppli), accountn, iban, amount, jben_date FROM s_dta")), orders);
    }

    // A project whose letter code the booking with a reservation owes: the letter is queued
    // for the reservation's guest in the guest's language, saved with the booking.
    void letter_of_the_project()
    {
        form_desk d;
        house(d);
        d.h.code(s("atransact"), s("70"), ctl({{3, "Y"}, {4, "Y"}, {6, "Y"}, {8, "Y"}, {21, "C"}, {41, "1000"}, {55, "Y"}}, 60),
                 s("With project"));
        d.h.code(s("account"), s("8500"), ctl({{1, "70"}}), s("Events"));
        d.h.code(s("project"), s("12"), s("L01"), s("Conference"));
        d.h.code(s("letter"), s("L01"), s("N1"), s("Thanks"));
        d.h.guest(s("G7"), s("01"), {{s("name1"), s("Novak")}, {s("language"), s("D ")}});
        d.h.reservation(s("R7"), s("        77"), s("G7"), {{s("guest_i"), s("G7")}, {s("regcode"), s("20")}});
        d.ready();
        accounting::s_acc f;
        f.start();
        choose(*f.i_atransact, s("70"));
        choose(*f.i_account1, s("8500"));
        type_in(*f.i_amount, s("50"));
        type_in(*f.i_reg, s("77"));
        type_in(*f.i_project, s("12"));
        QVERIFY(f.check());
        QCOMPARE(stored(d.h, s("SELECT letter, language, TRIM(ident), TRIM(reg), TRIM(guest) FROM s_spool")), s("L01:D:R7:77:G7"));
    }

    // A typed account code is taken as typed: a code of the list chooses it, one the list
    // does not hold stays and is refused with the account check's message, never another
    // account of the list.
    void typed_account()
    {
        form_desk d;
        house(d);
        d.h.code(s("account"), s("4100"), ctl({{1, "10"}, {34, "Y"}}), s("Rent"));
        account1_rule(d);
        d.ready();
        accounting::s_acc f;
        f.start();
        f.show();
        choose(*f.i_atransact, s("10"));
        f.i_account1->setFocus();
        QTest::keyClicks(f.i_account1, s("8400"));
        QTest::keyClick(f.i_account1, Qt::Key_Return);
        QCOMPARE(f.i_account1->currentData().toString(), s("8400"));
        QCOMPARE(f.i_vat->text().trimmed(), s("19"));

        f.i_account1->setFocus();
        if (f.i_account1->lineEdit())
            f.i_account1->lineEdit()->selectAll();
        QTest::keyClicks(f.i_account1, s("4900"));
        QTest::keyClick(f.i_account1, Qt::Key_Return);
        QCOMPARE(accounting::code_of(f.i_account1), s("4900"));
        type_in(*f.i_amount, s("3"));
        QVERIFY(!f.check());
        QVERIFY(m_errormsg::find() && m_errormsg::find()->text().contains(s("Account 1 does not fit the type")));
        QCOMPARE(stored(d.h, s("SELECT COUNT(*) FROM s_jhead")), s("0"));
    }

    // The balance displays and the direction show the direction's abbreviation.
    void direction_abbreviations()
    {
        form_desk d;
        house(d);
        d.ready();
        accounting::s_acc f;
        f.start();
        choose(*f.i_atransact, s("10"));
        QCOMPARE(f.i_creditdeb->text(), s("Cr"));
        choose(*f.i_account1, s("8400"));
        type_in(*f.i_amount, s("119"));
        QCOMPARE(f.d_account1_a->text(), s("119.00 EUR Cr"));
        QCOMPARE(f.d_account2_a->text(), s("119.00 EUR Dr"));
    }

    // The open-items page lists the current journal number's items only.
    void open_items_of_this_number()
    {
        form_desk d;
        house(d);
        open_invoice(d);
        const QString id = s("00107           8");
        d.h.journal_head(id, 1, {{s("transact"), s("35")}, {s("jstate"), s("2")}, {s("journal"), s("07")}, {s("journalno"), dec("2")},
                                 {s("jposno"), s("001")}, {s("jinvno"), dec("4")}});
        d.h.insert(s("s_journal"), {{s("ident"), id}, {s("jnumber"), dec("1")}, {s("jstate"), s("2")}, {s("journal"), s("07")},
                                    {s("journalno"), dec("2")}, {s("journalpno"), dec("3")}, {s("jposno"), s("001")}, {s("jinvno"), dec("4")},
                                    {s("account_j"), s("1600")}, {s("amount"), dec("30")}, {s("eamount"), dec("30")}, {s("eopen"), dec("30")},
                                    {s("ecurrency"), s("EUR ")}, {s("jben_date"), fixtures::ymd(2030, 5, 1)}, {s("jbtext"), s("OLD-4")}});
        d.ready();
        accounting::s_acc f;
        f.start();
        choose(*f.i_atransact, s("41"));
        QCOMPARE(f.Nelvpageframe1->currentIndex(), 2);
        QCOMPARE(f.s_acc_grid->rowCount(), 1);
        QCOMPARE(f.s_acc_grid->item(0, 3)->text(), s("INV-5 001/5"));
    }

    // A German house's desk named in the exclusion list as one of a run of three-character
    // codes books; one not named is refused with the device's message.
    void german_exclusion_data()
    {
        QTest::addColumn<QString>("exclude");
        QTest::addColumn<bool>("booked");
        QTest::newRow("in a run of codes") << s("002001") << true;
        QTest::newRow("separated") << s("002,001") << true;
        QTest::newRow("not named") << s("002003") << false;
        QTest::newRow("across two codes") << s("000010") << false;
    }
    void german_exclusion()
    {
        QFETCH(QString, exclude);
        QFETCH(bool, booked);
        form_desk d;
        house(d, {{s("sigcreate"), s("6")}});
        d.h.raw_sql(s("hqfix"), s("UPDATE c_code SET control = '%1' WHERE trim(field) = 'germany' AND trim(code) = 'exclude'").arg(exclude));
        d.ready();
        accounting::s_acc f;
        f.start();
        choose(*f.i_atransact, s("10"));
        choose(*f.i_account1, s("8400"));
        type_in(*f.i_amount, s("10"));
        QVERIFY2(f.check() == booked, qPrintable(m_errormsg::find() ? m_errormsg::find()->text() : d.told.join(u'|')));
        if (!booked)
            QVERIFY(m_errormsg::find() && m_errormsg::find()->text().contains(s("Kasse mit TSE")));
    }


    // The split page's figures: each row's rate (the code's own row, not a dated one) and
    // account name, the total before the discount and the discount amount, what remains
    // following the row with the focus, and the row calculator starting from the row's amount.
    void split_page_figures()
    {
        form_desk d;
        house(d);
        d.h.code(s("vat"), s("1920300101"), s("1600"));   // a dated rate the page does not read
        d.ready();
        accounting::s_acc f;
        f.start();
        f.show();
        f.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        choose(*f.i_atransact, s("30"));
        choose(*f.i_gross, s("2"));
        choose(*f.i_split_account[0], s("8400"));
        QCOMPARE(f.d_split_account[0]->text(), s("Revenue"));
        QCOMPARE(f.d_split_rate[0]->text(), s("19.00 %"));
        QCOMPARE(f.d_split_rate[1]->text(), s("0.00 %"));
        type_in(*f.i_split_amount[0], s("100"));
        QCOMPARE(f.d_split_total[0]->text(), s("119.00"));
        QCOMPARE(f.d_discount2->text(), QString());
        QCOMPARE(f.d_discount->text(), QString());
        type_in(*f.i_discount, s("10"));
        QCOMPARE(f.d_split_total[0]->text(), s("107.10"));
        QCOMPARE(f.d_discount2->text(), s("119.00"));
        QCOMPARE(f.d_discount->text(), s("11.90"));
        type_in(*f.i_discount, s("0"));
        // the header amount with no row in focus, then row 2 (19 %) takes the focus: the rest
        // is what row 2 would still book net
        type_in(*f.i_amount, s("238"));
        QCOMPARE(f.d_open->text(), s("119.00"));
        f.i_split_vat[1]->set_value(xbase::value(s("19")));
        emit f.i_split_vat[1]->editingFinished();
        f.i_split_amount[1]->setFocus();
        QCOMPARE(f.d_split_rate[1]->text(), s("19.00 %"));
        QCOMPARE(f.d_open->text(), s("100.00"));
        // the row's calculator opens with its amount
        QTest::mouseClick(f.i_split_calc[0], Qt::LeftButton);
        m_calc* calc = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<m_calc*>(w))
                calc = c;
        QVERIFY(calc);
        QCOMPARE(calc->operand1, s("100.00"));
        calc->close();
    }
    // A discount of 100 % can be typed on the split page and leaves every row total 0.
    void whole_discount()
    {
        form_desk d;
        house(d);
        d.ready();
        accounting::s_acc f;
        f.start();
        choose(*f.i_atransact, s("30"));
        choose(*f.i_split_account[0], s("8400"));
        type_in(*f.i_split_amount[0], s("119"));
        QCOMPARE(f.d_split_total[0]->text(), s("119.00"));
        type_in(*f.i_discount, s("100"));
        QCOMPARE(f.i_discount->text().trimmed().toDouble(), 100.0);
        QCOMPARE(f.d_split_total[0]->text(), s("0.00"));
        QCOMPARE(f.d_total->text(), s("0.00"));
    }

    // The general setting "ac_order" "2" lists the accounts by description, whatever their
    // case; the count button shows for a type whose amount slot is "C" only.
    void account_order_and_count_button_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("by code") << s("1") << QStringList{s("1000"), s("8400"), s("9000")};
        QTest::newRow("by description") << s("2") << QStringList{s("9000"), s("1000"), s("8400")};
    }
    void account_order_and_count_button()
    {
        QFETCH(QString, order);
        QFETCH(QStringList, listed);
        form_desk d;
        house(d);
        d.h.code(s("account"), s("9000"), ctl({{1, "10"}, {34, "Y"}}), s("accommodation"));
        d.h.code(s("atransact"), s("11"), ctl({{3, "Y"}, {4, "C"}, {6, "Y"}, {21, "C"}, {41, "1000"}}, 60), s("Counted"));
        d.h.code(s("account"), s("8100"), ctl({{1, "11"}}), s("Bar"));
        d.ready();
        d.h.session().execute(s("UPDATE c_genera SET code = '%1' WHERE field = 'ac_order  '").arg(order));
        accounting::s_acc f;
        f.start();
        choose(*f.i_atransact, s("10"));
        QCOMPARE(items(*f.i_account1), listed);
        QVERIFY(f.cmdcount->isHidden());
        choose(*f.i_atransact, s("11"));
        QVERIFY(!f.cmdcount->isHidden());
    }

    // Choosing again what a list holds changes nothing: the split type keeps its typed rows,
    // a split row's account keeps the VAT code the clerk changed.
    void same_choice_changes_nothing()
    {
        form_desk d;
        house(d);
        d.h.code(s("vat"), s("07"), s("0700"));
        d.ready();
        accounting::s_acc f;
        f.start();
        choose(*f.i_atransact, s("30"));
        choose(*f.i_split_account[0], s("8400"));
        QCOMPARE(f.i_split_vat[0]->text().trimmed(), s("19"));
        type_in(*f.i_split_amount[0], s("50"));
        f.i_split_vat[0]->set_value(xbase::value(s("07")));
        emit f.i_split_vat[0]->editingFinished();
        QCOMPARE(f.i_split_vat[0]->text().trimmed(), s("07"));
        choose(*f.i_split_account[0], s("8400"));
        QCOMPARE(f.i_split_vat[0]->text().trimmed(), s("07"));
        choose(*f.i_atransact, s("30"));
        QCOMPARE(f.i_split_account[0]->currentData().toString(), s("8400"));
        QCOMPARE(f.i_split_amount[0]->text().toDouble(), 50.0);
    }
};

QTEST_MAIN(test_accounting_form)
#include "test_accounting_form.moc"

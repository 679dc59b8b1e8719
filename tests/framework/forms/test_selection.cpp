// The report selection list (i_selitems), account balances (f_account) and the path
// stepper of a reservation (path).
#include <QtTest>

#include <QPushButton>

#include "fixtures/house_fixture.h"
#include "framework/f_account.h"
#include "framework/forms/i_selitems.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/path.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

using fixtures::dec;
using fixtures::house_fixture;

namespace {

// Reads the top-level rows from first to last, so comparing the result checks the sort order as
// well as the texts.
QStringList column(const QTreeWidget& list, int c)
{
    QStringList out;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        out << list.topLevelItem(i)->text(c);
    return out;
}

// Books one s_journal row. Amounts come in as text, so dec() gets the decimal digits as written
// and not a binary fraction. Rounding and tax are "0" unless the caller names them.
void line(house_fixture& h, const QString& journal, int journalno, const QString& account, const char* amount,
          const QString& currency, const QString& jtype, const char* round = "0", const char* tax = "0")
{
    h.insert(QStringLiteral("s_journal"), {{QStringLiteral("journal"), journal},
                                           {QStringLiteral("journalno"), dec(QByteArray::number(journalno).constData())},
                                           {QStringLiteral("account_j"), account},
                                           {QStringLiteral("eamount"), dec(amount)},
                                           {QStringLiteral("eround"), dec(round)},
                                           {QStringLiteral("etaxa"), dec(tax)},
                                           {QStringLiteral("ecurrency"), currency},
                                           {QStringLiteral("jtype"), jtype}});
}

}  // namespace

class test_selection : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this before each test function. The globals are process-wide, so without the
    // reset the house currency set in the balance test would still be there for the test after it.
    void init() { framework::g() = {}; }

    void selection_lists_by_content()
    {
        house_fixture h;
        h.article(QStringLiteral("CASH"), {{QStringLiteral("st_payment"), QStringLiteral("Y")},
                                           {QStringLiteral("account_j"), QStringLiteral("4010")},
                                           {QStringLiteral("artd1"), QStringLiteral("Cash")}});
        h.article(QStringLiteral("CARD"), {{QStringLiteral("st_payment"), QStringLiteral("Y")},
                                           {QStringLiteral("account_j"), QStringLiteral("4000")},
                                           {QStringLiteral("artd1"), QStringLiteral("Card")}});
        // Shares account 4000 with CARD, so the account list has a duplicate to fold into one row.
        // It has no artd1 text either.
        h.article(QStringLiteral("CHEQUE"), {{QStringLiteral("st_payment"), QStringLiteral("Y")},
                                             {QStringLiteral("account_j"), QStringLiteral("4000")}});
        h.article(QStringLiteral("ROOM"), {{QStringLiteral("account_j"), QStringLiteral("8000")},
                                           {QStringLiteral("artd1"), QStringLiteral("Room")}});
        // Account 4010 gets no code row on purpose: it still appears in the S list through its
        // article, with an empty description, but is absent from the A list.
        h.code(QStringLiteral("account"), QStringLiteral("4000"), {}, QStringLiteral("Bank"));
        h.code(QStringLiteral("account"), QStringLiteral("8000"), {}, QStringLiteral("Revenue"));
        nelv& n = h.config();

        i_selitems list;
        list.fill(&n);
        // Accounts of the payment articles, each once, in account order.
        QCOMPARE(column(list, 0), (QStringList{QStringLiteral("4000"), QStringLiteral("4010")}));
        QCOMPARE(column(list, 1), (QStringList{QStringLiteral("Bank"), QString()}));
        QCOMPARE(list.contentcur, QStringLiteral("S"));

        // The same content again fills nothing: a selection made meanwhile stays.
        list.topLevelItem(0)->setSelected(true);
        // contentcur already equals the wanted content, so the rows stay as they are. Rebuilding
        // them would replace the items and drop the selection with them.
        list.fill(&n);
        QVERIFY(list.topLevelItem(0)->isSelected());

        list.content = QStringLiteral("P");
        // The content now differs from contentcur, so this call does rebuild the rows.
        list.fill(&n);
        QCOMPARE(column(list, 0), (QStringList{QStringLiteral("CARD"), QStringLiteral("CASH"), QStringLiteral("CHEQUE")}));
        // The row selected under S does not survive the change of content. With no selection the
        // result is one marker entry, not an empty list.
        QCOMPARE(list.reportselitems(), QStringList{i_selitems::nothing_chosen()});
        list.content = QStringLiteral("I");
        list.fill(&n);
        QCOMPARE(column(list, 0), QStringList{QStringLiteral("ROOM")});
        QCOMPARE(column(list, 1), QStringList{QStringLiteral("Room")});
        // A reads the account codes and not the articles: 8000 is listed although no payment
        // article uses it.
        list.content = QStringLiteral("A");
        list.fill(&n);
        QCOMPARE(column(list, 0), (QStringList{QStringLiteral("4000"), QStringLiteral("8000")}));
    }

    // Checks what a report gets from the selection: one string per chosen code, kept apart as list
    // entries, so no character inside a code can act as a separator.
    void selection_is_a_list_of_values()
    {
        house_fixture h;
        h.code(QStringLiteral("account"), QStringLiteral("4000"));
        h.code(QStringLiteral("account"), QStringLiteral("4010"));
        // Quote, bracket and comma are the characters that would break a code apart if the values
        // were joined into one quoted text.
        h.code(QStringLiteral("account"), QStringLiteral("4'0),1"));
        i_selitems list;
        list.content = QStringLiteral("A");
        list.fill(&h.config());
        list.lost_focus();
        QCOMPARE(list.reportselitems(), QStringList{QStringLiteral("#*12-780")});

        // The list is in code order: "'" sorts before the digits.
        QCOMPARE(column(list, 0), (QStringList{QStringLiteral("4'0),1"), QStringLiteral("4000"), QStringLiteral("4010")}));
        // Rows 1 and 2 are 4000 and 4010, as the code with the quote took row 0.
        list.topLevelItem(1)->setSelected(true);
        list.topLevelItem(2)->setSelected(true);
        list.lost_focus();
        // The values are padded to eight characters, unlike the texts in the list: "4000" comes
        // back with four blanks behind it, "4'0),1" with two.
        QCOMPARE(list.reportselitems(), (QStringList{QStringLiteral("4000    "), QStringLiteral("4010    ")}));
        // A quote in a code stays a character of one value.
        list.topLevelItem(1)->setSelected(false);
        // Selections add up, so both earlier rows have to be switched off before row 0 is tested
        // alone.
        list.topLevelItem(2)->setSelected(false);
        list.topLevelItem(0)->setSelected(true);
        list.lost_focus();
        QCOMPARE(list.reportselitems(), QStringList{QStringLiteral("4'0),1  ")});
        // chosen and printed at once, the list still holding the focus: the choice is there
        list.topLevelItem(2)->setSelected(true);
        QCOMPARE(list.reportselitems(), (QStringList{QStringLiteral("4'0),1  "), QStringLiteral("4010    ")}));
        // No lost_focus() follows here either, so an emptied selection must count at once and not
        // leave the two values reported before.
        list.clearSelection();
        QCOMPARE(list.reportselitems(), QStringList{i_selitems::nothing_chosen()});
    }

    // Three rows belong to the balance: 90.05 - 30.00 + 20.00 = 80.05 EUR. The other three each
    // miss in one part of the key, and their 999.00 would show in the sum if that part were not
    // compared.
    void account_balance_in_two_currencies()
    {
        house_fixture h;
        // The rate from CHF to EUR, each currency padded to four characters. M0.5 multiplies, so
        // 40.00 CHF count as 20.00 EUR.
        h.code(QStringLiteral("exchange"), QStringLiteral("CHF EUR "), QStringLiteral("M0.5"));
        h.code(QStringLiteral("account"), QStringLiteral("4000"));
        framework::g().inst.g_currency = QStringLiteral("EUR ");
        // Rounding is added and tax taken off: 100.00 + 0.05 - 10.00 = 90.05.
        line(h, QStringLiteral("01"), 7, QStringLiteral("4000"), "100.00", QStringLiteral("EUR "), QStringLiteral("P"),
             "0.05", "10.00");                                                         // +90.05
        // The blank jtype makes the amount count against the balance, where P counts for it.
        line(h, QStringLiteral("01"), 7, QStringLiteral("4000"), "30.00", QStringLiteral("EUR "), QStringLiteral(" "));  // -30
        line(h, QStringLiteral("01"), 7, QStringLiteral("4000"), "40.00", QStringLiteral("CHF "), QStringLiteral("P"));  // +20
        // 40001 starts with 4000, so a comparison by prefix alone would take this row in.
        line(h, QStringLiteral("01"), 7, QStringLiteral("40001"), "999.00", QStringLiteral("EUR "), QStringLiteral("P"));
        // Same journal and account, but number 17 instead of 7.
        line(h, QStringLiteral("01"), 17, QStringLiteral("4000"), "999.00", QStringLiteral("EUR "), QStringLiteral("P"));
        line(h, QStringLiteral("02"), 7, QStringLiteral("4000"), "999.00", QStringLiteral("EUR "), QStringLiteral("P"));

        nelv& n = h.config();
        // The caller walks the account list while summing: its row stays.
        QVERIFY(n.code(QStringLiteral("account"), xbase::value(QStringLiteral("4000"))));
        const long long account_row = n.c_code().recno();
        // Makes a table the balance does not belong to the selected one, so that the check below
        // shows whether readaccount() puts the selection back.
        db::cursor& other = h.session().open(QStringLiteral("s_article"));
        h.session().select(other);

        f_account account(n);
        QCOMPARE(account.readaccount(QStringLiteral("01"), 7, QStringLiteral("4000")), dec("80.05"));
        QCOMPARE(account.currency, QStringLiteral("EUR "));
        QCOMPARE(n.c_code().recno(), account_row);
        QCOMPARE(h.session().selected(), &other);

        // Nothing booked: 0 in the house currency.
        QCOMPARE(account.readaccount(QStringLiteral("01"), 8, QStringLiteral("4000")), dec("0"));
        QCOMPARE(account.currency, QStringLiteral("EUR "));
    }

    // Steps with the buttons and by code, and compares the "position/count" text. The position
    // follows the path row, the count comes from the reservation head, and the two can disagree.
    void path_steps_through_the_paths()
    {
        house_fixture h;
        h.reservation(QStringLiteral("R1"), QStringLiteral("r1"), house_fixture::guest_no(1),
                      {{QStringLiteral("count"), dec("3")}});
        h.reservation(QStringLiteral("R2"), QStringLiteral("r2"), house_fixture::guest_no(2),
                      {{QStringLiteral("count"), dec("1")}});
        for (int i = 1; i <= 3; ++i)
            h.path(QStringLiteral("R1"), i, fixtures::ymd(2026, 5, i), 1, 1);
        // In key order this row comes right after the last path of R1, so a step too far lands on
        // it.
        h.path(QStringLiteral("R2"), 1, fixtures::ymd(2026, 6, 1), 1, 1);
        db::cursor& head = h.session().open(QStringLiteral("s_reser"));
        db::cursor& paths = h.session().open(QStringLiteral("s_reser_p"));
        // The order has to be set before the seeks, which look up organisation, firm and ident in
        // it. Stepping then runs along the same order.
        head.set_order(QStringLiteral("lkey"));
        paths.set_order(QStringLiteral("lkey"));
        QVERIFY(head.seek(h.org() + h.firm() + house_fixture::ident(QStringLiteral("R1"))));
        // The key names no path number, so the seek stops at the first of the three paths.
        QVERIFY(paths.seek(h.org() + h.firm() + house_fixture::ident(QStringLiteral("R1"))));

        path p;
        // The stepper works on the caller's cursors. Both must stand on the same reservation
        // before refresh() is called.
        p.head = &head;
        p.paths = &paths;
        p.refresh();
        QCOMPARE(p.d_count->value().text(), QStringLiteral("1/3"));
        // Command2 steps forward and Command3 back. On the first path only forward is open.
        QVERIFY(p.Command2->isEnabled());
        QVERIFY(!p.Command3->isEnabled());
        p.Command2->click();
        p.Command2->click();
        QCOMPARE(p.d_count->value().text(), QStringLiteral("3/3"));
        QVERIFY(!p.Command2->isEnabled());
        // Disabled: code meets the same refusal as a click.
        p.next_path();
        QCOMPARE(p.d_count->value().text(), QStringLiteral("3/3"));
        p.Command3->click();
        QCOMPARE(p.d_count->value().text(), QStringLiteral("2/3"));

        // A head that counts more paths than stored: the step off the reservation comes
        // back to its first path rather than showing the next reservation's.
        head.replace(QStringLiteral("count"), xbase::value(dec("4")));
        // From path 2 the first click reaches 3, and the button stays on because 3 is below 4. The
        // second click runs off the end of R1.
        p.Command2->click();
        p.Command2->click();
        QCOMPARE(p.d_count->value().text(), QStringLiteral("1/4"));
        // The text alone would not prove it, as the path of R2 is also number 1. The ident shows
        // whose row it is.
        QCOMPARE(paths.get(QStringLiteral("ident")).text(), house_fixture::ident(QStringLiteral("R1")));

        // One path: both buttons off.
        QVERIFY(head.seek(h.org() + h.firm() + house_fixture::ident(QStringLiteral("R2"))));
        // Moving the head alone is not enough: the path cursor would still stand on R1.
        QVERIFY(paths.seek(h.org() + h.firm() + house_fixture::ident(QStringLiteral("R2"))));
        p.refresh();
        QCOMPARE(p.d_count->value().text(), QStringLiteral("1/1"));
        QVERIFY(!p.Command2->isEnabled());
        QVERIFY(!p.Command3->isEnabled());
    }
};

QTEST_MAIN(test_selection)
#include "test_selection.moc"

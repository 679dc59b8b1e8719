// The balance view and the closing form driven through their controls: the view of the
// user's house lists its balance accounts and shows new bookings when the window is
// activated again, a pooled house its pool's journal number; the closing form asks before it closes, refuses while desks are open when
// the text row says so, and after its closing the view shows what was brought forward. On the
// files and on the server.
#include <QtTest>

#include <QApplication>
#include <QLabel>
#include <QTreeWidget>

#include "fixtures/form_desk.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvgridbase.h"
#include "framework/globals.h"
#include "money/a_accstock.h"
#include "money/a_journal_closing.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::form_desk;
using fixtures::house_fixture;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QDateTime now(QDate(2030, 6, 10), QTime(9, 30));

QString account_control(const QString& carry)
{
    QString c(46, u' ');
    c[34] = u'R';
    c.replace(35, 8, xbase::padr(carry, 8));
    return c;
}

void line(house_fixture& h, const char* account, const char* jtype, const char* amount, long long journalno = 5)
{
    h.insert(s("s_journal"), {{s("ident"), s("002011")}, {s("journal"), s("01")}, {s("journalno"), xbase::decimal(journalno)},
                              {s("jtype"), s(jtype)}, {s("account_j"), s(account)}, {s("eamount"), dec(amount)},
                              {s("ecurrency"), s("EUR ")}, {s("jposno"), s("002")}});
}

// House 001/001, journal 01 number 5; workstation K1 at desk 002 (safe 009); accounts A, B.
void house(form_desk& d)
{
    d.h.house();
    d.h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("01")}, {s("nnumber"), dec("5")},
                              {s("nnumber2"), dec("100")}});
    d.h.code(s("pos"), s("K1 "), s("002"));
    d.h.code(s("posd"), s("002"), s("009"));
    d.h.code(s("account"), s("A"), account_control(s("AF")), s("Account A"));
    d.h.code(s("account"), s("B"), account_control(s("BF")), s("Account B"));
    line(d.h, "A", "P", "100.00");
    line(d.h, "B", "S", "40.00");
}

QStringList view(money::a_accstock& f)
{
    QStringList out;
    db::cursor& w = f.session().at(s("w_accstock"));
    for (bool ok = w.go_top(); ok && !w.eof(); ok = w.skip())
        if (!w.is_deleted())
            out << QStringList{w.text(s("account")).trimmed(), w.number(s("amount1")).normalized().to_qstring(),
                               w.number(s("amount2")).normalized().to_qstring(), w.number(s("amount3")).normalized().to_qstring()}
                       .join(u':');
    return out;
}

}  // namespace

class test_balance_forms : public QObject {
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

    void balance_view()
    {
        form_desk d;
        house(d);
        d.ready();
        money::a_accstock f;
        f.start();
        QCOMPARE(f.journal, s("01"));
        QCOMPARE(f.journalno, 5LL);
        QCOMPARE(view(f), (QStringList{s("A:100:100:0"), s("B:-40:-40:0")}));
        line(d.h, "A", "S", "30.00");
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(&f, &activate);
        QCOMPARE(view(f), (QStringList{s("A:70:70:0"), s("B:-40:-40:0")}));
    }

    // A house in a configuration pool of its own: its journal row (journal 02, number 3)
    // gives the number whose balances the view shows; the house without pool keeps the
    // installation's row. Every line of the number counts, whichever house booked it.
    void balance_view_of_a_pooled_house()
    {
        form_desk d;
        house(d);
        d.h.house_of(s("001"), s("002"));
        d.h.insert(s("c_pool"), {{s("org"), s("001")}, {s("firm"), s("002")}, {s("field"), QString()}, {s("pool"), s("P1")}});
        d.h.insert(s("c_number"), {{s("pool"), s("P1")}, {s("field"), s("journalno")}, {s("anumber"), s("02")},
                                  {s("nnumber"), dec("3")}, {s("nnumber2"), dec("10")}});
        const auto line02 = [&](const char* firm, const char* account, const char* amount) {
            d.h.insert(s("s_journal"), {{s("org"), s("001")}, {s("firm"), s(firm)}, {s("ident"), s("002021")},
                                        {s("journal"), s("02")}, {s("journalno"), dec("3")}, {s("jtype"), s("P")},
                                        {s("account_j"), s(account)}, {s("eamount"), dec(amount)},
                                        {s("ecurrency"), s("EUR ")}, {s("jposno"), s("002")}});
        };
        line02("002", "A", "7.00");
        line02("001", "A", "1.00");
        d.ready();
        money::a_accstock f;
        f.start();
        QCOMPARE(f.journal + u'/' + QString::number(f.journalno), s("01/5"));
        f.house_chosen(s("002"));
        QCOMPARE(f.journal + u'/' + QString::number(f.journalno), s("02/3"));
        QCOMPARE(view(f), (QStringList{s("A:8:8:0"), s("B:0:0:0")}));
        f.house_chosen(s("001"));
        QCOMPARE(f.journal + u'/' + QString::number(f.journalno), s("01/5"));
        QCOMPARE(view(f), (QStringList{s("A:100:100:0"), s("B:-40:-40:0")}));
    }

    // The closing form: answered "no" nothing happens; an open desk refuses while the text row
    // exists; answered "yes" the number is closed and carried forward, and the view shows the
    // new number with what was brought forward.
    void closing_form()
    {
        form_desk d;
        house(d);
        d.h.insert(s("s_jhead"), {{s("ident"), s("00201         99")}, {s("jnumber"), dec("1")}, {s("journal"), s("01")},
                                  {s("journalno"), dec("5")}, {s("journalpno"), dec("99")}, {s("jposno"), s("002")},
                                  {s("jdayno"), s("2030061001")}, {s("transact"), s("40")}});
        d.h.insert(s("c_number"), {{s("field"), s("pos-002")}, {s("anumber"), s("2030061001")}});
        d.ready();
        money::a_journal_closing f(s("001"), s("001"));
        f.start();
        QCOMPARE(f.d_journalno->text(), s("5"));
        QCOMPARE(f.openstatus, s("X"));
        d.answer = 2;
        QVERIFY(!f.close_number());  // desk 002 open: refused before the question
        QCOMPARE(d.told.size(), 1);
        QVERIFY(d.told.front().contains(s("still open")));

        d.h.raw_sql(s("hqvar"), s("UPDATE c_number SET anumber = '2030061001 C' WHERE trim(field) = 'pos-002'"));
        d.told.clear();
        QVERIFY(!f.close_number());  // answered "Cancel"
        QCOMPARE(d.told.size(), 1);
        QVERIFY2(d.told.front().contains(s("Go ahead?")), qPrintable(d.told.join(u'|')));
        d.answer = 1;
        QVERIFY(f.close_number());
        QVERIFY(!f.cmdjournal->isEnabled());

        money::a_accstock v;
        v.start();
        QCOMPARE(v.journalno, 6LL);
        QCOMPARE(view(v), (QStringList{s("A:100:0:100"), s("B:-40:0:-40")}));
    }
};

QTEST_MAIN(test_balance_forms)

#include "test_balance_forms.moc"

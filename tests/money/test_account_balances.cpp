// Account balances: which entries of the account list are balance accounts, a balance as the
// signed sum of its lines (payments positive), what was brought forward converted into the
// account's own currency, and the property that after any sequence of bookings, voids,
// closings and forwards every balance equals the sum over its lines and every forward
// carries each account's total into the new number, balanced to zero.
#include <QtTest>

#include <QRandomGenerator>

#include "engines/money/account_balances.h"
#include "engines/money/journal_closing.h"
#include "fixtures/house_fixture.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using fixtures::dec;
using fixtures::house_fixture;
namespace bal = engines::money::account_balances;

namespace {

QString s(const char* t) { return QString::fromUtf8(t); }
const QDateTime now(QDate(2030, 6, 10), QTime(9, 30));

void reset()
{
    framework::g() = {};
    framework::g().inst.g_currency = s("EUR ");
    framework::g().user.g_user = s("ANNA");
    framework::g().run.g_pos = s("K1 ");
}

// An "account" control: type at 35, carry-forward account at 36-43, report flag at 46.
QString account_control(QChar type, const QString& carry, QChar flag = u' ')
{
    QString c(46, u' ');
    c[34] = type;
    c.replace(35, 8, xbase::padr(carry, 8));
    c[45] = flag;
    return c;
}

// House 001/001, journal "01" number 5; workstation K1 at desk 002 whose safe is 009.
void base(house_fixture& h)
{
    h.house();
    h.insert(s("c_number"), {{s("field"), s("journalno")}, {s("anumber"), s("01")}, {s("nnumber"), dec("5")},
                            {s("nnumber2"), dec("100")}});
    h.code(s("pos"), s("K1 "), s("002"));
    h.code(s("posd"), s("002"), s("009"));
    h.code(s("account"), s("99999"), account_control(u'A', {}), s("Balance"));
}

struct line_spec {
    long long journalno;
    QString account;
    QString jtype;
    xbase::decimal eamount, eround, etaxa;
    QString currency = QStringLiteral("EUR ");
};

void line(house_fixture& h, const line_spec& l)
{
    h.insert(s("s_journal"), {{s("ident"), s("002011")},
                              {s("journal"), s("01")},
                              {s("journalno"), xbase::decimal(l.journalno)},
                              {s("jtype"), l.jtype},
                              {s("account_j"), l.account},
                              {s("eamount"), l.eamount},
                              {s("amount"), l.eamount},
                              {s("eround"), l.eround},
                              {s("etaxa"), l.etaxa},
                              {s("ecurrency"), l.currency}});
}

// The balance of an account read straight from the stored lines, as the definition says.
xbase::decimal stored_balance(db::session& ss, long long journalno, const QString& account)
{
    xbase::decimal sum;
    ss.read_rows(s("SELECT jtype, eamount, eround, etaxa FROM s_journal WHERE journal = '01' AND journalno = ? AND account_j = ?"),
                 {xbase::value(xbase::decimal(journalno)), xbase::value(xbase::padr(account, 15))},
                 [&](const std::vector<xbase::value>& r) {
                     const xbase::decimal v = r[1].number() + r[2].number() - r[3].number();
                     sum = xbase::rtrim(r[0].text()) == u"P" ? sum + v : sum - v;
                     return true;
                 });
    return sum;
}

QString money(const xbase::decimal& d) { return d.normalized().to_qstring(); }

}  // namespace

class test_account_balances : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        reset();
        os::clock::set(now);
    }
    void cleanup() { os::clock::reset(); }

    void balance_accounts_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("carry");
        QTest::newRow("type R with carry") << account_control(u'R', s("C1")) << true << s("C1      ");
        QTest::newRow("report flag Y") << account_control(u'R', s("C1"), u'Y') << true << s("C1      ");
        QTest::newRow("report flag N") << account_control(u'R', s("C1"), u'N') << false << s("C1      ");
        QTest::newRow("blank carry") << account_control(u'R', {}) << false << s("        ");
        QTest::newRow("other type") << account_control(u'A', s("C1")) << false << s("C1      ");
        QTest::newRow("short control") << s("R") << false << s("        ");
    }
    void balance_accounts()
    {
        QFETCH(QString, control);
        QFETCH(bool, listed);
        QFETCH(QString, carry);
        QCOMPARE(bal::is_balance_account(control), listed);
        QCOMPARE(bal::carry_forward(control), carry);
    }

    // The list: balance accounts only, in code order; a deleted entry left out, a disabled
    // one kept; an account without lines shows 0.00 in all three amounts; a payment of 50.00
    // and an article line of 20.00 give 30.00; rounding and tax parts count.
    void balances_of_a_number()
    {
        house_fixture h;
        base(h);
        h.code(s("account"), s("CASH"), account_control(u'R', s("CASHF")), s("Cash"));
        h.code(s("account"), s("BANK"), account_control(u'R', s("BANKF")), s("Bank"));
        h.code(s("account"), s("EMPTY"), account_control(u'R', s("EMPTYF")), s("Empty"));
        h.code(s("account"), s("NOREP"), account_control(u'R', s("NOREPF"), u'N'), s("Not reported"));
        h.insert(s("c_code"), {{s("field"), s("account")}, {s("code"), s("GONE")}, {s("delete"), s("Y")},
                               {s("control"), account_control(u'R', s("GONEF"))}});
        h.insert(s("c_code"), {{s("field"), s("account")}, {s("code"), s("OFF")}, {s("disable"), s("Y")},
                               {s("control"), account_control(u'R', s("OFFF"))}});
        line(h, {5, s("CASH"), s("P"), dec("50.00"), dec("0"), dec("0")});
        line(h, {5, s("CASH"), s("S"), dec("20.00"), dec("0"), dec("0")});
        line(h, {5, s("CASHF"), s("P"), dec("7.50"), dec("0"), dec("0")});
        line(h, {5, s("BANK"), s("P"), dec("10.00"), dec("0.04"), dec("1.00")});
        line(h, {4, s("BANK"), s("P"), dec("999.00"), dec("0"), dec("0")});  // another number
        nelv& n = h.config(s("a_accstock"));
        const std::vector<bal::balance_row> rows = bal::rows(n, framework::g(), s("01"), 5);
        QStringList got;
        for (const bal::balance_row& r : rows)
            got << QStringList{r.account.trimmed(), r.descript, r.currency.trimmed(), money(r.amount1), money(r.amount2),
                               money(r.amount3)}
                       .join(u':');
        QCOMPARE(got, (QStringList{s("BANK:Bank:EUR:9.04:9.04:0"), s("CASH:Cash:EUR:37.5:30:7.5"),
                                   s("EMPTY:Empty:EUR:0:0:0"), s("OFF::EUR:0:0:0")}));
    }

    // What was brought forward in another currency is converted into the account's own
    // before the two are added; lines of one account in two currencies are summed in the
    // currency of its first line.
    void forward_in_another_currency()
    {
        house_fixture h;
        base(h);
        h.code(s("account"), s("CASH"), account_control(u'R', s("CASHF")), s("Cash"));
        h.code(s("exchange"), s("CHF EUR "), s("M0.50000000000 2"));
        line(h, {5, s("CASH"), s("P"), dec("10.00"), dec("0"), dec("0")});
        line(h, {5, s("CASHF"), s("P"), dec("30.00"), dec("0"), dec("0"), s("CHF ")});
        nelv& n = h.config(s("a_accstock"));
        const std::vector<bal::balance_row> rows = bal::rows(n, framework::g(), s("01"), 5);
        QCOMPARE(rows.size(), size_t(1));
        const bal::balance_row& r = rows.front();
        QCOMPARE(r.forward_currency.trimmed(), s("CHF"));
        QCOMPARE(money(r.amount3), s("30"));
        QCOMPARE(r.currency.trimmed(), s("EUR"));
        QCOMPARE(money(r.amount2), s("10"));
        QCOMPARE(money(r.amount1), s("25"));

        // a line of the account itself in another currency: converted into its first line's
        line(h, {5, s("CASH"), s("S"), dec("4.00"), dec("0"), dec("0"), s("CHF ")});
        const bal::balance_row mixed = bal::rows(n, framework::g(), s("01"), 5).front();
        QCOMPARE(mixed.currency.trimmed(), s("EUR"));
        QCOMPARE(money(mixed.amount2), s("8"));
        QCOMPARE(money(mixed.amount1), s("23"));
    }

    // Random bookings, voids (a negated copy of a line) and closings with their forwards: after
    // every step each balance is the sum over its stored lines; every forward carries each
    // account's total of the closed number onto its carry-forward account in the new one, and
    // the forward's lines add up to zero on "99999".
    void balances_equal_their_lines()
    {
        house_fixture h;
        base(h);
        const QStringList accounts{s("A1"), s("A2"), s("A3")};
        for (const QString& a : accounts)
            h.code(s("account"), a, account_control(u'R', a + u'F'), a);
        nelv& n = h.config(s("a_journal"));
        db::session& ss = h.session();
        ss.open(s("s_firm")).set_order(s("lkey"));
        ss.at(s("s_firm")).seek(s("001001"));
        engines::money::journal_closing closing(ss, n, framework::g());
        QRandomGenerator rng(20300610);
        std::vector<line_spec> booked;
        long long number = 5;
        int closings = 0;
        for (int step = 0; step < 120; ++step) {
            const int what = int(rng.bounded(20));
            if (what == 0 && !booked.empty()) {
                const std::vector<bal::balance_row> before = bal::rows(n, framework::g(), s("01"), number);
                const engines::money::closing_outcome o = closing.close(s("01"), number, s("Closing"));
                QVERIFY2(o, qPrintable(o.failure.detail()));
                QVERIFY(o.forwarded);
                ++number;
                ++closings;
                xbase::decimal forward_sum;
                for (const bal::balance_row& r : before) {
                    QCOMPARE(money(stored_balance(ss, number, r.carry)), money(r.amount1));
                    forward_sum = forward_sum + r.amount1;
                }
                QCOMPARE(money(stored_balance(ss, number, s("99999"))), money(xbase::decimal() - forward_sum));
                booked.clear();
            } else if (what < 4 && !booked.empty()) {
                line_spec v = booked[rng.bounded(quint32(booked.size()))];
                v.eamount = xbase::decimal() - v.eamount;
                v.eround = xbase::decimal() - v.eround;
                v.etaxa = xbase::decimal() - v.etaxa;
                line(h, v);
            } else {
                const QString account = accounts[int(rng.bounded(3))] + (rng.bounded(4) == 0 ? s("F") : QString());
                const auto cents = [&](int max) { return xbase::decimal((long long)(rng.bounded(max)) - max / 2) / xbase::decimal(100); };
                const line_spec l{number, account, rng.bounded(2) ? s("P") : s("S"), cents(200000), cents(10), cents(4000)};
                line(h, l);
                booked.push_back(l);
            }
            for (const bal::balance_row& r : bal::rows(n, framework::g(), s("01"), number)) {
                QCOMPARE(money(r.amount2), money(stored_balance(ss, number, r.account)));
                QCOMPARE(money(r.amount3), money(stored_balance(ss, number, r.carry)));
                QCOMPARE(money(r.amount1), money(r.amount2 + r.amount3));
            }
        }
        QVERIFY(closings >= 2);
    }
};

QTEST_GUILESS_MAIN(test_account_balances)
#include "test_account_balances.moc"

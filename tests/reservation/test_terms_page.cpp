// The terms page of the reservation form, driven as a user types: the locks a confirmed
// entry sets, the due-date rows and their grid, the deposit postings onto a bill, the
// guarantee's cancellation terms, the cancellation window, the cash program's balances and
// the card pre-authorisation with its sealed card log row; the saves keep what the page
// set, on the files and on the server.
#include <QtTest>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QVBoxLayout>

#include "engines/prices/cash_program.h"
#include "fixtures/house_fixture.h"
#include "framework/card_log.h"
#include "framework/device_secrets.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/m_errormsg.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/devices/card_terminal_sim.h"
#include "reser_desk.h"
#include "reservation/form/s_reser.h"
#include "reservation/form/terms_page.h"
#include "reservation/reservation_forms.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;
using reservation::s_reser;
using xbase::value;

namespace {

QString g(int n) { return house_fixture::guest_no(n); }
QString key_of(const QString& tag) { return QStringLiteral("001001") + house_fixture::ident(tag); }

// A billing page that does what the posting buttons ask of it in the form's buffers: a
// new open head, lines on the current head, the payments.
class fake_billing : public QWidget, public reservation::terms_billing {
public:
    fake_billing(s_reser& form, QWidget* parent) : QWidget(parent), form_(form) { setObjectName(QStringLiteral("page")); }
    static inline bool refuses = false;   // makes no bill, as a billing page that cannot
    void add_bill() override
    {
        ++bills;
        if (refuses)
            return;
        db::cursor& h = form_.session().at(QStringLiteral("s_reser"));
        db::cursor& j = form_.session().at(QStringLiteral("s_jhead"));
        const long long n = h.number(QStringLiteral("jnumber")).to_int() + 1;
        h.replace(QStringLiteral("jnumber"), value(xbase::decimal(n)));
        j.append();
        for (const char* f : {"org", "firm", "ident"})
            j.replace(QString::fromLatin1(f), value(h.text(QString::fromLatin1(f))));
        j.replace(QStringLiteral("jnumber"), value(xbase::decimal(n)));
        j.replace(QStringLiteral("currency"), value(QStringLiteral("EUR")));
    }
    void add_line(const QString& article, const xbase::decimal& price) override
    {
        db::cursor& j = form_.session().at(QStringLiteral("s_jhead"));
        db::cursor& l = form_.session().at(QStringLiteral("s_journal"));
        l.append();
        for (const char* f : {"org", "firm", "ident", "jnumber"})
            l.replace(QString::fromLatin1(f), j.get(QString::fromLatin1(f)));
        l.replace(QStringLiteral("article"), value(article));
        l.replace(QStringLiteral("jquantity"), value(dec("1")));
        l.replace(QStringLiteral("pricea"), value(price));
        lines.emplace_back(article.trimmed(), price.to_qstring());
    }
    void set_payment(int which, const xbase::decimal& amount) override
    {
        form_.session().at(QStringLiteral("s_jhead")).replace(QStringLiteral("jpamount%1").arg(which), value(amount));
        payments.emplace_back(which, amount.to_qstring());
    }
    void focus_issue() override { ++focused; }

    int bills = 0, focused = 0;
    std::vector<std::pair<QString, QString>> lines;
    std::vector<std::pair<int, QString>> payments;

private:
    s_reser& form_;
};

// The cash program's balance query, answering -123.45 in DM while `answer` is 0.
struct fake_cash : engines::prices::cash_program {
    int answer = 0;
    std::vector<QString> sent;
    bool available(const QString& name) override { return name == QLatin1String("vx58"); }
    std::optional<int> call(const QString&, std::vector<QString>& buffers) override
    {
        sent = buffers;
        if (answer == 0) {
            buffers[1].replace(9, 9, QStringLiteral("00012345-"));
            buffers[1][35] = u'D';
        }
        return answer;
    }
};

fake_billing* billing_of(s_reser& f)
{
    for (QWidget* w : f.findChildren<QWidget*>(QStringLiteral("page")))
        if (auto* b = dynamic_cast<fake_billing*>(w))
            return b;
    return nullptr;
}

// A house that keeps due dates, with reservation R1 of guest 1 arriving 2030-06-10 for
// 3 nights, a type whose deposit switches leave the deposits as typed.
struct desk : fixtures::form_desk {
    explicit desk(const fixtures::row& house_fields = {}, const fixtures::row& head = {})
    {
        h.house(fixtures::joined({{QStringLiteral("term_st"), QStringLiteral("Y")}, {QStringLiteral("nelvpos_st"), QStringLiteral("0")}},
                                 house_fields));
        h.guest(g(1), QStringLiteral("ST"), {{QStringLiteral("name1"), QStringLiteral("North Star Travel")}});
        fixtures::row rf{{QStringLiteral("store"), QStringLiteral("Y")},      {QStringLiteral("st_pinad1"), QStringLiteral("N")},
                         {QStringLiteral("st_pinad2"), QStringLiteral("N")},  {QStringLiteral("st_cancel"), QStringLiteral("Y")},
                         {QStringLiteral("st_expire"), QStringLiteral("Y")},  {QStringLiteral("st_credit"), QStringLiteral("Y")},
                         {QStringLiteral("cancell"), false},                   {QStringLiteral("match1"), QStringLiteral("NORTH")}};
        rf.insert(rf.end(), head.begin(), head.end());
        h.reservation(QStringLiteral("R1"), QStringLiteral("1"), g(1), rf);
        h.path(QStringLiteral("R1"), 1, ymd(2030, 6, 10), 3, 2);
        ready();
    }

    // The form on R1 with page 5 shown, in browse mode.
    std::unique_ptr<s_reser> open()
    {
        std::unique_ptr<s_reser> f = reser_test::form_on(key_of(QStringLiteral("R1")), 5);
        f->refresh_form();
        return f;
    }
    // ... in edit mode.
    std::unique_ptr<s_reser> edit()
    {
        auto f = open();
        f->btns->cmdedit_click();
        f->refresh_form();
        return f;
    }
    // The stored head of R1 (a cursor of the fixture's own session, read again).
    db::cursor& stored()
    {
        db::session& s = h.session();
        db::cursor& c = s.is_open(QStringLiteral("t_reser")) ? s.at(QStringLiteral("t_reser")) : s.open(QStringLiteral("s_reser"), QStringLiteral("t_reser"));
        c.set_order(QStringLiteral("lkey"));
        c.refresh();
        c.seek(key_of(QStringLiteral("R1")), db::seek_mode::exact);
        return c;
    }
    std::vector<QString> stored_dates()
    {
        db::session& s = h.session();
        db::cursor& c = s.is_open(QStringLiteral("t_dates")) ? s.at(QStringLiteral("t_dates")) : s.open(QStringLiteral("s_dates"), QStringLiteral("t_dates"));
        c.set_order(QStringLiteral("lkey"));
        c.refresh();
        std::vector<QString> types;
        for (bool ok = c.seek(key_of(QStringLiteral("R1"))); ok && !c.eof() && c.text(QStringLiteral("ident")) == house_fixture::ident(QStringLiteral("R1")); ok = c.skip(1))
            types.push_back(c.text(QStringLiteral("datetype")));
        return types;
    }
};

reservation::terms_page& page(s_reser& f) { return *forms::find_page<reservation::terms_page>(f); }

forms::form_control& control(s_reser& f, const QString& name) { return reser_test::control(&page(f), name); }

bool type_in(s_reser& f, const QString& name, const value& v) { return reser_test::type_in(&page(f), name, v); }

db::cursor& head(s_reser& f) { return f.session().at(QStringLiteral("s_reser")); }
bool shown_on_page(s_reser& f, const QString& name) { return control(f, name).widget()->isVisibleTo(&page(f)); }

// The card flow's configuration: desk D01 for workstation "D1", its shift, the journal.
void card_desk(house_fixture& h, bool desk_counter = true, bool journal = true)
{
    h.code(QStringLiteral("pos"), QStringLiteral("D1"), QStringLiteral("D01"));
    if (desk_counter)
        h.insert(QStringLiteral("c_number"), {{QStringLiteral("field"), QStringLiteral("pos-d01")}, {QStringLiteral("anumber"), QStringLiteral("2030060102")}});
    if (journal)
        h.insert(QStringLiteral("c_number"), {{QStringLiteral("field"), QStringLiteral("journalno")},
                                              {QStringLiteral("anumber"), QStringLiteral("J1")},
                                              {QStringLiteral("nnumber"), dec("42")},
                                              {QStringLiteral("nnumber2"), dec("7")}});
}

long long card_rows(house_fixture& h)
{
    db::cursor& c = h.session().is_open(QStringLiteral("t_cc")) ? h.session().at(QStringLiteral("t_cc")) : h.session().open(QStringLiteral("s_cc"), QStringLiteral("t_cc"));
    c.refresh();
    return c.count();
}

QString shown_message()
{
    m_errormsg* w = m_errormsg::find();
    return w ? w->text() : QString();
}

}  // namespace

class test_terms_page : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        reservation::register_forms();
        s_reser::set_page_content(QStringLiteral("s_reser11"), [](s_reser& form, QWidget* page) {
            auto* lay = page->layout() ? page->layout() : new QVBoxLayout(page);
            lay->addWidget(new fake_billing(form, page));
        });
    }
    void init()
    {
        reser_test::sign_on();
        devices::install_card_driver(QStringLiteral("card2"), {});
        engines::prices::set_cash_program({});
    }

    // A confirmed entry that changed its field locks what the derivations would recompute;
    // the same value again locks nothing; a date its type does not keep is cleared. The
    // save keeps values and locks.
    void locks_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("typed");     // text of the entry ("" = the field as it stands)
        QTest::addColumn<QString>("lock");      // the lock expected ticked, or none
        QTest::addColumn<QString>("before");    // a head field set before: name=value
        QTest::newRow("deposit 1 due date") << "i_pinad1d" << "20300501" << "pinad1l" << "";
        QTest::newRow("deposit 2 amount with its due date") << "i_pinad2" << "80" << "pinad2l" << "pinad2d=20300501";
        QTest::newRow("deposit 2 amount without a due date: no lock") << "i_pinad2" << "80" << "" << "";
        QTest::newRow("deposit 1 currency with its due date") << "i_pinad1c" << "USD" << "pinad1l" << "pinad1d=20300501";
        QTest::newRow("deposit 1 currency without a due date: no lock") << "i_pinad1c" << "USD" << "" << "";
        QTest::newRow("deposit 3 amount: no lock") << "i_pinad3" << "30" << "" << "";
        QTest::newRow("cancellation date") << "i_canceld" << "20300601" << "cancell" << "";
        QTest::newRow("cancellation stage") << "i_cancelp2" << "50" << "cancell" << "";
        QTest::newRow("option expiry") << "i_expire" << "20300520" << "expirel" << "";
        QTest::newRow("credit due") << "i_creditdue" << "20300620" << "creditduel" << "";
        QTest::newRow("unchanged amount") << "i_pinad2" << "" << "" << "pinad2=80";
    }
    void locks()
    {
        QFETCH(QString, input);
        QFETCH(QString, typed);
        QFETCH(QString, lock);
        QFETCH(QString, before);
        fixtures::row hf;
        const QString bf = before.section(u'=', 0, 0), bv = before.section(u'=', 1);
        if (bf.endsWith(u'd'))
            hf.emplace_back(bf, value(ymd(bv.left(4).toInt(), bv.mid(4, 2).toInt(), bv.right(2).toInt())));
        else if (!before.isEmpty())
            hf.emplace_back(bf, value(xbase::decimal::parse(bv).value()));
        desk d({}, hf);
        auto f = d.edit();
        QVERIFY(f->btns->editmode());
        forms::form_control& c = control(*f, input);
        QVERIFY(forms::enter(c));
        if (typed.size() == 8)
            forms::set(c, value(ymd(typed.left(4).toInt(), typed.mid(4, 2).toInt(), typed.right(2).toInt())));
        else if (c.kind() == forms::control_kind::combo_box)
            forms::set(c, value(typed));
        else if (!typed.isEmpty())
            forms::set(c, value(xbase::decimal::parse(typed).value()));
        QVERIFY(forms::confirm(c));
        for (const char* l : {"pinad1l", "pinad2l", "pinad3l", "cancell", "expirel", "creditduel"})
            QCOMPARE(head(*f).logical(QString::fromLatin1(l)), lock == QLatin1String(l));
        f->btns->cmdadd_click();
        QVERIFY(!f->btns->editmode());
        for (const char* l : {"pinad1l", "pinad2l", "pinad3l"})
            QCOMPARE(d.stored().logical(QString::fromLatin1(l)), lock == QLatin1String(l));
        if (!lock.isEmpty())
            QVERIFY(d.stored().logical(lock));
    }

    // A due date typed and cleared again leaves the deposit unlocked, and a lock the row was
    // read with stays; the save stores what the page holds.
    void typed_and_cleared_date_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("unlocked deposit") << false;
        QTest::newRow("deposit read locked") << true;
    }
    void typed_and_cleared_date()
    {
        QFETCH(bool, locked);
        desk d({}, {{QStringLiteral("pinad1"), dec("40")}, {QStringLiteral("pinad1l"), locked}});
        auto f = d.edit();
        QVERIFY(type_in(*f, QStringLiteral("i_pinad1d"), value(ymd(2030, 5, 1))));
        QVERIFY(head(*f).logical(QStringLiteral("pinad1l")));
        QVERIFY(type_in(*f, QStringLiteral("i_pinad1d"), value(xbase::date())));
        QCOMPARE(head(*f).logical(QStringLiteral("pinad1l")), locked);
        f->btns->cmdadd_click();
        QVERIFY(!f->btns->editmode());
        QCOMPARE(d.stored().logical(QStringLiteral("pinad1l")), false);
        QCOMPARE(d.stored().number(QStringLiteral("pinad1")), dec("40"));
    }

    // The page's refresh derives the deposit's due date from the house's terms; confirming
    // that date as it stands locks the deposit, so that it is no longer derived.
    void derived_date_confirmed_locks()
    {
        desk d({{QStringLiteral("tpinad1d"), dec("30")}, {QStringLiteral("termpinad1"), dec("20")}},
               {{QStringLiteral("st_pinad1"), QStringLiteral("Y")}, {QStringLiteral("count"), dec("1")}});
        auto f = d.edit();
        QCOMPARE(head(*f).day(QStringLiteral("pinad1d")), ymd(2030, 5, 11));
        QVERIFY(!head(*f).logical(QStringLiteral("pinad1l")));
        forms::form_control& c = control(*f, QStringLiteral("i_pinad1d"));
        QVERIFY(forms::enter(c));
        QVERIFY(forms::confirm(c));
        QVERIFY(head(*f).logical(QStringLiteral("pinad1l")));
    }

    // Dates a type does not keep are cleared on confirmation; kept ones follow into their
    // due-date row, which the save stores.
    void dates_follow_the_terms()
    {
        desk d({}, {{QStringLiteral("st_expire"), QStringLiteral(" ")}});
        auto f = d.edit();
        QVERIFY(type_in(*f, QStringLiteral("i_expire"), value(ymd(2030, 5, 20))));
        QVERIFY(head(*f).day(QStringLiteral("expire")).empty());
        QVERIFY(!head(*f).logical(QStringLiteral("expirel")));
        QVERIFY(type_in(*f, QStringLiteral("i_pinad1d"), value(ymd(2030, 5, 1))));
        QVERIFY(type_in(*f, QStringLiteral("i_creditdue"), value(ymd(2030, 6, 20))));
        QVERIFY(type_in(*f, QStringLiteral("i_st_conf"), value(QStringLiteral("N"))));
        QVERIFY(type_in(*f, QStringLiteral("i_st_confd"), value(ymd(2030, 5, 15))));
        f->btns->cmdadd_click();
        QVERIFY(!f->btns->editmode());
        const auto types = d.stored_dates();
        for (const char* t : {"05", "10", "20"})
            QVERIFY2(std::find(types.begin(), types.end(), QString::fromLatin1(t)) != types.end(), t);
        QVERIFY(std::find(types.begin(), types.end(), QStringLiteral("25")) == types.end());
        // a cleared confirmation state empties its date and its row
        f->btns->cmdedit_click();
        QVERIFY(type_in(*f, QStringLiteral("i_st_conf"), value(QStringLiteral(" "))));
        QVERIFY(head(*f).day(QStringLiteral("st_confd")).empty());
        f->btns->cmdadd_click();
        const auto after = d.stored_dates();
        QVERIFY(std::find(after.begin(), after.end(), QStringLiteral("05")) == after.end());
    }

    // The keyboard's road in edit mode: down the payments, then down the cancellation and the
    // card, then the button to the due dates; lock boxes and the reservation number are off it.
    void keyboard_road()
    {
        desk d;
        auto f = d.edit();
        QWidget* p = &page(*f);
        QStringList road;
        for (QWidget* w = p->nextInFocusChain(); w && w != p && road.size() < 80; w = w->nextInFocusChain())
            if (forms::control_of(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(p) && w->isEnabled())
                road << w->objectName();
        QStringList expected;
        for (const char* n : {"1", "2", "3"})
            expected << QStringLiteral("i_pinad%1").arg(n) << QStringLiteral("i_pinad%1d").arg(n) << QStringLiteral("i_pinad%1c").arg(n);
        expected << QStringLiteral("i_st_conf") << QStringLiteral("i_st_confd") << QStringLiteral("i_expire") << QStringLiteral("i_creditdue")
                 << QStringLiteral("i_crediti") << QStringLiteral("i_pinadi") << QStringLiteral("i_match2") << QStringLiteral("i_guarantee")
                 << QStringLiteral("i_canceld");
        for (const char* n : {"1", "2", "3"})
            expected << QStringLiteral("i_canceld%1").arg(n) << QStringLiteral("i_cancelp%1").arg(n);
        expected << QStringLiteral("i_cxl") << QStringLiteral("i_authamount") << QStringLiteral("i_authid") << QStringLiteral("i_authtoken")
                 << QStringLiteral("cmdref") << QStringLiteral("cmddate1");
        QCOMPARE(road, expected);
    }

    // The posting buttons show only for a deposit with amount and due date.
    void posting_buttons_shown()
    {
        desk d({}, {{QStringLiteral("pinad1"), dec("100")}});
        auto f = d.edit();
        QVERIFY(!shown_on_page(*f, QStringLiteral("i_cmdtax1")));
        QVERIFY(type_in(*f, QStringLiteral("i_pinad1d"), value(ymd(2030, 5, 1))));
        QVERIFY(shown_on_page(*f, QStringLiteral("i_cmdtax1")));
        QVERIFY(!shown_on_page(*f, QStringLiteral("i_cmdtax2")));
    }

    // Deposit 1 onto a new bill: one line of the deposit's article and amount; the deposit
    // becomes the credit due, locked; the save stores head, bill and line.
    void post_one_deposit()
    {
        desk d({}, {{QStringLiteral("pinad1"), dec("100")}, {QStringLiteral("pinad1d"), ymd(2030, 5, 1)}});
        d.h.insert(QStringLiteral("c_check"), {{QStringLiteral("form"), QStringLiteral("s_reser")},
                                               {QStringLiteral("field"), QStringLiteral("i_cmdtax1")},
                                               {QStringLiteral("adefault"), QStringLiteral("DEP1")}});
        auto f = d.edit();
        page(*f).post_deposit(1);
        fake_billing* bill = billing_of(*f);
        QVERIFY(bill);
        QCOMPARE(bill->bills, 1);
        QCOMPARE(bill->lines.size(), size_t(1));
        QCOMPARE(bill->lines[0].first, QStringLiteral("DEP1"));
        QCOMPARE(bill->lines[0].second, QStringLiteral("100.00"));
        QCOMPARE(bill->payments, (std::vector<std::pair<int, QString>>{{1, QStringLiteral("0")}}));
        QCOMPARE(bill->focused, 1);
        QCOMPARE(f->active_page(), 11);
        db::cursor& h = head(*f);
        QVERIFY(h.number(QStringLiteral("pinad1")).is_zero());
        QVERIFY(h.day(QStringLiteral("pinad1d")).empty());
        QCOMPARE(h.day(QStringLiteral("creditdue")), ymd(2030, 5, 1));
        QVERIFY(h.logical(QStringLiteral("creditduel")));
        QVERIFY(h.logical(QStringLiteral("pinad1l")));
        QVERIFY(!h.logical(QStringLiteral("pinad2l")));
        f->btns->cmdadd_click();
        QVERIFY(!f->btns->editmode());
        db::cursor& s = d.stored();
        QVERIFY(s.number(QStringLiteral("pinad1")).is_zero());
        QCOMPARE(s.day(QStringLiteral("creditdue")), ymd(2030, 5, 1));
        const auto types = d.stored_dates();
        QVERIFY(std::find(types.begin(), types.end(), QStringLiteral("20")) != types.end());
        QVERIFY(std::find(types.begin(), types.end(), QStringLiteral("10")) == types.end());
        db::cursor& lines = d.h.session().open(QStringLiteral("s_journal"), QStringLiteral("t_journal"));
        QCOMPARE(lines.count([](const db::cursor& c) { return c.text(QStringLiteral("article")).trimmed() == QLatin1String("DEP1"); }), 1LL);
    }

    // Without an open bill of this reservation after the billing page's new bill, nothing
    // is posted.
    void posting_needs_an_open_bill()
    {
        desk d({}, {{QStringLiteral("pinad1"), dec("100")}, {QStringLiteral("pinad1d"), ymd(2030, 5, 1)}});
        auto f = d.edit();
        fake_billing::refuses = true;
        page(*f).post_deposit(1);
        fake_billing::refuses = false;
        QCOMPARE(billing_of(*f)->bills, 1);
        QCOMPARE(head(*f).number(QStringLiteral("pinad1")).to_qstring(), QStringLiteral("100.00"));
        QVERIFY(!head(*f).logical(QStringLiteral("pinad1l")));
    }

    // All deposits onto a new bill: what the zero-rate part of the open bill does not cover
    // under one article, the zero-rate part under the other; deposit 3 keeps its amount.
    void post_all_deposits_data()
    {
        QTest::addColumn<QString>("deposits");   // pinad1, pinad2, pinad3
        QTest::addColumn<QString>("lines");      // article=price, ...
        QTest::newRow("difference and zero rate") << "100,200,300" << "DEP=550.00,DEPN=50.00";
        QTest::newRow("deposits equal the zero rate") << "20,30,0" << "DEPN=50.00";
    }
    void post_all_deposits()
    {
        QFETCH(QString, deposits);
        QFETCH(QString, lines);
        const QStringList dep = deposits.split(u',');
        desk d({}, {{QStringLiteral("pinad1"), value(xbase::decimal::parse(dep[0]).value())},
                    {QStringLiteral("pinad2"), value(xbase::decimal::parse(dep[1]).value())},
                    {QStringLiteral("pinad3"), value(xbase::decimal::parse(dep[2]).value())},
                    {QStringLiteral("pinad3d"), ymd(2030, 5, 20)},
                    {QStringLiteral("pinad"), dec("70")},
                    {QStringLiteral("jnumber"), dec("1")},
                    {QStringLiteral("regcode"), QStringLiteral("D3")}});
        // a type with a third deposit that is kept as entered
        d.h.code(QStringLiteral("regcode"), QStringLiteral("D3"), QString(45, u' ') + u'N');
        d.h.journal_head(QStringLiteral("R1"), 1);
        d.h.journal_line(QStringLiteral("R1"), 1, QStringLiteral("BOOK"), ymd(2030, 6, 10), 1, dec("50"), QStringLiteral("0"), dec("0"));
        for (const auto& [field, article] : {std::pair{"i_cmdtax3", "DEP"}, std::pair{"i_cmdtax3n", "DEPN"}})
            d.h.insert(QStringLiteral("c_check"), {{QStringLiteral("form"), QStringLiteral("s_reser")},
                                                   {QStringLiteral("field"), QString::fromLatin1(field)},
                                                   {QStringLiteral("adefault"), QString::fromLatin1(article)}});
        auto f = d.edit();
        page(*f).post_all_deposits();
        fake_billing* bill = billing_of(*f);
        QVERIFY(bill);
        QStringList got;
        for (const auto& [a, p] : bill->lines)
            got << a + u'=' + p;
        QCOMPARE(got.join(u','), lines);
        QCOMPARE(bill->payments, (std::vector<std::pair<int, QString>>{{2, QStringLiteral("70.00")}, {1, QStringLiteral("0")}}));
        db::cursor& h = head(*f);
        QVERIFY(h.number(QStringLiteral("pinad1")).is_zero());
        QVERIFY(h.number(QStringLiteral("pinad2")).is_zero());
        QCOMPARE(h.number(QStringLiteral("pinad3")), xbase::decimal::parse(dep[2]).value());
        QCOMPARE(h.day(QStringLiteral("creditdue")), ymd(2030, 5, 20));
        for (const char* l : {"pinad1l", "pinad2l", "pinad3l", "creditduel"})
            QVERIFY2(h.logical(QString::fromLatin1(l)), l);
        f->btns->cmdadd_click();
        QVERIFY(!f->btns->editmode());
        QVERIFY(d.stored().logical(QStringLiteral("pinad3l")));
    }

    // A cancellation fee is at most the whole stay: 150 % is refused and leaves the field,
    // 100 % is taken.
    void cancellation_percent_at_most_100()
    {
        desk d;
        auto f = d.edit();
        forms::form_control& c = control(*f, QStringLiteral("i_cancelp2"));
        QVERIFY(forms::enter(c));
        forms::set(c, value(dec("150")));
        QVERIFY(!forms::confirm(c));
        QVERIFY(head(*f).number(QStringLiteral("cancelp2")).is_zero());
        forms::set(c, value(dec("100")));
        QVERIFY(forms::confirm(c));
        QCOMPARE(head(*f).number(QStringLiteral("cancelp2")), dec("100"));
        // typed key by key, the box takes all three places of its mask
        auto* box = qobject_cast<QLineEdit*>(c.widget());
        QVERIFY(box);
        for (const char* typed : {"100", "150", "7"}) {
            box->selectAll();
            QTest::keyClicks(box, QString::fromLatin1(typed));
            QCOMPARE(box->text().remove(u'%').trimmed(), QString::fromLatin1(typed));
        }
    }

    // The terms of a guarantee code shown for an arrival and a booking date.
    void cancellation_terms_data()
    {
        QTest::addColumn<QString>("t1");   // days and percentage of term 1 (4 characters)
        QTest::addColumn<QString>("t4");   // days and percentage of term 4 (5 characters)
        QTest::addColumn<int>("booked_before");   // days before arrival; 0 = no booking date
        QTest::addColumn<QString>("shown1");
        QTest::addColumn<QString>("shown4");
        QTest::newRow("booked early") << "1450" << "30100" << 40 << "05/27/2030 50% (14)" << "05/11/2030 100% (30)";
        QTest::newRow("booked late") << "1450" << "30100" << 20 << "" << "05/21/2030 100% (30)";
        QTest::newRow("no booking date") << "1450" << "30100" << 0 << "05/27/2030 50% (14)" << "05/11/2030 100% (30)";
        QTest::newRow("digit and blank") << "145 " << "" << 0 << "05/27/2030 5 % (14)" << "";
        QTest::newRow("blank and digit") << "14 5" << "" << 0 << "05/27/2030  5% (14)" << "";
    }
    void cancellation_terms()
    {
        QFETCH(QString, t1);
        QFETCH(QString, t4);
        QFETCH(int, booked_before);
        QFETCH(QString, shown1);
        QFETCH(QString, shown4);
        QString terms(151, u' ');
        terms.replace(40, 4, t1);
        if (!t4.isEmpty())
            terms.replace(146, 5, t4);
        QVERIFY(reservation::has_cancellation_terms(terms));
        const xbase::date arrival = ymd(2030, 6, 10);
        const xbase::date booked = booked_before ? arrival.add_days(-booked_before) : xbase::date();
        xbase::settings set = xbase::settings::defaults();
        const auto texts = reservation::cancellation_terms(terms, arrival, booked, set);
        QCOMPARE(texts[0], shown1);
        QCOMPARE(texts[3], shown4);
        QVERIFY(!reservation::has_cancellation_terms(QString(151, u' ')));
    }

    // On the page: a guarantee with terms hides the stage inputs and shows the terms.
    void guarantee_shows_its_terms()
    {
        desk d;
        QString terms(151, u' ');
        terms.replace(40, 4, QStringLiteral("1450"));
        d.h.code(QStringLiteral("guarantee"), QStringLiteral("G14"), terms, QStringLiteral("Fourteen days"));
        auto f = d.edit();
        QVERIFY(shown_on_page(*f, QStringLiteral("i_canceld")));
        QVERIFY(type_in(*f, QStringLiteral("i_guarantee"), value(QStringLiteral("G14"))));
        QCOMPARE(head(*f).text(QStringLiteral("guarantee")).trimmed(), QStringLiteral("G14"));
        QVERIFY(!shown_on_page(*f, QStringLiteral("i_canceld")));
        QVERIFY(shown_on_page(*f, QStringLiteral("d_canceld1")));
        QVERIFY(control(*f, QStringLiteral("d_canceld1")).value().text().endsWith(QStringLiteral("50% (14)")));
        QVERIFY(type_in(*f, QStringLiteral("i_guarantee"), value(QStringLiteral("CARD"))));
        QVERIFY(shown_on_page(*f, QStringLiteral("i_canceld")));
        QVERIFY(!shown_on_page(*f, QStringLiteral("d_canceld1")));
    }

    // The cancellation window shows its two-digit code and stores the chosen one's number.
    void cancellation_window()
    {
        desk d({}, {{QStringLiteral("cancelw"), dec("7")}});
        auto f = d.edit();
        QCOMPARE(control(*f, QStringLiteral("i_cxl")).value().text(), QStringLiteral("07"));
        QVERIFY(type_in(*f, QStringLiteral("i_cxl"), value(QStringLiteral("14"))));
        QCOMPARE(head(*f).number(QStringLiteral("cancelw")).to_int(), 14LL);
        QCOMPARE(control(*f, QStringLiteral("d_cxl")).value().text().trimmed(), QStringLiteral("Free until 2 weeks before arrival"));
        f->btns->cmdadd_click();
        QCOMPARE(d.stored().number(QStringLiteral("cancelw")).to_int(), 14LL);
    }

    // The due-date grid: the confirmation row's tick is the confirmation, the deposit rows'
    // ticks and the automatic rows' dates stay as the terms make them; manual rows come and
    // go, and only they may be deleted.
    void due_date_grid()
    {
        desk d({}, {{QStringLiteral("st_conf"), QStringLiteral("N")}, {QStringLiteral("st_confd"), ymd(2030, 5, 15)},
                    {QStringLiteral("pinad1"), dec("100")}, {QStringLiteral("pinad1d"), ymd(2030, 5, 1)}});
        auto f = d.edit();
        reservation::terms_page& p = page(*f);
        db::cursor& dates = f->session().at(QStringLiteral("s_dates"));
        // the page's refresh derived the rows
        QVERIFY(type_in(*f, QStringLiteral("i_pinad1d"), value(ymd(2030, 5, 2))));
        QVERIFY(type_in(*f, QStringLiteral("i_st_confd"), value(ymd(2030, 5, 16))));
        auto stand = [&](const QString& type) {
            dates.set_order(QStringLiteral("lkey"));
            return dates.seek(key_of(QStringLiteral("R1")) + type);
        };
        QVERIFY(stand(QStringLiteral("05")));
        QVERIFY(p.confirm_date_cell(QStringLiteral("closed"), value(true)));
        QCOMPARE(head(*f).text(QStringLiteral("st_conf")), QStringLiteral("Y"));
        QVERIFY(p.confirm_date_cell(QStringLiteral("closed"), value(false)));
        QCOMPARE(head(*f).text(QStringLiteral("st_conf")), QStringLiteral("N"));
        QVERIFY(stand(QStringLiteral("10")));
        QVERIFY(!p.confirm_date_cell(QStringLiteral("closed"), value(true)));
        QVERIFY(!dates.logical(QStringLiteral("closed")));
        const xbase::datetime before = dates.stamp(QStringLiteral("termdate"));
        QVERIFY(!p.confirm_date_cell(QStringLiteral("termdate"), value(xbase::datetime::from_parts(ymd(2031, 1, 1)))));
        QCOMPARE(dates.stamp(QStringLiteral("termdate")), before);
        QCOMPARE(p.date_menu_entries(), (QList<int>{1}));
        p.delete_date();   // not a manual row: nothing
        QVERIFY(stand(QStringLiteral("10")));

        p.add_date();
        QVERIFY(stand(QStringLiteral("95")));
        QVERIFY(dates.logical(QStringLiteral("autoctrl")));
        QCOMPARE(p.date_menu_entries(), (QList<int>{1, 2}));
        QVERIFY(p.confirm_date_cell(QStringLiteral("termdate"), value(xbase::datetime::from_parts(ymd(2030, 5, 5)))));
        QVERIFY(p.confirm_date_cell(QStringLiteral("terminfo"), value(QStringLiteral("call back"))));
        f->btns->cmdadd_click();
        QVERIFY(!f->btns->editmode());
        auto types = d.stored_dates();
        QVERIFY(std::find(types.begin(), types.end(), QStringLiteral("95")) != types.end());

        f->btns->cmdedit_click();
        QVERIFY(stand(QStringLiteral("95")));
        p.date_menu_chosen(2);
        f->btns->cmdadd_click();
        types = d.stored_dates();
        QVERIFY(std::find(types.begin(), types.end(), QStringLiteral("95")) == types.end());
    }

    // The balance query's record as the cash program reads it, and its answer.
    void balance_record()
    {
        const QByteArray r = reservation::balance_record(QStringLiteral("1800"), QStringLiteral("H"), QStringLiteral("     12 34"), QStringLiteral("ZB"),
                                                         QStringLiteral("0123456789"));
        QCOMPARE(r.size(), 36);
        QCOMPARE(r, QByteArrayLiteral("1800    H00000000 12034ZB0123456789 "));
        QByteArray answer = r;
        answer.replace(9, 9, "00012345-");
        answer[35] = 'D';
        const auto a = reservation::read_balance(answer);
        QCOMPARE(a.amount.to_qstring(), QStringLiteral("-123.45"));
        QCOMPARE(a.currency, QStringLiteral("DM  "));
        answer[17] = ' ';
        answer[35] = ' ';
        QCOMPARE(reservation::read_balance(answer).amount.to_qstring(), QStringLiteral("123.45"));
        QCOMPARE(reservation::read_balance(answer).currency, QStringLiteral("EURO"));
    }

    // With the cash program linked: its balance, the marker while it cannot be asked or
    // fails (never a balance shown before), and the marker is never written.
    void balances_from_the_cash_program()
    {
        desk d({{QStringLiteral("nelvpos_st"), QStringLiteral("1")}, {QStringLiteral("account_p"), QStringLiteral("1800")},
                {QStringLiteral("nelvpos_no"), QStringLiteral("03")}, {QStringLiteral("nelvpos_dr"), QStringLiteral("C")}},
               {{QStringLiteral("pinad"), dec("10")}, {QStringLiteral("pinadc"), QStringLiteral("EUR")},
                {QStringLiteral("reg"), QStringLiteral("     12345")}});
        // no library in the installation's folder of the cash program
        auto f = d.open();
        QCOMPARE(control(*f, QStringLiteral("i_pinad")).display_text(), reservation::terms_page::interface_missing());

        auto cash = std::make_shared<fake_cash>();
        engines::prices::set_cash_program(cash);
        // without the installation's interface constant the program is not asked
        f->refresh_form();
        QCOMPARE(control(*f, QStringLiteral("i_pinad")).display_text(), reservation::terms_page::interface_missing());
        QVERIFY(cash->sent.empty());
        QString problem;
        QVERIFY2(framework::device_secrets::write(d.h.root(), QStringLiteral("cash.constant"), QStringLiteral("0123456789"), problem),
                 qPrintable(problem));
        f->refresh_form();
        QCOMPARE(control(*f, QStringLiteral("i_pinad")).display_text(), QStringLiteral("-123.45"));
        auto* currency = qobject_cast<QComboBox*>(control(*f, QStringLiteral("i_pinadc")).widget());
        QCOMPARE(currency->currentIndex(), -1);
        QCOMPARE(currency->placeholderText(), QStringLiteral("DM  "));
        QCOMPARE(cash->sent.size(), size_t(2));
        QCOMPARE(cash->sent[0], QStringLiteral("ANNA    03  C"));
        QCOMPARE(cash->sent[1].left(9), QStringLiteral("1800    H"));
        QCOMPARE(cash->sent[1].mid(18, 7), QStringLiteral("12345ZB"));
        QCOMPARE(cash->sent[1].mid(25, 10), QStringLiteral("0123456789"));
        cash->answer = 3;
        f->refresh_form();
        QCOMPARE(control(*f, QStringLiteral("i_pinad")).display_text(), reservation::terms_page::interface_missing());

        // confirming the field while it shows the marker leaves the deposit received alone
        f->btns->cmdedit_click();
        f->refresh_form();
        QVERIFY(forms::confirm(control(*f, QStringLiteral("i_pinad"))));
        QCOMPARE(head(*f).number(QStringLiteral("pinad")).to_qstring(), QStringLiteral("10.00"));
        engines::prices::set_cash_program({});
    }

    // A reservation number beyond five digits is never asked by its last five: the boxes
    // show the marker and the cash program is not called.
    void balance_of_a_number_beyond_five_digits()
    {
        desk d({{QStringLiteral("nelvpos_st"), QStringLiteral("1")}, {QStringLiteral("account_p"), QStringLiteral("1800")}},
               {{QStringLiteral("pinad"), dec("10")}, {QStringLiteral("reg"), QStringLiteral("    112345")}});
        auto cash = std::make_shared<fake_cash>();
        engines::prices::set_cash_program(cash);
        auto f = d.open();
        f->refresh_form();
        QCOMPARE(control(*f, QStringLiteral("i_pinad")).display_text(), reservation::terms_page::interface_missing());
        QVERIFY(cash->sent.empty());
        engines::prices::set_cash_program({});
    }

    // A good card: one card log row of the reservation's house, amount 0 with driver "2",
    // the terminal asked for 0.01 in the house currency, details sealed; started in browse
    // mode, the reservation is saved and its own authorisation fields stay as they were.
    void card_preauthorised()
    {
        desk d({}, {{QStringLiteral("authamount"), dec("5")}});
        card_desk(d.h);
        framework::g().run.g_pos = QStringLiteral("D1 ");
        framework::g().inst.g_currency = QStringLiteral("EUR ");
        auto script = std::make_shared<devices::card_terminal_sim::script>();
        script->answers.push_back(devices::card_terminal_sim::approved(QStringLiteral("777")));
        devices::card_terminal_sim::install(QStringLiteral("card2"), script);
        auto f = d.open();
        QVERIFY(!f->btns->editmode());
        page(*f).preauthorise();
        QVERIFY(!f->btns->editmode());
        QVERIFY2(shown_message().isEmpty(), qPrintable(shown_message()));
        QCOMPARE(script->calls.size(), size_t(1));
        QCOMPARE(script->calls[0].amount, QStringLiteral("00000001"));
        QCOMPARE(script->calls[0].sign, QStringLiteral(" "));
        QCOMPARE(script->calls[0].currency, QStringLiteral("EUR "));
        // the prompt the terminal shows is the form's text row
        QCOMPARE(script->calls[0].message, QStringLiteral("Please insert or present the guest's card at the terminal."));
        QCOMPARE(script->calls[0].caption, QStringLiteral("Card check"));

        db::cursor& cc = d.h.session().open(QStringLiteral("s_cc"), QStringLiteral("t_cc"));
        QCOMPARE(cc.count(), 1LL);
        QVERIFY(cc.go_top());
        QCOMPARE(cc.text(QStringLiteral("org")) + cc.text(QStringLiteral("firm")), QStringLiteral("001001"));
        QCOMPARE(cc.text(QStringLiteral("ccvcx")), QStringLiteral("2"));
        QVERIFY(cc.number(QStringLiteral("amount")).is_zero());
        QCOMPARE(cc.text(QStringLiteral("currency")), QStringLiteral("EUR "));
        QCOMPARE(cc.text(QStringLiteral("jposno")), QStringLiteral("D01"));
        QCOMPARE(cc.text(QStringLiteral("jdayno")), QStringLiteral("2030060102"));
        QCOMPARE(cc.text(QStringLiteral("journal")).trimmed(), QStringLiteral("J1"));
        QCOMPARE(cc.number(QStringLiteral("journalno")).to_int(), 42LL);
        QCOMPARE(cc.number(QStringLiteral("journalpno")).to_int(), 7LL);
        QCOMPARE(cc.text(QStringLiteral("cctransr")).trimmed(), QStringLiteral("777"));
        QVERIFY(!cc.text(QStringLiteral("ccdetail1")).contains(QStringLiteral("4111")));

        QString problem;
        const auto keys = framework::card_keys::read(d.h.root(), false, problem);
        QVERIFY2(keys, qPrintable(problem));
        QVERIFY(!os_readable_by_others(d.h.root()));
        const auto opened = framework::card_log::open(cc, *keys);
        QVERIFY(opened);
        QCOMPARE(opened->cardno, QByteArrayLiteral("4111111111111111"));
        QCOMPARE(opened->bankcode, QByteArrayLiteral("12345678"));
        QCOMPARE(opened->detail, QByteArrayLiteral("APPROVED 0.01"));
        QCOMPARE(d.stored().number(QStringLiteral("authamount")).to_qstring(), QStringLiteral("5.00"));
    }

    // With a bill of the reservation current, booked or not, its currency goes to the terminal.
    void card_currency_of_the_bill()
    {
        desk d({}, {{QStringLiteral("jnumber"), dec("1")}});
        d.h.journal_head(QStringLiteral("R1"), 1, {{QStringLiteral("currency"), QStringLiteral("USD")}, {QStringLiteral("jstate"), QStringLiteral("X")}});
        card_desk(d.h);
        framework::g().run.g_pos = QStringLiteral("D1 ");
        framework::g().inst.g_currency = QStringLiteral("EUR ");
        auto script = std::make_shared<devices::card_terminal_sim::script>();
        script->answers.push_back(devices::card_terminal_sim::approved());
        devices::card_terminal_sim::install(QStringLiteral("card2"), script);
        auto f = d.edit();
        page(*f).preauthorise();
        QCOMPARE(script->calls.size(), size_t(1));
        QCOMPARE(script->calls[0].currency, QStringLiteral("USD "));
        QVERIFY(f->btns->editmode());
    }

    // A card log row whose sealed detail or whose identity was changed does not open, nor
    // under other pass phrases.
    void changed_row_does_not_open_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("detail changed") << "UPDATE s_cc SET ccdetail1 = 'QUJD' || SUBSTR(ccdetail1, 5)";
        QTest::newRow("transaction changed") << "UPDATE s_cc SET cctransr = '778'";
        QTest::newRow("house changed") << "UPDATE s_cc SET firm = '002'";
    }
    void changed_row_does_not_open()
    {
        QFETCH(QString, sql);
        desk d;
        card_desk(d.h);
        framework::g().run.g_pos = QStringLiteral("D1 ");
        auto script = std::make_shared<devices::card_terminal_sim::script>();
        script->answers.push_back(devices::card_terminal_sim::approved(QStringLiteral("777")));
        devices::card_terminal_sim::install(QStringLiteral("card2"), script);
        auto f = d.open();
        page(*f).preauthorise();
        QString problem;
        const auto keys = framework::card_keys::read(d.h.root(), false, problem);
        QVERIFY(keys);
        db::cursor& cc = d.h.session().open(QStringLiteral("s_cc"), QStringLiteral("t_cc"));
        QVERIFY(cc.go_top());
        QVERIFY(framework::card_log::open(cc, *keys));
        framework::card_keys other{keys->card + u'x', keys->transaction};
        QVERIFY(!framework::card_log::open(cc, other));
        d.h.raw_sql(QStringLiteral("hqvar"), sql);
        cc.refresh();
        QVERIFY(cc.go_top());
        QVERIFY(!framework::card_log::open(cc, *keys));
    }

    // The terminal's answers and the configuration the flow reads: each failure is the
    // message shown, writes no row, and a click from browse mode saves all the same.
    void card_failures_data()
    {
        QTest::addColumn<QString>("answers");   // result/out_return/out_fl/out_error; ...
        QTest::addColumn<bool>("desk_counter");
        QTest::addColumn<bool>("journal");
        QTest::addColumn<bool>("driver");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("calls");
        QTest::newRow("currency") << "5/0/0/" << true << true << true << "Currency not supported!" << 1;
        QTest::newRow("call failed") << "2/0/0/" << true << true << true << "Interface call failed (dll)!" << 1;
        QTest::newRow("communication") << "0/3/0/" << true << true << true << "Communication Error: 3" << 1;
        QTest::newRow("declined") << "0/0/1/Card declined" << true << true << true << "Card declined" << 1;
        QTest::newRow("cancelled is not shown") << "0/0/1/Cancelled" << true << true << true << "" << 1;
        QTest::newRow("sign-on fails") << "0/90/0/;4/0/0/" << true << true << true << "Interface call failed (dll)!" << 2;
        QTest::newRow("sign-on, second refusal") << "0/90/0/;0/0/0/;0/0/1/173" << true << true << true << "173" << 3;
        QTest::newRow("no desk counter") << "" << false << true << true << "Could not position c_number to POS D01" << 0;
        QTest::newRow("no journal counter") << "ok" << true << false << true
                                            << "Could not get journal, journalno and journalpno from c_number" << 1;
        QTest::newRow("no driver") << "" << true << true << false << "The card terminal driver card2 was not found." << 0;
    }
    void card_failures()
    {
        QFETCH(QString, answers);
        QFETCH(bool, desk_counter);
        QFETCH(bool, journal);
        QFETCH(bool, driver);
        QFETCH(QString, message);
        QFETCH(int, calls);
        desk d;
        card_desk(d.h, desk_counter, journal);
        framework::g().run.g_pos = QStringLiteral("D1 ");
        auto script = std::make_shared<devices::card_terminal_sim::script>();
        for (const QString& a : answers.split(u';', Qt::SkipEmptyParts)) {
            if (a == QLatin1String("ok")) {
                script->answers.push_back(devices::card_terminal_sim::approved());
                continue;
            }
            const QStringList p = a.split(u'/');
            auto ans = devices::card_terminal_sim::status_of(p[1].toInt(), p[3], p[2].toInt());
            ans.result = p[0].toInt();
            script->answers.push_back(ans);
        }
        if (driver)
            devices::card_terminal_sim::install(QStringLiteral("card2"), script);
        auto f = d.open();
        head(*f).replace(QStringLiteral("match2"), value(QStringLiteral("unsaved")));   // reverted by the edit start
        page(*f).preauthorise();
        QCOMPARE(shown_message().trimmed(), message);
        QCOMPARE(int(script->calls.size()), calls);
        QCOMPARE(card_rows(d.h), 0LL);
        QVERIFY(!f->btns->editmode());
        QVERIFY(!d.stored().stamp(QStringLiteral("cdate")).empty());   // the edit it started was saved
    }

    // With no entry of list "pos" for the workstation the desk is "***".
    void card_without_desk()
    {
        desk d;
        auto f = d.edit();
        page(*f).preauthorise();
        QCOMPARE(shown_message().trimmed(), QStringLiteral("Could not position c_number to POS ***"));
        QVERIFY(f->btns->editmode());   // started in edit mode: no save of its own
    }

    // A reservation locked at another workstation: the edit start refuses and nothing runs.
    void card_refused_edit()
    {
        desk d;
        card_desk(d.h);
        auto script = std::make_shared<devices::card_terminal_sim::script>();
        devices::card_terminal_sim::install(QStringLiteral("card2"), script);
        auto other = d.edit();
        QVERIFY(other->btns->editmode());
        auto f = d.open();
        f->session().set_lock_timeout(50);
        page(*f).preauthorise();
        QVERIFY(!f->btns->editmode());
        QVERIFY(script->calls.empty());
        QCOMPARE(card_rows(d.h), 0LL);
    }

    // Two desks pre-authorising at once each keep their row, under the one pair of pass
    // phrases the first of them made.
    void two_desks_at_once()
    {
        desk d;
        card_desk(d.h);
        framework::g().run.g_pos = QStringLiteral("D1 ");
        d.h.reservation(QStringLiteral("R2"), QStringLiteral("2"), g(1), {{QStringLiteral("store"), QStringLiteral("Y")}});
        d.h.path(QStringLiteral("R2"), 1, ymd(2030, 6, 10), 3, 2);
        auto script = std::make_shared<devices::card_terminal_sim::script>();
        script->answers.push_back(devices::card_terminal_sim::approved(QStringLiteral("1")));
        script->answers.push_back(devices::card_terminal_sim::approved(QStringLiteral("2")));
        devices::card_terminal_sim::install(QStringLiteral("card2"), script);
        auto a = d.edit();
        auto b = d.open();
        db::cursor& k = b->session().at(QStringLiteral("s_reser1"));
        k.seek(key_of(QStringLiteral("R2")), db::seek_mode::exact);
        b->recno(int(k.recno()));
        b->btns->navrefresh();
        b->btns->cmdedit_click();
        QVERIFY(a->btns->editmode() && b->btns->editmode());
        page(*a).preauthorise();
        page(*b).preauthorise();
        QCOMPARE(card_rows(d.h), 2LL);
        QString problem;
        const auto keys = framework::card_keys::read(d.h.root(), false, problem);
        QVERIFY(keys);
        db::cursor& cc = d.h.session().at(QStringLiteral("t_cc"));
        long long opened = 0;
        cc.scan({}, [&](db::cursor& c) {
            opened += framework::card_log::open(c, *keys) ? 1 : 0;
            return true;
        });
        QCOMPARE(opened, 2LL);
    }

    // A key file that others may read is not used.
    void key_file_others_may_read()
    {
        QTemporaryDir root;
        QString problem;
        const auto made = framework::card_keys::read(root.path(), true, problem);
        QVERIFY2(made, qPrintable(problem));
        QVERIFY(made->card != made->transaction);
        const QString file = QDir(root.path()).filePath(framework::card_keys::file_name());
        QVERIFY(!os_readable_by_others(root.path()));
        QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ReadOther);
        QVERIFY(!framework::card_keys::read(root.path(), true, problem));
        QVERIFY(problem.contains(QStringLiteral("others")));
    }

private:
    static bool os_readable_by_others(const QString& root)
    {
        const QString file = QDir(root).filePath(framework::card_keys::file_name());
        return (QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) != 0;
    }
};

QTEST_MAIN(test_terms_page)
#include "test_terms_page.moc"

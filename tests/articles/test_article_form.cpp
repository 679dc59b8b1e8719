// The article form over a house, on the files and on the server: a new article typed on its
// pages with a price and an alias row, saved in one transaction; the key settled by entering
// a grid (or refused there while used); the price and payment parts; the length rule of the
// pricing types; the breakdown at the calculation date; a component rule that stops the save
// and marks its picker; the deletion with prices and aliases; the picker's paste into a
// calling form; the package editor on a package folder; and two desks adding one number.
#include <QtTest>

#include <QDir>
#include <QMimeData>
#include <QVBoxLayout>

#include "framework/forms/child_rows_grid.h"
#include "articles/articles_forms.h"
#include "articles/s_article.h"
#include "framework/forms/form_registry.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/article_drag.h"
#include "framework/forms/form_control.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

#include <QComboBox>
#include <QTableWidget>

using articles::s_article;
using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

struct answers {
    QStringList told;
    forms::messages::responder before;
    answers()
    {
        before = forms::messages::set_responder([this](const forms::question& q) {
            told << q.caption + u'|' + q.message;
            return 1;
        });
    }
    ~answers() { forms::messages::set_responder(before); }
};

long long count(db::session& ss, const QString& sql)
{
    long long n = 0;
    ss.read_rows(sql, {}, [&](const std::vector<xbase::value>& r) {
        n = r[0].number().to_int();
        return false;
    });
    return n;
}

forms::form_control& control(QWidget& f, const char* name)
{
    forms::form_control* c = forms::find_control(&f, s(name));
    if (!c)
        qFatal("no control %s", name);
    return *c;
}

// The codes a code box offers, in its order (the blank entry left out).
QStringList listed(const QComboBox& box)
{
    QStringList out;
    for (int i = 0; i < box.count(); ++i)
        if (!box.itemText(i).trimmed().isEmpty())
            out << box.itemText(i).trimmed();
    return out;
}

// The form editing the article of `key` (house and number, as the key order has them).
bool edit_article(s_article& f, const QString& key)
{
    db::cursor& c = *f.cursor(s("s_article"));
    if (!c.seek(key))
        return false;
    f.bar->navrefresh();
    f.bar->cmdedit_click();
    f.refresh_form();
    return f.bar->editmode();
}

// A form in edit mode that takes an article into its box i_article.
class stand_in : public nelvform {
public:
    stand_in() : nelvform(s("s_price"))
    {
        open_table(s("s_firm"), {}, s("lkey"));
        box = new nelvtextbox(s("i_article"), this);
        (new QVBoxLayout(this))->addWidget(box);
        bar = new nelvbtns(*this);
    }
    nelvtextbox* box;
    nelvbtns* bar;
};

}  // namespace

class test_article_form : public QObject {
    Q_OBJECT
private slots:
    void init();
    void new_article_with_price_and_alias();
    void used_number_refused_on_entering_a_grid();
    void typed_days_of_the_price_grid();
    void payment_part_and_length_rule();
    void revenue_accounts_marked_for_articles();
    void account_box_follows_the_payment_flag();
    void breakdown_at_the_calculation_date();
    void missing_component_stops_the_save();
    void deletion_takes_prices_and_aliases();
    void alias_deletion_undone_and_copy_without_rows();
    void picker_pastes_into_the_caller();
    void package_editor_on_a_package_folder();
    void two_desks_add_one_number();
    void second_form_differs_where_it_should();

private:
    std::unique_ptr<house_fixture> h;
    std::unique_ptr<s_article> open_form(s_article::options o = {});
};

void test_article_form::init()
{
    framework::g() = {};
    framework::g().user.g_user = xbase::padr(s("ANNA"), 10);
    framework::g().user.g_seclevel = s("90");
    framework::g().user.g_userorg = s("001");
    framework::g().user.g_userfirm = s("001");
    framework::g().inst.g_org = s("001");
    framework::g().inst.g_firm = s("001");
    h = std::make_unique<house_fixture>();
    h->house({{s("account_c"), s("1400")}, {s("childc1"), s("Children")}});
    nelvform::set_installation(h->installation());
}

std::unique_ptr<s_article> test_article_form::open_form(s_article::options o)
{
    auto f = std::make_unique<s_article>(o);
    f->start();
    return f;
}

void test_article_form::new_article_with_price_and_alias()
{
    answers a;
    auto f = open_form();
    QCOMPARE(f->form_name(), s("s_article"));
    f->bar->cmdadd_click();
    QVERIFY(f->bar->editmode());
    QCOMPARE(f->active_page(), 2);
    QVERIFY(forms::input(control(*f, "i_article"), xbase::value(s("SAUNA"))));
    QVERIFY(forms::input(control(*f, "i_artd1"), xbase::value(s("Sauna visit"))));
    // the name fills the empty match code and short name
    QCOMPARE(f->cursor(s("s_article"))->text(s("match")).trimmed(), s("SAUNA VISI"));
    QCOMPARE(f->cursor(s("s_article"))->text(s("artds")).trimmed(), s("Sauna visit"));
    // Add settles the open number, as entering the grid does, and adds the row
    QVERIFY(f->bar->keymode());
    f->price_grid->add_row();
    QVERIFY(!f->bar->keymode());
    QCOMPARE(f->price_grid->rows(), 1);
    f->price_grid->grid->item(0, 1)->setText(s("12.50"));
    // a price row needs its day: without it the save is refused
    f->bar->cmdadd_click();
    QVERIFY(f->bar->editmode());
    f->price_grid->grid->item(0, 0)->setText(xbase::dtoc(os::clock::today(), h->session().settings()));
    // an alias row under rule 02, then one under rule 07 that hides it
    f->cursor(s("s_article"))->replace(s("newcode"), xbase::value(s("02")));
    f->alias_grid->add_row();
    f->alias_grid->grid->item(0, 0)->setText(s("6"));
    f->alias_grid->grid->item(0, 1)->setText(s("SAUNAWE"));
    f->cursor(s("s_article"))->replace(s("newcode"), xbase::value(s("07")));
    f->alias_grid->refill();
    QCOMPARE(f->alias_grid->rows(), 0);
    f->alias_grid->add_row();
    f->alias_grid->grid->item(0, 1)->setText(s("SAUNA2"));
    // added and deleted before the save: no trace
    f->alias_grid->add_row();
    QCOMPARE(f->alias_grid->rows(), 2);
    f->alias_grid->grid->setCurrentCell(1, 0);
    f->alias_grid->delete_row();
    QCOMPARE(f->alias_grid->rows(), 1);
    f->bar->cmdadd_click();  // save
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    db::session& ss = h->session();
    QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_article WHERE article = 'SAUNA   ' AND match = 'SAUNA VISI'")), 1LL);
    QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_pricelist WHERE article = 'SAUNA   ' AND pricea = 12.5")), 1LL);
    QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_article_p WHERE article = 'SAUNA   '")), 2LL);
    QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_article_p WHERE newcode = '02' AND code = '6    ' AND article_n = 'SAUNAWE '")), 1LL);
    // the form's own lookup sees the saved price
    QCOMPARE(f->getprice(s("SAUNA"), os::clock::today()), dec("12.50"));
}

void test_article_form::used_number_refused_on_entering_a_grid()
{
    answers a;
    h->article(s("ROOM"), {{s("artd1"), s("Room")}});
    auto f = open_form();
    f->bar->cmdadd_click();
    QVERIFY(forms::input(control(*f, "i_article"), xbase::value(s("ROOM"))));
    QVERIFY(!f->alias_grid->enter());
    QVERIFY(f->bar->keymode());
    f->alias_grid->add_row();
    QCOMPARE(f->alias_grid->rows(), 0);
    QVERIFY(forms::input(control(*f, "i_article"), xbase::value(s("ROOM2"))));
    QVERIFY(f->alias_grid->enter());
    QVERIFY(!f->bar->keymode());
}

// A day typed into the price grid is taken when it is on the calendar (or left empty, which
// the save refuses); any other text is refused with a word and the stored day stays.
void test_article_form::typed_days_of_the_price_grid()
{
    answers a;
    auto f = open_form();
    f->bar->cmdadd_click();
    QVERIFY(forms::input(control(*f, "i_article"), xbase::value(s("SAUNA"))));
    f->price_grid->add_row();
    QCOMPARE(f->price_grid->rows(), 1);
    const xbase::settings& set = f->session().settings();
    const QString first = xbase::dtoc(ymd(2030, 3, 1), set);
    struct day_case {
        QString typed;
        QString stored;   // the day the row holds afterwards, as shown
        bool told;
    } cases[] = {
        {first, first, false},
        {QString(first).replace(s("03"), s("33")), first, true},                   // month 33
        {xbase::dtoc(ymd(2030, 2, 28), set).replace(s("28"), s("30")), first, true},  // 30 February
        {s("soon"), first, true},
        {QString(), xbase::dtoc(xbase::date(), set), false},
        {xbase::dtoc(ymd(2030, 4, 2), set), xbase::dtoc(ymd(2030, 4, 2), set), false},
    };
    for (const day_case& c : cases) {
        a.told.clear();
        f->price_grid->grid->item(0, 0)->setText(c.typed);
        QVERIFY2(a.told.isEmpty() != c.told, qPrintable(c.typed + u' ' + a.told.join(u'|')));
        if (c.told)
            QVERIFY2(a.told.join(u'|').contains(s("date of the calendar")), qPrintable(a.told.join(u'|')));
        QCOMPARE(f->price_grid->grid->item(0, 0)->text(), c.stored);
        const xbase::value v = f->cursor(s("s_pricelist"))->get(f->cursor(s("s_pricelist"))->field_index(s("pricedate")));
        QCOMPARE(v.is_date() ? xbase::dtoc(v.as_date(), set) : QString(), c.stored);
    }
    f->bar->cmdedit_click(true);
}

void test_article_form::payment_part_and_length_rule()
{
    answers a;
    h->article(s("CASH"), {{s("st_payment"), s("Y")}, {s("ptype"), s("0")}});
    h->article(s("PACK"), {{s("st_incl"), s("Y")}, {s("pricetype"), s("10")}, {s("length"), dec("3")}});
    auto f = open_form();
    f->show();
    db::cursor& c = *f->cursor(s("s_article"));
    QVERIFY(c.seek(s("001001CASH    ")));
    f->bar->navrefresh();
    f->set_active_page(2);
    QWidget* price = f->findChild<QWidget*>(s("s_article1"));
    QWidget* payment = f->findChild<QWidget*>(s("s_article2"));
    QVERIFY(payment->isVisible());
    QVERIFY(!price->isVisible());
    QVERIFY(c.seek(s("001001PACK    ")));
    f->bar->navrefresh();
    QVERIFY(price->isVisible());
    QVERIFY(!payment->isVisible());

    // "25" forces a week and locks the length; "05" hides it with the add-day inputs
    f->set_active_page(5);
    f->bar->cmdedit_click();
    QVERIFY(f->bar->editmode());
    QWidget* length = control(*f, "i_length").widget();
    QVERIFY(f->findChild<QWidget*>(s("i_addday1"))->isVisible());
    QVERIFY(forms::input(control(*f, "i_pricetype"), xbase::value(s("25"))));
    QCOMPARE(c.number(s("length")), dec("7"));
    QVERIFY(!length->isEnabled());
    QVERIFY(forms::input(control(*f, "i_pricetype"), xbase::value(s("05"))));
    QCOMPARE(c.number(s("length")), dec("0"));
    QVERIFY(!length->isVisible());
    QVERIFY(!f->findChild<QWidget*>(s("i_addday1"))->isVisible());
    f->bar->cmdedit_click(true);  // undo
}

void test_article_form::revenue_accounts_marked_for_articles()
{
    answers a;
    h->code(s("account_j"), s("8000"), s("AR"), s("Accommodation"));
    h->code(s("account_j"), s("8100"), QString(), s("Bar"));
    h->code(s("account_j"), s("4000"), s("   AR"), s("spa"));
    h->insert(s("c_check"), {{s("form"), s("s_article")}, {s("field"), s("account_j3")}, {s("range"), s("Y")}, {s("afrom"), s("Y")},
                             {s("ato"), s("Y")}, {s("errorp"), s("2")}});
    QCOMPARE(h->session().execute(s("UPDATE c_genera SET code = '2' WHERE field = 'ac_order  '")), 1LL);
    h->article(s("BAR"), {{s("account_j"), s("8100")}});
    auto f = open_form();
    QVERIFY(f->ac_check);
    QCOMPARE(f->ac_order, s("2"));
    db::cursor& c = *f->cursor(s("s_article"));
    QVERIFY(edit_article(*f, s("001001BAR     ")));
    // only the marked accounts, by description
    auto* box = qobject_cast<QComboBox*>(f->findChild<QWidget*>(s("i_account_j")));
    QVERIFY(box);
    QCOMPARE(listed(*box), (QStringList{s("8000"), s("4000")}));
    // the unmarked account stored before fails the mark rule
    f->bar->cmdadd_click();
    QVERIFY(f->bar->editmode());
    QVERIFY(f->nelv1.field_in_error(s("i_account_j3")));
    c.replace(s("account_j"), xbase::value(s("8000")));
    f->bar->cmdadd_click();
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));

    // a payment type on the open-credit account is no sale: the mark rule leaves it alone
    h->code(s("account_j"), s("1410"), QString(), s("Open credit"));
    h->article(s("CREDIT"), {{s("st_payment"), s("Y")}, {s("account_j"), s("1410")}});
    c.refresh();
    QVERIFY(c.seek(s("001001CREDIT  ")));
    f->bar->navrefresh();
    f->bar->cmdedit_click();
    f->refresh_form();
    c.replace(s("artd1"), xbase::value(s("Open credit")));
    f->bar->cmdadd_click();
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    QVERIFY(!f->nelv1.field_in_error(s("i_account_j3")));
}

// The account box offers the revenue accounts alone to a sale article and every account to
// a payment type, as the flag is switched while editing, either way.
void test_article_form::account_box_follows_the_payment_flag()
{
    answers a;
    h->code(s("account_j"), s("8000"), s("AR"), s("Accommodation"));
    h->code(s("account_j"), s("1410"), QString(), s("Open credit"));
    h->article(s("BAR"), {{s("account_j"), s("8000")}});
    auto f = open_form();
    QVERIFY(f->ac_check);
    QVERIFY(edit_article(*f, s("001001BAR     ")));
    auto* box = qobject_cast<QComboBox*>(f->findChild<QWidget*>(s("i_account_j")));
    QVERIFY(box);
    struct step {
        const char* payment;
        QStringList offered;
    };
    const step steps[] = {{"N", {s("8000")}}, {"Y", {s("1410"), s("8000")}}, {"N", {s("8000")}}, {"Y", {s("1410"), s("8000")}}};
    for (const step& st : steps) {
        QVERIFY(forms::input(control(*f, "i_st_payment"), xbase::value(s(st.payment))));
        QStringList offered = listed(*box);
        offered.sort();
        QCOMPARE(offered, st.offered);
        QCOMPARE(box->currentText().trimmed(), s("8000"));  // the account shown stays
    }
    f->bar->cmdedit_click(true);  // undo
}

void test_article_form::breakdown_at_the_calculation_date()
{
    answers a;
    h->article(s("ROOM"), {{s("artd1"), s("Room")}});
    h->article(s("RST"), {{s("artd1"), s("Rest")}});
    h->article(s("PACK"), {{s("st_incl"), s("Y")}, {s("ar01"), s("ROOM")}, {s("q01"), dec("1")}, {s("ar02"), s("RST")},
                           {s("q02"), dec("1")}, {s("pr02"), dec("999999")}, {s("ar03"), s("RST")}, {s("q03"), dec("1")},
                           {s("pr03"), dec("999010")}});
    h->insert(s("s_pricelist"), {{s("article"), s("PACK")}, {s("pricedate"), ymd(2030, 1, 1)}, {s("pricea"), dec("100.00")}});
    h->insert(s("s_pricelist"), {{s("article"), s("ROOM")}, {s("pricedate"), ymd(2030, 1, 1)}, {s("pricea"), dec("60.00")}});
    auto f = open_form();
    f->show();
    db::cursor& c = *f->cursor(s("s_article"));
    QVERIFY(c.seek(s("001001PACK    ")));
    f->bar->navrefresh();
    f->set_active_page(4);
    QVERIFY(forms::input(control(*f, "x_calcdate"), xbase::value(ymd(2030, 3, 1))));
    QCOMPARE(f->package_price, dec("100.00"));
    QCOMPARE(f->amounts[0], dec("60.00"));
    QCOMPARE(f->amounts[1], xbase::decimal());
    QCOMPARE(f->amounts[2], dec("10.00"));
    QCOMPARE(f->remainder, dec("30.00"));
    QCOMPARE(control(*f, "x_remainder").value().text(), s("30.00"));
    // a share and the remainder say what they are, not their codes
    QCOMPARE(control(*f, "x_amount01").value().text(), s("60.00"));
    QCOMPARE(control(*f, "x_amount02").value().text(), s("rest: 30.00"));
    QCOMPARE(control(*f, "x_amount03").value().text(), s("10 %: 10.00"));
    QCOMPARE(control(*f, "x_arname01").value().text(), s("Room"));
    // before any price of the package
    QVERIFY(forms::input(control(*f, "x_calcdate"), xbase::value(ymd(2029, 3, 1))));
    QCOMPARE(f->package_price, xbase::decimal());
    QCOMPARE(f->remainder, xbase::decimal());
}

void test_article_form::missing_component_stops_the_save()
{
    answers a;
    h->insert(s("c_check"), {{s("form"), s("s_article")}, {s("field"), s("ar011")}, {s("range"), s("Y")}, {s("afrom"), s("Y")},
                             {s("ato"), s("Y")}, {s("errorp"), s("4")}});
    h->article(s("PACK"), {{s("st_incl"), s("Y")}});
    auto f = open_form();
    db::cursor& c = *f->cursor(s("s_article"));
    QVERIFY(c.seek(s("001001PACK    ")));
    f->bar->navrefresh();
    f->bar->cmdedit_click();
    f->set_active_page(4);
    QVERIFY(forms::input(control(*f, "i_ar01"), xbase::value(s("NOPE"))));
    f->bar->cmdadd_click();  // save
    QVERIFY(f->bar->editmode());
    QVERIFY(f->nelv1.field_in_error(s("i_ar011")));
    QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_article WHERE ar01 = 'NOPE    '")), 0LL);
    // with an existing component the save goes through
    h->article(s("ROOM"));
    QVERIFY(forms::input(control(*f, "i_ar01"), xbase::value(s("ROOM"))));
    f->bar->cmdadd_click();
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_article WHERE ar01 = 'ROOM    '")), 1LL);
}

void test_article_form::deletion_takes_prices_and_aliases()
{
    answers a;
    h->article(s("ROOM"));
    h->article(s("KEEP"));
    for (const char* art : {"ROOM", "KEEP"}) {
        h->insert(s("s_pricelist"), {{s("article"), s(art)}, {s("pricedate"), ymd(2030, 1, 1)}, {s("pricea"), dec("10.00")}});
        h->insert(s("s_article_p"), {{s("article"), s(art)}, {s("newcode"), s("02")}, {s("code"), s("6")}, {s("article_n"), s("X")}});
    }
    auto f = open_form();
    db::cursor& c = *f->cursor(s("s_article"));
    QVERIFY(c.seek(s("001001ROOM    ")));
    f->bar->navrefresh();
    f->bar->cmddelete_click();
    db::session& ss = h->session();
    QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_article")), 1LL);
    QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_pricelist WHERE article = 'ROOM    '")), 0LL);
    QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_article_p WHERE article = 'ROOM    '")), 0LL);
    QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_pricelist WHERE article = 'KEEP    '")), 1LL);
    QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_article_p WHERE article = 'KEEP    '")), 1LL);
}

void test_article_form::alias_deletion_undone_and_copy_without_rows()
{
    answers a;
    h->article(s("ROOM"), {{s("newcode"), s("02")}});
    h->insert(s("s_pricelist"), {{s("article"), s("ROOM")}, {s("pricedate"), ymd(2030, 1, 1)}, {s("pricea"), dec("10.00")}});
    h->insert(s("s_article_p"), {{s("article"), s("ROOM")}, {s("newcode"), s("02")}, {s("code"), s("6")}, {s("article_n"), s("X")}});
    auto f = open_form();
    db::cursor& c = *f->cursor(s("s_article"));
    QVERIFY(c.seek(s("001001ROOM    ")));
    f->bar->navrefresh();
    f->bar->cmdedit_click();
    f->alias_grid->refill();
    QCOMPARE(f->alias_grid->rows(), 1);
    f->alias_grid->grid->setCurrentCell(0, 0);
    f->alias_grid->delete_row();
    QCOMPARE(f->alias_grid->rows(), 0);
    f->bar->cmdedit_click(true);  // undo: the row is back, nothing was written
    QVERIFY(!f->bar->editmode());
    f->alias_grid->refill();
    QCOMPARE(f->alias_grid->rows(), 1);
    QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_article_p")), 1LL);

    // a copy takes the fields, not the prices and aliases
    f->bar->cmdcopy_click();
    QVERIFY(f->bar->editmode());
    QVERIFY(forms::input(control(*f, "i_article"), xbase::value(s("ROOM2"))));
    f->bar->cmdadd_click();
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_article WHERE article = 'ROOM2   ' AND newcode = '02'")), 1LL);
    QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_pricelist WHERE article = 'ROOM2   '")), 0LL);
    QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_article_p WHERE article = 'ROOM2   '")), 0LL);
}

void test_article_form::picker_pastes_into_the_caller()
{
    answers a;
    h->article(s("BRKF"), {{s("artd1"), s("Breakfast")}});
    h->article(s("ROOM"), {{s("artd1"), s("Room")}});
    stand_in caller;
    caller.start();
    caller.box->set_value(xbase::value(s("BR")));
    s_article::options o;
    o.caller = &caller;
    o.target = &control(caller, "i_article");
    auto f = open_form(o);
    // opened on the next article in number order; paste waits for the caller's edit
    QCOMPARE(f->cursor(s("s_article"))->text(s("article")).trimmed(), s("BRKF"));
    f->bar->buttonrefresh();
    QVERIFY(!f->paste_enabled());
    QVERIFY(!f->paste());
    caller.bar->cmdedit_click(true);
    f->bar->buttonrefresh();
    if (!caller.bar->editmode())
        QSKIP("the stand-in has no record to edit");
    QVERIFY(f->paste_enabled());
    // the picker stays in its caller's house
    QVERIFY(!f->bar->cmdFirm || !f->bar->cmdFirm->isEnabled());
    QVERIFY(f->paste());
    QCOMPARE(caller.box->value().text().trimmed(), s("BRKF"));

    // what the article column hands a drop target: the house and the number, and only ours
    std::unique_ptr<QMimeData> dragged(forms::make_article_drag(s("001001"), s("BRKF    ")));
    QString house, article;
    QVERIFY(forms::read_article_drag(dragged.get(), house, article));
    QCOMPARE(house, s("001001"));
    QCOMPARE(article, s("BRKF    "));
    QMimeData foreign;
    foreign.setText(s("BRKF"));
    QVERIFY(!forms::read_article_drag(&foreign, house, article));
}

void test_article_form::package_editor_on_a_package_folder()
{
    answers a;
    QTemporaryDir folder;
    h->article(s("LIVE"));
    // as the parameter package form opens it: by name, while g_custom names the folder
    articles::register_forms();
    framework::g().run.g_custom = folder.path();
    std::unique_ptr<nelvform> by_name(forms::form_registry::make(s("s_article"), {}));
    QVERIFY(by_name);
    QCOMPARE(by_name->form_name(), s("s_article_c"));
    QVERIFY(framework::g().run.g_custom.isEmpty());
    by_name.reset();
    auto* f = s_article::open_package_editor(folder.path());
    QVERIFY(framework::g().run.g_custom.isEmpty());
    QCOMPARE(f->form_name(), s("s_article_c"));
    QVERIFY(f->package_mode());
    QCOMPARE(f->corg + f->cfirm, s("      "));
    // its texts are those of the package editor's form key
    QVERIFY2(f->caption().contains(QLatin1String("parameter package")), qPrintable(f->caption()));
    QVERIFY(!f->bar->cmdFirm || !f->bar->cmdFirm->isEnabled());
    // the package holds no article of the house
    QVERIFY(f->cursor(s("s_article"))->eof() || f->cursor(s("s_article"))->text(s("article")).trimmed() != u"LIVE");
    f->bar->cmdadd_click();
    QVERIFY(forms::input(control(*f, "i_article"), xbase::value(s("PKG"))));
    f->bar->cmdadd_click();
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    delete f;
    // the row lies in the package's database with a blank house, none in the house's tables
    QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_article WHERE article = 'PKG     '")), 0LL);
    QVERIFY(QFile::exists(QDir(folder.path()).filePath(s("hqpar.db"))));
    auto tables = std::make_shared<db::schema>();
    db::table_def def = *h->installation()->tables().find(s("s_article"));
    def.set_database(s("hqfix"));
    tables->add(std::move(def));
    auto store = db::installation::single_file(QDir(folder.path()).filePath(s("hqpar.db")), tables);
    db::session package(h->installation());
    db::cursor& rows = package.open(s("s_article"), s("pk"), store);
    rows.set_order(s("lkey"));
    QVERIFY(rows.seek(s("      PKG     "), db::seek_mode::exact));
}

void test_article_form::two_desks_add_one_number()
{
    answers a;
    auto one = open_form();
    auto two = open_form();
    for (s_article* f : {one.get(), two.get()}) {
        f->bar->cmdadd_click();
        QVERIFY(forms::input(control(*f, "i_article"), xbase::value(s("SAME"))));
        QVERIFY(forms::input(control(*f, "i_artd1"), xbase::value(f == one.get() ? s("First") : s("Second"))));
    }
    one->bar->cmdadd_click();
    QVERIFY2(!one->bar->editmode(), qPrintable(one->bar->last_findings()));
    two->bar->cmdadd_click();
    // the second desk is refused and keeps its edit
    QVERIFY(two->bar->editmode());
    QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_article WHERE article = 'SAME    '")), 1LL);
    QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_article WHERE artd1 = 'First'")), 1LL);
}

void test_article_form::second_form_differs_where_it_should()
{
    answers a;
    h->code(s("account_j"), s("8000"), s("AR"), s("Rooms"));
    h->code(s("account_j"), s("7000"), s("HO"), s("House"));
    h->insert(s("c_check"), {{s("form"), s("s_article2")}, {s("field"), s("account_j3")}, {s("range"), s("Y")}, {s("afrom"), s("Y")},
                             {s("ato"), s("Y")}, {s("errorp"), s("2")}});
    h->article(s("CASH"), {{s("st_payment"), s("Y")}, {s("account_j"), s("8000")}});
    std::unique_ptr<s_article> f(s_article::second_form());
    f->start();
    f->show();
    QCOMPARE(f->form_name(), s("s_article2"));
    QVERIFY(f->second());
    QCOMPARE(f->cursor(s("s_article"))->order(), s("staff"));
    QVERIFY(f->ac_check);
    // no payment-type flag, no page-6 switches, no select column; the payment part shows
    for (const char* gone : {"i_st_payment", "i_delete", "i_staff", "i_argr3", "i_guestp", "i_pflex", "cmdsel"})
        QVERIFY2(!forms::find_control(f.get(), s(gone)), gone);
    f->bar->navrefresh();
    f->set_active_page(2);
    QVERIFY(f->findChild<QWidget*>(s("s_article2"))->isVisible());
    // the accounts marked "HO" only; an "AR" account fails the mark rule of this form
    f->bar->cmdedit_click();
    f->refresh_form();
    auto* box = qobject_cast<QComboBox*>(f->findChild<QWidget*>(s("i_account_j")));
    QStringList listed;
    for (int i = 0; i < box->count(); ++i)
        if (!box->itemText(i).trimmed().isEmpty())
            listed << box->itemText(i).trimmed();
    QCOMPARE(listed, QStringList{s("7000")});
    f->bar->cmdadd_click();
    QVERIFY(f->bar->editmode());
    QVERIFY(f->nelv1.field_in_error(s("i_account_j3")));
    f->cursor(s("s_article"))->replace(s("account_j"), xbase::value(s("7000")));
    f->bar->cmdadd_click();
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    // never a picker: the paste button stays off
    f->bar->buttonrefresh();
    QVERIFY(!f->bar->button(s("cmd1"))->isEnabled());
}

QTEST_MAIN(test_article_form)
#include "test_article_form.moc"

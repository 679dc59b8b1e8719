// The price editors over a house, on the files and on the server: the price list takes a
// row typed by the keyboard's steps, in the installation currency, and refuses a used key
// with "dupkey"; its article input takes a dropped article only while adding and only from
// its own house, and its find button opens the article picker once. The price rules' save
// asks what becomes of superseded prices and stores the rule and its prices together (or,
// cancelled, nothing), refuses a rule ending before it starts, and deleting an article's last
// rule asks before all its prices go. The price grid on the article form: nothing is added
// while the new article's number is open, a used number is refused on entering the grid, a
// row without its day and two rows of one day are refused at the save.
#include <QtTest>

#include <deque>

#include <QDrag>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include "articles/articles_forms.h"
#include "articles/s_article.h"
#include "engines/common/dated_values.h"
#include "engines/common/param_package.h"
#include "fixtures/house_fixture.h"
#include "framework/forms/child_rows_grid.h"
#include "framework/forms/drag_pointers.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "prices/article_key.h"
#include "prices/prices_forms.h"
#include "prices/s_pmeta.h"
#include "prices/s_price.h"

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;

namespace {

QString s(const char* t) { return QString::fromLatin1(t); }

// The questions asked, by their rows, answered from a list (then 1).
struct answers {
    QStringList asked;
    std::deque<int> given;
    forms::messages::responder before;
    explicit answers(std::deque<int> a = {}) : given(std::move(a))
    {
        before = forms::messages::set_responder([this](const forms::question& q) {
            asked << q.row;
            if (given.empty())
                return 1;
            const int n = given.front();
            given.pop_front();
            return n;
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

// The dated prices marked withdrawn.
long long withdrawn_rows(db::session& ss)
{
    db::cursor& c = ss.is_open(s("t_read")) ? ss.at(s("t_read")) : ss.open(s("s_pricelist"), s("t_read"), db::buffering::none);
    long long n = 0;
    for (bool on = c.go_top(); on && !c.eof(); on = c.skip())
        n += c.text(s("delete")) == u"Y" ? 1 : 0;
    return n;
}

QString shown(const xbase::date& d) { return xbase::dtoc(d, xbase::settings::defaults()); }

// The texts of a list's column whose header reads `header`, row by row.
QStringList column_texts(nelvgrid& grid, const QString& header)
{
    int column = -1;
    for (const forms::grid_column* c : grid.columns())
        if (c->caption == header)
            column = c->column();
    if (column < 0)
        qFatal("no column %s", qPrintable(header));
    QStringList out;
    forms::cursor_model& m = grid.model_();
    m.know_count();
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, column).data().toString();
    return out;
}

}  // namespace

class test_price_forms : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void price_row_typed_and_its_key_refused_again();
    void article_dropped_only_while_adding_in_the_house();
    void find_opens_one_picker();
    void drag_pointers_from_the_installation();
    void package_prices_under_the_blank_house();
    void lists_name_the_articles_and_zero_shows_blank();
    void header_orders_the_price_list_from_its_first_row();
    void rule_saved_with_its_prices_or_not_at_all_data();
    void rule_saved_with_its_prices_or_not_at_all();
    void rule_ending_before_it_starts_is_refused();
    void last_rule_asks_before_all_prices_go();
    void price_grid_key_mode_and_days();

private:
    std::unique_ptr<house_fixture> h;
};

void test_price_forms::initTestCase()
{
    articles::register_forms();
    prices::register_forms();
}

void test_price_forms::init()
{
    h.reset();
    framework::g() = {};
    framework::g().inst.g_currency = s("EUR ");
    framework::g().user.g_user = xbase::padr(s("ANNA"), 10);
    h = std::make_unique<house_fixture>();
    h->house();
    h->article(s("BREAKF"), {{s("artd1"), s("Breakfast")}, {s("pricec"), s("EUR ")}});
    h->article(s("ROOM"), {{s("artd1"), s("Room")}, {s("pricec"), s("EUR ")}});
    nelvform::set_installation(h->installation());
}

void test_price_forms::price_row_typed_and_its_key_refused_again()
{
    answers a;
    for (int round = 0; round < 2; ++round) {
        prices::s_price f;
        f.start();
        f.bar->cmdadd_click();
        QVERIFY(f.bar->editmode());
        QVERIFY(forms::input(control(f, "i_article"), xbase::value(s("BREAKF"))));
        QCOMPARE(f.article->name->value().text(), s("Breakfast"));
        QVERIFY(forms::input(control(f, "i_pricedate"), xbase::value(ymd(2030, 3, 1))));
        QVERIFY(forms::input(control(f, "i_pricea"), xbase::value(dec("7.50"))));
        f.bar->cmdadd_click();  // save
        if (round == 0) {
            QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
        } else {
            // the same house, article and day: refused with the installation's "dupkey" text
            QVERIFY(f.bar->editmode());
            QCOMPARE(f.bar->last_findings(), s("This key exists already. Please enter another one."));
            f.bar->cmdedit_click(true);  // undo
        }
    }
    QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_pricelist WHERE article = 'BREAKF  ' AND pricea = 7.5 "
                                   "AND pricec = 'EUR '")),
             1LL);
}

void test_price_forms::article_dropped_only_while_adding_in_the_house()
{
    answers a;
    prices::s_price f;
    f.start();
    const QString house = h->org() + h->firm();
    QVERIFY(!f.article->take_drop(house, s("BREAKF")));  // browsing
    f.bar->cmdadd_click();
    QVERIFY(!f.article->take_drop(s("001999"), s("BREAKF")));  // another house's list
    QVERIFY(control(f, "i_article").value().text().trimmed().isEmpty());
    QVERIFY(f.article->take_drop(house, s("BREAKF")));
    QCOMPARE(control(f, "i_article").value().text().trimmed(), s("BREAKF"));
    QCOMPARE(f.article->name->value().text(), s("Breakfast"));
    f.bar->cmdedit_click(true);
}

void test_price_forms::find_opens_one_picker()
{
    answers a;
    prices::s_price f;
    f.start();
    f.bar->cmdadd_click();
    f.article->find();
    QPointer<nelvform> first = f.article->picker();
    QVERIFY(first);
    QCOMPARE(first->form_name(), s("s_article"));
    f.article->find();
    QCOMPARE(f.article->picker(), first.data());  // brought back, not opened again
    delete first.data();
    f.bar->cmdedit_click(true);
}

// An article's drag shows the installation's pointers where it has them: "h_point.cur" where
// the drop is taken, "h_nodrop.cur" where it is refused; a missing file leaves the platform's.
void test_price_forms::drag_pointers_from_the_installation()
{
    QTemporaryDir program;
    QVERIFY(QDir(program.path()).mkpath(s("icons")));
    QImage arrow(16, 16, QImage::Format_ARGB32);
    arrow.fill(Qt::red);
    QVERIFY(arrow.save(program.filePath(s("icons/h_point.cur")), "PNG"));
    framework::g().run.g_appdirectory = program.path();
    QDrag drag(this);
    forms::set_drag_pointers(drag);
    QVERIFY(!drag.dragCursor(Qt::CopyAction).isNull());
    QCOMPARE(drag.dragCursor(Qt::CopyAction).toImage().pixelColor(3, 3), QColor(Qt::red));
    QVERIFY(drag.dragCursor(Qt::IgnoreAction).isNull());  // no h_nodrop.cur: the platform's
    framework::g().run.g_appdirectory.clear();
}

void test_price_forms::package_prices_under_the_blank_house()
{
    answers a;
    QTemporaryDir folder;
    h->insert(s("s_pricelist"), {{s("article"), s("BREAKF")}, {s("pricedate"), ymd(2030, 1, 1)}, {s("pricea"), dec("5.00")},
                                 {s("pricec"), s("EUR ")}});
    engines::common::param_package(folder.path(), h->installation(), {})
        .export_rows(true, framework::house_key(h->org(), h->firm()), {{}, ymd(2100, 1, 1)}, {true, true, false, false}, h->session());
    // as the parameter package form opens it: by name, while g_custom names the folder
    framework::g().run.g_custom = folder.path();
    std::unique_ptr<nelvform> made(forms::form_registry::make(s("s_price"), {}));
    auto* f = dynamic_cast<prices::s_price*>(made.get());
    QVERIFY(f);
    QCOMPARE(f->form_name(), s("s_price_c"));
    QVERIFY(framework::g().run.g_custom.isEmpty());
    QVERIFY2(f->package_refused().isEmpty(), qPrintable(f->package_refused()));
    QCOMPARE(f->corg + f->cfirm, s("      "));
    // it stands on a blank house row that lies in memory only
    QCOMPARE(f->cursor(s("s_firm"))->text(s("org")) + f->cursor(s("s_firm"))->text(s("firm")), s("      "));
    QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_firm WHERE org = '   ' AND firm = '   '")), 0LL);
    QVERIFY(!f->bar->cmdFirm || !f->bar->cmdFirm->isEnabled());
    // the package's row has the blank house, and the lookup finds it only there
    db::cursor& rows = *f->cursor(s("s_pricelist"));
    QVERIFY(rows.go_top());
    QCOMPARE(rows.text(s("org")) + rows.text(s("firm")), s("      "));
    QCOMPARE(engines::common::dated_values::price_on(rows, framework::house_key(s("   "), s("   ")), s("BREAKF"), ymd(2030, 2, 1))->pricea, dec("5.00"));
    QVERIFY(!engines::common::dated_values::price_on(rows, framework::house_key(h->org(), h->firm()), s("BREAKF"), ymd(2030, 2, 1)));
    // a row added here lies in the package, not in the house
    f->bar->cmdadd_click();
    QVERIFY(forms::input(control(*f, "i_article"), xbase::value(s("BREAKF"))));
    QVERIFY(forms::input(control(*f, "i_pricedate"), xbase::value(ymd(2030, 6, 1))));
    QVERIFY(forms::input(control(*f, "i_pricea"), xbase::value(dec("6.00"))));
    f->bar->cmdadd_click();
    QVERIFY2(!f->bar->editmode(), qPrintable(f->bar->last_findings()));
    QVERIFY(engines::common::dated_values::price_on(rows, framework::house_key(s("   "), s("   ")), s("BREAKF"), ymd(2030, 6, 1)));
    QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_pricelist")), 1LL);
}

// The lists of prices and of rules name each row's article (blank for an article the house
// does not have), and the price box shows a price of 0 blank.
void test_price_forms::lists_name_the_articles_and_zero_shows_blank()
{
    answers a;
    for (const auto& [article, price] : {std::pair{"BREAKF", "0.00"}, {"GONE", "4.00"}, {"ROOM", "80.00"}}) {
        h->insert(s("s_pricelist"), {{s("article"), s(article)}, {s("pricedate"), ymd(2030, 1, 1)}, {s("pricea"), dec(price)},
                                     {s("pricec"), s("EUR ")}});
        h->insert(s("s_pmeta"), {{s("article"), s(article)}, {s("from"), ymd(2030, 1, 1)}, {s("pricea"), dec(price)},
                                 {s("pricec"), s("EUR ")}});
    }
    const QStringList names{s("Breakfast"), QString(), s("Room")};
    prices::s_price list;
    list.start();
    QCOMPARE(column_texts(*list.grid, s("Article name")), names);
    prices::s_pmeta rules;
    rules.start();
    QCOMPARE(column_texts(*rules.grid, s("Article name")), names);
    // an article renamed meanwhile shows its new name after the list's next refresh
    h->raw_sql(s("hqvar"), s("UPDATE s_article SET artd1 = 'Full breakfast' WHERE article = 'BREAKF  '"));
    list.refresh_form();
    QCOMPARE(column_texts(*list.grid, s("Article name")).first(), s("Full breakfast"));

    for (const auto& [f, table] : {std::pair<nelvform*, const char*>{&list, "s_pricelist"}, {&rules, "s_pmeta"}}) {
        db::cursor& c = *f->cursor(s(table));
        QVERIFY(c.go_top());
        f->refresh_form();
        auto& price = static_cast<nelvtextbox&>(control(*f, "i_pricea"));
        QCOMPARE(c.text(s("article")).trimmed(), s("BREAKF"));
        QCOMPARE(price.text(), QString());  // 0.00 shows blank
        QVERIFY(c.skip() && c.skip());
        f->refresh_form();
        QCOMPARE(price.text(), s("80.00"));
    }
}

// A click on the article's or the date's header puts the list in that order on its first
// row; a click on the header of the order it has already leaves the row alone.
void test_price_forms::header_orders_the_price_list_from_its_first_row()
{
    answers a;
    for (const auto& [article, month] : {std::pair{"ROOM", 1}, {"BREAKF", 3}})
        h->insert(s("s_pricelist"), {{s("article"), s(article)}, {s("pricedate"), ymd(2030, month, 1)}, {s("pricea"), dec("5")},
                                     {s("pricec"), s("EUR ")}});
    prices::s_price list;
    list.start();
    db::cursor& c = *list.cursor(s("s_pricelist"));
    const auto click = [&](int column) { emit list.grid->horizontalHeader()->sectionClicked(column); };
    const auto current = [&] { return c.text(s("article")).trimmed(); };
    QVERIFY(c.go_top());
    QCOMPARE(current(), s("BREAKF"));
    click(2);  // the date: January's room first
    QCOMPARE(c.order(), s("pricedate"));
    QCOMPARE(current(), s("ROOM"));
    QVERIFY(c.go_bottom());
    click(2);
    QCOMPARE(current(), s("BREAKF"));
    QVERIFY(c.go_top());
    click(0);  // the article
    QCOMPARE(c.order(), s("lkey"));
    QCOMPARE(current(), s("BREAKF"));
}

void test_price_forms::rule_saved_with_its_prices_or_not_at_all_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<long long>("rules");
    QTest::addColumn<long long>("prices");
    QTest::addColumn<long long>("withdrawn");
    // a hand-entered price inside the rule's period that the rule supersedes
    QTest::newRow("remove superseded prices") << 1 << 1LL << 1LL << 0LL;
    QTest::newRow("mark them withdrawn") << 2 << 1LL << 2LL << 1LL;
    QTest::newRow("cancel") << 3 << 0LL << 1LL << 0LL;
}

void test_price_forms::rule_saved_with_its_prices_or_not_at_all()
{
    QFETCH(int, answer);
    QFETCH(long long, rules);
    QFETCH(long long, prices);
    QFETCH(long long, withdrawn);
    h->insert(s("s_pricelist"), {{s("article"), s("ROOM")}, {s("pricedate"), ymd(2030, 1, 5)}, {s("pricea"), dec("33.00")},
                                 {s("pricec"), s("EUR ")}});
    answers a({answer});
    prices::s_pmeta f;
    f.start();
    f.bar->cmdadd_click();
    QVERIFY(forms::input(control(f, "i_article"), xbase::value(s("ROOM"))));
    QVERIFY(forms::input(control(f, "i_pricea"), xbase::value(dec("40.00"))));
    QVERIFY(forms::input(control(f, "i_from"), xbase::value(ymd(2030, 1, 1))));
    QVERIFY(forms::input(control(f, "i_to"), xbase::value(ymd(2030, 1, 10))));
    f.bar->cmdadd_click();  // save
    QCOMPARE(a.asked.value(0), s("msg3box3"));
    QCOMPARE(f.bar->editmode(), answer == 3);
    db::session& ss = h->session();
    QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_pmeta")), rules);
    QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_pricelist")), prices);
    if (answer != 3)
        QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_pricelist WHERE pricea = 40 AND pricec = 'EUR '")), 1LL);
    QCOMPARE(count(ss, s("SELECT COUNT(*) FROM s_pricelist WHERE pricea = 33")), answer == 1 ? 0LL : 1LL);
    QCOMPARE(withdrawn_rows(ss), withdrawn);
    if (answer == 3)
        f.bar->cmdedit_click(true);
}

void test_price_forms::rule_ending_before_it_starts_is_refused()
{
    answers a({1});
    prices::s_pmeta f;
    f.start();
    f.bar->cmdadd_click();
    QVERIFY(forms::input(control(f, "i_article"), xbase::value(s("ROOM"))));
    QVERIFY(forms::input(control(f, "i_from"), xbase::value(ymd(2030, 1, 10))));
    QVERIFY(forms::input(control(f, "i_to"), xbase::value(ymd(2030, 1, 1))));
    f.bar->cmdadd_click();
    QVERIFY(f.bar->editmode());
    QVERIFY2(f.bar->last_findings().contains(s("ends before it starts")), qPrintable(f.bar->last_findings()));
    QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_pmeta")), 0LL);
    QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_pricelist")), 0LL);
    f.bar->cmdedit_click(true);
}

void test_price_forms::last_rule_asks_before_all_prices_go()
{
    h->insert(s("s_pmeta"), {{s("article"), s("ROOM")}, {s("from"), ymd(2030, 1, 1)}, {s("to"), ymd(2030, 1, 10)},
                             {s("pricea"), dec("40.00")}, {s("pricec"), s("EUR ")}, {s("user"), s("ANNA")},
                             {s("wdate"), os::clock::now_value()}});
    for (const char* day : {"20300101", "20300501"})  // the rule's price and one typed by hand
        h->insert(s("s_pricelist"), {{s("article"), s("ROOM")}, {s("pricedate"), xbase::date::from_dtos(s(day))},
                                     {s("pricea"), dec("40.00")}, {s("pricec"), s("EUR ")}});
    for (int keep : {2, 1}) {
        answers a({1, keep});  // remove superseded prices; then keep or delete
        prices::s_pmeta f;
        f.start();
        f.bar->cmddelete_click();
        QCOMPARE(a.asked, (QStringList{s("msg3box2"), s("msgbox25")}));
        QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_pmeta")), keep == 2 ? 1LL : 0LL);
        QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_pricelist")), keep == 2 ? 2LL : 0LL);
    }
}

void test_price_forms::price_grid_key_mode_and_days()
{
    answers a;
    h->article(s("SAUNA"));
    articles::s_article f;
    f.start();
    forms::child_rows_grid& g = *f.price_grid;
    f.bar->cmdadd_click();
    QVERIFY(forms::input(control(f, "i_article"), xbase::value(s("SAUNA"))));
    g.add_row();
    QCOMPARE(g.rows(), 0);  // the number is still open
    QVERIFY(!g.enter());    // and used
    QVERIFY(f.bar->keymode());
    QVERIFY(forms::input(control(f, "i_article"), xbase::value(s("SPA"))));
    QVERIFY(g.enter());
    QVERIFY(!f.bar->keymode());
    g.add_row();
    QCOMPARE(g.rows(), 1);
    int r = g.grid->currentRow();  // the new row has the focus
    QVERIFY(g.grid->item(r, 0)->text().remove(u'/').trimmed().isEmpty());  // no day yet
    QCOMPARE(g.grid->item(r, 2)->text().trimmed(), s("EUR"));
    g.grid->item(r, 1)->setText(s("12.50"));
    f.bar->cmdadd_click();
    QVERIFY(f.bar->editmode());  // a row without its day
    QVERIFY2(f.bar->last_findings().contains(s("needs its first day")), qPrintable(f.bar->last_findings()));
    // the same day twice: the house, article and day are stored once
    g.grid->item(r, 0)->setText(shown(ymd(2030, 3, 1)));
    g.add_row();
    r = g.grid->currentRow();
    g.grid->item(r, 0)->setText(shown(ymd(2030, 3, 1)));
    g.grid->item(r, 1)->setText(s("13.00"));
    f.bar->cmdadd_click();
    QVERIFY(f.bar->editmode());
    QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_article WHERE article = 'SPA     '")), 0LL);
    QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_pricelist")), 0LL);
    // the second row deleted before the save leaves no trace
    g.refill();
    for (int n = 0; n < g.rows(); ++n)
        if (g.grid->item(n, 1)->text() == u"13.00")
            g.grid->setCurrentCell(n, 0);
    g.delete_row();
    QCOMPARE(g.rows(), 1);
    f.bar->cmdadd_click();
    QVERIFY2(!f.bar->editmode(), qPrintable(f.bar->last_findings()));
    QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_pricelist WHERE article = 'SPA     ' AND pricea = 12.5")), 1LL);
    QCOMPARE(count(h->session(), s("SELECT COUNT(*) FROM s_pricelist")), 1LL);
}

QTEST_MAIN(test_price_forms)
#include "test_price_forms.moc"

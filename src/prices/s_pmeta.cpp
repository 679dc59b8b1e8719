/*
 * Builds the editor of price rules: a list page, a page per rule, and the hooks through which the
 * button bar calls back on save, delete and add. Before a save or delete, ask_mode stores the
 * user's answer in `mode`; regenerate then reads it when the bar runs the children or delete_rows
 * hook, so the question has to come first. The weekday ticks and the overwrite tick are unbound,
 * so show_weekdays and show_overwrite bring them in line with the current row after each refresh.
 */
#include "prices/s_pmeta.h"

#include <QFormLayout>

#include "desk_api/reser_pool.h"
#include "engines/common/dated_values.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelveditbox.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvingrid.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"
#include "prices/article_key.h"

using engines::prices::price_rules;

namespace prices {

namespace {

using xbase::s;

const QString k_rules = QStringLiteral("s_pmeta");
const QString k_prices = QStringLiteral("s_pricelist");
const QString k_articles = QStringLiteral("s_article");


}  // namespace

s_pmeta::s_pmeta(QWidget* parent) : list_form(s("s_pmeta"), k_rules, parent)
{
    open_table(s("s_firm"), s("s_firm"), s("lkey"));
    open_table(k_rules, k_rules, s("lkey"));
    open_table(k_prices, k_prices, s("lkey"));
    session().open(k_articles, k_articles, db::buffering::none).set_order(s("lkey"));
    session().select(k_rules);

    using namespace forms;
    make_list_page();
    make_bar();
    bar->childalias[0] = k_prices;  // a rule and its prices are saved and reverted together
    article = new article_key(*this, bar, k_rules, k_articles);
    build.add_column(s("article"), s("lkey"));
    build.add_shown_column(s("artd1"), [this](int row) { return article->name_in(*grid, row); }, 200);
    build.add_columns({{.field = "from", .tag = "datefrom", .ctod = true},
                       {.field = "to", .tag = "dateto", .ctod = true},
                       {"pricea"}, {"pricec"}, {"weekly"}, {"sdays"}});
    build.add_stamp_columns();
    // the weekday ticks side by side under the prompt of `weekly`, each after its day's name
    std::vector<page_item> days;
    // The ticks are kept in `dow` by position, and tick n stands for character n of `weekly`: dow1
    // is position 0 and dow7 is position 6.
    for (int n = 0; n < 7; ++n) {
        const QString day = QStringLiteral("dow%1").arg(n + 1);
        days.push_back(label(day));
        days.push_back(check(day).unbound().into(dow[size_t(n)]).valid([this, n] { set_weekday(n); }));
    }
    days.push_back(stretch());
    build.page(s("Page2"),
               column({keys({s("org"), s("firm")}), article->row(), forms::text(s("pricea")).width(150).blank_zero(true), picker(s("pricec")),
                       forms::text(s("from")).width(150), forms::text(s("to")).width(150), forms::row(s("weekly"), std::move(days)),
                       forms::text(s("sdays")).width(150),
                       memo(s("pfunction")).height(90).into(formula).then<nelveditbox>([this](nelveditbox* w) {
                           // every keystroke decides again whether the overwrite tick shows
                           connect(w, &QPlainTextEdit::textChanged, this, &s_pmeta::show_overwrite);
                       }),
                       check(s("priceow")).unbound().into(priceow), stamps()}));
    place_pages();

    bar->hooks.ask_save = [this] { return ask_mode(s("msg3box3")); };
    // Two findings are possible: a missing first day, and a last day before the first one. An
    // empty last day passes, and so does a rule of a single day, where both dates are equal.
    bar->hooks.checkall = [this] {
        db::cursor& c = *cursor(k_rules);
        const xbase::date from = c.day(s("from")), to = c.day(s("to"));
        if (from.empty())
            nelv1.add_finding(s("from"), nelv1.readlabel(s("FC"), s("msgfrom")) ? xbase::rtrim(nelv1.c_label().text(s("errorm")))
                                                                               : s("*** msgfrom"));
        // a rule ending before it starts
        if (!from.empty() && !to.empty() && to < from)
            nelv1.check(s("to2"), xbase::value(s("N")));
    };
    bar->hooks.children = [this] { regenerate(false); };
    bar->hooks.ask_delete = [this] {
        if (!ask_mode(s("msg3box2")))
            return false;
        // the last rule of an article takes every dated price of it, also those typed by hand
        db::cursor& c = *cursor(k_rules);
        // The rule being deleted is still in the table here, so its record number is passed to
        // leave it out; an empty result means that no other rule of the article remains.
        if (price_rules::rules_of(c, framework::house_key::of_row(c), c.text(s("article")), c.recno()).empty())
            return forms::messages::ask(nelv1, s("msgbox25"), this);
        return true;
    };
    bar->hooks.delete_rows = [this] { regenerate(true); };
    // Only a blank currency is filled, so one that the new row already carries is kept.
    bar->hooks.added = [this] {
        db::cursor& c = *cursor(k_rules);
        if (c.text(s("pricec")).trimmed().isEmpty())
            c.replace(s("pricec"), xbase::value(framework::g().inst.g_currency));
    };
    set_designed_size(760, 480);
}

void s_pmeta::load()
{
    // reservation forms kept hidden for the menus give way while prices are edited
    desk_api::reser_pool::as_reser().release_reser_hide();
    nelvform::load();
}

void s_pmeta::init()
{
    nelvform::init();
    show_weekdays();
    show_overwrite();
}

void s_pmeta::refresh_form()
{
    if (article)
        article->forget_names();
    nelvform::refresh_form();
    if (article)
        article->show_name();
    show_weekdays();
    show_overwrite();
}

// With no current row the text starts out empty and is padded, which lets at(n) read seven
// positions and clears the ticks. A `weekly` of "YY   Y " ticks dow1, dow2 and dow6; a small y
// counts as well.
void s_pmeta::show_weekdays()
{
    db::cursor* c = cursor(k_rules);
    const QString weekly = session().padded(k_rules, s("weekly"), c && c->on_row() ? c->text(s("weekly")) : QString());
    for (int n = 0; n < 7; ++n)
        if (dow[size_t(n)])
            dow[size_t(n)]->set_value(xbase::value(weekly.at(n).toUpper() == u'Y'));
}

void s_pmeta::set_weekday(int n)
{
    db::cursor& c = *cursor(k_rules);
    // Padding to seven characters makes every index from 0 to 6 valid even when the field is
    // empty. Ticking n = 2 on an empty field stores "  Y    "; the other positions keep what they
    // held.
    QString weekly = xbase::padr(c.text(s("weekly")), 7);
    weekly[n] = dow[size_t(n)]->isChecked() ? u'Y' : u' ';
    c.replace(s("weekly"), xbase::value(weekly));
}

void s_pmeta::show_overwrite()
{
    if (!priceow || !bar)
        return;
    // The tick is offered only while an existing rule is edited and its formula is not blank; a
    // rule being added never shows it.
    const bool editing = bar->editmode() && !bar->addmode();
    const bool shown = editing && formula && !formula->toPlainText().trimmed().isEmpty();
    // The default is loaded only when the tick goes from hidden to shown. Without this test each
    // keystroke in the formula would undo the user's own choice.
    if (shown && priceow->isHidden()) {
        // ticked at first when the rule of the field defaults to true
        const xbase::value d = nelv1.default_value(s("priceow"), xbase::value(xbase::decimal()));
        priceow->set_value(xbase::value(d.is_logical() ? d.logical() : d.is_numeric() && !d.number().is_zero()));
    }
    priceow->setVisible(shown);
    // its prompt with it
    for (QFormLayout* rows : findChildren<QFormLayout*>())
        if (QWidget* prompt = rows->labelForField(priceow))
            prompt->setVisible(shown);
}

// A cancelled question returns false and leaves `mode` as it was, which makes the calling hook
// refuse the save or delete.
bool s_pmeta::ask_mode(const QString& row)
{
    switch (forms::messages::ask3(nelv1, row, this)) {
    case 1: mode = price_rules::superseded::remove; return true;
    case 2: mode = price_rules::superseded::mark; return true;
    default: return false;
    }
}

// Rebuilds the dated prices of one article from its rules. On a save the current rule counts among
// them; on a delete its record number is left out, while 0 leaves out none.
void s_pmeta::regenerate(bool deleting)
{
    db::cursor& rules = *cursor(k_rules);
    db::cursor& prices = *cursor(k_prices);
    price_rules::edit e = price_rules::edit_of(rules);
    e.editing = !deleting && !bar->addmode();
    // A tick that is not visible counts as off, whatever state it was left in, so overwriting
    // needs a choice the user could see.
    e.overwrite = e.editing && priceow && priceow->isVisible() && priceow->isChecked();
    e.mode = mode;
    e.user = framework::g().user.g_user;
    const auto all = price_rules::rules_of(rules, e.house, e.article, deleting ? rules.recno() : 0);
    engines::common::dated_values::memo marked(session());
    price_rules::regenerate(prices, all, e, [&](const xbase::date& d) { return marked.marked_day(e.house, d); });
    // The rules table is selected again at the end, because the work above also moves through the
    // prices.
    session().select(rules);
}

}  // namespace prices

#include "prices/s_price.h"

#include <QPointer>
#include <QPushButton>

#include "desk_api/reser_pool.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvingrid.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/text_literal.h"
#include "prices/article_key.h"

namespace prices {

namespace {

using xbase::s;

const QString k_prices = QStringLiteral("s_pricelist");
const QString k_keycheck = QStringLiteral("s_pricelist1");
const QString k_articles = QStringLiteral("s_article");

// Opened while the package form left a folder in g_custom, the form is the package's editor.
QString name_for_mode() { return framework::g().run.g_custom.trimmed().isEmpty() ? s("s_price") : s("s_price_c"); }

}  // namespace

s_price::s_price(QWidget* parent)
    : package_editor(name_for_mode(), s("s_price"), k_prices, parent)
{
    db::session& ss = session();
    open_package({{k_prices, k_prices, s("lkey"), db::buffering::table},
                  {k_keycheck, k_prices, s("lkey"), db::buffering::none},
                  {k_articles, k_articles, s("lkey"), db::buffering::none}});
    ss.select(k_prices);
    KeyCheck = k_keycheck;

    using namespace forms;
    make_list_page();
    make_bar();
    article = new article_key(*this, bar, k_prices, k_articles);
    // a click on the article's or the date's header orders the list from its first row
    build.add_column(s("article"), s("lkey")).lTopOnOrder = true;
    build.add_shown_column(s("descript"), [this](int row) { return article->name_in(*grid, row); }, 200);
    nelvingrid& date_column = build.add_column(s("pricedate"), s("pricedate"));
    date_column.ctod = true;
    date_column.lTopOnOrder = true;
    build.add_columns({{"pricea"}, {"pricec"}, {"delete"}});
    build.add_stamp_columns();
    build.page(s("Page2"), column({keys({s("org"), s("firm")}), article->row(), forms::text(s("pricedate")).width(150),
                                   forms::text(s("pricea")).width(150).blank_zero(true), picker(s("pricec")), picker(s("delete")),
                                   memo(s("pfunction")).height(90), stamps()}));
    place_pages();

    // rows added on a screen are priced in the installation currency
    bar->hooks.filldefault = [this] {
        db::cursor& c = *cursor(k_prices);
        if (c.text(s("pricec")).trimmed().isEmpty())
            c.replace(s("pricec"), xbase::value(framework::g().inst.g_currency));
    };
    bar->hooks.buttonrefresh = [this] {
        if (package_mode() && bar->cmdFirm)
            bar->cmdFirm->setEnabled(false);
        if (QPushButton* b1 = bar->button(s("cmd1")))
            b1->setEnabled(!bar->editmode() && !package_mode() && forms::form_registry::has(s("m_price")));
    };
    connect(bar->button(s("cmd1")), &QPushButton::clicked, this, &s_price::run_formulas);
    set_designed_size(700, 460);
}

void s_price::load()
{
    // reservation forms kept hidden for the menus give way while prices are edited
    desk_api::reser_pool::as_reser().release_reser_hide();
    nelvform::load();
    stand_on_package_house();   // the package's rows carry a blank house
}

void s_price::init()
{
    nelvform::init();
    if (refuse_package())
        return;
    if (package_mode() && bar->cmdFirm)
        bar->cmdFirm->setEnabled(false);
}

void s_price::refresh_form()
{
    if (article)
        article->forget_names();
    nelvform::refresh_form();
    if (article)
        article->show_name();
}

void s_price::run_formulas()
{
    if (bar->editmode() || package_mode() || !forms::form_registry::has(s("m_price")))
        return;
    const xbase::value args[] = {xbase::value(corg), xbase::value(cfirm)};
    // it runs at once and closes by itself; what is left of it goes here
    QPointer<nelvform> run = forms::form_registry::make(s("m_price"), args);
    if (run)
        run->deleteLater();
    if (cursor(k_prices))
        cursor(k_prices)->refresh();
    refresh_form();
}

}  // namespace prices

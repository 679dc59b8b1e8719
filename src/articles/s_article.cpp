/*
 * Builds and runs the article editor, which also serves as an article picker for another form, as
 * a second reduced form and as the editor of a package's own database. The constructor settles the
 * mode, opens the cursors and lays out the pages; load sets the house, and init reads the rules
 * and positions a picker. The inputs work on the current s_article row, and the valid hooks and
 * refresh_form derive names, amounts and visible parts from it. Lookups go through second cursors
 * on the same tables, so the edited row keeps its place.
 */
#include "articles/s_article.h"

#include <utility>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableWidget>

#include "desk_api/popup_values.h"
#include "engines/common/package_file.h"
#include "engines/prices/article_price.h"
#include "engines/prices/article_rules.h"
#include "engines/prices/article_store.h"
#include "framework/forms/article_drag.h"
#include "framework/forms/child_rows_grid.h"
#include "framework/forms/column_drag.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_page.h"
#include "framework/forms/i_article.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvcmdfirm.h"
#include "framework/forms/nelvcombobox.h"
#include "framework/forms/nelvdescript.h"
#include "framework/forms/nelvgrid.h"
#include "framework/forms/nelvingrid.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvtextbox.h"
#include "framework/forms/select_column.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

using xbase::decimal;

namespace articles {

namespace {

const QString k_articles = QStringLiteral("s_article");
// Second cursor on the article table, unbuffered and in the order "all". Component names and rules
// are sought here, so that a lookup does not move the row being edited.
const QString k_lookup = QStringLiteral("s_article1");
const QString k_prices = QStringLiteral("s_pricelist");
// Second cursor on the price table, used by getprice, so that pricing a component leaves the
// cursor behind the price grid where it is.
const QString k_price_lookup = QStringLiteral("s_pricelist1");
const QString k_aliases = QStringLiteral("s_article_p");

// Builds the suffix of the numbered component fields: 3 gives "03" as in ar03, and 10 stays "10".
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
using xbase::s;

// The form's name: opened while a package folder waits, it is the package editor.
QString name_for_mode(bool second)
{
    if (second)
        return QStringLiteral("s_article2");  // never a package editor
    // The folder is only tested here, not taken: this runs while the base class is being built,
    // and the constructor body still needs the text to open the package.
    return framework::g().run.g_custom.trimmed().isEmpty() ? k_articles : QStringLiteral("s_article_c");
}

// The package database of a parameter package folder, holding the article tables as the
// live installation declares them.
std::shared_ptr<db::installation> package_store(const QString& folder, const db::schema& live)
{
    namespace package_file = engines::common::package_file;
    auto store = db::installation::single_file(QDir(folder).filePath(package_file::name()),
                                               package_file::schema(live, {k_articles, k_aliases, k_prices}));
    // The tables have to exist before open_tables puts cursors on them. A db::error thrown on the
    // way is caught in the constructor and kept in package_refused_.
    store->create_or_update();
    return store;
}


// A read-only box whose text the form sets (a component's name, an amount of the
// breakdown): no code description of its own at the refresh.
class held_text : public nelvdescript {
public:
    using nelvdescript::nelvdescript;

protected:
    void on_refresh() override {}
};

// The control text "AR" within the first 33 characters marks a revenue account.
// (the second article form: "HO").
bool revenue_mark(const QString& control, bool second)
{
    // The mark must lie wholly within the 33 characters: an "AR" at positions 33 and 34 is cut in
    // two and does not count.
    return control.left(33).contains(second ? QLatin1String("HO") : QLatin1String("AR"));
}

}  // namespace

// This constructor and the next one both end in the third with second set to false, so neither of
// them opens the second form.
s_article::s_article(QWidget* parent) : s_article(options{}, parent) {}

s_article::s_article(options o, QWidget* parent) : s_article(false, std::move(o), parent) {}

// The order of the body matters: the mode decides which tables are opened, the tables are open
// before the pages are built on them, and the bar exists before the price and alias grids that are
// handed a reference to it.
s_article::s_article(bool second, options o, QWidget* parent)
    : list_form(name_for_mode(second), k_articles, parent), opts_(std::move(o)), second_(second)
{
    if (second_)
        opts_ = {};  // the second form is an editor only
    std::shared_ptr<db::installation> package;
    if (package_mode()) {
        // the package editor: g_custom is taken and cleared while the form loads
        auto& custom = framework::g().run.g_custom;
        // custom is a reference to the global, so the folder is copied before the global is
        // cleared. With the global empty, the next s_article made is an ordinary editor again.
        const QString folder = custom.trimmed();
        custom.clear();
        try {
            package = package_store(folder, installation()->tables());
        } catch (const db::error& e) {
            // Construction goes on after a refusal so that the object is complete; init finds this
            // text, shows it and closes the form.
            package_refused_ = e.cause().isEmpty() ? QString::fromUtf8(e.what()) : e.cause();
        }
    }
    open_tables(package);
    KeyCheck = k_lookup;
    // A target input is what makes the form a picker: it also decides the orders chosen in
    // open_tables and build_list.
    pastemode = opts_.target != nullptr;
    // Only the first character of the setting counts. "2" makes revenue_accounts sort by
    // description, and an empty setting is taken as "1".
    ac_order = framework::general_settings::text(session(), s("ac_order")).left(1);
    if (ac_order.isEmpty())
        ac_order = s("1");

    make_bar();
    bar->childalias[0] = k_prices;
    bar->childalias[1] = k_aliases;

    build_list();
    build_main_page();
    build_rules_page();
    build_components_page();
    build_package_page();
    build_further_page();
    place_pages();
    install_hooks();
    calc_date = os::clock::today();
    set_designed_size(900, 640);
}

s_article::~s_article() { qApp->removeEventFilter(this); }

// The folder travels through g_custom, which must be set before the constructor runs because the
// form's name and mode are decided from it. With WA_DeleteOnClose the form frees itself when
// closed, so the returned pointer must not be used after that.
s_article* s_article::open_package_editor(const QString& folder)
{
    framework::g().run.g_custom = folder;
    auto* f = new s_article;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->start();
    return f;
}

void s_article::open_tables(const std::shared_ptr<db::installation>& package)
{
    db::session& ss = session();
    // The house table is opened without the package; only the article tables listed below can come
    // from it.
    open_table(s("s_firm"), s("s_firm"), s("lkey"));
    // the picker lists in the key order, the editor every article
    const QString order = second_ ? s("staff") : opts_.target ? s("lkey") : s("all");
    // Articles, prices and aliases are opened with table buffering because they are edited. The
    // two lookup aliases have none. The buffering column applies to the live tables only, as the
    // package call takes no such argument.
    const struct {
        const QString& table;
        const QString& alias;
        QString order;
        db::buffering b;
    } tables[] = {{k_articles, k_articles, order, db::buffering::table},
                  {k_articles, k_lookup, s("all"), db::buffering::none},
                  {k_prices, k_prices, s("lkey"), db::buffering::table},
                  {k_prices, k_price_lookup, s("lkey"), db::buffering::none},
                  {k_aliases, k_aliases, s("lkey"), db::buffering::table}};
    for (const auto& t : tables) {
        db::cursor& c = package ? ss.open(t.table, t.alias, package) : ss.open(t.table, t.alias, t.b);
        c.set_order(t.order);
        // A cursor found at the end goes to the first row. An empty table still has no row
        // afterwards, which is why text and recompute test on_row before reading.
        if (c.eof())
            c.go_top();
    }
    // The article cursor is selected last so that it is the current one when the method ends,
    // whatever was opened before it.
    ss.select(k_articles);
}

// --- pages ------------------------------------------------------------------------------

void s_article::build_list()
{
    make_list_page();
    if (second_) {
        // the second form: the number its only search column, in the order staff
        build.add_column(s("article"), s("staff"));
        build.add_column(s("match"));
    } else {
        // The select column takes index 0, which makes the number column index 1 for the
        // column_drag below. A column put in ahead of it would need that index changed too.
        forms::add_select_column(*this, *grid);
        const bool picker = opts_.target != nullptr;
        // A picker searches in lkey, the order position_on_target insists on before it seeks; the
        // editor searches in "all".
        nelvingrid& number = build.add_column(s("article"), picker ? s("lkey") : s("all"));
        number.setProperty("tag", s("articledrag"));
        build.add_column(s("match"), picker ? s("match") : s("allmatch")).upper = true;
        // the number column drags the article to the article inputs of the house
        new forms::column_drag(*grid, 1, [this]() -> QMimeData* {
            // Drag data is made only for a row that has a number and only outside edit mode. It
            // carries the house key beside the number, since a number alone does not tell which
            // house it belongs to.
            const QString article = text("article");
            return article.trimmed().isEmpty() || bar->editmode() ? nullptr : forms::make_article_drag(house_key(), article);
        });
    }
    for (const char* f : {"dfrom", "dto", "artd1", "disable", "delete"})
        build.add_column(s(f));
    build.add_stamp_columns();
}

// The same two fields stand on several pages, so the page number goes into the object names: page
// 3 gives x_article3 and x_artd1_3, and a search by name stays unambiguous.
forms::page_item s_article::heading(int page)
{
    // the article number and name at the top of pages 3 to 6, read-only
    auto off = [](QWidget* w) { w->setEnabled(false); };
    return forms::row(s("article"), {forms::text(s("article")).named(QStringLiteral("x_article%1").arg(page)).width(110).then(off),
                                     forms::text(s("artd1")).named(QStringLiteral("x_artd1_%1").arg(page)).then(off).stretch(1)});
}

void s_article::build_main_page()
{
    using namespace forms;
    // the two parts of page 2 beside the main inputs; which one shows follows st_payment
    form_builder parts(*this, nullptr, k_articles);
    // parts is a local object that the widget callbacks capture by reference, so they have to run
    // before this method returns and must not be kept for later.
    build.page(
        s("Page2"),
        columns(column({keys({s("org"), s("firm")}),
                        forms::text(s("article")).width(110).valid([this] {
                            // The price rows belong to the article number, so a changed number
                            // means another set of rows in the grid.
                            if (price_grid)
                                price_grid->refill();
                            refresh_form();
                        }),
                        forms::text(s("artd1")).valid([this] { name_defaults(); }),
                        forms::row(s("artd2"), {forms::text(s("artd2")).stretch(1), picker(s("lang2")).no_description().fixed_width(60)}),
                        forms::row(s("artd3"), {forms::text(s("artd3")).stretch(1), picker(s("lang3")).no_description().fixed_width(60)}),
                        forms::row(s("artd4"), {forms::text(s("artd4")).stretch(1), picker(s("lang4")).no_description().fixed_width(60)}),
                        forms::text(s("artds")).valid([this] { name_defaults(); }),
                        forms::text(s("match")).width(130).valid([this] { name_defaults(); }),
                        forms::text(s("ean")).width(200),
                        picker(s("account_j")).refreshed([this] { revenue_accounts(); }),
                        // the second form shows the part the stored flag names and cannot switch it
                        second_ ? space(0) : picker(s("st_payment")).valid([this] {
                            // The switch between sale article and payment type changes two things,
                            // the visible part of the page and the accounts on offer, so both are
                            // brought up to date.
                            refresh_parts();
                            revenue_accounts();
                        })}),
                stack({widget([this, &parts](QWidget* page) -> QWidget* {
                           price_part_ = new QWidget(page);
                           price_part_->setObjectName(s("s_article1"));
                           price_grid = forms::child_rows_grid::price_grid(*this, *bar, k_prices, price_part_);
                           // the tab key passes the price grid by; a click enters it
                           price_grid->grid->setTabKeyNavigation(false);
                           price_grid->grid->setFocusPolicy(Qt::ClickFocus);
                           parts.place(*price_part_,
                                       stack({widget(price_grid).stretch(1),
                                              column({picker(s("disable")), picker(s("ar_void")), picker(s("ar_access"))}),
                                              group(s("inp"), {picker(s("inp_de")).no_description(), picker(s("inp_pr")).no_description(),
                                                               picker(s("inp_prt")).no_description(),
                                                               picker(s("inp_di")).no_description()})})
                                           .margins(0, 0, 0, 0));
                           return price_part_;
                       }).stretch(1),
                       widget([this, &parts](QWidget* page) -> QWidget* {
                           payment_part_ = new QWidget(page);
                           payment_part_->setObjectName(s("s_article2"));
                           parts.place(*payment_part_, column({picker(s("ptype")), picker(s("u_pay"))}).margins(0, 0, 0, 0));
                           return payment_part_;
                       }),
                       stretch()})));
}

void s_article::build_rules_page()
{
    using namespace forms;
    std::vector<page_item> categories;
    for (int n = 1; n <= 9; ++n) {
        // Field names count from 1 and the array from 0: artch1r and artch1d go into
        // category_inputs_[0].
        const QString r = QStringLiteral("artch%1r").arg(n), d = QStringLiteral("artch%1d").arg(n);
        std::vector<page_item> inputs{forms::text(r).into(category_inputs_[size_t(n - 1)][0]).width(140),
                                      forms::text(d).into(category_inputs_[size_t(n - 1)][1]).width(110)};
        // The labels of categories 1 to 7 are kept because refresh_categories writes the house's
        // own names into them and hides the unnamed ones. Categories 8 and 9 have a fixed prompt
        // and are not touched there.
        if (n <= 7) {
            auto* label = new QLabel(this);
            label->setObjectName(QStringLiteral("l_childc%1").arg(n));
            category_labels_[size_t(n - 1)] = label;
            categories.push_back(forms::row(label, std::move(inputs)));
        } else {
            categories.push_back(forms::row(QStringLiteral("artch%1").arg(n), std::move(inputs)));
        }
    }
    build.page(s("Page3"),
               stack({heading(3),
                      columns(column({forms::row(s("newcode"), {picker(s("newcode")).valid([this] {
                                                                   // newcode is part of the alias grid's key along with
                                                                   // org, firm and article, so another newcode selects
                                                                   // other child rows.
                                                                   if (alias_grid)
                                                                       alias_grid->refill();
                                                                   refresh_form();
                                                               })}),
                                      forms::row(s("newcode2"), {picker(s("newcode2")), forms::text(s("newdate")).width(110)}),
                                      widget([this](QWidget* page) -> QWidget* {
                                          alias_grid = new forms::child_rows_grid(
                                              {s("s_article_grid"), k_aliases, {s("org"), s("firm"), s("article"), s("newcode")},
                                               {{s("code"), 70}, {s("article_n"), 100}}, s("article_p"), s("i_newcode")},
                                              *this, *bar, page);
                                          return alias_grid;
                                      }).stretch(1),
                                      forms::text(s("article_sp")).width(110), forms::text(s("firstday")).width(110),
                                      check(s("incl_add"))}),
                              column({count(s("overnights")).top(999).width(80), picker(s("vat")), picker(s("stock")), picker(s("argr1")),
                                      picker(s("argr2")),
                                      group(s("artchr"), std::move(categories))}))}));
}

void s_article::build_components_page()
{
    using namespace forms;
    std::vector<std::vector<page_item>> cells;
    cells.push_back({label(s("ar01")), label(s("q01")), label(s("pr01")), label(s("da01")), label(s("amount"))});
    for (int n = 1; n <= 10; ++n) {
        // rows_[0] keeps the widgets of component 01, whose fields are ar01, q01, pr01 and da01.
        // The into calls fill these pointers while the page is built; the refresh methods then
        // reach the widgets through them.
        component_row& r = rows_[size_t(n - 1)];
        const QString k = two(n);
        cells.push_back(
            {forms::row(QString(), {make<i_article>(QStringLiteral("i_ar%11").arg(k)).fixed_width(150).into(r.picker),
                                    forms::text(s("ar") + k).width(90).into(r.box).valid([this, n] {
                                        // qPrintable points into a temporary that lives until this
                                        // whole call ends. That is long enough for text, but the
                                        // pointer must not be stored in a variable.
                                        component_typed(n, text(qPrintable(s("ar") + two(n))));
                                    }),
                                    make<held_text>(QStringLiteral("x_arname%1").arg(k)).stretch(1).into(r.name)}),
             count(s("q") + k).top(9999).width(70).valid([this] { recompute(); }),
             forms::text(s("pr") + k).width(100).valid([this] { recompute(); }), forms::text(s("da") + k).width(90),
             make<held_text>(QStringLiteral("x_amount%1").arg(k)).fixed_width(100).into(r.amount)});
    }
    // The pointer is filled by into while the page is built, so it can be used only after
    // build.page has returned.
    nelvcmdbutton* order = nullptr;
    build.page(s("Page4"),
               stack({heading(4),
                      column({forms::row(s("pricec"), {picker(s("pricec")).valid([this] { recompute(); })}),
                              forms::row(s("calcdate"),
                                         {forms::text(s("calcdate")).unbound().named(s("x_calcdate")).width(110).into(date_box_).valid([this] {
                                              // An emptied box gives an empty date. The amounts
                                              // are then worked out with it until the next
                                              // refresh_form puts today back.
                                              const xbase::value v = forms::control_of(date_box_)->value();
                                              calc_date = v.is_date() ? v.as_date() : xbase::date();
                                              recompute();
                                          }),
                                          make<held_text>(s("x_package")).fixed_width(100).into(package_box_),
                                          make<nelvcmdbutton>(s("cmdorderar")).into(order), stretch()})}),
                      forms::grid(std::move(cells)).column_stretch({3, 1, 1, 1, 1}),
                      forms::row(s("remainder"), {make<held_text>(s("x_remainder")).fixed_width(100).into(remainder_box_), stretch()}),
                      stretch()}));
    // The box is bound to no field it could take its type from, so the type is stated here; its
    // valid hook tests for a date.
    date_box_->value_kind = xbase::kind::date;
    // Without a focus policy the button takes the focus neither by tab nor by click, so the input
    // being worked on keeps it.
    order->setFocusPolicy(Qt::NoFocus);
    desk_api::popup_values::order_button(*order, nelv1, [this] { reorder_articles(false); });
    for (int n = 1; n <= 10; ++n) {
        component_row& r = rows_[size_t(n - 1)];
        r.amount->setAlignment(Qt::AlignRight);
        // activated fires for a choice made by the user and not for a selection set by code, so
        // refresh_components can fill the pickers without writing back into the row. The picker is
        // captured by value because r ends with the loop pass.
        connect(r.picker, &QComboBox::activated, this, [this, n, picker = r.picker] {
            if (bar->editmode())
                component_typed(n, picker->article());
        });
    }
}

void s_article::build_package_page()
{
    using namespace forms;
    nelvcmdbutton* order = nullptr;
    build.page(s("Page5"),
               stack({heading(5),
                      columns(column({picker(s("st_incl")), picker(s("boardtype")), picker(s("boardstart")), picker(s("weekday")),
                                      picker(s("pricetype")).valid([this] { refresh_length(); })}),
                              column({count(s("incmin")).top(99).width(70), count(s("incmax")).top(99).width(70),
                                      count(s("incfix")).top(99).width(70), check(s("inclquick")),
                                      count(s("length")).top(99).width(70).valid([this] { refresh_length(); }),
                                      forms::row(s("addday"),
                                                 {make<i_article>(s("i_addday1")).fixed_width(150).into(addday_.picker),
                                                  forms::text(s("addday")).width(90).into(addday_.box).valid([this] {
                                                      // Number 0 stands for the field addday and the
                                                      // widgets in addday_; 1 to 10 stand for ar01 to
                                                      // ar10.
                                                      component_typed(0, text("addday"));
                                                  }),
                                                  make<held_text>(s("x_adddayname")).stretch(1).into(addday_.name),
                                                  make<nelvcmdbutton>(s("cmdorderad")).into(order)})})),
                      stretch()}));
    order->setFocusPolicy(Qt::NoFocus);
    desk_api::popup_values::order_button(*order, nelv1, [this] { reorder_articles(true); });
    connect(addday_.picker, &QComboBox::activated, this, [this] {
        if (bar->editmode())
            component_typed(0, addday_.picker->article());
    });
}

void s_article::build_further_page()
{
    using namespace forms;
    // the second form has no inputs of the deletion mark, staff, third group, guest price
    // and flexible price
    std::vector<page_item> left{forms::text(s("dfrom")).width(110), forms::text(s("dto")).width(110)};
    if (!second_)
        left.push_back(picker(s("delete")));
    left.push_back(picker(s("balance")));
    if (!second_)
        left.push_back(picker(s("staff")));
    left.push_back(picker(s("activity")));
    left.push_back(picker(s("actdow")));
    if (!second_)
        left.push_back(picker(s("argr3")));
    std::vector<page_item> right;
    if (!second_) {
        right.push_back(picker(s("guestp")));
        right.push_back(picker(s("pflex")));
    }
    // The elements of a braced list are const, so i is taken by value and it is this copy that
    // gets moved into right.
    for (page_item i : {count(s("actmin")).top(999).width(80), count(s("actmax")).top(999).width(80),
                        count(s("actstaff")).top(999).width(80), forms::text(s("internal")),
                        forms::text(s("weeks")).then([](QWidget* w) { w->hide(); }), stamps()})
        right.push_back(std::move(i));
    build.page(s("Page6"), stack({heading(6), columns(column(std::move(left)), column(std::move(right))), stretch()}));
    // the stored field weeks has an input of no use: it and its prompt stay hidden
    for (QWidget* w : findChildren<QWidget*>(s("weeks")))
        w->hide();
}

// --- the record button bar's hooks ----------------------------------------------------------

void s_article::install_hooks()
{
    bar->hooks.checkall = [this] { checkall(); };
    bar->hooks.delete_rows = [this] {
        db::session& ss = session();
        db::cursor& a = ss.at(k_articles);
        // The child rows are found by the house and number of the article row itself, not by the
        // house the form is set to.
        engines::prices::article_store::mark_children(ss.at(k_prices), ss.at(k_aliases), framework::house_key::of_row(a),
                                              a.text(s("article")));
    };
    bar->hooks.added = [this] { pages->set_active_page(forms::record_page); };
    bar->hooks.buttonrefresh = [this] {
        // cmd1 acts as the paste button only while paste_enabled holds. Otherwise it is disabled
        // and gets its own label back, and a label row that is not found leaves the old texts
        // standing.
        const bool on = paste_enabled();
        if (auto* b1 = qobject_cast<nelvcmdbutton*>(bar->button(s("cmd1")))) {
            b1->setEnabled(on);
            const QString row = on ? s("cmdpaste") : s("cmd1");
            if (nelv1.readlabel(s("BC"), row)) {
                b1->setText(xbase::rtrim(nelv1.c_label().text(s("label"))));
                b1->setToolTip(xbase::rtrim(nelv1.c_label().text(s("header"))));
            }
        }
        // The target is an input of the calling form, so without a caller it is dropped before the
        // test below reads it.
        if (!opts_.caller)
            opts_.target = nullptr;
        // the package editor works in the package's blank house, a picker in its caller's
        if ((package_mode() || opts_.target) && bar->cmdFirm)
            bar->cmdFirm->setEnabled(false);
        // component_typed ignores a choice made outside edit mode, and the pickers are enabled by
        // the same rule. The null test covers pickers that are not there yet.
        for (i_article* p : {addday_.picker, rows_[0].picker, rows_[1].picker, rows_[2].picker, rows_[3].picker, rows_[4].picker,
                             rows_[5].picker, rows_[6].picker, rows_[7].picker, rows_[8].picker, rows_[9].picker})
            if (p)
                p->setEnabled(bar->editmode());
    };
    connect(bar->button(s("cmd1")), &QPushButton::clicked, this, [this] { paste(); });
}

void s_article::checkall()
{
    db::cursor& a = *cursor(k_articles);
    db::cursor* house = cursor(s("s_firm"));
    // Without a house row the account texts come out empty, so the rules below still get all four
    // values.
    auto house_text = [&](const char* f) { return house && house->on_row() ? house->text(s(f)) : QString(); };
    engines::prices::article_rules::options o;
    o.house = {house_text("account_s"), house_text("account_d"), house_text("account_c"), house_text("account_ca")};
    o.ac_check = ac_check;
    o.marks_payments = second_;
    // The order of the two tests matters: nelv1.code looks the account up, and only after it has
    // succeeded is nelv1.control the text of that account.
    o.account_marked = [this](const QString& account) {
        return nelv1.code(s("account_j"), xbase::value(account)) && revenue_mark(nelv1.control(), second_);
    };
    o.artdc = artdc;
    // the components as saved in the form's house (the package's tables in the package editor)
    db::cursor& look = *cursor(k_lookup);
    const framework::house_key own = form_house();
    // The component is sought by exact key in the form's house, and order_guard looks after the
    // lookup cursor's order on both ways out. nullopt tells the rules that the component does not
    // exist, which differs from one with empty fields.
    auto find = [&look, own](const QString& code) -> std::optional<engines::prices::article_rules::component> {
        db::order_guard keep(look);
        look.set_order(s("all"));
        if (!look.seek_fields({own.org(), own.firm(), code}, db::seek_mode::exact))
            return std::nullopt;
        return engines::prices::article_rules::component{look.number(s("overnights")), look.text(s("vat")), look.text(s("disable"))};
    };
    // The findings go to nelv1.check; refresh_components later asks nelv1.field_in_error which
    // pickers to colour.
    engines::prices::article_rules::run(a, o, find, [this](const QString& rule, const QString& value) { nelv1.check(rule, xbase::value(value)); });
}

// --- prices -----------------------------------------------------------------------------------

decimal s_article::getprice(const QString& article, const xbase::date& day)
{
    db::cursor& a = *cursor(k_articles);
    // pricec is read from the article being edited even when the price asked for is a component's,
    // so the package price and its components are worked out on the same basis. Without a current
    // row it is empty and the house comes from corg and cfirm.
    const QString into = a.on_row() ? a.text(s("pricec")) : QString();
    return engines::prices::article_price::getprice(*cursor(k_price_lookup), a.on_row() ? framework::house_key::of_row(a) : framework::house_key(corg, cfirm), article, day, into,
                                            engines::prices::article_price::through(&nelv1, framework::g()));
}

decimal s_article::specialprice(const decimal& price, const decimal& total) { return engines::prices::article_price::specialprice(price, total); }

void s_article::revenue_accounts()
{
    // with accounts marked "AR" in the list, the box offers those alone (by description
    // when ac_order is "2"); a payment type books on no revenue account and sees them all
    auto* box = qobject_cast<nelvcombobox*>(findChild<QWidget*>(s("i_account_j")));
    auto* model = box ? qobject_cast<QStandardItemModel*>(box->model()) : nullptr;
    // Rows can be taken out only of a standard item model with a code column and a description
    // column; with anything else the box is left as it is.
    if (!model || model->columnCount() < 2)
        return;
    // ac_check is true only if init found at least one marked account, so narrowing cannot run on
    // a list without marks and empty it.
    const bool narrowed = ac_check && (second_ || text("st_payment").trimmed() != u"Y");
    if (!narrowed) {
        // the list narrowed for a sale article before is filled whole again
        if (std::exchange(revenue_only_, false)) {
            // The shown text is saved because fill rebuilds the list. findText gives -1 for an
            // account that is not in it, and setEditText then still shows the code.
            const QString shown = box->currentText();
            const QSignalBlocker hold(box);
            box->fill();
            box->setCurrentIndex(box->findText(shown));
            box->setEditText(shown);
        }
        return;
    }
    revenue_only_ = true;
    const QString shown = box->currentText();
    // The signals are held back while rows are removed and the text is put back, so that none of
    // this looks like a choice by the user.
    const QSignalBlocker hold(box);
    // Counting down is needed because removeRow moves the later rows up by one; counting up would
    // skip the row after each one removed.
    for (int r = model->rowCount() - 1; r >= 0; --r) {
        const QString code = model->item(r, 0) ? model->item(r, 0)->text() : QString();
        if (!nelv1.code(s("account_j"), xbase::value(code)) || !revenue_mark(nelv1.control(), second_))
            model->removeRow(r);
    }
    // The sort runs on a lower-case copy of the description kept under a role of its own. Capitals
    // therefore make no difference to the order, and the text on display stays unchanged.
    if (ac_order == u"2") {
        model->setSortRole(Qt::DisplayRole);
        for (int r = 0; r < model->rowCount(); ++r)
            if (QStandardItem* d = model->item(r, 1))
                d->setData(d->text().toLower(), Qt::UserRole + 7);
        model->setSortRole(Qt::UserRole + 7);
        model->sort(1);
    }
    box->setCurrentIndex(box->findText(shown));
    box->setEditText(shown);
}

// Works out the package price, the component amounts and what remains, all from the current row
// and for calc_date. The results go into members and read-only boxes; nothing is written to the
// row, so it may run outside edit mode too.
void s_article::recompute()
{
    db::cursor& a = *cursor(k_articles);
    package_price = remainder = decimal();
    amounts = {};
    if (a.on_row()) {
        package_price = getprice(a.text(s("article")), calc_date);
        remainder = package_price;
        for (int n = 1; n <= 10; ++n) {
            const QString component = a.text(s("ar") + two(n));
            // Without a component code the row's price and quantity are ignored and its amount
            // stays zero.
            if (component.trimmed().isEmpty())
                continue;
            const decimal price = a.number(s("pr") + two(n));
            // A price of zero means the component's own price on the date; any other price is read
            // against the package price by specialprice. With a package price of 100.00, a unit of
            // 15.00 and a quantity of 2 the amount is 30.00 and 70.00 remains.
            const decimal unit = price.is_zero() ? getprice(component, calc_date) : specialprice(price, package_price);
            amounts[size_t(n - 1)] = unit * a.number(s("q") + two(n));
            remainder -= amounts[size_t(n - 1)];
        }
    }
    // Zero amounts of components are shown as an empty box, while the package price and the
    // remainder are shown as figures even when they are zero.
    auto money = [](const decimal& d) { return d.is_zero() ? QString() : xbase::str(d, 12, 2).trimmed(); };
    if (package_box_)
        package_box_->set_value(xbase::value(xbase::str(package_price, 12, 2).trimmed()));
    if (remainder_box_)
        remainder_box_->set_value(xbase::value(xbase::str(remainder, 12, 2).trimmed()));
    // a share or the remainder of the package price is stored as a code (999010.00: 10 %);
    // its amount says which it is
    for (int n = 0; n < 10; ++n) {
        // The texts need a loop of their own because a line marked as the rest shows the
        // remainder, which is final only after every amount has been taken off above.
        if (!rows_[size_t(n)].amount)
            continue;
        QString shown = money(amounts[size_t(n)]);
        if (a.on_row() && !a.text(s("ar") + two(n + 1)).trimmed().isEmpty()) {
            const decimal price = a.number(s("pr") + two(n + 1));
            // The code 999010.00 less 999000 is 10.00, and the expression strips the zeros and the
            // point to leave "10"; a difference of 12.50 would show as "12.5". The amount follows,
            // as 0.00 where money gave an empty text.
            if (engines::prices::article_price::is_share(price))
                shown = xbase::str(price - decimal(999000), 6, 2).trimmed().remove(QRegularExpression(s("\\.?0+$"))) + s(" %: ")
                        + (shown.isEmpty() ? s("0.00") : shown);
            else if (engines::prices::article_price::is_remainder(price))
                shown = s("rest: ") + xbase::str(remainder, 12, 2).trimmed();
        }
        rows_[size_t(n)].amount->set_value(xbase::value(shown));
    }
}

// --- refresh ----------------------------------------------------------------------------------

QString s_article::text(const char* field) const
{
    // Answers empty text when there is no cursor or no current row, so callers can compare the
    // result without testing first. Trimming is left to them.
    db::cursor* a = cursor(k_articles);
    return a && a->on_row() ? a->text(s(field)) : QString();
}

QString s_article::house_key() const { return form_house().key(); }

void s_article::name_defaults()
{
    db::cursor& a = *cursor(k_articles);
    if (!bar->editmode() || !a.on_row())
        return;
    // Both defaults come from the first name and go only into empty fields, so a text already
    // entered is kept. "Breakfast" gives match "BREAKFAST" and artds "Breakfast".
    const QString name = xbase::rtrim(a.text(s("artd1")));
    bool changed = false;
    if (a.text(s("match")).trimmed().isEmpty() && !name.isEmpty()) {
        a.replace(s("match"), xbase::value(xbase::upper(name)));
        changed = true;
    }
    if (a.text(s("artds")).trimmed().isEmpty() && !name.isEmpty()) {
        a.replace(s("artds"), xbase::value(name));
        changed = true;
    }
    // replace changes the row and not the boxes, so the two inputs are refreshed by their names.
    if (changed)
        for (const char* f : {"i_match", "i_artds"})
            if (forms::form_control* c = forms::find_control(this, s(f)))
                c->refresh();
}

// Typed boxes and pickers both end here, so the row, the box, the picker, the name and the amounts
// agree whichever way the component was entered.
void s_article::component_typed(int n, const QString& value)
{
    db::cursor& a = *cursor(k_articles);
    if (!bar->editmode() || !a.on_row())
        return;
    const QString field = n == 0 ? s("addday") : s("ar") + two(n);
    // The code is padded to the width of the article field so that it compares equal with a stored
    // text of the same number; an unchanged component is not written again.
    const QString code = a.padded(s("article"), value);
    if (a.text(field) != code)
        a.replace(field, xbase::value(code));
    component_row& r = n == 0 ? addday_ : rows_[size_t(n - 1)];
    if (r.box)
        r.box->refresh();
    refresh_components();
    recompute();
}

void s_article::refresh_parts()
{
    // Only "Y" means a payment type. An empty flag, or a form without a current row, shows the
    // price part.
    const bool payment = text("st_payment").trimmed() == u"Y";
    if (price_part_)
        price_part_->setVisible(!payment);
    if (payment_part_)
        payment_part_->setVisible(payment);
}

void s_article::refresh_components()
{
    db::cursor& look = *cursor(k_lookup);
    // An empty code and one not found in the form's house both give an empty name, which also
    // wipes the name left by the previous article.
    auto name_of = [&](const QString& code) {
        if (code.trimmed().isEmpty())
            return QString();
        db::order_guard keep(look);
        look.set_order(s("all"));
        const framework::house_key house = form_house();
        return look.seek_fields({house.org(), house.firm(), code}, db::seek_mode::exact) ? xbase::rtrim(look.text(s("artd1"))) : QString();
    };
    auto show = [&](component_row& r, const QString& code) {
        if (r.name)
            r.name->set_value(xbase::value(name_of(code)));
        if (r.picker) {
            r.picker->init_picker();
            r.picker->set_article(look.padded(s("article"), code));
            // a component that failed its rule at the last save wears the error colour
            QPalette pal = r.picker->palette();
            // White is set explicitly so that a picker coloured by an earlier error loses the
            // colour once the error is gone.
            pal.setColor(QPalette::Base, nelv1.field_in_error(r.picker->objectName()) ? QColor(255, 128, 128) : QColor(Qt::white));
            r.picker->setPalette(pal);
        }
    };
    // the components may be deactivated articles, except in a package under the rule artdc
    const bool with_disabled = !(artdc && text("st_incl").trimmed() == u"Y");
    for (int n = 1; n <= 10; ++n) {
        // usedisabled is set before show, because show calls init_picker and the choice has to be
        // known by then.
        if (rows_[size_t(n - 1)].picker)
            rows_[size_t(n - 1)].picker->usedisabled = with_disabled;
        show(rows_[size_t(n - 1)], text(qPrintable(s("ar") + two(n))));
    }
    show(addday_, text("addday"));
}

void s_article::refresh_categories()
{
    db::cursor* house = cursor(s("s_firm"));
    const bool blank_house = house_key().trimmed().isEmpty();
    for (int n = 1; n <= 7; ++n) {
        // The field is asked for by index first, so a house table without it gives an empty name
        // instead of a failed read.
        const QString name = house && house->on_row() && house->field_index(QStringLiteral("childc%1").arg(n)) >= 0
                                 ? xbase::rtrim(house->text(QStringLiteral("childc%1").arg(n)))
                                 : QString();
        // In the blank house there are no names to go by, so the inputs stay visible. In other
        // houses an unnamed category is hidden with its inputs, but its stored values are left
        // alone.
        const bool shown = blank_house || !name.isEmpty();
        if (QLabel* l = category_labels_[size_t(n - 1)]) {
            l->setText(name);
            l->setVisible(shown);
        }
        for (QWidget* w : category_inputs_[size_t(n - 1)])
            if (w)
                w->setVisible(shown);
    }
}

void s_article::refresh_length()
{
    db::cursor& a = *cursor(k_articles);
    forms::form_control* length = forms::find_control(this, s("i_length"));
    if (!length || !a.on_row())
        return;
    const QString type = a.text(s("pricetype")).trimmed();
    QWidget* box = length->widget();
    if (type.isEmpty() || type == u"10" || type == u"80") {
        box->setVisible(true);
    } else if (type == u"08" || type == u"25") {
        box->setVisible(true);
        // These two price types hold the length at 7, so it is shown but cannot be typed. The row
        // is corrected only in edit mode and only if it differs, so that mere browsing writes
        // nothing.
        box->setEnabled(false);
        if (bar->editmode() && a.number(s("length")) != decimal(7))
            a.replace(s("length"), xbase::value(decimal(7)));
    } else {
        // The remaining price types use no length: the box is hidden and, in edit mode, a value
        // left over from another type is set to zero.
        box->setVisible(false);
        if (bar->editmode() && !a.number(s("length")).is_zero())
            a.replace(s("length"), xbase::value(decimal()));
    }
    length->refresh();
    // Read after the corrections above, so that a length just set to zero also hides the addday
    // inputs, and one just set to 7 shows them.
    const bool addday = !a.number(s("length")).is_zero();
    for (QWidget* w : {static_cast<QWidget*>(addday_.picker), static_cast<QWidget*>(addday_.box), static_cast<QWidget*>(addday_.name),
                       findChild<QWidget*>(s("cmdorderad")), findChild<QWidget*>(s("addday"))})
        if (w)
            w->setVisible(addday);
}

void s_article::reorder_articles(bool addday_only)
{
    const QString& order = framework::g().inst.g_ar_order;
    for (int n = 0; n <= 10; ++n) {
        component_row& r = n == 0 ? addday_ : rows_[size_t(n - 1)];
        // The button on page 4 passes false and reorders components 1 to 10; the one on page 5
        // passes true and reorders addday alone.
        if (!r.picker || (addday_only && n != 0) || (!addday_only && n == 0))
            continue;
        r.picker->order(order);
        // After the reordering the selection is set again from the row, as exactly 8 characters:
        // shorter codes are padded and longer ones cut.
        r.picker->set_article(xbase::padr(text(n == 0 ? "addday" : qPrintable(s("ar") + two(n))), 8).left(8));
    }
}

void s_article::refresh_form()
{
    // The flag stops a second run inside the first: the steps below set values and refill grids,
    // and hooks of the inputs call refresh_form themselves.
    if (filling_)
        return;
    filling_ = true;
    nelvform::refresh_form();
    // A refresh may come before the constructor has made the bar; the steps below use it and the
    // widgets built after it.
    if (bar) {
        refresh_parts();
        refresh_components();
        refresh_categories();
        refresh_length();
        if (price_grid)
            price_grid->refill();
        if (alias_grid)
            alias_grid->refill();
        // the calculation date starts with today and comes back whenever it is found empty
        if (calc_date.empty())
            calc_date = os::clock::today();
        if (date_box_)
            date_box_->set_value(xbase::value(calc_date));
        // The amounts come last because they depend on the calculation date, which has just been
        // set if it was empty.
        recompute();
    }
    filling_ = false;
}

// --- load, init, picker -----------------------------------------------------------------------

void s_article::load()
{
    // The base load runs first, so that the house set below is the one that remains.
    nelvform::load();
    if (package_mode()) {
        // the package's rows carry a blank house
        corg = s("   ");
        cfirm = s("   ");
    } else if (!opts_.org.trimmed().isEmpty()) {
        // A picker works in the house its caller named, brought into key form by house_key. With
        // an empty org the house stays as the base class loaded it.
        const framework::house_key house(opts_.org, opts_.firm);
        corg = house.org();
        cfirm = house.firm();
    }
}

void s_article::init()
{
    if (!package_refused_.isEmpty()) {
        nelvform::init();
        forms::messages::tell(QStringLiteral("Nelv - Data Environment"), package_refused_, forms::notice_icon::warning, this);
        // The close is queued so that init and the code that called it can finish before the form
        // goes away.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    // the rule against deactivated components is on when the rule "artdc" defaults to non-zero
    const xbase::value d = nelv1.default_value(s("artdc"), xbase::value(decimal()));
    // A default that is not a number counts as off.
    artdc = d.is_numeric() ? !d.number().is_zero() : false;
    // the revenue account list offers the accounts marked "AR" when there are any
    if (nelv1.code_list(s("SR"), s("account_j")))
        do
            if (revenue_mark(nelv1.c_code().text(s("control")), second_) && nelv1.c_code().text(s("delete")).trimmed() != u"Y")
                ac_check = true;
        while (!ac_check && nelv1.code_list(s("NR"), s("account_j")));
    // These are functions and not fixed values, so each call reads the row that is current then.
    // Their order has to match the key fields of the grids: org, firm, article and, for the
    // aliases, newcode.
    price_grid->current_fields = [this] { return std::vector<xbase::value>{text("org"), text("firm"), text("article")}; };
    alias_grid->current_fields = [this] { return std::vector<xbase::value>{text("org"), text("firm"), text("article"), text("newcode")}; };
    position_on_target();
    nelvform::init();
    if (package_mode() && bar->cmdFirm)
        bar->cmdFirm->setEnabled(false);
}

void s_article::position_on_target()
{
    if (!opts_.target)
        return;
    const xbase::value v = opts_.target->value();
    const QString value = v.is_text() ? v.text().trimmed() : QString();
    db::cursor& c = *cursor(k_articles);
    // The seek below passes house and number, which fits the order lkey alone; in another order
    // the cursor stays where it is.
    if (value.isEmpty() || c.order() != u"lkey")
        return;
    // on the article, else on the next one in number order
    const framework::house_key house = form_house();
    c.seek_fields({house.org(), house.firm(), value});
    // Past the last number the cursor stands at the end and has no row to show, so the bar is not
    // refreshed.
    if (!c.eof())
        bar->navrefresh();
}

bool s_article::paste_enabled() const
{
    if (!opts_.target || !opts_.caller || bar->editmode())
        return false;
    // An article number counts only within its house, so the two forms must stand in the same one;
    // both keys are compared in the form house_key gives them.
    if (framework::house_key(opts_.caller->corg, opts_.caller->cfirm).key() != house_key())
        return false;
    auto* caller_bar = qobject_cast<nelvbtns*>(opts_.caller->bar_widget());
    // The caller must be in edit mode, as the number goes into its open record. A caller whose bar
    // is of another type gives a null cast and so no paste.
    return caller_bar && caller_bar->editmode();
}

bool s_article::paste()
{
    // The conditions are tested again at the click, because the caller may have left edit mode or
    // changed house since the button was last refreshed.
    if (!paste_enabled() || !opts_.target->widget()->isEnabled())
        return false;
    const QString article = text("article");
    if (article.trimmed().isEmpty())
        return false;
    // The value is set before it is confirmed, so that confirm meets the new number. Closing comes
    // last, when neither the row nor the target is needed any more.
    forms::set(*opts_.target, xbase::value(article));
    forms::confirm(*opts_.target);
    close();
    return true;
}

}  // namespace articles

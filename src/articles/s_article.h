// s_article: the article form. It keeps the articles of one house (goods, services,
// packages, split articles and payment types) on six pages: 1 the list, 2 number, names,
// barcode, revenue account and either the price part (dated prices, deactivation, void and
// access rules, entry rights) or the payment part, 3 the substitution rules with their alias
// rows and the per-category articles, 4 the package components with the price breakdown at a
// date, 5 the package settings, 6 validity, activity data and further switches.
//
// It runs in three modes: the editor of the main menu; the picker another form opens with a
// target box (paste button, a row's select button, drag of the article column); the package
// editor, opened while g_custom names a parameter package folder, which works on the
// package's article tables in the blank house under the form key "s_article_" (name
// "s_article_c"). A save runs the article's named rules (engines::prices::article_rules) and writes
// the article, its prices and its alias rows in one transaction; a deletion takes the
// prices and alias rows along in the same transaction.
#pragma once

#include <array>
#include <memory>

#include <QPointer>

#include "framework/forms/code_paste.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/list_form.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

class QLabel;

namespace articles {

class s_article : public forms::list_form {
    Q_OBJECT
public:
    // The house to show and, in picker mode, the calling form and its article box.
    using options = forms::code_paste::opening;
    explicit s_article(QWidget* parent = nullptr);
    explicit s_article(options o, QWidget* parent = nullptr);
    ~s_article() override;

    // The second article form (s_article2): the same record on the same pages, listed in
    // the order staff, accounts marked "HO", without the payment-type flag and the page-6
    // switches of deletion, staff, group 3, guest and flexible price; an editor only.
    static s_article* second_form(QWidget* parent = nullptr) { return new s_article(true, {}, parent); }
    bool second() const { return second_; }

    // The package editor: the article form on the parameter package in `folder`, started.
    // What the package form calls (it may as well set g_custom and make "s_article").
    static s_article* open_package_editor(const QString& folder);

    forms::child_rows_grid* price_grid = nullptr;   // page 2, price part
    forms::child_rows_grid* alias_grid = nullptr;   // page 3

    // Form properties.
    QString ac_order = QStringLiteral("1");
    bool artdc = false;
    bool ac_check = false;
    bool package_mode() const { return form_name() == u"s_article_c"; }
    // The package editor could not open its package (an installation on a database server).
    bool package_refused() const { return !package_refused_.isEmpty(); }

    // The price of `article` on `day` in the current article's currency, from the saved
    // prices of the form's tables; 0 when none is valid.
    xbase::decimal getprice(const QString& article, const xbase::date& day);
    // The amount a coded component price stands for at package price `total`.
    static xbase::decimal specialprice(const xbase::decimal& price, const xbase::decimal& total);

    // The calculation date of the breakdown (page 4) and the breakdown shown.
    xbase::date calc_date;
    xbase::decimal package_price, remainder;
    std::array<xbase::decimal, 10> amounts{};
    void recompute();
    // The revenue account box narrowed to the accounts marked "AR" (ac_check), or filled
    // whole again for a payment type.
    void revenue_accounts();

    // --- picker -------------------------------------------------------------------------
    bool paste_enabled() const;
    // The paste button: the article into the caller's box, whose Valid runs; the form closes.
    bool paste();

    void load() override;
    void init() override;
    void refresh_form() override;

private:
    s_article(bool second, options o, QWidget* parent);
    void open_tables(const std::shared_ptr<db::installation>& package);
    void build_list();
    void build_main_page();
    void build_rules_page();
    void build_components_page();
    void build_package_page();
    void build_further_page();
    void install_hooks();
    void checkall();
    void refresh_parts();
    void refresh_components();
    void refresh_categories();
    void refresh_length();
    void name_defaults();
    void component_typed(int n, const QString& value);
    // The article pickers re-sorted in the order chosen on the order menu (g_ar_order).
    void reorder_articles(bool addday_only);
    void position_on_target();
    QString text(const char* field) const;
    QString house_key() const;
    forms::page_item heading(int page);

    options opts_;
    bool second_ = false;
    QWidget* price_part_ = nullptr;     // s_article1
    QWidget* payment_part_ = nullptr;   // s_article2
    struct component_row {
        i_article* picker = nullptr;
        nelvtextbox* box = nullptr;
        nelvdescript* name = nullptr;
        nelvdescript* amount = nullptr;
    };
    std::array<component_row, 10> rows_{};
    component_row addday_{};
    nelvdescript* package_box_ = nullptr;
    nelvdescript* remainder_box_ = nullptr;
    nelvtextbox* date_box_ = nullptr;
    std::array<QLabel*, 7> category_labels_{};
    std::array<std::array<QWidget*, 2>, 9> category_inputs_{};
    bool filling_ = false;
    QString package_refused_;   // why the package editor cannot open its package
    bool revenue_only_ = false; // the account box lists the revenue accounts alone
};

}  // namespace articles

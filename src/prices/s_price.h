// s_price: the price list editor, the dated prices (s_pricelist) of one house: a list in
// article and date order (or by date from the date column's header), one page per row with
// the article (its name, the find button, a drop from the article list), the first day, the
// price, its currency, the withdrawal mark and the formula. A new row's house, article and
// day are its key: a key that is stored already is refused with "dupkey" at the save, and the
// table's unique key refuses it too when another desk stored it first. Button 1 runs the
// formula prices of the house (the form m_price, reached through the form registry).
//
// Opened while a parameter package folder waits in g_custom, the form is s_price_c: it edits
// the package's articles and prices under the blank house, and its house button is off.
#pragma once

#include <memory>

#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "platform/db/db_fwd.h"

namespace prices {

class article_key;

class s_price : public nelvform {
    Q_OBJECT

public:
    explicit s_price(QWidget* parent = nullptr);

    bool package_mode() const { return form_name() == u"s_price_c"; }
    // Why the package cannot be edited (the form then closes); empty when it can.
    const QString& package_refused() const { return package_refused_; }

    nelvpageframe* pages = nullptr;
    nelvgrid* grid = nullptr;     // NelvGrid1 on the list page
    nelvbtns* bar = nullptr;      // Nelvbtns1
    article_key* article = nullptr;
    forms::form_builder build;

    void load() override;
    void init() override;
    void refresh_form() override;
    // Button 1: the formula prices of the house, run at once.
    void run_formulas();

private:
    std::shared_ptr<db::installation> package_;
    QString package_refused_;
};

}  // namespace prices

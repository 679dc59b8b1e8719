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

#include "desk_api/package_editor.h"

namespace prices {

class article_key;

class s_price : public desk_api::package_editor {
    Q_OBJECT

public:
    explicit s_price(QWidget* parent = nullptr);

    article_key* article = nullptr;

    void load() override;
    void init() override;
    void refresh_form() override;
    // Button 1: the formula prices of the house, run at once.
    void run_formulas();
};

}  // namespace prices

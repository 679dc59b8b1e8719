// s_pmeta: the price rules of a house. A rule states a price (or a formula) for an article
// over a period, on some weekdays (the ticks i_dow1..i_dow7 over the positions of `weekly`)
// and/or on marked days of the types in `sdays`. The save first asks what becomes of the
// dated prices the rules no longer make (removed, marked withdrawn, or cancel), and then
// writes the rule and the article's regenerated prices (engines::prices::price_rules) in one
// transaction of the bar; a refused save leaves neither. Deleting a rule asks the same and
// regenerates the prices from the remaining rules; deleting the last rule of an article,
// which removes all its dated prices, hand-entered ones too, asks once more.
#pragma once

#include <array>

#include "engines/prices/price_rules.h"
#include "framework/forms/forms_fwd.h"
#include "framework/forms/list_form.h"

namespace prices {

class article_key;

class s_pmeta : public forms::list_form {
    Q_OBJECT

public:
    explicit s_pmeta(QWidget* parent = nullptr);

    article_key* article = nullptr;
    std::array<nelvcheckbox*, 7> dow{};
    nelveditbox* formula = nullptr;
    nelvcheckbox* priceow = nullptr;

    // The delete mode the last question chose.
    engines::prices::price_rules::superseded mode = engines::prices::price_rules::superseded::remove;

    void load() override;
    void init() override;
    void refresh_form() override;

private:
    void show_weekdays();
    void set_weekday(int n);
    void show_overwrite();
    bool ask_mode(const QString& row);
    void regenerate(bool deleting);
};

}  // namespace prices

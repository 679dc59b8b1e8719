// reser_article_price: the one rule by which a reservation's article row (s_reser_pr) is
// priced, shared by the reservation's article page, the automatic invoice and the letters.
// The article's price entry flags (inp_pr, inp_prt, inp_de), the row's billing rule, its own
// price and whether its article was just changed decide whether the row's price counts or
// the article's list price takes its place, and which inputs the page opens.
//
// Price entry is allowed when inp_pr is "Y", or inp_prt is set and the row has no billing
// rule. Then a price of the row other than 0 counts (on the page, in an agreement, in the
// positions of a billing rule); otherwise the list price of the row's day does.
#pragma once

#include <optional>

#include <QString>

#include "platform/xbase/decimal.h"

namespace engines::prices {

struct article_entry_flags {
    QString inp_pr, inp_prt, inp_de;
};

struct article_list_price {
    xbase::decimal price;
    QString currency;
};

struct article_row_price {
    QString billit;          // blank: a price agreement
    xbase::decimal price;    // the row's pricea
    QString currency;        // the row's pricec
    QString text;            // the row's artd1
    bool locked = false;     // posted from the cash desk
};

struct article_price_result {
    xbase::decimal price;    // what the row holds (and the page shows) after the rule
    QString currency;
    QString text;
    bool price_editable = false;
    bool text_editable = false;
    bool row_price_counts = false;  // the row's own price stands (else the list price)
};

class reser_article_price {
public:
    static bool entry_allowed(const article_entry_flags& f, const QString& billit);
    // The row's own price stands: entry allowed and a price other than 0.
    static bool row_price_counts(const article_entry_flags& f, const QString& billit, const xbase::decimal& price);
    // A price agreement (no billing rule) replaces the list price of its article.
    static bool agreement_applies(const article_entry_flags& f) { return entry_allowed(f, QString()); }

    // The rule for a row whose article the house has: `list` the article's list price on the
    // row's day (none: 0 and four blanks), `article_text` its artd1, `just_changed` the
    // article number was changed in the article input.
    static article_price_result apply(const article_entry_flags& f, const article_row_price& row,
                                      const std::optional<article_list_price>& list, const QString& article_text,
                                      bool just_changed);
};

}  // namespace engines::prices

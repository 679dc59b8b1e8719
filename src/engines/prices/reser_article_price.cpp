/*
 * Works from its arguments alone and keeps no state. apply starts from the row's own price,
 * currency and text, puts the list price or the article's text in their place where the flags call
 * for it, and asks row_price_counts last, about the resulting price. Both rest on entry_allowed,
 * so the inputs and the choice of price follow one test.
 */
#include "engines/prices/reser_article_price.h"

namespace engines::prices {

namespace {
bool blank(const QString& s) { return s.trimmed().isEmpty(); }
}  // namespace

bool reser_article_price::entry_allowed(const article_entry_flags& f, const QString& billit)
{
    return f.inp_pr == u"Y" || (!blank(f.inp_prt) && blank(billit));
}

bool reser_article_price::row_price_counts(const article_entry_flags& f, const QString& billit, const xbase::decimal& price)
{
    return entry_allowed(f, billit) && !price.is_zero();
}

article_price_result reser_article_price::apply(const article_entry_flags& f, const article_row_price& row,
                                                const std::optional<article_list_price>& list,
                                                const QString& article_text, bool just_changed)
{
    article_price_result r;
    r.price = row.price;
    r.currency = row.currency;
    r.text = row.text;
    const bool allowed = entry_allowed(f, row.billit);
    const bool holds_price = !row.price.is_zero() || !blank(row.currency);
    // A row the cash desk posted keeps what it recorded: the rule only says what counts.
    const bool may_change = !row.locked;
    if (allowed && holds_price) {
        // With inp_pr "Y" and inp_prt "Z", a price already held is closed to input, while an
        // unlocked row without price and currency stays open through the other branch.
        r.price_editable = may_change && f.inp_prt != u"Z";
        if ((just_changed || row.price.is_zero()) && list && may_change) {
            r.price = list->price;
            r.currency = list->currency;
        }
    } else {
        if (may_change) {
            r.price = list ? list->price : xbase::decimal();
            r.currency = list ? list->currency : QStringLiteral("    ");
        }
        r.price_editable = may_change && (f.inp_pr == u"Y" || (f.inp_prt == u"Y" && blank(row.billit)));
    }
    if (f.inp_de == u"Y") {
        r.text_editable = may_change;
        if (just_changed && may_change)
            r.text = article_text;
    } else if (may_change) {
        r.text = article_text;
    }
    // Judged on the price after the rule: a row of 0 just filled with a list price of 80 counts
    // where entry is allowed.
    r.row_price_counts = row_price_counts(f, row.billit, r.price);
    return r;
}

}  // namespace engines::prices

// f_hq_split: the package split of the reservation engine. It splits a package line into
// its reversing, component and rest rows, rebuilds the component lines of an open head from
// its package lines by the house's period rule, prices the head's discount, surcharge and
// tourist-tax lines from the lines they depend on, and writes the printed VAT breakdown of
// the billing grid's package lines. What one rebuild reads once (dated prices, VAT rates,
// the packages' and components' rows) and the split rows live here for that rebuild.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QString>

#include "engines/common/dated_values.h"
#include "engines/reservation/f_hq_job.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

class f_hq_split : public f_hq_job {
public:
    explicit f_hq_split(f_hq& hq);
    ~f_hq_split();

    // Splits a package line (s_article on the package, s_journal on the visible line) into
    // the reversing row, the component rows and the rest row of the running split.
    void invoicesplit(int level, const xbase::decimal& quantity, const xbase::decimal& epricea, const xbase::decimal& eamount,
                      const xbase::decimal& etaxa, const QString& text, const QString& pricedate, const xbase::date& benefit,
                      const xbase::decimal& discount, const xbase::decimal& pricea, const xbase::decimal& amount,
                      const xbase::decimal& jtax, const xbase::date& cutoff, const xbase::decimal& mainrow,
                      const QString& room, const xbase::decimal& position);
    // Dated price of the current s_article record on a yyyymmdd day, in the house and in the
    // head's currency.
    xbase::decimal invoicespliteprice(const QString& pricedate);
    xbase::decimal invoicesplitprice(const QString& pricedate);
    // Rebuilds the component lines of the current open head from its package lines, then
    // its discount and surcharge lines and its tourist tax. False (buffers as before, the
    // error in the engine's last_error()) when a tourist-tax expression fails.
    bool splitrecords();
    // The printed VAT breakdown (taxsplit1..taxsplit5) of each package line of w_journal.
    void invoicesplittax();
    void invoicesplittaxr(int level, const xbase::decimal& quantity, const QString& pricedate, const xbase::date& benefit,
                          const xbase::decimal& discount, const xbase::decimal& pricea, const xbase::decimal& amount,
                          const xbase::decimal& jtax);

private:
    struct split_row;
    struct split_batch;
    void split_lines();
    // The lines of the current head (s_journal) in key order, by record number.
    std::vector<long long> head_lines();
    // Discount and surcharge lines priced from the lines they depend on.
    void discount_lines();
    // Tourist-tax lines priced from the lines their condition selects; throws a
    // derivation_error when the condition or the calculation fails.
    void tourist_tax_lines();
    void add_taxsplit(const QString& vat, const xbase::decimal& rate, const xbase::decimal& amount);
    // The dated price of the current s_article record on a yyyymmdd day.
    std::optional<engines::common::dated_values::price> article_price_on(const QString& pricedate, const QString& article = {});

    std::vector<split_row> w_split_;            // the rows of the running split
    std::unique_ptr<split_batch> split_batch_;  // dated prices and VAT rates of one rebuild
    // The VAT breakdown of the running invoicesplittax: key text and amount, at most five.
    std::vector<std::pair<QString, xbase::decimal>> taxsplit_;
};

// accounting_split: the arithmetic of the accounting form's split page: up to nine rows of
// account, VAT code and amount (gross or net), one discount for all rows, their row totals,
// the total, what remains to reach the header amount and the discount figures. The form
// shows what this computes; the booking posts the row totals.
#pragma once

#include <array>

#include <QString>

#include "framework/framework_fwd.h"
#include "platform/xbase/decimal.h"

namespace engines::accounting {

class accounting_split {
public:
    static constexpr int rows = 9;

    struct input {
        std::array<xbase::decimal, rows> amount;   // as entered
        std::array<xbase::decimal, rows> rate;     // in hundredths of a percent (1900 = 19 %)
        bool net = false;                          // "2" in gross: net amounts entered
        xbase::decimal discount;                   // percent
        xbase::decimal header;                     // the header amount
        int reference = 0;                         // the row with the focus, 1..9; 0 none
    };
    struct result {
        std::array<xbase::decimal, rows> total;    // what each row books
        xbase::decimal sum;                        // their total
        xbase::decimal remaining;
        xbase::decimal before_discount;            // 0 without a discount
        xbase::decimal discount_amount;
    };

    static result compute(const input& in);

    // The rate the page shows for a VAT code: positions 1-4 of the code's own row in the
    // VAT list, in hundredths of a percent; 0 for a blank, missing or deleted code. The
    // booking's tax uses the rate valid on the benefit date instead (f_hq::getjtax).
    static xbase::decimal page_rate(nelv& n, const QString& vat);
};

}  // namespace engines::accounting

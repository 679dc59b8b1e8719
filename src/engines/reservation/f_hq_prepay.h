// f_hq_prepay: the prepayments of the reservation engine: the three prepayments of a
// reservation (due dates, amounts, currencies), run per path through allpath in count
// order. What the first path of a pass reads (the type's and the guarantee's control texts)
// and the amounts summed over the paths until the last writes them are its state.
#pragma once

#include <array>
#include <optional>

#include <QString>

#include "engines/reservation/f_hq_job.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

class f_hq_prepay : public f_hq_job {
public:
    explicit f_hq_prepay(f_hq& hq);

    // The current path's share of the prepayments; the last path of the head writes them.
    void pinad();

private:
    class pinad_run;
    // prepayment state carried from the first path of a pinad pass to the last
    struct pinad_pass {
        bool guest_terms = false;
        std::array<xbase::decimal, 3> guest_days, guest_pct;
        std::array<xbase::decimal, 3> amount;  // summed over the paths, written by the last
        std::array<QString, 3> currency;
        xbase::datetime arrival;               // the earliest arrival of the paths so far
        bool read = false;
        QString s3;                            // control position 46 of the type
        std::optional<QString> guarantee;      // control text of the guarantee code
    } pinad_;
};

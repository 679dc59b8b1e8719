// f_hq_invoice: the reservation engine's invoice lines: VAT rates by date, the totals of an
// invoice head with its net-tax lines and rate slots, article texts, payment presets,
// prepayment deduction and the balancing positions. It works on the current rows of the
// engine's context (s_jhead the head, s_journal or the billing grid's w_journal its lines)
// and keeps the VAT codes it read while the configuration stays as it was.
#pragma once

#include <memory>

#include <QString>

#include "engines/reservation/f_hq_job.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

class f_hq_invoice : public f_hq_job {
public:
    explicit f_hq_invoice(f_hq& hq);
    ~f_hq_invoice();

    // Rate in percent of VAT code `vat` on `day` (the latest dated row not after it, else
    // the base row; 0 when the code is missing); leaves the net-tax definition in the
    // engine's nettax.
    xbase::decimal getjtax(const xbase::date& day, const QString& vat);
    // Recomputes the current s_jhead head from "w_journal" (the billing grid's rows) or
    // "s_journal" (all lines): net-tax lines, line amounts, head totals, and on the table
    // the four rate slots with their correction. On "w_journal" returns the total of the
    // selected quantities. A head with more than four rates is refused (nothing written).
    xbase::decimal invoicetotal(const QString& alias, bool force = false);
    // Text of the current article record of `alias` in `lang` (artd2..4 by lang2..4, else artd1).
    QString getartd(const QString& lang, const QString& alias);

    void invoiceptype();  // payment presets of a new head
    // Prepayments booked on the reservation's heads that reduce payment line `line` (1..3)
    // of the current head, negative, in its currency.
    xbase::decimal invoicepinad(const QString& mode, const QString& line);
    void invoicebalance();  // balancing positions into w_invoice

private:
    class invoice_totals;
    // The VAT codes read through the configuration access, kept while the configuration
    // data stay as they were (the session's data stamp) and the lookup's form, house and
    // pool stay the same; current_vats() checks that once and answers from it or afresh.
    struct vat_memo;
    std::unique_ptr<vat_memo> vat_memo_;
    vat_memo& current_vats();
};

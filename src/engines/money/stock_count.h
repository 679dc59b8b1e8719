// stock_count: the goods a desk keeps, counted at the end of a shift, and the shortfall the
// shift's sales do not explain, sold as a stock sale.
//
// A counted stock article is an article of the house with stock "1" that is no payment type,
// has no components and is not disabled. The goods count lists exactly these, priced with
// the article's price valid on the day in the house currency, and is booked as "21" with one
// line of type "C" per article with an amount. The stock sheet computes per article
//
//   consumption = beginning + moved in - moved out - end stock (the count now on the sheet)
//   shortfall   = consumption - sold in the shift,   amount = shortfall x price
//
// where the beginning is the newest goods count of the shift before the current one, the
// movements the lines of type "M" of the current shift and the sales its article lines
// (types " " and "S") of counted stock articles, in whatever state; a booked stock sale's
// lines are sales too, so computing the sheet again after it shows no shortfall. The stock
// sale "12" books the shortfall lines, totals them through the invoicing engine and pays the
// total in cash on the house's cash account.
#pragma once

#include <map>
#include <vector>

#include <QDateTime>
#include <QString>

#include "engines/money/desk_booking.h"
#include "engines/money/desk_count.h"
#include "engines/money/fiscal_de_signer.h"
#include "engines/reservation/reservation_fwd.h"
#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::money {

// An article of the sheets, as the goods count takes it from the article.
struct stock_article {
    QString article;  // 8 characters, as stored
    QString artd1;
    QString currency;  // the house currency
    xbase::decimal pricea;  // the price valid on the day in the house currency, 0 without one
    xbase::decimal overnights;
    QString account_j, vat;
    xbase::decimal jtax;   // the VAT rate of vat on the day
    QString jsubtype;      // "1" with overnights, else "2"
};

// A row of the goods-count sheet: the pieces counted and their value.
struct goods_row : stock_article {
    xbase::decimal jquantity, amount;
    void recompute() { amount = (jquantity * pricea).round(2); }
};

// A row of the stock sheet.
struct stock_row : stock_article {
    long long stockbeg = 0, stockadd = 0, stocksub = 0, stockend = 0, stockcalc = 0, stocksales = 0;
    xbase::decimal jquantity;  // the shortfall
    xbase::decimal amount;     // shortfall x price
};

class stock_count : desk_booker {
public:
    // Whether an article's fields make it a counted stock article.
    static bool counted(const QString& stock, const QString& st_payment, const QString& ar01, const QString& disable);

    // The session must have s_jhead, s_journal and s_firm (on the house) open for the
    // bookings; the sheets read what is stored.
    stock_count(db::session& s, nelv& n, f_hq& hq, desk_booking& booking);

    // The number of counted stock articles of the form's house (astock).
    int articles();
    // The goods-count sheet of the house on `day`, in article order, nothing counted yet.
    std::vector<goods_row> goods_sheet(const xbase::date& day);
    // The last goods count of the desk read back: each row that has a line in it takes that
    // line's count (its amount follows from the sheet's price). False when none was found.
    bool read_back(std::vector<goods_row>& rows, const QString& desk, const QString& journal);

    // The desk's current shift (its counter row's identifier; empty without a row).
    QString current_shift(const QString& desk);
    // The stock sheet of the goods-count sheet `rows` for the desk's shift `jdayno`.
    std::vector<stock_row> stock_sheet(const std::vector<goods_row>& rows, const QString& desk, const QString& journal,
                                       const QString& jdayno);
    // Beginning stock by article: the newest goods count of the shift just before `jdayno`.
    std::map<QString, long long> beginning(const QString& desk, const QString& journal, const QString& jdayno);

    // The desk's definition books a goods count of total 0 without question.
    bool zero_count_without_question(const QString& desk);

    // Books the goods count "21" of the sheet.
    desk_outcome book_goods_count(const QString& desk, const std::vector<goods_row>& rows);
    // Books the stock sale "12" of the sheet's rows with an amount.
    desk_outcome book_stock_sale(const QString& desk, const std::vector<stock_row>& rows);

    // German receipt data of a stock sale from the head's four VAT rates (rate, gross),
    // the threshold between reduced and normal rates and the cash payment.
    using vat_slot = receipt_vat;
    static QString sale_process_data(const vat_slot (&rates)[4], const xbase::decimal& threshold,
                                     const xbase::decimal& cash);
    // The threshold: the number of code "mwstgrenze" of list "germany", 14 without it.
    xbase::decimal vat_threshold();

private:
    long long dated_by_shift();
    xbase::date ledger_cutoff();

    f_hq& hq_;
};

}  // namespace engines::money

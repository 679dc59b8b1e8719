// accounting_receivables: what the reservations of a house still owe, for the accounting
// form's receivables page. In credit mode every reservation with an open credit is listed
// (through the reservations' partial order "creditopen"); in deposit mode the search lists
// the prepayment instalments that reservations arriving from five days ago on still owe, the
// received prepayment covering instalment 1 first, then 2, then 3. Amounts are taken as the
// reservation holds them, without conversion. The rows carry the amount the clerk marks for
// booking; the list can be sorted by a column and filtered to one guest, and the marked
// total is summed over the rows shown.
#pragma once

#include "framework/house_key.h"

#include <vector>

#include <QString>

#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::accounting {

class accounting_receivables {
public:
    enum class mode { credit, deposit };
    // The orders of the list (the header a click sorts by); ties by the second key.
    enum class order { jben_date, guest, name1, match1, match2, reg, departure, eamount };

    struct row {
        xbase::decimal eamount;  // still owed on this row
        xbase::decimal amount;   // marked for booking (0 when listed)
        QString reg, guest, name1, match1, match2;
        QString pinadn;          // "#1".."#3" in deposit mode
        xbase::date jben_date;   // due date
        xbase::date jinv_date;   // credit: departure; deposit: arrival
    };

    explicit accounting_receivables(db::session& s);

    // The list emptied for `m`; credit mode lists the open credits of the house. A change of
    // mode since the last fill drops the guest filter; the order stays.
    void fill(mode m, const framework::house_key& house);
    // Deposit mode's search: the instalments still owed by reservations of type "2..."
    // arriving on or after `today` minus 5 days. The prepayment received is taken into the
    // instalments' currency, and what they owe into the house currency, through `rates`
    // (over the house currency).
    void search_deposits(const framework::house_key& house, const xbase::date& today, nelv& rates,
                         const QString& house_currency);

    // What each instalment still owes when `received` was paid: {1..3, owed} for those that
    // owe something, the received prepayment covering 1 first, then 2, then 3.
    struct owed_part {
        int number = 0;
        xbase::decimal amount;
    };
    static std::vector<owed_part> owed(const xbase::decimal& received, const xbase::decimal& p1, const xbase::decimal& p2,
                                       const xbase::decimal& p3);

    // The rows shown, in the list's order and filter (indices into rows()).
    const std::vector<size_t>& shown() const { return shown_; }
    const std::vector<row>& rows() const { return rows_; }
    const row& at(size_t shown_index) const { return rows_[shown_[shown_index]]; }
    void sort(order o);
    order sorted_by() const { return order_; }
    // A double click on a guest: only that guest's rows, or all again when filtered.
    void toggle_guest(size_t shown_index);
    bool filtered() const { return !guest_filter_.isEmpty(); }

    // Marking (indices of rows shown): a click on an amount 0 marks the open amount, a typed
    // amount is taken as it stands, a right click clears.
    void click(size_t shown_index);
    void enter(size_t shown_index, const xbase::decimal& amount);
    void clear(size_t shown_index);
    xbase::decimal total() const;

private:
    // The names of the rows' guests from the house's guest file.
    void guest_names(const framework::house_key& house);
    void arrange();

    db::session& s_;
    std::vector<row> rows_;
    std::vector<size_t> shown_;
    order order_ = order::jben_date;
    QString guest_filter_;
    bool filled_ = false;
    mode last_mode_ = mode::credit;
};

}  // namespace engines::accounting

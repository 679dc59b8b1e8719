// reser_pickup: the booking pick-up log s_pickup. What a change did to a reservation's
// invoice, group by group: the state after the change less the state when the change began
// (reser_save's snapshot, its sums negated), over the ten keys line type, service date
// (jreal_date when set, else jben_date), article, unit price, tax rate, VAT code, origin,
// revenue account, subtype and currency. Payments are never logged.
//
// The rows are kept in the s_pickup cursor of the session until they are written, outside
// the reservation's transaction; a write that fails is logged and its rows wait for the
// next write, so that no change goes unlogged.
#pragma once

#include <vector>

#include <QString>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::reservation {

struct pickup_group {
    QString jtype;
    xbase::date day;  // service date
    QString article;
    xbase::decimal epricea, jtax;
    QString vat, jbuilder, account_j, jsubtype, ecurrency;
    // figures
    xbase::decimal jquantity, eamount, etaxa, arrivals, overnights;
    QString artd1;  // the greatest
};

class reser_pickup {
public:
    explicit reser_pickup(db::session& s);

    // The groups of the reservation's stored lines, sums as they stand: all lines, or with
    // `kept_only` those of booked, storno and void bills (what a deletion keeps).
    std::vector<pickup_group> groups(const framework::house_key& house, const QString& ident, bool kept_only) const;
    // The same groups with their sums negated: the state a change begins from, which the
    // state after it is added to.
    std::vector<pickup_group> before(const framework::house_key& house, const QString& ident) const;
    // After plus (negated) before, per group: those that moved (quantity, amount, overnights
    // or arrivals not 0, or tax by more than 0.10), payments left out.
    static std::vector<pickup_group> changes(const std::vector<pickup_group>& before, const std::vector<pickup_group>& after);

    // The reservation a change belongs to.
    struct change {
        framework::house_key house;
        QString ident, reg;
        QString regcode;     // "*D" for a deletion
        QString regcodeold;
        QString regnew;      // " ", "Y" or "D"
        QString user;        // the user stamped on the rows
    };
    // Appends one row per group to the pending rows; the number appended.
    int add(const change& c, const std::vector<pickup_group>& groups);
    // Writes every pending row at once; false when the write failed (logged; the rows stay
    // pending for the next write).
    bool write();
    // Rows waiting to be written.
    long long pending() const;

private:
    db::cursor& log() const;
    db::session& s_;
};

}  // namespace engines::reservation

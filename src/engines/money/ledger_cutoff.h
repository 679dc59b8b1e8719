// ledger_cutoff: what the guest-ledger cut-off of a house reads and writes without a window.
//
//   counter row "gledger" (c_number, found through the configuration access): characters
//   1-8 of `anumber` hold the stored cut-off date as yyyymmdd, the last day of the closed
//   period. The cut-off form holds the row's record lock for its whole life and writes the
//   new date into exactly that row, after its question; nothing else writes the row.
//
//   the period's reservations: one grouped query over the house's day rows (s_reser_d),
//   the nights after the stored date up to the new one, one identity per reservation in
//   identity order. An empty stored date starts at the house's earliest night. Only stays
//   that count in occupancy have day rows; an allotment held as a placeholder has them
//   too and no reservation of its identity (the steps skip it).
//
//   rules read through the configuration access: the text default of field "gledger" is
//   the guest-ledger article; field "cutoffnew" proposes the new date and validates it.
#pragma once

#include "framework/house_key.h"

#include <vector>

#include <QString>

#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::money {

class ledger_cutoff {
public:
    explicit ledger_cutoff(nelv& n);

    // The counter row found, its date text not empty and its record locked (for the
    // session's lock time): its record number, else 0 (nothing held).
    long long lock_row();
    // The stored date of the row `recno` (empty when its text holds none).
    xbase::date stored_date(long long recno) const;
    // Writes `day` as yyyymmdd into characters 1-8 of the locked row `recno`, the rest of
    // its text kept, and stores that row alone at once. False when the row is not held.
    bool store(long long recno, const xbase::date& day);
    // Lets the row go (the form is released).
    void unlock(long long recno);

    // The article that balances the moved lines (the rule's text default), empty without one.
    QString ledger_article();
    // The new date the rule "cutoffnew" proposes (empty without a default).
    xbase::date proposed_date();
    // The rule's messages for `day` (each line ending in CR LF), empty when it takes it.
    QString refusal(const xbase::date& day);

    // The identities of the reservations with nights after `after` (empty: from the first)
    // up to `upto` in the house.
    static std::vector<QString> period(db::session& s, const framework::house_key& house, const xbase::date& after,
                                       const xbase::date& upto);

    // "done/total" as the progress shows it.
    static QString progress(int done, int total) { return QString::number(done) + u'/' + QString::number(total); }

private:
    nelv& n_;
};

}  // namespace engines::money

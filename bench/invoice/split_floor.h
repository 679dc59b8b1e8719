// The raw floor of the split of an open head's package lines (bench_invoice splitrecords), in
// one transaction left open for its caller to end: the head's lines read once and its totals
// written, the package, its components and their dated prices read once, every line split into
// its reversal, components and rest in integers (the stored mantissas) and grouped by article,
// price and rate, the grouped lines inserted, the package lines marked as main rows and the
// totals written again.
#pragma once

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::invoice {

class split_floor {
public:
    // `price_day`: the day number the components are priced on.
    split_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, const QByteArray& ident, long long price_day);

    // The split, its transaction open; the groups written and their amount, summed.
    long long run();
    // The transaction ended: committed, or rolled back.
    void end(bool commit);

private:
    raw_writer db_;
    sqlite3_stmt *head_lines, *package, *mark_main, *add_component, *put_totals, *list_price;
    QByteArray org_, firm_, ident_, price_day_;
};

}  // namespace bench::invoice

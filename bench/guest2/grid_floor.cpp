/*
 * Reads the rows of a price grid for one guest and day, and renders them as text for comparison.
 * Under one read transaction, fill loads the guest's stored rows into a map, then walks the open
 * articles and asks the list price of each. Articles decide which rows appear, so a stored row
 * whose article is not open is left out. Formatting waits for last, which shows the latest fill.
 */
#include "grid_floor.h"

#include <map>

namespace bench::guest2 {

namespace {

QByteArray rtrim(QByteArray v)
{
    while (!v.isEmpty() && v.back() == ' ')
        v.chop(1);
    return v;
}

// Cents as the grid shows an amount ("12.50").
QByteArray amount(long long cents)
{
    // The sign comes off first because % keeps it: -1250 gives 12 and 50, hence "-12.50", while 5
    // is padded to "0.05".
    const long long a = cents < 0 ? -cents : cents;
    return (cents < 0 ? "-" : "") + QByteArray::number(a / 100) + '.' + QByteArray::number(a % 100).rightJustified(2, '0');
}

}  // namespace

grid_floor::grid_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, const QByteArray& guest)
    : db_(hqvar),
      articles_(db_.prepare("SELECT article, artd1 FROM s_article WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guestp = 'Y' "
                            "AND st_payment <> 'Y' AND \"delete\" <> 'Y' AND disable <> 'Y' ORDER BY article")),
      price_(db_.prepare("SELECT pricea FROM s_pricelist WHERE _del = 0 AND org = ?1 AND firm = ?2 AND article = ?3 AND pricedate <= ?4 "
                         "ORDER BY pricedate DESC LIMIT 1")),
      stored_(db_.prepare("SELECT article, jdiscount, jdis1, jdis2, jdis3, jdis4, jdis5, jdis6, jdis7, jdisa, jdisb, jdisc, jdisd, jdise, jdisf, "
                          "guestpr FROM s_guest_p WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guest = ?3 AND orgc = ?1 AND firmc = ?2 "
                          "AND pricedate = ?4")),
      org_(org),
      firm_(firm),
      guest_(guest)
{
}

const std::vector<grid_row>& grid_floor::fill(long long day)
{
    rows_.clear();
    db_.in_read_transaction([&] {
        std::map<QByteArray, grid_row> stored;
        each_row(bind_all(stored_, org_, firm_, guest_, day), [&](sqlite3_stmt* st) {
            grid_row r;
            // Columns 1 to 14 are the amounts and 15 is the mode, so the SELECT's order must stay
            // in step.
            for (int i = 0; i < 14; ++i)
                r.values[size_t(i)] = integer(st, 1 + i);
            r.mode = rtrim(bytes(st, 15));
            stored.emplace(bytes(st, 0), std::move(r));
        });
        each_row(bind_all(articles_, org_, firm_), [&](sqlite3_stmt* st) {
            const QByteArray article = bytes(st, 0);
            // Looked up with the code as stored, before trimming, since the map's keys keep their
            // trailing blanks too.
            const auto it = stored.find(article);
            grid_row& row = rows_.emplace_back(it == stored.end() ? grid_row() : it->second);
            row.article = rtrim(article);
            row.name = rtrim(bytes(st, 1));
            // Without a list price up to the day the callback never runs, and the price stays as
            // the row had it.
            each_row(bind_all(price_, org_, firm_, article, day), [&](sqlite3_stmt* p) { row.price = integer(p, 0); });
        });
    });
    return rows_;
}

answer grid_floor::last() const
{
    answer a;
    for (const grid_row& r : rows_) {
        QByteArray l = r.article + '|' + r.name + '|' + amount(r.price);
        for (long long v : r.values)
            l += '|' + amount(v);
        a.line(l + '|' + r.mode);
    }
    return a;
}

}  // namespace bench::guest2

/*
 * Sets an article's price for one day and writes the rows that go with it in one write
 * transaction. The price in force is read before anything is written, because both the row of the
 * day after and the log row need the old value. The day's row is then updated or inserted, the day
 * after is filled if it has no row, and the change is logged. A separate call reads the price and
 * log rows back as text for comparison.
 */
#include "price_edit_floor.h"

namespace bench {

struct price_edit_floor::impl {
    raw_writer db;
    QByteArray org, firm, user, currency;
    long long now;
    // Finds the latest price dated on or before the day, so a row of the day itself wins over
    // earlier ones; rows whose "delete" is 'Y' are passed over.
    sqlite3_stmt* in_force;
    sqlite3_stmt* own;
    // Changes the price, user and cdate and raises _ver; the row keeps its pricec and wdate.
    sqlite3_stmt* update;
    sqlite3_stmt* insert;
    sqlite3_stmt* log;
    sqlite3_stmt* day_rows;
    sqlite3_stmt* log_rows;

    impl(const QString& hqvar, const QByteArray& o, const QByteArray& f, const QByteArray& u, const QByteArray& c, long long at)
        : db(hqvar), org(o), firm(f), user(u), currency(c), now(at),
          in_force(db.prepare("SELECT pricea, pricec FROM s_pricelist WHERE _del = 0 AND org = ?1 AND firm = ?2 AND article = ?3 "
                              "AND pricedate <= ?4 AND \"delete\" <> 'Y' ORDER BY pricedate DESC LIMIT 1")),
          own(db.prepare("SELECT _recno FROM s_pricelist WHERE _del = 0 AND org = ?1 AND firm = ?2 AND article = ?3 AND pricedate = ?4")),
          update(db.prepare("UPDATE s_pricelist SET pricea = ?2, user = ?3, cdate = ?4, _ver = _ver + 1 WHERE _recno = ?1")),
          // the record key follows the record numbers, as the store numbers it
          insert(db.prepare("INSERT INTO s_pricelist (pkey, org, firm, article, pricedate, pricea, pricec, user, wdate) "
                            "VALUES ((SELECT coalesce(max(_recno), 0) + 1 FROM s_pricelist), ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")),
          log(db.prepare("INSERT INTO s_pricelog (pkey, org, firm, article, pricedate, oldprice, newprice, pricec, user, wdate) "
                         "VALUES ((SELECT coalesce(max(_recno), 0) + 1 FROM s_pricelog), ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")),
          day_rows(db.prepare("SELECT * FROM s_pricelist WHERE _del = 0 AND org = ?1 AND firm = ?2 AND article = ?3 "
                              "AND pricedate BETWEEN ?4 AND ?4 + 1 ORDER BY pricedate")),
          log_rows(db.prepare("SELECT * FROM s_pricelog WHERE _del = 0 AND org = ?1 AND firm = ?2 AND article = ?3 AND pricedate = ?4 "
                              "ORDER BY _recno"))
    {
    }

    // The record number of the article's row of `day`, 0 when it has none.
    long long row_of(const QByteArray& article, long long day)
    {
        // Record numbers start at 1, so 0 can stand for no row, and edit uses the result directly
        // as a condition.
        long long id = 0;
        each_row(bind_all(own, org, firm, article, day), [&](sqlite3_stmt* st) { id = integer(st, 0); });
        return id;
    }
};

price_edit_floor::price_edit_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, const QByteArray& user,
                                   const QByteArray& currency, long long now)
    : d_(std::make_unique<impl>(hqvar, org, firm, user, currency, now))
{
}
price_edit_floor::~price_edit_floor() = default;

void price_edit_floor::edit(const QByteArray& article, long long day, long long price)
{
    impl& d = *d_;
    d.db.in_write_transaction([&] {
        // prices are stored in hundredths
        long long old = 0;
        // Used when no earlier price is found: old stays 0 and the currency is the one given to
        // the constructor. Otherwise the callback below replaces both. This local copy goes to the
        // day after and the log, while a new row of the day itself takes d.currency.
        QByteArray currency = d.currency;
        each_row(bind_all(d.in_force, d.org, d.firm, article, day), [&](sqlite3_stmt* st) {
            old = integer(st, 0);
            currency = bytes(st, 1);
        });
        // With 1800 in force since day 90, edit(article, 100, 25) inserts 2500 for day 100 and
        // 1800 for day 101, then logs 1800 to 2500. A row already on day 101 is left as it is.
        if (const long long id = d.row_of(article, day))
            run(bind_all(d.update, id, price * 100, d.user, d.now));
        else
            run(bind_all(d.insert, d.org, d.firm, article, day, price * 100, d.currency, d.user, d.now));
        // the day after keeps what was in force, in that price's own currency
        if (!d.row_of(article, day + 1))
            run(bind_all(d.insert, d.org, d.firm, article, day + 1, old, currency, d.user, d.now));
        run(bind_all(d.log, d.org, d.firm, article, day, old, price * 100, currency, d.user, d.now));
    });
}

answer price_edit_floor::rows(const QByteArray& article, long long day)
{
    impl& d = *d_;
    answer a;
    // Both statements take the same four parameters, and day_rows reaches the next day by itself:
    // for day 100 the answer holds the price rows of 100 and 101, then the log rows of 100.
    for (sqlite3_stmt* st : {d.day_rows, d.log_rows})
        each_row(bind_all(st, d.org, d.firm, article, day), [&](sqlite3_stmt* r) { a.line(row_text(r, {"_recno"})); });
    return a;
}

}  // namespace bench

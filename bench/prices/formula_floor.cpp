/*
 * Adds one to the price of each live formula row of one house through prepared sqlite3 statements.
 * The constructor prepares them once; run() reads the rows and stores the new prices, and rows()
 * reads the result back for comparison.
 */
#include "formula_floor.h"

namespace bench {

struct formula_floor::impl {
    // Declared before the statements, since the initializers below prepare them from it.
    raw_writer db;
    QByteArray org, firm;
    long long stamp;
    sqlite3_stmt* formulas;
    sqlite3_stmt* store;
    sqlite3_stmt* all;

    // The stamp counts seconds: the Julian day times 86,400 plus the seconds since midnight,
    // 32,400 at 09:00.
    impl(const QString& file, const QByteArray& o, const QByteArray& f, const QDateTime& at)
        : db(file), org(o), firm(f),
          stamp(at.date().toJulianDay() * 86400 + at.time().msecsSinceStartOfDay() / 1000),
          formulas(db.prepare("SELECT _recno, pricea FROM s_pricelist WHERE _del = 0 AND org = ? AND firm = ? AND pfunction <> '' "
                              "ORDER BY org, firm, article, pricedate")),
          store(db.prepare("UPDATE s_pricelist SET pricea = ?, _ver = _ver + 1, cdate = ? WHERE _recno = ?")),
          all(db.prepare("SELECT * FROM s_pricelist WHERE _del = 0 AND org = ? AND firm = ? AND pfunction <> '' "
                         "ORDER BY org, firm, article, pricedate"))
    {
    }
};

formula_floor::formula_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, const QDateTime& at)
    : d_(std::make_unique<impl>(hqvar, org, firm, at))
{
}
formula_floor::~formula_floor() = default;

long long formula_floor::run()
{
    // Collected in full first, so the read transaction is over before the stores begin.
    std::vector<std::pair<long long, long long>> rows;   // record number, price in hundredths
    d_->db.in_read_transaction([&] {
        each_row(bind_all(d_->formulas, d_->org, d_->firm), [&](sqlite3_stmt* st) { rows.emplace_back(integer(st, 0), integer(st, 1)); });
    });
    for (const auto& [recno, price] : rows) {
        // Prices are in hundredths, so one more is 100 more: 30.00 is 3000 and becomes 3100.
        const long long id = recno, stored = price + 100;
        d_->db.in_write_transaction([&] { bench::run(bind_all(d_->store, stored, d_->stamp, id)); });
    }
    return (long long)rows.size();
}

answer formula_floor::rows()
{
    answer a;
    each_row(bind_all(d_->all, d_->org, d_->firm), [&](sqlite3_stmt* st) { a.line(row_text(st, {"_recno"})); });
    return a;
}

}  // namespace bench

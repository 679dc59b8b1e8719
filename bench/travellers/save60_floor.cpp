/*
 * Copies one reservation's stored persons to another ident. The rows taken by learn are what save
 * inserts, so learn has to come first; persons reads a group back for comparison.
 */
#include "save60_floor.h"

namespace bench {

struct save60_floor::impl {
    raw_writer db;
    QByteArray org, firm;
    // Prepared on db, so it must stay declared after it: members are initialised in declaration
    // order.
    sqlite3_stmt* of_ident;
    row_pattern persons;

    impl(const QString& file, const QByteArray& o, const QByteArray& f)
        : db(file), org(o), firm(f),
          of_ident(db.prepare("SELECT * FROM s_reser_pa WHERE _del = 0 AND org = ? AND firm = ? AND ident = ? ORDER BY no, _recno"))
    {
    }
};

save60_floor::save60_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm)
    : d_(std::make_unique<impl>(hqvar, org, firm))
{
}
save60_floor::~save60_floor() = default;

void save60_floor::learn(const QByteArray& ident)
{
    d_->persons.learn(d_->db, "s_reser_pa", bind_all(d_->of_ident, d_->org, d_->firm, ident));
}

void save60_floor::save(const QByteArray& ident)
{
    d_->db.in_write_transaction([&] {
        // Only ident is bound here; false leaves any other column to its learnt value.
        d_->persons.insert_all([&](const QByteArray& name, sqlite3_stmt* st, int i) {
            if (name != "ident")
                return false;
            bind(st, i, ident);
            return true;
        });
    });
}

answer save60_floor::persons(const QByteArray& ident)
{
    answer a;
    each_row(bind_all(d_->of_ident, d_->org, d_->firm, ident), [&](sqlite3_stmt* st) { a.line(row_text(st, {"_recno", "ident"})); });
    return a;
}

}  // namespace bench

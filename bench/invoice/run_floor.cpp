/*
 * Prepares its reads once, then replays them on each run, followed by the writes learnt beforehand
 * from a saved run. The reads and the writes are separate steps, and what was read does not shape
 * what is written. A running sum of the reads is kept as their result.
 */
#include "run_floor.h"

namespace bench::invoice {

// The benchmark learns the rows before it builds this object. It passes the tenth path's last
// night as the price limit: 9 days' later start plus 13 nights, so 10 June becomes 2 July.
run_floor::run_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, const QByteArray& ident, const QByteArray& guest,
                     const std::vector<QByteArray>& articles, long long last_night, written_rows& rows)
    : db_(hqvar), rows_(rows), org_(org), firm_(firm), ident_(ident), guest_(guest), articles_(articles), last_night_(last_night)
{
    // These six share the parameters org, firm and ident in that order, so one loop can bind them
    // all; a statement with other parameters needs its own member.
    for (const char* sql :
         {"SELECT * FROM s_reser WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3",
          "SELECT * FROM s_reser_p WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 ORDER BY position",
          "SELECT pos, regdate, position, boardtype, quantity, type1, type2, type3, type4, type5, type6, quantity1, quantity2, "
          "quantity3, quantity4, quantity5, quantity6 FROM s_reser_bo WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 "
          "ORDER BY pos, regdate, position",
          "SELECT * FROM s_reser_pr WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3",
          "SELECT jnumber, jstate FROM s_jhead WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3",
          "SELECT _recno, jnumber, jtype, jben_date, jreal_date, jbuilder, article, room, position, jquantity, arrivals, paxinroom, "
          "jstate FROM s_journal WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 ORDER BY jnumber, jtype, jben_date, jbuilder, article"})
        reads_.push_back(db_.prepare(sql));
    articles_read_ = db_.prepare("SELECT * FROM s_article WHERE _del = 0 AND org = ?1 AND firm = ?2");
    // No LIMIT here: one read fetches every price dated up to the last night, which covers all the
    // stay's days.
    list_prices_ = db_.prepare("SELECT pricedate, pricea FROM s_pricelist WHERE _del = 0 AND org = ?1 AND firm = ?2 AND article = ?3 "
                               "AND pricedate <= ?4 ORDER BY pricedate DESC");
    guest_prices_ = db_.prepare("SELECT pricedate, jdiscount FROM s_guest_p WHERE _del = 0 AND guest = ?1 AND orgc = ?2 AND firmc = ?3 "
                                "AND article = ?4 AND pricedate <= ?5 ORDER BY pricedate DESC");
}

void run_floor::run()
{
    // Cleared so that the sum covers this run alone.
    read_ = 0;
    db_.in_read_transaction([&] {
        long long rows = 0;
        for (sqlite3_stmt* st : reads_)
            read_ += raw_connection::read_all(bind_all(st, org_, firm_, ident_), rows);
        read_ += raw_connection::read_all(bind_all(articles_read_, org_, firm_), rows);
        // each article's list and the guest's own prices once, latest first
        for (const QByteArray& a : articles_) {
            read_ += raw_connection::read_all(bind_all(list_prices_, org_, firm_, a, last_night_), rows);
            read_ += raw_connection::read_all(bind_all(guest_prices_, guest_, org_, firm_, a, last_night_), rows);
        }
        read_ += rows;
    });
    // Comes after the read transaction has ended, so the writes are not nested in it.
    rows_.replay(false);
}

}  // namespace bench::invoice

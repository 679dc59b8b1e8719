#include "unchanged_floor.h"

namespace bench::invoice {

unchanged_floor::unchanged_floor(const QString& hqvar, const QString& hqshared, const QByteArray& org, const QByteArray& firm,
                                 const QByteArray& ident, const QByteArray& guest, std::vector<std::pair<position_key, long long>> wanted,
                                 long long record_price, const QByteArray& record_currency)
    : db_(hqvar), org_(org), firm_(firm), ident_(ident), guest_(guest), record_currency_(record_currency), positions_(std::move(wanted)),
      record_price_(record_price)
{
    db_.attach("shared", hqshared);
    head_ = db_.prepare("SELECT * FROM s_reser WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3");
    guest_row_ = db_.prepare("SELECT * FROM shared.s_guest WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guest = ?3");
    // what else the run reads of the reservation (none of these rows exist here, as in a
    // stay without room bookings, events, meeting rooms or extras): each table once
    for (const char* sql :
         {"SELECT * FROM s_reser_hq WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3",
          "SELECT * FROM s_attrevent WHERE _del = 0 AND org = ?1 AND firm = ?2 AND type = 'R' AND ident = ?3",
          "SELECT * FROM s_reser_a WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3",
          "SELECT * FROM s_reser_cr WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3",
          "SELECT * FROM s_reser_p WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 ORDER BY position",
          "SELECT pos, regdate, position, boardtype, quantity, type1, type2, type3, type4, type5, type6, quantity1, quantity2, "
          "quantity3, quantity4, quantity5, quantity6 FROM s_reser_bo WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 "
          "ORDER BY pos, regdate, position",
          "SELECT * FROM s_reser_pr WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3",
          "SELECT jnumber, jstate FROM s_jhead WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3"})
        reads_.push_back(db_.prepare(sql));
    articles_ = db_.prepare("SELECT * FROM s_article WHERE _del = 0 AND org = ?1 AND firm = ?2");
    for (int c = 0; c < sqlite3_column_count(articles_); ++c)
        if (QByteArray(sqlite3_column_name(articles_, c)) == "balance")
            balance_column_ = c;
    if (balance_column_ < 0)
        qFatal("floor: no balance column");
    // what the run's walk over the lines reads of each
    lines_ = db_.prepare("SELECT _recno, jnumber, jtype, jben_date, jreal_date, jbuilder, article, room, position, jquantity, arrivals, "
                         "pricea, currency, jstate, amount FROM s_journal WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 "
                         "ORDER BY jnumber, jtype, jben_date, jbuilder, article");
}

long long unchanged_floor::run()
{
    long long unmatched = 0;
    read_ = 0;
    db_.in_read_transaction([&] {
        long long rows = 0;
        read_ += raw_connection::read_all(bind_all(head_, org_, firm_, ident_), rows);
        // the recipient and the customer are the same guest
        read_ += raw_connection::read_all(bind_all(guest_row_, org_, firm_, guest_), rows);
        for (sqlite3_stmt* st : reads_)
            read_ += raw_connection::read_all(bind_all(st, org_, firm_, ident_), rows);
        // the articles, with the balancing flag of each
        std::unordered_map<QByteArray, QByteArray> balance_flags;
        each_row(bind_all(articles_, org_, firm_), [&](sqlite3_stmt* st) {
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                read_ += sqlite3_column_type(st, c) == SQLITE_TEXT ? sqlite3_column_bytes(st, c) : sqlite3_column_int64(st, c);
            balance_flags[bytes(st, 3)] = bytes(st, balance_column_);
        });
        std::unordered_map<position_key, long long, key_hash> wanted;
        for (const auto& [k, quantity] : positions_)
            wanted[k] += quantity;
        // every line of the reservation: its article's balancing flag; a line of the run's
        // own builder subtracted from its position, an open one of a price record compared
        // with the record's price
        long long balance_sum = 0;
        each_row(bind_all(lines_, org_, firm_, ident_), [&](sqlite3_stmt* st) {
            const QByteArray type = bytes(st, 2), article = bytes(st, 6);
            if (type == " " || type == "P") {
                const auto flag = balance_flags.find(article);
                if (flag != balance_flags.end() && (flag->second == "Y" || flag->second == "Z"))
                    balance_sum += integer(st, 14);
            }
            if (type != " " || bytes(st, 5) != "1")
                return;
            const long long real = integer(st, 4);
            const long long day = real != 0 ? real : integer(st, 3);
            const QByteArray room = bytes(st, 7);
            wanted[{day, article, room, integer(st, 8)}] -= integer(st, 9);
            read_ += integer(st, 10);
            if (room.startsWith('#') && bytes(st, 13).trimmed().isEmpty())
                unmatched += integer(st, 11) != record_price_ || bytes(st, 12) != record_currency_;
        });
        for (const auto& [k, quantity] : wanted)
            unmatched += quantity != 0;
        read_ += balance_sum + rows;
    });
    return unmatched;
}

}  // namespace bench::invoice

/*
 * Works out which journal lines an automatically billed reservation should have and counts where
 * the stored lines differ. The constructor reads the configuration into maps and prepares the
 * statements, which run() then reuses. Inside one read transaction run() loads the articles, lets
 * make_positions() fill made_ from paths, board rows and price records, and subtracts the stored
 * lines from a copy of it. What is left other than zero is counted, together with open price
 * record lines whose price or currency differs. positions() lists made_ as the last run() left it.
 * Data outside the handled rules ends the process through qFatal.
 */
#include "unchanged_floor.h"

#include <algorithm>
#include <map>

namespace bench::invoice {

namespace {

constexpr long long seconds_per_day = 86400;
// Position keys are compared byte by byte, so made articles and rooms must have the same blank
// padding as the stored lines; a shorter text would count as another position.
constexpr int article_width = 8, room_width = 10;

// Gives the zero-based index that the sqlite3_column calls take. A name that is not in the result
// ends the process, so no caller has to check for a missing column.
int column(sqlite3_stmt* st, const char* name)
{
    for (int c = 0; c < sqlite3_column_count(st); ++c)
        if (QByteArray(sqlite3_column_name(st, c)) == name)
            return c;
    qFatal("floor: no column %s in %s", name, sqlite3_sql(st));
}

// The numbering starts at 1: the stem "rtr" with a count of 8 looks up rtr1 to rtr8, and rtr1 is
// entry 0.
std::vector<int> columns(sqlite3_stmt* st, const char* stem, int count)
{
    std::vector<int> out;
    for (int i = 1; i <= count; ++i)
        out.push_back(column(st, (QByteArray(stem) + QByteArray::number(i)).constData()));
    return out;
}

bool blank(const QByteArray& t) { return t.trimmed().isEmpty(); }

// Cuts before it fills, so the result has exactly the given width: "HP" at width 8 becomes "HP"
// and six blanks.
QByteArray padded(const QByteArray& t, int width) { return t.left(width).leftJustified(width, ' '); }

}  // namespace

unchanged_floor::unchanged_floor(const QString& hqvar, const QString& hqfix, const QString& hqshared, const QByteArray& org,
                                 const QByteArray& firm, const QByteArray& ident, const QByteArray& guest)
    : db_(hqvar), org_(org), firm_(firm), ident_(ident), guest_(guest)
{
    // The configuration, read once as the run keeps it: the articles of the room types and
    // board types (positions 1-8 and 97-104 of their codes' control texts; a board type's
    // billing-day shift, position 110, is refused), the house's tourist taxes.
    {
        raw_db fix(hqfix);
        each_row(fix.prepare("SELECT field, code, control FROM c_code WHERE _del = 0"), [&](sqlite3_stmt* st) {
            const QByteArray field = bytes(st, 0).trimmed(), code = bytes(st, 1).trimmed(), control = bytes(st, 2);
            // Codes are trimmed before they become keys, so lookups have to use trimmed codes too.
            // A control text that is too short yields a blank article, which bills nothing later.
            if (field == "rtype")
                room_type_articles_[code] = padded(control.left(article_width), article_width);
            if (field == "boardtype") {
                if (!control.mid(109, 1).trimmed().isEmpty() && control.mid(109, 1) != "0")
                    qFatal("floor: a board type billed on another day");
                board_articles_[code] = padded(control.mid(96, article_width), article_width);
            }
        });
        sqlite3_stmt* house = db_.prepare("SELECT * FROM s_firm WHERE _del = 0 AND org = ?1 AND firm = ?2");
        each_row(bind_all(house, org_, firm_), [&](sqlite3_stmt* st) {
            // Entry 0 is the adults' tax, entries 1 to 7 come from ltax1 to ltax7.
            // make_positions() reads entry 0 directly, so the house needs a live s_firm row.
            tax_articles_.push_back(padded(bytes(st, column(st, "ltax")).replace("*", ""), article_width));
            for (int g = 1; g <= 7; ++g)
                tax_articles_.push_back(padded(bytes(st, column(st, ("ltax" + QByteArray::number(g)).constData())), article_width));
            if (bytes(st, column(st, "ltax")).contains('*') || !blank(bytes(st, column(st, "article"))))
                qFatal("floor: the house bills channel nights' taxes or an article of its own");
        });
    }
    // The attach has to come before the guest statement is prepared, because SQLite resolves
    // shared.s_guest at that moment.
    db_.attach("shared", hqshared);
    head_ = db_.prepare("SELECT * FROM s_reser WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3");
    head_invoice_ = column(head_, "st_invoice"), head_jauto_ = column(head_, "jauto"), head_inclusive_ = column(head_, "inclusive");
    guest_row_ = db_.prepare("SELECT * FROM shared.s_guest WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guest = ?3");
    // what else the run reads of the reservation (none of these rows exist here, as in a
    // stay without room bookings, events, meeting rooms or extras): each table once
    for (const char* sql : {"SELECT * FROM s_reser_hq WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3",
                            "SELECT * FROM s_attrevent WHERE _del = 0 AND org = ?1 AND firm = ?2 AND type = 'R' AND ident = ?3",
                            "SELECT * FROM s_reser_a WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3",
                            "SELECT * FROM s_reser_cr WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3",
                            "SELECT jnumber, jstate FROM s_jhead WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3"})
        reads_.push_back(db_.prepare(sql));
    paths_ = db_.prepare("SELECT * FROM s_reser_p WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 ORDER BY position");
    path_position_ = column(paths_, "position"), path_arrival_ = column(paths_, "arrival"), path_nights_ = column(paths_, "nights"),
    path_number_ = column(paths_, "number"), path_incl_ = column(paths_, "incl"), path_int_arr_ = column(paths_, "int_arr"),
    path_int_dep_ = column(paths_, "int_dep");
    path_children_ = columns(paths_, "children", 9);
    path_rtr_ = columns(paths_, "rtr", 8), path_rtb_ = columns(paths_, "rtb", 8), path_rtex_ = columns(paths_, "rtex", 8);
    boards_ = db_.prepare("SELECT pos, regdate, position, boardtype, quantity, type1, type2, type3, type4, type5, type6 FROM s_reser_bo "
                          "WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 ORDER BY pos, regdate, position");
    records_ = db_.prepare("SELECT * FROM s_reser_pr WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 ORDER BY itemid");
    record_item_ = column(records_, "itemid"), record_article_ = column(records_, "article"), record_billit_ = column(records_, "billit"),
    record_times_ = column(records_, "billtimes"), record_price_ = column(records_, "pricea"), record_currency_ = column(records_, "pricec");
    articles_ = db_.prepare("SELECT * FROM s_article WHERE _del = 0 AND org = ?1 AND firm = ?2");
    article_code_ = column(articles_, "article"), article_balance_ = column(articles_, "balance"),
    article_st_incl_ = column(articles_, "st_incl"), article_pricetype_ = column(articles_, "pricetype"),
    article_inp_pr_ = column(articles_, "inp_pr"), article_incl_add_ = column(articles_, "incl_add"),
    article_newcode_ = column(articles_, "newcode"), article_split_ = column(articles_, "article_sp");
    // what the run's walk over the lines reads of each
    lines_ = db_.prepare("SELECT _recno, jnumber, jtype, jben_date, jreal_date, jbuilder, article, room, position, jquantity, arrivals, "
                         "pricea, currency, jstate, amount FROM s_journal WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 "
                         "ORDER BY jnumber, jtype, jben_date, jbuilder, article");
}

// Needs the complete article map, and adds to made_ without clearing it, which run() does
// beforehand. The paths are read first because board rows and price records take their nights,
// guests and admission from them.
void unchanged_floor::make_positions(const article_map& articles, const QByteArray& inclusive, record_prices& prices)
{
    const auto article_of = [&](const QByteArray& code) -> const article_row* {
        const auto a = articles.find(code);
        return a == articles.end() ? nullptr : &a->second;
    };
    // Quantities for the same day, article, room and position add up in one entry, whichever rule
    // they come from.
    const auto add = [&](long long day, const QByteArray& article, const QByteArray& room, long long position, long long quantity) {
        made_[{day, article, room, position}] += quantity;
    };
    const QByteArray no_room(room_width, ' ');
    // What the later steps need of a path, kept by position after the statement has moved on.
    struct path {
        long long position, arrival, nights, persons;
        QByteArray incl;
        bool none_included, package_adds;
    };
    std::map<long long, path> paths;
    each_row(bind_all(paths_, org_, firm_, ident_), [&](sqlite3_stmt* st) {
        for (int c : path_children_)
            if (integer(st, c) != 0)
                qFatal("floor: a path with children");
        if (integer(st, path_int_arr_) != 0 || integer(st, path_int_dep_) != 0)
            qFatal("floor: a path with channel nights");
        // The arrival is stored in seconds and becomes a day number here, dropping the time of
        // day: 259200 + 36000 gives day 3.
        path p{integer(st, path_position_), integer(st, path_arrival_) / seconds_per_day, integer(st, path_nights_),
               integer(st, path_number_), bytes(st, path_incl_), false, false};
        // the packages admit a position when the reservation and the path name none, when
        // the article adds to them, or when one of them adds
        p.none_included = blank(inclusive) && blank(p.incl);
        for (const QByteArray& package : {inclusive, p.incl})
            if (const article_row* a = blank(package) ? nullptr : article_of(package))
                p.package_adds = p.package_adds || a->incl_add;
        const auto admitted = [&](const article_row& a) { return p.none_included || a.incl_add || p.package_adds; };
        // the room types: the requested count or the booked one rounded up, whichever is more
        for (size_t t = 0; t < path_rtr_.size(); ++t) {
            // Counts are in thousandths of a room, and adding 999 before the division rounds a
            // started room up. With 1000 booked, 500 extra and 1000 requested, 1500 becomes 2000,
            // the larger count, and 2 rooms are billed per night. A requested count is not
            // rounded, so 1500 requested against 1000 booked is refused below.
            const long long booked = (integer(st, path_rtb_[t]) + integer(st, path_rtex_[t]) + 499 + 500) / 1000 * 1000;
            const long long count = std::max(integer(st, path_rtr_[t]), booked);
            if (count == 0)
                continue;
            if (count % 1000 != 0)
                qFatal("floor: a part of a room");
            // The first count belongs to room type "1", the eighth to "8". A type with no
            // configured article, or whose article is not in the house's list, makes no position.
            const auto type = room_type_articles_.find(QByteArray::number(qulonglong(t + 1), 16).toUpper());
            const article_row* a = type == room_type_articles_.end() ? nullptr : article_of(type->second);
            if (a && admitted(*a))
                for (long long n = 0; n < p.nights; ++n)
                    add(p.arrival + n, type->second, no_room, p.position, count / 1000);
        }
        // the packages, every night by the guests
        for (const QByteArray& package : {p.incl, inclusive}) {
            // Packages do not go through admitted(); a known article with a filled st_incl is
            // enough.
            const article_row* a = blank(package) ? nullptr : article_of(package);
            if (!a || blank(a->st_incl))
                continue;
            if (a->pricetype != "05")
                qFatal("floor: a package not billed per night and guest");
            for (long long n = 0; n < p.nights; ++n)
                add(p.arrival + n, package, no_room, p.position, p.persons);
        }
        // the tourist tax of the adults, every night, of the house (no path)
        if (const article_row* a = blank(tax_articles_[0]) ? nullptr : article_of(tax_articles_[0]); a && admitted(*a))
            for (long long n = 0; n < p.nights; ++n)
                add(p.arrival + n, tax_articles_[0], no_room, 0, p.persons);
        paths.emplace(p.position, p);
    });
    // each board row's board type article on its day, by the row's count
    each_row(bind_all(boards_, org_, firm_, ident_), [&](sqlite3_stmt* st) {
        if (bytes(st, 2) == "0006")
            qFatal("floor: a board row by hand");
        // A board row counts only if its path was read above and its type has an article. Unlike
        // the arrival, its regdate is used as the day number without a division.
        const auto p = paths.find(integer(st, 0));
        const auto board = board_articles_.find(bytes(st, 3).trimmed());
        if (p == paths.end() || board == board_articles_.end() || blank(board->second))
            return;
        const article_row* a = article_of(board->second);
        if (a && (p->second.none_included || a->incl_add || p->second.package_adds))
            add(integer(st, 1), board->second, no_room, p->second.position, integer(st, 4));
    });
    // each price record's article by its rule: "10" every night of each path by its guests,
    // marked with the record's number; its price where the article takes the record's
    each_row(bind_all(records_, org_, firm_, ident_), [&](sqlite3_stmt* st) {
        const QByteArray code = bytes(st, record_article_);
        const article_row* a = blank(code) ? nullptr : article_of(code);
        if (!a)
            return;
        if (bytes(st, record_billit_).trimmed() != "10")
            qFatal("floor: a price record billed by another rule");
        // Times are in hundredths and 0 means once. With 200 and 3 guests each night gets 3 * 2 =
        // 6.
        const long long times = integer(st, record_times_) == 0 ? 100 : integer(st, record_times_);
        if (times % 100 != 0)
            qFatal("floor: a part of a price record's times");
        // An article with inp_pr "0" or "N" goes in under a blank room, so several such records of
        // one article add up. Otherwise record 12 gets the room "#12" padded to ten characters and
        // keeps its own entry.
        const QByteArray mark = a->inp_pr != "0" && a->inp_pr != "N" ? padded("#" + QByteArray::number(integer(st, record_item_)), room_width)
                                                                     : no_room;
        // Only "Y" articles with a price other than zero are entered, so for other records the
        // stored price is not compared. "Y" always carries a mark, so the key is never the blank
        // room.
        if (a->inp_pr == "Y" && integer(st, record_price_) != 0)
            prices[mark] = {integer(st, record_price_), bytes(st, record_currency_)};
        for (const auto& [position, p] : paths)
            for (long long n = 0; n < p.nights; ++n)
                add(p.arrival + n, code, mark, position, p.persons * (times / 100));
    });
}

// Returns 0 when the stored lines agree with the made positions. A position with a wrong quantity
// adds one, and so does each open line with a wrong price or currency, so one position can count
// more than once.
long long unchanged_floor::run()
{
    long long unmatched = 0;
    read_ = 0;
    made_.clear();
    db_.in_read_transaction([&] {
        long long rows = 0;
        QByteArray inclusive;
        each_row(bind_all(head_, org_, firm_, ident_), [&](sqlite3_stmt* st) {
            if (bytes(st, head_invoice_) != "Y" || bytes(st, head_jauto_) != "A")
                qFatal("floor: a reservation not billed automatically by the day");
            inclusive = bytes(st, head_inclusive_);
        });
        // the recipient and the customer are the same guest
        read_ += raw_connection::read_all(bind_all(guest_row_, org_, firm_, guest_), rows);
        for (sqlite3_stmt* st : reads_)
            read_ += raw_connection::read_all(bind_all(st, org_, firm_, ident_), rows);
        // the house's articles: the flags the positions and the balancing sums take
        article_map articles;
        // The code is used as stored, blanks included, which is why configured articles are padded
        // before they are looked up here.
        each_row(bind_all(articles_, org_, firm_), [&](sqlite3_stmt* st) {
            if (!blank(bytes(st, article_newcode_)) || !blank(bytes(st, article_split_)))
                qFatal("floor: an article with variants or a split article");
            articles[bytes(st, article_code_)] = {bytes(st, article_balance_), bytes(st, article_st_incl_), bytes(st, article_pricetype_),
                                                  bytes(st, article_inp_pr_), integer(st, article_incl_add_) != 0};
        });
        record_prices prices;
        make_positions(articles, inclusive, prices);
        // The subtraction works on a copy, so made_ still holds the full quantities for
        // positions().
        position_map wanted = made_;
        // every line of the reservation: its article's balancing flag; a line of the run's
        // own builder subtracted from its position, an open one of a price record compared
        // with the record's price
        long long balance_sum = 0;
        each_row(bind_all(lines_, org_, firm_, ident_), [&](sqlite3_stmt* st) {
            const QByteArray type = bytes(st, 2), article = bytes(st, 6);
            if (type == " " || type == "P") {
                // This sum goes into read_ only and has no effect on the count returned.
                const auto a = articles.find(article);
                if (a != articles.end() && (a->second.balance == "Y" || a->second.balance == "Z"))
                    balance_sum += integer(st, 14);
            }
            // Other line types and lines of other builders are not this run's work and must not
            // reduce its positions.
            if (type != " " || bytes(st, 5) != "1")
                return;
            const long long real = integer(st, 4);
            // The real date decides the day when it is set, otherwise the jben_date does.
            const long long day = real != 0 ? real : integer(st, 3);
            const QByteArray room = bytes(st, 7);
            // A stored line without a made position creates an entry at 0 and leaves it negative.
            // Made 2 and stored 2 ends at 0, while a lone stored 1 ends at -1 and is counted
            // below.
            wanted[{day, article, room, integer(st, 8)}] -= integer(st, 9);
            read_ += integer(st, 10);
            // A line with a filled jstate is no longer open, so its price is not compared, though
            // its quantity was subtracted above.
            if (room.startsWith('#') && bytes(st, 13).trimmed().isEmpty())
                if (const auto price = prices.find(room); price != prices.end())
                    unmatched += integer(st, 11) != price->second.first || bytes(st, 12) != price->second.second;
        });
        for (const auto& [k, quantity] : wanted)
            unmatched += quantity != 0;
        read_ += balance_sum + rows;
    });
    return unmatched;
}

// The map has no order of its own, so the rows are sorted to make two answers comparable. Before
// the first run() the answer has no rows.
answer unchanged_floor::positions() const
{
    answer a;
    for (const auto& [k, quantity] : made_)
        a.row(k.day, k.article, k.room, k.position, quantity);
    return a.sorted();
}

}  // namespace bench::invoice

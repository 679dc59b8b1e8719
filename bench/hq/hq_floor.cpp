/*
 * Reads one reservation's rows from three SQLite files and works out in memory the guest counts,
 * invoice totals and stored terms that follow from them. The constructor prepares all the
 * statements once; a pass then binds the house and the reservation's ident, and steps through the
 * rows, mostly inside a read transaction. The statements only select: changed rows land in
 * caller-owned buffers, which rows_text turns into sorted text, while invoice_total and terms
 * return their answers directly. Passes on one object share its statements and path_guests, so one
 * must end before the next begins.
 */
#include "hq_floor.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace bench::hq {

namespace {

// Takes in what the reads return, so that their results are used. It is never reset and no answer
// includes it, so its value carries no meaning.
long long sink = 0;

// Every column after the first (the record number) of the row `st` stands on looked at.
void look_past_first(sqlite3_stmt* st)
{
    // Starts at 1 because the callers fetch the record number themselves. Text adds its length,
    // other types their integer value, and a NULL adds 0.
    for (int c = 1; c < sqlite3_column_count(st); ++c)
        sink += sqlite3_column_type(st, c) == SQLITE_TEXT ? sqlite3_column_bytes(st, c) : sqlite3_column_int64(st, c);
}

// A row read, by table and record number, where the caller asked for them.
void note(std::vector<QByteArray>* read, const char* table, long long recno)
{
    // The parentheses matter: table + ' ' alone would move the char pointer by 32 instead of
    // joining text. With a null `read` no string is built at all.
    if (read)
        read->push_back(table + (' ' + QByteArray::number(recno)));
}

bool same_bytes(sqlite3_stmt* st, int c, const QByteArray& t)
{
    // The lengths are compared first, so memcmp never runs past the shorter of the two. Trailing
    // blanks count: "EUR" and "EUR " differ.
    return sqlite3_column_bytes(st, c) == t.size() && std::memcmp(sqlite3_column_text(st, c), t.constData(), size_t(t.size())) == 0;
}

QByteArray money(long long cents)
{
    // The sign is kept apart because the division would lose it for amounts under one unit: -5
    // gives 0 whole and 5 cents, hence "-0.05". The padding turns 1205 into "12.05", not "12.5".
    const QByteArray sign = cents < 0 ? "-" : "";
    const long long a = cents < 0 ? -cents : cents;
    return sign + QByteArray::number(a / 100) + '.' + QByteArray::number(a % 100).rightJustified(2, '0');
}

// Every column of every row looked at.
void look_at(sqlite3_stmt* st)
{
    each_row(st, [](sqlite3_stmt* s) {
        for (int c = 0; c < sqlite3_column_count(s); ++c)
            sink += sqlite3_column_type(s, c) == SQLITE_TEXT ? sqlite3_column_bytes(s, c) : sqlite3_column_int64(s, c);
    });
}

}  // namespace

// Holds the connections and the statements prepared on them. The statement pointers start unset;
// hq_floor's constructor must fill each one before a pass uses it.
struct hq_floor::impl {
    // The names given here are the keys that var(), fix() and shared() look up, so both places
    // change together.
    impl(const QString& var, const QString& fix, const QString& shared) : files({{"hqvar", var}, {"hqfix", fix}, {"hqshared", shared}}) {}

    raw_files files;
    // Bound as ?1 and ?2 in every statement but read_code, which is keyed by pool and form
    // instead.
    QByteArray org, firm;
    // Grouped by user: this line serves reservation_pass, the next board_pass, the third
    // invoice_total (terms uses read_code too), the last terms.
    sqlite3_stmt *resd_head, *read_paths, *read_days;
    sqlite3_stmt *read_gpaths, *read_board, *read_meals, *read_bound, *read_events;
    sqlite3_stmt *read_code, *read_jhead, *read_lines, *read_fair;
    sqlite3_stmt *read_head, *read_house, *read_guest, *read_bill, *read_terms_paths, *read_dates;

    raw_writer& var() { return files["hqvar"]; }
    raw_writer& fix() { return files["hqfix"]; }
    raw_writer& shared() { return files["hqshared"]; }

    // The code rows of list `field` (padded to its width) from `code` on.
    void codes(const QByteArray& field, const QByteArray& code)
    {
        // The upper bound code + "~" makes this a prefix search when compared bytewise: "19" finds
        // "19" and "190", but not "20". Pool and form are bound as 6 and 10 blanks.
        look_at(bind_all(read_code, QByteArray(6, ' '), QByteArray(10, ' '), field.leftJustified(10, ' '), code, code + "~"));
    }
    // The paths of `ident` (their position and guests) after every column is looked at.
    std::vector<std::pair<long long, long long>> group_paths(const QByteArray& ident, std::vector<QByteArray>* read)
    {
        std::vector<std::pair<long long, long long>> plist;
        // The list is completed before it is returned, so the caller can run its statements for
        // each path after this one has ended.
        each_row(bind_all(read_gpaths, org, firm, ident), [&](sqlite3_stmt* s) {
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                sink += sqlite3_column_int64(s, c);
            plist.emplace_back(sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2));
            note(read, "s_reser_p", sqlite3_column_int64(s, 0));
        });
        return plist;
    }
    // The paths read by resdcreate: their position and guests as the desk changed them.
    std::vector<std::pair<long long, long long>> path_guests;
};

// Prepares everything up front, so that a pass only binds and steps. The passes fetch columns by
// their index in these SELECT lists: a new column belongs at the end, or the indexes in the passes
// must move with it.
hq_floor::hq_floor(const QString& hqvar, const QString& hqfix, const QString& hqshared, const QByteArray& org, const QByteArray& firm)
    : d_(std::make_unique<impl>(hqvar, hqfix, hqshared))
{
    d_->org = org;
    d_->firm = firm;
    raw_writer& v = d_->var();
    d_->resd_head = v.prepare("SELECT _recno, number, n1, arrival, count FROM s_reser WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3");
    d_->read_paths = v.prepare(
        "SELECT _recno, position, number, numberbook, beds, sparebeds, n1, n2, n3, n4, n5, n6, b1, b2, b3, b4, b5, b6, "
        "bedsbooked, r1, r2, r3, r4, r5, r6, rtr1, rtb1, rtex1, sprt1, rtr2, rtb2, rtex2, sprt2, rtr3, rtb3, rtex3, sprt3, "
        "arrival, departure, nights, qdays, qhours, dowlock, checkio, count, split FROM s_reser_p "
        "WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 ORDER BY position");
    // Takes the path's position as ?4, so it runs once for each path that read_paths returned.
    d_->read_days = v.prepare(
        "SELECT _recno, regdate, regcode, guest_r, reduce_q, number, numberbook, beds, n1, b1, rt1 FROM s_reser_d "
        "WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND position = ?4 ORDER BY regdate");
    d_->read_gpaths = v.prepare(
        "SELECT _recno, position, number, arrival, departure, nights, boardtype, boardstart, board1, board2, board3, board4 "
        "FROM s_reser_p WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 ORDER BY position");
    d_->read_board = v.prepare(
        "SELECT _recno, regdate, position, boardtype, quantity, number, lock1, type1, type2, type3, type4, type5, type6, "
        "quantity1, quantity2, quantity3, quantity4, quantity5, quantity6 FROM s_reser_bo "
        "WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND pos = ?4 ORDER BY regdate, position");
    d_->read_meals = v.prepare(
        "SELECT _recno, regdate, quantity6 FROM s_reser_bo WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND pos = ?4 "
        "AND position <= '0005' ORDER BY regdate, position");
    // The order by attract settles which attraction board_pass picks when several are bound to one
    // slot: the lowest.
    d_->read_bound = v.prepare(
        "SELECT boardslot, attract FROM s_attract WHERE _del = 0 AND org = ?1 AND firm = ?2 AND boardslot BETWEEN '2' AND '6' "
        "AND disable <> 'Y' ORDER BY boardslot, attract");
    // a path's events walked by its key in date order: left to itself the planner takes the
    // type-and-day index here, which reads every event of the type for each path
    d_->read_events = v.prepare(
        "SELECT _recno, regdate, numberat FROM s_attrevent INDEXED BY s_attrevent__reser WHERE _del = 0 AND org = ?1 AND firm = ?2 "
        "AND attract = ?5 "
        "AND type = 'R' AND ident = ?3 AND position = ?4 ORDER BY regdate");
    d_->read_code = d_->fix().prepare(
        "SELECT code, control FROM c_code WHERE _del = 0 AND pool = ?1 AND form = ?2 AND field = ?3 AND code >= ?4 AND code < ?5");
    d_->read_jhead = v.prepare(
        "SELECT amount, eamount, jpamount1, jtax1, jtax2, jtax3, jtax4 FROM s_jhead WHERE _del = 0 AND org = ?1 AND firm = ?2 "
        "AND ident = ?3 AND jnumber = 1");
    // The first 13 columns match those of read_fair, so invoice_total can use the same indexes
    // with either statement. The order also decides which line comes first for its rate and takes
    // the rounding rest.
    d_->read_lines = v.prepare(
        "SELECT jtype, jbuilder, vat, jben_date, jreal_date, jquantity, pricea, jdiscount, jtax, amount, eamount, etaxa, eround "
        "FROM s_journal WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND jnumber = 1 "
        "ORDER BY jtype, jben_date, jbuilder, article");
    d_->read_fair = v.prepare(
        "SELECT jtype, jbuilder, vat, jben_date, jreal_date, jquantity, pricea, jdiscount, jtax, amount, eamount, etaxa, eround, "
        "epricea, currency, ecurrency, org, firm, ident, jnumber, jquantity "
        "FROM s_journal WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND jnumber = 1 "
        "ORDER BY jtype, jben_date, jbuilder, article");
    // terms returns columns 5 to 14, pinad1 to guarantee, under their column names; moving or
    // renaming a column here changes its answer.
    d_->read_head = v.prepare(
        "SELECT arrival, departure, inquiry, st_pinad1, st_pinad2, pinad1, pinad1d, pinad2, pinad2d, creditdue, expire, canceld, "
        "canceld1, cancelp1, guarantee, guest_i FROM s_reser WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3");
    d_->read_house = v.prepare(
        "SELECT term_st, termd, tpinad1d, tpinad2d, termpinad1, termpinad2, expired, canceld1, cancelp1, nelvpos_st FROM s_firm "
        "WHERE _del = 0 AND org = ?1 AND firm = ?2");
    d_->read_guest = d_->shared().prepare("SELECT termch, termd FROM s_guest WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guest = ?3");
    d_->read_bill = v.prepare(
        "SELECT amount, currency FROM s_jhead WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 ORDER BY jnumber LIMIT 1");
    d_->read_terms_paths = v.prepare(
        "SELECT count, arrival, nights, number, boardtype, children4 FROM s_reser_p WHERE _del = 0 AND org = ?1 AND firm = ?2 "
        "AND ident = ?3 ORDER BY position");
    d_->read_dates = v.prepare(
        "SELECT datetype, termdate, closed FROM s_dates WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 ORDER BY datetype, termdate");
}

// Defined here because unique_ptr needs the complete impl to delete it, and the header only
// declares it.
hq_floor::~hq_floor() = default;

answer hq_floor::rows_text(const std::vector<buffered_rows>& rows)
{
    answer a;
    for (const buffered_rows& t : rows) {
        // Values lie row after row, so cell c of row k is at k * width + c: with two columns, row
        // 1 starts at values[2]. `values` must hold width entries for each record number.
        const size_t width = t.columns.size();
        for (size_t k = 0; k < t.recnos.size(); ++k) {
            std::vector<QByteArray> cells;
            for (size_t c = 0; c < width; ++c)
                cells.push_back(t.columns[c] + '=' + QByteArray::number(t.values[k * width + c]));
            // Sorting the cells makes the text independent of the column order in the buffer. A
            // finished line reads "s_reser_d 17 number=2|numberbook=2".
            std::sort(cells.begin(), cells.end());
            QByteArray l = t.table + ' ' + QByteArray::number(t.recnos[k]);
            for (size_t c = 0; c < cells.size(); ++c)
                l += (c ? "|" : " ") + cells[c];
            a.line(l);
        }
    }
    return a.sorted();
}

void hq_floor::reservation_pass(const QByteArray& ident, const std::vector<long long>& guests, std::vector<buffered_rows>& made,
                                std::vector<QByteArray>* read)
{
    // Tables and columns are set up only when the size is not 3, so a vector used again must come
    // from this method. clear() keeps the names and empties just the rows.
    if (made.size() != 3) {
        made.assign(3, {});
        made[0].table = "s_reser", made[0].columns = {"number"};
        made[1].table = "s_reser_p", made[1].columns = {"numberbook"};
        made[2].table = "s_reser_d", made[2].columns = {"number", "numberbook"};
    }
    // Taken after the assign above, which would leave earlier references dangling.
    buffered_rows &heads = made[0], &paths = made[1], &days = made[2];
    for (buffered_rows& m : made)
        m.clear();
    // The head is read before its paths, so its value can only be filled in after the transaction,
    // once this sum is complete: paths of 2 and 3 guests give 5.
    long long total = 0;
    auto& path_guests = d_->path_guests;
    path_guests.clear();
    // One transaction over all three reads, so that head, paths and day rows come from the same
    // state of the file.
    d_->var().in_read_transaction([&] {
        each_row(bind_all(d_->resd_head, d_->org, d_->firm, ident), [&](sqlite3_stmt* s) {
            look_past_first(s);
            heads.recnos.push_back(integer(s, 0));
            note(read, "s_reser", integer(s, 0));
        });
        each_row(bind_all(d_->read_paths, d_->org, d_->firm, ident), [&](sqlite3_stmt* s) {
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                sink += sqlite3_column_int64(s, c);
            const long long position = integer(s, 1);
            // With guests {-1, 3}, position 0 keeps the number read, position 1 becomes 3 and
            // position 2 keeps its own. The sign is tested before the cast, which would turn a
            // negative position into a huge index.
            const long long changed = position >= 0 && size_t(position) < guests.size() ? guests[size_t(position)] : -1;
            const long long n = changed >= 0 ? changed : integer(s, 2);
            // the booked guests follow the guests (a stay months ahead)
            paths.recnos.push_back(integer(s, 0));
            paths.values.push_back(n);
            path_guests.emplace_back(position, n);
            total += n;
            note(read, "s_reser_p", integer(s, 0));
        });
        // each kept night's row takes its path's guests and booked guests
        for (const auto& [position, n] : path_guests)
            each_row(bind_all(d_->read_days, d_->org, d_->firm, ident, position), [&](sqlite3_stmt* s) {
                look_past_first(s);
                days.recnos.push_back(integer(s, 0));
                // Pushed twice, once for each column set up for s_reser_d: number and numberbook.
                days.values.push_back(n);
                days.values.push_back(n);
                note(read, "s_reser_d", integer(s, 0));
            });
    });
    // the head's guests: its paths' summed
    heads.values.assign(heads.recnos.size(), total);
}

void hq_floor::board_pass(const QByteArray& ident, bool events, const learnt_rows& learnt, buffered_rows& made,
                          std::vector<QByteArray>* read)
{
    // The columns are copied only when the table changes, so a buffer used again for the same
    // table must go with the same columns.
    if (made.table != learnt.table)
        made.table = learnt.table, made.columns = learnt.columns;
    made.clear();
    const size_t width = learnt.columns.size();
    // the row of record number r of the learnt table, read: its values as the pass leaves them
    const auto take = [&](const char* table, long long r) {
        // Noted before the checks below, so `read` also lists rows that `learnt` has no values
        // for, and rows of the other table when events are read.
        note(read, table, r);
        if (learnt.table != table || r < 0 || size_t(r) >= learnt.at.size() || learnt.at[size_t(r)] < 0)
            return;
        made.recnos.push_back(r);
        // at[r] counts rows, not values: with at[17] = 2 and a width of 3, row 17 takes values[6]
        // to values[8].
        const long long* v = learnt.values.data() + size_t(learnt.at[size_t(r)]) * width;
        made.values.insert(made.values.end(), v, v + width);
    };
    d_->var().in_read_transaction([&] {
        // the attraction that follows the dinners (slot 6): the first bound to it
        QByteArray dinner_show;
        if (events)
            each_row(bind_all(d_->read_bound, d_->org, d_->firm), [&](sqlite3_stmt* s) {
                // Only the first row of slot 6 is kept; the isEmpty test stops later ones from
                // replacing it.
                if (dinner_show.isEmpty() && same_bytes(s, 0, "6"))
                    dinner_show = bytes(s, 1);
            });
        for (auto [position, number] : d_->group_paths(ident, read)) {
            sink += number;
            if (!events) {
                each_row(bind_all(d_->read_board, d_->org, d_->firm, ident, position), [&](sqlite3_stmt* s) {
                    look_past_first(s);
                    take("s_reser_bo", integer(s, 0));
                });
                continue;
            }
            // Made anew for each path, so that days of one path do not add to another's.
            std::map<long long, long long> dinners;
            each_row(bind_all(d_->read_meals, d_->org, d_->firm, ident, position), [&](sqlite3_stmt* s) {
                // Several board rows can fall on one day: quantities of 2 and 3 give that day 5.
                // The meals must be read before the events, which look their day up here.
                dinners[sqlite3_column_int64(s, 1)] += sqlite3_column_int64(s, 2);
                take("s_reser_bo", integer(s, 0));
            });
            // The arguments follow the parameter numbers, not their order in the SQL text:
            // dinner_show is ?5, the attraction.
            each_row(bind_all(d_->read_events, d_->org, d_->firm, ident, position, dinner_show), [&](sqlite3_stmt* s) {
                sink += dinners[sqlite3_column_int64(s, 1)] + sqlite3_column_int64(s, 2);
                take("s_attrevent", integer(s, 0));
            });
        }
    });
}

answer hq_floor::invoice_total(const QByteArray& ident, bool fair, bool grid)
{
    long long cents = 0, chosen = 0, vat[3] = {0, 0, 0}, to_write = 0;
    bool heads = true;
    struct rate {
        // `first` is the index in `taxes` of the rate's first line, -1 until one is seen; `lines`
        // sums the taxes already rounded line by line.
        long long first = -1, amount = 0, lines = 0;
    };
    struct tax {
        long long due, stored;
    };
    std::map<long long, rate> rates;  // by the rate
    std::vector<tax> taxes;           // of each line
    const QByteArray eur("EUR ");
    d_->fix().in_read_transaction([&] {
        for (const char* v : {"19", "07", "05"})
            d_->codes("vat", v);
    });
    d_->var().in_read_transaction([&] {
        look_at(bind_all(d_->read_jhead, d_->org, d_->firm, ident));
        each_row(bind_all(fair ? d_->read_fair : d_->read_lines, d_->org, d_->firm, ident), [&](sqlite3_stmt* s) {
            const long long q = integer(s, 5), p = integer(s, 6), d = integer(s, 7), r = integer(s, 8);
            // The discount is in hundredths of a percent, and adding 5000 rounds half up for
            // amounts from zero: 1 x 1005 at 1000 (10%) is 904.5 and gives 905.
            const long long amount = (q * p * (10000 - d) + 5000) / 10000;
            cents += amount;
            // The tax is contained in the amount, hence the division by 10000 + r. Doubling,
            // adding 1 and halving rounds half up: 1000 at 1900 (19%) is 159.66; 3800000 / 11900 =
            // 319, then 320 / 2 = 160.
            const long long etaxa = (amount * r * 2 / (10000 + r) + 1) / 2;
            // The slots do not stand for rates: 1900 and 700 both fall into slot 1. The three sums
            // only go to the sink, and r must not be negative.
            vat[r % 3] += etaxa;
            for (int c = 0; c < 5; ++c)
                sink += sqlite3_column_bytes(s, c);
            if (!fair) {
                sink += integer(s, 9) + integer(s, 10) + integer(s, 11);
                return;
            }
            to_write += integer(s, 9) != amount || integer(s, 10) != amount || integer(s, 12) != 0 || integer(s, 13) != p
                        || !same_bytes(s, 14, eur) || !same_bytes(s, 15, eur);
            // a rate's tax is worked out on its sum, the rounding's rest put on its first line
            rate& t = rates[r];
            // Must run before the push_back below, while the size of `taxes` is still this line's
            // index.
            if (t.first < 0)
                t.first = static_cast<long long>(taxes.size());
            t.amount += amount;
            t.lines += etaxa;
            taxes.push_back({etaxa, integer(s, 11)});
            if (grid) {
                heads = heads && same_bytes(s, 16, d_->org) && same_bytes(s, 17, d_->firm) && same_bytes(s, 18, ident) && integer(s, 19) == 1;
                const long long sq = integer(s, 20);
                chosen += sq == q ? amount : (sq * p * (10000 - d) + 5000) / 10000;
            }
        });
    });
    // Two lines of 1000 at 1900 carry 160 each, 320 together, but the tax on 2000 is 319; the
    // first line's due tax therefore drops by 1 to 159.
    for (const auto& [r, t] : rates) {
        if (t.first >= 0)
            taxes[size_t(t.first)].due += (t.amount * r * 2 / (10000 + r) + 1) / 2 - t.lines;
    }
    // The taxes can be compared only now, since the loop above may have changed the due tax of a
    // rate's first line.
    for (const tax& t : taxes)
        to_write += t.due != t.stored;
    sink += vat[0] + vat[1] + vat[2] + heads;
    answer a;
    // `grid` has an effect only together with `fair`: the plain reads return before `chosen` is
    // added to.
    a.row("total", money(fair && grid ? chosen : cents));
    if (fair)
        a.row("lines to write", to_write);
    return a;
}

answer hq_floor::terms(const QByteArray& ident, const QByteArray& guest, const QByteArray& regcode, term_reads how)
{
    answer a;
    // The two lambdas hold the reads of hqvar, so that each mode below only decides which
    // transactions surround them.
    const auto pass_reads = [&] {
        for (sqlite3_stmt* st : {d_->read_bill, d_->read_terms_paths})
            look_at(bind_all(st, d_->org, d_->firm, ident));
        look_at(bind_all(d_->read_house, d_->org, d_->firm));
    };
    const auto dated_reads = [&] {
        look_at(bind_all(d_->read_dates, d_->org, d_->firm, ident));
        each_row(bind_all(d_->read_head, d_->org, d_->firm, ident), [&](sqlite3_stmt* s) {
            // Without a head row nothing is added and the answer stays empty; the other reads of
            // terms never reach it.
            for (int c = 5; c <= 14; ++c)
                a.row(sqlite3_column_name(s, c), cell_text(s, c));
        });
    };
    // the guest's and the type's reads are one statement each on their files
    if (how == term_reads::per_call) {
        // Two transactions on hqvar, so a commit by another connection between them is seen by
        // dated_reads but not by pass_reads.
        d_->codes("regcode", regcode);
        d_->var().in_read_transaction(pass_reads);
        look_at(bind_all(d_->read_guest, d_->org, d_->firm, guest));
        d_->var().in_read_transaction(dated_reads);
        return a;
    }
    look_at(bind_all(d_->read_guest, d_->org, d_->firm, guest));
    d_->codes("regcode", regcode);
    const auto var_reads = [&] {
        pass_reads();
        dated_reads();
    };
    // Without a surrounding transaction each statement reads its own state of the file, so a
    // commit can fall between any two of them.
    if (how == term_reads::one_by_one)
        var_reads();
    else
        d_->var().in_read_transaction(var_reads);  // the five reads of hqvar under one lock
    return a;
}

}  // namespace bench::hq

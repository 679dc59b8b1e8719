/*
 * Does by plain SQL and in-memory work what the letter code does, in three parts. newspool_floor
 * reads a reservation's paths, prices and first open bill in one read transaction, then formats
 * them into named text lists that lists() hands out. queue_floor scans the letter queue once and
 * groups it in a map. inquiry_floor learns the rows of one saved inquiry and inserts them again
 * under a freshly drawn number, so its learn() must precede save(). Statements are prepared once
 * and bound anew for a run, except the comparison reads of inquiry_floor::rows().
 */
#include "letters_floor.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

#include <QDate>

namespace bench::letters {

namespace {

// Price, discount and amount are in hundredths, and day is a Julian day number with 0 for none. In
// a summed letter one bill_line stands for a group: quantity and amount are then sums and days
// counts the lines merged.
struct bill_line {
    QByteArray article, artd1;
    long long quantity, price, discount, amount, day;
    long long days = 1;
};

// A list column as the letter holds it: lines joined by CR LF, none after the last.
struct text_list {
    QByteArray text;
    // Tells a list without lines from one whose first line is empty, since text is empty in both.
    // Adding "" and then "x" must give CR LF and "x", not "x" alone.
    bool any = false;
    void add(const QByteArray& line)
    {
        if (any)
            text += "\r\n";
        text += line;
        any = true;
    }
};

// `n` whole, right-aligned in `width`.
QByteArray whole(long long n, int width) { return QByteArray::number(n).rightJustified(width, ' '); }

// An amount in hundredths as "1,234.50", right-aligned in `width`.
QByteArray grouped(long long hundredths, int width)
{
    // The sign is set aside so that it is not counted as a digit and is kept when the whole part
    // is 0: -5 gives "-0.05".
    const bool minus = hundredths < 0;
    const long long a = minus ? -hundredths : hundredths;
    QByteArray digits = QByteArray::number(a / 100), out;
    // A comma goes before a digit when the digits left, itself included, are a multiple of three.
    // For 1234567 the digits are "12345"; at k = 2 three are left, which gives "12,345.67".
    for (qsizetype k = 0; k < digits.size(); ++k) {
        if (k > 0 && (digits.size() - k) % 3 == 0)
            out += ',';
        out += digits[k];
    }
    out = (minus ? "-" : "") + out + '.' + QByteArray::number(a % 100).rightJustified(2, '0');
    // rightJustified pads but does not cut, so a number wider than the column comes out longer.
    return out.rightJustified(width, ' ');
}

// A day number as the letter writes dates (the installation's MM/DD/YYYY).
QByteArray day_text(long long jdn)
{
    const QDate d = QDate::fromJulianDay(jdn);
    char b[32];
    std::snprintf(b, sizeof b, "%02d/%02d/%04d", d.month(), d.day(), d.year());
    return b;
}

// A number of `decimals` places stored as a whole of its smallest unit, as "str(n, width, 0)"
// writes it: rounded half away from zero, right-aligned.
QByteArray rounded(long long stored, int decimals, int width)
{
    long long unit = 1;
    for (int k = 0; k < decimals; ++k)
        unit *= 10;
    // Integer division cuts toward zero, so half a unit is added to the magnitude and the sign put
    // back. With one decimal 25 becomes 30 / 10 = 3 and -25 becomes -3; with no decimals the unit
    // is 1, the half is 0 and the value stays as it is.
    const long long n = (stored < 0 ? -(-stored + unit / 2) : stored + unit / 2) / unit;
    return whole(n, width);
}

// An amount in hundredths as "str(n, width, 2)" writes it: "   40.00".
QByteArray fixed(long long hundredths, int width)
{
    // As in grouped(), the sign is taken apart so that -5 gives "-0.05", but here without
    // thousands separators.
    const long long a = hundredths < 0 ? -hundredths : hundredths;
    return ((hundredths < 0 ? "-" : "") + QByteArray::number(a / 100) + '.' + QByteArray::number(a % 100).rightJustified(2, '0'))
        .rightJustified(width, ' ');
}

QByteArray trimmed_end(QByteArray t)
{
    while (t.endsWith(' '))
        t.chop(1);
    return t;
}

bool blank(const QByteArray& t) { return t.trimmed().isEmpty(); }

// A stamp stored as seconds since day 0 of the Julian count: its day and its time as the
// letter writes them ("_____" for none or midnight).
long long day_of(long long stamp) { return stamp / 86400; }
QByteArray time_of(long long stamp)
{
    const long long s = stamp % 86400;
    // The whole first minute of a day counts as midnight, since seconds are not shown. A remainder
    // of 50400 seconds gives "14:00".
    if (stamp == 0 || s / 60 == 0)
        return "_____";
    return QByteArray::number(s / 3600).rightJustified(2, '0') + ':' + QByteArray::number(s / 60 % 60).rightJustified(2, '0');
}

}  // namespace

// The statements live as long as the connection, while the counts, shown and lists hold the result
// of the last run until the next one clears them.
struct newspool_floor::impl {
    raw_db db;
    sqlite3_stmt* reservation;
    sqlite3_stmt* weekdays;
    sqlite3_stmt* code;
    sqlite3_stmt* paths;
    sqlite3_stmt* agreed;
    sqlite3_stmt* dated;
    sqlite3_stmt* head;
    sqlite3_stmt* bill;
    // rows counts the bill's lines only; the public rows() adds the other two.
    long long path_rows = 0, price_rows = 0, rows = 0;
    std::vector<bill_line> shown;
    // every list column of the letter, by name
    std::map<QByteArray, text_list> lists;
    QByteArray language;

    // The description of code `value` of list `field` in the letter's language, trimmed at
    // its end; blank for a blank code or one the list has not.
    QByteArray code_text(const char* field, const QByteArray& value)
    {
        if (blank(value))
            return {};
        QByteArray out;
        each_row(bind_all(code, field, value, language), [&](sqlite3_stmt* st) { out = trimmed_end(bytes(st, 0)); });
        // The same statement serves the next lookup, such as boardstart right after boardtype, and
        // SQLite refuses to bind a statement that was stepped and not reset.
        sqlite3_reset(code);
        return out;
    }

    void path_lists(const QByteArray& org, const QByteArray& firm, const QByteArray& ident)
    {
        // Indexed by QDate::dayOfWeek(), 1 for Monday to 7 for Sunday, so slot 0 stays unused.
        // Codes outside that range are passed over, and a weekday without a code gives an empty
        // line.
        QByteArray weekday[8];
        each_row(bind_all(weekdays, language), [&](sqlite3_stmt* st) {
            const long long n = bytes(st, 0).trimmed().toLongLong();
            if (n >= 1 && n <= 7)
                weekday[n] = trimmed_end(bytes(st, 1));
        });
        const auto dow = [&](long long stamp) { return stamp == 0 ? QByteArray() : weekday[QDate::fromJulianDay(day_of(stamp)).dayOfWeek()]; };
        const auto date = [](long long stamp) { return stamp == 0 ? QByteArray() : day_text(day_of(stamp)); };
        // the counted columns from column 2 on, as the statement names them, with their decimals
        static const char* const counted[] = {"nights", "number", "beds", "n1", "b1", "n2", "b2", "n3", "b3", "n4", "b4", "n5", "b5",
                                              "n6", "b6", "board1", "board2", "board3", "board4"};
        // Pointers into a std::map stay valid while other names are added below. Looking the lists
        // up here also creates them, so they exist, empty, for a reservation without paths.
        text_list* out[19];
        for (int k = 0; k < 19; ++k)
            out[k] = &lists[counted[k]];
        each_row(bind_all(paths, org, firm, ident), [&](sqlite3_stmt* st) {
            ++path_rows;
            const long long a = integer(st, 0), d = integer(st, 1);
            lists["arrival"].add(date(a));
            lists["departure"].add(date(d));
            lists["arrivaldow"].add(dow(a));
            lists["departdow"].add(dow(d));
            for (int k = 0; k < 19; ++k) {
                // The bed counts (beds, b1 to b6) are stored in tenths and the rest as whole
                // numbers. The second letter keeps board1 to board4 out of the test.
                const bool tenths = counted[k][0] == 'b' && counted[k][1] != 'o';
                // The zero test comes after rounding: a b1 stored as 4 tenths rounds to 0 and
                // shows "___", while 25 tenths shows as 3. Nights, number and beds, the first
                // three, keep their 0.
                const QByteArray t = rounded(integer(st, 2 + k), tenths ? 1 : 0, 3);
                // an extra count of 0 shows as "___"
                out[k]->add(k >= 3 && t.trimmed() == "0" ? QByteArray("___") : t);
            }
            lists["boardtype"].add(code_text("boardtype", bytes(st, 21)));
            const QByteArray start = code_text("boardstart", bytes(st, 22));
            // A start that is blank or not in the list leaves ten underscores, whereas an unknown
            // board type leaves an empty line.
            lists["boardstart"].add(start.isEmpty() ? QByteArray(10, '_') : start);
            lists["ask"].add("______");
            lists["atime"].add(time_of(a));
            lists["dtime"].add(time_of(d));
        });
    }

    // Adds one line to every pr_ list for each agreement row, so that line n of each list belongs
    // to the same row. `arrival` is a day number, not a stamp.
    void price_lists(const QByteArray& org, const QByteArray& firm, const QByteArray& ident, long long arrival)
    {
        each_row(bind_all(agreed, org, firm, ident), [&](sqlite3_stmt* st) {
            ++price_rows;
            const QByteArray article = bytes(st, 0);
            QByteArray description = bytes(st, 1), currency = bytes(st, 3);
            long long price = integer(st, 2);
            // The LEFT JOIN gives NULL for the article's columns when there is no such article.
            // The type is tested because bytes alone would not tell that from an empty inp_pr.
            const bool found = sqlite3_column_type(st, 6) != SQLITE_NULL && !blank(article);
            const QByteArray inp_pr = found ? bytes(st, 6) : QByteArray();
            if (found) {
                const QByteArray inp_prt = bytes(st, 7), inp_de = bytes(st, 8);
                // With "N" the article's own text replaces the one stored in the row: artd1 first,
                // then the text of the matching language if there is one.
                if (inp_de == "N") {
                    description = bytes(st, 9);
                    // Columns 10 to 12 hold lang2 to lang4 and columns 13 to 15 the texts artd2 to
                    // artd4 in the same order. A blank language is kept out, as it would match an
                    // unused, equally blank language column.
                    for (int k = 0; k < 3 && !blank(language); ++k)
                        if (bytes(st, 10 + k) == language) {
                            description = bytes(st, 13 + k);
                            break;
                        }
                }
                // The row's own price counts when inp_pr is "Y" or inp_prt is filled. Even then, a
                // price of 0 with a blank currency falls through to the dated price.
                const bool agreement = inp_pr == "Y" || !blank(inp_prt);
                if (!agreement || (price == 0 && blank(currency))) {
                    // the dated price valid on the row's day (the reservation's arrival without one)
                    const long long day = integer(st, 5) != 0 ? integer(st, 5) : arrival;
                    // Cleared first, so that an article without a price valid on that day shows
                    // none instead of the row's old one.
                    price = 0, currency.clear();
                    // The statement sorts by date downwards and takes one row: the latest price
                    // that began on or before the day.
                    each_row(bind_all(dated, org, firm, article, day), [&](sqlite3_stmt* p) { price = integer(p, 0), currency = bytes(p, 1); });
                    // Runs inside the loop over the agreement rows, so it is reset for the next
                    // article.
                    sqlite3_reset(dated);
                }
            }
            lists["pr_article"].add(article);
            lists["pr_artd1"].add(trimmed_end(description));
            // A price of 0 is left empty for a known article unless its inp_pr is "0". A row whose
            // article was not found still prints its 0 as "0.00".
            const bool no_price = blank(article) || (found && inp_pr != "0" && price == 0);
            lists["pr_pricea"].add(no_price ? QByteArray() : fixed(price, 10));
            lists["pr_pricec"].add(blank(currency) ? QByteArray() : currency);
            lists["pr_info"].add(trimmed_end(bytes(st, 4)));
        });
    }

    void list_lines(bool summed)
    {
        // These references stay valid when in_jqperd and in_jdays are added to the map below.
        // Taking them also creates the seven lists when there is no line to show.
        text_list &article = lists["in_article"], &artd1 = lists["in_artd1"], &quantity = lists["in_jquant"],
                  &price = lists["in_pricea"], &discount = lists["in_jdisc"], &amount = lists["in_amount"], &day = lists["in_date"];
        // a bill repeats its quantities, prices, amounts and days: each text made once a letter
        std::map<long long, QByteArray> quantities, prices, amounts, days;
        // Returns a reference to the text kept under the number, calling `make` only the first
        // time. Each column has its own map because the same number is written in different
        // widths.
        const auto once = [](std::map<long long, QByteArray>& kept, long long v, const auto& make) -> const QByteArray& {
            auto it = kept.find(v);
            if (it == kept.end())
                it = kept.emplace(v, make(v)).first;
            return it->second;
        };
        for (const bill_line& l : shown) {
            article.add(l.article);
            artd1.add(trimmed_end(l.artd1));
            quantity.add(once(quantities, l.quantity, [](long long v) { return whole(v, 4); }));
            price.add(once(prices, l.price, [](long long v) { return grouped(v, 12); }));
            // Seven blanks match the width of a shown discount, five for the number and two for "
            // %": 250 gives " 2.50 %".
            discount.add(l.discount == 0 ? QByteArray(7, ' ') : grouped(l.discount, 5) + " %");
            amount.add(once(amounts, l.amount, [](long long v) { return grouped(v, 15); }));
            if (!summed) {
                day.add(once(days, l.day, day_text));
                continue;
            }
            // A summed line covers several days, so its date line is empty but still added, which
            // keeps in_date in step with the other lists.
            day.add({});
            // The quantity per day, rounded by adding half the divisor. Twenty lines of 2 sum to
            // 40, and (40 + 10) / 20 gives 2 again.
            lists["in_jqperd"].add(whole((l.quantity + l.days / 2) / l.days, 4));
            lists["in_jdays"].add(whole(l.days, 4));
        }
    }

    impl(const QString& hqvar, const QString& hqfix)
        : db(hqvar),
          reservation(db.prepare("SELECT arrival FROM s_reser WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3")),
          weekdays(nullptr),
          code(nullptr),
          paths(db.prepare("SELECT arrival, departure, nights, number, beds, n1, b1, n2, b2, n3, b3, n4, b4, n5, b5, n6, b6, board1, board2, "
                           "board3, board4, boardtype, boardstart FROM s_reser_p WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 "
                           "ORDER BY position")),
          agreed(db.prepare("SELECT p.article, p.artd1, p.pricea, p.pricec, p.info, p.billdate, a.inp_pr, a.inp_prt, a.inp_de, a.artd1, "
                            "a.lang2, a.lang3, a.lang4, a.artd2, a.artd3, a.artd4 FROM s_reser_pr p LEFT JOIN s_article a ON a.org = p.org "
                            "AND a.firm = p.firm AND a.article = p.article AND a._del = 0 WHERE p._del = 0 AND p.org = ?1 AND "
                            "p.firm = ?2 AND p.ident = ?3 ORDER BY p.prorder")),
          dated(db.prepare("SELECT pricea, pricec FROM s_pricelist WHERE _del = 0 AND org = ?1 AND firm = ?2 AND article = ?3 "
                           "AND pricedate <= ?4 AND \"delete\" <> 'Y' ORDER BY pricedate DESC LIMIT 1")),
          // the reservation's first open bill, as the letter takes it
          head(db.prepare("SELECT jnumber, amount, currency, st_discount FROM s_jhead WHERE _del = 0 AND org = ?1 AND firm = ?2 "
                          "AND ident = ?3 AND jstate = ' ' ORDER BY jnumber LIMIT 1")),
          bill(db.prepare("SELECT jben_date, article, artd1, jquantity, pricea, jdiscount, amount FROM s_journal WHERE _del = 0 "
                          "AND org = ?1 AND firm = ?2 AND ident = ?3 AND jnumber = ?4 AND jtype <> 'S' "
                          "ORDER BY jnumber, jtype, jben_date, jbuilder, article"))
    {
        // The two statements below name tables of hqfix, which SQLite can resolve only once that
        // file is attached; until then they are null.
        db.attach("hqfix", hqfix);
        // the code lists the letter names: the shared list (blank pool and form), a live code
        const char* const live = "FROM hqfix.c_code c JOIN hqfix.c_code_d d ON d._del = 0 AND d.pool = c.pool AND d.form = c.form "
                                 "AND d.field = c.field AND d.code = c.code WHERE c._del = 0 AND c.pool = '      ' "
                                 "AND c.form = '          ' AND c.\"delete\" <> 'Y' AND ";
        weekdays = db.prepare(QByteArray("SELECT c.code, d.descript ") + live + "c.field = 'weekday   ' AND d.language = ?1");
        // The bound values are filled with blanks and cut to the width of the stored keys, so
        // "boardtype" finds 'boardtype '. The language is compared as given and has to come padded
        // as stored.
        code = db.prepare(QByteArray("SELECT d.descript ") + live + "c.field = substr(?1 || '          ', 1, 10) AND "
                          "c.code = substr(?2 || '               ', 1, 15) AND d.language = ?3 ORDER BY c._recno LIMIT 1");
    }
};

newspool_floor::newspool_floor(const QString& hqvar, const QString& hqfix) : d_(std::make_unique<impl>(hqvar, hqfix)) {}
newspool_floor::~newspool_floor() = default;

void newspool_floor::run(const QByteArray& org, const QByteArray& firm, const QByteArray& ident, const QByteArray& language, bool summed)
{
    impl& d = *d_;
    d.rows = d.path_rows = d.price_rows = 0;
    d.shown.clear();
    d.lists.clear();
    // Set before the lists are built, since the weekday names, the code texts and the article
    // texts are chosen by it.
    d.language = language;
    // One transaction makes the reads see the same state of the files, even if another connection
    // commits in between.
    d.db.in_read_transaction([&] {
        long long arrival = 0;
        each_row(bind_all(d.reservation, org, firm, ident), [&](sqlite3_stmt* st) { arrival = day_of(integer(st, 0)); });
        d.path_lists(org, firm, ident);
        d.price_lists(org, firm, ident, arrival);
        // -1 stands for no open bill. The return below leaves only the lambda, so list_lines()
        // still runs and creates the bill's lists empty.
        long long jnumber = -1;
        each_row(bind_all(d.head, org, firm, ident), [&](sqlite3_stmt* st) { jnumber = integer(st, 0); });
        if (jnumber < 0)
            return;
        // the dated lines first, then those without a day, each in the bill's order
        std::vector<bill_line> dated, undated;
        each_row(bind_all(d.bill, org, firm, ident, jnumber), [&](sqlite3_stmt* st) {
            ++d.rows;
            // Column 0, the day, goes last because the values follow the order of bill_line's
            // fields; days keeps its default of 1.
            bill_line l{bytes(st, 1), bytes(st, 2), integer(st, 3), integer(st, 4), integer(st, 5), integer(st, 6), integer(st, 0)};
            (integer(st, 0) == 0 ? undated : dated).push_back(std::move(l));
        });
        // In detail this is asked of a single line, in a summed letter of the group's total.
        // Amounts of 20.00 and -20.00 in one group of a 999 article therefore vanish when summed
        // but show in detail.
        const auto skipped = [](const bill_line& l) { return l.amount == 0 && l.article.startsWith("999"); };
        if (!summed) {
            for (const auto* part : {&dated, &undated})
                for (const bill_line& l : *part)
                    if (!skipped(l))
                        d.shown.push_back(l);
            return;
        }
        // The key holds the quantity of the single line, so lines of 2 and of 3 stay apart even at
        // the same price. The map's order is also the order in which the summed lines are printed.
        std::map<std::tuple<QByteArray, QByteArray, long long, long long, long long>, bill_line> groups;
        for (const auto* part : {&dated, &undated})
            for (const bill_line& l : *part) {
                // A new group starts as a copy of its first line with days at 1, so only later
                // lines are added to it.
                auto [it, fresh] = groups.try_emplace({l.article, l.artd1, l.price, l.discount, l.quantity}, l);
                if (!fresh) {
                    it->second.quantity += l.quantity;
                    it->second.amount += l.amount;
                    ++it->second.days;
                }
            }
        for (const auto& [k, l] : groups)
            if (!skipped(l))
                d.shown.push_back(l);
    });
    // Works on the lines already copied to memory, so the read transaction is over before the
    // formatting starts.
    d.list_lines(summed);
}

std::map<QByteArray, QByteArray> newspool_floor::lists() const
{
    std::map<QByteArray, QByteArray> out;
    for (const auto& [name, l] : d_->lists)
        out[name] = l.text;
    return out;
}

// Counts what was read, not what is printed: bill lines that are skipped or merged are included.
long long newspool_floor::rows() const { return d_->rows + d_->path_rows + d_->price_rows; }

struct queue_floor::impl {
    raw_db db;
    sqlite3_stmt* queued;
    // What is gathered for one entry: the greatest reg, guest, user and wdate of its rows, the sum
    // of their counts and the number of rows.
    struct group_sums {
        QByteArray reg, guest, user;
        long long wdate = 0, count = 0, rows = 0;
    };
    std::map<QByteArray, group_sums> groups;
    QByteArray key;   // kept, so that its buffer is made once
    explicit impl(const QString& hqvar)
        : db(hqvar), queued(db.prepare("SELECT letter, language, org, firm, ident, reg, guest, user, wdate, count FROM s_spool WHERE _del = 0"))
    {
    }
};

queue_floor::queue_floor(const QString& hqvar) : d_(std::make_unique<impl>(hqvar)) {}
queue_floor::~queue_floor() = default;

std::size_t queue_floor::run(bool grouped)
{
    impl& d = *d_;
    sqlite3_stmt* st = d.queued;
    d.groups.clear();
    d.db.in_read_transaction([&] {
        while (sqlite3_step(st) == SQLITE_ROW) {
            d.key.clear();
            // The first four columns are letter, language, org and firm; in detail ident makes a
            // fifth. The '|' after each keeps "A" and "BC" apart from "AB" and "C".
            for (int c = 0; c < (grouped ? 4 : 5); ++c)
                d.key.append(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c)).append('|');
            auto it = d.groups.find(d.key);
            if (it == d.groups.end())
                it = d.groups.emplace(d.key, impl::group_sums{}).first;
            impl::group_sums& g = it->second;
            // the greatest text of a column, copied only when it grows
            const auto most = [&](QByteArray& kept, int c) {
                const char* v = static_cast<const char*>(sqlite3_column_blob(st, c));
                const int n = sqlite3_column_bytes(st, c);
                // A NULL column has length 0 and is not greater than what is kept, so it changes
                // nothing.
                if (QByteArrayView(v, n) > QByteArrayView(kept))
                    kept = QByteArray(v, n);
            };
            most(g.reg, 5), most(g.guest, 6), most(g.user, 7);
            g.wdate = std::max(g.wdate, (long long)sqlite3_column_int64(st, 8));
            g.count += sqlite3_column_int64(st, 9);
            ++g.rows;
        }
    });
    return d.groups.size();
}

}  // namespace bench::letters

namespace bench::letters {

namespace {

// the counter the save draws from, as the inquiry form's check names it: the installation's "reg"
const QByteArray counter_row = "_del = 0 AND pool = '      ' AND form = '          ' AND field = 'reg       '";
// This statement and the two after it take org, firm and reg in the same places, so rows() can
// bind them alike in one loop. They run on the joint connection, where the history table needs its
// hqshared prefix.
const char* const inquiry_of = "SELECT * FROM s_inquiry WHERE _del = 0 AND org = ?1 AND firm = ?2 AND reg = ?3 ORDER BY _recno";
const char* const letter_of = "SELECT * FROM s_spool WHERE _del = 0 AND org = ?1 AND firm = ?2 AND reg = ?3 ORDER BY _recno";
const char* const history_of = "SELECT * FROM hqshared.s_guest_st WHERE _del = 0 AND org = ?1 AND firm = ?2 AND reg = ?3 ORDER BY _recno";

}  // namespace

// Holds the house, guest and number given to learn(), which save() then uses without arguments.
// The patterns and the offset come from the same call.
struct inquiry_floor::impl {
    raw_files files;
    row_pattern inquiry, letter, history;
    QByteArray org, firm, guest, learnt;   // `learnt` the number of the rows learnt, as stored
    QByteArray drawn;                      // the number of the save under way
    long long offset = 0;                  // the number drawn less the counter after its raise
    sqlite3_stmt* find_guest = nullptr;
    sqlite3_stmt* houses = nullptr;
    sqlite3_stmt* roles[3] = {};
    sqlite3_stmt* counter = nullptr;
    sqlite3_stmt* raise = nullptr;
    impl(const QString& hqvar, const QString& hqshared) : files({{"hqvar", hqvar}, {"hqshared", hqshared}}) {}

    // Gives 0 when the counter row does not exist. Called inside a write transaction, it sees the
    // raise made there before the commit.
    long long counter_now()
    {
        long long n = 0;
        each_row(counter, [&](sqlite3_stmt* st) { n = integer(st, 0); });
        return n;
    }
};

inquiry_floor::inquiry_floor(const QString& hqvar, const QString& hqshared) : d_(std::make_unique<impl>(hqvar, hqshared))
{
    impl& d = *d_;
    d.find_guest = d.files["hqshared"].prepare("SELECT * FROM s_guest WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guest = ?3");
    raw_writer& var = d.files["hqvar"];
    d.houses = var.prepare("SELECT org, firm FROM s_firm WHERE _del = 0 AND orgc = ?1 AND firmc = ?2 ORDER BY org, firm");
    const char* roles[] = {"guest_g", "guest_r", "guest_i"};
    // A column name cannot be bound as a parameter, so each role has a statement of its own.
    for (int k = 0; k < 3; ++k)
        d.roles[k] = var.prepare(QByteArray("SELECT 1 FROM s_reser WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ") + roles[k] + " = ?3 LIMIT 1");
    d.counter = var.prepare("SELECT nnumber FROM c_number WHERE " + counter_row);
    d.raise = var.prepare("UPDATE c_number SET nnumber = nnumber + 1, _ver = _ver + 1 WHERE " + counter_row);
}
inquiry_floor::~inquiry_floor() = default;

// Call it after the save that wrote `reg` and before another number is drawn, because the offset
// is measured against the counter as it stands now.
void inquiry_floor::learn(const QByteArray& org, const QByteArray& firm, const QByteArray& reg, const QByteArray& guest)
{
    impl& d = *d_;
    d.org = org, d.firm = firm, d.guest = guest, d.learnt = reg;
    raw_writer& j = d.files.joint();
    d.inquiry.learn(j, "s_inquiry", bind_all(j.prepare(inquiry_of), org, firm, reg), true);
    d.letter.learn(j, "s_spool", bind_all(j.prepare(letter_of), org, firm, reg), true);
    d.history.learn(j, "hqshared.s_guest_st", bind_all(j.prepare(history_of), org, firm, reg), true);
    // Lets save() turn the counter into a number whether the counter holds the last number or the
    // next. If number 1 left the counter at 2, the offset is -1; the next raise gives 3, and 3 - 1
    // draws number 2.
    d.offset = reg.trimmed().toLongLong() - d.counter_now();
}

QByteArray inquiry_floor::save()
{
    impl& d = *d_;
    long long n = 0;
    d.files.read([&] {
        raw_connection::read_all(bind_all(d.find_guest, d.org, d.firm, d.guest), n);
        // The houses are gathered first, then the three role statements run for each of them.
        std::vector<std::pair<QByteArray, QByteArray>> found;
        each_row(bind_all(d.houses, d.org, d.firm), [&](sqlite3_stmt* st) { found.emplace_back(bytes(st, 0), bytes(st, 1)); });
        // the guest has a reservation in none of them: every house and role is looked at
        for (const auto& [o, f] : found)
            for (sqlite3_stmt* st : d.roles)
                raw_connection::read_all(bind_all(st, o, f, d.guest), n);
    });
    // the number is drawn in a commit of its own, on hqvar alone
    long long number = 0;
    // The raise and the reading of the counter share one transaction. SQLite lets one writer in at
    // a time, so no other connection can draw between the two and get the same number.
    d.files.write({"hqvar"}, [&] {
        run(d.raise);
        number = d.counter_now() + d.offset;
    });
    // Padded to the length of the learnt number, so that replacing one by the other keeps the
    // column's width: with ten places, 9 and 10 both take ten characters.
    d.drawn = QByteArray::number(number).rightJustified(d.learnt.size(), ' ');
    // the number stands in the rows as the learnt one stood, padded alike
    d.files.write({"hqvar", "hqshared"}, [&] {
        // The three tables' rows go into one transaction, so an inquiry is not stored without its
        // letter or history.
        for (row_pattern* p : {&d.inquiry, &d.letter, &d.history})
            for (size_t r = 0; r < p->rows(); ++r)
                p->insert(r, [&](const QByteArray& name, sqlite3_stmt* st, int i) {
                    if (name != "reg" && name != "ident")
                        return false;
                    // The number is replaced inside the text, as ident may hold more than the
                    // number; a value that does not contain it is bound unchanged.
                    bind(st, i, p->value(r, name).replace(d.learnt, d.drawn));
                    return true;
                });
    });
    return d.drawn;
}

answer inquiry_floor::rows(const QByteArray& reg)
{
    impl& d = *d_;
    raw_writer& j = d.files.joint();
    answer a;
    for (const char* sql : {inquiry_of, letter_of, history_of}) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(j.handle(), sql, -1, &st, nullptr) != SQLITE_OK)
            qFatal("floor: %s", sqlite3_errmsg(j.handle()));
        bind_all(st, d.org, d.firm, reg);
        // The number is replaced by a fixed word, so that two saves under different numbers give
        // the same text.
        while (sqlite3_step(st) == SQLITE_ROW)
            a.line(drawn_row_text(st).replace(reg, "<number>"));
        sqlite3_finalize(st);
    }
    long long counter = 0;
    each_row(bind_all(j.prepare("SELECT nnumber FROM c_number WHERE " + counter_row)), [&](sqlite3_stmt* st) { counter = integer(st, 0); });
    // Compares the counter by its distance from the number: counter 2 after number 1 and counter 3
    // after number 2 both give 1.
    a.row("counter less the number", counter - reg.trimmed().toLongLong());
    return a;
}

}  // namespace bench::letters

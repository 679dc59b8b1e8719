#include "hq_floor.h"

#include <cstring>
#include <map>
#include <utility>

namespace bench::hq {

namespace {

long long sink = 0;

// Steps a bound query to its end, looking at every column after the first; the first column
// (the record number) of each row.
std::vector<long long> record_numbers(sqlite3_stmt* st)
{
    std::vector<long long> rows;
    each_row(st, [&](sqlite3_stmt* s) {
        for (int c = 1; c < sqlite3_column_count(s); ++c)
            sink += sqlite3_column_type(s, c) == SQLITE_TEXT ? sqlite3_column_bytes(s, c) : sqlite3_column_int64(s, c);
        rows.push_back(sqlite3_column_int64(s, 0));
    });
    return rows;
}

bool same_bytes(sqlite3_stmt* st, int c, const QByteArray& t)
{
    return sqlite3_column_bytes(st, c) == t.size() && std::memcmp(sqlite3_column_text(st, c), t.constData(), size_t(t.size())) == 0;
}

QByteArray money(long long cents)
{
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

struct hq_floor::impl {
    impl(const QString& var, const QString& fix, const QString& shared) : files({{"hqvar", var}, {"hqfix", fix}, {"hqshared", shared}}) {}

    raw_files files;
    QByteArray org, firm;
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
        look_at(bind_all(read_code, QByteArray(6, ' '), QByteArray(10, ' '), field.leftJustified(10, ' '), code, code + "~"));
    }
    // The paths of `ident` (their position and guests) after every column is looked at.
    std::vector<std::pair<long long, long long>> group_paths(const QByteArray& ident, std::vector<QByteArray>& read)
    {
        std::vector<std::pair<long long, long long>> plist;
        each_row(bind_all(read_gpaths, org, firm, ident), [&](sqlite3_stmt* s) {
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                sink += sqlite3_column_int64(s, c);
            plist.emplace_back(sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2));
            read.push_back("s_reser_p " + QByteArray::number(sqlite3_column_int64(s, 0)));
        });
        return plist;
    }
};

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
    d_->read_bound = v.prepare(
        "SELECT boardslot, attract FROM s_attract WHERE _del = 0 AND org = ?1 AND firm = ?2 AND boardslot BETWEEN '2' AND '6' "
        "AND disable <> 'Y' ORDER BY boardslot, attract");
    d_->read_events = v.prepare(
        "SELECT _recno, regdate, numberat FROM s_attrevent WHERE _del = 0 AND org = ?1 AND firm = ?2 AND attract = ?5 "
        "AND type = 'R' AND ident = ?3 AND position = ?4 ORDER BY regdate");
    d_->read_code = d_->fix().prepare(
        "SELECT code, control FROM c_code WHERE _del = 0 AND pool = ?1 AND form = ?2 AND field = ?3 AND code >= ?4 AND code < ?5");
    d_->read_jhead = v.prepare(
        "SELECT amount, eamount, jpamount1, jtax1, jtax2, jtax3, jtax4 FROM s_jhead WHERE _del = 0 AND org = ?1 AND firm = ?2 "
        "AND ident = ?3 AND jnumber = 1");
    d_->read_lines = v.prepare(
        "SELECT jtype, jbuilder, vat, jben_date, jreal_date, jquantity, pricea, jdiscount, jtax, amount, eamount, etaxa, eround "
        "FROM s_journal WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND jnumber = 1 "
        "ORDER BY jtype, jben_date, jbuilder, article");
    d_->read_fair = v.prepare(
        "SELECT jtype, jbuilder, vat, jben_date, jreal_date, jquantity, pricea, jdiscount, jtax, amount, eamount, etaxa, eround, "
        "epricea, currency, ecurrency, org, firm, ident, jnumber, jquantity "
        "FROM s_journal WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND jnumber = 1 "
        "ORDER BY jtype, jben_date, jbuilder, article");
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

hq_floor::~hq_floor() = default;

std::vector<QByteArray> hq_floor::reservation_rows(const QByteArray& ident)
{
    std::vector<QByteArray> read;
    d_->var().in_read_transaction([&] {
        for (long long r : record_numbers(bind_all(d_->resd_head, d_->org, d_->firm, ident)))
            read.push_back("s_reser " + QByteArray::number(r));
        std::vector<long long> positions;
        each_row(bind_all(d_->read_paths, d_->org, d_->firm, ident), [&](sqlite3_stmt* s) {
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                sink += sqlite3_column_int64(s, c);
            positions.push_back(sqlite3_column_int64(s, 1));
            read.push_back("s_reser_p " + QByteArray::number(sqlite3_column_int64(s, 0)));
        });
        for (long long position : positions)
            for (long long r : record_numbers(bind_all(d_->read_days, d_->org, d_->firm, ident, position)))
                read.push_back("s_reser_d " + QByteArray::number(r));
    });
    return read;
}

std::vector<QByteArray> hq_floor::board_rows(const QByteArray& ident, bool events)
{
    std::vector<QByteArray> read;
    d_->var().in_read_transaction([&] {
        // the attraction that follows the dinners (slot 6): the first bound to it
        QByteArray dinner_show;
        if (events)
            each_row(bind_all(d_->read_bound, d_->org, d_->firm), [&](sqlite3_stmt* s) {
                if (dinner_show.isEmpty() && same_bytes(s, 0, "6"))
                    dinner_show = bytes(s, 1);
            });
        for (auto [position, number] : d_->group_paths(ident, read)) {
            sink += number;
            if (!events) {
                for (long long r : record_numbers(bind_all(d_->read_board, d_->org, d_->firm, ident, position)))
                    read.push_back("s_reser_bo " + QByteArray::number(r));
                continue;
            }
            std::map<long long, long long> dinners;
            each_row(bind_all(d_->read_meals, d_->org, d_->firm, ident, position), [&](sqlite3_stmt* s) {
                dinners[sqlite3_column_int64(s, 1)] += sqlite3_column_int64(s, 2);
                read.push_back("s_reser_bo " + QByteArray::number(sqlite3_column_int64(s, 0)));
            });
            each_row(bind_all(d_->read_events, d_->org, d_->firm, ident, position, dinner_show), [&](sqlite3_stmt* s) {
                sink += dinners[sqlite3_column_int64(s, 1)] + sqlite3_column_int64(s, 2);
                read.push_back("s_attrevent " + QByteArray::number(sqlite3_column_int64(s, 0)));
            });
        }
    });
    return read;
}

answer hq_floor::invoice_total(const QByteArray& ident, bool fair, bool grid)
{
    long long cents = 0, chosen = 0, vat[3] = {0, 0, 0}, to_write = 0;
    bool heads = true;
    struct rate {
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
            const long long amount = (q * p * (10000 - d) + 5000) / 10000;
            cents += amount;
            const long long etaxa = (amount * r * 2 / (10000 + r) + 1) / 2;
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
    for (const auto& [r, t] : rates) {
        if (t.first >= 0)
            taxes[size_t(t.first)].due += (t.amount * r * 2 / (10000 + r) + 1) / 2 - t.lines;
    }
    for (const tax& t : taxes)
        to_write += t.due != t.stored;
    sink += vat[0] + vat[1] + vat[2] + heads;
    answer a;
    a.row("total", money(fair && grid ? chosen : cents));
    if (fair)
        a.row("lines to write", to_write);
    return a;
}

answer hq_floor::terms(const QByteArray& ident, const QByteArray& guest, const QByteArray& regcode, term_reads how)
{
    answer a;
    const auto pass_reads = [&] {
        for (sqlite3_stmt* st : {d_->read_bill, d_->read_terms_paths})
            look_at(bind_all(st, d_->org, d_->firm, ident));
        look_at(bind_all(d_->read_house, d_->org, d_->firm));
    };
    const auto dated_reads = [&] {
        look_at(bind_all(d_->read_dates, d_->org, d_->firm, ident));
        each_row(bind_all(d_->read_head, d_->org, d_->firm, ident), [&](sqlite3_stmt* s) {
            for (int c = 5; c <= 14; ++c)
                a.row(sqlite3_column_name(s, c), cell_text(s, c));
        });
    };
    // the guest's and the type's reads are one statement each on their files
    if (how == term_reads::per_call) {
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
    if (how == term_reads::one_by_one)
        var_reads();
    else
        d_->var().in_read_transaction(var_reads);  // the five reads of hqvar under one lock
    return a;
}

}  // namespace bench::hq

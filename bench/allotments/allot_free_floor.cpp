/*
 * Works out how much of one sub-quota of an allotment the house can still take on each of the
 * allotment's nights, after its other sub-quotas have had their beds. run() reads everything in
 * one read transaction, keeps a balance per night in thousandths of a bed, and converts it to the
 * sub-quota's own unit in tenths. figures() and sum() read back what the last run left, so run()
 * has to come first.
 */
#include "allot_free_floor.h"

#include <map>

#include "bench_room_groups.h"

namespace bench {

struct allot_free_floor::impl {
    // Must stay ahead of groups and the statements: members are initialised in declaration order,
    // and both are built from this connection.
    raw_db db;
    kept_room_groups groups;   // kept between calls as the engine keeps them
    QByteArray org, firm, ident, holder;
    long long today, hour;
    sqlite3_stmt *head, *days, *closed, *totals, *allotments, *holders, *own;
    std::vector<std::pair<long long, long long>> shown;   // night, figure in tenths

    // An allotment row with qdays and qhours both zero is never released. Otherwise it drops out
    // on day regdate - qdays once the hour reaches qhours: night 110 with qdays 3 and qhours 18
    // still counts on day 107 at 17, but not at 18. SQLite refuses to prepare a statement whose
    // INDEXED BY index is missing, so s_reser_d__allot has to exist.
    impl(const QString& hqvar, const QByteArray& o, const QByteArray& f, const QByteArray& i, const QByteArray& h, long long t, long long hr)
        : db(hqvar), groups(db.handle()), org(o), firm(f), ident(i), holder(h), today(t), hour(hr),
          head(db.prepare("SELECT * FROM s_quota WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3")),
          days(db.prepare("SELECT * FROM s_quota_d WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 ORDER BY regdate")),
          closed(db.prepare("SELECT dfrom, dto FROM s_closed WHERE _del = 0 AND org = ?1 AND firm = ?2")),
          totals(db.prepare("SELECT regdate, bg + be FROM _hq_nights WHERE org = ?1 AND firm = ?2 AND regdate BETWEEN ?3 AND ?4")),
          // the holders' allotment rows the clock has not released, and their bookings' sums
          allotments(db.prepare("SELECT regdate, guest_r, SUM(beds) FROM s_reser_d INDEXED BY s_reser_d__allot WHERE quota = '0' "
                                "AND _del = 0 AND org = ?1 AND firm = ?2 AND regdate BETWEEN ?3 AND ?4 AND NOT ((qdays <> 0 OR "
                                "qhours <> 0) AND (regdate - qdays < ?5 OR (regdate - qdays = ?5 AND qhours <= ?6))) "
                                "GROUP BY regdate, guest_r")),
          holders(db.prepare("SELECT regdate, guest_r, bg FROM _hq_night_holders WHERE org = ?1 AND firm = ?2 AND regdate BETWEEN ?3 AND ?4")),
          // the allotment's own rows, left out of its holder's
          own(db.prepare("SELECT regdate, beds FROM s_reser_d WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND position = 1 "
                         "AND quota = '0' AND regdate BETWEEN ?4 AND ?5"))
    {
    }
};

allot_free_floor::allot_free_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, const QByteArray& ident,
                                   const QByteArray& holder, long long today, int hour)
    : d_(std::make_unique<impl>(hqvar, org, firm, ident, holder, today, hour))
{
}
// Defined here because unique_ptr needs the complete impl to delete it.
allot_free_floor::~allot_free_floor() = default;

namespace {

// Column `name` of the statement `st` (-1 when it has none).
int column(sqlite3_stmt* st, const QByteArray& name)
{
    for (int c = 0; c < sqlite3_column_count(st); ++c)
        if (name == sqlite3_column_name(st, c))
            return c;
    return -1;
}

// How a sub-quota's count becomes beds: '*' multiplies it by factor / 100, '/' divides by that.
// With the defaults a link adds nothing to the other sub-quotas' beds.
struct bed_link {
    bool named = false;
    char op = ' ';
    long long factor = 0;   // hundredths
};

}  // namespace

// The slot indexes the twelve links, so it must lie in 0 to 11.
void allot_free_floor::run(int slot)
{
    impl& d = *d_;
    d.shown.clear();
    std::vector<bed_link> links(12);
    std::vector<long long> nights, back;   // back: the night's other sub-quotas, thousandths of a bed
    std::vector<long long> free;           // thousandths of a bed, by night from the first
    d.db.in_read_transaction([&] {
        each_row(bind_all(d.head, d.org, d.firm, d.ident), [&](sqlite3_stmt* st) {
            for (int k = 0; k < 12; ++k) {
                const QByteArray n = QByteArray::number(k);
                links[size_t(k)].named = !bytes(st, column(st, "qnam_" + n)).trimmed().isEmpty();
                // The appended space gives at(0) a character to return when the column is blank.
                links[size_t(k)].op = bytes(st, column(st, "qnbo" + n)).trimmed().append(' ').at(0);
                links[size_t(k)].factor = integer(st, column(st, "qnb" + n));
            }
        });
        each_row(bind_all(d.days, d.org, d.firm, d.ident), [&](sqlite3_stmt* st) {
            nights.push_back(integer(st, column(st, "regdate")));
            long long b = 0;
            for (int k = 0; k < 12; ++k) {
                const bed_link& l = links[size_t(k)];
                // The slot asked for is left out, as its room is the result; the zero test also
                // guards the division below.
                if (k == slot || !l.named || l.factor == 0 || (l.op != '*' && l.op != '/'))
                    continue;
                const long long count = integer(st, column(st, "quota_" + QByteArray::number(k)));
                // With factor 200, 3 under '*' gives 3 * 200 * 10 = 6000, six beds; 6 under '/'
                // gives 600000 / 200 = 3000, three beds.
                b += l.op == '*' ? count * l.factor * 10 : count * 100000 / l.factor;
            }
            back.push_back(b);
        });
        if (nights.empty())
            return;
        // Relies on the rows coming sorted by regdate. The span includes nights without a day row,
        // so night - first is always the index.
        const long long first = nights.front(), last = nights.back();
        const size_t n = size_t(last - first + 1);
        free.assign(n, 0);
        for (const kept_room_groups::group& g : d.groups.of(d.org, d.firm))
            for (size_t k = 0; k < n; ++k) {
                const long long night = first + (long long)k;
                if ((g.from == 0 || night >= g.from) && (g.to == 0 || night <= g.to))
                    free[k] += g.beds * 1000;
            }
        // Closings wipe the capacity before anything is deducted; run later, they would also wipe
        // out the occupancy. A dto of 0 leaves the closing open-ended.
        each_row(bind_all(d.closed, d.org, d.firm), [&](sqlite3_stmt* st) {
            for (size_t k = 0; k < n; ++k) {
                const long long night = first + (long long)k;
                if (integer(st, 0) <= night && (integer(st, 1) == 0 || night <= integer(st, 1)))
                    free[k] = 0;
            }
        });
        each_row(bind_all(d.totals, d.org, d.firm, first, last), [&](sqlite3_stmt* st) { free[size_t(integer(st, 0) - first)] -= integer(st, 1); });
        // each holder's open allotment: what its rows hold beyond its bookings; the
        // allotment's own holder nets against the request instead
        std::map<std::pair<long long, QByteArray>, std::pair<long long, long long>> held;   // (night, holder) -> rows, bookings
        each_row(bind_all(d.allotments, d.org, d.firm, first, last, d.today, d.hour),
                 [&](sqlite3_stmt* st) { held[{integer(st, 0), bytes(st, 1)}].first = integer(st, 2); });
        each_row(bind_all(d.holders, d.org, d.firm, first, last), [&](sqlite3_stmt* st) {
            const auto it = held.find({integer(st, 0), bytes(st, 1)});
            // Other holders without allotment rows can be skipped, since their excess would be
            // zero anyway.
            if (it != held.end() || bytes(st, 1) == d.holder)
                held[{integer(st, 0), bytes(st, 1)}].second = integer(st, 2);
        });
        // Takes this allotment's stored rows out of its holder's sum, because the request stands
        // in for them.
        each_row(bind_all(d.own, d.org, d.firm, d.ident, first, last), [&](sqlite3_stmt* st) {
            held[{integer(st, 0), d.holder}].first -= integer(st, 1);
        });
        std::vector<long long> request(n, 0);
        for (size_t k = 0; k < nights.size(); ++k)
            request[size_t(nights[k] - first)] = back[k];
        std::vector<bool> own_seen(n, false);
        for (const auto& [key, sums] : held) {
            const size_t k = size_t(key.first - first);
            if (key.second != d.holder) {
                // Ten beds held with four booked take six more; twelve booked take none, as the
                // excess never goes below zero.
                free[k] -= std::max(0LL, sums.first - sums.second);
                continue;
            }
            // the request is an allotment of this holder: the larger of its rows (with the
            // request's beds) and its bookings counts, the bookings once
            free[k] -= std::max(sums.first + request[k], sums.second) - sums.second;
            own_seen[k] = true;
        }
        // Nights where the holder has neither rows nor bookings bear the request in full.
        for (size_t k = 0; k < n; ++k)
            if (!own_seen[k])
                free[k] -= request[k];
    });
    const bed_link& l = links[size_t(slot)];
    for (const long long night : nights) {
        // into the sub-quota's unit, the opposite way of its link, to a tenth
        long long f = free[size_t(night - nights.front())];
        f = l.op == '*' ? f * 100 / l.factor : f * l.factor / 100;
        // Rounds half away from zero: 3050 becomes 31 tenths and -3050 becomes -31.
        d.shown.emplace_back(night, (f >= 0 ? f + 50 : f - 50) / 100);
    }
}

answer allot_free_floor::figures() const
{
    answer a;
    for (const auto& [night, tenths] : d_->shown)
        a.row(night, tenths);
    return a;
}

long long allot_free_floor::sum() const
{
    long long n = 0;
    for (const auto& [night, tenths] : d_->shown)
        n += tenths;
    return n;
}

}  // namespace bench

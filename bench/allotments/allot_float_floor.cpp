/*
 * Sets the floating sub-quota counts of a house's allotments from what is still free, night by
 * night, with raw SQL and integer arithmetic. A run refreshes the room types' units, reads the
 * heads and the list of nights, then handles each night in a write transaction of its own. The
 * steps of a night hand their results on through members of impl, so their order is fixed: rows
 * read, placeholder rows converted without the linked floats, free beds counted, counts computed,
 * overbooking reduced, changes stored. The public class forwards to impl and offers counters and a
 * dump of the tables.
 */
#include "allot_float_floor.h"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "bench_room_groups.h"

namespace bench {

namespace {

// A count in billionths: the day rows' counts and the factors (hundredths) as exact, the free
// beds and the placeholder rows' units (thousandths) as well, a quotient of a linked factor
// rounded at the ninth digit as the code's decimals round theirs further on.
using fx = long long;
constexpr fx one = 1'000'000'000;
constexpr fx per_milli = one / 1000;

// num / den rounded half away from zero (den > 0).
fx round_div(__int128 num, __int128 den)
{
    // Division truncates toward zero and the remainder takes the sign of num, so the step away
    // from zero follows that sign: 5 / 2 gives 3 and -5 / 2 gives -3. The 128-bit operands keep
    // products of two billionth values from overflowing.
    const __int128 q = num / den, r = num % den;
    if (2 * (r < 0 ? -r : r) >= den)
        return fx(num < 0 ? q - 1 : q + 1);
    return fx(q);
}
// `v` to a whole multiple of `step`, half away from zero.
fx round_to(fx v, fx step) { return round_div(v, step) * step; }
// The whole part of v / d, toward minus infinity (d > 0).
long long floor_div(fx v, fx d)
{
    // Truncation already is the floor for positive values; a negative one with a remainder needs
    // one less, so -5 / 2 goes from -2 to -3.
    long long q = v / d;
    if (v % d != 0 && v < 0)
        --q;
    return q;
}

// c * f and c / f of a factor in hundredths.
fx times(fx c, long long hundredths) { return round_div(__int128(c) * hundredths, 100); }
// The factor must not be 0. The callers see to that: convert tests it, and type_based and
// bed_based are false for a zero factor.
fx by(fx c, long long hundredths) { return round_div(__int128(c) * 100, hundredths); }

// An empty text reads as a blank, so an empty field and a blank-filled one are treated alike.
char first_of(const QByteArray& t) { return t.isEmpty() ? ' ' : t.front(); }
bool is_link(char op) { return op == '*' || op == '/'; }

// The room type of a sub-quota's type code: 1..8, with 15 types 9 and A..F too; 0 for none.
int type_of(char c, bool fifteen)
{
    if (c >= '1' && c <= '8')
        return c - '0';
    if (fifteen && c == '9')
        return 9;
    if (fifteen && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// With both settings 0 nothing is ever released. For night 100 with qdays 3 and qhours 12 the
// release day is 97: on day 97 it is released from hour 12 on, from day 98 at any hour. The
// allotted statement has the same rule in SQL, and the two must agree.
bool released(long long night, long long qdays, long long qhours, long long today, int hour)
{
    if (qdays == 0 && qhours == 0)
        return false;
    const long long release = night - qdays;
    return release < today || (release == today && qhours <= hour);
}

// How a count of one sub-quota turns into beds (nbo with nb) and into units of one room type (rto
// with rt). '*' multiplies by the factor and '/' divides by it; a blank operator means no link. A
// sub-quota without a name is skipped throughout.
struct slot {
    bool named = false;
    char nbo = ' ', rto = ' ';
    long long nb = 0, rt = 0;   // hundredths
    int type = 0;
};

struct head_t {
    bool freebeds = false;
    QByteArray guest_r;
    long long qdays = 0, qhours = 0;
    std::vector<slot> def;
};

// One allotment's day of the night computed.
struct row_t {
    // Points into heads_read. A std::map leaves its nodes in place, so the pointer holds until
    // begin_run clears the map, and read_rows builds the rows anew for each night.
    const head_t* head = nullptr;
    long long day = 0, hold = 0;   // record numbers; hold 0: no placeholder row
    // the placeholder row as stored
    QByteArray hold_guest;
    bool hold_allotment = false, hold_extra = false;
    long long hold_qdays = 0, hold_qhours = 0;
    std::vector<fx> stored;
    // One element per sub-quota, each a whole number times `one`. start keeps the count as read
    // and cur takes the new one; store writes the day row only if they differ.
    std::vector<fx> fl, fmin, fmax, frest, lead, start, cur;
    std::vector<fx> conv;   // what the placeholder row holds (or would hold)
};

}  // namespace

struct allot_float_floor::impl {
    // Must stay declared before groups, which is built from this connection's handle: members are
    // initialised in the order of their declaration.
    raw_writer db;
    raw_db fix;
    kept_room_groups groups;   // kept between calls as the engine keeps them
    QByteArray org, firm;
    const int types, subquotas;
    // With 8 types this is 8, so the vectors of units have 9 elements: 0 to 7 for the types and 8
    // for the beds.
    const size_t beds;   // the column of the beds, after the types'
    // today is a day number, and stamp the same moment in seconds: the day times 86400 plus the
    // time of day. From that time also comes the hour, so 34200 seconds give hour 9.
    const long long today, stamp;
    const int hour;
    sqlite3_stmt *house, *heads, *nights, *night_rows, *closed, *totals, *allotted, *holders, *put_day, *put_hold;
    sqlite3_stmt *fix_version, *fix_types;
    long long fix_seen = -1;
    std::vector<bool> in_beds;   // per type, from the rules' file
    long long statements = 0, read = 0, written = 0;

    // the run
    bool books_rooms = false;
    std::map<QByteArray, head_t> heads_read;
    // the night
    long long night = 0;
    std::vector<row_t> rows;
    std::vector<QByteArray> unlinked_holders;
    std::vector<fx> quota_rest, assigned, free_linked;
    std::map<QByteArray, std::vector<fx>> free_unlinked;

    impl(const QString& hqvar, const QString& hqfix, const QByteArray& o, const QByteArray& f, int t, int s, long long day, int seconds)
        : db(hqvar), fix(hqfix), groups(db.handle()), org(o), firm(f), types(t), subquotas(s), beds(size_t(t)), today(day),
          stamp(day * 86400 + seconds), hour(seconds / 3600)
    {
        // Builds a numbered column list. Room types count from 1 and sub-quotas from 0: list("rt",
        // 2, "r.") gives r.rt1, r.rt2, while list("float", 2, "d.") gives d.float0, d.float1.
        const auto list = [&](const char* stem, int n, const char* prefix = "") {
            QByteArray out;
            for (int k = 0; k < n; ++k)
                out += (out.isEmpty() ? "" : ", ") + QByteArray(prefix) + stem + QByteArray::number(k + (QByteArray(stem) == "rt" ? 1 : 0));
            return out;
        };
        QByteArray defs, floats;
        for (int k = 0; k < subquotas; ++k) {
            const QByteArray n = QByteArray::number(k);
            defs += ", qnam_" + n + ", qnbo" + n + ", qnb" + n + ", qrto" + n + ", qrt" + n + ", qrtype" + n;
            // At least one float above 0 is asked for, so a day row without floating sub-quotas is
            // never read and its counts stay as they are.
            floats += (k ? " OR d.float" : "d.float") + n + " > 0";
        }
        house = db.prepare("SELECT quota_st, housetype2 FROM s_firm WHERE _del = 0 AND org = ?1 AND firm = ?2");
        heads = db.prepare("SELECT ident, freebeds, guest_r, qdays, qhours" + defs + " FROM s_quota WHERE _del = 0 AND org = ?1 AND firm = ?2");
        const QByteArray floating = " AND ?3 >= q.arrival AND ?3 < q.departure AND (" + floats + ")";
        // The arrival day belongs to the allotment and the departure day does not. DISTINCT
        // matters because several allotments can float on the same night, which is computed once
        // for all of them.
        nights = db.prepare("SELECT DISTINCT d.regdate FROM s_quota_d d JOIN s_quota q ON q._del = 0 AND q.org = d.org AND "
                            "q.firm = d.firm AND q.ident = d.ident WHERE d._del = 0 AND d.org = ?1 AND d.firm = ?2 AND d.regdate >= ?3 "
                            "AND d.regdate >= q.arrival AND d.regdate < q.departure AND (" + floats + ") ORDER BY d.regdate");
        // the night's floating day rows in the allotments' order, each with its placeholder row
        night_rows = db.prepare("SELECT d.ident, d._recno, " + list("quota_", subquotas, "d.") + ", " + list("float", subquotas, "d.") + ", "
                                + list("floatmin", subquotas, "d.") + ", " + list("floatmax", subquotas, "d.") + ", "
                                + list("floatrest", subquotas, "d.") + ", " + list("lead", subquotas, "d.")
                                + ", r._recno, r.guest_r, r.quota, r.reduce_q, r.qdays, r.qhours, r.beds, " + list("rt", types, "r.")
                                + " FROM s_quota q CROSS JOIN s_quota_d d ON d._del = 0 AND d.org = q.org AND d.firm = q.firm AND "
                                  "d.ident = q.ident AND d.regdate = ?3 LEFT JOIN s_reser_d r ON r._del = 0 AND r.org = d.org AND "
                                  "r.firm = d.firm AND r.ident = d.ident AND r.position = 1 AND r.regdate = d.regdate "
                                  "WHERE q._del = 0 AND q.org = ?1 AND q.firm = ?2" + floating + " ORDER BY q.ident");
        closed = db.prepare("SELECT dfrom, dto FROM s_closed WHERE _del = 0 AND org = ?1 AND firm = ?2");
        QByteArray booked, allot, held;
        for (int k = 1; k <= types; ++k) {
            const QByteArray n = QByteArray::number(k);
            booked += ", g" + n + " + e" + n;
            allot += ", SUM(rt" + n + ")";
            held += ", g" + n;
        }
        totals = db.prepare("SELECT bg + be" + booked + " FROM _hq_nights WHERE org = ?1 AND firm = ?2 AND regdate = ?3");
        // the holders' allotment rows the clock has not released, and their bookings' sums
        allotted = db.prepare("SELECT guest_r, SUM(beds)" + allot + " FROM s_reser_d INDEXED BY s_reser_d__allot WHERE quota = '0' "
                              "AND _del = 0 AND org = ?1 AND firm = ?2 AND regdate = ?3 AND NOT ((qdays <> 0 OR qhours <> 0) AND "
                              "(regdate - qdays < ?4 OR (regdate - qdays = ?4 AND qhours <= ?5))) GROUP BY guest_r");
        holders = db.prepare("SELECT guest_r, bg" + held + " FROM _hq_night_holders WHERE org = ?1 AND firm = ?2 AND regdate = ?3");
        QByteArray counts, units;
        for (int k = 0; k < subquotas; ++k)
            counts += ", quota_" + QByteArray::number(k) + " = ?" + QByteArray::number(k + 1);
        // The counts take the first parameters, then come the stamp and the record number: with 11
        // sub-quotas these are ?12 and ?13. store binds in the same order.
        put_day = db.prepare("UPDATE s_quota_d SET _ver = _ver + 1" + counts + ", cdate = ?" + QByteArray::number(subquotas + 1)
                             + " WHERE _recno = ?" + QByteArray::number(subquotas + 2));
        for (int k = 0; k < types; ++k)
            units += ", rt" + QByteArray::number(k + 1) + " = ?" + QByteArray::number(k + 1);
        put_hold = db.prepare("UPDATE s_reser_d SET _ver = _ver + 1" + units + ", beds = ?" + QByteArray::number(types + 1)
                              + " WHERE _recno = ?" + QByteArray::number(types + 2));
        // SQLite changes this value when another connection commits to the file, so comparing it
        // with the last one seen shows whether the rules must be read again.
        fix_version = fix.prepare("PRAGMA data_version");
        // the room types' codes of every form (the blank pool and form)
        fix_types = fix.prepare("SELECT code, control FROM c_code WHERE _del = 0 AND pool = '      ' AND form = '          ' "
                                "AND field = 'rtype     '");
    }

    // Counts the statement and the rows it gave, for the figures of the run. The writes in store
    // do not pass here and are counted there.
    long long step(sqlite3_stmt* st, const std::function<void(sqlite3_stmt*)>& row)
    {
        ++statements;
        const long long n = each_row(st, row);
        read += n;
        return n;
    }

    // Which room types count in beds, read again once the rules' file moved.
    void type_units()
    {
        long long version = -1;
        // Version and rules are read under one transaction, so the version kept in fix_seen
        // belongs to the rules that were read with it.
        fix.in_read_transaction([&] {
            step(fix_version, [&](sqlite3_stmt* st) { version = integer(st, 0); });
            if (version == fix_seen)
                return;
            // Starts from false, so a type without a code row, or with a control text shorter than
            // nine characters, is counted in rooms.
            in_beds.assign(size_t(types), false);
            step(fix_types, [&](sqlite3_stmt* st) {
                const int t = type_of(first_of(bytes(st, 0)), types > 8);
                const QByteArray control = bytes(st, 1);
                if (t > 0 && t <= types)
                    in_beds[size_t(t - 1)] = control.size() >= 9 && control.at(8) == 'B';
            });
        });
        fix_seen = version;
    }

    // The house's flags, the heads and the nights to compute.
    std::vector<long long> begin_run()
    {
        std::vector<long long> out;
        heads_read.clear();
        // House, heads and nights come from one state of the file. The day rows are read later,
        // inside each night's own transaction.
        db.in_read_transaction([&] {
            bool quota_st = false;
            step(bind_all(house, org, firm), [&](sqlite3_stmt* st) {
                quota_st = first_of(bytes(st, 0)) == 'Y';
                const QByteArray t = bytes(st, 1);
                // A 'Z' in the fourth place makes count_free put rooms instead of beds into the
                // beds column.
                books_rooms = t.size() >= 4 && t.at(3) == 'Z';
            });
            if (quota_st)
                qFatal("float floor: the floor counts a house without the allotments' own count");
            step(bind_all(heads, org, firm), [&](sqlite3_stmt* st) {
                head_t& h = heads_read[bytes(st, 0)];
                h.freebeds = integer(st, 1) != 0;
                h.guest_r = bytes(st, 2);
                h.qdays = integer(st, 3);
                h.qhours = integer(st, 4);
                h.def.resize(size_t(subquotas));
                for (int k = 0; k < subquotas; ++k) {
                    slot& d = h.def[size_t(k)];
                    // Five columns of the head come first, then six for each sub-quota: sub-quota
                    // 2 starts at column 17. The order is the one in which defs was put together.
                    const int c = 5 + 6 * k;
                    d.named = !bytes(st, c).trimmed().isEmpty();
                    d.nbo = first_of(bytes(st, c + 1));
                    d.nb = integer(st, c + 2);
                    d.rto = first_of(bytes(st, c + 3));
                    d.rt = integer(st, c + 4);
                    d.type = type_of(first_of(bytes(st, c + 5)), types > 8);
                }
            });
            step(bind_all(nights, org, firm, today), [&](sqlite3_stmt* st) { out.push_back(integer(st, 0)); });
        });
        return out;
    }

    // Elements 0..types-1: units of room type 1.., the last: beds; rounded to thousandths.
    std::vector<fx> convert(const row_t& r, const std::vector<fx>& in) const
    {
        // A sub-quota can add to the beds and to its room type at once, as the two links are
        // independent. An operator other than '*' and '/' adds nothing.
        std::vector<fx> out(beds + 1, 0);
        for (int n = 0; n < subquotas; ++n) {
            const slot& d = r.head->def[size_t(n)];
            if (!d.named)
                continue;
            // A count of 3 with factor 200, which is 2.00, gives 6 with '*' and 1.5 with '/'.
            const fx c = in[size_t(n)];
            if (is_link(d.nbo) && d.nb != 0)
                out[beds] += d.nbo == '*' ? times(c, d.nb) : by(c, d.nb);
            if (is_link(d.rto) && d.rt != 0 && d.type > 0)
                out[size_t(d.type - 1)] += d.rto == '*' ? times(c, d.rt) : by(c, d.rt);
        }
        // Rounded after the sum, not per sub-quota: 0.3333 twice makes 0.667, where rounding first
        // would make 0.666. The result is held between 0 and 9999.999, so a negative count takes
        // nothing and gives nothing back.
        for (fx& v : out)
            v = std::clamp(round_to(v, per_milli), fx(0), fx(9'999'999) * per_milli);
        return out;
    }

    // Either operator being set is enough, whatever its factor. This decides which of the two
    // counting rules applies to a float.
    static bool linked(const row_t& r, int k) { return r.head->def[size_t(k)].rto != ' ' || r.head->def[size_t(k)].nbo != ' '; }
    bool floating(const row_t& r, int k) const
    {
        // lead is a number of days times `one`; 0 means no limit. With lead 10, night 100 floats
        // from day 90 on, and before that day its count is left alone.
        const fx lead = r.lead[size_t(k)];
        return r.fl[size_t(k)] > 0 && (lead == 0 || night - lead / one <= today);
    }
    static bool type_based(const row_t& r, int k)
    {
        const slot& d = r.head->def[size_t(k)];
        return r.head->freebeds && d.rt != 0 && d.type > 0;
    }
    // The room type goes first: the beds are used only if the sub-quota has no usable type.
    // Without freebeds neither holds, and the count starts from nothing available.
    static bool bed_based(const row_t& r, int k) { return !type_based(r, k) && r.head->freebeds && r.head->def[size_t(k)].nb != 0; }

    // fmin has two meanings by size: from 10 up it is a lower bound here, below 10 it is the step
    // used by stepped. An fmax of 0 sets no upper bound. The lower bound is applied last and so
    // wins over a smaller fmax.
    static fx bounded(fx count, fx fmin, fx fmax)
    {
        if (fmax > 0)
            count = std::min(count, fmax);
        if (fmin >= 10 * one)
            count = std::max(count, fmin);
        return count;
    }
    // Rounds down to a multiple of fmin: 17 with fmin 5 gives 15. From 10 up fmin has already
    // acted as a bound and the count passes through.
    static fx stepped(fx count, fx fmin)
    {
        if (fmin > 0 && fmin < 10 * one)
            count = floor_div(count, fmin) * fmin;
        return count;
    }
    // (avail * percent / 100) to a whole count.
    static fx share(fx avail, fx percent) { return round_div(__int128(avail) * percent, __int128(100) * one * one) * one; }

    // Not a plain calculation: a negative floatrest also raises free_linked, which the rows after
    // this one and the later check for overbooking then see. It must therefore run once per
    // sub-quota and night.
    fx linked_count(const row_t& r, int k)
    {
        const size_t kk = size_t(k);
        const slot& d = r.head->def[kk];
        fx avail = 0;
        if (type_based(r, k)) {
            const size_t t = size_t(d.type - 1);
            const fx f = t < beds ? free_linked[t] : 0;
            const bool known = d.rto == ' ' || d.rto == '*' || d.rto == '/';
            // The reverse of convert, from free units back to a count: with '*' and factor 2.00,
            // 12 free units allow a count of 6. A type beyond the house's types has nothing free.
            avail = !known ? 0 : d.rto == '*' ? by(f, d.rt) : d.rto == '/' ? times(f, d.rt) : f;
            // A negative rest allows overbooking by that many. With rest -2, '*' and factor 2.00,
            // a count of 6 available becomes 8 and the free units grow by 4, so that reduce does
            // not take the extra back.
            if (known && r.frest[kk] < 0 && t < beds) {
                const fx more = -r.frest[kk];
                avail += more;
                free_linked[t] += d.rto == '*' ? times(more, d.rt) : d.rto == '/' ? by(more, d.rt) : more;
            }
        } else if (bed_based(r, k)) {
            const fx f = free_linked[beds];
            avail = d.nbo == '*' ? by(f, d.nb) : d.nbo == '/' ? times(f, d.nb) : d.nbo == ' ' ? f : 0;
        }
        // The percentage is taken first, rounded to a whole count, then bounded: 7 available at 50
        // percent are 3.5 and give 4. Free units can be negative, hence the floor of 0 before the
        // step.
        const fx count = bounded(share(avail, r.fl[kk]), r.fmin[kk], r.fmax[kk]);
        return stepped(std::max(count, fx(0)), r.fmin[kk]);
    }

    fx unlinked_count(const row_t& r, int k)
    {
        const size_t kk = size_t(k);
        const slot& d = r.head->def[kk];
        // The entry must exist: hold_unlinked lists the holder under the same conditions as those
        // that lead here, and count_free fills it. A missing one would be created empty and then
        // indexed.
        const std::vector<fx>& fu = free_unlinked[r.head->guest_r];
        fx avail = 0, cap = 100000 * one;
        if (type_based(r, k) && size_t(d.type - 1) < beds) {
            avail = fu[size_t(d.type - 1)];
            cap = avail - r.frest[kk];
        } else if (bed_based(r, k)) {
            avail = fu[beds];
            // Keeps floatrest units free: of 10 available with rest 3 at most 7 are given. A
            // negative rest lifts the limit above what is available.
            cap = avail - r.frest[kk];
        }
        fx count = bounded(share(avail, r.fl[kk]), r.fmin[kk], r.fmax[kk]);
        // The cap comes after the bounds, so it wins over a lower bound: fmin 10 with a cap of 7
        // gives 7.
        count = std::max(std::min(count, cap), fx(0));
        return stepped(count, r.fmin[kk]);
    }

    // The night's rows: its floating day rows with their heads and placeholder rows.
    void read_rows()
    {
        rows.clear();
        step(bind_all(night_rows, org, firm, night), [&](sqlite3_stmt* st) {
            const auto h = heads_read.find(bytes(st, 0));
            // The heads were read before this transaction, so a day row whose allotment is not
            // among them is left out.
            if (h == heads_read.end())
                return;
            row_t r;
            r.head = &h->second;
            r.day = integer(st, 1);
            int c = 2;
            // The order must match the six column lists of the night_rows statement, as c simply
            // runs on through them and then stands at the placeholder row's record number.
            for (std::vector<fx>* v : {&r.start, &r.fl, &r.fmin, &r.fmax, &r.frest, &r.lead}) {
                v->resize(size_t(subquotas));
                for (int k = 0; k < subquotas; ++k)
                    (*v)[size_t(k)] = integer(st, c++) * one;
            }
            r.cur = r.start;
            // The left join gives nulls where there is no placeholder row; hold then stays 0, and
            // neither count_free nor store touches one.
            if (sqlite3_column_type(st, c) != SQLITE_NULL) {
                r.hold = integer(st, c);
                r.hold_guest = bytes(st, c + 1);
                r.hold_allotment = first_of(bytes(st, c + 2)) == '0';
                r.hold_extra = !r.hold_allotment && first_of(bytes(st, c + 3)) == 'N';
                r.hold_qdays = integer(st, c + 4);
                r.hold_qhours = integer(st, c + 5);
                r.stored.assign(beds + 1, 0);
                r.stored[beds] = integer(st, c + 6) * per_milli;
                for (int t = 0; t < types; ++t)
                    r.stored[size_t(t)] = integer(st, c + 7 + t) * per_milli;
            }
            rows.push_back(std::move(r));
        });
    }

    // The placeholder rows without the linked floats; the reserve.
    void hold_unlinked()
    {
        quota_rest.assign(beds + 1, 0);
        assigned.assign(beds + 1, 0);
        unlinked_holders.clear();
        for (row_t& r : rows) {
            std::vector<fx> in(size_t(subquotas), 0), rest(size_t(subquotas), 0);
            bool unlinked_float = false;
            for (int k = 0; k < subquotas; ++k) {
                if (!r.head->def[size_t(k)].named)
                    continue;
                const bool lf = linked(r, k) && floating(r, k);
                // A linked float goes in as 0, so that its old count does not lessen the free beds
                // from which the new one is computed. Fixed counts and unlinked floats stay at
                // their stored values.
                in[size_t(k)] = lf ? 0 : r.start[size_t(k)];
                rest[size_t(k)] = lf ? r.frest[size_t(k)] : 0;
                unlinked_float = unlinked_float || (!linked(r, k) && floating(r, k));
            }
            r.conv = convert(r, in);
            const std::vector<fx> reserve = convert(r, rest);
            // The largest reserve of one allotment counts, not the sum: reserves of 2 and 5 beds
            // keep 5 free. Negative rests have become 0 in convert.
            for (size_t c = 0; c <= beds; ++c)
                quota_rest[c] = std::max(quota_rest[c], reserve[c]);
            if (unlinked_float && std::find(unlinked_holders.begin(), unlinked_holders.end(), r.head->guest_r) == unlinked_holders.end())
                unlinked_holders.push_back(r.head->guest_r);
        }
    }

    // The free beds and free units per type of the night: the house's, and each holder's of an
    // unlinked float (its own open allotment left free for it); the placeholder rows taken at
    // what hold_unlinked gave them.
    void count_free()
    {
        const size_t cols = beds + 1;
        std::vector<fx> free(cols, 0);
        bool shut = false;
        step(bind_all(closed, org, firm), [&](sqlite3_stmt* st) {
            const long long from = integer(st, 0), to = integer(st, 1);
            // Both ends belong to the closed period, and an end of 0 leaves it open. On a closed
            // night no room is added, but the bookings are still taken off, so the free counts can
            // fall below 0.
            shut = shut || (from <= night && (to == 0 || night <= to));
        });
        if (!shut)
            for (const kept_room_groups::group& g : groups.of(org, firm)) {
                if (!((g.from == 0 || g.from <= night) && (g.to == 0 || night <= g.to)))
                    continue;
                free[beds] += (books_rooms ? g.rooms : g.beds) * one;
                // Units of a type are beds or rooms as the rules' file says, independent of how
                // the beds column is counted. A group whose type is outside the range adds to the
                // beds column alone.
                if (g.rt >= 1 && g.rt <= types)
                    free[size_t(g.rt - 1)] += (in_beds[size_t(g.rt - 1)] ? g.beds : g.rooms) * one;
            }
        step(bind_all(totals, org, firm, night), [&](sqlite3_stmt* st) {
            free[beds] -= integer(st, 0) * per_milli;
            for (int t = 0; t < types; ++t)
                free[size_t(t)] -= integer(st, 1 + t) * per_milli;
        });
        // per holder: its allotment rows, its bookings against them
        std::map<QByteArray, std::vector<fx>> allot, booked;
        const auto sums = [&](sqlite3_stmt* st, std::map<QByteArray, std::vector<fx>>& into) {
            std::vector<fx>& v = into[bytes(st, 0)];
            v.assign(cols, 0);
            v[beds] = integer(st, 1) * per_milli;
            for (int t = 0; t < types; ++t)
                v[size_t(t)] = integer(st, 2 + t) * per_milli;
        };
        step(bind_all(allotted, org, firm, night, today, hour), [&](sqlite3_stmt* st) { sums(st, allot); });
        step(bind_all(holders, org, firm, night), [&](sqlite3_stmt* st) { sums(st, booked); });
        // the placeholder rows this night rewrites, at their new units
        for (const row_t& r : rows) {
            if (r.hold == 0)
                continue;
            for (size_t c = 0; c < cols; ++c) {
                // The placeholder row is taken as part of the sums at its stored units, so only
                // the difference is applied: stored 6 and now 2 leaves 4 more free.
                const fx delta = r.conv[c] - r.stored[c];
                if (delta == 0)
                    continue;
                if (r.hold_allotment) {
                    // A released allotment row is not among the sums of allotted, so its change
                    // must not be added either.
                    if (!released(night, r.hold_qdays, r.hold_qhours, today, hour)) {
                        std::vector<fx>& a = allot[r.hold_guest];
                        a.resize(cols, 0);
                        a[c] += delta;
                    }
                    continue;
                }
                free[c] -= delta;
                // A row with reduce_q 'N' takes free beds like a booking, yet does not use up its
                // holder's allotment.
                if (!r.hold_extra)
                    if (const auto it = booked.find(r.hold_guest); it != booked.end())
                        it->second[c] += delta;
            }
        }
        // every holder's open allotment off the free count; a count of a guest number leaves
        // that holder's own free for it (the house's count is of the blank number)
        std::map<QByteArray, std::vector<fx>> open;
        for (const auto& [guest, a] : allot) {
            const auto b = booked.find(guest);
            std::vector<fx>& o = open[guest];
            o.assign(cols, 0);
            for (size_t c = 0; c < cols; ++c) {
                // What the holder has not booked yet: an allotment of 10 with 4 booked keeps 6
                // open, and with 12 booked it keeps 0 and gives nothing back to the house.
                o[c] = std::max(fx(0), a[c] - (b != booked.end() ? b->second[c] : 0));
                free[c] -= o[c];
            }
        }
        const auto with_own = [&](const QByteArray& guest) {
            std::vector<fx> f = free;
            if (const auto it = open.find(guest); it != open.end())
                for (size_t c = 0; c < cols; ++c)
                    f[c] += it->second[c];
            return f;
        };
        free_linked = with_own(QByteArray(10, ' '));
        free_unlinked.clear();
        for (const QByteArray& h : unlinked_holders)
            free_unlinked[h] = with_own(h);
    }

    // New counts; a sub-quota past its release time holds nothing.
    void new_counts()
    {
        for (row_t& r : rows) {
            std::vector<fx> given(size_t(subquotas), 0);
            for (int k = 0; k < subquotas; ++k) {
                if (!r.head->def[size_t(k)].named)
                    continue;
                const size_t kk = size_t(k);
                if (floating(r, k) && linked(r, k)) {
                    r.cur[kk] = linked_count(r, k);
                    given[kk] = r.cur[kk];
                } else if (floating(r, k)) {
                    r.cur[kk] = unlinked_count(r, k);
                }
                // Applies to fixed counts of the day row as well as to floating ones. The
                // sub-quota at index 10 is exempt and keeps its count after the release time.
                if (k != 10 && released(night, r.head->qdays, r.head->qhours, today, hour))
                    r.cur[kk] = 0;
            }
            // Linked floats alone go into assigned, which reduce holds against free_linked. conv,
            // set afterwards, covers all counts; from then on assigned moves by the changes of
            // conv.
            const std::vector<fx> a = convert(r, given);
            for (size_t c = 0; c <= beds; ++c)
                assigned[c] += a[c];
            r.conv = convert(r, r.cur);
        }
    }

    // With 20 free and a reserve of 3, 18 assigned are too many, since 21 exceeds 20; 17 just fit.
    bool needs(size_t c) const { return free_linked[c] < assigned[c] + quota_rest[c]; }
    bool any_need() const
    {
        for (size_t c = 0; c <= beds; ++c)
            if (needs(c))
                return true;
        return false;
    }
    // Has the same conditions as lower_row and must change with it, because whole_passes relies on
    // it to foresee what a single pass would lower. A sub-quota by type reacts to a shortage of
    // its own type, one by beds to a shortage in any column.
    bool lowers(const row_t& r, int k) const
    {
        const size_t kk = size_t(k);
        if (!r.head->def[kk].named || r.cur[kk] <= 0 || !linked(r, k) || !floating(r, k))
            return false;
        if (type_based(r, k))
            return size_t(r.head->def[kk].type - 1) < beds && needs(size_t(r.head->def[kk].type - 1));
        return bed_based(r, k) && any_need();
    }

    // The reduction, one unit a sub-quota a pass while the linked floats overbook; n passes at
    // once where each of them would lower the same sub-quotas.
    void reduce()
    {
        bool lowered = true;
        // Ends once nothing is short or a pass lowers nothing, as when the remaining counts are 0.
        // Each further pass lowers at least one positive count, so the loop cannot run forever.
        while (lowered && any_need()) {
            whole_passes();
            if (!any_need())
                break;
            lowered = false;
            for (row_t& r : rows) {
                const bool was = lowered;
                lowered = false;
                // lower_row returns false as soon as the shortage is gone, and the pass stops
                // there. Rows later in the order then keep their counts, so the order of the
                // allotments affects the result.
                const bool go_on = any_need() && lower_row(r, lowered);
                lowered = lowered || was;
                if (!go_on)
                    break;
            }
        }
    }

    void whole_passes()
    {
        // The sub-quotas that a pass would lower now, by row. n becomes the smallest whole count
        // among them, the most passes that leave none below 0, and stays -1 if there are none.
        std::vector<std::vector<int>> lowered(rows.size());
        long long n = -1;
        for (size_t i = 0; i < rows.size(); ++i)
            for (int k = 0; k < subquotas; ++k)
                if (lowers(rows[i], k)) {
                    lowered[i].push_back(k);
                    const long long cur = floor_div(rows[i].cur[size_t(k)], one);
                    n = n < 0 ? cur : std::min(n, cur);
                }
        const std::vector<fx> before = assigned;
        // Tries n passes together and halves on failure: 9, then 4, then 2. A single pass is left
        // to the loop in reduce, which can stop in the middle of a row.
        for (; n >= 2; n /= 2) {
            std::vector<std::vector<fx>> conv(rows.size());
            for (size_t i = 0; i < rows.size(); ++i) {
                if (lowered[i].empty())
                    continue;
                std::vector<fx> cur = rows[i].cur;
                for (int k : lowered[i])
                    cur[size_t(k)] -= n * one;
                conv[i] = convert(rows[i], cur);
                for (size_t c = 0; c <= beds; ++c)
                    assigned[c] += conv[i][c] - rows[i].conv[c];
            }
            // The jump is accepted only if each of the same sub-quotas would still be lowered
            // after it. Otherwise a shortage might have ended within the n passes, and single ones
            // would have stopped sooner.
            bool same = any_need();
            for (size_t i = 0; same && i < rows.size(); ++i)
                for (int k : lowered[i]) {
                    const row_t& r = rows[i];
                    if (type_based(r, k) ? !needs(size_t(r.head->def[size_t(k)].type - 1)) : !any_need()) {
                        same = false;
                        break;
                    }
                }
            if (same) {
                for (size_t i = 0; i < rows.size(); ++i) {
                    if (lowered[i].empty())
                        continue;
                    for (int k : lowered[i])
                        rows[i].cur[size_t(k)] -= n * one;
                    rows[i].conv = conv[i];
                }
                return;
            }
            // Undoes the trial before a smaller n is tried; cur and conv of the rows were not
            // touched yet.
            assigned = before;
        }
    }

    bool lower_row(row_t& r, bool& lowered)
    {
        for (int k = 0; k < subquotas; ++k) {
            const size_t kk = size_t(k);
            const slot& d = r.head->def[kk];
            if (!d.named || r.cur[kk] <= 0 || !linked(r, k) || !floating(r, k))
                continue;
            bool lower = false;
            if (type_based(r, k))
                lower = size_t(d.type - 1) < beds && needs(size_t(d.type - 1));
            else if (bed_based(r, k))
                lower = any_need();
            if (!lower)
                continue;
            r.cur[kk] -= one;
            lowered = true;
            // The whole row is converted again instead of subtracting one unit's share, because
            // rounding and the limits apply to the sum. assigned is updated at once, so the next
            // sub-quota of this row sees the effect.
            const std::vector<fx> now = convert(r, r.cur);
            for (size_t c = 0; c <= beds; ++c)
                assigned[c] += now[c] - r.conv[c];
            r.conv = now;
            if (!any_need())
                return false;
        }
        return true;
    }

    // The changed counts into the day rows, stamped; the placeholder rows that changed.
    void store()
    {
        for (const row_t& r : rows) {
            if (r.cur != r.start) {
                sqlite3_reset(put_day);
                for (int k = 0; k < subquotas; ++k)
                    bind(put_day, k + 1, round_div(r.cur[size_t(k)], one));   // a whole count, as its field holds it
                bind(put_day, subquotas + 1, stamp);
                bind(put_day, subquotas + 2, r.day);
                bench::run(put_day);
                ++statements;
                ++written;
            }
            // Rows that did not change are not written. The units are whole thousandths after
            // convert, so the division below loses nothing.
            if (r.hold != 0 && r.conv != r.stored) {
                sqlite3_reset(put_hold);
                for (int t = 0; t < types; ++t)
                    bind(put_hold, t + 1, r.conv[size_t(t)] / per_milli);
                bind(put_hold, types + 1, r.conv[beds] / per_milli);
                bind(put_hold, types + 2, r.hold);
                bench::run(put_hold);
                ++statements;
                ++written;
            }
        }
    }
};

allot_float_floor::allot_float_floor(const QString& hqvar, const QString& hqfix, const QByteArray& org, const QByteArray& firm, int types,
                                     int subquotas, long long today, int seconds)
    : d_(std::make_unique<impl>(hqvar, hqfix, org, firm, types, subquotas, today, seconds))
{
}

// Defined where impl is complete, which unique_ptr needs to delete it.
allot_float_floor::~allot_float_floor() = default;

int allot_float_floor::run()
{
    impl& d = *d_;
    d.statements = d.read = d.written = 0;
    d.type_units();
    const std::vector<long long> nights = d.begin_run();
    for (const long long night : nights) {
        d.night = night;
        // Reading and writing share one transaction, so no other connection's commit comes between
        // the counts read and those stored, and the next night sees this one's changes.
        d.db.in_write_transaction([&] {
            d.read_rows();
            d.hold_unlinked();
            d.count_free();
            d.new_counts();
            d.reduce();
            d.store();
        });
    }
    return int(nights.size());
}

long long allot_float_floor::statements() const { return d_->statements; }
long long allot_float_floor::rows_read() const { return d_->read; }
long long allot_float_floor::rows_written() const { return d_->written; }

answer allot_float_floor::written(long long today)
{
    impl& d = *d_;
    answer a;
    d.db.in_read_transaction([&] {
        const auto all = [&](const char* name, const QByteArray& sql, bool dated) {
            sqlite3_stmt* st = d.db.statement(sql);
            // The query without a date has no parameter to bind. Each query is ordered, so equal
            // contents give equal lines.
            if (dated)
                bind(st, 1, today);
            each_row(st, [&](sqlite3_stmt* s) { a.line(name + QByteArray("|") + row_text(s)); });
        };
        all("s_quota_d", "SELECT * FROM s_quota_d WHERE regdate >= ?1 ORDER BY _recno", true);
        all("s_reser_d", "SELECT * FROM s_reser_d WHERE position = 1 AND ident IN (SELECT ident FROM s_quota) ORDER BY _recno", false);
        all("_hq_nights", "SELECT * FROM _hq_nights WHERE regdate >= ?1 ORDER BY 1, 2, 3", true);
        all("_hq_night_holders", "SELECT * FROM _hq_night_holders WHERE regdate >= ?1 ORDER BY 1, 2, 3, 4", true);
    });
    return a;
}

}  // namespace bench

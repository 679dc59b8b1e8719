/*
 * Counts what stays free on the nights of a requested stay, for the whole house or by room type,
 * and what is still open of allotments. A count starts from the capacity of the room groups, sets
 * closed nights to zero and takes off the bookings of s_reser_d, netting a guest's bookings
 * against that guest's allotment night by night. Where stored totals can be used, they replace the
 * full walk over the rows. begin_setup must run before the helpers that read setup_. Some answers
 * are kept and handed out again while their key matches.
 */
#include "engines/availability/f_freebeds.h"

#include <algorithm>
#include <functional>

#include "engines/availability/fb_blocks.h"
#include "engines/availability/fb_config.h"
#include "engines/availability/fb_day_walk.h"
#include "engines/availability/fb_guest_list.h"
#include "engines/availability/fb_house.h"
#include "engines/availability/fb_totals.h"
#include "engines/availability/fb_unit.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/data_stamp.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using namespace engines;
using namespace engines::availability;

namespace {

// Amounts are held as whole multiples of this unit, so sums and comparisons are exact; to_decimal
// turns them back for the results.
constexpr long long unit = fb_day_walk::unit;

bool in_range(int nights) { return nights >= 1 && nights <= 999; }


// An empty string gives a blank, so an unset i_reduce_q compares as different from 'N' and the
// front of an empty string is not read.
QChar first_char(const QString& s) { return s.isEmpty() ? QChar(u' ') : s.front(); }

// The code of room type t in the list "rtype": its hexadecimal digit.
QString type_code(int t) { return QString::number(t, 16).toUpper(); }

// Own part of a night (the request in place of its left-out segment), for one column.
// A, U, E: the own group's allotment, using and extra bookings; b: the request.
struct own_part {
    long long free_delta = 0;  // subtracted (quota_st off) or the free count (quota_st on)
    long long open = 0;
    bool allotment = false;
};

// a, u and e are copies, so the request can be added to one of them: an allotment request to a, an
// extra one to e, any other to u. The allotment test comes first, so request_extra makes no
// difference to an allotment request.
own_part apply_own(bool request_is_allotment, bool request_extra, bool quota_st, long long a, long long u,
                   long long e, long long b)
{
    own_part p;
    if (request_is_allotment)
        a += b;
    else if (!request_extra)
        u += b;
    else
        e += b;
    if (!quota_st) {
        // With a = 5, u = 2, e = 0 and a booking of 1, u becomes 3: 3 is taken off and 2 stay
        // open. An allotment request of 5 beside u = 2 takes off max(5, 2) = 5, since the bookings
        // lie inside the allotment.
        if (request_is_allotment || request_extra)
            p.free_delta = std::max(a, u) + e;
        else
            p.free_delta = u + e;  // the own allotment is free for a booking that uses it
        p.open = std::max<long long>(0, a - u);
        p.allotment = a != 0;
    } else {
        // Here the figure is the free count itself, the rest of the own allotment: a = 5, u = 2
        // and a booking of 1 give 5 - 3 = 2. It goes below zero when the bookings exceed the
        // allotment.
        p.free_delta = request_is_allotment ? 0 : a - u - e;
    }
    return p;
}

// Sums of one guest number on one night, per column.
struct group {
    // The three sums stay apart until the group closes: q holds allotments, n extra bookings and g
    // the others. Just g is netted against q; n comes on top.
    QString guest;
    int night = -1;
    bool open = false;
    bool has_allotment = false;
    std::vector<long long> q, g, n;
    explicit group(int columns) : q(size_t(columns)), g(size_t(columns)), n(size_t(columns)) {}
    void start(const QString& guest_r, int k)
    {
        guest = guest_r;
        night = k;
        open = true;
        has_allotment = false;
        std::fill(q.begin(), q.end(), 0);
        std::fill(g.begin(), g.end(), 0);
        std::fill(n.begin(), n.end(), 0);
    }
    // The allotment flag is tested first, so a row carrying both flags counts as an allotment.
    void add(int c, const fb_day_walk::row& r, long long v)
    {
        if (r.allotment)
            q[size_t(c)] += v;
        else if (r.extra)
            n[size_t(c)] += v;
        else
            g[size_t(c)] += v;
    }
};

using row_fn = std::function<void(const fb_day_walk::row&)>;

// Rows in the regdate order, split into guest groups (one guest number on one night):
// `close` ends the open group, `finish` ends night k, `add` counts a row into the open
// group. `run` hands over the rows: the walk over the window, or the groups the totals
// cannot net.
template <class Run, class Close, class Finish, class Add>
void walk_groups(Run&& run, group& cur, int nights, Close&& close, Finish&& finish, Add&& add)
{
    // done is the number of nights already finished. Rows on nights 0 and 2 of a window of 4
    // finish 0 and 1 before the row of night 2 is added, then 2 and 3 at the end, so nights
    // without rows are finished too.
    int done = 0;
    run([&](const fb_day_walk::row& r) {
        // Closing comes before finishing, because the close step hands the own guest's sums to the
        // finish step of that night. The rows must come by ascending night with one guest's rows
        // together, or a group would be split and netted in parts.
        if (cur.open && (cur.night != r.night || cur.guest != r.guest_r))
            close();
        while (done < r.night)
            finish(done++);
        if (!cur.open)
            cur.start(r.guest_r, r.night);
        add(r);
    });
    close();
    while (done < nights)
        finish(done++);
}

// The walk over the caller's s_reser_d, its fields looked up at its first use: a count whose
// groups the totals net all walks no row.
class lazy_walk {
public:
    explicit lazy_walk(db::cursor& days) : days_(days) {}
    fb_day_walk& operator*()
    {
        if (!walk_)
            walk_.emplace(days_);
        return *walk_;
    }

private:
    db::cursor& days_;
    std::optional<fb_day_walk> walk_;
};

// The unsaved rows of the caller's day rows in the window (fb_totals::pending).
void pending_rows(db::cursor& days, lazy_walk& walk, const fb_day_walk::options& w, std::vector<fb_totals::group_key>& keys,
                  const std::function<void(const fb_day_walk::row&, int)>& image)
{
    if (days.has_pending())
        fb_totals::pending(days, *walk, w, keys, image);
}

// The rows of the groups counted again over the totals, with the walk's rules. Each
// booking row the totals hold goes to `stored` first (so that its sums can be given back),
// the left-out segment's rows too; then the rows the walk would visit go to `on_row`.
void group_rows(lazy_walk& walk, const fb_day_walk::options& opt, const std::vector<fb_totals::group_key>& keys,
                const row_fn& stored, const row_fn& on_row)
{
    fb_day_walk::options o = opt;
    // The walk must not drop the left-out segment here: the totals contain it, so its row has to
    // reach stored. It is dropped below by position and ident instead, which is why ident is read.
    o.skip_position = 0;
    o.ident = true;
    for (const fb_totals::group_key& g : keys) {
        o.first = o.last = opt.first.add_days(g.night);
        (*walk).run_guest(o, g.guest_r, [&](const fb_day_walk::row& read) {
            fb_day_walk::row r = read;
            // The walk is narrowed to a single date, so the row is given the night's index in the
            // caller's window, by which the sums are addressed.
            r.night = g.night;
            // The totals' sums to be given back are those of bookings; giving back an allotment
            // row as well would raise the free count.
            if (!r.allotment)
                stored(r);
            if (opt.skip_position != 0 && r.position == opt.skip_position && r.ident == opt.skip_ident)
                return;
            on_row(r);
        });
    }
}

}  // namespace

const QString& f_freebeds::no_block()
{
    return fb_blocks::no_block();
}

xbase::decimal f_freebeds::figure(const xbase::value& v)
{
    // Anything that is not a number counts as zero, including the empty text a count puts into its
    // arrays when the nights are out of range.
    return v.is_numeric() ? v.number() : xbase::decimal();
}

f_freebeds::f_freebeds(db::session& s, nelv* nelv1) : s_(s), nelv1_(nelv1)
{
    init();
}

const framework::house_key& f_freebeds::request_house() const
{
    // The key is built again when i_org or i_firm has changed since the last call; the returned
    // reference holds the old house until then.
    if (!house_ || house_org_ != i_org || house_firm_ != i_firm) {
        house_.emplace(i_org, i_firm);
        house_org_ = i_org;
        house_firm_ = i_firm;
    }
    return *house_;
}

namespace {
template <class Memo, class Make>
const QString& stored_form(Memo& memo, const QString& given, Make&& make)
{
    // The made flag is needed because an empty given text could equal that of a fresh memo, and
    // the comparison alone would return a form that was never built.
    if (!memo.made || memo.given != given) {
        memo.stored = make();
        memo.given = given;
        memo.made = true;
    }
    return memo.stored;
}
}  // namespace

const QString& f_freebeds::guest_key() const
{
    // Guest numbers are stored right-aligned in their field; a number given trimmed or
    // left-aligned would match no row.
    return stored_form(guest_, i_guest_r,
                       [&] { return s_.right_aligned(QStringLiteral("s_reser_d"), QStringLiteral("guest_r"), i_guest_r); });
}

const QString& f_freebeds::skip_ident() const
{
    // The ident is brought to the width of its field, because group_rows compares it with the
    // ident read from the rows.
    return stored_form(ident_, i_ident, [&] { return s_.padded(QStringLiteral("s_reser_d"), QStringLiteral("ident"), i_ident); });
}

void f_freebeds::init()
{
    const size_t types = framework::room_type_count();
    i_rt.resize(types);
    o_rtype.resize(types, false);
    o_rtypebed.resize(types, false);
}

void f_freebeds::calculate()
{
    count(i_guestlist ? std::optional<list_mode>(list_mode::beds) : std::nullopt, "calculate");
}

void f_freebeds::calcguest(bool p_type)
{
    count(i_guestlist ? std::optional<list_mode>(p_type ? list_mode::guests_all : list_mode::guests)
                      : std::nullopt, "calcguest");
}

void f_freebeds::count(std::optional<list_mode> list, const char* method)
{
    // One read transaction for the call's reads; without the guest list they are all of the
    // house file's tables. The walks leave s_reser_d in lkey, however they end.
    const db::read_transaction reading(s_, list ? QString() : QStringLiteral("hqvar"));
    const db::order_guard leave_lkey(s_.find(QStringLiteral("s_reser_d")), QStringLiteral("lkey"));
    begin_setup();
    // calculate reads the configuration only for the guest list, which is never kept
    const answer_key key = list ? answer_key() : kept_key(method, 1);
    // An invalid key finds nothing, so a count with a guest list runs in full: the list is filled
    // by the walk, not by the figures.
    if (answer_kept(kept_free_, key, false))
        return;
    o_quota = false;
    const int nights = i_nights;
    if (!in_range(nights)) {
        // A number of nights outside 1..999 yields one empty text in each array in place of
        // figures, so the size is 1 and not i_nights.
        o_free_array.assign(1, xbase::value(QString()));
        o_quota_array.assign(1, xbase::value(QString()));
        return;
    }
    const fb_house& house = house_flags(method);
    const bool qst = house.quota_st();
    fb_config cfg(nelv1_);
    if (list)
        cfg.require(method);  // the guest list shows the reservation types' abbreviations

    // Capacity: each distinct validity adds its sum once to the nights it covers.
    std::vector<long long> free(size_t(nights), 0);
    long long total = 0;
    if (!qst) {
        // A group adds its sum at its first night and takes it off after its last; the running sum
        // then gives the nights. 10 beds valid on nights 0 and 1 of 3 store +10, 0, -10 and run as
        // 10, 10, 0. The extra element takes the subtraction of a group valid to the last night.
        std::vector<long long> delta(size_t(nights) + 1, 0);
        for (const auto& g : room_groups()) {
            int from, to;
            if (!fb_house::valid_range(g, i_arrival, nights, from, to))
                continue;
            long long add = (house.books_rooms() ? g.rooms : g.beds) * unit;
            delta[size_t(from)] += add;
            delta[size_t(to) + 1] -= add;
        }
        long long run = 0;
        for (int k = 0; k < nights; ++k) {
            run += delta[size_t(k)];
            free[size_t(k)] = run;
            total = std::max(total, run);
        }
    }
    // The total is the highest capacity of a night in the window, taken before closed nights are
    // set to zero.
    o_total = fb_day_walk::to_decimal(total);
    const std::vector<bool>& closed = closed_nights(nights);
    // Bookings are still taken off a closed night afterwards, so its figure can fall below zero.
    for (int k = 0; k < nights; ++k)
        if (closed[size_t(k)])
            free[size_t(k)] = 0;

    std::vector<long long> open(size_t(nights), 0);
    const QString own = guest_key();
    const bool req_allot = i_quota == QStringLiteral("0");
    const bool req_extra = first_char(i_reduce_q) == u'N';
    const long long b = fb_day_walk::units(i_beds);
    // i_beds_night adds to the request on its own night; nights beyond its length have i_beds
    // alone.
    const auto b_of = [&](int k) { return size_t(k) < i_beds_night.size() ? b + fb_day_walk::units(i_beds_night[size_t(k)]) : b; };
    long long own_a = 0, own_u = 0, own_e = 0;

    std::optional<fb_guest_list> guests;
    if (list) {
        auto mode = *list == list_mode::beds ? fb_guest_list::values::beds
                    : *list == list_mode::guests ? fb_guest_list::values::guests
                                                 : fb_guest_list::values::guests_all;
        guests.emplace(s_, cfg, mode, request_house());
    }

    group cur(1);
    auto close_group = [&] {
        if (!cur.open)
            return;
        cur.open = false;
        // The own guest's sums are put aside for finish_night, which adds the request before
        // netting. Another guest with allotment 4, bookings 6 and extra 1 takes off 1 + max(4, 6)
        // = 7. With quota_st on, other guests do not touch the figure.
        if (cur.guest == own) {
            own_a = cur.q[0];
            own_u = cur.g[0];
            own_e = cur.n[0];
        } else if (!qst) {
            free[size_t(cur.night)] -= cur.n[0] + std::max(cur.q[0], cur.g[0]);
        }
    };
    auto finish_night = [&](int k) {
        own_part p = apply_own(req_allot, req_extra, qst, own_a, own_u, own_e, b_of(k));
        if (!qst) {
            free[size_t(k)] -= p.free_delta;
            open[size_t(k)] = p.open;
            o_quota = o_quota || p.allotment;
        } else {
            free[size_t(k)] = p.free_delta;
        }
        // Cleared for the next night, where the own guest may have no row and close_group would
        // then leave the old sums standing.
        own_a = own_u = own_e = 0;
    };

    db::cursor& days = s_.at(QStringLiteral("s_reser_d"));
    lazy_walk walk(days);
    fb_day_walk::options opt = window_options(nights);
    opt.number = guests.has_value();
    opt.ident = guests.has_value();
    auto add_row = [&](const fb_day_walk::row& r) {
        cur.add(0, r, r.beds);
        // The list is told whether an earlier row of the group was an allotment, so the flag is
        // updated after this call.
        if (guests)
            guests->add(r, cur.has_allotment);
        cur.has_allotment = cur.has_allotment || r.allotment;
    };
    // The totals serve when no guest list needs the rows, quota_st is off and i_from_rows is not
    // set. These tests come before the stamp and the load, and a load that fails leads to the full
    // walk.
    if (!guests && !qst && !i_from_rows && stored_.load(s_, days_stamp(), opt, std::clamp(i_types_after, 0, 15))) {
        // The totals take off bookings without regard to allotments; the groups in keys are then
        // netted again. A guest with allotment 8 and bookings 6 first has 6 taken off, then the 6
        // given back by group_rows and 8 taken off by close_group.
        fb_totals::subtract(stored_, opt, nights, 0, 0, 1, free);
        // The own guest's bookings net against the request only when it is an allotment.
        auto keys = fb_totals::groups(s_, stored_, opt, {req_allot ? own : QString(), opt.skip_ident, opt.skip_position});
        auto give_back = [&](const fb_day_walk::row& r, int sign) { free[size_t(r.night)] += sign * r.beds; };
        // Unsaved rows are handled before holders and group_rows, because both work from keys and
        // the list can still change here.
        pending_rows(days, walk, opt, keys, give_back);
        fb_totals::holders(stored_, opt, own, keys, [&](int k, long long beds, const long long*) { free[size_t(k)] -= beds; });
        // walk_groups still passes through the whole window, so finish_night takes off the request
        // on nights without keys too. For this the keys have to come in night order.
        walk_groups([&](const row_fn& fn) {
            group_rows(walk, opt, keys, [&](const fb_day_walk::row& r) { give_back(r, 1); }, fn);
        }, cur, nights, close_group, finish_night, add_row);
    } else {
        walk_groups([&](const row_fn& fn) { (*walk).run(opt, fn); }, cur, nights, close_group, finish_night, add_row);
    }

    o_free_array.resize(size_t(nights));
    o_quota_array.resize(size_t(nights));
    for (int k = 0; k < nights; ++k) {
        o_free_array[size_t(k)] = xbase::value(fb_day_walk::to_decimal(free[size_t(k)]));
        o_quota_array[size_t(k)] = xbase::value(fb_day_walk::to_decimal(open[size_t(k)]));
    }
    keep_answer(kept_free_, key, false);
}

void f_freebeds::begin_setup()
{
    // The setup carries over from one count to the next inside the same read transaction while the
    // s_firm cursor, its row and the house are unchanged. Otherwise it is replaced as a whole,
    // which drops the clock, stamp, flags, room groups and closings, so that they are fetched
    // again at their next use.
    const unsigned long long reading = db::read_transaction_number(s_);
    const db::cursor* firm = s_.find(QStringLiteral("s_firm"));
    // Off its rows or with unsaved changes, s_firm gives nothing to recognise the setup by. Its
    // reading is then stored as 0, which the test below does not accept.
    const bool placed = firm && !firm->has_pending() && !firm->eof() && !firm->bof();
    const long long row = placed ? firm->recno() : 0;
    if (reading != 0 && reading == setup_.reading && placed && firm == setup_.firm && row == setup_.firm_row && setup_.house
        && *setup_.house == request_house())
        return;
    setup_ = house_setup();
    // an s_firm with unsaved changes may change before the next count: its flags serve this one
    setup_.reading = placed ? reading : 0;
    setup_.house = request_house();
    setup_.firm = firm;
    setup_.firm_row = row;
}

const os::clock::day_hour& f_freebeds::now()
{
    // Read once per setup, so the walk's options and the answer key agree on day and hour even if
    // the hour turns during a count.
    if (!setup_.now)
        setup_.now = os::clock::today_and_hour();
    return *setup_.now;
}

unsigned long long f_freebeds::days_stamp()
{
    // asked once: it takes the file's lock
    if (!setup_.stamp) {
        db::cursor* days = s_.find(QStringLiteral("s_reser_d"));
        setup_.stamp = days ? db::data_stamp(s_, *days) : 0;
    }
    return *setup_.stamp;
}

const fb_house& f_freebeds::house_flags(const char* method)
{
    // Fetched at first use, so a setup carried over several counts asks for the flags once; method
    // is then the name of the first of them.
    if (!setup_.flags)
        setup_.flags = fb_house::of_request(s_, request_house(), method);
    return *setup_.flags;
}

const std::vector<fb_house::room_group>& f_freebeds::room_groups()
{
    if (!setup_.groups)
        setup_.groups = fb_house::room_groups(s_, request_house());
    return *setup_.groups;
}

const std::vector<bool>& f_freebeds::closed_nights(int nights)
{
    const db::cursor* c = s_.find(QStringLiteral("s_closed"));
    const bool buffer = c && c->has_pending();
    auto& kept = setup_.closed;
    // Closings read while s_closed had unsaved changes are not used again, nor are kept ones while
    // it has some now, because the buffer can change under the same setup. Otherwise the first
    // night and the number of nights must match. A call for another window overwrites what an
    // earlier returned reference shows.
    if (!kept || kept->from_buffer || buffer || kept->first != i_arrival.jdn() || kept->nights != nights)
        kept = house_setup::closings{i_arrival.jdn(), nights, buffer, fb_house::closed_nights(s_, request_house(), i_arrival, nights)};
    return kept->closed;
}

f_freebeds::answer_key f_freebeds::kept_key(const char* method, unsigned long long config)
{
    answer_key k;
    db::cursor* days = s_.find(QStringLiteral("s_reser_d"));
    db::cursor* firm = s_.find(QStringLiteral("s_firm"));
    db::cursor* closed = s_.find(QStringLiteral("s_closed"));
    // Unsaved rows, a scope on s_reser_d or an s_firm off its rows can change the figures without
    // showing in the key. The key then stays invalid, and the count neither finds an answer nor
    // leaves a usable one. s_closed need not be open.
    if (!days || !firm || days->has_pending() || days->has_scope() || firm->has_pending() || (closed && closed->has_pending())
        || firm->eof() || firm->bof())
        return k;
    k.config = config;
    if (k.config == 0)
        return k;
    // What feeds the figures has to be in the key; an input left out would let an old answer pass
    // for a new request. Day and hour belong to it because the walk's options use them, and the
    // stamp stands for the state of s_reser_d.
    k.valid = true;
    k.method = method;
    k.org = i_org;
    k.firm = i_firm;
    k.ident = i_ident;
    k.guest_r = i_guest_r;
    k.quota = i_quota;
    k.reduce_q = i_reduce_q;
    k.skip_regcode = i_skip_regcode;
    k.arrival = i_arrival.jdn();
    k.today = now().date.jdn();
    k.firm_row = firm->recno();
    k.nights = i_nights;
    k.position = i_position;
    k.showf_rt = i_showf_rt;
    k.hour = now().hour;
    k.types = framework::room_type_count();
    k.from_rows = i_from_rows;
    k.stamp = days_stamp();
    k.beds = i_beds;
    k.rt = i_rt;
    k.beds_night = i_beds_night;
    k.rt_night = i_rt_night;
    return k;
}

bool f_freebeds::answer_kept(kept_answer& kept, const answer_key& key, bool types)
{
    // The valid test is needed beside the comparison, as two empty keys could compare equal
    // without describing a request.
    if (!key.valid || !(kept.key == key))
        return false;
    o_quota = kept.has_quota;
    // types picks the result set: the grids and type flags of count_types, or the arrays and the
    // total of count.
    if (types) {
        o_rtype = kept.rtype;
        o_rtypebed = kept.rtypebed;
        o_rtypefree = kept.rtypefree;
        o_rtypequota = kept.rtypequota;
    } else {
        o_free_array = kept.free;
        o_quota_array = kept.quota;
        o_total = kept.total;
    }
    return true;
}

void f_freebeds::keep_answer(kept_answer& kept, const answer_key& key, bool types)
{
    // The results are copied from the output fields, so this has to run after they are filled. An
    // invalid key is stored as well and displaces the earlier answer, since answer_kept finds
    // nothing under it.
    kept.key = key;
    kept.has_quota = o_quota;
    if (types) {
        kept.rtype = o_rtype;
        kept.rtypebed = o_rtypebed;
        kept.rtypefree = o_rtypefree;
        kept.rtypequota = o_rtypequota;
    } else {
        kept.free = o_free_array;
        kept.quota = o_quota_array;
        kept.total = o_total;
    }
}

fb_day_walk::options f_freebeds::window_options(int nights)
{
    fb_day_walk::options opt;
    opt.house = request_house();
    opt.first = i_arrival;
    // The last night is the one before departure: arrival on 10 May with 3 nights covers 10 to 12
    // May.
    opt.last = i_arrival.add_days(nights - 1);
    opt.today = now().date;
    opt.hour = now().hour;
    // Ident and position together name the left-out segment, whose place the request takes.
    opt.skip_ident = skip_ident();
    opt.skip_position = i_position;
    return opt;
}

void f_freebeds::reset_type_flags(int types)
{
    // One flag per type of this count, never more: callers read the size as the types.
    o_rtype.assign(size_t(types), false);
    o_rtypebed.assign(size_t(types), false);
}

// Returns the capacity with a night's columns side by side: column c of night k is at k * cols +
// c. An empty vector means the window is longer than i_showf_rt. The type flags are set even then,
// which is why that test stands after the loop over the room groups.
std::vector<long long> f_freebeds::type_capacity(int types, bool total, const fb_house& house, int nights,
                                                unsigned long long state)
{
    const int cols = types + (total ? 1 : 0);
    fb_config cfg(nelv1_);
    // the nights' differences of every column in one piece: column c from c * (nights + 1)
    const size_t span = size_t(nights) + 1;
    std::vector<long long> delta(size_t(cols) * span, 0);
    // The types' units are asked once per configuration state, not on every count.
    type_units& units = kept_units();
    // -1 marks a type not asked about yet. The answers are thrown away when the configuration
    // state is 0 or has moved, and when a count with another number of types comes, such as 15
    // after 8.
    if (state == 0 || state != units.state || units.in_beds.size() != size_t(types)) {
        units.in_beds.assign(size_t(types), -1);
        units.state = state;
    }
    std::vector<int>& in_beds = units.in_beds;
    bool asked = false;
    for (const auto& g : room_groups()) {
        const bool typed = g.rt >= 1 && g.rt <= types;
        if (typed) {
            const size_t t = size_t(g.rt - 1);
            if (in_beds[t] < 0) {
                // The type is asked for by its hexadecimal digit, so type 12 goes in as "C".
                in_beds[t] = cfg.rtype_in_beds(type_code(g.rt)) ? 1 : 0;
                asked = true;
            }
            o_rtypebed[t] = in_beds[t] == 1;
            o_rtype[t] = true;
        }
        int from, to;
        // With quota_st on, a group still sets its type's flags above but adds no capacity, so the
        // columns stay 0.
        if ((!typed && !total) || house.quota_st() || !fb_house::valid_range(g, i_arrival, nights, from, to))
            continue;
        auto add = [&](size_t c, long long v) {
            delta[c * span + size_t(from)] += v * unit;
            delta[c * span + size_t(to) + 1] -= v * unit;
        };
        // A type column counts in the type's own unit, the total column in the house's, so the
        // types need not add up to the total.
        if (typed)
            add(size_t(g.rt - 1), in_beds[size_t(g.rt - 1)] == 1 ? g.beds : g.rooms);
        if (total)
            add(size_t(types), house.books_rooms() ? g.rooms : g.beds);
    }
    // what the lookups read is of the state after them
    if (asked && state != 0)
        units.state = nelv1_->config_state();
    if (nights > i_showf_rt)
        return {};
    const std::vector<bool>& closed = closed_nights(nights);
    std::vector<long long> free(size_t(nights) * size_t(cols), 0);
    for (int c = 0; c < cols; ++c) {
        long long run = 0;
        for (int k = 0; k < nights; ++k) {
            // The running sum goes on through a closed night: a capacity of 10 over three nights
            // with the middle one closed gives 10, 0, 10.
            run += delta[size_t(c) * span + size_t(k)];
            free[size_t(k) * size_t(cols) + size_t(c)] = closed[size_t(k)] ? 0 : run;
        }
    }
    return free;
}

f_freebeds::type_units& f_freebeds::kept_units()
{
    if (!setup_.units) {
        // The units are kept with the connection, so they outlast this object's setup. The slot
        // carries no type: this name must stay reserved for type_units, or the cast below would
        // read something else.
        std::shared_ptr<void>& slot = db::connection_kept(s_, "free count type units");
        if (!slot)
            slot = std::make_shared<type_units>();
        setup_.units = slot;
    }
    return *static_cast<type_units*>(setup_.units.get());
}

void f_freebeds::grid::set_units(int rows, int columns, const std::vector<long long>& units)
{
    rows_ = rows;
    cols_ = columns;
    // units must hold at least rows * columns values, row by row; the former cells are dropped
    // first.
    const size_t n = size_t(rows) * size_t(columns);
    v_.clear();
    v_.reserve(n);
    // a whole count made where it is kept (a decimal made beside it and copied over cost
    // the copy's wait for its parts), the others as to_decimal makes them
    for (size_t i = 0; i < n; ++i) {
        const long long u = units[i];
        if (u % fb_day_walk::unit == 0)
            v_.emplace_back(u / fb_day_walk::unit);
        else
            v_.push_back(fb_day_walk::to_decimal(u));
    }
}

void f_freebeds::put_type_results(int nights, int cols, const std::vector<long long>& free,
                                  const std::vector<long long>& open)
{
    o_rtypefree.set_units(nights, cols, free);
    o_rtypequota.set_units(nights, cols, open);
}

// The plain forms count room types 1 to 8, the ex forms 1 to 15. The name passed on also keeps the
// answers of calcrtype and calcrtypeex apart in the key.
void f_freebeds::calcrtype() { count_types(8, "calcrtype"); }
void f_freebeds::calcrtypeex() { count_types(15, "calcrtypeex"); }
void f_freebeds::calcdetail() { count_detail(8, "calcdetail"); }
void f_freebeds::calcdetailex() { count_detail(15, "calcdetailex"); }

void f_freebeds::no_nights(int cols, bool totals)
{
    // A single row stands for no result, both for nights out of range and for a window longer than
    // i_showf_rt.
    o_rtypefree = grid(1, cols);
    o_rtypequota = grid(1, cols);
    if (totals)
        o_rtypetotal = grid(1, cols);
}

void f_freebeds::count_types(int types, const char* method)
{
    // One read transaction for the call's reads; the walks leave s_reser_d in lkey, however
    // they end.
    const db::read_transaction reading(s_);
    const db::order_guard leave_lkey(s_.find(QStringLiteral("s_reser_d")), QStringLiteral("lkey"));
    begin_setup();
    // which types count in beds: the configuration's state asked once for the key and the
    // capacity
    const unsigned long long state = nelv1_ ? nelv1_->config_state() : 0;
    const answer_key key = nelv1_ ? kept_key(method, state) : answer_key();
    if (answer_kept(kept_types_, key, true))
        return;
    o_quota = false;
    reset_type_flags(types);
    const int nights = i_nights;
    if (!in_range(nights)) {
        no_nights(types, false);
        return;
    }
    const fb_house& house = house_flags(method);
    fb_config(nelv1_).require(method);  // which room types count in beds
    const bool qst = house.quota_st();
    std::vector<long long> free = type_capacity(types, false, house, nights, state);
    if (free.empty()) {
        no_nights(types, false);
        return;
    }
    std::vector<long long> open(free.size(), 0);

    const QString own = guest_key();
    const bool req_allot = i_quota == QStringLiteral("0");
    const bool req_extra = first_char(i_reduce_q) == u'N';
    std::vector<long long> b(size_t(types), 0);
    // A request with fewer types than the installation has would count the rest as none.
    const int configured = framework::room_type_count();
    if (int(i_rt.size()) < configured)
        throw db::error(db::errc::usage, QStringLiteral("f_freebeds"), {},
                        QStringLiteral("i_rt holds %1 room types, the installation has %2").arg(i_rt.size()).arg(configured));
    // Types beyond those counted are ignored: calcrtype reads no more than the first 8 of i_rt.
    for (int t = 0; t < types && t < int(i_rt.size()); ++t)
        b[size_t(t)] = fb_day_walk::units(i_rt[size_t(t)]);
    std::vector<long long> own_a(size_t(types), 0), own_u(size_t(types), 0), own_e(size_t(types), 0);

    group cur(types);
    auto close_group = [&] {
        if (!cur.open)
            return;
        cur.open = false;
        // Netting is done column by column. Allotment 3 and booking 1 in one type, 0 and 2 in
        // another take off 3 and 2, so an unused allotment does not cover a booking of another
        // type.
        if (cur.guest == own) {
            own_a = cur.q;
            own_u = cur.g;
            own_e = cur.n;
        } else if (!qst) {
            long long* f = &free[size_t(cur.night) * size_t(types)];
            for (int t = 0; t < types; ++t)
                f[t] -= cur.n[size_t(t)] + std::max(cur.q[size_t(t)], cur.g[size_t(t)]);
        }
    };
    auto finish_night = [&](int k) {
        long long* f = &free[size_t(k) * size_t(types)];
        long long* o = &open[size_t(k) * size_t(types)];
        const bool night_part = k < i_rt_night.rows();
        for (int t = 0; t < types; ++t) {
            // i_rt_night may have fewer rows than the window or fewer columns than the types; what
            // lies outside it adds nothing to the request.
            const long long bt = b[size_t(t)] + (night_part && t < i_rt_night.columns() ? fb_day_walk::units(i_rt_night.at(k, t)) : 0);
            own_part p = apply_own(req_allot, req_extra, qst, own_a[size_t(t)], own_u[size_t(t)], own_e[size_t(t)], bt);
            if (!qst) {
                f[t] -= p.free_delta;
                o[t] = p.open;
                o_quota = o_quota || p.allotment;
            } else {
                f[t] = p.free_delta;
            }
        }
        std::fill(own_a.begin(), own_a.end(), 0);
        std::fill(own_u.begin(), own_u.end(), 0);
        std::fill(own_e.begin(), own_e.end(), 0);
    };

    db::cursor& days = s_.at(QStringLiteral("s_reser_d"));
    lazy_walk walk(days);
    fb_day_walk::options opt = window_options(nights);
    // This count has no bed column, so the walk is not asked for beds, and subtract gets -1 where
    // count passes its bed column.
    opt.beds = false;
    opt.types = types;
    auto add_row = [&](const fb_day_walk::row& r) {
        for (int t = 0; t < types; ++t)
            cur.add(t, r, r.rt[size_t(t)]);
    };
    if (!qst && !i_from_rows && stored_.load(s_, days_stamp(), opt, types)) {
        fb_totals::subtract(stored_, opt, nights, types, -1, types, free);
        // The own guest's bookings net against the request only when it is an allotment.
        auto keys = fb_totals::groups(s_, stored_, opt, {req_allot ? own : QString(), opt.skip_ident, opt.skip_position});
        auto give_back = [&](const fb_day_walk::row& r, int sign) {
            long long* f = &free[size_t(r.night) * size_t(types)];
            for (int t = 0; t < types; ++t)
                f[t] += sign * r.rt[size_t(t)];
        };
        pending_rows(days, walk, opt, keys, give_back);
        fb_totals::holders(stored_, opt, own, keys, [&](int k, long long, const long long* rt) {
            long long* f = &free[size_t(k) * size_t(types)];
            for (int t = 0; t < types; ++t)
                f[t] -= rt[t];
        });
        walk_groups([&](const row_fn& fn) {
            group_rows(walk, opt, keys, [&](const fb_day_walk::row& r) { give_back(r, 1); }, fn);
        }, cur, nights, close_group, finish_night, add_row);
    } else {
        walk_groups([&](const row_fn& fn) { (*walk).run(opt, fn); }, cur, nights, close_group, finish_night, add_row);
    }

    put_type_results(nights, types, free, open);
    keep_answer(kept_types_, key, true);
}

// Counts the bookings without adding a request. A guest's unused allotment goes into open whoever
// the guest is, and the last column holds the house's total beside the types. The answer is not
// kept, so a repeated call counts again.
void f_freebeds::count_detail(int types, const char* method)
{
    // One read transaction for the call's reads; the walks leave s_reser_d in lkey, however
    // they end.
    const db::read_transaction reading(s_);
    const db::order_guard leave_lkey(s_.find(QStringLiteral("s_reser_d")), QStringLiteral("lkey"));
    begin_setup();
    o_quota = false;
    reset_type_flags(types);
    const int nights = i_nights;
    const int cols = types + 1;
    if (!in_range(nights)) {
        no_nights(cols, true);
        return;
    }
    const fb_house& house = house_flags(method);
    fb_config(nelv1_).require(method);  // which room types count in beds
    const bool qst = house.quota_st();
    // With "I" in i_quota the guest of i_guest_r is left out altogether, allotments as well as
    // bookings.
    const bool leave_guest = i_quota == QStringLiteral("I");
    const QString left_out = guest_key();
    std::vector<long long> free = type_capacity(types, true, house, nights, nelv1_->config_state());
    if (free.empty()) {
        no_nights(cols, true);
        return;
    }
    std::vector<long long> open(free.size(), 0);
    // This grid shows the capacity, so it has to be set before bookings come off free.
    o_rtypetotal.set_units(nights, cols, free);

    group cur(cols);
    auto close_group = [&] {
        if (!cur.open)
            return;
        cur.open = false;
        // With quota_st on the columns stay at 0: type_capacity added nothing, and nothing is
        // taken off here.
        if (qst)
            return;
        long long* f = &free[size_t(cur.night) * size_t(cols)];
        long long* o = &open[size_t(cur.night) * size_t(cols)];
        for (int c = 0; c < cols; ++c) {
            const long long q = cur.q[size_t(c)], g = cur.g[size_t(c)];
            f[c] -= cur.n[size_t(c)] + std::max(q, g);
            // open gathers the surplus of several guests: 5 against 2 and 4 against 4 add 3 + 0,
            // and a guest with more bookings than allotment does not lower it.
            if (q > g)
                o[c] += q - g;
        }
    };

    db::cursor& days = s_.at(QStringLiteral("s_reser_d"));
    lazy_walk walk(days);
    fb_day_walk::options opt = window_options(nights);
    opt.types = types;
    // An empty i_skip_regcode switches the filter off. Padding it would give a blank code, which
    // would leave out the rows that have none.
    const QString skip_regcode = i_skip_regcode.isEmpty() ? QString() : s_.padded(QStringLiteral("s_reser_d"), QStringLiteral("regcode"), i_skip_regcode);
    opt.regcode = !skip_regcode.isEmpty();
    const row_fn on_row = [&](const fb_day_walk::row& r) {
        // Left-out rows are dropped before the group test, so they neither open nor end a group.
        // Nights have no finishing step here, which is why the rows do not go through walk_groups.
        if (leave_guest && r.guest_r == left_out)
            return;
        if (opt.regcode && r.regcode == skip_regcode)
            return;
        if (cur.open && (cur.night != r.night || cur.guest != r.guest_r))
            close_group();
        if (!cur.open)
            cur.start(r.guest_r, r.night);
        for (int t = 0; t < types; ++t)
            cur.add(t, r, r.rt[size_t(t)]);
        cur.add(types, r, r.beds);
    };
    if (!qst && !i_from_rows && stored_.load(s_, days_stamp(), opt, types)) {
        fb_totals::subtract(stored_, opt, nights, types, types, cols, free);
        auto keys = fb_totals::groups(s_, stored_, opt, {leave_guest ? left_out : QString(), opt.skip_ident, opt.skip_position});
        auto give_back = [&](const fb_day_walk::row& r, int sign) {
            long long* f = &free[size_t(r.night) * size_t(cols)];
            for (int t = 0; t < types; ++t)
                f[t] += sign * r.rt[size_t(t)];
            f[types] += sign * r.beds;
        };
        pending_rows(days, walk, opt, keys, give_back);
        // The totals took off the bookings under the left-out code too, so their sums are added to
        // free again. This comes before holders, which works from the same keys.
        if (opt.regcode)
            fb_totals::skipped(s_, stored_, opt, skip_regcode, keys, [&](int k, long long beds, const long long* rt) {
                long long* f = &free[size_t(k) * size_t(cols)];
                for (int t = 0; t < types; ++t)
                    f[t] += rt[t];
                f[types] += beds;
            });
        // An allotment reported here leaves the free count in full and is open in full; count and
        // count_types take such amounts off free alone, as their open figure is the own guest's.
        fb_totals::holders(stored_, opt, {}, keys, [&](int k, long long beds, const long long* rt) {
            long long* f = &free[size_t(k) * size_t(cols)];
            long long* o = &open[size_t(k) * size_t(cols)];
            for (int t = 0; t < types; ++t) {
                f[t] -= rt[t];
                o[t] += rt[t];
            }
            f[types] -= beds;
            o[types] += beds;
        });
        // give_back sees a booking row before on_row can drop it, so rows of the left-out guest or
        // code return what the totals took and are not counted again.
        group_rows(walk, opt, keys, [&](const fb_day_walk::row& r) { give_back(r, 1); }, on_row);
    } else {
        (*walk).run(opt, on_row);
    }
    // on_row closes a group when the next one begins, so the last group is still open after either
    // branch.
    close_group();

    put_type_results(nights, cols, free, open);
}

void f_freebeds::calcquota()
{
    // One read transaction for the call's reads; the walks leave s_reser_d in lkey, however
    // they end.
    const db::read_transaction reading(s_);
    const db::order_guard leave_lkey(s_.find(QStringLiteral("s_reser_d")), QStringLiteral("lkey"));
    o_quota = false;
    const int nights = i_nights;
    if (!in_range(nights)) {
        o_quota_array.assign(1, xbase::value(QString()));
        return;
    }
    begin_setup();
    const fb_house& house = house_flags("calcquota");
    const bool qst = house.quota_st();
    const bool req_allot = i_quota == QStringLiteral("0");
    const bool req_extra = first_char(i_reduce_q) == u'N';
    const long long b = fb_day_walk::units(i_beds);

    db::cursor& days = s_.at(QStringLiteral("s_reser_d"));
    fb_day_walk walk(days);
    fb_day_walk::options opt;
    opt.house = request_house();
    opt.today = now().date;
    opt.hour = now().hour;
    opt.skip_ident = skip_ident();
    opt.skip_position = i_position;
    opt.beds = false;
    opt.number = true;
    o_quota_array.resize(size_t(nights));
    const QString guest = guest_key();
    for (int k = 0; k < nights; ++k) {
        // The window is narrowed to one night and one guest, so the two sums start from zero each
        // time and need no group handling.
        opt.first = opt.last = i_arrival.add_days(k);
        long long a = 0, g = 0;
        walk.run_guest(opt, guest, [&](const fb_day_walk::row& r) {
            // Extra rows go into neither sum. Allotment 3, booking 1 and a booking request of 1
            // give 3 - 2 = 1 open; the figure stops at 0 when bookings exceed the allotment.
            if (r.allotment)
                a += r.number * unit;
            else if (!r.extra)
                g += r.number * unit;
        });
        if (req_allot)
            a += b;
        else if (!req_extra)
            g += b;
        long long v = 0;
        // With quota_st on, a night gives 0 and o_quota stays false.
        if (!qst) {
            v = std::max<long long>(0, a - g);
            o_quota = o_quota || a != 0;
        }
        o_quota_array[size_t(k)] = xbase::value(fb_day_walk::to_decimal(v));
    }
}

void f_freebeds::calcunit(const framework::house_key& house, const QString& unitid)
{
    fb_config cfg(nelv1_);
    cfg.require("calcunit");  // the period comes from the rule defaults
    fb_unit(s_, cfg).calculate(house, unitid);
}

bool f_freebeds::getblocks(const QString& rtype, const QString& block, const xbase::date& arrival,
                           const xbase::date& departure)
{
    fb_config cfg(nelv1_);
    cfg.require("getblocks");  // the block lists are configuration
    fb_blocks blocks(s_, cfg);
    // blocks lives on the stack, so the pointer gc2block uses must be cleared on the way out, also
    // when getblocks throws. The guard is made after blocks and is therefore destroyed first.
    running_blocks_ = &blocks;
    struct reset {
        fb_blocks*& p;
        ~reset() { p = nullptr; }
    } guard{running_blocks_};
    return blocks.getblocks(rtype, block, arrival, departure);
}

QString f_freebeds::gc2block(const QString& guestcode, const std::optional<QString>& guestcode2)
{
    // The member map exists only while getblocks runs.
    return running_blocks_ ? running_blocks_->gc2block(guestcode, guestcode2) : no_block();
}

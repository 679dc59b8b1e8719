// f_roomres: the booking primitives on the current w_roomres row, writetable (the row
// becomes the path's room booking and the path's counters move by the difference to the
// stored booking), checknum and the head's allocation states.
#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <optional>

#include "engines/availability/room_booking_check.h"
#include "engines/common/row_fields.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_hq_run.h"
#include "engines/reservation/f_roomres.h"
#include "engines/reservation/field_positions.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"

using engines::common::row_fields;
using xbase::decimal;
using xbase::value;

namespace {

// The fields of the three cursors the primitives and a row's write read and write, by their
// positions: a run of beds reads and writes some sixty of them a bed, so each is found by
// name once per layout, not at every read.
using engines::reservation::field_positions::at;
using engines::reservation::field_positions::positions_of;
using engines::reservation::field_positions::series;

// The room work row (w_roomres).
struct work_fields {
    int fix = 0, beds = 0, free = 0, bfill = 0, room = 0, rtype = 0, bed = 0, rtypeused = 0, des_rtypeu = 0, info = 0,
        booked = 0, infoothers = 0, match1r = 0, vip = 0, mix = 0;
    std::array<int, 6> groups{};
    int b(int k) const { return groups[size_t(k - 1)]; }
    work_fields() = default;
    explicit work_fields(const db::cursor& w)
        : fix(at(w, "fix")), beds(at(w, "beds")), free(at(w, "free")), bfill(at(w, "bfill")), room(at(w, "room")),
          rtype(at(w, "rtype")), bed(at(w, "bed")), rtypeused(at(w, "rtypeused")), des_rtypeu(at(w, "des_rtypeu")),
          info(at(w, "info")), booked(at(w, "booked")), infoothers(at(w, "infoothers")), match1r(at(w, "match1r")),
          vip(at(w, "vip")), mix(at(w, "mix")), groups(series<6>(w, "b"))
    {
    }
};

// The path (s_reser_p): its counters, groups and the series of each room type.
struct path_fields {
    int split = 0, bedsbooked = 0, beds = 0, number = 0, bfill = 0, sparebeds = 0, position = 0, mix = 0, d12 = 0, d34 = 0,
        d56 = 0;
    std::array<int, 6> groups{}, booked{}, persons{};
    std::array<int, 15> rtb_{}, sprt_{}, nbrt_{}, rtex_{};
    int b(int k) const { return groups[size_t(k - 1)]; }
    int r(int k) const { return booked[size_t(k - 1)]; }
    int n(int k) const { return persons[size_t(k - 1)]; }
    int rtb(int t) const { return rtb_[size_t(t - 1)]; }
    int sprt(int t) const { return sprt_[size_t(t - 1)]; }
    int nbrt(int t) const { return nbrt_[size_t(t - 1)]; }
    int rtex(int t) const { return rtex_[size_t(t - 1)]; }
    path_fields() = default;
    explicit path_fields(const db::cursor& p)
        : split(at(p, "split")), bedsbooked(at(p, "bedsbooked")), beds(at(p, "beds")), number(at(p, "number")),
          bfill(at(p, "bfill")), sparebeds(at(p, "sparebeds")), position(at(p, "position")), mix(at(p, "mix")),
          d12(at(p, "d12")), d34(at(p, "d34")), d56(at(p, "d56")), groups(series<6>(p, "b")), booked(series<6>(p, "r")),
          persons(series<6>(p, "n")), rtb_(series<15>(p, "rtb")), sprt_(series<15>(p, "sprt")), nbrt_(series<15>(p, "nbrt")),
          rtex_(series<15>(p, "rtex"))
    {
    }
};

// The path's room booking (s_reser_hq).
struct booking_fields {
    int org = 0, firm = 0, ident = 0, position = 0, room = 0, beds = 0, bfill = 0, rtypeused = 0, info = 0, sex = 0, mix = 0,
        fix = 0, match1r = 0, user = 0, wdate = 0, cdate = 0;
    std::array<int, 6> groups{};
    int b(int k) const { return groups[size_t(k - 1)]; }
    booking_fields() = default;
    explicit booking_fields(const db::cursor& b)
        : org(at(b, "org")), firm(at(b, "firm")), ident(at(b, "ident")), position(at(b, "position")), room(at(b, "room")),
          beds(at(b, "beds")), bfill(at(b, "bfill")), rtypeused(at(b, "rtypeused")), info(at(b, "info")), sex(at(b, "sex")),
          mix(at(b, "mix")), fix(at(b, "fix")), match1r(at(b, "match1r")), user(at(b, "user")), wdate(at(b, "wdate")),
          cdate(at(b, "cdate")), groups(series<6>(b, "b"))
    {
    }
};

void put(db::cursor& c, int f, const value& v) { row_fields::put(c, f, v); }
void put(f_roomres::work_row& w, int f, const value& v) { w.put(f, v); }
// A counter moved by `d` (with `floor0`, kept from going below zero). A move by nothing
// leaves a counter as it is, bar one below zero that is to be floored.
void add(db::cursor& c, int f, const decimal& d, bool floor0 = false)
{
    if (d.is_zero() && !floor0)
        return;
    decimal v = c.number(f) + d;
    if (d.is_zero() && v >= 0)
        return;
    if (floor0 && v < 0)
        v = 0;
    row_fields::put(c, f, v);
}

QString bed_text(int n) { return n < 10 ? QString::number(n) : u'/' + QString::number(n); }

}  // namespace

decimal f_roomres::snap(const decimal& v)
{
    const decimal r = v.round(0);
    return (v - r).abs() < decimal::from_raw(3, 3) ? r : v;
}

// What the beds of one bookbeds share: the house's switches and the room type's rule, asked
// once, the run's time (the booking's stamps: the count is one change), and the place in the
// buffer where the last bed left the path's booking of the room.
struct f_roomres::bed_run {
    house_switches house;
    QString rtype;
    bool rule_known = false, counts_beds = false;
    xbase::datetime now = os::clock::now_value();
    // the booking's record (0: none, to be sought) and room
    long long booking = 0;
    QString room;
    // `bookings` stands in key order on the booking of `r` that the bed before left.
    bool holds(const db::cursor& bookings, const QString& r) const
    {
        return booking != 0 && r == room && bookings.on_row() && bookings.recno() == booking && bookings.order() == u"lkey";
    }
    void left(const db::cursor& bookings, const QString& r, bool kept)
    {
        booking = kept ? bookings.recno() : 0;
        room = r;
    }
};

f_roomres::house_switches f_roomres::switches() const
{
    if (bed_run_)
        return bed_run_->house;
    const db::cursor& firm = ctx_.s_firm();
    const QString type2 = firm.text(QStringLiteral("housetype2"));
    house_switches h;
    h.hotel = type2.mid(3, 1) == u"Z";
    h.khouse = type2.mid(4, 1) == u"K";
    h.spare = firm.text(QStringLiteral("st_spare")).startsWith(u'Y');
    h.keeps_numbers = firm.text(QStringLiteral("hqinfo")).startsWith(u'Y');
    h.all_rooms = all_rooms_ || firm.logical(QStringLiteral("st_allroom"));
    return h;
}

bool f_roomres::all_rooms() const
{
    if (bed_run_)
        return bed_run_->house.all_rooms;
    return all_rooms_ || ctx_.s_firm().logical(QStringLiteral("st_allroom"));
}

bool f_roomres::whole_room_house() const
{
    if (bed_run_)
        return bed_run_->house.hotel;
    return ctx_.s_firm().text(QStringLiteral("housetype2")).mid(3, 1) == u"Z";
}

bool f_roomres::k_house() const
{
    if (bed_run_)
        return bed_run_->house.khouse;
    return ctx_.s_firm().text(QStringLiteral("housetype2")).mid(4, 1) == u"K";
}

int f_roomres::type_number(const QString& code) const
{
    if (code.size() != 1)
        return 0;
    const QChar c = code[0];
    if (c >= u'1' && c <= u'8')
        return c.unicode() - u'0';
    if (!ctx_.state().inst.g_rtex)
        return 0;
    if (c == u'9')
        return 9;
    if (c >= u'A' && c <= u'F')
        return 10 + (c.unicode() - u'A');
    return 0;
}

bool f_roomres::bed_counted(const QString& code)
{
    if (!type_number(code))
        return false;
    nelv* n = ctx_.config();
    return n && n->code(QStringLiteral("rtype"), value(code)) && n->control().mid(8, 1) == u"B";
}

bool f_roomres::type_counts_beds(const QString& code)
{
    if (!bed_run_)
        return bed_counted(code);
    if (!bed_run_->rule_known || bed_run_->rtype != code) {
        bed_run_->counts_beds = bed_counted(code);
        bed_run_->rtype = code;
        bed_run_->rule_known = true;
    }
    return bed_run_->counts_beds;
}

// --- need tests ----------------------------------------------------------------------

bool f_roomres::general_need(const work_row& w) const
{
    const db::cursor& p = ctx_.s_reser_p();
    const path_fields& pf = positions_of<path_fields>(p);
    return p.number(pf.bedsbooked) < p.number(pf.beds) || all_rooms()
           || !w.number(positions_of<work_fields>(w.cursor()).beds).is_zero() || whole_room_house();
}

bool f_roomres::group_need(const work_row& w, int n, bool counts_whole_room) const
{
    const db::cursor& p = ctx_.s_reser_p();
    const path_fields& pf = positions_of<path_fields>(p);
    return p.number(pf.r(n)) < p.number(pf.b(n)) || all_rooms()
           || !w.number(positions_of<work_fields>(w.cursor()).b(n)).is_zero() || (counts_whole_room && whole_room_house());
}

// --- primitives ----------------------------------------------------------------------

namespace {

decimal assigned(const f_roomres::work_row& w, const work_fields& wf)
{
    decimal s;
    for (int k = 1; k <= 6; ++k)
        s += w.number(wf.b(k));
    return s;
}

}  // namespace

void f_roomres::book()
{
    work_row w = work();
    const work_fields& wf = positions_of<work_fields>(w.cursor());
    if (w.logical(wf.fix))
        return;
    const db::cursor& p = ctx_.s_reser_p();
    const path_fields& pf = positions_of<path_fields>(p);
    const bool split = p.logical(pf.split);
    const decimal free = w.number(wf.free);
    // The sized lines: a house that books by beds takes what the path still needs, and a
    // "K" house without room-type requests the persons still to be placed up to the
    // targets; each only while that is fewer than the free beds, else the whole room.
    const bool by_beds = rules.sized_book && ctx_.s_firm().text(QStringLiteral("bookroom")).startsWith(u'N');
    const bool bed_house = by_beds && !whole_room_house();
    const bool to_targets = by_beds && specialbed && k_house();
    const std::array<decimal, 7> target = to_targets && rules.targets ? rules.targets() : std::array<decimal, 7>{};
    auto take = [&](const decimal& d) {
        put(w, wf.beds, w.number(wf.beds) + d);
        put(w, wf.free, free - d);
    };
    if (group == 10) {
        const decimal rest = p.number(pf.number) - p.number(pf.bedsbooked);
        if (to_targets && rest > 0 && rest < free) {
            put(w, wf.bfill, w.number(wf.bfill) + rest);
            put(w, wf.free, free - rest);
        } else if (general_need(w) && free > 0) {
            put(w, wf.bfill, w.number(wf.bfill) + free);
            put(w, wf.free, decimal(0));
        }
    } else if (group == 0 && !split) {
        const decimal needed = p.number(pf.beds) - p.number(pf.bedsbooked);
        const decimal persons = target[0] - p.number(pf.number);
        if (bed_house && needed > 0 && needed < free) {
            take(needed);
        } else if (to_targets && persons > 0 && persons < free) {
            take(persons);
        } else if (general_need(w) && free > 0) {
            take(free);
            put(w, wf.free, decimal(0));
        }
    } else if (group >= 1 && group <= 6 && split) {
        const int bn = wf.b(group);
        const decimal unassigned = w.number(wf.beds) - assigned(w, wf);
        const decimal want = p.number(pf.b(group)) - p.number(pf.r(group));
        const decimal persons = target[size_t(group)] - p.number(pf.n(group));
        if (bed_house && want > 0 && unassigned <= 0 && want < free) {
            take(want);
            put(w, bn, w.number(bn) + want);
        } else if (to_targets && persons > 0 && persons < free) {
            take(persons);
            put(w, bn, w.number(bn) + w.number(wf.beds) - assigned(w, wf));
        } else if (unassigned > 0 && want > 0) {
            put(w, bn, w.number(bn) + std::min(unassigned, want));
        } else if (group_need(w, group, true) && free > 0) {
            take(free);
            put(w, wf.free, decimal(0));
            put(w, bn, w.number(bn) + w.number(wf.beds) - assigned(w, wf));
        }
    }
    writetable();
}

void f_roomres::bookbed() { bookbeds(1); }

void f_roomres::bookbeds(long long n, const std::function<bool()>& more)
{
    if (n <= 0)
        return;
    written_once_scope once(*this);
    {
        // A run inside a run (from `more`) is the outer run's.
        std::optional<bed_run> run;
        std::optional<db::read_transaction> reading;
        std::optional<nelv::call> lookups;
        if (!bed_run_) {
            run.emplace();
            run->house = switches();
            // The beds after the first take the booking where it left it in the buffer: in
            // one read of the files no stored row of its key can have come meanwhile.
            if (n > 1)
                reading.emplace(ctx_.session());
            lookups.emplace(ctx_.config());
            room_cursor();
            bed_run_ = &*run;
        }
        struct run_end {
            f_roomres& e;
            bool mine;
            ~run_end()
            {
                if (mine)
                    e.bed_run_ = nullptr;
            }
        } end{*this, run.has_value()};
        for (long long i = 0; i < n && one_bed(); ++i)
            if (more && !more())
                break;
    }
    once.close();
}

bool f_roomres::one_bed()
{
    work_row w = work();
    const work_fields& wf = positions_of<work_fields>(w.cursor());
    if (w.logical(wf.fix) || w.number(wf.beds) > 199)
        return false;
    const bool split = ctx_.s_reser_p().logical(positions_of<path_fields>(ctx_.s_reser_p()).split);
    if (group == 10) {
        if (general_need(w)) {
            put(w, wf.bfill, w.number(wf.bfill) + 1);
            put(w, wf.free, w.number(wf.free) - 1);
        }
    } else if (group == 0 && !split) {
        if (general_need(w)) {
            put(w, wf.beds, w.number(wf.beds) + 1);
            put(w, wf.free, w.number(wf.free) - 1);
        }
    } else if (group >= 1 && group <= 6 && split) {
        if (group_need(w, group, false)) {
            const int bn = wf.b(group);
            if (w.number(wf.beds) - assigned(w, wf) > 0) {
                put(w, bn, w.number(bn) + 1);
            } else {
                put(w, wf.beds, w.number(wf.beds) + 1);
                put(w, wf.free, w.number(wf.free) - 1);
                put(w, bn, w.number(bn) + w.number(wf.beds) - assigned(w, wf));
            }
        }
    }
    writetable();
    return true;
}

void f_roomres::releasebed()
{
    work_row w = work();
    const work_fields& wf = positions_of<work_fields>(w.cursor());
    if (w.logical(wf.fix))
        return;
    if (group == 10) {
        if (w.number(wf.bfill) > 0) {
            put(w, wf.bfill, w.number(wf.bfill) - 1);
            put(w, wf.free, w.number(wf.free) + 1);
        }
    } else if (group == 0) {
        if (assigned(w, wf).is_zero() && w.number(wf.beds) > 0) {
            put(w, wf.beds, w.number(wf.beds) - 1);
            put(w, wf.free, w.number(wf.free) + 1);
        }
    } else if (group >= 1 && group <= 6) {
        const int bn = wf.b(group);
        if (w.number(bn) > 0) {
            const bool unassigned = w.number(wf.beds) - assigned(w, wf) > 0;
            if (!unassigned) {
                put(w, wf.beds, w.number(wf.beds) - 1);
                put(w, wf.free, w.number(wf.free) + 1);
            }
            put(w, bn, w.number(bn) - 1);
        }
    }
    writetable();
}

void f_roomres::releaseroom()
{
    work_row w = work();
    const work_fields& wf = positions_of<work_fields>(w.cursor());
    if (w.logical(wf.fix))
        return;
    if (group == 10) {
        put(w, wf.free, w.number(wf.free) + w.number(wf.bfill));
        put(w, wf.bfill, decimal(0));
    } else if (group == 0) {
        put(w, wf.free, w.number(wf.free) + w.number(wf.beds));
        put(w, wf.beds, decimal(0));
        for (int k = 1; k <= 6; ++k)
            put(w, wf.b(k), decimal(0));
    } else if (group >= 1 && group <= 6) {
        const int bn = wf.b(group);
        const decimal b = w.number(bn);
        put(w, wf.free, w.number(wf.free) + b);
        put(w, wf.beds, w.number(wf.beds) - b);
        put(w, bn, decimal(0));
    }
    writetable();
}

void f_roomres::checknum(bool split, const std::array<decimal, 7>& numbers, const std::array<decimal, 3>& pairs)
{
    db::cursor& p = ctx_.s_reser_p();
    const path_fields& pf = positions_of<path_fields>(p);
    const decimal bfill = p.number(pf.bfill);
    if (split) {
        decimal sum;
        for (int k = 1; k <= 6; ++k) {
            put(p, pf.b(k), numbers[size_t(k - 1)]);
            put(p, pf.n(k), numbers[size_t(k - 1)]);
            sum += numbers[size_t(k - 1)];
        }
        put(p, pf.number, sum);
        put(p, pf.beds, sum + bfill);
    } else {
        for (int k = 1; k <= 6; ++k) {
            put(p, pf.b(k), decimal(0));
            put(p, pf.n(k), decimal(0));
        }
        put(p, pf.number, numbers[6]);
        if (!whole_room_house())
            put(p, pf.beds, numbers[6] + bfill);
    }
    put(p, pf.d12, pairs[0]);
    put(p, pf.d34, pairs[1]);
    put(p, pf.d56, pairs[2]);
}

// --- writetable ------------------------------------------------------------------------

// The writing of the current w_roomres row: the path's counters move by the difference to
// the stored booking, the booking row is written, appended or removed, then the path's
// needed beds follow.
class f_roomres::row_write {
public:
    explicit row_write(f_roomres& e);
    void move_type_counters();
    void move_bed_counters();
    // True when the row keeps a booking (written or appended), false when there is none
    // or it was removed.
    bool write_booking();
    bool write_or_remove();
    void hand_out_bed_numbers();
    void set_booking_gender();
    void set_needed_beds();

private:
    decimal share(const decimal& total) const;
    decimal counted_share(int field, const decimal& total) const;
    static decimal beyond(const decimal& total, const decimal& bedcount);
    decimal beyond(const decimal& total) const { return beyond(total, bedcount_); }
    void exchange(const QString& used, int dir);
    int nbrt_of(const QString& used) const;
    // The beds of group k + 1 beyond the stored booking's (most groups hold none either side).
    decimal group_move(int k) const
    {
        return nb_[size_t(k)].is_zero() && ob_[size_t(k)].is_zero() ? decimal() : nb_[size_t(k)] - ob_[size_t(k)];
    }
    void complete_type();
    void write_fields();
    const QString& name_and_vip() const;
    void keep_booking();
    void append_booking();
    xbase::datetime now() const { return e_.bed_run_ ? e_.bed_run_->now : os::clock::now_value(); }

    f_roomres& e_;
    const f_roomres::policy& rules_;
    work_row w_;
    db::cursor& p_;
    db::cursor& head_;
    db::cursor& firm_;
    db::cursor& bookings_;
    const work_fields& wf_;
    const path_fields& pf_;
    const booking_fields& bf_;
    const house_switches house_;
    const bool hotel_, khouse_, spare_, keeps_numbers_, numbers_;
    const QString room_, rtype_;
    const decimal bedcount_;
    const int n_;
    const bool bedtype_;
    const decimal nbeds_, nfill_, new_total_;
    std::array<decimal, 6> nb_{};
    bool any_group_ = false;
    const QString ident_;
    const decimal position_;
    // The path's stored booking in this room, which the counters move from.
    bool exists_ = false;
    decimal obeds_, ofill_, old_total_;
    std::array<decimal, 6> ob_{};
    QString oused_;
};

void f_roomres::writetable()
{
    if (rules.editing && !rules.editing())
        return;
    // the room type's rule and the other lookups of the row's write ask the configuration's
    // file once
    const nelv::call lookups(ctx_.config());
    put_type_used();
    row_write r(*this);
    r.move_type_counters();
    r.move_bed_counters();
    if (r.write_booking()) {
        r.hand_out_bed_numbers();
        r.set_booking_gender();
    }
    r.set_needed_beds();
    if (written_later_)
        written_pending_ = true;
    else
        after_written();
}

void f_roomres::after_written()
{
    // The path's allocation states.
    if (rules.path_states)
        hq_.roomstatus();
    if (rules.written)
        rules.written();
}

f_roomres::written_once_scope::written_once_scope(f_roomres& e)
    : e_(e), outer_(!e.written_later_), exceptions_(std::uncaught_exceptions())
{
    if (outer_) {
        e.written_later_ = true;
        e.written_pending_ = false;
    }
}

void f_roomres::written_once_scope::close()
{
    if (!outer_)
        return;
    outer_ = false;
    e_.written_later_ = false;
    const bool pending = e_.written_pending_;
    e_.written_pending_ = false;
    if (pending && std::uncaught_exceptions() == exceptions_)
        e_.after_written();
}

f_roomres::written_once_scope::~written_once_scope() noexcept(false) { close(); }

// The type used: the caller's, else the template's (one type, or one per room size).
void f_roomres::put_type_used()
{
    work_row w = work();
    const work_fields& wf = positions_of<work_fields>(w.cursor());
    if (!rtypeused.trimmed().isEmpty()) {
        put(w, wf.rtypeused, rtypeused);
    } else if (!template_rtype.trimmed().isEmpty()) {
        const QString t = template_rtype.trimmed();
        if (t.size() == 1) {
            put(w, wf.rtypeused, t);
        } else {
            const long long beds = w.number(wf.beds).to_int();
            if (beds > 0) {
                const int pos = int(std::min<long long>(beds, 5)) - 1;
                const QChar c = pos < template_rtype.size() ? template_rtype[pos] : u' ';
                put(w, wf.rtypeused, c == u' ' ? QStringLiteral("*") : QString(c));
            }
        }
    }
}

f_roomres::row_write::row_write(f_roomres& e)
    : e_(e),
      rules_(e.rules),
      w_(e.work()),
      p_(e.ctx_.s_reser_p()),
      head_(e.ctx_.s_reser()),
      firm_(e.ctx_.s_firm()),
      bookings_(e.room_bookings()),
      wf_(positions_of<work_fields>(w_.cursor())),
      pf_(positions_of<path_fields>(p_)),
      bf_(positions_of<booking_fields>(bookings_)),
      house_(e.switches()),
      hotel_(house_.hotel),
      khouse_(house_.khouse),
      spare_(house_.spare),
      keeps_numbers_(house_.keeps_numbers),
      numbers_(e.specialnumber && e.rules.numbers_follow_beds),
      room_(w_.text(wf_.room)),
      rtype_(w_.text(wf_.rtype)),
      bedcount_(w_.number(wf_.bed)),
      n_(e.type_number(rtype_)),
      bedtype_(e.type_counts_beds(rtype_)),
      nbeds_(w_.number(wf_.beds)),
      nfill_(w_.number(wf_.bfill)),
      new_total_(nbeds_ + nfill_),
      ident_(head_.text(QStringLiteral("ident"))),
      position_(p_.number(pf_.position))
{
    for (int k = 0; k < 6; ++k) {
        nb_[size_t(k)] = w_.number(wf_.b(k + 1));
        any_group_ = any_group_ || !nb_[size_t(k)].is_zero();
    }
    // In a run of beds the bed before left the cursor on the booking (none found: sought again).
    exists_ = e.bed_run_ && e.bed_run_->holds(bookings_, room_);
    if (!exists_) {
        bookings_.set_order(QStringLiteral("lkey"));
        exists_ = bookings_.seek_fields({firm_.get(QStringLiteral("org")), firm_.get(QStringLiteral("firm")), ident_, position_, room_},
                                        db::seek_mode::exact);
    }
    if (exists_) {
        obeds_ = bookings_.number(bf_.beds);
        ofill_ = bookings_.number(bf_.bfill);
        for (int k = 0; k < 6; ++k)
            ob_[size_t(k)] = bookings_.number(bf_.b(k + 1));
        oused_ = bookings_.text(bf_.rtypeused);
    }
    old_total_ = obeds_ + ofill_;
}

// The share of the room that `total` beds take (a bedless room: all of it or nothing).
decimal f_roomres::row_write::share(const decimal& total) const
{
    if (bedcount_ <= 0)
        return total > 0 && !rules_.bedless_share_zero ? decimal(1) : decimal(0);
    const decimal s = total / bedcount_;
    return s > 1 ? decimal(1) : s;
}

// The share of `total` as the path's counter `field` holds it for one booking: rounded to
// the counter's decimals booking by booking, so a booking's change moves the counter by the
// difference of two stored shares and a release takes back exactly what the booking added
// (a 16th of a room booked bed by bed would otherwise leave the rounding of each bed behind).
decimal f_roomres::row_write::counted_share(int field, const decimal& total) const
{
    return share(total).round(p_.def().field(field).decimals);
}

// The beds of `total` beyond the room's own.
decimal f_roomres::row_write::beyond(const decimal& total, const decimal& bedcount)
{
    const decimal b = total - bedcount;
    return b > 0 ? b : decimal(0);
}

// The type exchange of a booking with type used `used` (+1 applies it, -1 undoes it).
void f_roomres::row_write::exchange(const QString& used, int dir)
{
    if (used == u"*" || used == rtype_ || bedtype_)
        return;
    if (n_)
        add(p_, pf_.rtex(n_), decimal(-dir));
    if (const int u = e_.type_number(used))
        add(p_, pf_.rtex(u), decimal(dir));
}

int f_roomres::row_write::nbrt_of(const QString& used) const
{
    return e_.type_number(used) ? e_.type_number(used) : n_;
}

// The path's counters of the room's type, by the difference to the stored booking.
void f_roomres::row_write::move_type_counters()
{
    if (n_) {
        const int rtb = pf_.rtb(n_);
        if (!bedtype_) {
            const decimal v = p_.number(rtb) + counted_share(rtb, new_total_) - counted_share(rtb, old_total_);
            put(p_, rtb, exists_ ? snap(v) : v);
        } else {
            add(p_, rtb, new_total_ - old_total_);
            if (spare_)
                add(p_, pf_.sprt(n_), beyond(new_total_) - beyond(old_total_), true);
        }
        if (khouse_ && numbers_) {
            if (exists_)
                add(p_, pf_.nbrt(nbrt_of(oused_)), -obeds_, true);
            add(p_, pf_.nbrt(nbrt_of(w_.text(wf_.rtypeused))), nbeds_, true);
        }
    }
    if (exists_)
        exchange(oused_, -1);
}

// The path's bed counters, by the same difference.
void f_roomres::row_write::move_bed_counters()
{
    if (!hotel_) {
        add(p_, pf_.bedsbooked, new_total_ - old_total_);
        for (int k = 0; k < 6; ++k)
            add(p_, pf_.r(k + 1), group_move(k));
        add(p_, pf_.bfill, nfill_ - ofill_);
        if (spare_)
            add(p_, pf_.sparebeds, beyond(new_total_) - beyond(old_total_), true);
        if (numbers_) {
            add(p_, pf_.number, nbeds_ - obeds_, true);
            for (int k = 0; k < 6; ++k)
                add(p_, pf_.n(k + 1), group_move(k), true);
        }
    } else {
        const int booked = pf_.bedsbooked;
        const decimal v = p_.number(booked) + counted_share(booked, new_total_) - counted_share(booked, old_total_);
        put(p_, pf_.bedsbooked, exists_ ? snap(v) : v);
        for (int k = 0; k < 6; ++k)
            add(p_, pf_.r(k + 1), decimal(nb_[size_t(k)].sign() - ob_[size_t(k)].sign()));
    }
}

void f_roomres::row_write::complete_type()
{
    if (engines::reservation::blank(w_.text(wf_.rtypeused)) && engines::reservation::blank(w_.text(wf_.des_rtypeu))) {
        put(w_, wf_.rtypeused, QStringLiteral("*"));
        put(w_, wf_.des_rtypeu, e_.gridchild_descript(QStringLiteral("rtype"), QStringLiteral("*")));
    }
}

void f_roomres::row_write::write_fields()
{
    put(bookings_, bf_.beds, nbeds_);
    put(bookings_, bf_.bfill, nfill_);
    for (int k = 0; k < 6; ++k)
        put(bookings_, bf_.b(k + 1), nb_[size_t(k)]);
    put(bookings_, bf_.info, w_.text(wf_.info));
    put(bookings_, bf_.fix, value(w_.logical(wf_.fix)));
    put(bookings_, bf_.rtypeused, w_.text(wf_.rtypeused));
    if (rules_.name_and_vip)
        put(bookings_, bf_.match1r, name_and_vip());
    put(bookings_, bf_.user, e_.ctx_.state().user.g_user);
}

// The row's name and VIP code as the booking keeps them, each as wide as its field of the
// room row. Made bed after bed in the same text: it is written only where it changed, and
// a booking that keeps it shares it until the next bed makes it again (then apart).
const QString& f_roomres::row_write::name_and_vip() const
{
    static thread_local QString joined;
    const QString name = w_.text(wf_.match1r), vip = w_.text(wf_.vip);
    const qsizetype nw = w_.cursor().def().field(wf_.match1r).width, vw = w_.cursor().def().field(wf_.vip).width;
    joined.resize(nw + vw);
    QChar* out = joined.data();
    std::fill(std::copy_n(name.constData(), std::min(name.size(), nw), out), out + nw, u' ');
    std::fill(std::copy_n(vip.constData(), std::min(vip.size(), vw), out + nw), out + nw + vw, u' ');
    return joined;
}

// The stored booking kept with the row's values.
void f_roomres::row_write::keep_booking()
{
    complete_type();
    if (keeps_numbers_ && !w_.text(wf_.info).trimmed().isEmpty() && w_.text(wf_.booked).trimmed().isEmpty()
        && w_.number(wf_.free) <= 0) {
        const QString first = w_.text(wf_.info).left(1);
        if (!rules_.clear_digit_info_only || (first >= u"1" && first <= u"9"))
            put(w_, wf_.info, QString());
    }
    write_fields();
    put(bookings_, bf_.mix, value(w_.logical(wf_.mix)));
    // A kept booking takes the time of its every change; one left as stored stays.
    if (bookings_.state() != db::row_state::stored)
        put(bookings_, bf_.cdate, now());
    exchange(w_.text(wf_.rtypeused), 1);
}

// A new booking of the path in the row's room.
void f_roomres::row_write::append_booking()
{
    complete_type();
    // placed among the buffer's bookings once, with its whole key
    bookings_.append({{bf_.org, firm_.get(QStringLiteral("org"))},
                      {bf_.firm, firm_.get(QStringLiteral("firm"))},
                      {bf_.ident, ident_},
                      {bf_.position, position_},
                      {bf_.room, room_}});
    write_fields();
    const bool mix = w_.logical(wf_.mix) || p_.logical(pf_.mix);
    put(bookings_, bf_.mix, value(mix));
    put(w_, wf_.mix, value(mix));
    put(bookings_, bf_.wdate, now());
    exchange(w_.text(wf_.rtypeused), 1);
}

// The booking row itself: written, appended or removed.
bool f_roomres::row_write::write_booking()
{
    const bool kept = write_or_remove();
    if (e_.bed_run_)
        e_.bed_run_->left(bookings_, room_, kept);
    return kept;
}

bool f_roomres::row_write::write_or_remove()
{
    const bool something = !new_total_.is_zero() || any_group_
                           || (rules_.keep_locked_bedless && bedcount_ <= 0 && w_.logical(wf_.fix));
    if (exists_) {
        if (!something) {
            row_fields::remove(bookings_);
            put(w_, wf_.rtypeused, QString());
            put(w_, wf_.des_rtypeu, QString());
            return false;
        }
        keep_booking();
        return true;
    }
    if (!something)
        return false;
    append_booking();
    return true;
}

// Bed numbers: free numbers of the room handed out in ascending order. A number the row
// still gives that another booking holds (stored by another desk since it was given) is no
// longer the path's to keep.
void f_roomres::row_write::hand_out_bed_numbers()
{
    // A house that keeps no bed numbers, an allotment's booking or a full room gets none.
    if (!(keeps_numbers_ && head_.text(QStringLiteral("quota")) != u"0" && bedcount_ > new_total_))
        return;
    std::vector<bool> taken(100, false);
    for (int v : engines::availability::room_booking_check::bed_numbers(w_.text(wf_.infoothers)))
        taken[size_t(v)] = true;
    std::vector<int> held;
    for (int v : engines::availability::room_booking_check::bed_numbers(w_.text(wf_.info)))
        if (!taken[size_t(v)])
            held.push_back(v);
    const long long total = new_total_.ceiling(0).to_int();
    long long needed = total - static_cast<long long>(held.size());
    if (static_cast<long long>(held.size()) == total)
        return;
    std::vector<bool> mine(100, false);
    for (int v : held)
        mine[size_t(v)] = true;
    std::vector<int> added;
    for (int b = 1; b <= bedcount_.to_int() && b <= 99 && needed > 0; ++b)
        if (!taken[size_t(b)] && !mine[size_t(b)]) {
            added.push_back(b);
            --needed;
        }
    std::vector<int> seq;
    for (int v : held)
        if (v < 10)
            seq.push_back(v);
    for (int v : added)
        if (v < 10)
            seq.push_back(v);
    for (int v : held)
        if (v >= 10)
            seq.push_back(v);
    for (int v : added)
        if (v >= 10)
            seq.push_back(v);
    QString out;
    for (size_t i = 0; i < seq.size() && static_cast<long long>(i) < total; ++i)
        out += bed_text(seq[i]);
    put(w_, wf_.info, out);
    put(bookings_, bf_.info, out);
}

// The booking's gender.
void f_roomres::row_write::set_booking_gender()
{
    decimal m, f;
    for (int k = 0; k < 6; ++k) {
        if (e_.w_sex[size_t(k)] == u'1')
            m += nb_[size_t(k)];
        if (e_.w_sex[size_t(k)] == u'2')
            f += nb_[size_t(k)];
    }
    put(bookings_, bf_.sex, m == nbeds_ ? QStringLiteral("1") : (f == nbeds_ ? QStringLiteral("2") : QStringLiteral("3")));
}

// The beds the path needs.
void f_roomres::row_write::set_needed_beds()
{
    db::cursor& p = p_;
    const path_fields& pf = pf_;
    const bool split = p.logical(pf.split);
    if (!hotel_ && !khouse_) {
        if (!split) {
            const decimal booked = p.number(pf.bedsbooked);
            if (p.number(pf.beds) < booked) {
                put(p, pf.beds, booked);
            } else {
                // A bed given back takes back what the path held beyond its persons (a bed
                // added over them, overbooked, and saved so): else the stay keeps counting a
                // bed no room holds any more.
                const decimal persons = p.number(pf.number) + p.number(pf.bfill);
                if (new_total_ < old_total_ && p.number(pf.number) > 0 && e_.bedsfocus > persons)
                    e_.bedsfocus = std::max(booked, persons);
                put(p, pf.beds, std::max(e_.bedsfocus, booked));
                if (e_.noroomcheck && ofill_ > nfill_) {
                    const decimal d = ofill_ - nfill_;
                    put(p, pf.beds, std::max(p.number(pf.beds) - d, decimal(0)));
                    e_.bedsfocus = std::max(e_.bedsfocus - d, decimal(0));
                }
            }
        } else {
            decimal sum;
            for (int k = 1; k <= 6; ++k) {
                const decimal b = p.number(pf.b(k)), r = p.number(pf.r(k));
                const decimal v = b < r ? r : std::max(e_.bfocus[size_t(k - 1)], r);
                put(p, pf.b(k), v);
                sum += v;
            }
            put(p, pf.beds, sum + p.number(pf.bfill));
        }
    } else if (khouse_) {
        if (!e_.specialbed) {
            const decimal rooms = e_.hq_.bedsarerooms();
            if (!(rooms == p.number(pf.beds))) {
                put(p, pf.beds, rooms);
                if (split) {
                    decimal b1 = rooms - p.number(pf.bfill);
                    for (int k = 2; k <= 6; ++k)
                        b1 -= p.number(pf.b(k));
                    put(p, pf.b(1), b1);
                }
            }
        } else {
            put(p, pf.beds, p.number(pf.bedsbooked));
            if (split)
                for (int k = 1; k <= 6; ++k)
                    put(p, pf.b(k), p.number(pf.r(k)));
        }
    } else {
        put(p, pf.beds, e_.hq_.bedsarerooms());
    }
}

void f_roomres::roomstatus()
{
    db::cursor& head = ctx_.s_reser();
    db::cursor& paths = ctx_.s_reser_p();
    QString bed, rtype;
    bool first = true;
    {
        db::order_guard keep(paths);
        paths.set_order(QStringLiteral("lkey"));
        paths.scan_key({head.get(QStringLiteral("org")), head.get(QStringLiteral("firm")), head.get(QStringLiteral("ident"))},
                             [&](db::cursor& c) {
                                 const QString b = c.text(QStringLiteral("st_hqbed")), r = c.text(QStringLiteral("st_hqrtype"));
                                 if (first) {
                                     bed = b;
                                     rtype = r;
                                     first = false;
                                 } else {
                                     if (b != bed)
                                         bed = QStringLiteral("1");
                                     if (r != rtype)
                                         rtype = QStringLiteral("1");
                                 }
                                 return true;
                             });
    }
    if (first)
        bed = rtype = QStringLiteral(" ");
    if (head.text(QStringLiteral("reduce_q")) == u"U")
        bed = rtype = QStringLiteral("U");
    row_fields::put(head, QStringLiteral("st_hqbed"), bed);
    row_fields::put(head, QStringLiteral("st_hqrtype"), rtype);
}

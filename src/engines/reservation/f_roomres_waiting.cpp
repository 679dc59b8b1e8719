// f_roomres: the waiting reservations kept between fills of the room cursor (see
// f_roomres_waiting.h).
#include "engines/reservation/f_roomres_waiting.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>

#include <QHash>

#include "engines/common/row_fields.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/data_stamp.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace {

// The three cursors an entry is read from.
enum slot : int { heads = 0, paths = 1, bookings = 2 };

// The fields an entry reads of each cursor's rows; of a booking, those past its key are
// mended in the entry when they change.
const char* const head_fields[] = {"org", "firm", "ident", "match1", "reg", "quota", "reduce_q"};
const char* const path_fields[] = {"org", "firm", "ident", "position", "arrival", "nights"};
const char* const booking_keys[] = {"org", "firm", "ident", "position", "room"};
const char* const booking_values[] = {"beds", "bfill", "info", "sex", "mix"};

template <size_t n>
std::vector<int> indexes(const db::cursor& c, const char* const (&names)[n])
{
    std::vector<int> out;
    for (const char* f : names)
        out.push_back(c.index_of(QString::fromLatin1(f)));
    return out;
}

bool among(const std::vector<int>& fields, int field) { return std::find(fields.begin(), fields.end(), field) != fields.end(); }

}  // namespace

struct f_roomres::waiting_reservations::state {
    QHash<QString, entry> entries;  // by ident as stored
    // The rows the entries were read from: (cursor, record number) -> ident.
    std::unordered_map<long long, QString> owners[3];
    std::array<db::cursor*, 3> cursors{};
    std::array<int, 3> ident_field{};
    std::vector<unsigned long long> stamp;
    // The reservations (org, firm, ident) of the booking rows waiting in the buffer, with the
    // number of rows of each, kept while the booking cursor's events tell how they change;
    // the rows by their numbers. Made again by a visit of the buffer when not known.
    bool waiting_known = false;
    std::map<reservation_key, int> waiting;
    std::unordered_map<long long, std::vector<reservation_key>> waiting_rows;
    std::array<int, 2> house_fields{};
    // The fields that drop an entry when they change (every one it reads of a head or a
    // path, a booking's key), and a booking's fields mended in it.
    std::array<std::vector<int>, 3> dropping;
    std::vector<int> mended_fields;

    void clear()
    {
        entries.clear();
        for (auto& o : owners)
            o.clear();
        forget_waiting();
    }
    void forget_waiting()
    {
        waiting_known = false;
        waiting.clear();
        waiting_rows.clear();
    }
    reservation_key key_of(const db::cursor& c) const
    {
        return {c.get_text(house_fields[0]), c.get_text(house_fields[1]), c.get_text(ident_field[bookings])};
    }
    // A booking row changed: it waits in the buffer under the key it has (an appended row
    // under its key as it stands, a stored one under the key it was stored with), or no
    // longer waits (its values as stored again). A stored row whose key changes is not
    // followed: the visit tells it.
    void booking_changed(const db::cursor& c, const db::cursor_event& e)
    {
        if (!waiting_known)
            return;
        if (!c.on_row() || c.recno() != e.recno) {
            forget_waiting();
            return;
        }
        const db::row_state now = c.state();
        const bool key_field = e.field == house_fields[0] || e.field == house_fields[1] || e.field == ident_field[bookings];
        if (key_field && now != db::row_state::added) {
            forget_waiting();
            return;
        }
        const auto it = waiting_rows.find(e.recno);
        if (it != waiting_rows.end() && (key_field || now == db::row_state::stored)) {
            for (const reservation_key& k : it->second)
                if (auto w = waiting.find(k); w != waiting.end() && --w->second == 0)
                    waiting.erase(w);
            waiting_rows.erase(it);
        } else if (it != waiting_rows.end()) {
            return;
        }
        if (now == db::row_state::stored)
            return;
        const reservation_key k = key_of(c);
        ++waiting[k];
        waiting_rows.emplace(e.recno, std::vector<reservation_key>{k});
    }

    // The booking of entry `rid` read from row `recno`, null when the entry holds none.
    booking* kept_booking(const QString& rid, long long recno)
    {
        auto e = entries.find(rid);
        if (e == entries.end())
            return nullptr;
        for (booking& b : e->bookings)
            if (b.recno == recno)
                return &b;
        return nullptr;
    }
    // Whether the entry row `e.recno` was read into can follow the change, mended where
    // it must be: a field it does not read, a booking's value read again, a booking marked
    // deleted taken out; the row's first change (its state) is told by its fields' events.
    bool follows(int k, const db::cursor& c, const db::cursor_event& e)
    {
        using db::event_kind;
        if (e.recno <= 0 || !c.on_row() || c.recno() != e.recno)
            return false;
        const auto owner = owners[k].find(e.recno);
        if (owner == owners[k].end())
            return false;
        if (e.kind == event_kind::row_state) {
            const db::row_state now = c.state();
            if (now == db::row_state::changed)
                return true;
            if (now != db::row_state::deleted || k != bookings)
                return false;
            auto en = entries.find(owner->second);
            if (en != entries.end()) {
                auto& list = en->bookings;
                const auto it = std::find_if(list.begin(), list.end(), [&](const booking& b) { return b.recno == e.recno; });
                if (it == list.end())
                    return false;
                list.erase(it);
            }
            owners[k].erase(owner);  // a recall drops the entry
            return true;
        }
        if (e.kind != event_kind::field_replaced || among(dropping[size_t(k)], e.field))
            return false;
        if (k != bookings || !among(mended_fields, e.field))
            return true;
        if (booking* b = kept_booking(owner->second, e.recno))
            *b = waiting_reservations::booking_of(c);
        else if (entries.contains(owner->second))
            return false;
        return true;
    }

    void drop_row(int k, long long recno)
    {
        auto& o = owners[k];
        if (auto it = o.find(recno); it != o.end()) {
            entries.remove(it->second);
            o.erase(it);
        }
    }
    // A row changed: the entry it was read into and the one of the reservation it
    // belongs to now.
    void heard(int k, const db::cursor& c, const db::cursor_event& e)
    {
        using db::event_kind;
        switch (e.kind) {
        case event_kind::moved:
        case event_kind::order_changed:
            return;
        case event_kind::field_replaced:
        case event_kind::row_state:
            if (k == bookings)
                booking_changed(c, e);
            if (follows(k, c, e))
                return;
            drop_row(k, e.recno);
            if (!entries.isEmpty() && c.on_row()) {
                const QString& rid = c.get_text(ident_field[size_t(k)]);
                if (auto it = entries.find(rid); it != entries.end() && k == bookings && e.recno < 0)
                    it->bookings_stale = true;  // a booking added: its head and paths stand
                else
                    entries.remove(rid);
            }
            return;
        case event_kind::reverted:
            if (e.recno != 0) {
                // One row's changes dropped: it was read into an entry, or the entry of its
                // reservation was dropped when the row changed.
                drop_row(k, e.recno);
                if (k == bookings)
                    forget_waiting();
                return;
            }
            clear();
            return;
        case event_kind::closed:
            clear();
            cursors[size_t(k)] = nullptr;
            return;
        default:
            clear();
            return;
        }
    }
};

f_roomres::waiting_reservations::waiting_reservations(engines::common::reservation_context& ctx)
    : ctx_(ctx), st_(std::make_shared<state>())
{
}

// A listener whose keeper is gone takes itself off at the next event.
f_roomres::waiting_reservations::~waiting_reservations() = default;

void f_roomres::waiting_reservations::begin_fill()
{
    state& st = *st_;
    const std::array<db::cursor*, 3> now{&ctx_.s_reser(), &ctx_.s_reser_p(), &ctx_.s_reser_hq()};
    for (int k = 0; k < 3; ++k) {
        db::cursor* c = now[size_t(k)];
        if (st.cursors[size_t(k)] == c)
            continue;
        st.clear();
        st.cursors[size_t(k)] = c;
        st.ident_field[size_t(k)] = c->index_of(QStringLiteral("ident"));
        if (k == bookings)
            st.house_fields = {c->index_of(QStringLiteral("org")), c->index_of(QStringLiteral("firm"))};
        if (k == heads)
            st.dropping[size_t(k)] = indexes(*c, head_fields);
        else if (k == paths)
            st.dropping[size_t(k)] = indexes(*c, path_fields);
        else
            st.dropping[size_t(k)] = indexes(*c, booking_keys), st.mended_fields = indexes(*c, booking_values);
        auto id = std::make_shared<int>(0);
        *id = c->listen([keeper = std::weak_ptr<state>(st_), k, c, id](const db::cursor_event& e) {
            const std::shared_ptr<state> s = keeper.lock();
            if (!s || s->cursors[size_t(k)] != c) {
                if (e.kind != db::event_kind::closed)
                    c->unlisten(*id);
                return;
            }
            s->heard(k, *c, e);
        });
    }
    std::vector<unsigned long long> stamp;
    db::session& s = ctx_.session();
    for (int k = 0; k < 3; ++k) {
        bool shared = false;
        for (int j = 0; j < k; ++j)
            shared = shared || db::same_file(*now[size_t(j)], *now[size_t(k)]);
        if (!shared)
            stamp.push_back(db::data_stamp(s, *now[size_t(k)]));
    }
    if (stamp != st.stamp) {
        st.clear();
        st.stamp = std::move(stamp);
    }
}

const std::map<f_roomres::waiting_reservations::reservation_key, int>& f_roomres::waiting_reservations::waiting_bookings()
{
    state& st = *st_;
    if (st.waiting_known)
        return st.waiting;
    st.forget_waiting();
    const db::cursor& hq = *st.cursors[bookings];
    const int f_org = st.house_fields[0], f_firm = st.house_fields[1], f_ident = st.ident_field[bookings];
    hq.visit_pending([&](const db::pending_view& im) {
        std::vector<reservation_key>& keys = st.waiting_rows[im.recno];
        for (const auto* row : {&im.stored, &im.current}) {
            if (row->empty())
                continue;
            reservation_key k{(*row)[size_t(f_org)].text(), (*row)[size_t(f_firm)].text(), (*row)[size_t(f_ident)].text()};
            if (std::find(keys.begin(), keys.end(), k) != keys.end())
                continue;
            ++st.waiting[k];
            keys.push_back(std::move(k));
        }
    });
    st.waiting_known = true;
    return st.waiting;
}

const f_roomres::waiting_reservations::entry& f_roomres::waiting_reservations::of(const framework::house_key& house,
                                                                                   const QString& rid)
{
    state& st = *st_;
    const QString key = house.key();
    const auto seen = [&](int k, long long recno) { st.owners[k][recno] = rid; };
    if (auto it = st.entries.find(rid); it != st.entries.end() && it->house == key) {
        if (it->bookings_stale) {
            it->bookings_stale = false;
            it->bookings.clear();
            if (it->counted)
                read_bookings(ctx_, {house.org(), house.firm(), rid}, *it, seen);
        }
        return *it;
    }
    entry e;
    e.house = key;
    e.who = u' ' + xbase::rtrim(rid);
    bool allotment = false, reduced = false;
    {
        db::cursor& head = ctx_.s_reser();
        db::order_guard keep(head);
        head.set_order(QStringLiteral("lkey"));
        if (head.seek_fields({house.org(), house.firm(), rid}, db::seek_mode::exact)) {
            st.owners[heads][head.recno()] = rid;
            e.who = u' ' + xbase::rtrim(head.text(QStringLiteral("match1"))) + u'/' + head.text(QStringLiteral("reg")).remove(u' ');
            allotment = head.text(QStringLiteral("quota")) == u"0";
            reduced = head.text(QStringLiteral("reduce_q")) == u"U";
        }
    }
    e.counted = !reduced && !allotment;
    if (e.counted) {
        read_paths(ctx_, {house.org(), house.firm(), rid}, e, seen);
        read_bookings(ctx_, {house.org(), house.firm(), rid}, e, seen);
    }
    return *st.entries.insert(rid, std::move(e));
}

namespace {

// Each row of `c` whose key in lkey begins with the reservation's fields (org, firm, ident),
// the cursor's order and record put back after.
void each_of(db::cursor& c, const std::vector<xbase::value>& reservation, const std::function<void(db::cursor&)>& body)
{
    db::order_guard keep(c);
    c.set_order(QStringLiteral("lkey"));
    c.scan_key(reservation, [&](db::cursor& r) {
        body(r);
        return true;
    });
}

}  // namespace

void f_roomres::waiting_reservations::read_paths(engines::common::reservation_context& ctx, const std::vector<xbase::value>& reservation, entry& e,
                                                 const row_seen& seen)
{
    each_of(ctx.s_reser_p(), reservation, [&](db::cursor& c) {
        e.paths.push_back({c.number(QStringLiteral("position")).to_int(), c.day(QStringLiteral("arrival")),
                           c.number(QStringLiteral("nights")).to_int()});
        if (seen)
            seen(paths, c.recno());
    });
}

void f_roomres::waiting_reservations::read_bookings(engines::common::reservation_context& ctx, const std::vector<xbase::value>& reservation, entry& e,
                                                    const row_seen& seen)
{
    each_of(ctx.s_reser_hq(), reservation, [&](db::cursor& c) {
        e.bookings.push_back(booking_of(c));
        if (seen)
            seen(bookings, c.recno());
    });
}

f_roomres::waiting_reservations::booking f_roomres::waiting_reservations::booking_of(const db::cursor& c)
{
    return {c.recno(), c.number(QStringLiteral("position")).to_int(), c.text(QStringLiteral("room")), c.text(QStringLiteral("info")),
            c.number(QStringLiteral("beds")), c.number(QStringLiteral("bfill")),
            QStringView(c.text(QStringLiteral("sex"))).trimmed().toInt(), c.logical(QStringLiteral("mix"))};
}

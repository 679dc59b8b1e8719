// f_roomres: the waiting reservations kept between fills of the room cursor (see
// f_roomres_waiting.h).
#include "engines/reservation/f_roomres_waiting.h"

#include <array>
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

}  // namespace

struct f_roomres::waiting_reservations::state {
    QHash<QString, entry> entries;  // by ident as stored
    // The rows the entries were read from: (cursor, record number) -> ident.
    std::unordered_map<long long, QString> owners[3];
    std::array<db::cursor*, 3> cursors{};
    std::array<int, 3> ident_field{};
    std::vector<unsigned long long> stamp;

    void clear()
    {
        entries.clear();
        for (auto& o : owners)
            o.clear();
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
            drop_row(k, e.recno);
            if (!entries.isEmpty() && c.on_row())
                entries.remove(c.get_text(ident_field[size_t(k)]));
            return;
        case event_kind::reverted:
            if (e.recno != 0) {
                // One row's changes dropped: it was read into an entry, or the entry of its
                // reservation was dropped when the row changed.
                drop_row(k, e.recno);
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

const f_roomres::waiting_reservations::entry& f_roomres::waiting_reservations::of(const framework::house_key& house,
                                                                                   const QString& rid)
{
    state& st = *st_;
    const QString key = house.key();
    if (auto it = st.entries.constFind(rid); it != st.entries.cend() && it->house == key)
        return *it;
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
        const auto seen = [&](int k, long long recno) { st.owners[k][recno] = rid; };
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
        e.bookings.push_back({c.number(QStringLiteral("position")).to_int(), c.text(QStringLiteral("room")),
                              c.text(QStringLiteral("info")), c.number(QStringLiteral("beds")), c.number(QStringLiteral("bfill")),
                              QStringView(c.text(QStringLiteral("sex"))).trimmed().toInt(), c.logical(QStringLiteral("mix"))});
        if (seen)
            seen(bookings, c.recno());
    });
}

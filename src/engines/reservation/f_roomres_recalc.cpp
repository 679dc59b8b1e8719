// f_roomres: the room recalculation of a path from its bookings.
#include "engines/common/row_fields.h"
#include "engines/reservation/f_roomres.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::common::row_fields;
using xbase::decimal;
using xbase::value;

// Clears the path's room totals so that recalculate_path can build them up again room by room. The
// per-type counters run from 1 to room_types, so with room_types 3 the fields nbrt1 to nbrt3 are
// cleared, and likewise for the other four prefixes.
void f_roomres::reset_path_rooms(db::cursor& p, int room_types, const QString& user)
{
    const value zero(decimal(0));
    auto clear = [&](const QString& f) { row_fields::put(p, f, zero); };
    for (const char* f : {"beds", "bfill", "bedsbooked", "sparebeds", "number"})
        clear(QString::fromLatin1(f));
    for (int k = 1; k <= 6; ++k)
        for (const char* f : {"b", "r", "n"})
            clear(QString::fromLatin1(f) + QString::number(k));
    for (int n = 1; n <= room_types; ++n)
        for (const char* f : {"nbrt", "rtr", "rtb", "rtex", "sprt"})
            clear(QString::fromLatin1(f) + QString::number(n));
    // These two text fields get a single blank, not a zero and not an empty string.
    row_fields::put(p, QStringLiteral("st_hqrtype"), value(QStringLiteral(" ")));
    row_fields::put(p, QStringLiteral("st_hqbed"), value(QStringLiteral(" ")));
    row_fields::put(p, QStringLiteral("user"), value(user));
    row_fields::put(p, QStringLiteral("cdate"), value(xbase::datetime::from_qdatetime(os::clock::now())));
}

// Rebuilds the path's totals by writing every occupied room again through on_row and writetable.
// Returns the number of rooms handled, 0 when there were none.
int f_roomres::recalculate_path(const std::function<void(const QString& room)>& each)
{
    db::cursor& w = w_roomres();
    struct held {
        long long recno;
        QString room;
    };
    // The record numbers are gathered before anything is written, so the writing loop does not
    // depend on where the scan stands.
    std::vector<held> rooms;
    // A room counts as occupied when beds and bfill together exceed 0: 0 beds and 1 fill bed
    // qualifies, 0 and 0 does not.
    w.scan([](const db::cursor& c) { return c.number(QStringLiteral("beds")) + c.number(QStringLiteral("bfill")) > 0; },
           [&](db::cursor& c) {
               rooms.push_back({c.recno(), c.text(QStringLiteral("room"))});
               return true;
           });
    // Leaves before the reset, so a path without occupied rooms keeps the values it has.
    if (rooms.empty())
        return 0;
    db::cursor& p = ctx_.s_reser_p();
    reset_path_rooms(p, framework::room_type_count(), framework::g().user.g_user);
    set_special();
    db::cursor& hq = room_bookings();
    hq.set_order(QStringLiteral("lkey"));
    db::cursor& firm = ctx_.s_firm();
    // The first four parts of the booking key stay the same for all rooms and are read once; only
    // the room changes in the loop.
    const value org = firm.get(firm.field_index(QStringLiteral("org"))), house = firm.get(firm.field_index(QStringLiteral("firm")));
    const value ident = ctx_.s_reser().get(ctx_.s_reser().field_index(QStringLiteral("ident")));
    const value position = p.get(p.field_index(QStringLiteral("position")));
    const value zero(decimal(0));
    for (const held& r : rooms) {
        // The callback is optional and hears of a room before that room is written.
        if (each)
            each(r.room);
        // the booking counts from nothing, so writetable adds the whole room to the path
        if (hq.seek_fields({org, house, ident, position, value(r.room)}, db::seek_mode::exact)) {
            for (const char* f : {"beds", "bfill", "b1", "b2", "b3", "b4", "b5", "b6"})
                row_fields::put(hq, QString::fromLatin1(f), zero);
            for (const char* f : {"info", "match1r", "rtypeused"})
                row_fields::put(hq, QString::fromLatin1(f), value(QString()));
            row_fields::put(hq, QStringLiteral("mix"), value(false));
        }
        // on_row gets the record number noted during the scan and has to come before writetable,
        // which takes no argument of its own.
        on_row(r.recno);
        writetable();
    }
    return int(rooms.size());
}

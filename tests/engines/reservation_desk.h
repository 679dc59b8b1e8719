// A workstation of the process tests: its own session on the installation, the tables a
// reservation books through (in key order, buffered as the reservation form holds them)
// and the reservation and room allocation engines over them.
#pragma once

#include <memory>

#include "engines/availability/f_freebeds.h"
#include "engines/common/reservation_context.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_roomres.h"
#include "engines/reservation/session_rules.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

struct reservation_desk {
    db::session s;
    engines::common::reservation_context ctx;
    f_hq hq;
    f_roomres rr;

    explicit reservation_desk(std::shared_ptr<const db::installation> inst)
        : s(std::move(inst), with_rules()), ctx(opened(s), nullptr, QStringLiteral("s_reser"), framework::g()), hq(ctx), rr(ctx, hq)
    {
    }

private:
    // The rules every data session of the programs carries.
    static db::session_options with_rules()
    {
        db::session_options o;
        o.triggers = engines::reservation::session_rules();
        return o;
    }
    static db::session& opened(db::session& s)
    {
        for (const char* t : {"s_firm", "s_room", "s_closed", "s_reser_d", "s_reser", "s_reser_p", "s_reser_hq"}) {
            db::cursor& c = s.open(QString::fromLatin1(t));
            c.set_order(QStringLiteral("lkey"));
            c.set_buffering(db::buffering::table);
        }
        return s;
    }
};

// Free beds of house 001/001 on `night` as a booking of one more guest sees them, leaving
// out the stay segment (ident, 1).
inline xbase::decimal free_beds_on(db::session& s, const xbase::date& night, const QString& ident)
{
    f_freebeds fb(s);
    fb.i_org = QStringLiteral("001");
    fb.i_firm = QStringLiteral("001");
    fb.i_arrival = night;
    fb.i_nights = 1;
    fb.i_ident = xbase::padr(ident, 17);
    fb.i_position = 1;
    fb.i_guest_r = xbase::padl(QStringLiteral("99"), 10);
    fb.i_quota = QStringLiteral("1");
    fb.i_beds = 0;
    fb.calculate();
    return f_freebeds::figure(fb.o_free_array.at(0));
}

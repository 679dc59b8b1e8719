// A workstation of the process tests: its own session on the installation, the tables a
// reservation books through (in key order, buffered as the reservation form holds them)
// and the reservation and room allocation engines over them.
#pragma once

#include <memory>

#include "engines/f_hq.h"
#include "engines/f_roomres.h"
#include "engines/reservation_context.h"
#include "engines/session_rules.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"

struct reservation_desk {
    db::session s;
    engines::reservation_context ctx;
    f_hq hq;
    f_roomres rr;

    explicit reservation_desk(std::shared_ptr<const db::installation> inst)
        : s(std::move(inst), with_rules()), ctx(opened(s), nullptr, QStringLiteral("s_reser")), hq(ctx), rr(ctx, hq)
    {
    }

private:
    // The rules every data session of the programs carries.
    static db::session_options with_rules()
    {
        db::session_options o;
        o.triggers = engines::session_rules();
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

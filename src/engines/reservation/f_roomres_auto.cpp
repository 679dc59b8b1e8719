// f_roomres: the automatic allocation of whole paths, in the steps that the room plan's
// automatic allocation and the optimiser share: keep what the path holds, take its
// allocation apart, build it again and, when that fails, give the path back its persons
// and its room-type demand as requests.
#include <algorithm>

#include "engines/common/row_fields.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_roomres.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"

using engines::common::row_fields;
using xbase::decimal;

decimal f_roomres::auto_kept::value(const QString& field) const
{
    for (const auto& [f, v] : values)
        if (f == field)
            return v;
    return {};
}

f_roomres::auto_kept f_roomres::auto_keep() const
{
    const db::cursor& p = ctx_.s_reser_p();
    auto num = [&](const QString& f) { return p.number(f); };
    // the series' names made once: every path of a run is kept
    static const engines::common::field_series b("b", 6), n("n", 6), nbrt("nbrt", 15), rtr("rtr", 15), rtb("rtb", 15);
    auto_kept k;
    auto keep = [&](const QString& f) { k.values.emplace_back(f, num(f)); };
    keep(QStringLiteral("beds"));
    keep(QStringLiteral("number"));
    for (int g = 1; g <= 6; ++g) {
        keep(b[g]);
        keep(n[g]);
        k.numbers[size_t(g - 1)] = num(n[g]);
    }
    k.numbers[6] = num(QStringLiteral("number"));
    const char* pair_fields[] = {"d12", "d34", "d56"};
    for (int i = 0; i < 3; ++i) {
        keep(QString::fromLatin1(pair_fields[i]));
        k.pairs[size_t(i)] = num(QString::fromLatin1(pair_fields[i]));
    }
    // Every room type in use: 8, or 15 with the extra types on.
    const int types = framework::room_type_count();
    for (int t = 1; t <= types; ++t) {
        keep(nbrt[t]);
        k.values.emplace_back(rtr[t], std::max(num(rtr[t]), num(rtb[t])));
    }
    return k;
}

bool f_roomres::check_fix()
{
    const db::cursor& head = ctx_.s_reser();
    db::cursor& hq = room_bookings();
    db::order_guard keep(hq);
    hq.set_order(QStringLiteral("lkey"));
    bool fixed = false;
    hq.scan_key({head.get(QStringLiteral("org")), head.get(QStringLiteral("firm")), head.get(QStringLiteral("ident"))},
            [&](db::cursor& c) {
                fixed = c.logical(QStringLiteral("fix"));
                return !fixed;
            });
    return fixed;
}

bool f_roomres::auto_eligible(const xbase::date& first, const xbase::date& last)
{
    const db::cursor& p = ctx_.s_reser_p();
    if (!p.text(QStringLiteral("checkio")).trimmed().isEmpty())
        return false;
    if (p.stamp(QStringLiteral("arrival")) < xbase::datetime::from_parts(first) ||
        p.stamp(QStringLiteral("departure")) > xbase::datetime::from_parts(last))
        return false;
    return !check_fix();
}

bool f_roomres::auto_rebuild(const auto_kept& kept, bool default_template)
{
    db::cursor& p = ctx_.s_reser_p();
    // No room-type request: the engine may use any type.
    const int types = framework::room_type_count();
    static const engines::common::field_series rtr("rtr", 15);
    for (int t = 1; t <= types; ++t)
        row_fields::put(p, rtr[t], decimal(0));
    const QString name = default_template ? QStringLiteral("#SYSTEM#_EMPTY") : p.text(QStringLiteral("rt_name"));
    if (cmd_new(kept.numbers, kept.pairs, name))
        return true;
    cmd_del();
    for (const auto& [f, v] : kept.values)
        row_fields::put(p, f, v);
    hq_.resdcreate();
    hq_.boardcreate(QStringLiteral("G"));
    return false;
}

bool f_roomres::cmd_auto(bool default_template)
{
    const auto_kept kept = auto_keep();
    cmd_del(true);
    return auto_rebuild(kept, default_template);
}

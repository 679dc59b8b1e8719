// allotment_free: the free figure the allotment form's day page shows beside a sub-quota's
// count: what the house has free on the night for that sub-quota, in the sub-quota's unit,
// with the allotment's own placeholder rows left out. A sub-quota linked to a room type
// (qrt not 0, qrtype "1".."8", to "F" with 15 room types) counts that type's free rooms;
// else one with a bed factor (qnb not 0) counts free beds; any other has no figure, nor
// has an allotment that does not show free beds. For a linked sub-quota of an allotment
// held as placeholder rows the engine is asked as for the allotment itself, with the
// night's other sub-quotas of the same unit added back as its own; otherwise as for a
// booking of the holder. The figure is converted the opposite way of the link ("*"
// divides, "/" multiplies).
//
// A night asked is counted with the grid's following nights (up to `nights_asked`, or to one
// already counted) in one engine request, each night with its own other sub-quotas; the
// figures are cached by the night until clear(): the page clears it on every fill and
// change of sub-quota, so scrolling over 1500 nights asks once per `nights_asked` nights.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QString>

#include "framework/framework_fwd.h"
#include "framework/globals.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::allotments {

class allotment_free {
public:
    // How a sub-quota is counted: type 0 beds, 1..15 a room type; -1 none.
    struct link {
        int type = -1;
        QChar op;              // "*", "/" or blank
        xbase::decimal factor;
        bool linked() const { return op == u'*' || op == u'/'; }
    };
    // `extra_types`: the 15 room types in use (g_rtex), else 8.
    static link link_of(const db::cursor& head, int slot, bool extra_types);

    // `session`: the form's, with s_firm on the house and s_room, s_closed and s_reser_d
    // open; `config` its configuration access (the room-type counts need it); `state` the
    // installation the figures are made for (its room types).
    allotment_free(db::session& session, nelv* config, const framework::globals& state);

    // The free figure of the grid's current row for `slot` of `head`; nullopt without one.
    // The grid is walked on from that row and put back on it.
    std::optional<xbase::decimal> figure(const db::cursor& head, db::cursor& grid, int slot);
    static constexpr int nights_asked = 62;
    void clear() { cache_.clear(); }
    int engine_calls() const { return calls_; }

private:
    // A night's other sub-quotas of a unit, as the placeholder row counts them: each slot's
    // count on the grid's row (its field) converted by the slot's operator and factor.
    struct part {
        int field;
        QChar op;
        xbase::decimal factor;
    };
    std::vector<part> parts_of(const db::cursor& head, const db::cursor& grid, int slot, const link& l) const;
    static xbase::decimal back_of(const db::cursor& grid, const std::vector<part>& parts);
    db::session& s_;
    nelv* config_;
    const framework::globals& state_;
    std::map<int64_t, xbase::decimal> cache_;  // by night
    int calls_ = 0;
};

}  // namespace engines::allotments

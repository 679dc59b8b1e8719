// f_quota: turns one day of an allotment's slot counts into room counts per room type
// and a bed count, as its placeholder day rows hold them. Reads the slot definitions of
// the current row of the caller's s_quota; touches no other table.
#pragma once

#include <vector>

#include <QChar>

#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/decimal.h"

class f_quota {
public:
    // Sized by the installation: 15 room types (g_rtex), 18 slots instead of 12 (g_rtexweb).
    // `state`: the installation counted for (its room types, g_rtex and g_rtexweb).
    f_quota(db::session& s, const framework::globals& state);

    // Element i: the day's count of slot i (12 or 18 elements).
    std::vector<xbase::decimal> in_quota;
    // Elements 0..7 (0..14): rooms of room type 1..8 (1..15); the last one: beds.
    std::vector<xbase::decimal> out_reser;

    void quota2reser();

    // The slot definitions of the current s_quota row (unsaved changes included), read once
    // for a run of conversions of one allotment: quota2reser(d) converts under them exactly as
    // quota2reser() does under the row.
    struct slot {
        bool used = false;
        xbase::decimal bed_factor, type_factor;
        QChar bed_op, type_op, type;
    };
    using definitions = std::vector<slot>;
    definitions read_definitions() const;
    void quota2reser(const definitions& def);

private:
    db::session& s_;
    bool rtex_, rtexweb_;
};

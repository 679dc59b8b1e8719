// What the availability counts take from the house itself for one window: the flags
// of the current s_firm row, the rooms grouped by (type, validity) from one grouped
// query, and the closed nights from the caller's s_closed.
#pragma once

#include <vector>

#include <QString>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::availability {

class fb_house {
public:
    struct room_group {
        int rt = 0;                 // room-type number, 0 = none
        xbase::date dfrom, dto;     // validity; empty = open end
        long long rooms = 0;
        long long beds = 0;
    };

    // Reads the flags from the session's current s_firm row (blank when it has none).
    static fb_house read_flags(db::session& s);
    // The flags of the request's house: the session's s_firm must stand on the row of
    // `org` + `firm`, or the counts would take another house's flags (errc::usage,
    // naming `method`).
    static fb_house of_request(db::session& s, const framework::house_key& house, const char* method);

    const QString& org() const { return org_; }
    const QString& firm() const { return firm_; }
    bool quota_st() const { return quota_st_; }          // allotment house
    bool books_rooms() const { return books_rooms_; }    // housetype2 position 4 "Z"
    const QString& quota_no() const { return quota_no_; }
    const QString& orgc() const { return orgc_; }
    const QString& firmc() const { return firmc_; }

    // One grouped query over the stored rooms of the house that are not marked deleted.
    static std::vector<room_group> room_groups(db::session& s, const framework::house_key& house);

    // Nights (0-based, within `nights` from `first`) on which the group's rooms are valid,
    // as [from, to]; false when none.
    static bool valid_range(const room_group& g, const xbase::date& first, int nights, int& from, int& to);

    // Closed nights of the window, from the caller's s_closed (order lkey, one seek). A
    // closing period covers dfrom to dto, both included; an empty dto leaves it open-ended:
    // the one rule of the counts, the room occupancy matrix and the units' availability.
    static std::vector<bool> closed_nights(db::session& s, const framework::house_key& house,
                                           const xbase::date& first, int nights);

private:
    QString org_, firm_;
    bool quota_st_ = false;
    bool books_rooms_ = false;
    QString quota_no_;
    QString orgc_, firmc_;
};

}  // namespace engines::availability

// card_generation: the open key cards of a reservation, made from its room bookings. One
// card for every booked bed of every room booking whose stay has not ended, with the bed
// number (from the booking's `info` where the house keeps bed numbers there), the stay
// segment's arrival, an expiry (a departure without time gets the house's check-out time)
// and the access zones of the bed's gender, the segment's board type and the customer's
// guest code. The zone defaults are read once per generation.
//
// Cards are made in the caller's buffered view of `s_card` (the key-card form's), saved in
// one transaction, and handed back by record number so the caller locks them. A card whose
// running number cannot be drawn in time is not made: it is counted as refused; a counter
// the store refuses stops the drawing with the store's error.
#pragma once

#include <array>
#include <map>
#include <utility>
#include <vector>

#include <QString>

#include "framework/house_key.h"
#include "framework/outcome.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::common {
class id_counter;
}

namespace engines::keycards {

// The zone defaults of code lists "zone1" .. "zone40", read once.
class zone_defaults {
public:
    void read(db::session& s);
    // 40 characters "1"/"0" for a bed of `gender` (1 male, 2 female, 3 mixed; any other: all
    // off), board type and guest code.
    QString zones(int gender, const QString& board, const QString& guestcode);
    int reads() const { return reads_; }

private:
    // per zone: code (right-trimmed) -> control text
    std::array<std::map<QString, QString>, 40> codes_;
    std::map<QString, QString> made_;   // gender + board + guest code -> zones
    int reads_ = 0;
};

class card_generation {
public:
    struct issued_card {
        QString room;                // trimmed
        xbase::datetime departure;
    };
    struct request {
        framework::house_key house;
        QString ident;               // ident 17 characters ("ID" padded: no reservation)
        QString user;
        int hotelday_seconds = 18000;   // g_hotelday
        bool only_new_ones = false;
        std::vector<issued_card> issued;   // the key's issued cards when the form opened
    };
    struct outcome {
        int made = 0;
        int refused = 0;                    // no running number could be drawn in time
        // the store's error that stopped the drawing (the cards made before it are saved)
        framework::outcome failure;
        std::vector<long long> made_recnos; // the new cards, stored
    };

    card_generation(db::session& s, common::id_counter& counter) : s_(s), counter_(counter) {}

    // Deletes the key's open cards first unless `only_new_ones`, then makes the cards and
    // saves the view.
    outcome generate(db::cursor& cards, const request& r);

    // The key's open cards marked deleted in the view (not saved).
    static int delete_open(db::cursor& cards, const framework::house_key& house, const QString& ident);
    // `selected` of every open card of the key, saved.
    static void mark_all(db::cursor& cards, const framework::house_key& house, const QString& ident, bool selected);

    // The rooms a card is made for by hand (the card page's picker where the installation
    // keeps no code list of rooms): the house's rooms in room order, as (room, description),
    // whose validity covers the stay: `dfrom` empty or before the departure, `dto` empty or
    // not before the arrival. Without a stay (empty dates) every room of the house.
    static std::vector<std::pair<QString, QString>> rooms_for_stay(db::session& s, const framework::house_key& house,
                                                                   const xbase::date& arrival, const xbase::date& departure);

    // --- the rules, for tests ---
    static std::vector<int> bed_numbers(bool hqinfo, const QString& info, int beds);
    static std::array<int, 6> group_genders(const QString& sex_control);
    static int bed_gender(int position, const std::array<double, 6>& groups, const std::array<int, 6>& genders,
                          int room_sex);
    // A card is made while its departure has not passed: its date after the hotel day (so
    // today's departures until the hotel day changes, 05:00 by default).
    static bool still_valid(const xbase::datetime& departure, const xbase::date& hotel_day);

private:
    db::session& s_;
    common::id_counter& counter_;
};

}  // namespace engines::keycards

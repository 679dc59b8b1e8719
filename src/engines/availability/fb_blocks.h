// Guest-code blocks: a block (code of the list "guestcodeb") is a set of guest categories
// and single guests ("#" + guest number); the allotments of the house that bear the
// block's code as their number hold its contingent. Per day: the block's allotment
// (avail), what its guests have booked (book) and what they hold as options (opt).
//
// getblocks counts the stored state (SQL over the day rows, allotments and guests) into
// the work cursor w_blockdata. The pieces shared with the reservation's block check
// (f_hq::checkblocks) are the settings, the list walk and the allotment sums.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::availability {

class fb_config;
class fb_house;

class fb_blocks {
public:
    static constexpr int columns = 15;
    using sums = std::array<long long, columns>;  // whole numbers per room-type column

    fb_blocks(db::session& s, fb_config& cfg);

    static const QString& no_block();        // 10 characters no block code can take
    static const QString& pseudo_guest();    // set-off guest of bookings with reduce_q "N"

    bool getblocks(const QString& rtype, const QString& block, const xbase::date& arrival,
                   const xbase::date& departure);
    // Member-map lookup while getblocks runs (the code as wide as a guest category, then
    // guestcode2).
    QString gc2block(const QString& guestcode, const std::optional<QString>& guestcode2) const;

    // The option text: control of "regcode" in "gcodebfeat", trimmed; "21" by default.
    static QString option_text(fb_config& cfg);
    // A day row's regcode found anywhere within the option text; a blank one is a booking.
    static bool is_option(const QString& options, const QString& regcode);
    // Trimmed control of a "gcodebfeat" entry, or `fallback` when missing or empty.
    static QString feature(fb_config& cfg, const QString& code, const QString& fallback);

    // Allotment slot_counts 0..14 per day of the house's allotments whose number passes
    // `takes`, for the days from `arrival` to the day before `departure` (stored rows).
    static void allotment_days(db::session& s, const framework::house_key& house,
                               const xbase::date& arrival, const xbase::date& departure,
                               const std::function<bool(const QString& reg)>& takes,
                               const std::function<void(const QString& reg, const xbase::date& day, const sums& slot_counts)>& add);

    // Guest category of a guest of the guest-file house (stored row); nullopt when the
    // guest does not exist. Looked up once per guest and call.
    class guest_codes {
    public:
        guest_codes(db::session& s, const framework::house_key& guest_file);
        std::optional<QString> code_of(const QString& guest);

    private:
        db::session& s_;
        framework::house_key guest_file_;
        QHash<QString, std::optional<QString>> cache_;
    };

    // A sum rounded to a whole number as a 10-digit numeric field stores it.
    static long long whole(long long units);

private:
    // The steps of getblocks: per (block, day) the whole numbers of the blocks' allotments
    // and of their guests' bookings and options, then per day into w_blockdata.
    struct day_sums {
        sums avail{}, book{}, opt{};
    };
    using block_days = std::map<std::pair<QString, int>, day_sums>;
    struct day_features {
        bool beds_mode;       // beds counted by room-type column, else persons
        bool bookings_mode;   // bookings only, no allotments set off
        QString options;      // the regcodes that make an option
    };
    void add_block_allotments(block_days& tmp, const QStringList& blocks, const framework::house_key& house,
                              const xbase::date& arrival, const xbase::date& departure);
    void add_guest_days(block_days& tmp, const day_features& features, const fb_house& house, const framework::house_key& at,
                        const xbase::date& arrival, const xbase::date& departure);
    // `chosen` as block_code makes it, empty for all blocks
    static std::map<int, std::array<long long, 3>> per_day_totals(const block_days& tmp, const QString& chosen, int column,
                                                                  int days);
    // A block code as the member map and the allotments' sums key it: as wide as an
    // allotment's number (s_quota.reg).
    QString block_code(const QString& code) const;
    void write_block_data(const std::map<int, std::array<long long, 3>>& per_day, const framework::house_key& house,
                          const xbase::date& arrival);

    db::session& s_;
    fb_config& cfg_;
    // the declared widths: a block code, a guest category, a member ("#" and a guest number)
    int block_w_, guestcode_w_, member_w_;
    std::map<QString, QString> members_;  // member -> block
};

}  // namespace engines::availability

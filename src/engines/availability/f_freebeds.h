// f_freebeds: the availability engine. How many beds (rooms in a house that books
// rooms) of a house are free on each night of a window, in total, per room type, per
// allotment holder and for the whole house; the bookable days of a unit; and the
// guest-code blocks.
//
// A plain object held by a form (or any caller) over the caller's data session. The
// caller positions s_firm on the house, keeps s_room, s_closed and s_reser_d open in
// that session, writes the request into the i_ properties, calls one method and reads
// the o_ properties. The engine reads the caller's cursors, so it counts the session's
// unsaved rows as well; it takes no lock and writes nothing but its work cursors
// (w_calendar rows, w_unit_quota, w_blockdata). After every count s_reser_d is in its
// lkey order; the record pointers of s_reser_d and s_closed have moved.
//
// Arrays are 0-based: night k of the window is element k - 1, room type t element t - 1.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <QString>

#include "engines/availability/fb_day_walk.h"
#include "engines/availability/fb_house.h"
#include "engines/availability/fb_totals.h"
#include "framework/framework_fwd.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"
#include "platform/os/clock.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

namespace engines::availability { class fb_blocks; class fb_house; }

class f_freebeds {
public:
    // Numbers per night (rows) and column (room types, then the house).
    class grid {
    public:
        grid() = default;
        grid(int rows, int columns) : rows_(rows), cols_(columns), v_(size_t(rows) * size_t(columns)) {}
        bool operator==(const grid&) const = default;
        int rows() const { return rows_; }
        int columns() const { return cols_; }
        const xbase::decimal& at(int row, int column) const { return v_[size_t(row) * size_t(cols_) + size_t(column)]; }
        xbase::decimal& at(int row, int column) { return v_[size_t(row) * size_t(cols_) + size_t(column)]; }
        // Becomes `rows` x `columns` of the counts' units (thousandths, row by row), each made
        // once in the storage it had.
        void set_units(int rows, int columns, const std::vector<long long>& units);

    private:
        int rows_ = 0, cols_ = 0;
        std::vector<xbase::decimal> v_;
    };

    // `nelv1`: the host form's configuration access (room-type units, abbreviations,
    // period defaults, block lists). The counts that read it (the per-type and detail
    // counts, the guest list, calcunit, getblocks) refuse to run without one
    // (errc::usage); calculate and calcquota without the guest list need none.
    // Every count also refuses an s_firm that does not stand on the request's house.
    explicit f_freebeds(db::session& s, nelv* nelv1 = nullptr);

    // Sizes the per-room-type arrays: 15 elements when the installation has 15 room
    // types (g_rtex), else 8. Runs when the object is created.
    void init();

    // --- request (the engine never changes these) ----------------------------------
    QString i_org, i_firm;
    xbase::date i_arrival;
    int i_nights = 0;                    // 1..999 give a result
    QString i_ident;                     // stay segment left out, with i_position
    int i_position = 0;                  // 0 = nothing left out
    QString i_guest_r;                   // own guest number, compared in full (10)
    xbase::decimal i_beds;               // the request's beds per night
    std::vector<xbase::decimal> i_rt;    // the request's units per room type
    // What the request adds on single nights, on top of i_beds (calculate, calcguest) and
    // i_rt (calcrtype, calcrtypeex): element k, or row k and column t - 1, for night k;
    // nights and types beyond them add nothing. One call then answers a window whose
    // nights' requests differ (an allotment's nights, each with its other sub-quotas).
    std::vector<xbase::decimal> i_beds_night;
    grid i_rt_night;
    QString i_quota;                     // "0" allotment, "I" web allotment (calcdetail), else booking
    QString i_reduce_q = QStringLiteral("Y");  // "N": the booking does not use its holder's allotment
    bool i_guestlist = false;            // fill w_calendar while counting
    bool i_guesttypes = false;           // read by no count
    int i_showf_rt = 0;                  // longest window of the per-type counts
    // Detail counts only: day rows of this reservation type are left out before they are
    // grouped, as the rows of i_guest_r are with i_quota "I" (the house availability
    // server leaves out type "31"). Empty = none.
    QString i_skip_regcode;
    // Count from the day rows instead of the store's per-night totals (the reference the
    // totals are checked against; the guest list always counts from the rows).
    bool i_from_rows = false;
    // The caller counts the same window per type next (calcrtype: 8, calcrtypeex: 15; 0 =
    // not): calculate reads the per-night totals and the holders' nights with those types'
    // columns, and the per-type count takes them as they are. Changes no figure.
    int i_types_after = 0;

    // --- results (kept until the next call that writes them) -----------------------
    // Free beds and open own allotment per night; a single empty text when the window
    // is out of range (callers read it as 0).
    std::vector<xbase::value> o_free_array;
    std::vector<xbase::value> o_quota_array;
    bool o_quota = false;                // the own group holds allotment on some night
    xbase::decimal o_total;              // largest capacity of a night of the window
    std::vector<bool> o_rtype;           // the type has rooms in the house
    std::vector<bool> o_rtypebed;        // the type counts in beds
    grid o_rtypefree, o_rtypequota, o_rtypetotal;

    // --- counts ----------------------------------------------------------------------
    void calculate();
    // As calculate; the guest list counts guests (p_type true: also for allotments).
    void calcguest(bool p_type = false);
    void calcrtype();     // 8 room types
    void calcrtypeex();   // 15 room types
    void calcdetail();    // whole house per type, 8 types + house column
    void calcdetailex();  // 15 types + house column
    // Open allotment of i_guest_r per night, in guests.
    void calcquota();

    // Bookable days of a unit into w_unit_quota (period from the rule defaults of
    // "uadate1" and "uadate2"); reads none of the request properties.
    void calcunit(const framework::house_key& house, const QString& unitid);

    // Guest-code blocks: allotment, bookings and options per day into w_blockdata.
    // rtype: empty or "1".."9", "A".."F"; block: a code of "guestcodeb" or empty for all.
    bool getblocks(const QString& rtype, const QString& block, const xbase::date& arrival,
                   const xbase::date& departure);
    // Block of a guest code (or of guestcode2); serves only while getblocks runs.
    QString gc2block(const QString& guestcode, const std::optional<QString>& guestcode2 = {});

    // The no-block value: no block code can take it.
    static const QString& no_block();

    // A figure of o_free_array / o_quota_array as a number (0 for the empty element).
    static xbase::decimal figure(const xbase::value& v);

private:
    // The house of the request, padded once while i_org and i_firm stand (a count asks it for
    // each of its reads).
    const framework::house_key& request_house() const;
    mutable QString house_org_, house_firm_;
    mutable std::optional<framework::house_key> house_;
    // A request's text as the day rows store it, made again only when the text changes.
    struct stored_text {
        QString given, stored;
        bool made = false;
    };
    // i_guest_r aligned right and i_ident padded as the day rows store them.
    const QString& guest_key() const;
    const QString& skip_ident() const;
    mutable stored_text guest_, ident_;
    // `method` and every request property, the house row, the clock's day and hour (the
    // allotments' release, as the call read them), the house file's stamp (another desk's
    // commit, this session's writes) and the configuration's state (1 where the count reads
    // none): what a kept answer is of. Compared field by field, the figures by their values.
    struct answer_key {
        bool valid = false;   // false: nothing may be kept
        // compared first (the members in this order): after another desk's commit the stamp
        // alone tells the answer apart
        unsigned long long stamp = 0, config = 0;
        std::string_view method;
        QString org, firm, ident, guest_r, quota, reduce_q, skip_regcode;
        long long arrival = 0, today = 0, firm_row = 0;
        int nights = 0, position = 0, showf_rt = 0, hour = 0, types = 0;
        bool from_rows = false;
        xbase::decimal beds;
        std::vector<xbase::decimal> rt, beds_night;
        grid rt_night;
        bool operator==(const answer_key&) const = default;
    };
    // The last answer of calculate and of the per-type counts, with the request and the state
    // of what they read (kept_key): a page refreshed several times on one record asks the same
    // counts again. Nothing is kept while a table they read holds unsaved rows, with the
    // guest list, or while the configuration holds changes.
    struct kept_answer {
        answer_key key;
        std::vector<xbase::value> free, quota;
        bool has_quota = false;
        xbase::decimal total;
        std::vector<bool> rtype, rtypebed;
        grid rtypefree, rtypequota;
    };
    // The key of this request, with the configuration's state `config` (1 where the count
    // reads none; 0 keeps nothing); not valid when nothing may be kept.
    answer_key kept_key(const char* method, unsigned long long config);
    // The day rows' file stamp (another desk's commit, this session's writes), of the set-up.
    unsigned long long days_stamp();
    bool answer_kept(kept_answer& kept, const answer_key& key, bool types);
    void keep_answer(kept_answer& kept, const answer_key& key, bool types);
    kept_answer kept_free_, kept_types_;
    // The per-night totals and holders' nights of the last window counted, for the next
    // count of that window (calculate and calcrtype read the same sets).
    engines::availability::fb_totals::stored stored_;

    enum class list_mode { beds, guests, guests_all };
    // `method` names the caller's method in the errors of a caller mistake.
    void count(std::optional<list_mode> list, const char* method);
    void count_types(int types, const char* method);
    void count_detail(int types, const char* method);
    // Pieces of the counts: the walk over the window, the type flags, the capacity per
    // night and type (rooms, or beds for a type counted in beds; `total` adds the
    // house's column; empty past i_showf_rt), and the grids of the per-type results.
    engines::availability::fb_day_walk::options window_options(int nights);
    void reset_type_flags(int types);
    // `state`: the configuration's, asked once by the count (which types count in beds).
    std::vector<long long> type_capacity(int types, bool total, const engines::availability::fb_house& house, int nights,
                                         unsigned long long state);
    void put_type_results(int nights, int cols, const std::vector<long long>& free, const std::vector<long long>& open);
    // The answer without nights to count: one empty row of the free and allotment grids (and of
    // the totals' where `totals`).
    void no_nights(int cols, bool totals);

    // Whether each room type counts in beds (its code's control), as the configuration said
    // at `state` (nelv::config_state; 0 keeps nothing): -1 not asked yet. Kept with the
    // session's connection (db::connection_kept), so that an engine made for one count (a
    // calendar's fill) finds what the one before it asked.
    struct type_units {
        unsigned long long state = 0;
        std::vector<int> in_beds;
    };
    type_units& kept_units();

    // What a count sets up of the request's house before its own sums: the clock's day and
    // hour, the day rows' file stamp, the house row's flags, the room groups, the closed nights
    // of the last window and the types' units' slot, each made at its first use. Given again
    // to the next count of the same house inside the same read transaction (the stay page's
    // free count and the grid's per-type count after it, a calendar's house row and its
    // types): no other process commits while it is open, a write of this session ends it, and
    // s_firm stands on the same row with nothing unsaved (the closings: nothing unsaved in
    // s_closed either). Outside a read transaction it serves one call.
    struct house_setup {
        unsigned long long reading = 0;  // db::read_transaction_number; 0: this call only
        std::optional<framework::house_key> house;
        const db::cursor* firm = nullptr;
        long long firm_row = 0;
        std::optional<os::clock::day_hour> now;
        std::optional<unsigned long long> stamp;
        std::optional<engines::availability::fb_house> flags;
        std::optional<std::vector<engines::availability::fb_house::room_group>> groups;
        struct closings {
            long long first = 0;
            int nights = 0;
            bool from_buffer = false;  // read from unsaved closings: for this call only
            std::vector<bool> closed;
        };
        std::optional<closings> closed;
        std::shared_ptr<void> units;
    };
    // At the start of every count: keeps the set-up while it stands for the request, else
    // begins one.
    void begin_setup();
    // The pieces of the set-up (the clock read once: allotments are released by the
    // workstation's calendar date and hour, not by the hotel day).
    const os::clock::day_hour& now();
    const engines::availability::fb_house& house_flags(const char* method);
    const std::vector<engines::availability::fb_house::room_group>& room_groups();
    // The closed nights of the window from i_arrival.
    const std::vector<bool>& closed_nights(int nights);
    house_setup setup_;

    db::session& s_;
    nelv* nelv1_;
    engines::availability::fb_blocks* running_blocks_ = nullptr;
};

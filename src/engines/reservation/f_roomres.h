// f_roomres: the room allocation engine. It places the guests of the current path (the
// current s_reser_p row of the current s_reser head, in the house of the current s_firm row)
// into rooms and beds, through the room work cursor w_roomres: one row per room with the
// beds still free for the path over all of its nights, what other bookings hold there and
// the path's own booking of the room.
//
// Every change of an allocation goes through four primitives (book, bookbed, releaseroom,
// releasebed) on the current w_roomres row, each of which hands the row to writetable:
// that turns the row into the path's room booking (s_reser_hq) and moves the path's
// counters by the difference to the stored booking, so the counters always equal the sum
// over the bookings. Nothing is saved here; the host saves its buffers in one transaction,
// whose commit meets room_booking_check, which refuses a clash with another workstation.
//
// The room grid reuses the primitives and writetable; what differs there is chosen by the
// switches of `policy`, never by a second copy of the code.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>
#include <optional>
#include <utility>

#include <QString>
#include <QStringList>

#include "engines/common/reservation_context.h"
#include "engines/reservation/reservation_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/value.h"

class f_roomres {
public:
    // A room entry of a template's list names a room by its first six characters.
    static constexpr int template_entry_width = 6;

    // Switches for callers whose rules differ from the allocation wizard's.
    struct policy {
        // The path's numbers of persons follow the booked beds while specialnumber holds.
        bool numbers_follow_beds = true;
        // writetable asks f_hq for the path's allocation states after each room.
        bool path_states = true;
        // writetable writes only while this holds (none: always), the host's edit mode.
        std::function<bool()> editing;
        // book_init counts the session's pending room bookings of the reservation's other
        // paths with the stored ones of other reservations.
        bool pending_paths = false;
        // book_init counts the bookings of other reservations that wait in the session's
        // buffers as the buffers hold them (a run over many reservations saved at once).
        bool pending_reservations = false;
        // A unit without beds takes no part of a room (share 0) instead of a whole one.
        bool bedless_share_zero = false;
        // writetable keeps the row's name (match1r) and VIP code in the booking.
        bool name_and_vip = false;
        // A day's preset gender "3" (mixed) counts like the others.
        bool status_mixed = false;
        // A merge leaves a unit without beds without gender.
        bool bedless_no_gender = false;
        // A locked booking of a unit without beds stays with 0 beds.
        bool keep_locked_bedless = false;
        // A booking that fills the room clears only bed numbers that begin with a digit.
        bool clear_digit_info_only = false;
        // Called after every writetable that wrote, for the host's dependent displays.
        std::function<void()> written;
        // book takes the beds still needed when fewer than the free ones (a house that
        // books by beds), and in a "K" house without room-type requests the persons still
        // to be placed up to the host's targets, instead of the whole room.
        bool sized_book = false;
        // The persons to place in a "K" house: slot 0 the whole path, 1..6 the groups
        // (none: all 0).
        std::function<std::array<xbase::decimal, 7>()> targets;

        // The rules of the reservation form's room grid, given its edit mode.
        static policy room_grid(std::function<bool()> editing)
        {
            policy p;
            p.editing = std::move(editing);
            p.pending_paths = p.bedless_share_zero = p.name_and_vip = p.status_mixed = true;
            p.bedless_no_gender = p.keep_locked_bedless = p.clear_digit_info_only = true;
            p.sized_book = true;
            return p;
        }
    };

    f_roomres(engines::common::reservation_context& ctx, f_hq& hq);
    ~f_roomres();
    f_roomres(const f_roomres&) = delete;
    f_roomres& operator=(const f_roomres&) = delete;

    // --- properties -----------------------------------------------------------------
    int group = 0;                      // 0 whole path, 1..6 guest group, 10 fill beds
    xbase::decimal bedsfocus;           // path beds at the last set_special
    std::array<xbase::decimal, 6> bfocus{};  // path b1..b6 at the last set_special
    bool specialbed = true;             // the path requests no room type
    bool specialnumber = true;          // booking rooms also sets the path's persons
    QString order = QStringLiteral("building");
    QString key = QStringLiteral("N");
    QString rtypeused = QStringLiteral(" ");  // type used imposed by the caller
    bool noroomcheck = false;           // other bookings are not counted
    bool wrongquota = false;            // result of book_init
    bool wrongsex = false;              // result of book_init: an own booking against the room's gender
    bool overbooked = false;            // result of book_init: an own booking beyond the free beds
    std::array<QChar, 6> w_sex{};       // gender character of groups 1..6
    std::array<QString, 6> w_des_sex;   // descriptions of gender codes 1,2,3,5,6
    // Room type (or types by beds) of the allocation template in use; writetable reads it.
    QString template_rtype;
    policy rules;

    // --- room work cursor -------------------------------------------------------------
    // Rebuilds w_roomres for the current path: a day's preset room gender (s_rstatus "G")
    // replaces what earlier nights made of the room. Always true; overbooked, wrongquota
    // and wrongsex hold the findings.
    bool book_init();
    // book_init with the rows of `rooms` (codes, blanks aside) and of the path's own rooms
    // alone, each counted as the whole fill counts it: for a caller that works on those rows
    // only while nobody sees the grid (a hidden form's room move).
    bool book_init(const QStringList& rooms);
    // The findings of book_init (overbooked, wrongquota, wrongsex; true when overbooked),
    // which concern the path's own rooms only, from those rooms alone; w_roomres is left as
    // it is (the save's checks).
    bool count_own_rooms();
    // The room's gender after one more booking of gender `b` (mixing allowed: `mix`), and
    // whether an own booking (s, m) fits a room of gender `room`.
    static int combine_sex(int room, int b, bool mix);
    static bool sex_fits(int room, int s, bool mix);
    // Snapshot of the path's requested beds and the two special flags. Always true.
    bool set_special();
    // Description of `code` in the code list of `field`, or one blank.
    QString gridchild_descript(const QString& field, const QString& code);
    db::cursor& w_roomres();

    // --- primitives on the current w_roomres row, for `group` -------------------------------
    void book();
    // One bed more: bookbeds(1).
    void bookbed();
    // Up to `n` beds more, one after the other, each by the rule of one bed and written as
    // one bed's booking is; after each bed, `more` (when given) says whether to go on: for a
    // caller that books many beds at once (a count typed into the grid). The beds share the
    // room type's rule and the house's switches, asked once, and one read of the files: the
    // path's booking of the room is sought among the stored rows for the first bed, and the
    // beds after it take the booking where that bed left it in the buffer. The path's states
    // and the host's `written` run once, after the last bed. Nothing is saved: the save still
    // refuses a bed another desk took meanwhile.
    void bookbeds(long long n, const std::function<bool()>& more = {});
    void releasebed();
    void releaseroom();
    // Persons and pairs the allocation works towards, into the path.
    void checknum(bool split, const std::array<xbase::decimal, 7>& numbers,
                  const std::array<xbase::decimal, 3>& pairs);

    // --- interface ---------------------------------------------------------------------
    // Removes the path's allocation: its room bookings (an unsaved one dropped, a saved one
    // marked deleted), counters and states; with `also_numbers` its persons, beds and pairs
    // (with `pairs_if_split` the pairs only on a split path, where they are couples; without
    // the split they are the rooms wanted for two, three and four, which the wizard keeps).
    void cmd_del(bool also_numbers = false, bool pairs_if_split = false);
    // A new allocation of the path's guests (`numbers` groups 1..6 and the whole path,
    // `pairs` d12, d34, d56) by the template `name` (resolved in place) and, with `mode`
    // "1".."9", kept inside one building, floor or corridor (or men and women in two
    // different ones). `rtypes` limits the rooms to those types; `rtypeused_in`, when given,
    // is stamped on the bookings. True when every guest to be placed has a bed.
    bool cmd_new(const std::array<xbase::decimal, 7>& numbers, const std::array<xbase::decimal, 3>& pairs,
                 QString name, bool private_room = false, const QStringList& rtypes = {},
                 const std::optional<QString>& mode = std::nullopt,
                 const std::optional<QString>& rtypeused_in = std::nullopt);
    // Changes the path's allocation to the wanted numbers: only the difference is booked
    // or given back. True when all of it was.
    bool cmd_change(const std::array<xbase::decimal, 7>& numbers, const std::array<xbase::decimal, 3>& pairs,
                    QString name);
    // --- the automatic allocation (the room plan's and the optimiser's steps) -----------
    // What a path held before its allocation was taken apart: put back when the new one
    // fails, so that the path keeps its persons and its room types stay reserved.
    struct auto_kept {
        std::vector<std::pair<QString, xbase::decimal>> values;  // beds, b, n, number, pairs, rtr (greater of requested and booked), nbrt
        std::array<xbase::decimal, 7> numbers{};                 // n1..n6, number
        std::array<xbase::decimal, 3> pairs{};                   // d12, d34, d56
        xbase::decimal value(const QString& field) const;
    };
    // The current path's values as auto_rebuild needs them (every room type in use).
    auto_kept auto_keep() const;
    // The current path may be allocated anew for the period `first`..`last` (dates, both
    // included): expected (blank checkio), no locked room booking on any path of the
    // reservation, arriving on or after `first` and leaving by `last` at midnight.
    bool auto_eligible(const xbase::date& first, const xbase::date& last);
    // Any room booking of the current reservation, on any of its paths, is locked (fix).
    bool check_fix();
    // A path taken apart (cmd_del) built again from `kept`: no room-type request, the
    // default template or the path's own (rt_name); a failure leaves the path without
    // rooms, with the kept values back and its day and board rows rebuilt. True when every
    // person has a bed.
    bool auto_rebuild(const auto_kept& kept, bool default_template);
    // One path at once: kept, taken apart with its numbers and rebuilt.
    bool cmd_auto(bool default_template = false);

    // --- new-allocation strategies ------------------------------------------------------
    // A split path group by group; element 7 of the lists and flags plays no part.
    bool areser_split(const std::array<QStringList, 7>& rooms, const std::array<QStringList, 7>& types,
                      const std::array<bool, 6>& place, const std::array<long long, 7>& persons,
                      const std::array<bool, 3>& block, const std::array<long long, 3>& pairs,
                      const std::array<QStringList, 3>& places, const std::array<bool, 7>& individually, bool fill);
    // The whole path as one group; pairs are rooms for two, three and four.
    bool areser_nosplit(const QStringList& rooms, const QStringList& types, long long persons,
                        const std::array<long long, 3>& shared, const std::array<QStringList, 3>& places,
                        bool individually, bool fill, const std::array<bool, 3>& block);
    // Books `count` persons of one group (gender 1, 2) or pairs (3) of guest type "G", "L",
    // "B"; the count not placed.
    long long abook(const QString& type, int gender, long long count, bool individually, bool fill,
                    const QStringList& rooms, const QStringList& types, const QStringList& buildings,
                    const QStringList& floors, const QStringList& corridors);
    // Grows (count above 0) or shrinks one group or the pairs of a type in rooms the path
    // already uses; the part not carried out (negative: beds still to give back).
    long long achange(const QString& type, int gender, long long count, bool separate, bool fill,
                      const QStringList& rooms, const QStringList& types, const QStringList& buildings,
                      const QStringList& floors, const QStringList& corridors);

    // --- templates, room order and filters ---------------------------------------------
    // A row of w_roomres as a condition reads it, by field name: the cursor's current row,
    // or a row of the cursor's last fill that nothing changed since, read from the values
    // the fill gave it (the placement walk's picture), as the cursor would show them.
    class room_row {
    public:
        room_row(const db::cursor& c) : c_(c) {}  // NOLINT: every cursor row is a room row
        room_row(const db::cursor& c, const std::vector<xbase::value>& filled) : c_(c), filled_(&filled) {}
        QString text(const QString& field) const;
        xbase::decimal number(const QString& field) const;
        bool logical(const QString& field) const;

    private:
        const xbase::value& filled(const QString& field) const;
        const db::cursor& c_;
        const std::vector<xbase::value>* filled_ = nullptr;
    };
    // A condition over the rows of w_roomres.
    using room_condition = std::function<bool(const room_row&)>;
    // The row the primitives read and write by field position: the cursor's current row, or
    // under a picture_scope the row the steps stand on in the engine's picture of the rooms.
    // A write changes the row only when the conformed value differs (row_fields::put).
    class work_row {
    public:
        const db::cursor& cursor() const { return c_; }
        xbase::decimal number(int field) const;
        QString text(int field) const;
        bool logical(int field) const;
        bool put(int field, const xbase::value& v);
        // The row as a condition reads it.
        room_row row() const;

    private:
        friend class f_roomres;
        work_row(db::cursor& c, std::vector<xbase::value>* pictured) : c_(c), pictured_(pictured) {}
        db::cursor& c_;
        std::vector<xbase::value>* pictured_;   // null: the cursor's row
    };
    // Chooses the allocation template of the current path (the caller's name when the house
    // has it, else the customer's guest-code template, else "#SYSTEM#_EMPTY") and leaves it
    // the current s_roompa row; `name` becomes the name chosen. Sets template_rtype.
    bool template_check(QString& name);
    // Rooms neither fixed nor in another holder's allotment, by occupancy mode (1 wholly
    // free, 2 taken by this reservation only, 3 not overbooked) and place and type lists.
    room_condition get_filter(int mode, const QStringList& buildings, const QStringList& floors,
                              const QStringList& corridors, const QStringList& types) const;
    // The condition the next ranking pass honours (none: every row).
    room_condition filter;
    // Blocks every wholly free room of the flagged places with fill beds.
    bool fill_up(bool block_buildings, bool block_floors, bool block_corridors, const QStringList& buildings,
                 const QStringList& floors, const QStringList& corridors);
    // Buildings (kind 1), building and floor (2) or building, floor and corridor (3) of the
    // preferred rooms in list order, else of every room within the filters; each entry's
    // parts. Never empty.
    bool build_room_array(const QString& text, int kind, const QStringList& buildings, const QStringList& floors,
                          const QStringList& corridors, std::vector<QStringList>& result);
    void set_group(const QString& type, int gender);
    // Books `number` guests of the current group into the current row; the guests left.
    long long book_group(long long number, bool fill, bool split);
    void reorder(const QStringList& rooms);
    void reorderrtype(const QStringList& types);
    void reorderdel();

    // A preferred-room list that begins with "*OPT" becomes the wholly free rooms that hold
    // `guests` with the fewest fill beds (listed rooms first, else rooms of the house within
    // the "¬"-separated filters), "¬"-separated; those rooms get `fix` in w_roomres so the
    // next group's call does not choose them. Other input comes back unchanged.
    QString opt_rooms(const QString& prefroom, const QString& prefrtype, long long guests, const QString& buildings,
                      const QString& floors, const QString& corridors);

    // --- template lists ---------------------------------------------------------------
    // The items of a one-item-a-line template text (trimmed, empty lines at the end
    // dropped) and of a comma list (blanks removed). Template values are compared as items
    // of these lists, never as parts of a condition text.
    static QStringList line_list(const QString& text);
    // The first item line_list gives, the rest of the text left unsplit.
    static QString first_line(const QString& text);
    static QStringList comma_list(const QString& text);
    // `value` (blanks around it aside) is one whole item; an empty list holds everything.
    static bool in_list(const QStringList& list, const QString& value);
    // "*STOP" (any case) as the last item, and the list without it.
    static bool ends_stop(const QStringList& list);
    static QStringList without_stop(const QStringList& list);
    // The room (by its first six characters) is one of the list's items.
    static bool names_room(const QStringList& list, const QString& room);

    // --- writing ------------------------------------------------------------------------
    // The current w_roomres row becomes the path's room booking; the path's counters move
    // by the difference to the stored booking.
    void writetable();
    // The head's allocation states from all of its paths.
    void roomstatus();

    // The room recalculation of the current path from its room bookings (the batch re-save
    // of a house that takes its guests from the rooms): the rooms of w_roomres in which the
    // path holds beds or fill-up beds, in the cursor's order; before the first the path's
    // counters, guests and allocation states are reset (reset_path_rooms) and taken as the
    // starting point (set_special); each room's booking is emptied and the row written back
    // (writetable), so the counters become the sum of the bookings and, where the house
    // takes its guests from the beds, the guests with them. `each` sees every room before
    // it is written. A path without such rooms is left as it is; returns the rooms written.
    int recalculate_path(const std::function<void(const QString& room)>& each = {});
    // The path's room counters, guests and allocation states reset (0 and blank), the stamps
    // `user` and `cdate` set; the extra room types 9 to 15 only with `room_types` 15.
    static void reset_path_rooms(db::cursor& p, int room_types, const QString& user);

    // While an allocation runs, every need test passes as with the house's st_allroom set,
    // without writing the house row. Nested scopes keep the outer one's value.
    class all_rooms_scope {
    public:
        explicit all_rooms_scope(f_roomres& e) : e_(e), before_(e.all_rooms_) { e.all_rooms_ = true; }
        ~all_rooms_scope() { e_.all_rooms_ = before_; }
        all_rooms_scope(const all_rooms_scope&) = delete;
        all_rooms_scope& operator=(const all_rooms_scope&) = delete;

    private:
        f_roomres& e_;
        bool before_;
    };

    // While it lives, a fill of the room cursor for a path whose nights lie within
    // `first`..`last` takes the stored day rows of that period and the room bookings of their
    // paths as they were read once for the period (again when their files change), not read
    // for the path's own nights: for a run that rebuilds path after path of one period, where
    // only the buffers change. Nested scopes keep the outer one's period.
    class stored_period_scope {
    public:
        stored_period_scope(f_roomres& e, const xbase::date& first, const xbase::date& last);
        ~stored_period_scope();
        stored_period_scope(const stored_period_scope&) = delete;
        stored_period_scope& operator=(const stored_period_scope&) = delete;

    private:
        f_roomres& e_;
        bool outer_;
    };

    // While it lives, every fill of the room cursor for a path (book_init) and the placing
    // steps that follow it (the walks in the orders no booking changes, book, bookbed,
    // releasebed, releaseroom and writetable) work on the engine's picture of the rooms: the
    // fill's rows with the values the steps leave in them. The cursor is written when the
    // scope ends, with the rows that differ from what it holds, the steps' values and the
    // row stood on; or first where a step reads the cursor itself (a rank, a type limit, a
    // walk in another order, a host's read of w_roomres). For a run that rebuilds path after
    // path with nobody looking at the cursor between. Nested scopes leave it to the outer.
    class picture_scope {
    public:
        explicit picture_scope(f_roomres& e);
        ~picture_scope() noexcept(false);
        picture_scope(const picture_scope&) = delete;
        picture_scope& operator=(const picture_scope&) = delete;

    private:
        f_roomres& e_;
        bool outer_;
        int exceptions_;
    };

    // While it lives, writetable leaves the path's allocation states (f_hq::roomstatus) and
    // the host's `written` to the end of the scope, which runs them once when a row was
    // written meanwhile: a caller that books bed by bed (the grid's move of a booking)
    // refreshes the states and displays once for the whole step. Nested scopes leave it to
    // the outer one.
    class written_once_scope {
    public:
        explicit written_once_scope(f_roomres& e);
        // Runs what waits now; the rest of the scope's life the engine writes as without it.
        void close();
        // Closes the scope; left by an exception, it runs nothing.
        ~written_once_scope() noexcept(false);
        written_once_scope(const written_once_scope&) = delete;
        written_once_scope& operator=(const written_once_scope&) = delete;

    private:
        f_roomres& e_;
        bool outer_;
        int exceptions_;
    };

    // Rounds a fractional counter to the whole number it lies within 0.003 of.
    static xbase::decimal snap(const xbase::decimal& v);

private:
    // The current s_roompa row's values (slots 0..5 groups 1..6, slot 6 the whole path);
    // empty and false without a current row.
    struct template_values {
        std::array<QString, 7> prefroom, prefrtype;
        std::array<bool, 7> pr{};
        std::array<bool, 6> place{};
        std::array<bool, 3> block{};   // fillb, fillf, fillc
        bool fill = false;
        QString building, floor, corridor;   // comma lists as typed
        std::array<QStringList, 3> places() const
        {
            return {comma_list(building), comma_list(floor), comma_list(corridor)};
        }
    };
    template_values read_template();
    bool adjust_split(const template_values& tv, const std::array<long long, 7>& wanted,
                      const std::array<long long, 3>& pairs);
    bool adjust_nosplit(const template_values& tv, long long wanted, const std::array<long long, 3>& pairs);
    class nosplit_change;   // the steps of adjust_nosplit
    // The steps of book_init: the cursor made once, the key of its current row kept, the
    // groups' genders read, then the room lines built and filled in.
    class room_lines;
    class night_count;
    // book_init over all rooms (null) or over `rooms` and the own ones.
    bool book_init_of(const QStringList* rooms);
    // The other reservations waiting in the session's buffers, kept between fills
    // (f_roomres_waiting.h); made at the first fill that counts them.
    class waiting_reservations;
    waiting_reservations& waiting();
    db::cursor& open_room_cursor();
    void keep_position_key(const db::cursor& w);
    // The cursor as it stands, opened when it is not (w_roomres writes the picture first).
    db::cursor& room_cursor();
    // The current row for the primitives: the picture's while the steps work on it.
    work_row work();
    // The steps work on the picture (a picture_scope, and a fill taken into it).
    bool pictured() const;
    // The picture into the cursor (the rows that differ, the steps' values, the row stood
    // on); the steps work on the cursor again until the next fill.
    void write_picture();
    // The fill of book_init taken into the picture (`whole`: of every room, under a
    // picture_scope), or written to the cursor.
    void take_fill(db::cursor& w, room_lines& lines, bool whole);
    // Stands on row `recno` in the order `tag` (0: past the end), in the picture or the cursor.
    void stand(const QString& tag, long long recno);
    void read_group_genders();
    // The steps of writetable: the row's type used, then the row written.
    class row_write;
    void put_type_used();
    // book_init and set_special, then the caller's room-type limit.
    void rebuild();
    // Rows of w_roomres meeting `cond` in `tag` order, as they stand now.
    std::vector<long long> rows(const QString& tag, const room_condition& cond);
    // Visits the rows of w_roomres that meet `cond` in `tag` order, each as the current row,
    // while `go_on` holds before it: what a visit of rows(tag, cond) by record gives, the
    // cursor left on the last row visited (past the end when none was). In the orders whose
    // keys no step changes ("bed", "building", "room": a room's beds, place, rank and number)
    // the walk stops where `go_on` first fails, the steps changing only the row they stand
    // on; in the others the rows are taken first.
    void each_row(const QString& tag, const room_condition& cond, const std::function<bool()>& go_on,
                  const std::function<void()>& step);
    // The rows of the cursor's last fill in the order `tag` ("bed", "building", "room": keys
    // no booking changes) as record numbers, while the cursor holds that fill with no row
    // added and no rank given, or the picture's rows in that order (picture_order); null
    // otherwise, and the caller walks the cursor. The order is read from the cursor once and
    // kept while the fills give the same rooms, described alike, in the same places.
    const std::vector<long long>* filled_order(const QString& tag);
    // The values the last fill gave row `recno`, as the cursor shows them, while nothing has
    // changed the row since (and it holds none of the path's own bookings); null otherwise.
    const std::vector<xbase::value>* filled_values(const db::cursor& w, long long recno);
    bool picture_holds_fill(const db::cursor& w) const;
    // The row of room number `number` (a room's first six characters, blanks aside) as the
    // cursor's last fill placed it, 0 when no room has it; nullopt when the fill cannot tell
    // (the cursor filled otherwise since or holds added rows, a number of two rows), and
    // the caller walks the cursor.
    std::optional<long long> filled_row_of(const QString& number);
    void each_filled_row(const QString& tag, const std::vector<long long>& order, const room_condition& cond,
                         const std::function<bool()>& go_on, const std::function<void()>& step);
    // Row `recno` of a filled order meets `cond`: in the picture, on the fill's values, or on
    // the cursor (which then stands there).
    bool filled_row_passes(long long recno, const room_condition& cond);
    // The row stood on is in the walk (not taken out) and meets `cond`.
    bool stands_on(const room_condition& cond);
    void on_row(long long recno);
    // The top of the order stood in.
    void go_top();
    // The order `tag` of the picture's rows ("bed", "building", "room"), the ranks given in
    // it placed as the cursor's tags place them; null when the picture does not know it.
    const std::vector<long long>* picture_order(const QString& tag);
    // The picture's row `recno` as a condition reads it, and one of its fields written.
    room_row picture_row(long long recno);
    void put_on_picture(long long recno, const QString& field, const xbase::value& v);
    // The ranks cleared, given to the listed rooms or to the listed types, on the picture.
    // A rank as the "rorder" field holds it: the list position, three digits.
    static QString rank_text(int position);
    // The ranks a "*ORD" list gives: each item's position and its room type (an item not
    // beginning with a type left out).
    static std::vector<std::pair<int, QString>> type_ranks(const QStringList& types);
    // A listed room's item as it names the rooms (their first six characters).
    static QString listed_item(const QString& room);
    void clear_picture_ranks();
    void rank_picture_rooms(const QStringList& rooms);
    void rank_picture_types(const QStringList& types);
    // The picture's rows that meet `cond` taken out, as the cursor's rows are marked deleted,
    // the walk at the top of the room order as the cursor's marking leaves it.
    void take_out_of_picture(const room_condition& cond);
    // The orders whose keys no booking changes ("bed", "building", "room").
    static bool steady_order(const QString& tag);
    void add_pairs(int type_index, long long d);
    void finish(const QString& name, bool split);
    // The strategies' placement steps on the current row.
    void pair_step(const QString& type, int type_index);
    void shared_step(int m);
    void own_step(int grp);
    void block_rest();   // the row's free beds become fill beds
    void free_fill();    // the row's fill beds become free
    void give_back();    // the path keeps nothing in the row
    long long grow_step(int grp, long long n, bool fill);
    long long entries(int grp, long long count, bool fill, const QStringList& rooms, const QStringList& types,
                      const QStringList& buildings, const QStringList& floors, const QStringList& corridors);

    QStringList allowed_types_;
    // The house's switches a booking is written by (s_firm), read once for a run of beds.
    struct house_switches {
        bool hotel = false;           // housetype2 position 4 "Z": whole rooms
        bool khouse = false;          // housetype2 position 5 "K"
        bool spare = false;           // st_spare: the spare beds booked are counted
        bool keeps_numbers = false;   // hqinfo: the bookings keep bed numbers
        bool all_rooms = false;       // every need test passes
    };
    house_switches switches() const;
    // What the beds of one bookbeds share (null outside one; f_roomres_book.cpp).
    struct bed_run;
    bed_run* bed_run_ = nullptr;
    // Whether the room type `code` counts beds: the rule of its code, asked once for a run.
    bool type_counts_beds(const QString& code);
    // One bed of bookbeds; false when the row takes none (locked, or 200 beds), unwritten.
    bool one_bed();
    bool all_rooms() const;
    bool whole_room_house() const;   // housetype2 position 4 "Z"
    bool k_house() const;            // housetype2 position 5 "K"
    bool general_need(const work_row& w) const;
    bool group_need(const work_row& w, int n, bool counts_whole_room) const;
    int type_number(const QString& code) const;   // 1..15, 0 when not a valid type code
    bool bed_counted(const QString& code);
    db::cursor& room_bookings();

    engines::common::reservation_context& ctx_;
    f_hq& hq_;
    db::cursor* w_ = nullptr;
    bool all_rooms_ = false;
    // A picture_scope is open.
    bool picturing_ = false;
    // A written_once_scope is open; a row was written inside it.
    bool written_later_ = false;
    bool written_pending_ = false;
    // The allocation states and the host's `written` after a row written.
    void after_written();
    // The next book_init takes its position key from the top row of its own fill, as a fill
    // before it would have left it (cmd_new's first fill, left out when its rebuild serves).
    bool key_from_fill_ = false;
    // The room cursor in which no row holds a rank (rorder) since its last fill or
    // reorderdel, so that reorderdel has nothing to walk; null while one may.
    const db::cursor* ranks_clear_on_ = nullptr;
    std::unique_ptr<waiting_reservations> waiting_;
    // What the last fill of the room cursor gave, for the next to compare with.
    struct room_picture;
    std::unique_ptr<room_picture> picture_;
    // The house's rooms as lines, described, without what a stay counts in them: made from
    // the kept rows of s_room and kept while those are.
    struct room_stock;
    std::unique_ptr<room_stock> stock_;
    // The stored rows of a stored_period_scope's period.
    struct stored_period;
    std::unique_ptr<stored_period> period_;
};

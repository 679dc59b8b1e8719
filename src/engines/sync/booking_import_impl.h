// What the booking import's steps share: the run, its record and tables, the configuration
// access of the connection's house (as the reservation form) and of its guest-file house (as
// the guest form), and the reservation engine over the run's cursors.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "engines/common/reservation_context.h"
#include "platform/expr/program.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_roomres.h"
#include "framework/held_counter.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/xbase/value.h"
#include "engines/sync/booking_import.h"
#include "engines/sync/booking_record.h"
#include "engines/sync/run_context.h"

namespace engines::sync {

inline QString q(const char* s) { return QString::fromLatin1(s); }

struct booking_import::impl {
    run_context& run;
    booking_import& owner;
    std::unique_ptr<nelv> reser_cfg, guest_cfg;
    std::unique_ptr<engines::common::reservation_context> ctx;
    std::unique_ptr<f_hq> hq;
    std::unique_ptr<f_roomres> rooms;
    QString org, firm, orgc, firmc;  // the connection's house and its guest file's
    QString last_blacklist;          // the key searched last (interactive runs)

    // per booking
    bool guest_key = false;          // the booking named its guest (no billing or booked-for step)
    bool has_reservation = false;    // s_reser stands on the booking's reservation
    // While a new reservation's guest is chosen: a new guest's number and the reservation's
    // are drawn together (guest, then "reg"), the latter kept for numbers().
    bool reg_with_guest = false;
    std::optional<nelv::draw_result> reg_drawn;
    // The guest numbers drawn for the booking and the reservation number drawn with the
    // guest's, held under their counter rows' locks: the booking's save carries their raises
    // in its own commit; however the booking ends without it, they are stored alone.
    framework::held_counters counters;
    bool modifymode = false;         // an existing reservation is changed (and held)
    int path_result = 0;             // of the allotment lines: 0 no change, 1 one stay, 2 more
    std::vector<xbase::decimal> quota_need;  // one stay's rooms per room type and beds
    bool quota_refused = false;      // another desk holds the connection's allotment
    std::vector<long long> quota_locked_here;  // allotment heads this import locked itself
    // The reservation a modification or cancellation changes, held from its first read to the
    // end of the booking's save, so that no desk edits it in between.
    std::optional<long long> head_held;

    impl(run_context& r, booking_import& o) : run(r), owner(o) {}

    booking_record& rec() { return run.booking(); }
    QString text(const char* key) { return rec().text(q(key)); }
    db::cursor& t(const char* alias) { return run.table(q(alias)); }
    db::cursor& conn() { return run.connection(); }
    QString conn_text(const char* field) { return conn().text(q(field)); }
    db::cursor& head() { return t("s_reser"); }
    db::cursor& path() { return t("s_reser_p"); }
    db::cursor& guest() { return t("s_guest"); }
    const framework::globals& state() const;

    // The configuration and engine of the current connection's house (made again when the
    // house changed).
    void prepare();
    // Every field of a new row that has a rule gets its default, but those in `keep`.
    void fill_defaults(nelv& n, db::cursor& row, const QStringList& keep);
    // The fields of a table that have no rule, by the import's configuration object and
    // table, under the configuration's state they were asked in (nelv::config_state): the
    // next booking's new rows ask only the others again, until a rule or the house changes.
    struct fields_without_rule {
        unsigned long long state = 0;
        std::vector<char> none;
    };
    std::map<std::pair<const nelv*, QString>, fields_without_rule> without_rule;
    // A code of a list under the reservation form's rules: its control text, or nullopt.
    std::optional<QString> control(const QString& list, const QString& code);
    std::optional<QString> guest_control(const QString& list, const QString& code);
    // A field of s_reser that is text (a configured field name is taken only then).
    bool is_head_text(const QString& field);
    // The error noted on the reservation, when the booking has one.
    void reser_error(int number, bool allocation = false, const QString& p1 = {});
    // The 20 tables of the booking's save, all their changes dropped.
    void revert_booking();

    // steps of create_reser (booking_reser.cpp)
    void new_head(const QString& match);
    void numbers();
    void terms();
    void stay_and_guests(const QString& match);
    void new_fields();
    void shared_fields();
    void new_stay();
    void hostelworld_info();
    bool find_modified();
    QString channel_currency(const QString& currency) const;
    void rate_code();
    QString board_type();
    void board_per_night();
    void reservation_type();
    void allocate();
    // No room for the booking: error 158 on the reservation and the run, the connection's
    // alternative type where its kind switches types; the clerk allocates it by hand.
    void no_room();
    void tell_no_room();  // error 158 on the memo and the run's warning, the type left
    // Where the connection's kind switches types (is_reser position 16): the head takes `type`.
    void switch_type(const QString& type);
    // The save refused the rooms allocate() or a modification's reallocate() gave (a bed
    // another booking took on a night, as happens to a stay allocated without counting the
    // others): they go, and the booking is stored as one for which no room was left.
    void rooms_refused();
    // The connection's template for a path no room type or name gave one: "template2" for a
    // private stay, "template3" for a mixed one (each when configured), else "template1".
    QString configured_template();
    // The path's rooms made again by the room template `tpl` (the booking's "rtypeused" when
    // it names the room types): true when allocated; else the path is without rooms, the
    // ones it held (a modified booking's) released, its persons and room types kept.
    bool allocate_by_template(const QString& tpl);
    // The allocation taken back: the path's room bookings dropped, its row as the allocation
    // found it once its former rooms were off (but for the fields a step after the
    // allocation changed).
    void drop_rooms();
    std::vector<xbase::value> path_before_rooms, path_with_rooms;  // the path row around cmd_new
    bool rooms_allocated = false;  // the booking's rooms are the import's allocation, not yet stored
    QString log_before_final;      // the head's change log before the booking's derivation
    void genius();
    void package();
    // the allotment, activity and meeting-room lines (booking_lines.cpp)
    enum class allotment_head { found, missing, held };
    allotment_head find_allotment();
    void write_hold(db::cursor& holds, const QString& ident, const xbase::date& day, const std::vector<xbase::decimal>& out,
                    const xbase::datetime& stamp);
    static QString channel_base(const QString& number);
    // A row marked by an import of this booking (its channel number, any -NN counter).
    bool written_by_booking(const QString& marker);
    void release_allotments();
    void release_head();
    // a catalogue request (booking_catalogue.cpp)
    bool catalogue(const QString& match);
    // a modified booking (booking_modify.cpp)
    void modify_reser(const QString& match);
    // The modification's change list in front of the mail text (the time it was made, its
    // lines, the mail text behind), kept while the save may still refuse its new rooms.
    struct modify_changes {
        QString stamp, lines, behind;
    };
    std::optional<modify_changes> change_list;
    void write_change_list();
    static constexpr const char* failed_allocation_line = "FAILED AUTOMATIC ROOM ALLOCATION";
    QString label(const char* field);
    void reallocate(QString& changes);
    // steps of create_path (booking_path.cpp)
    void person_split(int path_result);
    void private_units();

    // invoice positions (booking_bills.cpp)
    // A crsimport entry: its kind ("I" line, "P" agreement), the line's origin, billed by
    // rule, locked, and its value formula compiled once ("#val" bound as a number).
    struct crs_entry {
        QChar kind = u' ';
        QChar builder = u' ';
        bool by_rule = false, locked = false;
        expr::program formula;
    };
    std::map<QString, std::optional<crs_entry>> crs_cache;
    const crs_entry* crs(const QString& article);
    xbase::decimal crs_value(const crs_entry& e, const xbase::decimal& v);
    QString journal_mode(bool& writes);
    QString line_text();
    void bill_line(int jnumber, const QString& currency);
    void line_amounts(const xbase::decimal& price, const xbase::decimal& amount, const xbase::decimal& quantity,
                      const QString& currency);
    void article_fields(const QString& article);
    void crs_agreement(const crs_entry& e, const QString& article, xbase::decimal total, xbase::decimal price,
                       const QString& currency);
    bool crs_block(int jnumber, const QString& currency, bool lines);
    // payments (booking_payment.cpp)
    QString reser_number();
    void main_bill();
    bool payment_due(bool reservation);
    // A web payment the reservation is owed: the transaction type (two characters of the
    // kind's is_reser entry), the hand-over values, the desk of automatic billing and the
    // provider's reference, as the booking brought them.
    struct owed_payment {
        QString code;
        xbase::decimal amount;
        QString currency;
        bool paid = false, paid_only = false;
        QString desk, provider, merchant, transaction;
        xbase::decimal total;
    };
    // store_failed: the store refused the posting (its error in `store_error`), not a rule
    enum class pay_result { booked, made_elsewhere, skipped, other_currency, not_booked, store_failed };
    // The payment of is_reser columns `at`..`at`+1 into the head's list of owed payments,
    // stored with the booking (nothing for blank columns).
    void owe_payment(const QString& entry, int at, const QString& autopos = {});
    void owe_payments(bool reservation, bool cancelled);
    // Books the head's owed payments in their order, each clearing its entry in its own
    // transaction; one that is not booked is dropped (and told) under the reservation's lock,
    // one left while another desk holds the reservation or the store refused its posting
    // (told with the store's error). The number booked.
    int pay_owed();
    pay_result book_payment(const owed_payment& p, const QString& jmatch, const QString& control,
                            const std::function<QString(db::cursor&)>& on_reservation, QString* store_error = nullptr);
    std::vector<owed_payment> owed_of(const QString& stored);
    QString owed_text(const std::vector<owed_payment>& list);
    enum class drop_result { dropped, changed, held };
    drop_result drop_owed(const QString& stored, const QString& rest);
    void bill_after(bool reservation, bool cancelled);
    // web-shop orders (booking_shop.cpp)
    bool find_order_reservation();
    void order_board();
    xbase::decimal main_bill_amount();

    // steps of the guest selection (booking_guest.cpp)
    void select_guest();
    bool find_guest(const QString& number);
    std::optional<QString> guest_by_mail(const QString& mail);
    bool on_stoplist(const QString& mail);
    QString address_note();
    QString match_code_of();
    void billing_guest();
    void booked_for_guest();
    QString draw_guest_number();
    QString new_guest(std::initializer_list<std::pair<const char*, QString>> fields);
    void nation_rule(db::cursor& g, const QString& nation2);
    void guest_code(db::cursor& g);
    // The guest form's house and name, switched for a guest's creation.
    struct guest_scope {
        impl& d;
        QString previous;
        explicit guest_scope(impl& x);
        ~guest_scope();
    };
};

// The form name of configuration lookups, given back however the step ends.
struct form_name {
    run_context& run;
    QString previous;
    form_name(run_context& r, const QString& name) : run(r), previous(r.switch_config_form(name)) {}
    ~form_name() { run.switch_config_form(previous); }
    form_name(const form_name&) = delete;
    form_name& operator=(const form_name&) = delete;
};

// Upper case, all blanks removed: how names, streets and post codes are compared.
QString squeeze(const QString& s);

}  // namespace engines::sync

// sync_run: one synchronisation run (internet_do_all) over the enabled channel connections,
// the engine behind the synchronisation form M_INTERNET, which hqdesk starts from its button
// and kovauto once, unattended. It works in the form's data session and configuration
// object and implements run_context for the downloads, the booking import and the uploads,
// which it calls by name through channel_table.
//
// A run: the dial-up line when one is set up; the download pass over w_internet (the
// enabled s_internet rows in the order in_server, in_house, id); for every house downloaded
// the guest mirror, the formula prices and the floating allotments (house_walks); the upload
// pass, block by block (equal in_server and in_house), whose upload sequence runs on the
// block's last connection and, after an allotment upload that sent, downloads the block again
// (at most `repeat_cap` times, then a warning). Every allotment head of a visited house and
// every visited connection row stays locked until the run ends; the locks, the HTTP client's
// connections, the socket and the line are let go however it ends.
//
// One object serves the form's runs for its life, and keeps between passes and runs what an
// idle run would otherwise read again: the connections' work copy w_internet (with each
// connection's stored record number) while s_internet stands as it was read (db::table_stamp,
// its change count: any write of a connection, this session's own too, reads it again), and
// the status texts and each house's pseudo-fields' defaults while the configuration stands
// (nelv::config_state). A run that ends by an exception drops the copy. Within a run a
// house's allotment heads are sought again only once s_quota's file moved.
//
// What it tells goes to its host (the window) and, unattended, errors to the run log
// kovautoerror.txt. No text it shows, logs or warns of carries a connection's credentials.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "engines/sync/booking_record.h"
#include "engines/sync/house_set.h"
#include "engines/sync/run_context.h"
#include "framework/framework_fwd.h"
#include "framework/house_key.h"

namespace os {
class dial_line;
}

namespace engines::sync {

class house_walks;

class sync_run : public run_context {
public:
    // What the window shows; every call is optional.
    class host {
    public:
        virtual ~host() = default;
        virtual void status_changed(const QStringList& lines) { (void)lines; }  // StatusDisplay, last line selected
        virtual void error_changed(const QString& text) { (void)text; }         // ErrorDisplay; empty: hidden
        virtual void buttons_enabled(bool on) { (void)on; }                     // set_button_status
        virtual void show_warnings(const QString& text) { (void)text; }        // m_warnings (interactive)
        virtual void save_failed(const QString& text) { (void)text; }          // "Nelv - Please notify" (interactive)
        virtual void idle() {}                                                  // between steps: let the window repaint
    };

    struct options {
        QString root;                 // the installation's folder
        bool autorun = false;         // unattended
        QString log_file;             // the run log; empty: <program>error.txt in the program folder
        QString user;                 // stamped into what the run writes; empty: g_user
        host* ui = nullptr;
        os::dial_line* dial = nullptr;    // nullptr: no line
        net::http_client* http = nullptr;
        std::function<void()> close_connections;  // the HTTP client's kept connections
        std::function<void()> close_socket;       // the socket member, once made
        int repeat_cap = 20;          // repeated downloads of one block
        // the house walks, replaceable in tests; empty: house_walks on the session's installation
        std::function<void(const QString& walk, const QString& house)> walk;
    };

    sync_run(db::session& s, nelv& config, options o);
    ~sync_run() override;

    // --- the run
    int internet_do_all();  // 1: without error, 0: failed, -1: dialling failed (nothing done)
    bool running() const { return running_; }
    bool internet_loop_servers(bool only_do_one_first_download, bool skip_first_download, bool show_total_count);
    int internet_one_download();

    // --- reporting
    void internet_error_handling(int number, int default_number, const QString& p1 = {}, const QString& p2 = {},
                                 const QString& p3 = {});
    void display_error(int number, const QString& text);
    void add_reser_error(int number, bool allocation_not_possible, const QString& p1 = {}, const QString& p2 = {},
                         const QString& p3 = {}) override;
    void warnings_init();
    void warnings_add(const QString& text_or_number, const QString& p1 = {}, const QString& p2 = {}, const QString& p3 = {});
    void warnings_display();
    void display_status(const QString& text, int placement = 0);
    void display_fields_init();
    // Runs the notification command of code list in_msg `code` (its control text) in the
    // evaluator's sandbox; nothing when the code or its text is missing.
    void notify(const QString& code);
    // The in_error text of `number` with #1..#3 filled in; empty when it has none.
    QString error_text(int number, const QString& p1 = {}, const QString& p2 = {}, const QString& p3 = {});
    QString status_text(const QString& code);

    // --- what a run leaves
    const QStringList& status_lines() const { return status_; }
    const QString& error_shown() const { return error_; }
    const QString& warnings_text() const { return warnings_; }
    int booking_count() const { return booking_count_; }
    house_set& map() { return map_; }
    house_set& map_no_float() { return map_no_float_; }
    house_set& map_no_upload() { return map_no_upload_; }
    nelv& config() override { return config_; }
    const QString& corg() const { return corg_; }
    const QString& cfirm() const { return cfirm_; }
    // The names of the pseudo-fields' defaults: reservation fields that receive a booking's
    // fromd, promotion code and sub-code.
    const QString& fromd() const { return fromd_; }
    const QString& pcode() const { return pcode_; }
    const QString& psubcode() const { return psubcode_; }

    // --- run_context
    db::session& session() override { return s_; }
    QString root() const override { return o_.root; }
    bool autorun() const override { return o_.autorun; }
    db::cursor& connection() override;
    db::cursor& stored_connection() override;
    QString house() const override { return framework::house_key(corg_, cfirm_).key(); }
    QString server_type() const override { return server_type_; }
    void error(int number, int default_number, const QString& p1 = {}, const QString& p2 = {}, const QString& p3 = {}) override
    {
        internet_error_handling(number, default_number, p1, p2, p3);
    }
    void user_message(const QString& code) override { notify(code); }
    void warning(const QString& text_or_number, const QString& p1 = {}, const QString& p2 = {}, const QString& p3 = {}) override
    {
        warnings_add(text_or_number, p1, p2, p3);
    }
    void status(const QString& line) override { display_status(line); }
    void status_line(const QString& text, int placement) override { display_status(text, placement); }
    void hold_uploads(const QString& org_firm) override { map_no_upload_.add(org_firm); }
    void hold_floats(const QString& org_firm) override { map_no_float_.add(org_firm); }
    booking_record& booking() override { return booking_; }
    int import_booking() override;
    int import_booking(int booking_error, const QString& error_param) override;
    int booking_error() const override { return booking_error_; }
    QString booking_error_param() const override { return booking_error_param_; }
    std::unique_ptr<hw_socket>& socket() override { return socket_; }
    db::cursor& table(const QString& alias) override;
    save_result save_rows(bool room_taken_kept) override;
    QString switch_config_form(const QString& name) override;
    hand_over& hand_over_members() override { return hand_over_; }
    net::http_client& http() override;

    // The twenty tables update_rows stores, in its order.
    static const QStringList& saved_tables();

private:
    struct row {
        long long recno = 0;        // in w_internet
        std::size_t place = 0;      // w_internet's rows before it in the cursor's order
        long long stored = 0;       // the connection's record in s_internet once sought; 0: not yet, or not stored
        QString id, server, house;  // server and house without trailing blanks
    };
    // The reservation fields of one house's pseudo-fields (fromd, pcode, psubcode) and the
    // configuration's state they were found under (0: by a computed default, not kept), and
    // the run that last asked it: within one run they stand.
    struct house_fields {
        unsigned long long state = 0;
        long long run = 0;
        std::array<QString, 3> names;
    };
    struct pass_state;
    enum class step { next, failed };

    void open_tables();
    void build_rows();
    void leave_rows();
    void drop_rows();
    void end_pass();
    void release_all();
    void hang_up();  // the channels' connections and the socket closed
    bool visit(const row& r, bool skip_first_download, pass_state& p);
    bool lock_house(const framework::house_key& house);
    bool lock_connection(row& r);
    void stand_on_stored(const row& r, bool read_again);
    void set_connection_context();
    int upload_sequence(bool first);
    void walk(const QString& name);
    QString redact(const QString& text);
    void log_record(const QString& text);
    QString house_warning(bool pending, const QString& shown) const;
    QString fill_out(QString text, const QString& p1, const QString& p2, const QString& p3) const;
    bool go_row(std::size_t i);

    db::session& s_;
    nelv& config_;
    options o_;
    std::unique_ptr<hw_socket> socket_;  // added by init_socket, let go at the end of each pass and run
    int booking_error_ = 0;              // the download's error of the booking being imported
    QString booking_error_param_;
    std::unique_ptr<house_walks> walks_;
    // The enabled connections in the run's order and their work copy, kept open between
    // passes and runs: its fill and the stamp of s_internet it was read under.
    std::vector<row> rows_;
    db::cursor* w_internet_ = nullptr;
    long long rows_fill_ = 0;
    unsigned long long rows_stamp_ = 0;
    bool in_pass_ = false;
    std::size_t current_ = 0;  // the row of rows_ the pass stands on
    // s_internet is to stand on the current row's record when next asked for (read again:
    // first asked for since its lock was taken)
    std::optional<bool> stand_;
    // Per house its allotment heads (by number, in key order) as read under s_quota's stamp,
    // kept between runs while the stamp stands, and whether the run holds them
    struct house_heads {
        unsigned long long stamp = 0;
        std::vector<long long> recnos;
        bool read = false, held = false;
    };
    std::map<QString, house_heads> heads_;
    std::map<QString, QStringList> secrets_;  // per connection id: what never reaches a text, with the copy
    // what a run looks up again and again, kept while the configuration stands: status texts
    // by code (under the state asked at the run's start) and the pseudo-fields by house
    std::map<QString, QString> status_texts_;
    unsigned long long status_state_ = 0;
    std::map<QString, house_fields> pseudo_fields_;
    long long runs_ = 0;  // the runs begun
    QString corg_, cfirm_, server_type_, fromd_, pcode_, psubcode_;
    QStringList status_;
    QString error_, warnings_;
    int booking_count_ = 0;
    bool running_ = false;
    house_set map_, map_no_float_, map_no_upload_;
    booking_record booking_;
    hand_over hand_over_;
};

}  // namespace engines::sync

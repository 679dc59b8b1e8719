#include "engines/sync/sync_run.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "framework/error_handler.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/data_stamp.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "engines/sync/channel_table.h"
#include "engines/sync/configured_selection.h"
#include "platform/os/dial_line.h"
#include "platform/xbase/text_literal.h"
#include "engines/sync/house_walks.h"
#include "engines/sync/hw_socket.h"
#include "engines/sync/run_errors.h"

namespace engines::sync {

namespace {

using xbase::s;

QString right_trimmed(QString t)
{
    while (!t.isEmpty() && t.back() == u' ')
        t.chop(1);
    return t;
}

// The text `key` stands for in `cases`; `otherwise` when it is none of them.
QString case_of(const QString& key, std::initializer_list<std::pair<const char*, const char*>> cases, const QString& otherwise)
{
    for (const auto& [from, to] : cases)
        if (key == QLatin1StringView(from))
            return s(to);
    return otherwise;
}

// Aliases of the form that are views of another table.
QString table_of(const QString& alias)
{
    return case_of(alias, {{"s_guest1", "s_guest"}, {"s_ptype", "s_article"}, {"s_pricelist1", "s_pricelist"}}, alias);
}

// The channel type's name by in_stype.
QString type_name(const QString& stype)
{
    return case_of(stype.trimmed(), {{"N", "ntak"}, {"H", "howo"}, {"E", "hoe"}, {"W", "hw"}}, s("nelv"));
}

}  // namespace

struct sync_run::pass_state {
    std::optional<QString> last_server, last_house;
    bool did_one_upload = false;  // the block had its first upload sequence
    int bookings_before_upload = 0;
    int steps = 0;                // rows visited in the block since its last end
    int total = 0;                // bookings of the pass
    int repeats = 0;              // repeated visits of the block
};

const QStringList& sync_run::saved_tables()
{
    static const QStringList t{s("s_guest"),   s("s_reser"),    s("s_reser_d"),  s("s_reser_bo"), s("s_reser_p"),
                               s("s_dates"),   s("s_auto"),     s("s_internet"), s("s_quota"),    s("s_quota_d"),
                               s("s_jhead"),   s("s_journal"),  s("s_inquiry"),  s("c_number"),   s("s_reser_hq"),
                               s("s_reser_pr"), s("s_guest_st"), s("s_reser_a"),  s("s_reser_cr"), s("s_spool")};
    return t;
}

sync_run::sync_run(db::session& ses, nelv& config, options o) : s_(ses), config_(config), o_(std::move(o))
{
    if (o_.user.isEmpty())
        o_.user = framework::g().user.g_user;
    walks_ = std::make_unique<house_walks>(s_.inst_ptr(), o_.root, o_.user);
    if (o_.autorun)
        walks_->set_error_file(o_.log_file.isEmpty() ? framework::unattended_log_file() : o_.log_file);
}

sync_run::~sync_run()
{
    drop_rows();
}

void sync_run::open_tables()
{
    for (const QString& alias : saved_tables())
        table(alias);
    table(s("s_firm"));
    table(s("s_rstatus"));
    table(s("s_cc"));
}

db::cursor& sync_run::table(const QString& alias)
{
    if (db::cursor* c = s_.find(alias))
        return *c;
    const bool buffered = saved_tables().contains(alias) || alias == u"s_rstatus" || alias == u"s_cc";
    db::cursor& c = s_.open(table_of(alias), alias, buffered ? db::buffering::table : db::buffering::row);
    // the orders the form works in
    static const std::map<QString, QString> orders{{s("s_journal"), s("ident")}, {s("s_reser_a"), s("regdate")},
                                                   {s("s_reser_cr"), s("period1")}, {s("s_auto"), s("ident2")},
                                                   {s("s_ptype"), s("ptype")}, {s("s_inquiry"), QString()}};
    const auto it = orders.find(alias);
    const QString order = it == orders.end() ? s("lkey") : it->second;
    if (!order.isEmpty()) {
        try {
            c.set_order(order);
        } catch (const db::error&) {
            // an older table without the tag: its natural order
        }
    }
    return c;
}

db::cursor& sync_run::connection()
{
    if (!in_pass_)
        throw std::logic_error("w_internet: no pass is running");
    return *w_internet_;
}

db::cursor& sync_run::stored_connection()
{
    db::cursor& c = table(s("s_internet"));
    // on the pass's connection when first asked for after a visit began
    if (const std::optional<bool> read_again = std::exchange(stand_, std::nullopt); read_again && in_pass_)
        stand_on_stored(rows_[current_], *read_again);
    return c;
}

net::http_client& sync_run::http()
{
    if (!o_.http)
        throw std::logic_error("the synchronisation run has no HTTP client");
    return *o_.http;
}

int sync_run::import_booking() { return channel_table::call(s("create_main"), *this, 0); }

int sync_run::import_booking(int booking_error, const QString& error_param)
{
    booking_error_ = booking_error;
    booking_error_param_ = error_param;
    const int r = import_booking();
    booking_error_ = 0;
    booking_error_param_.clear();
    return r;
}

QString sync_run::switch_config_form(const QString& name)
{
    const QString before = config_.owner().form_name;
    config_.set_form_name(name);
    return before;
}

// --- the run ------------------------------------------------------------------------------

int sync_run::internet_do_all()
{
    if (running_)
        return 0;  // a second start while the run goes
    running_ = true;
    ++runs_;
    // The configuration's lookups are checked against their files once a run: another desk's
    // change counts from the next run, this desk's own writes at once.
    const nelv::call lookups(config_);
    if (o_.ui)
        o_.ui->buttons_enabled(false);
    display_fields_init();
    warnings_init();
    // the status texts of the runs before while the configuration stands as they read it
    if (const unsigned long long state = config_.config_state(); state == 0 || state != status_state_) {
        status_texts_.clear();
        status_state_ = state;
    }
    bool dialled = false;
    if (o_.dial && !o_.dial->entry().isEmpty()) {
        display_status(status_text(s("0")).trimmed());
        if (!o_.dial->connected()) {
            const int rc = o_.dial->connect();
            if (rc != 0) {
                if (o_.ui)
                    o_.ui->buttons_enabled(true);
                internet_error_handling(rc, in_error::no_rsa, o_.dial->entry());
                running_ = false;
                return -1;
            }
            dialled = true;
        }
    }
    map_.clear();
    map_no_float_.clear();
    map_no_upload_.clear();
    booking_count_ = 0;
    bool ok = false;
    try {
        open_tables();
        ok = internet_loop_servers(true, false, false);
        if (ok && !framework::g().inst.g_mysql.trimmed().isEmpty())
            walk(s("mysqlsync"));
        if (ok)
            walk(s("update_prices"));
        if (ok) {
            walk(s("update_floats"));
            ok = internet_loop_servers(false, true, true);
        }
    } catch (...) {
        // whatever ends the run lets go of its locks, its connections and its line, and of
        // the connections' copy, which a pass may have left half visited
        drop_rows();
        release_all();
        if (dialled && o_.dial->connected())
            o_.dial->disconnect();
        running_ = false;
        if (o_.ui)
            o_.ui->buttons_enabled(true);
        throw;
    }
    release_all();
    if (dialled && o_.dial->connected())
        o_.dial->disconnect();
    if (o_.ui)
        o_.ui->buttons_enabled(true);
    warnings_display();
    running_ = false;
    return ok ? 1 : 0;
}

void sync_run::release_all()
{
    leave_rows();
    for (auto& [house, h] : heads_)
        h.held = false;
    s_.unlock_all();
    hang_up();
}

void sync_run::hang_up()
{
    if (o_.close_connections)
        o_.close_connections();
    if (o_.close_socket)
        o_.close_socket();
    if (socket_)
        socket_->disconnect();
}

// The pass's connections: the work copy of the last pass or run while s_internet stands as it
// was read then (its stamp: the table's change count, which any write of a connection moves,
// this session's own too, a connection stamped or its in_count advanced), else read again,
// refilled in place.
void sync_run::build_rows()
{
    const QString alias = s("w_internet");
    const unsigned long long stamp = db::table_stamp(s_, table(s("s_internet")));
    const bool kept = w_internet_ && s_.find(alias) == w_internet_ && w_internet_->fill_number() == rows_fill_ &&
                      !w_internet_->has_pending() && stamp == rows_stamp_;
    in_pass_ = true;
    current_ = 0;
    if (kept)
        return;
    rows_.clear();
    secrets_.clear();
    // in the run's order as the store sorts, so that a pass mostly steps on to the next row
    w_internet_ = &s_.query(alias, s("SELECT * FROM s_internet WHERE is_enabled = ? ORDER BY in_server, in_house, id"),
                            {xbase::value(true)}, db::query_mode::work);
    rows_fill_ = w_internet_->fill_number();
    rows_stamp_ = stamp;
    for (bool on = w_internet_->go_top(); on && !w_internet_->eof(); on = w_internet_->skip())
        rows_.push_back(row{w_internet_->recno(), rows_.size(), 0, w_internet_->text(s("id")),
                            right_trimmed(w_internet_->text(s("in_server"))), right_trimmed(w_internet_->text(s("in_house")))});
    // in plain character order, whatever collation the store has
    std::stable_sort(rows_.begin(), rows_.end(), [](const row& a, const row& b) {
        if (const int c = QString::compare(a.server, b.server, Qt::CaseSensitive); c != 0)
            return c < 0;
        if (const int c = QString::compare(a.house, b.house, Qt::CaseSensitive); c != 0)
            return c < 0;
        return QString::compare(a.id, b.id, Qt::CaseSensitive) < 0;
    });
}

// The pass ends; the copy stays for the next.
void sync_run::leave_rows()
{
    in_pass_ = false;
    stand_.reset();
}

void sync_run::drop_rows()
{
    leave_rows();
    if (w_internet_ && s_.find(s("w_internet")) == w_internet_)
        s_.close(s("w_internet"));
    w_internet_ = nullptr;
    rows_.clear();
    secrets_.clear();
}

bool sync_run::go_row(std::size_t i)
{
    const bool on = w_internet_->on_row();
    const long long at = on ? w_internet_->recno() : 0;
    const std::size_t from = current_;
    current_ = i;
    if (at == rows_[i].recno)
        return true;
    // the row after the one the cursor stands on: one step
    if (on && from < rows_.size() && rows_[from].recno == at && rows_[from].place + 1 == rows_[i].place &&
        w_internet_->skip() && w_internet_->recno() == rows_[i].recno)
        return true;
    // the copy's first row (a pass begins): from the top, whose read holds the next rows too,
    // where one row by its number would leave the pass's steps to read from there
    if (rows_[i].place == 0 && w_internet_->go_top() && w_internet_->recno() == rows_[i].recno)
        return true;
    return w_internet_->go_record(rows_[i].recno);
}

void sync_run::end_pass()
{
    hang_up();
    leave_rows();
}

bool sync_run::internet_loop_servers(bool only_do_one_first_download, bool skip_first_download, bool show_total_count)
{
    build_rows();
    pass_state p;
    std::size_t i = 0;
    while (i < rows_.size()) {
        const row r = rows_[i];
        go_row(i);
        if (!visit(r, skip_first_download, p)) {
            end_pass();
            return false;
        }
        p.last_server = r.server;
        p.last_house = r.house;
        ++i;
        if (only_do_one_first_download)
            continue;
        const bool block_end = i >= rows_.size() || rows_[i].server != r.server || rows_[i].house != r.house;
        if (!block_end)
            continue;
        if (p.bookings_before_upload > 0 || !p.did_one_upload) {
            go_row(i - 1);
            set_connection_context();
            const bool first = !p.did_one_upload;
            const int allotments = upload_sequence(first);
            p.did_one_upload = true;
            p.bookings_before_upload = 0;
            if (allotments == std::numeric_limits<int>::min() || allotments < 0) {
                end_pass();
                return false;
            }
            if (allotments > 0) {
                if (p.repeats < o_.repeat_cap) {
                    ++p.repeats;
                    i -= std::size_t(p.steps);  // back to the block's first row
                } else {
                    warnings_add(QString::number(in_error::repeats_capped), r.server, r.house, QString::number(o_.repeat_cap));
                }
            }
        }
        p.steps = 0;
    }
    end_pass();
    booking_count_ += p.total;
    if (show_total_count) {
        display_status(status_text(s("4")).trimmed() + s(": ") + QString::number(booking_count_));
        if (booking_count_ > 0)
            notify(o_.autorun ? s("S") : s("SI"));
    }
    return true;
}

bool sync_run::visit(const row& r, bool skip_first_download, pass_state& p)
{
    if (!p.last_server || *p.last_server != r.server) {
        display_status(s("Server: ") + r.server.trimmed());
        p.did_one_upload = false;
        p.bookings_before_upload = 0;
        p.repeats = 0;
    } else if (!p.last_house || *p.last_house != r.house) {
        p.did_one_upload = false;
        p.bookings_before_upload = 0;
        p.repeats = 0;
    }
    db::cursor& w = *w_internet_;
    const framework::house_key house = framework::house_key::of_row(w);  // as the connection stores it
    if (!lock_house(house) || !lock_connection(rows_[current_]))
        return false;
    ++p.steps;
    set_connection_context();
    // the working values of one connection's bookings start afresh
    hand_over_ = hand_over{};
    if (server_type_ == u"hw")
        channel_table::call(s("init_socket"), *this);
    if (server_type_ != u"ntak")
        channel_table::call(s("control_init_") + server_type_, *this);
    int bookings = 0;
    if (skip_first_download && !p.did_one_upload) {
        bookings = 0;
    } else if (!w.text(s("in_path")).trimmed().isEmpty()) {
        map_.add(house.key());
        if (server_type_ != u"ntak")
            channel_table::call(s("internet_pending_payments"), *this);
        bookings = internet_one_download();
        if (bookings < 0)
            return false;
    }
    p.total += bookings;
    p.bookings_before_upload += bookings;
    return true;
}

// Every allotment head of the house locked. Its heads are sought again unless they were read
// under s_quota's stamp as it stands (its change count where hqvar keeps one, so that a booking
// elsewhere in the file leaves them; any write of a head moves it): a head stored meanwhile is
// locked at the house's next visit, in this run or the next.
bool sync_run::lock_house(const framework::house_key& house)
{
    db::cursor& q = table(s("s_quota"));
    const unsigned long long stamp = db::table_stamp(s_, q);
    house_heads& h = heads_[house.key()];
    if (h.stamp == stamp && h.held)
        return true;
    if (!h.read || h.stamp != stamp) {
        q.set_order(s("lkey"));
        h.recnos = q.records_under({xbase::value(house.org()), xbase::value(house.firm())});
        h.stamp = stamp;
        h.read = true;
    }
    h.held = false;
    // By number: only a head another desk holds is read, for the message that names it.
    for (const long long recno : h.recnos) {
        if (q.lock(recno))
            continue;
        q.go_record(recno);
        internet_error_handling(0, in_error::quota_locked,
                                q.text(s("org")).trimmed() + u'/' + q.text(s("firm")).trimmed() + u'/' + q.text(s("reg")).trimmed());
        return false;
    }
    h.held = true;
    return true;
}

// The connection's own record locked, by its number once it is known; read under its lock
// when first asked for.
bool sync_run::lock_connection(row& r)
{
    db::cursor& c = table(s("s_internet"));
    if (r.stored == 0) {
        c.set_order(s("lkey"));
        if (!c.seek_fields({xbase::value(r.id)}, db::seek_mode::exact))
            return true;  // not stored: processed all the same, unlocked
        r.stored = c.recno();
    }
    if (!c.lock(r.stored)) {
        internet_error_handling(0, in_error::internet_locked, r.id.trimmed());
        return false;
    }
    stand_ = true;
    return true;
}

// s_internet on the connection's own record, whose in_count the downloads read: read again
// with `read_again`, else only when the cursor stands elsewhere (the record is the run's,
// locked, and written through this cursor alone). A record gone meanwhile is sought by its id
// and not found, as one never stored.
void sync_run::stand_on_stored(const row& r, bool read_again)
{
    db::cursor& c = table(s("s_internet"));
    if (r.stored > 0) {
        if (!read_again && c.on_row() && c.recno() == r.stored)
            return;
        try {
            c.go_record(r.stored);
            return;
        } catch (const db::error&) {
        }
    }
    c.set_order(s("lkey"));
    c.seek_fields({xbase::value(r.id)}, db::seek_mode::exact);
}

void sync_run::set_connection_context()
{
    db::cursor& w = *w_internet_;
    corg_ = w.text(s("org"));
    cfirm_ = w.text(s("firm"));
    config_.set_house(corg_, cfirm_);
    // the house's answers: asked once a run, and those of the runs before while the
    // configuration stands as they read it
    house_fields& kept = pseudo_fields_[framework::house_key(corg_, cfirm_).key()];
    if (kept.run != runs_) {
        kept.run = runs_;
        const nelv::call lookups(config_);
        const unsigned long long state = config_.config_state();
        if (state == 0 || kept.state != state) {
            bool computed = false;
            // a configured name of a reservation field: only a text column of s_reser
            const auto pseudo = [&](const char* field) {
                const xbase::value v = config_.default_value(s(field), xbase::value(s("  ")));
                // a computed default ("*f", "*user") may name another field next time
                computed = computed || (config_.default_st && config_.c_check().text(s("adefault")).trimmed().startsWith(u'*'));
                return v.is_text() ? configured_selection::reser_text_field(s_, v.text()) : QString();
            };
            kept.names = {pseudo("fromd"), pseudo("pcode"), pseudo("psubcode")};
            kept.state = computed ? 0 : state;
        }
    }
    fromd_ = kept.names[0];
    pcode_ = kept.names[1];
    psubcode_ = kept.names[2];
    server_type_ = type_name(w.text(s("in_stype")));
    if (!stand_)
        stand_ = false;
}

int sync_run::internet_one_download()
{
    connection();  // a pass is running
    display_status(rows_[current_].id.trimmed() + s(": ") + status_text(s("2")).trimmed());
    return channel_table::call(s("internet_one_download_") + server_type_, *this, 0);
}

// The uploads of a block on its last connection: the allotment upload's result, or INT_MIN
// after an upload failed.
int sync_run::upload_sequence(bool first)
{
    db::cursor& w = *w_internet_;
    // a path is set when its field holds anything but blanks
    const auto has = [&w](const QString& path) {
        const QString t = w.text(path);
        return std::any_of(t.cbegin(), t.cend(), [](QChar c) { return !c.isSpace(); });
    };
    static const QString in_stype = s("in_stype"), in_path_ex = s("in_path_ex"), in_path_un = s("in_path_un");
    const bool own = w.text(in_stype).trimmed() == u"A";
    const int failed = std::numeric_limits<int>::min();
    struct upload {
        QString path;
        QString name;
        bool only_first;
    };
    static const upload uploads[] = {{s("in_path_pr"), s("internet_one_upload_prices"), true},
                                     {s("in_path_ac"), s("internet_one_upload_extras"), false},
                                     {s("in_path_mr"), s("internet_one_upload_mr"), false},
                                     {s("in_path_hk"), s("internet_one_upload_hk"), false},
                                     {s("in_path_wr"), s("internet_one_upload_wr"), false},
                                     {s("in_path_dn"), s("internet_one_upload_dn"), false}};
    for (const upload& u : uploads) {
        if (!own || (u.only_first && !first) || !has(u.path))
            continue;
        if (channel_table::call(u.name, *this) < 0)
            return failed;
        if (o_.ui)
            o_.ui->idle();
    }
    channel_table::call(s("internet_one_upload_tripadv"), *this);
    int allotments = 0;
    const QString key = framework::house_key(corg_, cfirm_).key();
    if (map_no_upload_.contains(key))
        warnings_add(house_warning(true, house_set::shown(key)));
    else if (has(in_path_ex))
        allotments = channel_table::call(s("internet_one_upload"), *this);
    if (own && has(in_path_ex) && has(in_path_un))
        channel_table::call(s("internet_one_upload_units"), *this);
    return allotments < 0 ? failed : allotments;
}

void sync_run::walk(const QString& name)
{
    for (const QString& house : map_.keys()) {
        if (name == u"update_floats") {
            if (map_no_upload_.contains(house))
                continue;
            if (map_no_float_.contains(house)) {
                warnings_add(house_warning(false, house_set::shown(house)));
                continue;
            }
            display_status(status_text(s("6")).trimmed() + u' ' + house_set::shown(house));
        }
        if (o_.walk) {
            o_.walk(name, house);
        } else if (name == u"mysqlsync") {
            walks_->mysqlsync({house});
        } else if (name == u"update_prices") {
            walks_->update_prices({house});
        } else {
            QString message;
            // the desk is told of a night that could not be saved; unattended it is in the error file
            if (!walks_->update_float(house, &message) && !o_.autorun && o_.ui)
                o_.ui->save_failed(message);
        }
        if (o_.ui)
            o_.ui->idle();
    }
}

QString sync_run::house_warning(bool pending, const QString& shown) const
{
    const bool german = framework::g().inst.g_language == u"D ";
    QStringList lines{s("-----")};
    if (pending && german)
        lines << QStringLiteral("Eine Buchung ist noch im Zahlungsprozess in %1.").arg(shown)
              << s("Deshalb wurden die Kontingente nicht aktualisiert.") << s("Bitte in etwa 15 Minuten nochmals versuchen!");
    else if (pending)
        lines << QStringLiteral("There is a pending booking waiting for payment in %1.").arg(shown)
              << s("Therefore allotments haven't been updated.") << s("Please retry in about 15 minutes!");
    else if (german)
        lines << QStringLiteral("Es konnte nicht f\u00fcr alle Buchungen von %1 die Belegung bestimmt werden.").arg(shown)
              << QStringLiteral("Float-Kontingente k\u00f6nnen deshalb f\u00fcr %1 nicht berechnet werden.").arg(shown)
              << QStringLiteral("Bitte vor der n\u00e4chsten Buchungsabholung oder Float-Kontingentberechnung unbedingt die "
                                "offenen Buchungen in die Belegung \u00fcbernehmen!");
    else
        lines << QStringLiteral("Some bookings in %1 couldn't be allocated.").arg(shown)
              << QStringLiteral("Therefore float allotments in %1 can't be calculated.").arg(shown)
              << s("Please allocate open bookings before the next booking download or float allotment calculation!");
    lines << s("-----");
    return lines.join(s("\r\n"));
}

}  // namespace engines::sync

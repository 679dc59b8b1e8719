// A data session: one per form (and one per engine run outside forms). It holds one
// connection to the three databases of an installation, the cursors open under their
// aliases, the selected cursor, the work cursors (private to the session, dropped with
// it), transactions across the databases and the session's record locks.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/trigger_set.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace db {

// A wait on another workstation, told between tries so that the window stays alive ("record
// in use, retrying") and the user may cancel.
struct wait_state {
    enum class what { record_lock, busy } kind = what::record_lock;
    QString table;                     // record locks: the table and record waited for
    long long recno = 0;
    int waited_ms = 0;
    int limit_ms = 0;
};
// Called between tries; false gives up the wait (the lock is then not granted, a busy
// database reports errc::busy).
using wait_hook = std::function<bool(const wait_state&)>;

struct session_options {
    int lock_timeout_ms = 6000;        // record-lock retry; 2000 in the unattended program
    int busy_timeout_ms = 10000;       // wait for another process's write transaction
    bool show_deleted = false;         // deleted records hidden unless asked for
    buffering default_buffering = buffering::table;  // of cursors opened in the session
    xbase::settings settings = xbase::settings::defaults();
    std::shared_ptr<const trigger_set> triggers;     // nullptr = the process's (process_rules.h)
    wait_hook on_wait;                 // nullptr = wait silently

    static session_options interactive() { return {}; }
    static session_options unattended() { session_options o; o.lock_timeout_ms = 2000; return o; }
};

enum class query_mode {
    read_only,  // the cursor refuses changes
    work,       // the result is a work cursor that may be changed and indexed
};

class session {
public:
    explicit session(std::shared_ptr<const installation> inst, session_options opts = {});
    ~session();  // closes the cursors (pending changes are discarded), drops work cursors, releases locks
    session(const session&) = delete;
    session& operator=(const session&) = delete;

    const installation& inst() const { return *inst_; }
    std::shared_ptr<const installation> inst_ptr() const { return inst_; }
    const session_options& options() const { return opts_; }
    const xbase::settings& settings() const { return opts_.settings; }
    void set_lock_timeout(int ms) { opts_.lock_timeout_ms = ms; }
    int lock_timeout() const { return opts_.lock_timeout_ms; }
    void set_busy_timeout(int ms);
    void set_wait_hook(wait_hook h);
    void set_show_deleted(bool on);

    // Cursors. `alias` defaults to the table name; an alias in use is an error
    // (errc::usage). The same table may be open under several aliases.
    cursor& open(const QString& table, const QString& alias = {});
    cursor& open(const QString& table, const QString& alias, buffering b);
    // A table of another installation (a customisation package beside this one) in this
    // session: it takes part in the session's transactions and saves like every cursor;
    // swap_db re-points it to the new installation unless its alias is kept.
    cursor& open(const QString& table, const QString& alias, std::shared_ptr<const installation> from);
    void close(const QString& alias);  // pending changes discarded; locks released
    void close_all();
    // Reads the installation's added tags afresh at the next open of a cursor (after this
    // program added or removed one: installation::add_tag).
    void forget_added_tags();
    // Whether the tags the installation adds to `table` may have changed since this session
    // last asked (another program built or removed one): one read of the table's row in the
    // catalogue of its database, whose tag signature every such change rewrites. True at the
    // first call and whenever the signature moved; the added tags are then read afresh at
    // the next open (forget_added_tags), and a cursor kept open is to be opened again to
    // take them.
    bool added_tags_moved(const QString& table);
    // The same, asked right after the reads it guards (a read made through a tag that has
    // since changed is then made again): up to those reads. On the files the catalogue is
    // read only when a commit reached the table's file between the last question and them
    // (the connection's data version of the file, which every commit to it by any connection
    // moves, is taken as each read of it begins); on the server as added_tags_moved.
    bool added_tags_moved_after_read(const QString& table);
    bool is_open(const QString& alias) const;
    cursor* find(const QString& alias);              // nullptr when not open
    // Drawn anew (from one count for every session) whenever a cursor is opened, closed or
    // renamed: what find gave for an alias stays its answer while the number stands.
    unsigned long long cursors_number() const;
    cursor& at(const QString& alias);                // throws errc::not_found
    std::vector<cursor*> cursors();                  // in the order opened
    QStringList aliases() const;

    // The selected cursor (the current work area).
    void select(const QString& alias);
    void select(cursor& c);
    cursor* selected();

    // Work cursors: private to this session, gone when it is closed or the session ends.
    // From a template table's layout (its fields and tags), plus fields and tags of its own.
    cursor& create_work(const QString& alias, const QString& template_table,
                        const std::vector<field_def>& extra_fields = {},
                        const std::vector<tag_def>& extra_tags = {});
    // From a layout given in code (the name of `layout` is not used; the alias is).
    cursor& create_work(const QString& alias, const table_def& layout);
    // A work cursor made afresh (the rows of each output of a list): the alias's earlier
    // cursor, when open, is closed first with its listeners, relations and order, so that
    // nothing of the last output follows the new rows; then made as create_work makes it.
    // (create_work on an open work alias refills that cursor in place instead.)
    cursor& remake_work(const QString& alias, const QString& template_table,
                        const std::vector<field_def>& extra_fields = {},
                        const std::vector<tag_def>& extra_tags = {});
    cursor& remake_work(const QString& alias, const table_def& layout);

    // A text in the form `table`'s text `field` stores it, by the field's declared width in the
    // schema, where no cursor of the table is at hand (cursor::padded and right_aligned): the
    // parameters of a statement, a text compared with the texts it reads. An unknown table or
    // field throws errc::not_found.
    QString padded(const QString& table, const QString& field, const QString& text) const;
    QString right_aligned(const QString& table, const QString& field, const QString& text) const;
    // The declared width itself, for a loop that pads many texts of one field.
    int width_of(const QString& table, const QString& field) const;

    // SQL in the portable subset (docs/architecture.md): parameters are `?`, bound in
    // order; identifiers are tables and fields of the schema (or open work cursors);
    // deleted rows are left out. The result becomes a new cursor under `alias`
    // (an earlier query's or work cursor of that alias is refilled in place: the object
    // and its listeners stay, and a reread event follows).
    cursor& query(const QString& alias, const QString& sql, const std::vector<xbase::value>& params = {},
                  query_mode mode = query_mode::read_only);
    // The same SELECT without a result cursor: each result row (the values of its
    // columns, of the kinds a query's fields would take) goes to `row`, which returns
    // false to stop. For aggregates and one-pass reads: no temporary table is written,
    // and the statement is prepared once per text and reset before the call returns.
    // Returns the number of rows handed over.
    long long read_rows(const QString& sql, const std::vector<xbase::value>& params,
                        const std::function<bool(const std::vector<xbase::value>&)>& row);
    // A row of read_cells: its columns by position, each made only when asked for and as
    // read_rows would give it, so that a read of many rows keeping a few fields of each makes
    // no value of every cell. Valid during the call it is handed to.
    class cells {
    public:
        bool null(int i) const;
        // A text column's text (empty for null); `trimmed`: without the blanks around it.
        QString text(int i, bool trimmed = false) const;
        // Whether a text column holds exactly `t`, without making its text.
        bool text_is(int i, QStringView t) const;
        xbase::date date(int i) const;          // of a date or time column; empty for null
        xbase::datetime datetime(int i) const;  // of a time column; empty for null
        xbase::decimal number(int i) const;     // 0 for null
        bool logical(int i) const;              // false for null
        xbase::value value(int i) const;        // any kind, as read_rows gives it

        struct impl;
        explicit cells(const impl& d) : d_(d) {}

    private:
        const impl& d_;
    };
    // The same SELECT as read_rows, each result row handed over as its cells.
    long long read_cells(const QString& sql, const std::vector<xbase::value>& params, const std::function<bool(const cells&)>& row);
    // The rows of a SELECT, kept by the session: the same text with the same values gives
    // the rows read before while no database of the session has changed since (a commit
    // of any process, a write of this session, a switch of databases). Inside a
    // transaction the rows are read afresh and not kept. For small results that an engine
    // reads on every call (the capacity of the rooms). The rows stay valid until the next
    // call of kept_rows.
    const std::vector<std::vector<xbase::value>>& kept_rows(const QString& sql, const std::vector<xbase::value>& params);
    // INSERT, UPDATE or DELETE (which marks rows deleted) in the same subset; returns the
    // number of rows processed. Sees and writes only what is stored.
    long long execute(const QString& sql, const std::vector<xbase::value>& params = {});

    // Transactions across the three databases (and the work cursors). Nested begin()
    // calls nest; only the outermost commit() writes. A cursor's buffer is cleared by a
    // save only when the outermost transaction commits; a rollback leaves every buffer as
    // it was before the save.
    void begin();
    void commit();
    void rollback();
    int transaction_level() const;
    // Saves the pending changes of the given cursors in one transaction, in order; all or
    // nothing. Throws db::error (conflict, unique, refused, ...) naming the failing table
    // and key; the buffers then stay intact.
    void save(const std::vector<cursor*>& cursors, bool force = false);

    // A part of a before-commit rule that this session's saves skip until it is taken back
    // (an explicit override whose caller answers for it); the rule asks waived(what).
    void waive(const QString& what, bool on);
    bool waived(const QString& what) const;

    // Re-points every cursor that is not a work cursor (alias not beginning "w_") to the
    // same-named databases of the installation at `root`: cursors are reopened with the
    // same alias, table, order and buffering, positioned at their top; pending changes and
    // record locks of those cursors are dropped. `keep_aliases` stay where they are
    // (e.g. the guest file on a separate shared folder).
    void swap_db(const QString& root, const QStringList& keep_aliases = {});
    void swap_db(std::shared_ptr<const installation> other, const QStringList& keep_aliases = {});

    // Changes whenever a database of the session may have changed since: a commit of any
    // process, a write of this session, a switch of databases. A window compares it when
    // it becomes active to know whether to refresh its cursors.
    unsigned long long data_stamp();

    // The statements the session's store ran and the rows they gave so far, as a benchmark
    // reports what a piece of work read (both 0 on a store that does not count them).
    struct store_counts {
        long long statements = 0, rows = 0;
    };
    store_counts counts() const;

    // Releases every record lock of the session.
    void unlock_all();

    // A lock on a name rather than a record (creating a row that must exist once), shared
    // with every process of the installation through the database's lock file and retried
    // for the session's lock time. Held until unlock_name or the end of the session.
    bool lock_name(const QString& database, const QString& name);
    void unlock_name(const QString& database, const QString& name);

    struct impl;

private:
    cursor& open_stored_as(const QString& table, const QString& alias, buffering b, const installation& from);
    friend class cursor;
    friend struct detail::access;
    impl& internals() { return *d_; }

    std::shared_ptr<const installation> inst_;
    session_options opts_;
    std::unique_ptr<impl> d_;
};

// A transaction of the session that is rolled back unless committed: an exception (or an
// early return) between begin and commit leaves nothing half written.
class transaction_guard {
public:
    // `saving` names the tables or aliases in the errors of the start.
    explicit transaction_guard(session& s, const QString& saving = {});
    // A transaction that will save `writes` (and what the commit's rules write for them): on
    // the files only theirs are locked at the start, in the order every writer locks them, so
    // that a commit writing one file syncs that file alone, without a super-journal. A file
    // written besides is locked as it is first written.
    transaction_guard(session& s, const std::vector<cursor*>& writes, const QString& saving = {});
    // A writer that names the stored tables it writes (statements of session::execute, or
    // saves): on the files only their files are locked, in the order every writer locks
    // them, so that a commit of one file syncs that file and its journal alone (no
    // super-journal). A table written all the same is locked as it is written. Inside an
    // open transaction, as the one above.
    transaction_guard(session& s, const QString& saving, const QStringList& writes);
    ~transaction_guard();
    transaction_guard(const transaction_guard&) = delete;
    transaction_guard& operator=(const transaction_guard&) = delete;
    void commit();

private:
    session& s_;
    bool done_ = false;
};

// One read transaction (a plain deferred BEGIN) for a call that reads the files several
// times: the files are locked and checked once, not at every statement, and every read sees
// the same state. Held only for the call: while it is open other processes cannot commit.
// The files are locked at the start, in the order a commit locks them, so that the call never
// waits for one file while holding a later one. Does nothing inside a transaction; a write
// transaction begun meanwhile ends it first.
class read_transaction {
public:
    explicit read_transaction(session& s);
    // For a call that reads the tables of some databases alone ("hqvar", "hqvar,hqshared"):
    // their files are locked in that order but the last, which the first read of it locks
    // (one file: nothing before the first read). A read of another database's table inside
    // it (which could wait for a commit that waits for this call) is logged as a fault when
    // the transaction ends. An empty name reads every file, as the one above.
    read_transaction(session& s, const QString& database);
    ~read_transaction();
    read_transaction(const read_transaction&) = delete;
    read_transaction& operator=(const read_transaction&) = delete;

private:
    void begin(const QString* database);
    session& s_;
    bool mine_ = false;
    std::string only_;  // the schema of the one database read, when one is named
    QString only_name_;
};

// Closes its aliases, those still open, when it goes out of scope, also when an exception
// leaves the scope: for engines that open cursors of their own in a caller's session.
class close_guard {
public:
    explicit close_guard(session& s, QStringList aliases = {}) : s_(s), aliases_(std::move(aliases)) {}
    ~close_guard();
    close_guard(const close_guard&) = delete;
    close_guard& operator=(const close_guard&) = delete;
    void add(const QString& alias) { aliases_ << alias; }
    const QStringList& aliases() const { return aliases_; }

private:
    session& s_;
    QStringList aliases_;
};

}  // namespace db

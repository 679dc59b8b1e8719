// The inside of a data session, shared with its cursors (not part of the interface).
#pragma once

#include <QHash>
#include <QObject>

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/internal/connection.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/idle_stores.h"
#include "platform/db/internal/record_locks.h"
#include "platform/db/internal/sql_translator.h"
#include "platform/db/internal/store.h"
#include "platform/db/session.h"
#include "platform/db/store_settings.h"

namespace db {

class pg_store;

struct session::impl {
    bool read_only = false;  // the installation is read_only() (read_only.h)
    session* self = nullptr;
    // The store the session runs on: the installation's files (sqlite_store over the
    // scratch file, the files attached to it by the session) or its database server.
    std::unique_ptr<store> st;
    connection* conn = nullptr;      // the files' connection; nullptr on the server
    pg_store* pg = nullptr;          // the server's; nullptr on the files
    // Tables (and their column lists) found as declared on the server in this session: a
    // cursor opened on them again is not probed again (a round trip each).
    std::set<std::string> probed;
    store_settings server;           // the server's settings (on the server)
    QString scratch;                 // file of the main database: work cursors, super-journal

    // A database of the session: an attached file, or a schema of the server's database.
    struct attached {
        QString file;                // the file, or "server:<database>"
        std::string schema;          // quoted attach name or schema
        std::string bare;            // the attach name unquoted, as SQLite's C calls take it
        std::string version_sql;     // "PRAGMA <schema>.data_version": the counts ask it at every call
        void set_schema(std::string s);
        std::unique_ptr<lock_holder> locks;
        std::optional<file_identity> id;  // the file attached (not on the server)
        // The file's header as read before the last data version asked outside a read
        // transaction, and that version: while the header stands, so does the version
        // (file_version).
        connection::file_header header{};
        long long header_version = -1;
    };
    std::vector<std::unique_ptr<attached>> dbs;
    long long attachments = 0;  // changes of dbs (a file attached or detached, all let go)
    // The files a read transaction locks, by the databases it names (empty: every file), with
    // the schemas of the one database read (read_transaction's only_): made again when the
    // files attached or the databases switched since.
    struct read_files {
        long long attachments = -1, swaps = -1;
        std::vector<const attached*> files;
        std::string only;
    };
    QHash<QString, read_files> files_read;
    const read_files& files_of_read(const QString& database);
    // After a statement met damage: checks and marks the attached files, and says which.
    QString mark_damaged_files();
    int attach_seq = 0;
    int work_seq = 0;

    std::vector<std::unique_ptr<cursor>> cursors;
    // The open cursors by alias (lower case), made again at the first lookup after a cursor
    // was opened or closed: the engines and forms look up cursors by name thousands of times
    // per call, which compared the name with every alias of the session (45 on a form).
    QHash<QString, cursor*> by_alias;
    bool by_alias_valid = false;
    // Taken afresh from one count of every session whenever the set of cursors changes: a
    // lookup remembered under an older number (or another session's) is never used.
    unsigned long long cursors_gen = 0;
    static unsigned long long next_cursors_gen();
    void cursors_changed()
    {
        by_alias_valid = false;
        cursors_gen = next_cursors_gen();
    }
    cursor* find_alias(const QString& folded);
    cursor* selected = nullptr;
    std::vector<std::shared_ptr<const installation>> others;  // of cursors opened from them
    // Tables of an installation kept in a file (a parameter package) opened in a session on
    // the server, which cannot attach a file: each such installation gets a session of its
    // own on its file beside this one. Its cursors are listed, found, selected and closed
    // here as this session's own, and its transactions follow this session's: begun,
    // committed and rolled back with it (a commit writes the server first, then the files).
    struct side {
        std::shared_ptr<const installation> inst;
        std::unique_ptr<session> s;
        QString work;                // the work folder its session needs beside the file
        bool had_work = false;       // which is taken away again when it was not there
    };
    std::vector<side> sides;
    // Thrown while a statement's names are resolved when one names a cursor of a side
    // session: the statement runs there instead (it cannot join this session's tables).
    struct side_statement {
        session* s;
    };
    std::vector<cursor*> side_cursors;
    // The side session of `from` (made at the first call), with this session's settings.
    session& side_for(const std::shared_ptr<const installation>& from, const session_options& opts);
    // Whether `from` is to be opened in a side session: this session is on the server and
    // `from` keeps its data in files.
    bool needs_side(const installation& from) const;
    void close_sides();

    int level = 0;                   // transaction nesting
    // The level a session::save began for its cursors alone: their saves write in it without a
    // savepoint each, since a failure of any of them rolls the whole level back.
    int save_level = 0;
    // A read transaction of a read_transaction guard is open (level stays 0). A write
    // transaction or an ATTACH ends it first: SQLite takes neither inside it. Writes of work
    // tables alone run inside it (begin_work_writes).
    bool reading = false;
    unsigned long long reads = 0;    // read transactions begun (the open one's number)
    // This session's writes by the schema of the file written (counted as each table's
    // cursors are told to read again), and its rollbacks: what a stamp of one file takes
    // from this session instead of the connection's changes, which count the work tables too.
    std::map<std::string, long long> writes;
    // The same by table (schema-qualified name): a work cursor's kept fill (cursor_fill.cpp).
    std::unordered_map<std::string, long long> table_writes;
    long long rollbacks = 0;
    std::map<std::string, std::shared_ptr<void>> readers_kept;  // connection_kept (data_stamp.h)
    void end_read();
    // A read transaction over `files` (every file but the last locked now, in their order);
    // on the server a repeatable read.
    void begin_read(const std::vector<const attached*>& files);
    // Reads by record number one after the other (a caller's go_record in a loop) share one
    // read transaction on the files, begun at the second of them: the file's lock is taken
    // and let go once, not at every read. It holds the files as a read_transaction does, so
    // nothing another desk commits is missed: their commits wait for it. It ends at the next
    // write transaction (or ATTACH, swap, the session's end, a read_transaction's start),
    // at the thread's next event loop turn, and before a read once it is `held_most` old,
    // so that another desk's commit waits no longer than that. Only in a thread whose
    // event loop runs, which is what ends it when the caller goes idle; never on the server.
    void hold_reads();
    void let_go_hold();   // ends the hold, never throwing (a failed COMMIT rolled back)
    bool held = false;               // the open read transaction is such a hold
    std::chrono::steady_clock::time_point held_since{}, record_read_at{};
    std::unique_ptr<QObject> hold_end;  // its timer's context, in the thread that began it
    // Buffers of cursors as they were before a save inside a transaction; a rollback
    // puts them back, the outermost commit forgets them.
    struct backup {
        cursor* c;
        int level;
        std::vector<std::unique_ptr<pending_row>> rows;  // whole rows, taken over as they are
        long long added_seq;
        long long pos_key;           // ordinal of the current pending row, or recno of the stored row
        bool pos_pending;
    };
    std::vector<backup> backups;
    // Rows written in the open transaction to tables that a before-commit rule watches, with
    // the level they were written at: a rollback of that level forgets them, the outermost
    // commit hands them to the rules.
    struct written {
        int level;
        std::shared_ptr<const table_layout> layout;  // keeps the images' declaration alive
        written_row row;
    };
    std::vector<written> written_rows;
    QStringList waived;              // parts of before-commit rules skipped (session::waive)
    // Keeps the row of `ev` when a rule of the session watches its table.
    void note_written(const trigger_event& ev, std::shared_ptr<const table_layout> layout);

    std::map<QString, std::shared_ptr<table_layout>> layouts;  // by database file + table
    // The layout with the added tags that a write took in the open write transaction on the
    // files, by schema + table: the transaction reads each file in one snapshot (or holds its
    // lock), so the catalogue it read stays as it was until the end, but for this session's
    // own changes of it (forget_added_tags empties the list). A later transaction takes it
    // again while the file's data version (other connections' commits, read in that
    // transaction) is the one the catalogue was read under, the file the same.
    unsigned long long write_tx = 0;  // outermost transactions begun
    struct write_layout {
        unsigned long long tx = 0;
        std::shared_ptr<table_layout> layout;
        long long version = -1;  // PRAGMA data_version when the catalogue was read
        long long swaps = -1;
        QString file;
    };
    std::map<QString, write_layout> write_layouts;
    // Results of kept_rows by translated text and values, with the state of the files
    // they were read in.
    struct kept {
        std::vector<long long> stamp;
        std::vector<std::vector<xbase::value>> rows;
        unsigned long long read = 0;  // the number of the read that gave the rows
    };
    std::map<std::string, kept> kept_results;
    // Reads of kept_rows so far, and the number of the read whose rows its last call gave
    // (db::kept_rows_read).
    unsigned long long kept_reads = 0;
    unsigned long long last_kept_read = 0;
    // What the names of SQL resolve to changed (a cursor opened or closed, a file attached or
    // detached, databases switched): translations made before no longer hold.
    long long names = 0;
    // kept_rows' translations by text and values (the key of kept_results they gave),
    // made while `names` was `at`, the schemas of the files it reads, and the translation
    // itself, read again when those files change.
    struct kept_text {
        long long at = -1;
        std::string key;
        std::vector<std::string> schemas;
        bool work = false;  // it reads a work table too
        std::vector<std::string> tables;  // the tables it reads (tables_in)
        std::shared_ptr<const sql_translator::result> r;  // the translation
        kept* rows = nullptr;  // its entry of kept_results, once read
    };
    std::map<std::string, kept_text> kept_texts;
    // kept_rows' calls by the characters of their text, so that a caller that asks the same
    // text (a literal, a text it holds) with the same values finds its kept_text by that
    // address, not by the text made UTF-8 and compared: the text held with its values keeps
    // those characters from being freed and given to another text (a text that does not own
    // its characters is held as a copy and compared). Emptied with kept_texts,
    // and when it holds `translations_kept` texts.
    struct kept_call {
        QString sql;
        std::vector<xbase::value> params;
        kept_text* memo = nullptr;
    };
    std::unordered_map<const QChar*, std::vector<kept_call>> kept_calls;
    kept_text* kept_text_of(const QString& sql, const std::vector<xbase::value>& params);
    // read_rows' translations by text and shape of its values, made while `names` was
    // `at`, with the values of the parameters that shaped the text. Bounded: emptied when
    // it holds `translations_kept`.
    struct translation {
        long long at = -1;
        std::shared_ptr<sql_translator::result> r;
        std::vector<xbase::value> structural;
    };
    static constexpr size_t translations_kept = 512;
    std::unordered_map<std::string, std::shared_ptr<translation>> translations;
    std::vector<std::vector<xbase::value>> fresh_rows;  // kept_rows inside a transaction
    std::map<QString, std::unique_ptr<lock_holder>> named_locks;  // by database
    long long swaps = 0;             // switches of databases
    std::vector<long long> data_stamp(const std::vector<std::string>* of = nullptr);
    // The stamp of kept rows read from the files of `schemas`: their data versions and this
    // session's writes to them and rollbacks, so that a write elsewhere (a grid's work rows,
    // another file) leaves the rows kept; with `work` (a work table read too) every change of
    // the connection counts, as data_stamp's.
    // A file that keeps change counts of every table the statement reads (`tables`, as
    // tables_in gives them) is stamped by those counts instead of its data version, so that
    // a commit to other tables of the file leaves the rows kept.
    std::vector<long long> kept_stamp(const std::vector<std::string>& schemas, bool work,
                                      const std::vector<std::string>& tables = {}, bool as_asked = false);
    // The tables of the attached files that a translated statement names (schema + '.' +
    // table, the table in lower case).
    std::vector<std::string> tables_in(const std::string& sql) const;
    // The change counts of a file's tables (its `_hq_changes`, kept by the file's triggers in
    // the transaction that writes), by schema: which tables it counts, found once per file
    // attached, and the counts last read, with (on the files) the file's version and this
    // session's writes and rollbacks then.
    struct change_counts {
        QString file;
        long long swaps = -1;
        std::set<std::string, std::less<>> tables;
        std::string read;                 // the statement that reads the counts
        std::array<long long, 4> seen{-1, -1, -1, -1};
        // the file's header as it was read before the counts (on the files, outside a read
        // transaction): while it stands, no commit ended since
        connection::file_header header{};
        bool read_once = false;
        // The counts in the order the file lists them, each under its table's name as listed
        // and lowered: a read again finds each row where the last one left it.
        struct count {
            std::string listed, table;
            long long n = 0;
        };
        std::vector<count> n;
        long long of(std::string_view table) const;
    };
    std::map<std::string, change_counts> counts_by_schema;
    change_counts& counts_of(const std::string& schema);
    bool counts_all(const std::string& schema, const std::vector<std::string>& tables);
    // The counts' sum over `tables`; with `as_asked`, the counts as the last read left them
    // (the caller asked the file a moment ago for another of its tables, nothing written since).
    long long change_count(const std::string& schema, const std::vector<std::string>& tables, bool as_asked = false);
    // PRAGMA data_version: once a read transaction; outside one only when the file's header
    // moved since the version was last asked.
    long long file_version(attached& a);
    // The schemas of the attached files that a translated statement names.
    std::vector<std::string> schemas_in(const std::string& sql) const;

    attached& attach(const QString& file);
    // Takes over the connection of an ended session (idle_stores.h) when its files pass the
    // checks of attach; false leaves `kept` to be closed.
    bool resume(idle_store& kept);
    // The connection, cleared of the session's own state, to keep for the next session;
    // nullopt when the session leaves anything on it that a new connection would not have.
    std::optional<idle_store> to_idle();
    // The database `dbname` of `inst` in this session: its file attached, or on the server
    // its schema (another installation only when it is on the same server database).
    attached& database(const installation& inst, const QString& dbname);
    // installation::database_file, kept: the engines name their database at every
    // statement and a commit checks each attached file (an installation never moves).
    const QString& file_of(const installation& inst, const QString& dbname);
    struct file_name {
        const installation* inst;
        QString root, dbname, file;
    };
    std::vector<file_name> file_names;
    // The data versions the open read transaction has asked (the files cannot change
    // while it holds them): its number, and the versions by schema.
    unsigned long long versions_read = 0;
    std::vector<std::pair<std::string, long long>> versions;
    // Throws errc::usage unless `inst` keeps its data where this session runs.
    void same_store(const installation& inst) const;
    // This session runs on a server and `inst` keeps its data in another server database.
    bool on_other_server(const installation& inst) const;
    // The session moves to the server database of `inst` (swap_db): a connection of its own
    // there, the work cursors' tables made again on it with their rows and places, every
    // statement and lock of the old connection dropped with it. The stored cursors are the
    // caller's to open again.
    void reconnect(const installation& inst);
    // The work tables' schema as the statements name it: the connection's in-memory
    // "hq_work" on the files, "pg_temp" on the server.
    std::string work_schema() const;
    void detach_unused();
    // Statistics for the planner of the files, gathered as a session ends while no other
    // program uses them.
    void keep_statistics(const std::vector<QString>& files);
    // An empty table (`schema` and `table` quoted) that has no statistics in its file.
    bool empty_unanalysed(const std::string& schema, const std::string& table);
    // Whether optimize may analyse the table: an index of it without statistics, or grown
    // a great deal since its analysis.
    bool may_need_analysis(const std::string& schema, const std::string& table);
    // The stored tables opened on the files in this session (schema, quoted name).
    std::set<std::pair<std::string, std::string>> used_tables;
    // Sessions that ended on this connection before this one (a kept connection's).
    int connection_sessions = 0;
    std::shared_ptr<table_layout> layout_for(const QString& file, const table_def& def);
    // `def` with the tags the installation adds to it, as the database (`schema`, `database`)
    // holds them now (installation::added_tags). `quiet`: a failed read gives `def` (the read
    // that follows meets the cause and reports it).
    table_def with_added_tags(const table_def& def, const std::string& schema, const QString& database, bool quiet = false);
    table_def read_added_tags(const table_def& def, const std::string& schema, const QString& database, bool trust_absence);
    std::set<std::string> tag_catalogues;     // schemas known to hold _hq_tags
    std::set<std::string> no_tag_catalogue;   // found without it (trusted by reads, not by saves)
    // On the server, whether a schema holds _hq_tags as a save's first read of its write
    // transaction found it (asked with the next record number, cursor_save.cpp), by schema:
    // the transaction (write_tx) it holds for and the answer. The layout of that save's write
    // takes it instead of asking again.
    struct catalogue_seen {
        unsigned long long tx = 0;
        bool there = false;
    };
    std::map<std::string, catalogue_seen> catalogues_seen;
    // The term of a select list that asks it (its schema bound as the one parameter).
    static const char* catalogue_term();
    // On the files, the schema version (PRAGMA schema_version) of a file a save found without
    // _hq_tags, with the file and the switches then: only a table made since moves it, so a
    // later save asks the file's schema table again only then (a scan of every table's text,
    // at each save after another desk's commit).
    struct tagless_file {
        long long version = -1;
        long long swaps = -1;
        QString file;
    };
    std::map<std::string, tagless_file> tagless_files;  // by schema
    bool tag_catalogue_there(const std::string& schema);
    struct tag_stamp {
        QString database;
        QByteArray table;
        std::string signature;  // as last read
        // On the files: the attach and its data version as the signature was read (none yet:
        // an empty schema). The version moves at every commit to the file by any connection,
        // and is taken afresh as each read transaction of the file begins.
        std::string schema;
        unsigned version = 0;
    };
    // The data version of an attached file as this connection's last read of it found it.
    unsigned data_version(const std::string& schema) const;
    bool tags_moved(const QString& table, bool after_read);
    std::map<QString, tag_stamp> tag_stamps;  // added_tags_moved, by the table's name as asked
    // A stored table's layout with its added tags as they are now: the writer reads them in its
    // transaction, so that a tag another program added since the cursor opened is kept.
    std::shared_ptr<table_layout> current_layout(const cursor::impl& ci);
    void push_backup(cursor& c);
    // The same from rows the caller gives up (a save's rows, moved out as it ends them).
    void push_backup(cursor& c, std::vector<std::unique_ptr<pending_row>> rows, long long pos_key, bool pos_pending);
    void restore_backups(int from_level);
    void forget_backups(cursor& c);
    // Cursors over `qualified` re-read their rows at the next move.
    void stale(const std::string& qualified);
    std::unique_ptr<cursor> make_cursor();
    void open_stored(cursor& c, const installation& inst, const QString& table);
    // Whether the failure of the probe that opens a table says the table or a declared column
    // is missing (errc::schema then); any other failure is the store's and travels as it is.
    static bool names_refused(const error& e, bool server);
    void end_use(cursor& c);  // the cursor's use of its table ends
    // Schemas seen to hold the pkey numbering catalogue (numbering_catalogue.h).
    std::set<std::string> numbering_seen;
    // `c` on its first row (in `order` first, when given and the table has it), its listeners
    // told once, by one reread, when it stands there (new rows, other databases).
    static void reread_from_top(cursor& c, const QString& order = {});
    cursor& create_work(const QString& alias, const table_def& layout, bool nullable);
    // What a record-lock wait calls between tries (nothing without a wait hook).
    std::function<bool(int)> lock_wait(const QString& table, long long recno) const;
    // A file a writer will write: its schema and a table of it (the lock's statement).
    struct write_target {
        std::string schema;
        std::string qualified;
    };
    // The write targets of the stored cursors among `cursors`: those with changes, or every
    // one when `planned` (a transaction begun before its rows are written).
    std::vector<write_target> targets_of(const std::vector<cursor*>& cursors, bool planned = false);
    // The write targets of stored tables of this session's installation, by name; nothing
    // (every file locked) on the server or when one of them is not a table of it.
    std::vector<write_target> targets_of(const QStringList& tables);
    // A transaction that writes only the session's own work tables locks no database.
    // `table` names what is being saved in the errors of the start. On the files a writer
    // that names the files it writes (`writes`) locks only those, in the order the files are
    // attached; without them every file is locked (BEGIN IMMEDIATE).
    void begin(bool work_only, const QString& table = {}, const std::vector<write_target>& writes = {});
    // The writes of a work cursor's save or fill, which write this connection's work tables
    // alone. At level 0 inside an open read transaction (a call's or a hold of reads) they
    // run in it under a savepoint: the transaction, its snapshot and the files' shared locks
    // stay, no file is locked for writing, and the transaction's COMMIT writes no file. Else,
    // and where a row hook of the table may write stored tables between the rows, they take a
    // level of their own (begin(true): at level 0 a transaction). Returns whether they run
    // inside; end_work_writes commits them, or with `written` false rolls them back.
    bool begin_work_writes(const QString& alias, const QString& table);
    // Whether one statement that writes a work table may run on its own, without a level:
    // level 0 with no transaction open (not even a read), no hook or rule of the table and no
    // side session to begin. A single statement is atomic by itself, on the files as on the
    // server, so a BEGIN and COMMIT around it add nothing but two statements.
    bool work_write_alone(const QString& table) const;
    void end_work_writes(bool inside, bool written);
    // begin() of this session's store alone; the side sessions' levels are begun by begin().
    void begin_here(bool work_only, const QString& table, const std::vector<write_target>& writes);
    // One level of the first `begun` side sessions rolled back (each that has one open).
    void unwind_sides(size_t begun);
    // One level of every side session committed, after this session's own.
    void commit_sides();
    // Before the first write of the file `schema` (a table of it: `qualified`) in the open
    // transaction: its write lock, when the transaction did not take it at its start.
    void will_write(const std::string& schema, const std::string& qualified, const QString& table);
    // The open write transaction on the files took write locks only on these schemas
    // (and those written since); false: on every file.
    bool named_writes = false;
    std::set<std::string> write_locked;
    void take_write_lock(const std::string& qualified, const QString& table);
    void end_write() { named_writes = false; write_locked.clear(); }
};

}  // namespace db

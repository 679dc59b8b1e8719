// varnak: the audit engine, one object per log (`oVarnak` on NELV_LOG, `oVarnak2` on
// AUDIT_LOG, audit_trail.h). It logs the changes of the declared tables at the commit of their
// save (the table layer's change observer: a before-commit rule, through the change's session
// and transaction), draws the log numbers, replays its log backwards or forwards, archives,
// exports and trims it, and reads it for the viewer and the field history. No widget: the
// dialogs of src/admin/forms drive it, and its questions and messages go through `asker`.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "engines/admin/audit_tables.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/value.h"

namespace db {
struct written_row;
}  // namespace db

namespace engines::admin {

// How the engine asks and tells (a message box in hqdesk, the run log in kovauto, a script in
// tests). `question` returns true for Yes.
struct asker {
    enum class icon { information, stop, question, exclamation };
    std::function<void(const QString& title, const QString& text, icon)> tell;
    std::function<bool(const QString& title, const QString& text)> question;
    // The progress of a long run: percent (0..100) and an optional new message.
    std::function<void(double percent, const QString& message)> progress;
};

// One log row as the viewer, the history and the replay read it.
struct log_row {
    long long key = 0;
    QString tran_type, dbc_drive, dbc_path, dbc_name, tbl_drive, tbl_path, tbl_name, tag_name, key_type, rec_key;
    QString actions;
    bool memos = false;
    QString msg1, msg2, who;
    xbase::datetime when;
};

// The rows of a log table matching `where`, in key order. `few`: the rows are few and found
// by another index (a record's history by table and key): put in key order after the read,
// so that the store seeks them by that index (the key's order would walk the whole log).
std::vector<log_row> read_log_rows(db::session& s, const QString& table, const QString& where, const std::vector<xbase::value>& params,
                                   bool few = false);

class varnak {
public:
    static constexpr int iDefFieldLength = 20;
    static constexpr int iDefKeyLength = 67;
    static inline const QString cMsgBoxTitle = QStringLiteral("Varnak");
    static inline const QString cMsgBoxText = QStringLiteral("Varnak");

    // Init: the object on the log `log_name` ("NELV_LOG" or "AUDIT_LOG") of the session's
    // installation; nothing when the installation lacks the log's three tables (the error
    // goes to `problem`).
    static std::unique_ptr<varnak> init(db::session& s, const QString& log_name, const audit_tables& tables, QString* problem = nullptr);

    // --- state (the engine's properties)
    bool lLogUpdates = true;
    bool lError = false;
    QString cUserID;    // written to cupd_who
    QString cUserMsg1;  // written to cusermsg1
    QString cUserMsg2;  // the data version, written to cusermsg2
    bool ErrorState() const { return lError; }
    const QString& log_name() const { return log_; }  // "NELV_LOG"
    QString log_table() const { return log_.toLower(); }
    QString memo_table() const { return log_.toLower() + QStringLiteral("_m"); }
    QString key_table() const { return log_.toLower() + QStringLiteral("_k"); }
    // LogLocation("LOCATION"): where the log lies, for the dialogs.
    QString LogLocation() const;
    const audit_tables& tables() const { return tables_; }
    void set_asker(asker a) { ask_ = std::move(a); }
    const asker& ask() const { return ask_; }
    // Level 30 and above may read, replay, archive and export the log.
    static bool allowed();

    // --- change logging, at the commit of the change's transaction (a before-commit rule of
    // the session rules, audit_trail.h): every row the transaction wrote, in the order
    // written; rows of a rolled-back savepoint are not among them.
    struct memo_texts {
        QString field, orig, updated;
    };
    struct log_entry {
        QString kind, table, tag, key_type, key, changes;
        std::vector<memo_texts> memos;
    };
    // LogUpdates: the entry of one written row, appended to `out` (none when nothing
    // changed). False refuses the change: a key the log cannot hold.
    bool LogUpdates(const db::written_row& row, const logged_table& t, std::vector<log_entry>& out);
    // WriteToLog: the entries' log and memo rows through the change's session, numbered by
    // GenKey; rows that cannot be appended leave the change committed and a line each in the
    // error file.
    void WriteToLog(db::session& s, const std::vector<log_entry>& entries);
    // The first of `count` log numbers of `s`'s installation, drawn in its transaction.
    long long GenKey(db::session& s, long long count = 1);
    // Where a log row that could not be appended is told: nelv-audit.log in the program folder.
    static QString error_file();
    // Tests: the next append fails as a write would.
    static inline bool fail_next_append = false;

    // --- replay (varnak_replay.cpp)
    struct replay_args {
        QString process;          // "RB" or "RF"
        QString log;              // the log's name (a file name: only its stem counts)
        xbase::value restore_to;  // a date or a date-time
        bool no_warning = false;
        bool log_changes = true;
        long long start_key = 0;
        bool no_autoinc = false;
    };
    // ProcessLog: one run in one transaction; false when nothing was changed.
    bool ProcessLog(db::session& s, const replay_args& a);
    // The outcome of the last run, for tests and the dialog.
    struct replay_report {
        long long selected = 0, replayed = 0;
        QString outcome;  // the closing message
    };
    const replay_report& last_replay() const { return replay_; }

    // --- archive, export, trim (varnak_archive.cpp)
    bool Archive(db::session& s, const xbase::value& from, const QString& file, bool skip_confirm, bool keep_records);
    long long Export(db::session& s, long long last_key, const QString& file, int gap_seconds);
    void reorg(db::session& s, const xbase::datetime& before);

    // --- reading (varnak_history.cpp)
    // The rows of `s`'s log between two times, matching a criterion ("TRANSTYPE", "TABLE",
    // "USER" or empty), in key order, by the tags of the log.
    std::vector<log_row> search(db::session& s, const xbase::datetime& from, const xbase::datetime& to, const QString& kind = {},
                                const QString& value = {}) const;
    long long log_count(db::session& s) const;  // every row, those marked deleted too
    std::optional<xbase::datetime> first_time(db::session& s) const;
    std::optional<xbase::datetime> last_time(db::session& s) const;
    QStringList distinct(db::session& s, const QString& field) const;  // ctbl_name or cupd_who
    // The memo row of a log key and field: (orig, updated), nothing when missing.
    std::optional<std::pair<QString, QString>> memo_of(db::session& s, long long key, const QString& field) const;
    // The log report's table (the layout va_LogRp reads it): per change line of a listed
    // record cid (the record key trimmed and the time as yyyymmddhhmmss), the record's
    // fields, the line's four and the memo table's texts of that key and field (lmemo true;
    // where it has none, the texts are empty and lmemo false), the widths the log's.
    db::table_def report_layout(db::session& s) const;
    // Its rows over the listed records, ordered by table, log key and record key; a record
    // without change lines has none. `progress` hears the share of records done (0..100).
    std::vector<std::vector<xbase::value>> report_rows(db::session& s, const std::vector<log_row>& listed,
                                                       const std::function<void(double)>& progress = {}) const;
    // BuildHistoryCursor: the history of one record (and one field) into a work cursor
    // "HC_..." of `s`; returns its alias, empty when the arguments were refused.
    QString BuildHistoryCursor(db::session& s, const QString& table_field, const xbase::value& key, const xbase::value& from,
                               const xbase::value& to);
    QString cHistoryCursor;

    // One row of the other log: who ran what with which arguments (replays, archives, trims).
    static void record_run(db::session& s, const QString& other_log, const QString& what, const QString& arguments);

private:
    varnak(QString log, const audit_tables& tables) : log_(std::move(log)), tables_(tables) {}
    void tell(const QString& text, asker::icon icon) const;
    bool confirm(const QString& text) const;
    QString process_lu_fields(const db::written_row& row, const logged_table& t, std::vector<memo_texts>& memos) const;
    // A logged table's field names as the lines give them and its secret fields, made once
    // per layout of the table (every row of a save writes a line per field).
    struct field_names {
        std::uint64_t serial = 0;
        QStringList lower, upper;
        QStringList heads;  // a change line's start: "<type>~FIELD~"
        std::vector<bool> secret;
        qsizetype room = 0;  // the length of an insert's lines, about
    };
    const field_names& names_of(const db::table_def& def, const logged_table& t) const;
    mutable std::map<QString, field_names> names_;
    bool replay_one(db::session& s, db::cursor& c, const log_row& r, bool back, const logged_table* decl);
    bool replay(db::session& s, const std::vector<log_row>& rows, bool back, const xbase::datetime& to);
    // Export's rows into the set's store; the last key exported, 0 for none.
    long long export_rows(db::session& s, db::installation& store, long long last_key, int gap_seconds, bool fresh);
    // The export's rows copied whole into a new set inside the store; nothing where the store
    // cannot (on the server: the rows are written one by one).
    std::optional<long long> copy_into_new_set(db::session& s, db::installation& store, long long last_key, long long boundary);
    QStringList keys_given_;  // a roll forward's tables whose pkey numbering is off for it
    QString log_;
    audit_tables tables_;
    asker ask_;
    replay_report replay_;
    int history_no_ = 0;
};

}  // namespace engines::admin

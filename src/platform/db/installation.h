// An installation: the folder holding DATA_FIX, DATA_VAR and DATA_SHARED (or a shared
// folder given at start) with the SQLite files hqfix.db, hqvar.db and hqshared.db,
// and the schema those files follow.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/db/schema.h"

namespace db {

class connection;
class store;

// What create_or_update did, for the data administration forms and the log.
struct update_report {
    QStringList created_tables;   // "hqvar.s_reser_d"
    QStringList added_fields;     // "hqvar.s_reser_d.beds"
    QStringList rebuilt_tags;     // "hqvar.s_reser_d.regdate"
    QStringList dropped_tags;
    QStringList seeded_tables;
    QStringList scripts_run;      // "hqvar.s_reser_d.sql"
    QStringList rebuilt_totals;   // "hqvar._hq_nights": the per-night totals differed from the rows
    bool changed() const;
};

// Held by a shared pointer where a program opens sessions on it; a session's connection is kept
// for the next session of the same object (internal/idle_stores.h), found through it.
class installation : public std::enable_shared_from_this<installation> {
public:
    // `root` holds DATA_FIX, DATA_VAR (and DATA_SHARED unless `shared_folder` is given,
    // which then holds hqshared.db itself). `set` "BACK" names the installation's second
    // data set in BACK_FIX, BACK_VAR and BACK_SHARED instead.
    installation(QString root, std::shared_ptr<const schema> s, QString shared_folder = {},
                 QString set = QStringLiteral("DATA"));

    // An installation whose every database is the one file `file`, for a set of tables
    // kept apart from the installation's own files (a customisation package). Its tables
    // are those of `s`; sessions open them with session::open(..., from).
    static std::shared_ptr<installation> single_file(const QString& file, std::shared_ptr<const schema> s);

    const QString& root() const { return root_; }
    const QString& shared_folder() const { return shared_; }
    const schema& tables() const { return *schema_; }
    std::shared_ptr<const schema> schema_ptr() const { return schema_; }

    QString folder(const QString& database) const;         // DATA_FIX ... as absolute path
    QString database_file(const QString& database) const;  // <folder>/<database>.db
    // True when `root` holds an installation: one of its database files exists, or with
    // hqstore.ini its catalogue is on the server (throws errc::io when the server cannot be
    // reached).
    static bool exists(const QString& root);
    // One of the database files of `root` exists (whatever hqstore.ini says).
    static bool has_files(const QString& root);
    // True when `root` keeps a second data set (BACK_VAR/hqvar.db exists).
    static bool has_second_set(const QString& root);

    // Creates missing folders, files and tables and brings existing tables up to the
    // schema: new fields added (blank in existing rows), new or changed tags rebuilt,
    // tags no longer declared dropped; rows are kept. Runs in one transaction per
    // database. Throws db::error.
    // A new installation (none of its files there) is created; an existing one whose file
    // is missing, empty, unreadable, without its tables or marked damaged is refused with
    // errc::damaged and left as it is. Files of ended sessions are removed from the work
    // folder first. With hqstore.ini in `root` the same on the server (update_store).
    update_report create_or_update();
    // The same for one database in `file` (the repair builds a file beside the damaged one).
    void update_file(const QString& database, const QString& file, update_report& report) const;
    // The same on a database server (a store of the layer): the three databases as its
    // schemas, brought up to the schema in one server transaction, and the server's own
    // scripts (the per-night totals in PL/pgSQL) run. Seeds nothing itself (seed does,
    // or the copy brings the rows).
    update_report update_store(store& st) const;
    // Fills a table with rows from a TAB-separated seed file (first line field names,
    // values as text: dates yyyymmdd, logicals T/F, numbers with a point; the escapes
    // backslash-t, -n and a doubled backslash), only when the table holds no row yet, or
    // after the rows it holds when `append` is set, every date and date-time moved by
    // `shift_days`. Returns the rows written. On the server when the installation keeps its
    // data there.
    long long seed(const QString& table, const QString& tsv_file, bool append = false, int shift_days = 0);

    // Tags this installation adds to a table of its schema (`_hq_tags` in the table's
    // database, so that every program opening the installation, on the files or on the
    // server, knows them and keeps their maintained columns on every write). They follow
    // the declared tags of the table, in name order; none is unique.
    std::vector<tag_def> added_tags(const QString& table) const;
    // Adds (or changes) such a tag and builds its columns and index in place, in the one
    // transaction of the table's update: other workstations keep working meanwhile. A name
    // of a declared tag, a key that cannot be read or an unknown table is refused
    // (db::error). `remove_tag` drops the tag's index; false when the table has no such tag.
    void add_tag(const QString& table, const tag_def& t) const;
    bool remove_tag(const QString& table, const QString& name) const;
    // `def` with the tags the installation adds to it (as `added_tags` gives them).
    static table_def with_added_tags(const table_def& def, const std::vector<tag_def>& added);

    // The same tags as one store holds them, for the copy between the files and the server
    // (store_copy): the tables of `database` (opened in `st`) that have added tags (table ->
    // its tags, in name order). `put_added_tags` makes `tags` the added tags of `database` in `st`, in the
    // caller's transaction: the rows of _hq_tags, the maintained columns and indexes of the
    // tags that come or change, those of the tags that go dropped, and the tag signatures of
    // the catalogue. The maintained columns of rows already in a table are not computed: the
    // copy writes its rows, with those columns, afterwards.
    using added_tag_map = std::map<QString, std::vector<tag_def>>;
    static added_tag_map added_tags_of(store& st, const QString& database);
    static void put_added_tags(store& st, const schema& tables, const QString& database, const added_tag_map& tags);

private:
    struct tags_change;
    void run_scripts(connection& c, const QString& database, update_report& report) const;
    // `opened`: a connection to the file already open (the health check's), else one is opened.
    void update_file(const QString& database, const QString& file, update_report& report, const tags_change* change,
                     std::unique_ptr<connection> opened = nullptr) const;
    update_report update_store(store& st, const tags_change* change) const;
    void change_tags(const tags_change& change) const;

    QString root_;
    QString shared_;
    QString set_;
    QString one_file_;  // single_file: every database
    std::shared_ptr<const schema> schema_;
};

}  // namespace db

/*
 * Updates listed rows of two SQLite files in one transaction and reads them back as text. Each add
 * prepares one UPDATE and notes which file its table is in; write then runs these statements over
 * their record numbers, in the order added, and rows reads the same list. The calls to add come
 * first, as write and rows cover just what has been added.
 */
#include "save_floor.h"

#include <algorithm>

#include <sqlite3.h>

namespace bench {

struct save_floor::impl {
    impl(const QString& var, const QString& shared) : files({{"hqvar", var}, {"hqshared", shared}}) {}
    raw_files files;
    struct table {
        QByteArray name;
        sqlite3_stmt* update = nullptr;
        std::vector<long long> recs;
    };
    std::vector<table> tables;
    std::vector<QByteArray> written;
};

save_floor::save_floor(const QString& hqvar, const QString& hqshared) : d_(std::make_unique<impl>(hqvar, hqshared)) {}

save_floor::~save_floor() = default;

void save_floor::add(const QByteArray& table, const QByteArray& set, std::vector<long long> recs)
{
    impl& d = *d_;
    // The prefix decides the file: a name without it counts as one of hqvar's.
    const QByteArray file = table.startsWith("hqshared.") ? "hqshared" : "hqvar";
    if (std::find(d.written.begin(), d.written.end(), file) == d.written.end())
        d.written.push_back(file);
    // The record number takes ?3 in the statement below, which leaves ?1, ?2 and ?4 to the set
    // text, in the order write binds them.
    d.tables.push_back({table, nullptr, std::move(recs)});
    // the statements run where the transaction runs: the joint connection over both files
    d.tables.back().update = d.files.joint().prepare("UPDATE " + table + " SET " + set + ", _ver = _ver + 1 WHERE _recno = ?3");
}

void save_floor::write(long long number, long long stamp, const QByteArray& note)
{
    impl& d = *d_;
    if (d.written.size() == 1)
        qFatal("save floor: the save writes both files");
    d.files.write(d.written, [&] {
        for (const impl::table& t : d.tables)
            for (long long rec : t.recs) {
                run(bind_all(t.update, number, stamp, rec, note));
            }
    });
}

answer save_floor::rows()
{
    impl& d = *d_;
    answer a;
    for (const impl::table& t : d.tables) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(d.files.joint().handle(), ("SELECT * FROM " + t.name + " WHERE _recno = ?").constData(), -1, &st, nullptr)
            != SQLITE_OK)
            qFatal("save floor: %s", sqlite3_errmsg(d.files.joint().handle()));
        for (long long rec : t.recs) {
            // SQLite refuses to bind a statement that has been stepped and not reset.
            sqlite3_reset(st);
            sqlite3_bind_int64(st, 1, rec);
            each_row(st, [&](sqlite3_stmt* r) { a.line(t.name + '|' + row_text(r, {"_ver", "cdate", "history"})); });
        }
        sqlite3_finalize(st);
    }
    return a;
}

QByteArray save_floor::text_of(const QByteArray& table, long long rec, const QByteArray& column)
{
    // Table and column names cannot be bound as parameters, so they go into the statement's text,
    // and it is prepared and finalized on each call. A record that is not found gives an empty
    // text.
    raw_writer& db = d_->files.joint();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.handle(), ("SELECT \"" + column + "\" FROM " + table + " WHERE _recno = ?").constData(), -1, &st, nullptr)
        != SQLITE_OK)
        qFatal("save floor: %s", sqlite3_errmsg(db.handle()));
    QByteArray v;
    each_row(bind_all(st, rec), [&](sqlite3_stmt* r) { v = bytes(r, 0); });
    sqlite3_finalize(st);
    return v;
}

}  // namespace bench

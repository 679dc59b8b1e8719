/*
 * Replays a guest import with prepared statements: delete the guests from a given number on,
 * insert the learned rows, set the counter. The constructor reads the guest table's columns and
 * prepares the delete and insert; learn() then takes the rows, the house and the counter's change
 * from a finished import and prepares the update. It must come before run() and tables(), which
 * use what it stored. run() can be repeated, since it first deletes what it will insert, and
 * tables() gives the resulting state as text for comparison.
 */
#include "orka_guests_floor.h"

#include <fcntl.h>
#include <unistd.h>

namespace bench::takeover {

// db_ is opened from files_, so files_ must be declared before it in the class.
orka_guests_floor::orka_guests_floor(const QString& hqshared, const QString& hqvar)
    : files_({{"main", hqshared}, {"hqvar", hqvar}}), db_(files_.joint())
{
    // the descriptor the record lock is taken on stays open for the program's life: closing a
    // descriptor of the file would drop SQLite's own locks on it
    lock_fd_ = ::open(hqvar.toUtf8().constData(), O_RDWR | O_CLOEXEC);
    if (lock_fd_ < 0)
        qFatal("orka guests floor: no lock descriptor");
    sqlite3_stmt* info = db_.prepare("PRAGMA main.table_info(s_guest)");
    each_row(info, [&](sqlite3_stmt* st) { columns_.push_back(bytes(st, 1)); });
    QByteArray cols, marks;
    for (size_t i = 0; i < columns_.size(); ++i) {
        // _recno is not inserted, so the table assigns it. For columns _recno, org, firm, bound_
        // holds 1 and 2 and the statement gets two marks.
        if (columns_[i] == "_recno")
            continue;
        bound_.push_back(i);
        cols += (cols.isEmpty() ? "\"" : ", \"") + columns_[i] + '"';
        marks += marks.isEmpty() ? "?" : ", ?";
    }
    delete_ = db_.prepare("DELETE FROM main.s_guest WHERE org = ?1 AND firm = ?2 AND guest >= ?3");
    insert_ = db_.prepare("INSERT INTO main.s_guest (" + cols + ") VALUES (" + marks + ")");
}

void orka_guests_floor::learn(const QByteArray& first, const std::vector<written_rows::table_changes>& counter)
{
    first_ = first;
    rows_.clear();
    // Selected in the order of columns_, so that cell i of a learned row belongs to columns_[i],
    // which bound_ relies on.
    QByteArray list;
    for (const QByteArray& c : columns_)
        list += (list.isEmpty() ? "\"" : ", \"") + c + '"';
    db_.in_read_transaction([&] {
        each_row(bind_all(db_.statement("SELECT " + list + " FROM main.s_guest WHERE _del = 0 AND guest >= ?1 ORDER BY _recno"), first),
                 [&](sqlite3_stmt* st) {
                     written_rows::row r;
                     r.reserve(columns_.size());
                     for (int c = 0; c < int(columns_.size()); ++c)
                         r.push_back(written_rows::cell_of(st, c));
                     rows_.push_back(std::move(r));
                 });
    });
    if (rows_.empty())
        qFatal("orka guests floor: the step left no guests to learn from");
    // The delete is limited to the first row's org and firm; all learned rows are taken to belong
    // to that house.
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i] == "org")
            org_ = rows_.front()[i];
        else if (columns_[i] == "firm")
            firm_ = rows_.front()[i];
    }
    // the counter: one row of c_number changed, and nothing else of the house file
    if (counter.size() != 1 || counter.front().t->plain != "c_number" || counter.front().changed.size() != 1
        || !counter.front().added.empty() || !counter.front().removed.empty())
        qFatal("orka guests floor: the step wrote other rows of the house file than its counter");
    const written_rows::table& t = *counter.front().t;
    const written_rows::change& ch = counter.front().changed.front();
    counter_recno_ = ch.id;
    counter_byte_ = record_lock_byte("c_number", ch.id);
    counter_values_.clear();
    QByteArray set;
    // Only columns that differ are set. If nnumber and then _ver changed, the text is "nnumber" =
    // ?1, "_ver" = "_ver" + 1, and one value is kept.
    for (size_t k = 0; k < t.columns.size(); ++k) {
        if (ch.was[k] == ch.now[k])
            continue;
        // the row's version moves by one at each save, whatever it stood at
        if (t.columns[k] == "_ver") {
            set += QByteArray(set.isEmpty() ? "" : ", ") + "\"_ver\" = \"_ver\" + 1";
            continue;
        }
        counter_values_.push_back(ch.now[k]);
        set += (set.isEmpty() ? "\"" : ", \"") + t.columns[k] + "\" = ?" + QByteArray::number(qsizetype(counter_values_.size()));
    }
    // A change of _ver alone ends here too, since it stores no value.
    if (counter_values_.empty())
        qFatal("orka guests floor: the counter was not set");
    // The record number takes the mark after the values: ?2 when there is one value.
    counter_ = db_.statement("UPDATE hqvar.c_number SET " + set + " WHERE _recno = ?"
                             + QByteArray::number(qsizetype(counter_values_.size() + 1)));
}

void orka_guests_floor::run()
{
    // Taken before the transaction and released only after files_.write has returned, so the lock
    // spans the whole write.
    if (!take_record_lock(lock_fd_, counter_byte_))
        qFatal("orka guests floor: the counter's record lock refused");
    files_.write({"main", "hqvar"}, [&] {
        // A statement that has been stepped must be reset before new values can be bound; the
        // insert and the counter's update follow the same rule.
        sqlite3_reset(delete_);
        written_rows::bind(delete_, 1, org_);
        written_rows::bind(delete_, 2, firm_);
        // SQLITE_STATIC makes no copy, so first_ must stay unchanged while the delete runs.
        sqlite3_bind_text(delete_, 3, first_.constData(), int(first_.size()), SQLITE_STATIC);
        bench::run(delete_);
        for (const written_rows::row& r : rows_) {
            sqlite3_reset(insert_);
            int p = 0;
            // Parameters count from 1 and follow bound_, the order in which the insert's columns
            // were listed.
            for (const size_t i : bound_)
                written_rows::bind(insert_, ++p, r[i]);
            if (sqlite3_step(insert_) != SQLITE_DONE)
                qFatal("orka guests floor: %s", sqlite3_errmsg(db_.handle()));
        }
        sqlite3_reset(counter_);
        int p = 0;
        for (const written_rows::cell& v : counter_values_)
            written_rows::bind(counter_, ++p, v);
        sqlite3_bind_int64(counter_, ++p, counter_recno_);
        bench::run(counter_);
        // Refers to the update just run; zero would mean that the learned record number is no
        // longer there.
        if (sqlite3_changes(db_.handle()) != 1)
            qFatal("orka guests floor: no counter row");
    });
    byte_lock(lock_fd_, F_UNLCK, counter_byte_, 1);
}

answer orka_guests_floor::tables()
{
    answer a;
    db_.in_read_transaction([&] {
        sqlite3_stmt* guests = db_.statement("SELECT * FROM main.s_guest WHERE _del = 0 AND guest >= ?1 ORDER BY guest, _recno");
        each_row(bind_all(guests, first_), [&](sqlite3_stmt* st) { a.line("s_guest|" + row_text(st, {"_recno"})); });
        // Covers every undeleted guest, including those below first_, so a row lost or added there
        // shows up in the count.
        each_row(bind_all(db_.statement("SELECT COUNT(*), MAX(_recno) FROM main.s_guest WHERE _del = 0")),
                 [&](sqlite3_stmt* st) { a.row(QByteArray("s_guest"), integer(st, 0), integer(st, 1)); });
        each_row(bind_all(db_.statement("SELECT * FROM hqvar.c_number WHERE _recno = ?1"), counter_recno_),
                 [&](sqlite3_stmt* st) { a.line("c_number|" + row_text(st)); });
    });
    return a;
}

}  // namespace bench::takeover

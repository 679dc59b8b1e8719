/*
 * Writes a booking's captured rows again through the SQLite C interface. One call of write opens a
 * transaction over both files and, inside it, makes the look-ups for guest, allotment nights and
 * free room before it replays the deletes, updates and inserts table by table. The look-ups have
 * to come first, as they must see the files as they stood before the booking. A failed write, or a
 * wrong number of open nights, ends the program. Tables marked by_trigger are left out of the
 * replay and of the tally alike, so both sides can be compared.
 */
#include "import_floor.h"

#include <cstring>

#include <QtGlobal>

namespace bench_import {

using bench::written_rows;

namespace {

// The position also addresses the cells of a row, which stand in the order of t.columns; -1 when
// no column has this name.
int column_of(const written_rows::table& t, const char* name)
{
    for (size_t k = 0; k < t.columns.size(); ++k)
        if (t.columns[k] == name)
            return int(k);
    return -1;
}

// Each byte goes in by xor and then a multiplication that wraps at 64 bits, so the order of the
// bytes counts. The type is mixed in too: the integer 1 and the text "1" give different sums.
unsigned long long hash_of(const written_rows::row& r)
{
    unsigned long long h = 1469598103934665603ULL;
    const auto mix = [&](const void* p, size_t n) {
        for (size_t k = 0; k < n; ++k)
            h = (h ^ static_cast<const unsigned char*>(p)[k]) * 1099511628211ULL;
    };
    for (const written_rows::cell& c : r) {
        mix(&c.type, sizeof c.type);
        mix(&c.i, sizeof c.i);
        mix(&c.f, sizeof c.f);
        mix(c.bytes.constData(), size_t(c.bytes.size()));
    }
    return h;
}

}  // namespace

// db_ refers to the connection that files_ hands out, so files_ has to stay declared before db_ in
// the class.
import_floor::import_floor(const QString& hqvar, const QString& hqshared, const QStringList& template_rooms)
    : files_({{"hqvar", hqvar}, {"hqshared", hqshared}}), db_(files_.joint())
{
    // Padded to nine characters to equal the stored text: "R001" gets five blanks, without which
    // hq.room = ? would find no stay.
    for (const QString& r : template_rooms)
        rooms_.push_back(r.leftJustified(9, u' ').toUtf8());
}

// The table as this connection names it: hqvar is its main file, hqshared attached.
QByteArray import_floor::qualified(const written_rows::table& t)
{
    return QByteArray(t.db == 0 ? "main." : "hqshared.") + t.sql();
}

written_rows::cell import_floor::added(const booking_writes& w, const char* table, const char* column)
{
    // Entries without added rows are passed over, and only the first added row of a table is read.
    for (const written_rows::table_changes& c : w)
        if (c.t->plain == table && !c.added.empty()) {
            const int k = column_of(*c.t, column);
            if (k >= 0)
                return c.added.front().second[size_t(k)];
        }
    return {};
}

import_floor::answer import_floor::answer_of(const booking_writes& w)
{
    // A matched guest adds no s_guest row, so the empty cell with its SQLITE_NULL type means the
    // guest was found.
    return {added(w, "s_reser_hq", "room").bytes, added(w, "s_guest", "guest").type == SQLITE_NULL};
}

// The first of the template's rooms that no stay holds in the nights from `arrival` to
// `departure`.
QByteArray import_floor::free_room(const written_rows::cell& arrival, const written_rows::cell& departure)
{
    // Two stays overlap when each begins before the other ends, hence departure is bound to the
    // second mark and arrival to the third. Both comparisons are strict: a stay leaving on 4 July
    // leaves the room free for one arriving that day.
    sqlite3_stmt* st = db_.statement(
        "SELECT 1 FROM s_reser_hq hq JOIN s_reser_p p ON p._del = 0 AND p.org = hq.org AND p.firm = hq.firm AND p.ident = hq.ident "
        "AND p.position = hq.position WHERE hq._del = 0 AND hq.org = '001' AND hq.firm = '001' AND hq.room = ? "
        "AND p.arrival < ? AND p.departure > ? LIMIT 1");
    for (const QByteArray& room : rooms_) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, room.constData(), int(room.size()), SQLITE_STATIC);
        written_rows::bind(st, 2, departure);
        written_rows::bind(st, 3, arrival);
        if (sqlite3_step(st) != SQLITE_ROW) {
            sqlite3_reset(st);
            return room;
        }
    }
    // Every room is taken: the statement is released and the empty name returned.
    sqlite3_reset(st);
    return {};
}

// On the joint connection, in one deferred transaction: each file locked by its first write.
import_floor::answer import_floor::write(const booking_lookups& l, const booking_writes& w)
{
    answer a;
    files_.write({"hqvar", "hqshared"}, [&] { a = looked_up_and_written(l, w); });
    return a;
}

import_floor::answer import_floor::looked_up_and_written(const booking_lookups& l, const booking_writes& w)
{
    answer a;
    // the booker in the guest file's e-mail index
    sqlite3_stmt* mail = db_.statement("SELECT guest FROM hqshared.s_guest WHERE _del = 0 AND org = '001' AND firm = '001' AND _k_email_1 = ? "
                                   "ORDER BY _recno LIMIT 1");
    // The index key is blank-padded to 60 characters. SQLITE_STATIC makes no copy, so key must
    // live until the step is done.
    const QByteArray key = l.mail.leftJustified(60, ' ');
    sqlite3_bind_text(mail, 1, key.constData(), int(key.size()), SQLITE_STATIC);
    a.guest_found = sqlite3_step(mail) == SQLITE_ROW;
    sqlite3_reset(mail);
    // the allotment's day rows of the stay
    sqlite3_stmt* days = db_.statement("SELECT _recno, quota_0, quota_1 FROM s_quota_d WHERE _del = 0 AND org = '001' AND firm = '001' "
                                   "AND ident = 'QA               ' AND regdate >= ? AND regdate < ?");
    // The range is half open: three nights from 1 July read the rows of 1, 2 and 3 July, not the
    // day of departure.
    sqlite3_bind_int64(days, 1, l.first_night);
    sqlite3_bind_int64(days, 2, l.first_night + l.nights);
    long long found = 0;
    // Adds 1 for a night with quota_0 above zero, so a missing day row and a sold-out night both
    // leave the count short.
    while (sqlite3_step(days) == SQLITE_ROW)
        found += sqlite3_column_int64(days, 1) > 0;
    sqlite3_reset(days);
    if (found != l.nights)
        qFatal("import floor: the allotment has %lld of %lld nights", found, l.nights);
    // Has to run before the inserts below, or the booking's own stay would make its room look
    // taken.
    if (l.allocation)
        a.room = free_room(added(w, "s_reser_p", "arrival"), added(w, "s_reser_p", "departure"));
    // the booking's rows
    for (const written_rows::table_changes& c : w) {
        if (c.t->by_trigger)
            continue;
        const written_rows::table& t = *c.t;
        // Deletes go first, so that the rowids and unique keys they give up are free for the rows
        // that follow.
        for (const auto& [id, r] : c.removed) {
            sqlite3_stmt* st = db_.statement("DELETE FROM " + qualified(t) + " WHERE rowid = ?");
            sqlite3_bind_int64(st, 1, id);
            if (sqlite3_step(st) != SQLITE_DONE)
                qFatal("import floor: %s", sqlite3_errmsg(db_.handle()));
        }
        for (const written_rows::change& ch : c.changed) {
            QByteArray sql = "UPDATE " + qualified(t) + " SET ";
            std::vector<size_t> cols;
            for (size_t k = 0; k < ch.now.size(); ++k)
                if (!(ch.was[k] == ch.now[k])) {
                    // Only columns whose stored value differs are set, so the statement text
                    // depends on the row.
                    sql += QByteArray(cols.empty() ? "" : ", ") + '"' + t.columns[k] + "\" = ?";
                    cols.push_back(k);
                }
            if (cols.empty())
                continue;
            sqlite3_stmt* st = db_.statement(sql + " WHERE rowid = ?");
            for (size_t k = 0; k < cols.size(); ++k)
                written_rows::bind(st, int(k + 1), ch.now[cols[k]]);
            // The rowid follows the set columns: with two of them it is parameter 3.
            sqlite3_bind_int64(st, int(cols.size() + 1), ch.id);
            if (sqlite3_step(st) != SQLITE_DONE)
                qFatal("import floor: %s", sqlite3_errmsg(db_.handle()));
        }
        if (c.added.empty())
            continue;
        // The rowid is given explicitly, as tally adds it to the sum and later bookings change and
        // delete rows by it.
        QByteArray sql = "INSERT INTO " + qualified(t) + " (rowid";
        for (const QByteArray& col : t.columns)
            sql += ", \"" + col + '"';
        sql += ") VALUES (?";
        for (size_t k = 0; k < t.columns.size(); ++k)
            sql += ", ?";
        sql += ')';
        for (const auto& [id, r] : c.added) {
            sqlite3_stmt* st = db_.statement(sql);
            sqlite3_bind_int64(st, 1, id);
            // Parameter 1 is the rowid, so column 0 is bound at 2.
            for (size_t k = 0; k < r.size(); ++k)
                written_rows::bind(st, int(k + 2), r[k]);
            if (sqlite3_step(st) != SQLITE_DONE)
                qFatal("import floor: %s", sqlite3_errmsg(db_.handle()));
        }
    }
    return a;
}

std::map<QByteArray, std::vector<unsigned long long>> tally(const std::vector<written_rows::table_changes>& changes)
{
    std::map<QByteArray, std::vector<unsigned long long>> out;
    for (const written_rows::table_changes& c : changes) {
        if (c.t->by_trigger)
            continue;
        std::vector<unsigned long long>& t = out[c.t->name];
        // Holds added, changed, removed and the sum; resize fills a new entry with zeros and keeps
        // one already begun.
        t.resize(4);
        t[0] += c.added.size();
        t[1] += c.changed.size();
        t[2] += c.removed.size();
        // Addition makes the sum independent of the order of the rows. Removed rows enter by their
        // count alone.
        for (const auto& [id, r] : c.added)
            t[3] += hash_of(r) + (unsigned long long)id;
        for (const written_rows::change& ch : c.changed)
            t[3] += hash_of(ch.now) + (unsigned long long)ch.id;
    }
    return out;
}

}  // namespace bench_import

/*
 * The constructor prepares each statement once, so later calls only reset, bind and step them.
 * read() binds the stored ident to the four statements of the moved booking, then the room to its
 * own two, and looks up a stay for each booking found there. run() puts the replay of the written
 * rows after these reads. seen_ adds up over calls and is not cleared between them.
 */
#include "move_floor.h"

namespace bench::roommove {

move_floor::move_floor(const QString& file, const QByteArray& moved) : raw_(file), moved_(moved)
{
    const char* where = "_del = 0 AND org = '001' AND firm = '001'";
    const auto q = [&](const char* tail) { return raw_.prepare((QByteArray("SELECT * FROM ") + tail).constData()); };
    // The ident is the sole parameter of these four statements, which is what lets read() run them
    // in one loop.
    head_row_ = q(QByteArray("s_reser WHERE ").append(where).append(" AND ident = ?1").constData());
    path_row_ = q(QByteArray("s_reser_p WHERE ").append(where).append(" AND ident = ?1 AND position = 1").constData());
    bookings_ = q(QByteArray("s_reser_hq WHERE ").append(where).append(" AND ident = ?1 AND position = 1").constData());
    day_rows_ = q(QByteArray("s_reser_d WHERE ").append(where).append(" AND ident = ?1 AND position = 1").constData());
    room_row_ = q(QByteArray("s_room WHERE ").append(where).append(" AND room = ?1").constData());
    room_bookings_ = raw_.prepare(
        (QByteArray("SELECT ident, position, beds, bfill FROM s_reser_hq WHERE ") + where + " AND room = ?1").constData());
    stay_of_ = raw_.prepare((QByteArray("SELECT arrival, departure FROM s_reser_p WHERE ") + where +
                             " AND ident = ?1 AND position = ?2")
                                .constData());
}

void move_floor::read(const QByteArray& room)
{
    raw_.in_read_transaction([&] {
        long long rows = 0;
        for (sqlite3_stmt* st : {head_row_, path_row_, bookings_, day_rows_}) {
            // A statement that has been stepped must be reset before SQLite accepts new bindings.
            sqlite3_reset(st);
            sqlite3_bind_text(st, 1, moved_.constData(), int(moved_.size()), SQLITE_STATIC);
            seen_ += raw_db::read_all(st, rows);
        }
        sqlite3_reset(room_row_);
        sqlite3_bind_text(room_row_, 1, room.constData(), int(room.size()), SQLITE_STATIC);
        seen_ += raw_db::read_all(room_row_, rows);
        sqlite3_reset(room_bookings_);
        sqlite3_bind_text(room_bookings_, 1, room.constData(), int(room.size()), SQLITE_STATIC);
        while (sqlite3_step(room_bookings_) == SQLITE_ROW) {
            sqlite3_reset(stay_of_);
            // Columns 0 and 1 of the outer row, ident and position, become ?1 and ?2. The text
            // belongs to that row and lasts only until the next step of room_bookings_, so SQLite
            // is told to take its own copy.
            sqlite3_bind_text(stay_of_, 1, reinterpret_cast<const char*>(sqlite3_column_text(room_bookings_, 0)), -1,
                              SQLITE_TRANSIENT);
            sqlite3_bind_int64(stay_of_, 2, sqlite3_column_int64(room_bookings_, 1));
            seen_ += raw_db::read_all(stay_of_, rows);
        }
        seen_ += rows;
    });
}

void move_floor::run(const QByteArray& room, written_rows& written)
{
    read(room);
    written.replay();
}

}  // namespace bench::roommove

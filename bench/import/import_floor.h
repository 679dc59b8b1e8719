// The floor of the import cases: each booking's rows as the code stored them (captured once,
// before the rounds, booking by booking), written again through the sqlite3 C API in one
// transaction a booking, with the look-ups a raw importer of the same booking makes: the
// booker's e-mail in the guest file's e-mail index, the allotment's three day rows and, with
// the allocation, the room free test over the template's rooms in their order.
//
// The floor's connection is the raw kit's joint connection of the two files: hqvar its main
// file and hqshared attached under that name (the names bench::written_rows gives them), with
// the table layer's journal mode, sync and page cache; its transactions begin deferred, so
// that only the files a booking writes are locked and synced.
#pragma once

#include <sqlite3.h>

#include <map>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "../bench_row_diff.h"

namespace bench_import {

using booking_writes = std::vector<bench::written_rows::table_changes>;

// What one booking asks the floor to look up.
struct booking_lookups {
    QByteArray mail;                   // lower case, as the e-mail key holds it
    long long first_night = 0, nights = 3;   // stored day numbers of the allotment's rows
    bool allocation = false;
};

class import_floor {
public:
    import_floor(const QString& hqvar, const QString& hqshared, const QStringList& template_rooms);
    import_floor(const import_floor&) = delete;
    import_floor& operator=(const import_floor&) = delete;

    // One booking: its look-ups and its writes in one transaction. The room the free test
    // found (empty without the allocation) and whether the guest was found by e-mail.
    struct answer {
        QByteArray room;
        bool guest_found = false;
    };
    answer write(const booking_lookups& l, const booking_writes& w);

    // The room and guest the code's writes of a booking show (its room booking, its new guest).
    static answer answer_of(const booking_writes& w);
    // The stored value of `column` of the first row added to `table` (an empty cell without one).
    static bench::written_rows::cell added(const booking_writes& w, const char* table, const char* column);

private:
    answer looked_up_and_written(const booking_lookups& l, const booking_writes& w);
    static QByteArray qualified(const bench::written_rows::table& t);
    QByteArray free_room(const bench::written_rows::cell& arrival, const bench::written_rows::cell& departure);

    bench::raw_files files_;
    bench::raw_writer& db_;   // the joint connection
    std::vector<QByteArray> rooms_;   // the template's rooms, padded as stored
};

// Per table, the rows added, changed and removed and a sum of their stored images: what the
// code's and the floor's writes are compared by.
std::map<QByteArray, std::vector<unsigned long long>> tally(const std::vector<bench::written_rows::table_changes>& changes);

}  // namespace bench_import

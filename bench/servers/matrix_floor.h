// The raw floor of the house server's occupancy matrix (bench_servers): the rooms and closing
// periods of the house and the period's day rows in day order, each with its path's rooms, in
// one read transaction, statements prepared once; then the matrix made of them, 31 days at a
// time as the server asks it: a row for each room valid in the period (a bare one for a room
// booked without its row), each day's cell shut outside the room's validity or in a closing,
// an allotment's where no booking is (definitive, of the reservation type the server holds
// so, or not), a booking's over it; or the server's ROOM reply counted from them. It covers
// day rows without reduced nights or release days, and ends the program on any other.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

class matrix_floor {
public:
    // `definitive`: the reservation type whose allotments take their rooms' days.
    matrix_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, const QByteArray& definitive);
    ~matrix_floor();
    // The matrices of `days` days from julian day `first`; `cells` given, each row as
    // "first day|room|cells" ('.' free, 'b' booked, 'a' allotment, 'd' definitive allotment,
    // 'x' shut), in room order.
    void build(long long first, int days, answer* cells = nullptr);
    // The house server's ROOM reply of `days` days from julian day `first`, made of the same
    // matrices: "SEND", then per day the free rooms of each group of rooms (type and beds).
    QByteArray reply(long long first, int days);
    long long rows() const;   // day rows read by the last build

private:
    void walk(long long first, int days, answer* cells, QByteArray* reply);
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench

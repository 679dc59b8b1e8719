// The house availability server's protocol, per day from the first day:
//   "READ" + N      free rooms (beds for types counted in beds) per room type, from today
//   "RALL" + N      free, capacity and open allotment per room type, from today
//   "ROOM" + yyyymmdd + N   free rooms per room type and bed count, from the occupancy
//                   matrix, days held by a definitive allotment counted as taken
//   "ROLD" + yyyymmdd + N   the same without that rule
// The reply is "SEND" and one record per day ending in ";". A request the server does not
// know, or a date that is not a real one, gets no reply. Long answers are produced in
// steps of a few milliseconds of work (matrices of 31 days, or engine windows of up to 500
// days, as many as fit), so the program and a second client are served meanwhile.
// Headless: the window a_server2 puts it on a listener.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "engines/availability/f_freebeds.h"
#include "engines/availability/room_matrix.h"
#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"
#include "platform/net/tcp_listener.h"

namespace inventory {

class house_availability_service {
public:
    static constexpr int buffer_size = 24576;
    static constexpr int engine_window = 500;   // longest window of one per-type count
    static constexpr int step_ms = 4;           // work of one reply step, at least one chunk

    // The session holds the tables of open_server_tables (with the matrix tables).
    // `types`: 15 when the installation uses 15 room types, else 8.
    house_availability_service(db::session& s, nelv& nelv1, QString org, QString firm, int types);

    // The reply job of one request; nullptr when the request gets no reply.
    std::unique_ptr<net::reply_job> answer(const QByteArray& request);
    // The whole reply at once (tests, benchmarks); empty when none.
    QByteArray reply(const QByteArray& request);

    // The matrix the window shows (with its cells' texts); ROOM and ROLD count from a
    // matrix of their own that leaves the texts out.
    engines::availability::room_matrix& matrix() { return matrix_; }
    QString defquota() const { return matrix_.defquota; }

    // The room-type code of a type number: 1..9 "1".."9", 10..15 "A".."F", else empty.
    static QString num2rtype(int n);

private:
    class sliced_job;
    class counts_job;
    class rooms_job;
    friend class sliced_job;
    friend class counts_job;
    friend class rooms_job;

    db::session& s_;
    nelv& nelv1_;
    QString org_, firm_;
    int types_;
    // A request's blank stay segment and guest number, in their declared widths (made once)
    const QString blank_ident_, blank_guest_;
    f_freebeds engine_;
    engines::availability::room_matrix matrix_;
    engines::availability::room_matrix counts_;
};

}  // namespace inventory

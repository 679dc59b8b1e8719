#include "quick_reads_floor.h"

namespace bench::quick_save {

raw_reads::raw_reads(const QString& hqvar, const QString& hqshared, const QString& hqfix,
                     std::vector<std::vector<QByteArray>> counters)
    : var_(hqvar), shared_(hqshared), fix_(hqfix), counters_(std::move(counters))
{
    house_ = var_.prepare("SELECT * FROM s_firm WHERE _del = 0 AND org = ?1 AND firm = ?2");
    counter_ = var_.prepare("SELECT * FROM c_number WHERE _del = 0 AND pool = ?1 AND form = ?2 AND field = ?3");
    room_ = var_.prepare("SELECT * FROM s_room WHERE _del = 0 AND org = ?1 AND firm = ?2 AND room = ?3");
    bookings_ = var_.prepare("SELECT ident, position, beds, bfill FROM s_reser_hq WHERE _del = 0 AND org = ?1 AND firm = ?2 AND room = ?3");
    path_ = var_.prepare("SELECT arrival, departure FROM s_reser_p WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 "
                         "AND position = ?4");
    nights_ = var_.prepare("SELECT * FROM _hq_nights WHERE org = ?1 AND firm = ?2 AND regdate BETWEEN ?3 AND ?4");
    guest_ = shared_.prepare("SELECT * FROM s_guest WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guest = ?3");
    code_ = fix_.prepare("SELECT * FROM c_code WHERE _del = 0 AND field = 'regcode   ' AND code = ?1");
}

long long raw_reads::read(const request& r)
{
    long long rows = 0;
    const auto found = [&](sqlite3_stmt* st, const char* what) {
        long long n = 0;
        raw_connection::read_all(st, n);
        sqlite3_reset(st);
        if (n == 0)
            qFatal("floor: no %s", what);
        rows += n;
    };
    var_.in_read_transaction([&] {
        found(bind_all(house_, r.org, r.firm), "house");
        for (const std::vector<QByteArray>& k : counters_)
            found(bind_all(counter_, k[0], k[1], k[2]), "counter");
        found(bind_all(room_, r.org, r.firm, r.room), "room");
        // the beds the room's bookings hold on the nights: each booking's path, its dates
        each_row(bind_all(bookings_, r.org, r.firm, r.room), [&](sqlite3_stmt* b) {
            ++rows;
            each_row(bind_all(path_, r.org, r.firm, bytes(b, 0), integer(b, 1)), [&](sqlite3_stmt* p) {
                rows += real(p, 0) < double(r.first + r.nights) && real(p, 1) > double(r.first) ? 1 : 0;
            });
        });
        long long n = 0;
        raw_connection::read_all(bind_all(nights_, r.org, r.firm, r.first, r.first + r.nights - 1), n);
        rows += n;
    });
    shared_.in_read_transaction([&] { found(bind_all(guest_, r.org, r.firm, r.guest), "guest"); });
    fix_.in_read_transaction([&] { found(bind_all(code_, r.regcode), "reservation code"); });
    return rows;
}

}  // namespace bench::quick_save

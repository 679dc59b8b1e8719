/*
 * Moves a guest's reservations, journal heads and guest rows to another guest with prepared SQL
 * set updates, and reads back what the move left. The constructor prepares every statement once,
 * and merge() and merged() only bind and run them. merge() finds the reservations naming the old
 * guest, locks their records, updates hqvar, then hqshared, each in its own write transaction, and
 * unlocks. merged() is meant to follow it, as it reads the stored rows.
 */
#include "merge_floor.h"

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace bench::guest2 {

namespace {

// Record rn is locked at byte lock_base + rn, far past the file's data, so a lock covers no stored
// byte; record 7 takes lock_base + 7.
constexpr long long lock_base = (1LL << 62) | (1LL << 60);

}  // namespace

merge_floor::merge_floor(const QString& hqvar, const QString& hqshared, const QByteArray& org, const QByteArray& firm, const QByteArray& stamp)
    : var_(hqvar), shared_(hqshared), org_(org), firm_(firm), stamp_(stamp)
{
    // every statement names the leading `_del` of the layer's indexes, so that each is an
    // index range as the layer's are (without it SQLite scans the table)
    for (const char* sql :
         {"UPDATE s_reser SET guest_r = ?1, cdate = ?4, user = 'W_MERGE', guest_rco = CASE WHEN trim(guest_rco) = '' THEN ?5 ELSE guest_rco END "
          "WHERE _del = 0 AND org = ?2 AND firm = ?3 AND guest_r = ?5",
          "UPDATE s_reser SET guest_g = ?1, cdate = ?4, user = 'W_MERGE', guest_gco = CASE WHEN trim(guest_gco) = '' THEN ?5 ELSE guest_gco END "
          "WHERE _del = 0 AND org = ?2 AND firm = ?3 AND guest_g = ?5",
          "UPDATE s_reser SET guest_i = ?1, cdate = ?4, user = 'W_MERGE' WHERE _del = 0 AND org = ?2 AND firm = ?3 AND guest_i = ?5",
          "UPDATE s_jhead SET guest = ?1 WHERE _del = 0 AND org = ?2 AND firm = ?3 AND guest = ?5",
          "UPDATE s_auto SET ident2 = ?1, cdate = ?4 WHERE _del = 0 AND org = ?2 AND firm = ?3 AND ident2 = ?5"})
        roles_.push_back(var_.prepare(sql));
    // The first statement needs a live row of ?5: without one its subqueries give NULL, and so do
    // the sums. It adds, so a second run would count the stays twice. `guest <> ?1` keeps the
    // target from becoming its own contact when it was a contact of ?5.
    for (const char* sql :
         {"UPDATE s_guest SET stays = stays + (SELECT m.stays FROM s_guest m WHERE m._del = 0 AND m.org = ?2 AND m.firm = ?3 AND m.guest = ?5), "
          "last_stay = max(last_stay, (SELECT m.last_stay FROM s_guest m WHERE m._del = 0 AND m.org = ?2 AND m.firm = ?3 AND m.guest = ?5)), "
          "user = ?6 WHERE _del = 0 AND org = ?2 AND firm = ?3 AND guest = ?1",
          "UPDATE s_guest SET guestma = ?1, user = ?6, cdate = ?4 WHERE _del = 0 AND org = ?2 AND firm = ?3 AND guestma = ?5 AND guest <> ?1",
          "UPDATE s_guest_st SET guest = ?1, user = ?6, cdate = ?4 WHERE _del = 0 AND org = ?2 AND firm = ?3 AND guest = ?5",
          "UPDATE s_guest SET guestma = ?1, user = ?6 WHERE _del = 0 AND org = ?2 AND firm = ?3 AND guest = ?5"})
        guests_.push_back(shared_.prepare(sql));
    for (const char* role : {"guest_r", "guest_g", "guest_i"})
        holders_.push_back(var_.prepare(QByteArray("SELECT _recno FROM s_reser WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ") + role + " = ?3"));
    // With no GROUP BY this gives one row even for a guest without reservations: count 0 and NULL
    // sums.
    held_ = var_.prepare("SELECT count(*), sum(guest_g = ?3), sum(trim(guest_rco) <> ''), sum(trim(guest_gco) <> '') "
                         "FROM s_reser WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guest_r = ?3");
    contact_ = shared_.prepare("SELECT guestma, user FROM s_guest WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guest = ?3");
    // A write lock by fcntl needs a descriptor open for writing, hence O_RDWR.
    lock_fd_ = ::open(hqvar.toUtf8().constData(), O_RDWR | O_CLOEXEC);
    if (lock_fd_ < 0)
        qFatal("floor: no lock descriptor");
}

// the descriptor stays open for the program's life: closing a descriptor of the file would
// drop SQLite's own locks on it
merge_floor::~merge_floor() = default;

void merge_floor::byte_lock(short type, long long from, long long len)
{
    if (bench::byte_lock(lock_fd_, type, from, len) != 0)
        qFatal("floor: record lock refused");
}

void merge_floor::run_with(sqlite3_stmt* st, const QByteArray& mc, const QByteArray& tc)
{
    bind_all(st, tc, org_, firm_, 1LL, mc);
    // The count is the highest parameter number, so s_jhead's statement, which skips ?4, still
    // reports 5 and takes the five values above.
    if (sqlite3_bind_parameter_count(st) >= 6)
        bind(st, 6, stamp_);
    run(st);
}

long long merge_floor::merge(const QByteArray& mc, const QByteArray& tc)
{
    locked_.clear();
    for (sqlite3_stmt* st : holders_)
        each_row(bind_all(st, org_, firm_, mc), [&](sqlite3_stmt* r) { locked_.push_back(integer(r, 0)); });
    std::sort(locked_.begin(), locked_.end());
    // A reservation naming the guest in two roles comes from two queries: 12, 30, 12 sorts to 12,
    // 12, 30 and leaves 12, 30, so it is locked and counted once.
    locked_.erase(std::unique(locked_.begin(), locked_.end()), locked_.end());
    for (long long rn : locked_)
        byte_lock(F_WRLCK, lock_base + rn, 1);
    var_.in_write_transaction([&] {
        for (sqlite3_stmt* st : roles_)
            run_with(st, mc, tc);
    });
    shared_.in_write_transaction([&] {
        for (sqlite3_stmt* st : guests_)
            run_with(st, mc, tc);
    });
    // One call frees every record number below 2^32, after both commits.
    byte_lock(F_UNLCK, lock_base, 1LL << 32);
    return (long long)locked_.size();
}

answer merge_floor::merged(const QByteArray& mc, const QByteArray& tc)
{
    answer out;
    each_row(bind_all(held_, org_, firm_, tc), [&](sqlite3_stmt* st) { out.row(integer(st, 0), integer(st, 1), integer(st, 2), integer(st, 3)); });
    each_row(bind_all(contact_, org_, firm_, mc),
             [&](sqlite3_stmt* st) { out.row(bytes(st, 0).trimmed() == tc.trimmed() ? 1 : 0, bytes(st, 1)); });
    return out;
}

}  // namespace bench::guest2

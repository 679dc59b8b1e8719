/*
 * Reads a stay page's rows on the connection counts_ holds, so that the counts and the rows come
 * from one state of the files. page runs the counts and then page_reads; moved reads the head and
 * path before both. page_reads keeps one sum for each guest and one for the types, and drops them
 * when the data version of their file moves.
 */
#include "stay_reads_floor.h"

namespace bench::stay {

namespace {
// SQLITE_STATIC leaves the bytes uncopied, so r and third must live until the statement has been
// stepped; the callers step it right after. The reset comes first because a running statement
// takes no new bindings.
void bind_key(sqlite3_stmt* st, const raw_request& r, const QByteArray& third)
{
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, r.org.constData(), int(r.org.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 2, r.firm.constData(), int(r.firm.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 3, third.constData(), int(third.size()), SQLITE_STATIC);
}
}  // namespace

stay_reads::stay_reads(const QString& var, const QString& shared, const QString& fix, const std::vector<bool>& in_beds)
    : counts_(var, in_beds)
{
    raw_db& db = counts_.db();
    db.attach("hqshared", shared);
    db.attach("hqfix", fix);
    head_ = db.prepare("SELECT * FROM main.s_reser WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3");
    path_ = db.prepare("SELECT * FROM main.s_reser_p WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 AND position = 1");
    guest_ = db.prepare("SELECT name1, name2, name3, street, zip, city, guestcode FROM hqshared.s_guest WHERE _del = 0 AND org = ?1 "
                        "AND firm = ?2 AND guest = ?3");
    contacts_ = db.prepare(
        "SELECT name2, guest FROM hqshared.s_guest WHERE _del = 0 AND org = ?1 AND firm = ?2 AND guestma = ?3 ORDER BY name2");
    // The conditions on the text stand in the ON clause: in WHERE they would drop a code that has
    // no text in language 'E '.
    types_ = db.prepare("SELECT c.code, c.control, d.descript FROM hqfix.c_code c LEFT JOIN hqfix.c_code_d d ON d._del = 0 "
                        "AND d.pool = c.pool AND d.form = c.form AND d.field = c.field AND d.code = c.code AND d.language = 'E ' "
                        "WHERE c._del = 0 AND c.pool = '      ' AND c.form = '          ' AND c.field = 'rtype     ' ORDER BY c.code");
    shared_version_ = db.prepare("PRAGMA hqshared.data_version");
    fix_version_ = db.prepare("PRAGMA hqfix.data_version");
}

// data_version moves when another connection commits to the file, not on this connection's own
// commits.
long long stay_reads::version(sqlite3_stmt* st)
{
    sqlite3_reset(st);
    return sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
}

void stay_reads::page_reads(const raw_request& r)
{
    // the guest's row and contacts while the guest file stands
    if (const long long v = version(shared_version_); v != shared_seen_) {
        // The version speaks for the whole file, so the sums of all guests go, not just this
        // one's.
        guests_.clear();
        shared_seen_ = v;
    }
    auto guest = guests_.find(r.guest);
    if (guest == guests_.end()) {
        long long rows = 0, sum = 0;
        for (sqlite3_stmt* st : {guest_, contacts_}) {
            bind_key(st, r, r.guest);
            sum += raw_db::read_all(st, rows);
        }
        guest = guests_.emplace(r.guest, sum + rows).first;
    }
    seen += guest->second;
    // the room types' codes and texts while the configuration stands
    if (const long long v = version(fix_version_); v != fix_seen_) {
        long long rows = 0;
        sqlite3_reset(types_);
        types_sum_ = raw_db::read_all(types_, rows) + rows;
        fix_seen_ = v;
    }
    seen += types_sum_;
}

raw_figures stay_reads::page(const raw_request& r)
{
    raw_figures out;
    counts_.db().in_read_transaction([&] {
        // count_within runs in the transaction opened here; SQLite does not nest a second one.
        out = counts_.count_within(r);
        page_reads(r);
    });
    return out;
}

raw_figures stay_reads::moved(const raw_request& r)
{
    raw_figures out;
    counts_.db().in_read_transaction([&] {
        long long rows = 0;
        for (sqlite3_stmt* st : {head_, path_}) {
            bind_key(st, r, r.ident);
            seen += raw_db::read_all(st, rows);
        }
        // One head and one path make 2; a missing path leaves 1 and ends the program.
        if (rows != 2)
            qFatal("the moved-to reservation's head and path: %lld rows", rows);
        out = counts_.count_within(r);
        page_reads(r);
    });
    return out;
}

}  // namespace bench::stay

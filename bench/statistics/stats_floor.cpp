/*
 * Answers the questions of the statistics engines with plain sqlite3 statements, as the measure
 * the engines are timed against. The constructor opens one connection, attaches the shared
 * database as sh and prepares the fixed statements; each later call binds its dates through
 * bound(), steps to the end and returns the figures as text to compare. The joins go another way:
 * prepare_join makes the filling statement, join drops and refills temp.w_raw, and join_rows and
 * join_columns then count what is there, so they must be called in that order.
 */
#include "stats_floor.h"

#include <QDir>

namespace bench_stats {

namespace {

long long seen = 0;  // the grouping columns, read as the code reads them

// Reads the first `columns` columns, a text by its length and the others as integers, with NULL as
// 0. The total has no meaning of its own; the caller reads the amount itself.
void look_at(sqlite3_stmt* st, int columns)
{
    for (int c = 0; c < columns; ++c)
        seen += sqlite3_column_type(st, c) == SQLITE_TEXT ? sqlite3_column_bytes(st, c) : sqlite3_column_int64(st, c);
}

// The lead time's window of a reservation, as the price data groups it.
const char* const lead = "CASE WHEN (r.arrival - r.inquiry * 86400) >= 0 AND (r.arrival - r.inquiry * 86400) < 172800 THEN 0 "
                         "WHEN (r.arrival - r.inquiry * 86400) < 1296000 THEN 1 WHEN (r.arrival - r.inquiry * 86400) < 4924800 THEN 2 ELSE 3 END";

}  // namespace

stats_floor::stats_floor(const QString& root, const QByteArray& org, const QByteArray& firm)
    : db_(QDir(root).filePath(QStringLiteral("DATA_VAR/hqvar.db"))), org_(org), firm_(firm)
{
    // Must come before the statements are prepared, since several of them name sh.s_guest.
    db_.attach("sh", QDir(root).filePath(QStringLiteral("DATA_SHARED/hqshared.db")));
    // Without GROUP BY this gives one row even when nothing matches. The cast keeps the division
    // from being one of integers: 2 persons over 5 nights add 0.4 a night, not 0. Paths of no
    // nights are left out, as they cannot be divided by.
    occ_ = db_.prepare(
        "SELECT COUNT(*), SUM(d.number), SUM(d.beds), SUM(d.numberbook), SUM(CAST(d.number AS REAL) / p.nights) FROM s_reser_d d "
        "JOIN s_reser r ON r._del = 0 AND r.org = d.org AND r.firm = d.firm AND r.ident = d.ident "
        "JOIN s_reser_p p ON p._del = 0 AND p.org = d.org AND p.firm = d.firm AND p.ident = d.ident AND p.position = d.position "
        "JOIN sh.s_guest g ON g._del = 0 AND g.org = ?1 AND g.firm = ?2 AND g.guest = r.guest_g "
        "WHERE d._del = 0 AND d.org = ?1 AND d.firm = ?2 AND d.regdate >= ?3 AND d.regdate <= ?4 AND p.nights <> 0");
    // A regnew of NULL meets none of the three conditions and gives a NULL class, which pickup()
    // tells apart from class 0 by the column's type.
    const QByteArray cls =
        "SELECT CASE WHEN p.regnew = 'Y' THEN 0 WHEN p.regnew = 'D' THEN 2 WHEN p.regnew <> 'Y' AND p.regnew <> 'D' THEN 1 END, ";
    const QByteArray where = " FROM s_pickup p WHERE p._del = 0 AND p.org = ?1 AND p.firm = ?2 AND p.regdate >= ?3 AND p.regdate <= ?4";
    pick_ = db_.prepare(cls + "p.regdate, p.reg, SUM(p.eamount)" + where + " GROUP BY 1, p.regdate, p.reg");
    pick_month_ = db_.prepare(cls + "p.regdate, p.jben_date, p.reg, SUM(p.eamount)" + where + " GROUP BY 1, p.regdate, p.jben_date, p.reg");
    // IF EXISTS lets this prepare here, before there is a w_raw.
    drop_ = db_.prepare("DROP TABLE IF EXISTS temp.w_raw");
    // The lead groups seconds between inquiry and arrival: under 2 days is 0, under 15 is 1, under
    // 57 is 2, the rest 3. An inquiry later than the arrival lands in 1, because only the first
    // condition asks for zero or more.
    nights_ = db_.prepare(QByteArray("SELECT d.regdate, ") + lead + ", g.guestcode, SUM(d.number) FROM s_reser_d d "
        "JOIN s_reser r ON r._del = 0 AND r.org = d.org AND r.firm = d.firm AND r.ident = d.ident "
        "JOIN sh.s_guest g ON g._del = 0 AND g.org = ?1 AND g.firm = ?2 AND g.guest = r.guest_g "
        "WHERE d._del = 0 AND d.org = ?1 AND d.firm = ?2 AND d.regdate >= ?3 AND d.regdate <= ?4 AND (r.regcode = '22' OR r.regcode = '24') "
        "GROUP BY 1, 2, 3");
    lines_ = db_.prepare(QByteArray("SELECT j.jben_date, ") + lead + ", g.guestcode, j.account_j, SUM(j.eamount + j.eround) FROM s_journal j "
        "JOIN s_reser r ON r._del = 0 AND r.org = j.org AND r.firm = j.firm AND r.ident = j.ident "
        "JOIN sh.s_guest g ON g._del = 0 AND g.org = ?1 AND g.firm = ?2 AND g.guest = r.guest_g "
        "WHERE j._del = 0 AND j.org = ?1 AND j.firm = ?2 AND j.jben_date >= ?3 AND j.jben_date <= ?4 AND (r.regcode = '22' OR r.regcode = '24') "
        "GROUP BY 1, 2, 3, 4");
}

// The reset comes first, as SQLite refuses to bind to a statement that is still running. The texts
// are bound without a copy, so org_ and firm_ must stay unchanged while statements use them.
sqlite3_stmt* stats_floor::bound(sqlite3_stmt* st, long long from, long long to)
{
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, org_.constData(), int(org_.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 2, firm_.constData(), int(firm_.size()), SQLITE_STATIC);
    sqlite3_bind_int64(st, 3, from);
    sqlite3_bind_int64(st, 4, to);
    return st;
}

QByteArray stats_floor::occupancy(long long from, long long to)
{
    sqlite3_stmt* st = bound(occ_, from, to);
    if (sqlite3_step(st) != SQLITE_ROW)
        return "no row";
    QByteArray out = QByteArray::number(sqlite3_column_int64(st, 0));
    for (int c = 1; c <= 3; ++c)
        out += '|' + QByteArray::number(sqlite3_column_int64(st, c));
    out += '|' + QByteArray::number(sqlite3_column_double(st, 4), 'f', 4);
    sqlite3_reset(st);  // no statement left reading: the joins drop their temporary table
    return out;
}

QByteArray stats_floor::pickup(long long a1, long long a2, long long p1, bool by_month)
{
    long long now = 0, before = 0;  // amounts as stored: hundredths
    sqlite3_stmt* const pick = by_month ? pick_month_ : pick_;
    // The monthly statement groups by jben_date too, which moves the amount from column 3 to 4.
    const int amount = by_month ? 4 : 3;
    // two years, one grouped read each over the three classes, under one read transaction; the
    // new bookings' summed
    db_.in_read_transaction([&] {
        for (sqlite3_stmt* st = bound(pick, a1, a2); sqlite3_step(st) == SQLITE_ROW;)
            if (look_at(st, amount), sqlite3_column_type(st, 0) == SQLITE_INTEGER && sqlite3_column_int64(st, 0) == 0)
                now += sqlite3_column_int64(st, amount);
        // Always 31 days, so the two periods are of equal length only if a2 is a1 + 30. A NULL
        // class would read as 0, hence the test of the type first.
        for (sqlite3_stmt* st = bound(pick, p1, p1 + 30); sqlite3_step(st) == SQLITE_ROW;)
            if (look_at(st, amount), sqlite3_column_type(st, 0) == SQLITE_INTEGER && sqlite3_column_int64(st, 0) == 0)
                before += sqlite3_column_int64(st, amount);
    });
    return QByteArray::number(now) + '|' + QByteArray::number(before);
}

void stats_floor::prepare_join(const QByteArray& columns, const QByteArray& from)
{
    // CREATE TABLE does not prepare while a table of that name exists, so the old one goes first.
    db_.exec("DROP TABLE IF EXISTS temp.w_raw");  // the table of the join before
    // SQLite renames repeated column names here, so org of both g and r is kept and counted.
    fill_ = db_.prepare("CREATE TEMP TABLE w_raw AS SELECT DISTINCT " + columns + " " + from);
}

void stats_floor::join(long long a1, long long a2)
{
    sqlite3_reset(drop_);
    // The drop is part of the timed work, and without it the second round would fail on the
    // existing table.
    if (sqlite3_step(drop_) != SQLITE_DONE)
        qFatal("floor: %s", sqlite3_errmsg(db_.handle()));
    sqlite3_reset(fill_);
    sqlite3_bind_int64(fill_, 1, a1);
    sqlite3_bind_int64(fill_, 2, a2);
    sqlite3_bind_text(fill_, 3, org_.constData(), int(org_.size()), SQLITE_STATIC);
    sqlite3_bind_text(fill_, 4, firm_.constData(), int(firm_.size()), SQLITE_STATIC);
    if (sqlite3_step(fill_) != SQLITE_DONE)
        qFatal("floor: %s", sqlite3_errmsg(db_.handle()));
}

long long stats_floor::join_rows()
{
    sqlite3_stmt* count = db_.prepare("SELECT COUNT(*) FROM temp.w_raw");
    const long long n = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : -1;
    // A count left unreset would still be reading w_raw, and the next DROP would find the table
    // locked.
    sqlite3_reset(count);
    return n;
}

long long stats_floor::join_columns()
{
    sqlite3_stmt* count = db_.prepare("SELECT COUNT(*) FROM pragma_table_info('w_raw', 'temp')");
    // -1 stands for a failed read and cannot equal a real count.
    const long long n = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : -1;
    sqlite3_reset(count);
    return n;
}

QByteArray stats_floor::price_data(long long first, long long last, const QByteArray& account)
{
    long long overnights = 0;
    long long revenue = 0;  // hundredths, as stored
    // both groupings under one read transaction: one lock of each file for the two reads
    db_.in_read_transaction([&] {
        for (sqlite3_stmt* st = bound(nights_, first, last); sqlite3_step(st) == SQLITE_ROW;)
            look_at(st, 3), overnights += sqlite3_column_int64(st, 3);
        for (sqlite3_stmt* st = bound(lines_, first, last); sqlite3_step(st) == SQLITE_ROW;) {
            look_at(st, 3);
            const char* a = reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
            // The account is compared without its padding, and here rather than in the SQL, so
            // every group is read.
            if (a && QByteArray(a).trimmed() == account)
                revenue += sqlite3_column_int64(st, 4);
        }
    });
    return QByteArray::number(overnights) + '|' + QByteArray::number(revenue);
}

}  // namespace bench_stats

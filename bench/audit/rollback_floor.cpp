/*
 * Undoes logged description changes by replaying the log backwards, then writes one row about the
 * run into a second log. The constructor prepares the statements on the attached copies, and
 * learn_record supplies the constant columns of that row, so it must run before back. The undo and
 * its record are two transactions, the second starting only after the first is committed, when the
 * number of replayed rows is known. Calling forward sets the descriptions to one value again, so
 * that another round can follow.
 */
#include "rollback_floor.h"

#include <QList>

namespace bench::audit {

rollback_floor::rollback_floor(const QString& folder, const QString& hqfix, const QString& hqvar)
    : raw_(folder, {{"hqfix", hqfix}, {"hqvar", hqvar}})
{
    // The time only picks the starting key; from there on, key order decides. With since 100 and
    // keys 5, 6, 7 written at 90, 100, 99, rows 7 and 6 are taken. If nothing is that recent, MIN
    // is NULL and no row qualifies. Newest first matters for a room changed twice: after A to B to
    // C it goes back to B, then to A.
    log_ = raw_.prepare("SELECT ctbl_name, crec_key, mactions FROM hqfix.nelv_log WHERE _del = 0 AND ilog_key >= "
                        "(SELECT MIN(ilog_key) FROM hqfix.nelv_log WHERE _del = 0 AND tupd_when >= ?) "
                        "AND ctran_type IN ('I', 'U', 'D') ORDER BY ilog_key DESC");
    upd_ = raw_.prepare("UPDATE hqvar.s_room SET descript = ?, _ver = _ver + 1 WHERE _del = 0 AND org = ? AND firm = ? AND room = ?");
    again_ = raw_.prepare("UPDATE hqvar.s_room SET descript = ?, _ver = _ver + 1 WHERE _del = 0");
    draw_ = raw_.prepare("UPDATE hqfix.audit_log_k SET inextkey = inextkey + 1");
    drawn_ = raw_.prepare("SELECT inextkey - 1 FROM hqfix.audit_log_k");
    first_ = raw_.prepare("INSERT INTO hqfix.audit_log_k (inextkey) VALUES (1)");
    // every field the code writes; the others take their defaults, as the code's do
    record_ = raw_.prepare("INSERT INTO hqfix.audit_log (ilog_key, ctran_type, cdbc_drive, cdbc_path, cdbc_name, ctbl_drive, ctbl_path, "
                           "ctbl_name, ctag_name, ckey_type, crec_key, mactions, lmemos, cusermsg1, cusermsg2, cupd_who, tupd_when) "
                           "VALUES (?, 'P', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)");
}

void rollback_floor::learn_record(const QString& hqfix)
{
    raw_db r(hqfix);
    sqlite3_stmt* st = r.prepare("SELECT cdbc_drive, cdbc_path, cdbc_name, ctbl_drive, ctbl_path, ctbl_name, ctag_name, ckey_type, "
                                 "cusermsg1, cusermsg2, cupd_who, tupd_when FROM audit_log ORDER BY ilog_key DESC LIMIT 1");
    c_ = constants();
    if (each_row(st, [&](sqlite3_stmt* row) {
            for (int i = 0; i < 11; ++i)
                c_.cols[i] = bytes(row, i);
            c_.when = integer(row, 11);
        }) == 0)
        qFatal("rollback floor: the code recorded no run");
}

void rollback_floor::back(long long since, const QByteArray& head)
{
    raw_.exec_kept("BEGIN");
    long long replayed = 0;
    sqlite3_bind_int64(log_, 1, since);
    while (sqlite3_step(log_) == SQLITE_ROW) {
        ++replayed;
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(log_, 1));
        const QByteArray act(reinterpret_cast<const char*>(sqlite3_column_text(log_, 2)), sqlite3_column_bytes(log_, 2));
        // lines "C~FIELD~old~new~\r"; this log holds the description's alone
        for (const QByteArray& line : act.split('\r')) {
            const QList<QByteArray> part = line.split('~');
            // A full line splits into five parts, the last one empty. The empty piece after the
            // final carriage return gives a single part and is dropped here.
            if (part.size() < 4 || part[1] != "DESCRIPT")
                continue;
            const QByteArray old = QByteArray(part[2]).replace("\xc2\xac", "~");
            // The old value dies with this pass of the loop, so SQLite is told to copy it. The
            // key's bytes belong to the current log row and last until the next step; they are cut
            // by position: 3 for org, 3 for firm, 9 for room.
            sqlite3_bind_text(upd_, 1, old.constData(), int(old.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(upd_, 2, key, 3, SQLITE_STATIC);
            sqlite3_bind_text(upd_, 3, key + 3, 3, SQLITE_STATIC);
            sqlite3_bind_text(upd_, 4, key + 6, 9, SQLITE_STATIC);
            run(upd_);
        }
    }
    sqlite3_reset(log_);
    raw_.exec_kept("COMMIT");

    // the run's record, a commit of hqfix alone: "C~PROCESS~~RB~\r", then its arguments
    const QByteArray n = QByteArray::number(replayed);
    const QByteArray act = "C~PROCESS~~RB~\rC~ARGUMENTS~~" + head + ", selected " + n + ", replayed " + n + "~\r";
    raw_.exec_kept("BEGIN");
    run(draw_);
    long long key = 0;
    // The change count is that of the latest write, so it is read straight after the draw. A
    // counter at 7 becomes 8 and gives key 7; with no row, 1 is inserted and key 0 is used.
    if (sqlite3_changes(raw_.handle()) == 0)
        run(first_);  // an emptied key table starts again at 0
    else
        each_row(drawn_, [&](sqlite3_stmt* st) { key = integer(st, 0); });
    sqlite3_reset(record_);
    bind(record_, 1, key);
    // The type and the memo count are literals in the statement and take no parameter, so columns
    // 0 to 7 go to 2 to 9, and 8 to 10 go to 12 to 14.
    for (int i = 0; i < 8; ++i)
        bind(record_, 2 + i, c_.cols[i]);
    bind(record_, 10, QByteArray("RB").leftJustified(67, ' '));  // the record key, as its field's width
    bind(record_, 11, act);
    for (int i = 8; i < 11; ++i)
        bind(record_, 4 + i, c_.cols[i]);
    bind(record_, 15, c_.when);
    run(record_);
    raw_.exec_kept("COMMIT");
}

void rollback_floor::forward(const QByteArray& value)
{
    raw_.exec_kept("BEGIN");
    sqlite3_bind_text(again_, 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    run(again_);
    raw_.exec_kept("COMMIT");
}

}  // namespace bench::audit

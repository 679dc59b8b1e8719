#include "rollback_floor.h"

#include <QList>

namespace bench::audit {

rollback_floor::rollback_floor(const QString& folder, const QString& hqfix, const QString& hqvar)
    : raw_(folder, {{"hqfix", hqfix}, {"hqvar", hqvar}})
{
    log_ = raw_.prepare("SELECT ctbl_name, crec_key, mactions FROM hqfix.nelv_log WHERE _del = 0 AND ilog_key >= "
                        "(SELECT MIN(ilog_key) FROM hqfix.nelv_log WHERE _del = 0 AND tupd_when >= ?) "
                        "AND ctran_type IN ('I', 'U', 'D') ORDER BY ilog_key DESC");
    upd_ = raw_.prepare("UPDATE hqvar.s_room SET descript = ?, _ver = _ver + 1 WHERE _del = 0 AND org = ? AND firm = ? AND room = ?");
    again_ = raw_.prepare("UPDATE hqvar.s_room SET descript = ?, _ver = _ver + 1 WHERE _del = 0");
}

void rollback_floor::back(long long since)
{
    raw_.exec_kept("BEGIN");
    sqlite3_bind_int64(log_, 1, since);
    while (sqlite3_step(log_) == SQLITE_ROW) {
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(log_, 1));
        const QByteArray act(reinterpret_cast<const char*>(sqlite3_column_text(log_, 2)), sqlite3_column_bytes(log_, 2));
        // lines "C~FIELD~old~new~\r"; this log holds the description's alone
        for (const QByteArray& line : act.split('\r')) {
            const QList<QByteArray> part = line.split('~');
            if (part.size() < 4 || part[1] != "DESCRIPT")
                continue;
            const QByteArray old = QByteArray(part[2]).replace("\xc2\xac", "~");
            sqlite3_bind_text(upd_, 1, old.constData(), int(old.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(upd_, 2, key, 3, SQLITE_STATIC);
            sqlite3_bind_text(upd_, 3, key + 3, 3, SQLITE_STATIC);
            sqlite3_bind_text(upd_, 4, key + 6, 9, SQLITE_STATIC);
            run(upd_);
        }
    }
    sqlite3_reset(log_);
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

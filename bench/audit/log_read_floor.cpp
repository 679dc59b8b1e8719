#include "log_read_floor.h"

namespace bench::audit {

log_read_floor::log_read_floor(const QString& hqfix)
    : db_(hqfix),
      span_(db_.prepare("SELECT ilog_key, ctran_type, cdbc_drive, cdbc_path, cdbc_name, ctbl_drive, ctbl_path, ctbl_name, "
                        "ctag_name, ckey_type, crec_key, mactions, lmemos, cusermsg1, cusermsg2, cupd_who, tupd_when "
                        "FROM nelv_log WHERE _del = 0 AND tupd_when BETWEEN ? AND ? AND ctran_type IN ('I', 'U', 'D') ORDER BY ilog_key")),
      record_(db_.prepare("SELECT ilog_key, cupd_who, tupd_when, mactions FROM nelv_log WHERE _del = 0 AND ctbl_name = ? "
                          "AND crec_key = ? ORDER BY ilog_key"))
{
}

const answer& log_read_floor::search(long long from, long long to)
{
    found_ = answer();
    db_.in_read_transaction([&] {
        each_row(bind_all(span_, from, to), [&](sqlite3_stmt* st) {
            found_.row(integer(st, 0), bytes(st, 1).trimmed(), bytes(st, 7).trimmed(), bytes(st, 10).trimmed(), bytes(st, 15).trimmed(),
                       text(st, 11));
        });
    });
    return found_;
}

const answer& log_read_floor::history(const QByteArray& table, const QByteArray& key)
{
    found_ = answer();
    long long rows = 0;
    answer lines;
    db_.in_read_transaction([&] {
        each_row(bind_all(record_, table.leftJustified(12, ' '), key.leftJustified(67, ' ')), [&](sqlite3_stmt* st) {
            ++rows;
            // a change line: its type, field, old and new value, each ended by "~", the line by CR
            QByteArray values;
            for (const QByteArray& line : bytes(st, 3).split('\r')) {
                const QList<QByteArray> parts = line.split('~');
                if (parts.size() >= 4)
                    values += (values.isEmpty() ? "" : ",") + parts[3];
            }
            lines.row(integer(st, 0), values);
        });
    });
    found_.row("rows", rows).append(lines);
    return found_;
}

}  // namespace bench::audit

#include "log_read_floor.h"

namespace bench::audit {

log_read_floor::log_read_floor(const QString& hqfix)
    : db_(hqfix),
      span_(db_.prepare("SELECT ilog_key, ctran_type, cdbc_drive, cdbc_path, cdbc_name, ctbl_drive, ctbl_path, ctbl_name, "
                        "ctag_name, ckey_type, crec_key, mactions, lmemos, cusermsg1, cusermsg2, cupd_who, tupd_when "
                        "FROM nelv_log WHERE _del = 0 AND tupd_when BETWEEN ? AND ? AND ctran_type IN ('I', 'U', 'D') ORDER BY ilog_key")),
      // through the index on table and key (the planner, without statistics of the log, would
      // walk the whole log by its key order instead), the record's rows sorted after
      record_(db_.prepare("SELECT ilog_key, cupd_who, tupd_when, mactions FROM nelv_log INDEXED BY nelv_log__reckey WHERE _del = 0 "
                          "AND ctbl_name = ? AND crec_key = ? ORDER BY ilog_key"))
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

const answer& log_read_floor::history(const QByteArray& table, const QByteArray& key, const QByteArray& field)
{
    found_ = answer();
    long long rows = 0;
    answer lines;
    db_.in_read_transaction([&] {
        each_row(bind_all(record_, table.leftJustified(12, ' '), key.leftJustified(67, ' ')), [&](sqlite3_stmt* st) {
            // a change line: its type, field, old and new value, each ended by "~", the line by CR;
            // a line a history row, those of `field` alone where one is named
            const long long k = integer(st, 0), when = integer(st, 2);
            const QByteArray who = bytes(st, 1).trimmed();
            for (const QByteArray& line : bytes(st, 3).split('\r')) {
                const QList<QByteArray> parts = line.split('~');
                if (parts.size() < 4 || (!field.isEmpty() && parts[1].trimmed().toUpper() != field))
                    continue;
                ++rows;
                // the history's row: time, user, old and new value, the table asked, the line's
                // type and field, the log row's key
                lines.row(k, when, who, parts[2].left(100).trimmed(), parts[3].left(100).trimmed(), table.toLower(),
                          parts[0].trimmed(), parts[1].trimmed());
            }
        });
    });
    found_.row("rows", rows).append(lines);
    return found_;
}

}  // namespace bench::audit

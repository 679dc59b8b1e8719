#include "family_floor.h"

#include <QFile>

namespace bench::audit {

namespace {

// an empty file first: the floor's writer opens files that exist
const QString& made(const QString& f)
{
    QFile(f).open(QIODevice::WriteOnly);
    return f;
}

}  // namespace

family_floor::family_floor(const QString& file, int fields) : w_(made(file)), fields_(fields)
{
    QByteArray cols, marks;
    for (int i = 0; i < fields; ++i) {
        cols += ", f" + QByteArray::number(i);
        marks += ", ?";
    }
    w_.exec(("CREATE TABLE IF NOT EXISTS t (_recno INTEGER PRIMARY KEY, _del, _ver" + cols + ")").constData());
    w_.exec("CREATE TABLE IF NOT EXISTS lg (_recno INTEGER PRIMARY KEY, k INTEGER, typ, tbl, rkey, act, who, tm)");
    w_.exec("CREATE TABLE IF NOT EXISTS lm (_recno INTEGER PRIMARY KEY, k INTEGER, fld, o, u)");
    w_.exec("CREATE TABLE IF NOT EXISTS lk (n INTEGER)");
    w_.exec("INSERT INTO lk SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM lk)");
    row_ = w_.prepare("INSERT INTO t VALUES (NULL, 0, 0" + marks + ")");
    log_ = w_.prepare("INSERT INTO lg VALUES (NULL, ?, ?, ?, ?, ?, ?, ?)");
    memo_ = w_.prepare("INSERT INTO lm VALUES (NULL, ?, ?, ?, ?)");
    key_up_ = w_.prepare("UPDATE lk SET n = n + 1");
    key_get_ = w_.prepare("SELECT n - 1 FROM lk");
}

long long family_floor::key()
{
    run(key_up_);
    long long k = 0;
    each_row(key_get_, [&](sqlite3_stmt* st) { k = integer(st, 0); });
    return k;
}

void family_floor::insert(const std::vector<QByteArray>& values, const QByteArray& rkey)
{
    // a change line: type, field, old and new value, each ended by "~", the line by CR
    QByteArray act;
    sqlite3_reset(row_);
    for (int i = 0; i < fields_; ++i) {
        bind(row_, i + 1, values[size_t(i)]);
        act += "C~F" + QByteArray::number(i) + "~~" + values[size_t(i)] + "~\r";
    }
    run(row_);
    run(bind_all(log_, key(), "I", "T", rkey, act, "BENCH", 0LL));
}

void family_floor::save(const std::vector<std::vector<QByteArray>>& rows, const QByteArray& rkey, long long family,
                        const std::vector<QByteArray>& memos)
{
    w_.exec_kept("BEGIN");
    for (const std::vector<QByteArray>& r : rows)
        insert(r, rkey);
    for (size_t m = 0; m < memos.size(); ++m)
        run(bind_all(memo_, family, m ? "TEXT" : "MEMO", "", memos[m]));
    w_.exec_kept("COMMIT");
}

}  // namespace bench::audit

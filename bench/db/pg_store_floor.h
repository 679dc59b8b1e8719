// The raw floor of the PostgreSQL store's benchmark (bench_pg_store), on the raw kit's libpq
// connection set up as the store sets up its own (each prepared statement planned once):
// rows written by a prepared insert in one write transaction that takes the writer's turn, as
// the store's does (the round's rows before them deleted), the table read whole in an order
// by a statement prepared once, seeks of one row by a prepared statement. The statements'
// texts are the store's own (the same table, columns and order), handed in.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench {

// A stored value as the floor is handed it: a text or an integer.
struct raw_value {
    bool is_text = false;
    QByteArray t;
    long long i = 0;
};

class pg_store_floor {
public:
    // `host` the server's socket folder.
    pg_store_floor(const QString& host, const QString& database, const QString& user);
    ~pg_store_floor();

    // The insert of one row ($1 ..) into `table`, prepared.
    void prepare_insert(const std::string& table, const std::string& insert);
    // The rows written in one transaction (each value sent as its text), the table's rows
    // deleted first.
    void write(const std::vector<std::vector<raw_value>>& rows);
    // The read of the whole table prepared; every row of it stepped, each value looked at:
    // the rows and the sum of the first column's values.
    void prepare_read(const std::string& read);
    std::pair<long long, long long> read_all();
    // The seek ($1, $2, $3) prepared; each key sought; the rows found.
    void prepare_seek(const std::string& seek);
    long long seek(const std::vector<std::vector<QByteArray>>& keys);
    // The rows of `table` (every column but those named in `skip`), in `order`: the answer
    // of the writes.
    answer rows_of(const std::string& table, const std::string& order, const std::vector<std::string>& skip);

private:
    struct impl;
    std::unique_ptr<impl> d_;
};

}  // namespace bench

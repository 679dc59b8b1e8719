// table_hold: a whole table held by one batch at a time (the letter queue while the
// reorganisation removes a reservation's letters). Until the table layer offers its own
// table lock this takes the installation-wide name lock "table <name>" of the table's
// database, which every batch of every process asks for alike; the record locks of desks
// that edit single rows meanwhile are not excluded by it. One place to switch once the layer
// has the real thing.
#pragma once

#include <QString>

namespace db {
class session;
}

namespace admin {

class table_hold {
public:
    // Tries once with the session's lock time; held() tells whether it was had.
    table_hold(db::session& s, const QString& database, const QString& table);
    ~table_hold();
    table_hold(const table_hold&) = delete;
    table_hold& operator=(const table_hold&) = delete;
    bool held() const { return held_; }

private:
    db::session& s_;
    QString database_, name_;
    bool held_ = false;
};

}  // namespace admin

// The house's rooms as the engines keep them between their calls: read once through the
// sqlite3 C API and again only when the rooms' change count moves (the file's `_hq_changes`,
// kept by its triggers), which is asked only when the file's data version moved; a file without
// the counts reads them at every move of its version. `rooms_change` tells when; the room
// groups (type, validity, rooms, beds) of the free counts' floors are kept by it, as are the
// rooms of the allocation window's floor.
#pragma once

#include <sqlite3.h>

#include <map>
#include <vector>

#include <QByteArray>
#include <QtGlobal>

namespace bench {

// Whether a counted table (s_room, s_internet ...) may have changed since the last ask: the
// file's data version, and when it moved, the table's change count.
class table_change {
public:
    table_change(sqlite3* db, const char* table) : db_(db)
    {
        if (sqlite3_prepare_v3(db_, "PRAGMA data_version", -1, SQLITE_PREPARE_PERSISTENT, &version_, nullptr) != SQLITE_OK)
            qFatal("table's change: %s", sqlite3_errmsg(db_));
        if (sqlite3_prepare_v3(db_, "SELECT n FROM _hq_changes WHERE tab = ?1", -1, SQLITE_PREPARE_PERSISTENT, &count_, nullptr) !=
            SQLITE_OK)
            count_ = nullptr;
        else
            sqlite3_bind_text(count_, 1, table, -1, SQLITE_TRANSIENT);
    }
    ~table_change()
    {
        sqlite3_finalize(version_);
        sqlite3_finalize(count_);
    }
    table_change(const table_change&) = delete;
    table_change& operator=(const table_change&) = delete;

    // True at the first ask and whenever the table's count moved (or the file has none and its
    // version moved).
    bool moved()
    {
        sqlite3_reset(version_);
        const long long version = sqlite3_step(version_) == SQLITE_ROW ? sqlite3_column_int64(version_, 0) : -1;
        sqlite3_reset(version_);
        if (version == version_seen_)
            return false;
        version_seen_ = version;
        long long count = -1;
        if (count_) {
            sqlite3_reset(count_);
            count = sqlite3_step(count_) == SQLITE_ROW ? sqlite3_column_int64(count_, 0) : -1;
            sqlite3_reset(count_);
        }
        const bool moved = count < 0 || count != count_seen_;
        count_seen_ = count;
        return moved;
    }

private:
    sqlite3* db_;
    sqlite3_stmt *version_ = nullptr, *count_ = nullptr;
    long long version_seen_ = -2, count_seen_ = -2;
};

// The rooms' change.
class rooms_change : public table_change {
public:
    explicit rooms_change(sqlite3* db) : table_change(db, "s_room") {}
};

class kept_room_groups {
public:
    struct group {
        long long rt, from, to, rooms, beds;   // from, to: julian days, 0 for open
    };

    explicit kept_room_groups(sqlite3* db) : db_(db), change_(db)
    {
        rooms_ = prepare("SELECT rt, dfrom, dto, COUNT(*), SUM(bed) FROM s_room WHERE _del = 0 AND org = ?1 AND firm = ?2 "
                         "GROUP BY rt, dfrom, dto");
    }
    ~kept_room_groups()
    {
        sqlite3_finalize(rooms_);
    }
    kept_room_groups(const kept_room_groups&) = delete;
    kept_room_groups& operator=(const kept_room_groups&) = delete;

    const std::vector<group>& of(const QByteArray& org, const QByteArray& firm)
    {
        if (change_.moved())
            kept_.clear();
        const QByteArray key = org + '|' + firm;
        if (const auto it = kept_.find(key); it != kept_.end())
            return it->second;
        std::vector<group>& g = kept_[key];
        sqlite3_reset(rooms_);
        sqlite3_bind_text(rooms_, 1, org.constData(), int(org.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(rooms_, 2, firm.constData(), int(firm.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(rooms_) == SQLITE_ROW)
            g.push_back({sqlite3_column_int64(rooms_, 0), sqlite3_column_int64(rooms_, 1), sqlite3_column_int64(rooms_, 2),
                         sqlite3_column_int64(rooms_, 3), sqlite3_column_int64(rooms_, 4)});
        sqlite3_reset(rooms_);
        return g;
    }

private:
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
            qFatal("room groups: %s", sqlite3_errmsg(db_));
        return st;
    }

    sqlite3* db_;
    rooms_change change_;
    sqlite3_stmt* rooms_ = nullptr;
    std::map<QByteArray, std::vector<group>> kept_;
};

}  // namespace bench

// The house's room groups (type, validity, rooms, beds) as the availability engine keeps them
// between its calls: read once through the sqlite3 C API and again only when the file's data
// version moves. For the floors of the free counts.
#pragma once

#include <sqlite3.h>

#include <map>
#include <vector>

#include <QByteArray>
#include <QtGlobal>

namespace bench {

class kept_room_groups {
public:
    struct group {
        long long rt, from, to, rooms, beds;   // from, to: julian days, 0 for open
    };

    explicit kept_room_groups(sqlite3* db) : db_(db)
    {
        version_ = prepare("PRAGMA data_version");
        rooms_ = prepare("SELECT rt, dfrom, dto, COUNT(*), SUM(bed) FROM s_room WHERE _del = 0 AND org = ?1 AND firm = ?2 "
                         "GROUP BY rt, dfrom, dto");
    }
    ~kept_room_groups()
    {
        sqlite3_finalize(version_);
        sqlite3_finalize(rooms_);
    }
    kept_room_groups(const kept_room_groups&) = delete;
    kept_room_groups& operator=(const kept_room_groups&) = delete;

    const std::vector<group>& of(const QByteArray& org, const QByteArray& firm)
    {
        sqlite3_reset(version_);
        const long long version = sqlite3_step(version_) == SQLITE_ROW ? sqlite3_column_int64(version_, 0) : -1;
        sqlite3_reset(version_);
        if (version != version_seen_) {
            kept_.clear();
            version_seen_ = version;
        }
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
    sqlite3_stmt *version_ = nullptr, *rooms_ = nullptr;
    std::map<QByteArray, std::vector<group>> kept_;
    long long version_seen_ = -2;
};

}  // namespace bench

// A prepared statement of a store, as the layer drives it: bind by position (from 1),
// step through the rows, read columns (from 0), reset. SQLite steps its own statement
// (sqlite_store); the server runs the statement whole at the first step and hands its
// rows out one by one (pg_store), so a statement is one round trip whatever its rows.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include <QString>

struct sqlite3_stmt;

namespace db {

struct sql_value;

enum class column_kind { integer, real, text, null };

class prepared {
public:
    virtual ~prepared() = default;

    virtual void bind(int i, long long v, const QString& table) = 0;
    virtual void bind(int i, const char* text, int len, const QString& table) = 0;
    // `text`: the parameter stands for a text (the server types its parameters).
    virtual void bind_null(int i, bool text, const QString& table) = 0;
    void bind(int i, const sql_value& v, const QString& table);
    // The same for a text whose bytes stay as they are until the statement is reset:
    // SQLite then reads them where they are instead of copying them.
    virtual void bind_static(int i, const char* text, int len, const QString& table) { bind(i, text, len, table); }
    void bind_static(int i, const sql_value& v, const QString& table);
    // True while a row is available; throws db::error naming `table`.
    virtual bool step(const QString& table) = 0;
    // Runs the statement now where the store runs it whole (the server), so that its
    // columns are known before the first step; nothing on SQLite.
    virtual void execute(const QString& table) { (void)table; }
    // Ready for the next run, bindings cleared.
    virtual void reset() = 0;

    virtual int column_count() = 0;
    virtual column_kind column_type(int c) = 0;
    virtual long long column_int(int c) = 0;
    virtual const char* column_text(int c) = 0;   // never nullptr
    virtual int column_bytes(int c) = 0;

    // The SQLite statement behind it (nullptr on the server), for the loops that read
    // many cells and the code of the files alone.
    virtual sqlite3_stmt* native() { return nullptr; }
};

// The prepared statements of one connection by their text, with a generation that changes
// whenever one is dropped, so that holders of their pointers know to prepare them again.
template <class T>
class statement_cache {
public:
    // The statement of `sql`, made by `make()` (a std::unique_ptr<T>) when not cached.
    template <class Make>
    T* get(const std::string& sql, Make&& make)
    {
        auto it = map_.find(sql);
        if (it != map_.end())
            return it->second.get();
        return map_.emplace(sql, make()).first->second.get();
    }
    void forget(const std::string& sql)
    {
        if (map_.erase(sql))
            ++gen_;
    }
    // Drops the statements whose text holds `fragment`.
    void forget_naming(const std::string& fragment)
    {
        for (auto it = map_.begin(); it != map_.end();) {
            if (it->first.find(fragment) != std::string::npos) {
                ++gen_;
                it = map_.erase(it);
            } else {
                ++it;
            }
        }
    }
    void clear()
    {
        ++gen_;
        map_.clear();
    }
    unsigned generation() const { return gen_; }
    size_t size() const { return map_.size(); }

private:
    std::unordered_map<std::string, std::unique_ptr<T>> map_;
    unsigned gen_ = 1;
};

}  // namespace db

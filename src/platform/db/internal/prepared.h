// A prepared statement of a store, as the layer drives it: bind by position (from 1),
// step through the rows, read columns (from 0), reset. SQLite steps its own statement
// (sqlite_store); the server runs the statement whole at the first step and hands its
// rows out one by one (pg_store), so a statement is one round trip whatever its rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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
        // A text asked again from where it is kept (a reader's statement texts live as long
        // as it does) is found by its address and length and its characters compared, before
        // the map hashes them: hashing a statement's few hundred characters at each call was
        // a twentieth of a short count. Any statement dropped forgets every such memo.
        memo& m = memo_[(reinterpret_cast<std::uintptr_t>(sql.data()) >> 4) % memos];
        if (m.gen == gen_ && m.data == sql.data() && m.size == sql.size() && std::memcmp(m.key, sql.data(), sql.size()) == 0)
            return m.value;
        auto it = map_.find(sql);
        if (it == map_.end())
            it = map_.emplace(sql, make()).first;
        m = {sql.data(), sql.size(), it->first.data(), it->second.get(), gen_};
        return it->second.get();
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
    struct memo {
        const char* data = nullptr;
        size_t size = 0;
        const char* key = nullptr;   // the map's own text of the statement
        T* value = nullptr;
        unsigned gen = 0;
    };
    static constexpr size_t memos = 64;
    std::unordered_map<std::string, std::unique_ptr<T>> map_;
    memo memo_[memos];
    unsigned gen_ = 1;
};

}  // namespace db

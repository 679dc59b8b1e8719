#include "platform/db/session.h"
#include "platform/db/data_stamp.h"

#include <algorithm>

#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/session_impl.h"

// Data stamps: what changes whenever a database of the session may have, for readers that
// keep what they read until it changes.
namespace db {

// What changes whenever a database of the session may have: each file's data version
// (commits of other connections), this connection's row changes and the switches. With
// `of`, only the files whose schemas it names: asking a file's version takes its lock, so
// a stamp of every file costs a lock and a check of each at every call.
std::vector<long long> session::impl::data_stamp(const std::vector<std::string>* of)
{
    std::vector<long long> v{swaps, st->total_changes()};
    if (pg) {
        // The server's own stamp: anyone's commit moves it; with it the files of the side
        // sessions.
        v.push_back(static_cast<long long>(st->data_stamp()));
        if (!of)
            for (const side& sd : sides)
                v.push_back(static_cast<long long>(sd.s->data_stamp()));
        return v;
    }
    // Inside a read transaction a file's version, once asked, stays: it holds the file.
    const bool held = reading && level == 0;
    if (held && versions_read != reads) {
        versions_read = reads;
        versions.clear();
    }
    for (const auto& a : dbs) {
        if (of && std::find(of->begin(), of->end(), a->schema) == of->end())
            continue;
        const auto known = held ? std::find_if(versions.begin(), versions.end(), [&](const auto& k) { return k.first == a->schema; })
                                : versions.end();
        if (known != versions.end()) {
            v.push_back(known->second);
            continue;
        }
        statement st(*conn, "PRAGMA " + a->schema + ".data_version");
        v.push_back(st.step() ? st.column_int(0) : -1);
        if (held)
            versions.emplace_back(a->schema, v.back());
    }
    return v;
}

std::vector<long long> session::impl::kept_stamp(const std::vector<std::string>& schemas, bool work)
{
    std::vector<long long> v = data_stamp(&schemas);
    if (work)
        return v;
    v[1] = rollbacks;   // in place of the connection's changes
    for (const std::string& s : schemas) {
        const auto it = writes.find(s);
        v.push_back(it == writes.end() ? 0 : it->second);
    }
    return v;
}

std::vector<std::string> session::impl::schemas_in(const std::string& sql) const
{
    // Statements name a file's tables by its schema ("d2"."s_room"); values are bound, so
    // the text holds no other such name.
    std::vector<std::string> out;
    for (const auto& a : dbs)
        if (sql.find(a->schema + ".") != std::string::npos)
            out.push_back(a->schema);
    return out;
}

namespace {
unsigned long long stamp_of(const std::vector<long long>& parts)
{
    unsigned long long h = 1469598103934665603ull;  // FNV-1a over the parts
    for (long long v : parts)
        for (int i = 0; i < 8; ++i) {
            h ^= static_cast<unsigned long long>(v >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    return h;
}
}  // namespace

unsigned long long session::data_stamp()
{
    return stamp_of(d_->data_stamp());
}

session::store_counts session::counts() const
{
    const auto [statements, rows] = d_->st->counts();
    return {statements, rows};
}

std::shared_ptr<void>& connection_kept(session& s, const char* name)
{
    return detail::access::of(s).readers_kept[name];
}

unsigned long long own_writes(session& s, const cursor& of)
{
    session::impl& d = detail::access::of(s);
    const auto it = d.writes.find(detail::access::of(of).schema);
    return stamp_of({d.swaps, d.rollbacks, it == d.writes.end() ? 0 : it->second});
}

unsigned long long data_stamp(session& s, const cursor& of)
{
    session::impl& d = detail::access::of(s);
    const std::vector<std::string> schemas{detail::access::of(of).schema};
    std::vector<long long> parts = d.data_stamp(&schemas);
    parts[1] = static_cast<long long>(own_writes(s, of));  // in place of the connection's changes
    return stamp_of(parts);
}

bool same_file(const cursor& a, const cursor& b)
{
    return &a.owner() == &b.owner() && detail::access::of(a).schema == detail::access::of(b).schema;
}

unsigned long long read_transaction_number(const session& s)
{
    const session::impl& d = detail::access::of(const_cast<session&>(s));
    return d.reading ? d.reads : 0;
}

}  // namespace db

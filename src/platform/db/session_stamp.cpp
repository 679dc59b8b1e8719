#include "platform/db/session.h"
#include "platform/db/data_stamp.h"

#include <algorithm>
#include <string_view>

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
    for (const auto& a : dbs)
        if (!of || std::find(of->begin(), of->end(), a->schema) != of->end())
            v.push_back(file_version(*a));
    return v;
}

long long session::impl::file_version(attached& a)
{
    // Inside a read transaction a file's version, once asked, stays: it holds the file.
    const bool held = reading && level == 0;
    if (held && versions_read != reads) {
        versions_read = reads;
        versions.clear();
    }
    if (held)
        for (const auto& k : versions)
            if (k.first == a.schema)
                return k.second;
    // Outside one, asking the version takes the file's lock (a read transaction of its own,
    // with a look for a journal left behind): asked only when the header moved, which every
    // commit does. It is read before the version, so a commit between the two asks again.
    connection::file_header header;
    const bool probed = !held && level == 0 && conn->read_header(a.schema, header);
    if (probed && a.header_version >= 0 && header == a.header)
        return a.header_version;
    statement st(*conn, a.version_sql);
    const long long v = st.step() ? st.column_int(0) : -1;
    if (held)
        versions.emplace_back(a.schema, v);
    a.header = header;
    a.header_version = probed ? v : -1;
    return v;
}

std::vector<long long> session::impl::kept_stamp(const std::vector<std::string>& schemas, bool work,
                                                 const std::vector<std::string>& tables, bool as_asked)
{
    // A file whose every table the statement reads keeps a change count is stamped by those
    // counts; the others by their data versions.
    std::vector<std::string> counted, versioned;
    for (const std::string& s : schemas)
        (!work && counts_all(s, tables) ? counted : versioned).push_back(s);
    std::vector<long long> v = !counted.empty() && versioned.empty() ? std::vector<long long>{swaps, 0} : data_stamp(&versioned);
    if (work)
        return v;
    v[1] = rollbacks;   // in place of the connection's changes
    // The session's own writes stamp the versioned files alone: a counted file's counts move
    // with its own writes of the counted tables too (the triggers run in the writing
    // transaction), so its bookings leave the rooms kept.
    for (const std::string& s : versioned) {
        const auto it = writes.find(s);
        v.push_back(it == writes.end() ? 0 : it->second);
    }
    for (const std::string& s : counted)
        v.push_back(change_count(s, tables, as_asked));
    return v;
}

long long session::impl::change_counts::of(std::string_view table) const
{
    for (const count& e : n)
        if (e.table == table)
            return e.n;
    return 0;
}

session::impl::change_counts& session::impl::counts_of(const std::string& schema)
{
    const auto a = std::find_if(dbs.begin(), dbs.end(), [&](const auto& d) { return d->schema == schema; });
    change_counts& c = counts_by_schema[schema];
    if (a == dbs.end() || (c.file == (*a)->file && c.swaps == swaps))
        return c;
    c = change_counts{};
    c.file = (*a)->file;
    c.swaps = swaps;
    // Which tables the file counts: a table has its row with its triggers (changes.sql).
    const std::string plain = connection::unquote(schema);
    const std::string probe = pg ? "SELECT count(*) FROM information_schema.tables WHERE table_schema = '" + plain +
                                       "' AND table_name = '_hq_changes'"
                                 : "SELECT count(*) FROM " + schema + ".sqlite_master WHERE type = 'table' AND name = '_hq_changes'";
    bool present = false;
    {
        statement q(st->prepare(probe));
        present = q.step() && q.column_int(0) > 0;
    }
    if (present) {
        statement q(st->prepare("SELECT tab FROM " + schema + ".\"_hq_changes\""));
        while (q.step())
            c.tables.insert(QString::fromUtf8(q.column_text(0), q.column_bytes(0)).toLower().toStdString());
        c.read = "SELECT tab, n FROM " + schema + ".\"_hq_changes\"";
    }
    return c;
}

namespace {
// The table of `t` ("schema.table") when it is of `schema`, else empty.
std::string_view table_of(const std::string& schema, const std::string& t)
{
    if (t.size() <= schema.size() || t.compare(0, schema.size(), schema) != 0 || t[schema.size()] != '.')
        return {};
    return std::string_view(t).substr(schema.size() + 1);
}
}  // namespace

namespace {
// Counts only grow: their sum over `tables` moves whenever one of them does.
long long sum_of(const session::impl::change_counts& c, const std::string& schema, const std::vector<std::string>& tables)
{
    long long sum = 0;
    for (const std::string& t : tables) {
        const std::string_view table = table_of(schema, t);
        if (table.empty())
            continue;
        sum += c.of(table);
    }
    return sum;
}
}  // namespace

bool session::impl::counts_all(const std::string& schema, const std::vector<std::string>& tables)
{
    bool any = false;
    for (const std::string& t : tables) {
        const std::string_view table = table_of(schema, t);
        if (table.empty())
            continue;
        const change_counts& c = counts_of(schema);
        if (c.tables.find(table) == c.tables.end())
            return false;
        any = true;
    }
    return any;
}

long long session::impl::change_count(const std::string& schema, const std::vector<std::string>& tables, bool as_asked)
{
    change_counts& c = counts_of(schema);
    if (as_asked && c.read_once)
        return sum_of(c, schema, tables);
    // On the files the counts cannot have moved while the file's version and this session's
    // own writes and rollbacks stand: they are read again only then. Outside a read
    // transaction the file's header stands for its version: read before the counts, so that
    // a commit between the two reads them again, and a header that moved reads the counts
    // alone, without asking the version first. The server's are read at every call, a round
    // trip as its snapshot would be, but inside a read transaction: its snapshot holds them
    // (a write of the session ends it first).
    bool fresh = true;
    const auto w = writes.find(schema);
    if (!pg) {
        const auto a = std::find_if(dbs.begin(), dbs.end(), [&](const auto& d) { return d->schema == schema; });
        connection::file_header header{};
        const bool probed = !reading && level == 0 && conn->read_header(schema, header);
        const std::array<long long, 4> seen{probed ? -2 : file_version(**a), w == writes.end() ? 0 : w->second, rollbacks, swaps};
        fresh = !c.read_once || seen != c.seen || (probed && header != c.header);
        c.seen = seen;
        c.header = header;
    } else if (reading && level == 0) {
        const std::array<long long, 4> seen{static_cast<long long>(reads), w == writes.end() ? 0 : w->second, rollbacks, swaps};
        fresh = !c.read_once || seen != c.seen;
        c.seen = seen;
    } else {
        c.seen = {-1, -1, -1, -1};
    }
    if (fresh && !c.read.empty()) {
        // The counts' names are the tables' own, in ASCII: lowered in place; a table no longer
        // listed counts 0, as one never listed. Each row is looked for where the last read
        // had it.
        for (auto& e : c.n)
            e.n = 0;
        statement q(st->prepare(c.read));
        for (size_t row = 0; q.step(); ++row) {
            const std::string_view listed(q.column_text(0), size_t(q.column_bytes(0)));
            const long long n = q.column_int(1);
            if (row < c.n.size() && c.n[row].listed == listed) {
                c.n[row].n = n;
                continue;
            }
            std::string name(listed);
            bool ascii = true;
            for (char& ch : name) {
                ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
                if (ch >= 'A' && ch <= 'Z')
                    ch = char(ch - 'A' + 'a');
            }
            if (!ascii)
                name = QString::fromUtf8(listed.data(), qsizetype(listed.size())).toLower().toStdString();
            const auto at = std::find_if(c.n.begin(), c.n.end(), [&](const auto& e) { return e.table == name; });
            if (at != c.n.end())
                c.n.erase(at);
            c.n.insert(c.n.begin() + std::ptrdiff_t(std::min(row, c.n.size())), {std::string(listed), std::move(name), n});
        }
    }
    c.read_once = true;
    return sum_of(c, schema, tables);
}

std::vector<std::string> session::impl::tables_in(const std::string& sql) const
{
    // A table of an attached file is named "schema"."table" (or schema."table").
    std::vector<std::string> out;
    for (const auto& a : dbs) {
        const std::string prefix = a->schema + ".\"";
        for (size_t at = sql.find(prefix); at != std::string::npos; at = sql.find(prefix, at + 1)) {
            const size_t from = at + prefix.size(), to = sql.find('"', from);
            if (to == std::string::npos)
                break;
            std::string t = a->schema + '.' + QString::fromStdString(sql.substr(from, to - from)).toLower().toStdString();
            if (std::find(out.begin(), out.end(), t) == out.end())
                out.push_back(std::move(t));
        }
    }
    return out;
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

namespace {
// The table of `of` as tables_in names it: schema + '.' + the table in lower case; made once
// a cursor, with its schema beside it (both as one-element lists, as the counts take them).
const std::vector<std::string>& counted_name(const cursor& of)
{
    auto& c = detail::access::of(of);
    if (c.counted_as.empty() || c.counted_schema.empty() || c.counted_schema.front() != c.schema) {
        const std::string& q = c.sqlname;
        const std::string name = connection::unquote(q);
        c.counted_schema = {c.schema};
        c.counted_as = {c.schema + '.' + QString::fromStdString(name).toLower().toStdString()};
    }
    return c.counted_as;
}
}  // namespace

unsigned long long table_stamp(session& s, const cursor& of, bool file_asked)
{
    session::impl& d = detail::access::of(s);
    const std::vector<std::string>& tables = counted_name(of);
    const std::vector<std::string>& schemas = detail::access::of(of).counted_schema;
    if (!d.counts_all(schemas.front(), tables))
        return data_stamp(s, of);
    return stamp_of(d.kept_stamp(schemas, false, tables, file_asked));
}

bool table_counted(session& s, const cursor& of)
{
    return detail::access::of(s).counts_all(detail::access::of(of).schema, counted_name(of));
}

bool same_file(const cursor& a, const cursor& b)
{
    return &a.owner() == &b.owner() && detail::access::of(a).schema == detail::access::of(b).schema;
}

unsigned long long kept_rows_read(const session& s)
{
    return detail::access::of(const_cast<session&>(s)).last_kept_read;
}

unsigned long long read_transaction_number(const session& s)
{
    const session::impl& d = detail::access::of(const_cast<session&>(s));
    return d.reading ? d.reads : 0;
}

}  // namespace db

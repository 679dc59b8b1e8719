#include "platform/db/internal/record_locks.h"

#include <algorithm>

#include "platform/db/internal/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include <QElapsedTimer>
#include <QFile>

#include "platform/db/error.h"

namespace db {

namespace {

// Bytes with the object holding each, by byte: a vector kept in order, as locks mostly come in
// ascending record numbers (appended, no allocation a lock; a release of a run one pass).
class byte_owners {
public:
    using entry = std::pair<long long, const void*>;
    using iterator = std::vector<entry>::iterator;

    iterator lower_bound(long long off)
    {
        if (v_.empty() || v_.back().first < off)
            return v_.end();
        return std::lower_bound(v_.begin(), v_.end(), off, [](const entry& e, long long o) { return e.first < o; });
    }
    iterator find(long long off)
    {
        auto it = lower_bound(off);
        return it != v_.end() && it->first == off ? it : v_.end();
    }
    iterator begin() { return v_.begin(); }
    iterator end() { return v_.end(); }
    bool contains(long long off) { return find(off) != v_.end(); }
    // `off` must not be held yet.
    void emplace(long long off, const void* owner)
    {
        if (v_.empty() || v_.back().first < off)
            v_.emplace_back(off, owner);
        else
            v_.emplace(lower_bound(off), off, owner);
    }
    void erase(iterator it) { v_.erase(it); }
    // Takes out the bytes of `offs` (ascending) that `owner` holds, in one pass; `gone(off)`
    // for each, in ascending order.
    template <class F>
    void erase_held(const std::vector<long long>& offs, const void* owner, F&& gone)
    {
        if (offs.empty())
            return;
        auto out = lower_bound(offs.front());
        auto in = out;
        std::size_t k = 0;
        for (; in != v_.end() && k < offs.size(); ++in) {
            while (k < offs.size() && offs[k] < in->first)
                ++k;
            if (k < offs.size() && offs[k] == in->first && in->second == owner) {
                gone(in->first);
                ++k;
                continue;
            }
            if (out != in)
                *out = *in;
            ++out;
        }
        if (out != in)
            v_.erase(std::move(in, v_.end(), out), v_.end());
    }

private:
    std::vector<entry> v_;
};

// The bytes of one database file this process holds, with the object holding each. The
// description is opened once per file and process and never closed: closing any
// descriptor of a file drops every POSIX lock the process has on it, and those are
// SQLite's own. Objects of one process share the description, so they exclude each other
// here rather than in the kernel.
struct lock_space {
    int fd = -1;
    byte_owners owners;
    int objects = 0;      // record_locks objects over the file
    bool first = false;   // no other process used the file when this one joined
    // Whole tables (by lower-case name): the holders using each, and the kernel's lock on
    // its use byte (shared while used, exclusive while one holder has it alone).
    struct table_use {
        std::map<const void*, int> sharers;
        const void* exclusive = nullptr;
        int exclusive_count = 0;
        int alone_count = 0;  // this program has the table alone
        short kernel = F_UNLCK;
    };
    std::map<QString, table_use> uses;
    std::map<QString, const void*> table_locks;
};

// Below the record bytes: shared by every process that uses the file.
constexpr long long users_byte = (1LL << 62) - 1;

// Above the record bytes (bit 61, which no record's offset sets): the gates.
constexpr long long gate_bit = 1LL << 61;

int set_lock(int fd, short type, long long off);

void join(lock_space& s)
{
    // An exclusive lock is granted only when no other process holds its share; it then
    // becomes this process's share (the change from exclusive to shared is atomic).
    s.first = set_lock(s.fd, F_WRLCK, users_byte) == 0;
    for (int i = 0; i < 200 && set_lock(s.fd, F_RDLCK, users_byte) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // another is joining as first
}

// Never destroyed: a session held by an object that outlives the others at the program's
// end still releases its locks here.
std::mutex& spaces_guard()
{
    static auto* m = new std::mutex;
    return *m;
}

std::map<std::pair<dev_t, ino_t>, std::unique_ptr<lock_space>>& spaces()
{
    static auto* s = new std::map<std::pair<dev_t, ino_t>, std::unique_ptr<lock_space>>;
    return *s;
}

[[noreturn]] void fail_io(const QString& file, const char* what)
{
    throw error(errc::io, {}, {}, QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(what), file,
                                                                   QString::fromLocal8Bit(std::strerror(errno))));
}

lock_space* space_for(const QString& file)
{
    const QByteArray path = QFile::encodeName(file);
    struct stat st;
    if (::stat(path.constData(), &st) != 0) {
        // A lock file of its own (not a database, whose existence the session checks).
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0664);
        if (fd < 0 || ::fstat(fd, &st) != 0)
            fail_io(file, "cannot create the lock file");
        std::lock_guard<std::mutex> g(spaces_guard());
        auto& slot = spaces()[{st.st_dev, st.st_ino}];
        slot = std::make_unique<lock_space>();
        slot->fd = fd;
        join(*slot);
        return slot.get();
    }
    std::lock_guard<std::mutex> g(spaces_guard());
    auto& slot = spaces()[{st.st_dev, st.st_ino}];
    if (!slot) {
        int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        struct stat fst;
        if (fd < 0 || ::fstat(fd, &fst) != 0 || fst.st_ino != st.st_ino || fst.st_dev != st.st_dev) {
            if (fd >= 0)
                ::close(fd);
            spaces().erase({st.st_dev, st.st_ino});
            fail_io(file, "cannot open for record locks");
        }
        slot = std::make_unique<lock_space>();
        slot->fd = fd;
        join(*slot);
    }
    return slot.get();
}

int set_lock(int fd, short type, long long off)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl);
}

int set_range(int fd, short type, long long off, long long len)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off;
    fl.l_len = len;
    return ::fcntl(fd, F_OFD_SETLK, &fl);
}

// The bytes of a table's records: one range, which a table lock takes whole.
constexpr long long record_span = 1LL << 32;
long long records_start(const QString& table) { return record_locks::offset(table, 0); }

// Takes one byte for `owner` unless another object of any process holds it; the guard is
// held by the caller.
bool acquire_held(lock_space& s, const void* owner, long long off, const QString& lower, long long recno)
{
    if (auto t = s.table_locks.empty() || (off & gate_bit) != 0 ? s.table_locks.end() : s.table_locks.find(lower);
        t != s.table_locks.end() && t->second != owner)
        return false;  // another holder of this process has the whole table
    auto it = s.owners.find(off);
    if (it != s.owners.end())
        return it->second == owner;
    if (set_lock(s.fd, F_WRLCK, off) == 0) {
        s.owners.emplace(off, owner);
        return true;
    }
    if (errno == EAGAIN || errno == EACCES)
        return false;
    throw error(errc::io, lower, QString::number(recno),
                QStringLiteral("record lock failed: ") + QString::fromLocal8Bit(std::strerror(errno)));
}

bool acquire(lock_space& s, const void* owner, long long off, const QString& lower, long long recno)
{
    std::lock_guard<std::mutex> g(spaces_guard());
    return acquire_held(s, owner, off, lower, recno);
}

void release(lock_space& s, const void* owner, long long off)
{
    std::lock_guard<std::mutex> g(spaces_guard());
    auto it = s.owners.find(off);
    if (it == s.owners.end() || it->second != owner)
        return;
    set_lock(s.fd, F_UNLCK, off);
    s.owners.erase(it);
}

// Lets go of the bytes of `offs` (ascending) that `owner` holds: a run of neighbouring
// bytes, which the kernel keeps as one lock, in one call.
void release_all(lock_space& s, const void* owner, const std::vector<long long>& offs)
{
    std::lock_guard<std::mutex> g(spaces_guard());
    long long from = -1, to = -1;  // the run being gathered, [from, to)
    const auto flush = [&] {
        if (from >= 0)
            set_range(s.fd, F_UNLCK, from, to - from);
    };
    s.owners.erase_held(offs, owner, [&](long long off) {
        if (off != to) {
            flush();
            from = off;
        }
        to = off + 1;
    });
    flush();
}

// The first try of a turn, under one hold of the guard: the gate, the record while keeping
// it, the gate let go. Nobody of this process can see the gate meanwhile, so it is not
// entered in the owners; when the record is held elsewhere the gate is kept and entered.
enum class turn { granted, gate_kept, gate_busy };
turn first_try(lock_space& s, const void* owner, long long off, const QString& lower, long long recno)
{
    const long long g_off = off | gate_bit;
    std::lock_guard<std::mutex> g(spaces_guard());
    if (s.owners.contains(g_off))
        return turn::gate_busy;  // a holder of this process waits for the record
    if (set_lock(s.fd, F_WRLCK, g_off) != 0) {
        if (errno == EAGAIN || errno == EACCES)
            return turn::gate_busy;  // another process waits for it
        throw error(errc::io, lower, QString::number(recno),
                    QStringLiteral("record lock failed: ") + QString::fromLocal8Bit(std::strerror(errno)));
    }
    bool granted = false;
    try {
        granted = acquire_held(s, owner, off, lower, recno);
    } catch (...) {
        set_lock(s.fd, F_UNLCK, g_off);
        throw;
    }
    if (!granted) {
        s.owners.emplace(g_off, owner);
        return turn::gate_kept;
    }
    set_lock(s.fd, F_UNLCK, g_off);
    return turn::granted;
}

// Retries `attempt` with a growing pause until it succeeds, `deadline_ms` has passed or
// `between` gives up.
template <class F>
bool retry(const QElapsedTimer& t, int deadline_ms, const std::function<bool(int)>& between, F&& attempt)
{
    int pause = 1;
    for (;;) {
        if (attempt())
            return true;
        const long long left = deadline_ms - t.elapsed();
        if (left <= 0)
            return false;
        if (between && !between(int(t.elapsed())))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(pause, left)));
        pause = std::min(pause * 2, 50);
    }
}

}  // namespace

struct record_locks::held {
    lock_space* space = nullptr;
    // A held record: its byte and its lower-case table (an index into `names`). By byte
    // first, so a look-up compares tables only for the same byte (two tables whose hashes
    // meet); kept in order in a vector, as records mostly come in ascending numbers.
    struct key_t {
        long long byte;
        int name;
        auto operator<=>(const key_t&) const = default;
    };
    std::vector<key_t> keys;
    std::vector<QString> names;  // the lower-case tables this holder has asked for
    // the table last asked for, as given, its name's index and its first byte: a caller
    // locks runs of one table's records
    QString last_table;
    int last_name = -1;
    long long last_start = 0;

    key_t key(const QString& table, long long recno)
    {
        if (last_name < 0 || table != last_table) {
            const QString lower = table.toLower();
            auto n = std::find(names.begin(), names.end(), lower);
            if (n == names.end())
                n = names.insert(n, lower);
            last_table = table;
            last_name = int(n - names.begin());
            last_start = record_locks::offset(lower, 0);
        }
        return {last_start | static_cast<long long>(uint32_t(recno)), last_name};
    }
    const QString& lower(const key_t& k) const { return names[std::size_t(k.name)]; }
    std::vector<key_t>::const_iterator find(const key_t& k) const
    {
        if (keys.empty() || keys.back() < k)
            return keys.end();
        auto it = std::lower_bound(keys.begin(), keys.end(), k);
        return it != keys.end() && *it == k ? it : keys.end();
    }
    bool has(const key_t& k) const { return find(k) != keys.end(); }
    void insert(const key_t& k)
    {
        if (keys.empty() || keys.back() < k)
            keys.push_back(k);
        else if (auto it = std::lower_bound(keys.begin(), keys.end(), k); it == keys.end() || *it != k)
            keys.insert(it, k);
    }
    bool erase(const key_t& k)
    {
        auto it = find(k);
        if (it == keys.end())
            return false;
        keys.erase(it);
        return true;
    }
    // Whether another key of this holder has the byte `b` (two tables whose hashes meet).
    bool byte_kept(long long b) const
    {
        auto it = std::lower_bound(keys.begin(), keys.end(), key_t{b, -1});
        return it != keys.end() && it->byte == b;
    }
    std::map<QString, int> shared, exclusive, alone;  // this holder's uses of tables
    std::set<QString> table_locks;
};

namespace {

// The kernel's lock on a table's use byte made to agree with the holders of this process.
void settle(lock_space& s, const QString& table)
{
    auto it = s.uses.find(table);
    if (it == s.uses.end())
        return;
    lock_space::table_use& u = it->second;
    const short want = u.exclusive || u.alone_count ? F_WRLCK : (u.sharers.empty() ? F_UNLCK : F_RDLCK);
    if (want != u.kernel && set_lock(s.fd, want, record_locks::use_key(table)) == 0)
        u.kernel = want;
    if (!u.exclusive && !u.alone_count && u.sharers.empty() && u.kernel == F_UNLCK)
        s.uses.erase(it);
}

}  // namespace

record_locks::record_locks(const QString& database_file) : file_(database_file), held_(new held)
{
    try {
        held_->space = space_for(database_file);
    } catch (...) {
        delete held_;
        throw;
    }
    std::lock_guard<std::mutex> g(spaces_guard());
    ++held_->space->objects;
}

record_locks::~record_locks()
{
    unlock_all();
    for (const QString& t : std::set<QString>(held_->table_locks))
        unlock_table(t);
    for (auto [t, n] : std::map<QString, int>(held_->shared))
        while (n-- > 0)
            end_use(t, use_kind::shared);
    for (auto [t, n] : std::map<QString, int>(held_->exclusive))
        while (n-- > 0)
            end_use(t, use_kind::exclusive);
    for (auto [t, n] : std::map<QString, int>(held_->alone))
        while (n-- > 0)
            end_use(t, use_kind::alone);
    {
        std::lock_guard<std::mutex> g(spaces_guard());
        --held_->space->objects;
    }
    delete held_;
}

bool record_locks::retry(const QElapsedTimer& t, int timeout_ms, const std::function<bool(int)>& between,
                         const std::function<bool()>& attempt)
{
    return db::retry(t, timeout_ms, between, attempt);
}

long long record_locks::offset(const QString& table, long long recno)
{
    // From byte 2^62 on, far from SQLite's lock bytes at 2^30: 28 bits of the table name's
    // hash, then 32 bits of the record number, so that the bytes of neighbouring records
    // touch: the kernel keeps a run of one holder's bytes as one lock, and each lock and
    // release walks the file's list of locks (a merge locking 1,000 reservations would
    // otherwise walk a list growing to 1,000 entries at every call). Two names with the
    // same hash only make locks wait longer.
    uint32_t h = 2166136261u;
    for (QChar c : table.toLower()) {
        h ^= c.unicode();
        h *= 16777619u;
    }
    return (1LL << 62) | (static_cast<long long>(h & 0x0fffffffu) << 32) | static_cast<long long>(uint32_t(recno));
}

long long record_locks::gate(long long offset) { return offset | gate_bit; }

// Bit 60 lies between the name's hash (bits 32-59) and the gates' bit 61: no record's byte.
long long record_locks::use_key(const QString& table) { return offset(table, 0) | (1LL << 60); }

bool record_locks::use_table(const QString& table0, use_kind k)
{
    const QString table = table0.toLower();
    lock_space& s = *held_->space;
    std::lock_guard<std::mutex> g(spaces_guard());
    lock_space::table_use& u = s.uses[table];
    const auto give_up = [&] {
        if (!u.exclusive && !u.alone_count && u.sharers.empty() && u.kernel == F_UNLCK)
            s.uses.erase(table);
        return false;
    };
    if (u.exclusive && u.exclusive != this)
        return give_up();
    if (k != use_kind::shared) {
        if (k == use_kind::exclusive)
            for (const auto& [who, n] : u.sharers)
                if (who != this && n > 0)
                    return give_up();
        if (u.kernel != F_WRLCK) {
            if (set_lock(s.fd, F_WRLCK, use_key(table)) != 0)
                return give_up();  // another process uses the table
            u.kernel = F_WRLCK;
        }
        if (k == use_kind::exclusive) {
            u.exclusive = this;
            ++u.exclusive_count;
            ++held_->exclusive[table];
        } else {
            ++u.alone_count;
            ++held_->alone[table];
        }
        return true;
    }
    if (u.kernel == F_UNLCK) {
        if (set_lock(s.fd, F_RDLCK, use_key(table)) != 0)
            return give_up();  // another process has it alone
        u.kernel = F_RDLCK;
    }
    ++u.sharers[this];
    ++held_->shared[table];
    return true;
}

void record_locks::end_use(const QString& table0, use_kind k)
{
    const QString table = table0.toLower();
    auto& mine = k == use_kind::exclusive ? held_->exclusive : (k == use_kind::alone ? held_->alone : held_->shared);
    auto m = mine.find(table);
    if (m == mine.end())
        return;
    if (--m->second == 0)
        mine.erase(m);
    lock_space& s = *held_->space;
    std::lock_guard<std::mutex> g(spaces_guard());
    auto it = s.uses.find(table);
    if (it == s.uses.end())
        return;
    lock_space::table_use& u = it->second;
    if (k == use_kind::exclusive) {
        if (u.exclusive == this && --u.exclusive_count == 0)
            u.exclusive = nullptr;
    } else if (k == use_kind::alone) {
        --u.alone_count;
    } else if (auto sh = u.sharers.find(this); sh != u.sharers.end() && --sh->second == 0) {
        u.sharers.erase(sh);
    }
    settle(s, table);
}

bool record_locks::lock_table(const QString& table0)
{
    const QString table = table0.toLower();
    if (held_->table_locks.count(table))
        return true;
    lock_space& s = *held_->space;
    std::lock_guard<std::mutex> g(spaces_guard());
    if (s.table_locks.count(table))
        return false;
    const long long start = records_start(table);
    for (auto it = s.owners.lower_bound(start); it != s.owners.end() && it->first < start + record_span; ++it)
        if (it->second != this)
            return false;  // a record another holder of this process locks
    if (set_range(s.fd, F_WRLCK, start, record_span) != 0)
        return false;  // another process locks a record or the table
    s.table_locks.emplace(table, this);
    held_->table_locks.insert(table);
    return true;
}

void record_locks::unlock_table(const QString& table0)
{
    const QString table = table0.toLower();
    if (!held_->table_locks.erase(table))
        return;
    lock_space& s = *held_->space;
    std::lock_guard<std::mutex> g(spaces_guard());
    s.table_locks.erase(table);
    // Only the gaps between the records this process still locks are let go: the kernel
    // keeps one lock over the range, and a byte let go and taken again could be taken by
    // another process in between.
    const long long start = records_start(table), end = start + record_span;
    long long from = start;
    for (auto it = s.owners.lower_bound(start); it != s.owners.end() && it->first < end; ++it) {
        if (it->first > from)
            set_range(s.fd, F_UNLCK, from, it->first - from);
        from = it->first + 1;
    }
    if (from < end)
        set_range(s.fd, F_UNLCK, from, end - from);
}

bool record_locks::first_user(const QString& database_file)
{
    lock_space* s = space_for(database_file);
    std::lock_guard<std::mutex> g(spaces_guard());
    return std::exchange(s->first, false);
}

bool record_locks::used_elsewhere(const QString& database_file)
{
    lock_space* s = space_for(database_file);
    std::lock_guard<std::mutex> g(spaces_guard());
    if (s->objects > 0)
        return true;
    // The share becomes exclusive only when no other process holds one.
    const bool alone = set_lock(s->fd, F_WRLCK, users_byte) == 0;
    set_lock(s->fd, F_RDLCK, users_byte);
    return !alone;
}

bool record_locks::used_by_another_process(const QString& database_file)
{
    lock_space* s = space_for(database_file);
    std::lock_guard<std::mutex> g(spaces_guard());
    // a process's own share never stands in the way of its own exclusive lock
    const bool alone = set_lock(s->fd, F_WRLCK, users_byte) == 0;
    set_lock(s->fd, F_RDLCK, users_byte);
    return !alone;
}

bool record_locks::try_lock(const QString& table, long long recno)
{
    const held::key_t key = held_->key(table, recno);
    if (held_->has(key))
        return true;
    lock_space& s = *held_->space;
    const turn t = first_try(s, this, key.byte, held_->lower(key), recno);
    if (t == turn::gate_kept)
        release(s, this, gate(key.byte));
    if (t != turn::granted)
        return false;
    held_->insert(key);
    return true;
}

bool record_locks::lock(const QString& table, long long recno, int timeout_ms, const std::function<bool(int)>& between)
{
    const held::key_t key = held_->key(table, recno);
    if (held_->has(key))
        return true;
    lock_space& s = *held_->space;
    const long long off = key.byte;
    // First the gate: whoever holds it is next. Then the record, keeping the gate, so that
    // a holder who lets go and takes the record again has to wait behind us. The first try
    // waits for nothing: the wait's clock starts when it failed.
    const turn first = first_try(s, this, off, held_->lower(key), recno);
    if (first == turn::granted) {
        held_->insert(key);
        return true;
    }
    const QString lower = held_->lower(key);
    QElapsedTimer t;
    t.start();
    if (first == turn::gate_busy &&
        !db::retry(t, timeout_ms, between, [&] { return acquire(s, this, gate(off), lower, recno); }))
        return false;
    bool granted = false;
    try {
        granted = db::retry(t, timeout_ms, between, [&] { return acquire(s, this, off, lower, recno); });
    } catch (...) {
        release(s, this, gate(off));
        throw;
    }
    release(s, this, gate(off));
    if (granted)
        held_->insert(key);
    return granted;
}

void record_locks::unlock(const QString& table, long long recno)
{
    const held::key_t key = held_->key(table, recno);
    if (!held_->erase(key) || held_->byte_kept(key.byte))
        return;
    release(*held_->space, this, key.byte);
}

void record_locks::unlock(const QString& table, const std::vector<long long>& recnos)
{
    if (recnos.empty())
        return;
    // The keys of `recnos` taken out in one pass over the holder's (both in order), then the
    // bytes no other key of the holder has (two tables whose hashes meet) let go.
    std::vector<held::key_t> gone;
    gone.reserve(recnos.size());
    for (long long recno : recnos)
        gone.push_back(held_->key(table, recno));
    if (!std::is_sorted(gone.begin(), gone.end()))
        std::sort(gone.begin(), gone.end());
    auto& keys = held_->keys;
    std::vector<long long> offs;
    offs.reserve(gone.size());
    auto out = std::lower_bound(keys.begin(), keys.end(), gone.front());
    auto in = out;
    for (auto g = gone.begin(); in != keys.end() && g != gone.end(); ++in) {
        while (g != gone.end() && *g < *in)
            ++g;
        if (g != gone.end() && *g == *in) {
            offs.push_back(in->byte);
            continue;
        }
        *out++ = *in;
    }
    keys.erase(std::move(in, keys.end(), out), keys.end());
    if (held_->names.size() > 1)
        std::erase_if(offs, [&](long long b) { return held_->byte_kept(b); });
    release_all(*held_->space, this, offs);
}

void record_locks::unlock_all()
{
    std::vector<long long> offs;
    offs.reserve(held_->keys.size());
    for (const auto& k : held_->keys)
        if (offs.empty() || offs.back() != k.byte)
            offs.push_back(k.byte);  // ascending: the keys go by byte
    held_->keys.clear();
    release_all(*held_->space, this, offs);
}

bool record_locks::holds(const QString& table, long long recno) const
{
    return held_->has(held_->key(table, recno));
}

store_locks::~store_locks()
{
    for (const auto& [table, recno] : held_) {
        try {
            st_.unlock_record(database_, table, recno);
        } catch (...) {
            // A connection that dropped took its locks with it.
        }
    }
}

bool store_locks::lock(const QString& table, long long recno, int timeout_ms, const std::function<bool(int)>& between)
{
    if (holds(table, recno))
        return true;
    if (!st_.lock_record(database_, table, recno, timeout_ms, between))
        return false;
    held_.emplace_back(table, recno);
    return true;
}

void store_locks::unlock(const QString& table, long long recno)
{
    auto it = std::find(held_.begin(), held_.end(), std::make_pair(table, recno));
    if (it == held_.end())
        return;
    held_.erase(it);
    st_.unlock_record(database_, table, recno);
}

bool store_locks::holds(const QString& table, long long recno) const
{
    return std::find(held_.begin(), held_.end(), std::make_pair(table, recno)) != held_.end();
}

bool store_locks::use_table(const QString& table, use_kind k) { return st_.use_table(database_, table, k); }
void store_locks::end_use(const QString& table, use_kind k) { st_.end_use(database_, table, k); }
bool store_locks::lock_table(const QString& table) { return st_.lock_table(database_, table); }
void store_locks::unlock_table(const QString& table) { st_.unlock_table(database_, table); }

}  // namespace db

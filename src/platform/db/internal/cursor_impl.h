// The inside of a cursor, shared with its session (not part of the interface).
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/buffer_mark.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/field_codec.h"
#include "platform/db/session.h"
#include "platform/db/internal/key_plan.h"
#include "platform/db/internal/store.h"
#include "platform/db/internal/table_layout.h"
#include "platform/db/internal/text_arena.h"

namespace db {

class connection;
class lock_holder;
class night_sums;
class store;

// One cell of a row read from the store: an integer, or text bytes in the window's buffer.
struct cell {
    long long i = 0;
    int off = 0;
    int len = -1;   // -1 integer, -2 NULL, >= 0 text length
};

// The change-counter cell of a row read in a range: not read (-1), or known to have moved
// on since the cursor showed the row's cells (-2; the row's first change is a conflict).
constexpr long long ver_unread = -1;
constexpr long long ver_moved_on = -2;

// Rows read by one range query, in ascending order of the cursor's order.
struct row_window {
    int ncols = 0;
    int rows = 0;
    std::vector<cell> cells;
    std::string bytes;
    bool at_start = false;  // nothing precedes the first row
    bool at_end = false;    // nothing follows the last row
    // Cells the read took (empty: all); a cell left out is read on demand by record number.
    std::vector<char> have;
    // The read kept to the rows of its key's leading columns (not read per row) and met
    // the end of them before its limit: the rows beyond, in its direction, lie in other
    // values of those columns.
    bool fixed_ran_out = false;
    bool fixed_backward = false;
    // Where the rows were read: in which read transaction of the session (0: outside one),
    // after which of the session's writes to the file, under which layout.
    unsigned long long reading = 0;
    unsigned long long own = 0;
    const table_layout* layout = nullptr;
    // A range read's window as fetch_range filled it: its plan (-1: none, or the window was
    // changed since), the bound's values and the leading columns it kept to. The same range
    // read again while the window stands as read is answered from it.
    int range_plan = -1;
    size_t range_whole = 0;
    std::vector<sql_value> range_values;
    const cell& at(int r, int c) const { return cells[size_t(r) * size_t(ncols) + size_t(c)]; }
    bool holds(int c) const { return have.empty() || have[size_t(c)]; }
    void unmark_range()
    {
        range_plan = -1;
        range_whole = 0;
        range_values.clear();
    }
    void clear()
    {
        unmark_range();
        rows = 0;
        cells.clear();
        bytes.clear();
        have.clear();
        at_start = at_end = false;
        fixed_ran_out = fixed_backward = false;
        reading = own = 0;
        layout = nullptr;
    }
};

// A row with changes not yet saved (or an appended one).
struct pending_row {
    long long recno = 0;     // stored record number; negative for an appended row
    long long ordinal = 0;   // place among equal keys: recno, or after every stored row
    long long ver = 0;       // change counter as read
    bool added = false;
    bool deleted = false;
    bool old_deleted = false;
    std::vector<xbase::value> cur;
    std::vector<xbase::value> old;   // as stored; empty for an appended row
    // A row changed where a range read had left out its change counter and some of its
    // fields: the fields the read took as the cursor showed them, the others (`unread`)
    // blank in both images, and the counter not known. The row is read whole (complete())
    // only when something needs what it lacks: a field not read, the images of the save, of
    // the availability counts and of the grids, or its key in another order. Its key in the
    // order it was read in (`window_order`) is the one read with it, and it passes that
    // order's filter, while no field of the order changes.
    // A row read alone with its counter but without some of its cells (memos, fields outside
    // the order's cover) is partial too, and keeps that counter (`read_ver`, -1 for none):
    // its completion takes the stored row only where the counter is still the one read.
    bool partial = false;
    bool moved_on = false;           // the range read knew it moved on since it was shown
    long long read_ver = -1;
    int window_order = -2;
    std::vector<char> unread;        // per field, of a partial row
    // Key of the row in the order key_order (a plan), valid while key_gen matches.
    std::vector<sql_value> key;
    unsigned key_gen = 0;
    int key_order = -2;
    bool visible = false;
    bool modified() const;
};

// The key of a bookmark: the row's place in one order.
struct row_key {
    int plan = -1;
    std::vector<sql_value> key;
    long long ordinal = 0;
};

struct cursor::impl {
    session* owner = nullptr;
    cursor* self = nullptr;
    QString alias;
    QString table;               // table name (template name for work cursors)
    QString database;            // hqfix/hqvar/hqshared, or "temp"
    std::string schema;          // quoted attach name
    std::string sqlname;         // quoted table name in its schema
    std::string qualified;       // schema.sqlname
    // The file and the table as the files' change counts name them ({schema}, {"schema.table"}
    // in lower case), made at the first ask of its stamp (session_stamp.cpp): a kept seek asks
    // it at each read transaction, the configuration's lookups at each call.
    std::vector<std::string> counted_schema, counted_as;
    std::shared_ptr<table_layout> layout;
    lock_holder* locks = nullptr;   // nullptr for work and query cursors
    bool in_use = false;            // holds a shared use of its table (lock_holder::use_table)
    bool work = false;
    // A work cursor's last fill, as it was given, while nothing else has written the
    // connection since: its count of changed rows and the session's rollbacks and switches
    // of databases as they stood after the fill, the table and the layout filled (held, so that no later layout
    // takes its address). A fill that gives the same rows again finds them stored without
    // reading them back (cursor_fill.cpp).
    // The rows' stored cells are kept too (each field's stored form, then the maintained
    // columns), with the session's count of writes of the table after the fill: while only
    // this cursor's saves of rows it changed wrote the table since (`saves`, their record
    // numbers `saved`), the next fill compares its rows with those cells, the saved rows
    // taken as changed, instead of reading the table back.
    struct last_fill {
        std::shared_ptr<const table_layout> layout;
        std::string table;
        long long changes = -1;
        long long rollbacks = -1;
        long long swaps = -1;
        std::vector<std::vector<xbase::value>> rows;
        std::vector<std::vector<sql_value>> stored;
        long long table_writes = -1;
        long long saves = 0;
        std::vector<long long> saved;
        long long number = 0;   // the fill's number (cursor::fill_number)
        // The window the fill's move to the top read (with every row of a short fill), while
        // it stands as read: the cursor's count of window reads after it, and the
        // connection's changed rows, the session's rollbacks and switches of databases then.
        // A page from the top is served from it (cursor_page.cpp, fill_top_stands).
        struct top_read {
            unsigned long long reads = 0;
            long long changes = -1, rollbacks = -1, swaps = -1;
        } top;
    } filled;
    bool read_only = false;
    buffering mode = buffering::table;
    bool show_deleted = false;
    bool nullable = false;       // a query result: cells may be NULL

    int plan = -1;               // current order, -1 = record number
    QString order_name;

    // Position.
    enum class at { none, db, pend, eof };
    at where = at::none;
    int w = -1;                   // window row when on a stored row
    pending_row* p = nullptr;     // when on a pending row
    bool bof = false;
    bool found = false;

    row_window win;
    int batch = 8;                // rows of the next forward query

    // Pending rows by record number (stored) or ordinal (added).
    std::unordered_map<long long, std::unique_ptr<pending_row>> pending;
    long long last_made = 0;   // the stored row made pending last from a range read
    long long added_seq = 0;
    unsigned gen = 1;             // changes whenever pending rows or their keys change
    unsigned sorted_gen = 0;
    int sorted_plan = -2;
    std::vector<pending_row*> sorted;  // visible pending rows in the current order
    // While walking forward over stored rows: the index in `sorted` of the next pending row.
    int hint = 0;
    bool hint_ok = false;
    // What the last forward step from a pending row found: every stored row after `key`
    // and before the stored row `next_recno` (0: none is left) is stood in for by a pending
    // row. A walk over a run of changed rows (a loop that changed every row of a range)
    // then reads the run's stored rows once, not again at every step. Kept for the order,
    // the pending rows' generation and the deleted rows' visibility it was found under
    // (pending rows only ever shadow more without a new generation); dropped when the rows
    // are read anew.
    struct step_memo {
        bool ok = false;
        int plan = -2;
        unsigned gen = 0;
        bool show_deleted = false;
        std::vector<sql_value> key;
        long long ordinal = 0;
        long long next_recno = 0;
        std::vector<sql_value> next_key;
        long long next_ordinal = 0;
        int next_row = -1;  // its window row when found
    } after_pending;
    // The window row the last step's search from a pending row came to, or stopped at
    // before the pending row it took (negative: none); the next such search checks whether
    // the row after it is the first after its key before it searches.
    int after_stop = -2;
    // The window is a range read whole (db::seek_range) that met the range's end: the rows
    // after it lie in other ranges, and the read past it ends a walk over the range.
    bool range_ran_out = false;

    // The windows that seeks read during one read transaction of the session, by bound.
    // While one is open the stored rows change only by the session's own writes, so a
    // window read then answers every later read of the rows it covers: callers that take
    // turns on a cursor (the invoice's generators on the articles) seek the same few keys
    // again and again, and callers that each look up their own key of one range (the
    // reminder rows of a reservation, one type each) seek into a window read before. A kept
    // window holds the first rows of the order from its bound on, as one read gave them, and
    // grows by the walks' reads that go on from its last row (up to kept_rows_most rows). It
    // answers, without a statement:
    //   a seek of a bound at or above its own, with the rows from the first one that meets
    //   the bound, when it holds such a row or holds every row to the order's end;
    //   a walk's read on from a key at or after its first row, likewise;
    //   a move to a record (go_record, a place restored, a change of order) it holds.
    // Kept for the read transaction, the session's writes to the file and the layout they
    // were read under; on the files a later read transaction takes them over while the
    // file's data version is the one they were read at (nothing committed to it since). A kept window answers a seek or a walk only when it holds every cell
    // the reads now take (the walks' projection moves on as callers take turns); a bound it
    // cannot answer is read again, in its place when it is the same one. Not kept under a
    // scope, with deleted rows shown, in whole-row or page reads, or for work cursors and
    // query results. Pending rows are merged into what it gives as into a statement's rows.
    struct kept_seek {
        int plan = -1;
        bool strict = false;
        std::vector<sql_value> values;
        // A range read (db::seek_range) that kept to this many leading key columns of the
        // bound, as read: it holds every row of them when its read ran out of them.
        size_t fixed = 0;
        row_window win;
    };
    static constexpr size_t kept_seeks_most = 32;  // at most 256: `seek_memo::order` holds bytes
    // A seek asks the kept windows of the nearest bounds at or below its own, at most this
    // many: the one a seek into a range read before finds is its bound's nearest, and a seek
    // that none covers (keys drawn at random) compares a few bounds, not every one kept.
    static constexpr size_t kept_seeks_near = 2;
    // A window is copied into the memo and out of it at every read it answers: a larger one
    // (a range read of a hundred rows) is not kept, where the copies would cost more than the
    // statements they spare.
    static constexpr int kept_rows_most = 32;
    struct seek_memo {
        unsigned long long reading = 0;
        unsigned long long own = 0;
        const table_layout* layout = nullptr;
        unsigned long long stamp = 0;  // the file's (db::data_stamp) when read, on the files
        std::vector<kept_seek> kept;
        // The places in `kept` in the order of their plans and bounds (cursor_window.cpp,
        // `bound_order`), so that a seek finds the windows whose bounds lie at or below its own
        // by halving.
        std::vector<unsigned char> order;
        size_t next = 0;  // the place the next window takes once all are taken
        void clear()
        {
            kept.clear();
            order.clear();
            next = 0;
            reading = 0;
        }
    } seeks;

    // Statements this cursor ran to read rows (windows and rows by number), for a caller
    // that counts what its reads cost.
    unsigned long long row_reads = 0;

    // The stored rows of the order last counted (visible_count's count before the pending
    // rows, estimated_count's sample), kept under what they counted (the table, its layout,
    // the order, the row condition and the order's scope) and
    // the stamp of the table's file as kept rows are stamped (session::impl::kept_stamp):
    // its data version, or the table's change count where the file keeps one, and this
    // session's writes and rollbacks there. A list that counts its order again at every
    // keystroke (a seek and the grid's refresh) asks the file's version alone while nobody
    // committed to it. Not kept for work cursors and query results, with deleted rows shown,
    // nor inside a transaction (cursor_page.cpp, kept_counts).
    struct count_memo {
        std::vector<long long> stamp;
        std::string qualified;
        std::uint64_t layout = 0;
        int plan = -2;
        std::string cond_sql;
        std::vector<sql_value> cond_values;
        bool scoped = false;
        key_plan::bound lo, hi;
        bool hi_open = true;
        long long exact = -1;            // -1: not counted under this stamp
        bool estimated_taken = false;
        long long estimated = -1;        // what estimated_count gave (negative: too little)
        // This session's file switches, rollbacks and writes of the table under the stamp.
        std::vector<long long> own;
        // The last sample that read part of the table (its stride over 1): the span of record
        // numbers it walked, the visible rows among those it read and `own` then. Unlike the
        // counts it outlives another desk's commit to the file (the same table, layout, order,
        // condition and scope, and `own` unmoved): estimated_count takes its share over the
        // span as it stands while the span moved by less than a share of its width since
        // (cursor_estimate.cpp).
        struct sample_share {
            long long lo = 0, hi = 0;
            long long hits = 0, taken = 0;   // taken 0: none kept
            std::vector<long long> own;
        } sample;
    } counts;
    // Counts and samples the cursor ran against the store (not answered by `counts`), for
    // tests.
    unsigned long long count_reads = 0;

    // Memos of the current stored row, read on demand.
    long long memo_recno = 0;
    std::vector<xbase::value> memo_values;

    // The text each field gave last and the stored bytes it came from: rows next to each
    // other in an order often share their leading fields, and an equal text is handed out
    // again rather than decoded and allocated anew for every row. The typed read hands out
    // the memo's own text, so a text read and let go costs no reference. A short text of
    // characters below 0x80 (decoded into the arena) is known by its characters, which are
    // its stored bytes as they stand; another keeps its stored bytes (a long memo none).
    struct text_memo {
        QString text;
        bool ascii = false;
        std::string bytes;
    };
    std::vector<text_memo> texts;
    const table_layout* texts_of = nullptr;
    // Where the short texts handed out are decoded into.
    detail::text_arena arena;

    std::vector<long long> my_locks;

    // Prepared statements of the cursor's reads (owned by the store's cache).
    std::unordered_map<long long, prepared*> stmts;
    unsigned stmts_gen = 0;

    // Adaptive projection, per order: the cells its callers have read. Once a window read
    // whole has been read from, range reads in that order take the record number, the key
    // and those cells only; a cell read later is read on demand and joins the next reads.
    // A cell stays taken for a few walks after the last one that read it: callers that
    // take turns on one cursor (each reading fields of its own) would otherwise drop each
    // other's cells at every walk and read the rest of each walk again in whole rows.
    struct projection {
        std::vector<char> used;   // per cell: read by a caller
        std::vector<char> take;   // per cell: taken by range reads (empty: whole rows)
        std::vector<unsigned char> idle;  // per cell: walks since one read it (never_read: none did)
    };
    static constexpr unsigned char never_read = 255;
    static constexpr unsigned char kept_walks = 8;
    std::vector<projection> projections;  // by plan
    // The projection of the current order, sized to its cells (nullptr for a query result).
    projection* proj = nullptr;
    void select_projection();

    // Key-range scopes (cursor_scope.cpp), one per tag at most: the ends as given, and as
    // bounds over the tag's key columns, worked out again when the layout changes.
    struct key_scope {
        QString tag;
        bool by_value = false;
        QString low, high;
        xbase::value vlow, vhigh;
        int plan = -2;
        const table_layout* layout_of = nullptr;
        key_plan::bound lo;       // rows that meet it are at or above the low end
        key_plan::bound hi;       // rows that meet it are above the high end
        bool hi_open = true;
        // The leading key columns in which both ends hold the same values: every row within
        // the scope holds them too (see scope_terms).
        size_t equal = 0;
    };
    mutable std::vector<key_scope> scopes;

    // The run-time row condition (cursor_condition.cpp): only rows where one of the terms
    // holds (a field equal to a value) are visible, in every order. Empty: none.
    struct row_condition {
        std::vector<int> fields;
        std::vector<sql_value> values;  // the stored forms, bound in the statements
        // With them: a text field whose stored text begins with a prefix, as the range from
        // the prefix to its successor (none: no text follows it, the range is open above).
        int prefix_field = -1;
        sql_value prefix_low, prefix_high;
        bool prefix_open = false;
        std::string sql;                // " AND (f1 = ? OR f2 = ? ...) AND f >= ? AND f < ?"
        bool any() const { return !fields.empty() || prefix_field >= 0; }
    };
    row_condition cond;

    // locate
    cursor::predicate locate_cond;

    // Listeners of the cursor's events; none are called while muted (internal walks).
    struct listener_entry { int id; cursor::listener fn; };
    std::vector<listener_entry> listeners;
    int listener_seq = 0;
    int muted = 0;
    void notify(const cursor_event& e);
    void notify(event_kind k, long long recno = 0, int field = -1) { if (!listeners.empty() && !muted) notify(cursor_event{k, recno, field, {}}); }
    // Reads that take whole rows whatever the projection (page reads of a grid).
    bool full_rows = false;
    // Page reads of some fields only: the cells each such read took (its number, from 1,
    // keys the statements prepared for it), and the one being read (0: none).
    std::vector<std::vector<char>> page_takes;
    int page_take = 0;

    // The save's sums of the per-night totals (nullptr for other tables), probed at the first save.
    std::shared_ptr<night_sums> sums;
    bool sums_probed = false;
    // Per column of the layout `defaults_of` (_del, _ver, then the fields): whether the
    // table's stored default is the blank's stored form, so that a save's insert may leave
    // the column to it. Read from the store at the first large save of new rows.
    std::vector<char> blank_defaults;
    std::shared_ptr<const table_layout> defaults_of;
    // Per field: given a value in an appended row of this cursor, ever (only ever set, so
    // that it holds every field any pending new row may hold other than its blank in).
    std::vector<char> set_in_new;
    void note_set_in_new(int field)
    {
        if (set_in_new.size() <= size_t(field))
            set_in_new.resize(size_t(field) + 1);
        set_in_new[size_t(field)] = 1;
    }

    struct relation { cursor* child; std::function<xbase::value(const cursor&)> key; };
    std::vector<relation> relations;
    bool in_relations = false;

    store& st() const;                  // the session's
    bool on_server() const;             // the session runs on the database server
    const table_def& def() const { return layout->def(); }

    // The store changed under the cursor: read its rows again at the next move (the
    // current stored row is read again at once).
    void reload();
    // The window narrowed to the current row, without a read (the order's range or condition
    // changed, the row did not): the rows around it are read when the cursor moves.
    void narrow_to_current();
    // Drops pending rows, locks and position (before the cursor is re-pointed or closed).
    void reset();
    // Copies of the pending rows and the place, and their return.
    void snapshot(std::vector<std::unique_ptr<pending_row>>& rows, long long& pos_key, bool& pos_pending) const;
    void put_back(std::vector<std::unique_ptr<pending_row>>& rows, long long added, long long pos_key, bool pos_pending);

    // The buffer marks waiting for their copy (db::mark_buffer): every operation that
    // changes the pending rows calls before_change first, which copies the buffer once
    // for all of them.
    std::vector<std::weak_ptr<buffer_mark::state>> marks;
    void before_change()
    {
        if (!marks.empty())
            copy_for_marks();
    }
    void copy_for_marks();
};


// The cursor's operations over its inside, shared by the files of the cursor:
// cursor.cpp (the public operations), cursor_window.cpp (range statements and the windows
// they fill), cursor_merge.cpp (pending rows merged into an order, steps between rows),
// cursor_save.cpp (the save path) and cursor_snapshot.cpp (places and buffer copies).
namespace detail {

using impl = cursor::impl;

// The insides of cursors and sessions, for the layer's own files only.
struct access {
    static cursor::impl& of(const cursor& c) { return c.internals(); }
    static session::impl& of(session& s) { return s.internals(); }
};

constexpr long long added_base = 1ll << 62;  // appended rows follow every stored row
constexpr int max_batch = 512;
// Each statement takes and drops the shared lock of its file, which costs about as much as
// reading a few dozen rows: a walk's windows grow fourfold (2, 8, 32, 128, 512).
constexpr int batch_growth = 4;
// On the server each window is a round trip and a descent of the index, which costs about
// as much as reading a few hundred rows: a walk's windows grow on to 4,096 rows there.
constexpr int max_batch_server = 4096;
inline int batch_limit(const cursor::impl& d) { return d.on_server() ? max_batch_server : max_batch; }

inline int sign(long long a, long long b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Two cells of (possibly different) windows hold the same value.
inline bool same_cell(const row_window& wa, const cell& a, const row_window& wb, const cell& b)
{
    if (a.len != b.len)
        return false;
    if (a.len < 0)
        return a.len == -2 || a.i == b.i;
    return std::memcmp(wa.bytes.data() + a.off, wb.bytes.data() + b.off, size_t(a.len)) == 0;
}

inline int cmp_text(const char* a, int alen, const char* b, int blen)
{
    int n = std::min(alen, blen);
    int c = n ? std::memcmp(a, b, size_t(n)) : 0;
    if (c)
        return c < 0 ? -1 : 1;
    return sign(alen, blen);
}

inline int cmp_value(const sql_value& a, const sql_value& b)
{
    if (a.is_text)
        return cmp_text(a.t.constData(), int(a.t.size()), b.t.constData(), int(b.t.size()));
    return sign(a.i, b.i);
}

inline int cmp_keys(const std::vector<sql_value>& a, long long ao, const std::vector<sql_value>& b, long long bo)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (int c = cmp_value(a[i], b[i]))
            return c;
    return sign(ao, bo);
}

// A row key against a seek bound: 0 when the key begins with the bound.
inline int cmp_bound(const std::vector<sql_value>& key, const key_plan::bound& b)
{
    for (size_t i = 0; i < b.values.size(); ++i) {
        const sql_value& k = key[i];
        const sql_value& v = b.values[i];
        if (v.is_text && i + 1 == b.values.size() && k.t.size() > v.t.size()) {
            if (int c = cmp_text(k.t.constData(), int(v.t.size()), v.t.constData(), int(v.t.size())))
                return c;
            continue;
        }
        if (int c = cmp_value(k, v))
            return c;
    }
    return 0;
}

[[noreturn]] inline void usage(const impl& d, const QString& why) { throw error(errc::usage, d.alias, {}, why); }

inline const char* cell_text(const impl& d, const cell& c) { return d.win.bytes.data() + c.off; }

inline long long db_recno(const impl& d, int r) { return d.win.at(r, 0).i; }

inline sql_value cell_value(const impl& d, const cell& c)
{
    if (c.len >= 0)
        return sql_value::text(QByteArray(cell_text(d, c), c.len));
    return sql_value::integer(c.i);
}

// The text of a text cell of field `field`, through the cursor's memo of the last one: the
// memo's text, valid until the field is read again or the cursor goes.
inline const QString& cell_qstring(impl& d, int field, const cell& c)
{
    const char* t = cell_text(d, c);
    if (d.texts_of != d.layout.get()) [[unlikely]] {
        d.texts.assign(size_t(d.def().field_count()), {});
        d.texts_of = d.layout.get();
    }
    impl::text_memo& m = d.texts[size_t(field)];
    if (m.ascii) {
        if (m.text.size() == c.len && ascii::same(reinterpret_cast<const char16_t*>(m.text.constData()), t, c.len))
            return m.text;
    } else if (m.bytes.size() == size_t(c.len) && !m.text.isNull() && std::memcmp(m.bytes.data(), t, size_t(c.len)) == 0) {
        return m.text;
    }
    if (c.len <= text_arena::longest && ascii::all(t, c.len)) {
        m.text = d.arena.take(t, c.len);
        m.ascii = true;
        return m.text;
    }
    m.ascii = false;
    m.text = d.layout->map().from_store(t, c.len);
    if (c.len > 254)  // a long memo is decoded each time rather than kept twice
        m.bytes.clear();
    else
        m.bytes.assign(t, size_t(c.len));
    return m.text;
}

inline xbase::value decode_cell(const impl& d, int field, const cell& c)
{
    const field_def& f = d.def().field(field);
    if (c.len == -2)
        return xbase::value::null();
    if (c.len >= 0)
        return field_codec::decode_text(f, cell_text(d, c), c.len, d.layout->map());
    return field_codec::decode_int(f, c.i);
}

// Key of stored row r in the current order.
// The key of stored row r into `out`, whose texts keep their own storage where they can:
// a key read again and again into the same vector (the step's memo) allocates nothing.
// A text equal to the same part of `like` (the key of the row read before it: the rows of a
// page in a scope share their leading parts) shares its bytes.
inline void db_key(const impl& d, int r, std::vector<sql_value>& out, const std::vector<sql_value>* like = nullptr)
{
    if (d.plan < 0) {
        out.clear();
        return;
    }
    const auto& kcs = d.layout->sql(d.plan).key_cells;
    out.resize(kcs.size());
    for (size_t i = 0; i < kcs.size(); ++i) {
        const cell& c = d.win.at(r, kcs[i]);
        sql_value& v = out[i];
        v.is_null = false;
        if (c.len >= 0) {
            v.is_text = true;
            v.i = 0;
            if (like && i < like->size() && (*like)[i].is_text && (*like)[i].t.size() == c.len
                && std::memcmp((*like)[i].t.constData(), cell_text(d, c), size_t(c.len)) == 0) {
                v.t = (*like)[i].t;
            } else if (v.t.isDetached() && v.t.capacity() >= c.len) {
                v.t.resize(c.len);
                std::memcpy(v.t.data(), cell_text(d, c), size_t(c.len));
            } else {
                v.t = QByteArray(cell_text(d, c), c.len);
            }
        } else {
            // A query's NULL cell stands in the key as NULL, which its reads on weigh apart.
            v.is_text = false;
            v.is_null = c.len == -2;
            v.i = c.i;
            v.t.clear();
        }
    }
}

// Key columns of stored row r against a key (the record number aside), on the cells.
inline int cmp_db_key(const impl& d, int r, const std::vector<sql_value>& key)
{
    const auto& kcs = d.layout->sql(d.plan).key_cells;
    for (size_t i = 0; i < kcs.size(); ++i) {
        const cell& c = d.win.at(r, kcs[i]);
        const sql_value& v = key[i];
        int x = c.len >= 0 ? cmp_text(cell_text(d, c), c.len, v.t.constData(), int(v.t.size())) : sign(c.i, v.i);
        if (x)
            return x;
    }
    return 0;
}

// Stored row r against a key and ordinal.
inline int cmp_db(const impl& d, int r, const std::vector<sql_value>& key, long long ord)
{
    if (d.plan >= 0)
        if (int x = cmp_db_key(d, r, key))
            return x;
    return sign(db_recno(d, r), ord);
}

// Stored row r against a seek bound, on the cells: 0 when its key begins with the bound.
inline int cmp_db_to_bound(const impl& d, int r, const key_plan::bound& b)
{
    const auto& kcs = d.layout->sql(d.plan).key_cells;
    for (size_t i = 0; i < b.values.size(); ++i) {
        const cell& c = d.win.at(r, kcs[i]);
        const sql_value& v = b.values[i];
        int x;
        if (c.len >= 0) {
            int len = c.len;
            if (i + 1 == b.values.size() && len > int(v.t.size()))
                len = int(v.t.size());
            x = cmp_text(cell_text(d, c), len, v.t.constData(), int(v.t.size()));
        } else {
            x = sign(c.i, v.i);
        }
        if (x)
            return x;
    }
    return 0;
}

inline row_state state_of(const pending_row& p)
{
    if (p.deleted)
        return row_state::deleted;
    if (p.added)
        return row_state::added;
    return p.modified() ? row_state::changed : row_state::stored;
}

inline bool shadowed(const impl& d, int r)
{
    return !d.pending.empty() && d.pending.count(db_recno(d, r)) != 0;
}

inline void set_db(impl& d, int r)
{
    d.hint_ok = false;
    d.where = impl::at::db;
    d.w = r;
    d.p = nullptr;
}

inline void set_pend(impl& d, pending_row* p)
{
    d.hint_ok = false;
    d.where = impl::at::pend;
    d.p = p;
    d.w = -1;
}

inline void set_eof(impl& d)
{
    d.hint_ok = false;
    d.where = impl::at::eof;
    d.p = nullptr;
    d.w = -1;
}

inline void writable(const impl& d)
{
    if (d.read_only)
        throw error(errc::usage, d.alias, {}, QStringLiteral("the cursor is read-only"));
}

const impl::key_scope* scope_of(const impl& d);

// A read statement of the cursor, prepared once per kind (and per number of the scope's
// equal leading columns, which its terms write as equalities).
template <class F>
inline prepared* cached(impl& d, int kind, size_t n, F build)
{
    store& c = d.st();
    if (d.stmts_gen != c.cache_generation()) {
        d.stmts.clear();
        d.stmts_gen = c.cache_generation();
    }
    long long key = (((static_cast<long long>(kind) * 256 + static_cast<long long>(n)) * 4096 + (d.plan + 1)) * 2
                           + (d.show_deleted ? 1 : 0)) * 2
                          + (d.full_rows ? 1 : 0);
    key = key * 64 + d.page_take;
    const impl::key_scope* scope = scope_of(d);
    key = key * 16 + static_cast<long long>(scope ? scope->equal : 0);
    auto it = d.stmts.find(key);
    if (it != d.stmts.end())
        return it->second;
    prepared* s = c.prepare(build(), d.alias);
    d.stmts.emplace(key, s);
    return s;
}

// --- windows (cursor_window.cpp) ---
// Rows from the top (asc) or the bottom (desc).
void fetch_end(impl& d, bool bottom, int limit);
// The cursor to the top of its order, its first read `first` rows and one more (cursor.cpp).
bool move_top(cursor& self, impl& d, int first);
// Whether the cursor's window is the one its last fill's move to the top read, nothing
// read into it, nothing written on the connection, rolled back or switched since: the
// top of the order as the table holds it (cursor_fill.cpp).
bool fill_top_stands(const impl& d);
// Rows after (or before) a key and ordinal.
void fetch_from(impl& d, const std::vector<sql_value>& key, long long ord, bool before, int limit);
// A walk's step back past the window's first row: up to `limit` rows before it read, and a
// window of a few rows (a seek's, a move's first) kept after them, so that a walk that steps
// back from a row and forward again (the bar's checks of a record's neighbours) comes back
// to it without a read. The place of the last row read (-1: none before).
int fetch_before(impl& d, int limit);
// Rows from a seek bound on.
void fetch_bound(impl& d, const key_plan::bound& b, int limit);
// The same for a seek: answered from the windows kept in the session's read transaction
// (impl::seek_memo) when the bound was sought there before, else read and kept.
void fetch_sought(impl& d, const key_plan::bound& b, int limit);
// The rows of a key range, for a walk through them (db::seek_range): those whose first
// `whole` key columns equal the bound's, read at once; false when none was found or the
// read cannot keep to them. `read_empty`, where given, tells the first from the second: a
// read (or a kept window) that found no row of the range.
bool fetch_range(impl& d, const key_plan::bound& b, size_t whole, int limit, bool* read_empty = nullptr);
// One stored row by number, deleted or not, in or out of the order's filter.
bool fetch_recno(impl& d, long long recno);
bool fetch_saved(impl& d, const std::vector<sql_value>& key, long long recno);
// The same for a move to the row: in a read transaction the window or a kept one (see
// impl::seek_memo) that holds it serves; returns the row's place in the window, -1 when
// there is no such row.
int row_by_number(impl& d, long long recno);
// Stored rows visible in the order before a key and ordinal (one count of an index range).
long long count_before(impl& d, const std::vector<sql_value>& key, long long ord);

std::string where_clause(const impl& d);
std::string from_clause(const impl& d);

// --- row condition (cursor_condition.cpp) ---
// Binds the condition's values where where_clause(d) wrote its terms.
void bind_condition(const impl& d, statement& st, int& idx);
// A row image (every field) that meets the condition (true without one).
bool row_meets_condition(const impl& d, const std::vector<xbase::value>& row);
// Whether the condition reads the field.
bool condition_reads(const impl& d, int field);

// --- key-range scope (cursor_scope.cpp) ---
// The text that follows every text beginning with `t` (a key range's end taken as a
// prefix): its last character raised by one; empty when there is none.
QString prefix_successor(QString t);
// The scope's bounds in the current order; nullptr without a scope or without an order.
const impl::key_scope* scope_of(const impl& d);
// A row key meets a bound as a range statement compares it (at or above it; above when strict).
bool meets(const std::vector<sql_value>& key, const key_plan::bound& b);
// A key of the current order within the scope (true without one).
bool key_in_scope(const impl& d, const std::vector<sql_value>& key);
// A row image (every field) whose key in the current order is within the scope.
bool row_in_scope(const impl& d, const std::vector<xbase::value>& row);
// " AND ..." terms of the scope's low and high ends over the key columns, and the binding of
// their values (before any other value of the statement: they follow its base condition).
// The leading columns in which the two ends agree are written as equalities, once for
// both, and the ends as row values over the columns after them; where only one end is
// asked, the equalities come with it (a read from a key within the scope meets no row of
// other leading values before the end it is not asked to keep to).
std::string scope_terms(const impl& d, bool low, bool high);
void bind_scope(const impl& d, statement& st, int& idx, bool low, bool high);
// The scope's equal leading columns that scope_terms(d, low, high) writes, where `values`
// (a key or bound the read goes on from, longer than them) holds their values byte for byte;
// else none. A row value of the read's own over the key columns after them selects the rows
// the one over all the columns did: SQLite seeks a row value only where it begins at the
// first column after the equalities, and tests one that begins within them on every row of
// the equal values.
size_t scope_equal_held(const impl& d, const std::vector<sql_value>& values, bool low, bool high);
// How the scope's end on the side a read goes to (the high end forward, the low end
// backward) enters a read that keeps to the first `fixed` key columns of `key`: left out
// when every row such a read meets lies within it; on the columns after the fixed ones when
// its leading values are the key's (SQLite bounds an index range by a row value only from
// the index's first column: after equal leading columns the whole row value would be tested
// row by row to the index's end); else whole.
enum class scope_end { whole, none, rest };
scope_end scope_end_for(const impl& d, const std::vector<sql_value>& key, size_t fixed, bool before);
// The term of scope_end::rest, and its values.
std::string scope_rest_term(const impl& d, size_t fixed, bool before);
void bind_scope_rest(const impl& d, statement& st, int& idx, size_t fixed, bool before);
// The higher of a seek bound and the scope's low end (the one a range read starts from).
const key_plan::bound& scope_start(const impl& d, const key_plan::bound& b);
// Stored rows of the order (the scope aside) below a bound.
long long count_below(impl& d, const key_plan::bound& b);
// Stored rows of the order within the scope, and the rows of the scope before a key.
long long scope_count(impl& d);
long long scope_count_before(impl& d, const std::vector<sql_value>& key, long long ord);

// --- kept counts (cursor_page.cpp) ---
// On the files, where no transaction is open, a read transaction of the table's database
// alone: a kept count's stamp and the count itself under one lock of its file.
class counts_lock {
public:
    explicit counts_lock(impl& d);

private:
    std::optional<read_transaction> once_;
};
// The counts kept of the current order, under the stamp of the table's file asked now (the
// counts of another order, scope, condition or stamp let go of first); nullptr where none
// are kept (a work cursor, a query result, deleted rows shown, an open transaction).
impl::count_memo* kept_counts(impl& d);

// --- partial pending rows (cursor.cpp) ---
// Reads what a partial row lacks (its counter and the fields not read) and makes it whole:
// the counter is the baseline of the save's check only when the stored row still holds the
// fields as the cursor showed them; otherwise another user saved since, and the save is a
// conflict (the buffer keeps what the cursor showed).
void complete(impl& d, pending_row& p);
inline void whole(impl& d, pending_row& p)
{
    if (p.partial) [[unlikely]]
        complete(d, p);
}
// The same for many rows of a save, their stored rows read a group at a time.
void complete_rows(impl& d, const std::vector<pending_row*>& rows);
// Every pending row of the cursor whole.
void complete_all(impl& d);

// --- merging and steps (cursor_merge.cpp) ---
void ensure_key(const impl& d, pending_row& p);
void ensure_sorted(impl& d);
// The stored row that follows (or precedes) a key; the first read takes `first` rows.
// `stop` and `stopped` (forward only): as db_forward_from's `before` and `stopped`; `guess`,
// the window row that may be the first after the key (checked, searched for otherwise).
int db_after(impl& d, const std::vector<sql_value>& key, long long ord, bool before, int first = 8,
             const pending_row* stop = nullptr, int* stopped = nullptr, int guess = -1);
pending_row* pend_after(impl& d, const std::vector<sql_value>& key, long long ord, bool before);
// `field`: the one field changed since the row was last placed, when known (-1: any).
void place_pending(impl& d, pending_row* p, int field = -1);
// A partial row just taken from the window of the current order, listed by the key it was
// read with.
void place_read(impl& d, pending_row* p);
// Row p about to leave the pending rows (reverted, refreshed): taken out of the sorted
// pending rows, which the other rows keep, instead of sorting them all again.
void unlist_pending(impl& d, const pending_row* p);
void current_key(impl& d, std::vector<sql_value>& key, long long& ord);
// `before`: the pending row the caller takes unless a stored row precedes it; no window is
// read past it: none_before when every stored row not stood in for follows it.
constexpr int none_before = -2;
// `stopped`: where it returns none_before, the window row it stopped at (stood in for, as
// every row from `r` to it).
int db_forward_from(impl& d, int r, const pending_row* before = nullptr, int* stopped = nullptr);
int db_backward_from(impl& d, int r);
void choose(impl& d, int r, pending_row* p, bool backward);
bool step(impl& d, bool backward);

// --- moves (cursor.cpp) ---
// The related cursors seek what the current row's key expressions give.
void run_relations(cursor& c, impl& d);
// After a move: the related cursors follow, the listeners are told.
void after_move(cursor& c, impl& d);

// --- fields (cursor.cpp) ---
// A field that a read left out, read by record number (once per record).
const xbase::value& lazy_of(impl& d, long long recno, int field);
// Every field of the current stored row, from the window where it holds the cell; reading
// them leaves the walks' projection as it is.
void stored_row_values(impl& d, std::vector<xbase::value>& out);
// Several fields of the current row at once (row_reader): for a pending row its buffer's
// values; for a stored row each field's window cell, noted as read as a single read notes
// it, or (cell -1) its value read on demand. errc::usage at eof/bof.
void read_fields(impl& d, const int* fields, int n, int* cells, const xbase::value** values);
// A window cell of a field as cursor::get gives it.
xbase::value cell_field_value(impl& d, int field, const cell& x);
// The comparisons of cursor::text_equals, of a buffered value and of a window cell.
bool value_text_equals(const xbase::value& v, QStringView text, bool ignore_trailing_blanks);
bool cell_text_equals(impl& d, int field, const cell& x, QStringView text, bool ignore_trailing_blanks);

// --- places (cursor_snapshot.cpp) ---
// Where the cursor stands, to come back after a walk.
struct place {
    impl::at where;
    long long recno = 0;
    pending_row* p = nullptr;
    bool bof;
};
place remember(impl& d);
void restore(impl& d, const place& pl);

}  // namespace detail

}  // namespace db

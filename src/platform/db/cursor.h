// A cursor: one table (or work table, or query result) open under an alias in a data
// session, with a current record, a current order (index tag), and buffered changes.
//
// Navigation reads lazily through range queries in the current order. Pending changes
// of this cursor (appended rows, changed keys, rows marked deleted) are merged into
// every order it is navigated in; other cursors and SQL see only what is stored.
// Record numbers are the stored rowids; a row appended and not yet saved has a
// negative record number (-1, -2, ...) until the save gives it its number.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/db/db_fwd.h"
#include "platform/db/table_def.h"
#include "platform/xbase/value.h"

namespace db {

namespace detail { struct access; }

enum class buffering {
    none,   // every change is saved at once
    row,    // pending changes of a row are saved when the cursor leaves the row
    table,  // pending changes stay until save()
};

// GETFLDSTATE-like state of the current row.
enum class row_state {
    stored,   // unchanged since read
    changed,  // a stored row with pending changes
    added,    // appended in this edit, not stored yet
    deleted,  // marked deleted (pending or stored)
};

// What a cursor tells its listeners (a grid model, a form's controls follow it by these).
enum class event_kind {
    moved,           // the current row changed (recno: the new one; 0 at eof)
    field_replaced,  // a field of the current row was replaced (field)
    row_state,       // the current row became changed, added, deleted or recalled
    saved,           // pending rows were stored (renumbered: appended rows' old and new numbers)
    reverted,        // pending changes were dropped (of the current row, or all)
    reread,          // the rows were read again (refresh, a query re-made, a rollback, swap_db)
    order_changed,   // the current order changed
    closed,          // the cursor is closing; it must not be used afterwards
};

struct cursor_event {
    event_kind kind;
    long long recno = 0;
    int field = -1;
    std::vector<std::pair<long long, long long>> renumbered;
};

// A row's place in an order that survives moves, saves of other rows and re-reads: its
// record number and its key in the order it was taken in. An empty bookmark stands
// before the first row (reading forward) or after the last (reading backward).
struct row_key;
struct bookmark {
    long long recno = 0;                  // negative: an appended row not saved yet
    std::shared_ptr<const row_key> key;   // in the order the bookmark was taken in
    bool empty() const { return !key && recno == 0; }
    bool operator==(const bookmark& o) const { return recno == o.recno; }
};

// A row as a grid shows it, read without moving the cursor.
struct row_view {
    db::bookmark mark;
    row_state state = row_state::stored;
    std::vector<xbase::value> values;     // every field, the buffer's values for pending rows
    // Fields of a stored row that the page left out (memos): blank in `values` until
    // cursor::read_rest reads them.
    std::vector<int> unread;
    // The fields that may hold a value, ascending, where a page read some fields only (the
    // others are null); empty: any field may. Whoever sets another field of the row adds it.
    std::vector<int> held;
};

// A pending row with the images the availability counts compare.
struct pending_image {
    long long recno = 0;                  // negative: appended
    row_state state = row_state::changed;
    std::vector<xbase::value> stored;     // as read from the store; empty for an appended row
    bool stored_deleted = false;
    std::vector<xbase::value> current;    // the buffer
    bool deleted = false;
};

// The same images as the cursor holds them, for a visit that only reads them: valid
// during the visit, while the cursor is not changed.
struct pending_view {
    long long recno = 0;
    row_state state = row_state::changed;
    const std::vector<xbase::value>& stored;    // empty for an appended row
    bool stored_deleted = false;
    const std::vector<xbase::value>& current;
    bool deleted = false;
};

enum class seek_mode {
    prefix,  // found when a record's key begins with the searched key (SET EXACT OFF)
    exact,   // found only when the key equals it, trailing blanks aside (SET EXACT ON)
};

// A copy of a cursor's buffer (cursor::copy_buffer), for a caller that may have to put the
// buffer back exactly as it was: a derivation that fails half-way.
class buffer_copy {
public:
    buffer_copy();
    ~buffer_copy();
    buffer_copy(buffer_copy&&) noexcept;
    buffer_copy& operator=(buffer_copy&&) noexcept;

private:
    friend class cursor;
    struct rows;
    std::unique_ptr<rows> d_;
};

class cursor {
public:
    using predicate = std::function<bool(const cursor&)>;
    using listener = std::function<void(const cursor_event&)>;

    ~cursor();
    cursor(const cursor&) = delete;
    cursor& operator=(const cursor&) = delete;

    const QString& alias() const;
    const QString& table() const;      // table name (the template's name for a work cursor)
    const table_def& def() const;      // fields and tags as this cursor has them
    session& owner() const;
    bool is_work() const;              // a work cursor (private to the session)
    bool is_read_only() const;         // a query result opened read-only
    buffering buffer_mode() const;
    void set_buffering(buffering b);   // pending changes must be saved or reverted first

    // --- order -----------------------------------------------------------------------
    // Tag by name (case-insensitive); empty = record-number order. An unknown tag throws
    // errc::not_found. The record pointer stays on its record.
    void set_order(const QString& tag);
    const QString& order() const;      // current tag name, empty for record-number order
    QString key_expression(const QString& tag = {}) const;  // of the current (or named) tag
    QString filter_expression(const QString& tag = {}) const;
    // The current tag's key evaluated on the current record (text, or the field's value for
    // a tag over one non-text field); null at eof or without order.
    xbase::value key_value() const;
    // The current tag's key text as the current row stores it (its key columns as read, the
    // maintained columns of computed parts included), without evaluating the key: a row
    // written beside the layer keeps its old key there. For a row changed in this cursor, or
    // one whose key columns the read left out, the key evaluated (key_value's text).
    QString stored_key() const;
    // The current tag's filter on the current record (true without filter).
    bool filter_value() const;
    // Adds an index tag to a work cursor (a stored table's tags come from the schema).
    void add_tag(const tag_def& t);

    // --- key-range scope ----------------------------------------------------------
    // SET KEY TO: in the order of `tag` (empty: the current order) only the rows whose key
    // lies from `low` to `high` are visible, each end taken as a prefix (a key that begins
    // with `high` is within); an empty end leaves that end open, two empty ends drop the
    // scope. Moves, seeks, counts, ranks, page reads and the pending rows all keep to it; a
    // seek below the range lands on its first row, one above it at eof. The ends are key
    // texts (values of the field for a tag over one non-text field). Each tag keeps its own
    // scope while the cursor works in other orders; go_record still reaches a row outside.
    // Fires order_changed; the record pointer stays where it is. The scope set again with the
    // same ends (none set again where there was none) changes nothing and fires nothing: a
    // list that sets its scope again to read its rows anew asks for that with refresh().
    void set_scope(const QString& low, const QString& high, const QString& tag = {});
    void set_scope(const QString& prefix) { set_scope(prefix, prefix); }
    void set_scope(const xbase::value& low, const xbase::value& high, const QString& tag = {});
    void clear_scopes();               // of every tag
    bool has_scope() const;            // the current order has one
    // Whether the current row lies within the current order's scope (true without one,
    // false at eof).
    bool in_scope() const;

    // --- row condition --------------------------------------------------------------
    // A condition set at run time, beside the tag's filter and the scope: only the rows in
    // which at least one of the fields equals its value (as stored: texts padded to the
    // field) are visible, in every order, to moves, seeks, counts, ranks, page reads and the
    // pending rows (judged by their buffer). An empty list drops the equalities (a prefix
    // condition stays). Fires order_changed; the record pointer stays where it is, and
    // go_record still reaches any row.
    struct field_equals {
        QString field;
        xbase::value value;
    };
    void set_condition(const std::vector<field_equals>& any_of);
    // With it, set on its own: only the rows whose text field `field` begins with `prefix`
    // (as stored: a post code's first digits), one range of the field bound into the same
    // statements, as a scope's end is taken as a prefix; pending rows judged by their
    // buffer. An empty prefix drops it; clear_condition drops both.
    void set_prefix_condition(const QString& field, const QString& prefix);
    void clear_condition();
    bool has_condition() const;

    // --- moving ---------------------------------------------------------------------
    // Each returns true when the cursor stands on a record afterwards. Moving off a row
    // under row buffering saves it first (db::error propagates; the pointer stays).
    bool go_top();
    bool go_bottom();
    bool go_record(long long recno);   // also a pending added row (negative number);
                                       // a number that does not exist -> errc::not_found
    bool skip(long long n = 1);        // past the end -> eof; before the start -> bof on first
    bool bof() const;
    bool eof() const;
    bool on_row() const { return !eof() && !bof(); }  // stands on a row (neither end)
    long long recno() const;           // at eof: reccount() + 1
    // Records in the table including deleted ones, plus pending added rows (RECCOUNT()).
    long long reccount() const;
    // Records visible in the current order (and filter), pending rows included; a scan.
    long long count(const predicate& cond = {});

    // Keyed search in the current order. The key is the tag's key text (or a value of the
    // field's kind for a one-field non-text tag). Not found: the cursor stands on the
    // nearest following key, or at eof when there is none.
    bool seek(const QString& key, seek_mode mode = seek_mode::prefix);
    bool seek(const xbase::value& key, seek_mode mode = seek_mode::prefix);
    bool found() const;                // result of the last seek / locate

    // --- keys by their fields (cursor_keys.cpp) ----------------------------------------
    // A key is sought by the values of the fields its tag names, never by a text built with
    // widths written in the caller. key_of: the key text of the current order (or of `tag`)
    // from those values in the key's order: a text padded or cut to its part's width (the
    // field's declared width), a date as DTOS, a date and time as TTOC(,1), a whole number as
    // STR(n,w); the key's text constants stand between. Fewer values than fields give the
    // key's first parts, a prefix. A value of another kind than its part, more values than
    // the key names, a part the layer computes (an expression) or a key that is one non-text
    // field's value throws errc::usage.
    QString key_of(const std::vector<xbase::value>& fields, const QString& tag = {}) const;
    // The names of the fields the key of the current order (or of `tag`) is built from, in the
    // key's order: the fields key_of takes the values of. A part the layer computes throws
    // errc::usage, as key_of does.
    QStringList key_field_names(const QString& tag = {}) const;
    // seek(key_of(fields)); for a key that is one non-text field, seek(fields[0]).
    bool seek_fields(const std::vector<xbase::value>& fields, seek_mode mode = seek_mode::prefix);
    // The row whose key the values of all the key's fields give: sought exactly, and when no
    // row holds it, a new row appended (pending) with those fields set. True when it was
    // found. Fewer values than the key names throw errc::usage.
    bool seek_or_append(const std::vector<xbase::value>& fields);
    // The walk over the rows under a key prefix: `body` runs on every row of the current order
    // whose key begins with key_of(fields), from the first (the range read at once, as
    // db::seek_range does), until it returns false. Returns the rows visited; the cursor
    // stands on the row where `body` stopped, else after the last row of the range: at the
    // end (eof), the row after the range not read for it, where the range holds no row
    // (db::seek_walk) or its stored rows were read whole and nothing pending follows its
    // last row; on the row after the range otherwise.
    long long scan_key(const std::vector<xbase::value>& fields, const std::function<bool(cursor&)>& body);
    // The same walk under a key text, for a prefix that ends inside a field (an account known by
    // its first letters: key_of of the fields before it and those letters).
    long long scan_under(const QString& key, const std::function<bool(cursor&)>& body);
    // The record numbers of those rows, in the order's order (pending rows merged in, as the
    // walk meets them). Afterwards the cursor stands at the end (eof), whatever the range holds.
    std::vector<long long> records_under(const std::vector<xbase::value>& fields);
    // A text in the form a stored text field holds it, by the field's declared width: `padded`
    // padded or cut as the field stores it (for a comparison with the field's text or a value
    // beside a key), `right_aligned` without its blanks and right-aligned (PADL, the left part
    // kept when longer), as numbers are stored that a person types without their blanks (a
    // reservation or supplier number). An unknown field throws errc::not_found.
    QString padded(const QString& field, const QString& text) const;
    QString right_aligned(const QString& field, const QString& text) const;

    // Condition search in the current order from the top: the first record for which the
    // condition holds; not found -> eof. continue_locate() goes on from the next record.
    bool locate(const predicate& cond);
    bool locate(const QString& condition);  // an expression of the dialect on this cursor's fields
    bool continue_locate();
    // Runs `body` on every record from the top for which `cond` holds (all when empty);
    // `body` returns false to stop. Returns the number of records visited by body.
    long long scan(const predicate& cond, const std::function<bool(cursor&)>& body);
    // From the current record on, while `cond` holds.
    long long scan_while(const predicate& cond, const std::function<bool(cursor&)>& body);

    // --- fields ---------------------------------------------------------------------
    int field_index(const QString& name) const;   // -1 when absent
    int field_count() const;
    // Current value (buffer) of a field of the current record; errc::usage at eof/bof.
    xbase::value get(int field) const;
    xbase::value get(const QString& field) const;
    // Fast typed reads (no conversion between kinds; errc::usage when the kind differs).
    // The text is the cursor's own: valid until the cursor moves, changes or reads that
    // field again, or closes; a caller that keeps it keeps a copy.
    const QString& get_text(int field) const;    // padded as stored (C), memo text (M)
    // Whether the text of a C or M field is `text` (with `ignore_trailing_blanks`, once the
    // trailing blanks of both are dropped), compared where the cell is stored: no string
    // is made for a comparison that decides a row's fate.
    bool text_equals(int field, QStringView text, bool ignore_trailing_blanks = false) const;
    xbase::decimal get_number(int field) const;  // N, I, Y
    long long get_integer(int field) const;      // I, and N without decimals
    xbase::date get_date(int field) const;
    xbase::datetime get_datetime(int field) const;
    bool get_logical(int field) const;
    // By name, for code that names the fields it reads: the name is resolved once per
    // layout; an unknown name raises errc::not_found naming table and field (so do get,
    // replace and the reads below). A value of another kind reads as the blank of the kind
    // asked for (the text of a number field is empty), eof/bof as for get.
    int index_of(const QString& field) const;
    QString text(const QString& field) const;           // padded as stored (C), memo text (M)
    xbase::decimal number(const QString& field) const;  // N, I, Y
    xbase::date day(const QString& field) const;        // a date, or the date of a date-time
    xbase::datetime stamp(const QString& field) const;  // a date-time, or a date at midnight
    bool logical(const QString& field) const;
    // The same reads at a field's position (index_of, once for a loop that reads a row's
    // fields again and again), with the same blanks for a value of another kind.
    QString text(int field) const;
    xbase::decimal number(int field) const;
    bool logical(int field) const;
    // The value as read (OLDVAL) and as now stored on disk (CURVAL).
    xbase::value old_value(int field) const;
    xbase::value stored_value(int field) const;
    bool field_changed(int field) const;
    // Writes into the buffer: text padded or cut to the width, numbers rounded to the
    // decimals; a value of the wrong kind -> errc::value. Read-only cursor -> errc::usage.
    void replace(int field, const xbase::value& v);
    void replace(const QString& field, const xbase::value& v);
    // replace, only when it changes the field: a value the field holds as it is (a number
    // equal to it, the same text) or once conformed leaves the row as it stands, not
    // changed. The value is conformed once and compared where the row holds it. True when
    // it wrote.
    bool replace_changed(int field, const xbase::value& v);

    // --- rows -----------------------------------------------------------------------
    void append();                     // a blank row becomes current (pending)
    // A new row with these fields set becomes current: append() and replace() of each, the
    // values conformed alike (a value of the wrong kind raises before the row is made),
    // the row placed among the pending rows once, with its whole key, not at every key
    // field. The listeners hear of the move, the row's state and each field replaced.
    void append(const std::vector<std::pair<int, xbase::value>>& fields);
    // One new row for each of `values`, in that order, each with `fields` set and `field` set
    // to its value: append(fields + field) for each, the fields conformed once for all the
    // rows (every value is conformed before the first row is made). The last row becomes
    // current. For rows that differ in one field, as the nights of a stay.
    void append_each(const std::vector<std::pair<int, xbase::value>>& fields, int field, const std::vector<xbase::value>& values);
    void mark_deleted();               // DELETE: pending mark (hidden once moved off)
    void recall();                     // RECALL: removes the mark
    bool is_deleted() const;
    void set_show_deleted(bool on);    // deleted records visible in this cursor
    row_state state() const;
    bool is_added() const { return state() == row_state::added; }
    bool has_pending() const;          // any pending change in the cursor
    std::vector<long long> pending_rows() const;  // record numbers with pending changes
    void revert_row();                 // drops the current row's pending changes
    void revert_all();                 // drops every pending change of the cursor
    // The buffer as it stands (every pending row with its images, the appended rows'
    // numbering) and the current row, copied without a read of the store; put_back makes the
    // buffer that copy again (the listeners hear of it as of a revert).
    buffer_copy copy_buffer() const;
    void put_back(const buffer_copy& copy);
    // Re-reads the current row from disk (after another writer changed it).
    void refresh_row();

    // Writes the pending changes (all rows, or the current row only) inside the session's
    // transaction (a transaction of its own when none is open). A row changed on disk since
    // it was read is an update conflict (errc::conflict) unless `force`. On failure nothing
    // is written and the buffer stays as it was.
    // Work cursors: every row replaced by `rows` (a value per field in field order; a
    // shorter row leaves the rest blank) in one transaction of their own: the rows before
    // go for good, the new ones are written by one statement, the tags are built once
    // after the fill. The buffer is dropped; the cursor stands at the top of its order.
    // The rows are taken (moved in, they are conformed where they stand).
    void refill(std::vector<std::vector<xbase::value>> rows);
    // The refill numbered `fill` (fill_number) again, `count` rows long, but for the rows
    // `changed` gives by their index (a row past that fill's and not given is blank): for an
    // engine that keeps what it filled and knows which rows it would give otherwise, so that
    // neither the others nor their cells are built or compared again. False, and nothing
    // done, when the table no longer holds that fill as it was given (another fill since,
    // a write of the table, a save of a row, a rollback, a switch of databases, another
    // layout, a fill of the whole table): the caller then refills.
    bool refill_changed(long long fill, size_t count, std::vector<std::pair<size_t, std::vector<xbase::value>>> changed);
    // Whether the table still holds the refill numbered `fill` as it was given, with nothing
    // pending in the buffer (the checks of refill_changed): a caller that would give the same
    // rows again leaves the cursor, and what shows it, as they stand.
    bool holds_fill(long long fill) const;
    // The number of the last refill of this cursor (every fill of a work cursor has one of
    // its own), 0 before the first.
    long long fill_number() const;
    void save(bool force = false);
    void save_row(bool force = false);

    // --- record locks ---------------------------------------------------------------
    // Locks the current (or given) record for every process of the installation, retrying
    // for the session's lock time. False when the lock was not granted. A pending added
    // row needs no lock (true). Several locks may be held at once.
    bool lock();
    bool lock(long long recno);
    void unlock();                     // current record
    void unlock(long long recno);
    void unlock_all();                 // every lock of this cursor
    bool is_locked(long long recno = 0) const;  // held by this cursor; 0 = current record

    // --- events -------------------------------------------------------------------
    // Listeners are called in the order added, after the change; an exception from a
    // listener reaches the caller of the operation. Internal walks (count) fire nothing.
    int listen(listener l);            // returns an id for unlisten
    void unlisten(int id);

    // --- reading without moving -----------------------------------------------------
    // Neither moves the cursor, nor saves, nor fires relations or events.
    bookmark mark() const;             // of the current row; empty at eof
    bookmark mark_of(long long recno); // of a stored or pending row in the current order
    // Up to n rows from `from` in the current order, pending rows merged (appended and
    // changed rows where their buffer puts them, deleted ones hidden unless shown), the
    // bookmarked row first unless `include_from` is false. Backward reads the rows
    // before it. The rows come in the order's order either way.
    std::vector<row_view> read_page(const bookmark& from, int n, bool backward = false, bool include_from = true);
    // The fields a page left out of a stored row, read by its number (one read for the
    // row); the cursor's own row and place stay.
    void read_rest(row_view& v);
    // Rows visible in the current order (and filter), pending rows included: one count
    // over the stored range plus the pending rows. Never saves.
    long long visible_count();
    // The row number (from 0) of the bookmarked row in the current order: the rows visible
    // before it, pending rows included, as a walk from the top meets them. One count over
    // the order's index range; an empty bookmark (eof's) counts every visible row. A
    // bookmark of another order finds its row by number. Never saves.
    long long rank(const bookmark& at);
    long long rank() { return rank(mark()); }
    // Every pending row with its stored and current image, in the order they were made.
    std::vector<pending_image> pending_images() const;
    // The same rows in the same order, their images handed to `visit` without a copy.
    void visit_pending(const std::function<void(const pending_view&)>& visit) const;

    // Reads the stored rows again (another workstation saved); pending rows stay, and the
    // current row is read again at once. Fires reread.
    void refresh();

    // --- relations ------------------------------------------------------------------
    // SET RELATION: when this cursor moves, `child` seeks the key expression evaluated on
    // this cursor's current record, in the child's current order.
    void set_relation(cursor& child, const QString& key_expression);
    void set_relation(cursor& child, std::function<xbase::value(const cursor&)> key);
    void clear_relation(cursor& child);
    void clear_relations();

    struct impl;

private:
    friend class order_guard;
    friend class session;
    friend struct detail::access;
    impl& internals() const { return *d_; }
    // The steps a fill shares: the buffer dropped (the row stood on), then the cursor at the
    // top with what the next fill may keep.
    long long drop_for_fill();
    void after_fill(bool keeps, size_t rows, bool same_rows);
    // A conformed value into the current row's buffer, the listeners told (replace's write).
    void store_conformed(int field, xbase::value conformed);
    explicit cursor(std::unique_ptr<impl> d);
    std::unique_ptr<impl> d_;
};

// Puts a cursor's order and record back when it goes out of scope, also when an exception
// leaves the scope: for engines that seek and walk in the caller's cursors. With
// `leave_in`, the cursor is left in that order instead (its record as the walk left it),
// as the counts leave s_reser_d in lkey. A null cursor is no cursor to guard.
class order_guard {
public:
    explicit order_guard(cursor* c);
    explicit order_guard(cursor& c) : order_guard(&c) {}
    order_guard(cursor* c, const QString& leave_in);
    ~order_guard();
    order_guard(const order_guard&) = delete;
    order_guard& operator=(const order_guard&) = delete;
    void restore();                   // now (the destructor then does nothing)

private:
    cursor* c_;
    QString order_;
    bool fixed_order_ = false;
    bool eof_ = true;
    long long recno_ = 0;
    bool bof_ = false;
};

}  // namespace db

// The inside of a cursor, shared with its session (not part of the interface).
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/cursor.h"
#include "platform/db/key_plan.h"
#include "platform/db/table_layout.h"

namespace db {

class connection;
class record_locks;

// One cell of a row read from the store: an integer, or text bytes in the window's buffer.
struct cell {
    long long i = 0;
    int off = 0;
    int len = -1;   // -1 integer, -2 NULL, >= 0 text length
};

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
    const cell& at(int r, int c) const { return cells[size_t(r) * size_t(ncols) + size_t(c)]; }
    bool holds(int c) const { return have.empty() || have[size_t(c)]; }
    void clear() { rows = 0; cells.clear(); bytes.clear(); have.clear(); at_start = at_end = false; }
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
    std::vector<xbase::value> old;
    // Key of the row in the cursor's order, valid while key_gen matches.
    std::vector<sql_value> key;
    unsigned key_gen = 0;
    bool visible = false;
    bool modified() const;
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
    std::shared_ptr<table_layout> layout;
    record_locks* locks = nullptr;  // nullptr for work and query cursors
    bool work = false;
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
    long long added_seq = 0;
    unsigned gen = 1;             // changes whenever pending rows or their keys change
    unsigned sorted_gen = 0;
    int sorted_plan = -2;
    std::vector<pending_row*> sorted;  // visible pending rows in the current order
    // While walking forward over stored rows: the index in `sorted` of the next pending row.
    int hint = 0;
    bool hint_ok = false;

    // Memos of the current stored row, read on demand.
    long long memo_recno = 0;
    std::vector<xbase::value> memo_values;

    std::vector<long long> my_locks;

    // Prepared statements of the cursor's reads (owned by the connection's cache).
    std::unordered_map<long long, sqlite3_stmt*> stmts;
    unsigned stmts_gen = 0;

    // Adaptive projection, per order: the cells its callers have read. Once a window read
    // whole has been read from, range reads in that order take the record number, the key
    // and those cells only; a cell read later is read on demand and joins the next reads.
    struct projection {
        std::vector<char> used;   // per cell: read by a caller
        std::vector<char> take;   // per cell: taken by range reads (empty: whole rows)
    };
    std::vector<projection> projections;  // by plan
    // The projection of the current order, sized to its cells (nullptr without order).
    projection* proj = nullptr;
    void select_projection();

    // locate
    cursor::predicate locate_cond;

    struct relation { cursor* child; std::function<xbase::value(const cursor&)> key; };
    std::vector<relation> relations;
    bool in_relations = false;

    connection& conn() const;
    const table_def& def() const { return layout->def(); }

    // The store changed under the cursor: read its rows again at the next move (the
    // current stored row is read again at once).
    void reload();
    // Drops pending rows, locks and position (before the cursor is re-pointed or closed).
    void reset();
    // Copies of the pending rows and the place, and their return.
    void snapshot(std::vector<pending_row>& rows, long long& pos_key, bool& pos_pending) const;
    void put_back(std::vector<pending_row>& rows, long long added, long long pos_key, bool pos_pending);
};

}  // namespace db

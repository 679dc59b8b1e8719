/*
 * Copies the rows of the declared tables from one store to another, or compares two stores and
 * lists how they differ, with SQLite files and a PostgreSQL server as the two sides. Both jobs
 * turn the schema and the installation's added tags into table plans, then read the tables through
 * the same batch reader in record-number order. Reads run inside a transaction that a guard ends,
 * and a copy writes inside one target transaction that is rolled back on an error or a stop. The
 * entry points that take an installation build the two stores and hand them to those that work on
 * any pair.
 */
#include "platform/db/store_copy.h"

#include <algorithm>
#include <map>

#include <QFile>

#include "platform/db/error.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/field_codec.h"
#include "platform/db/internal/numbering_catalogue.h"
#include "platform/db/internal/pg_store.h"
#include "platform/db/internal/sqlite_store.h"
#include "platform/db/internal/table_layout.h"
#include "platform/db/work_folder.h"

namespace db {

namespace {

// Rows move in batches of one multi-row statement each, kept under both stores' limit
// on parameters (SQLite 32,766, PostgreSQL 65,535).
constexpr int batch_rows = 250;
constexpr int max_params = 30000;

// What the copy and the comparison need to know of one table. The entries of columns and text run
// in parallel, and the same order serves the SELECT, the INSERT and the cell indexes, so a column
// added to one must be added to the other at the same place. The def pointer is not owned: the
// schema must outlive the plan.
struct table_plan {
    QString database;
    const table_def* def = nullptr;
    std::unique_ptr<table_layout> layout;
    std::vector<std::string> columns;  // every stored column, _recno first
    std::vector<char> text;            // per column
    QString label() const { return database + u'.' + def->name(); }
};

// The installation's own tags of each database (installation::added_tags_of).
using added_tags = std::map<QString, installation::added_tag_map>;

// Every database gets an entry, even one without tags, which is why callers can use at() with a
// database name.
added_tags added_tags_of(store& s)
{
    added_tags out;
    for (const QString& d : schema::databases())
        out[d] = installation::added_tags_of(s, d);
    return out;
}

// A table's plan follows its declaration and the tags `added` gives it: their maintained
// columns are carried as the other stored columns are.
std::vector<table_plan> plans_of(const schema& tables, const added_tags& added = {})
{
    std::vector<table_plan> out;
    for (const QString& d : schema::databases()) {
        const auto in_db = added.find(d);
        for (const table_def* def : tables.tables_of(d)) {
            table_plan p;
            p.database = d;
            p.def = def;
            const std::vector<tag_def>* tags = nullptr;
            // Without an entry for the table, tags stays null and the layout is that of the bare
            // declaration.
            if (in_db != added.end())
                if (auto t = in_db->second.find(def->name()); t != in_db->second.end())
                    tags = &t->second;
            p.layout = std::make_unique<table_layout>(tags ? installation::with_added_tags(*def, *tags) : *def);
            // These three lead every plan. The reader takes cell 0 as the record number, and the
            // comparison starts its sums at index 3 to pass over them.
            p.columns = {"_recno", "_del", "_ver"};
            p.text = {0, 0, 0};
            for (const field_def& f : def->fields()) {
                p.columns.push_back(connection::quote(f.name));
                p.text.push_back(field_codec::is_text(f));
            }
            for (const table_layout::maintained& m : p.layout->maintained_columns()) {
                p.columns.push_back(connection::quote(m.column));
                // Maintained columns count as text, so the comparison checks them cell by cell but
                // never sums them.
                p.text.push_back(1);
            }
            out.push_back(std::move(p));
        }
    }
    return out;
}

std::string joined(const std::vector<std::string>& cols)
{
    std::string s;
    for (const std::string& c : cols)
        s += (s.empty() ? "" : ", ") + c;
    return s;
}

// The batch shrinks for wide tables so that rows times columns stays within max_params. With 40
// columns, 30000 / 40 = 750 and the cap of 250 rows holds; with 200 columns, 30000 / 200 = 150
// rows. The lower bound of 1 keeps the reader's LIMIT from becoming 0, which would look like an
// empty table.
int rows_per_batch(const table_plan& p)
{
    return std::max(1, std::min(batch_rows, max_params / int(p.columns.size())));
}

// Reads a table in record-number order, a batch at a time.
class table_reader {
public:
    // Each batch resumes after the last record number seen instead of using an offset, so no row
    // is skipped or read twice and later batches need not step over earlier ones. The plan is used
    // only here, but the store must outlive the reader.
    table_reader(store& s, const table_plan& p)
        : store_(s), sql_("SELECT " + joined(p.columns) + " FROM " + s.qualified(p.database, p.def->name())
                          + " WHERE _recno > ? ORDER BY _recno LIMIT ?"),
          table_(p.def->name()), limit_(rows_per_batch(p))
    {
    }
    // The next batch; empty at the end.
    const store::result& next()
    {
        if (done_) {
            batch_ = {};
            return batch_;
        }
        batch_ = store_.rows(sql_, {sql_value::integer(last_), sql_value::integer(limit_)}, table_);
        // A short batch proves the end and saves a query. With a limit of 250, a table of 600 rows
        // takes three queries (250, 250, 100), while one of 500 rows also takes three, the last of
        // them returning nothing.
        if (batch_.rows() < size_t(limit_))
            done_ = true;
        if (batch_.rows() > 0)
            last_ = batch_.at(batch_.rows() - 1, 0).i;
        return batch_;
    }

private:
    store& store_;
    std::string sql_;
    QString table_;
    int limit_;
    // Reading starts above 0, so record numbers have to be positive.
    long long last_ = 0;
    bool done_ = false;
    store::result batch_;
};

// Counts rows whatever their _del value, as the reader also selects them, so the total given to
// the progress callback matches the rows that will be read.
long long count_rows(store& s, const table_plan& p)
{
    return s.rows("SELECT count(*) FROM " + s.qualified(p.database, p.def->name()), {}, p.def->name()).at(0, 0).i;
}

// A consistent reading of the source: no writer commits while the copy or the check reads.
void begin_reading(store& s)
{
    // Repeatable read keeps one snapshot for the whole transaction. At PostgreSQL's default level
    // each batch would see the commits made since the one before, and the counts, tags and rows
    // could disagree.
    if (s.dialect() == store_dialect::postgresql)
        s.exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    else
        s.begin();
}

// Nothing is written in a reading transaction, so a rollback loses nothing. Errors are swallowed
// because this runs from a destructor, possibly while another exception is on its way, where a
// second one would end the program.
void end_reading(store& s) noexcept
{
    try {
        s.rollback();
    } catch (...) {
    }
}

// Ends the reading on every way out of the scope, be it a return, a stop or an exception. If the
// constructor throws, the destructor does not run and no rollback is tried.
struct reading_guard {
    store& s;
    explicit reading_guard(store& st) : s(st) { begin_reading(s); }
    ~reading_guard() { end_reading(s); }
};

// Cells of different kinds are never equal, so the number 5 and the text "5" count as a
// difference.
bool same_cell(const sql_value& a, const sql_value& b)
{
    if (a.is_text != b.is_text)
        return false;
    return a.is_text ? a.t == b.t : a.i == b.i;
}

// An installation's SQLite files as a store, for the length of a copy or check.
class sqlite_side {
public:
    explicit sqlite_side(const installation& inst) : file_(work_folder::new_scratch(inst))
    {
        store_ = std::make_unique<sqlite_store>(inst, file_);
    }
    ~sqlite_side()
    {
        // The store goes first so that it no longer holds the file when it is removed; some
        // platforms refuse to delete an open file.
        store_.reset();
        QFile::remove(file_);
    }
    store& get() { return *store_; }

private:
    QString file_;
    std::unique_ptr<sqlite_store> store_;
};

// Throws a usage error that names the settings file when no server is configured. Callers do this
// first, before any store is touched.
std::unique_ptr<pg_store> server_side(const store_settings& server)
{
    if (!server.server)
        throw error(errc::usage, {}, {}, QStringLiteral("no database server is set up for this installation (%1)")
                                             .arg(store_settings::file_name()));
    return std::make_unique<pg_store>(server);
}

// The pkey numbering of a database's tables (pkey_numbering.h) by table: whether it is off,
// and the shift of the keys over the record numbers. A table numbering by its record
// numbers (on, no shift) has no entry, as it has no row in the catalogue.
struct numbering_state {
    long long manual = 0, shift = 0;
    friend bool operator==(const numbering_state&, const numbering_state&) = default;
};
using numbering_states = std::map<QString, numbering_state>;

const QString numbering_table = QStringLiteral("_hq_numbering");

// A store without the catalogue gives an empty map, the same as one whose rows are all zero.
// Default rows are dropped and table names lowered, so two stores that number alike give equal
// maps however they spell it.
numbering_states numbering_of(store& s, const QString& database)
{
    numbering_states out;
    if (!s.has_table(database, numbering_table))
        return out;
    const store::result r = s.rows("SELECT tbl, manual, shift FROM " + s.qualified(database, numbering_table), {}, numbering_table);
    for (size_t i = 0; i < r.rows(); ++i) {
        const numbering_state st{r.at(i, 1).i, r.at(i, 2).i};
        if (st != numbering_state{})
            out[QString::fromUtf8(r.at(i, 0).t).toLower()] = st;
    }
    return out;
}

// The target numbers on as the source did: without it a table whose keys run ahead of its
// record numbers (a roll forward, a packing reindex) would hand out keys it holds already.
void put_numbering(store& to, const QString& database, const numbering_states& states)
{
    // Only when there is nothing to write and no catalogue to clear can this stop early. If the
    // target has a catalogue, it must still be emptied below, or its old shifts would outlive a
    // source that has none.
    if (states.empty() && !to.has_table(database, numbering_table))
        return;  // numbering by the record numbers, as a database without the catalogue does
    const std::string cat = to.qualified(database, numbering_table);
    to.exec("CREATE TABLE IF NOT EXISTS " + cat + numbering_catalogue_ddl(), numbering_table);
    to.exec("DELETE FROM " + cat, numbering_table);
    for (const auto& [table, st] : states)
        to.run("INSERT INTO " + cat + " (tbl, manual, shift) VALUES (?, ?, ?)",
               {sql_value::text(table.toUtf8()), sql_value::integer(st.manual), sql_value::integer(st.shift)}, numbering_table);
}

}  // namespace

copy_report store_copy::copy(store& from, store& to, const schema& tables, const copy_options& options)
{
    for (const QString& d : schema::databases()) {
        from.open_database(d);
        to.open_database(d);
    }

    // What there is to copy, and whether the target may take it. The installation's own
    // tags go with the rows, their maintained columns as the rows hold them.
    reading_guard reading(from);
    const added_tags added = added_tags_of(from);
    std::vector<table_plan> plans = plans_of(tables, added);
    copy_progress progress;
    // Here -1 marks a table the source lacks, as distinct from 0 for an empty one. Both are left
    // out of the progress total and of the filling.
    std::vector<long long> counts(plans.size(), -1);
    QStringList occupied;
    for (size_t i = 0; i < plans.size(); ++i) {
        const table_plan& p = plans[i];
        if (from.has_table(p.database, p.def->name())) {
            counts[i] = count_rows(from, p);
            progress.rows += counts[i];
        }
        if (to.has_table(p.database, p.def->name())) {
            const long long n = count_rows(to, p);
            if (n > 0)
                occupied << QStringLiteral("%1 (%2 rows)").arg(p.label()).arg(n);
        }
    }
    // Checked once all tables have been counted, so the error names every occupied one, and before
    // the target's transaction begins, so a refusal changes nothing.
    if (!occupied.isEmpty() && !options.replace)
        throw error(errc::refused, {}, {},
                    QStringLiteral("the target already holds data: %1").arg(occupied.join(QStringLiteral(", "))));

    copy_report report;
    to.begin();
    try {
        // The target's tables emptied (or made with the source's tags), then given the
        // source's tags, then filled.
        for (const table_plan& p : plans) {
            if (!to.has_table(p.database, p.def->name()))
                to.create_table(p.database, *p.layout);
            else if (options.replace)
                to.exec("DELETE FROM " + to.qualified(p.database, p.def->name()), p.def->name());
        }
        // This has to come before the rows: the INSERT statements name the maintained columns of
        // the tags, which a table that already existed in the target may not have yet.
        for (const QString& d : schema::databases()) {
            installation::put_added_tags(to, tables, d, added.at(d));
            put_numbering(to, d, numbering_of(from, d));
        }
        for (size_t i = 0; i < plans.size(); ++i) {
            const table_plan& p = plans[i];
            const std::string target = to.qualified(p.database, p.def->name());
            if (counts[i] <= 0)
                continue;   // absent from the source (an older installation) or empty

            progress.table = p.label();
            progress.table_rows = counts[i];
            progress.table_done = 0;
            const std::string head = "INSERT INTO " + target + " (" + joined(p.columns) + ") VALUES ";
            // One group of placeholders per row: a plan of four columns gives "(?, ?, ?, ?)",
            // repeated once for each row of the batch.
            std::string one = "(";
            for (size_t c = 0; c < p.columns.size(); ++c)
                one += c ? ", ?" : "?";
            one += ")";
            table_reader reader(from, p);
            std::string sql;
            size_t sql_rows = 0;
            std::vector<sql_value> params;
            for (;;) {
                const store::result& batch = reader.next();
                if (batch.rows() == 0)
                    break;
                // The cells are bound as one flat list, so a batch of another width would push
                // values into the wrong columns and rows.
                if (batch.columns != int(p.columns.size()))
                    throw error(errc::schema, p.def->name(), {}, QStringLiteral("the source's columns differ from the declaration"));
                // The statement depends only on the number of rows, so it is rebuilt only when
                // that changes. For batches of 250, 250 and 100 it is built twice.
                if (batch.rows() != sql_rows) {
                    sql = head;
                    for (size_t r = 0; r < batch.rows(); ++r)
                        sql += (r ? ", " : "") + one;
                    sql_rows = batch.rows();
                }
                // The cells are bound in the order they are held, which must be row by row in the
                // order of the plan's columns to match the placeholders.
                params.assign(batch.cells.begin(), batch.cells.end());
                to.run(sql, params, p.def->name());
                progress.table_done += (long long)batch.rows();
                progress.done += (long long)batch.rows();
                report.rows += (long long)batch.rows();
                // The callback is asked after each batch, and false stops the copy. Since the
                // rollback takes back the tables already filled as well, the report is reset to no
                // rows and no tables.
                if (options.progress && !options.progress(progress)) {
                    to.rollback();
                    report.stopped = true;
                    report.rows = 0;
                    report.tables.clear();
                    return report;
                }
            }
            report.tables << p.label();
        }
        to.commit();
    } catch (...) {
        // A failing rollback is ignored so that the caller gets the error that caused it. A failed
        // commit also ends up here.
        try {
            to.rollback();
        } catch (...) {
        }
        throw;
    }
    return report;
}

// Walks both stores in step and returns one entry per finding; an empty list means that they
// agree. Tags and numbering are compared first, because the tags decide which columns the rows are
// compared by. In each message, the value of a comes before that of b.
std::vector<store_difference> store_copy::compare(store& a, store& b, const schema& tables)
{
    for (const QString& d : schema::databases()) {
        a.open_database(d);
        b.open_database(d);
    }
    reading_guard ra(a), rb(b);
    std::vector<store_difference> out;
    // The installation's own tags: the same on both sides, or the difference told and the
    // rows compared by the columns both keep.
    added_tags tags_a = added_tags_of(a);
    const added_tags tags_b = added_tags_of(b);
    for (const QString& d : schema::databases()) {
        installation::added_tag_map& ta = tags_a[d];
        const installation::added_tag_map& tb = tags_b.at(d);
        // Renders a table's tags as one string, which serves both as the test and as the message.
        // The tags are listed in stored order, so the same tags in another order count as a
        // difference, while an absent entry and an empty list both read "none".
        const auto names = [](const installation::added_tag_map& m, const QString& table) {
            QStringList out;
            if (auto it = m.find(table); it != m.end())
                for (const tag_def& t : it->second)
                    out << t.name + u' ' + t.key + (t.filter.isEmpty() ? QString() : QStringLiteral(" FOR ") + t.filter);
            return out.isEmpty() ? QStringLiteral("none") : out.join(QStringLiteral(", "));
        };
        QStringList tables_of_tags;
        for (const auto& [table, list] : ta)
            tables_of_tags << table;
        for (const auto& [table, list] : tb)
            if (!tables_of_tags.contains(table))
                tables_of_tags << table;
        for (const QString& table : tables_of_tags) {
            const QString na = names(ta, table), nb = names(tb, table);
            if (na != nb) {
                out.push_back({d + u'.' + table, QStringLiteral("added tags: %1 / %2").arg(na, nb)});
                // With the entry gone, the plan made below holds only the declared columns, so
                // neither side is asked for a tag column that it may not have.
                ta.erase(table);
            }
        }
    }
    for (const QString& d : schema::databases()) {
        const numbering_states na = numbering_of(a, d), nb = numbering_of(b, d);
        auto text = [](const numbering_states& m, const QString& table) {
            const auto it = m.find(table);
            // A table without an entry is read as on with shift 0, in keeping with numbering_of,
            // which drops such rows.
            const numbering_state st = it == m.end() ? numbering_state{} : it->second;
            return QStringLiteral("%1 shift %2").arg(st.manual ? QStringLiteral("off") : QStringLiteral("on")).arg(st.shift);
        };
        QStringList names;
        for (const auto& [table, st] : na)
            names << table;
        for (const auto& [table, st] : nb)
            if (!names.contains(table))
                names << table;
        for (const QString& table : names)
            if (text(na, table) != text(nb, table))
                out.push_back({d + u'.' + table, QStringLiteral("pkey numbering: %1 / %2").arg(text(na, table), text(nb, table))});
    }
    std::vector<table_plan> plans = plans_of(tables, tags_a);
    for (const table_plan& p : plans) {
        const bool in_a = a.has_table(p.database, p.def->name()), in_b = b.has_table(p.database, p.def->name());
        if (!in_a || !in_b) {
            // A table one side lacks agrees only when the other holds no row of it.
            const long long n = in_a ? count_rows(a, p) : in_b ? count_rows(b, p) : 0;
            if (n > 0)
                out.push_back({p.label(), QStringLiteral("the table is missing on one side (%1 rows on the other)").arg(n)});
            continue;
        }
        table_reader ta(a, p), tb(b, p);
        const size_t cols = p.columns.size();
        long long rows_a = 0, rows_b = 0, differing = 0, first = 0;
        std::vector<long long> sum_a(cols, 0), sum_b(cols, 0);
        // These are copies, so each side keeps its batch until its own reader is asked for more.
        store::result ba = ta.next(), bb = tb.next();
        size_t ia = 0, ib = 0;
        // Sums the numeric columns of one row, leaving out text and the three leading columns.
        // Each row is added exactly once, whether or not the other side has it.
        auto add = [&](std::vector<long long>& sums, const store::result& r, size_t row) {
            for (size_t c = 3; c < cols; ++c)
                if (!p.text[c])
                    sums[c] += r.at(row, int(c)).i;
        };
        // Merges the two readings by record number, which works only because both are in ascending
        // order. If a holds records 1, 2, 4 and b holds 1, 3, 4, then 1 pairs, 2 is found only in
        // a, 3 only in b, and 4 pairs again: two records differ, the first is 2, and the row
        // counts are still equal at 3.
        for (;;) {
            // Refills a batch once it is used up. An empty batch is the end mark and is not asked
            // for again, which leaves ia at 0 and ha false from then on.
            if (ia == ba.rows() && ba.rows() > 0) {
                ba = ta.next();
                ia = 0;
            }
            if (ib == bb.rows() && bb.rows() > 0) {
                bb = tb.next();
                ib = 0;
            }
            const bool ha = ia < ba.rows(), hb = ib < bb.rows();
            if (!ha && !hb)
                break;
            const long long ka = ha ? ba.at(ia, 0).i : 0, kb = hb ? bb.at(ib, 0).i : 0;
            // Zero means that the records agree, which again relies on record numbers being
            // positive.
            long long mismatch = 0;
            // The lower record number goes first and only its side moves on, so the other side's
            // row waits for a possible partner. A side that has run out counts as being behind the
            // other.
            if (ha && (!hb || ka < kb)) {
                mismatch = ka;
                add(sum_a, ba, ia++);
                ++rows_a;
            } else if (hb && (!ha || kb < ka)) {
                mismatch = kb;
                add(sum_b, bb, ib++);
                ++rows_b;
            } else {
                // Starts at 1 since the record numbers are already known to be equal; _del and
                // _ver are compared along with the fields.
                for (size_t c = 1; c < cols; ++c)
                    if (!same_cell(ba.at(ia, int(c)), bb.at(ib, int(c)))) {
                        mismatch = ka;
                        break;
                    }
                add(sum_a, ba, ia++);
                add(sum_b, bb, ib++);
                ++rows_a;
                ++rows_b;
            }
            if (mismatch) {
                if (!differing)
                    first = mismatch;
                ++differing;
            }
        }
        if (rows_a != rows_b)
            out.push_back({p.label(), QStringLiteral("rows: %1 / %2").arg(rows_a).arg(rows_b)});
        // Tells which numeric columns are off in total, besides the count of differing records.
        // Equal sums prove nothing alone, since changes can cancel out: 5 and 7 against 6 and 6
        // both give 12.
        for (size_t c = 3; c < cols; ++c)
            if (!p.text[c] && sum_a[c] != sum_b[c])
                out.push_back({p.label(), QStringLiteral("sum of %1: %2 / %3")
                                              .arg(QString::fromStdString(p.columns[c]).remove(u'"'))
                                              .arg(sum_a[c])
                                              .arg(sum_b[c])});
        if (differing)
            out.push_back({p.label(), differing == 1 ? QStringLiteral("record %1 differs").arg(first)
                                                     : QStringLiteral("%1 records differ, the first is record %2")
                                                           .arg(differing)
                                                           .arg(first)});
    }
    return out;
}

copy_report store_copy::copy(installation& inst, const store_settings& server, copy_direction direction,
                             const copy_options& options)
{
    std::unique_ptr<pg_store> pg = server_side(server);
    // Both sides follow the schema before they are read, or get their tables, catalogue
    // and triggers before they are written.
    inst.create_or_update();
    inst.update_store(*pg);
    // Opened after the updates above, so the files are read or written in their updated form, and
    // closed before the server store because locals are destroyed in reverse order.
    sqlite_side files(inst);
    if (direction == copy_direction::to_server)
        return copy(files.get(), *pg, inst.tables(), options);
    return copy(*pg, files.get(), inst.tables(), options);
}

// Compares both sides as they stand: unlike the copy, it does not call create_or_update or
// update_store first. Messages give the files' value first and the server's second.
std::vector<store_difference> store_copy::check(installation& inst, const store_settings& server)
{
    std::unique_ptr<pg_store> pg = server_side(server);
    if (!installation::has_files(inst.root()))
        throw error(errc::not_found, {}, {}, QStringLiteral("there is no installation in %1").arg(inst.root()));
    sqlite_side files(inst);
    return compare(files.get(), *pg, inst.tables());
}

}  // namespace db

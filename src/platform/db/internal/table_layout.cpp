/*
 * Turns one table declaration into the SQL that stores it, and computes the values of the extra
 * columns its tags need. The constructor does the heavy work once: it lays out cells, compiles
 * computed key parts and filters, and prepares per tag the select list, order, conditions and
 * index columns. The other methods assemble statements from those pieces or run the compiled
 * programs on a row of field values. The maintained columns form one list, and the inserts,
 * updates and full reads name them in its order, so values must be bound in that order. Statement
 * texts hold placeholders for the values, and nothing here runs them.
 */
#include "platform/db/internal/table_layout.h"

#include "platform/db/internal/connection.h"
#include "platform/db/error.h"
#include "platform/db/internal/field_codec.h"
#include "platform/xbase/convert.h"

#include <algorithm>

#include <QRegularExpression>
#include <QSet>

namespace db {

using xbase::kind;

namespace {
std::string q(const QString& name) { return connection::quote(name); }

// Tables up to this many fields (memos aside) carry all of them in the indexes of their
// tags, so that walks in tag order never look the row up.
constexpr int narrow_table_fields = 16;
}  // namespace

// The layout keeps its own copy of the declaration, and everything below is derived from that
// copy, in order: evaluator first, then the cells of record-number order, then one plan per tag,
// and last the fields each maintained column reads, which needs all plans in place.
table_layout::table_layout(const table_def& def, const QString& code_page)
    : def_(def), map_(&code_page_map::get(code_page))
{
    for (const field_def& f : def_.fields())
        blank_row_.push_back(f.blank());
    // Key parts and filters run under default settings plus the table's code page, so a stored key
    // does not vary with settings a caller may have in force.
    xbase::settings set = xbase::settings::defaults();
    set.code_page = code_page;
    eval_ = std::make_unique<row_evaluator>(def_, set);

    // Cells of the fields read with a row.
    int cell = first_field_cell;
    // The list of columns, its joined text and the cell types must grow in step, since a cell
    // number indexes them all. With a text field A, a memo B and an integer field C, field_cell_
    // becomes 3, -1, 4 and the row is read as _recno, _del, _ver, A, C.
    std::string fields_list = "_recno, _del, _ver";
    select_all_columns_ = {"_recno", "_del", "_ver"};
    int plain_fields = 0;
    for (int i = 0; i < def_.field_count(); ++i) {
        // A memo keeps an entry of -1, so that field_cell_ still has one entry per field, but
        // takes no cell number.
        if (def_.field(i).type == kind::memo) {
            field_cell_.push_back(-1);
            memo_fields_.push_back(i);
            continue;
        }
        field_cell_.push_back(cell++);
        fields_list += ", " + q(def_.field(i).name);
        select_all_columns_.push_back(q(def_.field(i).name));
        ++plain_fields;
    }
    select_all_ = fields_list;
    cell_text_ = {0, 0, 0};
    for (const field_def& f : def_.fields())
        if (f.type != kind::memo)
            cell_text_.push_back(f.type == kind::text ? 1 : 0);

    std::vector<xbase::value> blank;
    for (const field_def& f : def_.fields())
        blank.push_back(f.blank());

    // Each turn adds exactly one entry to plans_, sql_, filter_program_ and orders_, so one plan
    // number indexes all four. The reference `p` holds only within its turn: the next emplace_back
    // may move the plans.
    for (const tag_def& t : def_.tags()) {
        plans_.emplace_back(def_, t);
        key_plan& p = plans_.back();
        const int pi = int(plans_.size()) - 1;
        plan_sql s;
        // Computed parts: compiled once, their width taken from a blank record.
        std::vector<key_part>& parts = const_cast<std::vector<key_part>&>(p.parts());
        for (size_t k = 0; k < parts.size(); ++k) {
            if (parts[k].k != key_part::kind::computed)
                continue;
            // The width is fixed here because stored keys must all have the same length to compare
            // well. If the part gives 20 characters on the blank record, each later value is
            // brought to 20. A part that is not text on a blank record makes the whole declaration
            // fail with errc::schema.
            int prog = eval_->compile(parts[k].source);
            xbase::value v = eval_->run(prog, blank);
            if (!v.is_text())
                throw error(errc::schema, def_.name(), {},
                            QStringLiteral("tag %1: part %2 is not text").arg(t.name, parts[k].source));
            parts[k].width = int(v.text().size());
            maintained_.push_back({parts[k].column, pi, int(k), prog, parts[k].width, {}});
        }
        // The filter's column follows the tag's computed parts in maintained_, with part -1 and
        // width 0. A program of -1 means the tag has no filter, and passes() relies on that.
        int filter_prog = -1;
        if (p.has_filter()) {
            filter_prog = eval_->compile(t.filter);
            maintained_.push_back({p.filter_column(), pi, -1, filter_prog, 0, {}});
        }
        filter_program_.push_back(filter_prog);
        // The fields a change of which may move a row in this order or out of it: the key's
        // fields; every field where a part is computed or a filter decides.
        {
            bool any = filter_prog >= 0;
            std::vector<char> orders(size_t(def_.field_count()), 0);
            for (const key_part& kp : p.parts()) {
                if (kp.k == key_part::kind::computed)
                    any = true;
                else if (kp.field >= 0)
                    orders[size_t(kp.field)] = 1;
            }
            if (any)
                std::fill(orders.begin(), orders.end(), char(1));
            orders_.push_back(std::move(orders));
        }

        // An explicit list of covered fields narrows what the order's reads take: its key,
        // those fields, and the rest on demand. Otherwise every field but the memos.
        bool all = t.cover.isEmpty() || t.cover.contains(QStringLiteral("*"));
        std::vector<bool> take(size_t(def_.field_count()), all);
        // The key's own fields are taken even when the COVER list leaves them out, as the key
        // cells below point at their field cells.
        for (int ci : p.column_parts())
            if (p.parts()[size_t(ci)].field >= 0)
                take[size_t(p.parts()[size_t(ci)].field)] = true;
        if (!all)
            for (const QString& c : t.cover)
                take[size_t(def_.field_index(c))] = true;
        std::string select = "_recno, _del, _ver";
        s.select_columns = {"_recno", "_del", "_ver"};
        s.cell_text = {0, 0, 0};
        int kc = first_field_cell;
        // Cells are numbered anew for each order, since a COVER list may leave fields out.
        // Computed key columns go on with the same counter after the fields: with two fields taken
        // in cells 3 and 4, a computed key lands in cell 5, while a key that is a plain field
        // reuses the field's cell and is not selected twice.
        for (int i = 0; i < def_.field_count(); ++i) {
            const field_def& f = def_.field(i);
            if (f.type == kind::memo || !take[size_t(i)]) {
                s.field_cells.push_back(-1);
                continue;
            }
            s.field_cells.push_back(kc++);
            select += ", " + q(f.name);
            s.select_columns.push_back(q(f.name));
            s.cell_text.push_back(f.type == kind::text ? 1 : 0);
        }
        std::string keys;
        for (int ci : p.column_parts()) {
            const key_part& kp = p.parts()[size_t(ci)];
            s.key_columns.push_back(q(kp.column));
            if (kp.k == key_part::kind::computed) {
                select += ", " + q(kp.column);
                s.select_columns.push_back(q(kp.column));
                s.cell_text.push_back(1);
                s.key_cells.push_back(kc++);
            } else {
                s.key_cells.push_back(s.field_cells[size_t(kp.field)]);
            }
            keys += (keys.empty() ? "" : ", ") + s.key_columns.back();
        }
        s.select_list = select;
        // The record number ends the order, so rows with equal keys still have one definite
        // sequence.
        s.order_asc = keys + ", _recno";
        {
            // Every column is turned round, _recno too, so this is the exact reverse of order_asc
            // and one index serves walks both ways.
            std::string d;
            for (const std::string& k : s.key_columns)
                d += k + " DESC, ";
            s.order_desc = d + "_recno DESC";
        }
        std::string filter_term = p.has_filter() ? q(p.filter_column()) + " = 1" : std::string();
        s.where_live = "_del = 0" + (filter_term.empty() ? std::string() : " AND " + filter_term);
        // TRUE lets a condition be written even without a filter; PostgreSQL does not accept a
        // bare integer there.
        s.where_all = filter_term.empty() ? std::string("TRUE") : filter_term;

        // A COVER list of any content makes the index covering. Without one, only a tag that is
        // not unique covers, and only in a narrow table: 16 fields besides memos qualify, 17 do
        // not.
        bool cover = !t.cover.isEmpty() || (!t.unique && plain_fields <= narrow_table_fields);
        s.covering = cover;
        // _del and the filter column come first because where_live fixes both to one value; the
        // entries behind them then already stand in key order and need no sort. _recno follows the
        // keys to match order_asc.
        std::string cols = "_del" + (filter_term.empty() ? std::string() : ", " + q(p.filter_column())) + ", " + keys
                           + ", _recno";
        s.index_key_columns = "(" + cols + ")";
        // The 2 stands for _del and _recno. Two key columns and a filter make 5; three more
        // covered fields and _ver bring a covering index to 9. index_ddl compares this count with
        // the server's limit, so it must follow each column added to `cols`.
        s.index_column_count = 2 + int(s.key_columns.size()) + (filter_term.empty() ? 0 : 1);
        if (cover) {
            for (int i = 0; i < def_.field_count(); ++i) {
                const field_def& f = def_.field(i);
                if (f.type == kind::memo || s.field_cells[size_t(i)] < 0)
                    continue;
                bool in_key = false;
                for (int ci : p.column_parts())
                    if (p.parts()[size_t(ci)].field == i)
                        in_key = true;
                // A field that is already a key column must not be named again, nor counted again.
                if (!in_key) {
                    cols += ", " + q(f.name);
                    ++s.index_column_count;
                }
            }
            cols += ", _ver";
            ++s.index_column_count;
        }
        s.index_columns = "(" + cols + ")";
        // Uniqueness holds among live rows that pass the filter only: a deleted row, or one the
        // filter leaves out, may carry the same key as another.
        if (t.unique) {
            s.unique_columns = "(" + keys + ")";
            s.unique_where = s.where_live;
        }
        // A tag that can never hold a row keeps its plan and number but gets no index names. Empty
        // names are what make index_ddl and unique_ddl return nothing and drop_indexes skip it.
        if (!p.never()) {
            s.index = q(def_.name() + QStringLiteral("__") + t.name);
            if (t.unique)
                s.unique_index = q(def_.name() + QStringLiteral("__") + t.name + QStringLiteral("__u"));
        }
        // Key, filter, uniqueness and the index columns all take part, so a changed COVER list
        // alters the signature even when the key stays the same.
        s.signature = (t.key + u'|' + t.filter + u'|' + (t.unique ? u'U' : u'-')).toStdString() + "|" + s.index_columns;
        sql_.push_back(std::move(s));
    }

    // The fields each maintained column may change with: the words of its own key part (or
    // of the filter, for the filter's column) that name a field; every field when the tag's
    // text substitutes at run time (macro, EVAL), as nothing then tells what it reads.
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][A-Za-z0-9_]*"));
    // Matching goes by whole words, ignoring case: UPPER(name) yields "upper" and "name". A word
    // that merely equals a field's name, such as one inside a quoted string, marks that field as
    // well, which errs towards recomputing.
    for (maintained& m : maintained_) {
        const key_plan& p = plans_[size_t(m.plan)];
        const tag_def& t = p.tag();
        const QString text = t.key + u' ' + t.filter;
        const bool all = text.contains(u'&') || text.contains(QLatin1String("EVAL"), Qt::CaseInsensitive);
        const QString& own = m.part >= 0 ? p.parts()[size_t(m.part)].source : t.filter;
        QSet<QString> words;
        for (auto it = word.globalMatch(own); it.hasNext();)
            words.insert(it.next().captured().toLower());
        m.reads.assign(size_t(def_.field_count()), 0);
        for (int f = 0; f < def_.field_count(); ++f)
            m.reads[size_t(f)] = all || words.contains(def_.field(f).name.toLower());
    }
}

table_layout::~table_layout() = default;

// Tag names match without regard to case. The -1 for an unknown tag is also what the cell
// accessors take as record-number order, whereas sql(), orders(), passes() and key_values() index
// with the number directly and need a real plan.
int table_layout::plan_index(const QString& tag) const
{
    for (size_t i = 0; i < plans_.size(); ++i)
        if (plans_[i].tag().name.compare(tag, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

namespace {

// SQLite makes a column declared exactly INTEGER PRIMARY KEY the table's rowid, which _recno
// relies on for direct lookup. PostgreSQL's INTEGER has 32 bits only, hence BIGINT.
const char* integer_type(store_dialect d)
{
    return d == store_dialect::sqlite ? " INTEGER" : " BIGINT";
}

// SQLite compares texts by bytes unless told otherwise, so only the server needs the collation
// spelled out. Keys would otherwise sort by the server's locale.
const char* text_type(store_dialect d)
{
    return d == store_dialect::sqlite ? " TEXT" : " TEXT COLLATE \"C\"";
}

// An index lives in its table's schema: SQLite names the schema on the index, a server
// on the table only.
std::string index_name(const std::string& schema, const std::string& index, store_dialect d)
{
    return d == store_dialect::sqlite ? schema + "." + index : index;
}

}  // namespace

// The default is the field's blank, which lets insert_sql leave a field out and still store a
// valid value.
std::string table_layout::column_ddl(int field, store_dialect d) const
{
    const field_def& f = def_.field(field);
    return q(f.name) + (field_codec::is_text(f) ? text_type(d) : integer_type(d)) + " NOT NULL DEFAULT "
           + field_codec::default_literal(f);
}

// A filter column holds 0 or 1 only, so plain INTEGER is wide enough in both dialects.
std::string table_layout::maintained_ddl(const maintained& m, store_dialect d) const
{
    if (m.part < 0)
        return q(m.column) + " INTEGER NOT NULL DEFAULT 1";
    return q(m.column) + text_type(d) + " NOT NULL DEFAULT ''";
}

std::string table_layout::create_table(const std::string& qualified, bool nullable, store_dialect d) const
{
    std::string s = "CREATE TABLE " + qualified + " (_recno" + integer_type(d)
                    + " PRIMARY KEY, _del INTEGER NOT NULL DEFAULT 0, _ver" + integer_type(d) + " NOT NULL DEFAULT 1";
    for (int i = 0; i < def_.field_count(); ++i) {
        std::string c = column_ddl(i, d);
        // Cuts the 9 characters of " NOT NULL" and keeps the DEFAULT behind them. The search
        // relies on column_ddl writing exactly that text. The hidden and maintained columns stay
        // NOT NULL.
        if (nullable)
            c.replace(c.find(" NOT NULL"), 9, "");
        s += ", " + c;
    }
    for (const maintained& m : maintained_)
        s += ", " + maintained_ddl(m, d);
    return s + ")";
}

// Returns an empty text for a tag without an index, which is not a statement to run.
std::string table_layout::index_ddl(int plan, const std::string& schema, const std::string& table, store_dialect d) const
{
    const plan_sql& s = sql_[size_t(plan)];
    if (s.index.empty())
        return {};
    // The server takes at most 32 columns in an index: a wider covering index keeps its
    // keys only, and reads the other fields from the table.
    const bool narrowed = d == store_dialect::postgresql && s.index_column_count > 32;
    return "CREATE INDEX " + index_name(schema, s.index, d) + " ON " + table + " "
           + (narrowed ? s.index_key_columns : s.index_columns);
}

std::string table_layout::unique_ddl(int plan, const std::string& schema, const std::string& table, store_dialect d) const
{
    const plan_sql& s = sql_[size_t(plan)];
    if (s.unique_index.empty())
        return {};
    return "CREATE UNIQUE INDEX " + index_name(schema, s.unique_index, d) + " ON " + table + " " + s.unique_columns
           + " WHERE " + s.unique_where;
}

// Names come from the present declaration, so indexes of tags it no longer has are not among them.
// IF EXISTS lets the statements run on a table whose indexes were never built.
std::vector<std::string> table_layout::drop_indexes(const std::string& schema, store_dialect d) const
{
    std::vector<std::string> out;
    for (const plan_sql& s : sql_)
        for (const std::string* name : {&s.index, &s.unique_index})
            if (!name->empty())
                out.push_back("DROP INDEX IF EXISTS " + index_name(schema, *name, d));
    return out;
}

std::string table_layout::insert_sql(const std::string& qualified) const
{
    return insert_sql(qualified, std::vector<char>(size_t(def_.field_count()), 1), true);
}

// Maintained columns are written whatever `written` says, because their defaults are not the
// values the row's fields give. With fields a, b, c, marks 1, 0, 1, no `marks` and one maintained
// column, the statement names _recno, a, c and that column, with four placeholders.
std::string table_layout::insert_sql(const std::string& qualified, const std::vector<char>& written, bool marks) const
{
    std::string cols = marks ? "_recno, _del, _ver" : "_recno", vals = marks ? "?, ?, ?" : "?";
    for (int i = 0; i < def_.field_count(); ++i) {
        if (!written[size_t(i)])
            continue;
        cols += ", " + q(def_.field(i).name);
        vals += ", ?";
    }
    for (const maintained& m : maintained_) {
        cols += ", " + q(m.column);
        vals += ", ?";
    }
    return "INSERT INTO " + qualified + " (" + cols + ") VALUES (" + vals + ")";
}

// Memos are included here, unlike in select_list(), so a row read this way has a value for every
// parameter of the full insert.
std::string table_layout::stored_rows_sql(const std::string& qualified) const
{
    std::string cols = "_recno, _del, _ver";
    for (int i = 0; i < def_.field_count(); ++i)
        cols += ", " + q(def_.field(i).name);
    for (const maintained& m : maintained_)
        cols += ", " + q(m.column);
    return "SELECT " + cols + " FROM " + qualified + " ORDER BY _recno";
}

// _ver is set from a parameter, neither counted up nor checked, so the row takes exactly the
// version given.
std::string table_layout::replace_row_sql(const std::string& qualified) const
{
    std::string s = "UPDATE " + qualified + " SET _del = ?, _ver = ?";
    for (int i = 0; i < def_.field_count(); ++i)
        s += ", " + q(def_.field(i).name) + " = ?";
    for (const maintained& m : maintained_)
        s += ", " + q(m.column) + " = ?";
    return s + " WHERE _recno = ?";
}

// `cells` needs an entry for each field and each maintained column, with at least one marked, or
// the SET list is empty. _del and _ver are left untouched, so such a change does not show as a new
// version.
std::string table_layout::set_cells_sql(const std::string& qualified, const std::vector<char>& cells) const
{
    std::string s = "UPDATE " + qualified + " SET ";
    bool first = true;
    const auto set = [&](const std::string& column) {
        s += (first ? "" : ", ") + column + " = ?";
        first = false;
    };
    for (int i = 0; i < def_.field_count(); ++i)
        if (cells[size_t(i)])
            set(q(def_.field(i).name));
    for (size_t m = 0; m < maintained_.size(); ++m)
        if (cells[size_t(def_.field_count()) + m])
            set(q(maintained_[m].column));
    return s + " WHERE _recno = ?";
}

// Goes by the index name, so a unique tag that can never hold a row does not count.
bool table_layout::has_unique_tag() const
{
    return std::any_of(sql_.begin(), sql_.end(), [](const plan_sql& s) { return !s.unique_index.empty(); });
}

std::string table_layout::update_sql(const std::string& qualified, const std::vector<bool>& written, bool check_version) const
{
    return update_sql(qualified, written, std::vector<bool>(maintained_.size(), true), check_version);
}

// `written` is one longer than the field list: entry 0 is the deleted mark and field i sits at i +
// 1. The version rises even in a save without a check. With one, a row read at version 7 matches
// only while _ver is still 7 and is left at 8; a second save that also read 7 changes no row,
// which tells the caller of the conflict.
std::string table_layout::update_sql(const std::string& qualified, const std::vector<bool>& written,
                                     const std::vector<bool>& maintained_set, bool check_version) const
{
    // Parameters: [_del], the written fields, the maintained columns set, _recno [, _ver].
    std::string s = "UPDATE " + qualified + " SET _ver = _ver + 1";
    if (written[0])
        s += ", _del = ?";
    for (int i = 0; i < def_.field_count(); ++i)
        if (written[size_t(i) + 1])
            s += ", " + q(def_.field(i).name) + " = ?";
    for (size_t i = 0; i < maintained_.size(); ++i)
        if (maintained_set[i])
            s += ", " + q(maintained_[i].column) + " = ?";
    s += " WHERE _recno = ?";
    if (check_version)
        s += " AND _ver = ?";
    return s;
}

// Name, type, width and decimals are all in the text, so a change of any one gives a different
// signature.
std::string table_layout::field_signature(int field) const
{
    const field_def& f = def_.field(field);
    return QStringLiteral("%1 %2 %3 %4").arg(f.name).arg(QChar(char(f.type))).arg(f.width).arg(f.decimals).toStdString();
}

void table_layout::compute_maintained(const std::vector<xbase::value>& row, std::vector<sql_value>& out) const
{
    out.clear();
    for (size_t i = 0; i < maintained_.size(); ++i)
        out.push_back(maintained_value(i, row));
}

// The filter's value is 1 only for a logical true; any other kind of result counts as 0. A key
// part is brought to its width before it is mapped to the storage form, so the width counts
// characters and not UTF-8 bytes.
sql_value table_layout::maintained_value(size_t i, const std::vector<xbase::value>& row) const
{
    const maintained& m = maintained_[i];
    xbase::value v = eval_->run(m.program, row);
    if (m.part < 0)
        return sql_value::integer(v.is_logical() && v.logical() ? 1 : 0);
    QString t = v.is_text() ? v.text() : xbase::to_text(v);
    return sql_value::text(map_->to_store_utf8(xbase::padr(t, m.width)));
}

// Gives the values in the order of plan_sql::key_columns. `row` must hold a value for each field
// of the table, in field order. `out` is emptied first.
void table_layout::key_values(int plan, const std::vector<xbase::value>& row, std::vector<sql_value>& out) const
{
    out.clear();
    const key_plan& p = plans_[size_t(plan)];
    for (int ci : p.column_parts()) {
        const key_part& kp = p.parts()[size_t(ci)];
        if (kp.k == key_part::kind::computed) {
            // Computed the same way as maintained_value, since the result is to be compared with
            // what that stored; a change to one must be made to both.
            for (const maintained& m : maintained_)
                if (m.plan == plan && m.part == ci) {
                    xbase::value v = eval_->run(m.program, row);
                    QString t = v.is_text() ? v.text() : xbase::to_text(v);
                    out.push_back(sql_value::text(map_->to_store_utf8(xbase::padr(t, m.width))));
                }
            continue;
        }
        out.push_back(field_codec::encode(def_.field(kp.field), row[size_t(kp.field)], *map_));
    }
}

// Agrees with the stored filter column: only a logical true passes. The deleted mark is not looked
// at, so a caller that wants live rows must test it separately.
bool table_layout::passes(int plan, const std::vector<xbase::value>& row) const
{
    const key_plan& p = plans_[size_t(plan)];
    if (p.never())
        return false;
    int prog = filter_program_[size_t(plan)];
    if (prog < 0)
        return true;
    xbase::value v = eval_->run(prog, row);
    return v.is_logical() && v.logical();
}

QString table_layout::key_text(int plan, const std::vector<sql_value>& key_columns) const
{
    return map_->from_store(plans_[size_t(plan)].key_text(key_columns, {}));
}

}  // namespace db

// The SQL form of one table declaration: its columns (the hidden record number, deleted
// mark and change counter, the fields, the maintained key and filter columns), the index
// of each tag and the statements the cursors run. Text of statements is built from the
// declaration alone (identifiers quoted), never from values.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "platform/db/internal/code_page_map.h"
#include "platform/db/internal/key_plan.h"
#include "platform/db/internal/row_evaluator.h"
#include "platform/db/internal/store.h"
#include "platform/db/table_def.h"

namespace db {

class table_layout {
public:
    table_layout(const table_def& def, const QString& code_page = QStringLiteral("windows-1252"));
    ~table_layout();

    const table_def& def() const { return def_; }
    // The blank value of every field, as a new row starts (its texts shared, not made anew).
    const std::vector<xbase::value>& blank_row() const { return blank_row_; }
    const code_page_map& map() const { return *map_; }
    const std::vector<key_plan>& plans() const { return plans_; }
    int plan_index(const QString& tag) const;  // -1 when absent

    // Cells of a selected row: 0 _recno, 1 _del, 2 _ver, then the fields that are read
    // with the row (all but memos), then the maintained key columns of the order.
    static constexpr int first_field_cell = 3;
    int field_cell(int field) const { return field_cell_[size_t(field)]; }  // -1 for a memo
    // The cell of a field in a row read in an order; -1 when that order's reads leave the
    // field out (a memo, or a field its COVER list does not name): it is read on demand.
    int field_cell(int plan, int field) const
    {
        return plan < 0 ? field_cell_[size_t(field)] : sql_[size_t(plan)].field_cells[size_t(field)];
    }
    const std::vector<int>& memo_fields() const { return memo_fields_; }

    struct maintained {
        QString column;
        int plan;
        int part;        // key part, or -1 for the filter column
        int program;     // in the evaluator
        int width;       // computed key text width
        // per field: whether the column's value may change with it (the field's name is a
        // word of its tag's key or filter; every field where the text substitutes at run time)
        std::vector<char> reads;
    };
    const std::vector<maintained>& maintained_columns() const { return maintained_; }

    struct plan_sql {
        std::string index;          // quoted index name (empty for FOR .F.)
        std::string unique_index;   // quoted, unique tags only
        std::string index_columns;  // "(_del, ..., _recno, ...)"
        std::string index_key_columns;  // "(_del, [filter,] keys, _recno)": without the covered fields
        int index_column_count = 0;     // of index_columns
        std::string unique_columns; // "(k1, ..., kn)"
        std::string unique_where;   // "_del = 0 [AND _f_x = 1]"
        std::vector<std::string> key_columns;  // quoted, one per column part
        std::string order_asc, order_desc;     // key columns then _recno
        std::string select_list;
        std::vector<std::string> select_columns;  // the select list, one entry per cell
        std::vector<int> key_cells;            // cell of each key column in a selected row
        std::string where_live;                // "_del = 0 [AND filter]"
        std::string where_all;                 // "[filter]" for deleted records shown ("1" if none)
        bool covering = false;
        std::string signature;                 // changes when the index must be rebuilt
        std::vector<char> cell_text;
        std::vector<int> field_cells;
    };
    const plan_sql& sql(int plan) const { return sql_[size_t(plan)]; }
    // Per cell of a selected row in an order (-1 = record number): 1 text, 0 integer.
    const std::vector<char>& cell_text(int plan) const { return plan < 0 ? cell_text_ : sql_[size_t(plan)].cell_text; }
    // Record-number order.
    const std::string& select_list() const { return select_all_; }
    // The select list of an order (-1 = record number), one entry per cell.
    const std::vector<std::string>& select_columns(int plan) const
    {
        return plan < 0 ? select_all_columns_ : sql_[size_t(plan)].select_columns;
    }
    // The cells of an order's key columns (none in record-number order).
    const std::vector<int>& key_cells(int plan) const { return plan < 0 ? no_cells_ : sql_[size_t(plan)].key_cells; }

    // DDL and statements for the table `qualified` ("schema"."table").
    // `nullable`: columns may hold NULL (results of outer joins). On a server texts compare
    // by bytes (COLLATE "C", the order of the storage form) and integers are 64 bits wide.
    std::string create_table(const std::string& qualified, bool nullable = false,
                             store_dialect d = store_dialect::sqlite) const;
    // "name" TYPE NOT NULL DEFAULT blank
    std::string column_ddl(int field, store_dialect d = store_dialect::sqlite) const;
    std::string maintained_ddl(const maintained& m, store_dialect d = store_dialect::sqlite) const;
    std::string index_ddl(int plan, const std::string& schema, const std::string& table,
                          store_dialect d = store_dialect::sqlite) const;
    std::string unique_ddl(int plan, const std::string& schema, const std::string& table,
                           store_dialect d = store_dialect::sqlite) const;
    std::string insert_sql(const std::string& qualified) const;   // all columns, _recno given
    // The same naming only _recno, the fields `written` marks (one per field), the
    // maintained columns and, with `marks`, _del and _ver: the others take their defaults.
    // Parameters in that order.
    std::string insert_sql(const std::string& qualified, const std::vector<char>& written, bool marks) const;
    // Every column of the stored rows, in insert_sql's order, by record number.
    std::string stored_rows_sql(const std::string& qualified) const;
    // Every column of a row set again, in insert_sql's order but _recno, which comes last.
    std::string replace_row_sql(const std::string& qualified) const;
    // Some cells of a row set again: `cells` marks them in stored_rows_sql's order after
    // _recno, _del and _ver (the fields, then the maintained columns); parameters in that
    // order, then _recno. An index none of whose columns is set stays as it is.
    std::string set_cells_sql(const std::string& qualified, const std::vector<char>& cells) const;
    // Whether a tag is unique (a row's key may then clash with another's while rows change).
    bool has_unique_tag() const;
    // DROP INDEX statements for the indexes index_ddl and unique_ddl make.
    std::vector<std::string> drop_indexes(const std::string& schema, store_dialect d = store_dialect::sqlite) const;
    // `written`: the deleted mark, then each field; only those are set (and the maintained
    // columns), so a forced save leaves other users' fields alone.
    std::string update_sql(const std::string& qualified, const std::vector<bool>& written, bool check_version) const;
    std::string field_signature(int field) const;

    // The same naming, of the maintained columns, only those `maintained` marks (one per
    // column): parameters [_del], the written fields, those columns, _recno [, _ver].
    std::string update_sql(const std::string& qualified, const std::vector<bool>& written,
                           const std::vector<bool>& maintained, bool check_version) const;
    // Maintained column values of a row (in maintained_columns() order).
    void compute_maintained(const std::vector<xbase::value>& row, std::vector<sql_value>& out) const;
    // The one maintained column `i` (of maintained_columns()) of a row.
    sql_value maintained_value(size_t i, const std::vector<xbase::value>& row) const;
    // Key column values of a row for a plan, from its field values.
    void key_values(int plan, const std::vector<xbase::value>& row, std::vector<sql_value>& out) const;
    // The tag filter on a row (true without filter; false for FOR .F.).
    bool passes(int plan, const std::vector<xbase::value>& row) const;
    // Whether a change of the field may change a row's key in the order or its filter.
    bool orders(int plan, int field) const { return orders_[size_t(plan)][size_t(field)] != 0; }
    // The dialect's key text of a row (Unicode, not the storage form).
    QString key_text(int plan, const std::vector<sql_value>& key_columns) const;

private:
    std::vector<xbase::value> blank_row_;
    table_def def_;
    const code_page_map* map_;
    std::vector<key_plan> plans_;
    std::vector<plan_sql> sql_;
    std::vector<int> field_cell_;
    std::vector<int> memo_fields_;
    std::vector<maintained> maintained_;
    std::vector<int> filter_program_;  // per plan, -1 none
    std::vector<std::vector<char>> orders_;  // per plan and field: see orders()
    std::string select_all_;
    std::vector<std::string> select_all_columns_;
    std::vector<int> no_cells_;
    std::vector<char> cell_text_;
    std::unique_ptr<row_evaluator> eval_;
};

}  // namespace db

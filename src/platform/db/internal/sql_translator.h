// The portable SQL subset of the layer, translated to SQLite over the stored forms of
// the fields. Statements name tables and fields of the schema (or work cursors by their
// alias) and take every value as a `?` parameter or a literal, which are bound, never
// written into the statement text. The translation knows each field's stored form: it
// scales numbers to the decimals they are compared with, pads texts compared with a
// field to its width, and leaves deleted rows out.
//
//   SELECT [DISTINCT] item, ... FROM source [[INNER|LEFT [OUTER]] JOIN source ON cond] ...
//          [WHERE cond] [GROUP BY expr, ...] [HAVING cond] [ORDER BY expr [ASC|DESC], ...] [LIMIT n]
//   INSERT INTO table [(field, ...)] VALUES (value, ...)
//   UPDATE table SET field = expr, ... [WHERE cond]
//   DELETE FROM table [WHERE cond]          (marks the rows deleted)
//
// source: table [[AS] alias] [INDEXED BY tag] (the files read it by the tag's index, as a
// cursor in the tag's order does; the server's planner chooses its own).
// item: *, source.*, expr [[AS] name]. expr: field, source.field, ?, 'text', number,
// TRUE/FALSE, NULL, + - * / ||, = <> != < <= > >=, AND OR NOT, [NOT] BETWEEN, [NOT] IN (...),
// [NOT] IN (SELECT [DISTINCT] expr FROM source [[AS] alias] [WHERE cond]) (its fields found
// before those of the statement around it, its deleted rows left out), [NOT] LIKE (case-sensitive), IS [NOT] NULL, CASE WHEN ... THEN ... [ELSE ...] END,
// COUNT(*), COUNT([DISTINCT] e), SUM, MIN, MAX, AVG, COALESCE, UPPER, LOWER, TRIM, LTRIM,
// RTRIM, SUBSTR(e, start [, length]), LENGTH, ABS, ROUND(e, digits).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "platform/db/field_def.h"
#include "platform/db/internal/key_plan.h"
#include "platform/db/internal/table_layout.h"
#include "platform/xbase/value.h"

namespace db {

class sql_translator {
public:
    // A table or work cursor the statement may name.
    struct source {
        std::string qualified;                       // schema."table"
        std::shared_ptr<const table_layout> layout;
        QString table;                               // its name in messages and triggers
    };
    using resolver = std::function<std::optional<source>(const QString& name)>;

    struct result {
        enum class kind { select, insert, update, remove } k = kind::select;
        std::string sql;                  // the store's text; parameters ?1, ?2 ... bound from `binds`
        std::vector<sql_value> binds;
        std::vector<bool> bind_null;      // a NULL parameter
        std::vector<field_def> columns;   // select: the result's fields, in stored form
        // insert / update / delete
        source target;
        std::vector<int> insert_fields;                // fields given by an INSERT
        std::vector<xbase::value> insert_values;       // their values, conformed
        std::string where;                             // update/delete: condition on the target ("1" = all)
        std::string set;                               // update: the assignments
        std::vector<int> set_fields;                   // update: the fields they assign
        // How each parameter became its bind, so that a translation serves again for other
        // values of the same shape (rebind): as given, at a number's scale, or padded to a
        // field's width. `structural`: parameters whose very value shaped the text.
        struct recipe {
            enum class how { plain, scaled, padded } h = how::plain;
            int n = 0;  // the scale or the width
        };
        std::vector<recipe> recipes;
        std::vector<int> structural;
    };

    // The shape of a statement's values that its translation depends on, besides the
    // values of the `structural` parameters: each value's kind, a text's length, a
    // number's scale and the least scale it is exact at. False for values of other kinds.
    static bool shape_key(const QString& sql, const std::vector<xbase::value>& params, std::string& key);
    // The binds of a translation made for values of the same shape, for `params`.
    static void rebind(result& r, const std::vector<xbase::value>& params, const code_page_map& map);

    // `d`: the store the text is for (the server's dialect differs in a few forms).
    sql_translator(resolver r, const code_page_map& map, store_dialect d = store_dialect::sqlite);
    // Throws db::error(errc::sql) for text outside the subset, an unknown name, a type
    // mismatch or a parameter count that does not match.
    result translate(const QString& sql, const std::vector<xbase::value>& params);

private:
    resolver resolve_;
    const code_page_map* map_;
    store_dialect dialect_;
};

}  // namespace db

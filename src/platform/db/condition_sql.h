// An expression of the dialect as a condition in the portable SQL subset of session::read_rows,
// where it has a form there that gives the same result on every stored row, so that a sum over
// the rows that meet it runs in the store instead of row by row through a cursor.
//
// Translated: text and number fields, text, number and logical constants, AND, OR,
// NOT, comparisons of numbers (= == <> < > <= >=), of texts by == (trailing blanks aside),
// = and <> under SET EXACT ON alike, and under SET EXACT OFF against a constant without
// trailing blanks (the text begins with it), ALLTRIM/LTRIM/RTRIM/TRIM of a text, INLIST(x,
// ...) as the = of each value. Stored fields are never NULL, so the three-valued logic of SQL
// and of the dialect agree. Everything else (other functions, variables, arithmetic, order
// of texts, dates, macros) has no form: the caller evaluates the expression row by row.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "platform/db/field_def.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace expr {
struct name_ref;
}

namespace db {

struct sql_condition {
    QString sql;                      // a condition with one ? for each of params, in order
    std::vector<xbase::value> params;
};

// A name of the expression as a field of the statement: its SQL ("l.account_j") and its field.
struct sql_column {
    QString sql;
    field_def field;
};
using sql_column_resolver = std::function<std::optional<sql_column>(const expr::name_ref&)>;

// The condition, or nothing when a part of it has no form or its kinds do not fit (the
// evaluator then tells, row by row, as it always does). `set`: the settings the evaluator
// runs the expression with (SET EXACT).
std::optional<sql_condition> condition_sql(const QString& expression, const sql_column_resolver& columns,
                                           const xbase::settings& set);

}  // namespace db

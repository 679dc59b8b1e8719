// The guest report's free condition, order texts and column lists, read as data: a condition
// is parsed by a small filter grammar (the joined tables' columns, constants, comparisons,
// AND/OR/NOT, a few pure functions) and written as SQL with every constant a bound
// parameter; order texts and column lists are lists of the joined tables' columns. Anything
// else (a subquery, ";", a comment, an unknown column) is refused with a query_error.
#pragma once

#include <stdexcept>
#include <vector>

#include <QString>

#include "platform/db/db_fwd.h"
#include "platform/xbase/value.h"

namespace engines::statistics {

// A refused or failed selection: the statement's text and what went wrong.
class query_error : public std::runtime_error {
public:
    query_error(const QString& statement, const QString& message)
        : std::runtime_error(message.toStdString()), statement(statement), message(message) {}
    QString statement;
    QString message;
};

// The tables a statement joins, by the names the texts use for them.
class column_scope {
public:
    void add(const QString& table, const db::table_def* def);
    // "table.column" of a (possibly qualified) name; throws query_error when the table is
    // not joined, the column is unknown, or a bare name is in more than one table.
    QString resolve(const QString& qualifier, const QString& name, const QString& text) const;
    struct column {
        QString table, field;
    };
    column resolve_column(const QString& qualifier, const QString& name, const QString& text) const;

private:
    std::vector<std::pair<QString, const db::table_def*>> tables_;
};

struct sql_condition {
    QString sql;                         // empty for an empty text
    std::vector<xbase::value> params;
};

struct order_item {
    column_scope::column column;
    bool descending = false;
};

// A name of a list as written: "name" or "table.name", lower case.
struct name_item {
    QString qualifier, name;
    bool descending = false;
};

class guest_filter {
public:
    static sql_condition condition(const QString& text, const column_scope& scope);
    // "name [ASC|DESC], table.name ..." (with `allow_direction` false, no ASC/DESC).
    static std::vector<order_item> columns(const QString& text, const column_scope& scope, bool allow_direction);
    // The same list read without resolving its names (an order over a result's columns).
    static std::vector<name_item> names(const QString& text, bool allow_direction);
};

}  // namespace engines::statistics

// The syntax tree of a statement of the layer's SQL subset, and the parser that reads it
// token by token (the translator drives the statement's clauses).
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "platform/db/internal/sql_lexer.h"
#include "platform/xbase/value.h"

namespace db::sql {

struct node {
    enum class k { literal, param, column, star, func, unary, binary, between, in, like, isnull, case_, select } kind;
    QString text;               // operator, function name (upper), column name; a subquery's table
    QString qualifier;          // source of a column; a subquery's alias
    xbase::value value;         // literal
    int param = -1;
    bool negated = false;       // NOT BETWEEN / NOT IN / NOT LIKE / IS NOT NULL
    bool distinct = false;      // COUNT(DISTINCT x), SELECT DISTINCT of a subquery
    std::vector<std::unique_ptr<node>> args;
    int pos = 0;
};
using node_ptr = std::unique_ptr<node>;

struct from_item {
    QString name;   // as written
    QString alias;  // lower case
    int join = 0;   // 0 first / comma, 1 inner join, 2 left join
    node_ptr on;
    QString tag;    // INDEXED BY: the tag whose order the store reads the source in
};

struct select_item {
    node_ptr e;
    QString as;
};

struct order_item {
    node_ptr e;
    bool desc = false;
};

class parser {
public:
    explicit parser(const QString& text) : toks_(lex(text)) {}

    const token& peek(int ahead = 0) const { return toks_[std::min(pos_ + size_t(ahead), toks_.size() - 1)]; }
    bool at_kw(const char* kw, int ahead = 0) const;
    bool at_op(const char* op) const { return peek().k == token::t::op && peek().text == QLatin1String(op); }
    bool accept_kw(const char* kw);
    bool accept_op(const char* op);
    [[noreturn]] void fail(const QString& expected) const;
    void expect_kw(const char* kw);
    void expect_op(const char* op);
    QString ident();
    bool at_end() const { return peek().k == token::t::end; }
    token take() { return toks_[std::min(pos_++, toks_.size() - 1)]; }
    int params() const { return params_; }

    node_ptr expr() { return or_expr(); }

private:
    node_ptr make(node::k k, int pos);
    node_ptr binary(const QString& op, node_ptr a, node_ptr b);
    node_ptr or_expr();
    node_ptr and_expr();
    node_ptr not_expr();
    node_ptr cmp_expr();
    node_ptr add_expr();
    node_ptr mul_expr();
    node_ptr unary_expr();
    node_ptr primary();
    // (SELECT [DISTINCT] expr FROM source [[AS] alias] [WHERE cond]) after IN, the opening
    // parenthesis read: args[0] the item, args[1] the condition if any.
    node_ptr subquery();

    std::vector<token> toks_;
    size_t pos_ = 0;
    int params_ = 0;
};

}  // namespace db::sql

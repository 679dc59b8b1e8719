// Builds syntax trees of expressions from tokens, with the dialect's precedence (lowest
// first): OR, AND, NOT, comparison, + -, * / %, ^, unary - +.
#pragma once

#include <memory>
#include <vector>

#include "platform/expr/syntax_node.h"
#include "platform/expr/token.h"

namespace expr {

class parser {
public:
    explicit parser(const std::vector<token>& tokens, size_t start = 0) : t_(tokens), i_(start) {}

    // One expression from the current token, bounded on its own; throws syntax_error.
    std::unique_ptr<syntax_node> expression();
    // A name (`a`, `a.b`, `a->b`) with optional call arguments or index: the target of an
    // assignment or STORE.
    std::unique_ptr<syntax_node> designator();
    // The whole text must be one expression.
    std::unique_ptr<syntax_node> whole_expression();

    const token& current() const { return t_[i_]; }
    const token& peek(size_t ahead = 1) const;
    size_t index() const { return i_; }
    void set_index(size_t i) { i_ = i; }
    void advance() { if (t_[i_].k != token::kind::end) ++i_; }
    bool at_statement_end() const;
    [[noreturn]] void fail(const QString& expected) const;
    void expect_op(QStringView op, const QString& expected);

    static bool is_word(const token& t, const char* word);  // identifier equal to word, any case

private:
    std::unique_ptr<syntax_node> or_expr();
    std::unique_ptr<syntax_node> and_expr();
    std::unique_ptr<syntax_node> not_expr();
    std::unique_ptr<syntax_node> comparison();
    std::unique_ptr<syntax_node> additive();
    std::unique_ptr<syntax_node> multiplicative();
    std::unique_ptr<syntax_node> power();
    std::unique_ptr<syntax_node> unary();
    std::unique_ptr<syntax_node> primary();
    std::unique_ptr<syntax_node> name_or_call();
    std::unique_ptr<syntax_node> binary(const token& op, std::unique_ptr<syntax_node> l, std::unique_ptr<syntax_node> r);
    void arguments(syntax_node& n, QStringView close);
    void finish(syntax_node& n) const;  // sets length from the last consumed token

    // Bounds, so that absurd text is a syntax error and not a stack overflow.
    static constexpr int max_depth = 200;    // nested parentheses, unary operators, calls
    static constexpr int max_nodes = 5000;   // operators and operands of one expression
    struct nesting;
    void count_node();

    const std::vector<token>& t_;
    size_t i_;
    int depth_ = 0;
    int nodes_ = 0;
};

}  // namespace expr

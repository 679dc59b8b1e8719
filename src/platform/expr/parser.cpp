/*
 * Turns a list of tokens into a syntax tree by recursive descent, with one method for each level
 * of precedence, from or_expr() down to primary(). A level asks the next tighter one for its
 * operands and joins them with binary(), so tight operators end up deeper in the tree. The levels
 * share the index i_ and move it with advance() once a token is accepted. Errors leave through
 * fail(), which throws. The counters depth_ and nodes_ bound the recursion and the size of one
 * expression.
 */
#include "platform/expr/parser.h"

#include "platform/expr/syntax_error.h"

namespace expr {

namespace {

// The span is the token's own at first; binary() and finish() widen it once the operands are
// known.
std::unique_ptr<syntax_node> make(syntax_node::kind k, const token& at)
{
    auto n = std::make_unique<syntax_node>();
    n->k = k;
    n->position = at.position;
    n->length = at.length;
    return n;
}

QString shown(const token& t)
{
    switch (t.k) {
    case token::kind::end: return {};
    case token::kind::eol: return QStringLiteral("the end of the line");
    case token::kind::macro: return u'&' + t.text;
    case token::kind::op: return t.text;
    default: return t.text.isEmpty() ? QStringLiteral("a value") : t.text;
    }
}

}  // namespace

// Counts one level of recursion for as long as it lives. not_expr() and unary() both hold one, so
// a pair of parentheses costs two levels: a plain operand reaches depth 2, and with 99 pairs
// around it the limit of 200.
struct parser::nesting {
    parser& p;
    explicit nesting(parser& ps) : p(ps)
    {
        if (++p.depth_ > max_depth)
            p.fail(QStringLiteral("a less deeply nested expression"));
    }
    ~nesting() { --p.depth_; }
};

void parser::count_node()
{
    if (++nodes_ > max_nodes)
        fail(QStringLiteral("a shorter expression"));
}

// Looking past the end gives the last token, so callers need no bounds check. The list must hold
// at least one token, or size() - 1 would wrap around.
const token& parser::peek(size_t ahead) const
{
    const size_t j = std::min(i_ + ahead, t_.size() - 1);
    return t_[j];
}

bool parser::is_word(const token& t, const char* word)
{
    return t.k == token::kind::identifier && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool parser::at_statement_end() const
{
    return current().k == token::kind::end || current().k == token::kind::eol;
}

void parser::fail(const QString& expected) const
{
    const token& t = current();
    QString found = shown(t);
    if (t.k == token::kind::literal)
        found = QStringLiteral("a value");
    throw syntax_error(t.position, expected, found);
}

void parser::expect_op(QStringView op, const QString& expected)
{
    if (!current().is_op(op))
        fail(expected);
    advance();
}

// Stretches the node to the end of the token before the current one, so it has to run after the
// last operand or bracket is consumed. In "f(1, 2)" the node starts at 0 and the bracket ends at
// 7, which gives length 7.
void parser::finish(syntax_node& n) const
{
    if (i_ > 0) {
        const token& last = t_[i_ - 1];
        n.length = std::max(n.length, last.end_position() - n.position);
    }
}

std::unique_ptr<syntax_node> parser::whole_expression()
{
    auto n = expression();
    if (current().k != token::kind::end)
        fail(QStringLiteral("an operator or the end of the expression"));
    return n;
}

std::unique_ptr<syntax_node> parser::expression()
{
    // Parentheses, and arguments inside an expression, come back here with depth_ above 0, because
    // unary() still holds its nesting, and go on counting in the same nodes_.
    if (depth_ == 0)
        nodes_ = 0;  // the bound is one expression's, not a whole script's
    return or_expr();
}

std::unique_ptr<syntax_node> parser::binary(const token& op, std::unique_ptr<syntax_node> l, std::unique_ptr<syntax_node> r)
{
    count_node();
    auto n = make(syntax_node::kind::binary, op);
    n->text = op.text;
    // The node covers both operands and not just the operator: in "a + bc" the right one starts at
    // 4 with length 2, so the length is 6.
    n->position = l->position;
    n->length = r->position + r->length - l->position;
    n->args.push_back(std::move(l));
    n->args.push_back(std::move(r));
    return n;
}

std::unique_ptr<syntax_node> parser::or_expr()
{
    auto l = and_expr();
    while (current().is_op(u"OR") || is_word(current(), "or")) {
        token op = current();
        op.text = QStringLiteral("OR");
        advance();
        l = binary(op, std::move(l), and_expr());
    }
    return l;
}

std::unique_ptr<syntax_node> parser::and_expr()
{
    auto l = not_expr();
    while (current().is_op(u"AND") || is_word(current(), "and")) {
        token op = current();
        op.text = QStringLiteral("AND");
        advance();
        l = binary(op, std::move(l), not_expr());
    }
    return l;
}

// NOT stands above comparison(), so "NOT a = b" means NOT (a = b). It calls itself to take "NOT
// NOT a".
std::unique_ptr<syntax_node> parser::not_expr()
{
    nesting guard(*this);
    if (current().is_op(u"NOT") || is_word(current(), "not")) {
        auto n = make(syntax_node::kind::unary, current());
        n->text = QStringLiteral("NOT");
        advance();
        n->args.push_back(not_expr());
        finish(*n);
        return n;
    }
    return comparison();
}

// Comparisons group from the left like the other binary levels: "a = b = c" compares the result of
// a = b with c.
std::unique_ptr<syntax_node> parser::comparison()
{
    auto l = additive();
    for (;;) {
        const token& t = current();
        if (t.k != token::kind::op)
            break;
        if (!(t.text == u"=" || t.text == u"==" || t.text == u"<>" || t.text == u"<" || t.text == u">"
              || t.text == u"<=" || t.text == u">=" || t.text == u"$"))
            break;
        const token op = t;
        advance();
        l = binary(op, std::move(l), additive());
    }
    return l;
}

std::unique_ptr<syntax_node> parser::additive()
{
    auto l = multiplicative();
    while (current().is_op(u"+") || current().is_op(u"-")) {
        const token op = current();
        advance();
        l = binary(op, std::move(l), multiplicative());
    }
    return l;
}

std::unique_ptr<syntax_node> parser::multiplicative()
{
    auto l = power();
    while (current().is_op(u"*") || current().is_op(u"/") || current().is_op(u"%")) {
        const token op = current();
        advance();
        l = binary(op, std::move(l), power());
    }
    return l;
}

// Groups from the left, so 2^3^2 is (2^3)^2 = 64, and takes its operands from unary(), so -2^2 is
// (-2)^2 = 4.
std::unique_ptr<syntax_node> parser::power()
{
    auto l = unary();
    while (current().is_op(u"^")) {
        const token op = current();
        advance();
        l = binary(op, std::move(l), unary());
    }
    return l;
}

std::unique_ptr<syntax_node> parser::unary()
{
    nesting guard(*this);
    // A sign and an operand each pass here once, and binary() counts the operators between them:
    // "-a + b" counts 4.
    count_node();
    if (current().is_op(u"-") || current().is_op(u"+")) {
        auto n = make(syntax_node::kind::unary, current());
        n->text = current().text;
        advance();
        n->args.push_back(unary());
        finish(*n);
        return n;
    }
    return primary();
}

std::unique_ptr<syntax_node> parser::primary()
{
    const token& t = current();
    switch (t.k) {
    case token::kind::literal: {
        auto n = make(syntax_node::kind::literal, t);
        n->value = t.value;
        advance();
        return n;
    }
    case token::kind::macro: {
        auto n = make(syntax_node::kind::macro, t);
        n->text = t.text;
        advance();
        return n;
    }
    case token::kind::identifier:
        return name_or_call();
    case token::kind::op:
        // Parentheses leave no node of their own; the grouping shows in the shape of the tree.
        if (t.text == u"(") {
            advance();
            auto n = expression();
            expect_op(u")", QStringLiteral("')'"));
            return n;
        }
        break;
    default:
        break;
    }
    fail(QStringLiteral("an expression"));
}

std::unique_ptr<syntax_node> parser::designator()
{
    if (current().k != token::kind::identifier)
        fail(QStringLiteral("a name"));
    return name_or_call();
}

// At most one argument list or index follows a name, so in "f(1)(2)" the second list is left for
// the caller.
std::unique_ptr<syntax_node> parser::name_or_call()
{
    auto n = make(syntax_node::kind::name, current());
    n->name.parts.push_back(current().text.toLower());
    advance();
    for (;;) {
        const bool dot = current().is_op(u".");
        const bool arrow = current().is_op(u"->");
        if (!dot && !arrow)
            break;
        // "a." directly followed by a name continues the name
        if (dot && current().position != t_[i_ - 1].end_position())
            break;
        advance();
        if (current().k != token::kind::identifier)
            fail(QStringLiteral("a name after '%1'").arg(arrow ? QStringLiteral("->") : QStringLiteral(".")));
        n->name.parts.push_back(current().text.toLower());
        if (arrow)
            n->name.arrow = true;
        advance();
    }
    if (current().is_op(u"(") ) {
        advance();
        n->k = syntax_node::kind::call;
        n->text = n->name.text();
        arguments(*n, u")");
    } else if (current().is_op(u"[")) {
        advance();
        n->k = syntax_node::kind::index;
        arguments(*n, u"]");
        if (n->args.empty())
            throw syntax_error(t_[i_ - 1].position, QStringLiteral("an index"), QStringLiteral("]"));
    }
    finish(*n);
    return n;
}

void parser::arguments(syntax_node& n, QStringView close)
{
    const QString closing = QStringLiteral("'%1'").arg(close);
    if (current().is_op(close)) {
        advance();
        return;
    }
    for (;;) {
        // an omitted argument, as in f(a,,b), is passed as .F.
        if (current().is_op(u",")) {
            auto empty = make(syntax_node::kind::literal, current());
            empty->value = xbase::value(false);
            n.args.push_back(std::move(empty));
            advance();
            continue;
        }
        n.args.push_back(expression());
        if (current().is_op(u",")) {
            advance();
            // A comma right before the bracket leaves a last argument open: f(a,) has two
            // arguments, a and .F.
            if (current().is_op(close)) {
                auto empty = make(syntax_node::kind::literal, current());
                empty->value = xbase::value(false);
                n.args.push_back(std::move(empty));
                advance();
                return;
            }
            continue;
        }
        if (current().is_op(close)) {
            advance();
            return;
        }
        fail(QStringLiteral("',' or %1").arg(closing));
    }
}

}  // namespace expr

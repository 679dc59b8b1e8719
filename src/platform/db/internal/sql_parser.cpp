/*
 * Reads expressions by recursive descent, one method per level of precedence: OR, AND, NOT,
 * comparison, sum, product, sign, and then primary, which returns to the top inside parentheses.
 * The clauses around the expressions are driven from outside through the accept, expect and ident
 * methods, over the same position in the token list. An accept moves on only when it matches; an
 * expect throws instead. Parameters are numbered in the order in which they are read.
 */
#include "platform/db/internal/sql_parser.h"

#include "platform/db/error.h"

namespace db::sql {

bool parser::at_kw(const char* kw, int ahead) const
{
    // The keyword must be given in upper case, since it is compared with the token's upper-cased
    // text.
    const token& t = peek(ahead);
    return t.k == token::t::ident && t.upper == QLatin1String(kw);
}

bool parser::accept_kw(const char* kw)
{
    if (!at_kw(kw))
        return false;
    ++pos_;
    return true;
}

bool parser::accept_op(const char* op)
{
    if (!at_op(op))
        return false;
    ++pos_;
    return true;
}

void parser::fail(const QString& expected) const
{
    const token& t = peek();
    throw error(errc::sql, {}, {},
                QStringLiteral("position %1: expected %2, found %3")
                    .arg(t.pos + 1)
                    .arg(expected, t.k == token::t::end ? QStringLiteral("the end") : u'\'' + t.text + u'\''));
}

void parser::expect_kw(const char* kw)
{
    if (!accept_kw(kw))
        fail(QString::fromLatin1(kw));
}

void parser::expect_op(const char* op)
{
    if (!accept_op(op))
        fail(u'\'' + QString::fromLatin1(op) + u'\'');
}

QString parser::ident()
{
    // Keywords pass as names here, because the lexer gives them the same kind; a caller reading an
    // optional alias has to rule out the keywords that may follow.
    if (peek().k != token::t::ident)
        fail(QStringLiteral("a name"));
    return toks_[pos_++].text;
}

node_ptr parser::make(node::k k, int pos)
{
    auto n = std::make_unique<node>();
    n->kind = k;
    n->pos = pos;
    return n;
}

node_ptr parser::binary(const QString& op, node_ptr a, node_ptr b)
{
    // The position is taken from the left operand before it is moved away. The callers' loops pass
    // the tree built so far as `a`, so a - b - c becomes (a - b) - c.
    auto n = make(node::k::binary, a->pos);
    n->text = op;
    n->args.push_back(std::move(a));
    n->args.push_back(std::move(b));
    return n;
}

node_ptr parser::or_expr()
{
    node_ptr a = and_expr();
    while (accept_kw("OR"))
        a = binary(QStringLiteral("OR"), std::move(a), and_expr());
    return a;
}

node_ptr parser::and_expr()
{
    node_ptr a = not_expr();
    while (accept_kw("AND"))
        a = binary(QStringLiteral("AND"), std::move(a), not_expr());
    return a;
}

node_ptr parser::not_expr()
{
    // NOT takes a whole comparison as its operand: NOT a = b is NOT (a = b).
    if (at_kw("NOT")) {
        int p = peek().pos;
        ++pos_;
        auto n = make(node::k::unary, p);
        n->text = QStringLiteral("NOT");
        n->args.push_back(not_expr());
        return n;
    }
    return cmp_expr();
}

node_ptr parser::cmp_expr()
{
    node_ptr a = add_expr();
    static const QStringList ops{QStringLiteral("="), QStringLiteral("=="), QStringLiteral("<>"), QStringLiteral("!="),
                                 QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">=")};
    if (peek().k == token::t::op && ops.contains(peek().text)) {
        // Two spellings are folded into one, so the tree holds only = and <>. Comparisons do not
        // chain: after a = b a further = is left unread for the caller.
        QString op = toks_[pos_++].text;
        if (op == u"==")
            op = QStringLiteral("=");
        if (op == u"!=")
            op = QStringLiteral("<>");
        return binary(op, std::move(a), add_expr());
    }
    bool neg = false;
    // NOT is consumed only when the word after it shows that it belongs to this comparison, hence
    // the look one token ahead.
    if (at_kw("NOT") && (at_kw("BETWEEN", 1) || at_kw("IN", 1) || at_kw("LIKE", 1))) {
        ++pos_;
        neg = true;
    }
    if (accept_kw("BETWEEN")) {
        auto n = make(node::k::between, a->pos);
        n->negated = neg;
        n->args.push_back(std::move(a));
        // The bounds are read below the level of AND. With expr() the lower bound in x BETWEEN 1
        // AND 5 would swallow the AND that separates it from the upper one.
        n->args.push_back(add_expr());
        expect_kw("AND");
        n->args.push_back(add_expr());
        return n;
    }
    if (accept_kw("IN")) {
        auto n = make(node::k::in, a->pos);
        n->negated = neg;
        // args[0] is the value tested; after it comes either one select node or the members of the
        // list, at least one.
        n->args.push_back(std::move(a));
        expect_op("(");
        if (at_kw("SELECT")) {
            n->args.push_back(subquery());
            expect_op(")");
            return n;
        }
        do
            n->args.push_back(add_expr());
        while (accept_op(","));
        expect_op(")");
        return n;
    }
    if (accept_kw("LIKE")) {
        auto n = make(node::k::like, a->pos);
        n->negated = neg;
        n->args.push_back(std::move(a));
        n->args.push_back(add_expr());
        return n;
    }
    if (neg)
        fail(QStringLiteral("BETWEEN, IN or LIKE"));
    if (accept_kw("IS")) {
        auto n = make(node::k::isnull, a->pos);
        n->negated = accept_kw("NOT");
        expect_kw("NULL");
        n->args.push_back(std::move(a));
        return n;
    }
    return a;
}

node_ptr parser::subquery()
{
    auto n = make(node::k::select, peek().pos);
    expect_kw("SELECT");
    n->distinct = accept_kw("DISTINCT");
    n->args.push_back(expr());
    expect_kw("FROM");
    n->text = ident();
    // The alias may come without AS, so WHERE has to be excluded, or it would be taken for one.
    // The closing parenthesis is left to cmp_expr.
    if (accept_kw("AS"))
        n->qualifier = ident().toLower();
    else if (peek().k == token::t::ident && !at_kw("WHERE"))
        n->qualifier = ident().toLower();
    if (accept_kw("WHERE"))
        n->args.push_back(expr());
    return n;
}

node_ptr parser::add_expr()
{
    // || stands on the same level as + and -, so a || b + c groups as (a || b) + c.
    node_ptr a = mul_expr();
    for (;;) {
        if (accept_op("+"))
            a = binary(QStringLiteral("+"), std::move(a), mul_expr());
        else if (accept_op("-"))
            a = binary(QStringLiteral("-"), std::move(a), mul_expr());
        else if (accept_op("||"))
            a = binary(QStringLiteral("||"), std::move(a), mul_expr());
        else
            return a;
    }
}

node_ptr parser::mul_expr()
{
    node_ptr a = unary_expr();
    for (;;) {
        if (accept_op("*"))
            a = binary(QStringLiteral("*"), std::move(a), unary_expr());
        else if (accept_op("/"))
            a = binary(QStringLiteral("/"), std::move(a), unary_expr());
        else if (accept_op("%"))
            a = binary(QStringLiteral("%"), std::move(a), unary_expr());
        else
            return a;
    }
}

node_ptr parser::unary_expr()
{
    // The sign stays a node of its own around its operand, even for a number: -5 is a unary node
    // over the literal 5, a form that insert_value in the translator looks for. A leading plus
    // leaves no trace.
    if (at_op("-")) {
        int p = peek().pos;
        ++pos_;
        auto n = make(node::k::unary, p);
        n->text = QStringLiteral("-");
        n->args.push_back(unary_expr());
        return n;
    }
    if (accept_op("+"))
        return unary_expr();
    return primary();
}

node_ptr parser::primary()
{
    const token t = peek();
    if (t.k == token::t::number) {
        ++pos_;
        auto n = make(node::k::literal, t.pos);
        auto d = xbase::decimal::parse(t.text);
        if (!d)
            fail(QStringLiteral("a number"));
        // The point in the text decides the type, not the value: 5 becomes an integer, 5.0 stays a
        // decimal.
        n->value = t.text.contains(u'.') ? xbase::value(*d) : xbase::value::integer(d->to_int());
        return n;
    }
    if (t.k == token::t::string) {
        ++pos_;
        auto n = make(node::k::literal, t.pos);
        n->value = xbase::value(t.text);
        return n;
    }
    if (t.k == token::t::param) {
        ++pos_;
        auto n = make(node::k::param, t.pos);
        // The index counts from 0 in reading order and so matches the place in the list of values
        // given; the final count is what check_end compares with that list.
        n->param = params_++;
        return n;
    }
    if (accept_op("(")) {
        node_ptr e = expr();
        expect_op(")");
        return e;
    }
    if (t.k == token::t::ident) {
        if (t.upper == u"NULL" || t.upper == u"TRUE" || t.upper == u"FALSE") {
            ++pos_;
            auto n = make(node::k::literal, t.pos);
            // NULL leaves the node's value as it was constructed.
            if (t.upper != u"NULL")
                n->value = xbase::value(t.upper == u"TRUE");
            return n;
        }
        if (t.upper == u"CASE") {
            ++pos_;
            auto n = make(node::k::case_, t.pos);
            // args holds WHEN and THEN in pairs, then the ELSE if any: two WHENs with an ELSE give
            // five entries. CASE x WHEN ... is refused, since WHEN must follow CASE directly.
            while (accept_kw("WHEN")) {
                n->args.push_back(expr());
                expect_kw("THEN");
                n->args.push_back(expr());
            }
            if (n->args.empty())
                fail(QStringLiteral("WHEN"));
            if (accept_kw("ELSE")) {
                n->args.push_back(expr());
                n->negated = true;  // has an ELSE
            }
            expect_kw("END");
            return n;
        }
        ++pos_;
        // A name followed by a parenthesis is a function, whatever the name; it is kept in upper
        // case, while columns and qualifiers are lower-cased below.
        if (accept_op("(")) {
            auto n = make(node::k::func, t.pos);
            n->text = t.upper;
            if (accept_op("*")) {
                n->args.push_back(make(node::k::star, t.pos));
            } else if (!at_op(")")) {
                n->distinct = accept_kw("DISTINCT");
                do
                    n->args.push_back(expr());
                while (accept_op(","));
            }
            expect_op(")");
            return n;
        }
        auto n = make(node::k::column, t.pos);
        if (accept_op(".")) {
            n->qualifier = t.text.toLower();
            // t.* is a star node with a qualifier, which read_select_list recognises; a bare * in
            // the select list is taken there before expr() is called.
            if (accept_op("*")) {
                n->kind = node::k::star;
                return n;
            }
            n->text = ident().toLower();
        } else {
            n->text = t.text.toLower();
        }
        return n;
    }
    fail(QStringLiteral("an expression"));
}

}  // namespace db::sql

/*
 * Turns the text of one SELECT, INSERT, UPDATE or DELETE into SQL for the store, plus the values
 * to bind to it. The text is cut into tokens, a recursive descent parser builds expression trees,
 * and an emitter writes SQL from the trees while tracking type, scale and width. translate()
 * drives both: it reads the clauses in order, resolves table names as it meets them, and emits
 * expressions only afterwards, because column lookup needs the layouts of the tables. The emitter
 * writes binds straight into the result that translate() returns, so parameter numbers must agree
 * between parser, placeholders and binds.
 */
#include "platform/db/sql_translator.h"

#include <optional>

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/field_codec.h"
#include "platform/xbase/convert.h"

namespace db {

using xbase::kind;

namespace {

// --- tokens ------------------------------------------------------------------------------

struct token {
    enum class t { end, ident, number, string, param, op } k = t::end;
    QString text;   // identifiers upper-cased in `upper`
    QString upper;
    // Zero-based offset of the token's first character. Messages add 1, so users count from 1.
    int pos = 0;
};

// Cuts the text in one pass. Keywords come out as plain identifiers, and the parser decides from
// the context whether a word is a keyword or a name. An unknown character or an unclosed text
// throws an error with the current position.
std::vector<token> lex(const QString& s)
{
    std::vector<token> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto fail = [&](const QString& why) {
        return error(errc::sql, {}, {}, QStringLiteral("position %1: %2").arg(i + 1).arg(why));
    };
    while (i < n) {
        QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        token tk;
        tk.pos = int(i);
        if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_'))
                ++j;
            tk.k = token::t::ident;
            tk.text = s.mid(i, j - i);
            i = j;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            qsizetype j = i;
            // Digits and dots are gathered loosely here, so 1.2.3 becomes one token. Whether it is
            // a number is decided later, when primary() hands the text to decimal::parse.
            while (j < n && (s[j].isDigit() || s[j] == u'.'))
                ++j;
            tk.k = token::t::number;
            tk.text = s.mid(i, j - i);
            i = j;
        } else if (c == u'\'') {
            QString v;
            ++i;
            for (;;) {
                if (i >= n)
                    throw fail(QStringLiteral("unterminated text"));
                if (s[i] == u'\'') {
                    // A doubled quote inside a text stands for one quote: 'it''s' gives it's. The
                    // next character has to be looked at before the quote is taken as the end of
                    // the text.
                    if (i + 1 < n && s[i + 1] == u'\'') {
                        v += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                v += s[i++];
            }
            tk.k = token::t::string;
            tk.text = v;
        } else if (c == u'?') {
            tk.k = token::t::param;
            tk.text = QStringLiteral("?");
            ++i;
        } else {
            static const QStringList two{QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                         QStringLiteral("!="), QStringLiteral("=="), QStringLiteral("||")};
            // Two-character operators are tried first, otherwise <= would be split into < and =.
            // On the last character mid() returns just that one, which matches no pair and falls
            // through to the single-character test.
            QString op = s.mid(i, 2);
            if (two.contains(op)) {
                tk.text = op;
                i += 2;
            } else if (QStringLiteral("=<>+-*/%(),.").contains(c)) {
                tk.text = QString(c);
                ++i;
            } else {
                throw fail(QStringLiteral("unexpected character '%1'").arg(c));
            }
            tk.k = token::t::op;
        }
        tk.upper = tk.text.toUpper();
        out.push_back(tk);
    }
    // The list ends with an end token placed one past the last character. The parser relies on it:
    // peek() falls back to it, so looking ahead needs no bounds test in the grammar code.
    token e;
    e.pos = int(n);
    out.push_back(e);
    return out;
}

// --- syntax ------------------------------------------------------------------------------

struct node {
    // What args holds depends on the kind. A between has the value, the low and the high end; an
    // in has the tested value followed by the list; a case_ alternates condition and result, with
    // the ELSE result last if there is one.
    enum class k { literal, param, column, star, func, unary, binary, between, in, like, isnull, case_ } kind;
    QString text;               // operator, function name (upper), column name
    QString qualifier;          // source of a column
    xbase::value value;         // literal
    int param = -1;
    bool negated = false;       // NOT BETWEEN / NOT IN / NOT LIKE / IS NOT NULL
    bool distinct = false;      // COUNT(DISTINCT x)
    std::vector<std::unique_ptr<node>> args;
    int pos = 0;
};
using node_ptr = std::unique_ptr<node>;

// Entries are kept in the same order as emitter::sources, so from[i] and sources[i] speak of the
// same table. The condition in on stays null for join 0.
struct from_item {
    QString name;   // as written
    QString alias;  // lower case
    int join = 0;   // 0 first / comma, 1 inner join, 2 left join
    node_ptr on;
};

struct select_item {
    node_ptr e;
    QString as;
};

struct order_item {
    node_ptr e;
    bool desc = false;
};

// Recursive descent over the token list, with one method per level of precedence, from loosest to
// tightest: OR, AND, NOT, comparison, addition, multiplication, sign, primary. Each level calls
// the next tighter one for its operands. The clauses of a statement are not known here;
// translate() reads them with the accept and expect methods and calls expr() where an expression
// may stand.
class parser {
public:
    explicit parser(const QString& text) : toks_(lex(text)) {}

    // Looking past the end yields the end token again, which matches no keyword and no operator,
    // so callers may look ahead freely.
    const token& peek(int ahead = 0) const { return toks_[std::min(pos_ + size_t(ahead), toks_.size() - 1)]; }
    bool at_kw(const char* kw, int ahead = 0) const
    {
        const token& t = peek(ahead);
        return t.k == token::t::ident && t.upper == QLatin1String(kw);
    }
    // The token kind is tested along with the text, because a quoted text such as '=' carries the
    // same characters as the operator.
    bool at_op(const char* op) const { return peek().k == token::t::op && peek().text == QLatin1String(op); }
    bool accept_kw(const char* kw)
    {
        if (!at_kw(kw))
            return false;
        ++pos_;
        return true;
    }
    bool accept_op(const char* op)
    {
        if (!at_op(op))
            return false;
        ++pos_;
        return true;
    }
    [[noreturn]] void fail(const QString& expected) const
    {
        const token& t = peek();
        throw error(errc::sql, {}, {},
                    QStringLiteral("position %1: expected %2, found %3")
                        .arg(t.pos + 1)
                        .arg(expected, t.k == token::t::end ? QStringLiteral("the end") : u'\'' + t.text + u'\''));
    }
    void expect_kw(const char* kw)
    {
        if (!accept_kw(kw))
            fail(QString::fromLatin1(kw));
    }
    void expect_op(const char* op)
    {
        if (!accept_op(op))
            fail(u'\'' + QString::fromLatin1(op) + u'\'');
    }
    QString ident()
    {
        if (peek().k != token::t::ident)
            fail(QStringLiteral("a name"));
        return toks_[pos_++].text;
    }
    bool at_end() const { return peek().k == token::t::end; }
    token take() { return toks_[std::min(pos_++, toks_.size() - 1)]; }
    int params() const { return params_; }

    node_ptr expr() { return or_expr(); }

private:
    node_ptr make(node::k k, int pos)
    {
        auto n = std::make_unique<node>();
        n->kind = k;
        n->pos = pos;
        return n;
    }
    // Takes over both operands. The new node gets the position of its left operand, so an error
    // about the whole expression points to where it begins.
    node_ptr binary(const QString& op, node_ptr a, node_ptr b)
    {
        auto n = make(node::k::binary, a->pos);
        n->text = op;
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return n;
    }
    node_ptr or_expr()
    {
        node_ptr a = and_expr();
        // Looping instead of recursing makes chains group from the left. The same holds for AND,
        // for the additive operators and for the multiplicative ones: 10 - 3 - 2 becomes (10 - 3)
        // - 2, which is 5.
        while (accept_kw("OR"))
            a = binary(QStringLiteral("OR"), std::move(a), and_expr());
        return a;
    }
    node_ptr and_expr()
    {
        node_ptr a = not_expr();
        while (accept_kw("AND"))
            a = binary(QStringLiteral("AND"), std::move(a), not_expr());
        return a;
    }
    node_ptr not_expr()
    {
        // NOT binds looser than a comparison, so NOT a = b is read as NOT (a = b). The operand is
        // read by this method again, which allows NOT NOT a.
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
    node_ptr cmp_expr()
    {
        node_ptr a = add_expr();
        static const QStringList ops{QStringLiteral("="), QStringLiteral("=="), QStringLiteral("<>"), QStringLiteral("!="),
                                     QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">=")};
        if (peek().k == token::t::op && ops.contains(peek().text)) {
            QString op = toks_[pos_++].text;
            // The two spellings of equal and of unequal are merged here, so the emitter has to
            // know just = and <>.
            if (op == u"==")
                op = QStringLiteral("=");
            if (op == u"!=")
                op = QStringLiteral("<>");
            // One comparison per level: the method returns without looping, so a = b = c leaves
            // the second = unread and the statement fails later unless brackets are written.
            return binary(op, std::move(a), add_expr());
        }
        bool neg = false;
        // NOT is consumed only if one of these three words follows it. The second token must be
        // checked first, since the parser has no way to put a token back.
        if (at_kw("NOT") && (at_kw("BETWEEN", 1) || at_kw("IN", 1) || at_kw("LIKE", 1))) {
            ++pos_;
            neg = true;
        }
        if (accept_kw("BETWEEN")) {
            auto n = make(node::k::between, a->pos);
            n->negated = neg;
            n->args.push_back(std::move(a));
            // The limits are read one level below AND. With expr() the low limit would swallow the
            // AND that separates it from the high one.
            n->args.push_back(add_expr());
            expect_kw("AND");
            n->args.push_back(add_expr());
            return n;
        }
        if (accept_kw("IN")) {
            auto n = make(node::k::in, a->pos);
            n->negated = neg;
            n->args.push_back(std::move(a));
            expect_op("(");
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
    node_ptr add_expr()
    {
        node_ptr a = mul_expr();
        // Joining texts with || sits on the same level as + and -, so these three mix from left to
        // right.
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
    node_ptr mul_expr()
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
    node_ptr unary_expr()
    {
        if (at_op("-")) {
            int p = peek().pos;
            ++pos_;
            auto n = make(node::k::unary, p);
            n->text = QStringLiteral("-");
            // A sign stays a node of its own and is not folded into the number. Code that wants a
            // plain literal, such as the VALUES list, must therefore also look for a minus above a
            // literal.
            n->args.push_back(unary_expr());
            return n;
        }
        if (accept_op("+"))
            return unary_expr();
        return primary();
    }
    node_ptr primary()
    {
        const token t = peek();
        if (t.k == token::t::number) {
            ++pos_;
            auto n = make(node::k::literal, t.pos);
            auto d = xbase::decimal::parse(t.text);
            if (!d)
                fail(QStringLiteral("a number"));
            // The spelling decides the kind: 5 becomes an integer with scale 0, while a number
            // with a dot stays a decimal and keeps its scale. The scale matters later, because
            // numbers are bound as whole units of it.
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
            // Parameters are numbered from 0 in the order they appear in the text. The number is
            // fixed while parsing, so the emitter may visit expressions in another order, or more
            // than once, and still reach the right value.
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
                // For NULL the value is left as constructed, and gen() recognises it by is_null().
                if (t.upper != u"NULL")
                    n->value = xbase::value(t.upper == u"TRUE");
                return n;
            }
            if (t.upper == u"CASE") {
                ++pos_;
                auto n = make(node::k::case_, t.pos);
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
            // An opening bracket is what tells a function from a column. The name is not checked
            // here; func() in the emitter rejects one it does not know.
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
                // Qualifiers and column names are lowered, as are the aliases in bind_source, so
                // the comparison in the emitter can be exact.
                n->qualifier = t.text.toLower();
                if (accept_op("*")) {
                    // For name.* the column node is turned into a star that keeps its qualifier.
                    // The select list expands it; gen() refuses it in other places.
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

    std::vector<token> toks_;
    size_t pos_ = 0;
    int params_ = 0;
};

// --- types and emission ------------------------------------------------------------------

struct sql_type {
    // Describes the stored form of an SQL expression. A num is a whole number counting units of 10
    // to the minus scale, so 12.34 with scale 2 is held as 1234. A date is a day number, a
    // datetime a count of seconds and a logical 0 or 1. A real is a true floating value and has no
    // scale.
    enum class b { unknown, text, num, real, date, datetime, logical, null } base = b::unknown;
    int scale = 0;   // num
    int width = -1;  // text; -1 unknown
};

// The SQL of one expression together with what is known about it. The param and literal_bind marks
// may be set only while sql is the bare placeholder, because other code then reads or rewrites the
// bound value in place of changing the SQL. The field pointer is borrowed from the table's
// definition.
struct emitted {
    std::string sql;
    sql_type t;
    const field_def* field = nullptr;  // a plain field reference
    int param = -1;                    // a plain parameter
    int literal_bind = -1;             // a literal (bound like a parameter)
};

// Powers of ten are built as digits, since they are pasted into the SQL as constants: 3 gives
// 1000, and 0 or less gives 1.
std::string pow10s(int n)
{
    std::string s = "1";
    for (int i = 0; i < n; ++i)
        s += '0';
    return s;
}

// A table of the statement under two names: alias is the lowered name used in the text to qualify
// columns, sqlalias is what is written into the SQL.
struct bound_source {
    QString alias;
    sql_translator::source src;
    std::string sqlalias;
};

// Writes SQL for expression trees. The caller fills sources before the first call to gen(),
// because columns are looked up there. Three lists grow in step: params_, the binds and the null
// marks of the result. The same index addresses one value in all of them, and its placeholder
// carries that index plus 1.
class emitter {
public:
    emitter(const std::vector<xbase::value>& params, const code_page_map& map, sql_translator::result& r)
        : params_(params), map_(map), r_(r)
    {
        // The given values take the first slots before any literal is added, so the parser's
        // parameter numbers can be used as indexes directly.
        r_.binds.resize(params.size());
        r_.bind_null.assign(params.size(), false);
        for (size_t i = 0; i < params.size(); ++i)
            encode_param(int(i));
    }

    std::vector<bound_source> sources;
    // Switched off by translate() while it emits ON and WHERE conditions and for the whole of
    // UPDATE and DELETE. Whoever switches it off for one clause has to switch it on again for the
    // next.
    bool aggregates_allowed = true;

    [[noreturn]] void fail(const node& n, const QString& why) const
    {
        throw error(errc::sql, {}, {}, QStringLiteral("position %1: %2").arg(n.pos + 1).arg(why));
    }

    static sql_type type_of_field(const field_def& f)
    {
        switch (f.type) {
        case kind::text: return {sql_type::b::text, 0, f.width};
        case kind::memo: return {sql_type::b::text, 0, -1};
        case kind::number: return {sql_type::b::num, f.decimals, -1};
        case kind::integer: return {sql_type::b::num, 0, -1};
        case kind::currency: return {sql_type::b::num, 4, -1};
        case kind::logical: return {sql_type::b::logical, 0, -1};
        case kind::date: return {sql_type::b::date, 0, -1};
        case kind::datetime: return {sql_type::b::datetime, 0, -1};
        case kind::null: break;
        }
        return {};
    }

    // Like type_of_field, but from a value at hand: the scale comes from the number itself and the
    // width of a text is its present length.
    static sql_type type_of_value(const xbase::value& v)
    {
        switch (v.type()) {
        case kind::text: return {sql_type::b::text, 0, int(v.text().size())};
        case kind::memo: return {sql_type::b::text, 0, -1};
        case kind::number:
        case kind::integer:
        case kind::currency: return {sql_type::b::num, v.number().scale(), -1};
        case kind::logical: return {sql_type::b::logical, 0, -1};
        case kind::date: return {sql_type::b::date, 0, -1};
        case kind::datetime: return {sql_type::b::datetime, 0, -1};
        case kind::null: return {sql_type::b::null, 0, -1};
        }
        return {};
    }

    // Parameters and literals are bound in their stored form, adjusted by the context.
    void encode_param(int i)
    {
        const xbase::value& v = params_[size_t(i)];
        switch (v.type()) {
        case kind::text:
        case kind::memo: r_.binds[size_t(i)] = sql_value::text(map_.to_store_utf8(v.text())); break;
        case kind::number:
        case kind::integer:
        // Only the digits are bound, without the decimal point: 12.5 is bound as 125. The scale
        // lives in sql_type alone, so both must be changed together, as harmonize() does.
        case kind::currency: r_.binds[size_t(i)] = sql_value::integer(static_cast<long long>(v.number().mantissa())); break;
        case kind::logical: r_.binds[size_t(i)] = sql_value::integer(v.logical() ? 1 : 0); break;
        case kind::date: r_.binds[size_t(i)] = sql_value::integer(v.as_date().jdn()); break;
        case kind::datetime: r_.binds[size_t(i)] = sql_value::integer(v.as_datetime().seconds()); break;
        // A null leaves its bind slot as it is and sets just the mark; the slot must still exist
        // to keep the numbering.
        case kind::null: r_.bind_null[size_t(i)] = true; break;
        }
    }

    // Literals are appended behind the given values and from then on treated like parameters, so
    // their text is not pasted into the SQL. With two parameters given, the first literal gets
    // index 2 and the placeholder ?3.
    int add_literal(const xbase::value& v)
    {
        params_.push_back(v);
        r_.binds.emplace_back();
        r_.bind_null.push_back(false);
        encode_param(int(params_.size()) - 1);
        return int(params_.size()) - 1;
    }

    // Placeholders are numbered explicitly and start at 1, which frees the SQL from having to use
    // the values in their order.
    std::string ph(int i) const { return "?" + std::to_string(i + 1); }

    const xbase::value& bound_value(const emitted& e) const
    {
        int i = e.param >= 0 ? e.param : e.literal_bind;
        return params_[size_t(i)];
    }
    int bound_index(const emitted& e) const { return e.param >= 0 ? e.param : e.literal_bind; }
    bool is_bound(const emitted& e) const { return e.param >= 0 || e.literal_bind >= 0; }

    // A number expression at another scale.
    static std::string rescale(const std::string& sql, int from, int to)
    {
        if (to == from)
            return sql;
        if (to > from)
            return "(" + sql + " * " + pow10s(to - from) + ")";
        // Going to fewer digits adds half a unit away from zero and then divides, relying on a
        // whole-number division that cuts toward zero. From scale 2 to 1 the half is 5 and the
        // divisor 10: 125 gives 130 / 10 = 13, and -125 gives -130 / 10 = -13. The sign test is
        // needed because adding the half to a negative number would round it the wrong way.
        std::string p = pow10s(from - to), h = "5" + pow10s(from - to - 1).substr(1);
        if (from - to == 1)
            h = "5";
        return "(CASE WHEN " + sql + " >= 0 THEN (" + sql + " + " + h + ") / " + p + " ELSE (" + sql + " - " + h + ") / " + p
               + " END)";
    }

    static std::string to_real(const emitted& e)
    {
        if (e.t.base == sql_type::b::real)
            return e.sql;
        if (e.t.scale == 0)
            return "CAST(" + e.sql + " AS REAL)";
        // The trailing .0 keeps the divisor a real. A stored 1250 with scale 2 becomes 1250.0 /
        // 100.0, which is 12.5.
        return "(CAST(" + e.sql + " AS REAL) / " + pow10s(e.t.scale) + ".0)";
    }

    // Brings two operands to comparable stored forms.
    void harmonize(emitted& a, emitted& b, const node& where)
    {
        using B = sql_type::b;
        // A NULL has no scale or width to adjust, so both sides stay as they are. Callers must not
        // expect equal scales after this.
        if (a.t.base == B::null || b.t.base == B::null)
            return;
        if (a.t.base == B::num && b.t.base == B::num) {
            if (a.t.scale == b.t.scale)
                return;
            // A bound number takes the other side's scale when it is exact there.
            for (int pass = 0; pass < 2; ++pass) {
                // The right operand is tried first, then the left, so at most one side is rebound.
                // Changing a bound value leaves the SQL of the other side untouched.
                emitted& x = pass ? a : b;
                emitted& other = pass ? b : a;
                if (is_bound(x)) {
                    xbase::decimal v = bound_value(x).number();
                    // Exact means that rescaling loses nothing. Against a field with scale 2 the
                    // value 5 is rebound as 500. The value 1.234 would become 1.23, which is not
                    // equal, so it keeps its digits and the field is scaled up below.
                    if (v.rescale(other.t.scale) == v) {
                        r_.binds[size_t(bound_index(x))] =
                            sql_value::integer(static_cast<long long>(v.rescale(other.t.scale).mantissa()));
                        x.t.scale = other.t.scale;
                        return;
                    }
                }
            }
            // Otherwise the side with fewer decimals is multiplied up, never the other one cut
            // down, so no digits are lost: scale 1 against scale 3 multiplies the first side by
            // 100.
            if (a.t.scale < b.t.scale) {
                a.sql = rescale(a.sql, a.t.scale, b.t.scale);
                a.t.scale = b.t.scale;
            } else {
                b.sql = rescale(b.sql, b.t.scale, a.t.scale);
                b.t.scale = a.t.scale;
            }
            return;
        }
        if ((a.t.base == B::num && b.t.base == B::real) || (a.t.base == B::real && b.t.base == B::num)) {
            // A quotient has no fixed scale, so the whole-number side is turned into a real as
            // well. A side that is real already comes back unchanged.
            a.sql = to_real(a);
            b.sql = to_real(b);
            a.t.base = b.t.base = B::real;
            return;
        }
        if (a.t.base == B::text && b.t.base == B::text) {
            // Texts compare as if the shorter were padded with blanks.
            for (int pass = 0; pass < 2; ++pass) {
                emitted& x = pass ? a : b;
                emitted& other = pass ? b : a;
                // Against a field of known width the bound text is brought to that width and the
                // field stays bare in the SQL. For width 5, AB is bound as AB plus three blanks.
                // Blanks beyond the width are cut; a text with other characters beyond it is left
                // longer, so it cannot equal the field.
                if (is_bound(x) && other.field && other.t.width > 0) {
                    QString v = bound_value(x).text();
                    if (v.size() < other.t.width)
                        v = xbase::padr(v, other.t.width);
                    else if (xbase::rtrim(v).size() <= other.t.width)
                        v = v.left(other.t.width);
                    r_.binds[size_t(bound_index(x))] = sql_value::text(map_.to_store_utf8(v));
                    x.t.width = other.t.width;
                    return;
                }
            }
            // If the widths differ or one is unknown, trailing blanks are stripped on both sides.
            // With equal known widths the texts can be compared as they are.
            if (a.t.width != b.t.width || a.t.width < 0) {
                a.sql = "rtrim(" + a.sql + ")";
                b.sql = "rtrim(" + b.sql + ")";
            }
            return;
        }
        if (a.t.base == b.t.base)
            return;
        // A logical is stored as 0 or 1, so it compares with a number directly.
        if ((a.t.base == B::logical && b.t.base == B::num) || (a.t.base == B::num && b.t.base == B::logical))
            return;
        fail(where, QStringLiteral("values of different types are compared"));
    }

    emitted column(const node& n)
    {
        const bound_source* found = nullptr;
        int fi = -1;
        // The search goes on after a hit, because the same field name in a second table must be
        // reported as ambiguous. A qualifier narrows the search to the one table with that alias.
        for (const bound_source& s : sources) {
            if (!n.qualifier.isEmpty() && s.alias != n.qualifier)
                continue;
            int i = s.src.layout->def().field_index(n.text);
            if (i < 0)
                continue;
            if (found)
                fail(n, QStringLiteral("field %1 is in more than one table; name the table").arg(n.text));
            found = &s;
            fi = i;
        }
        if (!found) {
            // Tells an unknown table from an unknown field, so the message names the part that is
            // wrong.
            if (!n.qualifier.isEmpty()) {
                bool known = false;
                for (const bound_source& s : sources)
                    known |= s.alias == n.qualifier;
                if (!known)
                    fail(n, QStringLiteral("no table %1 in FROM").arg(n.qualifier));
            }
            fail(n, QStringLiteral("no field %1").arg(n.qualifier.isEmpty() ? n.text : n.qualifier + u'.' + n.text));
        }
        const field_def& f = found->src.layout->def().field(fi);
        emitted e;
        // The name is written as the definition spells it, quoted, and not as it was typed in the
        // statement.
        e.sql = found->sqlalias + "." + connection::quote(f.name);
        e.t = type_of_field(f);
        e.field = &f;
        return e;
    }

    // Emits a node and, through it, its operands. Compound forms come back in brackets, and
    // callers paste the result behind AND or an operator without adding their own; a new kind of
    // node must keep to that.
    emitted gen(const node& n)
    {
        using B = sql_type::b;
        switch (n.kind) {
        case node::k::literal: {
            emitted e;
            // NULL is written out as a word and takes no bind slot, so it does not count as bound.
            if (n.value.is_null()) {
                e.sql = "NULL";
                e.t.base = B::null;
                return e;
            }
            e.literal_bind = add_literal(n.value);
            e.sql = ph(e.literal_bind);
            e.t = type_of_value(n.value);
            return e;
        }
        case node::k::param: {
            if (n.param >= int(params_.size()))
                fail(n, QStringLiteral("more parameters than values"));
            emitted e;
            e.param = n.param;
            e.sql = ph(n.param);
            e.t = type_of_value(params_[size_t(n.param)]);
            return e;
        }
        case node::k::column: return column(n);
        case node::k::star: fail(n, QStringLiteral("* only in COUNT(*) or the select list"));
        case node::k::unary: {
            emitted a = gen(*n.args[0]);
            if (n.text == u"NOT") {
                a.sql = "(NOT " + a.sql + ")";
                a.t = {B::logical};
            } else {
                a.sql = "(-" + a.sql + ")";
            }
            // The SQL is no longer the bare placeholder, so the marks must go. If they stayed,
            // code that reads the bound value, such as ROUND for its digits, would see 2 where the
            // text says -2. Dropping field also makes the column count as a computed one when it
            // is named.
            a.field = nullptr;
            a.param = a.literal_bind = -1;
            return a;
        }
        case node::k::binary: return binary(n);
        case node::k::between: {
            emitted a = gen(*n.args[0]);
            emitted lo = gen(*n.args[1]);
            emitted hi = gen(*n.args[2]);
            // The tested value is adjusted to each limit on a copy of its own, since the two may
            // need different scales. Take a field with scale 2 between 1 and 2.345: the low limit
            // is rebound as 100 and the field stays bare, while for the high limit the field is
            // multiplied by 10. The two copies then differ, BETWEEN cannot express that, and two
            // comparisons are written instead.
            emitted a2 = a;
            harmonize(a, lo, n);
            harmonize(a2, hi, n);
            emitted e;
            e.sql = "(" + a.sql + (n.negated ? " NOT" : "") + " BETWEEN " + lo.sql + " AND " + hi.sql + ")";
            if (a.sql != a2.sql)
                e.sql = "(" + std::string(n.negated ? "NOT " : "") + "(" + a.sql + " >= " + lo.sql + " AND " + a2.sql + " <= " + hi.sql + "))";
            e.t = {B::logical};
            return e;
        }
        case node::k::in: {
            emitted a = gen(*n.args[0]);
            std::string list;
            std::string left = a.sql;
            for (size_t i = 1; i < n.args.size(); ++i) {
                emitted x = gen(*n.args[i]);
                emitted ac = a;
                harmonize(ac, x, n);
                left = ac.sql;
                list += (i > 1 ? ", " : "") + x.sql;
            }
            emitted e;
            e.sql = "(" + left + (n.negated ? " NOT IN (" : " IN (") + list + "))";
            e.t = {B::logical};
            return e;
        }
        case node::k::like: {
            emitted a = gen(*n.args[0]);
            emitted p = gen(*n.args[1]);
            if (a.t.base != B::text || p.t.base != B::text)
                fail(n, QStringLiteral("LIKE compares texts"));
            emitted e;
            e.sql = "(" + a.sql + (n.negated ? " NOT LIKE " : " LIKE ") + p.sql + ")";
            e.t = {B::logical};
            return e;
        }
        case node::k::isnull: {
            emitted a = gen(*n.args[0]);
            emitted e;
            e.sql = "(" + a.sql + (n.negated ? " IS NOT NULL)" : " IS NULL)");
            e.t = {B::logical};
            return e;
        }
        case node::k::case_: {
            std::string s = "(CASE";
            // An ELSE adds one argument without a partner. Two WHEN branches with an ELSE make 5
            // arguments and (5 - 1) / 2 = 2 pairs.
            const size_t pairs = (n.args.size() - (n.negated ? 1 : 0)) / 2;
            std::vector<emitted> results;
            std::vector<std::string> conds;
            for (size_t i = 0; i < pairs; ++i) {
                conds.push_back(gen(*n.args[2 * i]).sql);
                results.push_back(gen(*n.args[2 * i + 1]));
            }
            if (n.negated)
                results.push_back(gen(*n.args.back()));
            sql_type t = results[0].t;
            for (emitted& r : results) {
                if (r.t.base == B::num && t.base == B::num && r.t.scale > t.scale)
                    t.scale = r.t.scale;
                if (t.base == B::null)
                    t = r.t;
                if (r.t.base == B::text && t.base == B::text && r.t.width != t.width)
                    t.width = std::max(r.t.width, t.width);
            }
            // Results are brought to the largest scale found, so the column has one scale
            // whichever branch is taken: 1.5 and 2.25 are stored as 15 and 225 and come out as 150
            // and 225. This needs a second loop, because the final scale is known only after the
            // first has seen all the results.
            for (emitted& r : results)
                if (r.t.base == B::num && t.base == B::num)
                    r.sql = rescale(r.sql, r.t.scale, t.scale);
            for (size_t i = 0; i < pairs; ++i)
                s += " WHEN " + conds[i] + " THEN " + results[i].sql;
            if (n.negated)
                s += " ELSE " + results.back().sql;
            emitted e;
            e.sql = s + " END)";
            e.t = t;
            return e;
        }
        case node::k::func: return func(n);
        }
        fail(n, QStringLiteral("unknown expression"));
    }

    emitted binary(const node& n)
    {
        using B = sql_type::b;
        const QString& op = n.text;
        // Both operands are emitted before the operator is looked at, since their types decide
        // what + and - mean.
        emitted a = gen(*n.args[0]);
        emitted b = gen(*n.args[1]);
        emitted e;
        if (op == u"AND" || op == u"OR") {
            e.sql = "(" + a.sql + " " + op.toStdString() + " " + b.sql + ")";
            e.t = {B::logical};
            return e;
        }
        if (op == u"=" || op == u"<>" || op == u"<" || op == u"<=" || op == u">" || op == u">=") {
            harmonize(a, b, n);
            e.sql = "(" + a.sql + " " + op.toStdString() + " " + b.sql + ")";
            e.t = {B::logical};
            return e;
        }
        if (op == u"||" || (op == u"+" && a.t.base == B::text && b.t.base == B::text)) {
            if (a.t.base != B::text || b.t.base != B::text)
                fail(n, QStringLiteral("|| joins texts"));
            e.sql = "(" + a.sql + " || " + b.sql + ")";
            e.t = {B::text, 0, (a.t.width < 0 || b.t.width < 0) ? -1 : a.t.width + b.t.width};
            return e;
        }
        // Dates and times move by whole days or seconds.
        if ((a.t.base == B::date || a.t.base == B::datetime) && b.t.base == B::num && (op == u"+" || op == u"-")) {
            // The amount is rounded to a whole number first, because dates and times are stored as
            // whole days and seconds. The result keeps the type of the left side.
            e.sql = "(" + a.sql + " " + op.toStdString() + " " + rescale(b.sql, b.t.scale, 0) + ")";
            e.t = a.t;
            return e;
        }
        if (a.t.base == b.t.base && (a.t.base == B::date || a.t.base == B::datetime) && op == u"-") {
            e.sql = "(" + a.sql + " - " + b.sql + ")";
            // The difference comes out in the unit of the operands: days between two dates,
            // seconds between two datetimes.
            e.t = {B::num, 0};
            return e;
        }
        const bool numeric = (a.t.base == B::num || a.t.base == B::real || a.t.base == B::null)
                             && (b.t.base == B::num || b.t.base == B::real || b.t.base == B::null);
        if (!numeric)
            fail(n, QStringLiteral("arithmetic needs numbers"));
        // A division is carried out in reals even for two whole numbers, so 7 / 2 gives 3.5 and
        // not 3.
        if (a.t.base == B::real || b.t.base == B::real || op == u"/") {
            e.sql = "(" + to_real(a) + " " + op.toStdString() + " " + to_real(b) + ")";
            e.t = {B::real};
            return e;
        }
        if (op == u"*") {
            e.sql = "(" + a.sql + " * " + b.sql + ")";
            // The scales add up and nothing has to be adjusted beforehand: 1.5 * 2.25 is 15 * 225
            // = 3375 with scale 3, which reads 3.375.
            e.t = {B::num, a.t.scale + b.t.scale};
            return e;
        }
        if (op == u"%") {
            harmonize(a, b, n);
            e.sql = "(" + a.sql + " % " + b.sql + ")";
            e.t = {B::num, a.t.scale};
            return e;
        }
        harmonize(a, b, n);
        e.sql = "(" + a.sql + " " + op.toStdString() + " " + b.sql + ")";
        // The scales are equal by now unless one side is NULL, which harmonize() leaves alone; the
        // larger one then belongs to the number.
        e.t = {B::num, std::max(a.t.scale, b.t.scale)};
        return e;
    }

    emitted func(const node& n)
    {
        using B = sql_type::b;
        const QString& f = n.text;
        auto argc = [&](size_t lo, size_t hi) {
            if (n.args.size() < lo || n.args.size() > hi)
                fail(n, QStringLiteral("%1 takes %2 arguments").arg(f).arg(lo == hi ? QString::number(lo) : QStringLiteral("%1 to %2").arg(lo).arg(hi)));
        };
        emitted e;
        if (f == u"COUNT") {
            argc(1, 1);
            if (!aggregates_allowed)
                fail(n, QStringLiteral("no aggregate here"));
            if (n.args[0]->kind == node::k::star)
                e.sql = "count(*)";
            else
                e.sql = std::string("count(") + (n.distinct ? "DISTINCT " : "") + gen(*n.args[0]).sql + ")";
            e.t = {B::num, 0};
            return e;
        }
        if (f == u"SUM" || f == u"MIN" || f == u"MAX" || f == u"AVG") {
            argc(1, 1);
            if (!aggregates_allowed)
                fail(n, QStringLiteral("no aggregate here"));
            emitted a = gen(*n.args[0]);
            std::string dist = n.distinct ? "DISTINCT " : "";
            if (f == u"AVG") {
                if (a.t.base != B::num && a.t.base != B::real)
                    fail(n, QStringLiteral("AVG of a number"));
                // The operand is made a real before averaging, which also removes its scale, so
                // the mean is a true value and not a count of units.
                e.sql = "avg(" + dist + to_real(a) + ")";
                e.t = {B::real};
                return e;
            }
            if (f == u"SUM" && a.t.base != B::num && a.t.base != B::real)
                fail(n, QStringLiteral("SUM of a number"));
            e.sql = f.toLower().toStdString() + "(" + dist + a.sql + ")";
            // The result is in the same stored form as the operand: a sum of values with scale 2
            // is again a whole number with scale 2.
            e.t = a.t;
            return e;
        }
        if (f == u"COALESCE") {
            if (n.args.empty())
                fail(n, QStringLiteral("COALESCE takes arguments"));
            std::vector<emitted> xs;
            for (auto& a : n.args)
                xs.push_back(gen(*a));
            for (size_t i = 1; i < xs.size(); ++i)
                harmonize(xs[0], xs[i], n);
            std::string s = "coalesce(";
            for (size_t i = 0; i < xs.size(); ++i)
                s += (i ? ", " : "") + xs[i].sql;
            e.sql = s + ")";
            e.t = xs[0].t;
            // The result takes the type of the first argument that is not a NULL, as a leading
            // NULL says nothing about the column.
            for (auto& x : xs)
                if (e.t.base == B::null)
                    e.t = x.t;
            return e;
        }
        if (f == u"UPPER" || f == u"LOWER" || f == u"TRIM" || f == u"LTRIM" || f == u"RTRIM") {
            argc(1, 1);
            emitted a = gen(*n.args[0]);
            if (a.t.base != B::text)
                fail(n, QStringLiteral("%1 of a text").arg(f));
            // UPPER and LOWER go to functions that are not standard SQL, so the connection that
            // runs the statement has to provide them.
            static const std::map<QString, std::string> names{{QStringLiteral("UPPER"), "hq_upper"},
                                                              {QStringLiteral("LOWER"), "hq_lower"},
                                                              {QStringLiteral("TRIM"), "trim"},
                                                              {QStringLiteral("LTRIM"), "ltrim"},
                                                              {QStringLiteral("RTRIM"), "rtrim"}};
            e.sql = names.at(f) + "(" + a.sql + ")";
            // Changing the case keeps the width, while trimming makes it unknown. Comparisons then
            // strip blanks, and a result column gets the widest text field.
            e.t = {B::text, 0, (f == u"UPPER" || f == u"LOWER") ? a.t.width : -1};
            return e;
        }
        if (f == u"SUBSTR") {
            argc(2, 3);
            emitted a = gen(*n.args[0]);
            emitted s = gen(*n.args[1]);
            if (a.t.base != B::text || s.t.base != B::num)
                fail(n, QStringLiteral("SUBSTR(text, start [, length])"));
            std::string sql = "substr(" + a.sql + ", " + rescale(s.sql, s.t.scale, 0);
            int width = -1;
            if (n.args.size() == 3) {
                emitted l = gen(*n.args[2]);
                if (l.t.base != B::num)
                    fail(n, QStringLiteral("SUBSTR length is a number"));
                sql += ", " + rescale(l.sql, l.t.scale, 0);
                // The width of the column is known in advance only if the length is a plain
                // parameter or literal; with a computed length it stays unknown.
                if (is_bound(l))
                    width = int(bound_value(l).number().to_int());
            }
            e.sql = sql + ")";
            e.t = {B::text, 0, width};
            return e;
        }
        if (f == u"LENGTH") {
            argc(1, 1);
            emitted a = gen(*n.args[0]);
            e.sql = "length(" + a.sql + ")";
            e.t = {B::num, 0};
            return e;
        }
        if (f == u"ABS") {
            argc(1, 1);
            emitted a = gen(*n.args[0]);
            e.sql = "abs(" + a.sql + ")";
            e.t = a.t;
            return e;
        }
        if (f == u"ROUND") {
            argc(2, 2);
            emitted a = gen(*n.args[0]);
            emitted d = gen(*n.args[1]);
            if (!is_bound(d) || d.t.base != B::num)
                fail(n, QStringLiteral("ROUND takes a fixed number of digits"));
            // The digit count is read now and not when the statement runs, because it sets the
            // scale of the column. It must be a bare parameter or literal; a negative count can
            // come only as a parameter, since -2 in the text is a minus applied to a literal.
            int digits = int(bound_value(d).number().to_int());
            if (a.t.base == B::real) {
                if (digits < 0 || digits > 12)
                    fail(n, QStringLiteral("ROUND of a quotient to 0..12 digits"));
                // The rounded quotient goes back to a whole number of units. 7 / 3 to 2 digits is
                // 2.3333 * 100, rounded to 233, with scale 2.
                e.sql = "CAST(round(" + a.sql + " * " + pow10s(digits) + ") AS INTEGER)";
                e.t = {B::num, digits};
                return e;
            }
            if (a.t.base != B::num)
                fail(n, QStringLiteral("ROUND of a number"));
            // The number has no more digits than asked for, so there is nothing to round and the
            // scale is not widened.
            if (digits >= a.t.scale)
                return a;
            // With negative digits the value is first divided down and then multiplied back to
            // scale 0. For 1234.56 and -2, the stored 123456 is divided by 10000 with rounding,
            // giving 12, and 12 * 100 is 1200.
            e.sql = rescale(a.sql, a.t.scale, digits);
            e.t = {B::num, std::max(digits, 0)};
            if (digits < 0)
                e.sql = "(" + e.sql + " * " + pow10s(-digits) + ")";
            return e;
        }
        fail(n, QStringLiteral("unknown function %1").arg(f));
    }

private:
    // A copy of the given values, as literals are appended to it. The caller's list stays as it
    // was.
    std::vector<xbase::value> params_;
    const code_page_map& map_;
    // Belongs to the caller and is filled while emitting, so it must outlive the emitter.
    sql_translator::result& r_;
};

// The field a result column becomes, and the SQL that gives its stored form.
field_def result_field(const QString& name, const emitted& e, std::string& sql)
{
    using B = sql_type::b;
    field_def f;
    f.name = name;
    switch (e.t.base) {
    case B::text:
        f.type = kind::text;
        // A text of unknown width gets 254 characters, and longer ones are limited to the same
        // number.
        f.width = e.t.width > 0 ? std::min(e.t.width, 254) : 254;
        break;
    case B::num:
        f.type = kind::number;
        f.width = 20;
        f.decimals = std::min(e.t.scale, 18);
        break;
    case B::real:
        f.type = kind::number;
        f.width = 20;
        f.decimals = 6;
        // A real has no stored form of its own in the result, so it is turned into a number with 6
        // decimals: 1 / 3 becomes 333333. This changes the SQL handed in by reference, so the
        // caller has to put sql into the select list after this call and not before.
        sql = "CAST(round(" + sql + " * 1000000) AS INTEGER)";
        break;
    case B::date: f.type = kind::date; break;
    case B::datetime: f.type = kind::datetime; break;
    case B::logical: f.type = kind::logical; break;
    case B::null:
    case B::unknown:
        f.type = kind::text;
        f.width = 1;
        break;
    }
    return f;
}

}  // namespace

sql_translator::sql_translator(resolver r, const code_page_map& map) : resolve_(std::move(r)), map_(&map) {}

sql_translator::result sql_translator::translate(const QString& text, const std::vector<xbase::value>& params)
{
    parser p(text);
    result r;
    // From here on r holds the given values in their default stored form. Emitting expressions may
    // add further binds or rewrite these.
    emitter em(params, *map_, r);

    // Resolves a table name and registers it as the next source. An unknown name throws with the
    // position of the name in the text.
    auto bind_source = [&](const QString& name, const QString& alias, int pos) {
        std::optional<source> s = resolve_(name);
        if (!s)
            throw error(errc::sql, name, {}, QStringLiteral("position %1: no table or cursor %2").arg(pos + 1).arg(name));
        bound_source b;
        b.alias = (alias.isEmpty() ? name : alias).toLower();
        // A table joined with itself needs a different alias for each use, otherwise a qualifier
        // would not tell the two apart.
        for (const bound_source& other : em.sources)
            if (other.alias == b.alias)
                throw error(errc::sql, name, {}, QStringLiteral("the name %1 is used twice in FROM").arg(b.alias));
        b.src = *s;
        // The SQL uses t1, t2 and so on in the order of FROM, so the names and aliases of the
        // statement need not be valid or unique for the store.
        b.sqlalias = connection::quote(QStringLiteral("t%1").arg(em.sources.size() + 1));
        em.sources.push_back(b);
    };

    // Runs last in each kind of statement, once the whole text is read and the count of parameters
    // is final. The count must match exactly here; the test in gen() cannot ensure that, since
    // literals are appended to the same list as the given values.
    auto check_end = [&] {
        if (!p.at_end())
            p.fail(QStringLiteral("the end of the statement"));
        if (p.params() != int(params.size()))
            throw error(errc::sql, {}, {},
                        QStringLiteral("the statement has %1 parameters, %2 values were given").arg(p.params()).arg(params.size()));
    };

    if (p.accept_kw("SELECT")) {
        r.k = result::kind::select;
        bool distinct = p.accept_kw("DISTINCT");
        // The select list is read first and emitted once the sources are known.
        struct raw_item {
            node_ptr e;
            QString as;
            bool star = false;
            QString star_of;
        };
        std::vector<raw_item> items;
        do {
            raw_item it;
            if (p.accept_op("*")) {
                it.star = true;
            } else {
                it.e = p.expr();
                // A bare * was taken above, because expr() would not accept it. A star with a
                // table name comes out of expr() as a node and is unpacked here.
                if (it.e->kind == node::k::star) {
                    it.star = true;
                    it.star_of = it.e->qualifier;
                } else if (p.accept_kw("AS")) {
                    it.as = p.ident().toLower();
                } else if (p.peek().k == token::t::ident && !p.at_kw("FROM")) {
                    // AS may be left out. Any word other than FROM is then taken as the name of
                    // the column.
                    it.as = p.ident().toLower();
                }
            }
            items.push_back(std::move(it));
        } while (p.accept_op(","));
        p.expect_kw("FROM");
        std::vector<from_item> from;
        auto read_source = [&](int join) {
            from_item f;
            int pos = p.peek().pos;
            f.name = p.ident();
            f.join = join;
            // Without AS, a word behind the table is taken as its alias unless it begins one of
            // the clauses listed here. A keyword for a new clause must be added to this list, or
            // it would be swallowed as an alias.
            if (p.accept_kw("AS"))
                f.alias = p.ident();
            else if (p.peek().k == token::t::ident && !p.at_kw("WHERE") && !p.at_kw("GROUP") && !p.at_kw("ORDER")
                     && !p.at_kw("JOIN") && !p.at_kw("INNER") && !p.at_kw("LEFT") && !p.at_kw("ON") && !p.at_kw("HAVING")
                     && !p.at_kw("LIMIT"))
                f.alias = p.ident();
            // The source is registered before the entry is added to from, and nowhere else in a
            // SELECT, which keeps the two lists parallel.
            bind_source(f.name, f.alias, pos);
            from.push_back(std::move(f));
        };
        read_source(0);
        for (;;) {
            if (p.accept_op(",")) {
                read_source(0);
                continue;
            }
            int join = 0;
            if (p.accept_kw("INNER")) {
                join = 1;
                p.expect_kw("JOIN");
            } else if (p.accept_kw("LEFT")) {
                join = 2;
                p.accept_kw("OUTER");
                p.expect_kw("JOIN");
            } else if (p.accept_kw("JOIN")) {
                join = 1;
            } else {
                break;
            }
            read_source(join);
            p.expect_kw("ON");
            // Conditions are only parsed at this point and emitted after all the tables are known.
            from.back().on = p.expr();
        }
        node_ptr where, having;
        std::vector<node_ptr> group;
        std::vector<order_item> order;
        QString limit;
        if (p.accept_kw("WHERE"))
            where = p.expr();
        if (p.accept_kw("GROUP")) {
            p.expect_kw("BY");
            do
                group.push_back(p.expr());
            while (p.accept_op(","));
        }
        if (p.accept_kw("HAVING"))
            having = p.expr();
        if (p.accept_kw("ORDER")) {
            p.expect_kw("BY");
            do {
                order_item o;
                o.e = p.expr();
                if (p.accept_kw("DESC"))
                    o.desc = true;
                else
                    p.accept_kw("ASC");
                order.push_back(std::move(o));
            } while (p.accept_op(","));
        }
        if (p.accept_kw("LIMIT")) {
            if (p.peek().k != token::t::number)
                p.fail(QStringLiteral("a number"));
            // The number token may hold a decimal point, which toLongLong refuses, so LIMIT 10.5
            // ends in an error. A sign is an operator token and has been refused before.
            limit = p.take().text;
            bool ok = false;
            limit.toLongLong(&ok);
            if (!ok)
                p.fail(QStringLiteral("a whole number"));
        }
        std::string sel;
        // names, r.columns and the text in sel grow together, one entry per column. The position
        // of a name in names is used further down as the column number.
        std::vector<QString> names;
        auto add_column = [&](const QString& name0, emitted e) {
            QString name = name0;
            int n = 2;
            auto taken = [&](const QString& x) { return std::find(names.begin(), names.end(), x) != names.end(); };
            // A repeated name gets a number counted from the original one: id, id_2, id_3.
            while (taken(name))
                name = QStringLiteral("%1_%2").arg(name0).arg(n++);
            names.push_back(name);
            std::string sql = e.sql;
            r.columns.push_back(result_field(name, e, sql));
            sel += (sel.empty() ? "" : ", ") + sql;
        };
        int exp_no = 0;
        for (raw_item& it : items) {
            // A star is expanded here into the fields of the tables it covers, in the order of
            // FROM, so r.columns describes each column the statement returns.
            if (it.star) {
                bool any = false;
                for (const bound_source& s : em.sources) {
                    if (!it.star_of.isEmpty() && s.alias != it.star_of)
                        continue;
                    any = true;
                    for (const field_def& f : s.src.layout->def().fields()) {
                        emitted e;
                        e.sql = s.sqlalias + "." + connection::quote(f.name);
                        e.t = emitter::type_of_field(f);
                        if (f.type == kind::memo) {
                            // Memos keep their own kind in the result.
                            names.push_back(f.name);
                            r.columns.push_back(f);
                            sel += (sel.empty() ? "" : ", ") + e.sql;
                            continue;
                        }
                        add_column(f.name, e);
                    }
                }
                if (!any)
                    throw error(errc::sql, it.star_of, {}, QStringLiteral("no table %1 in FROM").arg(it.star_of));
                continue;
            }
            emitted e = em.gen(*it.e);
            QString name = it.as;
            // A plain field lends its name to the column; other expressions are numbered on their
            // own count. SELECT a + b, a, a * 2 yields exp_1, a and exp_2.
            if (name.isEmpty())
                name = e.field ? e.field->name : QStringLiteral("exp_%1").arg(++exp_no);
            // A memo taken as it is keeps its full definition. With an AS name it goes through
            // add_column() and becomes a text column.
            if (e.field && e.field->type == kind::memo && it.as.isEmpty()) {
                names.push_back(name);
                r.columns.push_back(*e.field);
                sel += (sel.empty() ? "" : ", ") + e.sql;
                continue;
            }
            add_column(name, e);
        }
        std::string sql = std::string("SELECT ") + (distinct ? "DISTINCT " : "") + sel + " FROM ";
        // Rows marked as deleted stay in the tables, so a SELECT has to leave them out itself.
        // This collects the test for the tables that have no ON condition.
        std::string live;
        for (size_t i = 0; i < from.size(); ++i) {
            const bound_source& s = em.sources[i];
            std::string src = s.src.qualified + " AS " + s.sqlalias;
            if (i == 0) {
                sql += src;
                live = s.sqlalias + "._del = 0";
            } else if (from[i].join == 0) {
                sql += ", " + src;
                live += " AND " + s.sqlalias + "._del = 0";
            } else {
                em.aggregates_allowed = false;
                std::string on = em.gen(*from[i].on).sql;
                em.aggregates_allowed = true;
                // For a joined table the deletion test belongs in ON. In WHERE it would also drop
                // the rows of a LEFT JOIN that found no partner, as their _del is NULL and not 0.
                sql += (from[i].join == 2 ? " LEFT JOIN " : " JOIN ") + src + " ON (" + on + " AND " + s.sqlalias + "._del = 0)";
            }
        }
        if (where) {
            em.aggregates_allowed = false;
            // The condition can follow AND directly, because gen() returns an OR already in
            // brackets.
            sql += " WHERE " + live + " AND " + em.gen(*where).sql;
            em.aggregates_allowed = true;
        } else {
            sql += " WHERE " + live;
        }
        auto by_name_or_expr = [&](const node& n) -> std::string {
            // A result column named in GROUP BY / ORDER BY stands for its position.
            if (n.kind == node::k::column && n.qualifier.isEmpty()) {
                // A field of a table wins over a result column of the same name. With UPPER(name)
                // AS name, ORDER BY name sorts by the stored field.
                bool is_field = false;
                for (const bound_source& s : em.sources)
                    is_field |= s.src.layout->def().field_index(n.text) >= 0;
                auto it = std::find(names.begin(), names.end(), n.text);
                if (!is_field && it != names.end())
                    return std::to_string(it - names.begin() + 1);
            }
            // A number here means a column position and is written into the SQL as digits. Sent
            // through gen() it would become a placeholder, which is a constant value and not a
            // position.
            if (n.kind == node::k::literal && n.value.is_numeric())
                return std::to_string(n.value.number().to_int());
            return em.gen(n).sql;
        };
        if (!group.empty()) {
            std::string g;
            for (auto& x : group)
                g += (g.empty() ? "" : ", ") + by_name_or_expr(*x);
            sql += " GROUP BY " + g;
        }
        // Aggregates are allowed again at this point, which HAVING and ORDER BY need.
        if (having)
            sql += " HAVING " + em.gen(*having).sql;
        if (!order.empty()) {
            std::string o;
            for (auto& x : order)
                o += (o.empty() ? "" : ", ") + by_name_or_expr(*x.e) + (x.desc ? " DESC" : "");
            sql += " ORDER BY " + o;
        }
        if (!limit.isEmpty())
            sql += " LIMIT " + std::to_string(limit.toLongLong());
        r.sql = sql;
        check_end();
        return r;
    }

    // No SQL text is built for an INSERT. The result carries field numbers and finished values
    // side by side, in insert_fields and insert_values.
    if (p.accept_kw("INSERT")) {
        r.k = result::kind::insert;
        p.expect_kw("INTO");
        int pos = p.peek().pos;
        QString table = p.ident();
        bind_source(table, {}, pos);
        r.target = em.sources[0].src;
        const table_def& def = r.target.layout->def();
        std::vector<int> fields;
        if (p.accept_op("(")) {
            do {
                QString f = p.ident();
                int i = def.field_index(f);
                if (i < 0)
                    throw error(errc::sql, table, {}, QStringLiteral("no field %1").arg(f));
                fields.push_back(i);
            } while (p.accept_op(","));
            p.expect_op(")");
        } else {
            // Without a field list the values belong to the fields in the order of the definition,
            // leaving out the ones that number themselves.
            for (int i = 0; i < def.field_count(); ++i)
                if (!def.field(i).autoinc)
                    fields.push_back(i);
        }
        p.expect_kw("VALUES");
        p.expect_op("(");
        size_t k = 0;
        do {
            // The expression is parsed in full but not emitted: its value is taken right here, so
            // only a parameter, a literal or a minus in front of a numeric literal will do.
            node_ptr v = p.expr();
            xbase::value val;
            if (v->kind == node::k::param) {
                if (v->param >= int(params.size()))
                    throw error(errc::sql, table, {}, QStringLiteral("more parameters than values"));
                val = params[size_t(v->param)];
            } else if (v->kind == node::k::literal) {
                val = v->value;
            } else if (v->kind == node::k::unary && v->text == u"-" && v->args[0]->kind == node::k::literal
                       && v->args[0]->value.is_numeric()) {
                val = xbase::value(-v->args[0]->value.number());
            } else {
                throw error(errc::sql, table, {}, QStringLiteral("VALUES takes parameters and literals"));
            }
            // Tested before fields[k] is read. Too few values can be noticed only after the
            // closing bracket.
            if (k >= fields.size())
                throw error(errc::sql, table, {}, QStringLiteral("more values than fields"));
            const field_def& f = def.field(fields[k]);
            // A number is refused for a text field instead of being turned into digits.
            if (val.is_numeric() && f.type == kind::text)
                throw error(errc::sql, table, {}, QStringLiteral("field %1 is text").arg(f.name));
            r.insert_fields.push_back(fields[k]);
            // A NULL is stored as the blank of the field; other values are fitted to the field by
            // conform().
            r.insert_values.push_back(val.is_null() ? f.blank() : f.conform(val, table));
            ++k;
        } while (p.accept_op(","));
        p.expect_op(")");
        if (k != fields.size())
            throw error(errc::sql, table, {}, QStringLiteral("%1 fields, %2 values").arg(fields.size()).arg(k));
        check_end();
        return r;
    }

    const bool is_update = p.accept_kw("UPDATE");
    if (is_update || p.accept_kw("DELETE")) {
        r.k = is_update ? result::kind::update : result::kind::remove;
        if (!is_update)
            p.expect_kw("FROM");
        int pos = p.peek().pos;
        QString table = p.ident();
        bind_source(table, {}, pos);
        r.target = em.sources[0].src;
        // The target is named plainly in UPDATE/DELETE.
        em.sources[0].sqlalias = r.target.qualified;
        // A single row is changed or removed at a time, so aggregates stay off for SET and WHERE
        // alike.
        em.aggregates_allowed = false;
        const table_def& def = r.target.layout->def();
        if (is_update) {
            p.expect_kw("SET");
            std::string set;
            do {
                QString f = p.ident();
                int fi = def.field_index(f);
                if (fi < 0)
                    throw error(errc::sql, table, {}, QStringLiteral("no field %1").arg(f));
                const field_def& fd = def.field(fi);
                // Fields that number themselves cannot be assigned, so the check comes before the
                // value is even parsed.
                if (fd.autoinc)
                    throw error(errc::sql, table, {}, QStringLiteral("field %1 is numbered by the store").arg(f));
                p.expect_op("=");
                node_ptr v = p.expr();
                emitted e = em.gen(*v);
                sql_type want = emitter::type_of_field(fd);
                std::string value_sql;
                using B = sql_type::b;
                // Here the right side is a lone parameter or literal. Its value is fitted to the
                // field now, and its bind is replaced by the field's encoding, so the SQL needs
                // nothing but the placeholder. Computed values are known only when the statement
                // runs and are fitted by SQL in the branches below.
                if (em.is_bound(e) && !em.bound_value(e).is_null()) {
                    // A value given: conformed here like a REPLACE.
                    xbase::value c = fd.conform(em.bound_value(e), table);
                    r.binds[size_t(em.bound_index(e))] = field_codec::encode(fd, c, *map_);
                    value_sql = e.sql;
                } else if (e.t.base == B::null) {
                    throw error(errc::sql, table, {}, QStringLiteral("field %1 cannot be NULL").arg(f));
                } else if (want.base == B::text) {
                    if (e.t.base != B::text)
                        throw error(errc::sql, table, {}, QStringLiteral("field %1 is text").arg(f));
                    // A text field is stored at its full width. Adding that many blanks and
                    // cutting at the width handles short and long values alike: for width 5, AB
                    // becomes AB with three blanks. A memo has no fixed width and is stored as it
                    // is.
                    value_sql = fd.type == kind::memo ? e.sql
                                                      : "substr(" + e.sql + " || '" + std::string(size_t(fd.width), ' ') + "', 1, "
                                                            + std::to_string(fd.width) + ")";
                } else if (want.base == B::num) {
                    // The value is brought to the scale of the field with rounding. 12.345 for a
                    // field with scale 2 is held as 12345 and stored as (12345 + 5) / 10 = 1235,
                    // which reads 12.35.
                    if (e.t.base == B::real)
                        value_sql = "CAST(round(" + e.sql + " * " + pow10s(want.scale) + ") AS INTEGER)";
                    else if (e.t.base == B::num)
                        value_sql = emitter::rescale(e.sql, e.t.scale, want.scale);
                    else
                        throw error(errc::sql, table, {}, QStringLiteral("field %1 is a number").arg(f));
                } else {
                    // Dates, datetimes and logicals have no scale or width to adjust, so the type
                    // has to match exactly.
                    if (e.t.base != want.base)
                        throw error(errc::sql, table, {}, QStringLiteral("field %1 takes another type").arg(f));
                    value_sql = e.sql;
                }
                set += (set.empty() ? "" : ", ") + connection::quote(fd.name) + " = " + value_sql;
            } while (p.accept_op(","));
            r.set = set;
        }
        // A condition that holds for every row, so where is a usable expression even if the text
        // has no WHERE.
        r.where = "1";
        if (p.accept_kw("WHERE"))
            r.where = em.gen(*p.expr()).sql;
        check_end();
        return r;
    }
    // Reached if the text begins with none of the four words, and also for an empty text, where
    // the message says that the end was found.
    p.fail(QStringLiteral("SELECT, INSERT, UPDATE or DELETE"));
}

}  // namespace db

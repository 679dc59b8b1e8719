#include "platform/db/condition_sql.h"

#include "platform/db/internal/code_page_map.h"
#include "platform/expr/program.h"
#include "platform/expr/syntax_node.h"

namespace db {

namespace {

using expr::syntax_node;
using xbase::kind;

// A translated part: its SQL, its kind and, for a text constant, the constant.
struct part {
    enum class of { text, number, logical } k = of::logical;
    QString sql;
    bool constant = false;
    xbase::value value;  // the constant
};

class translation {
public:
    translation(const sql_column_resolver& columns, const xbase::settings& set) : columns_(columns), set_(set) {}

    std::optional<part> gen(const syntax_node& n)
    {
        switch (n.k) {
        case syntax_node::kind::literal: return constant(n.value);
        case syntax_node::kind::name: return column(n);
        case syntax_node::kind::call: return call(n);
        case syntax_node::kind::unary: return unary(n);
        case syntax_node::kind::binary: return binary(n);
        default: return std::nullopt;
        }
    }

    std::vector<xbase::value> params;

private:
    QString bind(const xbase::value& v)
    {
        params.push_back(v);
        return QStringLiteral("?");
    }

    std::optional<part> constant(const xbase::value& v)
    {
        part p;
        p.constant = true;
        p.value = v;
        if (v.type() == kind::text) {
            // Only a text the code page holds: another character is stored as "?", which a
            // stored "?" would then equal. Each character is one of the store's, as SUBSTR
            // counts them.
            const code_page_map& map = code_page_map::get(set_.code_page);
            if (map.from_store(map.to_store(v.text())) != v.text())
                return std::nullopt;
            p.k = part::of::text;
        } else if (v.is_numeric()) {
            p.k = part::of::number;
        } else if (v.is_logical()) {
            p.k = part::of::logical;
            p.sql = v.logical() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            return p;
        } else {
            return std::nullopt;
        }
        p.sql = bind(v);
        return p;
    }

    std::optional<part> column(const syntax_node& n)
    {
        const std::optional<sql_column> c = columns_(n.name);
        if (!c)
            return std::nullopt;
        part p;
        p.sql = c->sql;
        switch (c->field.type) {
        case kind::text: p.k = part::of::text; break;
        case kind::number:
        case kind::integer:
        case kind::currency: p.k = part::of::number; break;
        default: return std::nullopt;  // logical fields: the stores hold them in forms of their own

        }
        return p;
    }

    std::optional<part> call(const syntax_node& n)
    {
        const QString& f = n.text;  // lower case, as written
        if (f == u"alltrim" || f == u"ltrim" || f == u"rtrim" || f == u"trim") {
            if (n.args.size() != 1)
                return std::nullopt;
            std::optional<part> a = gen(*n.args[0]);
            if (!a || a->k != part::of::text)
                return std::nullopt;
            part p;
            p.k = part::of::text;
            p.sql = (f == u"alltrim" ? QStringLiteral("TRIM(") : f == u"ltrim" ? QStringLiteral("LTRIM(") : QStringLiteral("RTRIM("))
                    + a->sql + u')';
            return p;
        }
        if (f == u"inlist") {
            if (n.args.size() < 2)
                return std::nullopt;
            QString sql;
            for (size_t i = 1; i < n.args.size(); ++i) {
                // the value is written again for each comparison: its parameters follow it
                std::optional<part> x = gen(*n.args[0]);
                std::optional<part> y = x ? gen(*n.args[i]) : std::nullopt;
                std::optional<part> c = x && y ? compare(QStringLiteral("="), *x, *y) : std::nullopt;
                if (!c)
                    return std::nullopt;
                sql += (i > 1 ? QStringLiteral(" OR ") : QString()) + c->sql;
            }
            part p;
            p.sql = u'(' + sql + u')';
            return p;
        }
        return std::nullopt;
    }

    std::optional<part> unary(const syntax_node& n)
    {
        if (n.args.size() != 1)
            return std::nullopt;
        if (n.text == u"-" && n.args[0]->k == syntax_node::kind::literal && n.args[0]->value.is_numeric())
            return constant(xbase::value(-n.args[0]->value.number()));
        if (n.text != u"NOT")
            return std::nullopt;
        std::optional<part> a = gen(*n.args[0]);
        if (!a || a->k != part::of::logical)
            return std::nullopt;
        part p;
        p.sql = QStringLiteral("(NOT ") + a->sql + u')';
        return p;
    }

    std::optional<part> binary(const syntax_node& n)
    {
        if (n.args.size() != 2)
            return std::nullopt;
        std::optional<part> a = gen(*n.args[0]);
        std::optional<part> b = a ? gen(*n.args[1]) : std::nullopt;
        if (!a || !b)
            return std::nullopt;
        if (n.text == u"AND" || n.text == u"OR") {
            if (a->k != part::of::logical || b->k != part::of::logical)
                return std::nullopt;
            part p;
            p.sql = u'(' + a->sql + u' ' + n.text + u' ' + b->sql + u')';
            return p;
        }
        return compare(n.text, *a, *b);
    }

    // a and b are translated in this order (their parameters are in place).
    std::optional<part> compare(const QString& op, const part& a, const part& b)
    {
        part p;
        if (a.k == part::of::number && b.k == part::of::number) {
            if (op != u"=" && op != u"==" && op != u"<>" && op != u"<" && op != u">" && op != u"<=" && op != u">=")
                return std::nullopt;
            p.sql = u'(' + a.sql + u' ' + (op == u"==" ? QStringLiteral("=") : op) + u' ' + b.sql + u')';
            return p;
        }
        if (a.k != part::of::text || b.k != part::of::text)
            return std::nullopt;
        // The subset compares texts as if the shorter were padded with blanks: the dialect's
        // ==, and its = under SET EXACT ON.
        if (op == u"==" || ((op == u"=" || op == u"<>") && set_.exact)) {
            p.sql = u'(' + a.sql + QStringLiteral(" = ") + b.sql + u')';
        } else if (op == u"=" || op == u"<>") {
            // SET EXACT OFF: the left text begins with the right one, which the subset can
            // take as it stands only for a constant without trailing blanks; its first
            // characters then equal it exactly (a shorter text is never equal).
            if (!b.constant || a.constant)
                return std::nullopt;
            const QString t = b.value.text();
            if (t.isEmpty() || xbase::rtrim(t).size() != t.size())
                return std::nullopt;
            // the constant's parameter goes after the length's
            params.pop_back();
            const QString length = bind(xbase::value(xbase::decimal(qint64(t.size()))));
            const QString text = bind(b.value);
            p.sql = QStringLiteral("(SUBSTR(") + a.sql + QStringLiteral(", 1, ") + length + QStringLiteral(") = ") + text + u')';
        } else {
            return std::nullopt;
        }
        if (op == u"<>")
            p.sql = QStringLiteral("(NOT ") + p.sql + u')';
        return p;
    }

    const sql_column_resolver& columns_;
    const xbase::settings& set_;
};

}  // namespace

std::optional<sql_condition> condition_sql(const QString& expression, const sql_column_resolver& columns,
                                           const xbase::settings& set)
{
    const expr::program prog = expr::program::try_compile(expression, expr::program::mode::expression, nullptr);
    const syntax_node* root = prog.syntax();
    if (!root)
        return std::nullopt;
    translation t(columns, set);
    const std::optional<part> p = t.gen(*root);
    if (!p || p->k != part::of::logical)
        return std::nullopt;
    return sql_condition{p->sql, std::move(t.params)};
}

}  // namespace db

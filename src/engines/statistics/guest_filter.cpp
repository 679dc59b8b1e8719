/*
 * Turns a condition typed in xBase or SQL style into an SQL condition with bound values, and reads
 * lists of column names with an optional direction. lex() cuts the text into tokens, and the
 * parser walks them once, with a method per level of precedence that returns finished SQL text.
 * Literals become "?" and go to params_ in the order they are met, while columns are looked up in
 * a column_scope and written as table.field. Whatever does not fit ends in a query_error carrying
 * the text and the reason.
 */
#include "engines/statistics/guest_filter.h"

#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

namespace engines::statistics {

namespace {

enum class tk { name, number, text, date, op, lparen, rparen, comma, end };

struct token {
    tk kind;
    QString text;   // upper-cased for names and operators; the contents for texts
    QString raw;
};

[[noreturn]] void refuse(const QString& text, const QString& why) { throw query_error(text, why); }

std::vector<token> lex(const QString& s)
{
    std::vector<token> out;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_' || s[j] == u'.'))
                ++j;
            const QString w = s.mid(i, j - i);
            // One dot at most parts a table from its column, so column_of() can split at the first
            // one. A dotted operator therefore needs a blank before it: a.AND.b is read as one
            // name and refused.
            if (w.endsWith(u'.') || w.contains(QStringLiteral("..")) || w.count(u'.') > 1)
                refuse(s, QStringLiteral("unreadable name %1").arg(w));
            out.push_back({tk::name, w.toUpper(), w});
            i = j;
            continue;
        }
        if (c == u'.' && i + 1 < n && s[i + 1].isLetter()) {
            // .AND. .OR. .NOT. .T. .F.
            const qsizetype j = s.indexOf(u'.', i + 1);
            if (j < 0)
                refuse(s, QStringLiteral("unreadable text at %1").arg(i + 1));
            const QString w = s.mid(i + 1, j - i - 1).toUpper();
            // AND, OR and NOT lose their dots, so the parser meets the same token as for the bare
            // word. The truth values below keep theirs, because a bare T may be a column.
            if (w == u"AND" || w == u"OR" || w == u"NOT")
                out.push_back({tk::name, w, w});
            else if (w == u"T" || w == u"F" || w == u"Y" || w == u"N")
                out.push_back({tk::name, (w == u"T" || w == u"Y") ? QStringLiteral(".T.") : QStringLiteral(".F."), w});
            else
                refuse(s, QStringLiteral("unknown word .%1.").arg(w));
            i = j + 1;
            continue;
        }
        if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            qsizetype j = i;
            // Takes digits and dots alike, so 1.2.3 becomes one token; whether it is a number is
            // decided by decimal::parse in operand().
            while (j < n && (s[j].isDigit() || s[j] == u'.'))
                ++j;
            out.push_back({tk::number, s.mid(i, j - i), s.mid(i, j - i)});
            i = j;
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'[') {
            // a doubled quote stands for itself
            const QChar close = c == u'[' ? u']' : c;
            QString body;
            qsizetype j = i + 1;
            for (;; ++j) {
                if (j >= n)
                    refuse(s, QStringLiteral("a text without its closing quote"));
                if (s[j] == close) {
                    // 'it''s' gives it's. Within brackets there is no doubling: the first ] ends
                    // the text.
                    if (close != u']' && j + 1 < n && s[j + 1] == close) {
                        body += close;
                        ++j;
                        continue;
                    }
                    break;
                }
                body += s[j];
            }
            out.push_back({tk::text, body, s.mid(i, j - i + 1)});
            i = j + 1;
            continue;
        }
        if (c == u'{') {
            const qsizetype j = s.indexOf(u'}', i + 1);
            if (j < 0)
                refuse(s, QStringLiteral("a date without its closing brace"));
            QString d = s.mid(i + 1, j - i - 1).trimmed();
            // {^2024-05-01} and {2024-05-01} give the same token; operand() checks the date
            // itself.
            if (d.startsWith(u'^'))
                d = d.mid(1);
            out.push_back({tk::date, d, s.mid(i, j - i + 1)});
            i = j + 1;
            continue;
        }
        if (c == u'(') {
            out.push_back({tk::lparen, QStringLiteral("("), QStringLiteral("(")});
            ++i;
            continue;
        }
        if (c == u')') {
            out.push_back({tk::rparen, QStringLiteral(")"), QStringLiteral(")")});
            ++i;
            continue;
        }
        if (c == u',') {
            out.push_back({tk::comma, QStringLiteral(","), QStringLiteral(",")});
            ++i;
            continue;
        }
        // Tried before the single characters, or <= would come out as < followed by =.
        static const QString two[] = {QStringLiteral("=="), QStringLiteral("<>"), QStringLiteral("!="),
                                      QStringLiteral("<="), QStringLiteral(">=")};
        bool done = false;
        for (const QString& t : two)
            if (s.mid(i, 2) == t) {
                out.push_back({tk::op, t, t});
                i += 2;
                done = true;
                break;
            }
        if (done)
            continue;
        if (c == u'=' || c == u'<' || c == u'>' || c == u'#' || c == u'-') {
            // A single minus is kept for negative numbers, but two in a row would begin an SQL
            // comment.
            if (c == u'-' && i + 1 < n && s[i + 1] == u'-')
                refuse(s, QStringLiteral("comments are not part of a condition"));
            out.push_back({tk::op, QString(c), QString(c)});
            ++i;
            continue;
        }
        refuse(s, QStringLiteral("\"%1\" is not part of a condition").arg(c));
    }
    // The end token lets the parser look ahead without testing for the end of the vector.
    out.push_back({tk::end, {}, {}});
    return out;
}

// Recursive descent from loose to tight: disjunction, conjunction, negation, comparison, operand.
// The text is cut up in the constructor, so that can already throw. One object serves one call,
// since the position only moves forward and condition() moves the parameters out.
class parser {
public:
    parser(const QString& text, const column_scope& scope) : text_(text), scope_(scope), t_(lex(text)) {}

    sql_condition condition()
    {
        sql_condition c;
        c.sql = disjunction();
        // The grammar stops at the first token it cannot use, so a rest such as the second = in "a
        // = 1 = 2" has to be refused here.
        if (peek().kind != tk::end)
            fail(QStringLiteral("unexpected \"%1\"").arg(peek().raw));
        c.params = std::move(params_);
        return c;
    }

    std::vector<name_item> names(bool allow_direction)
    {
        std::vector<name_item> out;
        while (true) {
            const token& t = next();
            // A trailing comma also ends here, because the token after it is the end token.
            if (t.kind != tk::name || keyword(t.text))
                fail(QStringLiteral("a column name expected, found \"%1\"").arg(t.raw));
            name_item item;
            const qsizetype dot = t.raw.indexOf(u'.');
            item.qualifier = dot < 0 ? QString() : t.raw.left(dot).toLower();
            item.name = (dot < 0 ? t.raw : t.raw.mid(dot + 1)).toLower();
            // "G.Name DESC" gives qualifier g, name name and descending true. Where no direction
            // is allowed, DESC is left over and fails as a missing comma.
            if (allow_direction && peek().kind == tk::name && (peek().text == u"DESC" || peek().text == u"ASC"))
                item.descending = next().text == u"DESC";
            out.push_back(item);
            if (peek().kind == tk::end)
                break;
            if (next().kind != tk::comma)
                fail(QStringLiteral("columns are separated by commas"));
        }
        return out;
    }

private:
    [[noreturn]] void fail(const QString& why) const { refuse(text_, why); }
    const token& peek() const { return t_[pos_]; }
    // Stays on the end token once it is reached, so repeated calls cannot run past the vector.
    const token& next() { return t_[pos_ < t_.size() - 1 ? pos_++ : pos_]; }
    bool accept_word(const char* w)
    {
        if (peek().kind == tk::name && peek().text == QLatin1String(w)) {
            ++pos_;
            return true;
        }
        return false;
    }
    static bool keyword(const QString& w)
    {
        // Words that cannot stand as a column. With SELECT among them, a subquery inside IN (...)
        // is refused as well.
        static const QStringList k{QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"), QStringLiteral("LIKE"),
                                   QStringLiteral("BETWEEN"), QStringLiteral("IN"), QStringLiteral("SELECT"),
                                   QStringLiteral("ASC"), QStringLiteral("DESC")};
        return k.contains(w);
    }

    column_scope::column column_of(const QString& raw) const
    {
        const qsizetype dot = raw.indexOf(u'.');
        return dot < 0 ? scope_.resolve_column({}, raw.toLower(), text_)
                       : scope_.resolve_column(raw.left(dot).toLower(), raw.mid(dot + 1).toLower(), text_);
    }

    QString disjunction()
    {
        QString s = conjunction();
        while (accept_word("OR"))
            s = u'(' + s + QStringLiteral(" OR ") + conjunction() + u')';
        return s;
    }
    QString conjunction()
    {
        QString s = negation();
        while (accept_word("AND"))
            s = u'(' + s + QStringLiteral(" AND ") + negation() + u')';
        return s;
    }
    QString negation()
    {
        // NOT takes the next comparison only: "NOT a = 1 AND b = 2" negates a = 1 and leaves b = 2
        // as it is. Calling itself allows NOT NOT.
        if (accept_word("NOT"))
            return QStringLiteral("(NOT ") + negation() + u')';
        return comparison();
    }
    QString comparison()
    {
        const QString a = operand();
        // The minus is a token of the same kind but does not compare, so "a - 1" falls through and
        // is refused by condition() as unexpected.
        if (peek().kind == tk::op && peek().text != u"-") {
            QString op = next().text;
            if (op == u"==")
                op = QStringLiteral("=");
            else if (op == u"#" || op == u"!=")
                op = QStringLiteral("<>");
            return u'(' + a + u' ' + op + u' ' + operand() + u')';
        }
        // This is the NOT after the left side, as in "a NOT LIKE 'x'"; the one in front of a
        // comparison was taken by negation().
        const bool negated = accept_word("NOT");
        if (accept_word("BETWEEN")) {
            const QString lo = operand();
            // The AND between the bounds is consumed here, before conjunction() can take it for a
            // joining AND. An operand never reads past itself, so the lower bound stops in front
            // of it.
            if (!accept_word("AND"))
                fail(QStringLiteral("BETWEEN takes two bounds joined by AND"));
            const QString hi = operand();
            return QStringLiteral("(%1%2 BETWEEN %3 AND %4)").arg(negated ? QStringLiteral("NOT ") : QString(), a, lo, hi);
        }
        if (accept_word("LIKE"))
            return QStringLiteral("(%1 %2LIKE %3)").arg(a, negated ? QStringLiteral("NOT ") : QString(), operand());
        if (accept_word("IN")) {
            if (next().kind != tk::lparen)
                fail(QStringLiteral("IN takes a list in parentheses"));
            QStringList items{operand()};
            while (peek().kind == tk::comma) {
                next();
                items << operand();
            }
            if (next().kind != tk::rparen)
                fail(QStringLiteral("the list of IN is not closed"));
            return QStringLiteral("(%1 %2IN (%3))").arg(a, negated ? QStringLiteral("NOT ") : QString(), items.join(QStringLiteral(", ")));
        }
        if (negated)
            fail(QStringLiteral("NOT where a comparison was expected"));
        // Whether the operand really is logical is not tested: a bare column or literal passes
        // through as the whole comparison.
        return a;  // a logical column or a parenthesised condition
    }

    QString bind(const xbase::value& v)
    {
        // The values have to stand in the order of their question marks, so an operand must be
        // parsed in the order in which its text appears in the SQL.
        params_.push_back(v);
        return QStringLiteral("?");
    }

    QString operand()
    {
        const token t = next();
        switch (t.kind) {
        case tk::number: {
            const auto d = xbase::decimal::parse(t.text);
            if (!d)
                fail(QStringLiteral("unreadable number %1").arg(t.raw));
            return bind(xbase::value(*d));
        }
        case tk::op:
            // A minus counts only directly before a number literal, and the pair is bound as one
            // value; -a and -(5) are refused.
            if (t.text == u"-" && peek().kind == tk::number) {
                const auto d = xbase::decimal::parse(QStringLiteral("-") + next().text);
                if (!d)
                    fail(QStringLiteral("unreadable number"));
                return bind(xbase::value(*d));
            }
            fail(QStringLiteral("unexpected \"%1\"").arg(t.raw));
        case tk::text: return bind(xbase::value(t.text));
        case tk::date: {
            // Empty braces mean the empty date and are bound as such, so only a text that yields
            // no date is an error.
            const xbase::date d = t.text.isEmpty() ? xbase::date() : xbase::date::from_qdate(QDate::fromString(t.text, Qt::ISODate));
            if (!t.text.isEmpty() && d.empty())
                fail(QStringLiteral("unreadable date %1").arg(t.raw));
            return bind(xbase::value(d));
        }
        case tk::lparen: {
            // Starts again at the loosest level, so parentheses may hold a whole condition as well
            // as a single value; comparison() hands the result on.
            const QString inner = disjunction();
            if (next().kind != tk::rparen)
                fail(QStringLiteral("a parenthesis is not closed"));
            return u'(' + inner + u')';
        }
        case tk::name: {
            if (t.text == u".T." || t.text == u".F.")
                return bind(xbase::value(t.text == u".T."));
            // Tested before the keywords, so a word followed by a parenthesis is judged by the
            // list of functions alone.
            if (peek().kind == tk::lparen)
                return function(t);
            if (keyword(t.text))
                fail(QStringLiteral("\"%1\" is not a column").arg(t.raw));
            const column_scope::column c = column_of(t.raw);
            return c.table + u'.' + c.field;
        }
        default: fail(QStringLiteral("a value expected, found \"%1\"").arg(t.raw));
        }
    }

    QString function(const token& name)
    {
        struct fn {
            const char* name;
            const char* sql;
            int min, max;
        };
        // The only functions that reach the SQL. The second name is the one written, so LEN(x)
        // becomes LENGTH(x) and ALLTRIM(x) becomes TRIM(x), and min and max bound the number of
        // arguments.
        static const fn known[] = {{"UPPER", "UPPER", 1, 1},   {"LOWER", "LOWER", 1, 1}, {"TRIM", "TRIM", 1, 1},
                                   {"ALLTRIM", "TRIM", 1, 1},  {"RTRIM", "RTRIM", 1, 1}, {"LTRIM", "LTRIM", 1, 1},
                                   {"SUBSTR", "SUBSTR", 2, 3}, {"LEN", "LENGTH", 1, 1}, {"LENGTH", "LENGTH", 1, 1},
                                   {"ABS", "ABS", 1, 1},       {"ROUND", "ROUND", 1, 2}};
        const fn* f = nullptr;
        for (const fn& k : known)
            if (name.text == QLatin1String(k.name))
                f = &k;
        if (!f)
            fail(QStringLiteral("the function %1 is not allowed in a condition").arg(name.raw));
        next();  // (
        QStringList args;
        if (peek().kind != tk::rparen) {
            // Arguments are operands, so calls nest, as in UPPER(TRIM(name)), but a bare
            // comparison is no argument.
            args << operand();
            while (peek().kind == tk::comma) {
                next();
                args << operand();
            }
        }
        if (next().kind != tk::rparen)
            fail(QStringLiteral("the arguments of %1 are not closed").arg(name.raw));
        if (args.size() < f->min || args.size() > f->max)
            fail(QStringLiteral("%1 takes %2 to %3 arguments").arg(name.raw).arg(f->min).arg(f->max));
        return QLatin1String(f->sql) + u'(' + args.join(QStringLiteral(", ")) + u')';
    }

    QString text_;
    // A reference, so the scope has to outlive the parser.
    const column_scope& scope_;
    std::vector<token> t_;
    size_t pos_ = 0;
    std::vector<xbase::value> params_;
};

}  // namespace

void column_scope::add(const QString& table, const db::table_def* def) { tables_.emplace_back(table.toLower(), def); }

column_scope::column column_scope::resolve_column(const QString& qualifier, const QString& name, const QString& text) const
{
    if (!qualifier.isEmpty()) {
        for (const auto& [t, def] : tables_)
            if (t == qualifier) {
                // A table added without a definition has no known columns, so a name qualified
                // with it is refused, and the search without qualifier below passes over it.
                if (!def || def->field_index(name) < 0)
                    refuse(text, QStringLiteral("%1 has no column %2").arg(qualifier, name));
                return {t, name};
            }
        refuse(text, QStringLiteral("the table %1 is not part of this selection").arg(qualifier));
    }
    const column_scope::column* found = nullptr;
    column_scope::column c;
    for (const auto& [t, def] : tables_)
        if (def && def->field_index(name) >= 0) {
            // The search goes on after the first hit so that a second table with the same column
            // is noticed; the answer does not depend on the order in which tables were added.
            if (found)
                refuse(text, QStringLiteral("the column %1 is in more than one table: name its table").arg(name));
            c = {t, name};
            found = &c;
        }
    if (!found)
        refuse(text, QStringLiteral("unknown column %1").arg(name));
    return c;
}

QString column_scope::resolve(const QString& qualifier, const QString& name, const QString& text) const
{
    const column c = resolve_column(qualifier, name, text);
    return c.table + u'.' + c.field;
}

sql_condition guest_filter::condition(const QString& text, const column_scope& scope)
{
    // A blank text is no condition: the result has empty SQL and no parameters, which the caller
    // has to allow for when it joins the SQL to a query.
    if (text.trimmed().isEmpty())
        return {};
    return parser(text.trimmed(), scope).condition();
}

std::vector<name_item> guest_filter::names(const QString& text, bool allow_direction)
{
    if (text.trimmed().isEmpty())
        return {};
    // Names are only split here and not looked up, so an empty scope will do; columns() resolves
    // them afterwards.
    const column_scope none;
    return parser(text.trimmed(), none).names(allow_direction);
}

std::vector<order_item> guest_filter::columns(const QString& text, const column_scope& scope, bool allow_direction)
{
    std::vector<order_item> out;
    for (const name_item& n : names(text, allow_direction))
        out.push_back({scope.resolve_column(n.qualifier, n.name, text), n.descending});
    return out;
}

}  // namespace engines::statistics

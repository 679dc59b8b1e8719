/*
 * Turns the expression tree of a parsed statement into SQL text for SQLite or PostgreSQL. Values
 * travel in stored form: numbers as integers with a decimal scale, dates and times as counts,
 * logicals as 0 or 1. The caller's values are encoded first; then gen walks the tree, and the
 * literals it meets join the same list of binds. Each subexpression comes back as SQL plus a type,
 * and harmonize uses the types to align two operands before they are joined. Columns resolve
 * against sources added beforehand, innermost scope first. At the end, an expression's type
 * decides the field of a result column.
 */
#include "platform/db/internal/sql_emitter.h"

#include "platform/db/error.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/field_codec.h"
#include "platform/xbase/convert.h"

namespace db::sql {

using xbase::kind;

// The caller's values take the indexes below given_, and literals are appended behind them. An
// index below given_ therefore marks a caller's parameter, and recipes has entries for those
// alone.
emitter::emitter(const std::vector<xbase::value>& params, const code_page_map& map, sql_translator::result& r)
    : given_(params.size()), params_(params), map_(map), r_(r)
{
    r_.recipes.assign(params.size(), {});
    // binds and bind_null need their full size before the loop, since encode_param writes to them
    // by index.
    r_.binds.resize(params.size());
    r_.bind_null.assign(params.size(), false);
    for (size_t i = 0; i < params.size(); ++i)
        encode_param(int(i));
}

// Node positions count from 0 and messages from 1, so pos 0 reads "position 1". It throws in every
// case; functions that end in a call to it rely on that and return nothing there.
void emitter::fail(const node& n, const QString& why) const
{
    throw error(errc::sql, {}, {}, QStringLiteral("position %1: %2").arg(n.pos + 1).arg(why));
}

// Scale is the number of decimal digits held in the stored integer: with 2 decimals, 12.50 is
// stored as 1250. Only a text field has a width; -1 means no fixed one, and harmonize then trims
// instead of padding.
sql_type emitter::type_of_field(const field_def& f)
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
    case kind::object:
    case kind::null: break;
    }
    return {};
}

// The scale is the value's own, so 1.5 gives 1 even if it is later compared with a column of two
// decimals. Text takes its present length as width. Null and object both become the null type, in
// line with encode, which refuses the same two kinds.
sql_type emitter::type_of_value(const xbase::value& v)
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
    case kind::object:
    case kind::null: return {sql_type::b::null, 0, -1};
    }
    return {};
}

// A number goes out as its bare mantissa, 1250 for 12.50, and its scale survives only in the
// emitted type. False means that out was left untouched and the bind must count as NULL.
bool emitter::encode(const xbase::value& v, const code_page_map& map, sql_value& out)
{
    switch (v.type()) {
    case kind::text:
    case kind::memo: out = sql_value::text(map.to_store_utf8(v.text())); return true;
    case kind::number:
    case kind::integer:
    case kind::currency: out = sql_value::integer(static_cast<long long>(v.number().mantissa())); return true;
    case kind::logical: out = sql_value::integer(v.logical() ? 1 : 0); return true;
    case kind::date: out = sql_value::integer(v.as_date().jdn()); return true;
    case kind::datetime: out = sql_value::integer(v.as_datetime().seconds()); return true;
    case kind::object:
    case kind::null: break;
    }
    return false;
}

// With width 5, "ab" gains three blanks, and four letters followed by three blanks are cut to five
// characters. "abcdefg" comes back whole, because cutting it would make it equal to a field that
// holds "abcde".
QString emitter::fitted(QString v, int width)
{
    if (v.size() < width)
        return xbase::padr(v, width);
    if (xbase::rtrim(v).size() <= width)
        return v.left(width);
    return v;
}

// The slot i must exist in params_, binds and bind_null. For a null the bind keeps its default
// content and only the flag tells.
void emitter::encode_param(int i)
{
    if (!encode(params_[size_t(i)], map_, r_.binds[size_t(i)]))
        r_.bind_null[size_t(i)] = true;
}

// The three lists grow together so that one index serves them all. A reference taken from
// bound_value may not survive this call, since the values can move when the list grows.
int emitter::add_literal(const xbase::value& v)
{
    params_.push_back(v);
    r_.binds.emplace_back();
    r_.bind_null.push_back(false);
    encode_param(int(params_.size()) - 1);
    return int(params_.size()) - 1;
}

// Call it only after is_bound has said yes: without a parameter or literal index there is no value
// to look up.
const xbase::value& emitter::bound_value(const emitted& e) const
{
    int i = e.param >= 0 ? e.param : e.literal_bind;
    return params_[size_t(i)];
}

// For places where the value itself shapes the SQL or the result type, as the digits of ROUND do.
// The emitted text then holds for that value only, so a caller's parameter is listed in
// structural. A literal is not, being fixed in the statement.
const xbase::value& emitter::structural_value(const emitted& e)
{
    if (e.param >= 0 && size_t(e.param) < given_)
        r_.structural.push_back(e.param);
    return bound_value(e);
}

// Records how the bind of a caller's parameter was fitted to the other operand, with n as the
// scale or width used. Literals are skipped, and a second call for the same parameter replaces the
// first.
void emitter::recipe(const emitted& e, sql_translator::result::recipe::how h, int n)
{
    const int i = bound_index(e);
    if (i >= 0 && size_t(i) < given_)
        r_.recipes[size_t(i)] = {h, n};
}

// Going up multiplies, so scale 0 to 2 gives "(x * 100)" and loses nothing. Going down drops
// digits and rounds halves away from zero. The SQL of x then appears three times in the result.
std::string emitter::rescale(const std::string& sql, int from, int to)
{
    if (to == from)
        return sql;
    if (to > from)
        return "(" + sql + " * " + pow10s(to - from) + ")";
    // From scale 4 to 2, p is 100 and h is 50: 12350 becomes (12350 + 50) / 100 = 124. Integer
    // division cuts towards zero, so negative values need h subtracted: -12350 gives -124.
    std::string p = pow10s(from - to), h = "5" + pow10s(from - to - 1).substr(1);
    if (from - to == 1)
        h = "5";
    return "(CASE WHEN " + sql + " >= 0 THEN (" + sql + " + " + h + ") / " + p + " ELSE (" + sql + " - " + h + ") / " + p
           + " END)";
}

// Undoes the scale while converting: 1250 with scale 2 becomes 1250 / 100.0 = 12.5. An operand
// that is real already passes unchanged, so calling it twice does no harm.
std::string emitter::to_real(const emitted& e) const
{
    if (e.t.base == sql_type::b::real)
        return e.sql;
    const char* real = dialect == store_dialect::postgresql ? " AS DOUBLE PRECISION)" : " AS REAL)";
    if (e.t.scale == 0)
        return "CAST(" + e.sql + real;
    return "(CAST(" + e.sql + real + " / " + pow10s(e.t.scale) + ".0)";
}

// SQLite's round() takes halves away from zero; the server's does so for NUMERIC only.
std::string emitter::rounded(const std::string& real_sql) const
{
    if (dialect == store_dialect::postgresql)
        return "CAST(round(CAST(" + real_sql + " AS NUMERIC)) AS BIGINT)";
    return "CAST(round(" + real_sql + ") AS INTEGER)";
}

// Logical fields and binds are integers, which PostgreSQL does not accept as a condition, hence
// the test against 0. Comparisons and other computed logicals are boolean there already and would
// fail with it. SQLite takes either form.
std::string emitter::cond(const emitted& e) const
{
    if (dialect == store_dialect::postgresql && e.t.base == sql_type::b::logical && (e.field || is_bound(e)))
        return "(" + e.sql + " <> 0)";
    return e.sql;
}

// Brings two operands to one comparable form by changing their SQL, type or bind in place, so
// callers must read a.sql and b.sql only afterwards. Where it can, it changes the bind and leaves
// the column bare, as an expression around a column keeps a plain index from being used.
void emitter::harmonize(emitted& a, emitted& b, const node& where)
{
    using B = sql_type::b;
    // NULL goes with every type, so both sides stay as they are, and their scales may still differ
    // afterwards.
    if (a.t.base == B::null || b.t.base == B::null)
        return;
    if (a.t.base == B::num && b.t.base == B::num) {
        if (a.t.scale == b.t.scale)
            return;
        // A bound number takes the other side's scale when it is exact there.
        for (int pass = 0; pass < 2; ++pass) {
            // The right side is tried first, then the left. Against a column of scale 2, a bound 5
            // is exact there and its bind becomes 500, with no arithmetic in the SQL. A bound
            // 1.005 is not, and falls through to the scaling below.
            emitted& x = pass ? a : b;
            emitted& other = pass ? b : a;
            if (is_bound(x)) {
                xbase::decimal v = bound_value(x).number();
                if (v.rescale(other.t.scale) == v) {
                    r_.binds[size_t(bound_index(x))] =
                        sql_value::integer(static_cast<long long>(v.rescale(other.t.scale).mantissa()));
                    recipe(x, sql_translator::result::recipe::how::scaled, other.t.scale);
                    x.t.scale = other.t.scale;
                    return;
                }
            }
        }
        // The smaller scale is raised, never the larger one lowered, so no digits are lost: a
        // column of scale 2 compared with 1.005 becomes "(column * 10)" and meets 1005.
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
        // Both sides must go through to_real, since the scaled integer 1250 would otherwise be
        // compared with a real 12.5.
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
            if (is_bound(x) && other.field && other.t.width > 0) {
                // Padding the bind to the field's width lets the column be compared without rtrim.
                // It starts from the original value in params_, not from the bind, which is
                // already encoded.
                r_.binds[size_t(bound_index(x))] = sql_value::text(map_.to_store_utf8(fitted(bound_value(x).text(), other.t.width)));
                recipe(x, sql_translator::result::recipe::how::padded, other.t.width);
                x.t.width = other.t.width;
                return;
            }
        }
        // Texts of the same known width compare correctly as they stand. With different widths, or
        // none known, trailing blanks have to go from both sides; testing a alone for -1 is enough
        // because the widths are equal by then.
        if (a.t.width != b.t.width || a.t.width < 0) {
            a.sql = "rtrim(" + a.sql + ")";
            b.sql = "rtrim(" + b.sql + ")";
        }
        return;
    }
    // Same base, no scale or width to settle: two dates, for instance. A date against a datetime
    // gets no conversion and ends in the error below.
    if (a.t.base == b.t.base)
        return;
    if ((a.t.base == B::logical && b.t.base == B::num) || (a.t.base == B::num && b.t.base == B::logical))
        return;
    fail(where, QStringLiteral("values of different types are compared"));
}

// Appends a source to the innermost scope. Sources of all open scopes share one list, and each
// entry in scopes is the index where that scope begins.
void emitter::add_source(const QString& name, const QString& alias, int pos)
{
    std::optional<sql_translator::source> s = resolve ? resolve(name) : std::nullopt;
    if (!s)
        throw error(errc::sql, name, {}, QStringLiteral("position %1: no table or cursor %2").arg(pos + 1).arg(name));
    bound_source b;
    // Aliases are kept in lower case and later compared exactly, so a qualifier has to arrive in
    // lower case to match.
    b.alias = (alias.isEmpty() ? name : alias).toLower();
    // Only the innermost scope is checked, so a subquery may reuse a name of the statement around
    // it and hides it there.
    for (size_t i = scopes.empty() ? 0 : scopes.back(); i < sources.size(); ++i)
        if (sources[i].alias == b.alias)
            throw error(errc::sql, name, {}, QStringLiteral("the name %1 is used twice in FROM").arg(b.alias));
    b.src = *s;
    // The number counts the sources of the outer scopes too. A subquery's table therefore never
    // shares its SQL alias with one around it, even when both are the same table.
    b.sqlalias = connection::quote(QStringLiteral("t%1").arg(sources.size() + 1));
    sources.push_back(b);
}

// The record number, which a statement may name as `_recno` besides the fields.
std::optional<emitted> emitter::hidden_column(const node& n, const bound_source& s) const
{
    // Not an error: column then goes on to search the ordinary fields, so a field whose name
    // begins with an underscore can still be found.
    if (n.text.compare(u"_recno", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    emitted e;
    e.sql = s.sqlalias + "._recno";
    e.t = {sql_type::b::num, 0, -1};
    return e;
}

emitted emitter::column(const node& n)
{
    if (n.text.startsWith(u'_')) {
        // of the named source, else of the only source of the innermost scope
        const size_t from = scopes.empty() ? 0 : scopes.back();
        const bound_source* s = nullptr;
        if (!n.qualifier.isEmpty()) {
            // There is no break, so the last match wins. Inner scopes come later in the list,
            // which makes it the innermost source of that name.
            for (const bound_source& b : sources)
                if (b.alias == n.qualifier)
                    s = &b;
        } else if (sources.size() == from + 1) {
            s = &sources[from];
        }
        if (s)
            if (std::optional<emitted> e = hidden_column(n, *s))
                return *e;
    }
    const bound_source* found = nullptr;
    int fi = -1;
    // Innermost scope first: a subquery's own fields hide those of the statement around it.
    for (size_t level = scopes.size() + 1; level-- > 0 && !found;) {
        // With scopes = {2} and three sources, level 1 covers index 2 and level 0 covers indexes 0
        // and 1. The search stops at the first level that has the field.
        const size_t from = level == 0 ? 0 : scopes[level - 1];
        const size_t to = level == scopes.size() ? sources.size() : scopes[level];
        bool named = false;
        for (size_t k = from; k < to; ++k) {
            const bound_source& s = sources[k];
            if (!n.qualifier.isEmpty() && s.alias != n.qualifier)
                continue;
            named = true;
            int i = s.src.layout->def().field_index(n.text);
            if (i < 0)
                continue;
            // Reached only for a second match within one level; the same name in an outer level is
            // hidden, not ambiguous.
            if (found)
                fail(n, QStringLiteral("field %1 is in more than one table; name the table").arg(n.text));
            found = &s;
            fi = i;
        }
        // A source named explicitly is the one meant, found or not.
        if (named && !n.qualifier.isEmpty())
            break;
    }
    if (!found) {
        if (!n.qualifier.isEmpty()) {
            // Tells an unknown table apart from a known table that lacks the field, for a clearer
            // message.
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
    e.sql = found->sqlalias + "." + connection::quote(f.name);
    e.t = type_of_field(f);
    // Marks the expression as a bare column. harmonize pads a bind only against such a one, and
    // cond adds its test against 0 because of it. The pointer leads into the table's layout, so
    // changes to sources do not affect it.
    e.field = &f;
    return e;
}

// Recursive: operands are generated before the operator that joins them, and each case settles the
// type of its result. Literals get their bind indexes in the order in which they are met.
emitted emitter::gen(const node& n)
{
    using B = sql_type::b;
    switch (n.kind) {
    case node::k::literal: {
        emitted e;
        // NULL is written into the text and takes no bind slot; any other literal becomes a bind
        // like a parameter.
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
        // The type comes from the value at hand, so its scale and length influence the SQL built
        // around the placeholder.
        e.t = type_of_value(params_[size_t(n.param)]);
        return e;
    }
    case node::k::column: return column(n);
    case node::k::star: fail(n, QStringLiteral("* only in COUNT(*) or the select list"));
    case node::k::unary: {
        emitted a = gen(*n.args[0]);
        if (n.text == u"NOT") {
            a.sql = "(NOT " + cond(a) + ")";
            a.t = {B::logical};
        } else {
            a.sql = "(-" + a.sql + ")";
        }
        // The result is no longer a bare column or bind. If the index stayed, ROUND(x, -2) would
        // read its digits from the bind as 2, and cond would add "<> 0" to a NOT that is boolean
        // already.
        a.field = nullptr;
        a.param = a.literal_bind = -1;
        return a;
    }
    case node::k::binary: return binary(n);
    case node::k::between: {
        emitted a = gen(*n.args[0]);
        emitted lo = gen(*n.args[1]);
        emitted hi = gen(*n.args[2]);
        // Each bound may change the tested value in its own way, so each is harmonized with a
        // separate copy.
        emitted a2 = a;
        harmonize(a, lo, n);
        harmonize(a2, hi, n);
        emitted e;
        e.sql = "(" + a.sql + (n.negated ? " NOT" : "") + " BETWEEN " + lo.sql + " AND " + hi.sql + ")";
        // Take a column of scale 2 BETWEEN 1.5 AND 2.125. The lower bound fits as 150 and leaves
        // the column bare, while the upper one needs "(column * 10)" against 2125. One BETWEEN
        // cannot hold both forms, so it is split into two comparisons.
        if (a.sql != a2.sql)
            e.sql = "(" + std::string(n.negated ? "NOT " : "") + "(" + a.sql + " >= " + lo.sql + " AND " + a2.sql + " <= " + hi.sql + "))";
        e.t = {B::logical};
        return e;
    }
    case node::k::select: fail(n, QStringLiteral("a subquery only after IN"));
    case node::k::in: {
        // The first argument is the value tested, and the items follow it. A lone item that is a
        // SELECT goes through in_select, which opens a scope for it.
        if (n.args.size() == 2 && n.args[1]->kind == node::k::select)
            return in_select(n);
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
        // harmonize is not used here, because blanks added to the pattern would have to match as
        // well. A bound NULL has the null type, not text, and is refused too.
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
        // negated here means that an ELSE is present, as the last argument after the pairs of
        // condition and result. Five arguments with ELSE make two pairs.
        const size_t pairs = (n.args.size() - (n.negated ? 1 : 0)) / 2;
        std::vector<emitted> results;
        std::vector<std::string> conds;
        for (size_t i = 0; i < pairs; ++i) {
            conds.push_back(cond(gen(*n.args[2 * i])));
            results.push_back(gen(*n.args[2 * i + 1]));
        }
        if (n.negated)
            results.push_back(gen(*n.args.back()));
        sql_type t = results[0].t;
        // A column has one scale, so the largest among the branches is found first, and the loop
        // after this one raises the others to it. With THEN 1 ELSE 2.50 the scale is 2 and the 1
        // is sent as "(1 * 100)", with its placeholder in place of the 1. A leading NULL takes the
        // type of a later branch.
        for (emitted& r : results) {
            if (r.t.base == B::num && t.base == B::num && r.t.scale > t.scale)
                t.scale = r.t.scale;
            if (t.base == B::null)
                t = r.t;
            if (r.t.base == B::text && t.base == B::text && r.t.width != t.width)
                t.width = std::max(r.t.width, t.width);
        }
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

// Handles IN with a subquery on a single source. The tested value is generated before the new
// scope opens, so its columns cannot resolve to the subquery's table.
emitted emitter::in_select(const node& n)
{
    emitted a = gen(*n.args[0]);
    const node& q = *n.args[1];
    scopes.push_back(sources.size());
    add_source(q.text, q.qualifier, q.pos);
    // A copy, not a reference: a nested subquery may move the elements of sources, and this entry
    // is removed before its alias is used in the final text.
    const bound_source inner = sources.back();
    const bool aggregates = aggregates_allowed;
    // Aggregates are allowed in the selected item but not in the WHERE, whatever held outside. The
    // outer setting is put back once both are done.
    aggregates_allowed = true;
    emitted item = gen(*q.args[0]);
    aggregates_allowed = false;
    std::string where = inner.sqlalias + "._del = 0";
    if (q.args.size() > 1)
        where += " AND " + cond(gen(*q.args[1]));
    aggregates_allowed = aggregates;
    // Drops the subquery's sources and closes its scope, so that names after it resolve in the
    // outer statement again.
    sources.resize(scopes.back());
    scopes.pop_back();
    // Must come before the text is put together, as it may wrap the selected item or refit the
    // bind of the tested value.
    harmonize(a, item, n);
    emitted e;
    e.sql = "(" + a.sql + (n.negated ? " NOT IN (" : " IN (") + "SELECT " + (q.distinct ? "DISTINCT " : "") + item.sql
            + " FROM " + inner.src.qualified + " AS " + inner.sqlalias + " WHERE " + where + "))";
    e.t = {sql_type::b::logical};
    return e;
}

// The order of the tests matters: text joining and date arithmetic are taken out first, and what
// is left must be numeric.
emitted emitter::binary(const node& n)
{
    using B = sql_type::b;
    const QString& op = n.text;
    emitted a = gen(*n.args[0]);
    emitted b = gen(*n.args[1]);
    emitted e;
    if (op == u"AND" || op == u"OR") {
        e.sql = "(" + cond(a) + " " + op.toStdString() + " " + cond(b) + ")";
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
        // The width is known only when both parts have one: widths 10 and 5 give 15.
        e.t = {B::text, 0, (a.t.width < 0 || b.t.width < 0) ? -1 : a.t.width + b.t.width};
        return e;
    }
    // Dates and times move by whole days or seconds.
    if ((a.t.base == B::date || a.t.base == B::datetime) && b.t.base == B::num && (op == u"+" || op == u"-")) {
        // The stored forms count days for a date and seconds for a datetime, so the number is
        // brought to scale 0 first; 1.5 is rounded to 2.
        e.sql = "(" + a.sql + " " + op.toStdString() + " " + rescale(b.sql, b.t.scale, 0) + ")";
        e.t = a.t;
        return e;
    }
    if (a.t.base == b.t.base && (a.t.base == B::date || a.t.base == B::datetime) && op == u"-") {
        e.sql = "(" + a.sql + " - " + b.sql + ")";
        // The difference is a plain count, in days for two dates and in seconds for two datetimes.
        e.t = {B::num, 0};
        return e;
    }
    const bool numeric = (a.t.base == B::num || a.t.base == B::real || a.t.base == B::null)
                         && (b.t.base == B::num || b.t.base == B::real || b.t.base == B::null);
    if (!numeric)
        fail(n, QStringLiteral("arithmetic needs numbers"));
    // A division by zero gives NULL, as SQLite's does; the server would raise an error.
    const bool by_zero_null = dialect == store_dialect::postgresql && (op == u"/" || op == u"%");
    if (a.t.base == B::real || b.t.base == B::real || op == u"/") {
        // Division is done in reals even for whole numbers, so 7 / 2 gives 3.5 where integer
        // division would give 3. The same holds for a scaled operand, whose scale to_real removes.
        const std::string divisor = by_zero_null ? "NULLIF(" + to_real(b) + ", 0)" : to_real(b);
        e.sql = "(" + to_real(a) + " " + op.toStdString() + " " + divisor + ")";
        e.t = {B::real};
        return e;
    }
    if (op == u"*") {
        // No harmonizing is needed, since the scales add up: 1.50 * 2.5 is 150 * 25 = 3750 with
        // scale 3, that is 3.750.
        e.sql = "(" + a.sql + " * " + b.sql + ")";
        e.t = {B::num, a.t.scale + b.t.scale};
        return e;
    }
    if (op == u"%") {
        // A remainder needs equal scales and keeps them: 7.5 % 2 becomes 75 % 20 = 15 with scale
        // 1, that is 1.5.
        harmonize(a, b, n);
        e.sql = "(" + a.sql + " % " + (by_zero_null ? "NULLIF(" + b.sql + ", 0)" : b.sql) + ")";
        e.t = {B::num, a.t.scale};
        return e;
    }
    // For 1.5 + 0.25 the first bind becomes 150, and 150 + 25 = 175 has scale 2.
    harmonize(a, b, n);
    e.sql = "(" + a.sql + " " + op.toStdString() + " " + b.sql + ")";
    // The scales differ here only if one side is NULL, which harmonize leaves alone; the larger is
    // then the number's own or 0.
    e.t = {B::num, std::max(a.t.scale, b.t.scale)};
    return e;
}

// Function names are compared exactly, so they must arrive in upper case.
emitted emitter::func(const node& n)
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
        // The star is handled here and not passed to gen, which rejects it.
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
            e.sql = "avg(" + dist + to_real(a) + ")";
            e.t = {B::real};
            return e;
        }
        // MIN and MAX take other types as well, since they only compare; SUM has to add.
        if (f == u"SUM" && a.t.base != B::num && a.t.base != B::real)
            fail(n, QStringLiteral("SUM of a number"));
        e.sql = f.toLower().toStdString() + "(" + dist + a.sql + ")";
        // The server sums 64-bit integers into NUMERIC; the stored form stays an integer.
        if (f == u"SUM" && a.t.base == B::num && dialect == store_dialect::postgresql)
            e.sql = "CAST(" + e.sql + " AS BIGINT)";
        // Sum, least and greatest of scaled integers keep the scale: 150 + 275 = 425 with scale 2
        // is 4.25.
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
        // If the first argument is NULL, the result takes the type of the first one that is not.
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
        // hq_upper and hq_lower are not built into SQLite and have to be registered on the
        // connection. For PostgreSQL the call is replaced below by a translation from the code
        // page map.
        static const std::map<QString, std::string> names{{QStringLiteral("UPPER"), "hq_upper"},
                                                          {QStringLiteral("LOWER"), "hq_lower"},
                                                          {QStringLiteral("TRIM"), "trim"},
                                                          {QStringLiteral("LTRIM"), "ltrim"},
                                                          {QStringLiteral("RTRIM"), "rtrim"}};
        e.sql = names.at(f) + "(" + a.sql + ")";
        if (dialect == store_dialect::postgresql && (f == u"UPPER" || f == u"LOWER"))
            e.sql = map_.case_translation(a.sql, f == u"UPPER");
        // Changing case keeps the width, while trimming makes it unknown. With -1, a later
        // comparison trims both sides.
        e.t = {B::text, 0, (f == u"UPPER" || f == u"LOWER") ? a.t.width : -1};
        return e;
    }
    if (f == u"SUBSTR") {
        argc(2, 3);
        emitted a = gen(*n.args[0]);
        emitted s = gen(*n.args[1]);
        if (a.t.base != B::text || s.t.base != B::num)
            fail(n, QStringLiteral("SUBSTR(text, start [, length])"));
        // The server's substr takes 32-bit positions.
        auto position = [&](const emitted& x) {
            const std::string p = rescale(x.sql, x.t.scale, 0);
            return dialect == store_dialect::postgresql ? "CAST(" + p + " AS INTEGER)" : p;
        };
        std::string sql = "substr(" + a.sql + ", " + position(s);
        int width = -1;
        if (n.args.size() == 3) {
            emitted l = gen(*n.args[2]);
            if (l.t.base != B::num)
                fail(n, QStringLiteral("SUBSTR length is a number"));
            sql += ", " + position(l);
            // A fixed length becomes the width of the result, and with it that of a result field,
            // so the value counts as structural. A computed length leaves the width unknown.
            if (is_bound(l))
                width = int(structural_value(l).number().to_int());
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
        // The digits decide the scale of the result and the SQL itself, so they must be known now;
        // a column or a computed value cannot serve.
        if (!is_bound(d) || d.t.base != B::num)
            fail(n, QStringLiteral("ROUND takes a fixed number of digits"));
        int digits = int(structural_value(d).number().to_int());
        if (a.t.base == B::real) {
            if (digits < 0 || digits > 12)
                fail(n, QStringLiteral("ROUND of a quotient to 0..12 digits"));
            // Multiplying first turns the rounded real into a scaled integer: ROUND(7 / 3, 2)
            // takes 233.33 to 233 with scale 2.
            e.sql = rounded(a.sql + " * " + pow10s(digits));
            e.t = {B::num, digits};
            return e;
        }
        if (a.t.base != B::num)
            fail(n, QStringLiteral("ROUND of a number"));
        // There are no digits to drop, so the operand is returned as it is, still a bare column or
        // bind for harmonize.
        if (digits >= a.t.scale)
            return a;
        e.sql = rescale(a.sql, a.t.scale, digits);
        e.t = {B::num, std::max(digits, 0)};
        // For 1234.56 and -2 digits, rescale goes from scale 2 to -2: (123456 + 5000) / 10000 =
        // 12. Multiplying by 100 gives 1200 with scale 0.
        if (digits < 0)
            e.sql = "(" + e.sql + " * " + pow10s(-digits) + ")";
        return e;
    }
    fail(n, QStringLiteral("unknown function %1").arg(f));
}

// The field a result column becomes, and the SQL that gives its stored form.
field_def result_field(const QString& name, const emitted& e, std::string& sql, const emitter& em)
{
    using B = sql_type::b;
    field_def f;
    f.name = name;
    switch (e.t.base) {
    case B::text:
        f.type = kind::text;
        // An unknown width gets the full 254, which is also the upper limit for known ones.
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
        // The one case that changes sql: a real has no stored integer form yet. The factor must
        // agree with the 6 decimals above, so 3.5 becomes 3500000.
        sql = em.rounded(sql + " * 1000000");
        break;
    case B::date: f.type = kind::date; break;
    case B::datetime: f.type = kind::datetime; break;
    case B::logical: f.type = kind::logical; break;
    case B::null:
    case B::unknown:
        // An expression that is NULL throughout has no type of its own, but the field still needs
        // one.
        f.type = kind::text;
        f.width = 1;
        break;
    }
    return f;
}

}  // namespace db::sql

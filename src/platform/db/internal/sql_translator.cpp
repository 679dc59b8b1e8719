/*
 * Translates one statement into the store's SQL, its bound values and the description of its
 * result columns. Each call to translate builds a translation, whose parser yields syntax trees
 * and whose emitter turns them into text, both working towards one shared result. A SELECT is
 * parsed completely before anything is emitted, because its list names sources that come later in
 * the text. INSERT yields field numbers and conformed values instead of text; UPDATE and DELETE
 * yield a SET list and a condition. shape_key and rebind serve to use a finished result again with
 * other values of the same shape.
 */
#include "platform/db/internal/sql_translator.h"

#include <algorithm>
#include <optional>

#include "platform/db/error.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/field_codec.h"
#include "platform/db/internal/sql_emitter.h"
#include "platform/xbase/convert.h"

namespace db {

using xbase::kind;

using namespace sql;

// Only the address of the map is kept, so the map must outlive the translator.
sql_translator::sql_translator(resolver r, const code_page_map& map, store_dialect d)
    : resolve_(std::move(r)), map_(&map), dialect_(d)
{
}

namespace {

// An item of a select list as read, emitted once the sources are known.
struct raw_item {
    node_ptr e;
    QString as;
    // For t.* this is set too, with star_of holding the lower-case qualifier; for a plain *
    // star_of stays empty and e is null.
    bool star = false;
    QString star_of;
};

// What follows the sources of a SELECT.
struct select_tail {
    // A clause that is absent stays a null pointer or an empty list, which is what emit_tail
    // tests.
    node_ptr where, having;
    std::vector<node_ptr> group;
    std::vector<order_item> order;
    QString limit;
};

// One translation: the parser over the text, the result and the emitter that writes into it.
class translation {
public:
    translation(const QString& text, const std::vector<xbase::value>& params, const code_page_map& map,
                store_dialect d, const sql_translator::resolver& resolve)
        : p_(text), em_(params, map, r_), params_(params), map_(map)
    {
        // Both are set before run(), since sources are resolved and text is emitted while the
        // statement is being read.
        em_.dialect = d;
        em_.resolve = resolve;
    }

    sql_translator::result run()
    {
        if (p_.accept_kw("SELECT"))
            select();
        else if (p_.accept_kw("INSERT"))
            insert();
        else if (p_.accept_kw("UPDATE"))
            update_or_delete(true);
        else if (p_.accept_kw("DELETE"))
            update_or_delete(false);
        else
            p_.fail(QStringLiteral("SELECT, INSERT, UPDATE or DELETE"));
        // The number of parameters is known only when the whole text has been read, so the count
        // is compared last.
        check_end();
        // The result is moved out, so a translation can run only once.
        return std::move(r_);
    }

private:
    using result = sql_translator::result;

    void bind_source(const QString& name, const QString& alias, int pos) { em_.add_source(name, alias, pos); }
    void check_end();

    void select();
    std::vector<raw_item> read_select_list();
    std::vector<from_item> read_from();
    void read_source(std::vector<from_item>& from, int join);
    select_tail read_tail();
    std::string emit_select_list(std::vector<raw_item>& items);
    void emit_star(const raw_item& it, std::string& sel);
    void add_column(const QString& name0, const emitted& e, std::string& sel);
    std::string emit_from(const std::vector<from_item>& from, const node_ptr& where);
    std::string indexed_by(const bound_source& s, const QString& tag);
    std::string listed(const bound_source& s, const QString& tag);
    std::string by_name_or_expr(const node& n);
    std::string emit_tail(const select_tail& t);

    void insert();
    std::vector<int> insert_fields(const table_def& def, const QString& table);
    xbase::value insert_value(const node& v, const QString& table);

    void update_or_delete(bool is_update);
    std::string read_set(const table_def& def, const QString& table);
    std::string set_value(const field_def& fd, const QString& f, const QString& table);

    parser p_;
    // Declared before em_, which is constructed with a reference to it; members are initialised in
    // this order.
    result r_;
    emitter em_;
    const std::vector<xbase::value>& params_;
    const code_page_map& map_;
    // Grows in step with r_.columns: the index of a name plus one is the column's position in the
    // select list, the number that by_name_or_expr writes.
    std::vector<QString> names_;  // the select's result columns
};

void translation::check_end()
{
    if (!p_.at_end())
        p_.fail(QStringLiteral("the end of the statement"));
    if (p_.params() != int(params_.size()))
        throw error(errc::sql, {}, {},
                    QStringLiteral("the statement has %1 parameters, %2 values were given").arg(p_.params()).arg(params_.size()));
}

// --- SELECT

void translation::select()
{
    r_.k = result::kind::select;
    const bool distinct = p_.accept_kw("DISTINCT");
    // The select list is read first and emitted once the sources are known.
    std::vector<raw_item> items = read_select_list();
    p_.expect_kw("FROM");
    // Reading a source also binds it in the emitter, so from here on column names can be resolved.
    const std::vector<from_item> from = read_from();
    const select_tail tail = read_tail();
    // The list has to be emitted before the tail: it fills names_, in which GROUP BY and ORDER BY
    // look up result columns.
    const std::string sel = emit_select_list(items);
    std::string sql = std::string("SELECT ") + (distinct ? "DISTINCT " : "") + sel + " FROM ";
    sql += emit_from(from, tail.where);
    sql += emit_tail(tail);
    r_.sql = sql;
}

std::vector<raw_item> translation::read_select_list()
{
    std::vector<raw_item> items;
    do {
        raw_item it;
        if (p_.accept_op("*")) {
            it.star = true;
        } else {
            it.e = p_.expr();
            // t.* arrives as an expression, because its star is seen only after the qualifier has
            // been read.
            if (it.e->kind == node::k::star) {
                it.star = true;
                it.star_of = it.e->qualifier;
            } else if (p_.accept_kw("AS")) {
                it.as = p_.ident().toLower();
            } else if (p_.peek().k == token::t::ident && !p_.at_kw("FROM")) {
                it.as = p_.ident().toLower();
            }
        }
        items.push_back(std::move(it));
    } while (p_.accept_op(","));
    return items;
}

// The sources: a list, and joins with their conditions.
std::vector<from_item> translation::read_from()
{
    std::vector<from_item> from;
    read_source(from, 0);
    for (;;) {
        if (p_.accept_op(",")) {
            read_source(from, 0);
            continue;
        }
        int join = 0;
        if (p_.accept_kw("INNER")) {
            join = 1;
            p_.expect_kw("JOIN");
        } else if (p_.accept_kw("LEFT")) {
            join = 2;
            p_.accept_kw("OUTER");
            p_.expect_kw("JOIN");
        } else if (p_.accept_kw("JOIN")) {
            join = 1;
        } else {
            break;
        }
        // The source is bound before its ON is read, but the condition is only parsed here;
        // emit_from emits it once every source is known.
        read_source(from, join);
        p_.expect_kw("ON");
        from.back().on = p_.expr();
    }
    return from;
}

void translation::read_source(std::vector<from_item>& from, int join)
{
    from_item f;
    int pos = p_.peek().pos;
    f.name = p_.ident();
    f.join = join;
    if (p_.accept_kw("AS"))
        f.alias = p_.ident();
    else if (p_.peek().k == token::t::ident && !p_.at_kw("WHERE") && !p_.at_kw("GROUP") && !p_.at_kw("ORDER")
             && !p_.at_kw("JOIN") && !p_.at_kw("INNER") && !p_.at_kw("LEFT") && !p_.at_kw("ON") && !p_.at_kw("HAVING")
             && !p_.at_kw("LIMIT") && !p_.at_kw("INDEXED"))
        f.alias = p_.ident();
    if (p_.accept_kw("INDEXED")) {
        p_.expect_kw("BY");
        f.tag = p_.ident();
    }
    // Each source is bound once, in the order of FROM, because emit_from pairs from[i] with
    // em_.sources[i].
    bind_source(f.name, f.alias, pos);
    from.push_back(std::move(f));
}

select_tail translation::read_tail()
{
    select_tail t;
    if (p_.accept_kw("WHERE"))
        t.where = p_.expr();
    if (p_.accept_kw("GROUP")) {
        p_.expect_kw("BY");
        do
            t.group.push_back(p_.expr());
        while (p_.accept_op(","));
    }
    if (p_.accept_kw("HAVING"))
        t.having = p_.expr();
    if (p_.accept_kw("ORDER")) {
        p_.expect_kw("BY");
        do {
            order_item o;
            o.e = p_.expr();
            if (p_.accept_kw("DESC"))
                o.desc = true;
            else
                p_.accept_kw("ASC");
            t.order.push_back(std::move(o));
        } while (p_.accept_op(","));
    }
    if (p_.accept_kw("LIMIT")) {
        if (p_.peek().k != token::t::number)
            p_.fail(QStringLiteral("a number"));
        // The lexer's numbers may contain a point, so 1.5 reaches this place and is refused by the
        // conversion, as is a number too large for 64 bits.
        t.limit = p_.take().text;
        bool ok = false;
        t.limit.toLongLong(&ok);
        if (!ok)
            p_.fail(QStringLiteral("a whole number"));
    }
    return t;
}

// A result column under a name not taken yet (the name, then name_2, name_3 ...).
void translation::add_column(const QString& name0, const emitted& e, std::string& sel)
{
    QString name = name0;
    int n = 2;
    auto taken = [&](const QString& x) { return std::find(names_.begin(), names_.end(), x) != names_.end(); };
    // Every candidate is tested, not only the first: if name and name_2 are both taken, the column
    // becomes name_3.
    while (taken(name))
        name = QStringLiteral("%1_%2").arg(name0).arg(n++);
    names_.push_back(name);
    // result_field gets this copy by reference and may change it, so the select list must take sql
    // and not e.sql.
    std::string sql = e.sql;
    r_.columns.push_back(result_field(name, e, sql, em_));
    sel += (sel.empty() ? "" : ", ") + sql;
}

// The fields of every source, or of the one named.
void translation::emit_star(const raw_item& it, std::string& sel)
{
    // Stays false when the qualifier matches no source, which is an error rather than an empty
    // list of columns.
    bool any = false;
    for (const bound_source& s : em_.sources) {
        if (!it.star_of.isEmpty() && s.alias != it.star_of)
            continue;
        any = true;
        for (const field_def& f : s.src.layout->def().fields()) {
            emitted e;
            e.sql = s.sqlalias + "." + connection::quote(f.name);
            e.t = emitter::type_of_field(f);
            if (f.type == kind::memo) {
                // Memos keep their own kind in the result.
                names_.push_back(f.name);
                r_.columns.push_back(f);
                sel += (sel.empty() ? "" : ", ") + e.sql;
                continue;
            }
            add_column(f.name, e, sel);
        }
    }
    if (!any)
        throw error(errc::sql, it.star_of, {}, QStringLiteral("no table %1 in FROM").arg(it.star_of));
}

std::string translation::emit_select_list(std::vector<raw_item>& items)
{
    std::string sel;
    // Counts only the expressions without a name: a, b + 1, c * 2 give the columns a, exp_1 and
    // exp_2.
    int exp_no = 0;
    for (raw_item& it : items) {
        if (it.star) {
            emit_star(it, sel);
            continue;
        }
        emitted e = em_.gen(*it.e);
        QString name = it.as;
        if (name.isEmpty())
            name = e.field ? e.field->name : QStringLiteral("exp_%1").arg(++exp_no);
        // A memo read under its own name keeps its field definition, as in emit_star; with an
        // alias it goes through add_column like any expression.
        if (e.field && e.field->type == kind::memo && it.as.isEmpty()) {
            names_.push_back(name);
            r_.columns.push_back(*e.field);
            sel += (sel.empty() ? "" : ", ") + e.sql;
            continue;
        }
        add_column(name, e, sel);
    }
    return sel;
}

// The sources with their joins, and the condition: every source's deleted rows left out.
// A source read in a tag's order: the files are told the tag's index, as a cursor in that
// order tells them; the server's planner chooses its own.
std::string translation::indexed_by(const bound_source& s, const QString& tag)
{
    if (tag.isEmpty())
        return {};
    // The plans and the layout's statements share their numbering, so the index found for the tag
    // also selects its SQL. A tag that does not exist throws for either dialect, although only
    // SQLite gets the clause.
    const std::vector<key_plan>& plans = s.src.layout->plans();
    for (size_t i = 0; i < plans.size(); ++i)
        if (plans[i].tag().name.compare(tag, Qt::CaseInsensitive) == 0) {
            const std::string& index = s.src.layout->sql(int(i)).index;
            return em_.dialect == store_dialect::sqlite && !index.empty() ? " INDEXED BY " + index : std::string();
        }
    throw error(errc::sql, s.src.table, {}, QStringLiteral("no tag %1 of %2").arg(tag, s.src.table));
}

// The rows a source read in a tag's order holds beside the deleted ones: those the tag's
// filter lists (none for FOR .F.), as a cursor in that order lists them.
std::string translation::listed(const bound_source& s, const QString& tag)
{
    std::string live = s.sqlalias + "._del = 0";
    if (tag.isEmpty())
        return live;
    // A tag without a match adds nothing here; emit_from calls indexed_by for the same source
    // first, and that has already thrown.
    for (const key_plan& p : s.src.layout->plans())
        if (p.tag().name.compare(tag, Qt::CaseInsensitive) == 0) {
            // A tag that lists no rows gives a condition that is never true. Otherwise the filter
            // is read from its own column, where 1 marks a listed row.
            if (p.never())
                live += " AND 1 = 0";
            else if (p.has_filter())
                live += " AND " + s.sqlalias + "." + connection::quote(p.filter_column()) + " = 1";
        }
    return live;
}

std::string translation::emit_from(const std::vector<from_item>& from, const node_ptr& where)
{
    std::string sql;
    std::string live;
    for (size_t i = 0; i < from.size(); ++i) {
        // live gathers the row conditions of the first source and of those after a comma, all of
        // which go into WHERE.
        const bound_source& s = em_.sources[i];
        std::string src = s.src.qualified + " AS " + s.sqlalias + indexed_by(s, from[i].tag);
        if (i == 0) {
            sql += src;
            live = listed(s, from[i].tag);
        } else if (from[i].join == 0) {
            sql += ", " + src;
            live += " AND " + listed(s, from[i].tag);
        } else {
            // An aggregate has no meaning in a join condition or in WHERE, so it is barred while
            // these are emitted and allowed again for HAVING and ORDER BY.
            em_.aggregates_allowed = false;
            std::string on = em_.cond(em_.gen(*from[i].on));
            em_.aggregates_allowed = true;
            // The conditions on a joined source's rows belong in its ON. In WHERE they would undo
            // a LEFT JOIN: a row without a match has NULL in _del, and NULL = 0 would drop it.
            sql += (from[i].join == 2 ? " LEFT JOIN " : " JOIN ") + src + " ON (" + on + " AND " + listed(s, from[i].tag) + ")";
        }
    }
    if (where) {
        em_.aggregates_allowed = false;
        sql += " WHERE " + live + " AND " + em_.cond(em_.gen(*where));
        em_.aggregates_allowed = true;
    } else {
        // A WHERE is written even if the statement has none, to keep deleted rows out.
        sql += " WHERE " + live;
    }
    return sql;
}

std::string translation::by_name_or_expr(const node& n)
{
    // A result column named in GROUP BY / ORDER BY stands for its position.
    if (n.kind == node::k::column && n.qualifier.isEmpty()) {
        // A field of any source takes precedence over a result column of the same name. With
        // SELECT a, SUM(b) AS total ... ORDER BY total, the text becomes ORDER BY 2, provided no
        // source has a field total.
        bool is_field = false;
        for (const bound_source& s : em_.sources)
            is_field |= s.src.layout->def().field_index(n.text) >= 0;
        auto it = std::find(names_.begin(), names_.end(), n.text);
        if (!is_field && it != names_.end())
            return std::to_string(it - names_.begin() + 1);
    }
    // A number here means a column's position and must stand in the text itself; bound as a value
    // it would be a constant and order nothing.
    if (n.kind == node::k::literal && n.value.is_numeric())
        return std::to_string(n.value.number().to_int());
    return em_.gen(n).sql;
}

std::string translation::emit_tail(const select_tail& t)
{
    std::string sql;
    // The clauses are written in the order SQL demands: GROUP BY, HAVING, ORDER BY, LIMIT.
    if (!t.group.empty()) {
        std::string g;
        for (auto& x : t.group)
            g += (g.empty() ? "" : ", ") + by_name_or_expr(*x);
        sql += " GROUP BY " + g;
    }
    if (t.having)
        sql += " HAVING " + em_.cond(em_.gen(*t.having));
    if (!t.order.empty()) {
        std::string o;
        for (auto& x : t.order)
            o += (o.empty() ? "" : ", ") + by_name_or_expr(*x.e) + (x.desc ? " DESC" : "");
        sql += " ORDER BY " + o;
    }
    // read_tail has already proved that the text converts, so the result of the conversion is not
    // tested again.
    if (!t.limit.isEmpty())
        sql += " LIMIT " + std::to_string(t.limit.toLongLong());
    return sql;
}

// --- INSERT

void translation::insert()
{
    r_.k = result::kind::insert;
    p_.expect_kw("INTO");
    int pos = p_.peek().pos;
    QString table = p_.ident();
    bind_source(table, {}, pos);
    // The target is the one source just bound; its definition supplies the field numbers and the
    // rules for conforming the values.
    r_.target = em_.sources[0].src;
    const table_def& def = r_.target.layout->def();
    const std::vector<int> fields = insert_fields(def, table);
    p_.expect_kw("VALUES");
    p_.expect_op("(");
    // Counts the values read. It is checked before fields[k] is used, which catches too many
    // values, and again after the list, which catches too few.
    size_t k = 0;
    do {
        node_ptr v = p_.expr();
        const xbase::value val = insert_value(*v, table);
        if (k >= fields.size())
            throw error(errc::sql, table, {}, QStringLiteral("more values than fields"));
        const field_def& f = def.field(fields[k]);
        // A number is not turned into text silently; it is refused before conform sees it.
        if (val.is_numeric() && f.type == kind::text)
            throw error(errc::sql, table, {}, QStringLiteral("field %1 is text").arg(f.name));
        r_.insert_fields.push_back(fields[k]);
        // A null is stored as the field's blank; any other value is conformed to the field.
        r_.insert_values.push_back(val.is_null() ? f.blank() : f.conform(val, table));
        ++k;
    } while (p_.accept_op(","));
    p_.expect_op(")");
    if (k != fields.size())
        throw error(errc::sql, table, {}, QStringLiteral("%1 fields, %2 values").arg(fields.size()).arg(k));
}

// The fields named, or every field the store does not number.
std::vector<int> translation::insert_fields(const table_def& def, const QString& table)
{
    std::vector<int> fields;
    if (p_.accept_op("(")) {
        do {
            QString f = p_.ident();
            int i = def.field_index(f);
            if (i < 0)
                throw error(errc::sql, table, {}, QStringLiteral("no field %1").arg(f));
            fields.push_back(i);
        } while (p_.accept_op(","));
        p_.expect_op(")");
    } else {
        // Without a list of names the values follow the order of the definition, with the numbered
        // fields skipped, so they must not be supplied.
        for (int i = 0; i < def.field_count(); ++i)
            if (!def.field(i).autoinc)
                fields.push_back(i);
    }
    return fields;
}

// A value of VALUES: a parameter, a literal or a negative number.
xbase::value translation::insert_value(const node& v, const QString& table)
{
    if (v.kind == node::k::param) {
        // Values are fetched while the list is still being read, before check_end can compare the
        // counts, so the index needs its own check.
        if (v.param >= int(params_.size()))
            throw error(errc::sql, table, {}, QStringLiteral("more parameters than values"));
        return params_[size_t(v.param)];
    }
    if (v.kind == node::k::literal)
        return v.value;
    // The parser leaves -5 as a minus over the literal 5, and it is folded here. Only one minus is
    // accepted: in - -5 the operand is another unary node, and the error below follows.
    if (v.kind == node::k::unary && v.text == u"-" && v.args[0]->kind == node::k::literal
        && v.args[0]->value.is_numeric())
        return xbase::value(-v.args[0]->value.number());
    throw error(errc::sql, table, {}, QStringLiteral("VALUES takes parameters and literals"));
}

// --- UPDATE and DELETE

void translation::update_or_delete(bool is_update)
{
    r_.k = is_update ? result::kind::update : result::kind::remove;
    if (!is_update)
        p_.expect_kw("FROM");
    int pos = p_.peek().pos;
    QString table = p_.ident();
    // The target is bound before SET and WHERE are read, since their expressions are emitted as
    // soon as they are parsed.
    bind_source(table, {}, pos);
    r_.target = em_.sources[0].src;
    // The target is named plainly in UPDATE/DELETE.
    em_.sources[0].sqlalias = r_.target.qualified;
    // Stays off to the end of the statement, as neither SET nor WHERE may contain an aggregate.
    em_.aggregates_allowed = false;
    const table_def& def = r_.target.layout->def();
    if (is_update) {
        p_.expect_kw("SET");
        r_.set = read_set(def, table);
    }
    // Without a WHERE the condition is TRUE, so r_.where holds a complete condition in either
    // case.
    r_.where = "TRUE";
    if (p_.accept_kw("WHERE"))
        r_.where = em_.cond(em_.gen(*p_.expr()));
}

std::string translation::read_set(const table_def& def, const QString& table)
{
    std::string set;
    do {
        QString f = p_.ident();
        int fi = def.field_index(f);
        if (fi < 0)
            throw error(errc::sql, table, {}, QStringLiteral("no field %1").arg(f));
        const field_def& fd = def.field(fi);
        if (fd.autoinc)
            throw error(errc::sql, table, {}, QStringLiteral("field %1 is numbered by the store").arg(f));
        p_.expect_op("=");
        // The numbers are recorded in the order of the assignments, the same order as in the text
        // returned.
        r_.set_fields.push_back(fi);
        set += (set.empty() ? "" : ", ") + connection::quote(fd.name) + " = " + set_value(fd, f, table);
    } while (p_.accept_op(","));
    return set;
}

// The value of an assignment in the field's stored form: a value given is conformed like
// a REPLACE, an expression padded or scaled to the field.
std::string translation::set_value(const field_def& fd, const QString& f, const QString& table)
{
    node_ptr v = p_.expr();
    emitted e = em_.gen(*v);
    sql_type want = emitter::type_of_field(fd);
    using B = sql_type::b;
    // gen has already bound the value in its general form. That bind is replaced by the field's
    // own stored form, while the placeholder in the text stays the same.
    if (em_.is_bound(e) && !em_.bound_value(e).is_null()) {
        xbase::value c = fd.conform(em_.bound_value(e), table);
        r_.binds[size_t(em_.bound_index(e))] = field_codec::encode(fd, c, map_);
        return e.sql;
    }
    // A null value skips the branch above and is judged here by its type.
    if (e.t.base == B::null)
        throw error(errc::sql, table, {}, QStringLiteral("field %1 cannot be NULL").arg(f));
    if (want.base == B::text) {
        if (e.t.base != B::text)
            throw error(errc::sql, table, {}, QStringLiteral("field %1 is text").arg(f));
        // The field's width in blanks is appended and the whole cut to that width. With width 5,
        // 'ab' becomes 'ab' and three blanks, and 'abcdefg' becomes 'abcde'. Memos have no fixed
        // width and are left as they are.
        return fd.type == kind::memo ? e.sql
                                     : "substr(" + e.sql + " || '" + std::string(size_t(fd.width), ' ') + "', 1, "
                                           + std::to_string(fd.width) + ")";
    }
    if (want.base == B::num) {
        // Numbers are stored as whole numbers at the field's scale. With scale 2 a real 1.234 is
        // multiplied by 100 and the 123.4 rounded to 123; an expression that is already a scaled
        // number only changes its scale.
        if (e.t.base == B::real)
            return em_.rounded(e.sql + " * " + pow10s(want.scale));
        if (e.t.base == B::num)
            return emitter::rescale(e.sql, e.t.scale, want.scale);
        throw error(errc::sql, table, {}, QStringLiteral("field %1 is a number").arg(f));
    }
    // The remaining types are not converted: a date goes only into a date, a logical only into a
    // logical.
    if (e.t.base != want.base)
        throw error(errc::sql, table, {}, QStringLiteral("field %1 takes another type").arg(f));
    return e.sql;
}

}  // namespace

sql_translator::result sql_translator::translate(const QString& text, const std::vector<xbase::value>& params)
{
    // Parser, emitter and result are new for each call, so nothing carries over from one statement
    // to the next.
    return translation(text, params, *map_, dialect_, resolve_).run();
}

}  // namespace db

namespace db {

bool sql_translator::shape_key(const QString& sql, const std::vector<xbase::value>& params, std::string& key)
{
    // the text's own characters, not converted: a lookup run for every row of a list makes
    // this key at every call
    key.assign(reinterpret_cast<const char*>(sql.constData()), size_t(sql.size()) * sizeof(QChar));
    for (const xbase::value& v : params) {
        // An object gives no key. The key is then left incomplete and must not be used.
        if (v.type() == kind::object)
            return false;
        // Each parameter adds a separator and its type, a text also its length, a number its scale
        // as given and its scale once normalized. The values themselves stay out: 'abc' and 'xyz'
        // give the same key, 'ab' a different one. A result found by this key therefore still
        // needs rebind.
        key += '\x1f';
        key += char(v.type());
        if (v.type() == kind::text)
            key += std::to_string(v.text().size());
        else if (v.is_numeric())
            key += std::to_string(v.number().scale()) + '.' + std::to_string(v.number().normalized().scale());
    }
    return true;
}

void sql_translator::rebind(result& r, const std::vector<xbase::value>& params, const code_page_map& map)
{
    using how = result::recipe::how;
    // Only the binds of the parameters are replaced; those of the literals come after them and
    // keep their values. The new values must have the shape of those translated, because the
    // recipes are followed without checking types.
    for (size_t i = 0; i < params.size(); ++i) {
        const xbase::value& v = params[i];
        const result::recipe& k = r.recipes[i];
        // The recipe repeats what translation did to this parameter: with k.n = 2 the number 1.5
        // is bound as the integer 150.
        if (k.h == how::scaled)
            r.binds[i] = sql_value::integer(static_cast<long long>(v.number().rescale(k.n).mantissa()));
        else if (k.h == how::padded)
            r.binds[i] = sql_value::text(map.to_store_utf8(emitter::fitted(v.text(), k.n)));
        else
            emitter::encode(v, map, r.binds[i]);
    }
}

}  // namespace db

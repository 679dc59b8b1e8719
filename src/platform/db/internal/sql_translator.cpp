#include "platform/db/internal/sql_translator.h"

#include <optional>

#include "platform/db/error.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/field_codec.h"
#include "platform/db/internal/sql_emitter.h"
#include "platform/xbase/convert.h"

namespace db {

using xbase::kind;

using namespace sql;

sql_translator::sql_translator(resolver r, const code_page_map& map, store_dialect d)
    : resolve_(std::move(r)), map_(&map), dialect_(d)
{
}

sql_translator::result sql_translator::translate(const QString& text, const std::vector<xbase::value>& params)
{
    parser p(text);
    result r;
    emitter em(params, *map_, r);
    em.dialect = dialect_;

    em.resolve = resolve_;
    auto bind_source = [&](const QString& name, const QString& alias, int pos) { em.add_source(name, alias, pos); };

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
                if (it.e->kind == node::k::star) {
                    it.star = true;
                    it.star_of = it.e->qualifier;
                } else if (p.accept_kw("AS")) {
                    it.as = p.ident().toLower();
                } else if (p.peek().k == token::t::ident && !p.at_kw("FROM")) {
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
            if (p.accept_kw("AS"))
                f.alias = p.ident();
            else if (p.peek().k == token::t::ident && !p.at_kw("WHERE") && !p.at_kw("GROUP") && !p.at_kw("ORDER")
                     && !p.at_kw("JOIN") && !p.at_kw("INNER") && !p.at_kw("LEFT") && !p.at_kw("ON") && !p.at_kw("HAVING")
                     && !p.at_kw("LIMIT"))
                f.alias = p.ident();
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
            limit = p.take().text;
            bool ok = false;
            limit.toLongLong(&ok);
            if (!ok)
                p.fail(QStringLiteral("a whole number"));
        }
        std::string sel;
        std::vector<QString> names;
        auto add_column = [&](const QString& name0, emitted e) {
            QString name = name0;
            int n = 2;
            auto taken = [&](const QString& x) { return std::find(names.begin(), names.end(), x) != names.end(); };
            while (taken(name))
                name = QStringLiteral("%1_%2").arg(name0).arg(n++);
            names.push_back(name);
            std::string sql = e.sql;
            r.columns.push_back(result_field(name, e, sql, em));
            sel += (sel.empty() ? "" : ", ") + sql;
        };
        int exp_no = 0;
        for (raw_item& it : items) {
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
            if (name.isEmpty())
                name = e.field ? e.field->name : QStringLiteral("exp_%1").arg(++exp_no);
            if (e.field && e.field->type == kind::memo && it.as.isEmpty()) {
                names.push_back(name);
                r.columns.push_back(*e.field);
                sel += (sel.empty() ? "" : ", ") + e.sql;
                continue;
            }
            add_column(name, e);
        }
        std::string sql = std::string("SELECT ") + (distinct ? "DISTINCT " : "") + sel + " FROM ";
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
                std::string on = em.cond(em.gen(*from[i].on));
                em.aggregates_allowed = true;
                sql += (from[i].join == 2 ? " LEFT JOIN " : " JOIN ") + src + " ON (" + on + " AND " + s.sqlalias + "._del = 0)";
            }
        }
        if (where) {
            em.aggregates_allowed = false;
            sql += " WHERE " + live + " AND " + em.cond(em.gen(*where));
            em.aggregates_allowed = true;
        } else {
            sql += " WHERE " + live;
        }
        auto by_name_or_expr = [&](const node& n) -> std::string {
            // A result column named in GROUP BY / ORDER BY stands for its position.
            if (n.kind == node::k::column && n.qualifier.isEmpty()) {
                bool is_field = false;
                for (const bound_source& s : em.sources)
                    is_field |= s.src.layout->def().field_index(n.text) >= 0;
                auto it = std::find(names.begin(), names.end(), n.text);
                if (!is_field && it != names.end())
                    return std::to_string(it - names.begin() + 1);
            }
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
        if (having)
            sql += " HAVING " + em.cond(em.gen(*having));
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
            for (int i = 0; i < def.field_count(); ++i)
                if (!def.field(i).autoinc)
                    fields.push_back(i);
        }
        p.expect_kw("VALUES");
        p.expect_op("(");
        size_t k = 0;
        do {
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
            if (k >= fields.size())
                throw error(errc::sql, table, {}, QStringLiteral("more values than fields"));
            const field_def& f = def.field(fields[k]);
            if (val.is_numeric() && f.type == kind::text)
                throw error(errc::sql, table, {}, QStringLiteral("field %1 is text").arg(f.name));
            r.insert_fields.push_back(fields[k]);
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
                if (fd.autoinc)
                    throw error(errc::sql, table, {}, QStringLiteral("field %1 is numbered by the store").arg(f));
                p.expect_op("=");
                node_ptr v = p.expr();
                emitted e = em.gen(*v);
                sql_type want = emitter::type_of_field(fd);
                std::string value_sql;
                using B = sql_type::b;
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
                    value_sql = fd.type == kind::memo ? e.sql
                                                      : "substr(" + e.sql + " || '" + std::string(size_t(fd.width), ' ') + "', 1, "
                                                            + std::to_string(fd.width) + ")";
                } else if (want.base == B::num) {
                    if (e.t.base == B::real)
                        value_sql = em.rounded(e.sql + " * " + pow10s(want.scale));
                    else if (e.t.base == B::num)
                        value_sql = emitter::rescale(e.sql, e.t.scale, want.scale);
                    else
                        throw error(errc::sql, table, {}, QStringLiteral("field %1 is a number").arg(f));
                } else {
                    if (e.t.base != want.base)
                        throw error(errc::sql, table, {}, QStringLiteral("field %1 takes another type").arg(f));
                    value_sql = e.sql;
                }
                set += (set.empty() ? "" : ", ") + connection::quote(fd.name) + " = " + value_sql;
            } while (p.accept_op(","));
            r.set = set;
        }
        r.where = "TRUE";
        if (p.accept_kw("WHERE"))
            r.where = em.cond(em.gen(*p.expr()));
        check_end();
        return r;
    }
    p.fail(QStringLiteral("SELECT, INSERT, UPDATE or DELETE"));
}

}  // namespace db

namespace db {

bool sql_translator::shape_key(const QString& sql, const std::vector<xbase::value>& params, std::string& key)
{
    key = sql.toStdString();
    for (const xbase::value& v : params) {
        if (v.type() == kind::object)
            return false;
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
    for (size_t i = 0; i < params.size(); ++i) {
        const xbase::value& v = params[i];
        const result::recipe& k = r.recipes[i];
        if (k.h == how::scaled)
            r.binds[i] = sql_value::integer(static_cast<long long>(v.number().rescale(k.n).mantissa()));
        else if (k.h == how::padded)
            r.binds[i] = sql_value::text(map.to_store_utf8(emitter::fitted(v.text(), k.n)));
        else
            emitter::encode(v, map, r.binds[i]);
    }
}

}  // namespace db

#include "engines/desklists/note_columns.h"

#include <QRegularExpression>

#include "framework/nelv.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/expr/binding.h"
#include "platform/expr/context.h"
#include "platform/expr/program.h"
#include "platform/expr/syntax_error.h"

namespace engines::desklists {

namespace {

const QString k_path = QStringLiteral("s_reser_p");
const QString k_head = QStringLiteral("s_reser");
const QString k_booking = QStringLiteral("s_reser_hq");

bool has_field(const db::schema& tables, const QString& table, const QString& field)
{
    const db::table_def* t = tables.find(table);
    if (!t)
        return false;
    for (const db::field_def& f : t->fields())
        if (f.name == field)
            return true;
    return false;
}

QString key_text(const xbase::value& v) { return v.is_text() ? v.text() : QString(); }
int key_number(const xbase::value& v) { return v.is_numeric() ? int(v.number().to_int()) : 0; }

}  // namespace

struct note_columns::rule {
    QString text;
    std::map<QString, QStringList> fields;  // the real fields the condition names, by table
    expr::context ctx;
    expr::program prog;
    // the values of the row being evaluated, by table
    const row* path = nullptr;
    const row* head = nullptr;
    const row* booking = nullptr;
};

note_columns::note_columns() = default;
note_columns::~note_columns() = default;

std::map<QString, QStringList> note_columns::named_fields(const QString& condition, const db::schema& tables)
{
    std::map<QString, QStringList> out;
    static const QRegularExpression name(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)(?:\\s*(?:\\.|->)\\s*([A-Za-z_][A-Za-z0-9_]*))?"));
    const auto add = [&](const QString& table, const QString& field) {
        if (has_field(tables, table, field) && !out[table].contains(field))
            out[table] << field;
    };
    // text in quotes names nothing
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\"|'[^']*'|\\[[^\\]]*\\]"));
    // nor do the dotted words of the language (.AND., .T. ...)
    static const QRegularExpression dotted(QStringLiteral("\\.(AND|OR|NOT|T|F|Y|N)\\."), QRegularExpression::CaseInsensitiveOption);
    const QString bare = QString(condition).replace(quoted, QStringLiteral(" ")).replace(dotted, QStringLiteral(" "));
    for (auto it = name.globalMatch(bare); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString first = m.captured(1).toLower(), second = m.captured(2).toLower();
        if (!second.isEmpty() && (first == k_path || first == k_head || first == k_booking))
            add(first, second);
        else if (second.isEmpty())
            add(k_path, first);
    }
    return out;
}

bool note_columns::prepare(nelv* config, const db::schema& tables)
{
    fields_.clear();
    paths_.clear();
    heads_.clear();
    bookings_.clear();
    for (int i = 0; i < 2; ++i) {
        rules_[size_t(i)].reset();
        const QString list = QStringLiteral("note%1").arg(i + 1);
        if (!config || !config->code(list, xbase::value(QStringLiteral(" "))))
            continue;
        const QString condition = config->control().trimmed();
        if (condition.isEmpty())
            continue;
        auto r = std::make_unique<rule>();
        r->text = config->code_descript(list, xbase::value(QStringLiteral(" "))).trimmed();
        expr::syntax_error error(0, QString());
        r->prog = expr::program::try_compile(condition, expr::program::mode::expression, &error);
        if (r->prog.empty())
            continue;  // a condition that cannot be read gives no note
        r->fields = named_fields(condition, tables);
        rule* self = r.get();
        r->ctx.add_resolver([self](const expr::name_ref& n) -> expr::binding_ptr {
            const QStringList& p = n.parts;
            if (p.isEmpty() || p.size() > 2)
                return nullptr;
            const QString table = p.size() == 2 ? p[0] : k_path;
            const QString field = p.back();
            const row* rule::*which = table == k_path ? &rule::path : table == k_head ? &rule::head : table == k_booking ? &rule::booking : nullptr;
            const auto known = self->fields.find(table);
            if (!which || known == self->fields.end() || !known->second.contains(field))
                return nullptr;  // no field of these tables: the evaluator's own name
            return expr::make_binding([self, which, field] {
                const row* values = self->*which;
                if (!values)
                    return xbase::value();
                const auto it = values->find(field);
                return it == values->end() ? xbase::value() : it->second;
            });
        });
        for (const auto& [table, names] : r->fields)
            for (const QString& f : names)
                if (!fields_[table].contains(f))
                    fields_[table] << f;
        rules_[size_t(i)] = std::move(r);
    }
    return rules_[0] || rules_[1];
}

int note_columns::read(db::session& s, const framework::house_key& house, const QString& idents,
                       const std::vector<xbase::value>& params)
{
    const QString &org = house.org(), &firm = house.firm();
    int statements = 0;
    std::vector<xbase::value> v = {xbase::value(org), xbase::value(firm)};
    v.insert(v.end(), params.begin(), params.end());
    const auto columns = [&](const QString& table, const QString& alias) {
        QString c;
        for (const QString& f : fields_[table])
            c += QStringLiteral(", ") + alias + u'.' + f;
        return c;
    };
    if (!fields_[k_path].isEmpty()) {
        const QStringList& names = fields_[k_path];
        s.read_rows(QStringLiteral("SELECT q.ident, q.position") + columns(k_path, QStringLiteral("q")) +
                        QStringLiteral(" FROM s_reser_p q WHERE q.org = ? AND q.firm = ? AND q.ident IN ") + idents,
                    v, [&](const std::vector<xbase::value>& r) {
                        row& out = paths_[{key_text(r[0]), key_number(r[1])}];
                        for (int i = 0; i < names.size(); ++i)
                            out[names[i]] = r[size_t(i) + 2];
                        return true;
                    });
        ++statements;
    }
    if (!fields_[k_head].isEmpty()) {
        const QStringList& names = fields_[k_head];
        s.read_rows(QStringLiteral("SELECT g.ident") + columns(k_head, QStringLiteral("g")) +
                        QStringLiteral(" FROM s_reser g WHERE g.org = ? AND g.firm = ? AND g.ident IN ") + idents,
                    v, [&](const std::vector<xbase::value>& r) {
                        row& out = heads_[key_text(r[0])];
                        for (int i = 0; i < names.size(); ++i)
                            out[names[i]] = r[size_t(i) + 1];
                        return true;
                    });
        ++statements;
    }
    if (!fields_[k_booking].isEmpty()) {
        const QStringList& names = fields_[k_booking];
        s.read_rows(QStringLiteral("SELECT c.ident, c.position, c.room") + columns(k_booking, QStringLiteral("c")) +
                        QStringLiteral(" FROM s_reser_hq c WHERE c.org = ? AND c.firm = ? AND c.ident IN ") + idents +
                        QStringLiteral(" ORDER BY c.ident, c.position, c.room"),
                    v, [&](const std::vector<xbase::value>& r) {
                        row out;
                        for (int i = 0; i < names.size(); ++i)
                            out[names[i]] = r[size_t(i) + 3];
                        bookings_[{key_text(r[0]), key_number(r[1])}].emplace_back(key_text(r[2]).trimmed(), std::move(out));
                        return true;
                    });
        ++statements;
    }
    return statements;
}

std::array<QString, 2> note_columns::notes(const QString& ident, int position, const QString& room)
{
    std::array<QString, 2> out;
    static const row none;
    const auto pit = paths_.find({ident, position});
    const auto hit = heads_.find(ident);
    const row* booking = &none;
    if (const auto bit = bookings_.find({ident, position}); bit != bookings_.end() && !bit->second.empty()) {
        booking = &bit->second.front().second;
        for (const auto& [r, values] : bit->second)
            if (r == room.trimmed())
                booking = &values;
    }
    for (int i = 0; i < 2; ++i) {
        rule* r = rules_[size_t(i)].get();
        if (!r)
            continue;
        r->path = pit == paths_.end() ? &none : &pit->second;
        r->head = hit == heads_.end() ? &none : &hit->second;
        r->booking = booking;
        try {
            const xbase::value v = r->prog.run(r->ctx);
            if (v.is_logical() && v.logical())
                out[size_t(i)] = r->text;
        } catch (...) {
            // a condition that fails gives no note
        }
    }
    return out;
}

}  // namespace engines::desklists

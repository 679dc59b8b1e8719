#include "engines/reservation/reser_nights.h"

#include <algorithm>
#include <set>

#include "engines/reservation/derivation_error.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/expr/expr.h"
#include "platform/xbase/convert.h"

namespace engines::reservation {

const QString reser_nights::alias = QStringLiteral("s_reser_nights");

namespace {

using xbase::decimal;
using xbase::value;

// The rule's values of two heads: numbers, texts, dates and date-times compare among their
// own kind; anything else is a failure of the rule.
int compare(const value& a, const value& b)
{
    if (a.is_numeric() && b.is_numeric()) {
        const auto c = a.number() <=> b.number();
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (a.is_text() && b.is_text())
        return QString::compare(a.text(), b.text(), Qt::CaseSensitive);
    if (a.is_date() && b.is_date()) {
        const auto c = a.as_date() <=> b.as_date();
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (a.is_datetime() && b.is_datetime()) {
        const auto c = a.as_datetime() <=> b.as_datetime();
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    throw expr::runtime_error(QStringLiteral("the rule gives values that cannot be ordered"));
}

struct candidate {
    value ident;
    std::vector<value> row;  // the head's fields, copied for a rule expression only
    decimal nights, number, total;
    value key;
};

}  // namespace

void reser_nights::drop(db::session& s)
{
    if (s.is_open(alias))
        s.close(alias);
}

reser_nights::result reser_nights::build(db::session& s, const request& r, const common::reservation_context* log_to)
{
    result out;
    db::cursor& heads = s.at(QStringLiteral("s_reser"));
    const db::table_def& def = heads.def();
    const int n_fields = def.field_count();
    const int ident_field = def.field_index(QStringLiteral("ident"));
    const QString rule = r.rule.trimmed();
    const bool custom = !rule.isEmpty() && rule.compare(QStringLiteral("nights"), Qt::CaseInsensitive) != 0 &&
                        rule.compare(QStringLiteral("total"), Qt::CaseInsensitive) != 0;

    // Heads with a day row in the period, in key order; their values are read from the
    // session's cursor, so that what it holds and has not written counts.
    std::set<QString> idents;
    s.read_rows(QStringLiteral("SELECT DISTINCT ident FROM s_reser_d WHERE org = ? AND firm = ? AND regdate BETWEEN ? AND ?"),
                {value(r.house.org()), value(r.house.firm()), value(r.first), value(r.last)}, [&](const std::vector<value>& row) {
                    idents.insert(row[0].is_text() ? row[0].text() : QString());
                    return true;
                });

    std::vector<candidate> list;
    if (!idents.empty() && !(r.last < r.first)) {
        db::order_guard keep(heads);
        heads.set_order(QStringLiteral("lkey"));
        for (const QString& ident : idents) {
            if (!heads.seek_fields({r.house.org(), r.house.firm(), ident}, db::seek_mode::exact))
                continue;
            if (!heads.text(QStringLiteral("regcode")).startsWith(u'2') || heads.text(QStringLiteral("store")) != u"Y" ||
                heads.text(QStringLiteral("quota")) != u"1")
                continue;
            if (r.unallocated_only && heads.text(QStringLiteral("st_hqbed")) == u"2" &&
                heads.text(QStringLiteral("st_hqrtype")) == u"2")
                continue;
            candidate c;
            c.ident = heads.get(ident_field);
            if (custom) {
                c.row.reserve(size_t(n_fields));
                for (int i = 0; i < n_fields; ++i)
                    c.row.push_back(heads.get(i));
            }
            c.nights = heads.number(QStringLiteral("nights"));
            c.number = heads.number(QStringLiteral("number"));
            c.total = c.nights * c.number;
            list.push_back(std::move(c));
        }
    }

    out.order = rule.compare(QStringLiteral("total"), Qt::CaseInsensitive) == 0 ? QStringLiteral("total") : QStringLiteral("nights");
    if (custom) {
        try {
            const expr::program p = expr::program::compile_expression(rule);
            expr::context ctx(s.settings());
            // The fields as variables holding a copy of the head's values: an assignment
            // changes the copy only.
            std::vector<value*> vars;
            for (int i = 0; i < n_fields; ++i)
                vars.push_back(&ctx.variable(def.field(i).name));
            for (candidate& c : list) {
                for (int i = 0; i < n_fields; ++i)
                    *vars[size_t(i)] = c.row[size_t(i)];
                c.key = p.run(ctx);
            }
            std::stable_sort(list.begin(), list.end(), [](const candidate& a, const candidate& b) { return compare(a.key, b.key) > 0; });
            out.order = QStringLiteral("rule");
        } catch (const std::exception& e) {
            out.rule_error = QString::fromUtf8(e.what());
            if (log_to)
                derivation_error::log(*log_to, QStringLiteral("s_reser_nights"),
                                      QStringLiteral("rule \"%1\": %2; the order \"nights\" is taken").arg(rule, out.rule_error));
        }
    }
    if (out.order == u"total")
        std::stable_sort(list.begin(), list.end(), [](const candidate& a, const candidate& b) { return a.total > b.total; });
    else if (out.order == u"nights")
        std::stable_sort(list.begin(), list.end(), [](const candidate& a, const candidate& b) {
            return a.nights != b.nights ? a.nights > b.nights : a.number > b.number;
        });

    // Every table or index made or dropped is a change of the schema, after which every
    // statement of the session is prepared again: an earlier cursor of the alias is refilled
    // in place, and a new one takes the heads' ident as declared and no tag, since its
    // readers take the ident alone and read the rows in record-number order (and a fill
    // then keeps no index either).
    db::cursor* earlier = s.find(alias);
    db::cursor* w = earlier && earlier->is_work() && earlier->def().field_count() == 1 &&
                            earlier->def().field_index(QStringLiteral("ident")) == 0
                        ? earlier
                        : nullptr;
    if (!w) {
        db::table_def layout(def.name(), def.database());
        layout.add_field(def.field(ident_field));
        w = &s.create_work(alias, layout);
    }
    std::vector<std::vector<value>> rows;
    rows.reserve(list.size());
    for (candidate& c : list)
        rows.push_back({std::move(c.ident)});
    out.count = (long long)rows.size();
    w->refill(std::move(rows));
    w->set_order(QString());
    w->go_top();
    return out;
}

}  // namespace engines::reservation

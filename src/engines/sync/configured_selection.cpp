#include "engines/sync/configured_selection.h"

#include "platform/db/cursor.h"
#include "platform/db/cursor_expression.h"
#include "platform/db/error.h"
#include "platform/db/session.h"

namespace channels {

std::vector<long long> configured_selection::select(const QString& sql, const std::vector<xbase::value>& params,
                                                    const QString& condition, QString* problem)
{
    db::cursor& c = s_.query(alias_, sql, params);
    std::vector<long long> kept;
    try {
        std::unique_ptr<db::cursor_expression> test;
        if (!condition.trimmed().isEmpty())
            test = std::make_unique<db::cursor_expression>(c, condition.trimmed());
        for (bool on = c.go_top(); on && !c.eof(); on = c.skip())
            if (!test || test->test())
                kept.push_back(c.recno());
    } catch (const db::error& e) {
        if (problem)
            *problem = e.cause();
        return {};
    }
    return kept;
}

db::cursor& configured_selection::rows() { return s_.at(alias_); }

QString configured_selection::reser_text_field(const db::session& s, const QString& configured)
{
    const QString name = configured.trimmed().toLower();
    if (name.isEmpty())
        return {};
    const db::table_def* t = s.inst().tables().find(QStringLiteral("s_reser"));
    if (!t)
        return {};
    const int i = t->field_index(name);
    if (i < 0 || t->field(i).type != xbase::kind::text)
        return {};
    return t->field(i).name;
}

}  // namespace channels

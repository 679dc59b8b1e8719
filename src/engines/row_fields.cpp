#include "engines/row_fields.h"

#include <QHash>
#include <QPair>

#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/xbase/convert.h"

namespace engines {

int row_fields::index(const db::cursor& c, const QString& field)
{
    // The engine reads a hundred and more fields of a path per call by name; the layer finds
    // a name by walking the fields. Indexes are kept per layout and checked on every hit, so
    // a layout that went and another at its address cannot give a wrong field.
    static thread_local QHash<QPair<const void*, QString>, int> known;
    const db::table_def& def = c.def();
    const auto key = qMakePair(static_cast<const void*>(&def), field);
    if (auto it = known.constFind(key); it != known.constEnd()) {
        const int i = *it;
        if (i < def.field_count() && def.field(i).name == field)
            return i;
    }
    const int i = c.field_index(field);
    if (i >= 0) {
        if (known.size() > 4096)
            known.clear();
        known.insert(key, i);
    }
    if (i < 0)
        throw db::error(db::errc::not_found, c.alias(), {}, QStringLiteral("no field ") + field);
    return i;
}

xbase::decimal row_fields::num(const db::cursor& c, const QString& field)
{
    const xbase::value v = c.get(index(c, field));
    return v.is_numeric() ? v.number() : xbase::decimal();
}

QString row_fields::text(const db::cursor& c, const QString& field)
{
    const xbase::value v = c.get(index(c, field));
    return v.is_text() ? v.text() : QString();
}

xbase::date row_fields::day(const db::cursor& c, const QString& field)
{
    const xbase::value v = c.get(index(c, field));
    if (v.is_date())
        return v.as_date();
    if (v.is_datetime())
        return v.as_datetime().to_date();
    return {};
}

xbase::datetime row_fields::stamp(const db::cursor& c, const QString& field)
{
    const xbase::value v = c.get(index(c, field));
    if (v.is_datetime())
        return v.as_datetime();
    if (v.is_date())
        return xbase::datetime::from_parts(v.as_date());
    return {};
}

bool row_fields::logical(const db::cursor& c, const QString& field)
{
    const xbase::value v = c.get(index(c, field));
    return v.is_logical() && v.logical();
}

bool row_fields::put(db::cursor& c, int field, const xbase::value& v)
{
    const xbase::value held = c.get(field);
    // Most writes of a run over unchanged data find what they write: settle those without
    // conforming (a number equal to a rounded one stays equal once rounded).
    if (held.is_numeric() && v.is_numeric() && held.number() == v.number())
        return false;
    if (held.is_text() && v.is_text() && held.text() == v.text())
        return false;
    const xbase::value conformed = c.def().field(field).conform(v, c.alias());
    if (held == conformed)
        return false;
    c.replace(field, conformed);
    return true;
}

bool row_fields::put(db::cursor& c, const QString& field, const xbase::value& v) { return put(c, index(c, field), v); }

void row_fields::remove(db::cursor& c)
{
    if (c.is_added())
        c.revert_row();
    else
        c.mark_deleted();
}

QString row_fields::str(const xbase::decimal& n, int width) { return xbase::padl(QString::number(n.round(0).to_int()), width); }

QString row_fields::dtos(const xbase::date& d)
{
    if (d.empty())
        return QString(8, u' ');
    const QDate q = d.to_qdate();
    return QStringLiteral("%1%2%3").arg(q.year(), 4, 10, QChar(u'0')).arg(q.month(), 2, 10, QChar(u'0')).arg(q.day(), 2, 10, QChar(u'0'));
}

}  // namespace engines

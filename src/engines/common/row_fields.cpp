/*
 * Helpers for writing and removing rows and for building fixed-width key text and numbered field
 * names. Both put() forms end in replace_changed, the one by name after looking up the field's
 * index.
 */
#include "engines/common/row_fields.h"

#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/xbase/convert.h"

namespace engines::common {

bool row_fields::put(db::cursor& c, int field, const xbase::value& v) { return c.replace_changed(field, v); }

bool row_fields::put(db::cursor& c, const QString& field, const xbase::value& v) { return put(c, c.index_of(field), v); }

// A row that is still only added is reverted instead of being marked deleted.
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
    // Blanks keep the width of eight, so key parts that follow stay in place.
    if (d.empty())
        return QString(8, u' ');
    const QDate q = d.to_qdate();
    const int year = q.year();
    // The digit arithmetic below holds only for years of up to four digits without a sign.
    if (year < 0 || year > 9999)
        return QStringLiteral("%1%2%3").arg(year, 4, 10, QChar(u'0')).arg(q.month(), 2, 10, QChar(u'0')).arg(q.day(), 2, 10, QChar(u'0'));
    // The keys of the engines' memos are made of it for every row they pass: the digits
    // are written in place rather than through three formatting passes.
    QString out(8, Qt::Uninitialized);
    QChar* c = out.data();
    // 7 March 2024 gives 2,0,2,4,0,3,0,7, hence "20240307".
    const int digits[8] = {year / 1000, year / 100 % 10, year / 10 % 10, year % 10, q.month() / 10, q.month() % 10, q.day() / 10, q.day() % 10};
    for (int i = 0; i < 8; ++i)
        c[i] = QChar(char16_t(u'0' + digits[i]));
    return out;
}

// Numbering starts at 1, so stem "x" with last 3 gives x1, x2, x3; last must not be negative, as
// the cast would make it huge.
field_series::field_series(const char* stem, int last)
{
    names_.reserve(size_t(last));
    for (int n = 1; n <= last; ++n)
        names_.push_back(QString::fromLatin1(stem) + QString::number(n));
}

}  // namespace engines::common

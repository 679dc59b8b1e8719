/*
 * Finds a record's values by field name through its table definition; `text` goes through `get`,
 * so an unknown name throws there too.
 */
#include "platform/db/row_image.h"

#include "platform/db/error.h"

namespace db {

const xbase::value& row_image::get(const QString& field) const
{
    int i = def_->field_index(field);
    if (i < 0)
        throw error(errc::not_found, def_->name(), {}, QStringLiteral("no field ") + field);
    return values_[size_t(i)];
}

QString row_image::text(const char* field) const
{
    const xbase::value& v = get(QString::fromLatin1(field));
    return v.is_text() ? v.text() : QString();
}

}  // namespace db

/*
 * Composes the error text once, at construction, from whichever of table, key and cause are given,
 * and sorts error kinds into expected outcomes and faults.
 */
#include "platform/db/error.h"

namespace db {

namespace {
// Empty parts leave no separator behind: no table, key 7 and cause gone give "key: 7, gone".
std::string compose(const QString& table, const QString& key, const QString& cause)
{
    QString m;
    if (!table.isEmpty())
        m += QStringLiteral("Table: ") + table;
    if (!key.isEmpty())
        m += (m.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("key: ") + key;
    if (!cause.isEmpty())
        m += (m.isEmpty() ? QString() : QStringLiteral(", ")) + cause;
    return m.toStdString();
}
}  // namespace

// The base is initialised first, so compose reads the strings before they are moved from.
error::error(errc code, QString table, QString key, QString cause, int engine_code)
    : std::runtime_error(compose(table, key, cause)),
      code_(code), table_(std::move(table)), key_(std::move(key)), cause_(std::move(cause)),
      engine_code_(engine_code)
{
}

const QString& error::changed_meanwhile_cause()
{
    static const QString cause = QStringLiteral("the record was changed by another user since it was read");
    return cause;
}

// Told from other conflicts by its text alone, so a thrower must pass changed_meanwhile_cause()
// unaltered.
bool error::changed_meanwhile() const { return code_ == errc::conflict && cause_ == changed_meanwhile_cause(); }

bool error::expected() const
{
    switch (code_) {
    case errc::conflict:
    case errc::locked:
    case errc::busy:
    case errc::unique:
    case errc::refused:
    case errc::value: return true;
    default: return false;
    }
}

QString error::message() const { return QString::fromStdString(what()); }

}  // namespace db

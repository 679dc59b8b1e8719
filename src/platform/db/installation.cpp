#include "platform/db/installation.h"

#include <QDir>
#include <QFileInfo>

#include "platform/db/error.h"

namespace db {

bool update_report::changed() const
{
    return !created_tables.isEmpty() || !added_fields.isEmpty() || !rebuilt_tags.isEmpty()
        || !dropped_tags.isEmpty() || !seeded_tables.isEmpty();
}

installation::installation(QString root, std::shared_ptr<const schema> s, QString shared_folder)
    : root_(QDir(root).absolutePath()),
      shared_(shared_folder.isEmpty() ? QString() : QDir(shared_folder).absolutePath()),
      schema_(std::move(s))
{
    if (!schema_)
        throw error(errc::usage, {}, {}, QStringLiteral("installation without schema"));
}

QString installation::folder(const QString& database) const
{
    if (database == u"hqfix")
        return root_ + QStringLiteral("/DATA_FIX");
    if (database == u"hqvar")
        return root_ + QStringLiteral("/DATA_VAR");
    if (database == u"hqshared")
        return shared_.isEmpty() ? root_ + QStringLiteral("/DATA_SHARED") : shared_;
    throw error(errc::not_found, database, {}, QStringLiteral("no such database"));
}

QString installation::database_file(const QString& database) const
{
    return folder(database) + u'/' + database + QStringLiteral(".db");
}

QString installation::lock_file(const QString& database) const
{
    return folder(database) + u'/' + database + QStringLiteral(".lck");
}

bool installation::exists(const QString& root)
{
    return QFileInfo::exists(QDir(root).absolutePath() + QStringLiteral("/DATA_VAR/hqvar.db"));
}

}  // namespace db

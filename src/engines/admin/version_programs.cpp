/*
 * Carries out one named step of the version update and keeps the list of finished steps. run()
 * picks the branch by the program's name and throws when the step fails or its name is unknown; it
 * records nothing itself, so mark_done() belongs after a run() that returned. The list, the fixes
 * and the package merge share one session that opens on first use, while the structure update
 * drops it and works on its own.
 */
#include "engines/admin/version_programs.h"

#include <stdexcept>

#include <QDir>
#include <QFileInfo>

#include "engines/admin/package_merge.h"
#include "engines/admin/version_fixes.h"
#include "data/schema_loader.h"
#include "framework/general_settings.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/db/structure_update.h"
#include "platform/xbase/convert.h"

namespace engines::admin {

version_programs::version_programs(std::shared_ptr<db::installation> inst, QString program_folder,
                                   std::shared_ptr<const db::installation> welcome_from)
    : inst_(std::move(inst)), folder_(std::move(program_folder)), main_(std::move(welcome_from))
{
}

// Replaces the whole table: the old rows are marked deleted and the main set's rows appended, both
// inside one transaction, so an exception on the way leaves nothing committed. Without a main set,
// or without the table in this installation, nothing happens.
void version_programs::copy_welcome_tour()
{
    const QString table = QStringLiteral("s_entrance");
    if (!main_ || !inst_->tables().find(table))
        return;
    db::session& s = session();
    db::cursor& from = s.open(table, QStringLiteral("wt_from"), main_);
    db::cursor& to = s.open(table, QStringLiteral("wt_to"));
    db::transaction_guard tx(s);
    for (bool on = to.go_top(); on; on = to.skip())
        to.mark_deleted();
    to.save();
    for (bool on = from.go_top(); on; on = from.skip()) {
        to.append();
        // Fields are matched by name, since the two sets may differ in structure; a field the
        // source lacks keeps what the append gave it. Autoincrement fields are not copied.
        for (int i = 0; i < to.field_count(); ++i)
            if (!to.def().field(i).autoinc)
                if (const int j = from.field_index(to.def().field(i).name); j >= 0)
                    to.replace(i, from.get(j));
    }
    to.save();
    tx.commit();
    s.close(QStringLiteral("wt_from"));
    s.close(QStringLiteral("wt_to"));
}

// Defined here because deleting the unique_ptr's db::session needs the complete type.
version_programs::~version_programs() = default;

// Opens again after run() has reset it, so a reference obtained before "updatedb" must not be used
// after it.
db::session& version_programs::session()
{
    if (!session_)
        session_ = std::make_unique<db::session>(inst_);
    return *session_;
}

QString version_programs::package_folder(const QString& package) const
{
    return QDir(folder_).filePath(QStringLiteral("update/") + package);
}

QString version_programs::record_key(const QString& from_version) { return QStringLiteral("upd") + from_version; }

// Compares whole entries: a list "updatedb;updatef2100" contains "updatef2100" but not
// "updatef210".
bool version_programs::done(const QString& from_version, const QString& step)
{
    const QString list = framework::general_settings::text(session(), record_key(from_version));
    return xbase::alltrim(list).split(u';', Qt::SkipEmptyParts).contains(step);
}

// A step already listed is not written twice. The name must hold no semicolon, or it would be read
// back as two entries.
void version_programs::mark_done(const QString& from_version, const QString& step)
{
    QStringList list = xbase::alltrim(framework::general_settings::text(session(), record_key(from_version))).split(u';', Qt::SkipEmptyParts);
    if (list.contains(step))
        return;
    list << step;
    QString why;
    if (!framework::general_settings::write(session(), record_key(from_version), list.join(u';'), &why))
        throw std::runtime_error(QStringLiteral("The update's progress cannot be recorded: %1").arg(why).toStdString());
}

void version_programs::run(const QString& program, const QString& package)
{
    if (program == QLatin1String("updatedb")) {
        // the session's own holds never stand in its way; other workstations' do
        session_.reset();
        db::session s(inst_);
        db::structure_update::run(*inst_, s, [&] { return data::schema_loader::prepare(*inst_, data::schema_loader::data_dir(inst_->root())); });
        // Follows the structure update, which may only now have given the table its present
        // fields.
        copy_welcome_tour();
        return;
    }
    if (program == QLatin1String("create_audit2"))
        return;  // the second audit log's switch starts false, as declared
    if (program == QLatin1String("updatec")) {
        const package_merge merge(package_folder(package), inst_);
        // Checked before the merge starts, so an incomplete package changes no configuration.
        if (!QFileInfo(merge.folder()).isDir() || !merge.complete())
            throw std::runtime_error(QStringLiteral("The update package %1 is missing.").arg(package).toStdString());
        package_merge::config_flags all;
        all.fill(true);
        merge.updatec(session(), all);
        return;
    }
    if (version_fixes::known(program)) {
        const framework::globals& g = framework::g();
        version_fixes::run(program, session(), {g.inst.g_org, g.inst.g_firm, g.inst.g_version});
        return;
    }
    throw std::runtime_error(QStringLiteral("The data conversion %1 is not part of this program.").arg(program).toStdString());
}

}  // namespace engines::admin

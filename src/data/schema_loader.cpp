#include "data/schema_loader.h"

#include <map>
#include <mutex>

#include <QDir>
#include <QFileInfo>

namespace data {

QString schema_loader::data_dir(const QString& root)
{
    if (!root.isEmpty() && QFileInfo(root + QStringLiteral("/data/schema")).isDir())
        return QDir(root + QStringLiteral("/data")).absolutePath();
    return QStringLiteral(HQ_DATA_DIR);
}

std::shared_ptr<const db::schema> schema_loader::load(const QString& dir)
{
    static std::mutex m;
    static std::map<QString, std::shared_ptr<const db::schema>> cache;
    std::lock_guard<std::mutex> g(m);
    auto& slot = cache[dir];
    if (!slot)
        slot = std::make_shared<const db::schema>(db::schema::load_folder(dir + QStringLiteral("/schema")));
    return slot;
}

db::update_report schema_loader::prepare(db::installation& inst, const QString& dir)
{
    db::update_report r = inst.create_or_update();
    for (const QString& created : r.created_tables) {
        const QString dbname = created.section(u'.', 0, 0), table = created.section(u'.', 1);
        const QString tsv = dir + QStringLiteral("/seed/") + dbname + u'/' + table + QStringLiteral(".tsv");
        if (QFileInfo::exists(tsv) && inst.seed(table, tsv) > 0)
            r.seeded_tables << created;
    }
    return r;
}

void schema_loader::add_rows(db::installation& inst, const QString& folder)
{
    for (const QString& dbname : {QStringLiteral("hqfix"), QStringLiteral("hqvar"), QStringLiteral("hqshared")}) {
        const QDir d(folder + u'/' + dbname);
        for (const QFileInfo& f : d.entryInfoList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name))
            inst.seed(f.completeBaseName(), f.absoluteFilePath(), true);
    }
}

std::shared_ptr<db::installation> schema_loader::open(const QString& root, const QString& shared_folder)
{
    const QString dir = data_dir(root);
    auto inst = std::make_shared<db::installation>(root, load(dir), shared_folder);
    prepare(*inst, dir);
    return inst;
}

}  // namespace data

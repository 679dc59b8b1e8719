#include "data/schema_loader.h"

#include <map>
#include <mutex>

#include <QDir>
#include <QSet>
#include <QFile>
#include <QFileInfo>

#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/store_settings.h"
#include "platform/xbase/convert.h"

namespace data {

QString schema_loader::data_dir(const QString& root)
{
    if (!root.isEmpty() && QFileInfo(root + QStringLiteral("/data/schema")).isDir())
        return QDir(root + QStringLiteral("/data")).absolutePath();
    return program_data_dir();
}

QString schema_loader::program_data_dir() { return QStringLiteral(HQ_DATA_DIR); }

namespace {

bool same_folder(const QString& a, const QString& b)
{
    return QDir(a).canonicalPath() == QDir(b).canonicalPath();
}

// Whether the declarations of `dir` hold `table` of `database` themselves.
bool declares(const QString& dir, const QString& database, const QString& table)
{
    return QFileInfo::exists(dir + QStringLiteral("/schema/") + database + u'/' + table + QStringLiteral(".tbl"));
}

}  // namespace

std::shared_ptr<const db::schema> schema_loader::load(const QString& dir)
{
    static std::mutex m;
    static std::map<QString, std::shared_ptr<const db::schema>> cache;
    std::lock_guard<std::mutex> g(m);
    auto& slot = cache[dir];
    if (slot)
        return slot;
    db::schema s = db::schema::load_folder(dir + QStringLiteral("/schema"));
    // An installation's own, older copy of the declarations lacks the tables a newer
    // program needs: those come from the program's own.
    const QString program = program_data_dir();
    if (!same_folder(dir, program)) {
        const db::schema own = db::schema::load_folder(program + QStringLiteral("/schema"));
        for (const db::table_def& t : own.tables())
            if (!s.find(t.name()))
                s.add(t);
    }
    slot = std::make_shared<const db::schema>(std::move(s));
    return slot;
}

int schema_loader::declared_width(const QString& table, const QString& field)
{
    static const std::shared_ptr<const db::schema> program = load(program_data_dir());
    const db::table_def& def = program->at(table);
    const int i = def.field_index(field);
    if (i < 0)
        throw db::error(db::errc::not_found, table, {}, QStringLiteral("no field %1").arg(field));
    return def.field(i).width;
}

QString schema_loader::blank_of(const QString& table, const QString& field) { return QString(declared_width(table, field), u' '); }

// A table's seed rows: <table>.tsv, then every .tsv of the folder <table>/ in name order. Each
// area of the program keeps its rows (texts above all) in a file of its own there, each file with
// its own header line.
QStringList schema_loader::seed_files(const QString& db_folder, const QString& table)
{
    QStringList files;
    const QString single = db_folder + u'/' + table + QStringLiteral(".tsv");
    if (QFileInfo::exists(single))
        files << single;
    const QDir d(db_folder + u'/' + table);
    for (const QFileInfo& f : d.entryInfoList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name))
        files << f.absoluteFilePath();
    return files;
}

namespace {

// Text and rule rows a newer program reads under another field name (an input renamed):
// rows of <program data>/seed/renamed_fields.tsv (table of hqfix, form, field, to), taken
// in their order. An installation made before keeps its own texts and rules under the new
// name; a row is renamed only while the installation has none of the new name, so a later
// start changes nothing.
void rename_fields(db::installation& inst)
{
    std::unique_ptr<db::session> s;
    // the field names each form has in a table, read once per table and form
    std::map<QString, QSet<QString>> held;
    QFile f(schema_loader::program_data_dir() + QStringLiteral("/seed/renamed_fields.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return;
    QStringList lines = QString::fromUtf8(f.readAll()).remove(u'\r').split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.takeFirst() != QLatin1String("table\tform\tfield\tto"))
        throw db::error(db::errc::schema, f.fileName(), {}, QStringLiteral("the columns are table, form, field and to"));
    for (const QString& line : lines) {
        const QStringList c = line.split(u'\t');
        const QString table = c.value(0);
        // only the text and rule tables; nothing of the line enters a statement but as a value
        if (table != QLatin1String("c_label") && table != QLatin1String("c_check"))
            throw db::error(db::errc::schema, f.fileName(), {}, QStringLiteral("%1 is no table of texts or rules").arg(table));
        if (!inst.tables().find(table))
            continue;  // an installation of other tables (a part of the schema)
        if (!s) {
            // on the installation's own pointer where it has one, so that the connection is
            // kept for the program's next session rather than closed with its parsed schemas
            std::shared_ptr<const db::installation> owner = inst.weak_from_this().lock();
            if (!owner)
                owner = std::shared_ptr<const db::installation>(&inst, [](const db::installation*) {});
            s = std::make_unique<db::session>(std::move(owner));
        }
        const QString form = s->padded(table, QStringLiteral("form"), c.value(1)), from = s->padded(table, QStringLiteral("field"), c.value(2)),
                      to = s->padded(table, QStringLiteral("field"), c.value(3));
        const int field_w = s->width_of(table, QStringLiteral("field"));
        const QString key = table + u'|' + form;
        auto known = held.find(key);
        if (known == held.end()) {
            QSet<QString> fields;
            s->read_rows(QStringLiteral("SELECT field FROM %1 WHERE form = ?").arg(table), {xbase::value(form)},
                         [&fields, field_w](const std::vector<xbase::value>& r) {
                             fields.insert(xbase::padr(r[0].text(), field_w));
                             return true;
                         });
            known = held.emplace(key, std::move(fields)).first;
        }
        if (known->second.contains(to) || !known->second.contains(from))
            continue;
        s->execute(QStringLiteral("UPDATE %1 SET field = ? WHERE form = ? AND field = ?").arg(table),
                   {xbase::value(to), xbase::value(form), xbase::value(from)});
        known->second.remove(from);
        known->second.insert(to);
    }
}

}  // namespace

db::update_report schema_loader::prepare(db::installation& inst, const QString& dir)
{
    db::update_report r = inst.create_or_update();
    rename_fields(inst);
    for (const QString& created : r.created_tables) {
        const QString dbname = created.section(u'.', 0, 0), table = created.section(u'.', 1);
        // a table of the program's own declarations takes the program's own seed rows
        const QString from = declares(dir, dbname, table) ? dir : program_data_dir();
        long long written = 0;
        for (const QString& tsv : seed_files(from + QStringLiteral("/seed/") + dbname, table))
            written += inst.seed(table, tsv, true);
        if (written > 0)
            r.seeded_tables << created;
    }
    return r;
}

namespace {

// The general settings hold one row per key, and readers take the first: a row of `tsv`
// takes the place of the installation's row of its key (appended when there is none).
void replace_settings(const std::shared_ptr<db::installation>& inst, const QString& tsv)
{
    QFile f(tsv);
    if (!f.open(QIODevice::ReadOnly))
        throw db::error(db::errc::io, QStringLiteral("c_genera"), {}, QStringLiteral("cannot read %1").arg(tsv));
    QStringList lines = QString::fromUtf8(f.readAll()).remove(u'\r').split(u'\n', Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.takeFirst() != QLatin1String("field\tcode"))
        throw db::error(db::errc::schema, QStringLiteral("c_genera"), {}, QStringLiteral("%1: the columns are field and code").arg(tsv));
    db::session s(inst);
    db::cursor& c = s.open(QStringLiteral("c_genera"), QStringLiteral("seed_c_genera"));
    c.set_order(QStringLiteral("lkey"));
    for (const QString& line : lines) {
        const QString key = c.padded(QStringLiteral("field"), line.section(u'\t', 0, 0)), code = line.section(u'\t', 1);
        if (!c.seek_fields({key}, db::seek_mode::exact))
            c.append();
        c.replace(QStringLiteral("field"), key);
        c.replace(QStringLiteral("code"), code);
        c.save_row();
    }
    s.close(QStringLiteral("seed_c_genera"));
}

}  // namespace

void schema_loader::add_rows(const std::shared_ptr<db::installation>& inst, const QString& folder, int shift_days)
{
    for (const QString& dbname : {QStringLiteral("hqfix"), QStringLiteral("hqvar"), QStringLiteral("hqshared")}) {
        const QDir d(folder + u'/' + dbname);
        QStringList tables;
        for (const QFileInfo& f : d.entryInfoList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name))
            tables << f.completeBaseName();
        for (const QString& sub : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            if (!tables.contains(sub))
                tables << sub;
        for (const QString& table : tables)
            for (const QString& tsv : seed_files(d.path(), table)) {
                if (table == u"c_genera")
                    replace_settings(inst, tsv);
                else
                    inst->seed(table, tsv, true, shift_days);
            }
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

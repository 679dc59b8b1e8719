#include "engines/travellers/document_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/os/install_path.h"
#include "platform/xbase/convert.h"

namespace engines::travellers {

namespace {

const QString table = QStringLiteral("s_auto");
const QString alias = QStringLiteral("auto_store");
const QString hqvar = QStringLiteral("hqvar");

QString slashed(const QString& folder) { return QString(folder).replace(u'\\', u'/'); }

bool has_drive(const QString& p) { return p.size() >= 2 && p.at(1) == u':' && p.at(0).isLetter(); }

bool climbs(const QString& p)
{
    for (const QString& part : slashed(p).split(u'/', Qt::SkipEmptyParts))
        if (part == u".." || part == u".")
            return true;
    return false;
}

db::cursor& store_cursor(db::session& s)
{
    db::cursor& c = s.is_open(alias) ? s.at(alias) : s.open(table, alias, db::buffering::table);
    return c;
}

}  // namespace

document_store::document_store(db::session& s, QString program_folder, QStringList folders)
    : s_(s), program_(QDir::cleanPath(std::move(program_folder)))
{
    for (const QString& f : folders) {
        const QString t = slashed(f.trimmed());
        if (t.isEmpty() || has_drive(t) || climbs(t))
            continue;
        folders_ << QDir::cleanPath(QDir::isAbsolutePath(t) ? t : program_ + u'/' + t);
    }
}

bool document_store::inside(const QString& absolute) const
{
    const QString a = QDir::cleanPath(absolute);
    for (const QString& f : folders_)
        if (a.startsWith(f + u'/'))
            return true;
    return false;
}

QString document_store::checked(const QString& folder, const QString& name) const
{
    const QString n = name.trimmed();
    const QString f = slashed(folder.trimmed());
    if (!os::install_path::is_plain_file_name(n) || has_drive(f) || climbs(f))
        return {};
    QString full;
    if (QDir::isAbsolutePath(f))
        full = QDir::cleanPath(f + u'/' + n);
    else {
        full = os::install_path::resolve(program_, f.isEmpty() ? n : f + u'/' + n);
        if (full.isEmpty())
            return {};
    }
    if (!inside(full))
        return {};
    const QFileInfo info(full);
    if (info.isSymLink())
        return {};
    // a folder on the way that is a link leads elsewhere: where it really is must be inside
    QString dir = info.absolutePath();
    while (!QFileInfo::exists(dir) && dir.size() > 1)
        dir = QFileInfo(dir).absolutePath();
    const QString real = QFileInfo(dir).canonicalFilePath() + u'/';
    bool real_inside = false;
    for (const QString& root : folders_) {
        const QString real_root = QFileInfo(root).canonicalFilePath();
        // a root not made yet: what exists on the way lies above it, nothing below can link
        if (!real_root.isEmpty() ? real.startsWith(real_root + u'/') : QString(root + u'/').startsWith(real))
            real_inside = true;
    }
    if (!real_inside)
        return {};
    return full;
}

QString document_store::stored_folder(const QString& absolute_folder) const
{
    const QString a = QDir::cleanPath(slashed(absolute_folder));
    if (a.startsWith(program_ + u'/'))
        return QString(a.mid(program_.size() + 1)).replace(u'/', u'\\') + u'\\';
    return a + u'/';
}

QString document_store::openable(const QString& folder, const QString& name, const QStringList& extensions) const
{
    const QString full = checked(folder, name);
    if (full.isEmpty())
        return {};
    const QFileInfo info(full);
    if (!info.exists() || !info.isFile() || info.isSymLink() || info.isExecutable())
        return {};
    const QString n = name.trimmed();
    const qsizetype dot = n.lastIndexOf(u'.');
    const QString ext = (dot < 0 ? n : n.mid(dot + 1)).toLower().left(3);
    for (const QString& e : extensions)
        if (!ext.isEmpty() && e.trimmed().toLower() == ext)
            return full;
    return {};
}

long long document_store::next_position(const framework::house_key& house, const QString& kind, const QString& ident1)
{
    const QString &org = house.org(), &firm = house.firm();
    long long last = 0;
    QString sql = QStringLiteral("SELECT MAX(position) FROM s_auto WHERE org = ? AND firm = ? AND identtype = ?");
    const auto as_stored = [&](const QString& field, const QString& text) { return xbase::value(s_.padded(table, field, text)); };
    std::vector<xbase::value> p = {as_stored(QStringLiteral("org"), org), as_stored(QStringLiteral("firm"), firm),
                                   as_stored(QStringLiteral("identtype"), kind)};
    if (!ident1.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND ident1 = ?");
        p.push_back(as_stored(QStringLiteral("ident1"), ident1));
    }
    s_.read_rows(sql, p, [&last](const std::vector<xbase::value>& row) {
        if (!row.empty() && row[0].is_numeric())
            last = row[0].number().to_double();
        return false;
    });
    return last + 1;
}

document_store::result document_store::write_row(const document& d, const QString& folder, const QString& name,
                                                 std::optional<long long> position)
{
    result out;
    db::cursor& c = store_cursor(s_);
    const QString lock = QStringLiteral("s_auto ") + c.key_of({d.house.org(), d.house.firm(), d.kind, d.ident1}, QStringLiteral("ident1"));
    if (!position && !s_.lock_name(hqvar, lock)) {
        out.what = outcome::locked;
        return out;
    }
    try {
        out.position = position ? *position : next_position(d.house, d.kind, d.ident1);
        c.append();
        const std::vector<std::pair<QString, xbase::value>> f = {
            {QStringLiteral("org"), xbase::value(d.house.org())},          {QStringLiteral("firm"), xbase::value(d.house.firm())},
            {QStringLiteral("identtype"), xbase::value(d.kind)},   {QStringLiteral("ident1"), xbase::value(d.ident1)},
            {QStringLiteral("ident2"), xbase::value(d.ident2)},    {QStringLiteral("reg"), xbase::value(d.reg)},
            {QStringLiteral("position"), xbase::value(out.position)},
            {QStringLiteral("oledate"), xbase::value(d.oledate.empty() ? os::clock::today() : d.oledate)},
            {QStringLiteral("oletitle"), xbase::value(d.title)},   {QStringLiteral("olename"), xbase::value(name)},
            {QStringLiteral("olepath"), xbase::value(folder)},     {QStringLiteral("oletype"), xbase::value(d.type)},
            {QStringLiteral("user"), xbase::value(d.user)},        {QStringLiteral("wdate"), xbase::value(os::clock::now_value())}};
        for (const auto& [field, v] : f)
            c.replace(field, v);
        s_.save({&c}, true);
        out.what = outcome::added;
    } catch (const db::error& e) {
        c.revert_all();
        out.what = outcome::write_failed;
        out.failure = framework::outcome::store_failure(e);
    }
    if (!position)
        s_.unlock_name(hqvar, lock);
    return out;
}

document_store::result document_store::add(const document& d, const QString& source, const QString& target_folder,
                                           const QString& target_name, bool replace_existing)
{
    result out;
    const QString target = checked(target_folder, target_name);
    if (target.isEmpty()) {
        out.what = outcome::refused_path;
        return out;
    }
    out.file = target;
    const QFileInfo from(source);
    if (!from.exists() || !from.isFile()) {
        out.what = outcome::source_missing;
        return out;
    }
    const bool same = from.canonicalFilePath() == QFileInfo(target).canonicalFilePath();
    QString copied;
    if (!same) {
        if (QFileInfo::exists(target) && !replace_existing) {
            out.what = outcome::target_exists;
            return out;
        }
        // the copy is whole under its final name before the row names it
        QDir().mkpath(QFileInfo(target).absolutePath());
        const QString part = target + QStringLiteral(".part-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        if (!QFile::copy(from.absoluteFilePath(), part)) {
            out.what = outcome::copy_failed;
            return out;
        }
        if (QFileInfo::exists(target))
            QFile::remove(target);
        if (!QFile::rename(part, target)) {
            QFile::remove(part);
            out.what = outcome::copy_failed;
            return out;
        }
        copied = target;
    }
    result row = write_row(d, stored_folder(QFileInfo(target).absolutePath()), QFileInfo(target).fileName(), std::nullopt);
    row.file = target;
    if (row.what != outcome::added && !copied.isEmpty())
        QFile::remove(copied);
    return row;
}

document_store::result document_store::attach(const document& d, const QString& folder, const QString& name,
                                              std::optional<long long> position)
{
    const QString full = checked(folder, name);
    result out;
    if (full.isEmpty()) {
        out.what = outcome::refused_path;
        return out;
    }
    out = write_row(d, stored_folder(QFileInfo(full).absolutePath()), QFileInfo(full).fileName(), position);
    out.file = full;
    return out;
}

document_store::result document_store::remove(long long recno, bool delete_file)
{
    result out;
    db::cursor& c = store_cursor(s_);
    if (!c.go_record(recno) || !c.lock()) {
        out.what = outcome::locked;
        out.failure = framework::outcome::refusal(QStringLiteral("msgbox13"));
        return out;
    }
    const QString file = checked(c.text(QStringLiteral("olepath")), c.text(QStringLiteral("olename")));
    try {
        c.mark_deleted();
        s_.save({&c}, true);
    } catch (const db::error& e) {
        c.revert_all();
        c.unlock(recno);
        out.what = outcome::write_failed;
        out.failure = framework::outcome::store_failure(e);
        return out;
    }
    c.unlock(recno);
    out.what = outcome::removed;
    out.file = file;
    if (delete_file && !file.isEmpty() && !QFileInfo(file).isSymLink())
        QFile::remove(file);
    return out;
}

QStringList document_store::openable_extensions() const
{
    QStringList ext;
    s_.read_rows(QStringLiteral("SELECT code FROM c_code WHERE field = ?"), {xbase::value(s_.padded(QStringLiteral("c_code"), QStringLiteral("field"), QStringLiteral("oleext")))},
                 [&ext](const std::vector<xbase::value>& r) {
                     ext << xbase::rtrim(r[0].text());
                     return true;
                 });
    return ext;
}

}  // namespace engines::travellers

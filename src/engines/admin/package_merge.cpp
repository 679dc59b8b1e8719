/*
 * Brings the rows of a package database into the live tables and reports per table what was done.
 * updatec and updatecb share one package store and run merge_table, which walks the package in key
 * order, seeks each key in the live table and lets the table's rule decide. updateca leaves the
 * merging to param_package and only turns its counts into the same report. Each of the three first
 * asks complete() and returns a report without kinds when there is no package; errors from the
 * store are thrown on to the caller.
 */
#include "engines/admin/package_merge.h"

#include <optional>

#include <QDir>
#include <QFileInfo>

#include "engines/common/custom_package.h"
#include "engines/common/param_package.h"
#include "engines/common/package_file.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace engines::admin {

namespace {

// upsert adds or overwrites and pays no heed to a deletion mark, row lets a marked row delete its
// live counterpart, and counter only adds.
enum class rule { upsert, row, counter };

constexpr int group_rows = 256;

struct kind_table {
    const char* table;
    rule how;
};

// The live tables of each configuration kind, in the order they are merged: the
// descriptions before their codes and rules.
std::vector<kind_table> tables_of_kind(int kind)
{
    // Kinds run from 1 to config_kinds and stand at take[kind - 1] in the flags. A new kind needs
    // a case here, a higher config_kinds and its tables in package_store; a number without a case
    // yields no tables and merges nothing.
    switch (kind) {
    case 1: return {{"c_genera", rule::upsert}};
    case 2: return {{"c_label", rule::row}};
    case 3: return {{"c_code_d", rule::upsert}, {"c_code", rule::row}};
    case 4: return {{"c_check_d", rule::upsert}, {"c_check", rule::row}};
    case 5: return {{"c_number", rule::counter}};
    case 6: return {{"c_pool", rule::row}};
    case 7: return {{"c_autocode", rule::row}};
    default: return {};
    }
}

// A package table without a "delete" column has no marked rows. Case and surrounding blanks do not
// count, so "y " is a mark.
bool marked(const db::cursor& c)
{
    const int i = c.field_index(QStringLiteral("delete"));
    return i >= 0 && xbase::alltrim(c.get_text(i)).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
}

// Fields are matched by name, so the two tables may differ in column order. A live column the
// package lacks is not written and keeps its value when a row is overwritten.
void copy_row(const db::cursor& from, db::cursor& to)
{
    for (int i = 0; i < to.field_count(); ++i) {
        const QString& name = to.def().field(i).name;
        if (name.compare(QLatin1String("pkey"), Qt::CaseInsensitive) == 0)
            continue;  // the live table numbers its own rows
        const int j = from.field_index(name);
        if (j >= 0)
            to.replace(i, from.get(j));
    }
}

// The package's store: the tables of every kind as the live installation declares them.
std::shared_ptr<db::installation> package_store(const QString& file, const db::schema& live)
{
    // s_blacklist belongs to no configuration kind but is declared here as well, because updatecb
    // reads it through the same store.
    return db::installation::single_file(
        file, common::package_file::schema(live, {QStringLiteral("c_genera"), QStringLiteral("c_label"), QStringLiteral("c_code"),
                                                  QStringLiteral("c_code_d"), QStringLiteral("c_check"), QStringLiteral("c_check_d"),
                                                  QStringLiteral("c_number"), QStringLiteral("c_pool"), QStringLiteral("c_autocode"),
                                                  QStringLiteral("s_blacklist")}));
}

// Whether the package holds `tables` (each opens as declared). A package the store cannot
// read throws its db::error: that is no kind the package lacks.
bool present(db::session& live, const std::shared_ptr<db::installation>& pkg, const QStringList& tables)
{
    for (const QString& t : tables) {
        if (!pkg->tables().find(t))
            return false;
        try {
            db::cursor& c = live.open(t, QStringLiteral("pm_probe"), pkg);
            (void)c;
            live.close(QStringLiteral("pm_probe"));
        } catch (const db::error& e) {
            // The alias is freed on the failure path too, as the next probe uses it again.
            if (live.is_open(QStringLiteral("pm_probe")))
                live.close(QStringLiteral("pm_probe"));
            // Only these two codes mean that the table is lacking; anything else goes on to the
            // caller instead of passing for an absent kind.
            if (e.code() != db::errc::schema && e.code() != db::errc::not_found)
                throw;
            return false;
        }
    }
    return true;
}

void merge_table(db::session& live, const std::shared_ptr<db::installation>& pkg_store, const kind_table& k, merge_kind_report& r)
{
    const QString table = QString::fromLatin1(k.table);
    // Both cursors are on a table of the same name in one session, so the prefixes pm_ and pl_
    // keep their aliases apart.
    db::cursor& pkg = live.open(table, QStringLiteral("pm_") + table, pkg_store);
    db::close_guard close_pkg(live, {pkg.alias()});
    pkg.set_order(QStringLiteral("lkey"));
    db::cursor& dst = live.open(table, QStringLiteral("pl_") + table);
    db::close_guard close_dst(live, {dst.alias()});
    dst.set_order(QStringLiteral("lkey"));
    // Row by row, committed in groups: an error keeps the groups written before it, and other
    // workstations see the rows a group at a time (a commit per row costs a sync each).
    int in_group = 0;
    // Declared after the two close guards and therefore destroyed before them: when an error
    // leaves the function, the open group ends while both cursors are still open.
    std::optional<db::transaction_guard> group;
    // Called after each row written or deleted; rows merely passed over do not count. With 600
    // written rows it commits after 256 and 512, and the last 88 are committed below the loop.
    const auto next_row = [&] {
        if (++in_group < group_rows)
            return;
        group->commit();
        group.reset();
        in_group = 0;
    };
    for (bool on = pkg.go_top(); on; on = pkg.skip()) {
        // A group is opened only when another package row is at hand, so a merge ending exactly on
        // a full group leaves no empty transaction behind.
        if (!group)
            group.emplace(live);
        const QString key = pkg.key_value().text();
        // The seek also places dst on the live row, and the deletion or overwriting below acts on
        // that position.
        const bool exists = dst.seek(key, db::seek_mode::exact);
        const bool mark = marked(pkg);
        if (k.how == rule::counter) {
            // a counter the installation has runs on here: never lowered or touched
            if (exists || mark) {
                ++r.kept;
                continue;
            }
            dst.append();
            copy_row(pkg, dst);
            dst.save_row(true);
            ++r.added;
            next_row();
            continue;
        }
        // A marked row with no live counterpart changes nothing and appears in no count.
        if (k.how == rule::row && mark) {
            if (exists) {
                dst.mark_deleted();
                dst.save_row(true);
                ++r.deleted;
                next_row();
            }
            continue;
        }
        // Without a live row a new one is appended first; otherwise copy_row writes over the row
        // the seek found.
        if (!exists)
            dst.append();
        copy_row(pkg, dst);
        dst.save_row(true);  // at once, over whatever another workstation wrote meanwhile
        // exists was taken before the append, so it still tells a new row from an overwritten one.
        ++(exists ? r.replaced : r.added);
        next_row();
    }
    if (group)
        group->commit();
}

}  // namespace

// Null when the table was not part of the merge. The pointer leads into kinds and holds only as
// long as the report lives and that vector is unchanged.
const merge_kind_report* merge_report::of(const QString& table) const
{
    for (const merge_kind_report& k : kinds)
        if (k.table == table)
            return &k;
    return nullptr;
}

package_merge::package_merge(const QString& folder, std::shared_ptr<const db::installation> live, const QString& program_folder)
    : live_(std::move(live))
{
    const QString base = program_folder.isEmpty() ? QDir::currentPath() : program_folder;
    // An absolute folder is kept and a relative one is resolved against the base: "../pkg" under
    // "/srv/app" becomes "/srv/pkg".
    folder_ = QDir::cleanPath(QDir(base).absoluteFilePath(folder.trimmed()));
}

std::shared_ptr<db::installation> package_merge::package() const
{
    // Built at first use, which in updatec and updatecb comes after complete() has found the file.
    if (!package_)
        package_ = package_store(QDir(folder_).filePath(common::package_file::name()), live_->tables());
    return package_;
}

bool package_merge::complete() const
{
    const QFileInfo fi(QDir(folder_).filePath(common::package_file::name()));
    // isFile() follows links, so a link is ruled out separately; an empty file does not count as a
    // package either.
    return fi.isFile() && fi.size() > 0 && !fi.isSymLink();
}

merge_report package_merge::updatec(db::session& live, const config_flags& take) const
{
    merge_report r;
    r.package = complete();
    if (!r.package)
        return r;
    const auto pkg = package();
    for (int kind = 1; kind <= config_kinds; ++kind) {
        if (!take[size_t(kind - 1)])
            continue;
        const std::vector<kind_table> tables = tables_of_kind(kind);
        QStringList names;
        for (const kind_table& k : tables)
            names << QString::fromLatin1(k.table);
        // If c_code is lacking, for example, c_code_d is not merged either, and both are reported
        // with present false.
        const bool here = present(live, pkg, names);  // a kind lacking one of its tables is skipped whole
        for (const kind_table& k : tables) {
            merge_kind_report kr;
            kr.table = QString::fromLatin1(k.table);
            kr.present = here;
            if (here)
                merge_table(live, pkg, k, kr);
            // A ticked kind is listed even when the package lacks it; a kind not ticked has no
            // entry, so of() returns null for its tables.
            r.kinds.push_back(kr);
        }
    }
    return r;
}

merge_report package_merge::updatecb(db::session& live, bool take) const
{
    merge_report r;
    r.package = complete();
    // The package flag is set before take is looked at, so the caller learns whether there is a
    // package even when nothing is to be merged.
    if (!r.package || !take)
        return r;
    const auto pkg = package();
    merge_kind_report kr;
    kr.table = QStringLiteral("s_blacklist");
    kr.present = present(live, pkg, {kr.table});
    if (kr.present)
        merge_table(live, pkg, {"s_blacklist", rule::row}, kr);
    r.kinds.push_back(kr);
    return r;
}

merge_report package_merge::updateca(db::session& live, const data_flags& take, const framework::house_key& house) const
{
    const QString &org = house.org(), &firm = house.firm();
    merge_report r;
    r.package = complete();
    if (!r.package)
        return r;
    const engines::common::param_package pkg(folder_, live_);
    engines::common::param_package::ticks t{};
    // Ticks are copied by index, so data_flags must keep the order of the param_package sections
    // and be at least as long.
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = take[i];
    const engines::common::param_package::counts c = pkg.import_rows(framework::house_key(org, firm), t, live);
    for (int sec = 0; sec < engines::common::param_package::section_count; ++sec) {
        if (!t[size_t(sec)])
            continue;
        merge_kind_report kr;
        // A section is reported under the first of its tables only.
        kr.table = engines::common::param_package::tables_of(engines::common::param_package::section(sec)).value(0);
        kr.present = true;
        // The row count includes the marked rows: 12 rows with 2 marked give 10 replaced and 2
        // deleted. added stays 0 here, so new rows are not told apart from overwritten ones.
        kr.replaced = c.rows[size_t(sec)] - c.marked[size_t(sec)];
        kr.deleted = c.marked[size_t(sec)];
        r.kinds.push_back(kr);
    }
    return r;
}

}  // namespace engines::admin

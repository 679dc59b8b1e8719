/*
 * Moves configuration rows between an installation's live tables and a package file in a folder.
 * The constructor only describes the file; make_empty() creates it, fill() copies chosen live rows
 * into it and import() brings its rows back. Tables are handled in numbered groups picked by the
 * caller's ticks, and a group counts as present only when its tables open from the file. Both
 * directions open package and live cursors side by side in the caller's session, under the
 * prefixes "pk_" and "pl_", and match rows by the lkey order.
 */
#include "engines/common/custom_package.h"

#include <set>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engines/common/package_file.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace engines::common {

namespace {

// Every table a package may hold.
QStringList package_tables()
{
    // Built from the groups themselves, so a table added to tables_of() also enters the file's
    // schema, provided its group lies within group_count.
    QStringList tables;
    for (int g = 1; g <= custom_package::group_count; ++g)
        tables += custom_package::tables_of(g);
    return tables;
}

int field_of(const db::cursor& c, const char* name) { return c.field_index(QString::fromLatin1(name)); }

// A field the table lacks reads as empty text. In in_range() an empty value passes any bounds, so
// a missing field does not exclude a row.
QString text_of(const db::cursor& c, const char* name)
{
    const int i = field_of(c, name);
    return i < 0 ? QString() : c.get_text(i);
}

xbase::date day_of(const db::cursor& c, const char* name)
{
    const int i = field_of(c, name);
    if (i < 0)
        return {};
    return c.get_datetime(i).to_date();
}

bool marked(const db::cursor& c) { return xbase::alltrim(text_of(c, "delete")).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0; }

// Copies every field of `from` that `to` has into `to`'s current row, the row identity aside.
void copy_row(const db::cursor& from, db::cursor& to, const QStringList& leave_out = {})
{
    // Fields are matched by name, so the two tables may differ in layout: a target field the
    // source lacks keeps its value. pkey is skipped because it identifies the target's own row.
    for (int i = 0; i < to.field_count(); ++i) {
        const QString& name = to.def().field(i).name;
        if (name.compare(QLatin1String("pkey"), Qt::CaseInsensitive) == 0 || leave_out.contains(name, Qt::CaseInsensitive))
            continue;
        const int j = from.field_index(name);
        if (j >= 0)
            to.replace(i, from.get(j));
    }
}

// Closes its alias on every way out of the block, exceptions and early returns included, so the
// same alias can be opened again. The cursor reference must not be used after that.
struct cursor_closer {
    db::session& s;
    QString alias;
    ~cursor_closer()
    {
        if (s.is_open(alias))
            s.close(alias);
    }
};

}  // namespace

custom_package::custom_package(const QString& folder, std::shared_ptr<const db::installation> live)
    : folder_(QDir::cleanPath(QDir(folder.trimmed()).absolutePath())), live_(std::move(live))
{
    // Built in the body because file() needs folder_ and the schema is taken from the live tables;
    // `live` must therefore not be null.
    store_ = db::installation::single_file(file(), package_file::schema(live_->tables(), package_tables()));
}

QString custom_package::file() const { return folder_ + u'/' + package_file::name(); }

bool custom_package::complete() const
{
    // An empty file counts as no package, so make_empty() replaces it instead of keeping it.
    const QFileInfo fi(file());
    return fi.isFile() && fi.size() > 0;
}

QStringList custom_package::tables_of(int group)
{
    // The order within a group matters: a table ending in "_d" must follow its parent, because
    // fill() picks child rows by the parent keys it has just gathered.
    switch (group) {
    case 1: return {QStringLiteral("c_genera")};
    case 2: return {QStringLiteral("c_label")};
    case 3: return {QStringLiteral("c_code"), QStringLiteral("c_code_d")};
    case 4: return {QStringLiteral("c_check"), QStringLiteral("c_check_d")};
    case 5: return {QStringLiteral("c_number")};
    case 6: return {QStringLiteral("c_pool")};
    case 7: return {QStringLiteral("c_autocode")};
    default: return {};
    }
}

bool custom_package::group_known(int group) const
{
    for (const QString& t : tables_of(group))
        if (!store_->tables().find(t))
            return false;
    // An unknown group has no tables and passes the loop untested, so its number is checked here.
    return group >= 1 && group <= group_count;
}

db::cursor& custom_package::open_package(db::session& s, const QString& table) const
{
    // On a server installation the file's tables open in a side session of `s` on the file.
    db::cursor& c = s.open(table, QStringLiteral("pk_") + table, store_);
    c.set_order(QStringLiteral("lkey"));
    return c;
}

bool custom_package::group_present(int group) const
{
    if (!complete() || !group_known(group))
        return false;
    try {
        // The probe runs in a session of its own, so it leaves the cursors of the caller's session
        // alone. Opening each table is the whole test; no row is read.
        db::session s(live_);
        for (const QString& t : tables_of(group)) {
            open_package(s, t);
            s.close(QStringLiteral("pk_") + t);
        }
    } catch (const db::error& e) {
        // a table the package file lacks (or holds unlike its declaration) is a group it
        // lacks; a file the store cannot read is the store's failure, for the caller to tell
        if (e.code() != db::errc::schema && e.code() != db::errc::not_found)
            throw;
        return false;
    }
    return true;
}

void custom_package::make_empty()
{
    // A package that already has content is kept as it is; emptying its tables is left to fill()
    // with `renew`.
    if (complete())
        return;
    // Only the package's own file goes; the folder's other files (a data folder's
    // databases among them) are never touched.
    for (const QString& f : {file(), file() + QStringLiteral("-journal")})
        if (QFileInfo(f).isFile() && !QFile::remove(f))
            throw db::error(db::errc::io, {}, {},
                            QStringLiteral("The old package file %1 cannot be replaced. Close the programs that use it, "
                                           "or make the file writable, and try again.")
                                .arg(QDir::toNativeSeparators(f)));
    // Checked after the removal without harm: in a folder that does not exist the loop above finds
    // no file to remove.
    if (!QFileInfo(folder_).isDir())
        throw db::error(db::errc::io, {}, {},
                        QStringLiteral("The folder %1 does not exist. Choose an existing folder for the customisation "
                                       "package, or create the folder first.")
                            .arg(QDir::toNativeSeparators(folder_)));
    store_->create_or_update();
}

bool custom_package::in_range(const QString& value, const QString& from, const QString& to)
{
    // Value and bound are compared over the shorter length only, so a bound works as a prefix:
    // with "B" to "C", "CX" is still inside, as "C" equals "C". An empty bound compares nothing
    // and leaves that side open.
    const auto within = [&](const QString& bound, bool lower) {
        const int n = int(std::min(value.size(), bound.size()));
        const int c = QStringView(value).left(n).compare(QStringView(bound).left(n));
        return lower ? c >= 0 : c <= 0;
    };
    return within(from, true) && within(to, false);
}

bool custom_package::running_counter(const QString& name)
{
    // Blanks and case are ignored, so " POS-015" counts as a running counter too.
    const QString n = xbase::alltrim(name).toLower();
    return n.startsWith(QLatin1String("pos-")) || n.startsWith(QLatin1String("znum-")) || n.startsWith(QLatin1String("tse-"));
}

custom_package::result custom_package::fill(bool renew, const selection& sel, const ticks& t, db::session& live) const
{
    result r;
    if (!complete()) {
        r.what = outcome::incomplete;
        return r;
    }
    // A row qualifies when either its wdate or its cdate lies in the chosen days, both ends
    // included; an empty cdate does not count.
    const auto dated = [&](const db::cursor& c) {
        if (field_of(c, "wdate") < 0)
            return true;  // a table without stamps is not chosen by date
        const xbase::date made = day_of(c, "wdate");
        if (made >= sel.from && made <= sel.to)
            return true;
        const xbase::date changed = day_of(c, "cdate");
        return !changed.empty() && changed >= sel.from && changed <= sel.to;
    };
    for (int g = 1; g <= group_count; ++g) {
        if (!t[g - 1])
            continue;
        // One ticked group missing from the file ends the whole run, and r.group names it. Groups
        // handled before it have already been saved to the package.
        if (!group_present(g)) {
            r.what = outcome::incomplete;
            r.group = g;
            return r;
        }
        // Declared outside the table loop because the parent table fills it and the child table
        // after it reads it; each group starts with an empty set.
        std::set<QString> parents;  // keys of the codes or rules chosen: their descriptions follow
        int parent_length = 0;
        for (const QString& table : tables_of(g)) {
            db::cursor& pkg = open_package(live, table);
            cursor_closer close_pkg{live, pkg.alias()};
            // Old rows are marked and saved before any copying. Without `renew`, package rows
            // outside the selection stay beside the new ones.
            if (renew) {
                for (bool on = pkg.go_top(); on; on = pkg.skip())
                    pkg.mark_deleted();
                pkg.save();
            }
            db::cursor& src = live.open(table, QStringLiteral("pl_") + table);
            cursor_closer close_src{live, src.alias()};
            src.set_order(QStringLiteral("lkey"));
            const bool child = table.endsWith(QLatin1String("_d"));
            // Groups 1 and 6 are chosen by field and date only, and group 7 by date alone.
            const bool ranged = g != 1 && g != 6 && g != 7;  // pool and form ranges
            for (bool on = src.go_top(); on; on = src.skip()) {
                const QString key = src.key_value().text();
                if (child) {
                    // A child's key starts with its parent's whole key, so its first parent_length
                    // characters must be among those chosen. This relies on parent keys of equal
                    // length, as only the last one's length is kept. With no parent chosen the set
                    // is empty and no child is copied.
                    if (!parents.count(key.left(parent_length)))
                        continue;
                } else {
                    if (g != 7 && !in_range(text_of(src, "field"), sel.field, sel.field_t))
                        continue;
                    if (ranged && (!in_range(text_of(src, "pool"), sel.pool, sel.pool_t)
                                   || !in_range(text_of(src, "form"), sel.form, sel.form_t)))
                        continue;
                    if (!dated(src))
                        continue;
                    parents.insert(key);
                    parent_length = int(key.size());
                }
                // A key already in the package has its row overwritten, so filling twice with the
                // same selection adds no second copy.
                if (!pkg.seek(key, db::seek_mode::exact))
                    pkg.append();
                copy_row(src, pkg);
                ++r.written;
            }
            pkg.save();
        }
    }
    return r;
}

custom_package::result custom_package::import(const ticks& t, db::session& live) const
{
    result r;
    if (!complete()) {
        r.what = outcome::incomplete;
        return r;
    }
    for (int g = 1; g <= group_count; ++g) {
        if (!t[g - 1] || !group_present(g))
            continue;  // a group the package lacks is passed over
        for (const QString& table : tables_of(g)) {
            db::cursor& pkg = open_package(live, table);
            cursor_closer close_pkg{live, pkg.alias()};
            db::cursor& dst = live.open(table, QStringLiteral("pl_") + table);
            cursor_closer close_dst{live, dst.alias()};
            dst.set_order(QStringLiteral("lkey"));
            const bool counters = table == QLatin1String("c_number");
            for (bool on = pkg.go_top(); on; on = pkg.skip()) {
                const QString key = pkg.key_value().text();
                // The seek also places dst on the row found; the deletion and the overwriting
                // below act on that row, so dst must not be moved in between.
                const bool exists = dst.seek(key, db::seek_mode::exact);
                if (counters && running_counter(text_of(pkg, "field"))) {
                    // receipt numbers and the signing chain belong to this installation's
                    // cash desk: only a desk it does not know yet is taken, without the
                    // other installation's fiscal state
                    if (exists || marked(pkg)) {
                        ++r.kept;
                        continue;
                    }
                    dst.append();
                    // The fields named here are not copied and keep what the appended row starts
                    // with.
                    copy_row(pkg, dst, {QStringLiteral("signature3"), QStringLiteral("signature4"),
                                        QStringLiteral("signature5"), QStringLiteral("signature6")});
                    dst.save_row();
                    ++r.written;
                    continue;
                }
                // A package row marked "Y" is an instruction to delete its live counterpart. It is
                // not copied itself, and when no counterpart exists nothing happens and nothing is
                // counted.
                if (marked(pkg) && field_of(pkg, "delete") >= 0) {
                    if (exists) {
                        dst.mark_deleted();
                        dst.save_row();
                        ++r.deleted;
                    }
                    continue;
                }
                // A known key is overwritten in place, a new one gets a row of its own; live rows
                // the package does not mention are left alone.
                if (!exists)
                    dst.append();
                copy_row(pkg, dst);
                dst.save_row();  // each row at once: other workstations see them as they come
                ++r.written;
            }
        }
    }
    return r;
}

}  // namespace engines::common

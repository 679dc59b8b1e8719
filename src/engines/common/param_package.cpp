/*
 * Carries articles, prices, suppliers and report definitions between houses through one database
 * file in a folder the user names. The constructor resolves the folder, check() judges it, and
 * open_store() opens the file only when check() finds it usable. export_rows() and selection()
 * share walk_selection(), so a preview counts by the same choice of rows that an export writes;
 * import_rows() goes the other way, into the live session. Export and import give each section its
 * own transaction, so a failure undoes the current section and leaves the earlier ones committed.
 */
#include "engines/common/param_package.h"

#include <functional>
#include <set>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engines/common/package_file.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/process_rules.h"
#include "platform/db/schema.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/os/install_path.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/plain_text.h"

namespace engines::common {

namespace {

// The package's tables.
QStringList package_tables()
{
    QStringList tables;
    for (int k = 0; k < param_package::section_count; ++k)
        tables += param_package::tables_of(param_package::section(k));
    return tables;
}

bool marked(const db::cursor& c)
{
    // The mark is an ordinary column named "delete" that tells the receiving house to drop the
    // row, quite apart from the store's own mark_deleted(). A table without the column has no
    // marked rows; case and surrounding blanks do not matter.
    const int i = c.field_index(QStringLiteral("delete"));
    return i >= 0 && xbase::alltrim(c.get_text(i)).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
}

QString text_of(const db::cursor& c, const QString& field)
{
    const int i = c.field_index(field);
    return i < 0 ? QString() : c.get_text(i);
}

// Every field of `from` that `to` has, into `to`'s current row; the row number of the
// original's tables (pkey) is never carried across.
// A package is a file from elsewhere: its texts come in without control characters (a
// memo keeps its line breaks).
void copy_row(const db::cursor& from, db::cursor& to)
{
    xbase::control_filter plain;
    for (int i = 0; i < to.field_count(); ++i) {
        const QString& name = to.def().field(i).name;
        if (name.compare(QLatin1String("pkey"), Qt::CaseInsensitive) == 0)
            continue;
        const int j = from.field_index(name);
        if (j < 0)
            continue;
        to.replace(i, plain.field(from.get(j), to.def().field(i).type));
    }
}

void set_house(db::cursor& c, const framework::house_key& house)
{
    c.replace(QStringLiteral("org"), xbase::value(house.org()));
    c.replace(QStringLiteral("firm"), xbase::value(house.firm()));
}

// The key of the row `from` stands on in the order of `to` (the same table in the other
// store), by its fields: the house's fields those of `house` where one is given.
std::vector<xbase::value> key_for(const db::cursor& from, const db::cursor& to, const framework::house_key* house)
{
    std::vector<xbase::value> out;
    // Built in the target's key order, since the values are matched to the key by position. With
    // house A/01 given, a package row keyed (blank, blank, 100) is looked up as (A, 01, 100);
    // without a house the source's own values are used.
    for (const QString& name : to.key_field_names()) {
        if (house && name.compare(QLatin1String("org"), Qt::CaseInsensitive) == 0)
            out.emplace_back(house->org());
        else if (house && name.compare(QLatin1String("firm"), Qt::CaseInsensitive) == 0)
            out.emplace_back(house->firm());
        else
            out.push_back(from.get(name));
    }
    return out;
}

// Deletes the rows of `c` whose key in its order begins with the values `fields`.
void delete_rows(db::cursor& c, const std::vector<xbase::value>& fields)
{
    // `fields` may be just the front of the key: organisation, house and article take in every
    // alias or dated price of that article.
    for (long long recno : c.records_under(fields)) {
        c.go_record(recno);
        c.mark_deleted();
        c.save_row(true);
    }
}

QString canonical(const QString& path)
{
    const QFileInfo fi(path);
    // canonicalFilePath() resolves links and ".." but is empty for a path that does not exist, so
    // such a path is compared by its cleaned absolute form.
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : c;
}

bool same_path(const QString& a, const QString& b) { return a == b; }

// `inner` lies below `outer` (not equal).
bool below(const QString& inner, const QString& outer)
{
    // The slash keeps sibling names apart: "/data2" is not below "/data", while "/data/x" is.
    const QString o = outer.endsWith(u'/') ? outer : outer + u'/';
    return inner.startsWith(o) && inner.size() > o.size();
}

// A session of the package file alone: it carries none of the live tables' rules, and the
// work folder it needs beside the file is taken away again when it was not there before.
struct package_session {
    QString work;
    bool had_work;
    std::unique_ptr<db::session> s;
    // had_work is settled before the session is made, because opening it may create the folder.
    // Members are initialised in declaration order, so `work` must stay declared ahead of
    // had_work.
    package_session(const std::shared_ptr<db::installation>& store, const db::session& live)
        : work(store->folder(QStringLiteral("hqvar")) + QStringLiteral("/work")), had_work(QFileInfo(work).isDir())
    {
        db::session_options o = live.options();
        o.triggers = db::process_rules::none();
        o.on_wait = nullptr;
        s = std::make_unique<db::session>(store, o);
    }
    ~package_session()
    {
        // The session has to be gone before its folder is removed; left to itself, the member
        // would be destroyed only after this body.
        s.reset();
        if (!had_work)
            QDir().rmdir(work);  // only when empty
    }
};

// One section's work in one transaction of `s`: rolled back and passed on at a failure.
void in_transaction(db::session& s, const std::function<void()>& work)
{
    s.begin();
    try {
        work();
        s.commit();
    } catch (...) {
        // A rollback that fails as well is swallowed, so the caller sees the error that broke the
        // work and not the later one.
        try {
            s.rollback();
        } catch (...) {
        }
        throw;
    }
}

bool in_window(const db::cursor& c, const param_package::window& w)
{
    const xbase::date made = c.day(QStringLiteral("wdate"));
    // Both ends count. A row made before the window still qualifies by its change date: with a
    // window of 1 to 31 March, a row made in January and changed on 10 March is taken.
    if (made >= w.from && made <= w.to)
        return true;
    const xbase::date changed = c.day(QStringLiteral("cdate"));
    return !changed.empty() && changed >= w.from && changed <= w.to;
}

// A report definition's house range takes in the house (a blank upper end: the lower one).
bool covers(const db::cursor& c, const framework::house_key& house)
{
    // Organisation and house are tested as two separate ranges, not as one joined key: with
    // organisations A to C and houses 01 to 05, house B/07 is outside although B is inside.
    const auto within = [](const QString& v, QString lo, QString hi) {
        if (xbase::alltrim(hi).isEmpty())
            hi = lo;
        return v >= lo && v <= hi;
    };
    return within(house.org(), text_of(c, QStringLiteral("org")), text_of(c, QStringLiteral("org2")))
           && within(house.firm(), text_of(c, QStringLiteral("firm")), text_of(c, QStringLiteral("firm2")));
}

db::cursor& open_ordered(db::session& s, const QString& table, const QString& alias)
{
    db::cursor& c = s.open(table, alias, db::buffering::row);
    c.set_order(QStringLiteral("lkey"));
    return c;
}

// The live rows an export takes, table by table: `row` gets the table and the live cursor
// standing on each chosen row, in the order they are written.
void walk_selection(db::session& live, param_package::section sec, const framework::house_key& house,
                    const param_package::window& w, const std::function<void(const QString&, db::cursor&)>& row)
{
    db::close_guard close(live);
    if (sec == param_package::articles) {
        db::cursor& a = open_ordered(live, QStringLiteral("s_article"), QStringLiteral("px_s_article"));
        close.add(a.alias());
        db::cursor& p = open_ordered(live, QStringLiteral("s_article_p"), QStringLiteral("px_s_article_p"));
        close.add(p.alias());
        // The article codes are gathered in the first scan and the aliases read afterwards, so
        // callers get all articles before the first alias row.
        QStringList chosen;
        a.scan_key({house.org(), house.firm()}, [&](db::cursor& article) {
            if (in_window(article, w)) {
                chosen << text_of(article, QStringLiteral("article"));
                row(article.table(), article);
            }
            return true;
        });
        // the alias rows go with their article, whatever their own stamps say
        for (const QString& article : chosen)
            p.scan_key({house.org(), house.firm(), article}, [&](db::cursor& alias) {
                row(alias.table(), alias);
                return true;
            });
        return;
    }
    const QString table = param_package::tables_of(sec).first();
    db::cursor& c = open_ordered(live, table, QStringLiteral("px_") + table);
    close.add(c.alias());
    if (sec != param_package::reports) {
        c.scan_key({house.org(), house.firm()}, [&](db::cursor& r) {
            if (in_window(r, w))
                row(table, r);
            return true;
        });
        return;
    }
    // the report layouts are the installation's: those that cover the house
    for (bool on = c.go_top(); on; on = c.skip())
        if (in_window(c, w) && covers(c, house))
            row(table, c);
}

void check_house(const framework::house_key& house)
{
    if (house.blank())
        throw db::error(db::errc::usage, {}, {}, QStringLiteral("A house (organisation and house code) must be chosen."));
}

// The sections ticked, in their order.
std::vector<int> ticked(const param_package::ticks& t)
{
    std::vector<int> out;
    for (int k = 0; k < param_package::section_count; ++k)
        if (t[size_t(k)])
            out.push_back(k);
    return out;
}

}  // namespace

void param_package::counts::count(int section, const QString& table, bool is_marked)
{
    // Alias rows belong to the articles section but are tallied apart, so rows[articles] stays the
    // number of articles. A marked row counts in its own tally and again in `marked`, which
    // total() therefore leaves out. import_rows() counts for itself and puts a marked row into
    // `marked` alone.
    if (table == u"s_article_p")
        ++aliases;
    else
        ++rows[size_t(section)];
    if (is_marked)
        ++marked[size_t(section)];
}

long long param_package::counts::total() const
{
    long long n = aliases;
    for (long long r : rows)
        n += r;
    return n;
}

param_package::param_package(const QString& folder_text, std::shared_ptr<const db::installation> live,
                             QStringList program_folders)
    : live_(std::move(live)), programs_(std::move(program_folders))
{
    const QString t = folder_text.trimmed();
    if (!t.isEmpty()) {
        if (QDir::isAbsolutePath(t))
            folder_ = QDir::cleanPath(t);
        else
            folder_ = os::install_path::resolve(live_->root(), t);  // empty when it would leave the folder
        // refusal() tests for this same text and shows a blank in its place, so the two must
        // change together.
        if (folder_.isEmpty())
            folder_ = QStringLiteral("\n");  // named, but nowhere: refused as missing
    }
    schema_ = package_file::schema(live_->tables(), package_tables());
}

QStringList param_package::default_program_folders()
{
    // applicationDirPath() needs an application object; without one the list is empty and check()
    // has only the installation's root to compare with.
    if (!QCoreApplication::instance())
        return {};
    return {QCoreApplication::applicationDirPath()};
}

// walk_selection() takes the first name for the one-table sections, so a section must have at
// least one table; for articles the article table comes before its aliases.
QStringList param_package::tables_of(section s)
{
    switch (s) {
    case articles: return {QStringLiteral("s_article"), QStringLiteral("s_article_p")};
    case prices: return {QStringLiteral("s_pricelist")};
    case suppliers: return {QStringLiteral("s_suppli")};
    case reports: return {QStringLiteral("r_guest")};
    }
    return {};
}

// Meaningful only once check() has passed: with folder_ empty the result would be "/hqpar.db", at
// the root of the file system.
QString param_package::file() const { return folder_ + u'/' + package_file::name(); }

bool param_package::complete() const
{
    const QFileInfo fi(file());
    return check() == folder_state::usable && fi.isFile() && fi.size() > 0;
}

// The first test that matches decides, so a program folder that also holds data is reported as
// program_folder. Folders are compared by canonical path, so a link to a forbidden folder is
// refused like the folder itself. Nothing is created here: a folder that does not exist yet is
// answered with missing.
param_package::folder_state param_package::check() const
{
    if (folder_.isEmpty())
        return folder_state::empty_text;
    if (!QFileInfo(folder_).isDir())
        return folder_state::missing;
    const QString f = canonical(folder_);
    QStringList programs{canonical(live_->root())};
    for (const QString& p : programs_)
        if (!p.isEmpty())
            programs << canonical(p);
    for (const QString& p : programs) {
        if (same_path(f, p))
            return folder_state::program_folder;
        const QFileInfo fi(f);
        // Only a "custom" folder directly inside one of the program folders is the template
        // folder; the name alone is not enough.
        if (fi.fileName().compare(QLatin1String("custom"), Qt::CaseInsensitive) == 0 && same_path(canonical(fi.absolutePath()), p))
            return folder_state::template_folder;
    }
    // the installation's database folders (and the second data set's), the folders holding
    // them and the folders inside them
    QStringList data;
    for (const QString& db : db::schema::databases())
        data << live_->folder(db);
    for (const char* d : {"BACK_FIX", "BACK_VAR", "BACK_SHARED", "DATA_FIX", "DATA_VAR", "DATA_SHARED"})
        data << live_->root() + u'/' + QString::fromLatin1(d);
    for (const QString& d : data) {
        const QString c = canonical(d);
        // Refused in both directions: with data in "/srv/inn/DATA_VAR", both "/srv/inn/DATA_VAR/x"
        // and "/srv" are turned down, while "/srv/inn/pack" passes this test.
        if (same_path(f, c) || below(c, f) || below(f, c))
            return folder_state::data_folder;
    }
    // another installation's data: its database files, its store settings or its folders
    const QDir dir(f);
    for (const char* n : {"hqfix.db", "hqvar.db", "hqshared.db", "hqstore.ini"})
        if (QFileInfo(dir.filePath(QString::fromLatin1(n))).exists())
            return folder_state::data_folder;
    for (const char* n : {"DATA_FIX", "DATA_VAR", "DATA_SHARED"})
        if (QFileInfo(dir.filePath(QString::fromLatin1(n))).isDir())
            return folder_state::data_folder;
    // The package's own files: a link (to an installation's data or anywhere else) or
    // anything but a plain file would have the package written somewhere else.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        const QFileInfo fi(dir.filePath(package_file::name() + suffix));
        // isSymLink() is asked on its own because exists() follows the link and is false for one
        // whose target is gone.
        if (fi.isSymLink() || (fi.exists() && !fi.isFile()))
            return folder_state::linked_file;
    }
    return folder_state::usable;
}

std::shared_ptr<db::installation> param_package::editor_store(const std::shared_ptr<const db::installation>& live,
                                                             const QString& folder, QString& refused)
{
    refused.clear();
    try {
        return param_package(folder, live).edit_store();
    } catch (const db::error& e) {
        refused = e.cause().isEmpty() ? QString::fromUtf8(e.what()) : e.cause();
        return nullptr;
    }
}

QString param_package::refusal() const
{
    // The order follows folder_state, with usable as 0: refusal(texts) picks entry state - 1, so a
    // new state needs its text at the matching place. %1 is the folder, %2 the file name.
    static const refusal_texts texts = {
        "Name the folder of the parameter package first.",
        "The folder %1 does not exist. Create the folder for the parameter package first, or choose another one.",
        "The folder %1 is the program folder of the installation. Choose a folder of its own for the parameter package.",
        "The folder %1 is the template folder of the installation and is never used as a parameter package. Choose a "
        "folder of its own for the package.",
        "The folder %1 holds data of an installation (or lies in or above its data folders). Choose a folder of its own "
        "for the parameter package.",
        "The package file %2 in the folder %1 is a link or no plain file, so the package would be written elsewhere. "
        "Remove it or choose another folder for the parameter package.",
    };
    return refusal(texts);
}

QString param_package::refusal(const refusal_texts& texts) const
{
    const folder_state state = check();
    if (state == folder_state::usable)
        return {};
    const QString text = QString::fromUtf8(texts[size_t(state) - 1]);
    if (!text.contains(u"%1"))
        return text;
    const QString shown = folder_ == QStringLiteral("\n") ? QString() : QDir::toNativeSeparators(folder_);
    // The two-argument arg() fills both places in one pass, so a folder name that itself contains
    // "%2" is left alone; chained calls would fill it in.
    return text.contains(u"%2") ? text.arg(shown, package_file::name()) : text.arg(shown);
}

void param_package::require_usable() const
{
    if (check() != folder_state::usable)
        throw db::error(db::errc::usage, {}, {}, refusal());
}

// `renew` allows the file to be created and a damaged one to be replaced. Without it a missing or
// empty file throws not_found and damage is passed on. A package that opens without error is kept
// even with `renew`; export_rows() then empties the tables it is about to fill.
std::shared_ptr<db::installation> param_package::open_store(bool renew) const
{
    require_usable();
    auto store = db::installation::single_file(file(), schema_);
    const QFileInfo fi(file());
    const bool there = fi.isFile() && fi.size() > 0;
    if (!there && !renew)
        throw db::error(db::errc::not_found, {}, {},
                        QStringLiteral("The folder %1 holds no parameter package.").arg(QDir::toNativeSeparators(folder_)));
    const auto remove_old = [&] {
        // only the package's own file goes; nothing else of the folder is touched
        for (const QString& f : {file(), file() + QStringLiteral("-journal")})
            if (QFileInfo(f).isFile() && !QFile::remove(f))
                throw db::error(db::errc::io, {}, {},
                                QStringLiteral("The old package file %1 cannot be replaced. Close the programs that "
                                               "use it, or make the file writable, and try again.")
                                    .arg(QDir::toNativeSeparators(f)));
    };
    if (!there) {
        remove_old();
        store->create_or_update();
        return store;
    }
    try {
        // a package of an older layout gets the tables and fields this program declares
        store->create_or_update();
    } catch (const db::error& e) {
        // Errors other than damage must not cost the user the package, so a file that is merely
        // busy is left in place and the error passed on.
        if (!renew || e.code() != db::errc::damaged)
            throw;
        remove_old();
        store->create_or_update();
    }
    return store;
}

param_package::counts param_package::selection(const framework::house_key& house, const window& w,
                                               const ticks& t, db::session& live) const
{
    check_house(house);
    counts n;
    for (const int k : ticked(t)) {
        // The same walk as the export, but the package is neither opened nor checked, so the count
        // can be shown before a usable folder is named.
        walk_selection(live, section(k), house, w, [&](const QString& table, db::cursor& c) {
            n.count(k, table, marked(c));
        });
    }
    return n;
}

param_package::counts param_package::export_rows(bool renew, const framework::house_key& house, const window& w,
                                                 const ticks& t, db::session& live) const
{
    check_house(house);
    // open_store() comes first, so an unusable folder throws before a section is touched. The
    // package session lasts for the whole export, while the guard inside the loop closes each
    // section's cursors.
    package_session ps(open_store(renew), live);
    db::session& s = *ps.s;
    counts n;
    for (const int k : ticked(t)) {
        const section sec = section(k);
        db::close_guard close(s);
        std::map<QString, db::cursor*> pkg;
        for (const QString& table : tables_of(sec)) {
            pkg[table] = &open_ordered(s, table, QStringLiteral("pk_") + table);
            close.add(QStringLiteral("pk_") + table);
        }
        in_transaction(s, [&] {
            // Only the ticked sections are emptied: renewing with prices alone leaves the articles
            // already in the package. Being inside the transaction, the deletion is undone when
            // the export of the section fails. Without `renew`, rows of the same key are
            // overwritten and the others stay.
            if (renew)
                for (const QString& table : tables_of(sec))
                    s.execute(QStringLiteral("DELETE FROM ") + table);  // the package session knows no live table
            // The cursors were opened before the DELETE went past them as plain SQL, so they are
            // refreshed before the first seek.
            for (auto& [table, c] : pkg)
                c->refresh();
            walk_selection(live, sec, house, w, [&](const QString& table, db::cursor& src) {
                db::cursor& dst = *pkg.at(table);
                const framework::house_key none;
                // House tables are keyed under a default house_key instead of the exporting house,
                // so the same article exported from two houses lands on one row. Reports keep
                // their own house range, which import_rows() looks at.
                dst.seek_or_append(key_for(src, dst, sec == reports ? nullptr : &none));
                copy_row(src, dst);
                if (sec != reports)
                    set_house(dst, framework::house_key());
                dst.save_row(true);
                n.count(k, table, marked(src));
            });
        });
    }
    return n;
}

param_package::counts param_package::contents(const ticks& t) const
{
    counts n;
    if (!complete())
        return n;
    // Even this count may alter the file, since open_store() adds tables and fields that a package
    // of an older layout lacks.
    auto store = open_store(false);
    db::session s(store, [] {
        db::session_options o;
        o.triggers = db::process_rules::none();
        return o;
    }());
    for (const int k : ticked(t)) {
        for (const QString& table : tables_of(section(k))) {
            db::cursor& c = open_ordered(s, table, QStringLiteral("pk_") + table);
            for (bool on = c.go_top(); on; on = c.skip()) {
                n.count(k, table, marked(c));
            }
            s.close(c.alias());
        }
    }
    return n;
}

param_package::counts param_package::import_rows(const framework::house_key& house, const ticks& t,
                                                 db::session& live) const
{
    check_house(house);
    package_session ps(open_store(false), live);
    db::session& s = *ps.s;
    counts n;
    for (const int k : ticked(t)) {
        const section sec = section(k);
        db::close_guard close_pkg(s);
        db::close_guard close_live(live);
        const auto pkg = [&](const QString& table) -> db::cursor& {
            db::cursor& c = open_ordered(s, table, QStringLiteral("pk_") + table);
            close_pkg.add(c.alias());
            return c;
        };
        const auto dst = [&](const QString& table) -> db::cursor& {
            db::cursor& c = open_ordered(live, table, QStringLiteral("pi_") + table);
            close_live.add(c.alias());
            return c;
        };
        // The four cases of a row: absent and not marked is added, absent and marked left
        // out, present and not marked overwritten, present and marked deleted.
        const auto take = [&](db::cursor& from, db::cursor& to, const framework::house_key* into,
                              const std::function<void(db::cursor&)>& after) {
            // The lookup uses the receiving house where the package row carries the default one; a
            // null `into` looks up the row's own key.
            const bool there = to.seek_fields(key_for(from, to, into), db::seek_mode::exact);
            if (marked(from)) {
                // Counted even when the house has no such row, so `marked` is the number of marked
                // rows met, not of rows deleted.
                ++n.marked[k];
                if (there) {
                    to.mark_deleted();
                    to.save_row(true);
                }
                return false;
            }
            if (!there)
                to.append();
            copy_row(from, to);
            // `after` has the last word over the copied fields: run before copy_row(), the
            // receiving house would be overwritten by the package's.
            after(to);
            to.save_row(true);  // another workstation's change of the row is overwritten
            ++n.rows[k];
            return true;
        };
        in_transaction(live, [&] {
            switch (sec) {
            case articles: {
                db::cursor& pa = pkg(QStringLiteral("s_article"));
                db::cursor& pp = pkg(QStringLiteral("s_article_p"));
                db::cursor& la = dst(QStringLiteral("s_article"));
                db::cursor& lp = dst(QStringLiteral("s_article_p"));
                db::cursor& lpr = dst(QStringLiteral("s_pricelist"));
                // the package's alias rows of an article take the place of the house's
                std::set<QString> gone;
                // Three passes in this order: clear the house's aliases of every article in the
                // package, write the package's aliases, then take the articles. Clearing any later
                // would wipe aliases just written. An article that comes without aliases ends up
                // with none, and aliases of articles the package does not mention stay as they
                // are.
                for (bool on = pa.go_top(); on; on = pa.skip()) {
                    const QString article = text_of(pa, QStringLiteral("article"));
                    delete_rows(lp, {house.org(), house.firm(), article});
                    if (marked(pa))
                        gone.insert(article);
                }
                for (bool on = pp.go_top(); on; on = pp.skip()) {
                    // an article the package deletes takes its alias rows with it
                    if (gone.count(text_of(pp, QStringLiteral("article"))))
                        continue;
                    lp.seek_or_append(key_for(pp, lp, &house));
                    copy_row(pp, lp);
                    set_house(lp, house);
                    lp.save_row(true);
                    ++n.aliases;
                }
                for (bool on = pa.go_top(); on; on = pa.skip()) {
                    const QString article = text_of(pa, QStringLiteral("article"));
                    // Asked before take(), which may delete the row and so change the answer:
                    // dated prices go only with an article the house really had.
                    const bool there = la.seek_fields(key_for(pa, la, &house), db::seek_mode::exact);
                    take(pa, la, &house, [&](db::cursor& c) { set_house(c, house); });
                    if (there && marked(pa))
                        delete_rows(lpr, {house.org(), house.firm(), article});  // a deleted article's dated prices go with it
                }
                break;
            }
            case prices: {
                db::cursor& from = pkg(QStringLiteral("s_pricelist"));
                db::cursor& to = dst(QStringLiteral("s_pricelist"));
                for (bool on = from.go_top(); on; on = from.skip())
                    take(from, to, &house, [&](db::cursor& c) {
                        set_house(c, house);
                        // The change stamp lets in_window() find the imported prices: a later
                        // export by this house whose window includes the day of the import takes
                        // them, whatever dates they came with.
                        c.replace(QStringLiteral("cdate"), xbase::value(os::clock::now_value()));
                    });
                break;
            }
            case suppliers: {
                db::cursor& from = pkg(QStringLiteral("s_suppli"));
                db::cursor& to = dst(QStringLiteral("s_suppli"));
                for (bool on = from.go_top(); on; on = from.skip())
                    take(from, to, &house, [&](db::cursor& c) { set_house(c, house); });
                break;
            }
            case reports: {
                db::cursor& from = pkg(QStringLiteral("r_guest"));
                db::cursor& to = dst(QStringLiteral("r_guest"));
                for (bool on = from.go_top(); on; on = from.skip())
                    take(from, to, nullptr, [&](db::cursor& c) {
                        // a definition of one house becomes one of the receiving house; a range stays
                        if (text_of(c, QStringLiteral("org")) == text_of(c, QStringLiteral("org2"))
                            && text_of(c, QStringLiteral("firm")) == text_of(c, QStringLiteral("firm2"))) {
                            // The upper ends move along with the lower: A/01 to A/01 becomes B/02
                            // to B/02 for house B/02, while a range over organisations A to C
                            // stays as it came.
                            set_house(c, house);
                            c.replace(QStringLiteral("org2"), xbase::value(house.org()));
                            c.replace(QStringLiteral("firm2"), xbase::value(house.firm()));
                        }
                    });
                break;
            }
            }
        });
    }
    return n;
}

}  // namespace engines::common

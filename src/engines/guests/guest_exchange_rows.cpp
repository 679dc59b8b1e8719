/*
 * Carries blacklist entries and guests between the live database and a package file in both
 * directions. Each run goes through store(), which refuses an unsuitable folder before the package
 * is opened. Export and import walk the rows of one side, seek the same identity on the other and
 * overwrite or append there, with copy_fields moving the values by name. Rows are filtered by date
 * on export only, and by the "Y" mark on import only.
 */
#include <QDir>
#include <QFileInfo>

#include "engines/common/param_package.h"
#include "engines/guests/customer_merge.h"
#include "engines/guests/guest_exchange.h"
#include "engines/guests/guest_mirror.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/xbase/convert.h"

namespace engines::guests {

namespace {

bool in_window(const db::cursor& c, const guest_exchange::window& w)
{
    const auto inside = [&](const xbase::date& d) { return d >= w.from && d <= w.to; };
    const xbase::datetime cdate = c.stamp(QStringLiteral("cdate"));
    return inside(c.day(QStringLiteral("wdate"))) || (!cdate.empty() && inside(cdate.to_date()));
}

bool blank_terms(const db::cursor& c)
{
    return c.text(QStringLiteral("search1")).trimmed().isEmpty() && c.text(QStringLiteral("search2")).trimmed().isEmpty() &&
           c.text(QStringLiteral("search3")).trimmed().isEmpty();
}

// Exactly "Y" marks a row as switched off; any other content leaves it in force.
bool switched_off(const db::cursor& c) { return c.text(QStringLiteral("delete")) == QLatin1String("Y"); }

// Every field but pkey (and `skip`) from the current row of `from` into that of `to`.
void copy_fields(const db::cursor& from, db::cursor& to, const QStringList& skip = {})
{
    // Goes by the fields of the receiving table. A field that `from` lacks keeps its value in
    // `to`, so package and live table need not have the same layout. The pkey stays that of the
    // receiving row.
    for (const db::field_def& f : to.def().fields()) {
        if (f.name == QLatin1String("pkey") || skip.contains(f.name))
            continue;
        const int i = from.field_index(f.name);
        if (i >= 0)
            to.replace(f.name, from.get(i));
    }
}

// Built in the order the lkey index is sought by, house first and then the guest number; export
// and import must use the same key or guests would be appended again.
QString guest_key(const db::cursor& c)
{
    return framework::house_key::of_row(c).key() + c.text(QStringLiteral("guest"));
}

}  // namespace

const QStringList& guest_exchange::private_fields()
{
    static const QStringList f{QStringLiteral("ccnumber"), QStringLiteral("ccexpire"), QStringLiteral("ccname"),
                               QStringLiteral("cctype"),   QStringLiteral("bank"),     QStringLiteral("bankcode"),
                               QStringLiteral("account"),  QStringLiteral("accountn"), QStringLiteral("ddebiting")};
    return f;
}

// The body reads live_ and programs_, not the parameters, which the initialisers have already
// moved from.
guest_exchange::guest_exchange(const QString& folder_text, std::shared_ptr<const db::installation> live,
                               QStringList program_folders)
    : live_(std::move(live)), programs_(std::move(program_folders))
{
    // the folder as a parameter package names it (absolute, or below the installation)
    folder_ = engines::common::param_package(folder_text, live_, programs_).folder();
}

QString guest_exchange::refusal() const
{
    // The texts are taken by position, so their order has to stay that of refusal_texts; %1 is the
    // place for the folder.
    static const engines::common::param_package::refusal_texts texts = {
        "Name the exchange directory first.",
        "The directory %1 does not exist.",
        "The directory %1 is the program folder of the installation and never an exchange directory.",
        "The directory %1 is the template folder of the installation and never an exchange directory.",
        "The directory %1 holds data of an installation (or lies in or above its data folders) and is never an "
        "exchange directory.",
        "The exchange file in the directory %1 is a link or no plain file, so the exchange would be written elsewhere. "
        "Remove it or choose another exchange directory.",
    };
    return engines::common::param_package(folder_, live_, programs_).refusal(texts);
}

QString guest_exchange::file() const { return folder_ + QStringLiteral("/hqpar.db"); }

bool guest_exchange::has_package() const
{
    // An empty file is no package, in line with exchange_store, which still creates tables in such
    // a file.
    const QFileInfo fi(file());
    return refusal().isEmpty() && fi.isFile() && fi.size() > 0;
}

std::shared_ptr<db::installation> guest_exchange::store(bool create) const
{
    // The folder is judged first, so a refused one gives errc::usage even when it also holds no
    // package. Without `create` a missing package ends in not_found before exchange_store could
    // make the file.
    if (const QString why = refusal(); !why.isEmpty())
        throw db::error(db::errc::usage, {}, {}, why);
    if (!create && !has_package())
        throw db::error(db::errc::not_found, {}, {},
                        QStringLiteral("The directory %1 holds no exchange package.").arg(QDir::toNativeSeparators(folder_)));
    return exchange_store(folder_, live_->tables());
}

guest_exchange::counts guest_exchange::export_rows(bool renew, const window& w, bool blacklist, bool guests,
                                                   db::session& live) const
{
    counts n;
    db::session ps(store(true));
    // One transaction spans both kinds and the deletes of `renew`, so an export that fails
    // half-way does not leave the package emptied.
    db::transaction_guard tx(ps, QStringLiteral("hqpar"));
    if (blacklist) {
        if (renew)
            ps.execute(QStringLiteral("DELETE FROM s_blacklist"));
        db::cursor& to = ps.open(QStringLiteral("s_blacklist"), QStringLiteral("p_black"), db::buffering::row);
        to.set_order(QStringLiteral("lkey"));
        db::cursor& from = live.open(QStringLiteral("s_blacklist"), QStringLiteral("x_black"), db::buffering::row);
        for (bool ok = from.go_top(); ok; ok = from.skip()) {
            if (!in_window(from, w))
                continue;
            if (blank_terms(from)) {
                ++n.refused_entries;
                continue;
            }
            // An entry already in the package is overwritten, which keeps one row per blackident
            // over several exports.
            if (!to.seek(from.text(QStringLiteral("blackident")), db::seek_mode::exact))
                to.append();
            copy_fields(from, to);
            to.save_row();
            ++n.entries;
            // Marked entries count twice here and in summary, in `entries` and in `entries_off`:
            // five rows with two marked give 5 and 2. import_rows counts the same package as 3 and
            // 2.
            n.entries_off += switched_off(from) ? 1 : 0;
        }
        live.close(QStringLiteral("x_black"));
    }
    if (guests) {
        // The stay rows go along with the guests they belong to.
        if (renew) {
            ps.execute(QStringLiteral("DELETE FROM s_guest"));
            ps.execute(QStringLiteral("DELETE FROM s_guest_st"));
        }
        db::cursor& to = ps.open(QStringLiteral("s_guest"), QStringLiteral("p_guest"), db::buffering::row);
        to.set_order(QStringLiteral("lkey"));
        db::cursor& from = live.open(QStringLiteral("s_guest"), QStringLiteral("x_guest"), db::buffering::row);
        for (bool ok = from.go_top(); ok; ok = from.skip()) {
            if (!in_window(from, w))
                continue;
            if (!to.seek(guest_key(from), db::seek_mode::exact))
                to.append();
            copy_fields(from, to, private_fields());
            // Leaving the private fields out of the copy is not enough, since the row found may be
            // an older package row that has something in them; so they are blanked as well.
            for (const QString& f : private_fields())
                if (to.field_index(f) >= 0)
                    to.replace(f, xbase::value(QString()));  // every one a text field
            to.save_row();
            ++n.guests;
        }
        live.close(QStringLiteral("x_guest"));
    }
    tx.commit();
    return n;
}

guest_exchange::counts guest_exchange::summary(bool blacklist, bool guests) const
{
    counts n;
    // Opened without `create`, so asking for a summary does not bring a package into being.
    db::session ps(store(false));
    if (blacklist)
        ps.read_rows(QStringLiteral("SELECT search1, search2, search3, delete FROM s_blacklist"), {},
                     [&](const std::vector<xbase::value>& r) {
                         if (r[0].text().trimmed().isEmpty() && r[1].text().trimmed().isEmpty() &&
                             r[2].text().trimmed().isEmpty())
                             ++n.refused_entries;
                         else {
                             ++n.entries;
                             n.entries_off += r[3].text() == QLatin1String("Y") ? 1 : 0;
                         }
                         return true;
                     });
    // Counts by the same rule as the import, which passes over guests marked "Y".
    if (guests)
        n.guests = ps.read_rows(QStringLiteral("SELECT guest FROM s_guest WHERE delete <> 'Y'"), {},
                                [](const std::vector<xbase::value>&) { return true; });
    return n;
}

guest_exchange::counts guest_exchange::import_rows(bool blacklist, bool guests, db::session& live,
                                                   const QString& seclevel) const
{
    // Tested before the package is opened or a live row is touched.
    if (!may_merge(seclevel))
        throw db::error(db::errc::usage, {}, {}, QStringLiteral("An import of an exchange package needs level 30."));
    counts n;
    db::session ps(store(false));
    if (blacklist) {
        db::cursor& from = ps.open(QStringLiteral("s_blacklist"), QStringLiteral("p_black"), db::buffering::row);
        from.set_order(QStringLiteral("lkey"));
        db::cursor& to = live.open(QStringLiteral("s_blacklist"), QStringLiteral("x_black"), db::buffering::table);
        to.set_order(QStringLiteral("lkey"));
        // Declared before the transaction and therefore destroyed after it: on an error the
        // transaction ends first and the cursor closes then.
        const db::close_guard close_after(live, {QStringLiteral("x_black")});
        db::transaction_guard tx(live, QStringLiteral("s_blacklist"));
        for (bool ok = from.go_top(); ok; ok = from.skip()) {
            if (blank_terms(from)) {
                ++n.refused_entries;
                continue;
            }
            // Looked up before the mark is tested, since both the removal and the overwriting need
            // to know whether the receiver has the entry.
            const bool there = to.seek(from.text(QStringLiteral("blackident")), db::seek_mode::exact);
            if (switched_off(from)) {
                if (there) {
                    to.mark_deleted();
                    to.save_row(true);
                }
                // Counted even when the receiver had no such entry, so this is the number of marks
                // read and not of rows removed.
                ++n.entries_off;
                continue;
            }
            if (!there)
                to.append();
            copy_fields(from, to);
            to.save_row(true);
            ++n.entries;
        }
        tx.commit();
    }
    // The blacklist is committed by now; an error among the guests does not take it back.
    if (guests) {
        db::cursor& from = ps.open(QStringLiteral("s_guest"), QStringLiteral("p_guest"), db::buffering::row);
        from.set_order(QStringLiteral("lkey"));
        db::cursor& to = live.open(QStringLiteral("s_guest"), QStringLiteral("x_guest"), db::buffering::table);
        to.set_order(QStringLiteral("lkey"));
        const db::close_guard close_after(live, {QStringLiteral("x_guest")});
        db::transaction_guard tx(live, QStringLiteral("s_guest"));
        for (bool ok = from.go_top(); ok; ok = from.skip()) {
            if (switched_off(from))
                continue;
            if (!to.seek(guest_key(from), db::seek_mode::exact))
                to.append();
            // A guest that exists here keeps its own private fields, and an appended one starts
            // without them.
            copy_fields(from, to, private_fields());
            to.save_row(true);
            ++n.guests;
        }
        tx.commit();
    }
    return n;
}

}  // namespace engines::guests

// guest_exchange: the package database of an exchange directory. The exchange between
// installations keeps its blacklist entries, guests and stay-history rows in the one
// database file "hqpar.db" of the directory, with the layouts of the live tables; the guest
// form opened on such a directory edits the guests there and nothing of the installation's
// guest file.
#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"

namespace engines::guests {

// The package store of `folder` (made with its tables when the file is not there yet).
std::shared_ptr<db::installation> exchange_store(const QString& folder, const db::schema& live);

}  // namespace engines::guests

namespace engines::guests {

// The exchange of blacklist entries and guests between installations through one package
// file hqpar.db in a directory. The directory is checked as a parameter package's is: the
// program's and the installation's own folders (and every folder of its data) are refused.
// Card and bank fields never travel (they are left blank in the package and left as they
// are at the receiver); blacklist entries with three blank terms, which would hit every
// check, are neither exported nor imported. An import needs level "30".
class guest_exchange {
public:
    guest_exchange(const QString& folder_text, std::shared_ptr<const db::installation> live,
                   QStringList program_folders = {});

    // Empty when the directory can hold a package, else why not.
    QString refusal() const;
    QString file() const;
    bool has_package() const;

    struct counts {
        long long entries = 0, guests = 0;
        long long entries_off = 0;      // entries that remove the receiver's entry
        long long refused_entries = 0;  // entries with three blank terms, passed over
    };
    struct window {
        xbase::date from, to;
    };

    // Export of what was created or changed in the window; `renew` (New) empties the ticked
    // kinds of the package first (the package file is made when it is missing; nothing but
    // that file is ever written in the directory). Throws db::error for a refused folder.
    counts export_rows(bool renew, const window& w, bool blacklist, bool guests, db::session& live) const;
    // What an import would read (the summary asked before it).
    counts summary(bool blacklist, bool guests) const;
    // Import by identity: entries and guests of the same identity are overwritten, an
    // entry marked "Y" removes the receiver's entry, a guest marked "Y" changes nothing.
    // Each kind in one transaction. Refused (errc::usage) below level "30".
    counts import_rows(bool blacklist, bool guests, db::session& live, const QString& seclevel) const;

    // Fields of s_guest that never travel.
    static const QStringList& private_fields();

private:
    std::shared_ptr<db::installation> store(bool create) const;
    QString folder_;
    std::shared_ptr<const db::installation> live_;
    QStringList programs_;
};

}  // namespace engines::guests

// guest_exchange: the package database of an exchange directory. The exchange between
// installations keeps its blacklist entries, guests and stay-history rows in the one
// database file "hqpar.db" of the directory, with the layouts of the live tables; the guest
// form opened on such a directory edits the guests there and nothing of the installation's
// guest file.
#pragma once

#include <memory>

#include <QString>

namespace db {
class installation;
class schema;
}  // namespace db

namespace guests {

// The package store of `folder` (made with its tables when the file is not there yet).
std::shared_ptr<db::installation> exchange_store(const QString& folder, const db::schema& live);

}  // namespace guests

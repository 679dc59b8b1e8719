#include "engines/common/id_counter.h"

#include <algorithm>

#include <QDebug>

#include "platform/db/error.h"
#include "platform/db/session.h"

namespace engines::common {

id_counter::drawn id_counter::get(const QString& name)
{
    const QString hqvar = QStringLiteral("hqvar"), lock = QStringLiteral("c_counter");
    if (!s_.lock_name(hqvar, lock))
        return {std::nullopt, framework::outcome::refusal(refusal_row())};
    struct release {
        db::session& s;
        const QString &db, &name;
        ~release() { s.unlock_name(db, name); }
    } held{s_, hqvar, lock};
    const QString wanted = name.trimmed();
    std::optional<long long> greatest;
    std::vector<QString> stored;   // the ids of the name as stored
    try {
        s_.read_rows(QStringLiteral("SELECT id, id_count FROM c_counter"), {}, [&](const std::vector<xbase::value>& r) {
            if (r[0].text().trimmed() != wanted)
                return true;
            const long long n = r[1].number().to_int();
            if (!greatest || n > *greatest)
                greatest = n;
            if (std::find(stored.begin(), stored.end(), r[0].text()) == stored.end())
                stored.push_back(r[0].text());
            return true;
        });
        // a transaction of its own on the counters' file alone (its commit syncs that file
        // and its journal, no super-journal), locked as every writer locks it
        db::transaction_guard tx(s_, lock, {lock});
        if (!greatest) {
            s_.execute(QStringLiteral("INSERT INTO c_counter (id, id_count) VALUES (?, ?)"),
                       {xbase::value(wanted), xbase::value(1LL)});
        } else {
            for (const QString& id : stored)
                s_.execute(QStringLiteral("UPDATE c_counter SET id_count = id_count + 1 WHERE id = ?"), {xbase::value(id)});
        }
        tx.commit();
    } catch (const db::error& e) {
        qWarning().noquote() << "counter" << wanted << "not drawn:" << e.message();
        // another writer held the file past the wait: a refusal like the lock's; anything
        // else is the store's own failure
        if (e.code() == db::errc::busy || e.code() == db::errc::locked)
            return {std::nullopt, framework::outcome::refusal(refusal_row())};
        return {std::nullopt, framework::outcome::store_failure(e)};
    }
    return {greatest ? *greatest + 1 : 1, {}};
}

}  // namespace engines::common

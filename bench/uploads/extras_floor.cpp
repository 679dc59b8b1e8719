/*
 * Keeps one row of daily counters per limited activity and subtracts the booked sums from it. The
 * activities are read first, because a booking is only counted against a row that already exists.
 * Both reads share one transaction, so they see the same state of the database. The text is
 * written last, from the finished counters.
 */
#include "extras_floor.h"

#include <map>
#include <vector>

#include <QStringList>

#include "uploads_floor.h"

namespace bench::uploads {

extras_floor::extras_floor(const QString& hqvar)
    : db_(hqvar),
      articles_(db_.prepare("SELECT article, actmax FROM s_article WHERE _del = 0 AND org = '001' AND firm = '001' AND "
                            "activity = 'Y' AND actmax <> 0 AND actmax <> 999 ORDER BY article")),
      booked_(db_.prepare("SELECT article, regdate, SUM(number + packnum) FROM s_reser_a WHERE _del = 0 AND org = '001' AND "
                          "firm = '001' AND regdate >= ?1 AND regdate <= ?2 GROUP BY article, regdate"))
{
}

QString extras_floor::run(long long first, long long last)
{
    QStringList records;
    db_.in_read_transaction([&] {
        const int n = int(last - first) + 1;
        std::map<QString, std::vector<long long>> free;
        std::vector<QString> order;
        while (sqlite3_step(articles_) == SQLITE_ROW) {
            const QString a = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(articles_, 0)));
            // Each day starts at the full limit, so a day without bookings needs no row from the
            // grouped query.
            free[a] = std::vector<long long>(size_t(n), sqlite3_column_int64(articles_, 1));
            order.push_back(a);
        }
        sqlite3_bind_int64(booked_, 1, first);
        sqlite3_bind_int64(booked_, 2, last);
        while (sqlite3_step(booked_) == SQLITE_ROW) {
            // Looked up by the stored text, padding included; bookings of articles that are not
            // limited activities find nothing and are dropped.
            const auto it = free.find(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(booked_, 0))));
            if (it != free.end())
                it->second[size_t(sqlite3_column_int64(booked_, 1) - first)] -= sqlite3_column_int64(booked_, 2);
        }
        // Follows the query's order, not the map's, as the two may sort text differently.
        for (const QString& a : order) {
            // Only the first day is written, the rest follow by position: a limit of 20 with 3
            // units booked on the second of three days gives "20,17,20".
            QString record = rtrimmed(a) + u'!' + day_text(first) + u'!';
            const std::vector<long long>& f = free[a];
            for (int d = 0; d < n; ++d) {
                if (d > 0)
                    record += u',';
                record += QString::number(f[size_t(d)]);
            }
            records << record;
        }
    });
    return records.join(u';');
}

}  // namespace bench::uploads

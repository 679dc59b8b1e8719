/*
 * Writes the stored price rows and the article names in one pass, keeping each article's prices in
 * memory. The plans' entries are then read and compared with those prices to work out their
 * differences day by day. An ordered map collects the differences, so they come out by article,
 * plan and day after all the price rows, with unchanged values left out. Several steps search the
 * rows by position and depend on the queries' sorting.
 */
#include "prices_floor.h"

#include <algorithm>
#include <map>
#include <vector>

#include <QStringList>

#include "uploads_floor.h"

namespace bench::uploads {

namespace {

struct span {
    long long from, until, cents;  // until: the next row's day (0: none)
};

struct entry {
    QString guest, article;
    long long day, price;
};

}  // namespace

// The databases are attached before anything is prepared, because the entries' query names
// fix.c_code and could not be compiled without it.
prices_floor::prices_floor(const QString& hqvar, const QString& hqshared, const QString& hqfix) : db_(hqvar)
{
    db_.attach("shared", hqshared);
    db_.attach("fix", hqfix);
    names_ = db_.prepare("SELECT article, artd1 FROM s_article WHERE _del = 0 AND org = '001' AND firm = '001'");
    rows_ = db_.prepare("SELECT article, pricedate, pricea, LEAD(pricedate) OVER (PARTITION BY article ORDER BY pricedate) "
                        "FROM s_pricelist WHERE _del = 0 AND org = '001' AND firm = '001' AND \"delete\" <> 'Y' "
                        "ORDER BY article, pricedate");
    // Position 3 is where the plan's code starts, after the "X$"; both sides are trimmed so that
    // different padding still matches.
    entries_ = db_.prepare("SELECT p.guest, p.article, p.pricedate, p.jdiscount FROM s_guest_p p JOIN fix.c_code c "
                           "ON c._del = 0 AND RTRIM(c.field) = 'ratecode' AND RTRIM(c.code) = SUBSTR(RTRIM(p.guest), 3) AND c.public = 'Y' "
                           "WHERE p._del = 0 AND p.org = '001' AND p.firm = '001' AND p.guest LIKE 'X$%' "
                           "ORDER BY p.guest, p.article, p.pricedate");
}

std::pair<QString, QString> prices_floor::run(long long today)
{
    QStringList prices, article_list;
    db_.in_read_transaction([&] {
        std::map<QString, QString> name;
        while (sqlite3_step(names_) == SQLITE_ROW)
            name[text(names_, 0)] = text(names_, 1).trimmed();
        std::map<QString, std::vector<span>> spans;
        QString last;
        while (sqlite3_step(rows_) == SQLITE_ROW) {
            const QString a = text(rows_, 0);
            const long long day = sqlite3_column_int64(rows_, 1), c = sqlite3_column_int64(rows_, 2);
            // The day is always eight characters, so the price follows without a separator: ART000
            // at 40.00 on 21 November 2026 gives "ART000!202611214000".
            prices << rtrimmed(a) + u'!' + day_text(day) + QString::number(c);
            spans[a].push_back({day, sqlite3_column_int64(rows_, 3), c});
            // The rows are sorted by article, so a change of article marks its first row; an
            // article without prices is not listed.
            if (a != last)
                article_list << rtrimmed(a) + u'!' + name[a];
            last = a;
        }
        // Finds the first price starting after `day` and steps back one, which is the price in
        // force. Before the first price, or for an article without any, the base is 0.
        const auto base = [&](const QString& a, long long day) -> long long {
            const std::vector<span>& v = spans[a];
            auto it = std::upper_bound(v.begin(), v.end(), day, [](long long d, const span& x) { return d < x.from; });
            return it == v.begin() ? 0 : std::prev(it)->cents;
        };
        std::vector<entry> es;
        while (sqlite3_step(entries_) == SQLITE_ROW)
            es.push_back({text(entries_, 0), text(entries_, 1), sqlite3_column_int64(entries_, 2), sqlite3_column_int64(entries_, 3)});
        // The groups point into `es`, which therefore must not grow from here on.
        std::map<std::pair<QString, QString>, std::vector<const entry*>> groups;
        for (const entry& e : es)
            groups[{e.guest, e.article}].push_back(&e);
        std::map<std::pair<QString, long long>, long long> series;
        const long long yesterday = today - 1;
        for (const entry& e : es) {
            // The difference can only change when the plan or the base price does, so these days
            // are enough; yesterday gives the value in force before today's changes.
            std::vector<long long> days{yesterday, e.day};
            for (const span& x : spans[e.article])
                if (x.from >= today)
                    days.push_back(x.from);
            std::sort(days.begin(), days.end());
            days.erase(std::unique(days.begin(), days.end()), days.end());
            // the plan's code as stored: the guest field after its "X$", its padding kept
            const QString key = rtrimmed(e.article) + u'@' + e.guest.mid(2);
            for (long long day : days) {
                const entry* force = nullptr;
                // The entries are sorted by day, so the last one that fits is the latest in force.
                // With none, the base price stands in and the difference is 0.
                for (const entry* x : groups[{e.guest, e.article}])
                    if (x->day <= day)
                        force = x;
                const long long b = base(e.article, day);
                // Entries of one group may compute the same day twice, but with the same result.
                // For ART000 in PL00, 50.00 less a base of 43.30 gives 670 on the entry's day, 637
                // yesterday and today, and 626 two days after today.
                series[{key, day}] = (force ? force->price : b) - b;
            }
        }
        QString key;
        long long value = 0;
        bool any = false;
        for (const auto& [k, v] : series) {
            // Drops a value equal to the one before it in the same series, such as today's 637
            // above. Comparing the key as well ensures that a new series writes its first value
            // even if the previous one ended on the same number.
            if (any && key == k.first && value == v)
                continue;
            prices << rtrimmed(k.first) + u'!' + day_text(k.second) + QString::number(v);
            key = k.first;
            value = v;
            any = true;
        }
    });
    return {prices.join(u';'), article_list.join(u';')};
}

}  // namespace bench::uploads

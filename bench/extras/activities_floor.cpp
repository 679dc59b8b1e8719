/*
 * Works out, for one day, which activities are on offer and how many places of each are left.
 * read_catalogue loads the articles, and fill then rebuilds rows for a given day from that
 * catalogue, the prices and two passes over the bookings. fill therefore needs read_catalogue
 * before it, in the same transaction for one consistent view. day does this for a single day,
 * first_overbooked for up to 14 on one catalogue, and rows() formats whatever the last fill left.
 */
#include "activities_floor.h"

#include <algorithm>
#include <map>

namespace bench {

namespace {

QByteArray rtrimmed(QByteArray t)
{
    while (t.endsWith(' '))
        t.chop(1);
    return t;
}

struct offer {
    QByteArray article, argr1, artd1, dow;
    long long actmax, from, to;
};

struct activity {
    QByteArray article, argr1, artd1, order;
    long long actmax = 0, price = 0, booked = 0, free = 0, own = 0;
};

}  // namespace

struct activities_floor::impl {
    raw_db db;
    QByteArray org, firm, ident;
    sqlite3_stmt *articles, *prices, *others, *own;
    std::vector<activity> rows;
    std::vector<offer> catalogue;   // the house's activity articles, read once for a check's days

    void read_catalogue()
    {
        catalogue.clear();
        each_row(bind_all(articles, org, firm), [&](sqlite3_stmt* st) {
            // Columns 3 and 4 change places here: the SELECT has actmax before actdow, while offer
            // lists dow before actmax.
            catalogue.push_back({bytes(st, 0), bytes(st, 1), rtrimmed(bytes(st, 2)), bytes(st, 4), integer(st, 3), integer(st, 5), integer(st, 6)});
        });
    }

    impl(const QString& hqvar, const QByteArray& o, const QByteArray& f, const QByteArray& i)
        : db(hqvar), org(o), firm(f), ident(i),
          articles(db.prepare("SELECT article, argr1, artd1, actmax, actdow, dfrom, dto FROM s_article WHERE _del = 0 AND org = ?1 "
                              "AND firm = ?2 AND activity = 'Y'")),
          prices(db.prepare("SELECT p.article, p.pricea FROM s_pricelist p WHERE p._del = 0 AND p.org = ?1 AND p.firm = ?2 AND "
                            "p.pricedate <= ?3 AND p.\"delete\" <> 'Y' AND p.article IN (SELECT article FROM s_article WHERE _del = 0 "
                            "AND org = ?1 AND firm = ?2 AND activity = 'Y') ORDER BY p.article, p.pricedate")),
          others(db.prepare("SELECT article, number, packnum FROM s_reser_a WHERE _del = 0 AND org = ?1 AND firm = ?2 AND regdate = ?3 "
                            "AND ident <> ?4")),
          own(db.prepare("SELECT article, number, packnum FROM s_reser_a WHERE _del = 0 AND org = ?1 AND firm = ?2 AND ident = ?3 "
                         "AND regdate = ?4"))
    {
    }

    bool fill(long long day)
    {
        rows.clear();
        // Monday 1 .. Sunday 7 (day number 0 was a Monday)
        const int weekday = int(day % 7) + 1;
        std::map<QByteArray, size_t> at;
        for (const offer& o : catalogue) {
            // Padding to 7 keeps at() in range for a short pattern: 'YY' offers Monday and
            // Tuesday, and on Friday position 4 is a space. A blank pattern means every weekday.
            const bool on_weekday = o.dow.trimmed().isEmpty() || o.dow.leftJustified(7, ' ').at(weekday - 1) != ' ';
            if (o.from <= day && (o.to == 0 || o.to >= day) && on_weekday && o.actmax != 0) {
                activity a{o.article, o.argr1, o.artd1, {}, o.actmax, 0, 0, o.actmax, 0};
                // Fixed widths keep group and text apart in the key: 'G1' and 'Yoga' give 'G1', 8
                // spaces, 'YOGA' and 16 spaces.
                a.order = a.argr1.leftJustified(10, ' ') + a.artd1.leftJustified(20, ' ', true).toUpper();
                rows.push_back(std::move(a));
            }
        }
        // Sorting comes before at is filled, because at holds positions in rows.
        std::stable_sort(rows.begin(), rows.end(), [](const activity& a, const activity& b) { return a.order < b.order; });
        for (size_t i = 0; i < rows.size(); ++i)
            at[rtrimmed(rows[i].article)] = i;
        // the latest dated price up to the day
        each_row(bind_all(prices, org, firm, day), [&](sqlite3_stmt* st) {
            // Rows arrive by ascending pricedate within an article, so each overwrites the one
            // before and the latest date stays.
            if (const auto it = at.find(rtrimmed(bytes(st, 0))); it != at.end())
                rows[it->second].price = integer(st, 1);
        });
        const auto places = [&](sqlite3_stmt* st, bool mine) {
            each_row(st, [&](sqlite3_stmt* r) {
                const auto it = at.find(rtrimmed(bytes(r, 0)));
                if (it == at.end())
                    return;
                activity& a = rows[it->second];
                const long long n = integer(r, 1) + integer(r, 2);
                (mine ? a.own : a.booked) += n;
                // With actmax 40, 38 places of others and 3 own leave 40 - 38 - 3 = -1, which
                // makes fill return true. An actmax of 999 is not counted down, so that row's free
                // stays 999.
                if (a.actmax != 999)
                    a.free -= n;
            });
        };
        places(bind_all(others, org, firm, day, ident), false);
        // ident and day change places against the line above: this statement has ident as ?3 and
        // the date as ?4.
        places(bind_all(own, org, firm, ident, day), true);
        return std::any_of(rows.begin(), rows.end(), [](const activity& a) { return a.free < 0; });
    }
};

activities_floor::activities_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm, const QByteArray& ident)
    : d_(std::make_unique<impl>(hqvar, org, firm, ident))
{
}
activities_floor::~activities_floor() = default;

bool activities_floor::day(long long day)
{
    bool over = false;
    d_->db.in_read_transaction([&] {
        d_->read_catalogue();
        over = d_->fill(day);
    });
    return over;
}

long long activities_floor::first_overbooked(long long first)
{
    long long found = 0;
    d_->db.in_read_transaction([&] {
        d_->read_catalogue();
        // Stops at the first hit, so rows() then shows that day; with none found it shows first +
        // 13.
        for (int k = 0; k < 14 && found == 0; ++k)
            if (d_->fill(first + k))
                found = first + k;
    });
    return found;
}

answer activities_floor::rows() const
{
    answer a;
    for (const activity& r : d_->rows)
        a.row(rtrimmed(r.article), rtrimmed(r.argr1), r.booked, r.free, r.price, r.own);
    return a;
}

}  // namespace bench

// (c) extras: the free units of 60 limited activities over 900 days with 50,000 activity
// bookings, the code's list against one grouped query of the bookings per article and day
// (and the activities read once) through the sqlite3 C API. Both sides must give the same list.
#include <cstdio>
#include <map>

#include <sqlite3.h>

#include "../bench_raw.h"
#include "../bench_timing.h"
#include "fixtures/house_fixture.h"
#include "fixtures/recording_run.h"
#include "platform/db/installation.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "engines/sync/extras_upload.h"
#include "bench_cases.h"

namespace {

using fixtures::dec;
using fixtures::house_fixture;
using fixtures::ymd;

QString s(const char* t) { return QString::fromUtf8(t); }

constexpr int activities = 60, days = 900, bookings = 50000;

QString article(int a) { return s("ACT%1").arg(a, 2, 10, QLatin1Char('0')); }

void fill(house_fixture& h, const xbase::date& first)
{
    h.house();
    h.date_default(s("actdays"), first.add_days(days - 1));
    h.hold_rows();
    for (int a = 0; a < activities; ++a)
        h.article(article(a), {{s("activity"), s("Y")}, {s("actmax"), xbase::decimal(20 + a)}});
    for (int b = 0; b < bookings; ++b)
        h.insert(s("s_reser_a"), {{s("ident"), house_fixture::ident(s("E%1").arg(b / 5))}, {s("article"), article(b % activities)},
                                  {s("regdate"), first.add_days((b * 17) % (days + 30) - 10)}, {s("number"), xbase::decimal(1 + b % 3)},
                                  {s("packnum"), xbase::decimal(b % 2)}});
    h.release_rows();
}

// The floor: the limited activities, then the bookings of the period summed per article and
// day in one grouped query, written as the same list.
struct floor_list {
    bench::raw_db db;
    sqlite3_stmt *articles, *booked;
    explicit floor_list(const house_fixture& h) : db(h.installation()->database_file(s("hqvar")))
    {
        articles = db.prepare("SELECT article, actmax FROM s_article WHERE _del = 0 AND org = '001' AND firm = '001' AND "
                              "activity = 'Y' AND actmax <> 0 AND actmax <> 999 ORDER BY article");
        booked = db.prepare("SELECT article, regdate, SUM(number + packnum) FROM s_reser_a WHERE _del = 0 AND org = '001' AND "
                            "firm = '001' AND regdate >= ?1 AND regdate <= ?2 GROUP BY article, regdate");
    }
    QString run(const xbase::date& first, const xbase::date& last)
    {
        QStringList records;
        db.in_read_transaction([&] {
            const int n = int(last - first) + 1;
            std::map<QString, std::vector<long long>> free;
            std::vector<QString> order;
            while (sqlite3_step(articles) == SQLITE_ROW) {
                const QString a = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(articles, 0)));
                free[a] = std::vector<long long>(size_t(n), sqlite3_column_int64(articles, 1));
                order.push_back(a);
            }
            sqlite3_bind_int64(booked, 1, first.jdn());
            sqlite3_bind_int64(booked, 2, last.jdn());
            while (sqlite3_step(booked) == SQLITE_ROW) {
                const auto it = free.find(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(booked, 0))));
                if (it != free.end())
                    it->second[size_t(sqlite3_column_int64(booked, 1) - first.jdn())] -= sqlite3_column_int64(booked, 2);
            }
            for (const QString& a : order) {
                QString record = xbase::rtrim(a) + u'!' + xbase::dtos(first) + u'!';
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
};

void run()
{
    os::clock::set(QDateTime(QDate(2027, 1, 2), QTime(12, 0)));
    const xbase::date first = ymd(2027, 1, 1), last = first.add_days(days - 1);
    house_fixture h;
    const double filled = bench::ms([&] { fill(h, first); });
    std::printf("house of %d activities, %d bookings filled in %.0f ms\n", activities, bookings, filled);
    fixtures::recording_run r(h, s("nelv"));
    r.connect(s("WEB1"), {{s("in_server"), xbase::value(s("booking.test"))}});
    floor_list floor(h);
    QString list;
    const auto code = [&] { list = engines::sync::extras_upload_list(r); };
    code();
    if (list.isEmpty() || list != floor.run(first, last)) {
        std::fprintf(stderr, "extras: the floor's list differs from the code's (%lld characters)\n", (long long)list.size());
        std::exit(1);
    }
    std::printf("extras: one build %.0f ms, %lld characters\n", bench::ms(code), (long long)list.size());
    bench::compare("extras: 60 activities x 900 days, 50,000 bookings", code, [&] { floor.run(first, last); }, 7,
                   {"build", "grouped query"});
    os::clock::reset();
}

const bool registered = bench::add_case("extras", run);

}  // namespace

// The reservation days of the saves with the per-night totals, on the files and on the
// server alike: batches of new day rows of one house (random nights, beds, room types,
// guests, a few extra bookings), the stays of 7 nights made from them, and their save
// through the layer.
#pragma once

#include <random>
#include <string>
#include <vector>

#include <QString>

#include "server_floor.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"

namespace bench_db::reser_days {

constexpr int rows = 10'000;   // of a bulk save
constexpr int types = 15;      // room types rt1..rt15

using day = bench::server::day;

// Batches drawn from one sequence, so that each batch is new and every run draws the same.
class maker {
public:
    explicit maker(unsigned seed) : rnd_(seed) {}
    std::vector<day> rows(int n)
    {
        const xbase::date first = xbase::date::from_ymd(2024, 1, 1);
        std::vector<day> out;
        for (int i = 0; i < n; ++i) {
            day d;
            d.night = first.add_days(int(rnd_() % 700)).jdn();
            d.beds = 10 * (1 + static_cast<long long>(rnd_() % 3));
            d.number = d.beds / 10;
            d.type = 1 + static_cast<long long>(rnd_() % types);
            d.units = 1000;
            d.ident = "B";
            d.ident += std::to_string(++serial_);
            d.guest = std::string(4, ' ') + std::to_string(100000 + rnd_() % 900000);
            d.extra = rnd_() % 20 == 0;
            out.push_back(std::move(d));
        }
        return out;
    }

private:
    std::mt19937 rnd_;
    long long serial_ = 0;
};

// `count` reservations of one guest each, 7 nights in a row from a night of `from`, their
// idents `prefix` and a number.
inline std::vector<day> stays(const std::vector<day>& from, int count, const std::string& prefix = "S")
{
    std::vector<day> stay;
    for (int k = 0; k < count * 7; ++k) {
        day d = from[size_t(k / 7)];
        d.night = from[size_t(k / 7)].night + k % 7;
        d.ident = prefix + std::to_string(k / 7);
        stay.push_back(std::move(d));
    }
    return stay;
}

// Appends rows [from, from + n) of `batch` to a cursor on s_reser_d and saves them.
class writer {
public:
    explicit writer(const db::cursor& c)
    {
        for (const char* n : {"org", "firm", "ident", "position", "regdate", "guest_r", "quota", "reduce_q", "beds", "number"})
            f_.push_back(c.field_index(QString::fromLatin1(n)));
        for (int t = 1; t <= types; ++t)
            rt_.push_back(c.field_index(QStringLiteral("rt%1").arg(t)));
    }
    void save(db::session& in, db::cursor& c, const std::vector<day>& batch, size_t from, size_t n) const
    {
        using xbase::decimal;
        using xbase::value;
        for (size_t i = from; i < from + n && i < batch.size(); ++i) {
            const day& d = batch[i];
            c.append();
            c.replace(f_[0], QStringLiteral("001"));
            c.replace(f_[1], QStringLiteral("002"));
            c.replace(f_[2], QString::fromStdString(d.ident));
            c.replace(f_[3], value(decimal(1)));
            c.replace(f_[4], xbase::date::from_jdn(d.night));
            c.replace(f_[5], QString::fromStdString(d.guest));
            c.replace(f_[6], QStringLiteral("1"));
            c.replace(f_[7], d.extra ? QStringLiteral("N") : QStringLiteral("Y"));
            c.replace(f_[8], value(decimal::from_raw(d.beds, 1)));
            c.replace(f_[9], value(decimal(d.number)));
            c.replace(rt_[size_t(d.type - 1)], value(decimal::from_raw(d.units, 3)));
        }
        in.save({&c});
    }

private:
    std::vector<int> f_, rt_;
};

}  // namespace bench_db::reser_days

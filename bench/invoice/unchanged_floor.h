// The raw floor of the automatic invoice's run over a reservation whose result is stored
// (bench_invoice unchanged run). The configuration the run keeps between calls (the room
// types' and board types' articles, the house's tourist taxes) is read once; then, under one
// read transaction, the reads the run makes (the reservation, the guest, its room bookings,
// events, extras, meeting rooms, paths, board rows, price records, the house's articles, the
// journal's heads and lines), the positions made from those rows: per path and night its
// room types' articles, the package and the tourist tax, each board row's board type article
// and each price record's article by its billing rule; every line of the run's own builder
// subtracted from its position, an open line of a price record compared with the record's
// price, the balancing flag of every line's article looked up, and every position found at
// zero. The generators' rules that these rows do not call on (children, channel nights,
// variants, split articles, other billing rules) are refused, not skipped.
#pragma once

#include <unordered_map>
#include <vector>

#include <QByteArray>
#include <QString>

#include "bench_raw.h"

namespace bench::invoice {

// A position of the run: its day, article and room as stored, its path (0: of the house).
struct position_key {
    long long day;
    QByteArray article, room;
    long long position;
    bool operator==(const position_key&) const = default;
};

class unchanged_floor {
public:
    unchanged_floor(const QString& hqvar, const QString& hqfix, const QString& hqshared, const QByteArray& org, const QByteArray& firm,
                    const QByteArray& ident, const QByteArray& guest);

    // The positions that differ from their stored lines (0: the run has nothing to write).
    long long run();
    long long read() const { return read_; }
    // The positions the last run made, before the lines were subtracted, one line each
    // (day|article|room|position|quantity), in order.
    answer positions() const;

private:
    struct key_hash {
        size_t operator()(const position_key& k) const { return size_t(k.day * 1000003 + k.position) ^ qHash(k.article) ^ (qHash(k.room) << 1); }
    };
    struct article_row {
        QByteArray balance, st_incl, pricetype, inp_pr;
        bool incl_add = false;
    };
    using position_map = std::unordered_map<position_key, long long, key_hash>;
    using article_map = std::unordered_map<QByteArray, article_row>;
    // a price record's price (cents) and currency, by its room mark
    using record_prices = std::unordered_map<QByteArray, std::pair<long long, QByteArray>>;

    // The positions of the paths, board rows and price records the run stands on (the
    // statements stepped to their first row), added into made_.
    void make_positions(const article_map& articles, const QByteArray& inclusive, record_prices& prices);

    raw_db db_;
    QByteArray org_, firm_, ident_, guest_;
    // the configuration, as the run keeps it: room type and board type codes' articles, the
    // house's tax articles by class (adults, children 1 to 7)
    std::unordered_map<QByteArray, QByteArray> room_type_articles_, board_articles_;
    std::vector<QByteArray> tax_articles_;
    sqlite3_stmt *head_, *guest_row_, *paths_, *boards_, *records_, *articles_, *lines_;
    std::vector<sqlite3_stmt*> reads_;
    // the columns read by name
    int head_invoice_ = -1, head_jauto_ = -1, head_inclusive_ = -1;
    int path_position_ = -1, path_arrival_ = -1, path_nights_ = -1, path_number_ = -1, path_incl_ = -1, path_int_arr_ = -1,
        path_int_dep_ = -1;
    std::vector<int> path_children_, path_rtr_, path_rtb_, path_rtex_;
    int record_item_ = -1, record_article_ = -1, record_billit_ = -1, record_times_ = -1, record_price_ = -1, record_currency_ = -1;
    int article_code_ = -1, article_balance_ = -1, article_st_incl_ = -1, article_pricetype_ = -1, article_inp_pr_ = -1,
        article_incl_add_ = -1, article_newcode_ = -1, article_split_ = -1;
    // the last run's positions
    position_map made_;
    long long read_ = 0;
};

}  // namespace bench::invoice

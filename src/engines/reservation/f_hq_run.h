// The state of one run of the automatic invoice and of one price lookup, shared by the
// sources of f_hq (not part of its interface).
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <unordered_map>
#include <memory>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "engines/common/dated_values.h"
#include "engines/common/row_fields.h"
#include "engines/prices/guest_prices.h"
#include "engines/reservation/f_hq.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/expr/expr_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/decimal.h"

// One wanted position (a row of w_invoice).
struct f_hq_wanted {
    xbase::date jben_date;
    QString article;  // padded to the journal's article width
    QString room;     // padded to the journal's room width
    int position = 0;
    xbase::decimal jquantity, arrivals, pricea, amount, pricea2;
    QString discount, pricec, info;
    xbase::decimal paxinroom = xbase::decimal(-99);
    bool price_settled = false;  // the open line carries the price record's price already
};

// A price record of the reservation (s_reser_pr) as the lookup and the variants read it.
struct f_hq_price_record {
    long long itemid = 0;
    QString article;
    xbase::date billdate;
    QString billit, pricec, info, locked;
    xbase::decimal pricea, billtimes;
};

struct f_hq::gp_row {
    std::optional<engines::common::dated_values::price> list;  // the list-price row of the lookup
    // The special-price row applied last.
    QString owner;
    engines::prices::guest_prices::price_row row;
};

struct f_hq::invoice_run {
    // A position's key as the run looks it up for every position and every line: the day
    // number (-1 when empty), the article and the room in their widths and the number in 3
    // characters, as key() writes them, held without a text of its own. The text's room
    // fills the six words the hash reads; the characters past the number stay 0.
    struct position_key {
        long long day = -1;
        char16_t text[24] = {};
        bool operator==(const position_key& o) const
        {
            return day == o.day && std::equal(std::begin(text), std::end(text), std::begin(o.text));
        }
    };
    // The rows' numbers by key, looked up for every position a pass makes: open addressing
    // over a table of at most half its slots in use, each slot the key's hash beside the
    // number of its entry, the keys in one array in the order they came. A probe compares
    // the hashes, and the key itself only where they agree.
    class position_table {
    public:
        void reserve(size_t n)
        {
            entries_.reserve(n);
            if (slots_.size() < 2 * n)
                rehash(std::bit_ceil(2 * n));
        }
        // The row kept under `k`; else `row` kept under it, and `added` set.
        size_t find_or_add(const position_key& k, size_t row, bool& added)
        {
            if (2 * (entries_.size() + 1) > slots_.size())
                rehash(std::max<size_t>(64, 2 * slots_.size()));
            const std::uint64_t h = hash(k);
            const std::uint32_t tag = std::uint32_t(h >> 32);
            const size_t mask = slots_.size() - 1;
            for (size_t i = size_t(h) & mask;; i = (i + 1) & mask) {
                const std::uint64_t slot = slots_[i];
                if (slot == 0) {
                    entries_.push_back({k, row});
                    slots_[i] = std::uint64_t(tag) << 32 | std::uint64_t(entries_.size());
                    added = true;
                    return row;
                }
                if (std::uint32_t(slot >> 32) == tag) {
                    const entry& e = entries_[size_t(std::uint32_t(slot)) - 1];
                    if (e.key == k) {
                        added = false;
                        return e.row;
                    }
                }
            }
        }

    private:
        struct entry {
            position_key key;
            size_t row = 0;
        };
        static std::uint64_t hash(const position_key& k) noexcept
        {
            // the key's 48 bytes of text as six words, with the day
            std::uint64_t w[6] = {};
            std::memcpy(w, k.text, sizeof k.text);
            std::uint64_t h = std::uint64_t(k.day) * 0x9E3779B97F4A7C15ull;
            for (std::uint64_t x : w)
                h = (h ^ x) * 0xBF58476D1CE4E5B9ull;
            return h ^ (h >> 31);
        }
        void rehash(size_t n)
        {
            slots_.assign(n, 0);
            const size_t mask = n - 1;
            for (size_t e = 0; e < entries_.size(); ++e) {
                const std::uint64_t h = hash(entries_[e].key);
                size_t i = size_t(h) & mask;
                while (slots_[i] != 0)
                    i = (i + 1) & mask;
                slots_[i] = std::uint64_t(std::uint32_t(h >> 32)) << 32 | std::uint64_t(e + 1);
            }
        }
        std::vector<entry> entries_;
        std::vector<std::uint64_t> slots_;
    };
    std::vector<f_hq_wanted> rows;
    position_table by_key;
    bool customer_found = false;
    // Whether an article chain of this run has sought its article: the row the articles'
    // cursor stood on before the run is as an earlier call read it, which another desk may
    // have changed since (the seek is answered from the kept rows while s_article stands).
    bool article_sought = false;
    // Variant rows per article + rule code: (code, variant) in code order.
    std::map<QString, std::vector<std::pair<QString, QString>>> variants;
    // Price records of the reservation in article order, read once per run.
    std::optional<std::vector<f_hq_price_record>> records;
    std::map<QString, bool> package_adds;  // incl_add of package articles
    std::map<QString, bool> packages;      // whether an article code names a package (st_incl set)
    // The path numbers that hold rows of a table the generators walk path by path (room
    // bookings, attraction events), by the cursor: one walk a run over the reservation's rows
    // (`reservation`: the leading fields of the cursor's order, whose rows carry the path's
    // number in `position`) in place of one a path. The run adds and drops none of them.
    std::map<const db::cursor*, std::vector<long long>> path_rows;
    bool path_holds_rows(db::cursor& c, const std::vector<xbase::value>& reservation, long long position);
    // What admitted() found of a reservation and a path (0 when asked without one) by their
    // record numbers: whether neither names a package, and whether one of their packages
    // admits every article.
    struct admission {
        long long reservation = 0, path = 0;
        bool per_path = false;
        bool none = false;
        bool adds = false;
    };
    std::vector<admission> admissions;
    // The fields of the reservation and of the path under way that every stay position
    // reads (the run changes neither row), for the pair of rows they were read from.
    struct stay_facts {
        bool known = false;
        long long reservation = 0, path = 0;
        bool collective = false;  // jauto "C": the positions carry no day
        xbase::date reservation_arrival, path_arrival;
        int path_position = 0;  // the path's number, which its positions carry
    } stay;
    // Those of the rows `reser` and `path` stand on (read when they are other rows than
    // the last ones); nullptr when either stands on none, for the caller to read them itself.
    const stay_facts* stay_of(const db::cursor& reser, const db::cursor& path);
    std::map<QString, QString> guest_types;  // stored guests' codes, by guest house + guest
    std::map<std::pair<QString, QString>, std::optional<QString>> codes;  // control texts by list and code
    // The fields of s_article that every position reads, found by name once a run.
    struct article_fields {
        explicit article_fields(const db::cursor& articles);
        int article, org, firm, article_sp, overnights, st_incl, length, inp_pr, inp_prt, inp_de, newcode, incl_add;
        int width;  // the article's
    };
    std::optional<article_fields> article_f;
    const article_fields& fields_of(const db::cursor& a)
    {
        if (!article_f)
            article_f.emplace(a);
        return *article_f;
    }
    std::map<QString, QString> balance;    // balancing flag by article
    // Special-price rows by owner + house + article, in date order.
    std::map<QString, std::vector<engines::prices::guest_prices::price_row>> guest_rows;
    std::unique_ptr<engines::common::dated_values::memo> dated;

    // The articles' and rooms' texts of the positions, one shared text for each (a run makes
    // hundreds of positions of a few articles and rooms).
    std::vector<QString> texts;
    QString spare;
    const QString& shared_text(const char16_t* text, qsizetype size);

    // The widths of a position's article and room: those s_journal declares, read once (a
    // declaration too wide for the position key's text throws db::error).
    struct key_widths {
        int article = 0, room = 0;
    };
    static const key_widths& widths();
    static QString key(const xbase::date& d, const QString& article, const QString& room, int position);
    static position_key key_of(const xbase::date& d, const QString& article, const QString& room, int position);
    f_hq_wanted& at(const xbase::date& d, const QString& article, const QString& room, int position, bool& added);
};


namespace engines::common {
class reservation_context;
}

namespace engines::reservation {
// Read-only views for an expression of the current rows of `aliases` ("alias.field"), and
// with `plain` of their fields by bare name (the first alias that has the field).
void read_only_rows(expr::context& run, common::reservation_context& ctx, const QStringList& aliases, bool plain);
// The nights of a path sold through a channel are int_arr .. int_dep - 1 (none when
// int_dep is not after int_arr).
bool channel_period(const db::cursor& path);
bool channel_night(const db::cursor& path, const xbase::date& night);
// The names children1 .. children9 of the paths' child counts, which the generators read for
// every position.
inline const common::field_series& children_fields()
{
    static const common::field_series names("children", 9);
    return names;
}
// A text of blanks only.
inline bool blank(const QString& s) { return QStringView(s).trimmed().isEmpty(); }
// The reservation a row of its tables belongs to: org + firm + ident.
inline QString reservation_key(const db::cursor& r)
{
    return framework::house_key::of_row(r).key() + r.text(QStringLiteral("ident"));
}
// Its key fields, which its rows' keys begin with.
inline std::vector<xbase::value> reservation_fields(const db::cursor& r)
{
    return {r.get(QStringLiteral("org")), r.get(QStringLiteral("firm")), r.get(QStringLiteral("ident"))};
}
// The key of a path (or the path's part of a row keyed under one) in order lkey: org + firm
// + ident + position.
inline std::vector<xbase::value> path_fields(const db::cursor& p)
{
    return {p.get(QStringLiteral("org")), p.get(QStringLiteral("firm")), p.get(QStringLiteral("ident")),
            p.get(QStringLiteral("position"))};
}
inline QString path_key(const db::cursor& p) { return p.key_of(path_fields(p), QStringLiteral("lkey")); }
// The key of a bill (or the bill's part of one of its journal rows) in order ident: org +
// firm + ident + the bill's number.
inline QString bill_key(const db::cursor& h)
{
    return h.key_of({h.get(QStringLiteral("org")), h.get(QStringLiteral("firm")), h.get(QStringLiteral("ident")),
                     h.get(QStringLiteral("jnumber"))},
                    QStringLiteral("ident"));
}
// The price agreement of an article for a day in the reservation's price records: among the
// records of that billdate (an empty day: those without), at most 24 examined, the first
// without billing rule and with a price; else the same among the records without billdate.
const f_hq_price_record* price_agreement(const std::vector<f_hq_price_record>& records, const QString& article,
                                      const xbase::date& day);
// Price records of the reservation with key fields `reservation` (org, firm, ident) from the cursor s_reser_pr,
// buffered ones included, in article order (article, billdate, then as stored).
std::vector<f_hq_price_record> price_records_of(db::cursor& pr, const std::vector<xbase::value>& reservation);
}  // namespace engines::reservation

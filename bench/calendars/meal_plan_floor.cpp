/*
 * Reads the reservation heads and board rows of one house's window in one read transaction and
 * sums six meal slots in memory. The heads are read first, because their captions are looked up by
 * ident while the board rows are walked. Each row with a quantity feeds three maps, and the one by
 * meal type alone is folded into the totals that fill returns. A number kept across fills gathers
 * caption lengths and map sizes, and made() reads it.
 */
#include "meal_plan_floor.h"

#include <sqlite3.h>

#include <map>
#include <tuple>
#include <utility>

namespace bench {

namespace {

// The window's parameters: org, house, first and last day.
void window_bind(sqlite3_stmt* st, const QByteArray& org, const QByteArray& firm, long long from, long long to)
{
    // SQLite refuses new bindings on a statement that is still running, so the reset comes first.
    // Both reads number their parameters alike, which lets this one function serve them.
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, org.constData(), int(org.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, firm.constData(), int(firm.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 3, from);
    sqlite3_bind_int64(st, 4, to);
}

QString column_text(sqlite3_stmt* st, int c)
{
    // A NULL column has a null pointer and 0 bytes, which gives an empty string.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
}

}  // namespace

struct meal_plan_floor::impl {
    raw_db boards;
    sqlite3_stmt* board_rows = nullptr;
    sqlite3_stmt* board_heads = nullptr;
    long long made = 0;

    impl(const QString& hqvar, const QString& hqshared) : boards(hqvar)
    {
        // Must come before the prepares: board_heads names shared.s_guest, and SQLite resolves
        // table names when it compiles a statement.
        boards.attach("shared", hqshared);
        // The column order is relied on in fill: types are columns 2 to 7 and quantities 8 to 13,
        // read there as 2 + k and 8 + k.
        board_rows = boards.prepare(
            "SELECT ident, regdate, type1, type2, type3, type4, type5, type6, quantity1, quantity2, quantity3, quantity4, quantity5, "
            "quantity6, info FROM s_reser_bo WHERE _del = 0 AND org = ?1 AND firm = ?2 AND regdate >= ?3 AND regdate <= ?4 "
            "ORDER BY regdate, ident, pos, position");
        // The left joins keep a reservation whose house or guest row is not found.
        board_heads = boards.prepare(
            "SELECT r.ident, r.match1, r.reg, g.guestcode FROM s_reser r LEFT JOIN s_firm f ON f._del = 0 AND f.org = r.org AND "
            "f.firm = r.firm LEFT JOIN shared.s_guest g ON g._del = 0 AND g.org = f.orgc AND g.firm = f.firmc AND g.guest = r.guest_g "
            "WHERE r._del = 0 AND r.org = ?1 AND r.firm = ?2 AND r.ident IN (SELECT ident FROM s_reser_bo WHERE _del = 0 AND "
            "org = ?1 AND firm = ?2 AND regdate >= ?3 AND regdate <= ?4)");
    }
};

meal_plan_floor::meal_plan_floor(const QString& hqvar, const QString& hqshared) : d_(std::make_unique<impl>(hqvar, hqshared)) {}
meal_plan_floor::~meal_plan_floor() = default;

long long meal_plan_floor::made() const { return d_->made; }

std::array<long long, 6> meal_plan_floor::fill(const QByteArray& org, const QByteArray& firm, long long from, long long to)
{
    impl& d = *d_;
    std::array<long long, 6> meal_total{};
    d.boards.in_read_transaction([&] {
        using sums = std::array<long long, 6>;
        sqlite3_stmt* board_heads = d.board_heads;
        sqlite3_stmt* board_rows = d.board_rows;
        std::map<QString, QString> caption;  // by ident
        window_bind(board_heads, org, firm, from, to);
        // The caption is trimmed match1, a slash, and reg without its spaces: "AB  " and "1 2"
        // give "AB/12".
        while (sqlite3_step(board_heads) == SQLITE_ROW)
            caption[column_text(board_heads, 0)] = column_text(board_heads, 1).trimmed() + u'/' + column_text(board_heads, 2).remove(u' ');
        std::map<std::tuple<long long, QString, QString>, sums> detail;
        std::map<std::pair<long long, QString>, sums> day;
        std::map<QString, sums> total;
        window_bind(board_rows, org, firm, from, to);
        while (sqlite3_step(board_rows) == SQLITE_ROW) {
            std::array<QString, 6> types;
            sums q{};
            bool counts = false;
            for (int k = 0; k < 6; ++k) {
                types[size_t(k)] = column_text(board_rows, 2 + k);
                q[size_t(k)] = sqlite3_column_int64(board_rows, 8 + k);
                // Tests each quantity rather than their sum, so 2 and -2 in one row still count.
                counts = counts || q[size_t(k)] != 0;
            }
            if (!counts)
                continue;
            const QString ident = column_text(board_rows, 0);
            const long long dn = sqlite3_column_int64(board_rows, 1);
            // An ident without a head gets an empty caption here and adds 0.
            d.made += caption[ident].size();
            // Gives the reservation an entry of its own for the day under an empty type, which
            // counts in detail.size().
            detail[{dn, ident, QString()}];
            // Slots of the same type share an entry but keep their own place: type X with 2 in
            // slot 0 and 3 in slot 1 makes one entry {2, 3, 0, 0, 0, 0}.
            for (int k = 0; k < 6; ++k) {
                const QString& type = types[size_t(k)];
                detail[{dn, ident, type}][size_t(k)] += q[size_t(k)];
                day[{dn, type}][size_t(k)] += q[size_t(k)];
                total[type][size_t(k)] += q[size_t(k)];
            }
        }
        d.made += long(detail.size() + day.size() + total.size());
        // Each counted quantity went into total exactly once, so adding over the types gives the
        // slot's sum for the window.
        for (const auto& [type, q] : total)
            for (size_t k = 0; k < 6; ++k)
                meal_total[k] += q[k];
    });
    return meal_total;
}

}  // namespace bench

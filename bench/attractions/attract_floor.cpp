#include "attract_floor.h"

#include <algorithm>
#include <tuple>

namespace bench {

namespace {

long long day_number(const QDate& d) { return d.toJulianDay(); }

// The most weight at once over [from, to) of the spans that overlap it; at equal moments the
// ends come first, so touching spans never add up.
struct span {
    long long begin, end, weight;
};
long long peak(const std::vector<span>& spans, long long from, long long to, std::vector<std::pair<long long, long long>>& steps)
{
    steps.clear();
    for (const span& s : spans) {
        if (!(s.end > from && s.begin < to) || !(s.end > s.begin))
            continue;
        steps.emplace_back(std::max(s.begin, from), s.weight);
        steps.emplace_back(std::min(s.end, to), -s.weight);
    }
    std::sort(steps.begin(), steps.end());
    long long sum = 0, most = 0;
    for (const auto& [at, w] : steps) {
        sum += w;
        most = std::max(most, sum);
    }
    return most;
}

}  // namespace

struct attract_floor::impl {
    raw_db db;
    QByteArray org, firm;
    sqlite3_stmt* events;
    sqlite3_stmt* shown;

    static QByteArray shown_sql()
    {
        QByteArray flags;
        for (int k = 1; k <= 24; ++k)
            flags += (k > 1 ? " || c.own" : "c.own") + QByteArray::number(k).rightJustified(2, '0');
        return "SELECT c.ident, c.period1, c.period2, c.croom, c.slotstart, c.slotend, c.cancelcr, " + flags
               + ", h.bgcolor, h.fgcolor, h.match1, h.reg FROM s_reser_cr c LEFT JOIN s_reser h ON h._del = 0 AND h.org = c.org "
                 "AND h.firm = c.firm AND h.ident = c.ident WHERE c._del = 0 AND c.org = ? AND c.firm = ? AND c.period1 >= ? "
                 "AND c.period1 <= ? AND c.period2 >= ?";
    }

    impl(const QString& file, const QByteArray& o, const QByteArray& f)
        : db(file), org(o), firm(f),
          events(db.prepare("SELECT e.attract, e.regdate, e.btime, e.etime, e.numberat, a.groupsize FROM s_attrevent e "
                            "LEFT JOIN s_attract a ON a._del = 0 AND a.org = e.org AND a.firm = e.firm AND a.attract = e.attract "
                            "WHERE e._del = 0 AND e.org = ? AND e.firm = ? AND e.type = 'R' AND e.regdate >= ? AND e.regdate <= ?")),
          shown(db.prepare(shown_sql()))
    {
    }
};

attract_floor::attract_floor(const QString& hqvar, const QByteArray& org, const QByteArray& firm)
    : d_(std::make_unique<impl>(hqvar, org, firm))
{
}
attract_floor::~attract_floor() = default;

attract_floor::fill_answer attract_floor::fill(const QDate& first, const QDate& last)
{
    struct row {
        QByteArray attract;
        long long day, begin, end, weight;
    };
    std::vector<row> rows;
    d_->db.in_read_transaction([&] {
        each_row(bind_all(d_->events, d_->org, d_->firm, day_number(first), day_number(last)), [&](sqlite3_stmt* st) {
            const long long group = sqlite3_column_type(st, 5) == SQLITE_NULL ? 0 : integer(st, 5);
            rows.push_back({bytes(st, 0), integer(st, 1), integer(st, 2), integer(st, 3), group > 1 ? 1 : integer(st, 4)});
        });
    });
    std::sort(rows.begin(), rows.end(),
              [](const row& x, const row& y) { return std::tie(x.attract, x.day, x.begin) < std::tie(y.attract, y.day, y.begin); });
    fill_answer out;
    out.rows = (long long)rows.size();
    std::vector<span> spans;
    std::vector<std::pair<long long, long long>> steps;
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        while (j < rows.size() && rows[j].attract == rows[i].attract && rows[j].day == rows[i].day)
            ++j;
        spans.clear();
        for (size_t k = i; k < j; ++k)
            spans.push_back({rows[k].begin, rows[k].end, rows[k].weight});
        for (size_t k = i; k < j; ++k)
            out.load += peak(spans, rows[k].begin, rows[k].end, steps);
        i = j;
    }
    return out;
}

answer attract_floor::plan_shown(const QDate& from, const QDate& to, const QDate& first)
{
    std::vector<QByteArray> idents;
    d_->db.in_read_transaction([&] {
        each_row(bind_all(d_->shown, d_->org, d_->firm, day_number(from), day_number(to), day_number(first)),
                 [&](sqlite3_stmt* st) { idents.push_back(bytes(st, 0).trimmed()); });
    });
    std::sort(idents.begin(), idents.end());
    idents.erase(std::unique(idents.begin(), idents.end()), idents.end());
    answer a;
    for (const QByteArray& i : idents)
        a.line(i);
    return a;
}

std::vector<raw_element> write_elements(const std::vector<raw_element>& made)
{
    std::vector<raw_element> page;
    page.reserve(made.size());
    for (const raw_element& e : made)
        page.push_back(e);
    return page;
}

}  // namespace bench

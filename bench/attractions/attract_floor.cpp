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

namespace {

// "HH:MM" of the minutes of a day.
QString clock_text(int minutes)
{
    const int m = ((minutes % 1440) + 1440) % 1440;
    const QChar t[5] = {QChar(u'0' + m / 600), QChar(u'0' + m / 60 % 10), QChar(u':'), QChar(u'0' + m % 60 / 10), QChar(u'0' + m % 10)};
    return QString(t, 5);
}

// Ids of ten letters and digits beginning with "_", counted on from a start: unique in a list
// made afresh.
struct id_counter {
    quint64 next = 0x51A7E;
    QString take()
    {
        static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        QString id(10, Qt::Uninitialized);
        QChar* t = id.data();
        t[0] = u'_';
        quint64 n = next++;
        for (int i = 9; i > 0; --i, n /= 36)
            t[i] = QChar(alphabet[n % 36]);
        return id;
    }
};

}  // namespace

std::vector<raw_element> print_elements(const raw_calendar& c, int left, int top, int width, int height)
{
    std::vector<raw_element> out;
    id_counter ids;
    const double p = 10000.0 / 96;
    const int n = std::clamp(c.nights, 0, 31);
    const int grid_w = std::max(int((width - n * 2 * p) / p), 1), grid_h = std::max(int(height / p), 1);
    const double vs = double(height) / grid_h, hs = double(width) / grid_w;
    const int colwidth = n > 0 ? std::max(int((grid_w - c.axis_width) / n) - 1, 1) : 0;
    const int row_h = std::max(grid_h - c.header_height, 1);
    const int span_min = std::max(c.dayend - c.daystart, 1);
    const int hh = std::max(int(double(row_h) / span_min * 60), 1);
    int step = 15;
    while (double(step) / 60 * hh < 30 && step < 1440)
        step *= 2;
    out.reserve(c.boxes.size() * 4 + size_t(n + 1) * (size_t(span_min / step) + 5) + 32);
    auto px = [](double v) { return int(std::lround(v)); };
    auto put = [&](int kind, double x, double y, double w, double h) -> raw_element& {
        raw_element& e = out.emplace_back();
        e.id = ids.take();
        e.kind = kind;
        e.x = px(x), e.y = px(y), e.width = px(w), e.height = px(h);
        return e;
    };
    auto line = [&](double x, double y, double w, double h) {
        raw_element& e = put(0, x, y, w, h);
        e.width = std::max(e.width, px(p)), e.height = std::max(e.height, px(p));
    };
    auto text = [&](double x, double y, double w, double h, const QString& s) { put(2, x, y, w, h).caption = s; };
    double x = left;
    for (int col = 1; col <= n + 1; ++col) {
        const int cw_px = col == 1 ? c.axis_width : colwidth;
        const double cw = cw_px * hs;
        double y = top;
        line(x, y, 0, height);
        if (col > 1 && col - 2 < c.headers.size())
            text(x, y, cw, c.header_height * vs, c.headers.at(col - 2));
        y += c.header_height * vs;
        line(x, y, cw, 0);
        if (col == 1) {
            for (int t = c.daystart; t <= c.dayend + step - 1; t += step) {
                const int my = (t - c.daystart) * hh / 60;
                if (t != c.daystart)
                    line(x, y + my * vs, cw, 0);
                if (t < c.dayend && my + 14 <= row_h)
                    text(x + 2 * hs, y + my * vs, (cw_px - 2) * hs, 14 * vs, clock_text(t));
            }
            x += cw + p;
            continue;
        }
        for (int t = c.daystart + step; t <= c.dayend + step - 1; t += step)
            line(x, y + (t - c.daystart) * hh / 60 * vs, cw, 0);
        for (const raw_box& b : c.boxes) {
            if (b.day != col - 2)
                continue;
            const int groups = std::max(b.groupcnt, 1), bl = (b.grouppos - 1) * (colwidth / groups);
            const int bw = b.grouppos >= groups ? colwidth - bl : int(std::lround(double(colwidth) / groups)) - 2;
            const int eh = int(std::lround((b.end - b.begin) / 60.0 * hh));
            const double ex = x + p + bl * hs, ey = y + int((b.begin - c.daystart) / 60.0 * hh) * vs;
            put(1, ex, ey, bw * hs, eh * vs);
            text(ex + 2 * hs, ey, (bw - 2) * hs, std::min(eh, 14) * vs, b.caption);
            put(1, ex + (bw - 22) * hs, ey, 22 * hs, 14 * vs).rounding = int(std::lround(99.0 * 18 / 22));
            text(ex + (bw - 22) * hs, ey, 22 * hs, 14 * vs, QString::number(b.numberat));
        }
        x += cw + p;
    }
    return out;
}

}  // namespace bench

/*
 * Reckons the load of attractions and maintains the reservation events that book them. For a load,
 * spans_in merges stored events with those in the host cursor's buffer and peak_load finds the
 * highest sum within a time span. The class works on the session and two cursors of its host,
 * which must outlive it. Its editing methods change the current or matching rows of the event
 * cursor and leave the saving to the caller. The free functions towards the end look up
 * attractions, packages and stored reservation events straight from the tables.
 */
#include "engines/attractions/attract_events.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QRandomGenerator>

#include "engines/common/first_row.h"
#include "engines/common/row_fields.h"
#include "engines/reservation/reser_tables.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

using xbase::date;
using xbase::datetime;

namespace engines::attractions {

// Weights 2 from 10 to 11, 3 from 10:30 to 12 and 4 from 11 to 12 give the sums 2, 5, 3 and 7 over
// 10 to 12, so the peak is 7. Without the order of ends before begins, 11 o'clock would wrongly
// show 9.
long long peak_load(std::vector<load_span> spans, datetime from, datetime to)
{
    // Each span that overlaps [from, to) adds its weight from its (clipped) begin and takes
    // it back at its end; at equal moments the ends come first, so touching spans never add up.
    std::vector<std::pair<datetime, long long>> steps;
    steps.reserve(spans.size() * 2);
    for (const load_span& s : spans) {
        // Spans that only touch the period add nothing. One that ends before it begins has to go
        // too, as it would take its weight off before adding it.
        if (!(s.end > from && s.begin < to) || !(s.end > s.begin))
            continue;
        steps.emplace_back(std::max(s.begin, from), s.weight);
        steps.emplace_back(std::min(s.end, to), -s.weight);
    }
    std::sort(steps.begin(), steps.end(), [](const auto& a, const auto& b) {
        // The ends carry negative weights, so sorting by weight puts them first at equal moments.
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
    // The peak starts at 0, which is the answer when no span overlaps the period.
    long long sum = 0, peak = 0;
    for (const auto& [at, w] : steps) {
        sum += w;
        peak = std::max(peak, sum);
    }
    return peak;
}

attract_events::attract_events(db::session& s, db::cursor& events, db::cursor& attractions)
    : s_(s), events_(events), attractions_(attractions)
{
}

namespace {

// Reads the row on which the cursor stands, so the caller must have found the attraction first.
// The values follow the order of the members of attraction_limits.
attraction_limits limits_of(const db::cursor& a)
{
    return {a.number(QStringLiteral("groupsize")).to_int(), a.number(QStringLiteral("maxnum")).to_int(),
            a.text(QStringLiteral("boardslot")).trimmed()};
}

// The weight of an event of an attraction of that group size.
long long weight(long long groupsize, long long numberat) { return groupsize > 1 ? 1 : numberat; }

}  // namespace

// Empty in two cases: the event cursor is on no row, or the event's house has no attraction of
// that code. The guard gives the attractions cursor its order back.
std::optional<attraction_limits> attract_events::attraction_of_current() const
{
    if (!events_.on_row())
        return std::nullopt;
    db::order_guard keep(attractions_);
    attractions_.set_order(QStringLiteral("lkey"));
    if (!attractions_.seek_fields({events_.get(QStringLiteral("org")), events_.get(QStringLiteral("firm")), events_.get(QStringLiteral("attract"))},
                                  db::seek_mode::exact))
        return std::nullopt;
    return limits_of(attractions_);
}

namespace {

// An attraction of a house, as the events name it: the weight of its events hangs on it.
struct house_attraction {
    QString org, firm, attract;
    friend bool operator==(const house_attraction& a, const house_attraction& b)
    {
        return a.attract == b.attract && a.org == b.org && a.firm == b.firm;
    }
    // Hashes the same three fields that == compares, as QHash needs equal keys to have equal
    // hashes.
    friend size_t qHash(const house_attraction& k, size_t seed = 0) { return qHashMulti(seed, k.org, k.firm, k.attract); }
};

}  // namespace

// The reservation events of the days from `d1` to `d2` (of one attraction code when it is
// given), of every house: stored rows in one read with the buffer's rows laid over them,
// each weighed by its own house's attraction; by attraction code and day.
attract_events::day_spans attract_events::spans_in(date d1, date d2, const QString& attract) const
{
    struct row {
        datetime b, e;
        long long numberat = 0;
        house_attraction of;
        date day;
    };
    // The stored rows the buffer holds changed or deleted give way to its own image of them;
    // they are few, so each read row is compared with them field by field (no key is built).
    struct held {
        QString org, firm, type, ident, pack;
        long long position = 0, attrpos = 0;
    };
    // `replaced` holds the keys of stored rows to leave out, `added` the buffer's rows that come
    // in their place.
    std::vector<held> replaced;
    std::vector<row> rows, added;
    if (events_.has_pending()) {
        const int f_org = events_.index_of(QStringLiteral("org")), f_firm = events_.index_of(QStringLiteral("firm"));
        const int f_type = events_.index_of(QStringLiteral("type")), f_ident = events_.index_of(QStringLiteral("ident"));
        const int f_pos = events_.index_of(QStringLiteral("position")), f_pack = events_.index_of(QStringLiteral("pack"));
        const int f_attrpos = events_.index_of(QStringLiteral("attrpos")), f_attract = events_.index_of(QStringLiteral("attract"));
        const int f_day = events_.index_of(QStringLiteral("regdate")), f_b = events_.index_of(QStringLiteral("btime"));
        const int f_e = events_.index_of(QStringLiteral("etime")), f_n = events_.index_of(QStringLiteral("numberat"));
        events_.visit_pending([&](const db::pending_view& p) {
            // Noted before the current values are tested: an event deleted, or moved to another
            // day or attraction in the buffer, must still hide its stored row. The stored key is
            // used because the buffer may have changed the key itself. A row with no stored image
            // has nothing to hide.
            if (!p.stored.empty()) {
                const auto& v = p.stored;
                replaced.push_back({v[size_t(f_org)].text(), v[size_t(f_firm)].text(), v[size_t(f_type)].text(), v[size_t(f_ident)].text(),
                                    v[size_t(f_pack)].text(), v[size_t(f_pos)].number().to_int(), v[size_t(f_attrpos)].number().to_int()});
            }
            const auto& v = p.current;
            const date day = v[size_t(f_day)].as_date();
            // The same conditions as in the query below, so that buffered and stored rows are
            // chosen alike.
            if (p.deleted || v[size_t(f_type)].text() != u"R" || day < d1 || day > d2 ||
                (!attract.isEmpty() && xbase::rtrim(v[size_t(f_attract)].text()) != xbase::rtrim(attract)))
                return;
            added.push_back({v[size_t(f_b)].as_datetime(), v[size_t(f_e)].as_datetime(), v[size_t(f_n)].number().to_int(),
                             {v[size_t(f_org)].text(), v[size_t(f_firm)].text(), v[size_t(f_attract)].text()}, day});
        });
    }
    // The cells below are read by their place in this list, from 0 for org to 11 for regdate, so a
    // change here must be followed there.
    QString sql = QStringLiteral("SELECT org, firm, type, ident, position, pack, attrpos, btime, etime, numberat, attract, regdate "
                                 "FROM s_attrevent WHERE type = ? AND regdate >= ? AND regdate <= ?");
    std::vector<xbase::value> params{xbase::value(QStringLiteral("R")), xbase::value(d1), xbase::value(d2)};
    if (!attract.isEmpty()) {
        sql += QStringLiteral(" AND attract = ?");
        params.emplace_back(attract);
    }
    // the cells the weights need made of each row; the key's only where a held row may match
    s_.read_cells(sql, params, [&](const db::session::cells& v) {
        // With nothing held the loop is empty and each row goes straight in. Otherwise all seven
        // key fields must agree before a stored row is dropped.
        for (const held& h : replaced)
            if (v.text_is(3, h.ident) && h.attrpos == v.number(6).to_int() && h.position == v.number(4).to_int() && v.text_is(5, h.pack) &&
                v.text_is(0, h.org) && v.text_is(1, h.firm) && v.text_is(2, h.type))
                return true;
        rows.push_back({v.datetime(7), v.datetime(8), v.number(9).to_int(), {v.text(0), v.text(1), v.text(10)}, v.date(11)});
        return true;
    });
    // The buffer's rows simply go at the end, since peak_load sorts the spans itself.
    rows.insert(rows.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    // Each house's attraction of that code decides the weight of its events.
    QHash<house_attraction, long long> groupsize;
    db::order_guard keep(attractions_);
    attractions_.set_order(QStringLiteral("lkey"));
    day_spans out;
    for (const row& r : rows) {
        auto g = groupsize.constFind(r.of);
        // Each attraction is sought once and its group size remembered. If it isn't found, 0 is
        // remembered, so its events weigh their numberat.
        if (g == groupsize.cend()) {
            long long size = 0;
            if (attractions_.seek_fields({r.of.org, r.of.firm, r.of.attract}, db::seek_mode::exact))
                size = attractions_.number(QStringLiteral("groupsize")).to_int();
            g = groupsize.insert(r.of, size);
        }
        // An event with numberat 5 weighs 1 when the group size is 8, but 5 when it is 1 or 0. The
        // house is not part of this key, so events of two houses with the same code and day add
        // up.
        out[{r.of.attract, r.day.jdn()}].push_back({r.b, r.e, weight(*g, r.numberat)});
    }
    return out;
}

// The current event is among the spans if it is a reservation event, so an event with no other
// beside it yields its own weight, not 0.
long long attract_events::countconcurrencies() const
{
    if (!events_.on_row())
        return 0;
    const date day = events_.day(QStringLiteral("regdate"));
    const QString attract = events_.text(QStringLiteral("attract"));
    day_spans groups = spans_in(day, day, attract);
    // take removes the group from the map and returns it, or an empty one if there is none, which
    // makes the peak 0.
    std::vector<load_span> spans = groups.take({attract, day.jdn()});
    const datetime b = events_.stamp(QStringLiteral("btime")), e = events_.stamp(QStringLiteral("etime"));
    return peak_load(std::move(spans), b, e);
}

// Result i belongs to shown event i. The whole range is read in one query, however many events are
// shown, and an empty or reversed range gives zeros without a read.
std::vector<long long> attract_events::loads(const std::vector<shown_event>& shown, date first, date last) const
{
    std::vector<long long> out(shown.size(), 0);
    if (shown.empty() || last < first)
        return out;
    // every shown day's events read at once, then each event's group
    const day_spans groups = spans_in(first, last, {});
    for (size_t i = 0; i < shown.size(); ++i) {
        const auto g = groups.constFind({shown[i].attract, shown[i].regdate.jdn()});
        // Several shown events may share a group, so peak_load gets a copy here and the group
        // stays whole for the next one.
        out[i] = g == groups.cend() ? 0 : peak_load(*g, shown[i].begin, shown[i].end);
    }
    return out;
}

// Returns a code of five characters that no pending or stored reservation event uses, or an empty
// string after 60 failed attempts, which the caller has to test for.
QString attract_events::genlocator(const std::function<int(int)>& random) const
{
    // `random` can replace the system's generator, for instance to get repeatable codes. It must
    // return a number from 0 to n - 1, as the result is used as an index.
    auto draw = [&](int n) { return random ? random(n) : int(QRandomGenerator::system()->bounded(n)); };
    const QString alphabet = QString::fromLatin1(locator_alphabet);
    // The buffer's codes count as used: codes drawn for several events before a save differ.
    std::vector<QString> pending;
    if (events_.has_pending()) {
        const int f_type = events_.index_of(QStringLiteral("type")), f_v = events_.index_of(QStringLiteral("voucherid"));
        events_.visit_pending([&](const db::pending_view& p) {
            if (!p.deleted && p.current[size_t(f_type)].text() == u"R")
                pending.push_back(xbase::rtrim(p.current[size_t(f_v)].text()));
        });
    }
    for (int attempt = 0; attempt < 60; ++attempt) {
        QString code;
        for (int k = 0; k < 5; ++k) {
            QString rest = alphabet;
            // The previous character is taken out of the choice, so a code has no character twice
            // in a row, though it may come back later.
            if (k > 0)
                rest.remove(code.back());
            code += rest.at(draw(int(rest.size())));
        }
        // The pending codes are compared first, which spares a query for a code that is already
        // ruled out.
        if (std::find(pending.begin(), pending.end(), code) != pending.end())
            continue;
        bool used = false;
        // Deleted rows keep their codes under the unique index: they count as used too.
        s_.read_rows(QStringLiteral("SELECT COUNT(*) FROM s_attrevent WHERE type = ? AND voucherid = ?"),
                     {xbase::value(QStringLiteral("R")), xbase::value(code)}, [&](const std::vector<xbase::value>& v) {
                         used = v[0].number().to_int() > 0;
                         return false;
                     });
        if (!used)
            return code;
    }
    return {};
}

// Moves the current event's voucher and order codes to their "old" fields. A second call finds the
// sources blank and changes nothing.
void attract_events::withdraw_codes()
{
    if (!events_.on_row())
        return;
    for (const auto& [from, to] : {std::pair{"voucherid", "oldvid"}, std::pair{"orderid", "oldoid"}}) {
        const QString code = events_.text(QString::fromLatin1(from));
        // A blank code is passed over, else it would wipe out an old code kept earlier.
        if (code.trimmed().isEmpty())
            continue;
        // Copied before the source is cleared in the next step.
        engines::common::row_fields::put(events_, QString::fromLatin1(to), code);
        engines::common::row_fields::put(events_, QString::fromLatin1(from), QString());
    }
}

// One above the highest attrpos of the package at this position; gaps are not filled. Rows 1, 2
// and 5 give 6, and no rows give 1.
int attract_events::next_attrpos(const framework::house_key& house, const QString& type, const QString& ident, int position,
                                 const QString& pack) const
{
    const QString &org = house.org(), &firm = house.firm();
    db::order_guard keep(events_);
    events_.set_order(QStringLiteral("lkey"));
    long long top = 0;
    events_.scan_key({org, firm, type, ident, xbase::decimal(position), pack}, [&](db::cursor& e) {
        top = std::max<long long>(top, e.number(QStringLiteral("attrpos")).to_int());
        return true;
    });
    return int(top + 1);
}

// Appends a copy of `row` as an event of the reservation in `path`. The values must stand in the
// table's field order, because they are assigned by field number; pack and attrpos stay as the row
// gives them.
void attract_events::insertevent(const std::vector<xbase::value>& row, const path_info& path)
{
    std::vector<std::pair<int, xbase::value>> fields;
    // A shorter row leaves the remaining fields to the append, and surplus values of a longer one
    // are ignored.
    const int n = std::min(int(row.size()), events_.field_count());
    for (int f = 0; f < n; ++f)
        fields.emplace_back(f, row[size_t(f)]);
    events_.append(fields);
    // A day beyond the stay is drawn back to its end: day 5 with three nights becomes 3, and
    // regdate is then the arrival plus 3 days.
    const int day = int(std::min<long long>(events_.number(QStringLiteral("day")).to_int(), path.nights));
    events_.replace(QStringLiteral("day"), xbase::decimal(day));
    // These overwrite the source's own key values, so the copy belongs to the new reservation.
    events_.replace(QStringLiteral("org"), path.org);
    events_.replace(QStringLiteral("firm"), path.firm);
    events_.replace(QStringLiteral("ident"), path.ident);
    events_.replace(QStringLiteral("position"), xbase::decimal(path.position));
    events_.replace(QStringLiteral("type"), QStringLiteral("R"));
    // The copy must not carry the codes of its source, since voucher codes are unique among
    // reservation events.
    for (const char* f : {"voucherid", "orderid", "oldvid", "newvid", "oldoid", "newoid"})
        events_.replace(QString::fromLatin1(f), QString());
    events_.replace(QStringLiteral("lock"), false);
    events_.replace(QStringLiteral("regdate"), path.arrival.add_days(day));
}

void attract_events::removepackage(const path_info& path, const QString& pack)
{
    db::order_guard keep(events_);
    events_.set_order(QStringLiteral("lkey"));
    // The record numbers are collected before anything is removed, so that the removal can't
    // disturb the walk through the index.
    const std::vector<long long> rows =
        events_.records_under({path.org, path.firm, QStringLiteral("R"), path.ident, xbase::decimal(path.position), pack});
    for (long long r : rows)
        if (events_.go_record(r))
            engines::common::row_fields::remove(events_);
}

// Lists the house's packages whose article is billed to the reservation with a quantity above
// zero, each with the number of its events already at this position.
std::vector<attract_events::offered_package> attract_events::offered(const path_info& path) const
{
    // The billed quantity of each article of the reservation: the form's bill lines as they
    // stand (unsaved ones too) where the session holds them, else the stored ones.
    std::map<QString, xbase::decimal> billed;
    if (db::cursor* lines = s_.find(QStringLiteral("s_journal"))) {
        db::order_guard keep(*lines);
        // scan_key looks for org, firm and ident, so the lines must stand in the order built on
        // them.
        lines->set_order(QStringLiteral("ident"));
        lines->scan_key({path.org, path.firm, path.ident}, [&](db::cursor& l) {
            // Lines of one article add up, so 2 booked and -2 reversed make 0 and the package is
            // not offered.
            billed[l.text(QStringLiteral("article"))] += l.number(QStringLiteral("jquantity"));
            return true;
        });
    } else {
        s_.read_rows(QStringLiteral("SELECT article, SUM(jquantity) FROM s_journal WHERE org = ? AND firm = ? AND ident = ? GROUP BY article"),
                     {xbase::value(path.org), xbase::value(path.firm), xbase::value(path.ident)}, [&](const std::vector<xbase::value>& v) {
                         billed[v[0].text()] += v[1].number();
                         return true;
                     });
    }
    std::vector<offered_package> out;
    s_.read_rows(QStringLiteral("SELECT pack, descript, article FROM s_attrpack WHERE org = ? AND firm = ? ORDER BY pack"),
                 {xbase::value(path.org), xbase::value(path.firm)}, [&](const std::vector<xbase::value>& v) {
                     // A package without an article is left out even if a bill line has a blank
                     // article too.
                     if (const auto it = billed.find(v[2].text()); !v[2].text().trimmed().isEmpty() && it != billed.end() && it->second > xbase::decimal(0))
                         out.push_back({v[0].text(), xbase::rtrim(v[1].text()), 0});
                     return true;
                 });
    db::order_guard keep(events_);
    events_.set_order(QStringLiteral("lkey"));
    // Counted after the packages have been read, through the event cursor in lkey order; the 0
    // entered above is only a placeholder until then.
    for (offered_package& o : out) {
        o.events = int(events_.records_under({path.org, path.firm, QStringLiteral("R"), path.ident, xbase::decimal(path.position), o.pack}).size());
    }
    return out;
}

void past_last(db::cursor& c)
{
    // Skips only if there is a last row to skip from.
    if (c.go_bottom())
        c.skip();
}

// Both ends are shifted and then snapped on their own: 607 to 667 with a shift of 20 and a unit of
// 15 gives 630 to 690. The length may change by this: 600 to 650 with a unit of 30 and no shift
// becomes 600 to 660. `unit` must be above 0.
dropped_times snap_drop(int begin, int end, int shift, int unit)
{
    auto snap = [unit](int m) { return int(std::lround(double(m) / unit)) * unit; };
    int b = snap(begin + shift), e = snap(end + shift);
    // At least a quarter hour, at most the day, and the whole within the day.
    const int length = std::clamp(e - b, 15, 1440);
    // The begin gives way so that the length is kept: 1395 to 1455 becomes 1380 to 1440.
    b = std::clamp(b, 0, 1440 - length);
    e = b + length;
    return {b, e};
}

// Leaves out attractions that are disabled and those that have a board slot.
std::vector<offered_attraction> offered_attractions(db::session& s, const framework::house_key& house)
{
    std::vector<offered_attraction> out;
    s.read_rows(QStringLiteral("SELECT attract, attrd FROM s_attract WHERE org = ? AND firm = ? AND disable <> 'Y' AND boardslot = ' ' "
                               "ORDER BY attract"),
                {xbase::value(house.org()), xbase::value(house.firm())}, [&](const std::vector<xbase::value>& v) {
                    out.push_back({v[0].text().trimmed(), v[1].text().trimmed()});
                    return true;
                });
    return out;
}

// No value means that the house has no such package; a package with a blank description gives an
// empty string.
std::optional<QString> package_description(db::session& s, const framework::house_key& house, const QString& pack)
{
    const QString &org = house.org(), &firm = house.firm();
    std::optional<QString> d;
    s.read_rows(QStringLiteral("SELECT descript FROM s_attrpack WHERE org = ? AND firm = ? AND pack = ?"),
                {xbase::value(org), xbase::value(firm), xbase::value(pack)}, [&](const std::vector<xbase::value>& v) {
                    d = v[0].text().trimmed();
                    return false;
                });
    return d;
}

int last_package_day(db::session& s, const framework::house_key& house, const QString& pack)
{
    const QString &org = house.org(), &firm = house.firm();
    int last = -1;
    s.read_rows(QStringLiteral("SELECT MAX(day) FROM s_attrevent WHERE org = ? AND firm = ? AND type = 'P' AND pack = ?"),
                {xbase::value(org), xbase::value(firm), xbase::value(pack)}, [&](const std::vector<xbase::value>& v) {
                    // MAX over no rows still returns one row, holding null. The result then stays
                    // -1, which differs from 0, the first day.
                    if (!v[0].is_null())
                        last = v[0].number().to_int();
                    return false;
                });
    return last;
}

// Unlike package_description it trims only the end of the description, so leading blanks stay.
std::optional<package_head> package_of(db::session& s, const framework::house_key& house, const QString& pack)
{
    const QString &org = house.org(), &firm = house.firm();
    const auto r = engines::common::first_row(s, QStringLiteral("SELECT descript, maxnum FROM s_attrpack WHERE org = ? AND firm = ? AND pack = ?"),
                                      {xbase::value(org), xbase::value(firm), xbase::value(pack)});
    if (!r)
        return std::nullopt;
    return package_head{xbase::rtrim((*r)[0].text()), (*r)[1].number().to_int()};
}

// The pair is bcolor first, then fcolor, in the order of the query; there is no value if the
// package doesn't exist.
std::optional<std::pair<int, int>> package_colours(db::session& s, const framework::house_key& house, const QString& pack)
{
    const QString &org = house.org(), &firm = house.firm();
    const auto r = engines::common::first_row(s, QStringLiteral("SELECT bcolor, fcolor FROM s_attrpack WHERE org = ? AND firm = ? AND pack = ?"),
                                      {xbase::value(org), xbase::value(firm), xbase::value(pack)});
    if (!r)
        return std::nullopt;
    return std::make_pair(int((*r)[0].number().to_int()), int((*r)[1].number().to_int()));
}

// Three things must be stored: the event itself, the head of its reservation and the position it
// hangs on. The checks stop at the first that fails, so an event whose reservation is gone counts
// as not stored.
bool reservation_event_stored(db::session& s, const framework::house_key& house, const QString& ident, int position,
                              const QString& pack, int attrpos)
{
    const QString &org = house.org(), &firm = house.firm();
    return engines::common::any_row(s, QStringLiteral("SELECT ident FROM s_attrevent WHERE org = ? AND firm = ? AND type = 'R' AND ident = ? "
                                              "AND position = ? AND pack = ? AND attrpos = ?"),
                            {xbase::value(org), xbase::value(firm), xbase::value(ident), xbase::value(xbase::decimal(position)),
                             xbase::value(pack), xbase::value(xbase::decimal(attrpos))}) &&
           engines::reservation::reser_tables::head_stored(s, framework::house_key(org, firm), ident) &&
           engines::common::any_row(s, QStringLiteral("SELECT ident FROM s_reser_p WHERE org = ? AND firm = ? AND ident = ? AND position = ?"),
                            {xbase::value(org), xbase::value(firm), xbase::value(ident), xbase::value(xbase::decimal(position))});
}

std::optional<event_path> reservation_event_path(db::session& s, const QString& key)
{
    // A cursor of its own: the forms' s_attrevent keeps its row and order.
    static const QString alias = QStringLiteral("s_attrevent_by_key");
    // A cursor already open under this alias is used again. Either way it is closed below, so
    // callers must not count on it staying open.
    db::cursor& e = s.is_open(alias) ? s.at(alias) : s.open(QStringLiteral("s_attrevent"), alias);
    e.set_order(QStringLiteral("lkey"));
    std::optional<event_path> found;
    QString pack;
    int attrpos = 0;
    // The table also holds package events of type "P", so a key that is found still has to belong
    // to type "R". A blank key is not sought at all.
    if (!key.trimmed().isEmpty() && e.seek(key, db::seek_mode::exact) && e.on_row() && e.text(QStringLiteral("type")) == u"R") {
        found = event_path{framework::house_key::of_row(e), e.text(QStringLiteral("ident")),
                           int(e.number(QStringLiteral("position")).to_int())};
        // Copied out now, because the cursor is closed before the check that needs them.
        pack = e.text(QStringLiteral("pack"));
        attrpos = int(e.number(QStringLiteral("attrpos")).to_int());
    }
    s.close(alias);
    // The path is handed out only if the reservation and its position are stored as well as the
    // event.
    if (found && !reservation_event_stored(s, found->house, found->ident, found->position, pack, attrpos))
        found.reset();
    return found;
}

// An unknown attraction and one without a supplier can't be told apart when the stored text is
// empty. The text is returned untrimmed.
QString supplier_of(db::session& s, const framework::house_key& house, const QString& attract)
{
    const QString &org = house.org(), &firm = house.firm();
    const auto r = engines::common::first_row(s, QStringLiteral("SELECT suppli FROM s_attract WHERE org = ? AND firm = ? AND attract = ?"),
                                      {xbase::value(org), xbase::value(firm), xbase::value(attract)});
    return r ? (*r)[0].text() : QString();
}

}  // namespace engines::attractions

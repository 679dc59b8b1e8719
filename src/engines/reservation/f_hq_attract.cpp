// f_hq: time slots of the conference-room day and the attraction events that follow the
// meals of a path's board rows.
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "data/schema_loader.h"
#include "engines/availability/croom_plan.h"
#include "engines/common/row_fields.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_hq_run.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::common::row_fields;
using xbase::date;
using xbase::decimal;

namespace {


}  // namespace

// --- time slots --------------------------------------------------------------------------------

int f_hq::getslotstart(const QString& time)
{
    if (getslots.isEmpty())
        if (const auto control = code_control(QStringLiteral("getslot"), data::schema_loader::blank_of(QStringLiteral("c_code"), QStringLiteral("code"))); control && !control->trimmed().isEmpty())
            getslots = engines::availability::slot_list(*control);
    return engines::availability::slot_start(getslots, time);
}

int f_hq::getslotend(const QString& time)
{
    getslotstart(QString());  // reads the list once
    return engines::availability::slot_end(getslots, time);
}

// --- meal-bound attraction events ------------------------------------------------------------------

void f_hq::attrboard()
{
    db::cursor& p = ctx_->s_reser_p();
    db::cursor& bo = ctx_->at(QStringLiteral("s_reser_bo"));
    db::cursor& events = ctx_->at(QStringLiteral("s_attrevent"));
    db::cursor& attractions = ctx_->at(QStringLiteral("s_attract"));
    db::cursor* selected = s_.selected();
    db::order_guard keep_events(events);
    db::order_guard keep_attractions(attractions);
    db::order_guard keep_board(bo);

    const QString org = p.text(QStringLiteral("org")), firm = p.text(QStringLiteral("firm"));
    const QString ident = p.text(QStringLiteral("ident"));
    const date arrival = p.day(QStringLiteral("arrival"));

    // The first enabled attraction bound to each meal slot 2..6 (row of s_attract), and the
    // slot of each: the bound attractions follow each other in the board order, so one seek
    // to slot 2 and a walk to the end of slot 6 find them all.
    attractions.set_order(QStringLiteral("board"));
    std::map<int, long long> bound;
    std::map<QString, int> slot_of;  // bound attraction -> its meal slot
    {
        const int f_slot = attractions.index_of(QStringLiteral("boardslot"));
        const int f_name = attractions.index_of(QStringLiteral("attract"));
        const int f_disable = attractions.index_of(QStringLiteral("disable"));
        // (the order's disabled mark is computed, so the walk takes the house and passes the
        // offered attractions before slot 2)
        attractions.scan_key({p.get(QStringLiteral("org")), p.get(QStringLiteral("firm"))}, [&](db::cursor& a) {
            if (a.get_text(f_disable) == u"Y")
                return false;  // the disabled ones follow the offered ones
            const QString slot = a.get_text(f_slot);
            if (slot < u"2")
                return true;
            if (slot > u"6")
                return false;
            const int q = slot.size() == 1 ? slot.at(0).digitValue() : -1;
            if (q >= 2 && q <= 6 && bound.try_emplace(q, a.recno()).second)
                slot_of.emplace(a.get_text(f_name), q);
            return true;
        });
    }
    if (bound.empty())
        return;

    // Participants of a slot on a date: its meals over the date's main and special rows.
    std::map<date, std::array<decimal, 7>> meals;
    bo.set_order(QStringLiteral("lkey"));
    const int f_regdate = bo.index_of(QStringLiteral("regdate")), f_position = bo.index_of(QStringLiteral("position"));
    std::array<int, 7> f_meal{};
    for (int q = 2; q <= 6; ++q)
        f_meal[size_t(q)] = bo.index_of(QStringLiteral("quantity%1").arg(q));
    const std::vector<xbase::value> path = engines::reservation::path_fields(p);
    bo.scan_key(path, [&](db::cursor&) {
        const QString position = bo.get_text(f_position);
        auto& day = meals[bo.get_date(f_regdate)];
        if (position < u"0001" || position > u"0005")
            return true;
        for (const auto& [q, recno] : bound)  // the slots no attraction follows are not counted
            day[size_t(q)] += bo.get_number(f_meal[size_t(q)]);
        return true;
    });

    // One walk over the path's events: participants follow the meals; of an attraction and
    // day whose meals went to 0 the first event goes.
    events.set_order(QStringLiteral("lkey"));
    const QString user = state().user.g_user;
    // The clock is read once, when the first row is stamped.
    std::optional<xbase::datetime> stamp;
    auto now = [&] {
        if (!stamp)
            stamp = os::clock::now_value();
        return *stamp;
    };
    const int f_attract = events.index_of(QStringLiteral("attract")), f_when = events.index_of(QStringLiteral("regdate"));
    const int f_pack = events.index_of(QStringLiteral("pack")), f_attrpos = events.index_of(QStringLiteral("attrpos"));
    const int f_number = events.index_of(QStringLiteral("numberat"));
    std::set<std::pair<date, int>> seen;  // (day, slot) with an event
    std::vector<long long> dropped;       // events of this edit to leave the buffer
    long long attrpos = 0;
    events.scan_key({path[0], path[1], QStringLiteral("R"), path[2], path[3]}, [&](db::cursor&) {
        if (events.get_text(f_pack).trimmed().isEmpty())
            attrpos = std::max(attrpos, events.get_number(f_attrpos).to_int());
        const auto slot = slot_of.find(events.get_text(f_attract));
        const date day = events.get_date(f_when);
        const auto m = meals.find(day);
        if (slot == slot_of.end() || m == meals.end())
            return true;
        const decimal n = m->second[size_t(slot->second)];
        const bool first = seen.insert({day, slot->second}).second;
        if (n.is_zero()) {
            if (!first)
                return true;
            if (events.is_added())
                dropped.push_back(events.recno());
            else
                events.mark_deleted();
        } else if (row_fields::put(events, f_number, n)) {
            row_fields::put(events, QStringLiteral("user"), user);
            row_fields::put(events, QStringLiteral("cdate"), now());
        }
        return true;
    });
    for (long long r : dropped)
        if (events.go_record(r))
            events.revert_row();

    for (const auto& [day, count] : meals) {
        for (const auto& [q, recno] : bound) {
            const decimal n = count[size_t(q)];
            if (n.is_zero() || seen.count({day, q}))
                continue;
            attractions.go_record(recno);
            events.append();
            events.replace(QStringLiteral("org"), org);
            events.replace(QStringLiteral("firm"), firm);
            events.replace(QStringLiteral("type"), QStringLiteral("R"));
            events.replace(QStringLiteral("ident"), ident);
            events.replace(QStringLiteral("position"), p.number(QStringLiteral("position")));
            events.replace(QStringLiteral("pack"), QString());
            events.replace(QStringLiteral("attrpos"), decimal(++attrpos));
            events.replace(QStringLiteral("attract"), attractions.get(QStringLiteral("attract")));
            events.replace(QStringLiteral("day"), decimal(arrival.empty() ? 0 : (long long)(day - arrival)));
            events.replace(QStringLiteral("regdate"), day);
            for (const char* f : {"btime", "etime", "triptime"})
                events.replace(QString::fromLatin1(f), attractions.get(QString::fromLatin1(f)));
            events.replace(QStringLiteral("numberat"), n);
            events.replace(QStringLiteral("user"), user);
            events.replace(QStringLiteral("wdate"), now());
        }
    }
    if (selected)
        s_.select(*selected);
}

void f_hq::attrevents()
{
    if (!ctx_->may_derive())
        return;
    db::cursor& p = ctx_->s_reser_p();
    db::cursor& events = ctx_->at(QStringLiteral("s_attrevent"));
    db::order_guard keep(events);
    events.set_order(QStringLiteral("lkey"));
    const date arrival = p.stamp(QStringLiteral("arrival")).to_date();
    if (arrival.empty())
        return;
    events.scan_key({p.get(QStringLiteral("org")), p.get(QStringLiteral("firm")), QStringLiteral("R"), p.get(QStringLiteral("ident")),
                     p.get(QStringLiteral("position"))},
                    [&](db::cursor& e) {
                        row_fields::put(e, QStringLiteral("regdate"), arrival.add_days(e.number(QStringLiteral("day")).to_int()));
                        return true;
                    });
}

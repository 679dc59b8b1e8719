// The lines of a reservation booking that take capacity: the allotment lines (`quota`, one per
// night) change the connection's allotment day by day and tell the path whether they make one
// stay; the activity lines (`extra_quota`) and meeting-room lines (`croom_quota`) book the
// reservation's activities and meeting-room hours; a new booking gets the default price lines
// of the connection's reservation type. Everything goes into the run's buffers and is stored
// with the booking in its one save: a failed save reverts the allotment's counts as well.
#include <map>
#include <tuple>

#include "engines/availability/f_quota.h"
#include "framework/globals.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "engines/sync/booking_import_impl.h"

using xbase::decimal;
using xbase::value;

namespace engines::sync {

namespace {

xbase::datetime now() { return xbase::datetime::from_qdatetime(os::clock::now()); }

QString slot_field(const char* name, int slot) { return QString::fromLatin1(name) + QString::number(slot); }

// The text of `line` between the k-th and the (k+1)-th blank (with one blank appended).
QString part_of(const QString& line, int k)
{
    const QStringList parts = (line + u' ').split(u' ');
    return k < parts.size() ? parts[k] : QString();
}

}  // namespace

// A channel number with its -NN counter cut off (as a modified booking sends it).
QString booking_import::impl::channel_base(const QString& number)
{
    const QString n = number.trimmed();
    const int dash = int(n.indexOf(u'-'));
    if (dash >= 9 && n.count(u'-') == 1)
        return n.left(dash);
    return n;
}

bool booking_import::impl::written_by_booking(const QString& marker)
{
    const QString m = marker.trimmed();
    return !m.isEmpty() && channel_base(m) == channel_base(text("f_regnr"));
}

// The connection's allotment (s_quota of the run, which the run holds locked for the whole
// run); the run's cursor then stands on it, where the conversion reads its slot definitions.
// nullopt when it does not exist; an error when another desk holds it.
booking_import::impl::allotment_head booking_import::impl::find_allotment()
{
    const QString reg = conn_text("reg");
    db::cursor& quota = t("s_quota");
    if (reg.trimmed().isEmpty())
        return allotment_head::missing;
    bool found = false;
    {
        db::order_guard keep(quota);
        quota.set_order(q("reg"));
        found = quota.seek_fields({value(org), value(firm), value(reg)}, db::seek_mode::exact);
        if (found) {
            const long long at = quota.recno();
            keep.restore();
            quota.go_record(at);
        }
    }
    if (!found)
        return allotment_head::missing;
    if (!quota.is_locked()) {
        // a run holds every allotment of the house; without that lock no count may change,
        // or a desk's allotment save would write its older counts over the booking's
        if (!quota.lock())
            return allotment_head::held;
        quota_locked_here.push_back(quota.recno());
        quota.refresh_row();
    }
    return allotment_head::found;
}

int booking_import::update_quota()
{
    impl& d = *d_;
    run_context& run = d.run;
    d.quota_need.clear();
    const std::vector<QVariant> lines = d.rec().values(q("quota"));
    int result = 0;
    // the lines of one stay: consecutive nights with the same numbers
    for (size_t i = 1; i < lines.size(); ++i) {
        const QString a = lines[i - 1].toString(), b = lines[i].toString();
        const xbase::date da = booking_record::date_of(a.left(10)), db_ = booking_record::date_of(b.left(10));
        if (da.empty() || db_.empty() || db_ != da.add_days(1) || a.mid(10) != b.mid(10)) {
            d.reser_error(import_error::more_than_one_path, true);
            result = 2;
            break;
        }
    }
    if (lines.empty())
        return result;
    const QString reg = d.conn_text("reg");
    const impl::allotment_head found = d.find_allotment();
    if (found == impl::allotment_head::held) {
        d.quota_refused = true;
        return result;
    }
    if (found == impl::allotment_head::missing) {
        run.warning(QString::number(in_error::quota_not_existent), d.conn_text("id").trimmed(),
                    reg.trimmed().isEmpty() ? q("\"\"") : reg.trimmed());
        return result;
    }
    db::cursor& quota = d.t("s_quota");
    db::cursor& days = d.t("s_quota_d");
    db::cursor& holds = d.t("s_reser_d");
    const bool howo = run.server_type() == u"howo";
    const int slot_total = d.state().inst.g_rtexweb && !howo ? 18 : 12;
    f_quota conv(run.session(), d.state());
    const f_quota::definitions defs = conv.read_definitions();
    const QString ident = quota.text(q("ident"));
    const xbase::date first = quota.day(q("arrival")), last = quota.day(q("departure"));
    std::vector<decimal> changes(static_cast<size_t>(slot_total));
    bool changed = false;
    const xbase::datetime stamp = now();
    for (const QVariant& entry : lines) {
        const QString line = entry.toString();
        const xbase::date day = booking_record::date_of(line.left(10));
        bool have_day = !day.empty() && !first.empty() && !(day < first) && !(last < day);
        if (have_day) {
            db::order_guard keep(days);
            days.set_order(q("lkey"));
            have_day = days.seek_fields({value(d.org), value(d.firm), value(ident), value(day)}, db::seek_mode::exact);
            if (have_day) {
                const long long at = days.recno();
                keep.restore();
                days.go_record(at);
            }
        }
        if (!have_day) {
            run.warning(QString::number(in_error::booking_outside_range),
                        day.empty() ? line.left(10).trimmed() : xbase::dtoc(day, run.session().settings()), reg.trimmed());
            continue;
        }
        if (days.state() == db::row_state::stored)
            days.refresh_row();  // the counts as stored now, under the allotment's lock
        bool day_changed = false;
        std::fill(conv.in_quota.begin(), conv.in_quota.end(), decimal());
        for (int k = 1; k <= slot_total; ++k) {
            decimal change = booking_record::decimal_of(part_of(line, k));
            const QString n = QString::number(k - 1);
            if (howo && !change.is_zero() && k <= 12) {
                const QString kind = quota.text(q("rtypehw") + n).trimmed();
                const decimal beds = quota.number(q("bed") + n);
                if ((kind == u"1" || kind == u"2") && beds > decimal(0))
                    change = (change / beds).floor() * beds;  // whole private rooms
            }
            changes[size_t(k - 1)] = change;
            const QString field = slot_field("quota_", k - 1);
            decimal count = days.number(field);
            if (!change.is_zero()) {
                count += change;
                if (count < decimal(0)) {
                    count = decimal(0);
                    run.warning(QString::number(in_error::quota_overbooked), reg.trimmed(), quota.text(q("qnam_") + n).trimmed(),
                                xbase::dtoc(day, run.session().settings()));
                }
                days.replace(field, value(count));
                day_changed = true;
            }
            if (size_t(k - 1) < conv.in_quota.size())
                conv.in_quota[size_t(k - 1)] = count;
        }
        conv.quota2reser(defs);
        if (!day_changed)
            continue;
        changed = true;
        days.replace(q("cdate"), value(stamp));  // the allotment upload sends the day again
        d.write_hold(holds, ident, day, conv.out_reser, stamp);
    }
    if (changed && d.conn_text("in_per2per") == u"20")
        run.warning(QString::number(in_error::inquiry_with_quota), d.conn_text("id").trimmed());
    if (result == 0 && changed) {
        result = 1;
        // the booking's own need: the last night's changes, taken back
        std::fill(conv.in_quota.begin(), conv.in_quota.end(), decimal());
        for (int k = 0; k < slot_total && size_t(k) < conv.in_quota.size(); ++k)
            conv.in_quota[size_t(k)] = -changes[size_t(k)];
        conv.quota2reser(defs);
        d.quota_need = conv.out_reser;
    }
    return result;
}

// The allotment's placeholder day (its identity, position 1): the rooms per room type and
// the beds the allotment's remaining counts of the day hold.
void booking_import::impl::write_hold(db::cursor& holds, const QString& ident, const xbase::date& day,
                                      const std::vector<decimal>& out, const xbase::datetime& stamp)
{
    db::order_guard keep(holds);
    holds.set_order(q("lkey"));
    if (!holds.seek_fields({value(org), value(firm), value(ident), value(decimal(1)), value(day)}, db::seek_mode::exact))
        return;
    const long long at = holds.recno();
    keep.restore();
    holds.go_record(at);
    const int types = int(out.size()) - 1;
    for (int i = 0; i < types; ++i)
        holds.replace(slot_field("rt", i + 1), value(out[size_t(i)]));
    holds.replace(q("beds"), value(out[size_t(types)]));
    if (holds.field_index(q("cdate")) >= 0)  // the day rows of this store carry no stamp
        holds.replace(q("cdate"), value(stamp));
}

void booking_import::update_activities()
{
    impl& d = *d_;
    db::cursor& head = d.head();
    db::cursor& articles = d.ctx->at(q("s_article"));
    db::cursor& a = d.t("s_reser_a");
    const QString ident = head.text(q("ident"));
    const QString marker = d.text("f_regnr").trimmed().left(60);
    // what the booking's earlier imports booked on this reservation: replaced, never doubled
    std::map<std::pair<qint64, QString>, long long> earlier;
    {
        db::order_guard keep(a);
        a.set_order(q("lkey"));
        a.scan_key({value(d.org), value(d.firm), value(ident)}, [&](db::cursor& r) {
            if (d.written_by_booking(r.text(q("info"))))
                earlier[{r.day(q("regdate")).jdn(), r.text(q("article"))}] = r.recno();
            return true;
        });
    }
    std::map<std::pair<qint64, QString>, long long> kept;
    const xbase::datetime stamp = now();
    for (const QVariant& entry : d.rec().values(q("extra_quota"))) {
        const QString line = entry.toString();
        const int blank = int(line.indexOf(u' '));
        if (blank < 0)
            continue;
        const int minus = int(line.indexOf(q(" -"), blank));
        const xbase::date day = booking_record::date_of(line.left(blank));
        const QString article = articles.padded(q("article"), minus < 0 ? line.mid(blank + 1) : line.mid(blank + 1, minus - blank - 1));
        const decimal number = minus < 0 ? decimal() : booking_record::decimal_of(line.mid(minus + 2));
        if (!articles.seek_fields({value(d.org), value(d.firm), value(article)}, db::seek_mode::exact) ||
            articles.text(q("activity")) != u"Y")
            continue;  // not an activity of the house: passed over
        const std::pair<qint64, QString> key{day.jdn(), article};
        if (const auto it = earlier.find(key); it != earlier.end()) {
            a.go_record(it->second);
            if (a.number(q("number")) != number)
                a.replace(q("number"), value(number));
            kept[key] = it->second;
            earlier.erase(it);
            continue;
        }
        a.append();
        for (const auto& [f, v] : std::initializer_list<std::pair<const char*, value>>{
                 {"org", value(d.org)}, {"firm", value(d.firm)}, {"ident", value(ident)}, {"regdate", value(day)},
                 {"article", value(article)}, {"number", value(number)}, {"info", value(marker)},
                 {"user", value(d.state().user.g_user)}, {"wdate", value(stamp)}, {"cdate", value(xbase::datetime())}})
            a.replace(q(f), v);
    }
    for (const auto& [key, row] : earlier)
        if (a.go_record(row))
            a.mark_deleted();
}

void booking_import::update_croom()
{
    impl& d = *d_;
    db::cursor& head = d.head();
    db::cursor& rooms = d.ctx->at(q("s_croom"));
    db::cursor& cr = d.t("s_reser_cr");
    const QString ident = head.text(q("ident"));
    const QString marker = d.text("f_regnr").trimmed();
    struct booked {
        qint64 from, to;
        QString room;
        bool operator<(const booked& o) const { return std::tie(from, to, room) < std::tie(o.from, o.to, o.room); }
    };
    std::map<booked, long long> earlier;
    {
        db::order_guard keep(cr);
        cr.set_order(q("lkey"));
        cr.scan_key({value(d.org), value(d.firm), value(ident)}, [&](db::cursor& r) {
            if (d.written_by_booking(r.text(q("info"))))
                earlier[{r.day(q("period1")).jdn(), r.day(q("period2")).jdn(), r.text(q("croom"))}] = r.recno();
            return true;
        });
    }
    const xbase::datetime stamp = now();
    for (const QVariant& entry : d.rec().values(q("croom_quota"))) {
        const QString line = entry.toString();
        const int under = int(line.indexOf(u'_')), blank = int(line.indexOf(u' '));
        const int flags = int(line.indexOf(q("!_!")));
        if (under < 0 || blank < under || flags < blank)
            continue;
        const xbase::date from = booking_record::date_of(line.left(under));
        const xbase::date to = booking_record::date_of(line.mid(under + 1, blank - under - 1));
        const QString room = rooms.padded(q("croom"), line.mid(blank + 1, flags - blank - 1));
        const QString hours = xbase::padr(line.mid(flags + 3), 24);
        if (!rooms.seek_fields({value(d.org), value(d.firm), value(room)}, db::seek_mode::exact))
            continue;  // no meeting room of the house: passed over
        const booked key{from.jdn(), to.jdn(), room};
        if (const auto it = earlier.find(key); it != earlier.end()) {
            cr.go_record(it->second);
            earlier.erase(it);
        } else {
            cr.append();
            for (const auto& [f, v] : std::initializer_list<std::pair<const char*, value>>{
                     {"org", value(d.org)}, {"firm", value(d.firm)}, {"ident", value(ident)}, {"croom", value(room)},
                     {"period1", value(from)}, {"period2", value(to)}, {"info", value::memo(marker)},
                     {"user", value(d.state().user.g_user)}, {"wdate", value(stamp)}, {"cdate", value(xbase::datetime())}})
                cr.replace(q(f), v);
        }
        cr.replace(q("hierarchy"), rooms.get(q("hierarchy")));
        for (int h = 1; h <= 24; ++h) {
            const QString field = q("own") + QString::number(h).rightJustified(2, u'0');
            const QString flag = hours.mid(h - 1, 1);
            if (cr.text(field) != flag)
                cr.replace(field, value(flag));
        }
    }
    for (const auto& [key, row] : earlier)
        if (cr.go_record(row))
            cr.mark_deleted();
}

void booking_import::pricelist()
{
    impl& d = *d_;
    d.hq->pricelist_defaults(d.conn_text("regcode"));  // as the connection stores it, in its width
}

}  // namespace engines::sync

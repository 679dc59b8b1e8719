/*
 * Recomputes the counts of floating sub-quotas as a percentage of what is still free, night by
 * night from today on. For each night, run() reads the allotments, puts their placeholder rows
 * into a neutral state, takes free counts, derives new counts, lowers them where they overbook,
 * and saves. The steps communicate through the buffered s_reser_d rows, so their order matters:
 * the free counts must see the rows as the step before left them. Count vectors share one layout,
 * room types first and beds in the last element. A failed save ends the run, and nights saved
 * earlier stay.
 */
#include "engines/allotment_float.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "engines/allotment_store.h"
#include "engines/f_freebeds.h"
#include "engines/f_quota.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/decimal.h"

namespace engines {

namespace {

using xbase::decimal;

QString s(const char* t) { return QString::fromLatin1(t); }

constexpr int max_slots = allotment_store::slot_count;

// An empty field reads as a blank, which the operator tests below take as "no operator".
QChar first_of(const QString& t) { return t.isEmpty() ? QChar(u' ') : t.front(); }

// One sub-quota's definition from the allotment's head. The operators rto and nbo say how a free
// count is turned into units by the factors rt and nb; both blank means the sub-quota is not
// linked.
struct slot_def {
    bool named = false;
    QChar rto = u' ', nbo = u' ';
    decimal rt, nb;
    int type = 0;  // 1..15, 0 = no valid room-type code
};

// One allotment's day of the night being computed.
struct row_t {
    QString ident;
    long long day = 0, head = 0, hold = 0;  // record numbers; hold 0 = no placeholder row
    bool freebeds = false;
    QString guest_r;
    int qdays = 0, qhours = 0;
    std::array<slot_def, max_slots> def{};
    // start is the count as read and cur the one being worked out; the two are compared at the end
    // to find what has to be written.
    std::array<decimal, max_slots> fl{}, fmin{}, fmax{}, frest{}, lead{}, start{}, cur{}, assigned{};
    std::vector<decimal> conv;  // what its placeholder row holds (or would hold)
};

// Maps a code to its one-based type number: '3' gives 3, 'A' gives 10, 'F' gives 15. The 9 and the
// letters count only with extended room types; anything else gives 0, which rules out a count by
// room type.
int type_of(QChar c, bool rtex)
{
    if (c >= u'1' && c <= u'8')
        return c.unicode() - u'0';
    if (rtex && c == u'9')
        return 9;
    if (rtex && c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return 0;
}

decimal hundred() { return decimal(100); }

}  // namespace

// Both parts are padded to three characters because the seeks below join them into fixed-width
// keys.
allotment_float::allotment_float(db::session& s, nelv* nelv1, QString org, QString firm)
    : s_(s), nelv_(nelv1), org_(xbase::padr(org, 3)), firm_(xbase::padr(firm, 3))
{
}

allotment_float::result allotment_float::run(const std::function<void(int)>& progress)
{
    free_requests_ = 0;
    result out;
    const bool rtex = framework::g().inst.g_rtex;
    // Slots from this number on are neither read nor written, although the arrays have room for
    // max_slots.
    const int used = framework::g().inst.g_rtexweb ? 18 : 12;
    const int types = framework::room_type_count(rtex);
    const size_t beds = size_t(types);

    // Takes a cursor the session already has under the alias, or opens one with table buffering.
    // The order is set either way, as the seeks rely on it.
    auto ensure = [this](const QString& table, const QString& alias) -> db::cursor& {
        db::cursor* c = s_.find(alias);
        if (!c)
            c = &s_.open(table, alias, db::buffering::table);
        c->set_order(s("lkey"));
        return *c;
    };
    db::cursor& firm = ensure(s("s_firm"), s("s_firm"));
    if (firm.eof() || firm.get(s("org")).text() != org_ || firm.get(s("firm")).text() != firm_)
        firm.seek(org_ + firm_, db::seek_mode::exact);
    if (!s_.find(s("s_closed")))
        ensure(s("s_closed"), s("s_closed"));
    db::cursor& heads = ensure(s("s_quota"), s("s_quota"));
    db::cursor& days = ensure(s("s_quota_d"), s("s_quota_d"));
    db::cursor& holds = ensure(s("s_reser_d"), s("s_reser_d"));

    // The release test uses this one moment for the whole run, so all nights are judged by the
    // same day and hour.
    const QDateTime start = os::clock::now();
    const xbase::date today = xbase::date::from_qdate(start.date());
    const int hour = start.time().hour();

    // The day rows with a float above 0, from today on and inside their period.
    QStringList any_float;
    for (int k = 0; k < used; ++k)
        any_float << QStringLiteral("d.float%1 > 0").arg(k);
    struct pick {
        xbase::date night;
        QString ident;
    };
    std::vector<pick> picks;
    // The period includes the arrival day and excludes the departure day. The sort by date is what
    // lets the main loop take a night as one unbroken stretch of picks.
    s_.read_rows(QStringLiteral("SELECT d.regdate, d.ident FROM s_quota_d d JOIN s_quota q ON q.org = d.org AND "
                                "q.firm = d.firm AND q.ident = d.ident WHERE d.org = ? AND d.firm = ? AND d.regdate >= ? "
                                "AND d.regdate >= q.arrival AND d.regdate < q.departure AND (%1) ORDER BY d.regdate, d.ident")
                     .arg(any_float.join(s(" OR "))),
                 {org_, firm_, today}, [&](const std::vector<xbase::value>& r) {
                     picks.push_back({r[0].as_date(), r[1].text()});
                     return true;
                 });

    f_quota conv(s_);
    // Turns counts per sub-quota into rooms per type and beds. The head is positioned first
    // because the converter is handed counts only, not the allotment they belong to. Slots that
    // were left at zero add nothing.
    auto convert = [&](const row_t& r, const std::array<decimal, max_slots>& in) {
        heads.go_record(r.head);
        for (int k = 0; k < used; ++k)
            conv.in_quota[size_t(k)] = in[size_t(k)];
        conv.quota2reser();
        return conv.out_reser;
    };
    // Replaces only fields whose value differs, so an unchanged placeholder row is not marked as
    // modified. An allotment without such a row is still computed, but holds nothing here.
    auto write_hold = [&](const row_t& r, const std::vector<decimal>& v) {
        if (r.hold == 0)
            return;
        holds.go_record(r.hold);
        for (int t = 0; t < types; ++t) {
            const int f = holds.field_index(QStringLiteral("rt%1").arg(t + 1));
            if (holds.get_number(f) != v[size_t(t)])
                holds.replace(f, v[size_t(t)]);
        }
        const int f = holds.field_index(s("beds"));
        if (holds.get_number(f) != v[beds])
            holds.replace(f, v[beds]);
    };

    f_freebeds fb(s_, nelv_);
    // Asks for one night's free rooms per type and free beds, for no particular reservation (blank
    // ident, no rooms or beds requested). An empty holder stands for the house's count, otherwise
    // the count is that of the given guest number. calculate() comes first, then the split by room
    // type that belongs to the same inputs.
    auto free_counts = [&](const xbase::date& night, const QString& holder) {
        fb.i_org = org_;
        fb.i_firm = firm_;
        fb.i_arrival = night;
        fb.i_nights = 1;
        fb.i_ident = QString(17, u' ');
        fb.i_position = 0;
        fb.i_guest_r = xbase::padl(holder.trimmed(), 10);
        fb.i_quota = s("1");
        fb.i_reduce_q = s("Y");
        fb.i_beds = decimal();
        fb.i_rt.assign(size_t(types), decimal());
        fb.i_guestlist = false;
        fb.i_showf_rt = 1000;
        std::vector<decimal> c(size_t(types) + 1);
        fb.calculate();
        c[beds] = f_freebeds::figure(fb.o_free_array.empty() ? xbase::value() : fb.o_free_array[0]);
        if (rtex)
            fb.calcrtypeex();
        else
            fb.calcrtype();
        // Types the result has no column for, and an empty result, count as zero free.
        for (int t = 0; t < types && t < fb.o_rtypefree.columns(); ++t)
            c[size_t(t)] = fb.o_rtypefree.rows() > 0 ? fb.o_rtypefree.at(0, t) : decimal();
        free_requests_ += 2;
        return c;
    };

    const auto count_fields = allotment_store::count_fields();
    size_t at = 0;
    while (at < picks.size()) {
        const xbase::date night = picks[at].night;
        size_t end = at;
        while (end < picks.size() && picks[end].night == night)
            ++end;
        // Taken anew for each night, unlike the start time above.
        const xbase::date lead_today = os::clock::today();

        // A. Reading.
        std::vector<row_t> rows;
        std::vector<QString> holders;
        for (size_t i = at; i < end; ++i) {
            row_t r;
            r.ident = picks[i].ident;
            // The picks come from an earlier query; a day row or head that can't be found now is
            // left out of the night.
            if (!days.seek(org_ + firm_ + r.ident + xbase::dtos(night), db::seek_mode::exact))
                continue;
            if (!heads.seek(org_ + firm_ + r.ident, db::seek_mode::exact))
                continue;
            r.day = days.recno();
            r.head = heads.recno();
            holds.set_order(s("lkey"));
            // The position is part of the key and takes three characters, hence the two leading
            // blanks.
            if (holds.seek(org_ + firm_ + r.ident + s("  1") + xbase::dtos(night), db::seek_mode::exact))
                r.hold = holds.recno();
            r.freebeds = heads.logical(s("freebeds"));
            r.guest_r = heads.get(s("guest_r")).text();
            r.qdays = int(heads.number(s("qdays")).to_int());
            r.qhours = int(heads.number(s("qhours")).to_int());
            for (int k = 0; k < used; ++k) {
                slot_def& d = r.def[size_t(k)];
                d.named = !xbase::alltrim(heads.get(QStringLiteral("qnam_%1").arg(k)).text()).isEmpty();
                d.rto = first_of(heads.get(QStringLiteral("qrto%1").arg(k)).text());
                d.nbo = first_of(heads.get(QStringLiteral("qnbo%1").arg(k)).text());
                d.rt = heads.number(QStringLiteral("qrt%1").arg(k));
                d.nb = heads.number(QStringLiteral("qnb%1").arg(k));
                d.type = type_of(first_of(heads.get(QStringLiteral("qrtype%1").arg(k)).text()), rtex);
                r.fl[size_t(k)] = days.number(QStringLiteral("float%1").arg(k));
                r.fmin[size_t(k)] = days.number(QStringLiteral("floatmin%1").arg(k));
                r.fmax[size_t(k)] = days.number(QStringLiteral("floatmax%1").arg(k));
                r.frest[size_t(k)] = days.number(QStringLiteral("floatrest%1").arg(k));
                r.lead[size_t(k)] = days.number(QStringLiteral("lead%1").arg(k));
                r.start[size_t(k)] = days.number(count_fields[size_t(k)]);
            }
            // Slots that no later step computes keep their stored count and so are not written
            // back.
            r.cur = r.start;
            rows.push_back(r);
        }
        auto linked = [](const row_t& r, int k) { return r.def[size_t(k)].rto != u' ' || r.def[size_t(k)].nbo != u' '; };
        // A float works once its lead time is reached: with a lead of 14, the night of 20 June
        // floats from 6 June on. A lead of 0 sets no limit.
        auto floating = [&](const row_t& r, int k) {
            const decimal& lead = r.lead[size_t(k)];
            return r.fl[size_t(k)].sign() > 0 && (lead.is_zero() || night.add_days(-lead.to_int()) <= lead_today);
        };
        // The room type takes precedence over beds. With freebeds off a sub-quota is neither type
        // based nor bed based, and its available count stays 0.
        auto type_based = [](const row_t& r, int k) {
            const slot_def& d = r.def[size_t(k)];
            return r.freebeds && !d.rt.is_zero() && d.type > 0;
        };
        auto bed_based = [&](const row_t& r, int k) {
            return !type_based(r, k) && r.freebeds && !r.def[size_t(k)].nb.is_zero();
        };

        // B, C: placeholder rows without the linked floats; the reserve.
        std::vector<decimal> quota_rest(beds + 1), assigned(beds + 1);
        for (row_t& r : rows) {
            std::array<decimal, max_slots> in{}, rest{};
            bool unlinked_float = false;
            for (int k = 0; k < used; ++k) {
                if (!r.def[size_t(k)].named)
                    continue;
                const bool lf = linked(r, k) && floating(r, k);
                // Linked floats enter with zero, so their old counts don't lessen the free count
                // from which the new ones are derived. All other named sub-quotas keep holding
                // what they had.
                in[size_t(k)] = lf ? decimal() : r.start[size_t(k)];
                rest[size_t(k)] = lf ? r.frest[size_t(k)] : decimal();
                unlinked_float = unlinked_float || (!linked(r, k) && floating(r, k));
            }
            r.conv = convert(r, in);
            write_hold(r, r.conv);
            const std::vector<decimal> reserve = convert(r, rest);
            // The reserves of several allotments overlap instead of adding up: reserves of 3 and 5
            // rooms of a type keep 5 free, not 8. Starting from zero, a negative reserve has no
            // effect here; it is dealt with at the new counts.
            for (size_t c = 0; c <= beds; ++c)
                quota_rest[c] = std::max(quota_rest[c], reserve[c]);
            // Each holder is listed once, since a free count is costly and serves all of that
            // holder's unlinked floats.
            if (unlinked_float && std::find(holders.begin(), holders.end(), r.guest_r) == holders.end())
                holders.push_back(r.guest_r);
        }

        // D. Free counts, through the buffered placeholder rows.
        std::vector<decimal> free_linked = free_counts(night, QString());
        std::map<QString, std::vector<decimal>> free_unlinked;
        for (const QString& h : holders)
            free_unlinked[h] = free_counts(night, h);

        // A maximum of 0 means none. The minimum field has two meanings: from 10 up it is a lower
        // limit, below 10 it is a step for stepped(). The lower limit is applied last and so wins
        // over a smaller maximum.
        auto bounded = [](decimal count, const decimal& fmin, const decimal& fmax) {
            if (fmax.sign() > 0)
                count = std::min(count, fmax);
            if (fmin >= decimal(10))
                count = std::max(count, fmin);
            return count;
        };
        // Rounds down to a multiple of the step: a count of 11 with step 4 gives 8. A step of 0
        // leaves the count alone.
        auto stepped = [](decimal count, const decimal& fmin) {
            if (fmin.sign() > 0 && fmin < decimal(10))
                count = (count / fmin).floor(0) * fmin;
            return count;
        };

        // E. New counts.
        for (row_t& r : rows) {
            std::array<decimal, max_slots> given{};
            for (int k = 0; k < used; ++k) {
                const slot_def& d = r.def[size_t(k)];
                if (!d.named)
                    continue;
                const size_t kk = size_t(k);
                if (floating(r, k) && linked(r, k)) {
                    decimal avail;
                    if (type_based(r, k)) {
                        const size_t t = size_t(d.type - 1);
                        const decimal f = t < beds ? free_linked[t] : decimal();
                        const bool known = d.rto == u' ' || d.rto == u'*' || d.rto == u'/';
                        // With 12 rooms free and a factor of 2, '*' gives 6 units, '/' gives 24
                        // and a blank gives 12. Any other operator makes nothing available.
                        avail = !known ? decimal() : d.rto == u'*' ? f / d.rt : d.rto == u'/' ? f * d.rt : f;
                        if (known && r.frest[kk].sign() < 0 && t < beds) {
                            const decimal more = -r.frest[kk];
                            avail += more;
                            // A negative reserve adds units beyond the free count. They are
                            // converted back to rooms and added to the shared figure, so the
                            // overbooking test further down allows for them: 2 more units at '*' 2
                            // add 4 rooms.
                            free_linked[t] += d.rto == u'*' ? more * d.rt : d.rto == u'/' ? more / d.rt : more;
                        }
                    } else if (bed_based(r, k)) {
                        const decimal f = free_linked[beds];
                        avail = d.nbo == u'*' ? f / d.nb : d.nbo == u'/' ? f * d.nb : d.nbo == u' ' ? f : decimal();
                    }
                    decimal count = bounded((avail * r.fl[kk] / hundred()).round(0), r.fmin[kk], r.fmax[kk]);
                    // The free count can be negative when the house is overbooked, so the count is
                    // raised to zero before it is rounded to steps.
                    count = stepped(std::max(count, decimal()), r.fmin[kk]);
                    r.cur[kk] = count;
                    // Collected apart from cur because only linked floats compete for the house's
                    // free count.
                    given[kk] = count;
                } else if (floating(r, k)) {
                    // The entry exists: the holder was listed above under the same conditions that
                    // lead here.
                    const std::vector<decimal>& fu = free_unlinked[r.guest_r];
                    // The high cap leaves the count as it is when neither rooms nor beds apply.
                    decimal avail, cap(100000);
                    if (type_based(r, k) && size_t(d.type - 1) < beds) {
                        // No factor is applied, as an unlinked sub-quota has no operator. With 10
                        // free, a float of 90 percent and a reserve of 3, the share is 9 and the
                        // cap of 7 decides. The cap comes after the limits, so it also overrides
                        // the minimum.
                        avail = fu[size_t(d.type - 1)];
                        cap = avail - r.frest[kk];
                    } else if (bed_based(r, k)) {
                        avail = fu[beds];
                        cap = avail - r.frest[kk];
                    }
                    decimal count = bounded((avail * r.fl[kk] / hundred()).round(0), r.fmin[kk], r.fmax[kk]);
                    count = std::max(std::min(count, cap), decimal());
                    r.cur[kk] = stepped(count, r.fmin[kk]);
                }
                // Applies to fixed sub-quotas as well as floating ones, slot 10 excepted. With
                // qdays 2 and qhours 18, the night of the 10th is released on the 8th from 18:00
                // on; both at 0 means no release.
                if (k != 10 && (r.qdays != 0 || r.qhours != 0)) {
                    const xbase::date release = night.add_days(-r.qdays);
                    if (release < today || (release == today && r.qhours <= hour))
                        r.cur[kk] = decimal();
                }
            }
            const std::vector<decimal> a = convert(r, given);
            for (size_t c = 0; c <= beds; ++c)
                assigned[c] += a[c];
            r.conv = convert(r, r.cur);
            write_hold(r, r.conv);
        }

        // F. Reduction, one unit a sub-quota a pass, while the linked floats overbook.
        auto needs = [&](size_t c) { return free_linked[c] < assigned[c] + quota_rest[c]; };
        auto any_need = [&] {
            for (size_t c = 0; c <= beds; ++c)
                if (needs(c))
                    return true;
            return false;
        };
        // Ends when nothing is short any more or when a pass finds nothing to lower. Each further
        // pass has taken at least one unit off a positive count, so the loop can't run on forever.
        bool lowered = true;
        while (lowered && any_need()) {
            lowered = false;
            for (row_t& r : rows) {
                if (!any_need())
                    break;
                bool stop = false;
                for (int k = 0; k < used && !stop; ++k) {
                    const size_t kk = size_t(k);
                    if (!r.def[kk].named || r.cur[kk].sign() <= 0 || !linked(r, k) || !floating(r, k))
                        continue;
                    bool lower = false;
                    // A sub-quota by room type gives way only when its own type is short; one by
                    // beds gives way to a shortage in any column.
                    if (type_based(r, k))
                        lower = size_t(r.def[kk].type - 1) < beds && needs(size_t(r.def[kk].type - 1));
                    else if (bed_based(r, k))
                        lower = any_need();
                    if (!lower)
                        continue;
                    r.cur[kk] -= decimal(1);
                    lowered = true;
                    const std::vector<decimal> now = convert(r, r.cur);
                    // Adjusted by the difference of two conversions and not by one, because a unit
                    // may stand for several rooms or beds.
                    for (size_t c = 0; c <= beds; ++c)
                        assigned[c] += now[c] - r.conv[c];
                    r.conv = now;
                    write_hold(r, r.conv);
                    // Tested after every single unit, so no count falls further than the shortage
                    // requires.
                    stop = !any_need();
                }
                if (stop)
                    break;
            }
        }

        // G. The counts into the day rows; a changed day is stamped.
        const xbase::datetime stamp = os::clock::now_value();
        for (const row_t& r : rows) {
            days.go_record(r.day);
            bool changed = false;
            for (int k = 0; k < used; ++k) {
                // Only counts that differ from the stored ones are written, so a day whose result
                // is the same keeps its old stamp.
                if (r.cur[size_t(k)] == r.start[size_t(k)])
                    continue;
                days.replace(count_fields[size_t(k)], r.cur[size_t(k)]);
                changed = true;
            }
            if (changed) {
                days.replace(s("cdate"), stamp);
                if (r.hold != 0 && holds.field_index(s("cdate")) >= 0) {
                    holds.go_record(r.hold);
                    holds.replace(s("cdate"), stamp);
                }
            }
        }

        // One night, one transaction.
        try {
            // Placeholder rows and day rows go together, since each describes the same counts. On
            // failure both buffers are reverted, so the rejected changes don't linger in cursors
            // the session keeps open.
            s_.save({&holds, &days});
        } catch (const db::error& e) {
            holds.revert_all();
            days.revert_all();
            out.ok = false;
            out.failed = night;
            const QString number = e.engine_code() ? xbase::padl(QString::number(e.engine_code()), 5) + u' ' : QString();
            out.message = s("Error:") + number + e.cause() + s("\nTable: ") + e.table() + s("\nFloat update\n");
            return out;
        }
        ++out.nights;
        at = end;
        // After the last night, at equals the number of picks and the quotient exceeds 100, hence
        // the clamp: with 10 picks it would be 110.
        if (progress)
            progress(int(std::clamp<long long>(100LL * (long long)(at + 1) / (long long)picks.size(), 0, 100)));
    }
    if (progress)
        progress(100);
    return out;
}

}  // namespace engines

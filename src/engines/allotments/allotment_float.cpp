#include "engines/allotments/allotment_float.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "data/schema_loader.h"
#include "engines/allotments/allotment_store.h"
#include "engines/availability/f_freebeds.h"
#include "engines/availability/f_quota.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/text_literal.h"

namespace engines::allotments {

namespace {

using xbase::decimal;

using xbase::s;

constexpr int max_slots = allotment_store::slot_count;

QChar first_of(const QString& t) { return t.isEmpty() ? QChar(u' ') : t.front(); }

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
    std::array<decimal, max_slots> fl{}, fmin{}, fmax{}, frest{}, lead{}, start{}, cur{}, assigned{};
    std::vector<decimal> conv;  // what its placeholder row holds (or would hold)
    f_quota::definitions converter_slots;  // the converter's slot definitions, read with the head
};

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

allotment_float::allotment_float(db::session& s, nelv* nelv1, const framework::house_key& house, const framework::globals& state)
    : s_(s), nelv_(nelv1), state_(state), house_(house)
{
}

namespace {

struct pick {
    xbase::date night;
    QString ident;
};

db::cursor& table_cursor(db::session& ss, const QString& table)
{
    db::cursor* c = ss.find(table);
    if (!c)
        c = &ss.open(table, table, db::buffering::table);
    c->set_order(s("lkey"));
    return *c;
}

// One floating run: the cursors and engines it works with, and the steps of one night. The
// placeholder rows are written through the buffered cursors, so the free counts of a later
// step see what an earlier one held.
class float_pass {
public:
    float_pass(db::session& session, nelv* n, const framework::globals& state, const framework::house_key& house,
               long long& free_requests)
        : s_(session), house_(house), rtex_(state.inst.g_rtex), used_(state.inst.g_rtexweb ? 18 : 12),
          types_(framework::room_type_count(rtex_)), beds_(size_t(types_)), heads_(table_cursor(session, s("s_quota"))),
          days_(table_cursor(session, s("s_quota_d"))), holds_(table_cursor(session, s("s_reser_d"))), conv_(session, state),
          fb_(session, n),
          free_requests_(free_requests), count_fields_(allotment_store::count_fields())
    {
        const QDateTime now = os::clock::now();
        today_ = xbase::date::from_qdate(now.date());
        hour_ = now.time().hour();
    }

    // The day rows with a float above 0, from today on and inside their period.
    std::vector<pick> picks() const
    {
        QStringList any_float;
        for (int k = 0; k < used_; ++k)
            any_float << QStringLiteral("d.float%1 > 0").arg(k);
        std::vector<pick> out;
        s_.read_rows(QStringLiteral("SELECT d.regdate, d.ident FROM s_quota_d d JOIN s_quota q ON q.org = d.org AND "
                                    "q.firm = d.firm AND q.ident = d.ident WHERE d.org = ? AND d.firm = ? AND d.regdate >= ? "
                                    "AND d.regdate >= q.arrival AND d.regdate < q.departure AND (%1) ORDER BY d.regdate, d.ident")
                         .arg(any_float.join(s(" OR "))),
                     {house_.org(), house_.firm(), today_}, [&](const std::vector<xbase::value>& r) {
                         out.push_back({r[0].as_date(), r[1].text()});
                         return true;
                     });
        return out;
    }

    // Computes and saves one night of the allotments picked in [from, to); false when its save
    // fails, with the night's buffers reverted and failure() telling why.
    bool night(const std::vector<pick>& picked, size_t from, size_t to)
    {
        night_ = picked[from].night;
        lead_today_ = os::clock::today();
        read(picked, from, to);
        hold_unlinked();
        count_free();
        new_counts();
        reduce();
        return store();
    }

    const QString& failure() const { return failure_; }

private:
    // What the run takes of an allotment's head: the run writes no head, so each is read
    // once a run, at its first night, not again every night.
    struct head_t {
        bool found = false;
        long long recno = 0;
        bool freebeds = false;
        QString guest_r;
        int qdays = 0, qhours = 0;
        std::array<slot_def, max_slots> def{};
        f_quota::definitions converter_slots;
    };

    const head_t& head_of(const QString& ident)
    {
        auto at = heads_read_.find(ident);
        if (at != heads_read_.end())
            return at->second;
        head_t h;
        if (heads_.seek_fields({house_.org(), house_.firm(), ident}, db::seek_mode::exact)) {
            h.found = true;
            h.recno = heads_.recno();
            h.freebeds = heads_.logical(s("freebeds"));
            h.guest_r = heads_.get(s("guest_r")).text();
            h.qdays = int(heads_.number(s("qdays")).to_int());
            h.qhours = int(heads_.number(s("qhours")).to_int());
            for (int k = 0; k < used_; ++k) {
                slot_def& d = h.def[size_t(k)];
                d.named = !xbase::alltrim(heads_.get(QStringLiteral("qnam_%1").arg(k)).text()).isEmpty();
                d.rto = first_of(heads_.get(QStringLiteral("qrto%1").arg(k)).text());
                d.nbo = first_of(heads_.get(QStringLiteral("qnbo%1").arg(k)).text());
                d.rt = heads_.number(QStringLiteral("qrt%1").arg(k));
                d.nb = heads_.number(QStringLiteral("qnb%1").arg(k));
                d.type = type_of(first_of(heads_.get(QStringLiteral("qrtype%1").arg(k)).text()), rtex_);
            }
            // every conversion uses them: read with the head, not again at each pass of the
            // reduction
            h.converter_slots = conv_.read_definitions();
        }
        return heads_read_.emplace(ident, std::move(h)).first->second;
    }

    // A. Reading the heads and day rows of the night.
    void read(const std::vector<pick>& picked, size_t from, size_t to)
    {
        rows_.clear();
        for (size_t i = from; i < to; ++i) {
            row_t r;
            r.ident = picked[i].ident;
            if (!days_.seek_fields({house_.org(), house_.firm(), r.ident, night_}, db::seek_mode::exact))
                continue;
            const head_t& h = head_of(r.ident);
            if (!h.found)
                continue;
            r.day = days_.recno();
            r.head = h.recno;
            holds_.set_order(s("lkey"));
            if (holds_.seek_fields({house_.org(), house_.firm(), r.ident, decimal(1), night_}, db::seek_mode::exact))  // the allotment's own position
                r.hold = holds_.recno();
            r.freebeds = h.freebeds;
            r.guest_r = h.guest_r;
            r.qdays = h.qdays;
            r.qhours = h.qhours;
            r.def = h.def;
            r.converter_slots = h.converter_slots;
            for (int k = 0; k < used_; ++k)
                read_slot(r, k);
            r.cur = r.start;
            rows_.push_back(r);
        }
    }

    void read_slot(row_t& r, int k) const
    {
        const size_t kk = size_t(k);
        r.fl[kk] = days_.number(QStringLiteral("float%1").arg(k));
        r.fmin[kk] = days_.number(QStringLiteral("floatmin%1").arg(k));
        r.fmax[kk] = days_.number(QStringLiteral("floatmax%1").arg(k));
        r.frest[kk] = days_.number(QStringLiteral("floatrest%1").arg(k));
        r.lead[kk] = days_.number(QStringLiteral("lead%1").arg(k));
        r.start[kk] = days_.number(count_fields_[kk]);
    }

    static bool linked(const row_t& r, int k) { return r.def[size_t(k)].rto != u' ' || r.def[size_t(k)].nbo != u' '; }
    bool floating(const row_t& r, int k) const
    {
        const decimal& lead = r.lead[size_t(k)];
        return r.fl[size_t(k)].sign() > 0 && (lead.is_zero() || night_.add_days(-lead.to_int()) <= lead_today_);
    }
    static bool type_based(const row_t& r, int k)
    {
        const slot_def& d = r.def[size_t(k)];
        return r.freebeds && !d.rt.is_zero() && d.type > 0;
    }
    static bool bed_based(const row_t& r, int k) { return !type_based(r, k) && r.freebeds && !r.def[size_t(k)].nb.is_zero(); }

    std::vector<decimal> convert(const row_t& r, const std::array<decimal, max_slots>& in)
    {
        for (int k = 0; k < used_; ++k)
            conv_.in_quota[size_t(k)] = in[size_t(k)];
        conv_.quota2reser(r.converter_slots);
        return conv_.out_reser;
    }

    void write_hold(const row_t& r, const std::vector<decimal>& v)
    {
        if (r.hold == 0)
            return;
        holds_.go_record(r.hold);
        for (int t = 0; t < types_; ++t) {
            const int f = holds_.field_index(QStringLiteral("rt%1").arg(t + 1));
            if (holds_.get_number(f) != v[size_t(t)])
                holds_.replace(f, v[size_t(t)]);
        }
        const int f = holds_.field_index(s("beds"));
        if (holds_.get_number(f) != v[beds_])
            holds_.replace(f, v[beds_]);
    }

    // B, C: placeholder rows without the linked floats; the reserve.
    void hold_unlinked()
    {
        quota_rest_.assign(beds_ + 1, decimal());
        assigned_.assign(beds_ + 1, decimal());
        holders_.clear();
        for (row_t& r : rows_) {
            std::array<decimal, max_slots> in{}, rest{};
            bool unlinked_float = false;
            for (int k = 0; k < used_; ++k) {
                if (!r.def[size_t(k)].named)
                    continue;
                const bool lf = linked(r, k) && floating(r, k);
                in[size_t(k)] = lf ? decimal() : r.start[size_t(k)];
                rest[size_t(k)] = lf ? r.frest[size_t(k)] : decimal();
                unlinked_float = unlinked_float || (!linked(r, k) && floating(r, k));
            }
            r.conv = convert(r, in);
            write_hold(r, r.conv);
            const std::vector<decimal> reserve = convert(r, rest);
            for (size_t c = 0; c <= beds_; ++c)
                quota_rest_[c] = std::max(quota_rest_[c], reserve[c]);
            if (unlinked_float && std::find(holders_.begin(), holders_.end(), r.guest_r) == holders_.end())
                holders_.push_back(r.guest_r);
        }
    }

    // D. Free counts, through the buffered placeholder rows: the house's, and each holder's
    // of an unlinked float.
    void count_free()
    {
        free_linked_ = free_counts(QString());
        free_unlinked_.clear();
        for (const QString& h : holders_)
            free_unlinked_[h] = free_counts(h);
    }

    std::vector<decimal> free_counts(const QString& holder)
    {
        fb_.i_org = house_.org();
        fb_.i_firm = house_.firm();
        fb_.i_arrival = night_;
        fb_.i_nights = 1;
        fb_.i_ident = data::schema_loader::blank_of(s("s_reser"), s("ident"));
        fb_.i_position = 0;
        fb_.i_guest_r = holds_.right_aligned(s("guest_r"), holder);
        fb_.i_quota = s("1");
        fb_.i_reduce_q = s("Y");
        fb_.i_beds = decimal();
        fb_.i_rt.assign(size_t(types_), decimal());
        fb_.i_guestlist = false;
        fb_.i_showf_rt = 1000;
        std::vector<decimal> c(size_t(types_) + 1);
        fb_.calculate();
        c[beds_] = f_freebeds::figure(fb_.o_free_array.empty() ? xbase::value() : fb_.o_free_array[0]);
        if (rtex_)
            fb_.calcrtypeex();
        else
            fb_.calcrtype();
        for (int t = 0; t < types_ && t < fb_.o_rtypefree.columns(); ++t)
            c[size_t(t)] = fb_.o_rtypefree.rows() > 0 ? fb_.o_rtypefree.at(0, t) : decimal();
        free_requests_ += 2;
        return c;
    }

    static decimal bounded(decimal count, const decimal& fmin, const decimal& fmax)
    {
        if (fmax.sign() > 0)
            count = std::min(count, fmax);
        if (fmin >= decimal(10))
            count = std::max(count, fmin);
        return count;
    }
    static decimal stepped(decimal count, const decimal& fmin)
    {
        if (fmin.sign() > 0 && fmin < decimal(10))
            count = (count / fmin).floor(0) * fmin;
        return count;
    }

    // A linked float's share of the house's free count; a negative reserve frees more.
    decimal linked_count(const row_t& r, int k)
    {
        const size_t kk = size_t(k);
        const slot_def& d = r.def[kk];
        decimal avail;
        if (type_based(r, k)) {
            const size_t t = size_t(d.type - 1);
            const decimal f = t < beds_ ? free_linked_[t] : decimal();
            const bool known = d.rto == u' ' || d.rto == u'*' || d.rto == u'/';
            avail = !known ? decimal() : d.rto == u'*' ? f / d.rt : d.rto == u'/' ? f * d.rt : f;
            if (known && r.frest[kk].sign() < 0 && t < beds_) {
                const decimal more = -r.frest[kk];
                avail += more;
                free_linked_[t] += d.rto == u'*' ? more * d.rt : d.rto == u'/' ? more / d.rt : more;
            }
        } else if (bed_based(r, k)) {
            const decimal f = free_linked_[beds_];
            avail = d.nbo == u'*' ? f / d.nb : d.nbo == u'/' ? f * d.nb : d.nbo == u' ' ? f : decimal();
        }
        const decimal count = bounded((avail * r.fl[kk] / hundred()).round(0), r.fmin[kk], r.fmax[kk]);
        return stepped(std::max(count, decimal()), r.fmin[kk]);
    }

    // An unlinked float's share of its holder's free count, less its reserve.
    decimal unlinked_count(const row_t& r, int k)
    {
        const size_t kk = size_t(k);
        const slot_def& d = r.def[kk];
        const std::vector<decimal>& fu = free_unlinked_[r.guest_r];
        decimal avail, cap(100000);
        if (type_based(r, k) && size_t(d.type - 1) < beds_) {
            avail = fu[size_t(d.type - 1)];
            cap = avail - r.frest[kk];
        } else if (bed_based(r, k)) {
            avail = fu[beds_];
            cap = avail - r.frest[kk];
        }
        decimal count = bounded((avail * r.fl[kk] / hundred()).round(0), r.fmin[kk], r.fmax[kk]);
        count = std::max(std::min(count, cap), decimal());
        return stepped(count, r.fmin[kk]);
    }

    // E. New counts; a sub-quota past its release time holds nothing.
    void new_counts()
    {
        for (row_t& r : rows_) {
            std::array<decimal, max_slots> given{};
            for (int k = 0; k < used_; ++k) {
                if (!r.def[size_t(k)].named)
                    continue;
                const size_t kk = size_t(k);
                if (floating(r, k) && linked(r, k)) {
                    r.cur[kk] = linked_count(r, k);
                    given[kk] = r.cur[kk];
                } else if (floating(r, k)) {
                    r.cur[kk] = unlinked_count(r, k);
                }
                if (k != 10 && (r.qdays != 0 || r.qhours != 0)) {
                    const xbase::date release = night_.add_days(-r.qdays);
                    if (release < today_ || (release == today_ && r.qhours <= hour_))
                        r.cur[kk] = decimal();
                }
            }
            const std::vector<decimal> a = convert(r, given);
            for (size_t c = 0; c <= beds_; ++c)
                assigned_[c] += a[c];
            r.conv = convert(r, r.cur);
            write_hold(r, r.conv);
        }
    }

    bool needs(size_t c) const { return free_linked_[c] < assigned_[c] + quota_rest_[c]; }
    bool any_need() const
    {
        for (size_t c = 0; c <= beds_; ++c)
            if (needs(c))
                return true;
        return false;
    }

    // F. Reduction, one unit a sub-quota a pass, while the linked floats overbook.
    void reduce()
    {
        bool lowered = true;
        std::vector<bool> changed(rows_.size(), false);
        while (lowered && any_need()) {
            whole_passes(changed);
            if (!any_need())
                break;
            lowered = false;
            for (size_t i = 0; i < rows_.size(); ++i) {
                const bool was = lowered;
                lowered = false;
                const bool go_on = any_need() && lower_row(rows_[i], lowered);
                changed[i] = changed[i] || lowered;
                lowered = lowered || was;
                if (!go_on)
                    break;
            }
        }
        // the placeholder rows take the lowered counts once the reduction is over (it works
        // on the counts it assigned, not on the rows)
        for (size_t i = 0; i < rows_.size(); ++i)
            if (changed[i])
                write_hold(rows_[i], rows_[i].conv);
    }

    // Whether a pass from here lowers sub-quota k of the row.
    bool lowers(const row_t& r, int k) const
    {
        const size_t kk = size_t(k);
        if (!r.def[kk].named || r.cur[kk].sign() <= 0 || !linked(r, k) || !floating(r, k))
            return false;
        if (type_based(r, k))
            return size_t(r.def[kk].type - 1) < beds_ && needs(size_t(r.def[kk].type - 1));
        return bed_based(r, k) && any_need();
    }

    // Several passes of the reduction at once, where each of them would lower the same
    // sub-quotas by one: a need still there after n passes was there all through them (the
    // assigned counts only fall as the counts do), and a sub-quota not lowered now is not
    // lowered later. So n passes give what n single passes give, with one conversion a row
    // instead of one a unit; the last passes, where the needs run out, go one by one.
    void whole_passes(std::vector<bool>& changed)
    {
        std::vector<std::vector<int>> lowered(rows_.size());
        long long n = -1;
        for (size_t i = 0; i < rows_.size(); ++i)
            for (int k = 0; k < used_; ++k)
                if (lowers(rows_[i], k)) {
                    lowered[i].push_back(k);
                    const long long cur = rows_[i].cur[size_t(k)].floor(0).to_int();
                    n = n < 0 ? cur : std::min(n, cur);
                }
        const std::vector<decimal> before = assigned_;
        for (; n >= 2; n /= 2) {
            std::vector<std::vector<decimal>> conv(rows_.size());
            for (size_t i = 0; i < rows_.size(); ++i) {
                if (lowered[i].empty())
                    continue;
                std::array<decimal, max_slots> cur = rows_[i].cur;
                for (int k : lowered[i])
                    cur[size_t(k)] -= decimal(n);
                conv[i] = convert(rows_[i], cur);
                for (size_t c = 0; c <= beds_; ++c)
                    assigned_[c] += conv[i][c] - rows_[i].conv[c];
            }
            bool same = any_need();
            for (size_t i = 0; same && i < rows_.size(); ++i)
                for (int k : lowered[i]) {
                    const row_t& r = rows_[i];
                    const bool type = type_based(r, k);
                    if (type ? !needs(size_t(r.def[size_t(k)].type - 1)) : !any_need()) {
                        same = false;
                        break;
                    }
                }
            if (same) {
                for (size_t i = 0; i < rows_.size(); ++i) {
                    if (lowered[i].empty())
                        continue;
                    for (int k : lowered[i])
                        rows_[i].cur[size_t(k)] -= decimal(n);
                    rows_[i].conv = conv[i];
                    changed[i] = true;
                }
                return;
            }
            assigned_ = before;
        }
    }

    // Lowers the row's linked floating sub-quotas by one each while the house still needs
    // it; false once nothing more is needed.
    bool lower_row(row_t& r, bool& lowered)
    {
        for (int k = 0; k < used_; ++k) {
            const size_t kk = size_t(k);
            if (!r.def[kk].named || r.cur[kk].sign() <= 0 || !linked(r, k) || !floating(r, k))
                continue;
            bool lower = false;
            if (type_based(r, k))
                lower = size_t(r.def[kk].type - 1) < beds_ && needs(size_t(r.def[kk].type - 1));
            else if (bed_based(r, k))
                lower = any_need();
            if (!lower)
                continue;
            r.cur[kk] -= decimal(1);
            lowered = true;
            const std::vector<decimal> now = convert(r, r.cur);
            for (size_t c = 0; c <= beds_; ++c)
                assigned_[c] += now[c] - r.conv[c];
            r.conv = now;
            if (!any_need())
                return false;
        }
        return true;
    }

    // G. The counts into the day rows, a changed day stamped; the night in one transaction.
    bool store()
    {
        const xbase::datetime stamp = os::clock::now_value();
        for (const row_t& r : rows_) {
            days_.go_record(r.day);
            bool changed = false;
            for (int k = 0; k < used_; ++k) {
                if (r.cur[size_t(k)] == r.start[size_t(k)])
                    continue;
                days_.replace(count_fields_[size_t(k)], r.cur[size_t(k)]);
                changed = true;
            }
            if (changed) {
                days_.replace(s("cdate"), stamp);
                if (r.hold != 0 && holds_.field_index(s("cdate")) >= 0) {
                    holds_.go_record(r.hold);
                    holds_.replace(s("cdate"), stamp);
                }
            }
        }
        try {
            s_.save({&holds_, &days_});
            return true;
        } catch (const db::error& e) {
            holds_.revert_all();
            days_.revert_all();
            // the engine's number where it gave one (the server gives none), else the layer's
            // own of the kind of failure, as a form's failed save tells it
            const int number = e.engine_code() ? e.engine_code() : 1000 + int(e.code());
            failure_ = s("Error:") + xbase::padl(QString::number(number), 5) + u' ' + e.cause() + s("\nTable: ") + e.table() +
                       s("\nFloat update\n");
            return false;
        }
    }

    db::session& s_;
    const framework::house_key house_;
    const bool rtex_;
    const int used_, types_;
    const size_t beds_;
    db::cursor &heads_, &days_, &holds_;
    f_quota conv_;
    f_freebeds fb_;
    long long& free_requests_;
    const std::vector<QString>& count_fields_;
    xbase::date today_;
    int hour_ = 0;
    // the night being computed
    xbase::date night_, lead_today_;
    std::vector<row_t> rows_;
    std::vector<QString> holders_;
    std::vector<decimal> quota_rest_, assigned_, free_linked_;
    std::map<QString, std::vector<decimal>> free_unlinked_;
    std::map<QString, head_t> heads_read_;
    QString failure_;
};

}  // namespace

allotment_float::result allotment_float::run(const std::function<void(int)>& progress)
{
    free_requests_ = 0;
    result out;
    db::cursor& firm = table_cursor(s_, s("s_firm"));
    if (firm.eof() || !house_.holds(firm))
        firm.seek(house_.key(), db::seek_mode::exact);
    if (!s_.find(s("s_closed")))
        table_cursor(s_, s("s_closed"));
    float_pass pass(s_, nelv_, state_, house_, free_requests_);
    const std::vector<pick> picks = pass.picks();
    size_t at = 0;
    while (at < picks.size()) {
        size_t end = at;
        while (end < picks.size() && picks[end].night == picks[at].night)
            ++end;
        if (!pass.night(picks, at, end)) {
            out.ok = false;
            out.failed = picks[at].night;
            out.message = pass.failure();
            return out;
        }
        ++out.nights;
        at = end;
        if (progress)
            progress(int(std::clamp<long long>(100LL * (long long)(at + 1) / (long long)picks.size(), 0, 100)));
    }
    if (progress)
        progress(100);
    return out;
}

}  // namespace engines::allotments

/*
 * Turns an allotment day's slot counts into rooms per type and beds. read_definitions copies the
 * factors and operators of the current s_quota row, and quota2reser applies them to in_quota and
 * leaves the sums in out_reser. The caller fills in_quota first; each conversion rebuilds
 * out_reser, so nothing carries over from the day before.
 */
#include "engines/availability/f_quota.h"

#include <algorithm>

#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

namespace {

// A missing column or a value that is not text reads as empty, so a slot whose name column the
// table lacks counts as unused.
QString text_field(const db::cursor& c, const QString& name)
{
    int i = c.field_index(name);
    if (i < 0)
        return {};
    xbase::value v = c.get(i);
    return v.is_text() ? v.text() : QString();
}

xbase::decimal number_field(const db::cursor& c, const QString& name)
{
    int i = c.field_index(name);
    if (i < 0)
        return {};
    xbase::value v = c.get(i);
    return v.is_numeric() ? v.number() : xbase::decimal();
}

QChar first(const QString& s) { return s.isEmpty() ? QChar(u' ') : s.front(); }

bool is_link(QChar op) { return op == u'*' || op == u'/'; }

}  // namespace

f_quota::f_quota(db::session& s, const framework::globals& state)
    : s_(s), rtex_(state.inst.g_rtex), rtexweb_(state.inst.g_rtexweb)
{
    in_quota.resize(rtexweb_ ? 18 : 12);
    out_reser.resize(rtex_ ? 16 : 9);
}

// Without an open s_quota or a current row each slot stays unused, and a conversion gives zeros.
f_quota::definitions f_quota::read_definitions() const
{
    const int slot_counts = rtexweb_ ? 18 : 12;
    definitions def(static_cast<size_t>(slot_counts));
    db::cursor* q = s_.find(QStringLiteral("s_quota"));
    if (q && q->on_row()) {
        for (int n = 0; n < slot_counts; ++n) {
            slot& d = def[size_t(n)];
            d.used = !xbase::alltrim(text_field(*q, QStringLiteral("qnam_%1").arg(n))).isEmpty();
            d.bed_factor = number_field(*q, QStringLiteral("qnb%1").arg(n));
            d.bed_op = first(text_field(*q, QStringLiteral("qnbo%1").arg(n)));
            d.type_factor = number_field(*q, QStringLiteral("qrt%1").arg(n));
            d.type_op = first(text_field(*q, QStringLiteral("qrto%1").arg(n)));
            d.type = first(text_field(*q, QStringLiteral("qrtype%1").arg(n)));
        }
    }
    return def;
}

void f_quota::quota2reser() { quota2reser(read_definitions()); }

void f_quota::quota2reser(const definitions& def)
{
    const int types = framework::room_type_count(rtex_);
    const int slot_counts = std::min<int>(rtexweb_ ? 18 : 12, int(def.size()));
    out_reser.assign(size_t(types) + 1, xbase::decimal());
    const size_t bed = size_t(types);

    // The factor may be the divisor, so both uses test it for zero first. A count of 3 with factor
    // 2 gives 6 under * and 1.5 under /.
    auto apply = [](const xbase::decimal& c, QChar op, const xbase::decimal& f) {
        return op == u'*' ? c * f : c / f;
    };
    for (int n = 0; n < slot_counts; ++n) {
        const slot& d = def[size_t(n)];
        if (!d.used)
            continue;
        const xbase::decimal c = size_t(n) < in_quota.size() ? in_quota[size_t(n)] : xbase::decimal();
        if (is_link(d.bed_op) && !d.bed_factor.is_zero())
            out_reser[bed] += apply(c, d.bed_op, d.bed_factor);
        if (is_link(d.type_op) && !d.type_factor.is_zero()) {
            // 0 means no known type: the slot's rooms are dropped while its beds stay counted.
            // Type A gives 10 and lands in element 9.
            int t = 0;  // upper-case codes only
            if (d.type >= u'1' && d.type <= u'8')
                t = d.type.unicode() - u'0';
            else if (rtex_ && d.type == u'9')
                t = 9;
            else if (rtex_ && d.type >= u'A' && d.type <= u'F')
                t = d.type.unicode() - u'A' + 10;
            if (t > 0)
                out_reser[size_t(t - 1)] += apply(c, d.type_op, d.type_factor);
        }
    }
    // Rounding comes before the cap: 9999.9996 rounds to 10000 and is then cut to 9999.999.
    static const xbase::decimal cap = *xbase::decimal::parse(std::string_view("9999.999"));
    for (auto& v : out_reser) {
        v = v.round(3);
        if (v > cap)
            v = cap;
        if (v.sign() < 0)
            v = xbase::decimal();
    }
}

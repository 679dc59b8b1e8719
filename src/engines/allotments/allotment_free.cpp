#include "engines/allotments/allotment_free.h"

#include <vector>

#include "engines/allotments/allotment_store.h"
#include "engines/availability/f_freebeds.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/xbase/text_literal.h"

namespace engines::allotments {

namespace {

using xbase::decimal;
using xbase::s;

QString slot_text(const db::cursor& c, const char* stem, int slot)
{
    const int f = c.field_index(s(stem) + QString::number(slot));
    return f < 0 ? QString() : c.get(f).text();
}

decimal slot_number(const db::cursor& c, const char* stem, int slot)
{
    const int f = c.field_index(s(stem) + QString::number(slot));
    return f < 0 ? decimal() : c.get(f).number();
}

QChar op_of(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QChar(u' ') : t.at(0);
}

// The room type of a hexadecimal digit, 1..8 (1..15 with the extra types); 0 for none.
int type_of(const QString& text, bool extra_types)
{
    bool ok = false;
    const int t = text.trimmed().toInt(&ok, 16);
    const int most = extra_types ? 15 : 8;
    return ok && t >= 1 && t <= most ? t : 0;
}

// A count converted by a link's operator and factor ("*" times, "/" divided); nullopt for
// no conversion.
std::optional<decimal> converted(const decimal& count, QChar op, const decimal& factor)
{
    if (factor.is_zero())
        return std::nullopt;
    if (op == u'*')
        return count * factor;
    if (op == u'/')
        return count / factor;
    return std::nullopt;
}

}  // namespace

allotment_free::link allotment_free::link_of(const db::cursor& head, int slot, bool extra_types)
{
    link l;
    const decimal qrt = slot_number(head, "qrt", slot);
    const int type = type_of(slot_text(head, "qrtype", slot), extra_types);
    if (!qrt.is_zero() && type != 0)
        return {type, op_of(slot_text(head, "qrto", slot)), qrt};
    const decimal qnb = slot_number(head, "qnb", slot);
    if (!qnb.is_zero())
        return {0, op_of(slot_text(head, "qnbo", slot)), qnb};
    return l;
}

allotment_free::allotment_free(db::session& session, nelv* config, const framework::globals& state)
    : s_(session), config_(config), state_(state)
{
}

std::optional<decimal> allotment_free::figure(const db::cursor& head, const db::cursor& grid, int slot)
{
    if (head.eof() || head.bof() || grid.eof() || grid.bof() || !head.logical(s("freebeds")))
        return std::nullopt;
    const link l = link_of(head, slot, state_.inst.g_rtex);
    if (l.type < 0)
        return std::nullopt;
    const xbase::date night = grid.day(s("regdate"));
    if (night.empty())
        return std::nullopt;
    if (auto it = cache_.find(night.jdn()); it != cache_.end())
        return it->second;

    const bool held = head.get(s("store")).text().trimmed() == u"Y" && l.linked();
    // the night's other sub-quotas of the same unit, as the placeholder row counts them
    decimal back;
    const int in_use = state_.inst.g_rtexweb ? allotment_store::slot_count : 12;
    for (int k = 0; held && k < in_use; ++k) {
        if (k == slot || slot_text(head, "qnam_", k).trimmed().isEmpty())
            continue;
        const decimal count = slot_number(grid, "quota_", k);
        std::optional<decimal> add;
        if (l.type == 0)
            add = converted(count, op_of(slot_text(head, "qnbo", k)), slot_number(head, "qnb", k));
        else if (type_of(slot_text(head, "qrtype", k), state_.inst.g_rtex) == l.type)
            add = converted(count, op_of(slot_text(head, "qrto", k)), slot_number(head, "qrt", k));
        if (add)
            back += *add;
    }

    f_freebeds fb(s_, config_);
    fb.i_org = head.get(s("org")).text();
    fb.i_firm = head.get(s("firm")).text();
    fb.i_arrival = night;
    fb.i_nights = 1;
    fb.i_ident = head.get(s("ident")).text();
    fb.i_position = 1;
    fb.i_guest_r = head.get(s("guest_r")).text();
    fb.i_reduce_q = s("Y");
    fb.i_quota = held ? head.get(s("quota")).text() : s("1");
    decimal free;
    ++calls_;
    if (l.type == 0) {
        fb.i_beds = back;
        fb.calculate();
        free = fb.o_free_array.empty() ? decimal() : f_freebeds::figure(fb.o_free_array.front());
    } else {
        fb.i_showf_rt = 1;
        std::fill(fb.i_rt.begin(), fb.i_rt.end(), decimal());
        if (size_t(l.type) <= fb.i_rt.size())
            fb.i_rt[size_t(l.type - 1)] = back;
        if (state_.inst.g_rtex)
            fb.calcrtypeex();
        else
            fb.calcrtype();
        free = fb.o_rtypefree.rows() > 0 && l.type <= fb.o_rtypefree.columns() ? fb.o_rtypefree.at(0, l.type - 1) : decimal();
    }
    // into the sub-quota's unit, the opposite way of its link
    if (l.op == u'*')
        free = free / l.factor;
    else if (l.op == u'/')
        free = free * l.factor;
    free = free.round(1);
    cache_[night.jdn()] = free;
    return free;
}

}  // namespace engines::allotments

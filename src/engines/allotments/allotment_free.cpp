/*
 * Works out how many units of one sub-quota the house can still carry on the grid's current night,
 * in the sub-quota's own unit. The head row's link decides whether the count comes from the
 * house's free beds or from one room type. The sub-quotas sharing that unit are summed night by
 * night and handed to the availability engine, and its answer is converted back through the link.
 * One engine request covers a run of consecutive nights, and the results stay in a cache that
 * answers later calls as the caller moves down the grid.
 */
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

// The column name is stem plus slot number, so "qrt" and 3 read qrt3. A column the table lacks
// reads as empty text, which callers treat as an unused slot.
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

// A blank stands for no operator, and converted() then yields no conversion.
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
    // "C" is 12 with the extra types but 0 without them; "10" is 16 and gives 0 either way.
    const int most = extra_types ? 15 : 8;
    return ok && t >= 1 && t <= most ? t : 0;
}

// A count converted by a link's operator and factor ("*" times, "/" divided); nullopt for
// no conversion.
std::optional<decimal> converted(const decimal& count, QChar op, const decimal& factor)
{
    // A zero factor counts as no conversion even for "*", and this test also keeps the division
    // below from dividing by zero.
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
    // A room type link wins over the qnb link, but only with both a nonzero factor and a valid
    // type; otherwise the slot falls through to qnb. Either way a returned link has a nonzero
    // factor, which figure() relies on when it divides.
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

std::vector<allotment_free::part> allotment_free::parts_of(const db::cursor& head, const db::cursor& grid, int slot, const link& l) const
{
    std::vector<part> parts;
    const int in_use = state_.inst.g_rtexweb ? allotment_store::slot_count : 12;
    for (int k = 0; k < in_use; ++k) {
        // The slot being computed is left out, so its own present count is not part of the sum.
        if (k == slot || slot_text(head, "qnam_", k).trimmed().isEmpty())
            continue;
        part p{grid.field_index(s("quota_") + QString::number(k)), QChar(u' '), decimal()};
        if (l.type == 0)
            p = {p.field, op_of(slot_text(head, "qnbo", k)), slot_number(head, "qnb", k)};
        else if (type_of(slot_text(head, "qrtype", k), state_.inst.g_rtex) == l.type)
            p = {p.field, op_of(slot_text(head, "qrto", k)), slot_number(head, "qrt", k)};
        // a slot without a conversion adds nothing
        if (p.field >= 0 && converted(decimal(1), p.op, p.factor))
            parts.push_back(p);
    }
    return parts;
}

// Quotas of 4 with "*" 2 and 6 with "/" 3 give 8 + 2 = 10. The dereference holds because
// parts_of() kept only parts whose operator and factor convert, and that does not depend on the
// count.
decimal allotment_free::back_of(const db::cursor& grid, const std::vector<part>& parts)
{
    decimal back;
    for (const part& p : parts)
        back += *converted(grid.get(p.field).number(), p.op, p.factor);
    return back;
}

std::optional<decimal> allotment_free::figure(const db::cursor& head, db::cursor& grid, int slot)
{
    if (head.eof() || head.bof() || grid.eof() || grid.bof() || !head.logical(s("freebeds")))
        return std::nullopt;
    const link l = link_of(head, slot, state_.inst.g_rtex);
    if (l.type < 0)
        return std::nullopt;
    const xbase::date night = grid.day(s("regdate"));
    if (night.empty())
        return std::nullopt;
    // The key is the night alone, so one object's results belong to a single head row and slot.
    if (auto it = cache_.find(night.jdn()); it != cache_.end())
        return it->second;

    const bool held = head.get(s("store")).text().trimmed() == u"Y" && l.linked();
    // This night and the grid's next ones up to a night already counted, one request: each
    // night with its other sub-quotas of the same unit, as its placeholder row counts them.
    std::vector<decimal> back;
    const std::vector<part> parts = held ? parts_of(head, grid, slot, l) : std::vector<part>{};
    {
        db::order_guard keep(grid);
        for (bool on = true; on && !grid.eof() && int(back.size()) < nights_asked; on = grid.skip()) {
            const xbase::date d = grid.day(s("regdate"));
            // Entry k must be night + k, because the engine gets only a first night and a length.
            // Rows for days N, N+1 and N+3 therefore give a run of two, and a repeated day ends it
            // too.
            if (d.empty() || d.jdn() != night.jdn() + int64_t(back.size()) || (!back.empty() && cache_.count(d.jdn())))
                break;
            back.push_back(back_of(grid, parts));
        }
    }
    const int nights = int(back.size());

    f_freebeds fb(s_, config_);
    fb.i_org = head.get(s("org")).text();
    fb.i_firm = head.get(s("firm")).text();
    fb.i_arrival = night;
    fb.i_nights = nights;
    fb.i_ident = head.get(s("ident")).text();
    fb.i_position = 1;
    fb.i_guest_r = head.get(s("guest_r")).text();
    fb.i_reduce_q = s("Y");
    fb.i_quota = held ? head.get(s("quota")).text() : s("1");
    std::vector<decimal> counted(static_cast<size_t>(nights));
    ++calls_;
    if (l.type == 0) {
        fb.i_beds_night = back;
        fb.calculate();
        // Nights the engine returns no figure for keep a zero count, and that zero is cached like
        // any other.
        for (int k = 0; k < nights && k < int(fb.o_free_array.size()); ++k)
            counted[size_t(k)] = f_freebeds::figure(fb.o_free_array[size_t(k)]);
    } else {
        fb.i_showf_rt = nights;
        std::fill(fb.i_rt.begin(), fb.i_rt.end(), decimal());
        const int types = int(fb.i_rt.size());
        if (l.type <= types) {
            fb.i_rt_night = f_freebeds::grid(nights, types);
            for (int k = 0; k < nights; ++k)
                fb.i_rt_night.at(k, l.type - 1) = back[size_t(k)];
        }
        if (state_.inst.g_rtex)
            fb.calcrtypeex();
        else
            fb.calcrtype();
        for (int k = 0; k < nights && k < fb.o_rtypefree.rows(); ++k)
            if (l.type <= fb.o_rtypefree.columns())
                counted[size_t(k)] = fb.o_rtypefree.at(k, l.type - 1);
    }
    for (int k = 0; k < nights; ++k) {
        // into the sub-quota's unit, the opposite way of its link
        decimal f = counted[size_t(k)];
        // With "*" 2, one unit takes two, so 10 free become 5; with "/" 2 they become 20. Without
        // either operator the count stands as it is.
        if (l.op == u'*')
            f = f / l.factor;
        else if (l.op == u'/')
            f = f * l.factor;
        cache_[night.jdn() + k] = f.round(1);
    }
    return cache_[night.jdn()];
}

}  // namespace engines::allotments

/*
 * Reads and writes fixed positions of two control texts through named slots. Numbered slots come
 * from small tables, and both type checks of an account run through one shared search over them.
 * Types are brought to two characters and accounts to eight before they are compared, so blanks at
 * the end make no difference. The free function at the end works without a control text: it turns
 * a direction and two accounts into signed multiples of the booked amount.
 */
#include "engines/money/account_slots.h"

#include "platform/xbase/convert.h"

#include <algorithm>

namespace engines::money {

const common::control_slot& account_control::first_slot(int k)
{
    // Slot k starts at 3k - 2, so k = 4 gives 10. A k outside the range is clamped: 0 gives acc1
    // and 12 gives acc11.
    static const common::control_slot all[] = {{"acc1", 1, 3},   {"acc2", 4, 3},   {"acc3", 7, 3},  {"acc4", 10, 3},
                                       {"acc5", 13, 3},  {"acc6", 16, 3},  {"acc7", 19, 3}, {"acc8", 22, 3},
                                       {"acc9", 25, 3},  {"acc10", 28, 3}, {"acc11", 31, 3}};
    return all[std::clamp(k, 1, first_count) - 1];
}

const common::control_slot& account_control::counter_slot(int k)
{
    // Slot k starts at 3k + 61, so k = 5 gives 76; k is clamped as above.
    static const common::control_slot all[] = {{"accc1", 64, 3}, {"accc2", 67, 3}, {"accc3", 70, 3}, {"accc4", 73, 3}, {"accc5", 76, 3}};
    return all[std::clamp(k, 1, counter_count) - 1];
}

std::span<const common::control_slot> account_control::all_slots()
{
    // Built once, on the first call, in order of position: 1-33, 34-63, 64-78, 79-90, without gap
    // or overlap. The returned span views this static vector and so stays valid.
    static const std::vector<common::control_slot> all = [] {
        std::vector<common::control_slot> v;
        for (int k = 1; k <= first_count; ++k)
            v.push_back(first_slot(k));
        for (const common::control_slot& s : {acccounter, acctype, account, atransact, accrep, jrefno_st, account_d, acgr, aclist, opentrans})
            v.push_back(s);
        for (int k = 1; k <= counter_count; ++k)
            v.push_back(counter_slot(k));
        for (const common::control_slot& s : {vat, vatentry, pay, acgr2})
            v.push_back(s);
        return v;
    }();
    return all;
}

void account_control::set_type(const common::control_slot& s, const QString& type) { set(s, type.left(2).leftJustified(2, u' ')); }

namespace {

bool among(const account_control& c, const QString& type, int count, const common::control_slot& (*slot)(int))
{
    const QString t = type.left(2).leftJustified(2, u' ');
    // A blank type would equal every unused slot, so it is refused before the search.
    if (t.trimmed().isEmpty())
        return false;
    for (int k = 1; k <= count; ++k)
        if (c.text(slot(k)).left(2) == t)
            return true;
    return false;
}

}  // namespace

bool account_control::first_with(const QString& t) const { return among(*this, t, first_count, &first_slot); }

bool account_control::counter_with(const QString& t) const
{
    // The flag "Y" admits every type, even a blank one, before the slots are looked at.
    return text(acccounter) == u"Y" || among(*this, t, counter_count, &counter_slot);
}

std::span<const common::control_slot> atransact_control::edited_slots()
{
    static const common::control_slot all[] = {inp1,    inp2,     inp3,       inp4,    inp5,    inp6,  inp8,  inp9,  creditdeb,
                                       account1, account2, openstatus, blockno, vatcalc, inp10, inp11, inp12, pos};
    return all;
}

bool atransact_control::offered_at(const QString& desk) const
{
    const QString mine = text(pos);
    qsizetype n = mine.size();
    // Only blanks at the end are cut: "A  " becomes "A" and fits desk "A1". An all-blank text
    // shrinks to nothing, which every desk code starts with.
    while (n > 0 && mine[n - 1] == u' ')
        --n;
    return desk.startsWith(mine.left(n));
}

int atransact_control::receipt_counter() const
{
    const QChar c = text(counter).at(0);
    // "5" gives 5; "2", "7" or a blank gives 0.
    return c >= u'3' && c <= u'6' ? c.unicode() - u'0' : 0;
}

QString account_control::key(const QString& account) { return xbase::padr(account, width).left(width); }

QChar atransact_control::article_mode() const
{
    const QChar c = text(inp12).at(0);
    return c == u'Y' || c == u'P' || c == u'C' ? c : QChar(u' ');
}

reservation_move reservation_moves(QChar direction, const QString& account1, const QString& account2,
                                   const QString& account_c, const QString& account_p)
{
    // With 'C', the open-credit account as first account gives credit -1 and as second +1; the
    // prepayment account gives prepaid +1 and -1. Any other direction flips all four signs.
    const int sc = direction == u'C' ? 1 : -1;  // "D" and anything else alike
    const auto key8 = [](const QString& a) { return account_control::key(a); };
    const QString a1 = key8(account1), a2 = key8(account2), c = key8(account_c), p = key8(account_p);
    reservation_move m;
    // A blank house account is skipped, since it would otherwise match a blank booking account.
    // When both booking accounts are the house account, the two moves cancel to 0.
    if (!c.trimmed().isEmpty()) {
        if (a1 == c)
            m.credit -= sc;
        if (a2 == c)
            m.credit += sc;
    }
    if (!p.trimmed().isEmpty()) {
        if (a1 == p)
            m.prepaid += sc;
        if (a2 == p)
            m.prepaid -= sc;
    }
    return m;
}

}  // namespace engines::money

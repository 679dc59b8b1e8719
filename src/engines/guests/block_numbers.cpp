/*
 * Draws fresh numbers for a table's records and finds the next number for a copy inside the block
 * of its original. draw_free_number raises the counter until it gets a number not yet stored for
 * the house; next_in_block raises nothing and works from the counter's step and the highest number
 * saved below the block's end. Both move the cursor passed in and search it by house plus number,
 * with the number aligned as the table stores it, since an unaligned text would miss its row.
 */
#include "engines/guests/block_numbers.h"

#include "engines/guests/guest_rules.h"
#include "framework/house_key.h"
#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"

namespace engines::guests {

namespace {

std::optional<long long> read_number(const QString& text)
{
    bool ok = false;
    const long long v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<long long>(v) : std::nullopt;
}

// A number as the table stores it: right-aligned in its field's declared width.
QString number_text(const db::cursor& c, const numbered_table& t, long long n) { return c.right_aligned(t.field, QString::number(n)); }

}  // namespace

std::optional<long long> counter_increment(nelv& n, const QString& counter)
{
    if (!n.number(counter))
        return std::nullopt;
    const long long step = xbase::val(n.c_number().text(QStringLiteral("anumber")).left(7)).truncate(0).to_int();
    return step <= 0 ? 1 : step;
}

drawn_number draw_free_number(nelv& n, db::cursor& check, const numbered_table& t, const framework::house_key& house,
                              framework::held_counters* hold)
{
    const QString &org = house.org(), &firm = house.firm();
    nelv::draw_request r;
    r.step_chars = 7;
    db::order_guard keep(check);
    check.set_order(QStringLiteral("lkey"));
    // Rows stored past the counter (an import that kept its numbers) are skipped; the bound
    // only stops a counter that points into a long run of taken numbers.
    for (int tries = 0; tries < 1000; ++tries) {
        const nelv::draw_result d = hold ? hold->draw(n, t.counter, r) : n.draw(t.counter, r);
        if (!d)
            return {QString(), d.why, d.message};
        const QString number = number_text(check, t, d->truncate(0).to_int());
        check.refresh();
        if (!check.seek_fields({org, firm, number}, db::seek_mode::exact))
            return {number, nelv::draw_result::failure::none, QString()};
    }
    return {QString(), nelv::draw_result::failure::error, QStringLiteral("no free number of counter ") + t.counter};
}

std::optional<QString> next_in_block(nelv& n, db::cursor& check, const numbered_table& t, const framework::house_key& house,
                                     const QString& current)
{
    const QString &org = house.org(), &firm = house.firm();
    const std::optional<long long> step = counter_increment(n, t.counter);
    if (!step)
        return std::nullopt;
    if (*step < 10)
        return QString();
    const std::optional<long long> cur = read_number(current);
    if (!cur)
        return QString();
    const long long end = engines::guests::block_end(*cur, *step);
    db::order_guard keep(check);
    check.set_order(QStringLiteral("lkey"));
    check.refresh();
    // the last record of the house below the block's end
    check.seek_fields({org, firm, number_text(check, t, end)});
    // The seek stops at the block's end or the first key after it, so the row wanted is the one
    // before; at eof no such key exists and the bottom row is taken.
    if (check.eof())
        check.go_bottom();
    else
        check.skip(-1);
    // The step back can leave the house when it has no number below the end.
    if (!check.on_row() || !framework::house_key(org, firm).holds(check))
        return QString();
    const std::optional<long long> last = read_number(check.text(t.field));
    // The new number must stay below end: with end 120, a highest number of 118 gives 119, while
    // 119 means a full block and gives the empty text.
    if (!last || *last < *cur || *last >= end - 1)
        return QString();
    return number_text(check, t, *last + 1);
}

}  // namespace engines::guests

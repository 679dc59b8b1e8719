#include "engines/guests/guest_numbers.h"

#include "platform/db/cursor.h"

namespace engines::guests {

namespace {

const engines::guests::numbered_table guests_table{QStringLiteral("guest"), QStringLiteral("guest")};

}  // namespace

std::optional<long long> guest_increment(nelv& n) { return engines::guests::counter_increment(n, guests_table.counter); }

drawn_number draw_guest_number(nelv& n, db::cursor& check, const framework::house_key& house, framework::held_counters* hold)
{
    return engines::guests::draw_free_number(n, check, guests_table, house, hold);
}

std::optional<QString> next_in_block(nelv& n, db::cursor& check, const framework::house_key& house,
                                     const QString& current)
{
    return engines::guests::next_in_block(n, check, guests_table, house, current);
}

}  // namespace engines::guests

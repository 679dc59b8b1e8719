/*
 * Numbers the names of a program while it is compiled: index_in() returns the place of an equal
 * entry or appends a new one, and places never change.
 */
#include "platform/expr/program_data.h"

namespace expr::detail {

namespace {
// Relaxed order is enough, as the ids need only differ.
std::atomic<uint64_t> next_id{1};
}

program_data::program_data() : id(next_id.fetch_add(1, std::memory_order_relaxed)) {}

int program_data::index_in(std::vector<name_entry>& table, const name_ref& n)
{
    name_entry e;
    e.name = n;
    // "m.x" is always the variable x
    if (n.parts.size() == 2 && n.parts[0] == u"m" && !n.arrow) {
        e.name.parts = QStringList{n.parts[1]};
        e.variable_only = true;
    }
    e.plain = e.name.parts.size() == 1;
    e.text = e.name.text();
    if (!e.plain && !e.name.arrow)
        e.member_path = e.name.parts.mid(1);
    // "x" and "m.x" share the text but differ in variable_only, so each gets its own number.
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].text == e.text && table[i].variable_only == e.variable_only)  // "a.b" and "a->b" alike
            return static_cast<int>(i);
    table.push_back(std::move(e));
    return static_cast<int>(table.size() - 1);
}

int program_data::name_index(const name_ref& n) { return index_in(names, n); }
int program_data::call_index(const name_ref& n) { return index_in(calls, n); }

}  // namespace expr::detail

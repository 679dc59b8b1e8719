#include "engines/sync/channel_table.h"

#include <map>

namespace engines::sync {

namespace {

std::map<QString, channel_table::operation>& table()
{
    static std::map<QString, channel_table::operation> all;
    return all;
}

}  // namespace

bool channel_table::add(const QString& name, operation op)
{
    table()[name] = std::move(op);
    return true;
}

void channel_table::remove(const QString& name) { table().erase(name); }

bool channel_table::has(const QString& name) { return table().count(name) > 0; }

int channel_table::call(const QString& name, run_context& run, int absent)
{
    const auto it = table().find(name);
    if (it == table().end() || !it->second)
        return absent;
    // a copy: the operation may register or remove others while it runs
    const operation op = it->second;
    return op(run);
}

QStringList channel_table::names()
{
    QStringList out;
    for (const auto& [name, op] : table())
        out << name;
    return out;
}

}  // namespace engines::sync

#include "platform/db/trigger_set.h"

namespace db {

int trigger_set::add(const QString& table, trigger_kind kind, trigger_fn fn)
{
    hooks_.push_back({next_id_, table.toLower(), kind, std::move(fn)});
    return next_id_++;
}

void trigger_set::remove(int id)
{
    std::erase_if(hooks_, [id](const hook& h) { return h.id == id; });
}

bool trigger_set::run(const trigger_event& ev) const
{
    for (const hook& h : hooks_)
        if (h.kind == ev.kind && h.table.compare(ev.table, Qt::CaseInsensitive) == 0)
            if (!h.fn(ev))
                return false;
    return true;
}

}  // namespace db

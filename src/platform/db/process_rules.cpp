/*
 * Holds one shared trigger set for the whole process behind a mutex; a caller that got the set
 * keeps it alive even after `set` installs another.
 */
#include "platform/db/process_rules.h"

#include <mutex>

#include "platform/db/trigger_set.h"

namespace db::process_rules {

namespace {

struct holder {
    std::mutex m;
    std::shared_ptr<const trigger_set> rules;
};

holder& the_rules()
{
    // Built at the first call, so static initialisers elsewhere can already use it.
    static holder h;
    return h;
}

}  // namespace

void set(std::shared_ptr<const trigger_set> rules)
{
    holder& h = the_rules();
    const std::lock_guard lock(h.m);
    h.rules = std::move(rules);
}

std::shared_ptr<const trigger_set> get()
{
    holder& h = the_rules();
    const std::lock_guard lock(h.m);
    return h.rules;
}

std::shared_ptr<const trigger_set> none()
{
    static const std::shared_ptr<const trigger_set> empty = std::make_shared<trigger_set>();
    return empty;
}

}  // namespace db::process_rules

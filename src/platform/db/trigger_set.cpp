/*
 * Keeps row hooks and before-commit rules in two lists, in the order they were added, and runs
 * them in that order. Both draw their ids from one counter, so remove needs only the id. Table
 * names are stored in lower case.
 */
#include "platform/db/trigger_set.h"

#include <algorithm>

namespace db {

int trigger_set::add(const QString& table, trigger_kind kind, trigger_fn fn)
{
    hooks_.push_back({next_id_, table.toLower(), kind, std::move(fn)});
    return next_id_++;
}

int trigger_set::add_before_commit(const QString& name, const QStringList& tables, commit_fn fn, writes_fn writes)
{
    QStringList lower;
    for (const QString& t : tables)
        lower << t.toLower();
    rules_.push_back({next_id_, name, lower, std::move(fn), std::move(writes)});
    return next_id_++;
}

// Expects the table in lower case, as the stored lists are compared exactly. A table named by
// several rules is listed once, at its first place.
QStringList trigger_set::writes_for(const QString& table) const
{
    QStringList out;
    for (const rule& r : rules_)
        if (r.writes && r.tables.contains(table))
            for (const QString& w : r.writes(table))
                if (!out.contains(w))
                    out << w;
    return out;
}

bool trigger_set::has_rule(const QString& name) const
{
    for (const rule& r : rules_)
        if (r.name == name)
            return true;
    return false;
}

void trigger_set::remove(int id)
{
    std::erase_if(hooks_, [id](const hook& h) { return h.id == id; });
    std::erase_if(rules_, [id](const rule& r) { return r.id == id; });
}

bool trigger_set::watched(const QString& table) const
{
    for (const rule& r : rules_)
        if (r.tables.contains(table, Qt::CaseInsensitive))
            return true;
    return false;
}

bool trigger_set::hooked(const QString& table) const
{
    for (const hook& h : hooks_)
        if (h.table.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool trigger_set::concerns(const QString& table) const
{
    return hooked(table) || watched(table);
}

void trigger_set::before_commit(session& s, const std::vector<written_row>& rows) const
{
    // all_of is also true for no rows at all, hence the empty test inside: a rule is not called
    // without rows.
    for (const rule& r : rules_) {
        // a rule that watches every row written sees them as they are, without a copy
        if (std::all_of(rows.begin(), rows.end(), [&](const written_row& w) { return r.tables.contains(w.table); })) {
            if (!rows.empty())
                r.fn(commit_event{s, rows});
            continue;
        }
        // For rows of tables a, b, a, a rule on a gets the first and third, in that order. The
        // event refers to this local list, so it holds only during the call.
        std::vector<written_row> mine;
        for (const written_row& w : rows)
            if (r.tables.contains(w.table))
                mine.push_back(w);
        if (!mine.empty())
            r.fn(commit_event{s, mine});
    }
}

// The first refusal ends the run and later hooks are not called; a table without hooks for this
// kind answers true.
bool trigger_set::run(const trigger_event& ev) const
{
    for (const hook& h : hooks_)
        if (h.kind == ev.kind && h.table.compare(ev.table, Qt::CaseInsensitive) == 0)
            if (!h.fn(ev))
                return false;
    return true;
}

}  // namespace db

#include "platform/db/cursor.h"

#include <algorithm>
#include <cstring>

#include "platform/db/error.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/field_codec.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"

// The save path: pending rows written in a transaction (or savepoint) of their own.
namespace db {

using namespace detail;
using xbase::value;

// --- saving ------------------------------------------------------------------------------

namespace {

QString row_key_text(const impl& d, const pending_row& p)
{
    // The key of the first unique tag names the row in messages, else the record number.
    const auto& plans = d.layout->plans();
    for (size_t i = 0; i < plans.size(); ++i)
        if (plans[i].tag().unique && plans[i].text_key()) {
            std::vector<sql_value> k;
            d.layout->key_values(int(i), p.cur, k);
            return xbase::rtrim(d.layout->key_text(int(i), k));
        }
    if (!plans.empty() && plans[0].text_key()) {
        std::vector<sql_value> k;
        d.layout->key_values(0, p.cur, k);
        return xbase::rtrim(d.layout->key_text(0, k));
    }
    return p.added ? QString() : QString::number(p.recno);
}

// The unique tag a failed write violated: the engine names the columns of its index.
int violated_tag(const impl& d, const QString& message)
{
    const auto& plans = d.layout->plans();
    for (size_t i = 0; i < plans.size(); ++i) {
        if (!plans[i].tag().unique)
            continue;
        // The server names the index itself (cut to its 63 bytes of a name).
        const std::string& index = d.layout->sql(int(i)).unique_index;
        if (index.size() > 2
            && message.contains(u'"' + QString::fromStdString(index.substr(1, std::min<size_t>(index.size() - 2, 63))) + u'"'))
            return int(i);
        bool all = true;
        for (int ci : plans[i].column_parts())
            if (!message.contains(d.def().name() + u'.' + plans[i].parts()[size_t(ci)].column))
                all = false;
        if (all)
            return int(i);
    }
    return -1;
}

struct saved {
    pending_row* p;
    long long new_recno;
};

[[noreturn]] void write_failed(impl& d, const pending_row& p, const error& failed)
{
    const int rc = failed.engine_code();
    if (failed.code() != errc::unique)
        throw error(failed.code(), d.table, row_key_text(d, p), failed.cause(), rc);
    const int t = violated_tag(d, failed.cause());
    if (t < 0)
        throw error(errc::unique, d.table, row_key_text(d, p), QStringLiteral("the key exists already"), rc);
    const key_plan& kp = d.layout->plans()[size_t(t)];
    std::vector<sql_value> k;
    d.layout->key_values(t, p.cur, k);
    error e(errc::unique, d.table, QStringLiteral("%1 (tag %2)").arg(xbase::rtrim(d.layout->key_text(t, k)), kp.tag().name),
            QStringLiteral("the key exists already"), rc);
    e.with_tag(kp.tag().name);
    for (const auto& part : kp.parts())
        if (part.field >= 0) {
            e.with_field(d.def().field(part.field).name);
            break;
        }
    throw e;
}

// Writes the rows; throws on the first failure. `rows` in the order they are written.
std::vector<saved> write_rows(impl& d, const std::vector<pending_row*>& rows, bool force)
{
    std::vector<saved> out;
    out.reserve(rows.size());
    store& c = d.st();
    const table_layout& L = *d.layout;
    const table_def& def = L.def();
    const trigger_set* triggers = d.owner->options().triggers.get();
    const bool run_triggers = triggers && triggers->concerns(d.table);
    const bool maintained = !L.maintained_columns().empty();
    int pk = -1;
    for (int i = 0; i < def.field_count(); ++i)
        if (def.field(i).autoinc)
            pk = i;
    long long next_recno = 0;
    std::vector<sql_value> maint;
    std::string insert_sql;
    // UPDATE statements by the set of fields they write.
    std::map<std::vector<bool>, std::string> update_sql;
    std::vector<bool> mask(size_t(def.field_count()) + 1);
    for (pending_row* p : rows) {
        if (p->added && p->deleted)
            continue;  // appended and deleted again: nothing to store
        long long rn = p->recno;
        if (p->added) {
            // The record number (and pkey) first, so that the insert hook sees them.
            if (next_recno == 0) {
                statement st(c, "SELECT coalesce(max(_recno), 0) FROM " + d.qualified, d.alias);
                next_recno = (st.step() ? st.column_int(0) : 0) + 1;
                insert_sql = L.insert_sql(d.qualified);
            }
            rn = next_recno++;
            if (pk >= 0)
                p->cur[size_t(pk)] = value::integer(rn);  // taken back if the save fails
        }
        if (run_triggers) {
            row_image now(def, p->cur, rn);
            row_image before(def, p->old, p->recno);
            trigger_kind k = p->added ? trigger_kind::insert
                                      : (p->deleted && !p->old_deleted ? trigger_kind::remove : trigger_kind::update);
            trigger_event ev{k, d.table, p->added ? nullptr : &before, k == trigger_kind::remove ? nullptr : &now, *d.owner};
            if (!triggers->run(ev))
                throw error(errc::refused, d.table, row_key_text(d, *p), QStringLiteral("the change was refused by a table trigger"));
            if (!d.work)
                access::of(*d.owner).note_written(ev, d.layout);
        }
        if (p->added) {
            if (maintained)
                L.compute_maintained(p->cur, maint);
            statement st(c, insert_sql, d.alias);
            int idx = 1;
            st.bind(idx++, rn);
            st.bind(idx++, 0);
            st.bind(idx++, 1);
            for (int i = 0; i < def.field_count(); ++i)
                st.bind(idx++, field_codec::encode(def.field(i), p->cur[size_t(i)], L.map()));
            if (maintained)
                for (const sql_value& m : maint)
                    st.bind(idx++, m);
            try {
                st.run();
            } catch (const error& e) {
                write_failed(d, *p, e);
            }
            out.push_back({p, rn});
            continue;
        }
        // Only the fields that changed are written: the indexes of the others stay as they are,
        // and a forced save leaves other users' fields alone.
        mask[0] = p->deleted != p->old_deleted;
        for (int i = 0; i < def.field_count(); ++i)
            mask[size_t(i) + 1] = !(p->cur[size_t(i)] == p->old[size_t(i)]);
        std::string& sql = update_sql[mask];
        if (sql.empty())
            sql = L.update_sql(d.qualified, mask, !force);
        if (maintained)
            L.compute_maintained(p->cur, maint);
        statement st(c, sql, d.alias);
        int idx = 1;
        if (mask[0])
            st.bind(idx++, p->deleted ? 1 : 0);
        for (int i = 0; i < def.field_count(); ++i)
            if (mask[size_t(i) + 1])
                st.bind(idx++, field_codec::encode(def.field(i), p->cur[size_t(i)], L.map()));
        if (maintained)
            for (const sql_value& m : maint)
                st.bind(idx++, m);
        st.bind(idx++, p->recno);
        if (!force)
            st.bind(idx++, p->ver);
        try {
            st.run();
        } catch (const error& e) {
            write_failed(d, *p, e);
        }
        if (c.changes() == 0)
            throw error(errc::conflict, d.table, row_key_text(d, *p),
                        force ? QStringLiteral("the record no longer exists")
                              : QStringLiteral("the record was changed by another user since it was read"));
        out.push_back({p, p->recno});
    }
    return out;
}

// The buffer becomes what was stored.
void finalize(impl& d, const std::vector<pending_row*>& rows, const std::vector<saved>& done)
{
    pending_row* current = d.where == impl::at::pend ? d.p : nullptr;
    long long current_recno = 0;
    cursor_event ev{event_kind::saved, 0, -1, {}};
    for (const saved& sv : done) {
        if (sv.p == current)
            current_recno = sv.new_recno;
        if (sv.p->added)
            ev.renumbered.emplace_back(sv.p->recno, sv.new_recno);
    }
    bool current_saved = false;
    for (pending_row* p : rows) {
        if (p == current)
            current_saved = true;
        d.pending.erase(p->added ? p->ordinal : p->recno);
    }
    // Stored rows whose changes were undone by value go too: their next read takes the row
    // as stored now, not the version of their first change.
    for (auto it = d.pending.begin(); it != d.pending.end();) {
        pending_row* p = it->second.get();
        if (p->added || p->modified()) {
            ++it;
            continue;
        }
        if (p == current) {
            current_saved = true;
            current_recno = p->recno;
        }
        it = d.pending.erase(it);
    }
    ++d.gen;
    access::of(*d.owner).stale(d.qualified);
    // The current row, when saved, is read back under its number; an appended row deleted
    // again before the save is gone. A current row that was not saved stays.
    if (current_saved) {
        if (current_recno && fetch_recno(d, current_recno))
            set_db(d, 0);
        else
            set_eof(d);
    }
    ev.recno = d.where == impl::at::db ? db_recno(d, d.w) : (d.where == impl::at::pend ? d.p->recno : 0);
    if (!d.listeners.empty() && !d.muted)
        d.notify(ev);
}

void forget_numbers(impl& d, const std::vector<pending_row*>& rows)
{
    // The pkey values given to appended rows go with the failed attempt.
    for (pending_row* p : rows)
        if (p->added)
            for (int i = 0; i < d.def().field_count(); ++i)
                if (d.def().field(i).autoinc)
                    p->cur[size_t(i)] = value::integer(0);
}

void save_rows(cursor& self, impl& d, const std::vector<pending_row*>& rows, bool force)
{
    if (rows.empty())
        return;
    writable(d);
    session& s = *d.owner;
    auto& si = access::of(s);
    if (s.transaction_level() == 0) {
        // A transaction of its own: the buffer changes only once it is committed.
        si.begin(d.work, d.alias);
        std::vector<saved> done;
        try {
            done = write_rows(d, rows, force);
            s.commit();
        } catch (...) {
            if (s.transaction_level() > 0)
                s.rollback();
            forget_numbers(d, rows);
            throw;
        }
        finalize(d, rows, done);
        return;
    }
    // A level of its own (a savepoint), so that a failure here undoes only this cursor's
    // rows: the rollback of that level below takes them back.
    si.begin(d.work, d.alias);
    try {
        std::vector<saved> done;
        try {
            done = write_rows(d, rows, force);
        } catch (...) {
            forget_numbers(d, rows);
            throw;
        }
        // A rollback of the enclosing transaction puts the buffer back.
        si.push_backup(self);
        finalize(d, rows, done);
        s.commit();
    } catch (...) {
        if (s.transaction_level() > 0)
            s.rollback();
        throw;
    }
}

std::vector<pending_row*> rows_to_save(impl& d, bool current_only)
{
    std::vector<pending_row*> rows;
    if (current_only) {
        if (d.where == impl::at::pend && d.p->modified())
            rows.push_back(d.p);
        return rows;
    }
    for (auto& [k, p] : d.pending)
        if (p->modified())
            rows.push_back(p.get());
    std::sort(rows.begin(), rows.end(), [](const pending_row* a, const pending_row* b) { return a->ordinal < b->ordinal; });
    return rows;
}
}  // namespace

void cursor::save(bool force) { save_rows(*this, *d_, rows_to_save(*d_, false), force); }
void cursor::save_row(bool force) { save_rows(*this, *d_, rows_to_save(*d_, true), force); }

}  // namespace db

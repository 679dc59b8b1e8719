#include "platform/db/cursor.h"

#include <algorithm>
#include <cstring>

#include "platform/db/error.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/field_codec.h"
#include "platform/db/internal/night_sums.h"
#include "platform/db/internal/numbering_catalogue.h"
#include "platform/db/internal/row_encoder.h"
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

// Saves of fewer new rows name every column in their inserts: one statement for all of
// them, and no look at the table's defaults.
constexpr long long subset_rows = 32;

// The value a column's DEFAULT stands for, as the store shows it ("'   '" and "0" on the
// files, "'   '::text" on the server); false for any other expression.
bool default_value(QByteArray e, sql_value& out)
{
    e = e.trimmed();
    // Casts after the literal ("::text", "::character varying").
    for (qsizetype c = e.lastIndexOf("::"); c > 0; c = e.lastIndexOf("::")) {
        const QByteArray type = e.mid(c + 2);
        if (type.isEmpty() || !std::all_of(type.begin(), type.end(), [](char ch) { return (ch >= 'a' && ch <= 'z') || ch == ' ' || ch == '_'; }))
            break;
        e = e.left(c).trimmed();
    }
    if (e.size() >= 2 && e.front() == '\'' && e.back() == '\'') {
        QByteArray t;
        for (qsizetype i = 1; i + 1 < e.size(); ++i) {
            if (e[i] == '\'') {
                if (i + 2 >= e.size() || e[i + 1] != '\'')
                    return false;
                ++i;
            }
            t += e[i];
        }
        out = sql_value::text(t);
        return true;
    }
    bool ok = false;
    const long long v = e.toLongLong(&ok);
    if (!ok)
        return false;
    out = sql_value::integer(v);
    return true;
}

// Per column (_del, _ver, then the fields): true where the table's stored default is the
// stored form of the blank a new row starts with, so that an insert may leave it out.
// Read from the store once per layout: a table made by an older declaration (a text field
// widened since) keeps its old defaults, and those columns are always written.
const std::vector<char>& blank_defaults(impl& d)
{
    if (d.defaults_of == d.layout)
        return d.blank_defaults;
    store& c = d.st();
    const table_layout& L = *d.layout;
    const table_def& def = L.def();
    std::vector<std::pair<QString, sql_value>> found;
    const bool files = c.dialect() == store_dialect::sqlite;
    const store::result r =
        files ? c.rows("PRAGMA " + d.schema + ".table_info(" + d.sqlname + ")", {}, d.alias)
              : c.rows("SELECT a.attname, pg_catalog.pg_get_expr(ad.adbin, ad.adrelid) FROM pg_catalog.pg_attribute a"
                       " LEFT JOIN pg_catalog.pg_attrdef ad ON ad.adrelid = a.attrelid AND ad.adnum = a.attnum"
                       " WHERE a.attrelid = to_regclass(?) AND a.attnum > 0 AND NOT a.attisdropped",
                       {sql_value::text(QByteArray::fromStdString(d.qualified))}, d.alias);
    const int name_col = files ? 1 : 0, default_col = files ? 4 : 1;
    for (size_t i = 0; i < r.rows(); ++i) {
        sql_value v;
        if (r.columns > default_col && !r.is_null(i, default_col) && r.at(i, default_col).is_text
            && default_value(r.at(i, default_col).t, v))
            found.emplace_back(QString::fromUtf8(r.at(i, name_col).t), std::move(v));
    }
    auto stands_for = [&](const QString& column, const sql_value& blank) -> char {
        for (const auto& [name, v] : found)
            if (name.compare(column, Qt::CaseInsensitive) == 0)
                return v.is_text == blank.is_text && (blank.is_text ? v.t == blank.t : v.i == blank.i);
        return 0;
    };
    std::vector<char> out;
    out.push_back(stands_for(QStringLiteral("_del"), sql_value::integer(0)));
    out.push_back(stands_for(QStringLiteral("_ver"), sql_value::integer(1)));
    for (int i = 0; i < def.field_count(); ++i)
        out.push_back(stands_for(def.field(i).name, field_codec::encode(def.field(i), L.blank_row()[size_t(i)], L.map())));
    d.blank_defaults = std::move(out);
    d.defaults_of = d.layout;
    return d.blank_defaults;
}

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

night_sums* night_sums_of(impl& d)
{
    if (!d.sums_probed) {
        d.sums = night_sums::of(d.st(), d.schema, d.database, d.def());
        d.sums_probed = true;
    }
    return d.sums.get();
}

// Writes the rows; throws on the first failure. `rows` in the order they are written.
// Tags added since the cursor opened are kept from this write on (read in the writer's
// transaction, so a tag's build either saw these rows or follows them); the cursor takes
// the new layout when it only adds to its own (its orders keep their numbers).
std::shared_ptr<table_layout> layout_for_write(impl& d)
{
    std::shared_ptr<table_layout> now = access::of(*d.owner).current_layout(d);
    if (now != d.layout && now->plans().size() > d.layout->plans().size()) {
        bool adds = true;
        for (size_t i = 0; i < d.layout->plans().size() && adds; ++i)
            adds = now->plans()[i].tag() == d.layout->plans()[i].tag();
        if (adds)
            d.layout = now;
    }
    return now;
}

// The table's triggers on the row about to be written (record number `rn`); a refusal
// stops the save.
void run_row_triggers(impl& d, const trigger_set& triggers, const table_def& def, pending_row& p, long long rn)
{
    row_image now(def, p.cur, rn);
    row_image before(def, p.old, p.recno);
    trigger_kind k = p.added ? trigger_kind::insert : (p.deleted && !p.old_deleted ? trigger_kind::remove : trigger_kind::update);
    trigger_event ev{k, d.table, p.added ? nullptr : &before, k == trigger_kind::remove ? nullptr : &now, *d.owner};
    if (!triggers.run(ev))
        throw error(errc::refused, d.table, row_key_text(d, p), QStringLiteral("the change was refused by a table trigger"));
    if (!d.work)
        access::of(*d.owner).note_written(ev, d.layout);
}

// The update of a stored row. Only the fields that changed are written: the indexes of the
// others stay as they are, and a forced save leaves other users' fields alone. Of the
// maintained columns only those whose expressions read a changed field are computed and
// written (a merge replacing a guest number no longer rewrites the entries of every
// computed tag). `mask` and `update_sql` are the write's, kept from row to row.
void update_row(impl& d, const table_layout& L, pending_row& p, bool force, std::vector<bool>& mask,
                std::map<std::vector<bool>, std::string>& update_sql, row_encoder& encode)
{
    store& c = d.st();
    const table_def& def = L.def();
    mask[0] = p.deleted != p.old_deleted;
    for (int i = 0; i < def.field_count(); ++i)
        mask[size_t(i) + 1] = !(p.cur[size_t(i)] == p.old[size_t(i)]);
    const size_t nm = L.maintained_columns().size();
    for (size_t m = 0; m < nm; ++m) {
        const std::vector<char>& reads = L.maintained_columns()[m].reads;
        bool changes = false;
        for (int i = 0; i < def.field_count() && !changes; ++i)
            changes = mask[size_t(i) + 1] && reads[size_t(i)];
        mask[size_t(def.field_count()) + 1 + m] = changes;
    }
    std::string& sql = update_sql[mask];
    if (sql.empty())
        sql = L.update_sql(d.qualified, std::vector<bool>(mask.begin(), mask.begin() + def.field_count() + 1),
                           std::vector<bool>(mask.begin() + def.field_count() + 1, mask.end()), !force);
    statement st(c, sql, d.alias);
    int idx = 1;
    if (mask[0])
        st.bind(idx++, p.deleted ? 1 : 0);
    for (int i = 0; i < def.field_count(); ++i)
        if (mask[size_t(i) + 1])
            st.bind_static(idx++, encode(i, p.cur[size_t(i)]));
    for (size_t m = 0; m < nm; ++m)
        if (mask[size_t(def.field_count()) + 1 + m])
            st.bind(idx++, L.maintained_value(m, p.cur));
    st.bind(idx++, p.recno);
    if (!force)
        st.bind(idx++, p.ver);
    try {
        st.run();
    } catch (const error& e) {
        write_failed(d, p, e);
    }
    if (c.changes() == 0)
        throw error(errc::conflict, d.table, row_key_text(d, p),
                    force ? QStringLiteral("the record no longer exists")
                          : error::changed_meanwhile_cause());
}

// How the store numbers a table's pkey (pkey_numbering.h): read with the next record number
// in one statement where the installation keeps its numbering catalogue.
struct pkey_plan {
    long long next_recno = 1;
    long long shift = 0;     // pkey = record number + shift
    bool manual = false;     // numbering off
    long long next_key = 1;  // off: max(pkey) + 1
};

pkey_plan pkey_plan_of(impl& d, const QString& pk_name)
{
    store& c = d.st();
    pkey_plan plan;
    const std::string catalogue = numbering_catalogue(access::of(*d.owner), d.schema);
    if (catalogue.empty()) {
        statement st(c, "SELECT coalesce(max(_recno), 0) FROM " + d.qualified, d.alias);
        plan.next_recno = (st.step() ? st.column_int(0) : 0) + 1;
        return plan;
    }
    const std::string name = "'" + d.table.toLower().toStdString() + "'";
    statement st(c, "SELECT coalesce(max(_recno), 0), coalesce((SELECT manual FROM " + catalogue + " WHERE tbl = " + name
                        + "), 0), coalesce((SELECT shift FROM " + catalogue + " WHERE tbl = " + name + "), 0) FROM "
                        + d.qualified, d.alias);
    if (st.step()) {
        plan.next_recno = st.column_int(0) + 1;
        plan.manual = st.column_int(1) != 0;
        plan.shift = st.column_int(2);
    }
    if (plan.manual) {
        statement mx(c, "SELECT coalesce(max(" + connection::quote(pk_name) + "), 0) FROM " + d.qualified, d.alias);
        plan.next_key = (mx.step() ? mx.column_int(0) : 0) + 1;
    }
    return plan;
}

std::vector<saved> write_rows(impl& d, const std::vector<pending_row*>& rows, bool force)
{
    std::vector<saved> out;
    out.reserve(rows.size());
    store& c = d.st();
    if (!d.work)
        access::of(*d.owner).will_write(d.schema, d.qualified, d.alias);  // before its first read here
    complete_rows(d, rows);  // the images as stored, and the counter the update checks
    const trigger_set* triggers = d.owner->options().triggers.get();
    // The per-night totals of many new day rows are summed here and written once per night
    // (a few rows cost the triggers less than standing them aside). A row hook of the session
    // may write between the rows: with hooks the triggers keep the totals. A before-commit
    // rule runs after the sums are written, so it leaves the sums in place.
    night_sums* sums = nullptr;
    const long long added = std::count_if(rows.begin(), rows.end(), [](const pending_row* p) { return p->added && !p->deleted; });
    const int least = d.st().dialect() == store_dialect::sqlite ? night_sums::least_rows : night_sums::least_rows_on_server;
    if (!(triggers && triggers->hooked(d.table)) && added >= least)
        sums = night_sums_of(d);
    if (sums)
        sums->reset();
    int pk = -1;
    for (int i = 0; i < d.def().field_count(); ++i)
        if (d.def().field(i).autoinc)
            pk = i;
    long long next_recno = 0;
    // On the server a save whose first row is new asks the next record number first, and in
    // the same statement stands the totals' trigger aside where the rows are summed
    // (night_sums::aside_term) and asks whether the database holds the catalogue of added
    // tags, which the write's layout would else ask in a statement of its own. Read after the
    // writer's turn, in the write transaction, as the layout's own read would be.
    const auto first_row = std::find_if(rows.begin(), rows.end(), [](const pending_row* p) { return !(p->added && p->deleted); });
    if (d.on_server() && !d.work && pk < 0 && first_row != rows.end() && (*first_row)->added) {
        auto& si = access::of(*d.owner);
        const std::string aside = sums ? sums->aside_term((*first_row)->cur) : std::string();
        const bool ask = !si.tag_catalogues.count(d.schema);   // a catalogue known there is not asked for
        statement st(c, "SELECT coalesce(max(_recno), 0)" + aside + (ask ? session::impl::catalogue_term() : "") + " FROM " + d.qualified,
                     d.alias);
        if (ask)
            st.bind(1, sql_value::text(d.database.toUtf8()));
        if (st.step()) {
            next_recno = st.column_int(0) + 1;
            if (ask)
                si.catalogues_seen[d.schema] = {si.write_tx, st.column_int(aside.empty() ? 1 : 2) > 0};
        }
    }
    const std::shared_ptr<table_layout> now = layout_for_write(d);
    const table_layout& L = *now;
    const table_def& def = L.def();
    const bool run_triggers = triggers && triggers->concerns(d.table);
    const bool maintained = !L.maintained_columns().empty();
    long long pk_shift = 0, pk_next = 1;
    bool pk_manual = false;
    std::vector<sql_value> maint;
    std::string insert_sql;
    prepared* insert_st = nullptr;
    unsigned insert_gen = 0;
    // UPDATE statements by the set of fields they write.
    std::map<std::vector<bool>, std::string> update_sql;
    // The deleted mark, each field, each maintained column: what an update writes.
    std::vector<bool> mask(size_t(def.field_count()) + 1 + L.maintained_columns().size());
    row_encoder encode(L);
    // The columns the inserts name. Many new rows name only the fields the cursor gave a value
    // in a new row, and those whose default in the table is not their blank: the others
    // would cost their encoding and binding for nothing (a table hook sees every row as it
    // is written, so with hooks every column is named).
    std::vector<char> written(size_t(def.field_count()), 1);
    bool marks = true;
    if (added >= subset_rows && !run_triggers) {
        const std::vector<char>& dflt = blank_defaults(d);
        marks = !(dflt[0] && dflt[1]);
        for (int i = 0; i < def.field_count(); ++i)
            written[size_t(i)] = !dflt[size_t(i) + 2] || i == pk || (size_t(i) < d.set_in_new.size() && d.set_in_new[size_t(i)]);
    }
    // The same as a list, for the loop over the rows.
    std::vector<int> written_fields;
    for (int i = 0; i < def.field_count(); ++i)
        if (written[size_t(i)])
            written_fields.push_back(i);
    // The stored form of each field of the row being inserted, for the sums: the encoder's
    // own, or the blank's where the insert leaves the field to its default.
    std::vector<sql_value> blank_stored;
    std::vector<const sql_value*> stored;
    if (sums) {
        blank_stored.resize(size_t(def.field_count()));
        stored.resize(size_t(def.field_count()));
        for (int i = 0; i < def.field_count(); ++i)
            if (!written[size_t(i)]) {
                blank_stored[size_t(i)] = field_codec::encode(def.field(i), L.blank_row()[size_t(i)], L.map());
                stored[size_t(i)] = &blank_stored[size_t(i)];
            }
    }
    struct put_back {
        night_sums* sums;
        store& c;
        ~put_back() { if (sums) sums->restore(c); }
    } triggers_back{sums, c};
    // The pending rows were filled long before their save and are out of the cache by now:
    // the values the inserts read are fetched a few rows ahead, while SQLite writes the row
    // before (a row's values first, then the characters of its texts).
    auto fetch_ahead = [&](size_t k) {
        if (k + 3 < rows.size())
            __builtin_prefetch(rows[k + 3]);
        if (k + 2 < rows.size() && rows[k + 2]->added) {
            const value* v = rows[k + 2]->cur.data();
            for (int i : written_fields)
                __builtin_prefetch(v + i);
        }
        if (k + 1 < rows.size() && rows[k + 1]->added) {
            const value* v = rows[k + 1]->cur.data();
            for (int i : written_fields)
                if (v[i].is_text())
                    __builtin_prefetch(v[i].text().constData());
        }
    };
    for (size_t k = 0; k < rows.size(); ++k) {
        pending_row* p = rows[k];
        fetch_ahead(k);
        if (p->added && p->deleted)
            continue;  // appended and deleted again: nothing to store
        long long rn = p->recno;
        if (p->added) {
            // The record number (and pkey) first, so that the insert hook sees them.
            if (insert_sql.empty() && next_recno != 0)
                insert_sql = L.insert_sql(d.qualified, written, marks);   // the number read above
            if (next_recno == 0) {
                if (pk >= 0) {
                    const pkey_plan plan = pkey_plan_of(d, def.field(pk).name);
                    next_recno = plan.next_recno;
                    pk_shift = plan.shift;
                    pk_manual = plan.manual;
                    pk_next = plan.next_key;
                } else {
                    // On the server the read stands the totals' insert trigger aside too,
                    // where the rows are summed (night_sums::aside_term).
                    statement st(c, "SELECT coalesce(max(_recno), 0)" + (sums ? sums->aside_term(p->cur) : std::string())
                                        + " FROM " + d.qualified, d.alias);
                    next_recno = (st.step() ? st.column_int(0) : 0) + 1;
                }
                insert_sql = L.insert_sql(d.qualified, written, marks);
            }
            rn = next_recno++;
            if (pk >= 0) {
                // Numbered by the store: the record number and the table's shift. Numbering
                // off: a key given is taken as it stands, a row without one gets max + 1.
                const value& given = p->cur[size_t(pk)];
                if (!pk_manual)
                    p->cur[size_t(pk)] = value::integer(rn + pk_shift);  // taken back if the save fails
                else if (given.number().is_zero())
                    p->cur[size_t(pk)] = value::integer(pk_next++);
                else
                    pk_next = std::max(pk_next, given.number().to_int() + 1);
            }
        }
        if (run_triggers)
            run_row_triggers(d, *triggers, def, *p, rn);
        if (p->added) {
            if (maintained)
                L.compute_maintained(p->cur, maint);
            // The insert's statement looked up once, not by its long text at every row.
            if (!insert_st || c.cache_generation() != insert_gen) {
                insert_st = c.prepare(insert_sql, d.alias);
                insert_gen = c.cache_generation();
            }
            // The encoder's stored forms stay as they are until the statement is reset (at
            // the end of this row), so the texts are bound where they are, not copied.
            statement st(insert_st, d.alias);
            int idx = 1;
            st.bind(idx++, rn);
            if (marks) {
                st.bind(idx++, 0);
                st.bind(idx++, 1);
            }
            for (int i : written_fields) {
                const sql_value& v = encode(i, p->cur[size_t(i)]);
                st.bind_static(idx++, v);
                if (sums)
                    stored[size_t(i)] = &v;
            }
            if (sums)
                sums->add(c, stored);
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
        if (sums)
            sums->flush(c);   // the triggers take the old image as stored
        update_row(d, L, *p, force, mask, update_sql, encode);
        out.push_back({p, p->recno});
    }
    if (sums)
        sums->flush(c);
    return out;
}

// Whether the current order lists a row as it is saved (not marked deleted where deleted
// rows are hidden, through the order's filter, the scope and the condition), with its key.
bool listed_as_saved(const impl& d, const pending_row& p, std::vector<sql_value>& key)
{
    if (p.deleted && !d.show_deleted)
        return false;
    if (d.plan < 0)
        return !d.cond.any() || row_meets_condition(d, p.cur);
    if (!d.layout->passes(d.plan, p.cur))
        return false;
    d.layout->key_values(d.plan, p.cur, key);
    return (d.scopes.empty() || key_in_scope(d, key)) && (!d.cond.any() || row_meets_condition(d, p.cur));
}

// The buffer becomes what was stored. With `was`, the rows it ends are handed over there
// whole and the others copied, so that it holds the buffer as it was (a rollback puts that
// back).
void finalize(impl& d, const std::vector<pending_row*>& rows, const std::vector<saved>& done,
              std::vector<std::unique_ptr<pending_row>>* was = nullptr)
{
    pending_row* current = d.where == impl::at::pend ? d.p : nullptr;
    long long current_recno = 0;
    // In an enclosing transaction, whether the order lists the row and its key there, for the
    // read back (the pending row goes below).
    std::vector<sql_value> current_key;
    const bool listed = was && current && !current->partial && listed_as_saved(d, *current, current_key);
    cursor_event ev{event_kind::saved, 0, -1, {}};
    for (const saved& sv : done) {
        if (sv.p == current)
            current_recno = sv.new_recno;
        if (sv.p->added)
            ev.renumbered.emplace_back(sv.p->recno, sv.new_recno);
    }
    bool current_saved = false;
    if (was)
        was->reserve(d.pending.size());
    if (rows.size() == d.pending.size()) {
        // Every pending row was saved (the rows are the buffer's): they go all at once.
        current_saved = current != nullptr;
        if (was)
            for (auto& [k, p] : d.pending)
                was->push_back(std::move(p));
        d.pending.clear();
    } else {
        for (pending_row* p : rows) {
            if (p == current)
                current_saved = true;
            auto it = d.pending.find(p->added ? p->ordinal : p->recno);
            if (was)
                was->push_back(std::move(it->second));
            d.pending.erase(it);
        }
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
        if (was)
            was->push_back(std::move(it->second));
        it = d.pending.erase(it);
    }
    if (was)
        for (const auto& [k, p] : d.pending)
            was->push_back(std::make_unique<pending_row>(*p));
    ++d.gen;
    access::of(*d.owner).stale(d.qualified);
    // The current row, when saved, is read back under its number (in an enclosing transaction
    // with the row after it, see fetch_saved); an appended row deleted again before the save
    // is gone. A current row that was not saved stays.
    if (current_saved) {
        if (current_recno && (listed ? fetch_saved(d, current_key, current_recno) : fetch_recno(d, current_recno)))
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

// Writes the rows in a transaction the caller holds; on a failure the appended rows give
// their numbers back before it goes on.
std::vector<saved> write_or_forget(impl& d, const std::vector<pending_row*>& rows, bool force)
{
    try {
        return write_rows(d, rows, force);
    } catch (...) {
        forget_numbers(d, rows);
        throw;
    }
}

// The rows written in an enclosing transaction: the buffer takes them now, and a rollback
// of that transaction puts the buffer back.
void keep_for_rollback(cursor& self, impl& d, session::impl& si, const std::vector<pending_row*>& rows,
                       const std::vector<saved>& done)
{
    std::vector<std::unique_ptr<pending_row>> was;
    const bool pos_pending = d.where == impl::at::pend;
    const long long pos_key = pos_pending ? d.p->ordinal : (d.where == impl::at::db ? db_recno(d, d.w) : 0);
    finalize(d, rows, done, &was);
    si.push_backup(self, std::move(was), pos_key, pos_pending);
}

// A work cursor's last fill learns what its saves write (cursor_fill.cpp): a row changed
// where it stands is taken as changed by the next fill; a row added or deleted leaves the
// fill's cells telling nothing more.
void note_saved(impl::last_fill& f, const std::vector<pending_row*>& rows)
{
    ++f.saves;
    for (const pending_row* p : rows) {
        if (p->added || p->deleted || p->recno <= 0) {
            f.table_writes = -1;
            return;
        }
        f.saved.push_back(p->recno);
    }
}

void save_rows(cursor& self, impl& d, const std::vector<pending_row*>& rows, bool force)
{
    if (rows.empty())
        return;
    if (d.work)
        note_saved(d.filled, rows);
    d.before_change();
    writable(d);
    session& s = *d.owner;
    auto& si = access::of(s);
    if (s.transaction_level() == 0) {
        // A transaction of its own: the buffer changes only once it is committed. It locks
        // only the cursor's file, and those the commit's rules write for it. A work table's
        // rows are written inside the caller's read transaction where one is open.
        bool inside = false;
        if (d.work) {
            inside = si.begin_work_writes(d.alias, d.table);
        } else {
            std::vector<session::impl::write_target> targets = si.targets_of({&self});
            if (targets.empty())
                targets.push_back({d.schema, d.qualified});
            si.begin(false, d.alias, targets);
        }
        std::vector<saved> done;
        try {
            done = write_rows(d, rows, force);
            if (d.work)
                si.end_work_writes(inside, true);
            else
                s.commit();
        } catch (...) {
            if (d.work)
                si.end_work_writes(inside, false);
            else if (s.transaction_level() > 0)
                s.rollback();
            forget_numbers(d, rows);
            throw;
        }
        finalize(d, rows, done);
        return;
    }
    if (si.level == si.save_level) {
        // In the level a session's save began for its cursors: a failure here rolls that
        // whole level back, so this cursor's rows need no savepoint of their own. A save that
        // a hook makes meanwhile takes its savepoint as usual (the hook may go on after it).
        si.save_level = 0;
        keep_for_rollback(self, d, si, rows, write_or_forget(d, rows, force));
        return;
    }
    // A level of its own (a savepoint), so that a failure here undoes only this cursor's
    // rows: the rollback of that level below takes them back.
    si.begin(d.work, d.alias);
    try {
        keep_for_rollback(self, d, si, rows, write_or_forget(d, rows, force));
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

/*
 * Stores each table's numbering state as a row (tbl, manual, shift) in a `_hq_numbering` table of
 * the table's own schema and computes the next record key from it. On, the next key is the highest
 * _recno + 1 + shift; off, it is the highest key + 1. Both switches run through put_state, which
 * takes the holds, opens one transaction and rewrites the rows; continue_at rewrites one row in
 * the caller's transaction. is_on and next_key only read: a schema without the catalogue, or a
 * table without a row, counts as on with shift 0.
 */
#include "platform/db/pkey_numbering.h"

#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/numbering_catalogue.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/session.h"
#include "platform/db/table_hold.h"

namespace db {

namespace {

// Lower case on writing and on looking up, so a table finds its row however the caller spells its
// name.
std::string literal(const QString& text) { return "'" + text.toLower().toStdString() + "'"; }

struct table_place {
    std::string schema, qualified, pkey;
};

table_place place_of(session& s, const QString& table)
{
    const table_def& def = s.inst().tables().at(table);
    QString pk;
    for (const field_def& f : def.fields())
        if (f.autoinc)
            pk = f.name;
    if (pk.isEmpty())
        throw error(errc::usage, table, {}, QStringLiteral("the table has no record key numbered by the store"));
    session::impl& d = detail::access::of(s);
    const std::string schema = d.database(s.inst(), def.database()).schema;
    return {schema, schema + "." + connection::quote(def.name()), connection::quote(pk)};
}

// The first cell as a number, 0 without a row. The callers' aggregates give one row even over an
// empty table, and their coalesce turns its NULL into 0.
long long one_number(session::impl& d, const std::string& sql)
{
    const store::result r = d.st->rows(sql, {});
    return r.rows() ? r.at(0, 0).i : 0;
}

void put_state(session& s, const QStringList& tables, bool on)
{
    // every table held alone first: a refusal switches none
    const auto holds = table_hold::take_all(s, tables, table_hold::kind::alone);
    session::impl& d = detail::access::of(s);
    // Declared after the holds and so destroyed before them: the tables stay held until the
    // transaction has ended.
    transaction_guard tx(s);
    for (const QString& t : tables) {
        const table_place p = place_of(s, t);
        const std::string cat = make_numbering_catalogue(d, p.schema);
        long long shift = 0;
        if (on) {
            // No filter on deleted rows, so their keys are not given again. Highest key 120 and
            // highest _recno 100 give shift 121 - 101 = 20, and the next row 100 + 1 + 20 = 121.
            // Keys that lag behind the record numbers make the shift negative.
            const long long next_key = one_number(d, "SELECT coalesce(max(" + p.pkey + "), 0) FROM " + p.qualified) + 1;
            const long long next_recno = one_number(d, "SELECT coalesce(max(_recno), 0) FROM " + p.qualified) + 1;
            shift = next_key - next_recno;
        }
        // Delete and insert leave one row per table, whether or not it had one before.
        d.st->exec("DELETE FROM " + cat + " WHERE tbl = " + literal(t));
        d.st->exec("INSERT INTO " + cat + " (tbl, manual, shift) VALUES (" + literal(t) + ", " + (on ? "0" : "1") + ", "
                   + std::to_string(shift) + ")");
    }
    tx.commit();
}

}  // namespace

std::string numbering_catalogue(session::impl& s, const std::string& schema)
{
    const std::string name = schema + "._hq_numbering";
    // Only a catalogue that was found is remembered; an absent one is asked for again, as it may
    // be made later.
    if (s.numbering_seen.count(schema))
        return name;
    // The schema is held quoted for use in statements, but information_schema compares it as plain
    // text, hence unquote. Each SQLite file lists its tables in its own sqlite_master.
    const long long n =
        s.pg ? one_number(s, "SELECT count(*) FROM information_schema.tables WHERE table_schema = '" + connection::unquote(schema)
                                 + "' AND table_name = '_hq_numbering'")
             : one_number(s, "SELECT count(*) FROM " + schema + ".sqlite_master WHERE type = 'table' AND name = '_hq_numbering'");
    if (!n)
        return {};
    s.numbering_seen.insert(schema);
    return name;
}

std::string make_numbering_catalogue(session::impl& s, const std::string& schema)
{
    const std::string name = numbering_catalogue(s, schema);
    if (!name.empty())
        return name;
    // IF NOT EXISTS covers a catalogue that another program made since the look above.
    s.st->exec("CREATE TABLE IF NOT EXISTS " + schema + "._hq_numbering" + numbering_catalogue_ddl());
    s.numbering_seen.insert(schema);
    return schema + "._hq_numbering";
}

void pkey_numbering::switch_off(session& s, const QStringList& tables) { put_state(s, tables, false); }

void pkey_numbering::switch_on(session& s, const QStringList& tables) { put_state(s, tables, true); }

bool pkey_numbering::is_on(session& s, const QString& table)
{
    session::impl& d = detail::access::of(s);
    const table_place p = place_of(s, table);
    const std::string cat = numbering_catalogue(d, p.schema);
    return cat.empty() || one_number(d, "SELECT coalesce(max(manual), 0) FROM " + cat + " WHERE tbl = " + literal(table)) == 0;
}

long long pkey_numbering::next_key(session& s, const QString& table)
{
    session::impl& d = detail::access::of(s);
    const table_place p = place_of(s, table);
    if (!is_on(s, table))
        return one_number(d, "SELECT coalesce(max(" + p.pkey + "), 0) FROM " + p.qualified) + 1;
    const std::string cat = numbering_catalogue(d, p.schema);
    const long long shift = cat.empty() ? 0 : one_number(d, "SELECT coalesce(max(shift), 0) FROM " + cat + " WHERE tbl = " + literal(table));
    return one_number(d, "SELECT coalesce(max(_recno), 0) FROM " + p.qualified) + 1 + shift;
}

void pkey_numbering::continue_at(session& s, const QString& table, long long next)
{
    if (!is_on(s, table))
        return;  // numbering off goes on above the highest key anyway
    session::impl& d = detail::access::of(s);
    const table_place p = place_of(s, table);
    const std::string cat = make_numbering_catalogue(d, p.schema);
    // Taken from the rows as they are now: with next 121 and a highest _recno of 90 left, the
    // shift becomes 121 - 91 = 30, and next_key gives 90 + 1 + 30 = 121.
    const long long next_recno = one_number(d, "SELECT coalesce(max(_recno), 0) FROM " + p.qualified) + 1;
    d.st->exec("DELETE FROM " + cat + " WHERE tbl = " + literal(table));
    d.st->exec("INSERT INTO " + cat + " (tbl, manual, shift) VALUES (" + literal(table) + ", 0, " + std::to_string(next - next_recno) + ")");
}

}  // namespace db

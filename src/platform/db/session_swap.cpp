#include "platform/db/session.h"

#include <QFileInfo>

#include "platform/db/error.h"
#include "platform/db/store_settings.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/pg_store.h"
#include "platform/db/internal/session_impl.h"

// A session moved to another installation's databases (a house kept in an installation of
// its own): on the files it attaches the other installation's, on the server it takes a
// connection to the other server database and carries its work tables over.
namespace db {

void session::impl::reconnect(const installation& inst)
{
    end_read();
    const store_settings to = store_settings::read(inst.root());
    auto fresh = std::make_unique<pg_store>(to, self->options().busy_timeout_ms);
    const store_dialect dialect = fresh->dialect();
    // The work tables and their rows on the new connection, under the same names.
    std::vector<std::pair<cursor*, long long>> places;
    for (auto& c : cursors) {
        cursor::impl& ci = detail::access::of(*c);
        if (!ci.work)
            continue;
        places.emplace_back(c.get(), c->eof() || c->bof() ? 0 : c->recno());
        fresh->exec(ci.layout->create_table(ci.qualified, ci.nullable, dialect), ci.alias);
        for (int p = 0; p < int(ci.layout->plans().size()); ++p)
            for (const std::string& ddl : {ci.layout->index_ddl(p, ci.schema, ci.qualified, dialect),
                                           ci.layout->unique_ddl(p, ci.schema, ci.qualified, dialect)})
                if (!ddl.empty())
                    fresh->exec(ddl, ci.alias);
        const store::result r = st->rows("SELECT * FROM " + ci.qualified, {}, ci.alias);
        if (r.rows() == 0)
            continue;
        std::string insert = "INSERT INTO " + ci.qualified + " VALUES (";
        for (int k = 0; k < r.columns; ++k)
            insert += k ? ",?" : "?";
        insert += ")";
        std::vector<sql_value> row(size_t(r.columns));
        for (size_t n = 0; n < r.rows(); ++n) {
            for (int k = 0; k < r.columns; ++k)
                row[size_t(k)] = r.is_null(n, k) ? sql_value::null(r.at(n, k).is_text) : r.at(n, k);
            fresh->run(insert, row, ci.alias);
        }
    }
    // What belonged to the old connection goes with it: its statements, its locks, its
    // schemas' probes and the results read through it.
    for (auto& c : cursors)
        detail::access::of(*c).stmts.clear();
    named_locks.clear();
    dbs.clear();
    ++attachments;
    probed.clear();
    kept_results.clear();
    kept_texts.clear();
    kept_calls.clear();
    translations.clear();
    fresh_rows.clear();
    pg = fresh.get();
    st = std::move(fresh);
    server = to;
    self->set_wait_hook(self->options().on_wait);
    for (const QString& dbname : schema::databases())
        database(inst, dbname);
    for (const auto& [c, recno] : places) {
        detail::access::of(*c).reset();
        if (recno > 0)
            c->go_record(recno);
    }
}

// --- other installations -----------------------------------------------------------------

void session::swap_db(const QString& root, const QStringList& keep_aliases)
{
    swap_db(std::make_shared<installation>(root, inst_->schema_ptr()), keep_aliases);
}

void session::swap_db(std::shared_ptr<const installation> other, const QStringList& keep_aliases)
{
    if (d_->level > 0)
        throw error(errc::usage, {}, {}, QStringLiteral("no switch of databases inside a transaction"));
    // On the server a house of another installation lies in another server database: the
    // session takes a connection there (every cursor moves; the guest tables cannot stay
    // behind on a connection the session no longer has).
    const bool reconnect = d_->on_other_server(*other);
    if (!reconnect)
        d_->same_store(*other);
    ++d_->names;
    if (d_->conn)
        for (const QString& dbname : schema::databases())
            if (!QFileInfo::exists(other->database_file(dbname)))
                throw error(errc::io, dbname, {}, QStringLiteral("no database %1").arg(other->database_file(dbname)));
    const auto moves = [&](cursor::impl& ci) {
        return !(ci.work || ci.alias.startsWith(u"w_") || (!reconnect && keep_aliases.contains(ci.alias, Qt::CaseInsensitive)));
    };
    // Buffers and locks go while the connection that holds the locks is there.
    std::vector<QString> orders(d_->cursors.size());
    for (size_t i = 0; i < d_->cursors.size(); ++i) {
        cursor& c = *d_->cursors[i];
        cursor::impl& ci = detail::access::of(c);
        if (!moves(ci))
            continue;
        orders[i] = ci.order_name;
        d_->end_use(c);
        ci.reset();
        d_->forget_backups(c);
    }
    if (reconnect)
        d_->reconnect(*other);
    for (size_t i = 0; i < d_->cursors.size(); ++i) {
        cursor& c = *d_->cursors[i];
        cursor::impl& ci = detail::access::of(c);
        if (!moves(ci))
            continue;
        d_->open_stored(c, *other, ci.table);
        // The other installation's table is used from now on; one held there alone is read
        // all the same (a switch of house never stops half-way).
        ci.in_use = ci.locks && ci.locks->use_table(ci.table, use_kind::shared);
        ci.plan = -1;
        ci.order_name.clear();
        impl::reread_from_top(c, orders[i]);
    }
    inst_ = std::move(other);
    ++d_->swaps;
    d_->detach_unused();
}

}  // namespace db

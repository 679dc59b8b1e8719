#include "platform/db/session.h"

#include <algorithm>
#include <atomic>

#include <QDir>
#include <QFileInfo>

#include "platform/db/error.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/literal_memo.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/process_rules.h"
#include "platform/db/store_settings.h"
#include "platform/db/table_hold.h"

// The session's cursors: stored tables opened under an alias, found, selected and closed,
// and the work cursors made from a template or a layout.
namespace db {

void session::impl::stale(const std::string& qualified)
{
    ++writes[qualified.substr(0, qualified.find('.'))];
    ++table_writes[qualified];
    for (auto& c : cursors)
        if (detail::access::of(*c).qualified == qualified)
            detail::access::of(*c).reload();
}

std::unique_ptr<cursor> session::impl::make_cursor()
{
    ++names;
    auto ci = std::make_unique<cursor::impl>();
    ci->owner = self;
    return std::unique_ptr<cursor>(new cursor(std::move(ci)));
}

void session::impl::open_stored(cursor& c, const installation& inst, const QString& table)
{
    attached& a = database(inst, inst.tables().at(table).database());
    const table_def def = with_added_tags(inst.tables().at(table), a.schema, inst.tables().at(table).database(), true);
    const QString& file = a.file;
    cursor::impl& ci = detail::access::of(c);
    ci.table = def.name();
    ci.database = def.database();
    ci.schema = a.schema;
    ci.sqlname = connection::quote(def.name());
    ci.counted_as.clear();
    ci.qualified = a.schema + "." + ci.sqlname;
    if (conn)
        used_tables.emplace(ci.schema, ci.sqlname);
    ci.locks = a.locks.get();
    ci.layout = layout_for(file, def);
    // The table must be there with the declared columns. (A statement that fails ends
    // the server's transaction: inside one the probe runs under a savepoint.)
    const std::string probe = "SELECT " + ci.layout->select_list() + " FROM " + ci.qualified + " LIMIT 0";
    if (pg && probed.count(probe))
        return;
    const bool probe_point = pg && st->in_transaction();
    try {
        if (probe_point)
            st->exec("SAVEPOINT hq_probe");
        statement q(st->prepare(probe, def.name()), def.name());
        q.step();
        if (probe_point)
            st->exec("RELEASE hq_probe");
        if (pg)
            probed.insert(probe);
    } catch (const error& e) {
        if (probe_point)
            st->exec("ROLLBACK TO hq_probe; RELEASE hq_probe");
        if (!names_refused(e, pg != nullptr))
            throw;   // the store failed (damaged, busy, unreadable, the connection gone): its own error
        throw error(errc::schema, def.name(), {},
                    QStringLiteral("the table does not match its declaration (update the installation): ") + e.cause());
    }
}

bool session::impl::names_refused(const error& e, bool server)
{
    // The probe names the table and its declared columns only: a statement refused on them
    // (SQLite's plain SQL error, the server's class 42, as an unknown relation or column) says
    // the table or a column is not there. Everything else is the store's own failure.
    if (server)
        return e.code() == errc::sql;
    constexpr int sqlite_error = 1;
    return e.code() == errc::engine && (e.engine_code() & 0xff) == sqlite_error;
}

void session::impl::end_use(cursor& c)
{
    cursor::impl& ci = detail::access::of(c);
    if (!ci.in_use)
        return;
    ci.in_use = false;
    try {
        ci.locks->end_use(ci.table, use_kind::shared);
    } catch (...) {
        // a connection that dropped took its uses with it
    }
}

void session::impl::reread_from_top(cursor& c, const QString& order)
{
    cursor::impl& ci = detail::access::of(c);
    ++ci.muted;
    try {
        if (!order.isEmpty() && ci.layout->plan_index(order) >= 0)
            c.set_order(order);
        c.go_top();
    } catch (...) {
        --ci.muted;
        throw;
    }
    --ci.muted;
    ci.notify(event_kind::reread, c.eof() ? 0 : c.recno());
}

// --- cursors -----------------------------------------------------------------------------

void session::set_show_deleted(bool on)
{
    opts_.show_deleted = on;
    for (auto& c : d_->cursors)
        c->set_show_deleted(on);
}

cursor& session::open(const QString& table, const QString& alias)
{
    return open(table, alias, opts_.default_buffering);
}

cursor& session::open(const QString& table, const QString& alias, buffering b) { return open_stored_as(table, alias, b, *inst_); }

cursor& session::open(const QString& table, const QString& alias, std::shared_ptr<const installation> from)
{
    if (d_->needs_side(*from)) {
        const QString folded = (alias.isEmpty() ? table : alias).toLower();
        if (find(folded))
            throw error(errc::usage, folded, {}, QStringLiteral("the alias is in use"));
        cursor& c = d_->side_for(from, opts_).open(table, folded, opts_.default_buffering);
        d_->side_cursors.push_back(&c);
        d_->cursors_changed();
        d_->selected = &c;
        return c;
    }
    cursor& c = open_stored_as(table, alias, opts_.default_buffering, *from);
    d_->others.push_back(std::move(from));  // its schema outlives the cursor
    return c;
}

bool session::impl::needs_side(const installation& from) const
{
    return pg && &from != &self->inst() && !store_settings::read(from.root()).server;
}

session& session::impl::side_for(const std::shared_ptr<const installation>& from, const session_options& opts)
{
    for (side& sd : sides)
        if (sd.inst == from)
            return *sd.s;
    side sd;
    sd.inst = from;
    sd.work = from->folder(QStringLiteral("hqvar")) + QStringLiteral("/work");
    sd.had_work = QFileInfo(sd.work).isDir();
    session_options o = opts;
    // the file's rows are no rows of the installation: its rules read tables the file lacks
    o.triggers = process_rules::none();
    sd.s = std::make_unique<session>(from, o);
    // a side begun inside this session's transaction follows it from the next level on
    for (int k = 0; k < level; ++k)
        sd.s->begin();
    sides.push_back(std::move(sd));
    return *sides.back().s;
}

void session::impl::close_sides()
{
    side_cursors.clear();
    cursors_changed();
    for (side& sd : sides) {
        sd.s.reset();
        if (!sd.had_work)
            QDir().rmdir(sd.work);  // only when empty
    }
    sides.clear();
}

cursor& session::open_stored_as(const QString& table, const QString& alias0, buffering b, const installation& from)
{
    const QString alias = (alias0.isEmpty() ? table : alias0).toLower();
    if (find(alias))
        throw error(errc::usage, alias, {}, QStringLiteral("the alias is in use"));
    auto c = d_->make_cursor();
    cursor::impl& ci = detail::access::of(*c);
    ci.alias = alias;
    ci.mode = b;
    ci.show_deleted = opts_.show_deleted;
    d_->open_stored(*c, from, table);
    // Every open cursor uses its table, so that an exclusive hold (table_hold) knows of it.
    if (ci.locks) {
        if (!ci.locks->use_table(ci.table, use_kind::shared))
            throw error(errc::locked, ci.table, {}, table_hold::refusal(ci.table));
        ci.in_use = true;
    }
    d_->cursors.push_back(std::move(c));
    d_->cursors_changed();
    d_->selected = d_->cursors.back().get();
    return *d_->cursors.back();
}

void session::close(const QString& alias)
{
    for (auto side = d_->side_cursors.begin(); side != d_->side_cursors.end(); ++side)
        if ((*side)->alias().compare(alias, Qt::CaseInsensitive) == 0) {
            cursor* c = *side;
            if (d_->selected == c)
                d_->selected = nullptr;
            d_->side_cursors.erase(side);
            d_->cursors_changed();
            c->owner().close(alias);
            return;
        }
    auto it = std::find_if(d_->cursors.begin(), d_->cursors.end(),
                           [&](const std::unique_ptr<cursor>& c) { return c->alias().compare(alias, Qt::CaseInsensitive) == 0; });
    if (it == d_->cursors.end())
        return;
    cursor* c = it->get();
    detail::access::of(*c).notify(event_kind::closed);
    d_->end_use(*c);
    for (auto& other : d_->cursors)
        other->clear_relation(*c);
    detail::access::of(*c).reset();
    d_->forget_backups(*c);
    if (c->is_work()) {
        // Its statements go with it; those of other cursors stay prepared.
        const std::string table = detail::access::of(*c).qualified;
        d_->st->forget_naming(table);
        d_->st->exec("DROP TABLE IF EXISTS " + table, alias);
    }
    if (d_->selected == c)
        d_->selected = nullptr;
    ++d_->names;
    d_->cursors_changed();
    d_->cursors.erase(it);
    d_->cursors_changed();
    d_->detach_unused();
}

void session::close_all()
{
    while (!d_->side_cursors.empty())
        close(d_->side_cursors.back()->alias());
    while (!d_->cursors.empty())
        close(d_->cursors.back()->alias());
}

bool session::is_open(const QString& alias) const
{
    for (auto& c : d_->cursors)
        if (c->alias().compare(alias, Qt::CaseInsensitive) == 0)
            return true;
    for (cursor* c : d_->side_cursors)
        if (c->alias().compare(alias, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

unsigned long long session::impl::next_cursors_gen()
{
    static std::atomic<unsigned long long> last{0};
    return ++last;
}

unsigned long long session::cursors_number() const { return d_->cursors_gen; }

cursor* session::find(const QString& alias)
{
    // Most aliases the engines look up are literals: the per-thread table by the session's
    // and the characters' addresses answers those while the session's cursors stay the same
    // (their number is drawn for every session from one count, so it names the session too).
    // A literal's characters cannot change and are taken as they stand; any other alias is
    // compared with the cursor's.
    struct found {
        unsigned long long gen = 0;
        cursor* c = nullptr;
    };
    const auto owner = std::uint64_t(reinterpret_cast<std::uintptr_t>(d_.get()));
    auto& r = detail::literal_memo<found, 256>::of(owner, alias);
    if (r.holds(owner, alias) && r.value.gen == d_->cursors_gen
        && (r.known(owner, alias) || r.same(r.value.c->alias(), alias)))
        return r.value.c;
    // Aliases are kept in lower case: a name in lower case (as code writes them) is
    // compared as it stands, which the engines' many lookups by name want fast.
    if (cursor* c = d_->find_alias(alias)) {
        r.keep(owner, alias, found{d_->cursors_gen, c});
        return c;
    }
    return alias.isLower() ? nullptr : d_->find_alias(alias.toLower());
}

cursor* session::impl::find_alias(const QString& folded)
{
    if (!by_alias_valid) {
        by_alias.clear();
        for (auto& c : cursors)
            if (!by_alias.contains(c->alias()))  // the first of an alias, as a walk finds it
                by_alias.insert(c->alias(), c.get());
        for (cursor* c : side_cursors)
            if (!by_alias.contains(c->alias()))
                by_alias.insert(c->alias(), c);
        by_alias_valid = true;
    }
    return by_alias.value(folded, nullptr);
}

cursor& session::at(const QString& alias)
{
    if (cursor* c = find(alias))
        return *c;
    throw error(errc::not_found, alias, {}, QStringLiteral("no cursor of that alias is open"));
}

std::vector<cursor*> session::cursors()
{
    std::vector<cursor*> out;
    for (auto& c : d_->cursors)
        out.push_back(c.get());
    out.insert(out.end(), d_->side_cursors.begin(), d_->side_cursors.end());
    return out;
}

QStringList session::aliases() const
{
    QStringList out;
    for (auto& c : d_->cursors)
        out << c->alias();
    for (cursor* c : d_->side_cursors)
        out << c->alias();
    return out;
}

void session::select(const QString& alias) { d_->selected = &at(alias); }
void session::select(cursor& c) { d_->selected = &c; }
cursor* session::selected() { return d_->selected; }

// --- work cursors ------------------------------------------------------------------------

cursor& session::create_work(const QString& alias, const QString& template_table,
                             const std::vector<field_def>& extra_fields, const std::vector<tag_def>& extra_tags)
{
    table_def def = inst_->tables().at(template_table);
    for (const field_def& f : extra_fields)
        def.add_field(f);
    for (const tag_def& t : extra_tags) {
        def.remove_tag(t.name);
        def.add_tag(t);
    }
    cursor& c = create_work(alias, def);
    detail::access::of(c).table = inst_->tables().at(template_table).name();
    return c;
}

cursor& session::create_work(const QString& alias, const table_def& layout)
{
    const bool again = find(alias) != nullptr;
    cursor& c = d_->create_work(alias, layout, false);
    if (again)
        detail::access::of(c).notify(event_kind::reread);
    return c;
}

cursor& session::remake_work(const QString& alias, const QString& template_table,
                             const std::vector<field_def>& extra_fields, const std::vector<tag_def>& extra_tags)
{
    if (is_open(alias))
        close(alias);
    return create_work(alias, template_table, extra_fields, extra_tags);
}

cursor& session::remake_work(const QString& alias, const table_def& layout)
{
    if (is_open(alias))
        close(alias);
    return create_work(alias, layout);
}

cursor& session::impl::create_work(const QString& alias0, const table_def& layout0, bool nullable)
{
    ++names;
    session* self_ = self;
    auto& opts_ = self_->opts_;
    auto* d_ = this;
    auto settings = [self_]() -> const xbase::settings& { return self_->settings(); };
    auto find = [self_](const QString& a) { return self_->find(a); };
    const QString alias = alias0.toLower();
    cursor* existing = find(alias);
    if (existing) {
        if (!existing->is_work())
            throw error(errc::usage, alias, {}, QStringLiteral("the alias is in use by a table"));
        // Refilled in place: the object, its listeners and relations stay; its rows,
        // buffer, locks and order go with the old table.
        cursor::impl& old = detail::access::of(*existing);
        old.reset();
        forget_backups(*existing);
        st->forget_naming(old.qualified);
        st->exec("DROP TABLE IF EXISTS " + old.qualified, alias);
        old.plan = -1;
        old.order_name.clear();
        old.read_only = false;
        old.nullable = false;
        old.locate_cond = {};
    }
    table_def def = layout0;
    const QString sqlname = QStringLiteral("_w%1").arg(++d_->work_seq);
    def.set_name(sqlname);
    def.set_database(QStringLiteral("temp"));
    auto layout = std::make_shared<table_layout>(def, settings().code_page);
    std::unique_ptr<cursor> made = existing ? nullptr : d_->make_cursor();
    cursor* c = existing ? existing : made.get();
    cursor::impl& ci = detail::access::of(*c);
    ci.alias = alias;
    ci.table = layout0.name().isEmpty() ? alias : layout0.name();
    ci.database = QStringLiteral("temp");
    ci.schema = work_schema();
    ci.sqlname = connection::quote(sqlname);
    ci.counted_as.clear();
    ci.qualified = ci.schema + "." + ci.sqlname;
    ci.layout = layout;
    ci.work = true;
    // Work cursors are written at once, as the session's queries read them.
    ci.mode = buffering::none;
    ci.show_deleted = opts_.show_deleted;
    const store_dialect dialect = st->dialect();
    d_->st->exec(layout->create_table(ci.qualified, nullable, dialect), alias);
    // SQLite names the schema on the index and the bare table after ON; the server puts
    // an index into its table's schema.
    const std::string on = dialect == store_dialect::sqlite ? ci.sqlname : ci.qualified;
    for (int p = 0; p < int(layout->plans().size()); ++p) {
        std::string ddl = layout->index_ddl(p, ci.schema, on, dialect);
        if (!ddl.empty())
            d_->st->exec(ddl, alias);
        ddl = layout->unique_ddl(p, ci.schema, on, dialect);
        if (!ddl.empty())
            d_->st->exec(ddl, alias);
    }
    if (made) {
        d_->cursors.push_back(std::move(made));
        d_->cursors_changed();
    }
    d_->selected = c;
    return *c;
}

}  // namespace db

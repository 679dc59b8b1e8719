#include "platform/db/session.h"

#include <algorithm>
#include <cctype>

#include "platform/db/error.h"
#include "platform/db/internal/code_page_map.h"
#include "platform/db/internal/connection.h"
#include "platform/db/internal/cursor_impl.h"
#include "platform/db/internal/field_codec.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/internal/sql_translator.h"
#include "platform/xbase/convert.h"

// SQL through the session: statements in the layer's portable subset translated onto the
// store's tables, read row by row (read_rows), kept while the files they read stand
// (kept_rows), into a cursor (query), or run as a change with the table's triggers (execute).
namespace db {

namespace {
sql_translator translator_for(session& s, session::impl& d)
{
    return sql_translator(
        [&s, &d](const QString& name) -> std::optional<sql_translator::source> {
            // An open cursor's alias names its table (a work cursor its own rows); one of a
            // side session sends the whole statement there.
            if (cursor* c = s.find(name)) {
                if (&c->owner() != &s)
                    throw session::impl::side_statement{&c->owner()};
                return sql_translator::source{detail::access::of(*c).qualified, detail::access::of(*c).layout, c->is_work() ? c->alias() : c->table()};
            }
            const table_def* def = s.inst().tables().find(name);
            if (!def)
                return std::nullopt;
            session::impl::attached& a = d.database(s.inst(), def->database());
            if (d.conn)
                d.used_tables.emplace(a.schema, connection::quote(def->name()));
            return sql_translator::source{a.schema + "." + connection::quote(def->name()),
                                          d.layout_for(a.file, d.with_added_tags(*def, a.schema, def->database(), true)),
                                          def->name()};
        },
        code_page_map::get(s.settings().code_page), d.st->dialect());
}

void bind_all(prepared& st, const sql_translator::result& r, const QString& table = {})
{
    for (size_t i = 0; i < r.binds.size(); ++i) {
        if (r.bind_null[i])
            st.bind_null(int(i) + 1, r.binds[i].is_text, table);
        else
            st.bind(int(i) + 1, r.binds[i], table);
    }
}

// The same for a read whose caller holds the translation until the statement is reset: the
// texts are bound where they stand, not copied.
void bind_all_held(prepared& st, const sql_translator::result& r)
{
    for (size_t i = 0; i < r.binds.size(); ++i) {
        if (r.bind_null[i])
            st.bind_null(int(i) + 1, r.binds[i].is_text, {});
        else
            st.bind_static(int(i) + 1, r.binds[i], {});
    }
}

// The condition of an UPDATE or DELETE on its own, for the read of the rows it touches: the
// values of SET (the literals among them are bound after the given parameters) are not the
// condition's, so its parameters are numbered afresh from 1 and `used` names, in that order,
// the binds of the translation they stand for.
std::string condition_alone(const std::string& where, std::vector<size_t>& used)
{
    std::string out;
    out.reserve(where.size());
    used.clear();
    char quote = 0;
    for (size_t i = 0; i < where.size(); ++i) {
        const char c = where[i];
        if (quote) {
            out += c;
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?' && i + 1 < where.size() && std::isdigit(static_cast<unsigned char>(where[i + 1]))) {
            size_t n = 0;
            while (i + 1 < where.size() && std::isdigit(static_cast<unsigned char>(where[i + 1])))
                n = n * 10 + size_t(where[++i] - '0');
            auto at = std::find(used.begin(), used.end(), n - 1);
            if (at == used.end())
                at = used.insert(used.end(), n - 1);
            out += "?" + std::to_string(at - used.begin() + 1);
        } else {
            out += c;
        }
    }
    return out;
}

void bind_some(prepared& st, const sql_translator::result& r, const std::vector<size_t>& used, const QString& table)
{
    for (size_t i = 0; i < used.size(); ++i) {
        const size_t b = used[i];
        if (b >= r.binds.size())
            throw error(errc::sql, table, {}, QStringLiteral("a parameter without a value"));
        if (r.bind_null[b])
            st.bind_null(int(i) + 1, r.binds[b].is_text, table);
        else
            st.bind(int(i) + 1, r.binds[b], table);
    }
}

std::vector<xbase::value> read_row(prepared& st, int first, const table_layout& L)
{
    std::vector<xbase::value> row;
    for (int i = 0; i < L.def().field_count(); ++i)
        row.push_back(field_codec::column(st, first + i, L.def().field(i), L.map()));
    return row;
}

// A statement outside the cache, reset when it goes.
struct once {
    std::unique_ptr<prepared> p;
    ~once() { if (p) p->reset(); }
};
}  // namespace

namespace {
// The kept translation of a SELECT for read_rows and read_cells (each text translated once
// for every shape of its values while its names resolve alike); nullptr with `side` set when
// the statement runs in a side session.
std::shared_ptr<sql_translator::result> select_of(session& self, session::impl& d, const QString& sql,
                                                  const std::vector<xbase::value>& params, session*& side)
{
    const code_page_map& map = code_page_map::get(self.settings().code_page);
    std::string key;
    if (sql_translator::shape_key(sql, params, key)) {
        auto it = d.translations.find(key);
        if (it != d.translations.end() && it->second->at == d.names) {
            bool same = true;
            const session::impl::translation& t = *it->second;
            for (size_t i = 0; i < t.r->structural.size() && same; ++i)
                same = params[size_t(t.r->structural[i])] == t.structural[i];
            if (same) {
                sql_translator::rebind(*t.r, params, map);
                return t.r;
            }
        }
    }
    sql_translator tr = translator_for(self, d);
    std::shared_ptr<sql_translator::result> fresh;
    try {
        fresh = std::make_shared<sql_translator::result>(tr.translate(sql, params));
    } catch (const session::impl::side_statement& s) {
        side = s.s;
        return nullptr;
    }
    if (fresh->k != sql_translator::result::kind::select)
        throw error(errc::sql, {}, {}, QStringLiteral("read_rows takes a SELECT; use execute for changes"));
    if (!key.empty()) {
        if (d.translations.size() >= session::impl::translations_kept)
            d.translations.clear();
        auto kept = std::make_shared<session::impl::translation>();
        // translating may have attached a file: the names it saw are the ones now
        kept->at = d.names;
        kept->r = fresh;
        for (int i : fresh->structural)
            kept->structural.push_back(params[size_t(i)]);
        d.translations[key] = kept;
    }
    return fresh;
}
}  // namespace

long long session::read_rows(const QString& sql, const std::vector<xbase::value>& params,
                             const std::function<bool(const std::vector<xbase::value>&)>& row)
{
    session* side = nullptr;
    // held here: a read in the callback may empty the kept translations
    const std::shared_ptr<sql_translator::result> held = select_of(*this, *d_, sql, params, side);
    if (!held)
        return side->read_rows(sql, params, row);
    const sql_translator::result& r = *held;
    const code_page_map& map = code_page_map::get(settings().code_page);
    statement st(d_->st->prepare(r.sql));
    bind_all_held(st.prep(), r);
    std::vector<xbase::value> values(r.columns.size());
    // Short texts of the rows go into shared blocks, small at first: a read of one row
    // whose texts the caller keeps holds little.
    detail::text_arena arena(64);
    long long n = 0;
    while (st.step()) {
        for (size_t i = 0; i < values.size(); ++i)
            field_codec::column_into(st.prep(), int(i), r.columns[i], map, values[i], &arena);
        ++n;
        if (!row(values))
            break;
    }
    return n;
}

struct session::cells::impl {
    prepared& st;
    const std::vector<field_def>& columns;
    const code_page_map& map;
    detail::text_arena& arena;
    // the SQLite statement itself (nullptr on the server): a cell is taken once and then
    // asked for its kind and contents (the connection is used by one thread at a time)
    sqlite3_stmt* native = st.native();
    sqlite3_value* cell(int i) const { return sqlite3_column_value(native, i); }
    column_kind type(int i) const
    {
        return native ? column_kind_of(sqlite3_value_type(cell(i))) : st.column_type(i);
    }
    // the stored number of an integer cell (nothing for another kind)
    bool integer(int i, long long& n) const
    {
        if (!native) {
            if (st.column_type(i) != column_kind::integer)
                return false;
            n = st.column_int(i);
            return true;
        }
        sqlite3_value* v = cell(i);
        if (sqlite3_value_type(v) != SQLITE_INTEGER)
            return false;
        n = sqlite3_value_int64(v);
        return true;
    }
    // the stored bytes of a text column (false: a cell of another kind)
    bool bytes(int i, const char*& t, int& len) const
    {
        if (!field_codec::is_text(columns[size_t(i)]))
            return false;
        if (native) {
            sqlite3_value* v = cell(i);
            if (sqlite3_value_type(v) != SQLITE_TEXT)
                return false;
            t = reinterpret_cast<const char*>(sqlite3_value_text(v));
            len = sqlite3_value_bytes(v);
            return t != nullptr;
        }
        if (st.column_type(i) != column_kind::text)
            return false;
        t = st.column_text(i);
        len = st.column_bytes(i);
        return true;
    }
    // the same of plain ASCII (false also for bytes of the code page's)
    bool ascii(int i, const char*& t, int& len) const { return bytes(i, t, len) && detail::ascii::all(t, len); }
    xbase::value value(int i) const { return field_codec::column(st, i, columns[size_t(i)], map); }
};

bool session::cells::null(int i) const { return d_.type(i) == column_kind::null; }

QString session::cells::text(int i, bool trimmed) const
{
    const char* t = nullptr;
    int len = 0;
    // blanks are ASCII: what is left of the text after them decides
    if (d_.bytes(i, t, len)) {
        if (trimmed) {
            len = detail::ascii::without_trailing_blanks(t, len);
            while (len > 0 && detail::ascii::blank(*t))
                ++t, --len;
        }
        if (detail::ascii::all(t, len))
            return len <= detail::text_arena::longest ? d_.arena.take(t, len) : QString::fromLatin1(t, len);
    }
    // another kind, or bytes of the code page's
    const xbase::value v = d_.value(i);
    const QString out = v.is_text() ? v.text() : QString();
    return trimmed ? out.trimmed() : out;
}

bool session::cells::text_is(int i, QStringView text) const
{
    const char* t = nullptr;
    int len = 0;
    if (d_.ascii(i, t, len))
        return len == text.size() && detail::ascii::same(reinterpret_cast<const char16_t*>(text.utf16()), t, len);
    return this->text(i) == text;
}

xbase::date session::cells::date(int i) const
{
    // a day or a time stored as its number, read without a value
    const xbase::kind k = d_.columns[size_t(i)].type;
    long long n = 0;
    if ((k == xbase::kind::date || k == xbase::kind::datetime) && d_.integer(i, n))
        return k == xbase::kind::date ? xbase::date::from_jdn(n) : xbase::datetime::from_seconds(n).to_date();
    const xbase::value v = d_.value(i);
    return v.is_date() ? v.as_date() : v.is_datetime() ? v.as_datetime().to_date() : xbase::date();
}

xbase::datetime session::cells::datetime(int i) const
{
    const xbase::value v = d_.value(i);
    return v.is_datetime() ? v.as_datetime() : xbase::datetime();
}

xbase::decimal session::cells::number(int i) const
{
    const field_def& f = d_.columns[size_t(i)];
    long long n = 0;
    if (f.type == xbase::kind::number && d_.integer(i, n))
        return xbase::decimal::from_raw(n, f.decimals);
    const xbase::value v = d_.value(i);
    return v.is_numeric() ? v.number() : xbase::decimal(0);
}

bool session::cells::logical(int i) const
{
    const xbase::value v = d_.value(i);
    return v.is_logical() && v.logical();
}

xbase::value session::cells::value(int i) const { return d_.value(i); }

long long session::read_cells(const QString& sql, const std::vector<xbase::value>& params, const std::function<bool(const cells&)>& row)
{
    session* side = nullptr;
    const std::shared_ptr<sql_translator::result> held = select_of(*this, *d_, sql, params, side);
    if (!held)
        return side->read_cells(sql, params, row);
    const sql_translator::result& r = *held;
    statement st(d_->st->prepare(r.sql));
    bind_all_held(st.prep(), r);
    detail::text_arena arena(64);
    const cells::impl d{st.prep(), r.columns, code_page_map::get(settings().code_page), arena};
    const cells c(d);
    long long n = 0;
    while (st.step()) {
        ++n;
        if (!row(c))
            break;
    }
    return n;
}

namespace {
// The text and values of a call as one key; false for a value of a kind it does not spell.
bool text_key(const QString& sql, const std::vector<xbase::value>& params, std::string& key)
{
    key = sql.toStdString();
    for (const xbase::value& v : params) {
        key += '\x1f';
        if (v.is_text())
            key += 'T' + v.text().toStdString();
        else if (v.is_numeric())
            key += 'N' + v.number().to_qstring().toStdString();
        else if (v.is_date())
            key += 'D' + std::to_string(v.as_date().jdn());
        else if (v.is_logical())
            key += v.logical() ? "LT" : "LF";
        else if (v.is_null())
            key += 'U';
        else
            return false;
    }
    return true;
}

// The same values as text_key spells them: the same kind and contents, numbers of the same
// scale too.
bool same_values(const std::vector<xbase::value>& a, const std::vector<xbase::value>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]) || (a[i].is_numeric() && a[i].number().scale() != b[i].number().scale()))
            return false;
    return true;
}
}  // namespace

session::impl::kept_text* session::impl::kept_text_of(const QString& sql, const std::vector<xbase::value>& params)
{
    const auto at = kept_calls.find(sql.constData());
    if (at != kept_calls.end())
        for (const kept_call& c : at->second)
            // the characters held are the caller's (no other text can own them while held);
            // those of a text without an owner (a literal, raw data) are compared with a copy
            if (c.sql.size() == sql.size() && (c.sql.isSharedWith(sql) || c.sql == sql) && same_values(c.params, params))
                return c.memo;
    std::string key;
    if (!text_key(sql, params, key))
        return nullptr;
    kept_text* memo = &kept_texts[key];
    if (kept_calls.size() >= translations_kept)
        kept_calls.clear();
    std::vector<kept_call>& calls = kept_calls[sql.constData()];
    if (calls.size() >= 8)
        calls.erase(calls.begin());
    // a text that owns its characters is held as it is; another's characters are copied
    calls.push_back({sql.isSharedWith(sql) ? sql : QString(sql.constData(), sql.size()), params, memo});
    return memo;
}

const std::vector<std::vector<xbase::value>>& session::kept_rows(const QString& sql, const std::vector<xbase::value>& params)
{
    // The same text with the same values is translated once while its names resolve alike.
    impl::kept_text* memo = d_->level == 0 ? d_->kept_text_of(sql, params) : nullptr;
    std::vector<long long> stamp;
    if (memo && memo->at == d_->names) {
        stamp = d_->kept_stamp(memo->schemas, memo->work, memo->tables);
        const impl::kept& k = memo->rows ? *memo->rows : d_->kept_results[memo->key];
        if (k.stamp == stamp && !k.stamp.empty()) {
            d_->last_kept_read = k.read;
            return k.rows;
        }
    }
    // A text translated while the names resolved as now is read again from its translation
    // (the rows of another desk's commit): only the files' stamps are asked.
    const bool known = memo && memo->at == d_->names && memo->r;
    std::shared_ptr<const sql_translator::result> kept_translation = known ? memo->r : nullptr;
    sql_translator::result fresh;
    if (!known) {
        sql_translator tr = translator_for(*this, *d_);
        try {
            fresh = tr.translate(sql, params);
        } catch (const impl::side_statement& side) {
            d_->last_kept_read = ++d_->kept_reads;  // kept by the other session: new each time here
            return side.s->kept_rows(sql, params);
        }
        if (fresh.k != sql_translator::result::kind::select)
            throw error(errc::sql, {}, {}, QStringLiteral("kept_rows takes a SELECT"));
    }
    const sql_translator::result& r = known ? *kept_translation : fresh;
    auto read = [&](std::vector<std::vector<xbase::value>>& out) {
        out.clear();
        statement st(d_->st->prepare(r.sql));
        bind_all(st.prep(), r);
        const code_page_map& map = code_page_map::get(settings().code_page);
        while (st.step()) {
            std::vector<xbase::value> row(r.columns.size());
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = field_codec::column(st.prep(), int(i), r.columns[i], map);
            out.push_back(std::move(row));
        }
    };
    if (d_->level > 0) {
        read(d_->fresh_rows);
        d_->last_kept_read = ++d_->kept_reads;
        return d_->fresh_rows;
    }
    std::string key;
    std::vector<std::string> schemas, tables;
    bool work = false;
    if (known) {
        key = memo->key;
        schemas = memo->schemas;
        work = memo->work;
        tables = memo->tables;
    } else {
        key = r.sql;
        for (size_t i = 0; i < r.binds.size(); ++i) {
            key += r.bind_null[i] ? "\x1fN" : (r.binds[i].is_text ? "\x1fT" : "\x1fI");
            key += r.binds[i].is_text ? r.binds[i].t.toStdString() : std::to_string(r.binds[i].i);
        }
        // The files the statement reads: the kept rows change only when one of them does.
        schemas = d_->schemas_in(r.sql);
        work = r.sql.find(d_->work_schema() + ".") != std::string::npos;
        // and their tables: a file that counts its changes of each is stamped by the counts
        tables = d_->tables_in(r.sql);
    }
    if (!known)
        stamp = d_->kept_stamp(schemas, work, tables);
    impl::kept& k = known && memo->rows ? *memo->rows : d_->kept_results[key];
    if (k.stamp != stamp || k.stamp.empty()) {
        read(k.rows);
        k.stamp = std::move(stamp);
        k.read = ++d_->kept_reads;
    }
    d_->last_kept_read = k.read;
    if (memo && !known) {
        // Translating may have attached a file: the names it saw are the ones now.
        memo->at = d_->names;
        memo->key = key;
        memo->schemas = std::move(schemas);
        memo->work = work;
        memo->tables = std::move(tables);
        memo->rows = &k;
        memo->r = std::make_shared<const sql_translator::result>(std::move(fresh));
    }
    return k.rows;
}

cursor& session::query(const QString& alias0, const QString& sql, const std::vector<xbase::value>& params, query_mode mode)
{
    const QString alias = alias0.toLower();
    ++d_->names;
    sql_translator tr = translator_for(*this, *d_);
    sql_translator::result r;
    try {
        r = tr.translate(sql, params);
    } catch (const impl::side_statement& side) {
        // the result is a work cursor of the side session, listed here as its others
        cursor& c = side.s->query(alias, sql, params, mode);
        if (std::find(d_->side_cursors.begin(), d_->side_cursors.end(), &c) == d_->side_cursors.end())
            d_->side_cursors.push_back(&c);
        d_->cursors_changed();
        return c;
    }
    if (r.k != sql_translator::result::kind::select)
        throw error(errc::sql, alias, {}, QStringLiteral("a query is a SELECT; use execute for changes"));
    table_def def(alias, QStringLiteral("temp"));
    for (field_def f : r.columns) {
        f.autoinc = false;
        def.add_field(f);
    }
    cursor& c = d_->create_work(alias, def, true);
    cursor::impl& ci = detail::access::of(c);
    ci.read_only = mode == query_mode::read_only;
    ci.nullable = true;
    ci.mode = buffering::none;
    std::string cols;
    for (const field_def& f : r.columns)
        cols += (cols.empty() ? "" : ", ") + connection::quote(f.name);
    try {
        // SQLite numbers the rows as they come; the server is given their numbers, in
        // the order of the result.
        const std::string insert = d_->pg ? "INSERT INTO " + ci.qualified + " (_recno, " + cols
                                                + ") SELECT row_number() OVER (), _q.* FROM (" + r.sql + ") AS _q"
                                          : "INSERT INTO " + ci.qualified + " (" + cols + ") " + r.sql;
        once st{d_->st->prepare_once(insert, alias)};
        bind_all(*st.p, r, alias);
        while (st.p->step(alias)) {
        }
    } catch (...) {
        close(alias);
        throw;
    }
    impl::reread_from_top(c);
    return c;
}

long long session::execute(const QString& sql, const std::vector<xbase::value>& params)
{
    sql_translator tr = translator_for(*this, *d_);
    sql_translator::result r;
    try {
        r = tr.translate(sql, params);
    } catch (const impl::side_statement& side) {
        return side.s->execute(sql, params);
    }
    using K = sql_translator::result::kind;
    if (r.k == K::select)
        throw error(errc::sql, {}, {}, QStringLiteral("execute takes INSERT, UPDATE or DELETE; use query for a SELECT"));
    const table_layout& L = *r.target.layout;
    const QString& table = r.target.table;
    if (r.k == K::insert) {
        // Through a cursor of its own, so that numbering, keys and triggers are those of a save.
        cursor* work = find(table);
        const bool own = !(work && work->is_work());
        static int seq = 0;
        const QString alias = QStringLiteral("_insert%1").arg(++seq);
        cursor& c = own ? open(table, alias, buffering::table) : *work;
        cursor* was_selected = d_->selected;
        try {
            buffering before = c.buffer_mode();
            if (!own)
                detail::access::of(c).mode = buffering::table;
            c.append();
            for (size_t i = 0; i < r.insert_fields.size(); ++i)
                c.replace(r.insert_fields[i], r.insert_values[i]);
            try {
                c.save_row();
            } catch (...) {
                if (!own) {
                    c.revert_row();
                    detail::access::of(c).mode = before;
                }
                throw;
            }
            if (!own)
                detail::access::of(c).mode = before;
        } catch (...) {
            if (own)
                close(alias);
            d_->selected = was_selected;
            throw;
        }
        if (own)
            close(alias);
        d_->selected = was_selected;
        return 1;
    }
    const trigger_set* triggers = opts_.triggers.get();
    const bool run_triggers = triggers && triggers->concerns(table);
    // The rows are read one by one only for the triggers and for the maintained columns an
    // assigned field may change (a delete changes none: it only marks the rows).
    bool maintains = false;
    for (const auto& m : L.maintained_columns())
        for (int f : r.set_fields)
            maintains = maintains || m.reads[size_t(f)];
    const bool need_rows = run_triggers || maintains;
    const bool work_table = r.target.qualified.rfind(d_->work_schema() + ".", 0) == 0;
    const std::string where = "_del = 0 AND (" + r.where + ")";
    std::string cols;
    for (const field_def& f : L.def().fields())
        cols += ", " + connection::quote(f.name);
    transaction_guard tx(*this, table);
    if (!work_table)
        d_->will_write(r.target.qualified.substr(0, r.target.qualified.find('.')), r.target.qualified, table);
    long long processed = 0;
    std::vector<std::pair<long long, std::vector<xbase::value>>> old_rows;
    if (need_rows) {
        std::vector<size_t> used;
        const std::string cond = condition_alone(where, used);
        once st{d_->st->prepare_once("SELECT _recno" + cols + " FROM " + r.target.qualified + " WHERE " + cond, table)};
        bind_some(*st.p, r, used, table);
        while (st.p->step(table))
            old_rows.emplace_back(st.p->column_int(0), read_row(*st.p, 1, L));
    }
    std::string upd = "UPDATE " + r.target.qualified + " SET "
                      + (r.k == K::update ? r.set + ", _ver = _ver + 1" : std::string("_del = 1, _ver = _ver + 1"))
                      + " WHERE " + where;
    {
        once st{d_->st->prepare_once(upd, table)};
        bind_all(*st.p, r, table);
        while (st.p->step(table)) {
        }
    }
    processed = d_->st->changes();
    if (need_rows) {
        std::string set;
        for (const auto& m : L.maintained_columns())
            set += (set.empty() ? "" : ", ") + connection::quote(m.column) + " = ?";
        for (auto& [recno, before] : old_rows) {
            statement sel(d_->st->prepare("SELECT _recno" + cols + " FROM " + r.target.qualified + " WHERE _recno = ?", table),
                          table);
            sel.bind(1, recno);
            if (!sel.step())
                continue;
            std::vector<xbase::value> after = read_row(sel.prep(), 1, L);
            sel.reset();
            if (!set.empty()) {
                std::vector<sql_value> maint;
                L.compute_maintained(after, maint);
                statement m(d_->st->prepare("UPDATE " + r.target.qualified + " SET " + set + " WHERE _recno = ?", table), table);
                int idx = 1;
                for (const sql_value& v : maint)
                    m.bind(idx++, v);
                m.bind(idx, recno);
                m.run();
            }
            if (run_triggers) {
                row_image old_img(L.def(), before, recno), new_img(L.def(), after, recno);
                trigger_kind k = r.k == K::update ? trigger_kind::update : trigger_kind::remove;
                trigger_event ev{k, table, &old_img, k == trigger_kind::remove ? nullptr : &new_img, *this};
                if (!triggers->run(ev))
                    throw error(errc::refused, table, QString::number(recno),
                                QStringLiteral("the change was refused by a table trigger"));
                if (!work_table)
                    d_->note_written(ev, r.target.layout);
            }
        }
    }
    d_->stale(r.target.qualified);
    tx.commit();
    return processed;
}

namespace {
int declared_width(const installation& inst, const QString& table, const QString& field)
{
    const table_def& def = inst.tables().at(table);
    const int i = def.field_index(field);
    if (i < 0)
        throw error(errc::not_found, table, {}, QStringLiteral("no field %1").arg(field));
    return def.field(i).width;
}
}  // namespace

int session::width_of(const QString& table, const QString& field) const { return declared_width(inst(), table, field); }

QString session::padded(const QString& table, const QString& field, const QString& text) const
{
    return xbase::padr(text, declared_width(inst(), table, field));
}

QString session::right_aligned(const QString& table, const QString& field, const QString& text) const
{
    return xbase::padl(text.trimmed(), declared_width(inst(), table, field));
}

}  // namespace db

// nelv: pools and the lookups of texts, rules and codes.
#include "framework/nelv.h"

#include <algorithm>

#include "data/schema_loader.h"
#include "framework/config_names.h"
#include "framework/globals.h"
#include "framework/nelv_impl.h"
#include "framework/security_level.h"
#include "platform/db/data_stamp.h"
#include "platform/db/error.h"
#include "platform/os/clock.h"

Q_LOGGING_CATEGORY(lc_config, "hq.config")

using namespace nelv_keys;

namespace {
const QString& table_name(nelv_table t);  // below
}  // namespace

namespace nelv_keys {

namespace {
key_parts declared_parts(const QString& table)
{
    const auto width = [&](const char* field) {
        try {
            return data::schema_loader::declared_width(table, QString::fromLatin1(field));
        } catch (const db::error&) {
            return 0;  // the table has no such part
        }
    };
    key_parts k;
    k.org = width("org");
    k.firm = width("firm");
    k.section = width("section");
    k.pool = width("pool");
    k.form = width("form");
    k.field = width("field");
    k.code = width("code");
    k.language = width("language");
    k.bound = width("afrom");
    k.page = width("errorp");
    return k;
}
}  // namespace

const key_parts& key_parts::of(nelv_table t)
{
    static const std::array<key_parts, nelv_tables> parts = [] {
        std::array<key_parts, nelv_tables> p;
        for (int i = 0; i < nelv_tables; ++i)
            p[size_t(i)] = declared_parts(table_name(nelv_table(i)));
        return p;
    }();
    return parts[size_t(t)];
}

const key_parts& key_parts::counters()
{
    static const key_parts parts = declared_parts(QStringLiteral("c_number"));
    return parts;
}

QString language(const QString& lang)
{
    return key(blank(lang) ? framework::g().inst.g_language : lang, key_parts::of(nelv_table::label).language);
}

bool marked(const db::cursor& c)
{
    const int i = c.field_index(QStringLiteral("delete"));
    return i >= 0 && c.get_text(i).startsWith(u'Y');
}

QString text(const db::cursor& c, const char* field)
{
    if (c.eof() || c.bof())
        return {};
    const int i = c.field_index(QString::fromLatin1(field));
    return i < 0 ? QString() : c.get_text(i);
}

namespace {
bool same_key(const db::cursor& c, const QString& key)
{
    if (c.eof() || c.bof())
        return false;
    const xbase::value k = c.key_value();
    return k.is_text() && xbase::text_exact_equal(k.text(), key);
}
}  // namespace

bool seek_live(db::cursor& c, const QString& key)
{
    if (!c.seek(key, db::seek_mode::exact))
        return false;
    while (same_key(c, key)) {
        if (!marked(c))
            return true;
        c.skip(1);
    }
    return false;
}

bool seek_row(db::cursor& c, const QString& key)
{
    return c.seek(key, db::seek_mode::exact);
}

}  // namespace nelv_keys

// --- rows found ---------------------------------------------------------------------

std::shared_ptr<const nelv_row> nelv_row::read(const db::cursor& c, const QString& key)
{
    auto r = std::make_shared<nelv_row>();
    r->recno = c.recno();
    r->key = key;
    const int n = c.field_count();
    r->values.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        r->values.push_back(c.get(i));
    return r;
}

QString nelv_row::text(const db::cursor& layout, const char* field) const
{
    const int i = layout.field_index(QString::fromLatin1(field));
    if (i < 0 || size_t(i) >= values.size() || !values[size_t(i)].is_text())
        return {};
    return values[size_t(i)].text();
}

xbase::decimal nelv_row::number(const db::cursor& layout, const char* field) const
{
    const int i = layout.field_index(QString::fromLatin1(field));
    if (i < 0 || size_t(i) >= values.size() || !values[size_t(i)].is_numeric())
        return {};
    return values[size_t(i)].number();
}

xbase::datetime nelv_row::stamp(const db::cursor& layout, const char* field) const
{
    const int i = layout.field_index(QString::fromLatin1(field));
    if (i < 0 || size_t(i) >= values.size())
        return {};
    const xbase::value& v = values[size_t(i)];
    if (v.is_datetime())
        return v.as_datetime();
    if (v.is_date())
        return v.as_date().empty() ? xbase::datetime() : xbase::datetime::from_parts(v.as_date());
    return {};
}

// --- rule row ----------------------------------------------------------------------

nelv_rule nelv_rule::read(const db::cursor& layout, const nelv_row& row)
{
    auto t = [&](const char* f) { return row.text(layout, f); };
    auto n = [&](const char* f) { return row.number(layout, f); };
    auto dt = [&](const char* f) { return row.stamp(layout, f); };
    nelv_rule r;
    r.pool = t("pool");
    r.form = t("form");
    r.field = t("field");
    r.checktype = t("checktype");
    r.dis_error = t("dis_error");
    r.nulla = t("nulla");
    r.range = t("range");
    r.afrom = t("afrom");
    r.ato = t("ato");
    r.nfrom = n("nfrom");
    r.nto = n("nto");
    r.dfrom = dt("dfrom");
    r.dto = dt("dto");
    r.adefault = t("adefault");
    r.ndefault = n("ndefault");
    r.ddefault = dt("ddefault");
    r.apool = t("apool");
    r.aform = t("aform");
    r.afield = t("afield");
    r.errorf = t("errorf");
    r.errorp = t("errorp");
    return r;
}

bool nelv_rule::names_list() const
{
    return !blank(apool) || !blank(aform) || !blank(afield);
}

QString nelv_rule::list_key() const
{
    if (names_list())
        return key_parts::of(nelv_table::code).list(apool, aform, afield);
    return key_parts::of(nelv_table::code).list({}, {}, field);
}

// --- expressions -------------------------------------------------------------------

nelv::impl::eval_result nelv::impl::evaluate(nelv& self, const QString& text, const xbase::value& w)
{
    if (!ctx) {
        ctx = std::make_unique<expr::context>(self.s_.settings());
        ctx->set_clock([] { return os::clock::now(); });
        w_value = &ctx->variable(QStringLiteral("w_value"));
        ctx->add_resolver(framework::globals_resolver());
        ctx->add_resolver([this](const expr::name_ref& n) -> expr::binding_ptr {
            return owner_resolver ? owner_resolver(n) : nullptr;
        });
        ctx->add_resolver(framework::fields_resolver(self.s_));
    }
    eval_result r;
    try {
        auto it = programs.find(text);
        if (it == programs.end())
            it = programs.insert(text, expr::program::compile_expression(text));
        *w_value = w;
        r.value = it->run(*ctx);
    } catch (const expr::syntax_error& e) {
        r.error = e.message();
    } catch (const expr::runtime_error& e) {
        r.error = e.message();
    } catch (const db::error& e) {
        r.error = e.message();
    } catch (const std::exception& e) {
        r.error = QString::fromUtf8(e.what());
    }
    return r;
}

// --- object ------------------------------------------------------------------------

nelv::nelv(db::session& s, owner_info owner) : s_(s), owner_(std::move(owner)), d_(std::make_unique<impl>())
{
    const key_parts& house = key_parts::of(nelv_table::pool);
    owner_.corg = key(owner_.corg, house.org);
    owner_.cfirm = key(owner_.cfirm, house.firm);
}

nelv::~nelv()
{
    d_->release();
}

QString nelv::form_key() const
{
    return key_parts::of(nelv_table::check).form_name(owner_.form_name);
}

void nelv::set_resolver(resolver r)
{
    d_->owner_resolver = std::move(r);
    if (d_->ctx)
        d_->ctx->clear_bindings();
}

namespace {

// `form` is the owner's form key (nelv::form_key), when the caller has it already.
bool house_scoped(const nelv& n, const QString& form)
{
    return n.owner().lorgfirm && form != key_parts::of(nelv_table::check).form_name(QStringLiteral("screen"));
}

bool house_scoped(const nelv& n) { return n.owner().lorgfirm && house_scoped(n, n.form_key()); }

// The configuration tables are kept in their lkey order; a cursor the form opened itself
// is used as it stands.
db::cursor& config_cursor(db::session& s, const QString& table)
{
    db::cursor* c = s.find(table);
    if (!c) {
        db::cursor* selected = s.selected();
        c = &s.open(table, table);
        if (selected)
            s.select(*selected);
    }
    if (c->order().compare(QLatin1String("lkey"), Qt::CaseInsensitive) != 0)
        c->set_order(QStringLiteral("lkey"));
    return *c;
}

const QString& table_name(nelv_table t)
{
    static const QString names[nelv_tables] = {QStringLiteral("c_label"), QStringLiteral("c_check"),
                                               QStringLiteral("c_check_d"), QStringLiteral("c_code"),
                                               QStringLiteral("c_code_d"), QStringLiteral("c_pool")};
    return names[int(t)];
}

// Keys asked for but never found (typed codes) are kept too; past this many a table's
// kept lookups start afresh.
constexpr int kept_most = 4096;

// Whether the kept lookups of a table still hold: the table unchanged since they were read,
// by its change count where its file keeps one (hqfix/changes.sql: a commit to the file's
// other tables, an audit record, leaves them kept), else by the file's stamp. This session's
// part is asked at every lookup (it costs nothing); the file's, which takes its lock, once
// per read transaction or call, else at every lookup. A caller that checks several tables at
// once hands the same `asked` to each: their file is asked once (while this session has not
// written it since).
void check_stamp(db::session& s, nelv_kept& k, const db::cursor& c, unsigned long long call, asked_stamp* asked = nullptr)
{
    nelv_found& in = *k.in;
    const unsigned long long own = db::own_writes(s, c);
    const unsigned long long reading = db::read_transaction_number(s);
    if (in.stamped && own == in.own
        && ((reading != 0 && reading == k.checked_in) || (call != 0 && call == k.checked_call)))
        return;
    unsigned long long stamp;
    const bool counted = db::table_counted(s, c);
    if (asked && asked->of && asked->own == own && asked->counted == counted && db::same_file(*asked->of, c)) {
        stamp = counted ? db::table_stamp(s, c, true) : asked->stamp;
    } else {
        stamp = db::table_stamp(s, c);
        if (asked)
            *asked = {&c, stamp, own, counted};
    }
    if (!in.stamped || stamp != in.stamp || in.found.size() > kept_most) {
        in.clear();
        in.stamp = stamp;
        in.stamped = true;
    }
    in.own = own;
    k.checked_in = reading;
    k.checked_call = call;
}

// The session's kept lookups of table `t` (nelv_found), for a cursor of the table: emptied
// when they were read through a cursor of another layout or one that keeps to a scope.
std::shared_ptr<nelv_found> session_found(db::session& s, nelv_table t, const db::cursor& c)
{
    using tables = std::array<std::shared_ptr<nelv_found>, nelv_tables>;
    std::shared_ptr<void>& slot = db::connection_kept(s, "nelv lookups");
    if (!slot)
        slot = std::make_shared<tables>();
    std::shared_ptr<nelv_found>& in = (*std::static_pointer_cast<tables>(slot))[size_t(t)];
    if (!in)
        in = std::make_shared<nelv_found>();
    const db::table_def& def = c.def();
    bool same = in->fields.size() == def.field_count();
    for (int i = 0; same && i < def.field_count(); ++i)
        same = in->fields[i] == def.field(i).name;
    if (!same) {
        in->clear();
        in->fields.clear();
        for (const db::field_def& f : def.fields())
            in->fields << f.name;
    }
    if (c.has_scope())
        in->clear();
    return in;
}

}  // namespace

db::cursor& nelv::impl::cursor(nelv& self, nelv_table t)
{
    db::cursor& c = config_cursor(self.s_, table_name(t));
    nelv_kept& k = kept[size_t(t)];
    if (k.c == &c)
        return c;
    if (k.c)
        k.c->unlisten(k.listener);  // alive: the watch below forgets a cursor that goes
    forget(k);
    k.c = &c;
    k.in = session_found(self.s_, t, c);
    // The listener holds the one reference to `watch`, which forgets the cursor when the
    // cursor drops the listener: at its close, also when the session ends first. What was
    // found stays with the session's lookups: a close changes nothing of the file.
    struct watch {
        explicit watch(nelv_kept* k) : at(k) {}
        watch(const watch&) = delete;
        watch& operator=(const watch&) = delete;
        nelv_kept* at;
        ~watch() { at->c = nullptr; }
    };
    auto w = std::make_shared<watch>(&k);
    k.listener = c.listen([w](const db::cursor_event& e) {
        nelv_kept* at = w->at;
        if (at->placing)
            return;
        if (e.kind == db::event_kind::order_changed && at->in)
            at->in->clear();  // a scope may keep rows out of the seeks
        at->row.reset();
        at->missed = false;
    });
    return c;
}

void nelv::impl::forget(nelv_kept& k)
{
    k.in.reset();
    k.checked_in = k.checked_call = 0;
    k.row.reset();
    k.missed = false;
}

void nelv::impl::release()
{
    for (nelv_kept& k : kept)
        if (k.c)
            k.c->unlisten(k.listener);
}

// The rules of one form are asked for field by field (every field's default for a new
// record, every field's check at a save), most of them for fields that have none: the second
// question of a form's (pool and form) since the kept lookups were last cleared reads all of
// its rules in one walk and keeps them, which answers the others, found or not, without a
// seek. The first is left to the key's own seek (false, the form marked as asked): a single
// rule asked after another desk's commit needs its one row, not the form's. False also when
// the walk cannot stand for the seeks (a key of another width, more rows than are kept).
bool nelv::impl::key_range(nelv_kept& k, db::cursor& c, const QString& key)
{
    const key_parts& rules = key_parts::of(nelv_table::check);
    const qsizetype form_part = rules.pool + rules.form, rule_key = form_part + rules.field;
    constexpr int most = 512;
    if (key.size() != rule_key)
        return false;
    const QString range = key.left(form_part);
    if (k.in->ranges.contains(range))
        return true;
    if (k.in->found.size() + most > kept_most)
        return false;
    if (!k.in->asked.contains(range)) {
        k.in->asked.insert(range);
        return false;
    }
    QHash<QString, std::shared_ptr<const nelv_row>> rows;
    int n = 0;
    bool whole = true;
    c.scan_under(range, [&](db::cursor& row) {
        const xbase::value v = row.key_value();
        if (!v.is_text() || v.text().size() != rule_key || ++n > most) {
            whole = false;
            return false;
        }
        // the first live row of a key, as seek_live finds it
        if (!nelv_keys::marked(row) && !rows.contains(v.text()))
            rows.insert(v.text(), nelv_row::read(row, v.text()));
        return true;
    });
    if (!whole)
        return false;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        k.in->found.insert(it.key(), it.value());
    k.in->ranges.insert(range);
    return true;
}

bool nelv::impl::kept_current(nelv& self, nelv_table t)
{
    db::cursor& c = cursor(self, t);
    // A table with changes in its buffer is read as it stands, and nothing of it is kept.
    if (c.has_pending())
        return false;
    // Within a call the tables of one file (the rule, then its code) are checked by one
    // question to the file.
    if (calls > 0 && call_asked_number != call_number) {
        call_asked = {};
        call_asked_number = call_number;
    }
    // the cursor it was asked through is still one of this object's (compared, not read)
    if (call_asked.of && std::none_of(kept.begin(), kept.end(), [&](const nelv_kept& o) { return o.c == call_asked.of; }))
        call_asked = {};
    check_stamp(self.s_, kept[size_t(t)], c, calls > 0 ? call_number : 0, calls > 0 ? &call_asked : nullptr);
    return true;
}

bool nelv::impl::find(nelv& self, nelv_table t, const QString& key, bool live)
{
    db::cursor& c = cursor(self, t);
    nelv_kept& k = kept[size_t(t)];
    const bool keep = kept_current(self, t);
    if (keep) {
        if (const auto it = k.in->found.constFind(key); it != k.in->found.constEnd()) {
            k.row = *it;
            k.missed = !*it;
            return bool(*it);
        }
        if (t == nelv_table::check && live && key_range(k, c, key)) {
            const auto it = k.in->found.constFind(key);
            k.row = it == k.in->found.constEnd() ? nullptr : *it;
            k.missed = !k.row;
            return bool(k.row);
        }
    }
    const bool hit = live ? seek_live(c, key) : seek_row(c, key);
    std::shared_ptr<const nelv_row> row = hit ? nelv_row::read(c, key) : nullptr;
    if (keep)
        k.in->found.insert(key, row);
    k.row = std::move(row);
    k.missed = !hit;
    return hit;
}

QString nelv::impl::text(nelv& self, nelv_table t, const char* field)
{
    const db::cursor& c = cursor(self, t);
    const nelv_kept& k = kept[size_t(t)];
    if (k.row)
        return k.row->text(c, field);
    return k.missed ? QString() : nelv_keys::text(c, field);
}

db::cursor& nelv::impl::placed(nelv& self, nelv_table t)
{
    db::cursor& c = cursor(self, t);
    nelv_kept& k = kept[size_t(t)];
    if (!k.row || (c.on_row() && c.recno() == k.row->recno))
        return c;
    const std::shared_ptr<const nelv_row> row = k.row;
    struct placing {
        bool& on;
        explicit placing(bool& b) : on(b) { on = true; }
        ~placing() { on = false; }
    };
    try {
        const placing p(k.placing);
        c.go_record(row->recno);
        return c;
    } catch (const db::error& e) {
        if (e.code() != db::errc::not_found)
            throw;
    }
    // The row went meanwhile: the cursor shows what a seek finds now.
    seek_live(c, row->key);
    return c;
}

nelv::call::call(nelv* n) : n_(n)
{
    if (n_ && n_->d_->calls++ == 0)
        ++n_->d_->call_number;
}

nelv::call::~call()
{
    if (n_)
        --n_->d_->calls;
}

unsigned long long nelv::config_state()
{
    static constexpr std::array<nelv_table, 4> tables{nelv_table::check, nelv_table::code, nelv_table::code_d, nelv_table::pool};
    const unsigned long long reading = db::read_transaction_number(s_);
    const unsigned flags = unsigned(owner_.lorgfirm) + 2u * unsigned(cpool_st) + 4u * unsigned(pool_field_st);
    nelv_state_asked& a = d_->state_asked;
    // Asked again in the same read transaction (no other desk's commit shows, and a write of
    // this session ends the transaction): the answer stands while the tables' cursors, their
    // buffers and lookups and the owner are as they were.
    const auto stands = [&] {
        if (reading == 0 || a.reading != reading || a.flags != flags)
            return false;
        for (size_t i = 0; i < tables.size(); ++i) {
            const nelv_kept& k = d_->kept[size_t(tables[i])];
            if (!k.c || k.c != a.cursors[i] || k.c->has_pending() || k.in.get() != a.in[i] || !k.in->stamped ||
                k.in->stamp != a.stamps[i])
                return false;
        }
        return owner_.form_name == a.form_name && owner_.corg == a.corg && owner_.cfirm == a.cfirm && cpool == a.cpool;
    };
    if (stands())
        return a.value;
    a.reading = 0;
    unsigned long long h = 1469598103934665603ull;
    auto mix = [&h](unsigned long long v) {
        h ^= v;
        h *= 1099511628211ull;
    };
    asked_stamp asked;
    for (nelv_table t : tables) {
        const db::cursor& c = d_->cursor(*this, t);
        if (c.has_pending())
            return 0;
        nelv_kept& k = d_->kept[size_t(t)];
        check_stamp(s_, k, c, d_->calls > 0 ? d_->call_number : 0, &asked);
        mix(k.in->stamp);
    }
    mix(qHash(owner_.form_name));
    mix(qHash(owner_.house().key() + cpool));
    mix(flags);
    const unsigned long long state = h == 0 ? 1 : h;
    for (size_t i = 0; i < tables.size(); ++i) {
        const nelv_kept& k = d_->kept[size_t(tables[i])];
        a.cursors[i] = k.c;
        a.in[i] = k.in.get();
        a.stamps[i] = k.in->stamp;
    }
    a.form_name = owner_.form_name;
    a.corg = owner_.corg;
    a.cfirm = owner_.cfirm;
    a.cpool = cpool;
    a.flags = flags;
    a.value = state;
    a.reading = reading;
    return state;
}

db::cursor& nelv::c_label() { return d_->placed(*this, nelv_table::label); }
db::cursor& nelv::c_check() { return d_->placed(*this, nelv_table::check); }
db::cursor& nelv::c_check_d() { return d_->placed(*this, nelv_table::check_d); }
db::cursor& nelv::c_code() { return d_->placed(*this, nelv_table::code); }
db::cursor& nelv::c_code_d() { return d_->placed(*this, nelv_table::code_d); }
db::cursor& nelv::c_pool() { return d_->placed(*this, nelv_table::pool); }
db::cursor& nelv::c_number() { return config_cursor(s_, QStringLiteral("c_number")); }

void nelv::set_house(const QString& org, const QString& firm)
{
    const key_parts& house = key_parts::of(nelv_table::pool);
    owner_.corg = key(org, house.org);
    owner_.cfirm = key(firm, house.firm);
    if (pool_st)
        setpool();
}

// --- pools -------------------------------------------------------------------------

void nelv::init()
{
    if (house_scoped(*this))
        initpool();
}

void nelv::initpool()
{
    db::cursor* selected = s_.selected();
    db::cursor& p = c_pool();
    const long long at = p.eof() ? 0 : p.recno();
    pool_st = p.go_top();
    pool_field_st = false;
    if (pool_st) {
        const int f = p.field_index(QStringLiteral("field"));
        p.scan({}, [&](db::cursor& c) {
            if (!blank(c.get_text(f)))
                pool_field_st = true;
            return !pool_field_st;
        });
        setpool();
    }
    if (at > 0)
        p.go_record(at);
    if (selected)
        s_.select(*selected);
}

void nelv::setpool()
{
    const key_parts& pools = key_parts::of(nelv_table::pool);
    if (d_->find(*this, nelv_table::pool, owner_.house().key() + pools.field_name({}))) {
        cpool = pools.pool_part(d_->text(*this, nelv_table::pool, "pool"));
        cpool_st = true;
    } else {
        cpool = pools.pool_part({});
        cpool_st = false;
    }
}

void nelv::readpool(const QString& field)
{
    if (pool_field_st && !blank(field)) {
        const key_parts& pools = key_parts::of(nelv_table::pool);
        if (d_->find(*this, nelv_table::pool, owner_.house().key() + pools.field_name(field))) {
            wpool = pools.pool_part(d_->text(*this, nelv_table::pool, "pool"));
            wpool_st = true;
            return;
        }
    }
    wpool = cpool;
    wpool_st = cpool_st;
}

// --- texts and rules ---------------------------------------------------------------

namespace {

// The fallback order of texts and rules: (pool, form), (pool, blank form) when a pool is
// in effect on a house-scoped form, then (no pool, form), (no pool, blank form).
template <class Seek, class Make>
bool pooled_lookup(nelv& n, const key_parts& parts, Seek seek_live, const QString& field, Make make_key)
{
    // asked for every field of a record at a save: the form's key is made once
    const QString form = n.form_key();
    const bool scoped = house_scoped(n, form);
    if (scoped)
        n.readpool(field);
    else
        n.wpool_st = false;
    // the blank pool and form as the table declares them
    const QString no_form = parts.form_name({});
    const QString no_pool = parts.pool_part({});
    if (scoped && n.wpool_st) {
        if (seek_live(make_key(n.wpool, form)) || seek_live(make_key(n.wpool, no_form)))
            return true;
    }
    return seek_live(make_key(no_pool, form)) || seek_live(make_key(no_pool, no_form));
}

}  // namespace

bool nelv::readlabel(const QString& section, const QString& field)
{
    read_label = false;
    const key_parts& labels = key_parts::of(nelv_table::label);
    const QString f = labels.field_name(field);
    const QString sec = key(section, labels.section);
    const QString lang = language({});
    read_label = pooled_lookup(
        *this, labels, [&](const QString& k) { return d_->find(*this, nelv_table::label, k); }, field,
        [&](const QString& pool, const QString& form) { return sec + pool + form + f + lang; });
    return read_label;
}

QString nelv::form_text(const QString& form, const QString& section, const QString& field, const char* column)
{
    const QString own = owner_.form_name;
    owner_.form_name = form;
    QString out;
    if (readlabel(section, field))
        if (const std::optional<xbase::value> v = found_label(column); v && v->is_text())
            out = xbase::rtrim(v->text());
    owner_.form_name = own;
    return out;
}

// A save checks every field of its record, and the reservation's checks every field of every
// path, each through up to four keys of the pooled fallbacks: the answer of a field is kept,
// with what the lookups left behind them (the rows found, the working pool), while the rule
// and pool lookups it was made of stand and the form, house and pool are the same.
bool nelv::impl::kept_rule(nelv& self, const QString& field)
{
    nelv_rule_answers& a = rule_answers;
    if (a.corg != self.owner_.corg || a.cfirm != self.owner_.cfirm || a.cpool != self.cpool || a.cpool_st != self.cpool_st ||
        a.pool_field_st != self.pool_field_st || a.lorgfirm != self.owner_.lorgfirm) {
        a = {};
        return false;
    }
    if (!kept_current(self, nelv_table::check))
        return false;
    const nelv_kept& checks = kept[size_t(nelv_table::check)];
    if (checks.in != a.check_in || checks.in->generation != a.check_generation)
        return false;
    const auto it = a.by_field.constFind(self.owner_.form_name + u'\n' + field);
    if (it == a.by_field.constEnd())
        return false;
    const nelv_rule_answer& r = *it;
    if (r.pool_asked) {
        if (!kept_current(self, nelv_table::pool))
            return false;
        const nelv_kept& pools = kept[size_t(nelv_table::pool)];
        if (pools.in != a.pool_in || pools.in->generation != a.pool_generation)
            return false;
        kept[size_t(nelv_table::pool)].row = r.pool_row;
        kept[size_t(nelv_table::pool)].missed = r.pool_missed;
    }
    if (r.scoped) {
        self.wpool = r.wpool;
        self.wpool_st = r.wpool_st;
    } else {
        self.wpool_st = false;
    }
    kept[size_t(nelv_table::check)].row = r.row;
    kept[size_t(nelv_table::check)].missed = !r.row;
    rule = r.rule;
    self.read_check = bool(r.row);
    return true;
}

void nelv::impl::keep_rule(nelv& self, const QString& field, bool scoped)
{
    const nelv_kept& checks = kept[size_t(nelv_table::check)];
    const nelv_kept& pools = kept[size_t(nelv_table::pool)];
    // an answer read from a buffer with changes, or from a table that is not kept, is not kept
    if (!checks.in || cursor(self, nelv_table::check).has_pending())
        return;
    const bool pool_asked = scoped && self.pool_field_st && !blank(field);
    if (pool_asked && (!pools.in || cursor(self, nelv_table::pool).has_pending()))
        return;
    nelv_rule_answers& a = rule_answers;
    if (a.check_in != checks.in || a.check_generation != checks.in->generation ||
        (pool_asked && a.pool_in && (a.pool_in != pools.in || a.pool_generation != pools.in->generation))) {
        a = {};
    }
    if (a.by_field.isEmpty()) {
        a.check_in = checks.in;
        a.check_generation = checks.in->generation;
        a.corg = self.owner_.corg;
        a.cfirm = self.owner_.cfirm;
        a.cpool = self.cpool;
        a.cpool_st = self.cpool_st;
        a.pool_field_st = self.pool_field_st;
        a.lorgfirm = self.owner_.lorgfirm;
    }
    if (pool_asked && !a.pool_in) {
        a.pool_in = pools.in;
        a.pool_generation = pools.in->generation;
    }
    nelv_rule_answer r;
    r.row = self.read_check ? checks.row : nullptr;
    r.scoped = scoped;
    r.pool_asked = pool_asked;
    if (pool_asked) {
        r.pool_row = pools.row;
        r.pool_missed = pools.missed;
    }
    r.wpool = self.wpool;
    r.wpool_st = self.wpool_st;
    r.rule = rule;
    a.by_field.insert(self.owner_.form_name + u'\n' + field, std::move(r));
}

bool nelv::readcheck(const QString& field)
{
    read_check = false;
    d_->rule.reset();
    if (d_->kept_rule(*this, field))
        return read_check;
    const key_parts& checks = key_parts::of(nelv_table::check);
    const QString f = checks.field_name(field);
    read_check = pooled_lookup(
        *this, checks, [&](const QString& k) { return d_->find(*this, nelv_table::check, k); }, field,
        [&](const QString& pool, const QString& form) { return pool + form + f; });
    if (read_check)
        d_->rule = nelv_rule::read(d_->cursor(*this, nelv_table::check), *d_->kept[size_t(nelv_table::check)].row);
    d_->keep_rule(*this, field, house_scoped(*this, form_key()));
    return read_check;
}

bool nelv::readcheck_d()
{
    read_check_d = false;
    if (!read_check || !d_->rule)
        return false;
    const nelv_rule& r = *d_->rule;
    read_check_d = d_->find(*this, nelv_table::check_d, key_parts::of(nelv_table::check_d).list(r.pool, r.form, r.field) + language({}),
                            false);
    return read_check_d;
}

// --- codes -------------------------------------------------------------------------

bool nelv::code(const QString& field, const xbase::value& value)
{
    read_code = false;
    if (!value.is_text())
        return false;
    const QString m = errorm, f = errorf, p = errorp;
    check(field, value);
    errorm = m;
    errorf = f;
    errorp = p;
    if (read_check) {
        // check() made the list lookup of the rule (or none, and read_code stays false)
        const QString& type = d_->rule->checktype;
        if (type != QLatin1String("IL") && type != QLatin1String("NL") && type != QLatin1String("CB")
            && type != QLatin1String("EX"))
            read_code = false;
        return read_code;
    }
    const key_parts& codes = key_parts::of(nelv_table::code);
    read_code = d_->find(*this, nelv_table::code, codes.shared_list(field) + codes.code_part(value.text()));
    return read_code;
}

bool nelv::readcode_d(const QString& language_code)
{
    read_code_d = false;
    const nelv_kept& found = d_->kept[size_t(nelv_table::code)];
    const db::cursor& c = d_->cursor(*this, nelv_table::code);
    if (!found.row && (found.missed || c.eof() || c.bof()))
        return false;
    auto t = [&](const char* f) { return d_->text(*this, nelv_table::code, f); };
    const QString k = t("pool") + t("form") + t("field") + t("code");
    read_code_d = d_->find(*this, nelv_table::code_d, k + language(language_code));
    return read_code_d;
}

QString nelv::code_descript(const QString& field, const xbase::value& value, const QString& language_code)
{
    if (code(field, value) && readcode_d(language_code))
        return d_->text(*this, nelv_table::code_d, "descript");
    return QStringLiteral(" ");
}

namespace {

QString list_of(const nelv& n, const std::optional<nelv_rule>& rule, const QString& field)
{
    if (n.read_check && rule)
        return rule->list_key();
    return key_parts::of(nelv_table::code).shared_list(field);
}

QString list_part(const db::cursor& c)
{
    return text(c, "pool") + text(c, "form") + text(c, "field");
}

// The first live row of the list (or code prefix) `key`: the cursor stands on it. False when
// there is none.
bool first_live_under(db::cursor& c, const QString& key)
{
    bool found = false;
    c.scan_under(key, [&](db::cursor& row) {
        found = !marked(row);
        return !found;
    });
    return found;
}

}  // namespace

bool nelv::code_list(const QString& mode, const QString& field)
{
    db::cursor& c = d_->cursor(*this, nelv_table::code);
    bool found = false;
    if (mode.trimmed().compare(QLatin1String("SR"), Qt::CaseInsensitive) == 0) {
        readcheck(field);
        d_->walk_list = list_of(*this, d_->rule, field);
        d_->walk_active = true;
        found = first_live_under(c, d_->walk_list);
    } else {
        if (!d_->walk_active)
            return false;
        // Go on after the code returned last, wherever other lookups left the cursor; past
        // every row of that code, so that a code stored twice cannot hold the walk on it.
        // The rest of a list after a code is no key prefix, so this walk is the list's own.
        if (c.seek(d_->walk_list + d_->walk_code, db::seek_mode::exact))
            while (!c.eof() && list_part(c) == d_->walk_list && text(c, "code") == d_->walk_code)
                c.skip(1);
        for (; !c.eof() && list_part(c) == d_->walk_list; c.skip(1))
            if (!marked(c)) {
                found = true;
                break;
            }
    }
    if (found) {
        d_->walk_code = text(c, "code");
        readcode_d({});
        return true;
    }
    d_->walk_active = false;
    return false;
}

QStringList nelv::code_list_controls(const QString& field)
{
    readcheck(field);
    const QString list = list_of(*this, d_->rule, field);
    db::cursor& c = d_->cursor(*this, nelv_table::code);
    QStringList out;
    QString last;
    bool any = false;
    c.scan_under(list, [&](db::cursor& row) {
        // a code stored twice is given once, as the walk gives it
        const QString code = text(row, "code");
        if (!marked(row) && !(any && code == last)) {
            out << text(row, "control");
            last = code;
            any = true;
        }
        return true;
    });
    return out;
}

void nelv::combobox(const QString& field, list_target& control, const QString& prefix, int prefix_length,
                    const QString& language_code)
{
    readcheck(field);
    const QString list = list_of(*this, d_->rule, field);
    int item = 0;
    if (prefix_length == 4711) {
        prefix_length = 0;
        item = control.count();
    } else {
        control.clear();
    }
    const QString start = prefix_length > 0 ? prefix.left(prefix_length) : QString();
    db::cursor& c = d_->cursor(*this, nelv_table::code);
    // the list's codes that begin with `start`
    c.scan_under(list + start, [&](db::cursor& row) {
        if (marked(row) || is_yes(text(row, "disable")))
            return true;
        const QString code = text(row, "code");
        ++item;
        const QString shown = xbase::rtrim(prefix_length > 0 ? code.mid(prefix_length + 1) : code);
        const bool has_text = readcode_d(language_code);
        const QString descript = has_text ? xbase::rtrim(d_->text(*this, nelv_table::code_d, "descript")) : QString();
        const int code_column = control.reverse() ? 2 : 1;
        control.add_item(item, code_column, shown);
        if (has_text)
            control.add_item(item, 3 - code_column, descript);
        return true;
    });
}

QString nelv::popup(const QString& section, const QString& entry)
{
    if (!readlabel(section, entry))
        return {};
    auto t = [&](const char* f) { return d_->text(*this, nelv_table::label, f); };
    const QString label = xbase::rtrim(t("label"));
    if (!is_yes(t("applyprops")))
        return label;
    if (is_yes(t("invisible")))
        return {};
    const QString level = framework::security_level::stored(framework::g().user.g_seclevel);
    if (t("format").contains(level, Qt::CaseInsensitive))
        return {};
    return label;
}

bool nelv::security_applies(const QString& rule, const QString& seclevel)
{
    const QString r = xbase::alltrim(rule);
    if (r.isEmpty())
        return false;
    if (r.startsWith(u'Y'))
        return true;
    // compared as text, first characters only
    const QChar level = seclevel.isEmpty() ? QChar(u' ') : seclevel.at(0);
    return level <= r.at(0);
}

bool nelv::label_rule_applies(const QString& column)
{
    if (!read_label)
        return false;
    if (!is_yes(d_->text(*this, nelv_table::label, "applyprops")))
        return false;
    return security_applies(d_->text(*this, nelv_table::label, column.toLatin1().constData()),
                            framework::g().user.g_seclevel);
}

QString nelv::label() const
{
    if (!read_label)
        return {};
    return xbase::rtrim(d_->text(const_cast<nelv&>(*this), nelv_table::label, "label"));
}

std::optional<xbase::value> nelv::found_label(const char* column)
{
    const db::cursor& c = d_->cursor(*this, nelv_table::label);
    const nelv_kept& k = d_->kept[size_t(nelv_table::label)];
    if (!k.row || c.has_pending())
        return std::nullopt;
    const int i = c.field_index(QLatin1String(column));
    if (i < 0 || size_t(i) >= k.row->values.size())
        return std::nullopt;
    return k.row->values[size_t(i)];
}

QString nelv::control() const
{
    return d_->text(const_cast<nelv&>(*this), nelv_table::code, "control");
}

QString nelv::descript() const
{
    return d_->text(const_cast<nelv&>(*this), nelv_table::code_d, "descript");
}

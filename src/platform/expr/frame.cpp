/*
 * Carries one run of a compiled program: finds what its names and calls stand for, reads and
 * writes them, and counts steps and bytes. A lookup tries the run's own variables first, then
 * objects those variables hold, then a target bound on first use and kept in bound_ until
 * check_binding sees another generation. The root frame owns the variable table and the step
 * counter; frames for text compiled during the run point at the same two, so they must end before
 * it. Limits are enforced by exceptions, which callers see as runtime_error with a source position
 * where one is known.
 */
#include "platform/expr/frame.h"

#include "platform/expr/operators.h"
#include "platform/expr/runtime_error.h"

namespace expr {

frame::frame(context& ctx, const detail::program_data& p)
    : ctx_(ctx), st_(ctx.state()), p_(p), scope_(&own_scope_), steps_(&own_steps_),
      limit_(ctx.step_limit()), nested_(false), outer_(ctx.state().running)
{
    // bound_ points into this cache, so it is emptied only while no run is active. The test has to
    // come before the count is raised, or this run itself would make it fail.
    if (st_.active_runs == 0 && st_.bound.size() >= context::internals::max_bound) {
        st_.bound.clear();
        st_.last = nullptr;
    }
    ++st_.active_runs;
    bound_ = &st_.bind(p.id, p.names.size(), p.calls.size());
    st_.running = this;
}

// A nested frame copies the parent's pointers to the scope and the counter instead of using its
// own_scope_ and own_steps_, so a variable created here lands in the root's table and stays there
// after this frame ends.
frame::frame(frame& parent, const detail::program_data& p)
    : ctx_(parent.ctx_), st_(parent.st_), p_(p), scope_(parent.scope_), steps_(parent.steps_),
      limit_(parent.limit_), nested_(true), outer_(parent.st_.running)
{
    // Checked before anything changes: a constructor that throws gets no destructor call, so depth
    // and running must still be as they were.
    if (st_.depth >= context::internals::max_depth)
        throw runtime_error(QStringLiteral("Expressions nested too deeply"));
    ++st_.depth;
    bound_ = &st_.bind(p.id, p.names.size(), p.calls.size());
    st_.running = this;
}

frame::~frame()
{
    // Frames end in reverse order of their start, so putting back outer_ restores the chain one
    // link at a time.
    st_.running = outer_;
    if (nested_) {
        --st_.depth;
        return;
    }
    // The held total lives in the context's state and outlives the frame. Without giving back each
    // variable's charge, later runs in the same context would start with less memory to use.
    --st_.active_runs;
    if (own_scope_)  // the run's own variables end with it
        own_scope_->for_each([this](const variable& v) { release(v.charged); });
}

void frame::step_limit_exceeded() const
{
    // at_ is the place of the last counted statement or call. In a nested frame it starts at -1,
    // which at() and run_substituted replace with a position of their own.
    throw runtime_error(QStringLiteral("The run took more than %1 steps").arg(limit_), at_);
}

void frame::memory_limit_exceeded() const
{
    // The limit is kept in bytes, and the shift turns it into megabytes: 67108864 >> 20 gives 64.
    throw runtime_error(QStringLiteral("The run holds more than %1 MB in texts and arrays").arg(ctx_.memory_limit() >> 20),
                        at_);
}

// The slots are charged as well as the texts in them: three elements of which one holds "ab" cost
// three times the size of a value plus 4 bytes.
int64_t frame::cost(const array& a)
{
    int64_t n = int64_t(a.size()) * int64_t(sizeof(xbase::value));
    for (const xbase::value& e : a.items())
        n += cost(e);
    return n;
}

// Only the difference from the earlier charge is booked. hold may throw, and charged is written
// after it, so a refused change leaves the variable's charge and the held total in agreement.
void frame::recharge(variable& v, int64_t bytes)
{
    const int64_t delta = bytes - v.charged;
    if (delta > 0)
        hold(delta);
    else
        release(-delta);
    v.charged = bytes;
}

// Fetches the program's bindings again after the context or its variable table has changed
// generation. Targets hold raw pointers to variables, so they must not be used past such a change.
void frame::rebind()
{
    bound_ = &st_.bind(p_.id, p_.names.size(), p_.calls.size());
}

void frame::unknown_name(int name, int position) const
{
    const detail::name_entry& e = p_.names[name];
    if (e.plain)
        throw runtime_error(QStringLiteral("Variable '%1' is not found").arg(e.text.toUpper()), position);
    throw runtime_error(QStringLiteral("Name '%1' is not found").arg(e.text.toUpper()), position);
}

// The scope must exist here, as it is dereferenced without a test. A slot serves one name index
// until the table's generation changes, and a miss is remembered like a hit.
variable* frame::scope_find(int name, const QString& text)
{
    variable_table* sc = scope_->get();
    if (scope_cache_.size() != p_.names.size())
        scope_cache_.assign(p_.names.size(), {0, nullptr});
    auto& c = scope_cache_[name];
    if (c.first != sc->generation()) {
        c.first = sc->generation();
        c.second = sc->find(text);
    }
    return c.second;
}

// Qualified names give null here, which keeps their cache slots free for the head variable that
// scope_object_lookup stores in them.
variable* frame::scope_var(int name)
{
    if (!scope_->get() || !p_.names[name].plain)
        return nullptr;
    return scope_find(name, p_.names[name].text);
}

exposed_ptr frame::scope_object_lookup(int name)
{
    const detail::name_entry& e = p_.names[name];
    // Slots are per name, so a name must be looked up with the same text each time: the whole text
    // for a plain name, the first part for a qualified one.
    if (e.member_path.isEmpty())
        return nullptr;
    // the cache slot of a qualified name holds its head variable
    variable* v = scope_find(name, e.name.parts.front());
    return v && !v->is_array ? exposed_object::of(v->v) : nullptr;
}

// Searches the table directly, because scope_cache_ is indexed by the program's names and `call`
// is an index into its calls.
exposed_ptr frame::scope_call_object(int call)
{
    variable_table* sc = scope_->get();
    const detail::name_entry& e = p_.calls[call];
    if (!sc || e.member_path.isEmpty())
        return nullptr;
    variable* v = sc->find(e.name.parts.front());
    return v && !v->is_array ? exposed_object::of(v->v) : nullptr;
}

variable& frame::new_scope_var(int name)
{
    if (!*scope_)
        *scope_ = std::make_unique<variable_table>();
    return (*scope_)->get_or_create(p_.names[name].text);
}

bool frame::bind_variable(target& t, const detail::name_entry& e, bool arrays_only) const
{
    // This binds variables of the context, not those of the run's scope, which callers have tried
    // before. A qualified name is left to the resolvers and bind_member.
    if (!e.plain)
        return false;
    variable* v = st_.vars.find(e.text);
    if (!v || (arrays_only && !v->is_array))
        return false;
    t.k = target::kind::var;
    t.var = v;
    return true;
}

// Runs after the resolvers and may replace the kind they set, but it leaves t.bind alone. A member
// target can therefore fall back on the resolver's binding when its head variable holds no object
// at the time of use.
void frame::bind_member(target& t, const detail::name_entry& e) const
{
    if (e.member_path.isEmpty())
        return;
    if (variable* v = st_.vars.find(e.name.parts.front())) {
        t.k = target::kind::member;
        t.var = v;
    }
}

// Asked on each use rather than stored in the target, since the variable may hold another value by
// then.
exposed_ptr frame::member_object(const target& t)
{
    return t.var->is_array ? nullptr : exposed_object::of(t.var->v);
}

bool frame::bind_by_resolvers(target& t, const detail::name_entry& e) const
{
    if (e.variable_only)
        return false;
    for (const resolver& r : st_.resolvers) {
        if (binding_ptr b = r(e.name)) {
            t.k = target::kind::bind;
            t.bind = std::move(b);
            return true;
        }
    }
    return false;
}

// A target of kind none is not remembered as a failure: the next use searches again, so a name
// that becomes known later in the run is found. The reference returned is into bound_, which a
// rebind may replace.
target& frame::bound_target(int index, bool call)
{
    check_binding();
    target& t = (call ? bound_->calls : bound_->names)[index];
    if (t.k != target::kind::none)
        return t;
    const detail::name_entry& e = (call ? p_.calls : p_.names)[index];
    if (bind_variable(t, e, call) || (call && bind_callable(t, e)))
        return t;
    bind_by_resolvers(t, e);
    bind_member(t, e);
    return t;
}

// Functions registered in the context come before built-ins, so one with the same name hides the
// built-in. Only plain names are tried as built-ins.
bool frame::bind_callable(target& t, const detail::name_entry& e) const
{
    if (auto it = st_.functions.find(e.text); it != st_.functions.end()) {
        t.k = target::kind::func;
        t.fn = &it->second;
        return true;
    }
    if (const builtin* b = e.plain ? builtin::find(e.text) : nullptr) {
        t.k = target::kind::builtin;
        t.bi = b;
        return true;
    }
    return false;
}

xbase::value frame::read(int name, int position)
{
    if (variable* v = scope_var(name)) {
        // An array read without an index stands for its first element, and an empty one for false.
        if (v->is_array)
            return v->a.size() > 0 ? v->a.items()[0] : xbase::value(false);
        return v->v;
    }
    if (exposed_ptr o = scope_object(name))
        return at(position, [&] { return o->get(p_.names[name].member_path); });
    target& t = name_target(name);
    switch (t.k) {
    case target::kind::var:
        if (t.var->is_array)
            return t.var->a.size() > 0 ? t.var->a.items()[0] : xbase::value(false);
        return t.var->v;
    case target::kind::bind:
        return at(position, [&] { return t.bind->get(); });
    case target::kind::member:
        if (exposed_ptr o = member_object(t))
            return at(position, [&] { return o->get(p_.names[name].member_path); });
        if (t.bind)
            return t.bind->get();
        unknown_name(name, position);
    default:
        unknown_name(name, position);
    }
}

bool frame::defined(int name)
{
    // Only tells whether the name leads somewhere; nothing is read, so a true result does not
    // promise that read succeeds.
    return scope_var(name) || scope_object(name) || name_target(name).k != target::kind::none;
}

// The charge is booked before the value is written, so exceeding the memory limit leaves the old
// contents untouched.
void frame::store(variable& v, xbase::value x)
{
    if (v.is_array) {
        // assigning a single value to an array fills every element
        work_on_elements(v.a.size());
        // Each element gets its own copy of the text in the count: filling 10 elements with "abc"
        // charges 10 slots plus 10 * 6 bytes.
        recharge(v, int64_t(v.a.size()) * (int64_t(sizeof(xbase::value)) + cost(x)));
        for (xbase::value& e : v.a.items())
            e = x;
        return;
    }
    recharge(v, cost(x));
    v.v = std::move(x);
}

// Follows the same order as read, but ends differently for an unknown plain name: that creates a
// variable of the run, while an unknown qualified name is an error.
void frame::assign(int name, xbase::value x, int position)
{
    const detail::name_entry& e = p_.names[name];
    if (variable* v = scope_var(name)) {
        store(*v, std::move(x));
        return;
    }
    if (exposed_ptr o = scope_object(name)) {
        // at() expects a function that returns a value, so the setter hands back an empty one that
        // is dropped.
        at(position, [&] { o->set(e.member_path, x); return xbase::value(); });
        return;
    }
    target& t = name_target(name);
    switch (t.k) {
    case target::kind::var:
        store(*t.var, std::move(x));
        return;
    case target::kind::member:
        if (exposed_ptr o = member_object(t)) {
            at(position, [&] { o->set(e.member_path, x); return xbase::value(); });
            return;
        }
        if (!t.bind)
            unknown_name(name, position);
        t.bind->set(x);
        return;
    case target::kind::bind:
        // a plain name that is a field becomes a variable of the run, as in the dialect;
        // qualified names (thisform.x, alias.field) are set through the binding
        if (e.plain) {
            store(new_scope_var(name), std::move(x));
            return;
        }
        at(position, [&] { t.bind->set(x); return xbase::value(); });
        return;
    default:
        if (!e.plain)
            unknown_name(name, position);
        store(new_scope_var(name), std::move(x));
    }
}

// Exactly one member of the result is set. Callers test `bound` first and may then use `var`
// without a null check.
frame::array_ref frame::array_of(int name, int position)
{
    const auto no_array = [&] {
        return runtime_error(QStringLiteral("'%1' is not an array").arg(p_.names[name].text.toUpper()), position);
    };
    variable* v = scope_var(name);
    if (!v) {
        target& t = name_target(name);
        if (t.k == target::kind::bind) {
            if (!t.bind->is_array())
                throw no_array();
            return {nullptr, t.bind.get()};
        }
        if (t.k != target::kind::var)
            unknown_name(name, position);
        v = t.var;
    }
    if (!v->is_array)
        throw no_array();
    return {v, nullptr};
}

xbase::value frame::element(int name, int row, int column, int position)
{
    const array_ref r = array_of(name, position);
    if (r.bound)
        return r.bound->get_element(row, column);
    try {
        return r.var->a.at(row, column);
    } catch (const runtime_error& err) {
        throw runtime_error(err.message(), position);
    }
}

void frame::assign_element(int name, int row, int column, xbase::value x, int position)
{
    const array_ref r = array_of(name, position);
    if (r.bound) {
        r.bound->set_element(row, column, x);
        return;
    }
    variable* v = r.var;
    try {
        // The slot is fetched first so that a bad index throws before any charge is made. Its own
        // size is already counted, so only the texts are exchanged: putting "abcde" over "ab" adds
        // 10 - 4 = 6 bytes.
        xbase::value& slot = v->a.at(row, column);
        recharge(*v, v->charged + cost(x) - cost(slot));
        slot = std::move(x);
    } catch (const runtime_error& err) {
        throw runtime_error(err.message(), position);
    }
}

// Costs are in bytes, two to a character, hence the halving. Arguments of 100 characters and a
// result of 156 make 512 bytes, 256 characters and so 4 further steps. Values that are not texts
// cost nothing here.
xbase::value frame::worked(std::span<const xbase::value> a, xbase::value result)
{
    int64_t touched = cost(result);
    for (const xbase::value& x : a)
        touched += cost(x);
    work(touched / 2);
    return result;
}

// The step is counted before anything is resolved, so a call that fails is counted too. The order
// of search is an array of the run, an object's method, and then the bound target.
xbase::value frame::call(int call, std::span<const xbase::value> a, int position)
{
    step(position);
    const detail::name_entry& e = p_.calls[call];
    auto array_element = [&](const array& arr) -> xbase::value {
        if (a.empty() || a.size() > 2)
            throw runtime_error(QStringLiteral("An array takes one or two indexes"), position);
        const int row = operators::array_index(a[0], position);
        const int col = a.size() > 1 ? operators::array_index(a[1], position) : 0;
        try {
            return arr.at(row, col);
        } catch (const runtime_error& err) {
            throw runtime_error(err.message(), position);
        }
    };
    // an array declared in the run wins over a function of the same name
    if (e.plain && scope_->get()) {
        if (variable* v = (*scope_)->find(e.text); v && v->is_array)
            return array_element(v->a);
    }
    exposed_ptr held = scope_call_object(call);
    target& t = call_target(call);
    // The object takes precedence over a resolver's binding. That binding is used in the switch
    // below only when no object was found.
    if (!held && t.k == target::kind::member)
        held = member_object(t);
    return at(position, [&]() -> xbase::value {
        if (held)
            return worked(a, held->call(e.member_path, a));
        switch (t.k) {
        case target::kind::var:
            if (t.var->is_array)
                return array_element(t.var->a);
            break;
        case target::kind::func:
            return worked(a, (*t.fn)(ctx_, a));
        case target::kind::builtin:
            if (static_cast<int>(a.size()) < t.bi->min_args || static_cast<int>(a.size()) > t.bi->max_args)
                throw runtime_error(QStringLiteral("Wrong number of arguments to %1()").arg(QLatin1String(t.bi->name)), position);
            // Null spreads: one null argument makes the result null without calling the function,
            // unless the built-in is marked as handling nulls itself.
            if (!t.bi->null_aware && fn::has_null(a))
                return xbase::value::null();
            if (t.bi->partial) {
                // For these built-ins the whole arguments are not counted. The work is the
                // result's characters plus whatever stands in st_.touched after the call, so it is
                // zeroed first to drop an earlier call's amount.
                st_.touched = 0;
                xbase::value r = t.bi->fn(ctx_, a);
                work(cost(r) / 2 + st_.touched);
                return r;
            }
            return worked(a, t.bi->fn(ctx_, a));
        case target::kind::bind: {
            binding_ptr hold = t.bind;  // a nested run may rebind while the call runs
            if (hold->is_array()) {
                if (a.empty() || a.size() > 2)
                    throw runtime_error(QStringLiteral("An array takes one or two indexes"), position);
                return hold->get_element(operators::array_index(a[0], position), a.size() > 1 ? operators::array_index(a[1], position) : 0);
            }
            return hold->call(a);
        }
        case target::kind::member:
            if (t.bind)
                return t.bind->call(a);
            break;
        default:
            break;
        }
        throw runtime_error(QStringLiteral("Function '%1' is not found").arg(e.text.toUpper()), position);
    });
}

// Local and private are treated alike: both put a new variable in the run's table, hiding one of
// that name in the context. Public only makes sure the context has the variable and keeps a value
// it already holds.
void frame::declare(int name, declaration d, int position)
{
    const detail::name_entry& e = p_.names[name];
    if (!e.plain)
        throw runtime_error(QStringLiteral("'%1' cannot be declared").arg(e.text), position);
    if (d == declaration::public_) {
        if (!st_.vars.find(e.text))
            st_.vars.get_or_create(e.text);
        return;
    }
    if (!*scope_)
        *scope_ = std::make_unique<variable_table>();
    // The old variable's charge goes back before create_fresh replaces it; afterwards nothing
    // would know how much to release.
    if (variable* old = (*scope_)->find(e.text))
        recharge(*old, 0);
    (*scope_)->create_fresh(e.text);
}

array& frame::dimension(int name, int rows, int columns, int position)
{
    const detail::name_entry& e = p_.names[name];
    if (!e.plain)
        throw runtime_error(QStringLiteral("'%1' cannot be an array").arg(e.text), position);
    // Zero columns mean one dimension and count as one: 5 rows by 0 columns are 5 elements. The
    // product is taken in 64 bits so that two large numbers cannot wrap round to a small one.
    if (rows < 1 || columns < 0 || static_cast<int64_t>(rows) * std::max(columns, 1) > array::max_elements)
        throw runtime_error(QStringLiteral("Array dimensions are invalid"), position);
    variable* v = scope_var(name);
    if (!v) {
        target& t = name_target(name);
        // A name that is not a variable, such as a field or an unknown name, gets a new variable
        // of the run.
        v = t.k == target::kind::var ? t.var : &new_scope_var(name);
    }
    const int64_t elements = int64_t(rows) * std::max(columns, 1);
    work_on_elements(elements);
    // refused before the elements are allocated
    const int64_t growth = std::max<int64_t>(elements * int64_t(sizeof(xbase::value)) - v->charged, 0);
    // Only a trial: hold throws if the growth does not fit, and the bytes go back at once because
    // recharge books the real cost below. Keeping them would count the growth twice.
    hold(growth);
    release(growth);
    if (v->is_array) {
        v->a.redimension(rows, columns);
    } else {
        v->a = array(rows, columns);
        v->is_array = true;
    }
    recharge(*v, cost(v->a));
    return v->a;
}

const array* frame::find_array(int name)
{
    variable* v = scope_var(name);
    if (!v) {
        target& t = name_target(name);
        if (t.k == target::kind::var)
            v = t.var;
    }
    return v && v->is_array ? &v->a : nullptr;
}

// Copies the text while tracking quotes, since "&" inside a text literal is left alone. With f
// holding "ab", "&f.+1" becomes "ab+1" with origins 0, 0, 3, 4 and 5 for the end.
QString frame::substitute_macros(const QString& text, int position, std::vector<int>* origin)
{
    if (!ctx_.macros())
        throw runtime_error(QStringLiteral("Macro substitution is not enabled here"), position);
    QString out;
    out.reserve(text.size() + 16);
    // the origin of every character appended since the last call
    qsizetype mapped = 0;
    auto note = [&](qsizetype from) {
        if (!origin)
            return;
        for (; mapped < out.size(); ++mapped)
            origin->push_back(int(from));
    };
    QChar quote;
    for (qsizetype i = 0; i < text.size(); note(i), ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            out += c;
            continue;
        }
        if (c == u'[') {
            // a text in brackets unless it indexes the name before it
            qsizetype j = out.size() - 1;
            // Looks back in the output, not the input, so the last character of a substituted
            // value also decides whether the bracket is an index. "a [1]" is an index, "= [x]" a
            // text.
            while (j >= 0 && out[j] == u' ')
                --j;
            const bool index = j >= 0 && (out[j].isLetterOrNumber() || out[j] == u'_' || out[j] == u')' || out[j] == u']');
            if (!index)
                quote = u']';
            out += c;
            continue;
        }
        if (c != u'&' || i + 1 >= text.size() || text[i + 1] == u'&') {
            if (c == u'&' && i + 1 < text.size()) {  // "&&": the rest is a comment
                for (; i < text.size(); ++i) {
                    out += text[i];
                    note(i);
                }
                break;
            }
            out += c;
            continue;
        }
        qsizetype j = i + 1;
        while (j < text.size() && (text[j].isLetterOrNumber() || text[j] == u'_'))
            ++j;
        // An "&" without a name is copied as it stands, and the lexer then reports it.
        if (j == i + 1) {
            out += c;
            continue;
        }
        const QString name = text.mid(i + 1, j - i - 1).toLower();
        // One dot ends the name and is swallowed, so a second one survives: with a holding "x",
        // "&a..b" gives "x.b".
        if (j < text.size() && text[j] == u'.')
            ++j;
        variable* v = scope_->get() ? (*scope_)->find(name) : nullptr;
        if (!v)
            v = st_.vars.find(name);
        if (!v || v->is_array || !v->v.is_text())
            throw runtime_error(QStringLiteral("Macro variable '%1' is not found or is not text").arg(name.toUpper()), position);
        // The inserted text is not scanned again: an "&" in it is not substituted and a quote in
        // it does not change the quoting state.
        out += v->v.text();
        note(i);
        i = j - 1;
    }
    if (origin)
        origin->push_back(int(text.size()));
    return out;
}

xbase::value frame::run_substituted(const QString& text, int text_start, int position, program::mode m)
{
    std::vector<int> origin;
    const QString expanded = substitute_macros(text, position, &origin);
    auto source_position = [&](int k) {
        // origin has one entry more than the expanded text has characters, so clamping to the size
        // stays in range. Continuing the example of substitute_macros, an error at 2 with
        // text_start 20 is reported at 20 + 3 = 23.
        return k < 0 ? position : text_start + origin[size_t(std::min<qsizetype>(k, expanded.size()))];
    };
    program p;
    try {
        p = compile_dynamic(expanded, m);
    } catch (const syntax_error& e) {
        throw runtime_error(QStringLiteral("Syntax error in substituted text \"%1\": %2").arg(expanded, e.message()),
                            source_position(e.position()));
    }
    try {
        return run_nested(p);
    } catch (const runtime_error& e) {
        throw runtime_error(e.message(), source_position(e.position()));
    }
}

program frame::compile_dynamic(const QString& text, program::mode m)
{
    // Compiling is paid for by length, 640 characters being 10 steps, so text compiled over and
    // over in a loop also runs into the step limit.
    work(text.size());
    return st_.compile_dynamic(text, m);
}

// A script yields the child's result, which is true unless the script sets it; an expression
// yields its own value. A program without data yields a default value.
xbase::value frame::run_nested(const program& p)
{
    if (!p.d_)
        return {};
    frame child(*this, *p.d_);
    if (p.d_->script) {
        p.d_->body->exec(child);
        return child.result;
    }
    return p.d_->root->eval(child);
}

}  // namespace expr

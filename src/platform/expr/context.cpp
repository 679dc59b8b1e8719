/*
 * Holds what programs run against and remembers, per program, what its names resolved to. A change
 * to the functions or resolvers raises a generation number; bind() compares it, and the variable
 * table's own, to decide whether the remembered targets must be emptied. Names are lowered both
 * when stored and when looked up, so case does not matter.
 */
#include "platform/expr/context.h"

#include "platform/expr/context_state.h"
#include "platform/expr/frame.h"

namespace expr {

context::context() : context(xbase::settings::defaults()) {}

context::context(const xbase::settings& set) : settings_(set), state_(std::make_unique<internals>()) {}

context::~context() = default;

void context::set_function(const QString& name, function f)
{
    // Wrapped so that the table holds one callable type; the context passed in is dropped.
    set_function(name, function_with_context([f = std::move(f)](context&, args a) { return f(a); }));
}

void context::set_function(const QString& name, function_with_context f)
{
    state_->functions[name.toLower()] = std::move(f);
    ++state_->generation;
}

bool context::has_function(const QString& name) const
{
    return state_->functions.count(name.toLower()) != 0;
}

xbase::value& context::variable(const QString& name)
{
    return state_->vars.get_or_create(name.toLower()).v;
}

const xbase::value* context::find_variable(const QString& name) const
{
    const expr::variable* v = state_->vars.find(name.toLower());
    return v ? &v->v : nullptr;
}

array& context::array_variable(const QString& name)
{
    expr::variable& v = state_->vars.get_or_create(name.toLower());
    if (!v.is_array) {
        v.is_array = true;
        ++state_->generation;  // a name that was a function may now be this array
    }
    return v.a;
}

void context::remove_variable(const QString& name)
{
    // What remove() returns comes off `held`, so the memory bound stops counting the removed
    // variable.
    state_->held -= state_->vars.remove(name.toLower());
}

void context::add_resolver(resolver r)
{
    state_->resolvers.push_back(std::move(r));
    ++state_->generation;
}

xbase::value context::evaluate_in_run(const QString& text)
{
    // With no run in progress there is no frame to nest in, so the text is compiled apart from the
    // dynamic cache and starts a run of its own.
    frame* f = state_->running;
    if (!f)
        return program::compile_expression(text).run(*this);
    return f->run_nested(f->compile_dynamic(text, program::mode::expression));
}

void context::clear_bindings()
{
    ++state_->generation;
    // bind() hands out references into `bound`, so entries are dropped only while no run is
    // active. During a run the raised generation alone makes the next bind() empty them.
    if (state_->active_runs == 0) {
        state_->bound.clear();
        state_->last = nullptr;
    }
}

bound_program& context::internals::bind(uint64_t program_id, size_t names, size_t calls)
{
    bound_program* b;
    if (last && last_id == program_id) {
        b = last;
    } else {
        b = &bound[program_id];
        last = b;
        last_id = program_id;
    }
    // A new entry has generation 0 while the context starts at 1, so its first bind always sizes
    // both lists.
    if (b->generation != generation || b->var_generation != vars.generation() || b->names.size() != names
        || b->calls.size() != calls) {
        b->names.assign(names, target());
        b->calls.assign(calls, target());
        b->generation = generation;
        b->var_generation = vars.generation();
    }
    return *b;
}

program context::internals::compile_dynamic(const QString& text, program::mode m)
{
    // The prefix keeps one text compiled as script and as expression under separate keys.
    const QString key = (m == program::mode::script ? QStringLiteral("S") : QStringLiteral("E")) + text;
    auto it = dynamic.constFind(key);
    if (it != dynamic.constEnd())
        return *it;
    program p = program::compile(text, m);
    if (text.size() > max_cached_text)
        return p;  // a long text would stay in memory beyond its run
    if (dynamic.size() >= max_dynamic)
        dynamic.clear();
    dynamic.insert(key, p);
    return p;
}

}  // namespace expr

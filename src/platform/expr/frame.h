// The state of one run: where names lead, the variables the run declared (LOCAL, PRIVATE,
// assignments to new names), the step count and the returned value.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/expr/context.h"
#include "platform/expr/context_state.h"
#include "platform/expr/exposed_object.h"
#include "platform/expr/program.h"
#include "platform/expr/program_data.h"
#include "platform/expr/runtime_error.h"
#include "platform/expr/variable.h"

namespace expr {

class frame {
public:
    enum class declaration { local, private_, public_ };

    // The root frame of a run.
    frame(context& ctx, const detail::program_data& p);
    // A frame for text compiled during the run (TYPE(), EVALUATE(), macros): it shares the
    // run's variables and step count.
    frame(frame& parent, const detail::program_data& p);
    ~frame();
    frame(const frame&) = delete;
    frame& operator=(const frame&) = delete;

    context& ctx() { return ctx_; }
    const xbase::settings& settings() const { return ctx_.settings(); }
    const detail::program_data& program_data() const { return p_; }

    void step()
    {
        if (++*steps_ > limit_)
            step_limit_exceeded();
    }
    // The same for the statement or call at `position`, which the bounds' errors then name.
    void step(int position)
    {
        at_ = position;
        step();
    }
    // Work beyond the step itself: one more step for each `work_per_step` characters touched
    // (an array element counts as `element_work` characters), so that a step over 16 Mi
    // characters is not counted as one. Measured, the default bound then ends any run
    // within about half a second (bench_expr_bounds).
    static constexpr int64_t work_per_step = 64;
    static constexpr int64_t element_work = 4;
    void work(int64_t touched)
    {
        if (touched >= work_per_step && (*steps_ += touched / work_per_step) > limit_)
            step_limit_exceeded();
    }
    void work_on_elements(int64_t n) { work(n * element_work); }

    // Memory bound of the runs in a context: bytes of texts (two a character) and of array
    // elements, counted while a variable or a value in use holds them.
    static int64_t cost(const xbase::value& v) { return v.is_text() ? 2 * int64_t(v.text().size()) : 0; }
    static int64_t cost(const array& a);
    void hold(int64_t bytes)
    {
        if (bytes > 0 && st_.held + bytes > ctx_.memory_limit())
            memory_limit_exceeded();
        st_.held += bytes;
    }
    void release(int64_t bytes) { st_.held -= bytes; }
    // Values held while others are computed (operands, arguments) are counted for as long.
    class holding {
    public:
        explicit holding(frame& f) : f_(f) {}
        ~holding() { f_.release(bytes_); }
        holding(const holding&) = delete;
        holding& operator=(const holding&) = delete;
        void add(const xbase::value& v)
        {
            const int64_t n = cost(v);
            if (n) {
                f_.hold(n);
                bytes_ += n;
            }
        }

    private:
        frame& f_;
        int64_t bytes_ = 0;
    };
    int64_t steps() const { return *steps_; }

    xbase::value read(int name, int position);
    bool defined(int name);  // resolvable now (VARTYPE of an unknown name is "U")
    void assign(int name, xbase::value v, int position);
    xbase::value element(int name, int row, int column, int position);
    void assign_element(int name, int row, int column, xbase::value v, int position);
    xbase::value call(int call, std::span<const xbase::value> a, int position);

    void declare(int name, declaration d, int position);
    array& dimension(int name, int rows, int columns, int position);
    const array* find_array(int name);

    // &name substitution in `text`; runtime_error when macros are off or a name is missing.
    // `origin`, when given, receives for each character of the result (and its end) the
    // offset in `text` it came from; substituted characters come from their "&".
    QString substitute_macros(const QString& text, int position, std::vector<int>* origin = nullptr);
    // Substitutes, compiles and runs `text`, which stands at offset `text_start` of this
    // program's source; errors point into the source, not into the substituted text.
    xbase::value run_substituted(const QString& text, int text_start, int position, program::mode m);
    // Runs text compiled during this run, in this run's variables.
    xbase::value run_nested(const program& p);
    program compile_dynamic(const QString& text, program::mode m);

    xbase::value result{true};  // RETURN value of a script

private:
    [[noreturn]] void step_limit_exceeded() const;
    [[noreturn]] void memory_limit_exceeded() const;
    void recharge(variable& v, int64_t bytes);  // v now holds `bytes`
    // A call's result, after counting the characters of its arguments and result as work.
    xbase::value worked(std::span<const xbase::value> a, xbase::value result);
    [[noreturn]] void unknown_name(int name, int position) const;
    void check_binding()
    {
        if (bound_->generation != st_.generation || bound_->var_generation != st_.vars.generation())
            rebind();
    }
    void rebind();
    variable* scope_var(int name);
    variable* scope_find(int name, const QString& text);  // cached per name and scope generation
    // The object held by the run's variable a qualified name begins with ("o" of `o.value`).
    exposed_ptr scope_object(int name) { return scope_->get() ? scope_object_lookup(name) : nullptr; }
    exposed_ptr scope_object_lookup(int name);
    exposed_ptr scope_call_object(int call);
    // A plain name bound to the run's variable of that name (a call's only to an array, as
    // a call of any other variable is a function's); true when one binds it.
    bool bind_variable(target& t, const detail::name_entry& e, bool arrays_only) const;
    void bind_member(target& t, const detail::name_entry& e) const;
    static exposed_ptr member_object(const target& t);
    // Runs an object's member access; its errors point at `position`.
    template <typename F>
    xbase::value at(int position, F f)
    {
        try {
            return f();
        } catch (const runtime_error& err) {
            if (err.position() >= 0)
                throw;
            throw runtime_error(err.message(), position);
        } catch (const xbase::numeric_error& err) {
            throw runtime_error(QString::fromUtf8(err.what()), position);
        } catch (const xbase::type_error& err) {
            throw runtime_error(QString::fromUtf8(err.what()), position);
        }
    }
    variable& new_scope_var(int name);
    target& name_target(int name) { return bound_target(name, false); }
    target& call_target(int call) { return bound_target(call, true); }
    // What a name or a call (index into the program's names or calls) stands for in this
    // run, bound on its first use: the run's variable, for a call the run's function or a
    // built-in, else what the resolvers give, and an object's member.
    target& bound_target(int index, bool call);
    // The array an element access names: the scope's or the run's array variable, or a
    // binding that holds an array (the other member null). Throws when the name is unknown
    // or names no array.
    struct array_ref {
        variable* var;
        binding* bound;
    };
    array_ref array_of(int name, int position);
    // A call bound to the run's function of its name or to a built-in; true when one binds it.
    bool bind_callable(target& t, const detail::name_entry& e) const;
    // Asks the context's resolvers for a name not bound otherwise; true when one binds it.
    bool bind_by_resolvers(target& t, const detail::name_entry& e) const;
    void store(variable& v, xbase::value x);

    context& ctx_;
    context::internals& st_;
    const detail::program_data& p_;
    bound_program* bound_;
    std::unique_ptr<variable_table> own_scope_;
    std::unique_ptr<variable_table>* scope_;  // the root frame's
    std::vector<std::pair<uint64_t, variable*>> scope_cache_;
    int64_t own_steps_ = 0;
    int64_t* steps_;
    int at_ = -1;  // offset of the statement or call last counted
    int64_t limit_;
    bool nested_;
    frame* outer_;  // the frame that was running before this one
};

}  // namespace expr

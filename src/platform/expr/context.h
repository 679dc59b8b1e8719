// What a program runs against: settings, registered functions and procedures, variables,
// arrays and name resolvers, and the bounds of a run. A context is used by one thread at a
// time; a program may run in many contexts.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include <QDateTime>
#include <QHash>
#include <QString>

#include "platform/expr/array.h"
#include "platform/expr/binding.h"
#include "platform/expr/expr_fwd.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace expr {

using args = std::span<const xbase::value>;
// A registered function or procedure. It may throw expr::runtime_error (or xbase errors,
// which the evaluator turns into runtime_error).
using function = std::function<xbase::value(args)>;
using function_with_context = std::function<xbase::value(context&, args)>;

class context {
public:
    static constexpr int64_t default_step_limit = 1'000'000;
    static constexpr int64_t default_memory_limit = int64_t(256) << 20;

    context();
    explicit context(const xbase::settings& set);
    ~context();
    context(const context&) = delete;
    context& operator=(const context&) = delete;

    // SET EXACT, SET DATE and the like; read on every run.
    xbase::settings& settings() { return settings_; }
    const xbase::settings& settings() const { return settings_; }

    // Functions callable as name(args) and procedures callable as DO name WITH args or as a
    // statement name(args). Names are case-insensitive. A registered name takes the place of
    // a built-in function of the same name (DATE() from the program's clock, for instance).
    void set_function(const QString& name, function f);
    void set_function(const QString& name, function_with_context f);
    bool has_function(const QString& name) const;

    // Variables (memory variables of the caller). The reference stays valid for the life of
    // the context, so a caller can keep it and update the value between runs without a lookup.
    xbase::value& variable(const QString& name);  // created as .F. when absent
    void set_variable(const QString& name, xbase::value v) { variable(name) = std::move(v); }
    const xbase::value* find_variable(const QString& name) const;
    array& array_variable(const QString& name);   // created empty when absent
    void remove_variable(const QString& name);

    // Resolvers are asked in the order added, after the variables.
    void add_resolver(resolver r);
    // Forget every name bound so far (after the resolvers' names changed meaning).
    void clear_bindings();

    // Bounds and permissions; the defaults suit text that anyone may have configured.
    // Steps: every statement, loop test and call is one, and work on long texts and arrays
    // costs one more for each `frame::work_per_step` characters touched, so the default
    // ends any run within about a second.
    void set_step_limit(int64_t steps) { step_limit_ = steps; }
    int64_t step_limit() const { return step_limit_; }
    // Bytes that the texts (two a character) and array elements of the runs may hold at once:
    // variables of the runs and of the context that runs assigned, and values in use.
    void set_memory_limit(int64_t bytes) { memory_limit_ = bytes; }
    int64_t memory_limit() const { return memory_limit_; }
    void set_macros(bool enabled) { macros_ = enabled; }       // &name substitution, off by default
    bool macros() const { return macros_; }
    void set_type_function(bool enabled) { type_function_ = enabled; }  // TYPE("text"), EVALUATE(); off by default
    bool type_function() const { return type_function_; }

    // Clock of DATE(), DATETIME(), TIME(); the workstation's clock by default.
    void set_clock(std::function<QDateTime()> now) { clock_ = std::move(now); }
    QDateTime now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }

    // Runs `text` as an expression in the variables of the run now in progress (the one that
    // called the registered function asking), as EVALUATE() would there; outside any run, in
    // the context's variables. For a registered function that takes an expression text from
    // the script calling it. Throws syntax_error or runtime_error.
    xbase::value evaluate_in_run(const QString& text);

    // Steps used by the last run.
    int64_t steps_used() const { return steps_used_; }

    struct internals;                     // the evaluator's own state of this context
    internals& state() { return *state_; }

private:
    xbase::settings settings_;
    int64_t step_limit_ = default_step_limit;
    int64_t memory_limit_ = default_memory_limit;
    bool macros_ = false;
    bool type_function_ = false;
    std::function<QDateTime()> clock_;
    int64_t steps_used_ = 0;
    std::unique_ptr<internals> state_;
    friend class program;
};

}  // namespace expr

// The evaluator's state inside a context: variables, functions, resolvers and what the
// names of each program run in it resolved to.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <QHash>

#include "platform/expr/builtin.h"
#include "platform/expr/context.h"
#include "platform/expr/program.h"
#include "platform/expr/variable.h"

namespace expr {

class frame;

// What one numbered name of a program stands for in a context.
struct target {
    // member: `var.path` where the context variable `var` may hold an object; `bind` is what
    // the resolvers gave for the name, used while the variable holds something else
    enum class kind : uint8_t { none, var, bind, func, builtin, member };
    kind k = kind::none;
    variable* var = nullptr;
    binding_ptr bind;
    const function_with_context* fn = nullptr;
    const builtin* bi = nullptr;
};

struct bound_program {
    uint64_t generation = 0;
    uint64_t var_generation = 0;
    std::vector<target> names;
    std::vector<target> calls;
};

struct context::internals {
    static constexpr size_t max_bound = 4096;    // programs remembered per context
    static constexpr int max_dynamic = 512;      // compiled texts of TYPE(), EVALUATE(), macros
    static constexpr qsizetype max_cached_text = 4096;  // longer ones are compiled for each use
    static constexpr int max_depth = 16;         // nested TYPE(), EVALUATE(), macros

    variable_table vars;
    std::unordered_map<QString, function_with_context> functions;
    std::vector<resolver> resolvers;
    uint64_t generation = 1;  // changes with functions, resolvers and clear_bindings()

    std::unordered_map<uint64_t, bound_program> bound;
    uint64_t last_id = 0;
    bound_program* last = nullptr;

    QHash<QString, program> dynamic;
    int64_t touched = 0;  // characters the partial function now running reported
    int64_t held = 0;     // bytes of texts and array elements the runs hold now (memory bound)
    int depth = 0;        // nested frames now running
    int active_runs = 0;  // runs now in progress (a registered function may start another)
    frame* running = nullptr;  // the innermost frame now running

    bound_program& bind(uint64_t program_id, size_t names, size_t calls);
    program compile_dynamic(const QString& text, program::mode m);
};

}  // namespace expr

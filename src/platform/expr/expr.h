// The expression and script evaluator of configuration-held text in the xBase dialect.
//
//   expr::program p = expr::program::compile_expression(u"ROUND(price * 0.9, 2)");
//   expr::context ctx;
//   ctx.set_variable("price", xbase::decimal(100));
//   xbase::value v = p.run(ctx);
//
// Nothing here reaches files, processes, the network or the database: only what a caller
// registers in the context does.
#pragma once

#include "platform/expr/array.h"
#include "platform/expr/binding.h"
#include "platform/expr/context.h"
#include "platform/expr/program.h"
#include "platform/expr/runtime_error.h"
#include "platform/expr/syntax_error.h"
#include "platform/expr/syntax_node.h"

namespace expr {

// Parses an expression into its syntax tree without compiling it. Throws syntax_error.
std::unique_ptr<syntax_node> parse_expression(QStringView text);

// Compiles and runs once (for text run a single time; keep a program for repeated runs).
xbase::value evaluate(QStringView text, context& ctx);

// The TYPE()/VARTYPE() letter of a value: "C", "M", "N" (integers too), "Y", "L", "D", "T",
// "X" for null.
QString type_letter(const xbase::value& v);

}  // namespace expr

// Turns syntax trees into nodes: names numbered, the dialect's lazily evaluated functions
// (IIF, ICASE, TYPE, EVALUATE, VARTYPE, ALEN) made into nodes of their own, constants folded.
#pragma once

#include "platform/expr/node.h"
#include "platform/expr/program_data.h"
#include "platform/expr/syntax_node.h"

namespace expr {

class compiler {
public:
    explicit compiler(detail::program_data& p) : p_(p) {}

    node_ptr compile(const syntax_node& n);
    // An expression whose text holds &macros: substituted and compiled when it runs.
    // `text` stands at offset `text_start` of the source; `position` is where errors point
    // when no better place is known.
    node_ptr macro_expression(const QString& text, int text_start, int position);

    static bool contains_macro(const syntax_node& n);

private:
    node_ptr call(const syntax_node& n);

    detail::program_data& p_;
};

}  // namespace expr

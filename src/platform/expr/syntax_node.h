// The syntax tree of an expression as written, before it is compiled. The table layer
// reads it to see which fields an index key concatenates; the evaluator compiles it.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "platform/expr/binding.h"
#include "platform/xbase/value.h"

namespace expr {

struct syntax_node {
    enum class kind {
        literal,   // value
        name,      // name (a variable, field or property)
        macro,     // &name (text = the variable's name), only run where macros are enabled
        call,      // text(args...) : function call, or element of an array of that name
        index,     // name[args...] : array element
        unary,     // text = "-", "+", "NOT"
        binary,    // text = "+", "-", "*", "/", "%", "^", "=", "==", "<>", "<", ">", "<=", ">=", "$", "AND", "OR"
    };

    kind k = kind::literal;
    int position = 0;        // 0-based offset of the node's first character in the source
    int length = 0;          // characters of the source the node spans
    QString text;            // operator (upper case) or function name (lower case)
    xbase::value value;      // literal
    name_ref name;           // name, index
    std::vector<std::unique_ptr<syntax_node>> args;  // operands, arguments, indexes
};

}  // namespace expr

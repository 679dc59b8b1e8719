// A compiled expression or script. Compile once, run many times against contexts.
// Copies share the same immutable compiled code, so a program is cheap to copy and may be
// run by several threads at once, each with its own context.
#pragma once

#include <memory>

#include <QString>
#include <QStringView>

#include "platform/expr/context.h"
#include "platform/expr/runtime_error.h"
#include "platform/expr/syntax_error.h"
#include "platform/expr/syntax_node.h"

namespace expr {

namespace detail { struct program_data; }

class program {
public:
    enum class mode { expression, script };

    program();  // empty: runs to null
    ~program();
    program(const program&);
    program& operator=(const program&);
    program(program&&) noexcept;
    program& operator=(program&&) noexcept;

    // Throws syntax_error.
    static program compile(QStringView text, mode m = mode::expression);
    static program compile_expression(QStringView text) { return compile(text, mode::expression); }
    static program compile_script(QStringView text) { return compile(text, mode::script); }
    // Without exceptions: an empty program and *error set when the text does not compile.
    static program try_compile(QStringView text, mode m, syntax_error* error);

    // Runs once. An expression gives its value; a script the value of its RETURN (.T. when it
    // ends without one). Throws runtime_error (unknown name, wrong type, division by zero,
    // step bound exceeded, macro where macros are off).
    xbase::value run(context& ctx) const;

    bool empty() const { return d_ == nullptr; }
    bool is_script() const;
    const QString& source() const;
    // The syntax tree of an expression program (nullptr for a script or an empty program).
    const syntax_node* syntax() const;

private:
    static program compile_text(QStringView text, mode m);
    friend class frame;
    std::shared_ptr<const detail::program_data> d_;
};

}  // namespace expr

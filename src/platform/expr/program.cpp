/*
 * Compiles text into a program_data and runs it. compile() goes through compile_text(), which
 * fills the data by way of the script compiler, or of the lexer, parser and compiler, and then
 * hands it over as a pointer to const. run() takes that data unchanged and builds a new frame for
 * each run, which gives the steps used back to the context.
 */
#include "platform/expr/program.h"

#include "platform/expr/compiler.h"
#include "platform/expr/frame.h"
#include "platform/expr/lexer.h"
#include "platform/expr/parser.h"
#include "platform/expr/program_data.h"
#include "platform/expr/script_compiler.h"

namespace expr {

program::program() = default;
program::~program() = default;
program::program(const program&) = default;
program& program::operator=(const program&) = default;
program::program(program&&) noexcept = default;
program& program::operator=(program&&) noexcept = default;

program program::compile(QStringView text, mode m)
{
    try {
        return compile_text(text, m);
    } catch (const xbase::numeric_error&) {
        // a value computed while compiling that leaves its range; the literals report
        // their own position
        throw syntax_error(0, QStringLiteral("numbers within range"));
    }
}

program program::compile_text(QStringView text, mode m)
{
    auto d = std::make_shared<detail::program_data>();
    // The program keeps its own copy of the text and the tokens are made from that copy, so the
    // caller's text need not outlive the call.
    d->source = text.toString();
    d->script = m == mode::script;
    if (d->script) {
        script_compiler sc(d->source, *d);
        d->body = sc.compile();
    } else {
        const std::vector<token> tokens = lexer(d->source, false).tokens();
        bool macro = false;
        // One macro anywhere keeps the whole text from the parser, and syntax() then gives a
        // single macro node.
        for (const token& t : tokens)
            macro = macro || t.k == token::kind::macro;
        compiler c(*d);
        if (macro) {
            // substituted as text when it runs, then compiled
            auto n = std::make_unique<syntax_node>();
            n->k = syntax_node::kind::macro;
            n->text = d->source;
            n->position = tokens.front().position;
            n->length = static_cast<int>(d->source.size()) - n->position;
            d->root = c.macro_expression(d->source, 0, n->position);
            d->syntax = std::move(n);
        } else {
            parser ps(tokens);
            d->syntax = ps.whole_expression();
            d->root = c.compile(*d->syntax);
        }
    }
    program p;
    p.d_ = std::move(d);
    return p;
}

program program::try_compile(QStringView text, mode m, syntax_error* error)
{
    // Exceptions other than syntax_error still pass through to the caller.
    try {
        return compile(text, m);
    } catch (const syntax_error& e) {
        if (error)
            *error = e;
        return {};
    }
}

xbase::value program::run(context& ctx) const
{
    if (!d_)
        return {};
    frame f(ctx, *d_);
    // Declared after the frame and so destroyed before it: the steps are written back while f
    // still exists, also when the run ends by an exception.
    struct count_steps {
        context& c;
        frame& f;
        ~count_steps() { c.steps_used_ = f.steps(); }
    } guard{ctx, f};
    try {
        if (d_->script) {
            d_->body->exec(f);
            return f.result;
        }
        return d_->root->eval(f);
    } catch (const xbase::numeric_error& e) {
        // No position is passed on, so position() gives -1.
        throw runtime_error(QString::fromUtf8(e.what()));
    } catch (const xbase::type_error& e) {
        throw runtime_error(QString::fromUtf8(e.what()));
    }
}

bool program::is_script() const
{
    return d_ && d_->script;
}

const QString& program::source() const
{
    // Static, because the function returns a reference that must outlive the call.
    static const QString none;
    return d_ ? d_->source : none;
}

const syntax_node* program::syntax() const
{
    return d_ ? d_->syntax.get() : nullptr;
}

}  // namespace expr

// Placeholder until the evaluator lands: links, refuses to run.
#include "platform/expr/expr.h"

namespace expr {

namespace detail { struct program_data { QString source; bool script = false; }; }
// Empty, yet it has to be defined ahead of the constructors and destructor of context, because
// std::make_unique and the deletion of state_ both need a complete type.
struct context::internals {};

// Parts "a" and "b" give "a.b"; a single part comes back without a dot.
QString name_ref::text() const { return parts.join(u'.'); }
void binding::set(const xbase::value&) { throw runtime_error(QStringLiteral("read-only")); }
xbase::value binding::get_element(int, int) { throw runtime_error(QStringLiteral("not an array")); }
void binding::set_element(int, int, const xbase::value&) { throw runtime_error(QStringLiteral("not an array")); }

context::context() : state_(std::make_unique<internals>()) {}
context::context(const xbase::settings& set) : settings_(set), state_(std::make_unique<internals>()) {}
context::~context() = default;

program::program() = default;
program::~program() = default;
program::program(const program&) = default;
program& program::operator=(const program&) = default;
program::program(program&&) noexcept = default;
program& program::operator=(program&&) noexcept = default;

// Nothing is parsed here, so malformed text raises no syntax_error. The text is copied into the
// program's data because a QStringView doesn't own its characters and the program may outlive the
// caller's buffer.
program program::compile(QStringView text, mode m)
{
    auto d = std::make_shared<detail::program_data>();
    d->source = text.toString();
    d->script = m == mode::script;
    program p;
    p.d_ = d;
    return p;
}

xbase::value program::run(context&) const
{
    throw runtime_error(QStringLiteral("the evaluator is not built yet"));
}

}  // namespace expr

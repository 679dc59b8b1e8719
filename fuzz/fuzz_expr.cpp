// libFuzzer target of the evaluator: configuration text, compiled and run as an expression or
// a script. The first byte chooses how ('0' + flags: 1 script, 2 SET EXACT ON, 4 macros,
// TYPE() and EVALUATE() allowed); the rest is the text in UTF-8. Compiling may raise only a
// syntax error (try_compile none), running only a run-time error; the sanitizers catch the
// rest. The bounds are small so that every input ends quickly.
#include <cstddef>
#include <cstdint>

#include "platform/expr/expr.h"

namespace {

void prepare(expr::context& ctx, int flags)
{
    ctx.set_step_limit(20'000);
    ctx.set_memory_limit(int64_t(32) << 20);
    ctx.settings().exact = (flags & 2) != 0;
    ctx.set_macros((flags & 4) != 0);
    ctx.set_type_function((flags & 4) != 0);
    ctx.set_variable(QStringLiteral("n"), xbase::decimal(3));
    ctx.set_variable(QStringLiteral("price"), xbase::decimal::from_raw(8950, 2));
    ctx.set_variable(QStringLiteral("s"), QStringLiteral("Müller  "));
    ctx.set_variable(QStringLiteral("f"), QStringLiteral("n * 2"));
    ctx.set_variable(QStringLiteral("d"), xbase::date::from_ymd(2024, 2, 29));
    ctx.set_variable(QStringLiteral("t"), xbase::datetime::from_parts(xbase::date::from_ymd(2024, 2, 29), 13, 30));
    ctx.set_variable(QStringLiteral("b"), true);
    expr::array& a = ctx.array_variable(QStringLiteral("arr"));
    a.redimension(3, 2);
    ctx.set_function(QStringLiteral("twice"), [](expr::args a) -> xbase::value {
        if (a.empty() || !a[0].is_numeric())
            throw expr::runtime_error(QStringLiteral("twice() takes a number"));
        return xbase::value(a[0].number() * xbase::decimal(2));
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int flags = (data[0] - '0') & 7;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const expr::program::mode mode = (flags & 1) ? expr::program::mode::script : expr::program::mode::expression;

    expr::syntax_error error(-1, {});
    const expr::program p = expr::program::try_compile(text, mode, &error);
    if (p.empty()) {
        if (error.position() < 0 || error.position() > text.size())
            __builtin_trap();  // a syntax error points into the text
        return 0;
    }
    expr::context ctx;
    prepare(ctx, flags);
    for (int round = 0; round < 2; ++round) {  // the second run goes through the kept bindings
        try {
            p.run(ctx);
        } catch (const expr::runtime_error& e) {
            if (e.position() > text.size())
                __builtin_trap();
        }
    }
    return 0;
}

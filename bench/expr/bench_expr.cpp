// A price formula of about ten operations and three function calls, compiled once and run
// a million times over registered variables. Goal: at least a million runs per second.
#include <cstdio>

#include "platform/expr/expr.h"
#include "bench_timing.h"

int main()
{
    using xbase::decimal;
    const QString formula =
        QStringLiteral("ROUND(IIF(n > 3, price * 0.9, price) + MAX(free - 2, 0) * 1.5 - tax / 100, 2)");
    const expr::program p = expr::program::compile_expression(formula);

    expr::context ctx;
    xbase::value& n = ctx.variable(QStringLiteral("n"));
    xbase::value& price = ctx.variable(QStringLiteral("price"));
    xbase::value& free = ctx.variable(QStringLiteral("free"));
    xbase::value& tax = ctx.variable(QStringLiteral("tax"));
    price = decimal::from_raw(8950, 2);  // 89.50
    tax = decimal::from_raw(250, 2);     // 2.50

    constexpr int runs = 1'000'000;
    decimal total;
    const double seconds = bench::ms([&] {
        for (int i = 0; i < runs; ++i) {
            n = decimal(i % 7);
            free = decimal(i % 5);
            total += p.run(ctx).number();
        }
    }) / 1000;

    std::printf("formula: %s\n", formula.toUtf8().constData());
    std::printf("runs: %d in %.3f s, checksum %s\n", runs, seconds, total.to_string().c_str());
    std::printf("evaluations per second: %.0f\n", runs / seconds);
    return 0;
}

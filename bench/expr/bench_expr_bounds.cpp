// How long hostile configuration text runs before the default bounds stop it. Goal: every
// case ends (with its error) within a second. Each case runs three times; the median counts.
#include <cstdio>
#include <vector>

#include "platform/expr/expr.h"
#include "bench_timing.h"

namespace {

struct outcome {
    double seconds;
    QString message;
};

// Compiles outside the clock and the try, so the time covers the run alone and only a
// runtime_error of the run becomes the message; any other exception leaves the function.
outcome run_once(const QString& script)
{
    // A fresh context for each run keeps the large texts and arrays of one round out of the next.
    expr::context ctx;
    const expr::program p = expr::program::compile_script(script);
    const auto start = std::chrono::steady_clock::now();
    QString message = QStringLiteral("ended without error");
    try {
        p.run(ctx);
    } catch (const expr::runtime_error& e) {
        message = e.message();
    }
    return {bench::ms_since(start) / 1000, message};
}

}  // namespace

int main()
{
    // The endless loops can end only by an error. The others ask for a limited but large amount of
    // work: 400 texts of 16,000,001 characters come to 6,400,000,400 characters, and a needle with
    // a 'b' is never found in a text of 'a' alone.
    const struct { const char* name; const char* script; } cases[] = {
        {"empty loop", "DO WHILE .T.\nENDDO"},
        {"counting loop", "x = 0\nDO WHILE .T.\nx = x + 1\nENDDO"},
        {"UPPER of 16 Mi characters", "s = SPACE(16000000)\nDO WHILE .T.\nx = UPPER(s)\nENDDO"},
        {"STRTRAN of every character", "s = REPLICATE('ab', 8000000)\nDO WHILE .T.\nx = STRTRAN(s, 'a', 'c')\nENDDO"},
        {"PADR to 16 Mi", "DO WHILE .T.\nx = PADR('a', 16000000)\nENDDO"},
        {"concatenation", "s = SPACE(8000000)\nDO WHILE .T.\nx = s + s\nENDDO"},
        {"400 large texts", "DIMENSION a(400)\ns = SPACE(16000000)\nFOR i = 1 TO 400\na(i) = s + 'x'\nENDFOR"},
        {"array fills", "DIMENSION a(1000000)\nDO WHILE .T.\na = 'x'\nENDDO"},
        {"arrays of a million", "DIMENSION a(1000000), b(1000000), c(1000000), d(1000000), e(1000000), f(1000000)"},
        {"CHRTRAN with a long list", "s = SPACE(4000000)\nf = SPACE(4000000)\nx = CHRTRAN(s, f, '')"},
        {"AT of a long needle", "s = REPLICATE('a', 8000000)\nn = 'b' + REPLICATE('a', 4000000)\nx = AT(n, s)"},
        {"RAT of a long needle", "s = REPLICATE('a', 8000000)\nn = REPLICATE('a', 4000000) + 'b'\nx = RAT(n, s)"},
        {"$ of a long needle", "s = REPLICATE('a', 8000000)\nn = 'b' + REPLICATE('a', 4000000)\nx = n $ s"},
        {"AT of many occurrences", "s = REPLICATE('a', 8000000)\nn = REPLICATE('a', 4000000)\nx = AT(n, s, 4000000)"},
        {"OCCURS", "s = REPLICATE('a', 8000000)\nn = 'b' + REPLICATE('a', 4000000)\nx = OCCURS(n, s)"},
        {"ATC of a long needle", "s = REPLICATE('a', 8000000)\nn = 'B' + REPLICATE('A', 4000000)\nx = ATC(n, s)"},
    };
    double worst = 0;
    for (const auto& c : cases) {
        std::vector<double> t;
        QString message;
        for (int round = 0; round < 3; ++round) {
            const outcome o = run_once(QString::fromUtf8(c.script));
            t.push_back(o.seconds);
            // Only the last round's message is printed; the earlier ones are overwritten.
            message = o.message;
        }
        // Times of 0.2, 0.9 and 0.3 s give 0.3, so one disturbed round does not count.
        const double middle = bench::median(t);
        worst = std::max(worst, middle);
        std::printf("%-28s %7.3f s  %s\n", c.name, middle, message.toUtf8().constData());
        // Flushed at once, so a finished case shows while the next one is still running.
        std::fflush(stdout);
    }
    // The goal is printed beside the result but not enforced: the exit code is 0 for any time.
    std::printf("longest: %.3f s (goal: under 1 s)\n", worst);
    return 0;
}

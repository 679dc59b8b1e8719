// The SQL statements a data session's connection starts while one of these lives (trigger
// programs included), counted through the sqlite3 trace hook: a benchmark prints them per
// fill, so that a read per cell or per row shows. With HQ_BENCH_STATEMENTS set each
// statement's text goes to standard error as it starts (=values: with its bound values).
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <functional>

#include <QtGlobal>

#include "platform/db/internal/connection.h"
#include "platform/db/internal/session_impl.h"
#include "platform/db/session.h"

namespace bench {

struct statement_counter {
    long long n = 0;
    explicit statement_counter(db::session& s) : db_(db::detail::access::of(s).conn->handle())
    {
        sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &statement_counter::on, this);
    }
    ~statement_counter() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    statement_counter(const statement_counter&) = delete;
    statement_counter& operator=(const statement_counter&) = delete;
    static int on(unsigned, void* self, void* stmt, void* text)
    {
        ++static_cast<statement_counter*>(self)->n;
        if (shown()) {
            // HQ_BENCH_STATEMENTS=values: the statement with the values bound to it
            char* bound = with_values() ? sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt)) : nullptr;
            std::fprintf(stderr, "statement: %s\n", bound ? bound : static_cast<const char*>(text));
            sqlite3_free(bound);
        }
        return 0;
    }
    static bool with_values()
    {
        static const bool on = qgetenv("HQ_BENCH_STATEMENTS") == "values";
        return on;
    }
    static bool shown()
    {
        static const bool on = qEnvironmentVariableIsSet("HQ_BENCH_STATEMENTS");
        return on;
    }

private:
    sqlite3* db_;
};

// The statements one call starts on the session cold (after `commit`: another desk's commit to
// the file a kept answer is stamped by) and warm (the same call again on unchanged data),
// printed beside a case timed both ways: a cold call starts the reads a warm one answers from
// what it kept. `after` (untimed, uncounted) puts the call's state back after each.
inline void print_cold_warm(const char* name, db::session& s, const std::function<void()>& commit, const std::function<void()>& call,
                            const std::function<void()>& after = {})
{
    const auto counted = [&] {
        long long n = 0;
        {
            statement_counter c(s);
            call();
            n = c.n;
        }
        if (after)
            after();
        return n;
    };
    commit();
    const long long cold = counted();
    const long long warm = counted();
    std::printf("  %s: statements a call cold %lld, warm %lld\n", name, cold, warm);
    std::fflush(stdout);
}

}  // namespace bench

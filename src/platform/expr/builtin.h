// The built-in function library: pure functions of their arguments and the context's
// settings and clock. None reaches files, processes, the network or the database.
#pragma once

#include <span>

#include <QString>

#include "platform/xbase/value.h"

namespace expr {

class context;

struct builtin {
    using fn_t = xbase::value (*)(context& ctx, std::span<const xbase::value> args);
    const char* name;  // upper case
    int min_args;
    int max_args;
    fn_t fn;
    bool null_aware = false;  // otherwise a null argument gives null without calling fn

    // By name, exact or abbreviated to at least four letters when the abbreviation is not
    // ambiguous (SUBS = SUBSTR, ALLT = ALLTRIM). nullptr when unknown.
    static const builtin* find(const QString& lower_name);
};

// Groups of the library, each in its own file.
struct builtin_group {
    const builtin* items;
    int count;
};
builtin_group text_functions();
builtin_group number_functions();
builtin_group date_functions();
builtin_group logic_functions();

// Helpers shared by the function files.
namespace fn {
constexpr int max_text = 16 * 1024 * 1024;  // bound of a text result, in characters
[[noreturn]] void bad_argument(const char* function);
const QString& text(std::span<const xbase::value> a, int i, const char* function);
const xbase::decimal& number(std::span<const xbase::value> a, int i, const char* function);
int integer(std::span<const xbase::value> a, int i, const char* function);
xbase::date date_of(std::span<const xbase::value> a, int i, const char* function);  // date or date-time
void check_size(qsizetype n);
bool has_null(std::span<const xbase::value> a);
}  // namespace fn

}  // namespace expr

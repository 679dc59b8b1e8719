// The built-in function library: pure functions of their arguments and the context's
// settings and clock. None reaches files, processes, the network or the database.
#pragma once

#include <functional>
#include <span>

#include <vector>

#include <QString>

#include "platform/expr/expr_fwd.h"
#include "platform/xbase/value.h"

namespace expr {

struct builtin {
    using fn_t = xbase::value (*)(context& ctx, std::span<const xbase::value> args);
    const char* name;  // upper case
    int min_args;
    int max_args;
    fn_t fn;
    bool null_aware = false;  // otherwise a null argument gives null without calling fn
    // Reads only part of its texts (SUBSTR, LEN, EMPTY): its work is its result and what it
    // reports through fn::touch, not the whole of its arguments.
    bool partial = false;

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
// Characters a partial function read, counted as the work of its call.
void touch(context& c, qsizetype n);
bool has_null(std::span<const xbase::value> a);

// Occurrences of `needle` in `hay` (not empty), first to last or, from_right, last to first;
// overlapping ones too unless `separate`. Calls found(position) until it returns false.
// Linear in the lengths whatever the texts: a long needle over a text of its own kind would
// make a plain search take the product of both.
// Returns how many characters of `hay` it read.
qsizetype for_each_match(const QString& hay, const QString& needle, Qt::CaseSensitivity cs, bool separate, bool from_right,
                         const std::function<bool(qsizetype)>& found);
qsizetype find_first(const QString& hay, const QString& needle, Qt::CaseSensitivity cs = Qt::CaseSensitive);
// A set of characters for membership tests in constant time (CHRTRAN's list, delimiters).
class char_set {
public:
    explicit char_set(const QString& chars);
    // index of c's first place in the list, -1 when absent
    qsizetype index(QChar c) const;

private:
    const QString& chars_;
    std::vector<int32_t> first_;  // by code unit, filled for long lists only
};
}  // namespace fn

}  // namespace expr

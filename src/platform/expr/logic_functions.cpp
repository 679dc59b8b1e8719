// Logical and general functions of the library (IIF, ICASE, TYPE, EVALUATE, VARTYPE and
// ALEN are compiled as nodes of their own, as they evaluate their arguments lazily).
#include "platform/expr/builtin.h"
#include "platform/expr/context.h"
#include "platform/expr/operators.h"

namespace expr {

using xbase::value;
using args_t = std::span<const value>;

namespace {

value f_inlist(context& c, args_t a)
{
    if (a[0].is_null())
        return value::null();
    bool saw_null = false;
    for (size_t i = 1; i < a.size(); ++i) {
        const value r = operators::compare(operators::op::eq, a[0], a[i], c.settings(), -1);
        if (r.is_null())
            saw_null = true;
        else if (r.logical())
            return value(true);
    }
    return saw_null ? value::null() : value(false);
}

value f_between(context& c, args_t a)
{
    const value lo = operators::compare(operators::op::ge, a[0], a[1], c.settings(), -1);
    const value hi = operators::compare(operators::op::le, a[0], a[2], c.settings(), -1);
    if (lo.is_null() || hi.is_null())
        return value::null();
    return value(lo.logical() && hi.logical());
}

value f_empty(context& c, args_t a)
{
    if (a[0].is_text()) {  // reads up to the first character that is not blank
        const QString& s = a[0].text();
        qsizetype i = 0;
        while (i < s.size() && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\r' || s[i] == u'\n'))
            ++i;
        fn::touch(c, i);
    }
    return value(a[0].empty());
}
value f_isnull(context&, args_t a) { return value(a[0].is_null()); }
value f_nvl(context&, args_t a) { return a[0].is_null() ? a[1] : a[0]; }
value f_evl(context&, args_t a) { return a[0].is_null() || a[0].empty() ? a[1] : a[0]; }

constexpr builtin items[] = {
    {"INLIST", 2, 255, f_inlist, true},
    {"BETWEEN", 3, 3, f_between, true},
    {"EMPTY", 1, 1, f_empty, true, true},
    {"ISNULL", 1, 1, f_isnull, true},
    {"NVL", 2, 2, f_nvl, true},
    {"EVL", 2, 2, f_evl, true},
};

}  // namespace

builtin_group logic_functions()
{
    return {items, static_cast<int>(std::size(items))};
}

}  // namespace expr

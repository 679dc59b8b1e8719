#include "platform/expr/builtin.h"

#include <vector>

#include "platform/expr/runtime_error.h"

namespace expr {

namespace {

std::vector<const builtin*> build_table()
{
    std::vector<const builtin*> all;
    for (const builtin_group g : {text_functions(), number_functions(), date_functions(), logic_functions()})
        for (int i = 0; i < g.count; ++i)
            all.push_back(&g.items[i]);
    return all;
}

}  // namespace

const builtin* builtin::find(const QString& lower_name)
{
    static const std::vector<const builtin*> table = build_table();
    const builtin* prefix_match = nullptr;
    int prefix_matches = 0;
    for (const builtin* b : table) {
        const QLatin1String n(b->name);
        if (n.size() == lower_name.size()) {
            if (n.compare(lower_name, Qt::CaseInsensitive) == 0)
                return b;
        } else if (lower_name.size() >= 4 && n.size() > lower_name.size() && n.startsWith(lower_name, Qt::CaseInsensitive)) {
            prefix_match = b;
            ++prefix_matches;
        }
    }
    return prefix_matches == 1 ? prefix_match : nullptr;
}

namespace fn {

void bad_argument(const char* function)
{
    throw runtime_error(QStringLiteral("Invalid argument to %1()").arg(QLatin1String(function)));
}

const QString& text(std::span<const xbase::value> a, int i, const char* function)
{
    if (!a[i].is_text())
        bad_argument(function);
    return a[i].text();
}

const xbase::decimal& number(std::span<const xbase::value> a, int i, const char* function)
{
    if (!a[i].is_numeric())
        bad_argument(function);
    return a[i].number();
}

int integer(std::span<const xbase::value> a, int i, const char* function)
{
    const xbase::decimal& d = number(a, i, function);
    if (d < xbase::decimal(-2'000'000'000) || d > xbase::decimal(2'000'000'000))
        bad_argument(function);
    return static_cast<int>(d.to_int());
}

xbase::date date_of(std::span<const xbase::value> a, int i, const char* function)
{
    if (a[i].is_date())
        return a[i].as_date();
    if (a[i].is_datetime())
        return a[i].as_datetime().to_date();
    bad_argument(function);
}

void check_size(qsizetype n)
{
    if (n > max_text)
        throw runtime_error(QStringLiteral("Text too long (more than %1 characters)").arg(max_text));
}

bool has_null(std::span<const xbase::value> a)
{
    for (const xbase::value& v : a)
        if (v.is_null())
            return true;
    return false;
}

}  // namespace fn

}  // namespace expr

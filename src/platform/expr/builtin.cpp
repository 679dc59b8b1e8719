/*
 * Looks up built-in functions by name and holds the helpers their implementations share. find()
 * searches one table gathered from the four function groups. The argument helpers check a value's
 * type before reading it and throw through bad_argument(). for_each_match() is the common text
 * search: it picks Qt's search or kmp() by the length of the needle, and find_first() is built on
 * it.
 */
#include "platform/expr/builtin.h"

#include <vector>

#include "platform/expr/context_state.h"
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
    // An exact name wins at once, even after prefixes have matched. Otherwise a prefix counts only
    // if it is the sole one: a second match makes the result nullptr.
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
    // Checked before the conversion, so that narrowing to int cannot overflow; the bounds lie
    // within the 32-bit range.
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

namespace {

constexpr qsizetype short_needle = 32;  // Qt's own search stays within 32 times the text

char16_t folded(char16_t c, Qt::CaseSensitivity cs)
{
    return cs == Qt::CaseSensitive ? c : QChar::toCaseFolded(c);
}

// Knuth-Morris-Pratt over code units, read forwards or backwards.
qsizetype kmp(const QString& hay, const QString& needle, Qt::CaseSensitivity cs, bool separate, bool from_right,
         const std::function<bool(qsizetype)>& found)
{
    const qsizetype n = hay.size(), m = needle.size();
    // Reading backwards is done by mirroring the indexes of both texts in h and p, so the same
    // matching loops serve both directions.
    auto h = [&](qsizetype i) { return folded(hay[from_right ? n - 1 - i : i].unicode(), cs); };
    auto p = [&](qsizetype i) { return folded(needle[from_right ? m - 1 - i : i].unicode(), cs); };
    // fail[i] is the length of the longest proper prefix of the needle that also ends at i; for
    // "abab" it becomes 0, 0, 1, 2.
    std::vector<qsizetype> fail(size_t(m), 0);
    for (qsizetype i = 1, k = 0; i < m; ++i) {
        while (k > 0 && p(i) != p(k))
            k = fail[size_t(k - 1)];
        if (p(i) == p(k))
            ++k;
        fail[size_t(i)] = k;
    }
    for (qsizetype i = 0, k = 0; i < n; ++i) {
        while (k > 0 && h(i) != p(k))
            k = fail[size_t(k - 1)];
        if (h(i) == p(k))
            ++k;
        if (k == m) {
            // From the right, the character just read is where the match starts: in "abcab", "ab"
            // is complete at i = 1, so start is 5 - 1 - 1 = 3.
            const qsizetype start = from_right ? n - 1 - i : i - m + 1;
            if (!found(start))
                return i + 1;
            // Going back to 0 forbids overlap; the fail length lets the next match share
            // characters with this one.
            k = separate ? 0 : fail[size_t(k - 1)];
        }
    }
    return n;
}

}  // namespace

qsizetype for_each_match(const QString& hay, const QString& needle, Qt::CaseSensitivity cs, bool separate, bool from_right,
                         const std::function<bool(qsizetype)>& found)
{
    const qsizetype n = hay.size(), m = needle.size();
    if (m == 0 || m > n)
        return 0;
    if (m > short_needle)
        return kmp(hay, needle, cs, separate, from_right, found);
    if (from_right) {
        qsizetype from = n - m;
        // A negative start would make lastIndexOf count from the end of the text, so the loop has
        // to stop first.
        while (from >= 0) {
            const qsizetype p = hay.lastIndexOf(needle, from, cs);
            if (p < 0)
                break;
            if (!found(p))
                return n - p;
            from = separate ? p - m : p - 1;
        }
        return n;
    }
    for (qsizetype p = hay.indexOf(needle, 0, cs); p >= 0; p = hay.indexOf(needle, p + (separate ? m : 1), cs))
        if (!found(p))
            return p + m;
    return n;
}

qsizetype find_first(const QString& hay, const QString& needle, Qt::CaseSensitivity cs)
{
    qsizetype at = -1;
    for_each_match(hay, needle, cs, true, false, [&](qsizetype p) {
        at = p;
        return false;
    });
    return at;
}

void touch(context& c, qsizetype n)
{
    c.state().touched += n;
}

// Keeps a reference to chars, which must outlive the set. Up to 32 characters are searched
// directly; a longer list gets a table of 65536 entries, one per code unit.
char_set::char_set(const QString& chars) : chars_(chars)
{
    if (chars.size() <= short_needle)
        return;
    first_.assign(0x10000, -1);
    // Runs backwards so that the first place of a repeated character is written last and stays.
    for (qsizetype i = chars.size() - 1; i >= 0; --i)
        first_[chars[i].unicode()] = int32_t(i);
}

qsizetype char_set::index(QChar c) const
{
    return first_.empty() ? chars_.indexOf(c) : first_[c.unicode()];
}

}  // namespace fn

}  // namespace expr

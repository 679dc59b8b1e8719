// Text functions of the library.
#include <algorithm>

#include "platform/expr/builtin.h"
#include "platform/expr/context.h"
#include "platform/xbase/soundex.h"

namespace expr {

using xbase::value;
using args_t = std::span<const value>;

namespace {

// Lets the PAD functions take values that aren't text: those are converted under the current
// settings, while text passes through unchanged.
QString as_text(const value& v, const xbase::settings& set)
{
    return v.is_text() ? v.text() : xbase::to_text(v, set);
}

// The optional fill argument at index i. A missing or empty one means a blank, and of a longer
// text only the first character counts.
QChar fill_char(args_t a, int i, const char* f)
{
    if (static_cast<int>(a.size()) <= i)
        return u' ';
    const QString& s = fn::text(a, i, f);
    return s.isEmpty() ? QChar(u' ') : s[0];
}

// Gives a result the kind of the argument it came from: a memo stays a memo, anything else becomes
// plain text. Functions that return a QString directly, such as f_substr and f_left, don't keep
// the memo kind.
value keep_kind(const value& like, QString s)
{
    return like.type() == xbase::kind::memo ? value::memo(s) : value(std::move(s));
}

value f_alltrim(context&, args_t a) { return keep_kind(a[0], xbase::alltrim(fn::text(a, 0, "ALLTRIM"))); }
value f_ltrim(context&, args_t a) { return keep_kind(a[0], xbase::ltrim(fn::text(a, 0, "LTRIM"))); }
value f_rtrim(context&, args_t a) { return keep_kind(a[0], xbase::rtrim(fn::text(a, 0, "RTRIM"))); }

// Positions count from 1. With "ABCDE", start 4 and length 10, two characters remain from the
// start on, so the length is cut to 2 and the result is "DE". Without a length the rest of the
// text is taken.
value f_substr(context&, args_t a)
{
    const QString& s = fn::text(a, 0, "SUBSTR");
    const int start = fn::integer(a, 1, "SUBSTR");
    // A start outside the text is no error but gives an empty result. This covers empty text too,
    // and it comes before the length is looked at, so a negative length goes unnoticed here.
    if (start < 1 || start > s.size())
        return QString();
    qsizetype len = s.size() - (start - 1);
    if (a.size() > 2) {
        const int n = fn::integer(a, 2, "SUBSTR");
        if (n < 0)
            fn::bad_argument("SUBSTR");
        len = std::min<qsizetype>(len, n);
    }
    return s.mid(start - 1, len);
}

value f_left(context&, args_t a)
{
    const QString& s = fn::text(a, 0, "LEFT");
    const int n = fn::integer(a, 1, "LEFT");
    // The test for n <= 0 is needed because QString::left returns the whole string for a negative
    // count. f_right guards the same way.
    return n <= 0 ? QString() : s.left(n);
}

value f_right(context&, args_t a)
{
    const QString& s = fn::text(a, 0, "RIGHT");
    const int n = fn::integer(a, 1, "RIGHT");
    return n <= 0 ? QString() : s.right(n);
}

value f_upper(context& c, args_t a) { return keep_kind(a[0], xbase::upper(fn::text(a, 0, "UPPER"), c.settings())); }
value f_lower(context& c, args_t a) { return keep_kind(a[0], xbase::lower(fn::text(a, 0, "LOWER"), c.settings())); }

// Lowers the whole text, then raises the first letter of each word. Only a blank, tab, hyphen or
// line break starts a new word; other characters that aren't letters clear the flag. So "mary-ann
// o'neil 3rd" becomes "Mary-Ann O'neil 3rd".
value f_proper(context& ctx, args_t a)
{
    QString s = xbase::lower(fn::text(a, 0, "PROPER"), ctx.settings());
    bool start = true;
    for (QChar& c : s) {
        if (c.isLetter()) {
            if (start)
                c = xbase::upper(c, ctx.settings());
            start = false;
        } else {
            start = c == u' ' || c == u'\t' || c == u'-' || c == u'\n' || c == u'\r';
        }
    }
    return keep_kind(a[0], s);
}

// Negative widths count as 0. The size limit is applied to the requested width, so the callers
// compute it in a statement of its own before any padding is done.
int pad_width(args_t a, const char* f)
{
    const int n = fn::integer(a, 1, f);
    if (n > fn::max_text)
        fn::check_size(n);
    return std::max(n, 0);
}

value f_padl(context& c, args_t a) { const int w = pad_width(a, "PADL"); return xbase::padl(as_text(a[0], c.settings()), w, fill_char(a, 2, "PADL")); }
value f_padr(context& c, args_t a) { const int w = pad_width(a, "PADR"); return xbase::padr(as_text(a[0], c.settings()), w, fill_char(a, 2, "PADR")); }
value f_padc(context& c, args_t a) { const int w = pad_width(a, "PADC"); return xbase::padc(as_text(a[0], c.settings()), w, fill_char(a, 2, "PADC")); }

value f_space(context&, args_t a)
{
    const int n = fn::integer(a, 0, "SPACE");
    // A negative count is an error here, whereas f_replicate answers it with empty text.
    if (n < 0)
        fn::bad_argument("SPACE");
    fn::check_size(n);
    return QString(n, u' ');
}

value f_replicate(context&, args_t a)
{
    const QString& s = fn::text(a, 0, "REPLICATE");
    const int n = fn::integer(a, 1, "REPLICATE");
    if (n <= 0 || s.isEmpty())
        return QString();
    // The cast comes before the multiplication so that the product is computed in qsizetype rather
    // than int. The check precedes repeated(), which would allocate the full result.
    fn::check_size(static_cast<qsizetype>(s.size()) * n);
    return s.repeated(n);
}

value f_len(context&, args_t a)
{
    return value(xbase::decimal(static_cast<long long>(fn::text(a, 0, "LEN").size())));
}

// Shared search behind AT, ATC and RAT. The callback returns true to go on and false to stop at
// the wanted match. For "a" in "banana", occurrence 2, matches at offsets 1 and 3 are seen and the
// result is 4.
value at_impl(context& c, args_t a, const char* f, Qt::CaseSensitivity cs, bool from_right)
{
    const QString& needle = fn::text(a, 0, f);
    const QString& hay = fn::text(a, 1, f);
    const int occurrence = a.size() > 2 ? fn::integer(a, 2, f) : 1;
    if (occurrence < 1)
        fn::bad_argument(f);
    qsizetype pos = -1;
    int seen = 0;
    const qsizetype read = fn::for_each_match(hay, needle, cs, false, from_right, [&](qsizetype p) {
        if (++seen < occurrence)
            return true;
        pos = p;
        return false;
    });
    fn::touch(c, read + needle.size());
    // Offsets become positions counted from 1, which leaves 0 free to mean that there is no such
    // occurrence.
    return value(xbase::decimal(static_cast<long long>(pos < 0 ? 0 : pos + 1)));
}

value f_at(context& c, args_t a) { return at_impl(c, a, "AT", Qt::CaseSensitive, false); }
value f_atc(context& c, args_t a) { return at_impl(c, a, "ATC", Qt::CaseInsensitive, false); }
value f_rat(context& c, args_t a) { return at_impl(c, a, "RAT", Qt::CaseSensitive, true); }

value f_occurs(context&, args_t a)
{
    const QString& needle = fn::text(a, 0, "OCCURS");
    const QString& hay = fn::text(a, 1, "OCCURS");
    long long n = 0;
    // The callback never stops the search, so the whole text is counted.
    fn::for_each_match(hay, needle, Qt::CaseSensitive, true, false, [&](qsizetype) {
        ++n;
        return true;
    });
    return value(xbase::decimal(n));
}

// STRTRAN(text, find [, replacement [, first occurrence [, how many [, flags]]]]);
// flags 1 = ignore case.
value f_strtran(context&, args_t a)
{
    const QString& s = fn::text(a, 0, "STRTRAN");
    const QString& find = fn::text(a, 1, "STRTRAN");
    const QString repl = a.size() > 2 ? fn::text(a, 2, "STRTRAN") : QString();
    // A logical value in any of the last three arguments counts as omitted, so a caller can skip
    // one and still give a later one. The defaults are the first occurrence, no limit (-1) and no
    // flags.
    const int first = a.size() > 3 && !a[3].is_logical() ? fn::integer(a, 3, "STRTRAN") : 1;
    const int count = a.size() > 4 && !a[4].is_logical() ? fn::integer(a, 4, "STRTRAN") : -1;
    const int flags = a.size() > 5 && !a[5].is_logical() ? fn::integer(a, 5, "STRTRAN") : 0;
    const Qt::CaseSensitivity cs = (flags & 1) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (find.isEmpty())
        return keep_kind(a[0], s);
    // The short path holds only when every match is replaced and case matters; any other first
    // occurrence, count or flag needs the counters of the general loop below.
    if (find.size() == 1 && first == 1 && count < 0 && cs == Qt::CaseSensitive) {
        // Every occurrence of one character (a separator taken out of a number, a key's
        // blanks): one pass, and the text itself when it holds none.
        const QChar ch = find.front();
        const qsizetype hits = std::count(s.begin(), s.end(), ch);
        if (hits == 0)
            return keep_kind(a[0], s);
        // Each hit drops one character and adds the replacement. Taking the commas out of
        // "1,234,567" gives 9 + 2 * (0 - 1) = 7.
        const qsizetype size = s.size() + hits * (repl.size() - 1);
        fn::check_size(size);
        // The buffer starts uninitialized, so the loop must write exactly size characters. It does
        // as long as it compares characters the same way as the count above.
        QString out(size, Qt::Uninitialized);
        QChar* w = out.data();
        for (const QChar c : s) {
            if (c != ch)
                *w++ = c;
            else
                w = std::copy(repl.begin(), repl.end(), w);
        }
        return keep_kind(a[0], std::move(out));
    }
    // General case: from marks the end of the last replaced match, so text between replacements,
    // skipped matches included, is copied with the next piece. "aaaa" with find "a", replacement
    // "b", first 2 and count 2 skips one match, replaces two, stops at the fourth and gives
    // "abba".
    QString out;
    qsizetype from = 0;
    int seen = 0;
    int replaced = 0;
    fn::for_each_match(s, find, cs, true, false, [&](qsizetype p) {
        ++seen;
        if (seen < first)
            return true;
        // A count of 0 stops at the first eligible match and leaves the text unchanged.
        if (count >= 0 && replaced >= count)
            return false;
        out += QStringView(s).mid(from, p - from);
        out += repl;
        // Checked after each replacement, so an oversized result is noticed while it grows and not
        // only at the end.
        fn::check_size(out.size());
        from = p + find.size();
        ++replaced;
        return true;
    });
    // The tail after the last replacement, or the whole text when nothing was replaced.
    out += QStringView(s).mid(from);
    fn::check_size(out.size());
    return keep_kind(a[0], out);
}

// Replaces len characters from start on. "abcdef" with start 3, length 2 and "X" joins "ab", "X"
// and "ef". Length 0 inserts, and an empty replacement deletes.
value f_stuff(context&, args_t a)
{
    const QString& s = fn::text(a, 0, "STUFF");
    int start = fn::integer(a, 1, "STUFF");
    int len = fn::integer(a, 2, "STUFF");
    const QString& repl = fn::text(a, 3, "STUFF");
    if (start < 1 || len < 0)
        fn::bad_argument("STUFF");
    // A start past the end is moved to just behind the last character, so the replacement is
    // appended.
    start = std::min<int>(start, static_cast<int>(s.size()) + 1);
    QString out = s.left(start - 1) + repl + s.mid(start - 1 + len);
    fn::check_size(out.size());
    return keep_kind(a[0], out);
}

// Maps characters by their place in the second argument. "abc" with "ab" and "x" turns a into x,
// removes b, which has no counterpart, and keeps c: "xc".
value f_chrtran(context&, args_t a)
{
    const QString& s = fn::text(a, 0, "CHRTRAN");
    const QString& from = fn::text(a, 1, "CHRTRAN");
    const QString& to = fn::text(a, 2, "CHRTRAN");
    QString out;
    // Each input character yields at most one output character, so the result never outgrows this
    // reservation.
    out.reserve(s.size());
    const fn::char_set listed(from);
    for (QChar c : s) {
        const qsizetype k = listed.index(c);
        if (k < 0)
            out += c;
        else if (k < to.size())
            out += to[k];
        // a character without counterpart is removed
    }
    return keep_kind(a[0], out);
}

// The code is mapped through the settings and not taken as a Unicode number; f_asc is the opposite
// direction.
value f_chr(context& c, args_t a)
{
    const int n = fn::integer(a, 0, "CHR");
    if (n < 0 || n > 255)
        fn::bad_argument("CHR");
    return QString(xbase::chr(n, c.settings()));
}

value f_asc(context& c, args_t a)
{
    const QString& s = fn::text(a, 0, "ASC");
    // Empty text gives 0, and that test also keeps s[0] from being read when there is no
    // character.
    return value(xbase::decimal(s.isEmpty() ? 0 : xbase::asc(s[0], c.settings())));
}

// Delimiters given by the caller replace the default set instead of adding to it.
QString delimiters(args_t a, int i, const char* f)
{
    if (static_cast<int>(a.size()) > i)
        return fn::text(a, i, f);
    return QStringLiteral(" \t\r\n");
}

// Words between delimiters; delimiters in a row count as one. Calls word(start, length) for
// each until it returns false.
template <typename F>
void words(const QString& s, const QString& delims, F word)
{
    const fn::char_set delimiter(delims);
    qsizetype start = -1;
    // Runs one step past the end, where the end acts as a delimiter and closes a last word. The
    // test for the end comes first so that s[i] is never read there. " ab  cd" reports (1, 2) and
    // (5, 2).
    for (qsizetype i = 0; i <= s.size(); ++i) {
        const bool at_delimiter = i == s.size() || delimiter.index(s[i]) >= 0;
        if (!at_delimiter) {
            if (start < 0)
                start = i;
        } else if (start >= 0) {
            if (!word(start, i - start))
                return;
            start = -1;
        }
    }
}

value f_getwordcount(context&, args_t a)
{
    const QString& s = fn::text(a, 0, "GETWORDCOUNT");
    long long n = 0;
    words(s, delimiters(a, 1, "GETWORDCOUNT"), [&](qsizetype, qsizetype) {
        ++n;
        return true;
    });
    return value(xbase::decimal(n));
}

value f_getwordnum(context&, args_t a)
{
    const QString& s = fn::text(a, 0, "GETWORDNUM");
    const int n = fn::integer(a, 1, "GETWORDNUM");
    QString found;
    int k = 0;
    words(s, delimiters(a, 2, "GETWORDNUM"), [&](qsizetype start, qsizetype length) {
        // Words before the nth are passed over, and the scan ends once it is found. With fewer
        // than n words, found stays empty.
        if (++k < n)
            return true;
        found = s.mid(start, length);
        return false;
    });
    // For n below 1 the callback would already have accepted the first word, so that result is
    // discarded here.
    return n < 1 ? QString() : found;
}

// Only the first character decides, and empty text is false. The test is a plain function pointer,
// so the lambdas passed in can't capture anything.
value char_test(args_t a, const char* f, bool (*test)(QChar))
{
    const QString& s = fn::text(a, 0, f);
    return value(!s.isEmpty() && test(s[0]));
}

// Accepts just the ASCII digits, while ISALPHA, ISUPPER and ISLOWER follow Qt's Unicode
// classification.
value f_isdigit(context&, args_t a) { return char_test(a, "ISDIGIT", [](QChar c) { return c >= u'0' && c <= u'9'; }); }
value f_isalpha(context&, args_t a) { return char_test(a, "ISALPHA", [](QChar c) { return c.isLetter(); }); }
value f_soundex(context&, args_t a) { return value(xbase::soundex(fn::text(a, 0, "SOUNDEX"))); }
value f_isupper(context&, args_t a) { return char_test(a, "ISUPPER", [](QChar c) { return c.isUpper(); }); }
value f_islower(context&, args_t a) { return char_test(a, "ISLOWER", [](QChar c) { return c.isLower(); }); }

// The two numbers are the least and most arguments. The functions read their required arguments
// without looking at a.size(), so the minimum must cover each of those, and the maximum must grow
// when a function learns a further optional one. TRIM shares f_rtrim, which names RTRIM in its
// argument checks.
constexpr builtin items[] = {
    {"ALLTRIM", 1, 1, f_alltrim},
    {"LTRIM", 1, 1, f_ltrim},
    {"RTRIM", 1, 1, f_rtrim},
    {"TRIM", 1, 1, f_rtrim},
    {"SUBSTR", 2, 3, f_substr, false, true},
    {"LEFT", 2, 2, f_left, false, true},
    {"RIGHT", 2, 2, f_right, false, true},
    {"UPPER", 1, 1, f_upper},
    {"LOWER", 1, 1, f_lower},
    {"PROPER", 1, 1, f_proper},
    {"PADL", 2, 3, f_padl, false, true},
    {"PADR", 2, 3, f_padr, false, true},
    {"PADC", 2, 3, f_padc, false, true},
    {"SPACE", 1, 1, f_space},
    {"REPLICATE", 2, 2, f_replicate},
    {"LEN", 1, 1, f_len, false, true},
    {"AT", 2, 3, f_at, false, true},
    {"RAT", 2, 3, f_rat, false, true},
    {"ATC", 2, 3, f_atc, false, true},
    {"OCCURS", 2, 2, f_occurs},
    {"STRTRAN", 2, 6, f_strtran},
    {"STUFF", 4, 4, f_stuff, false, true},
    {"CHRTRAN", 3, 3, f_chrtran},
    {"CHR", 1, 1, f_chr},
    {"ASC", 1, 1, f_asc, false, true},
    {"GETWORDCOUNT", 1, 2, f_getwordcount},
    {"GETWORDNUM", 2, 3, f_getwordnum},
    {"ISDIGIT", 1, 1, f_isdigit, false, true},
    {"ISALPHA", 1, 1, f_isalpha, false, true},
    {"ISUPPER", 1, 1, f_isupper, false, true},
    {"SOUNDEX", 1, 1, f_soundex},
    {"ISLOWER", 1, 1, f_islower, false, true},
};

}  // namespace

// The group refers to the static table, and its count follows the table's size, so a new row needs
// no change here.
builtin_group text_functions()
{
    return {items, static_cast<int>(std::size(items))};
}

}  // namespace expr

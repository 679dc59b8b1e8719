// libFuzzer target of the value rules: the input's lines are two numbers, a picture and two
// texts. Checks what must hold for any of them: + and - undo each other, MOD keeps the
// divisor's sign and stays below it, STR keeps its width, case mapping keeps the length, the
// text order agrees with "=", and nothing raises but the documented errors.
#include <cstddef>
#include <cstdint>

#include <QStringList>

#include "platform/xbase/code_page.h"
#include "platform/xbase/convert.h"

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

xbase::decimal number_of(const QString& s)
{
    if (const auto d = xbase::decimal::parse(s))
        return *d;
    try {
        return xbase::val(s);
    } catch (const xbase::numeric_error&) {
        return xbase::decimal(0);
    }
}

void numbers(const xbase::decimal& a, const xbase::decimal& b)
{
    try {
        check(a + b - b == a);
    } catch (const xbase::numeric_error&) {
    }
    try {
        check(a - b + b == a);
    } catch (const xbase::numeric_error&) {
    }
    if (!b.is_zero()) {
        try {
            const xbase::decimal r = a % b;
            check(r.is_zero() || r.sign() == b.sign());
            check(r.abs() < b.abs());
        } catch (const xbase::numeric_error&) {
        }
    }
    try {
        (void)(a * b);
        if (!b.is_zero())
            (void)(a / b);
    } catch (const xbase::numeric_error&) {
    }
    for (int width : {1, 5, 12, 40})
        for (int decimals : {0, 2, 18})
            check(xbase::str(a, width, decimals).size() == width);
    check(a == xbase::decimal::parse(a.to_string()).value());
}

void texts(const QString& x, const QString& y)
{
    xbase::settings set;
    for (bool exact : {false, true}) {
        set.exact = exact;
        check((xbase::text_order(x, y, set) == 0) == xbase::text_equal(x, y, exact));
    }
    check(xbase::text_compare(x, y) == -xbase::text_compare(y, x));
    for (const char* page : {"windows-1252", "windows-1250"}) {
        set.code_page = QString::fromLatin1(page);
        check(xbase::upper(x, set).size() == x.size() && xbase::lower(x, set).size() == x.size());
    }
    const QString folded = xbase::fold_supplementary(x);
    for (QChar c : folded)
        check(!c.isSurrogate());
    check(xbase::code_page::windows_1252().encode(x).size() == folded.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList lines = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)).split(u'\n');
    auto line = [&](int i) { return i < lines.size() ? lines[i] : QString(); };
    const xbase::decimal a = number_of(line(0)), b = number_of(line(1));
    numbers(a, b);
    texts(line(3), line(4));
    for (const xbase::value& v : {xbase::value(a), xbase::value(line(3)), xbase::value(xbase::date::from_jdn(2451545))}) {
        try {
            (void)xbase::transform(v, line(2));
        } catch (const xbase::type_error&) {  // a picture function it does not build
        }
    }
    return 0;
}

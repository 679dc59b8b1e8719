/*
 * Converts values to and from text under a set of settings: padding, comparison, case, numbers,
 * dates and picture formatting. transform is the widest entry point; it splits the picture and
 * hands the value to the text, number, logical or date path, falling back on to_text. Dates are
 * written through dtoc and read through read_date, which ctod and ctot share. Characters are
 * judged by the code page named in the settings, so order and case agree with what stored
 * single-byte data can hold. The functions keep no state between calls.
 */
#include "platform/xbase/convert.h"

#include "platform/xbase/code_page.h"

#include <vector>

#include <QLocale>

namespace xbase {

const settings& settings::defaults()
{
    // Built on the first call and then shared, so the returned reference stays valid for callers
    // that keep it.
    static const settings s;
    return s;
}

// ---- padding and trimming ----

QString padr(const QString& s, int width, QChar fill)
{
    if (width <= 0)
        return {};
    // A text that is too long loses its right end: "ABCDE" to width 3 gives "ABC".
    if (s.size() >= width)
        return s.left(width);
    // One allocation: the fields' values are padded row after row.
    QString out;
    out.reserve(width);
    out.append(s);
    out.resize(width, fill);
    return out;
}

QString padl(const QString& s, int width, QChar fill)
{
    if (width <= 0)
        return {};
    // Padding goes on the left, but an overlong text is still cut on the right, as in padr.
    if (s.size() >= width)
        return s.left(width);
    return QString(width - s.size(), fill) + s;
}

QString padc(const QString& s, int width, QChar fill)
{
    if (width <= 0)
        return {};
    if (s.size() >= width)
        return s.left(width);
    const qsizetype total = width - s.size();
    // An odd blank goes to the right: "AB" to width 5 has 3 to spread, 1 on the left and 2 on the
    // right.
    const qsizetype left = total / 2;
    return QString(left, fill) + s + QString(total - left, fill);
}

QString rtrim(const QString& s)
{
    // Only the blank character counts, not tabs or line ends. A text with nothing to trim is
    // returned as it is, sharing its data instead of copying it.
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return n == s.size() ? s : s.left(n);
}

QString ltrim(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    return i == 0 ? s : s.mid(i);
}

QString alltrim(const QString& s)
{
    return ltrim(rtrim(s));
}

// ---- comparisons ----

namespace {

qsizetype trimmed_size(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return n;
}

}  // namespace

bool text_equal(const QString& a, const QString& b, bool exact)
{
    if (exact)
        return text_exact_equal(a, b);
    // Without exact the right side only has to be a prefix of the left: "ABC" equals "AB", but
    // "AB" does not equal "ABC". An empty right side equals everything.
    if (b.size() > a.size())
        return false;
    return QStringView(a).left(b.size()) == QStringView(b);
}

bool text_exact_equal(const QString& a, const QString& b)
{
    // Trailing blanks do not count on either side, so "AB" and "AB  " are equal while "AB" and
    // "ABC" are not.
    const qsizetype na = trimmed_size(a), nb = trimmed_size(b);
    return na == nb && QStringView(a).left(na) == QStringView(b).left(nb);
}

namespace {

// Order of two different characters by their byte in the stored page; characters the page
// lacks sort after it, by their code point. The page is looked up on the first need.
int char_order(char16_t ca, char16_t cb, const code_page*& page, const settings& set)
{
    // Below 0x80 the byte equals the code point on every page, so plain ASCII texts never need the
    // page lookup.
    if (ca < 0x80 && cb < 0x80)
        return ca < cb ? -1 : 1;
    if (!page)
        page = &code_page::by_name(set.code_page);
    const int ba = page->from_unicode(QChar(ca)), bb = page->from_unicode(QChar(cb));
    // Adding 0x100 puts a missing character above every byte value. On windows-1252 the euro sign
    // has byte 0x80 and so sorts before "é" with 0xE9, although its code point is higher.
    const int ka = ba >= 0 ? ba : 0x100 + ca;
    const int kb = bb >= 0 ? bb : 0x100 + cb;
    return ka < kb ? -1 : 1;
}

}  // namespace

int text_compare(const QString& a, const QString& b)
{
    return text_compare(a, b, settings::defaults());
}

int text_compare(const QString& a, const QString& b, const settings& set)
{
    // Filled by char_order on first need. The first difference ends the loop, so the page is
    // looked up at most once per call.
    const code_page* page = nullptr;
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        // The shorter text is read as if padded with blanks, so "AB" ties with "AB  " but comes
        // after "AB" followed by a tab, because a tab is below a blank.
        const char16_t ca = i < a.size() ? a[i].unicode() : u' ';
        const char16_t cb = i < b.size() ? b[i].unicode() : u' ';
        if (ca != cb)
            return char_order(ca, cb, page, set);
    }
    return 0;
}

// Goes with text_equal: when not exact, the comparison ends with the right text. "ABC" against
// "AB" gives 0, while "AB" against "ABC" gives -1. The result is thus not symmetric and cannot
// serve as a sort order; text_compare can.
int text_order(const QString& a, const QString& b, const settings& set)
{
    if (set.exact)
        return text_compare(a, b, set);
    const code_page* page = nullptr;
    for (qsizetype i = 0; i < b.size(); ++i) {
        if (i >= a.size())
            return -1;
        const char16_t ca = a[i].unicode(), cb = b[i].unicode();
        if (ca != cb)
            return char_order(ca, cb, page, set);
    }
    return 0;
}

// ---- case and characters ----

namespace {

template <typename Map>
QChar map_case(QChar c, const code_page& page, Map map)
{
    const QChar m = map(c);
    // The mapped character is taken only if the page can store it. On windows-1252 the capital of
    // the micro sign is a Greek letter the page lacks, so the sign stays as it was.
    if (m == c || m.unicode() < 0x80 || page.from_unicode(m) >= 0)
        return m;
    return c;
}

template <typename Map>
QString map_case(const QString& s, const settings& set, Map map)
{
    const code_page& page = code_page::by_name(set.code_page);
    QString out = s;
    // out shares the data of s until data() is called at the first changed character. A text with
    // nothing to change is therefore returned without a copy, and positions stay the same because
    // one character maps to one.
    QChar* p = nullptr;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const QChar m = map_case(c, page, map);
        if (m != c) {
            if (!p)
                p = out.data();
            p[i] = m;
        }
    }
    return out;
}

QChar to_upper(QChar c) { return c.toUpper(); }
QChar to_lower(QChar c) { return c.toLower(); }

}  // namespace

QString upper(const QString& s, const settings& set) { return map_case(s, set, to_upper); }
QString lower(const QString& s, const settings& set) { return map_case(s, set, to_lower); }
QChar upper(QChar c, const settings& set) { return map_case(c, code_page::by_name(set.code_page), to_upper); }
QChar lower(QChar c, const settings& set) { return map_case(c, code_page::by_name(set.code_page), to_lower); }

// Replaces each character outside the Basic Multilingual Plane by one "?", so that one character
// takes one position. A text without surrogates comes back unchanged.
QString fold_supplementary(const QString& s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && !s[i].isSurrogate())
        ++i;
    if (i == n)
        return s;
    QString out;
    out.reserve(n);
    out += QStringView(s).left(i);
    for (; i < n; ++i) {
        const QChar c = s[i];
        if (!c.isSurrogate()) {
            out += c;
            continue;
        }
        // A proper pair is skipped as a whole and yields one "?"; a surrogate standing alone
        // yields one as well.
        if (c.isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate())
            ++i;
        out += u'?';
    }
    return out;
}

// ---- numbers ----

namespace {

// "-12.50" with the given point character.
QString number_text(const decimal& n, QChar point)
{
    QString s = n.to_qstring();
    if (point != u'.') {
        const qsizetype p = s.indexOf(u'.');
        if (p >= 0)
            s[p] = point;
    }
    return s;
}

// n rounded half away from zero to `decimals` digits, written with exactly that many
// digits after the point. Written as text, so that a number near the limit of the mantissa
// never overflows for want of room for the zeros.
std::string fixed_digits(const decimal& n, int decimals)
{
    const decimal r = n.round(decimals);
    std::string s = r.to_string();
    // Rounding may leave fewer decimals than asked: for two decimals 2.5 gets one zero and becomes
    // "2.50", while 3 gets the point first and becomes "3.00".
    if (r.scale() < decimals) {
        if (r.scale() == 0)
            s += '.';
        s.append(size_t(decimals - r.scale()), '0');
    }
    return s;
}

}  // namespace

QString str(const decimal& n, int width, int decimals)
{
    if (width <= 0)
        return {};
    if (decimals < 0)
        decimals = 0;
    if (decimals > decimal::max_scale)
        decimals = decimal::max_scale;
    // Decimals give way first, then the whole number turns into asterisks.
    for (int d = decimals; d >= 0; --d) {
        const std::string s = fixed_digits(n, d);
        if (qsizetype(s.size()) <= width) {
            // padded on the left as padl pads it, in one allocation: keys and lists make
            // these texts row after row
            QString out(width, u' ');
            QChar* at = out.data() + (width - qsizetype(s.size()));
            for (const char c : s)
                *at++ = QLatin1Char(c);
            return out;
        }
    }
    return QString(width, u'*');
}

decimal val(const QString& s, const settings& set)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\r' || s[i] == u'\n' || s[i] == u'\f' || s[i] == u'\v'))
        ++i;
    std::string text;
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        text.push_back(char(s[i++].unicode()));
    // One point is accepted; a second ends the number, so "1.2.3" reads as 1.2.
    bool point = false, digits = false;
    for (; i < n; ++i) {
        const QChar c = s[i];
        if (c >= u'0' && c <= u'9') {
            text.push_back(char(c.unicode()));
            digits = true;
        } else if (c == set.point && !point) {
            text.push_back('.');
            point = true;
        } else {
            break;
        }
    }
    // A lone sign or point is no number and gives zero without reaching the parser.
    if (!digits)
        return decimal();
    const auto d = decimal::parse(text);
    // The text holds digits with at most a sign and a point by now, so a refusal by the parser is
    // reported as overflow.
    if (!d)
        throw numeric_error("numeric overflow");
    return *d;
}

// ---- dates ----

namespace {

enum class order { mdy, ymd, dmy };

struct date_shape {
    order o;
    QChar sep;
};

// The one table of date formats, by the code of the "date" setting; codes 12 and 13 (the
// system's formats) are handled apart.
date_shape shape_of(int format)
{
    switch (format) {
    case 2: return {order::ymd, u'.'};
    case 3: return {order::dmy, u'/'};
    case 4: return {order::dmy, u'.'};
    case 5: return {order::dmy, u'-'};
    case 6: return {order::ymd, u'/'};
    case 7: return {order::ymd, u'/'};
    case 8: return {order::mdy, u'-'};
    case 9: return {order::mdy, u'/'};
    case 10: return {order::dmy, u'/'};
    case 11: return {order::ymd, u'/'};
    default: return {order::mdy, u'/'};
    }
}

bool system_format(int format) { return format == 12 || format == 13; }

date_shape shape_of(const settings& set)
{
    date_shape shape = shape_of(set.date_format);
    // A separator set by the user replaces the one that belongs to the format; the order of the
    // parts stays.
    if (!set.date_mark.isNull())
        shape.sep = set.date_mark;
    return shape;
}

// The order of day, month and year in the system's short format ("dd.MM.yy" -> dmy).
order system_order()
{
    const QString f = QLocale::system().dateFormat(QLocale::ShortFormat);
    // Positions of the first letters decide: "M/d/yy" has M at 0 and d at 2, which is neither of
    // the two tests below and falls through to mdy.
    const qsizetype d = f.indexOf(u'd'), m = f.indexOf(u'M'), y = f.indexOf(u'y');
    if (y >= 0 && (d < 0 || y < d) && (m < 0 || y < m))
        return order::ymd;
    if (d >= 0 && m >= 0 && d < m)
        return order::dmy;
    return order::mdy;
}

QString two(int v) { return QString::number(v).rightJustified(2, u'0'); }

QString format_date(const date& d, const date_shape& shape, bool century)
{
    const int yw = century ? 4 : 2;
    QString y, m, dd;
    // An empty date keeps the width and separators of a filled one, such as "  /  /  ", so columns
    // stay aligned.
    if (d.empty()) {
        y = QString(yw, u' ');
        m = dd = QStringLiteral("  ");
    } else {
        y = century ? QString::number(d.year()).rightJustified(4, u'0') : two(d.year() % 100);
        m = two(d.month());
        dd = two(d.day());
    }
    switch (shape.o) {
    case order::mdy: return m + shape.sep + dd + shape.sep + y;
    case order::ymd: return y + shape.sep + m + shape.sep + dd;
    case order::dmy: return dd + shape.sep + m + shape.sep + y;
    }
    return {};
}

}  // namespace

// Year, month and day at fixed width, as in "20240305", so that the texts sort in date order; the
// eight blanks of an empty date sort before every filled one.
QString dtos(const date& d)
{
    if (d.empty())
        return QString(8, u' ');
    return QString::number(d.year()).rightJustified(4, u'0') + two(d.month()) + two(d.day());
}

QString dtoc(const date& d, const settings& set)
{
    if (system_format(set.date_format)) {
        // In the system's formats an empty date is an empty text, as their width is not fixed.
        if (d.empty())
            return {};
        return QLocale::system().toString(d.to_qdate(), set.date_format == 12 ? QLocale::ShortFormat : QLocale::LongFormat);
    }
    return format_date(d, shape_of(set), set.century);
}

QString dtoc1(const date& d) { return dtos(d); }

int expand_year(int y, const settings& set)
{
    // Years outside 0 to 99 are taken as complete. With a rollover of 50, 49 becomes 2049 and 50
    // becomes 1950.
    if (y < 0 || y >= 100)
        return y;
    return y >= set.rollover ? 1900 + y : 2000 + y;
}

namespace {

// Up to three groups of digits; `lengths` receives how many digits each had.
int split_numbers(QStringView s, int* out, int* lengths, int max)
{
    int count = 0;
    qsizetype i = 0;
    while (i < s.size() && count < max) {
        while (i < s.size() && !s[i].isDigit())
            ++i;
        if (i >= s.size())
            break;
        int v = 0, len = 0;
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') {
            // Digits after the ninth are counted but not added, which keeps v within the range of
            // int.
            if (len < 9)
                v = v * 10 + (s[i].unicode() - '0');
            ++len;
            ++i;
        }
        out[count] = v;
        lengths[count] = len;
        ++count;
    }
    return count;
}

// Reads a date from the start of a text; an empty date means it was not recognised. `consumed`
// counts from the trimmed text after a leading "^", and ctot repeats those two steps before using
// it, so both must change together.
date read_date(QStringView s, const settings& set, qsizetype* consumed = nullptr)
{
    s = s.trimmed();
    bool strict = false;
    if (s.startsWith(u'^')) {
        strict = true;  // ^yyyy-mm-dd whatever the date format
        s = s.mid(1);
    }
    // The date part ends at the first blank (a time may follow).
    qsizetype end = 0;
    while (end < s.size() && s[end] != u' ' && s[end] != u'T')
        ++end;
    if (consumed)
        *consumed = end;
    if (!strict && system_format(set.date_format)) {
        // The system's own format first (it may name the month); a date typed in numbers is
        // read in the order of the short format.
        const QLocale loc = QLocale::system();
        const QString pattern = loc.dateFormat(set.date_format == 12 ? QLocale::ShortFormat : QLocale::LongFormat);
        qsizetype date_end = 0;
        // The date may contain as many blanks as the pattern does; the next one starts the time.
        // With "d MMMM yyyy" two blanks are passed, and "5 March 2024 10:30" is cut at the third.
        for (qsizetype blanks = pattern.count(u' '); date_end < s.size(); ++date_end)
            if (s[date_end] == u' ' && blanks-- == 0)
                break;
        const QDate q = loc.toDate(s.left(date_end).toString(), pattern);
        if (q.isValid()) {
            if (consumed)
                *consumed = date_end;
            // A pattern without a four-digit year leaves the century open, so the last two digits
            // go through the rollover rule.
            const int y = pattern.contains(QLatin1String("yyyy")) ? q.year() : expand_year(q.year() % 100, set);
            return date::from_ymd(y, q.month(), q.day());
        }
    }
    int v[3], len[3];
    // Anything but digits separates the groups, whatever the configured mark. "20240305" is a
    // single group and so gives an empty date.
    if (split_numbers(s.left(end), v, len, 3) != 3)
        return {};
    int y, m, d, ylen;
    const order o = strict ? order::ymd : system_format(set.date_format) ? system_order() : shape_of(set.date_format).o;
    switch (o) {
    case order::mdy: m = v[0]; d = v[1]; y = v[2]; ylen = len[2]; break;
    case order::ymd: y = v[0]; m = v[1]; d = v[2]; ylen = len[0]; break;
    case order::dmy: default: d = v[0]; m = v[1]; y = v[2]; ylen = len[2]; break;
    }
    // The typed length decides, not the value: "24" is completed by the rollover rule, while
    // "0024" stays the year 24.
    if (ylen <= 2)
        y = expand_year(y, set);
    return date::from_ymd(y, m, d);
}

}  // namespace

date ctod(const QString& s, const settings& set)
{
    return read_date(s, set);
}

QString ttoc(const datetime& t, const settings& set)
{
    const QString day = dtoc(t.to_date(), set);
    const bool twelve = set.hours == 12;
    // The blanks match the width of the time part, 9 for " hh:mm:ss" and 12 with " AM", so an
    // empty value is as wide as a filled one.
    if (t.empty())
        return day + QString(twelve ? 12 : 9, u' ');
    if (!twelve)
        return day + u' ' + two(t.hour()) + u':' + two(t.minute()) + u':' + two(t.second());
    // Hours 0 and 12 both show as 12, and 13 shows as 01; the suffix tells them apart.
    const int h = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return day + u' ' + two(h) + u':' + two(t.minute()) + u':' + two(t.second())
         + (t.hour() < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

// Fourteen digits in fixed positions, so the texts sort in order of time.
QString ttoc1(const datetime& t)
{
    if (t.empty())
        return QString(14, u' ');
    return dtos(t.to_date()) + two(t.hour()) + two(t.minute()) + two(t.second());
}

datetime ctot(const QString& s, const settings& set)
{
    qsizetype consumed = 0;
    const QStringView text = QStringView(s).trimmed();
    const date d = read_date(text, set, &consumed);
    if (d.empty())
        return {};
    QStringView rest = text.trimmed();
    // For "^2024-03-05T10:30:00" read_date reports 10, counted without the "^". Dropping the mark
    // first makes the rest start at "T", which is then removed as well.
    if (rest.startsWith(u'^'))
        rest = rest.mid(1);
    rest = rest.mid(consumed).trimmed();
    if (rest.startsWith(u'T'))
        rest = rest.mid(1);
    // Missing parts stay 0, so a date alone means midnight and "10:30" has no seconds.
    int v[3] = {0, 0, 0}, len[3];
    const int n = split_numbers(rest, v, len, 3);
    int h = n > 0 ? v[0] : 0;
    const int mi = n > 1 ? v[1] : 0, sec = n > 2 ? v[2] : 0;
    const QString upper = rest.toString().toUpper();
    // 12 PM stays 12 and 12 AM becomes 0; other PM hours gain 12, so "10:30 PM" is 22:30.
    if (upper.contains(u"PM") && h < 12)
        h += 12;
    else if (upper.contains(u"AM") && h == 12)
        h = 0;
    // The range is checked after the AM/PM shift, and a time out of range empties the whole
    // result, not only its time.
    if (h > 23 || mi > 59 || sec > 59)
        return {};
    return datetime::from_parts(d, h, mi, sec);
}

// ---- code page ----

QChar chr(int code, const settings& set)
{
    if (code < 0 || code > 255)
        throw numeric_error("character code out of range");
    return code_page::by_name(set.code_page).to_unicode(uint8_t(code));
}

int asc(QChar c, const settings& set)
{
    const int b = code_page::by_name(set.code_page).from_unicode(c);
    // 63 is the code of "?", which stands for a character the page does not hold.
    return b < 0 ? 63 : b;
}

// ---- default text and TRANSFORM ----

QString to_text(const value& v, const settings& set)
{
    switch (v.type()) {
    case kind::null: return QStringLiteral(".NULL.");
    case kind::text:
    case kind::memo: return v.text();
    case kind::number:
    case kind::integer:
    case kind::currency: return number_text(v.number(), set.point);
    case kind::logical: return v.logical() ? QStringLiteral(".T.") : QStringLiteral(".F.");
    case kind::date: return dtoc(v.as_date(), set);
    case kind::datetime: return ttoc(v.as_datetime(), set);
    case kind::object: return QStringLiteral("(Object)");
    }
    return {};
}

namespace {

struct picture_parts {
    QString functions;  // letters after "@", upper case
    QString templ;      // the template after the functions
    bool has(char16_t f) const { return functions.contains(QChar(f)); }
};

// Functions of a picture that TRANSFORM builds; the others (input-only ones such as "@S10",
// or "@C", "@X", "@(") would be dropped without a word, so they are refused by name.
constexpr char16_t known_functions[] = u"!BDELRTZ";

picture_parts split_picture(const QString& picture)
{
    picture_parts p;
    if (picture.startsWith(u'@')) {
        const qsizetype space = picture.indexOf(u' ');
        p.functions = (space < 0 ? picture.mid(1) : picture.mid(1, space - 1)).toUpper();
        if (space >= 0)
            p.templ = picture.mid(space + 1);
    } else {
        p.templ = picture;
    }
    for (qsizetype i = 0; i < p.functions.size(); ++i) {
        if (QStringView(known_functions).contains(p.functions[i]))
            continue;
        // Digits behind an unknown letter belong to it, so the message names "@S10" and not just
        // "@S".
        qsizetype end = i + 1;
        while (end < p.functions.size() && p.functions[end].isDigit())
            ++end;
        throw type_error(QStringLiteral("TRANSFORM() does not know the picture function @%1")
                             .arg(p.functions.mid(i, end - i))
                             .toStdString());
    }
    return p;
}

bool is_text_placeholder(QChar c)
{
    switch (c.unicode()) {
    case u'X': case u'x': case u'9': case u'#': case u'A': case u'a': case u'N': case u'n':
    case u'!': case u'L': case u'l': case u'Y': case u'y':
        return true;
    default:
        return false;
    }
}

// A text through a template: placeholders take the next character of the text; literals
// are inserted (with @R) or stand in place of the character at their position.
QString text_template(const QString& s, const QString& templ, bool raw, const settings& set)
{
    QString out;
    out.reserve(templ.size());
    qsizetype pos = 0;
    for (QChar t : templ) {
        if (is_text_placeholder(t)) {
            // Past the end of the text, placeholders give blanks; text left over after the
            // template is dropped.
            QChar c = pos < s.size() ? s[pos] : QChar(u' ');
            ++pos;
            if (t == u'!')
                c = upper(c, set);
            out.append(c);
        } else {
            out.append(t);
            // "12345" through "99-999" gives "12-345" with @R. Without it the "-" uses up the 3,
            // and the result is "12-45 ".
            if (!raw)
                ++pos;
        }
    }
    return out;
}

// Digit positions of a number template; a "$" or "*" place the number leaves free shows
// itself, not a blank ("$$$9" gives "$$41", "$9999" gives "$  42", "***,***.**" check
// protection).
bool is_digit_placeholder(QChar c) { return c == u'9' || c == u'#' || c == u'$' || c == u'*'; }

bool is_numeric_template(const QString& templ)
{
    for (QChar c : templ)
        if (is_digit_placeholder(c))
            return true;
    return false;
}

// A number through a template such as "999,999.99": rounded to the template's decimals,
// digits right-aligned in the integer places, the sign right before the first digit. When it
// does not fit, the digit positions and separators show "*" and the point and the other
// literals stay in place ("*.***").
QString number_template(const decimal& n, const QString& templ, QChar point, QChar separator, bool lead_zeros)
{
    const qsizetype point_at = templ.indexOf(u'.');
    const qsizetype int_end = point_at < 0 ? templ.size() : point_at;
    int decimals = 0;
    for (qsizetype i = int_end + 1; i < templ.size(); ++i)
        if (is_digit_placeholder(templ[i]))
            ++decimals;
    decimals = std::min(decimals, decimal::max_scale);
    const std::string plain = fixed_digits(n.abs(), decimals);
    // The sign is dropped when all digits shown are zero: -0.001 with two decimals prints as
    // "0.00", not "-0.00".
    const bool neg = n.sign() < 0 && plain.find_first_not_of("0.") != std::string::npos;
    const size_t dot = plain.find('.');
    std::string int_digits = plain.substr(0, dot);
    const std::string frac_digits = dot == std::string::npos ? std::string() : plain.substr(dot + 1);

    auto does_not_fit = [&] {
        QString out(templ);
        for (qsizetype i = 0; i < templ.size(); ++i) {
            if (i == point_at)
                out[i] = point;
            else if (is_digit_placeholder(templ[i]) || (templ[i] == u',' && i < int_end))
                out[i] = u'*';
        }
        return out;
    };

    QString out(templ.size(), u' ');
    std::vector<bool> blank(size_t(templ.size()), false);  // positions left free by the number
    // Digits are placed from the right. Through "999,999.99", 1234.5 fills 4, 3, 2, the separator
    // and 1, and leaves the first two positions blank.
    qsizetype next = qsizetype(int_digits.size()) - 1;
    if (int_digits == "0")
        next = -1;  // a zero integer part shows only where a place is left for it
    qsizetype first_digit = -1, last_place = -1;
    for (qsizetype i = int_end - 1; i >= 0; --i) {
        const QChar t = templ[i];
        if (is_digit_placeholder(t)) {
            last_place = i;
            if (next >= 0) {
                out[i] = QChar(char16_t(int_digits[size_t(next--)]));
                first_digit = i;
            } else if (lead_zeros) {
                out[i] = u'0';
                first_digit = i;
            } else {
                blank[size_t(i)] = true;
            }
        } else if (t == u',') {
            if (next >= 0 || lead_zeros)
                out[i] = separator;
            else
                blank[size_t(i)] = true;
        } else {
            out[i] = t;
        }
    }
    // Digits left over mean the number is too large: 12345 through "999" gives "***".
    if (next >= 0)
        return does_not_fit();
    if (first_digit < 0 && int_digits == "0" && last_place >= 0) {
        // 0.50 through "99.99": the units place shows the zero
        qsizetype units = int_end - 1;
        while (!is_digit_placeholder(templ[units]))
            --units;
        out[units] = u'0';
        blank[size_t(units)] = false;
        first_digit = units;
    }
    if (neg) {
        qsizetype sign_at = -1;
        if (lead_zeros) {
            // With leading zeros there is no free place, so the sign replaces the leftmost zero:
            // -42 through "@L 9999" gives "-042", but -1042 gives "****".
            sign_at = last_place;  // the leftmost place; a digit there leaves no room
            if (sign_at >= 0 && out[sign_at] != u'0')
                sign_at = -1;
        } else {
            // The nearest free position left of the number takes the sign. It may be a
            // separator's: -123 through "999,999" puts the "-" where the comma stands. Without a
            // free position the number does not fit.
            for (qsizetype i = (first_digit < 0 ? int_end : first_digit) - 1; i >= 0; --i)
                if (blank[size_t(i)]) {
                    sign_at = i;
                    break;
                }
        }
        if (sign_at < 0)
            return does_not_fit();
        out[sign_at] = u'-';
        blank[size_t(sign_at)] = false;
    }
    // A "$" or "*" place the number leaves free shows itself; a free separator between two
    // free places of the same fill shows that fill, so check protection has no gap; every
    // other free place is a blank.
    const auto is_fill = [&](qsizetype i) { return templ[i] == u'$' || templ[i] == u'*'; };
    // Looks from a separator to the next digit place on one side and returns its fill character,
    // or a null character if that place is taken or is no fill place.
    const auto free_fill_beside = [&](qsizetype i, int step) -> QChar {
        for (i += step; i >= 0 && i < int_end; i += step)
            if (is_digit_placeholder(templ[i]))
                return blank[size_t(i)] && is_fill(i) ? templ[i] : QChar();
        return {};
    };
    for (qsizetype i = 0; i < int_end; ++i) {
        if (!blank[size_t(i)])
            continue;
        if (is_fill(i)) {
            out[i] = templ[i];
        } else if (templ[i] == u',') {
            const QChar left = free_fill_beside(i, -1);
            // 5.25 through "***,***.**" has free asterisk places on both sides of the comma and
            // prints "******5.25".
            out[i] = !left.isNull() && left == free_fill_beside(i, 1) ? left : QChar(u' ');
        } else {
            out[i] = u' ';
        }
    }
    // Point and decimals, left to right.
    if (point_at >= 0) {
        size_t d = 0;
        for (qsizetype i = point_at; i < templ.size(); ++i) {
            const QChar t = templ[i];
            if (i == point_at)
                out[i] = point;
            else if (is_digit_placeholder(t))
                out[i] = d < frac_digits.size() ? QChar(char16_t(frac_digits[d++])) : QChar(u'0');
            else
                out[i] = t;
        }
    }
    return out;
}

QString left_justify(const QString& s)
{
    // Moves the leading blanks to the end, so the width stays the same.
    return padr(ltrim(s), int(s.size()));
}

}  // namespace

QString transform(const value& v, const QString& picture, const settings& set)
{
    // A null ignores the picture and shows as ".NULL."; this also comes before the check for
    // unknown picture functions.
    if (picture.isEmpty() || v.is_null())
        return to_text(v, set);
    const picture_parts p = split_picture(picture);
    const bool euro = p.has(u'E');

    switch (v.type()) {
    case kind::text:
    case kind::memo: {
        QString s = v.text();
        // The text is trimmed and upper-cased before the template takes its characters, so leading
        // blanks do not use up places.
        if (p.has(u'T'))
            s = alltrim(s);
        if (p.has(u'!'))
            s = upper(s, set);
        if (!p.templ.isEmpty())
            s = text_template(s, p.templ, p.has(u'R'), set);
        return s;
    }
    case kind::number:
    case kind::integer:
    case kind::currency: {
        const decimal& n = v.number();
        const QChar point = euro ? QChar(u',') : set.point;
        const QChar separator = euro ? QChar(u'.') : set.separator;
        QString s;
        if (is_numeric_template(p.templ))
            s = number_template(n, p.templ, point, separator, p.has(u'L'));
        else
            s = number_text(n, point) + p.templ;
        // Formatting comes first because the blanks take the width of the result. The value itself
        // must be zero; 0.001 that merely rounds to 0.00 is still shown.
        if (p.has(u'Z') && n.is_zero())
            return QString(s.size(), u' ');
        if (p.has(u'B'))
            s = left_justify(s);
        if (p.has(u'T'))
            s = alltrim(s);
        return s;
    }
    case kind::logical: {
        const bool b = v.logical();
        const QString t = p.templ.trimmed().toUpper();
        if (t.startsWith(u'Y'))
            return b ? QStringLiteral("Y") : QStringLiteral("N");
        if (t.startsWith(u'L'))
            return b ? QStringLiteral("T") : QStringLiteral("F");
        return to_text(v, set);
    }
    case kind::date:
    case kind::datetime: {
        // The settings are copied, so the day-first order of @E holds for this call only.
        settings shown = set;
        if (euro)
            shown.date_format = 3;  // dd/mm/yy
        if (v.is_date())
            return dtoc(v.as_date(), shown);
        return ttoc(v.as_datetime(), shown);
    }
    case kind::object:
    case kind::null:
        break;
    }
    return to_text(v, set);
}

}  // namespace xbase

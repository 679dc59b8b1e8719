#include "platform/xbase/convert.h"

#include "platform/xbase/code_page.h"

namespace xbase {

const settings& settings::defaults()
{
    static const settings s;
    return s;
}

// ---- padding and trimming ----

QString padr(const QString& s, int width, QChar fill)
{
    if (width <= 0)
        return {};
    if (s.size() >= width)
        return s.left(width);
    return s + QString(width - s.size(), fill);
}

QString padl(const QString& s, int width, QChar fill)
{
    if (width <= 0)
        return {};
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
    const qsizetype left = total / 2;
    return QString(left, fill) + s + QString(total - left, fill);
}

QString rtrim(const QString& s)
{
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
    if (b.size() > a.size())
        return false;
    return QStringView(a).left(b.size()) == QStringView(b);
}

bool text_exact_equal(const QString& a, const QString& b)
{
    const qsizetype na = trimmed_size(a), nb = trimmed_size(b);
    return na == nb && QStringView(a).left(na) == QStringView(b).left(nb);
}

int text_compare(const QString& a, const QString& b)
{
    const code_page& page = code_page::by_name(settings::defaults().code_page);
    const qsizetype n = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ca = i < a.size() ? a[i] : QChar(u' ');
        const QChar cb = i < b.size() ? b[i] : QChar(u' ');
        if (ca == cb)
            continue;
        const int ba = page.from_unicode(ca), bb = page.from_unicode(cb);
        // Characters outside the page sort after it, by their code point.
        const int ka = ba >= 0 ? ba : 0x100 + ca.unicode();
        const int kb = bb >= 0 ? bb : 0x100 + cb.unicode();
        return ka < kb ? -1 : 1;
    }
    return 0;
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
        const QString s = n.round(d).rescale(d).to_qstring();
        if (s.size() <= width)
            return padl(s, width);
    }
    return QString(width, u'*');
}

decimal val(const QString& s, const settings& set)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && (s[i] == u' ' || s[i] == u'\t'))
        ++i;
    std::string text;
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        text.push_back(char(s[i++].unicode()));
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
    if (!digits)
        return decimal();
    const auto d = decimal::parse(text);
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

date_shape shape_of(int format)
{
    switch (format) {
    case 2: return {order::ymd, u'.'};   // ANSI
    case 3: return {order::dmy, u'/'};   // BRITISH
    case 4: return {order::dmy, u'-'};   // ITALIAN
    case 5: return {order::dmy, u'/'};   // FRENCH
    case 6: return {order::dmy, u'.'};   // GERMAN
    case 7: return {order::ymd, u'/'};   // JAPAN
    case 8: return {order::ymd, u'/'};   // TAIWAN
    case 9: return {order::mdy, u'-'};   // USA
    case 10: return {order::mdy, u'/'};  // MDY
    case 11: return {order::dmy, u'/'};  // DMY
    case 12: return {order::ymd, u'/'};  // YMD
    case 13: return {order::dmy, u'.'};
    default: return {order::mdy, u'/'};  // AMERICAN
    }
}

QString two(int v) { return QString::number(v).rightJustified(2, u'0'); }

QString format_date(const date& d, const date_shape& shape, bool century)
{
    const int yw = century ? 4 : 2;
    QString y, m, dd;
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

QString dtos(const date& d)
{
    if (d.empty())
        return QString(8, u' ');
    return QString::number(d.year()).rightJustified(4, u'0') + two(d.month()) + two(d.day());
}

QString dtoc(const date& d, const settings& set)
{
    return format_date(d, shape_of(set.date_format), set.century);
}

QString dtoc1(const date& d) { return dtos(d); }

int expand_year(int y, const settings& set)
{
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
    int v[3], len[3];
    if (split_numbers(s.left(end), v, len, 3) != 3)
        return {};
    int y, m, d, ylen;
    const order o = strict ? order::ymd : shape_of(set.date_format).o;
    switch (o) {
    case order::mdy: m = v[0]; d = v[1]; y = v[2]; ylen = len[2]; break;
    case order::ymd: y = v[0]; m = v[1]; d = v[2]; ylen = len[0]; break;
    case order::dmy: default: d = v[0]; m = v[1]; y = v[2]; ylen = len[2]; break;
    }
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
    if (t.empty())
        return day + QStringLiteral("         ");
    return day + u' ' + two(t.hour()) + u':' + two(t.minute()) + u':' + two(t.second());
}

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
    if (rest.startsWith(u'^'))
        rest = rest.mid(1);
    rest = rest.mid(consumed).trimmed();
    if (rest.startsWith(u'T'))
        rest = rest.mid(1);
    int v[3] = {0, 0, 0}, len[3];
    const int n = split_numbers(rest, v, len, 3);
    int h = n > 0 ? v[0] : 0;
    const int mi = n > 1 ? v[1] : 0, sec = n > 2 ? v[2] : 0;
    const QString upper = rest.toString().toUpper();
    if (upper.contains(u"PM") && h < 12)
        h += 12;
    else if (upper.contains(u"AM") && h == 12)
        h = 0;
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
    }
    return {};
}

QString transform(const value& v, const QString& picture, const settings& set)
{
    if (picture.isEmpty())
        return to_text(v, set);
    return to_text(v, set);
}

}  // namespace xbase

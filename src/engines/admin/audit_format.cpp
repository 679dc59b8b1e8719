/*
 * Turns field values, keys and time stamps into audit text and back. On the way out a value
 * becomes text, append_line frames it with separators and a carriage return, and the lines are
 * strung together; on the way back read_lines cuts that text into parts and restored_value
 * rebuilds a value for its column. Keys use their own pair, key_to_char and key_value, with a
 * different date layout. Reading depends on separators inside text values having been replaced
 * when they were written, a replacement that is not undone.
 */
#include "engines/admin/audit_format.h"

#include "platform/xbase/convert.h"

namespace engines::admin::audit_format {

namespace {

QString two(int n) { return QString::number(n).rightJustified(2, u'0'); }

QString date8(const xbase::date& d)
{
    if (d.empty())
        return {};
    // The year is padded to four digits, so 987 becomes "0987". The readers cut by position and
    // would take wrong parts from a shorter year.
    return QString::number(d.year()).rightJustified(4, u'0') + two(d.month()) + two(d.day());
}

// Currency has a fixed four decimals whatever the field definition says; integers fall to the
// default of 0.
int decimals_of(const db::field_def& f)
{
    switch (f.type) {
    case xbase::kind::currency: return 4;
    case xbase::kind::number: return f.decimals;
    default: return 0;
    }
}

}  // namespace

QChar type_letter(const db::field_def& f)
{
    switch (f.type) {
    case xbase::kind::text: return u'C';
    case xbase::kind::memo: return u'M';
    case xbase::kind::date: return u'D';
    case xbase::kind::datetime: return u'T';
    case xbase::kind::currency: return u'Y';
    case xbase::kind::logical: return u'L';
    // Number and integer share one letter, so the letter alone does not identify the column's
    // kind; restored_value asks the field definition as well.
    case xbase::kind::number:
    case xbase::kind::integer: return u'N';
    default: return u'C';
    }
}

QString stamp14(const xbase::datetime& t)
{
    if (t.empty())
        return {};
    return date8(t.to_date()) + two(t.hour()) + two(t.minute()) + two(t.second());
}

xbase::datetime read_stamp14(const QString& text)
{
    const QString t = text.trimmed();
    // Blank text, text starting with six zeros and anything shorter than a date all read as the
    // empty time.
    if (t.isEmpty() || t.startsWith(QLatin1String("000000")) || t.size() < 8)
        return {};
    const xbase::date d = xbase::date::from_ymd(t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt());
    if (d.empty())
        return {};
    // With only eight characters the mid calls return nothing and toInt gives 0, so a bare date
    // reads as midnight.
    return xbase::datetime::from_parts(d, t.mid(8, 2).toInt(), t.mid(10, 2).toInt(), t.mid(12, 2).toInt());
}

QString value_text(const db::field_def& f, const xbase::value& v, bool is_new)
{
    // A null old value leaves an empty part. A null new value leaves the marker that
    // restored_value recognises by its beginning.
    if (v.is_null())
        return is_new ? QString::fromLatin1(null_text) : QString();
    switch (f.type) {
    case xbase::kind::text: {
        QString t = v.is_text() ? v.text() : QString();
        t.replace(separator, sepex);
        return t;
    }
    // Only this word is recorded, never the memo's content, so a memo cannot be rebuilt from its
    // line.
    case xbase::kind::memo: return QStringLiteral("Memo");
    case xbase::kind::date: return v.is_date() ? date8(v.as_date()) : QString();
    case xbase::kind::datetime: return v.is_datetime() ? stamp14(v.as_datetime()) : QString();
    case xbase::kind::logical: return v.is_logical() && v.logical() ? QStringLiteral("True") : QStringLiteral("False");
    case xbase::kind::number:
    case xbase::kind::integer:
    case xbase::kind::currency:
        // The value is brought to the column's decimals before the cut to 25 characters: currency
        // 12.5 is written as 12.5000.
        return v.is_numeric() ? v.number().rescale(decimals_of(f)).to_qstring().left(25) : QString();
    default: return {};
    }
}

void append_value_text(QString& out, const db::field_def& f, const xbase::value& v, bool is_new)
{
    // Everything but a real text takes the ordinary route. The branch below must give the same
    // result as value_text, only without building a temporary string.
    if (f.type != xbase::kind::text || v.is_null() || !v.is_text()) {
        out += value_text(f, v, is_new);
        return;
    }
    // a text as it stands, the separator inside it replaced where it lies in `out`
    const qsizetype from = out.size();
    out += v.text();
    // The search starts at from because separators before it frame the line already in out and
    // must survive.
    if (out.indexOf(separator, from) < 0)
        return;
    // data() gives the string a buffer of its own if it was shared. One character replaces one, so
    // the length and the loop bound hold.
    QChar* d = out.data();
    for (qsizetype i = from; i < out.size(); ++i)
        if (d[i] == separator)
            d[i] = sepex;
}

// A changed name gives "C~name1~Old~New~" and a carriage return. The parts are not checked here;
// the caller must pass them without separators, or read_lines would cut them in the wrong place.
void append_line(QString& out, QChar type, QStringView field, QStringView orig, QStringView updated)
{
    out += type;
    out += separator;
    out += field;
    out += separator;
    out += orig;
    out += separator;
    out += updated;
    out += separator;
    out += u'\r';
}

QString line(QChar type, const QString& field, const QString& orig, const QString& updated)
{
    QString l;
    // The 6 is the type letter, four separators and the carriage return, so the line is built
    // without growing the string.
    l.reserve(field.size() + orig.size() + updated.size() + 6);
    append_line(l, type, field, orig, updated);
    return l;
}

std::vector<change_line> read_lines(const QString& mactions)
{
    // A carriage return inside a value splits its line: a line holds four separators (a value
    // holds none), so a piece after a line that has fewer belongs to it, and so does a piece
    // that does not begin as a line does ("<letter>~"). The lines are found as ranges of the
    // text in one pass; only the three parts a line gives are copied out.
    const QChar* d = mactions.constData();
    const qsizetype n = mactions.size();
    struct range {
        qsizetype from, to;
        int separators;
    };
    std::vector<range> joined;
    for (qsizetype from = 0;;) {
        qsizetype to = from;
        int seps = 0;
        for (; to < n && d[to] != u'\r'; ++to)
            seps += d[to] == separator;
        const qsizetype len = to - from;
        const bool starts = len >= 2 && d[from] >= u'A' && d[from] <= u'Z' && d[from + 1] == separator;
        // Take the old value "A", carriage return, "B" and the new value "New". The first piece
        // "C~name1~A" has two separators and counts as open; "B~New~" adds two more and completes
        // it.
        const bool open = !joined.empty() && joined.back().separators < 4;
        // A complete line also takes in a following piece that does not start like a line. The
        // empty piece after the last carriage return is exempt; it gets its own range and is
        // dropped below.
        if (!joined.empty() && (open || (!starts && len > 0))) {
            // Extending the end keeps the carriage return between the pieces, so the value comes
            // back with its line break.
            joined.back().to = to;
            joined.back().separators += seps;
        } else {
            joined.push_back({from, to, seps});
        }
        if (to >= n)
            break;
        from = to + 1;
    }
    std::vector<change_line> out;
    out.reserve(joined.size());
    for (const range& r : joined) {
        // The length is tested first so that the second character exists. Three separators are
        // enough, because the new value may run to the line's end.
        if (r.to - r.from < 2 || d[r.from + 1] != separator || r.separators < 3)
            continue;
        // the parts between the separators: the field, the old value, the new one (up to the
        // fourth separator or the line's end)
        qsizetype at[4] = {r.from + 1, 0, 0, r.to};
        // Counting starts at 1 because the first separator is already known. The fourth entry is
        // preset to the line's end and stays so when no fourth separator is found.
        int k = 1;
        for (qsizetype i = r.from + 2; i < r.to && k < 4; ++i)
            if (d[i] == separator)
                at[k++] = i;
        // In "C~name1~A~B~" the separators lie at 1, 7, 9 and 11. Part 0 starts at 2 with 7 - 1 -
        // 1 = 5 characters, "name1"; parts 1 and 2 are "A" and "B".
        const auto part = [&](int i) { return QString(d + at[i] + 1, at[i + 1] - at[i] - 1); };
        out.push_back({d[r.from], part(0), part(1), part(2)});
    }
    return out;
}

std::optional<key_text> key_to_char(const xbase::value& key)
{
    switch (key.type()) {
    case xbase::kind::number:
    case xbase::kind::integer: return key_text{u'N', key.number().round(0).rescale(0).to_qstring()};
    // Currency keeps a letter of its own so that key_value can return a currency value and not a
    // plain number.
    case xbase::kind::currency: return key_text{u'Y', key.number().round(0).rescale(0).to_qstring()};
    case xbase::kind::text:
    case xbase::kind::memo: return key_text{u'C', key.text()};
    case xbase::kind::date: {
        const xbase::date& d = key.as_date();
        // Key dates run month/day/year, 9 March 987 being "03/09/0987", while the lines use year,
        // month, day without slashes. key_value cuts at exactly these positions, so the two must
        // change together.
        return key_text{u'D', d.empty() ? QString() : two(d.month()) + u'/' + two(d.day()) + u'/' + QString::number(d.year()).rightJustified(4, u'0')};
    }
    case xbase::kind::datetime: return key_text{u'T', stamp14(key.as_datetime())};
    case xbase::kind::logical: return key_text{u'L', key.logical() ? QStringLiteral("True") : QStringLiteral("False")};
    default: return std::nullopt;
    }
}

xbase::value key_value(QChar type, const QString& text)
{
    switch (type.unicode()) {
    case 'I':
    case 'N':
    case 'B':
    // Text that does not parse as a number becomes 0 instead of an error.
    case 'F': return xbase::value(xbase::decimal::parse(text.trimmed()).value_or(xbase::decimal(0)));
    case 'Y': return xbase::value::currency(xbase::decimal::parse(text.trimmed()).value_or(xbase::decimal(0)));
    case 'D': {
        const QString t = text.trimmed();
        return xbase::value(xbase::date::from_ymd(t.right(4).toInt(), t.left(2).toInt(), t.mid(3, 2).toInt()));
    }
    case 'T': return xbase::value(read_stamp14(text));
    case 'L': return xbase::value(text.startsWith(QLatin1String("True")));
    default: return xbase::value(text);
    }
}

xbase::value restored_value(QChar type, const QString& text, const db::field_def& f)
{
    // Tested before the type letter, since a numeric column would otherwise turn the marker into
    // 0.
    if (text.startsWith(QLatin1String(null_text)))
        return f.blank();
    switch (type.unicode()) {
    case 'C': {
        // The letter comes from the record, but the column decides the kind of value: a text line
        // going into a memo column has to become a memo value.
        if (f.type == xbase::kind::memo)
            return xbase::value::memo(text);
        return xbase::value(text);
    }
    case 'I':
    case 'N':
    case 'Y':
    case 'B':
    case 'F': {
        const xbase::decimal n = text.trimmed().isEmpty() ? xbase::decimal(0) : xbase::decimal::parse(text.trimmed()).value_or(xbase::decimal(0));
        // The same holds for numbers: an integer column gets a whole number and a currency column
        // a currency value, whichever numeric letter was recorded.
        if (f.type == xbase::kind::integer)
            return xbase::value::integer(n.round(0).to_int());
        if (f.type == xbase::kind::currency)
            return xbase::value::currency(n);
        return xbase::value(n);
    }
    case 'D': {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return xbase::value(xbase::date());
        return xbase::value(xbase::date::from_ymd(t.left(4).toInt(), t.mid(4, 2).toInt(), t.mid(6, 2).toInt()));
    }
    case 'T': return xbase::value(read_stamp14(text));
    case 'L': return xbase::value(text.startsWith(QLatin1String("True")));
    // Memo lines, letter M, end up here: their text is only a placeholder, so the column gets its
    // blank value.
    default: return f.blank();
    }
}

}  // namespace engines::admin::audit_format

/*
 * Turns checked values into a row test and into a text that can be parsed back. of() and
 * of_types() fill the four value lists and settle the kind, passes() tests a row against those
 * lists, and text() writes them through literal() for parse() to read. Written literals are padded
 * or cut to the field's width, so values come back from parse() in that form; passes() trims both
 * sides before comparing, so the padding does not change a match.
 */
#include "engines/availability/room_filter.h"

#include "platform/xbase/convert.h"

namespace engines::availability {

QString room_filter::padded(int group, const QString& value)
{
    // Group 3 loses blanks at both ends, the other groups only trailing ones, so a leading blank
    // there stays part of the value.
    const QString v = group == 3 ? value.trimmed() : xbase::rtrim(value);
    // The last argument cuts longer values: building "ABC" is written as "AB".
    return v.leftJustified(widths[size_t(group)], u' ', true);
}

QString room_filter::literal(int group, const QString& value)
{
    QString v = padded(group, value);
    // Quotes are doubled after padding, so the width counts the value's own characters: floor 1"
    // is written as "1""" with its outer quotes.
    v.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + v + u'"';
}

namespace {

// The value as a row compares it: trailing blanks aside, a room type without any blank.
QString whole(int group, const QString& value)
{
    return group == 3 ? value.trimmed() : xbase::rtrim(value);
}

}  // namespace

room_filter room_filter::of(kind k, std::array<std::vector<QString>, 4> values)
{
    room_filter f;
    f.values = std::move(values);
    // restricts() reads f.values, so the move has to come first; with four empty lists the passed
    // kind gives way to none.
    f.k = f.restricts() ? k : kind::none;
    return f;
}

room_filter room_filter::of_types(kind k, const std::vector<QString>& types)
{
    std::array<std::vector<QString>, 4> v;
    v[3] = types;
    return of(k, std::move(v));
}

QString room_filter::text() const
{
    QStringList terms;
    for (int g = 0; g < 4; ++g) {
        if (values[size_t(g)].empty()) {
            terms << QStringLiteral(".T.");
            continue;
        }
        QStringList c;
        for (const QString& v : values[size_t(g)])
            c << QString::fromLatin1(fields[size_t(g)]) + QStringLiteral(" = ") + literal(g, v);
        terms << u'(' + c.join(QStringLiteral(" OR ")) + u')';
    }
    return terms.join(QStringLiteral(" AND "));
}

room_filter room_filter::parse(const QString& text, std::array<bool, 4>* named)
{
    room_filter f;
    if (named)
        named->fill(false);
    // A scan that keeps literals whole: a field name, "=", a quoted literal.
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        if (!text[i].isLetter()) {
            if (text[i] == u'"') {  // a literal without a field before it: skip it whole
                for (++i; i < n; ++i)
                    if (text[i] == u'"') {
                        if (i + 1 < n && text[i + 1] == u'"')
                            ++i;
                        else {
                            ++i;
                            break;
                        }
                    }
                continue;
            }
            ++i;
            continue;
        }
        int j = i;
        while (j < n && (text[j].isLetterOrNumber() || text[j] == u'_'))
            ++j;
        const QString word = text.mid(i, j - i).toLower();
        int k = j;
        while (k < n && text[k] == u' ')
            ++k;
        int group = -1;
        for (int g = 0; g < 4; ++g)
            if (word == QLatin1String(fields[size_t(g)]))
                group = g;
        // Only a plain = followed by a quote makes a condition; for building <> "A" the scan goes
        // on after the word and later skips the literal whole.
        if (k < n && text[k] == u'=') {
            ++k;
            while (k < n && text[k] == u' ')
                ++k;
            if (k < n && text[k] == u'"') {
                QString v;
                for (++k; k < n; ++k) {
                    if (text[k] == u'"') {
                        if (k + 1 < n && text[k + 1] == u'"') {
                            v += u'"';
                            ++k;
                            continue;
                        }
                        ++k;
                        break;
                    }
                    v += text[k];
                }
                // An unknown field's literal is still consumed, so words inside it are not read as
                // fields.
                if (group >= 0) {
                    f.values[size_t(group)].push_back(v);
                    if (named)
                        (*named)[size_t(group)] = true;
                }
                i = k;
                continue;
            }
        }
        i = j;
    }
    f.k = f.restricts() ? kind::user : kind::none;
    return f;
}

bool room_filter::passes(const std::array<QString, 4>& row) const
{
    for (int g = 0; g < 4; ++g) {
        const auto& vs = values[size_t(g)];
        // An empty list lets the row through for this group, so a filter without values passes
        // every row.
        if (vs.empty())
            continue;
        const QString have = whole(g, row[size_t(g)]);
        bool any = false;
        for (const QString& v : vs)
            any = any || whole(g, v) == have;
        if (!any)
            return false;
    }
    return true;
}

bool room_filter::restricts() const
{
    for (const auto& v : values)
        if (!v.empty())
            return true;
    return false;
}

}  // namespace engines::availability

/*
 * Breaks a tag's key expression into parts, each an SQL column or a constant, and translates
 * between key texts and the values of those columns. The constructor classifies each term once.
 * seek_bound() then walks the parts along a sought text and turns it into a lower bound,
 * whole_columns() walks them to count the columns a text fills, and key_text() goes the other way,
 * from column values to text. All three rely on the order of parts_, and the formatting helpers
 * are shared, so that a searched text and a rebuilt one agree.
 */
#include "platform/db/internal/key_plan.h"

#include <optional>

#include <QRegularExpression>

#include "platform/db/error.h"
#include "platform/xbase/convert.h"

namespace db {

using xbase::kind;

void append_key_bytes(QByteArray& out, long long v)
{
    // Flipping the top bit puts negative numbers below the others in unsigned order: -1 becomes 7F
    // FF .. FF and 0 becomes 80 00 .. 00. The loop fills from the last byte back, so the result
    // does not depend on the machine's byte order.
    unsigned long long u = static_cast<unsigned long long>(v) ^ (1ull << 63);
    char b[8];
    for (int i = 7; i >= 0; --i) {
        b[i] = char(u & 0xff);
        u >>= 8;
    }
    out.append(b, 8);
}

void append_key_bytes(QByteArray& out, const char* text, int len) { out.append(text, len); }

void append_key_bytes(QByteArray& out, const sql_value& v)
{
    if (v.is_text)
        out.append(v.t);
    else
        append_key_bytes(out, v.i);
}

namespace {

// Splits at the top-level "+" signs, outside parentheses and string literals.
QStringList split_terms(const QString& key)
{
    QStringList terms;
    int depth = 0;
    QChar quote;
    QString cur;
    for (QChar c : key) {
        // Inside a literal everything is copied up to the closing quote, so a "+" or a parenthesis
        // there neither splits the key nor changes the depth.
        if (!quote.isNull()) {
            cur += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'' || c == u'[') {
            quote = c == u'[' ? QChar(u']') : c;
            cur += c;
        } else if (c == u'(') {
            ++depth;
            cur += c;
        } else if (c == u')') {
            --depth;
            cur += c;
        } else if (c == u'+' && depth == 0) {
            terms << cur.trimmed();
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last term is added even when empty, so an empty key or one ending in "+" yields an empty
    // term, which the constructor rejects.
    terms << cur.trimmed();
    return terms;
}

// Reduces a qualified name to the bare lower-case field name: "Cust->Name" and "cust.NAME" both
// give "name".
QString strip_alias(QString name)
{
    int arrow = name.indexOf(QStringLiteral("->"));
    if (arrow >= 0)
        name = name.mid(arrow + 2);
    int dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name = name.mid(dot + 1);
    return name.trimmed().toLower();
}

constexpr long long jdn_min = xbase::date::first_jdn;
constexpr long long jdn_max = xbase::date::last_jdn;

QString dtos_jdn(long long jdn) { return xbase::dtos(xbase::date::from_jdn(jdn)); }

QString ttoc1_seconds(long long s) { return xbase::ttoc1(xbase::datetime::from_seconds(s)); }

// Width 5 turns 42 into three spaces and "42"; a number too long for its width becomes all
// asterisks, as 12345 does at width 4.
QString str_whole(long long n, int width)
{
    QString s = QString::number(n);
    if (s.size() > width)
        return QString(width, u'*');
    return s.rightJustified(width, u' ');
}

// The value whose text is exactly `seg`, when there is one.
std::optional<long long> exact_date(const QString& seg)
{
    if (seg.size() != 8)
        return std::nullopt;
    bool blank = true;
    for (QChar c : seg)
        blank = blank && c == u' ';
    // Eight spaces are the text of the empty date, which is stored as 0.
    if (blank)
        return 0;
    int v[8];
    for (int i = 0; i < 8; ++i) {
        if (seg[i] < u'0' || seg[i] > u'9')
            return std::nullopt;
        v[i] = seg[i].unicode() - u'0';
    }
    const xbase::date d = xbase::date::from_ymd(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
    // Digits that make no date have no exact value; seek_bound() then searches for the first date
    // whose text is not below them.
    if (d.empty())
        return std::nullopt;
    return d.jdn();
}

std::optional<long long> exact_number(const QString& seg, int width)
{
    if (seg.size() != width)
        return std::nullopt;
    bool ok = false;
    long long n = seg.trimmed().toLongLong(&ok);
    // Formatting the number again must give the same text. At width 3 " 42" and "-42" pass, but
    // "042" does not, since 42 is written with a leading space and no stored number has that text.
    if (!ok || str_whole(n, width) != seg)
        return std::nullopt;
    return n;
}

// The constructor admits STR widths of 1 to 18 only, and 10^18 still fits a long long.
long long pow10(int n)
{
    long long p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

}  // namespace

key_plan::key_plan(const table_def& def, const tag_def& tag) : tag_(tag)
{
    auto fail = [&](const QString& why) {
        return error(errc::schema, def.name(), {}, QStringLiteral("tag %1: %2").arg(tag.name, why));
    };
    // A filter is sorted into three cases: .F. lists nothing, the forms that need no column of
    // their own (.T. and the two spellings of not deleted) count as no filter, and any other text
    // gets a maintained column named after the tag.
    QString filter = tag.filter.trimmed();
    if (filter.compare(u".F.", Qt::CaseInsensitive) == 0)
        never_ = true;
    else if (!filter.isEmpty() && filter.compare(u".T.", Qt::CaseInsensitive) != 0
             && filter.compare(u"!DELETED()", Qt::CaseInsensitive) != 0
             && filter.compare(u"NOT DELETED()", Qt::CaseInsensitive) != 0)
        filter_column_ = QStringLiteral("_f_") + tag.name;
    // has_filter() looks at this text, so it is emptied when no filter column is needed.
    if (filter_column_.isEmpty() && !never_)
        tag_.filter.clear();

    static const QRegularExpression re_name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*((\\.|->)[A-Za-z_][A-Za-z0-9_]*)?$"));
    static const QRegularExpression re_dtoc(QStringLiteral("^DTOC\\s*\\(\\s*([A-Za-z0-9_.>-]+)\\s*,\\s*1\\s*\\)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression re_dtos(QStringLiteral("^DTOS\\s*\\(\\s*([A-Za-z0-9_.>-]+)\\s*\\)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression re_ttoc(QStringLiteral("^TTOC\\s*\\(\\s*([A-Za-z0-9_.>-]+)\\s*,\\s*1\\s*\\)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression re_str(
        QStringLiteral("^STR\\s*\\(\\s*([A-Za-z0-9_.>-]+)\\s*,\\s*(\\d+)\\s*(,\\s*0\\s*)?\\)$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression re_lit(QStringLiteral("^(\"[^\"]*\"|'[^']*'|\\[[^\\]]*\\])$"));

    const QStringList terms = split_terms(tag.key);
    int computed = 0;
    for (const QString& term : terms) {
        if (term.isEmpty())
            throw fail(QStringLiteral("empty part in \"%1\"").arg(tag.key));
        key_part p;
        p.source = term;
        QRegularExpressionMatch m;
        auto field_of = [&](const QString& name) {
            int f = def.field_index(strip_alias(name));
            return f;
        };
        // The plain name is tried first. A name that is no field of the table is not an error
        // here; it falls through the other forms and becomes a computed part.
        if (re_name.match(term).hasMatch() && field_of(term) >= 0) {
            p.field = field_of(term);
            const field_def& fd = def.field(p.field);
            if (fd.type == kind::text) {
                p.k = key_part::kind::text;
                p.width = fd.width;
            } else if (fd.type == kind::memo) {
                throw fail(QStringLiteral("a memo field cannot be a key"));
            } else {
                // The index orders such a column by value, which is not the order of a
                // concatenated text, so it is accepted only as the whole key. text_key_ then tells
                // that the key is sought by a value.
                if (terms.size() != 1)
                    throw fail(QStringLiteral("field %1 is not text and cannot be concatenated").arg(fd.name));
                p.k = key_part::kind::value;
                text_key_ = false;
            }
            p.column = fd.name;
        } else if (((m = re_dtoc.match(term)).hasMatch() || (m = re_dtos.match(term)).hasMatch())
                   && !(field_of(m.captured(1)) >= 0 && def.field(field_of(m.captured(1))).type == kind::datetime)) {
            // (The date of a date-time orders ties by time, not by record: a computed part.)
            p.field = field_of(m.captured(1));
            if (p.field < 0 || def.field(p.field).type != kind::date)
                throw fail(QStringLiteral("%1 needs a date field").arg(term));
            p.k = key_part::kind::date;
            p.width = 8;
            p.column = def.field(p.field).name;
        } else if ((m = re_ttoc.match(term)).hasMatch()) {
            p.field = field_of(m.captured(1));
            if (p.field < 0 || def.field(p.field).type != kind::datetime)
                throw fail(QStringLiteral("%1 needs a date-time field").arg(term));
            p.k = key_part::kind::datetime;
            p.width = 14;
            p.column = def.field(p.field).name;
        } else if ((m = re_str.match(term)).hasMatch() && field_of(m.captured(1)) >= 0
                   && (def.field(field_of(m.captured(1))).type == kind::integer
                       || (def.field(field_of(m.captured(1))).type == kind::number
                           && def.field(field_of(m.captured(1))).decimals == 0))
                   && m.captured(2).toInt() >= 1 && m.captured(2).toInt() <= 18) {
            // Whole numbers, ordered by their value: STR's text keeps that order for the
            // numbers from 0 up; a negative one (a storno head's jnumber) comes before 0 and
            // is sought by its exact text.
            p.field = field_of(m.captured(1));
            // A number with decimals, or a width outside 1 to 18, is not refused: it fails the
            // condition above and ends as a computed part.
            p.k = key_part::kind::str_number;
            p.width = m.captured(2).toInt();
            p.column = def.field(p.field).name;
        } else if (re_lit.match(term).hasMatch()) {
            p.k = key_part::kind::literal;
            p.literal = term.mid(1, term.size() - 2);
            p.width = int(p.literal.size());
        } else {
            p.k = key_part::kind::computed;
            p.column = QStringLiteral("_k_%1_%2").arg(tag.name).arg(++computed);
            p.width = -1;  // known once evaluated on a blank record (table_layout)
        }
        parts_.push_back(p);
    }
    // Literals have no column, so this list gives the position in parts_ of each index column;
    // key_text() expects its values in the same order.
    for (size_t i = 0; i < parts_.size(); ++i)
        if (parts_[i].k != key_part::kind::literal)
            column_parts_.push_back(int(i));
    if (column_parts_.empty())
        throw fail(QStringLiteral("the key holds no field"));
    // The -1 of a computed part counts as 0, so the sum covers only the widths known here.
    for (const key_part& p : parts_)
        width_ += std::max(0, p.width);
}

bool key_plan::has_computed() const
{
    for (const key_part& p : parts_)
        if (p.k == key_part::kind::computed)
            return true;
    return false;
}

namespace {
// Smallest index i in [lo, hi] with pred(i), or hi + 1.
template <class F>
long long lower_search(long long lo, long long hi, F pred)
{
    // Needs a pred that stays true once it has become true. The range is halved at each step, so
    // even the 10^18 numbers of an 18-wide STR take about 60 calls.
    long long a = lo, b = hi + 1;
    while (a < b) {
        long long mid = a + (b - a) / 2;
        if (pred(mid))
            b = mid;
        else
            a = mid + 1;
    }
    return a;
}
}  // namespace

// Takes the key apart by the widths of the parts and adds one value per column until the text ends
// or a part cannot be matched exactly. From there on later columns are left out, because the
// values so far already decide where the seek starts.
key_plan::bound key_plan::seek_bound(const QString& key) const
{
    bound b;
    qsizetype pos = 0;
    // Used when the sought text lies above every row that has the values collected so far: the
    // seek must start after those rows, and with no values collected nothing can follow.
    auto finish_strict = [&] {
        b.strict = true;
        b.exact = false;
        if (b.values.empty())
            b.above_all = true;
        return b;
    };
    for (const key_part& p : parts_) {
        if (pos >= key.size())
            return b;
        const int w = p.width;
        // At the end of the key the segment may be shorter than the part; full tells a whole part
        // from a mere beginning.
        QString seg = key.mid(pos, w);
        const bool full = seg.size() == w;
        switch (p.k) {
        case key_part::kind::text:
        case key_part::kind::computed:
            // A beginning serves as the bound as it is, since a text sorts before the longer ones
            // that start with it; exact stays true because such rows are the matches.
            b.values.push_back(sql_value::text(seg.toUtf8()));
            if (!full)
                return b;
            break;
        case key_part::kind::literal: {
            // The literal is the same in every row, so it is only compared. With the literal "-",
            // a sought "+" lies below it and all rows with the earlier values follow, while a
            // sought "/" lies above it and none of them do.
            int cmp = QString::compare(seg, p.literal.left(seg.size()), Qt::CaseSensitive);
            if (cmp < 0) {
                b.exact = false;
                return b;
            }
            if (cmp > 0)
                return finish_strict();
            if (!full)
                return b;
            break;
        }
        case key_part::kind::date:
        case key_part::kind::datetime:
        case key_part::kind::str_number: {
            // f is increasing over the domain; find its first value whose text is not
            // below the searched segment.
            long long count;
            std::function<long long(long long)> val;
            std::function<QString(long long)> text;
            if (p.k == key_part::kind::date) {
                count = 1 + (jdn_max - jdn_min + 1);
                // Index 0 is the empty date, whose blank text sorts before digits; index 1 is the
                // first day. This keeps the texts ascending over the whole index range, as the
                // binary search requires. Date-times below use the same scheme in seconds.
                val = [](long long i) { return i == 0 ? 0 : jdn_min + i - 1; };
                text = [](long long v) { return dtos_jdn(v); };
            } else if (p.k == key_part::kind::datetime) {
                count = 1 + (jdn_max - jdn_min + 1) * 86400;
                val = [](long long i) { return i == 0 ? 0 : jdn_min * 86400 + i - 1; };
                text = [](long long v) { return ttoc1_seconds(v); };
            } else {
                // The search covers 0 to 10^w - 1, for width 3 that is 0 to 999. A negative number
                // is outside it and is found only through exact_number().
                count = pow10(w);
                val = [](long long i) { return i; };
                text = [w](long long v) { return str_whole(v, w); };
            }
            // A whole segment that is the text of a date or number gives its value directly.
            // Date-times have no such shortcut, but the search below can still end in an exact
            // match.
            if (full) {
                std::optional<long long> v = p.k == key_part::kind::date ? exact_date(seg)
                                             : p.k == key_part::kind::str_number ? exact_number(seg, w)
                                                                                 : std::nullopt;
                if (v) {
                    b.values.push_back(sql_value::integer(*v));
                    break;
                }
            }
            const qsizetype len = seg.size();
            // Texts are cut to the segment's length before comparing. The date segment "202403"
            // thus stops at 1 March 2024, the first day whose first six characters are not below
            // it.
            long long i = lower_search(0, count - 1, [&](long long i) {
                return QString::compare(text(val(i)).left(len), seg, Qt::CaseSensitive) >= 0;
            });
            if (i >= count)
                return finish_strict();
            long long v = val(i);
            b.values.push_back(sql_value::integer(v));
            // The value found is only the start of a range, or the next one above a text that no
            // value has: "20240230" leads to 1 March 2024. The remaining key text must not be
            // applied to that other value, so the walk ends here.
            if (!full || text(v) != seg) {
                b.exact = false;
                return b;
            }
            break;
        }
        case key_part::kind::value:
            // A one-field key searched by text: compare as text is meaningless; the
            // caller passes a value instead.
            throw error(errc::usage, {}, key, QStringLiteral("tag %1 is searched by a value, not a text").arg(tag_.name));
        }
        pos += w;
    }
    // Text left over after the last part makes the sought key longer than, and so above, every row
    // with these values.
    if (pos < key.size())
        return finish_strict();
    return b;
}

// For a text part of width 4 followed by a date of width 8, a key of 4 characters gives 1 and one
// of 12 gives 2; lengths of 0, 6 or 13 give 0.
size_t key_plan::whole_columns(const QString& key) const
{
    if (!text_key_)
        return 0;
    qsizetype pos = 0;
    size_t columns = 0;
    for (const key_part& p : parts_) {
        // Tested before the part is looked at, so a key that ends just ahead of a literal still
        // counts its columns.
        if (pos == key.size())
            return columns;
        if (p.k == key_part::kind::literal || p.k == key_part::kind::value)
            return 0;
        pos += p.width;
        if (pos > key.size())
            return 0;
        ++columns;
    }
    return pos == key.size() ? columns : 0;
}

// For keys of one non-text field: the bound keeps its defaults, so the seek is >= this value and
// counts as exact.
key_plan::bound key_plan::seek_bound(const sql_value& one_value) const
{
    bound b;
    b.values.push_back(one_value);
    return b;
}

QString key_plan::key_text(const std::vector<sql_value>& cols, const QString&) const
{
    QString out;
    out.reserve(width_);
    size_t ci = 0;
    for (const key_part& p : parts_) {
        if (p.k == key_part::kind::literal) {
            out += p.literal;
            continue;
        }
        // The index moves on only for parts with a column, so cols must hold one value for each
        // entry of column_parts_.
        const sql_value& v = cols[ci++];
        switch (p.k) {
        case key_part::kind::text:
        case key_part::kind::computed: out += QString::fromUtf8(v.t); break;
        case key_part::kind::date: out += dtos_jdn(v.i); break;
        case key_part::kind::datetime: out += ttoc1_seconds(v.i); break;
        case key_part::kind::str_number: out += str_whole(v.i, p.width); break;
        // A key ordered by value has no text form here and gives an empty string.
        case key_part::kind::value:
        case key_part::kind::literal: break;
        }
    }
    return out;
}

}  // namespace db

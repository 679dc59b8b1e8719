/*
 * Turns a drawer code into bytes with a small hand-written parser. The reader walks the text once,
 * its position shared between term, which takes one literal or CHR(), and the loop in bytes, which
 * expects a plus sign between terms. The first error ends the parse, and its reason goes to the
 * caller if one was asked for.
 */
#include "engines/money/drawer_code.h"

namespace engines::money {

namespace {

struct reader {
    // A reference, so the text has to outlive the reader.
    const QString& t;
    qsizetype i = 0;
    QString why{};  // set by fail()
    void blanks()
    {
        while (i < t.size() && t[i].isSpace())
            ++i;
    }
    bool fail(const QString& w)
    {
        why = w;
        return false;
    }
    bool term(QByteArray& out)
    {
        blanks();
        if (i >= t.size())
            return fail(QStringLiteral("a text or CHR() is missing at the end"));
        const QChar c = t[i];
        if (c == u'"' || c == u'\'' || c == u'[') {
            // A literal runs to the next closing mark, without an escape. A double quote inside
            // needs another delimiter or CHR(34).
            const QChar close = c == u'[' ? QChar(u']') : c;
            const qsizetype end = t.indexOf(close, i + 1);
            if (end < 0)
                return fail(QStringLiteral("a text is not closed"));
            for (qsizetype k = i + 1; k < end; ++k) {
                if (t[k].unicode() > 255)
                    return fail(QStringLiteral("a character outside the printer's code page"));
                out.append(char(t[k].unicode()));
            }
            i = end + 1;
            return true;
        }
        if (t.mid(i, 3).compare(QLatin1String("CHR"), Qt::CaseInsensitive) == 0) {
            i += 3;
            blanks();
            if (i >= t.size() || t[i] != u'(')
                return fail(QStringLiteral("CHR needs its number in brackets"));
            ++i;
            blanks();
            int n = 0, digits = 0;
            // Four digits at most keep n from overflowing. A fifth stays unread and fails the
            // bracket test below.
            while (i < t.size() && t[i].isDigit() && digits < 4) {
                n = n * 10 + t[i].digitValue();
                ++i;
                ++digits;
            }
            blanks();
            if (digits == 0 || i >= t.size() || t[i] != u')' || n > 255)
                return fail(QStringLiteral("CHR takes a whole number from 0 to 255"));
            ++i;
            out.append(char(n));
            return true;
        }
        return fail(QStringLiteral("only texts and CHR() may be joined with +"));
    }
};

}  // namespace

std::optional<QByteArray> drawer_code::bytes(const QString& code, QString* why)
{
    if (code.trimmed().isEmpty())
        return standard();
    reader r{code};
    QByteArray out;
    // CHR(27)+"p" takes two rounds and gives the bytes 27 and 112. After a trailing plus sign the
    // next round finds no term and fails.
    for (;;) {
        if (!r.term(out)) {
            if (why)
                *why = r.why;
            return std::nullopt;
        }
        // Checked after each term, so out may briefly exceed the limit but is not returned then.
        if (out.size() > max_bytes) {
            if (why)
                *why = QStringLiteral("the code is longer than %1 bytes").arg(max_bytes);
            return std::nullopt;
        }
        r.blanks();
        if (r.i >= code.size())
            return out;
        if (code[r.i] != u'+') {
            if (why)
                *why = QStringLiteral("only texts and CHR() may be joined with +");
            return std::nullopt;
        }
        ++r.i;
    }
}

}  // namespace engines::money

#include "platform/xbase/soundex.h"

namespace xbase {

namespace {

// 0 for the letters that separate equal codes (vowels and Y), -1 for H and W, which do not.
int code_of(char16_t c)
{
    switch (c) {
    case u'B': case u'F': case u'P': case u'V':
        return 1;
    case u'C': case u'G': case u'J': case u'K': case u'Q': case u'S': case u'X': case u'Z':
        return 2;
    case u'D': case u'T':
        return 3;
    case u'L':
        return 4;
    case u'M': case u'N':
        return 5;
    case u'R':
        return 6;
    case u'H': case u'W':
        return -1;
    default:
        return 0;
    }
}

char16_t plain_letter(QChar c)
{
    const char16_t a = c.unicode();
    if (a < 0x80)  // no accent to take away: the letter itself
        return (a >= u'a' && a <= u'z') ? char16_t(a - u'a' + u'A') : (a >= u'A' && a <= u'Z') ? a : 0;
    // Accented letters count as their base letter (Müller sounds as Muller).
    const QString d = QString(c).normalized(QString::NormalizationForm_D);
    const QChar base = d.isEmpty() ? c : d[0];
    const char16_t u = base.toUpper().unicode();
    return (u >= u'A' && u <= u'Z') ? u : 0;
}

}  // namespace

QString soundex(const QString& text)
{
    QString out;
    int last = 0;
    for (QChar ch : text) {
        const char16_t c = plain_letter(ch);
        if (!c)
            continue;
        const int code = code_of(c);
        if (out.isEmpty()) {
            out += QChar(c);
            last = code;
            continue;
        }
        if (code == -1)
            continue;  // H and W keep the code before them
        if (code != 0 && code != last) {
            out += QChar(u'0' + code);
            if (out.size() == 4)
                break;
        }
        last = code;
    }
    if (out.isEmpty())
        return QStringLiteral("0000");
    while (out.size() < 4)
        out += u'0';
    return out;
}

}  // namespace xbase

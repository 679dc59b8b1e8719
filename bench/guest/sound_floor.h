// The sound code of a name as the guest file's sound tags hold it, worked out by a floor: the
// first letter and the codes of the consonants after it (a letter's accent taken away; H and W
// keep the code before them, the vowels and Y separate equal codes), four characters, "0000"
// for a name without letters.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

namespace bench {

inline QByteArray sound_of(const QString& name)
{
    const auto code_of = [](char c) {
        switch (c) {
        case 'B': case 'F': case 'P': case 'V': return 1;
        case 'C': case 'G': case 'J': case 'K': case 'Q': case 'S': case 'X': case 'Z': return 2;
        case 'D': case 'T': return 3;
        case 'L': return 4;
        case 'M': case 'N': return 5;
        case 'R': return 6;
        case 'H': case 'W': return -1;
        default: return 0;
        }
    };
    QByteArray out;
    int last = 0;
    for (QChar ch : name) {
        if (ch.unicode() >= 0x80) {
            const QString d = QString(ch).normalized(QString::NormalizationForm_D);
            ch = d.isEmpty() ? ch : d[0];
        }
        const char16_t u = ch.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            continue;
        const char c = char(u);
        const int code = code_of(c);
        if (out.isEmpty()) {
            out += c;
            last = code;
            continue;
        }
        if (code == -1)
            continue;
        if (code != 0 && code != last) {
            out += char('0' + code);
            if (out.size() == 4)
                break;
        }
        last = code;
    }
    return out.isEmpty() ? QByteArray("0000") : out.leftJustified(4, '0');
}

inline QByteArray sound_of(const QByteArray& name) { return sound_of(QString::fromUtf8(name)); }

}  // namespace bench

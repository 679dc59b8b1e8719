// The floor of the Orka loads: the bytes split at LF and TAB with memchr, CR and enclosing
// quotes dropped, the upper half of code page 437 by a table of its own: what a reader of the
// file cannot do with less.
#pragma once

#include <cstring>
#include <vector>

#include <QString>
#include <QStringList>

namespace bench_takeover {

// Indexed by the byte less 0x80: byte 0x81 takes entry 1, 0x00FC. Every entry is a single UTF-16
// unit, which split_floor relies on for its string lengths.
inline constexpr char16_t cp437_upper[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Empty input gives no rows, an empty line gives a row with one empty field, and a last line
// without LF still counts.
inline std::vector<QStringList> split_floor(const QByteArray& bytes, int max_columns)
{
    std::vector<QStringList> rows;
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* le = nl ? nl : end;
        // The le > p test keeps an empty line from looking at the byte before it. Only one CR is
        // dropped.
        const char* stop = le > p && le[-1] == '\r' ? le - 1 : le;
        QStringList fields;
        const char* f = p;
        // Fields past max_columns are dropped, since the next row starts after the LF wherever
        // this loop stopped.
        while (fields.size() < max_columns) {
            // After a trailing TAB the search covers zero bytes and finds nothing, so "A", TAB
            // ends as two fields, the second empty.
            const char* tab = static_cast<const char*>(std::memchr(f, '\t', size_t(stop - f)));
            const char* fe = tab ? tab : stop;
            const char* a = f;
            const char* z = fe;
            // The length test leaves a lone quote as it is, while a pair of quotes becomes an
            // empty field. A TAB inside quotes still splits.
            if (z - a >= 2 && *a == '"' && z[-1] == '"') {
                ++a;
                --z;
            }
            QString t(z - a, Qt::Uninitialized);
            QChar* out = t.data();
            for (const char* c = a; c < z; ++c)
                *out++ = QChar(uchar(*c) < 0x80 ? char16_t(uchar(*c)) : cp437_upper[uchar(*c) - 0x80]);
            fields << t;
            if (!tab)
                break;
            f = tab + 1;
        }
        rows.push_back(std::move(fields));
        p = le + 1;
    }
    return rows;
}

}  // namespace bench_takeover

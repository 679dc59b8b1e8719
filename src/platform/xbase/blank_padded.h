// A text as a part of an in-memory order of rows: it compares as if padded with blanks to the
// longer one's length, by UTF-16 code, which is the order fixed-width texts joined into one
// sort key had, without a width of its own: "AB" and "AB  " tie, "AB" < "AB!". Compose the
// parts with std::tuple; it views the text, which must outlive it.
#pragma once

#include <algorithm>
#include <compare>

#include <QStringView>

namespace xbase {

struct blank_padded {
    QStringView text;
    explicit blank_padded(QStringView t) : text(t) {}

    friend std::weak_ordering operator<=>(blank_padded a, blank_padded b)
    {
        const qsizetype n = std::max(a.text.size(), b.text.size());
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t ca = i < a.text.size() ? a.text[i].unicode() : u' ';
            const char16_t cb = i < b.text.size() ? b.text[i].unicode() : u' ';
            if (ca != cb)
                return ca < cb ? std::weak_ordering::less : std::weak_ordering::greater;
        }
        return std::weak_ordering::equivalent;
    }
    friend bool operator==(blank_padded a, blank_padded b) { return (a <=> b) == 0; }
};

}  // namespace xbase

// What the uploads' floors share: a stored day as the uploads write it and a stored text
// without its padding.
#pragma once

#include <QDate>
#include <QString>

namespace bench::uploads {

// Day number `jdn` as YYYYMMDD; eight blanks for the empty day (0).
inline QString day_text(long long jdn)
{
    return jdn == 0 ? QStringLiteral("        ") : QDate::fromJulianDay(jdn).toString(QStringLiteral("yyyyMMdd"));
}

// `s` without its trailing blanks (a stored field's padding).
inline QString rtrimmed(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    return s.left(n);
}

}  // namespace bench::uploads

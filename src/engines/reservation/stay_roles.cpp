/*
 * Folds three guest numbers into one row per distinct guest and names the role types left without
 * a row. A row's type is the lowest role its guest holds.
 */
#include "engines/reservation/stay_roles.h"

namespace engines::reservation {

std::vector<stay_role> stay_roles(const QString& r, const QString& g, const QString& i)
{
    // Tested first, because the pair tests below would also match and give the same guest two
    // rows.
    if (r == g && g == i)
        return {{r, QStringLiteral("YYY"), QStringLiteral("1")}};
    if (r == g)
        return {{r, QStringLiteral("YY "), QStringLiteral("1")}, {i, QStringLiteral("  Y"), QStringLiteral("3")}};
    if (r == i)
        return {{r, QStringLiteral("Y Y"), QStringLiteral("1")}, {g, QStringLiteral(" Y "), QStringLiteral("2")}};
    if (g == i)
        return {{r, QStringLiteral("Y  "), QStringLiteral("1")}, {g, QStringLiteral(" YY"), QStringLiteral("2")}};
    return {{r, QStringLiteral("Y  "), QStringLiteral("1")},
            {g, QStringLiteral(" Y "), QStringLiteral("2")},
            {i, QStringLiteral("  Y"), QStringLiteral("3")}};
}

std::vector<QString> stay_roles_absent(const std::vector<stay_role>& rows)
{
    std::vector<QString> out;
    // Goes by type, not by flags: guests 5, 5, 7 give types "1" and "3", so "2" is absent although
    // guest 5 holds that role.
    for (const char* t : {"1", "2", "3"}) {
        bool there = false;
        for (const stay_role& row : rows)
            there = there || row.type == QLatin1String(t);
        if (!there)
            out.push_back(QString::fromLatin1(t));
    }
    return out;
}

}  // namespace engines::reservation

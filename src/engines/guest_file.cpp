/*
 * Reads small facts about houses, guests and room templates from their tables by SQL, keeping no
 * state between calls. guest_file_of gives the six-character key that names_of_guest takes as
 * `house` and splits again into three and three characters.
 */
#include "engines/guest_file.h"

#include <vector>

#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/value.h"

namespace engines {

QString guest_file_of(db::session& s, const QString& org, const QString& firm)
{
    const QString o = xbase::padr(org, 3), f = xbase::padr(firm, 3);
    QString house;
    s.read_rows(QStringLiteral("SELECT orgc, firmc FROM s_firm WHERE org = ? AND firm = ?"), {xbase::value(o), xbase::value(f)},
                [&](const std::vector<xbase::value>& r) {
                    house = r[0].text() + r[1].text();
                    return false;
                });
    // The fallback has six characters too, since both parts were padded to three.
    return house.trimmed().isEmpty() ? o + f : xbase::padr(house, 6);
}

guest_names names_of_guest(db::session& s, const QString& house, const QString& guest)
{
    guest_names out;
    // A blank number is answered without a query.
    if (guest.trimmed().isEmpty())
        return out;
    s.read_rows(QStringLiteral("SELECT name1, name2, name3, city FROM s_guest WHERE org = ? AND firm = ? AND guest = ?"),
                {xbase::value(house.left(3)), xbase::value(house.mid(3, 3)), xbase::value(guest)},
                [&](const std::vector<xbase::value>& r) {
                    out.name = xbase::alltrim(r[0].text()).isEmpty() ? xbase::alltrim(r[1].text()) : xbase::alltrim(r[0].text());
                    out.name3 = xbase::alltrim(r[2].text());
                    out.city = xbase::alltrim(r[3].text());
                    return false;
                });
    return out;
}

QStringList template_descriptions(db::session& s, const QString& org, const QString& firm)
{
    QStringList out;
    s.read_rows(QStringLiteral("SELECT descript FROM s_roompa WHERE org = ? AND firm = ? ORDER BY descript"),
                {xbase::value(xbase::padr(org, 3)), xbase::value(xbase::padr(firm, 3))}, [&](const std::vector<xbase::value>& r) {
                    // Only trailing blanks are cut, so the prefix test sees the text from its
                    // first stored character.
                    const QString d = xbase::rtrim(r[0].text());
                    if (!d.startsWith(QLatin1String("#SYSTEM#")))
                        out << d;
                    // Unlike the lookups above, which stop at their first row, this one reads on.
                    return true;
                });
    return out;
}

}  // namespace engines

#include "reservation/form/guest_contacts.h"

#include <algorithm>

#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"

namespace reservation {

std::vector<std::pair<QString, QString>> guest_contacts(db::cursor* guests, const QString& guest_house, const QString& master,
                                                        const QString& stored)
{
    std::vector<std::pair<QString, QString>> entries;
    if (!guests)
        return entries;
    db::order_guard keep(guests);
    guests->set_order(QStringLiteral("guestma"));
    const QString key = guest_house + master;
    if (guests->seek(key, db::seek_mode::exact))
        guests->scan_while(
            [&](const db::cursor& g) { return g.text(QStringLiteral("org")) + g.text(QStringLiteral("firm")) + g.text(QStringLiteral("guestma")) == key; },
            [&](db::cursor& g) {
                entries.emplace_back(g.text(QStringLiteral("name2")).trimmed(), g.text(QStringLiteral("guest")).trimmed());
                return true;
            });
    std::sort(entries.begin(), entries.end());
    const bool stored_listed = stored.isEmpty()
        || std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.second == stored; });
    if (!stored_listed)
        entries.emplace_back(QStringLiteral(" - ") + stored, stored);
    return entries;
}

QString contact_number(const QString& chosen, int width)
{
    const QString number = chosen.trimmed();
    return number.isEmpty() ? QString(width, u' ') : xbase::padl(number, width);
}

}  // namespace reservation

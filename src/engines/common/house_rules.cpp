/*
 * Works out a house's rules from its own fields first and its organisation code second.
 */
#include "engines/common/house_rules.h"

#include "engines/common/row_fields.h"
#include "platform/db/cursor.h"

namespace engines::common {

house_rules house_rules::of(const db::cursor& firm)
{
    house_rules r;
    // With no current row the struct's own defaults stand: both flags off and 'S'.
    if (firm.eof() || firm.bof())
        return r;
    const QString org = firm.text(QStringLiteral("org")).trimmed().toUpper();
    const bool oxb = org == u"OXB";
    auto flag = [&](const char* field, bool by_org) {
        const QString v = firm.text(QString::fromLatin1(field)).trimmed().toUpper();
        // Only a blank falls back to the organisation: "N" switches a rule off even for an OXB
        // house.
        return v.isEmpty() ? by_org : v == u"Y";
    };
    r.prepay_without_child4 = flag("prepchild4", oxb);
    r.prepay2_less_prepay1 = flag("prep2less1", oxb);
    const QString d = firm.text(QStringLiteral("childdisc")).trimmed().toUpper();
    // An unknown letter counts as blank: "X" gives 'G' for OXB, 'C' for JVK and 'S' elsewhere.
    if (d == u"S" || d == u"G" || d == u"C")
        r.child_discount = d.at(0);
    else
        r.child_discount = oxb ? u'G' : org == u"JVK" ? u'C' : u'S';
    return r;
}

}  // namespace engines::common

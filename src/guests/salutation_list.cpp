/*
 * Fills a combo box with the salutation codes and builds the salutation texts for one chosen row.
 * Both halves rely on the same row layout, code first and description second, so a change to one
 * must be made in the other.
 */
#include "guests/salutation_list.h"

#include "engines/guests/guest_rules.h"
#include "framework/forms/bound_combo.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/xbase/convert.h"

using namespace engines::guests;

namespace guests {

void fill_salutation_list(nelv& n, forms::bound_combo& box, const QString& language)
{
    // Keeps clearing and refilling from firing the box's change handlers; restoring the earlier
    // state at the end preserves a block the caller had already set.
    const bool was = box.blockSignals(true);
    box.clear();
    // The blank choice carries an empty list, the case compose_salutation answers with nullopt.
    box.addItem(QString(), QStringList{});
    for (bool more = n.code_list(QStringLiteral("SR"), QStringLiteral("salutation")); more;
         more = n.code_list(QStringLiteral("NR"), QStringLiteral("salutation"))) {
        const QString code = xbase::rtrim(n.c_code().text(QStringLiteral("code")));
        const QString descript = xbase::rtrim(n.code_descript(QStringLiteral("salutation"), xbase::value(code), language));
        box.addItem(code + QStringLiteral("  ") + descript, QStringList{code, descript});
    }
    box.setCurrentIndex(0);
    box.blockSignals(was);
}

std::optional<composed_salutation> compose_salutation(nelv& n, const QStringList& row, const QString& language, const QString& name2,
                                                      const QString& name3, const QString& firstname, const QString& lastname)
{
    if (row.isEmpty())
        return std::nullopt;
    const QString code = row.value(0);
    composed_salutation out{code, std::nullopt};
    // A code without a description returns by itself, with no texts composed.
    if (row.value(1).trimmed().isEmpty())
        return out;
    n.code(QStringLiteral("salutation"), xbase::value(code));
    n.readcode_d(language);
    // Without a language record the abbreviation stays empty and the salutation is still built.
    const QString abbr = n.read_code_d ? n.c_code_d().text(QStringLiteral("abbr")) : QString();
    out.salutation = build_salutation(row.value(1), abbr, name2, name3, firstname, lastname);
    if (name3.trimmed().isEmpty()) {
        const QString s1 = xbase::rtrim(n.code_descript(QStringLiteral("salut1"), xbase::value(code), language));
        // A missing text becomes one space, so salut1 is never empty when name3 is blank.
        out.salut1 = s1.isEmpty() ? QStringLiteral(" ") : s1;
    }
    return out;
}

}  // namespace guests

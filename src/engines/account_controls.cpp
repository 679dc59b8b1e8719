/*
 * Interprets the slots of the two control texts where a plain comparison in the header is not
 * enough: matching types and desks, and reducing free characters to the few accepted values.
 */
#include "engines/account_controls.h"

#include "engines/code_control.h"
#include "platform/xbase/convert.h"

namespace engines {

namespace {

bool lists_type(const QString& listed, const QString& type)
{
    // The type is brought to exactly two characters first, so "A" is looked up as "A" plus a
    // blank.
    return code_control::lists(listed, xbase::padr(type, 2).left(2));
}

}  // namespace

std::span<const control_slot> atransact_control::all_slots()
{
    // Static storage keeps the returned span valid after the call.
    static constexpr control_slot all[] = {jben_date, jinvno,     account1, amount,  currency, account2, reg,
                                           jbtext,    creditdeb,  default1, default2, openstatus, blockno, vatcalc,
                                           suppli,    project,    article,  desks,   counter};
    return all;
}

bool atransact_control::opens_reg() const
{
    const QString r = text(reg);
    return r == u"Y" || r == u"A" || r == u"D";
}

QChar atransact_control::article_mode() const
{
    const QChar c = text(article).at(0);
    return c == u'Y' || c == u'P' || c == u'C' ? c : QChar(u' ');
}

int atransact_control::receipt_counter() const
{
    const QChar c = text(counter).at(0);
    // "5" gives 5; "2", "7" or a blank gives 0.
    return c >= u'3' && c <= u'6' ? c.digitValue() : 0;
}

bool atransact_control::offered_at(const QString& desk) const
{
    const QString d = xbase::rtrim(text(desks));
    // A listed "A" offers the type at desk "A12", but a listed "A12" does not offer it at desk
    // "A1".
    return d.isEmpty() || xbase::padr(desk, 3).startsWith(d);
}

std::span<const control_slot> account_control::all_slots()
{
    static constexpr control_slot all[] = {types1, any_type2, kind, linked, jrefno, open_item, types2, vat, vat_fixed, due};
    return all;
}

bool account_control::account1_for(const QString& type) const { return lists_type(text(types1), type); }

bool account_control::account2_for(const QString& type) const
{
    return text(any_type2) == u"Y" || lists_type(text(types2), type);
}

// Codes that differ only after the eighth character get the same key.
QString account_control::key(const QString& account) { return xbase::padr(account, 8).left(8); }

}  // namespace engines

/*
 * Reads the desk's key-card settings from code lists and counts stored cards by their issue state.
 * The settings methods go through lookup(), and n_.control() then reads the entry it found, so no
 * other code may be looked up between the two. Counting is separate and queries s_card directly.
 */
#include "framework/f_card.h"

#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/session.h"

bool f_card::lookup(const QString& list) const
{
    const QString pos = framework::g().run.g_pos;
    // The blank code is as long as g_pos and is tried only when the desk's own entry is missing.
    return n_.code(list, xbase::value(pos)) || n_.code(list, xbase::value(QString(pos.size(), u' ')));
}

QString f_card::cards_enabled() const
{
    if (!lookup(QStringLiteral("card_enabl")))
        return QStringLiteral("N");
    const QString mode = n_.control().trimmed();
    return mode == u"I" || mode == u"Y" ? mode : QStringLiteral("N");
}

QString f_card::get_card_conf(int n) const
{
    if (n == CARD_CLASS_ID || n == CARD_ADDITIONAL_DATA)
        return lookup(n == CARD_CLASS_ID ? QStringLiteral("card_clsid") : QStringLiteral("card_conf2")) ? n_.control().trimmed()
                                                                                                       : QString();
    if (n < 1 || !lookup(QStringLiteral("card_conf")))
        return {};
    // The added commas make field numbers equal list indexes: "A,B" splits into "", "A", "B", "",
    // so n = 2 gives "B" and n = 3 gives an empty string.
    const QStringList fields = (QStringLiteral(",") + n_.control().trimmed() + QStringLiteral(",")).split(u',');
    // field n lies between the n-th and the (n+1)-th comma
    return n + 1 < fields.size() ? fields[n] : QString();
}

int f_card::user_timeout() const
{
    bool number = false;
    const double s = get_card_conf(CARD_USER_TIMEOUT).trimmed().toDouble(&number);
    // The fraction is dropped: "1.9" gives 1, while "0.5" is below 1 and gives 12.
    return number && s >= 1 ? int(s) : 12;
}

int f_card::count(const QString& org, const QString& firm, const QString& ident, bool issued) const
{
    int n = 0;
    n_.session().read_rows(QStringLiteral("SELECT issued FROM s_card WHERE org = ? AND firm = ? AND ident = ?"),
                           {xbase::value(org), xbase::value(firm), xbase::value(ident.leftJustified(17, u' '))},
                           [&](const std::vector<xbase::value>& r) {
                               // With `issued` true a row counts when its column is filled, with
                               // false when it is empty.
                               if (r[0].empty() != issued)
                                   ++n;
                               return true;
                           });
    return n;
}

int f_card::issued_cards(const QString& org, const QString& firm, const QString& ident) const
{
    return count(org, firm, ident, true);
}

int f_card::open_cards(const QString& org, const QString& firm, const QString& ident) const
{
    return count(org, firm, ident, false);
}

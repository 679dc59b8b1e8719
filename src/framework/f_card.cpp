#include "framework/f_card.h"

#include "framework/globals.h"
#include "framework/nelv.h"

QString f_card::cards_enabled() const
{
    const QString pos = framework::g().run.g_pos;
    if (!n_.code(QStringLiteral("card_enabl"), xbase::value(pos)) &&
        !n_.code(QStringLiteral("card_enabl"), xbase::value(QString(pos.size(), u' '))))
        return QStringLiteral("N");
    const QString mode = n_.control().left(1);
    return mode == u"I" || mode == u"Y" ? mode : QStringLiteral("N");
}

#include "framework/printer_rule.h"

#include "platform/xbase/convert.h"

namespace framework {

QString printer_rule::rank(const QString& pmachine, const QString& pterminal, const QString& pwinuser,
                           const QString& usercode)
{
    // Filled keys as "MWTU", "-" for a blank one, in rank order.
    static const char* const patterns[16] = {
        "MWTU", "MWT-", "MW-U", "-WTU", "M-TU", "MW--", "M-T-", "-WT-",
        "--TU", "M--U", "-W-U", "--T-", "-W--", "---U", "M---", "----",
    };
    auto filled = [](const QString& s, char c) { return xbase::alltrim(s).isEmpty() ? '-' : c; };
    const char pattern[5] = {filled(pmachine, 'M'), filled(pwinuser, 'W'), filled(pterminal, 'T'),
                             filled(usercode, 'U'), 0};
    for (int i = 0; i < 16; ++i) {
        if (qstrcmp(patterns[i], pattern) == 0)
            return xbase::padl(QString::number(i + 1), 2);
    }
    return QStringLiteral("16");  // not reached: the table holds every pattern
}

}  // namespace framework

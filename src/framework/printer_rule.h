// Printer rules (c_printer): which of the four keys a rule fills decides its rank, the
// order in which sign-on tries the rules. Four filled keys come first, then three, two, one
// and none; among equal counts the order of the table in printer_rule.cpp.
#pragma once

#include <QString>

namespace framework {

class printer_rule {
public:
    // The rank " 1" to "16" (two characters, right-aligned) of a rule whose computer,
    // terminal client, system user and program user are filled or blank.
    static QString rank(const QString& pmachine, const QString& pterminal, const QString& pwinuser,
                        const QString& usercode);
};

}  // namespace framework

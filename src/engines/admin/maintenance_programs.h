// The maintenance programs an administrator runs by name (from the command window): orgfirm
// gives a house a new key throughout the databases, newlang makes a language from the English
// texts, genpkey numbers the record keys of a table, renum repairs the bill numbers of one
// house. Each needs security level 30 and writes its output lines; rows are written set-wise
// without a transaction, so an error leaves what was written before it.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/db/db_fwd.h"
#include "platform/xbase/value.h"

namespace engines::admin {

class maintenance_programs {
public:
    // The line a user below level 30 is given instead of any work.
    static QString refusal();
    // orgfirm(old org+firm, new org+firm); the running program's g_org/g_firm/g_orgc/g_firmc
    // follow the change.
    static QStringList orgfirm(db::session& s, const xbase::value& from, const xbase::value& to);
    // newlang(language): the English rows of c_code_d, c_check_d and c_label copied into the
    // language; rows the language has already are left as they are.
    static QStringList newlang(db::session& s, const xbase::value& language);
    // genpkey(table): 1, 2, 3 ... into the pkey of `table` in its order; a table whose pkey
    // the store numbers (the audit trail finds logged rows by it) is refused.
    static QStringList genpkey(db::session& s, const QString& table);
    // renum(house): bill numbers of heads whose lines carry another posting number moved
    // out of the way (offsets from 20), and the house's bill counters raised by 30.
    static QStringList renum(db::session& s, const QString& firm);
};

}  // namespace engines::admin

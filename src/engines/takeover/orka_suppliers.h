// The supplier step of the Orka migration: the house's suppliers above number 10 replaced by
// those of the workbook o0002.xls (read through freexl), each numbered by its account in the
// other program (K00042 gives 420, the next free number when taken), and the supplier
// counter set after the supplier appended last.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace engines::takeover {

class orka_context;

class orka_suppliers {
public:
    static void readsuppli(orka_context& c);
    // The base number of an account "K" + five digits (times 10); nullopt for a row that is
    // skipped (empty, "K99999") or an account of no such form (a heading).
    static std::optional<long long> base_number(const QString& account, bool* skipped = nullptr);
};

}  // namespace engines::takeover

// reser_type_flags: the state flags a reservation type gives its head, read from the type's
// control text in code list "regcode": `quota` ("0" for an allotment, position 3 "Y", else
// "1"), `store` (position 2), `regcode_o` (4-5), `boardstore` (6), `st_pinad1`, `st_pinad2`,
// `st_cancel`, `st_expire`, `st_credit` (11-15), `st_wait` (42) and `st_invoice` (43). A type
// not in the list gives quota "1", store "N", boardstore "N" and blanks. Every road that sets
// a head's type (a typed one, a rule's default, a guest's proposal, a copy) derives them here.
#pragma once

#include <QString>

#include "framework/framework_fwd.h"
#include "platform/db/db_fwd.h"

namespace engines::reservation {

struct reser_type_flags {
    bool found = false;
    bool allotment = false;   // position 3
    QString quota = QStringLiteral("1"), store = QStringLiteral("N"), regcode_o = QStringLiteral("  ");
    QString boardstore = QStringLiteral("N");
    QString flags[7] = {QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
                        QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ")};
    QString control;          // the type's control text, empty when not found

    // The flags of `type` as the configuration's code list gives them.
    static reser_type_flags of(nelv& n, const QString& type);
    // Writes them into the head's buffer.
    void put(db::cursor& head) const;
};

}  // namespace engines::reservation

// stay_roles: which stay-history rows a reservation's three guest roles give. The booker,
// the customer and the invoice guest are compared as their numbers stand (an empty number is
// a number like any other); one row per distinct guest, flagged with every role it holds.
// The reservation's own history writer (f_hq_history) and the data reorganisation both take
// their rows from here, so the two never disagree about a reservation's history.
#pragma once

#include <vector>

#include <QString>

namespace engines::reservation {

struct stay_role {
    QString guest;
    QString staytype;  // one flag per role: booker, customer, invoice guest ("Y" or blank)
    QString type;      // "1" booker, "2" customer, "3" invoice guest
};

// The rows, in the order they are written.
std::vector<stay_role> stay_roles(const QString& booker, const QString& customer, const QString& invoice);
// The roles of "1", "2", "3" that the rows leave out (their earlier rows are removed).
std::vector<QString> stay_roles_absent(const std::vector<stay_role>& rows);

}  // namespace engines::reservation

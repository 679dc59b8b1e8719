// house_rules: house rules of the prepayments and the child discounts that some
// organisations have always had. Each is a field of the house (s_firm); a blank field takes
// the rule's default from the organisation code, so houses of those organisations keep
// their behaviour without configuration and any house can choose it.
//
//   prepchild4  "Y": the persons of a fixed-price prepayment leave out child group 4
//               (default "Y" for organisation OXB)
//   prep2less1  "Y": prepayment 2 of the invoice road is reduced by prepayment 1
//               (default "Y" for OXB)
//   childdisc   how a child-discount row counts: "S" minus the capped quantity, "G" plus the
//               group count, also when the group quantity is 0 (default for OXB), "C" plus
//               the capped quantity (default for JVK)
#pragma once

#include <QChar>

#include "platform/db/db_fwd.h"

namespace engines::common {

struct house_rules {
    bool prepay_without_child4 = false;
    bool prepay2_less_prepay1 = false;
    QChar child_discount = u'S';

    // The rules of the house on the current row of `firm` (s_firm).
    static house_rules of(const db::cursor& firm);
};

}  // namespace engines::common

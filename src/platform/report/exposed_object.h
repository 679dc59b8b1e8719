// What a calling form shows to its layouts: the evaluator's exposed object (the same
// whitelist that scripts hold as a handle), named here so that layouts' callers need only
// the report layer.
#pragma once

#include "platform/expr/exposed_object.h"

namespace report {

class exposed_object : public expr::exposed_object {
public:
    using expr::exposed_object::exposed_object;
};

}  // namespace report

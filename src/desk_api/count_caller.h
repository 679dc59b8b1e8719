// A form that opens the money count for its amount ("s_count" with the form as its fourth
// argument) takes the counted total back through this interface: the count hands over the
// total and the house currency when it closes with something counted, and the form puts them
// into its own boxes through their own steps.
#pragma once

#include <QString>

#include "platform/xbase/decimal.h"

namespace desk_api {

class count_caller {
public:
    virtual ~count_caller() = default;
    // The counted `total` (never zero) in `currency`.
    virtual void take_count(const xbase::decimal& total, const QString& currency) = 0;
};

}  // namespace desk_api

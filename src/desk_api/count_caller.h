// A form that opens the money count for its amount ("s_count" with the form as its fourth
// argument) takes the counted total back through this interface: the count hands over the
// total and the house currency when it closes with something counted, and the form puts them
// into its own boxes through their own steps.
#pragma once

#include <QString>

#include "framework/forms/forms_fwd.h"
#include "platform/xbase/decimal.h"

namespace desk_api {

class count_caller {
public:
    virtual ~count_caller() = default;
    // The counted `total` (never zero) in `currency`.
    virtual void take_count(const xbase::decimal& total, const QString& currency) = 0;

protected:
    // Opens the money count of `desk` in the house of `form` (the form itself, which must be
    // this caller, as the count's caller); nothing while no house is chosen or no count is
    // registered.
    static void open_count(nelvform& form, const QString& desk);
    // The usual take_count: the total into `amount`, then the currency into `currency_box`,
    // each through its own steps.
    static void put_count(forms::form_control& amount, forms::form_control& currency_box, const xbase::decimal& total, const QString& currency);
};

}  // namespace desk_api

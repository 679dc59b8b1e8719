/*
 * Opens the money count on behalf of a form and types the counted result into two of its boxes.
 */
#include "desk_api/count_caller.h"

#include "framework/forms/form_control.h"
#include "framework/forms/form_object.h"
#include "framework/forms/form_registry.h"
#include "framework/forms/nelvform.h"
#include "platform/xbase/text_literal.h"

namespace desk_api {

using xbase::s;

void count_caller::open_count(nelvform& form, const QString& desk)
{
    if (form.cfirm.trimmed().isEmpty() || !forms::form_registry::can_make(s("s_count")))
        return;
    // The form travels as a borrowed object, so the count can reach it without taking over its
    // ownership.
    const xbase::value args[] = {xbase::value(form.corg), xbase::value(form.cfirm), xbase::value(desk),
                                 xbase::value::of_object(forms::form_object::make(&form, forms::form_object::ownership::borrowed))};
    if (nelvform* count = forms::form_registry::make(s("s_count"), args))
        count->show_form();
}

void count_caller::put_count(forms::form_control& amount, forms::form_control& currency_box, const xbase::decimal& total, const QString& currency)
{
    // The total goes in first, so the currency box's steps run with the amount already entered.
    forms::input(amount, xbase::value(total));
    forms::input(currency_box, xbase::value(currency));
}

}  // namespace desk_api

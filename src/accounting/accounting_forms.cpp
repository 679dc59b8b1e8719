#include "accounting/accounting_forms.h"

#include "accounting/s_acc.h"
#include "accounting/s_dta.h"
#include "accounting/s_suppli.h"
#include "framework/forms/form_control.h"
#include "framework/forms/form_object.h"
#include "framework/forms/form_registry.h"

namespace accounting {

namespace {

QString text_arg(std::span<const xbase::value> args, size_t i)
{
    return args.size() > i && args[i].is_text() ? args[i].text() : QString();
}

}  // namespace

void register_forms()
{
    // s_acc: the accounting transactions of the user's house, without arguments.
    forms::form_registry::add_started<s_acc>(QStringLiteral("s_acc"));
    // s_suppli: the suppliers of the user's house; with (organisation, house, input, calling
    // form) the picker that pastes a supplier number into the input named on the calling form
    // (a form object). Opened while g_custom names a parameter package folder it edits the
    // package's suppliers.
    forms::form_registry::add_form(QStringLiteral("s_suppli"), [](std::span<const xbase::value> args) -> nelvform* {
        s_suppli::options o;
        o.org = text_arg(args, 0);
        o.firm = text_arg(args, 1);
        if (args.size() > 3 && args[3].is_object())
            if (const auto caller = std::dynamic_pointer_cast<const forms::form_object>(args[3].as_object()); caller && caller->form())
                if (forms::form_control* box = forms::find_control(caller->form(), text_arg(args, 2))) {
                    o.caller = caller->form();
                    o.target = box;
                }
        auto* f = new s_suppli(o);
        if (o.target)
            f->setAttribute(Qt::WA_DeleteOnClose);
        f->start();
        return f;
    });
    // s_dta: the payment orders of the user's house, without arguments.
    forms::form_registry::add_started<s_dta>(QStringLiteral("s_dta"));
}

}  // namespace accounting

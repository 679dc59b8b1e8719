#include "reservation/reservation_forms.h"

#include "framework/forms/form_registry.h"
#include "reservation/billing/s_reser11.h"
#include "reservation/form/s_reser.h"
#include "reservation/form/s_reser_customer.h"
#include "reservation/form/s_reser_stay.h"
#include "reservation/form/s_reser_terms.h"
#include "reservation/rooms/s_reser7.h"
#include "reservation/rooms/s_reser_room.h"

namespace reservation {

void register_forms()
{
    s_reser::set_page_content(2, [](s_reser& form, QWidget* page) { make_stay_page(form, page); });
    s_reser::set_page_content(3, [](s_reser& form, QWidget* page) { make_customer_page(form, page); });
    s_reser::set_page_content(5, [](s_reser& form, QWidget* page) { make_terms_page(form, page); });
    s_reser::set_page_content(7, [](s_reser& form, QWidget* page) {
        make_rooms_page(form, form.hq(), [&form] { return form.reser_editmode(); }, [&form] { return form.noroomcheck(); },
                        page);
    });
    s_reser::set_page_content(11, [](s_reser& form, QWidget* page) { make_billing_page(form, page); });
    s_reser::set_room_check([](s_reser& form) {
        s_reser7* rooms = rooms_page(form);
        return rooms ? rooms->findings() : reser_validation::host::room_findings{};
    });
    forms::form_registry::add_form(QStringLiteral("s_reser"),
                                   [](std::span<const xbase::value> args) -> nelvform* { return s_reser::make(args); });
}

}  // namespace reservation

/*
 * Hooks this library's pages, dialogs and cross-page services into the form registry, the static
 * hooks of s_reser and the desk's room picker. register_forms mostly hands over small makers and
 * callbacks, which do their work later with the form they are given. The callbacks that need a
 * page look it up by type at each call and keep no pointer to it, so a page that was not made yet
 * gives an empty result or false instead of a stale access.
 */
#include "reservation/reservation_forms.h"

#include <memory>

#include "desk_api/room_picker.h"
#include "framework/forms/form_page.h"
#include "framework/forms/form_registry.h"
#include "reservation/billing/billing_page.h"
#include "reservation/form/s_reser.h"
#include "reservation/form/attraction_page.h"
#include "reservation/extras/activities_page.h"
#include "reservation/extras/articles_page.h"
#include "reservation/extras/croom_page.h"
#include "reservation/extras/s_croom.h"
#include "reservation/form/board_page.h"
#include "reservation/form/customer_page.h"
#include "reservation/form/paths_page.h"
#include "reservation/form/text_page.h"
#include "reservation/form/stay_page.h"
#include "reservation/form/m_reser.h"
#include "reservation/form/terms_page.h"
#include "reservation/quick/m_quickres.h"
#include "reservation/rooms/c_code_b6.h"
#include "reservation/rooms/m_addroom.h"
#include "reservation/rooms/rooms_page.h"
#include "reservation/rooms/s_reser_room.h"
#include "reservation/rooms/w_rmove.h"

using namespace engines::reservation;

namespace reservation {

namespace {

// A page of the reservation form installed by its class's name, made by the one page maker.
template <class P>
void install()
{
    // The lambda captures nothing: P is fixed when the template is instantiated, so one
    // install<P>() line is enough for a page whose maker needs only the form and the host.
    s_reser::set_page_content(QString::fromLatin1(P::page_class), [](s_reser& form, QWidget* host) { forms::make_page<P>(form, host); });
}

}  // namespace

void register_forms()
{
    install<stay_page>();
    install<customer_page>();
    install<board_page>();
    install<terms_page>();
    install<text_page>();
    install<paths_page>();
    // The rooms page takes more than install() passes. Edit mode and the room-check switch go in
    // as callables, so the page gets the form's state at the moment it asks and not the state at
    // its creation. Both callables hold the form by reference and must not be called once the form
    // is gone.
    s_reser::set_page_content(QString::fromLatin1(rooms_page::page_class), [](s_reser& form, QWidget* host) {
        forms::make_page<rooms_page>(form, host, form.hq(), [&form] { return form.reser_editmode(); }, [&form] { return form.noroomcheck(); });
    });
    install<billing_page>();
    // --- reservation extras
    install<croom_page>();
    install<articles_page>();
    install<activities_page>();
    // An empty date stands for nothing to report, which is also the answer while the form has no
    // activities page.
    s_reser::set_activity_check([](s_reser& form) {
        activities_page* page = forms::find_page<activities_page>(form);
        return page ? page->first_overbooked() : xbase::date();
    });
    // Unlike the room callbacks below, this one opens its page when it is missing. The page is
    // then looked up a second time, because showing it gives no pointer to work with here; without
    // a page the entry ends as false, as it does when add_article declines.
    s_reser::set_article_entry([](s_reser& form, const QString& article, const xbase::decimal& times) {
        if (!forms::find_page<articles_page>(form))
            form.show_page<articles_page>();
        articles_page* page = forms::find_page<articles_page>(form);
        return page && page->add_article(article, times);
    });
    forms::form_registry::add_started<s_croom>(QStringLiteral("s_croom"));
    // --- end reservation extras
    install<attraction_page>();
    // --- cash-desk sale
    // The billing page on another form that hosts it (the cash desk): the form is its host.
    forms::form_registry::add_page(QString::fromLatin1(billing_page::page_class), [](nelvform& form, QWidget* host) -> QWidget* {
        // The host interface is reached by a cast across from nelvform. A form that does not
        // implement desk_api::bill_host gets no page, and the caller receives nullptr.
        auto* bill = dynamic_cast<desk_api::bill_host*>(&form);
        if (!bill)
            return nullptr;
        // Made by hand and not through install(), since the form is not an s_reser here. The page
        // is put on its host first and started last.
        auto* page = new billing_page(form, *bill, host);
        forms::stand_on_host(*page);
        page->start_page();
        return page;
    });
    // --- end cash-desk sale
    s_reser::set_room_check([](s_reser& form) {
        // Without a rooms page the findings are a default-made, empty set.
        rooms_page* rooms = forms::find_page<rooms_page>(form);
        return rooms ? rooms->findings() : reser_validation::host::room_findings{};
    });
    // The three callbacks go by position: jump to a room, move a room, recalculate the rooms. None
    // of them opens the rooms page; without it the jump and the recalculation answer false and the
    // move a default outcome.
    s_reser::set_room_moves({[](s_reser& form, const QString& room) {
                                 rooms_page* rooms = forms::find_page<rooms_page>(form);
                                 return rooms && rooms->i_roomgrid->jump_to_room(room);
                             },
                             [](s_reser& form, const desk_api::move_request& r) {
                                 rooms_page* rooms = forms::find_page<rooms_page>(form);
                                 if (!rooms)
                                     return desk_api::move_outcome{};
                                 return rooms->i_roomgrid->move_room(r.record, r.oldroom,
                                                                     r.newroom, r.bedkey, r.setnewrt, r.move_locked,
                                                                     r.move_checked_in, r.over_others);
                             },
                             [](s_reser& form, const std::function<void(const QString&)>& progress) {
                                 rooms_page* rooms = forms::find_page<rooms_page>(form);
                                 return rooms && rooms->recalculate_rooms(progress);
                             }});
    forms::form_registry::add_form(QStringLiteral("m_reser"), [](std::span<const xbase::value> args) { return m_reser::make(args); });
    forms::form_registry::add_form(QStringLiteral("s_reser"),
                                   [](std::span<const xbase::value> args) -> nelvform* { return s_reser::make(args); });
    // The quick reservation: made with the plan's ten parameters, shown modal until closed.
    forms::form_registry::add_form(
        QStringLiteral("m_quickres"),
        [](std::span<const xbase::value> args) -> nelvform* { return m_quickres::make(m_quickres::read_arguments(args)); },
        [](QMdiArea*) {
            // Opened without parameters, the dialog starts from the defaults of `opening`: no
            // room, no beds, bed key "++", empty dates. run() returns when the dialog is closed,
            // and the unique_ptr then deletes it, so nothing is left in the MDI area passed in.
            std::unique_ptr<m_quickres> d(m_quickres::make({}));
            d->run();
        });
    forms::form_registry::add_form(QStringLiteral("w_rmove"),
                                   [](std::span<const xbase::value> args) -> nelvform* { return w_rmove::make(args); });
    // c_code_b6: the room types (code list "rtype"), opened without arguments.
    forms::form_registry::add_started<c_code_b6>(QStringLiteral("c_code_b6"));
    // the template form's list boxes take rooms and room types from the picker
    desk_api::room_picker::set([](nelvform& host, const desk_api::room_picker::boxes& b, const QString& org, const QString& firm,
                                  const QString& objectname) { m_addroom::open(host, b, org, firm, objectname); });
}

}  // namespace reservation

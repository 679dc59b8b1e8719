// The quick reservation's row entered on a new reservation: through the form's own pages and
// controls, in the order a user fills them, each box with its own checks and follow-ups.
// Nothing here writes a record; the form's own save does.
#include <optional>
#include <utility>

#include "framework/forms/form_control.h"
#include "framework/forms/grid_view.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvspinner.h"
#include "platform/xbase/convert.h"
#include "reservation/billing/billing_page.h"
#include "reservation/form/customer_page.h"
#include "reservation/form/s_reser.h"
#include "reservation/form/s_reser_children.h"
#include "reservation/form/stay_page.h"
#include "reservation/rooms/rooms_page.h"

namespace reservation {

namespace {

// The steps as a user's keyboard runs them; a control the page does not have is left out.
void prepare(forms::form_control* c)
{
    if (c)
        forms::enter(*c);
}
void set(forms::form_control* c, const xbase::value& v)
{
    if (c)
        forms::set(*c, v);
}
void confirm(forms::form_control* c)
{
    if (c)
        forms::confirm(*c);
}
void set_confirm(forms::form_control* c, const xbase::value& v)
{
    set(c, v);
    confirm(c);
}

}  // namespace

void s_reser::show_quick_page(int page)
{
    // On the pool's hidden form the stay page is activated alone, its own inputs' states and
    // values, which its boxes' steps read. The customer page's boxes give their typed values
    // to the record through their own steps, which read neither the page's other boxes nor
    // its states: its activation waits for the page's show. The rooms page comes last, with
    // the bar's states of every input and its key set for the edit and its own controls
    // showing their fields. Nothing reads the other controls before the save: the save that
    // gets through leaves them to the form's show or its next add, and one that stops
    // refreshes them at once.
    const int rooms = forms::page_number<rooms_page>();
    if (rooms > pages_->count() || noroomcheck_ || refresh_waits_ || controls_held_) {
        pages_->set_active_page(page);
        return;
    }
    const bool hidden = forms::worked_hidden(*this);
    if (page == rooms && hidden) {
        pages_->turn_to_page(page);
        btns->setallprop();
        refresh_controls(static_cast<QTabWidget*>(pages_)->widget(page - 1));
        return;
    }
    if (page == forms::page_number<customer_page>() && hidden) {
        pages_->turn_to_page(page);
        if (customer_page* made = forms::find_page<customer_page>(*this)) {
            made->activation_waits();
            return;
        }
    }
    pages_->activate_page_alone(page);
}

void s_reser::enter_quick_stay(const quick_entry& e)
{
    show_quick_page(forms::page_number<stay_page>());
    QWidget* page = forms::find_page<stay_page>(*this);
    set_confirm(forms::find_control(page, QStringLiteral("i_regcode")), e.regcode);
    set_confirm(forms::find_control(page, QStringLiteral("i_guest_r")), e.guest);
    set_confirm(forms::find_control(page, QStringLiteral("i_arrival")), e.arrival);
    set_confirm(forms::find_control(page, QStringLiteral("i_departure")), e.departure);
    const xbase::value n(xbase::decimal{e.guests});
    forms::form_control* number = forms::find_control(page, QStringLiteral("i_number"));
    if (e.hotel) {
        prepare(number);
        set_confirm(number, n);
    } else {
        if (e.guest_rtype)
            set_guest_rtype(*e.guest_rtype, e.guests);
        set_confirm(forms::find_control(page, QStringLiteral("i_split")), xbase::value(e.gender > 1));
        // No group chosen (the dialog's Delete clears it) books the guests unsplit as "No
        // split" does: left out, the reservation would be saved without its guests and beds.
        if (e.gender <= 1) {
            prepare(number);
            set_confirm(number, n);
        } else if (e.gender == 2 || e.gender == 3) {
            if (e.beds_by_category)
                set(number, n);
            forms::form_control* persons = forms::find_control(page, e.gender == 2 ? QStringLiteral("i_n1") : QStringLiteral("i_n2"));
            forms::form_control* beds = forms::find_control(page, e.gender == 2 ? QStringLiteral("i_b1") : QStringLiteral("i_b2"));
            prepare(persons);
            prepare(beds);
            set(persons, n);
            set(beds, n);
            confirm(persons);
            confirm(beds);
        }
        if (e.beds_by_category) {
            prepare(number);
            confirm(number);
        }
    }
    if (e.inclusive)
        set_confirm(forms::find_control(page, QStringLiteral("i_inclusive")), *e.inclusive);
}

void s_reser::enter_quick_customer(const quick_entry& e)
{
    show_quick_page(forms::page_number<customer_page>());
    QWidget* page = forms::find_page<customer_page>(*this);
    set_confirm(forms::find_control(page, QStringLiteral("i_match1")), e.match1);
    set(forms::find_control(page, QStringLiteral("i_match2")), e.match2);
    const char* const fields[] = {"i_ruser01", "i_ruser04", "i_ruser05", "i_ruser06"};
    for (std::size_t k = 0; k < e.user_fields.size(); ++k)
        set_confirm(forms::find_control(page, QString::fromLatin1(fields[k])), e.user_fields[k]);
    auto* children = page ? page->findChild<s_reser_children*>() : nullptr;
    for (int k = 1; k <= 7 && children; ++k)
        if (const std::optional<xbase::value>& v = e.children[std::size_t(k - 1)])
            set_confirm(children->count(k), *v);
}

rooms_page* s_reser::enter_quick_room_flags(const quick_entry& e)
{
    // The page is made first and its flags set as a click sets them (the path's flags follow
    // at once); its activation then fills the room grid for the path as it stands, once.
    reser_pages()->make_page(forms::page_number<rooms_page>());
    rooms_page* page = forms::find_page<rooms_page>(*this);
    if (!page)
        return nullptr;
    for (const auto& [name, v] : {std::pair{"i_private", &e.private_room}, std::pair{"i_mix", &e.mix}})
        if (forms::form_control* c = forms::find_control(page, QString::fromLatin1(name))) {
            forms::set(*c, *v);
            c->write_source();
        }
    return page;
}

bool s_reser::enter_quick_billing(const quick_entry& e)
{
    show_page<reservation::billing_page>();
    QWidget* page = forms::find_page<reservation::billing_page>(*this);
    forms::form_control* guestcode = forms::find_control(page, QStringLiteral("i_guestcode"));
    forms::form_control* nation2 = forms::find_control(page, QStringLiteral("i_nation2"));
    // A billing page without its content keeps the form on the stay page.
    if (!guestcode && !nation2)
        return false;
    for (const auto& [c, v] : {std::pair{guestcode, &e.guestcode}, std::pair{nation2, &e.nation2}}) {
        if (!c)
            continue;
        c->refresh();
        if (c->widget()->isEnabled() || c->value().is_null() || xbase::to_text(c->value()).trimmed().isEmpty())
            set_confirm(c, *v);
        else if (c == guestcode)
            refresh_form();
    }
    return true;
}

}  // namespace reservation

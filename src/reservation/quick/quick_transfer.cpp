// The quick reservation's transfer: the dialog's row goes into a hidden reservation form of
// the pool through that form's own pages and controls, in the order a user fills them, and
// is saved by the form's own save button. Nothing here writes a record.
#include <algorithm>

#include "framework/forms/form_control.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvspinner.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "reservation/billing/billing_page.h"
#include "reservation/form/reser_save.h"
#include "reservation/form/s_reser.h"
#include "reservation/form/s_reser_children.h"
#include "reservation/form/customer_page.h"
#include "reservation/form/stay_page.h"
#include "reservation/quick/m_quickres.h"
#include "reservation/rooms/rooms_page.h"
#include "reservation/rooms/s_reser_room.h"
#include "desk_api/reser_pool.h"

namespace reservation {

namespace {

forms::form_control* control(QWidget* page, const char* name)
{
    return page ? forms::find_control(page, QString::fromLatin1(name)) : nullptr;
}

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

QString m_quickres::bed_list(int bedkey, int beds, int guests, bool fill)
{
    if (fill)
        return {};
    if (bedkey == 0)
        return guests < beds ? s_reser_room::bed_list(1, std::min(beds, guests)) : QString();
    return s_reser_room::bed_list(bedkey, std::min(beds, bedkey + guests - 1));
}

s_reser* m_quickres::last_form() const { return dynamic_cast<s_reser*>(form_.data()); }

void m_quickres::create_reser(bool save)
{
    // The checks, the transfer and the save are one step of the desk: the configuration is
    // checked against its file once for all of it (this desk's own writes count at once).
    const nelv::call own_lookups(nelv1);
    if (!check_all())
        return;
    desk_api::reser_pool& pool = desk_api::reser_pool::as_reser();
    const int slot = pool.use_reser_hide(corg, cfirm);
    auto* f = dynamic_cast<s_reser*>(pool.at(slot));
    form_ = f;
    if (!f) {
        release();
        return;
    }
    db::cursor& w = row();
    const int guests = int(w.number(is_hotel ? QStringLiteral("number2") : QStringLiteral("number")).to_int());
    const nelv::call lookups(f->nelv1);

    // Saved in this step: the identity drawn at the add goes with the save's commit, as the
    // number does; whatever way the step ends, the hold ends with it.
    struct counters_held {
        reser_save& s;
        explicit counters_held(reser_save& save, bool hold) : s(save) { s.hold_identity = hold; }
        ~counters_held()
        {
            s.hold_identity = false;
            try {
                s.end_counters();
            } catch (...) {
                // what could not be stored is logged
            }
        }
    } held(f->save(), save);
    f->is_expert = true;
    f->btns->cmdadd_click();
    f->is_expert = false;
    f->save().hold_identity = false;
    if (!f->btns->editmode()) {
        // The form refused the new reservation and said why over itself.
        desk_api::reser_pool::show(f);
        release();
        return;
    }
    f->quickfill(w.text(QStringLiteral("boardtype")), w.get(QStringLiteral("boardstart")),
                 w.text(QStringLiteral("pathinfo")), w.get(QStringLiteral("memo")).is_null() ? QString() : w.get(QStringLiteral("memo")).text());
    fill_stay(*f, guests);
    fill_customer(*f);
    fill_rooms(*f, guests);
    if (!fill_billing(*f))
        f->show_page<stay_page>();

    if (save) {
        f->btns->cmdadd_click();
        if (f->btns->editmode() && !desk_api::reser_pool::is_shown(f))
            desk_api::reser_pool::show(f);
    } else {
        desk_api::reser_pool::show(f);
    }
    release();
}

void m_quickres::fill_stay(s_reser& f, int guests)
{
    f.show_page<stay_page>();
    QWidget* page = forms::find_page<stay_page>(f);
    db::cursor& w = row();
    set_confirm(control(page, "i_regcode"), w.get(QStringLiteral("regcode")));
    set_confirm(control(page, "i_guest_r"), w.get(QStringLiteral("guest")));
    set_confirm(control(page, "i_arrival"), w.get(QStringLiteral("arrival")));
    set_confirm(control(page, "i_departure"), w.get(QStringLiteral("departure")));
    const xbase::value n(xbase::decimal{guests});
    forms::form_control* number = control(page, "i_number");
    if (is_hotel) {
        prepare(number);
        set_confirm(number, n);
    } else {
        const int gender = int(w.number(QStringLiteral("gender")).to_int());
        if (p_hostel_bed_category) {
            // "*" (or any code that is no room type) books the room's own type.
            const QString code = w.text(QStringLiteral("rtype")).trimmed().toUpper();
            bool ok = false;
            const int t = code.size() == 1 ? code.toInt(&ok, 16) : 0;
            const int last = framework::g().inst.g_rtex ? 15 : 8;
            f.set_guest_rtype(ok && t >= 1 && t <= last ? code : p_rtype.trimmed(), guests);
        }
        set_confirm(control(page, "i_split"), xbase::value(gender > 1));
        if (gender == 1) {
            prepare(number);
            set_confirm(number, n);
        } else if (gender == 2 || gender == 3) {
            if (p_hostel_bed_category)
                set(number, n);
            forms::form_control* persons = control(page, gender == 2 ? "i_n1" : "i_n2");
            forms::form_control* beds = control(page, gender == 2 ? "i_b1" : "i_b2");
            prepare(persons);
            prepare(beds);
            set(persons, n);
            set(beds, n);
            confirm(persons);
            confirm(beds);
        }
        if (p_hostel_bed_category) {
            prepare(number);
            confirm(number);
        }
    }
    if (!w.text(QStringLiteral("inclusive")).trimmed().isEmpty())
        set_confirm(control(page, "i_inclusive"), w.get(QStringLiteral("inclusive")));
}

void m_quickres::fill_customer(s_reser& f)
{
    f.show_page<customer_page>();
    QWidget* page = forms::find_page<customer_page>(f);
    db::cursor& w = row();
    set_confirm(control(page, "i_match1"), w.get(QStringLiteral("match1")));
    set(control(page, "i_match2"), w.get(QStringLiteral("match2")));
    for (const char* field : {"ruser01", "ruser04", "ruser05", "ruser06"})
        set_confirm(control(page, (QStringLiteral("i_") + QLatin1String(field)).toLatin1().constData()),
                    w.get(QString::fromLatin1(field)));
    auto* children = page ? page->findChild<s_reser_children*>() : nullptr;
    for (int k = 1; k <= 7 && children; ++k) {
        const xbase::value v = w.get(QStringLiteral("children%1").arg(k));
        if (!v.number().is_zero())
            set_confirm(children->count(k), v);
    }
}

void m_quickres::fill_rooms(s_reser& f, int guests)
{
    // The page is made first and its flags set as a click sets them (the path's flags follow
    // at once); its activation then fills the room grid for the path as it stands, once.
    f.reser_pages()->make_page(forms::page_number<rooms_page>());
    rooms_page* page = forms::find_page<rooms_page>(f);
    if (!page) {
        f.show_page<rooms_page>();
        return;
    }
    db::cursor& w = row();
    const bool fill = w.logical(QStringLiteral("fill"));
    for (const auto& [name, field] : {std::pair{"i_private", "fill"}, std::pair{"i_mix", "mix"}})
        if (forms::form_control* c = control(page, name)) {
            forms::set(*c, w.get(QString::fromLatin1(field)));
            c->write_source();
        }
    s_reser_room& grid = *page->i_roomgrid;
    const bool specialbed = grid.engine().specialbed;
    const bool beds_by_type = p_hostel_bed_category && !(is_hotel && !is_hotelshare);
    if (beds_by_type)
        grid.engine().specialbed = true;
    f.show_page<rooms_page>();
    const QString rtype = w.text(QStringLiteral("rtype"));
    if (is_hotel && !is_hotelshare) {
        grid.jump_to_bed_and_set(p_room, {}, rtype, guests, 0, is_hotel, fill, p_hostel_bed_category, is_hotelshare);
        return;
    }
    const QString info = house_text(QStringLiteral("hqinfo")) == u"Y"
        ? bed_list(p_bedkey.trimmed().toInt(), p_bed, guests, fill)
        : QString();
    const int group = std::max(0, int(w.number(QStringLiteral("gender")).to_int()) - 1);
    grid.jump_to_bed_and_set(p_room, info, rtype, guests, group, is_hotel, fill, p_hostel_bed_category, is_hotelshare);
    if (beds_by_type)
        grid.engine().specialbed = specialbed;
}

bool m_quickres::fill_billing(s_reser& f)
{
    if (!has_invoice)
        return false;
    f.show_page<billing_page>();
    QWidget* page = forms::find_page<billing_page>(f);
    forms::form_control* guestcode = control(page, "i_guestcode");
    forms::form_control* nation2 = control(page, "i_nation2");
    // A billing page without its content keeps the form on the stay page.
    if (!guestcode && !nation2)
        return false;
    db::cursor& w = row();
    for (const auto& [c, field] : {std::pair{guestcode, "guestcode"}, std::pair{nation2, "nation2"}}) {
        if (!c)
            continue;
        c->refresh();
        if (c->widget()->isEnabled() || c->value().is_null() || xbase::to_text(c->value()).trimmed().isEmpty())
            set_confirm(c, w.get(QString::fromLatin1(field)));
        else if (c == guestcode)
            f.refresh_form();
    }
    return true;
}

}  // namespace reservation

// The quick reservation's transfer: the dialog's row goes into a hidden reservation form of
// the pool as a quick_entry, which the form enters through its own pages and controls in the
// order a user fills them, and is saved by the form's own save button. Nothing here writes a
// record.
#include <algorithm>
#include <utility>

#include "desk_api/reser_pool.h"
#include "engines/reservation/reser_save.h"
#include "framework/forms/nelvbtns.h"
#include "framework/forms/nelvcheckbox.h"
#include "framework/forms/nelvpageframe.h"
#include "framework/forms/nelvspinner.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "reservation/form/s_reser.h"
#include "reservation/form/stay_page.h"
#include "reservation/quick/m_quickres.h"
#include "reservation/rooms/rooms_page.h"
#include "reservation/rooms/s_reser_room.h"

using namespace engines::reservation;

namespace reservation {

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
    f->btns->add_for_page();  // the stay page shown at once refreshes the controls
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
    const quick_entry e = entry(guests);
    f->enter_quick_stay(e);
    f->enter_quick_customer(e);
    fill_rooms(*f, e);
    const bool on_stay = !has_invoice || !f->enter_quick_billing(e);
    if (!save) {
        if (on_stay)
            f->show_page<stay_page>();
        desk_api::reser_pool::show(f);
        release();
        return;
    }
    // The save refreshes every control and its state as it ends, stored or stopped at its
    // findings: the stay page is turned to without an activation of its own before it, and
    // a save that stopped before any refresh has the activation after it.
    nelvpageframe* pages = f->reser_pages();
    const int stay = forms::page_number<stay_page>();
    if (on_stay && stay <= pages->count())
        pages->turn_to_page(stay);
    f->save_hidden();
    if (f->btns->editmode()) {
        if (on_stay && pages->active_page() == stay)
            pages->page_activated(true);
        if (!desk_api::reser_pool::is_shown(f))
            desk_api::reser_pool::show(f);
    }
    release();
}

quick_entry m_quickres::entry(int guests)
{
    db::cursor& w = row();
    quick_entry e;
    e.regcode = w.get(QStringLiteral("regcode"));
    e.guest = w.get(QStringLiteral("guest"));
    e.arrival = w.get(QStringLiteral("arrival"));
    e.departure = w.get(QStringLiteral("departure"));
    e.guests = guests;
    e.hotel = is_hotel;
    e.beds_by_category = p_hostel_bed_category;
    if (!is_hotel) {
        e.gender = int(w.number(QStringLiteral("gender")).to_int());
        if (p_hostel_bed_category) {
            // "*" (or any code that is no room type) books the room's own type.
            const QString code = w.text(QStringLiteral("rtype")).trimmed().toUpper();
            bool ok = false;
            const int t = code.size() == 1 ? code.toInt(&ok, 16) : 0;
            const int last = framework::g().inst.g_rtex ? 15 : 8;
            e.guest_rtype = ok && t >= 1 && t <= last ? code : p_rtype.trimmed();
        }
    }
    if (!w.text(QStringLiteral("inclusive")).trimmed().isEmpty())
        e.inclusive = w.get(QStringLiteral("inclusive"));
    e.match1 = w.get(QStringLiteral("match1"));
    e.match2 = w.get(QStringLiteral("match2"));
    const char* const fields[] = {"ruser01", "ruser04", "ruser05", "ruser06"};
    for (std::size_t k = 0; k < e.user_fields.size(); ++k)
        e.user_fields[k] = w.get(QString::fromLatin1(fields[k]));
    for (int k = 1; k <= 7; ++k) {
        const xbase::value v = w.get(QStringLiteral("children%1").arg(k));
        if (!v.number().is_zero())
            e.children[std::size_t(k - 1)] = v;
    }
    e.private_room = w.get(QStringLiteral("fill"));
    e.mix = w.get(QStringLiteral("mix"));
    e.guestcode = w.get(QStringLiteral("guestcode"));
    e.nation2 = w.get(QStringLiteral("nation2"));
    return e;
}

void m_quickres::fill_rooms(s_reser& f, const quick_entry& e)
{
    rooms_page* page = f.enter_quick_room_flags(e);
    if (!page) {
        f.show_page<rooms_page>();
        return;
    }
    const int guests = e.guests;
    db::cursor& w = row();
    const bool fill = w.logical(QStringLiteral("fill"));
    s_reser_room& grid = *page->i_roomgrid;
    const bool specialbed = grid.engine().specialbed;
    const bool beds_by_type = p_hostel_bed_category && !(is_hotel && !is_hotelshare);
    if (beds_by_type)
        grid.engine().specialbed = true;
    f.show_quick_page(forms::page_number<rooms_page>());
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

}  // namespace reservation

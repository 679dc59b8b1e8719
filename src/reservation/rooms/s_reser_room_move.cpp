// The room grid's operations for callers that act on a reservation's rooms without a user
// working the grid: the room plan's and the move tool's move, the quick reservation's
// direct booking and the reservation menu's jump to a room. All of them run the grid's
// When first, in place of the focus a click would give it, and book only through the
// allocation engine's primitives, each writing through writetable.
#include <algorithm>

#include "engines/availability/room_booking_check.h"
#include "engines/common/reservation_context.h"
#include "engines/common/row_fields.h"
#include "framework/forms/grid_view.h"
#include "framework/forms/messages.h"
#include "framework/forms/nelvbtns.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/record_fields.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "reservation/form/s_reser.h"
#include "reservation/rooms/s_reser_room.h"

#include <QPushButton>

using xbase::decimal;

namespace reservation {

namespace {

const QString k_work = QStringLiteral("w_roomres");

QString field_n(const char* base, int n) { return QString::fromLatin1(base) + QString::number(n); }

bool on_row(const db::cursor* c) { return c && c->on_row(); }

using outcome = desk_api::move_outcome;

outcome refused(const QString& reason) { return {outcome::result::refused, reason, false}; }
outcome reverted(const QString& reason = {}) { return {outcome::result::reverted, reason, false}; }

// What the move remembers of the old room's booking before it releases it.
struct old_booking {
    QString info, checkio, match1r, vip, rtypeused;
    bool mix = false, fix = false;
    decimal bed, beds, bfill;
    std::array<decimal, 6> b{};
};

old_booking remember(const db::cursor& w)
{
    using ob = old_booking;
    static const db::record_fields<ob> fields{{"info", &ob::info}, {"checkio", &ob::checkio}, {"match1r", &ob::match1r},
                                              {"vip", &ob::vip}, {"rtypeused", &ob::rtypeused}, {"mix", &ob::mix},
                                              {"fix", &ob::fix}, {"bed", &ob::bed}, {"beds", &ob::beds},
                                              {"bfill", &ob::bfill}};
    old_booking o = fields.read(w);
    for (int k = 1; k <= 6; ++k)
        o.b[size_t(k - 1)] = w.number(field_n("b", k));
    return o;
}

// A flag set while the scope lives.
struct flag_on {
    bool& on;
    explicit flag_on(bool& f) : on(f) { on = true; }
    ~flag_on() { on = false; }
};

// Bed numbers of the booking in the new room (`w` its row, of `bedcount` beds): with bed key
// "999" those it had; where the house numbers its beds, as many as the row holds from the
// key's number on (key 0: from 1, only when the row holds fewer than the room's beds).
QString new_bed_numbers(const QString& bedkey, const old_booking& o, bool numbered, const db::cursor& w, const decimal& bedcount)
{
    const long long key = xbase::val(bedkey).to_int();
    if (key == 999)
        return o.info;
    if (!numbered)
        return {};
    const long long held = (w.number(QStringLiteral("beds")) + w.number(QStringLiteral("bfill"))).to_int();
    const long long beds = bedcount.to_int();
    if (key == 0 && held < beds)
        return s_reser_room::bed_list(1, int(std::min(beds, held)));
    if (key != 0)
        return s_reser_room::bed_list(int(key), int(std::min(beds, key + held - 1)));
    return {};
}

// noroomcheck on for the run of a move, off on every way out of it.
struct driving {
    s_reser& form;
    explicit driving(s_reser& f) : form(f) { form.set_noroomcheck(true); }
    ~driving() { form.set_noroomcheck(false); }
};

}  // namespace

QString s_reser_room::bed_list(int first, int last)
{
    QString out;
    for (int b = std::max(first, 1); b <= std::min(last, 99); ++b)
        out += b < 10 ? QString::number(b) : u'/' + QString::number(b);
    return out;
}

void s_reser_room::groupchange(int g)
{
    db::cursor* p = form_.session().find(QStringLiteral("s_reser_p"));
    const bool split = on_row(p) && p->logical(QStringLiteral("split"));
    set_group(split ? g : (g == 10 ? 10 : 0));
}

bool s_reser_room::jump_to_room(const QString& p_room)
{
    when();
    return go_room(p_room);
}

bool s_reser_room::jump_to_bed_and_set(const QString& p_room, const QString& p_info, const QString& p_rtype,
                                       int p_number_guests, int p_groupchange, bool p_is_hotel, bool p_fill,
                                       bool p_hostel_bed_category, bool p_is_hotelshare)
{
    (void)p_hostel_bed_category;
    when();
    // A form worked on hidden leaves its grid's refresh to the show, so the rows stand as
    // the last fill left them, an earlier reservation's beds on them: the room booked is
    // counted for the path as it stands first (with the path's own rooms), as a hidden
    // move counts the rooms it works on.
    if (forms::worked_hidden(form_)) {
        const QStringList rooms{p_room};
        counted_stamp_.clear();
        fill(&rooms);
    }
    if (!go_room(p_room))
        return false;
    db::cursor& w = form_.session().at(k_work);
    // The type used goes on the row first, so that the bookings count the type exchange.
    if (!p_rtype.isEmpty())
        engines::common::row_fields::put(w, QStringLiteral("rtypeused"), p_rtype);
    groupchange(p_groupchange);
    if (p_is_hotel) {
        if (w.number(QStringLiteral("free")) > 0 && (!p_is_hotelshare || p_fill))
            cmdin();
        else if (!p_is_hotelshare)
            bookbeds(w.number(QStringLiteral("bed")).to_int());
        else
            bookbeds(p_number_guests);
    } else {
        bookbeds(p_number_guests);
        if (p_fill) {
            groupchange(10);
            cmdin();
        }
    }
    // The bed list given goes on the booking once its beds are there: put on the row
    // before, every single bed's writetable would cut it to the beds booked so far.
    if (!p_info.isEmpty() && editing()) {
        engines::common::row_fields::put(w, QStringLiteral("info"), p_info);
        engine_->writetable();
    }
    return true;
}

desk_api::move_outcome s_reser_room::move_room(long long p_recno, const QString& p_oldroom, const QString& p_newroom,
                                            const QString& p_newbedkey, const std::optional<QString>& p_setnewrt,
                                            bool locked, bool checked_in, bool over_others)
{
    auto* form = qobject_cast<s_reser*>(&form_);
    db::session& s = form_.session();
    db::cursor* head = s.find(QStringLiteral("s_reser"));
    db::cursor* p = s.find(QStringLiteral("s_reser_p"));
    if (!form || !on_row(head) || head->recno() != p_recno || !on_row(p))
        return refused({});
    nelv& n = form_.nelv1;
    nelvbtns& bar = *form->btns;
    const auto tell = [&](const QString& row) { forms::messages::tell(n, row, forms::notice_icon::warning, &form_); };
    const decimal number_before = p->number(QStringLiteral("number"));

    QPushButton* edit = bar.button(QStringLiteral("cmdEdit"));
    if (!bar.editmode() && (!edit || !edit->isEnabled())) {
        tell(QStringLiteral("msgbox26"));
        return refused(QStringLiteral("msgbox26"));
    }
    if (!bar.userown())
        return refused(QStringLiteral("msgbox25"));

    driving drive(*form);
    // The move counts no other booking: the grid is not counted for the next bed chosen
    // after it. While nobody sees the grid (a hidden form's move), it holds the rows the
    // move works on alone, the old and the new room with the path's own ones; the form
    // fills it whole as it shows.
    const flag_on within(moving_);
    counted_stamp_.clear();
    const QStringList rooms{p_oldroom, p_newroom};
    const QStringList* worked = forms::worked_hidden(form_) ? &rooms : nullptr;
    const unsigned long long files = bookings_files();
    fill(worked);
    db::cursor& w = s.at(k_work);
    const bool old_found = go_room(p_oldroom);
    if (old_found && w.logical(QStringLiteral("fix")) && !locked) {
        tell(QStringLiteral("msgbox28"));
        return refused(QStringLiteral("msgbox28"));
    }
    if (p->text(QStringLiteral("st_hqrtype")) != u"U") {
        const bool per_room = framework::g().inst.g_checkinext.startsWith(u'Y');
        const bool in = per_room ? (!old_found || !w.text(QStringLiteral("checkio")).trimmed().isEmpty())
                                 : (!p->text(QStringLiteral("checkio")).trimmed().isEmpty() && !checked_in);
        // Without the text row the installation lets checked-in bookings move.
        if (in && n.readlabel(QStringLiteral("FC"), QStringLiteral("msgbox281"))) {
            tell(QStringLiteral("msgbox281"));
            return refused(QStringLiteral("msgbox281"));
        }
    }
    const bool began = !bar.editmode();
    if (began)
        bar.cmdedit_click();
    if (!bar.editmode())
        return refused(QStringLiteral("cmdEdit"));

    // The releases and bookings below refresh the path's states and the page once, when
    // the move is through or taken back (before the edit is left, as each would have).
    f_roomres::written_once_scope* once = nullptr;
    const auto take_back = [&] {
        if (once)
            once->close();
        bar.cmdedit_click(true);
    };
    // The edit re-read the reservation under its lock: another workstation may have changed
    // (or moved) the booking since the fill above, so the move works on what is stored now.
    // The grid is filled again only then: the bookings' files unchanged since the fill
    // leave it as the edit found it.
    if (began && bookings_files() != files)
        fill(worked);
    when();
    if (!go_room(p_oldroom)) {
        take_back();
        return reverted();
    }
    const old_booking o = remember(w);
    // A room the path holds nothing of has no booking to move: saving the unchanged
    // reservation would report a move that did not happen.
    decimal held = o.beds + o.bfill;
    for (const decimal& b : o.b)
        held += b;
    if (held.is_zero() && !o.fix) {
        take_back();
        return reverted();
    }
    // The move tool's override: the lock goes with the booking, so the old row is released
    // in the buffer as an unlocked one.
    f_roomres::written_once_scope releasing(*engine_);
    once = &releasing;
    if (o.fix)
        engines::common::row_fields::put(w, QStringLiteral("fix"), xbase::value(false));
    for (int k = 6; k >= 1; --k)
        if (!w.number(field_n("b", k)).is_zero()) {
            groupchange(k);
            cmdout();
        }
    if (!w.number(QStringLiteral("beds")).is_zero()) {
        groupchange(0);
        cmdout();
    }
    if (!o.bfill.is_zero()) {
        groupchange(10);
        cmdout();
    }

    if (!go_room(p_newroom)) {
        take_back();
        return reverted();
    }
    db::cursor& firm = s.at(QStringLiteral("s_firm"));
    const QString type1 = firm.text(QStringLiteral("housetype1"));
    const bool hotel = firm.text(QStringLiteral("housetype2")).mid(3, 1) == u"Z";
    const bool split = p->logical(QStringLiteral("split"));
    const decimal newbed = w.number(QStringLiteral("bed"));
    // The move books again what it released, so the need tests of the primitives do not
    // apply: in a "K" house without room-type requests the path's beds follow its booked
    // beds, and once released nothing would be needed any more.
    f_roomres::all_rooms_scope rebook(*engine_);
    if (split) {
        for (int k = 1; k <= 6; ++k) {
            groupchange(k);
            bookbeds(o.b[size_t(k - 1)].to_int());
        }
    } else if (!hotel) {
        groupchange(0);
        bookbeds(o.beds.to_int());
    } else {
        groupchange(0);
        if (o.beds >= o.bed || type1.mid(10, 1) == u"Y") {
            cmdin();
        } else {
            // A shared room: the same share of the new room, at least one bed.
            const decimal share = o.bed.is_zero() ? o.beds : (o.beds / o.bed * newbed).round(0);
            bookbeds(std::max(decimal(1), share).to_int());
        }
    }
    if (type1.mid(1, 1) != u"Y") {
        groupchange(10);
        if (o.beds + o.bfill >= o.bed && (!o.bfill.is_zero() || p->logical(QStringLiteral("private"))))
            cmdin();
        else
            bookbeds(o.bfill.to_int());
    }

    const bool numbered = !hotel && firm.text(QStringLiteral("hqinfo")).startsWith(u'Y');
    engines::common::row_fields::put(w, QStringLiteral("info"), new_bed_numbers(p_newbedkey, o, numbered, w, newbed));
    engines::common::row_fields::put(w, QStringLiteral("rtypeused"), p_setnewrt ? *p_setnewrt : o.rtypeused);
    engines::common::row_fields::put(w, QStringLiteral("checkio"), o.checkio);
    engines::common::row_fields::put(w, QStringLiteral("match1r"), o.match1r);
    engines::common::row_fields::put(w, QStringLiteral("vip"), o.vip);
    engines::common::row_fields::put(w, QStringLiteral("mix"), xbase::value(o.mix));
    if (o.fix)
        engines::common::row_fields::put(w, QStringLiteral("fix"), xbase::value(true));
    engine_->writetable();
    // writetable keeps a booking's check-in state as it was; the moved booking takes the
    // state of the one it replaces.
    db::cursor& hq = s.at(QStringLiteral("s_reser_hq"));
    {
        db::order_guard keep(&hq);
        hq.set_order(QStringLiteral("lkey"));
        const QString bkey = framework::house_key::of_row(firm).key() + head->text(QStringLiteral("ident"))
                             + xbase::str(p->number(QStringLiteral("position")), 3, 0) + xbase::padr(w.text(QStringLiteral("room")), 9);
        if (hq.seek(bkey, db::seek_mode::exact) && hq.found() && hq.text(QStringLiteral("checkio")) != o.checkio)
            engines::common::row_fields::put(hq, QStringLiteral("checkio"), o.checkio);
    }
    releasing.close();

    s.select(*head);
    if (!(p->number(QStringLiteral("number")) == number_before)) {
        take_back();
        if (n.readlabel(QStringLiteral("FC"), QStringLiteral("msgbox282")))
            tell(QStringLiteral("msgbox282"));
        return reverted(QStringLiteral("msgbox282"));
    }
    if (over_others) {
        // The fill counted no other booking: the save books an occupied target as the
        // caller asked, but never a bed number another booking holds.
        engines::availability::room_booking_check::capacity_override waive(s);
        bar.cmdadd_click();
    } else {
        bar.cmdadd_click();
    }
    if (!bar.editmode())
        return {outcome::result::saved, {}, false};
    outcome failed{outcome::result::save_failed, bar.last_findings(), false};
    if (const auto& e = bar.last_error()) {
        failed.reason = e->cause();
        failed.bed_taken = engines::availability::room_booking_check::is_clash(*e);
    }
    return failed;
}

}  // namespace reservation

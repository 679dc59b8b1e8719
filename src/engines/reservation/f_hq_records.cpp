// f_hq: path checks, colour, check-in state and spare beds.
#include "engines/availability/fb_config.h"
#include "engines/common/code_control.h"
#include "engines/common/code_slots.h"
#include "engines/common/row_fields.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/f_hq_days.h"
#include "engines/reservation/f_hq_run.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::availability::fb_config;
using engines::common::row_fields;
using xbase::decimal;

namespace {


// Checks a reservation path and brings values derived for the path and its head up to date.
// checkpath reports through nelv1_->check, while color, checkin and sparebeds store their results
// with row_fields::put. They work on the rows the cursors stand on, so the caller has to position
// head, path and house first. checkin and sparebeds both walk the room bookings of the current
// path by its key; checkin may write to those bookings, sparebeds only reads them.
QString mid(const QString& control, int from, int to) { return engines::common::code_control::mid(control, from, to); }

// Packs three parts of three digits into one number, the first in the lowest byte: 255128000 gives
// 255 + 256 * 128 + 65536 * 0 = 33023. A blank or unreadable part counts as 0.
long long colour(const QString& nine)
{
    auto part = [&](int i) { return nine.mid(i, 3).trimmed().toLongLong(); };
    return part(0) + 256 * part(3) + 65536 * part(6);
}

}  // namespace

// --- path checks -----------------------------------------------------------------------------

void f_hq::checkpath()
{
    if (!nelv1_)
        return;
    const nelv::call lookups(nelv1_);
    db::cursor& p = ctx_->s_reser_p();
    const QString form = ctx_->form_name();
    for (int i = 0; i < p.field_count(); ++i) {
        const QString name = p.def().field(i).name.toLower();
        if (name == u"org" || name == u"firm")
            continue;
        nelv1_->check(name, p.get(i), form);
    }
    // The checks below weigh several fields against each other and are made on the path's own
    // form; from another form the work ends with the single fields.
    if (!ctx_->form_is("s_reser_p"))
        return;
    auto num = [&](const QString& f) { return p.number(f); };
    decimal children;
    for (int i = 1; i <= 9; ++i)
        children += num(engines::reservation::children_fields()[i]);
    const decimal number = num(QStringLiteral("number"));
    // The number must exceed the children: 2 with 2 children is reported, 3 with 2 passes. A path
    // with both at zero is left alone.
    if ((!number.is_zero() || !children.is_zero()) && !(number > children))
        nelv1_->check(QStringLiteral("childlogic"), QStringLiteral("N"), form);

    db::cursor& head = ctx_->s_reser();
    db::cursor& house = ctx_->s_firm();
    const bool booked = !p.text(QStringLiteral("st_hqbed")).trimmed().isEmpty()
                        || !p.text(QStringLiteral("st_hqrtype")).trimmed().isEmpty();
    const bool hotel = house.on_row() && house.text(QStringLiteral("housetype2")).mid(3, 1) == u"Z";
    // The beds are compared for a path with st_hqbed or st_hqrtype filled, and only while overbook
    // is blank and the fourth character of housetype2 is not Z.
    if (booked && !hotel && head.text(QStringLiteral("overbook")).trimmed().isEmpty()) {
        bool differs = false;
        if (!p.logical(QStringLiteral("split"))) {
            // Beds less bfill must equal the number: 4 beds with a bfill of 1 suit a number of 3.
            differs = num(QStringLiteral("beds")) - num(QStringLiteral("bfill")) != number;
        } else {
            // A split path is compared pair by pair, b1 with n1 up to b6 with n6, so equal totals
            // do not hide a shift between them.
            for (int i = 1; i <= 6 && !differs; ++i)
                differs = num(QStringLiteral("b%1").arg(i)) != num(QStringLiteral("n%1").arg(i));
        }
        if (differs)
            nelv1_->check(QStringLiteral("bfill2"), QStringLiteral("N"), form);
    }
}


// --- colour ----------------------------------------------------------------------------------------

void f_hq::color(const QString& guestcode)
{
    db::cursor& head = ctx_->s_reser();
    db::cursor& house = ctx_->s_firm();
    if (!nelv1_ || !head.on_row() || !house.on_row())
        return;
    fb_config cfg(nelv1_);
    const QString current = head.text(QStringLiteral("color"));
    // A booking without a code but with stored colours (taken over, or coloured before the
    // house coloured by type) has a colour of its own: a later save must not repaint it.
    const bool blank = current.trimmed().isEmpty() && head.number(QStringLiteral("bgcolor")).is_zero()
                       && head.number(QStringLiteral("fgcolor")).is_zero();
    bool set98 = false;
    // Code 98 marks colours taken from the guest type. A head that has it is refreshed on later
    // calls even if colg is not Y, while one with another code is passed over here.
    if (!guestcode.trimmed().isEmpty()
        && ((house.text(QStringLiteral("colg")) == u"Y" && blank) || current == u"98")) {
        if (auto control = cfg.control(QStringLiteral("guestcode"), guestcode)) {
            const engines::common::guestcode_control gc(*control);
            if (const auto c = gc.colour_pair(engines::common::guestcode_control::color)) {
                row_fields::put(head, QStringLiteral("color"), QStringLiteral("98"));
                row_fields::put(head, QStringLiteral("bgcolor"), decimal(c->back));
                row_fields::put(head, QStringLiteral("fgcolor"), decimal(c->fore));
                set98 = true;
            }
        }
    }
    if (set98)
        return;
    // Also reached when the guest type gave no colours: a blank head can still be coloured here,
    // while one with code 98 drops out and keeps its old colours.
    if (!((house.text(QStringLiteral("colr")) == u"Y" && blank) || current == u"99"))
        return;
    const QString regcode = head.text(QStringLiteral("regcode"));
    const QString st_conf = head.text(QStringLiteral("st_conf"));
    // Ordered from the specific to the general: the st_conf list of this regcode, the common
    // st_conf list, then the regcode itself. An entry without colours does not end the search.
    const std::pair<QString, QString> tries[] = {{QStringLiteral("st_conf") + regcode, st_conf},
                                                 {QStringLiteral("st_conf"), st_conf},
                                                 {QStringLiteral("regcode"), regcode}};
    for (const auto& [list, code] : tries) {
        auto control = cfg.control(list, code);
        if (!control)
            continue;
        // Positions 16 to 33 are 18 characters, nine for the background and nine for the
        // foreground.
        const QString c = mid(*control, 16, 33);
        if (c.trimmed().isEmpty())
            continue;
        row_fields::put(head, QStringLiteral("color"), QStringLiteral("99"));
        row_fields::put(head, QStringLiteral("bgcolor"), decimal(colour(c.mid(0, 9))));
        row_fields::put(head, QStringLiteral("fgcolor"), decimal(colour(c.mid(9, 9))));
        return;
    }
}


// --- check-in state and spare beds ----------------------------------------------------------------

void f_hq::checkin()
{
    if (!state().inst.g_checkinext.startsWith(u'Y'))
        return;
    db::cursor& p = ctx_->s_reser_p();
    db::cursor& rooms = ctx_->s_reser_hq();
    const int f_checkio = p.index_of(QStringLiteral("checkio"));
    // From here on this name hides state(), so the setting above has to be read before it.
    const QString state = p.get_text(f_checkio);
    // Decides the direction: a state entered on the path goes down to its rooms, otherwise the
    // rooms' states are summed up for the path. An added path is not compared with a stored value;
    // a non-blank state counts as entered.
    const bool set_here = p.is_added() ? !state.trimmed().isEmpty() : !(p.get(f_checkio) == p.stored_value(f_checkio));
    const int r_checkio = rooms.index_of(QStringLiteral("checkio"));
    QString low, high;
    bool any = false;
    rooms.scan_key(engines::reservation::path_fields(p), [&](db::cursor& room) {
        if (set_here) {
            row_fields::put(room, r_checkio, state);
        } else {
            const QString s = room.get_text(r_checkio);
            if (!any || s < low)
                low = s;
            if (!any || s > high)
                high = s;
            any = true;
        }
        return true;
    });
    if (set_here || !any)
        return;
    // Rooms that agree on a non-blank state pass it to the path, and a mix with a blank one blanks
    // it. With rooms at 1 and 2, or all blank, the path keeps its value.
    if (low == high && !low.trimmed().isEmpty())
        row_fields::put(p, f_checkio, low);
    else if (low != high && low.trimmed().isEmpty())
        row_fields::put(p, f_checkio, QStringLiteral(" "));
}

void f_hq::sparebeds()
{
    db::cursor& p = ctx_->s_reser_p();
    db::cursor& rooms = ctx_->s_reser_hq();
    db::cursor& room = ctx_->at(QStringLiteral("s_room"));
    decimal spare;
    // Index 0 stays unused; 1 to 15 match the fields sprt1 to sprt15.
    decimal per_type[16];
    const framework::house_key house = framework::house_key::of_row(p);
    const bool rtex = state().inst.g_rtex;
    rooms.scan_key(engines::reservation::path_fields(p), [&](db::cursor& booking) {
        // A booking whose room is gone from the room table has no normal beds to
        // exceed: it adds no spare beds.
        if (room.seek_fields({house.org(), house.firm(), booking.get(QStringLiteral("room"))}, db::seek_mode::exact)) {
            const decimal over = booking.number(QStringLiteral("beds")) - room.number(QStringLiteral("bed"));
            // Counted per booking: 3 beds in a room with 2 add one, and a booking below its room's
            // beds does not offset that.
            if (over > decimal(0)) {
                spare += over;
                const QString rt = room.text(QStringLiteral("rtype")).left(1).toUpper();
                bool ok = false;
                // The first character of rtype is read as a hex digit, so A is type 10; types 9 to
                // 15 count only with rtex. A booking left out here still counts in spare, so the
                // types may add up to less than the total.
                const int n = rt.toInt(&ok, 16);
                if (ok && n >= 1 && (n <= 8 || (rtex && n <= 15)) && days_->rtype_in_beds(n))
                    per_type[n] += over;
            }
        }
        return true;
    });
    // Written even when zero, so that figures from earlier bookings do not remain on the path.
    row_fields::put(p, QStringLiteral("sparebeds"), spare);
    for (int n = 1; n <= 15; ++n)
        row_fields::put(p, QStringLiteral("sprt%1").arg(n), per_type[n]);
}

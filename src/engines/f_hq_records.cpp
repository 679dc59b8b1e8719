// f_hq: path checks, change log, colour, stay history, check-in state and spare beds.
#include "engines/f_hq.h"
#include "engines/f_hq_days.h"
#include "engines/fb_config.h"
#include "engines/code_control.h"
#include "engines/code_slots.h"
#include "engines/f_hq_run.h"
#include "engines/row_fields.h"
#include "framework/general_procedures.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::fb_config;
using engines::row_fields;
using xbase::decimal;

namespace {


// Derives and checks the data that hangs on one reservation position. The methods work on the
// current rows of the cursors that ctx_ hands out, so head (s_reser), position (s_reser_p) and
// house (s_firm) must be placed before a call. Rule violations go to nelv1_, which may be null;
// other results are written into the rows themselves. Stay history, check-in state and spare beds
// reach their dependent rows through guest_key and move those cursors without restoring them.
// write_guest_st decides which history rows exist and leaves their content to write_guest_st2.
QString mid(const QString& control, int from, int to) { return engines::code_control::mid(control, from, to); }

// Reads three decimal numbers of three characters each and packs them with the first in the lowest
// byte: "255128000" gives 255 + 256 * 128 + 65536 * 0 = 33023. A blank or unreadable part counts
// 0, because toLongLong returns 0 when it fails.
long long colour(const QString& nine)
{
    auto part = [&](int i) { return nine.mid(i, 3).trimmed().toLongLong(); };
    return part(0) + 256 * part(3) + 65536 * part(6);
}

// The key is a plain concatenation, so it matches only while the parts keep their full width and
// position is written with width 3. checkin and sparebeds build the same string from room rows in
// room_key; the forms must stay identical or their loops end at once.
QString guest_key(const db::cursor& p)
{
    return p.text(QStringLiteral("org")) + p.text(QStringLiteral("firm"))
           + p.text(QStringLiteral("ident")) + row_fields::str(p.number(QStringLiteral("position")), 3);
}

}  // namespace

// --- path checks -----------------------------------------------------------------------------

void f_hq::checkpath()
{
    // Without nelv1_ there is nobody to report to, so the cross-field rules further down are
    // skipped as well.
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
    // The field-by-field checks above run for whichever form is open; the rules across several
    // fields below belong to the position form alone.
    if (!ctx_->form_is("s_reser_p"))
        return;
    auto num = [&](const QString& f) { return p.number(f); };
    decimal children;
    for (int i = 1; i <= 9; ++i)
        children += num(engines::children_fields()[i]);
    const decimal number = num(QStringLiteral("number"));
    // The children are part of number and at least one person must remain besides them: number 3
    // with 2 children passes, 2 with 2 is reported, and so is 0 with 1. A position with both at
    // zero is not filled in yet and passes.
    if ((!number.is_zero() || !children.is_zero()) && !(number > children))
        nelv1_->check(QStringLiteral("childlogic"), QStringLiteral("N"), form);

    db::cursor& head = ctx_->s_reser();
    db::cursor& house = ctx_->s_firm();
    // Either a bed entry or a room type entry is enough to make the position count as booked.
    const bool booked = !p.text(QStringLiteral("st_hqbed")).trimmed().isEmpty()
                        || !p.text(QStringLiteral("st_hqrtype")).trimmed().isEmpty();
    // The fourth character of housetype2 decides. With no house row the result is false, so the
    // bed comparison below still applies.
    const bool hotel = house.on_row() && house.text(QStringLiteral("housetype2")).mid(3, 1) == u"Z";
    if (booked && !hotel && head.text(QStringLiteral("overbook")).trimmed().isEmpty()) {
        bool differs = false;
        // An unsplit position is compared in total: 4 beds with bfill 1 must serve exactly 3
        // persons. Too many beds are reported just like too few.
        if (!p.logical(QStringLiteral("split"))) {
            differs = num(QStringLiteral("beds")) - num(QStringLiteral("bfill")) != number;
        } else {
            // A split position is compared pair by pair, b1 with n1 up to b6 with n6, so a surplus
            // in one group cannot hide a shortage in another. The loop stops at the first
            // difference, since one report covers them all.
            for (int i = 1; i <= 6 && !differs; ++i)
                differs = num(QStringLiteral("b%1").arg(i)) != num(QStringLiteral("n%1").arg(i));
        }
        if (differs)
            nelv1_->check(QStringLiteral("bfill2"), QStringLiteral("N"), form);
    }
}

// --- change log ---------------------------------------------------------------------------------

void f_hq::history()
{
    db::cursor& p = ctx_->s_reser_p();
    db::cursor& head = ctx_->s_reser();
    auto changed = [](const db::cursor& c, const char* f) { return c.field_changed(c.index_of(QString::fromLatin1(f))); };
    const int f_checkio = p.index_of(QStringLiteral("checkio"));
    // A new position is logged in any case; an existing one only when one of the fields tested
    // below has changed, so other edits leave the log alone.
    bool write = p.is_added();
    for (const char* f : {"arrival", "departure", "number", "beds", "boardtype"})
        write = write || changed(p, f);
    // checkio is compared by value with what is stored, the same test checkin uses to see whether
    // the state was changed on the position.
    write = write || !(p.get(f_checkio) == p.stored_value(f_checkio));
    write = write || changed(head, "st_conf") || changed(head, "regcode");
    if (!write)
        return;

    const QString boardtype = p.text(QStringLiteral("boardtype"));
    QString board;
    // The description is looked up now and stored as text, so old log lines keep their wording
    // when the code list changes later. Without nelv1_ it stays empty and the line is still
    // written.
    if (nelv1_) {
        board = xbase::rtrim(nelv1_->code_descript(QStringLiteral("boardtype"), boardtype));
    }
    auto right = [](const decimal& n, int w) { return row_fields::str(n, w); };
    // One line of mostly fixed columns: time, regcode, st_conf, position, stay, nights, persons,
    // beds, user, board and check-in state. User and board description are trimmed and vary in
    // length, so whatever follows the user has no fixed column.
    const QString line = framework::datetime_text(os::clock::now_value()) + u' '
                         + xbase::padr(head.text(QStringLiteral("regcode")), 2)
                         + xbase::padr(head.text(QStringLiteral("st_conf")), 1)
                         + right(p.number(QStringLiteral("position")), 3) + u' '
                         + framework::date_text(p.day(QStringLiteral("arrival"))) + QStringLiteral(" - ")
                         + framework::date_text(p.day(QStringLiteral("departure"))) + QStringLiteral(" =")
                         + right(p.number(QStringLiteral("nights")), 3) + QStringLiteral("   ")
                         + right(p.number(QStringLiteral("number")), 3) + QStringLiteral("  ")
                         + right(p.number(QStringLiteral("beds")), 3) + u' '
                         + xbase::rtrim(framework::g().user.g_user) + u' ' + xbase::padr(boardtype, 2) + u' '
                         + board + u' ' + xbase::padr(p.get_text(f_checkio), 1);
    const QString old = head.text(QStringLiteral("history"));
    // The new line goes in front, so the memo reads newest first. It belongs to the head, so all
    // positions of a reservation share one log and are told apart by the position number in the
    // line.
    head.replace(QStringLiteral("history"), xbase::value::memo(line + QStringLiteral("\r\n") + old));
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
    // The stored colour code tells where the colour came from: "98" from the guest code, "99" from
    // the status or registration lists. Any other non-blank value matches neither branch below and
    // is left untouched.
    const bool blank = current.trimmed().isEmpty();
    bool set98 = false;
    // The guest code is tried first. It applies to a blank colour when the house sets colg, or
    // refreshes a colour it gave earlier; a colour already marked "99" is not taken over.
    if (!guestcode.trimmed().isEmpty()
        && ((house.text(QStringLiteral("colg")) == u"Y" && blank) || current == u"98")) {
        if (auto control = cfg.control(QStringLiteral("guestcode"), guestcode)) {
            const engines::guestcode_control gc(*control);
            if (const auto c = gc.colour_pair(engines::guestcode_control::color)) {
                row_fields::put(head, QStringLiteral("color"), QStringLiteral("98"));
                row_fields::put(head, QStringLiteral("bgcolor"), decimal(c->back));
                row_fields::put(head, QStringLiteral("fgcolor"), decimal(c->fore));
                set98 = true;
            }
        }
    }
    if (set98)
        return;
    // Reached when the guest code gave no colour. A blank colour can still get one here if colr is
    // set, while an existing "98" fails both tests and keeps its old values.
    if (!((house.text(QStringLiteral("colr")) == u"Y" && blank) || current == u"99"))
        return;
    const QString regcode = head.text(QStringLiteral("regcode"));
    const QString st_conf = head.text(QStringLiteral("st_conf"));
    // From the most specific list to the most general. With regcode "A" and st_conf "Y" this looks
    // up "Y" in list "st_confA ", then "Y" in "st_conf", then "A" in "regcode". The padding to two
    // characters is part of the list name.
    const std::pair<QString, QString> tries[] = {{QStringLiteral("st_conf") + xbase::padr(regcode, 2), st_conf},
                                                 {QStringLiteral("st_conf"), st_conf},
                                                 {QStringLiteral("regcode"), regcode}};
    for (const auto& [list, code] : tries) {
        auto control = cfg.control(list, code);
        if (!control)
            continue;
        const QString c = mid(*control, 16, 33);
        // An entry without a colour does not end the search; the next, more general list gets its
        // turn. If none has one, the row stays as it was.
        if (c.trimmed().isEmpty())
            continue;
        row_fields::put(head, QStringLiteral("color"), QStringLiteral("99"));
        // The 18 characters hold two colours of nine, the background first and the foreground
        // second.
        row_fields::put(head, QStringLiteral("bgcolor"), decimal(colour(c.mid(0, 9))));
        row_fields::put(head, QStringLiteral("fgcolor"), decimal(colour(c.mid(9, 9))));
        return;
    }
}

// --- stay history ------------------------------------------------------------------------------------

void f_hq::write_guest_st()
{
    db::cursor& head = ctx_->s_reser();
    // The switch starts blank, so a missing code entry or a missing nelv1_ has the same effect as
    // a code that keeps no history: the rows are deleted below.
    QString sw = QStringLiteral(" ");
    if (nelv1_) {
        fb_config cfg(nelv1_);
        if (auto control = cfg.control(QStringLiteral("regcode"), head.text(QStringLiteral("regcode"))))
            sw = mid(*control, 41, 41);
    }
    // This exit must come before the deletion: with st_reorg filled, existing history rows are
    // neither updated nor removed.
    if (!head.text(QStringLiteral("st_reorg")).trimmed().isEmpty())
        return;
    if (sw.trimmed().isEmpty() || sw == u"N") {
        delete_guest_st();
        return;
    }
    const QString r = head.text(QStringLiteral("guest_r"));
    const QString g = head.text(QStringLiteral("guest_g"));
    const QString i = head.text(QStringLiteral("guest_i"));
    auto remove = [&](const char* type) {
        db::cursor& st = ctx_->at(QStringLiteral("s_guest_st"));
        if (st.seek(guest_key(ctx_->s_reser_p()) + QLatin1String(type), db::seek_mode::exact))
            row_fields::remove(st);
    };
    // One row is kept per distinct guest among guest_r, guest_g and guest_i. The three places of
    // staytype mark the roles a guest holds, and the row type is the number of the first of them.
    // With r = A, g = A, i = B, A gets row 1 with "YY " and B gets row 3 with "  Y". Row 2 is
    // removed, as it may remain from an earlier save when the guests differed.
    if (r == g && g == i) {
        write_guest_st2(sw, r, QStringLiteral("YYY"), QStringLiteral("1"));
        remove("2"), remove("3");
    } else if (r == g) {
        write_guest_st2(sw, r, QStringLiteral("YY "), QStringLiteral("1"));
        write_guest_st2(sw, i, QStringLiteral("  Y"), QStringLiteral("3"));
        remove("2");
    } else if (r == i) {
        write_guest_st2(sw, r, QStringLiteral("Y Y"), QStringLiteral("1"));
        write_guest_st2(sw, g, QStringLiteral(" Y "), QStringLiteral("2"));
        remove("3");
    } else if (g == i) {
        write_guest_st2(sw, r, QStringLiteral("Y  "), QStringLiteral("1"));
        write_guest_st2(sw, g, QStringLiteral(" YY"), QStringLiteral("2"));
        remove("3");
    } else {
        write_guest_st2(sw, r, QStringLiteral("Y  "), QStringLiteral("1"));
        write_guest_st2(sw, g, QStringLiteral(" Y "), QStringLiteral("2"));
        write_guest_st2(sw, i, QStringLiteral("  Y"), QStringLiteral("3"));
    }
}

void f_hq::write_guest_st2(const QString& /*sw*/, const QString& guest, const QString& staytype, const QString& type)
{
    db::cursor& head = ctx_->s_reser();
    db::cursor& p = ctx_->s_reser_p();
    db::cursor& house = ctx_->s_firm();
    db::cursor& st = ctx_->at(QStringLiteral("s_guest_st"));
    const QString orgc = house.text(QStringLiteral("orgc"));
    const QString firmc = house.text(QStringLiteral("firmc"));
    // A guest marked "*nohistory" leaves before anything is appended. If the guest table is not
    // open or the guest is not found, the row is written as usual.
    if (db::cursor* g1 = ctx_->find(QStringLiteral("s_guest1"))) {
        if (g1->seek(orgc + firmc + guest, db::seek_mode::exact)
            && xbase::rtrim(g1->text(QStringLiteral("user10"))) == u"*nohistory")
            return;
    }
    const xbase::datetime now = os::clock::now_value();
    if (!st.seek(guest_key(p) + type, db::seek_mode::exact)) {
        st.append();
        // These fields identify the row and must agree with guest_key plus type, or the next save
        // would not find it and would append another. The names cross over: orgc and firmc take
        // the reservation's org and firm, while org and firm further down take orgc and firmc of
        // the house.
        st.replace(QStringLiteral("ident"), head.text(QStringLiteral("ident")));
        st.replace(QStringLiteral("orgc"), head.text(QStringLiteral("org")));
        st.replace(QStringLiteral("firmc"), head.text(QStringLiteral("firm")));
        st.replace(QStringLiteral("position"), p.number(QStringLiteral("position")));
        st.replace(QStringLiteral("type"), type);
        st.replace(QStringLiteral("wdate"), now);
    }
    const xbase::date arrival = p.day(QStringLiteral("arrival"));
    const QDate a = arrival.to_qdate();
    const decimal number = p.number(QStringLiteral("number"));
    bool wrote = false;
    // Collects whether any field really changed; the stamps at the end depend on it, so a new
    // field should be written through this helper.
    auto put = [&](const char* f, const xbase::value& v) { wrote |= row_fields::put(st, QString::fromLatin1(f), v); };
    put("org", orgc);
    put("firm", firmc);
    put("guest", guest);
    put("stayyear", a.isValid() ? QString::number(a.year()) : QString());
    // The month is padded to two digits, so March is "03" and sorts before "10". An invalid
    // arrival leaves year and month empty.
    put("staymonth", a.isValid() ? QStringLiteral("%1").arg(a.month(), 2, 10, QChar(u'0')) : QString());
    put("reg", head.text(QStringLiteral("reg")));
    put("arrival", arrival);
    put("departure", p.day(QStringLiteral("departure")));
    // Person-nights: 2 persons for 3 nights count 6.
    put("total", number * p.number(QStringLiteral("nights")));
    put("number", number);
    put("regcode", head.text(QStringLiteral("regcode")));
    put("boardtype", p.text(QStringLiteral("boardtype")));
    put("staytype", staytype);
    put("ruser05h", head.text(QStringLiteral("ruser05")));
    put("bdate", head.day(QStringLiteral("bdate")));
    put("bvalue", head.number(QStringLiteral("bvalue")));
    put("cancelled", head.day(QStringLiteral("cancelled")));
    // The stamps follow a real change only, so that a save without changes writes nothing.
    if (wrote || st.is_added()) {
        st.replace(QStringLiteral("cdate"), now);
        st.replace(QStringLiteral("user"), framework::g().user.g_user);
    }
}

void f_hq::delete_guest_st()
{
    db::cursor& st = ctx_->at(QStringLiteral("s_guest_st"));
    const QString key = guest_key(ctx_->s_reser_p());
    // All three types are tried, since which rows exist depends on how the guests coincided at the
    // last save. A missing one is passed over.
    for (const char* type : {"1", "2", "3"})
        if (st.seek(key + QLatin1String(type), db::seek_mode::exact))
            row_fields::remove(st);
}

// --- check-in state and spare beds ----------------------------------------------------------------

void f_hq::checkin()
{
    if (!framework::g().inst.g_checkinext.startsWith(u'Y'))
        return;
    db::cursor& p = ctx_->s_reser_p();
    db::cursor& rooms = ctx_->s_reser_hq();
    const int f_checkio = p.index_of(QStringLiteral("checkio"));
    const QString state = xbase::padr(p.get_text(f_checkio), 1);
    // Decides the direction of the transfer. A state entered on the position goes down to all its
    // rooms; otherwise the position takes its state from the rooms. A new position counts as
    // entered only if the state is not blank.
    const bool set_here = p.is_added() ? !state.trimmed().isEmpty() : !(p.get(f_checkio) == p.stored_value(f_checkio));
    const QString key = guest_key(p);
    const int r_checkio = rooms.index_of(QStringLiteral("checkio"));
    auto room_key = [&](const db::cursor& r) {
        return r.text(QStringLiteral("org")) + r.text(QStringLiteral("firm"))
               + r.text(QStringLiteral("ident")) + row_fields::str(r.number(QStringLiteral("position")), 3);
    };
    QString low, high;
    bool any = false;
    if (rooms.seek(key)) {
        // The seek finds the first room and the loop runs while the key stays the same, so it
        // relies on the rooms of one position following each other in the cursor's order.
        while (rooms.on_row() && room_key(rooms) == key) {
            if (set_here) {
                row_fields::put(rooms, r_checkio, state);
            } else {
                const QString s = xbase::padr(rooms.get_text(r_checkio), 1);
                // The first room sets both bounds, which any guards. Afterwards the lowest and
                // highest state are enough to tell whether all rooms agree, and a blank sorts
                // before letters and digits.
                if (!any || s < low)
                    low = s;
                if (!any || s > high)
                    high = s;
                any = true;
            }
            rooms.skip();
        }
    }
    if (set_here || !any)
        return;
    // Rooms "1" and "1" give the position "1"; rooms " " and "1" give a blank, as not all have a
    // state. Rooms "1" and "2" leave the position as it is, and so do rooms that are all blank.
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
    // Indexed directly by room type number 1 to 15; element 0 is not used.
    decimal per_type[16];
    const QString key = guest_key(p);
    const QString house = p.text(QStringLiteral("org")) + p.text(QStringLiteral("firm"));
    auto room_key = [&](const db::cursor& r) {
        return r.text(QStringLiteral("org")) + r.text(QStringLiteral("firm"))
               + r.text(QStringLiteral("ident")) + row_fields::str(r.number(QStringLiteral("position")), 3);
    };
    const bool rtex = framework::g().inst.g_rtex;
    if (rooms.seek(key)) {
        while (rooms.on_row() && room_key(rooms) == key) {
            // A booking whose room is gone from the room table has no normal beds to
            // exceed: it adds no spare beds.
            if (room.seek(house + rooms.text(QStringLiteral("room")), db::seek_mode::exact)) {
                const decimal over = rooms.number(QStringLiteral("beds")) - room.number(QStringLiteral("bed"));
                // Only a surplus counts: 3 beds booked in a room with 2 add 1, while a room booked
                // below its size does not offset another.
                if (over > decimal(0)) {
                    spare += over;
                    const QString rt = xbase::padr(room.text(QStringLiteral("rtype")), 1).toUpper();
                    bool ok = false;
                    // The room type is one hexadecimal digit, so "A" is 10. Types 9 to 15 count
                    // only with g_rtex; a blank or other character fails the conversion.
                    const int n = rt.toInt(&ok, 16);
                    // spare has already been raised, so a surplus in a type that is not counted
                    // here appears in sparebeds but in none of the sprt fields.
                    if (ok && n >= 1 && (n <= 8 || (rtex && n <= 15)) && days_->rtype_in_beds(n))
                        per_type[n] += over;
                }
            }
            rooms.skip();
        }
    }
    // Written even when no room was found, so that figures from earlier bookings fall back to
    // zero.
    row_fields::put(p, QStringLiteral("sparebeds"), spare);
    for (int n = 1; n <= 15; ++n)
        row_fields::put(p, QStringLiteral("sprt%1").arg(n), per_type[n]);
}

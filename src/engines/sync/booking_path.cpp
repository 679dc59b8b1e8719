// The reservation's one path, the flags of its type and its derived records.
#include <array>

#include "engines/reservation/reser_type_flags.h"
#include "framework/globals.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "engines/sync/booking_import_impl.h"

using xbase::decimal;
using xbase::value;

namespace engines::sync {

namespace {

// A colour from three 3-digit numbers red, green, blue at `from` (1-based).
long long rgb(const QString& control, int from)
{
    // Offsets count from the given position: 255128000 gives 255 + 128 * 256 + 0 = 33023. A blank
    // or non-numeric group counts as 0.
    const auto c = [&](int at) { return control.mid(from - 1 + at, 3).trimmed().toLongLong(); };
    return c(0) + c(3) * 256 + c(6) * 65536;
}

}  // namespace

// Brings the head in line with its regcode, so regcode must be set first. The flags are written
// even for an unknown type; receipt and colours are then left as they are.
void booking_import::regcodeuser()
{
    impl& d = *d_;
    db::cursor& h = d.head();
    const engines::reservation::reser_type_flags type = engines::reservation::reser_type_flags::of(*d.reser_cfg, h.text(q("regcode")));
    type.put(h);
    if (!type.found)
        return;
    // Padding to 45 characters lets a short control text be read at fixed positions, up to the
    // receipt character at position 45.
    const QString c = type.control.leftJustified(45, u' ');
    if (c[44] != u' ')
        h.replace(q("receipt"), value(QString(c[44])));
    const QString color = h.text(q("color"));
    // A colour chosen for the reservation is kept. Only a blank one or 99 is filled, and since 99
    // is also what gets written, a later change of type can bring its own colours.
    if (d.ctx->s_firm().text(q("colr")) == u"Y" && (color.trimmed().isEmpty() || color == u"99") && !c.mid(15, 18).trimmed().isEmpty()) {
        h.replace(q("color"), value(q("99")));
        // Positions 16 to 24 hold the background and 25 to 33 the foreground, together the 18
        // characters tested above.
        h.replace(q("bgcolor"), value(decimal(rgb(c, 16))));
        h.replace(q("fgcolor"), value(decimal(rgb(c, 25))));
    }
}

void booking_import::reserfinal()
{
    impl& d = *d_;
    f_hq& hq = *d.hq;
    // The history step has a pass of its own, which starts only after the first pass has finished.
    hq.allpath({&f_hq::boardrecords, f_hq::path_step::boardcreate(q("X")), &f_hq::resdcreate});
    hq.allpath({&f_hq::history});
    db::cursor& h = d.head();
    if (!h.number(q("pinad1")).is_zero() && !h.day(q("pinad1d")).empty())
        h.replace(q("pinad1l"), value(true));
    hq.creditdue();
    hq.expire();
    hq.cancel();
    hq.bdate();
}

// Expects the path to stand on its row with private and mix already set. The result is 20
// characters wide and blank for an unknown type, so callers trim it before testing it.
QString booking_import::select_template(const QString& rtype)
{
    impl& d = *d_;
    const std::optional<QString> c = d.control(q("rtype"), rtype);
    if (!c)
        return QString(20, u' ');
    const QString t = c->leftJustified(82, u' ');
    // Private is asked before mix and its field is returned even when blank, whereas a blank mix
    // field falls through to the ordinary template at positions 13 to 32.
    if (d.path().logical(q("private")))
        return t.mid(32, 20);
    if (d.path().logical(q("mix")) && !t.mid(62, 20).trimmed().isEmpty())
        return t.mid(62, 20);
    return t.mid(12, 20);
}

namespace {

// The persons of the booking's keys (0 when absent or not a number).
long long count_of(booking_record& r, const QString& key) { return booking_record::integer_of(r.text(key)).value_or(0); }

}  // namespace

// Builds the path in layers, later ones overruling earlier ones: head keys, configured defaults,
// the stay, then what the booking sent, and last the person split with the values computed from
// it. Problems go through reser_error; the return value is true even then.
bool booking_import::create_path(const QString& boardtype, int path_result, bool journal)
{
    impl& d = *d_;
    db::cursor& h = d.head();
    db::cursor& p = d.path();
    booking_record& r = d.rec();
    p.append();
    for (const char* f : {"org", "firm", "ident", "user", "cdate", "wdate"})
        p.replace(q(f), h.get(q(f)));
    p.replace(q("position"), value(decimal(1)));
    p.replace(q("count"), value(decimal(1)));
    if (journal && d.run.server_type() == u"nelv") {
        p.replace(q("int_arr"), value(h.day(q("arrival"))));
        p.replace(q("int_dep"), value(h.day(q("departure"))));
    }
    h.replace(q("count"), value(decimal(1)));
    d.fill_defaults(*d.reser_cfg, p, {q("ident"), q("position"), q("count"), q("user"), q("cdate"), q("wdate")});
    // Copied after the defaults, so a default configured for a date or the nights cannot displace
    // the head's stay.
    for (const char* f : {"arrival", "departure", "nights"})
        p.replace(q(f), h.get(q(f)));
    // The guest code's board type, positions 115 and 116 of its control, only fills a gap; the
    // boardtype argument below overrules it and any default.
    if (p.text(q("boardtype")).trimmed().isEmpty() && d.guest().on_row() && !d.guest().text(q("guestcode")).trimmed().isEmpty())
        if (const std::optional<QString> g = d.control(q("guestcode"), d.guest().text(q("guestcode")));
            g && !g->mid(114, 2).trimmed().isEmpty())
            p.replace(q("boardtype"), value(g->mid(114, 2)));
    if (!boardtype.isEmpty())
        p.replace(q("boardtype"), value(boardtype));
    if (!d.text("boardstart").isEmpty())
        p.replace(q("boardstart"), value(d.text("boardstart")));
    const int types = framework::room_type_count(d.state().inst.g_rtex);
    // quota_need holds the rooms per type followed by the beds: with 5 types, entries 0 to 4 are
    // rooms and entry 5 is beds. The size test keeps the indexes in range.
    if (path_result == 1 && int(d.quota_need.size()) == types + 1) {
        // one stay of allotment lines: its rooms per room type and its beds
        for (int i = 1; i <= types; ++i)
            p.replace(q("rtr") + QString::number(i), value(d.quota_need[size_t(i - 1)]));
        p.replace(q("beds"), value(d.quota_need[size_t(types)]));
    }
    if (const QString unit = d.text("unit"); !unit.isEmpty()) {
        db::session& s = d.run.session();
        if (!s.is_open(q("w_unit")))
            s.open(q("s_unit"), q("w_unit"), db::buffering::none).set_order(q("lkey"));
        db::cursor& units = s.at(q("w_unit"));
        // Only the first 8 characters of the unit are looked up; an unknown unit leaves rt_name as
        // the defaults set it.
        if (units.seek_fields({value(d.org), value(d.firm), value(unit.left(8))}, db::seek_mode::exact))
            p.replace(q("rt_name"), units.get(q("template")));
    }
    for (int i = 1; i <= 9; ++i)
        p.replace(q("children") + QString::number(i), value(decimal(count_of(r, q("children") + QString::number(i)))));
    for (const char* f : {"d12", "d34", "d56"})
        p.replace(q(f), value(decimal(count_of(r, q(f)))));
    p.replace(q("private"), value(d.text("private") == u"Y"));
    p.replace(q("mix"), value(d.text("mix") == u"Y"));
    if (!d.text("pathinfo").isEmpty())
        p.replace(q("pathinfo"), value(d.text("pathinfo")));
    // The split comes first because it sets number, which private_units and the block below read.
    d.person_split(path_result);
    d.private_units();
    if (path_result == 1 && d.ctx->s_firm().text(q("housetype2")).mid(4, 1) == u"K") {
        const QString mode = d.conn_text("in_per2per");
        bool first = true;
        for (int i = 1; i <= types; ++i) {
            const decimal wanted = p.number(q("rtr") + QString::number(i));
            if (wanted <= decimal(0))
                continue;
            if (mode == u"20" || mode == u"22") {
                p.replace(q("nbrt") + QString::number(i), value(wanted));
            } else if (first) {
                // Outside modes 20 and 22 all persons go to one room type. With 3 persons and
                // rooms of types 1 and 3, nbrt1 becomes 3, then type 3 raises the mapping error
                // and ends the loop.
                p.replace(q("nbrt") + QString::number(i), p.get(q("number")));
                first = false;
            } else {
                d.reser_error(import_error::mapping_guest_roomtype);
                break;
            }
        }
    }
    p.replace(q("numberbook"), p.get(q("number")));
    return true;
}

// The persons of the path split into its groups by the connection's person-split mode.
void booking_import::impl::person_split(int path_result)
{
    db::cursor& p = path();
    booking_record& r = rec();
    const QString mode = conn_text("in_per2per");
    const long long per = count_of(r, q("per"));
    const auto set = [&](const char* f, long long n) { p.replace(q(f), value(decimal(n))); };
    const auto rt = [&](int group, int n) { return count_of(r, q("rtype%1,%2").arg(group).arg(n)); };
    if (mode == u"20" || mode == u"22") {
        set("number", per);
        // With path_result 1 the beds belong to the allotment lines and must not be overwritten.
        if (path_result != 1)
            set("beds", per);
        std::array<long long, 6> g{};
        // Mode 20 folds entries 5 and 6 into the first two groups: 2 in entry 1 and 1 in entry 5
        // make a first group of 3. Mode 22 keeps six groups.
        if (mode == u"20")
            g = {rt(1, 1) + rt(1, 5), rt(1, 2) + rt(1, 6), rt(1, 3), rt(1, 4), 0, 0};
        else
            g = {rt(1, 1), rt(1, 2), rt(1, 3), rt(1, 4), rt(1, 5), rt(1, 6)};
        long long sum = 0;
        for (const long long x : g)
            sum += x;
        // On a mismatch number is already stored, but no group is written and split is not set.
        if (sum != per) {
            reser_error(import_error::bad_person_split);
            return;
        }
        for (int i = 0; i < (mode == u"20" ? 4 : 6); ++i) {
            p.replace(q("n") + QString::number(i + 1), value(decimal(g[size_t(i)])));
            p.replace(q("b") + QString::number(i + 1), value(decimal(g[size_t(i)])));
        }
        p.replace(q("split"), value(true));
        return;
    }
    if (mode == u"30") {
        p.replace(q("split"), value(false));
        set("number", per);
        return;
    }
    if (mode != u"40")
        return;
    const long long m = rt(2, 1) + rt(2, 3), w = rt(2, 2) + rt(2, 4), beds_wanted = m + w, rooms_wanted = rt(2, 5) + rt(2, 6);
    p.replace(q("split"), value(false));
    set("number", per);
    if (beds_wanted > 0 && rooms_wanted > 0) {
        reser_error(import_error::beds_and_rooms);
        return;
    }
    // Rooms without beds leave the path unsplit. With neither, the error depends on whether any
    // persons were sent.
    if (beds_wanted == 0) {
        if (rooms_wanted == 0)
            reser_error(per > 0 ? import_error::bad_person_split : import_error::bad_person_count);
        return;
    }
    if (per != beds_wanted) {
        reser_error(import_error::bad_person_split);
        return;
    }
    p.replace(q("split"), value(true));
    set("n1", m);
    set("n2", w);
    if (path_result != 1)
        set("beds", per);
    // Read back from the path, since allotment lines may offer more or fewer beds than there are
    // persons.
    const long long beds = p.number(q("beds")).to_int();
    if (beds_wanted == beds) {
        set("b1", m);
        set("b2", w);
        return;
    }
    // Reports the shortage but goes on; diff is then negative and comes off the larger group, or
    // the first on a tie: 2 and 2 persons with 3 beds give 1 and 2.
    if (beds_wanted > beds)
        reser_error(import_error::more_guest_than_beds);
    const long long diff = beds - beds_wanted;
    if (m == 0) {
        set("b1", 0);
        set("b2", w + diff);
    } else if (w == 0) {
        set("b1", m + diff);
        set("b2", 0);
    } else if (beds_wanted < beds) {
        // Spare beds are halved and the odd one goes to the second group: 2 and 2 persons with 7
        // beds give 3 and 4.
        const long long half = (diff - diff % 2) / 2;
        set("b1", m + half);
        set("b2", w + diff - half);
    } else if (w > m) {
        set("b1", m);
        set("b2", w + diff);
    } else {
        set("b1", m + diff);
        set("b2", w);
    }
}

// Units for 2, 3 and 4 persons that offer more places than persons: one person counted for
// every unit, the extra persons spread again.
void booking_import::impl::private_units()
{
    db::cursor& p = path();
    const long long d12 = p.number(q("d12")).to_int(), d34 = p.number(q("d34")).to_int(), d56 = p.number(q("d56")).to_int();
    const long long units = d12 + d34 + d56, number = p.number(q("number")).to_int();
    // Nothing changes unless the units offer more places than persons and each unit can have at
    // least one person.
    if (units <= 0 || 2 * d12 + 3 * d34 + 4 * d56 <= number || units > number)
        return;
    const long long extra = number - units;
    if (extra > 12)
        return;
    // A unit for 4 takes 3 extra persons. Two such units for 7 persons leave 5 extra: one unit for
    // 4 and one for 3.
    p.replace(q("d56"), value(decimal(extra / 3)));
    p.replace(q("d12"), value(decimal(extra % 3 == 1 ? 1 : 0)));
    p.replace(q("d34"), value(decimal(extra % 3 == 2 ? 1 : 0)));
}

}  // namespace engines::sync

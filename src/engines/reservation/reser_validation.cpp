/*
 * Checks a reservation through the cursors of its save and reports in two ways: rule findings go
 * through nelv::check into the configuration's errorm and errorf, while milder warnings collect in
 * warnings_ and reach the host in one call. checkall() runs the steps, and their order matters,
 * because some of them also write: the guarantee fills blank head fields before the field rules
 * read them, and the paths' dates and deposits are derived before the later tests use them. What
 * only the form's pages know, such as overbooked rooms, comes from host callbacks, which may be
 * left unset.
 */
#include "engines/reservation/reser_validation.h"

#include "engines/common/code_control.h"
#include "engines/common/code_slots.h"
#include "engines/common/reservation_context.h"
#include "engines/common/row_fields.h"
#include "engines/reservation/f_hq.h"
#include "engines/reservation/reser_save.h"
#include "framework/config_names.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/expr/expr.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

using engines::common::code_control;
using xbase::decimal;

namespace engines::reservation {

namespace {

bool blank(const QString& s)
{
    return s.trimmed().isEmpty();
}


// str() right-aligns the number in 12 places, so the padding has to go before the figure is put
// into a message: 14 comes out as "14".
QString whole(const decimal& n)
{
    return xbase::alltrim(xbase::str(n, 12, 0));
}

QString yes_no(bool yes)
{
    return yes ? QStringLiteral("Y") : QStringLiteral("N");
}

// The form name rules are looked up under for the duration of a pass, then the form's own.
struct form_name_for {
    engines::common::reservation_context& ctx;
    // Holds whatever name was set on entry, which lets these objects nest: in paths() the inner
    // one returns to "s_reser_p", not to the form's own name. Because the destructor does the
    // restoring, an exception during a check cannot leave the wrong name behind.
    QString before;
    form_name_for(engines::common::reservation_context& c, const QString& name) : ctx(c), before(c.form_name())
    {
        ctx.set_form_name(name);
    }
    ~form_name_for() { ctx.set_form_name(before); }
};

}  // namespace

reser_validation::reser_validation(reser_save& save, host h) : save_(save), host_(std::move(h)) {}

void reser_validation::add_warning(const QString& text)
{
    // The line break goes in front of every text but the first, so the collected message never
    // ends in an empty line.
    if (!warnings_.isEmpty())
        warnings_ += QStringLiteral("\r\n");
    warnings_ += text;
}

// Gives an empty text when there is no configuration or the list "warning" lacks the code.
QString reser_validation::warning_text(const QString& code)
{
    nelv* n = save_.context().config();
    if (!n || !n->code(QStringLiteral("warning"), code))
        return {};
    return xbase::rtrim(n->code_descript(QStringLiteral("warning"), code));
}

// `head_fields` switches off only the loop over the head's fields under the "s_reser" rules. The
// tests of guests, paths, bookings and invoice run either way, as do the head's rules under its
// reservation type in paths().
void reser_validation::checkall(bool head_fields)
{
    // Cleared ahead of the early returns, so that a pass that checks nothing does not keep the
    // warnings of the one before.
    warnings_.clear();
    // code drives the form (a room move, split, merge): nothing is checked
    if (save_.driven())
        return;
    // Needs a name: an unnamed object would be destroyed at the end of this statement instead of
    // lasting for the whole pass.
    const nelv::call lookups(save_.context().config());  // every field's rule of every path
    engines::common::reservation_context& ctx = save_.context();
    nelv* n = ctx.config();
    if (!n)
        return;
    db::cursor& head = save_.tables().head();
    // the guarantee's defaults, and whether it asks for the customer's card
    const bool card_required = guarantee_defaults();
    // warnings: another booking of the same match code and arrival, the review request
    same_match_warning();
    review_warning();
    // the rules of the head's fields
    if (head_fields)
        for (int i = 0; i < head.field_count(); ++i) {
            // Rules are looked up by the lower-case field name. The house key fields org and firm
            // are left out.
            const QString name = head.def().field(i).name.toLower();
            if (name != u"org" && name != u"firm")
                n->check(name, head.get(i), QStringLiteral("s_reser"));
        }
    // the reservation guest, the customer and the invoice recipient; a new reservation's
    // arrival and guests; the user's guest limit
    guests(card_required);
    // the rules of every path's fields, also those of the reservation type
    paths();
    // dates, nights and deposits up to date before the remaining tests; the deposit
    // warnings still judge a due date the user typed where the derivation clears it
    std::array<xbase::date, 3> typed;
    // typed[0] belongs to pinad1d, typed[2] to pinad3d. The copy has to be taken before the
    // allpath() call below, which may clear those fields.
    for (int i = 1; i <= 3; ++i)
        typed[size_t(i - 1)] = head.day(QStringLiteral("pinad%1d").arg(i));
    // The conference-room, deposit and activity tests below read the head's arrival, departure or
    // nights, so they must stay behind this step.
    save_.engine().allpath({&f_hq::arrdep, &f_hq::pinad});
    // conference-room bookings within the stay
    conference_rooms();
    // the strict test: the invoice's guest nights and arrivals against the paths'
    strict();
    // warnings of deposits and confirmation due too late, shown together
    deposit_warnings(typed);
    // A g_warning of 0 mutes the message, but the texts stay in warnings_.
    if (!warnings_.isEmpty() && ctx.state().inst.g_warning != 0 && host_.warning)
        host_.warning(warnings_);
    // rooms and activities overbooked
    overbooking();
}

// Returns whether the guarantee asks for a card, which guests() then tests. A blank or unknown
// guarantee asks for none and fills nothing in.
bool reser_validation::guarantee_defaults()
{
    db::cursor& head = save_.tables().head();
    nelv* n = save_.context().config();
    const QString guarantee = head.text(QStringLiteral("guarantee"));
    if (blank(guarantee) || !n->code(QStringLiteral("guarantee"), guarantee))
        return false;
    // control() belongs to the code found just above, so it is read before any other lookup
    // replaces it.
    const engines::common::guarantee_control control(n->control());
    const QString r04 = control.text(control.ruser04), r02 = control.text(control.ruser02);
    // Only a blank field takes the default; an entry already made is kept.
    if (!blank(r04) && blank(head.text(QStringLiteral("ruser04"))))
        head.replace(QStringLiteral("ruser04"), r04);
    if (!blank(r02) && blank(head.text(QStringLiteral("ruser02"))))
        head.replace(QStringLiteral("ruser02"), r02);
    return control.card_required();
}

void reser_validation::same_match_warning()
{
    db::cursor& head = save_.tables().head();
    db::cursor& p = save_.tables().paths();
    // The head has to meet the same conditions the query sets for the others: store "Y" and a
    // quota other than "0", the value reser_type_flags gives an allotment.
    if (head.text(QStringLiteral("store")) != u"Y" || head.text(QStringLiteral("quota")) == u"0" || !p.on_row() ||
        blank(head.text(QStringLiteral("match1"))))
        return;
    // The house's first other booking under the same match code (in the tag's order, equal
    // codes by record number) that arrives on the path's day: one statement that compares
    // the fields where it reads them, not a walk over every reservation of the guest.
    db::session& s = save_.context().session();
    const framework::house_key house = framework::house_key::of_row(head);
    const QString ident = head.text(QStringLiteral("ident"));
    // The day number times 86400 gives the day's first second. The range includes that second and
    // excludes the next day's first, so an arrival at 23:59 matches and one at midnight after it
    // does not.
    const std::int64_t day = p.day(QStringLiteral("arrival")).jdn();
    constexpr std::int64_t seconds_per_day = 86400;
    bool hit = false;
    QString found;
    s.read_cells(QStringLiteral("SELECT ident, reg FROM s_reser WHERE org = ? AND firm = ? AND match1 = ? AND store = 'Y' "
                                "AND quota <> '0' AND arrival >= ? AND arrival < ? ORDER BY _recno"),
                 {house.org(), house.firm(), s.padded(QStringLiteral("s_reser"), QStringLiteral("match1"), head.text(QStringLiteral("match1"))),
                  xbase::datetime::from_seconds(day * seconds_per_day), xbase::datetime::from_seconds((day + 1) * seconds_per_day)},
                 [&](const db::session::cells& row) {
                     // The reservation's own stored row matches the query too and must not count
                     // as a double. Returning true moves on to the next row; returning false below
                     // stops at the first other booking.
                     if (row.text_is(0, ident))
                         return true;
                     hit = true;
                     found = row.text(1, true);
                     return false;
                 });
    if (hit)
        add_warning(warning_text(QStringLiteral("9")) + u' ' + found);
}

void reser_validation::review_warning()
{
    db::cursor& head = save_.tables().head();
    db::cursor& p = save_.tables().paths();
    nelv* n = save_.context().config();
    if (!p.on_row() || !head.text(QStringLiteral("regcode")).startsWith(u'2'))
        return;
    const xbase::date today = os::clock::today();
    // Both ends count: the reminder can appear on the arrival day and on the departure day.
    if (today < p.day(QStringLiteral("arrival")) || today > p.day(QStringLiteral("departure")))
        return;
    if (!n->readlabel(QStringLiteral("FC"), QStringLiteral("msgbox89")))
        return;
    const QString text = xbase::rtrim(n->c_label().text(QStringLiteral("errorm")));
    if (!n->code(QStringLiteral("tripadv"), QStringLiteral("agreement")))
        return;
    // The control text of the "agreement" entry found just above is the expression itself; when it
    // is empty there is no reminder.
    const QString expression = xbase::alltrim(n->control());
    if (expression.isEmpty())
        return;
    // The installation's expression over the globals and the form's fields; one that does
    // not run leaves the reminder out.
    try {
        expr::context ec(save_.context().session().settings());
        ec.set_clock([] { return os::clock::now(); });
        ec.add_resolver(framework::globals_resolver());
        ec.add_resolver(framework::fields_resolver(save_.context().session()));
        const xbase::value v = expr::program::compile_expression(expression).run(ec);
        // An empty result is what brings the reminder up; any other result keeps it silent.
        if (v.empty())
            add_warning(text);
    } catch (const std::exception&) {
    }
}

void reser_validation::guests(bool card_required)
{
    engines::common::reservation_context& ctx = save_.context();
    nelv* n = ctx.config();
    db::cursor& head = save_.tables().head();
    db::cursor& p = save_.tables().paths();
    db::cursor& house = ctx.s_firm();
    // Guests are kept under the orgc and firmc of the house row, which need not equal the org and
    // firm of the reservation. Every guest seek below must use this key and not the head's.
    const framework::house_key file = framework::house_key::of_row(house, "orgc", "firmc");
    const QString form = QStringLiteral("s_reser");
    // The host's answer takes precedence; the save's own state is used only when the host gives no
    // callback.
    const bool adding = host_.adding ? host_.adding() : save_.adding();

    // The reservation guest in the form's guest cursor: past the end when missing, so that
    // nothing of another guest is shown.
    if (const QString guest_r = head.text(QStringLiteral("guest_r")); !blank(guest_r)) {
        db::cursor& g = ctx.at(QStringLiteral("s_guest"));
        const bool found = g.seek_fields({file.org(), file.firm(), guest_r}, db::seek_mode::exact);
        if (!found)
            g.go_bottom(), g.skip();
        // The rule is run for a guest that was found as well, with "Y", so the configured rule
        // decides what either answer means. The lock field is checked only when there is a row to
        // read it from.
        n->check(QStringLiteral("guest_r1"), yes_no(found), form);
        if (found)
            n->check(QStringLiteral("guest_r2"), g.text(QStringLiteral("res_lock")), form);
    }
    if (adding && p.on_row()) {
        n->check(QStringLiteral("arrival1"), p.get(QStringLiteral("arrival")), form);
        n->check(QStringLiteral("number1"), p.get(QStringLiteral("number")), form);
    }
    // One cursor serves both the customer and the invoice recipient. The customer's fields must be
    // read before the second seek moves it, and afterwards it stands wherever the last seek left
    // it.
    db::cursor& g1 = ctx.at(QStringLiteral("s_guest1"));
    if (const QString guest_g = head.text(QStringLiteral("guest_g")); !blank(guest_g)) {
        const bool found = g1.seek_fields({file.org(), file.firm(), guest_g}, db::seek_mode::exact);
        n->check(QStringLiteral("guest_g1"), yes_no(found), form);
        if (found) {
            n->check(QStringLiteral("guest_g2"), g1.text(QStringLiteral("res_lock")), form);
            // One blank field out of the three is enough to fail the card test.
            if (card_required && (blank(g1.text(QStringLiteral("ccname"))) || blank(g1.text(QStringLiteral("ccnumber"))) ||
                                  blank(g1.text(QStringLiteral("ccexpire")))))
                n->check(QStringLiteral("guest_g3"), QStringLiteral("N"), form);
        }
    }
    if (const QString guest_i = head.text(QStringLiteral("guest_i")); !blank(guest_i)) {
        const bool found = g1.seek_fields({file.org(), file.firm(), guest_i}, db::seek_mode::exact);
        n->check(QStringLiteral("guest_i1"), yes_no(found), form);
        if (found)
            n->check(QStringLiteral("guest_i2"), g1.text(QStringLiteral("res_lock")), form);
    }
    // Money received on the reservation is booked to its invoice recipient: changing it
    // afterwards is for the installation's rule to allow.
    if (house.text(QStringLiteral("nelvpos_st")) == u"0" && !adding && !head.is_added() &&
        (!head.number(QStringLiteral("pinad")).is_zero() || !head.number(QStringLiteral("creditopen")).is_zero()) &&
        head.text(QStringLiteral("guest_i")) != head.stored_value(head.index_of(QStringLiteral("guest_i"))).text())
        n->check(QStringLiteral("guest_i3"), QStringLiteral("N"), form);
    // A limit of 0 means no limit. With a limit of 4, a path of 4 persons passes and one of 5
    // fails.
    const decimal limit = ctx.state().user.g_number;
    if (limit > decimal(0) && p.on_row() && p.number(QStringLiteral("number")) > limit)
        n->check(QStringLiteral("number_u"), QStringLiteral("N"), form);
}

void reser_validation::paths()
{
    engines::common::reservation_context& ctx = save_.context();
    nelv* n = ctx.config();
    db::cursor& head = save_.tables().head();
    // The trailing blanks must go, because the code becomes part of the rule names below.
    const QString regcode = xbase::rtrim(head.text(QStringLiteral("regcode")));
    // One pass over the paths, each checked under the paths' rules and then under those of
    // its type; the type's findings follow all of the paths' own, path by path.
    QString type_messages, type_fields;
    {
        form_name_for as(ctx, QStringLiteral("s_reser_p"));
        save_.engine().allpath({f_hq::path_step::of([&](f_hq& e) {
            e.checkpath();
            if (regcode.isEmpty())
                return;
            // The lengths mark where the type's findings will begin. If errorm holds 40 characters
            // here and 55 after the second checkpath(), the last 15 move to type_messages and
            // errorm is cut back to 40, ready for the next path.
            const qsizetype messages = n->errorm.size(), fields = n->errorf.size();
            {
                // Only the name changes; checkpath() runs again on the same path, this time
                // finding the rules of the type.
                form_name_for type(ctx, QStringLiteral("s_reserp") + regcode);
                e.checkpath();
            }
            type_messages += n->errorm.mid(messages);
            type_fields += n->errorf.mid(fields);
            n->errorm.truncate(messages);
            n->errorf.truncate(fields);
        })});
    }
    // Added only after the last path, which puts the type's findings behind those of every path.
    n->errorm += type_messages;
    n->errorf += type_fields;
    if (regcode.isEmpty())
        return;
    const QString form = QStringLiteral("s_reser") + regcode;
    // The head's fields are judged a second time, now under the type's own rules.
    for (int i = 0; i < head.field_count(); ++i) {
        const QString name = head.def().field(i).name.toLower();
        if (name != u"org" && name != u"firm")
            n->check(name, head.get(i), form);
    }
}

void reser_validation::conference_rooms()
{
    db::cursor& head = save_.tables().head();
    db::cursor& cr = save_.tables().at(QStringLiteral("s_reser_cr"));
    const xbase::date arrival = head.day(QStringLiteral("arrival")), departure = head.day(QStringLiteral("departure"));
    bool valid = true;
    cr.scan_key({head.get(QStringLiteral("org")), head.get(QStringLiteral("firm")), head.get(QStringLiteral("ident"))},
                      [&](db::cursor& c) {
                          // A booking may begin on the arrival day and end on the departure day.
                          // The first one outside the stay settles the answer and ends the scan.
                          if (c.day(QStringLiteral("period1")) < arrival || c.day(QStringLiteral("period2")) > departure)
                              valid = false;
                          return valid;
                      });
    // Run in every case: a reservation without conference rooms is checked with "Y".
    save_.context().config()->check(QStringLiteral("confvalid"), yes_no(valid), QStringLiteral("s_reser"));
}

void reser_validation::strict()
{
    engines::common::reservation_context& ctx = save_.context();
    nelv* n = ctx.config();
    if (!n->readcheck(QStringLiteral("strict")))
        return;
    db::cursor& head = save_.tables().head();
    db::cursor& jhead = save_.tables().at(QStringLiteral("s_jhead"));
    db::cursor& lines = save_.tables().at(QStringLiteral("s_journal"));
    db::cursor& house = ctx.s_firm();
    f_hq& hq = save_.engine();
    // Remembered before the bills are worked out, so that the last step can put the head cursor
    // back on the bill the user was looking at.
    const QString current = save_.bill_shown();
    hq.invoice();
    save_.bill_heads();
    decimal nights, arrivals;
    lines.scan_key({head.get(QStringLiteral("org")), head.get(QStringLiteral("firm")), head.get(QStringLiteral("ident"))},
                         [&](db::cursor& c) {
                             // Nights count per unit: a line with 2 overnights and a quantity of 3
                             // adds 6. Arrivals are added as they stand, without the quantity.
                             nights += c.number(QStringLiteral("overnights")) * c.number(QStringLiteral("jquantity"));
                             arrivals += c.number(QStringLiteral("arrivals"));
                             return true;
                         });
    // These conditions decide only whether the totals are compared; the invoice and bill heads
    // above have been worked out regardless.
    if (house.text(QStringLiteral("nelvpos_st")) == u"0" && head.text(QStringLiteral("store")) == u"Y" &&
        head.text(QStringLiteral("st_invoice")) == u"Y" && !save_.voiding()) {
        const auto test = [&](const QString& rule, const decimal& paths, const decimal& invoiced) {
            if (paths == invoiced)
                return;
            // The marker is replaced only in the part this check has added, so earlier findings
            // keep their text. With 6 nights on the paths and 4 invoiced, #STRICT# becomes "6 -
            // 4".
            const QString before = n->errorm;
            n->check(rule, QStringLiteral("N"), QStringLiteral("s_reser"));
            if (n->errorm != before)
                n->errorm = before + n->errorm.mid(before.size()).replace(QStringLiteral("#STRICT#"), whole(paths) + QStringLiteral(" - ") + whole(invoiced));
        };
        test(QStringLiteral("strict"), hq.overnights, nights);
        test(QStringLiteral("strict2"), hq.arrivals, arrivals);
    }
    // Without a remembered bill, or when it can no longer be found, the cursor goes to a bill of
    // this reservation by its key.
    if (current.isEmpty() || !jhead.seek(current, db::seek_mode::exact))
        jhead.seek_fields({head.get(QStringLiteral("org")), head.get(QStringLiteral("firm")), head.get(QStringLiteral("ident"))},
                          db::seek_mode::exact);
}

void reser_validation::deposit_warnings(const std::array<xbase::date, 3>& typed)
{
    db::cursor& head = save_.tables().head();
    const bool adding = host_.adding ? host_.adding() : save_.adding();
    // A new reservation is measured from today, an existing one from the day of its inquiry.
    const xbase::date reference = adding ? os::clock::today() : head.day(QStringLiteral("inquiry"));
    const xbase::date arrival = head.day(QStringLiteral("arrival"));
    // Any deposit amount other than zero silences both due-date warnings, but not the one about
    // the confirmation.
    const bool received = !head.number(QStringLiteral("pinad")).is_zero();
    // a due date as derived, or as typed where the derivation cleared it
    const auto due = [&](int i) {
        const xbase::date derived = head.day(QStringLiteral("pinad%1d").arg(i));
        return derived.empty() ? typed[size_t(i - 1)] : derived;
    };
    // A due date 4 days after the reference day warns and one 5 days after does not; a date before
    // the reference gives a negative difference and warns too. Each date adds its own line, so the
    // text can appear up to three times.
    if (!received)
        for (int i = 1; i <= 3; ++i)
            if (!due(i).empty() && due(i) - reference < 5)
                add_warning(warning_text(QStringLiteral("RP")));
    const xbase::date confd = head.day(QStringLiteral("st_confd"));
    // A confirmation date on the arrival day itself already counts as too late.
    if (!confd.empty() && !arrival.empty() && confd >= arrival)
        add_warning(warning_text(QStringLiteral("RC")));
    // Independent of the five-day test: one date can bring both warnings. A date equal to the
    // arrival warns, the day before does not.
    if (!received)
        for (int i = 1; i <= 3; ++i)
            if (!due(i).empty() && !arrival.empty() && due(i) >= arrival)
                add_warning(warning_text(QStringLiteral("RP1")));
}

void reser_validation::overbooking()
{
    nelv* n = save_.context().config();
    db::cursor& head = save_.tables().head();
    const QString form = QStringLiteral("s_reser");
    // An entry in the head's overbook field turns off the room findings only; the activities below
    // are still tested.
    if (blank(head.text(QStringLiteral("overbook"))) && host_.room_page) {
        const host::room_findings f = host_.room_page();
        if (f.overbooked)
            n->check(QStringLiteral("overbook1"), QStringLiteral("Y"), form);
        if (f.other_allotment)
            n->check(QStringLiteral("overbook3"), QStringLiteral("Y"), form);
        if (f.gender)
            n->check(QStringLiteral("overbook6"), QStringLiteral("Y"), form);
    }
    if (host_.activity_page) {
        const xbase::date arrival = head.day(QStringLiteral("arrival"));
        const int nights = int(head.number(QStringLiteral("nights")).to_int());
        // The page is asked for days, one more than the nights, and for 14 at most: 3 nights give
        // 4 days, 20 nights give 14. Without an arrival there is no first day to ask for.
        if (!arrival.empty() && host_.activity_page(arrival, std::min(nights, 13) + 1))
            n->check(QStringLiteral("overbook4"), QStringLiteral("Y"), form);
    }
}

}  // namespace engines::reservation

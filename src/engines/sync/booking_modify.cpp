// modify_reser: a booking the channel sends again after the guest changed it. What is safe to
// take is taken; every change noticed, taken or not, is listed in front of the reservation's
// mail text for the staff to follow up.
#include <array>

#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "engines/sync/booking_import_impl.h"

using xbase::decimal;
using xbase::value;

namespace engines::sync {

// Carries a resent booking into the stored reservation and keeps a readable record of what
// differed. modify_reser compares sent with stored values, writes what it may take into the head
// and, when the reservation has exactly one path, into that path, and adds a line of text for the
// differences it lists. A changed stay or person count then leads to reallocate, which appends its
// own failures to the same text. The finished lines are kept apart from the mail text in
// change_list, from which write_change_list builds in_mail. Labels in those lines come from
// readlabel, which falls back to the field name.
QString booking_import::readlabel(const QString& field)
{
    nelv& n = d_->run.config();
    if (n.readlabel(q("LA"), field) && !n.label().trimmed().isEmpty())
        return n.label().trimmed();
    return field;
}

QString booking_import::impl::label(const char* field) { return owner.readlabel(q(field)); }

void booking_import::impl::modify_reser(const QString& match)
{
    db::cursor& h = head();
    booking_record& r = rec();
    const xbase::settings& shown = run.session().settings();
    // The first source that is not blank wins; if all three are blank, the stored guarantee stays.
    for (const QString& g : {text("guarantee"), conn_text("guarantee"), text("restid")})
        if (!g.trimmed().isEmpty()) {
            h.replace(q("guarantee"), value(g));
            break;
        }
    // Read before the replace below, because the comparison further down needs the old token to
    // notice a change.
    const QString token = h.text(q("pinadi"));
    if (!text("pinadi").isEmpty())
        h.replace(q("pinadi"), value(text("pinadi")));
    for (int n = 1; n <= 7; ++n)
        if (const QString f = q("ruser0") + QString::number(n); !r.text(f).isEmpty())
            h.replace(f, value(r.text(f)));
    // the reservation's paths: only a single one is changed
    db::cursor& p = path();
    int paths = 0;
    bool first = false;
    const QString ident = h.text(q("ident"));
    p.scan_key({value(org), value(firm), value(ident)}, [&](db::cursor&) {
        ++paths;
        return true;
    });
    // The seek follows the counting scan so that p stands on a path when the lines below write to
    // it.
    first = p.seek_fields({value(org), value(firm), value(ident)});
    const bool single = paths == 1 && first;
    QString changes;
    bool reallocate_due = false, stay_changed = false;
    // Only the day is compared and the stored time of day is kept: 10 June 14:00 with 12 June sent
    // becomes 12 June 14:00, in head and path alike.
    const auto stay = [&](const char* key, const char* field) {
        const xbase::date sent = booking_record::date_of(r.value(q(key)));
        const xbase::datetime old = h.stamp(q(field));
        if (sent == old.to_date())
            return;
        if (single) {
            const xbase::datetime moved = xbase::datetime::from_parts(sent, old.hour(), old.minute(), old.second());
            h.replace(q(field), value(moved));
            p.replace(q(field), value(moved));
            reallocate_due = stay_changed = true;
        }
        changes += label(field) + u' ' + xbase::dtoc(sent, shown) + q(" (") + xbase::dtoc(old.to_date(), shown) + u')' +
                   (single ? QString() : q(" NO AUTOMATIC action - multiple paths")) + q("\r\n");
    };
    stay("arrival", "arrival");
    stay("depart", "departure");
    // Waits until both dates are settled, since either may have moved; 10 to 13 June gives 3
    // nights.
    if (stay_changed) {
        const decimal nights(h.day(q("departure")) - h.day(q("arrival")));
        h.replace(q("nights"), value(nights));
        p.replace(q("nights"), value(nights));
    }
    const long long per = booking_record::integer_of(text("per")).value_or(0), before = h.number(q("number")).to_int();
    if (per != before) {
        // A split path holds its persons in groups that add up to the number, so changing the
        // number alone would break that sum.
        const bool apply = single && !p.logical(q("split"));
        if (apply) {
            h.replace(q("number"), value(decimal(per)));
            p.replace(q("number"), value(decimal(per)));
            // Beds grow with the persons but never shrink here: from 2 to 4 persons adds 2 beds,
            // from 4 to 2 leaves them.
            if (per > before)
                p.replace(q("beds"), value(p.number(q("beds")) + decimal(per - before)));
            for (int i = 1; i <= 9; ++i)
                p.replace(q("children") + QString::number(i),
                          value(decimal(booking_record::integer_of(r.text(q("children") + QString::number(i))).value_or(0))));
            for (const char* f : {"d12", "d34", "d56"})
                p.replace(q(f), value(decimal(booking_record::integer_of(text(f)).value_or(0))));
            p.replace(q("private"), value(text("private") == u"Y"));
            p.replace(q("mix"), value(text("mix") == u"Y"));
            reallocate_due = true;
        }
        changes += label("number") + u' ' + text("per") + q(" (") + QString::number(before) + u')' +
                   (apply ? QString() : q(" NO AUTOMATIC action - multiple paths or split")) + q("\r\n");
    }
    if (booking_record::decimal_of(text("total")) != h.number(q("bvalue")))
        changes += label("bvalue") + u' ' + text("total") + q(" (") + QString::fromStdString(h.number(q("bvalue")).rescale(2).to_string()) +
                   q(") NO AUTOMATIC action\r\n");
    if (h.text(q("pinadi")) != token)
        changes += label("pinadi") + q("\r\n");  // the token itself is never written out
    // Trailing blanks are no change. The line is built before the replace, while the old name can
    // still be read.
    if (xbase::rtrim(match) != xbase::rtrim(h.text(q("match1")))) {
        changes += label("match1") + u' ' + match + q(" (") + xbase::rtrim(h.text(q("match1"))) + q(") GUEST NOT CHANGED\r\n");
        h.replace(q("match1"), value(match));
    }
    const QString now_shown = xbase::ttoc(xbase::datetime::from_qdatetime(os::clock::now()), shown);
    // A text already in the memo is not added again, so the same message sent twice leaves one
    // entry.
    if (const QString txt = text("txt"); !txt.isEmpty() && !h.text(q("memo")).contains(txt, Qt::CaseInsensitive)) {
        h.replace(q("memo"), value::memo(q("WEB/GUEST ") + now_shown + q(":\r\n") + txt + q("\r\n") + h.text(q("memo"))));
        changes += label("memo") + u' ' + txt + q("\r\n");
    }
    // Must precede regcodeuser, which reads regcode from the head to find the type's flags.
    h.replace(q("regcode"), value(run.hand_over_members().modifyregcode));
    owner.regcodeuser();
    // Runs once dates, persons, private and mix are in place, because the choice of template reads
    // the path, and before change_list takes its copy of the lines.
    if (reallocate_due) {
        reallocate(changes);
        owner.create_journal_modify();
    }
    change_list = modify_changes{now_shown, changes, text("mail_body") + q("\r\n\r\n") + h.text(q("in_mail"))};
    write_change_list();
    h.replace(q("user"), value(state().user.g_user));
    h.replace(q("cdate"), value(xbase::datetime::from_qdatetime(os::clock::now())));
}

void booking_import::impl::write_change_list()
{
    // change_list must have been filled before this call. Old mail text sits in its own member, so
    // writing again replaces the list instead of stacking a second one.
    const modify_changes& c = *change_list;
    const QString listed = c.lines.isEmpty() ? QString() : q("MODIFICATIONS ") + c.stamp + q("\r\n") + c.lines + q("\r\n");
    head().replace(q("in_mail"), value::memo(listed + c.behind));
}

// The single path's rooms allocated again by its template; the modification keeps its type.
void booking_import::impl::reallocate(QString& changes)
{
    db::cursor& p = path();
    if (conn_text("template1").trimmed().isEmpty() || head().text(q("store")) != u"Y") {
        changes += q("NO AUTOMATIC ROOM ALLOCATION CONFIGURED\r\n");
        return;
    }
    const int types = framework::room_type_count(state().inst.g_rtex);
    // One character per room type: index 0 is type 1 with code 1, index 9 is type 10 with code A.
    static const char* const codes = "123456789ABCDEF";
    int requested = 0;
    QString tpl;
    // Counts the requested room types, but only the first one found chooses the template.
    for (int i = 0; i < types; ++i)
        if (p.number(q("rtr") + QString::number(i + 1)) > decimal(0) && requested++ == 0)
            tpl = owner.select_template(QString(QChar::fromLatin1(codes[i]))).trimmed();
    const QString named = text("template");
    if (!named.isEmpty())
        tpl = run.session().padded(q("s_roompa"), q("descript"), named).trimmed();  // a room template by its name
    if (tpl.isEmpty())
        tpl = configured_template();
    const auto no_allocation = [&](const char* line) {
        changes += q(line) + q("\r\n");
        tell_no_room();
    };
    // Several room types without a named template leave no single choice; a named template settles
    // it.
    if (named == u"*conflict" || (requested > 1 && named.isEmpty())) {
        no_allocation("NO AUTOMATIC ROOM ALLOCATION TEMPLATE FOUND");
        return;
    }
    if (!allocate_by_template(tpl)) {
        no_allocation(failed_allocation_line);
        return;
    }
    rooms_allocated = true;  // a save the room rule refuses stores the change without them
}

}  // namespace engines::sync

#include "engines/money/desk_day.h"

#include "data/schema_loader.h"
#include "engines/money/desk_booking.h"
#include "engines/money/desk_shift.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/text_literal.h"

namespace engines::money::desk_day {

namespace {

using xbase::s;

QString slot(const QString& control, int from, int length) { return control.mid(from - 1, length); }

// The write of a closing asks for one more round when the shift's last head is not the one
// looked at before the locks (a head booked in between).
const QString again = QStringLiteral("\x01again");

}  // namespace

report_code report_code::of(const QString& control)
{
    report_code r;
    r.name = xbase::rtrim(slot(control, 1, 10));
    r.folder = !slot(control, 11, 1).trimmed().isEmpty();
    r.selection = slot(control, 12, 1).trimmed();
    r.pdf_folder[0] = slot(control, 21, 10).trimmed();
    r.pdf_each[0] = slot(control, 31, 1) == u"N";
    r.pdf_folder[1] = slot(control, 41, 10).trimmed();
    r.pdf_each[1] = slot(control, 51, 1) == u"N";
    return r;
}

QStringList journal_desks(db::cursor& heads, const QString& journal, int limit)
{
    QStringList desks;
    db::order_guard keep(&heads);
    heads.set_order(s("lkey"));
    const QString code = heads.padded(s("journal"), journal);
    QString key = heads.key_of({journal, QString()});
    // One search per desk: the first head after the last desk found (journal + desk + the
    // highest character).
    for (int searches = 0; searches < limit; ++searches) {
        heads.seek(key);
        if (heads.eof() || heads.text(s("journal")) != code)
            break;
        const QString desk = heads.text(s("jposno"));
        desks << desk;
        key = heads.key_of({journal, desk}) + QChar(0xff);
    }
    return desks;
}

bool shift_printable(const QString& typed, const QString& counter_text)
{
    // the shift numbers as the heads store them (jdayno); the counter's text goes on with its state
    static const int shift_w = data::schema_loader::declared_width(s("s_jhead"), s("jdayno"));
    const QString shift = xbase::padr(typed, shift_w);
    const QString counter = xbase::padr(counter_text, shift_w);
    if (counter_text.trimmed().isEmpty())
        return false;  // a desk without counter row has no shift to print
    if (shift > counter)
        return false;
    return !(shift == counter && !desk_shift::is_closed(counter_text));
}

long long head_for_z(db::cursor& heads, const QString& journal, const QString& desk, const QString& jdayno)
{
    db::order_guard keep(&heads);
    heads.set_order(s("lkey"));
    const QString code = heads.padded(s("journal"), journal), pos = heads.padded(s("jposno"), desk);
    heads.seek(heads.key_of({journal, desk}) + s("999"));  // past the desk's last posting number
    if (heads.eof()) {
        if (!heads.go_bottom())
            return 0;
    } else if (!heads.skip(-1) || heads.bof()) {
        return 0;
    }
    if (heads.text(s("journal")) != code || heads.text(s("jposno")) != pos)
        return 0;
    if (heads.text(s("jdayno")) != heads.padded(s("jdayno"), jdayno) || heads.number(s("jblockno")).to_int() != 0)
        return 0;
    return heads.recno();
}

closing_outcome day_closing::close(const QString& desk_code, bool reopen)
{
    closing_outcome out;
    const QString desk = desk_code.trimmed();
    // No desk, or a desk that never had its counter row: nothing is closed (and no row made).
    if (!desk_shift::is_desk(desk) || !n_.number(desk_shift::desk_row(desk))) {
        out.told = framework::outcome::refusal(s("msgbox19"));
        return out;
    }
    db::cursor& c = n_.c_number();
    const long long desk_rec = c.recno();
    const QString journal = n_.number(desk_shift::journal_row()) ? c.text(s("anumber")).left(2) : s("  ");
    db::cursor* heads = s_.find(s("s_jhead"));
    if (!heads)
        heads = &s_.open(s("s_jhead"));

    // The shift's last head as it stands before the locks; the write looks again under them
    // (no head of the desk can be booked while its row is locked).
    for (int round = 0; round < 3; ++round) {
        c.go_record(desk_rec);
        c.refresh_row();
        const QString shift = desk_shift::jdayno(c.text(s("anumber")));
        const long long head_rec = head_for_z(*heads, journal, desk, shift);

        desk_event e;
        e.desk = desk;
        e.draws_numbers = false;
        e.needs_journal = false;
        e.on_closed = desk_event::closed_desk::refuse;
        e.draw_z = head_rec != 0;
        e.head = head_rec ? heads : nullptr;
        e.head_recno = head_rec;
        QString closed_shift, next;
        long long z = 0;
        e.write = [&](const desk_numbers& nb) -> QString {
            c.go_record(desk_rec);
            const QString anumber = c.text(s("anumber"));  // read afresh under the lock
            closed_shift = desk_shift::jdayno(anumber);
            next = desk_shift::closed(anumber);
            if (reopen)
                next = desk_shift::advance(next, nb.at, booking_.state().inst.g_jdayno);
            c.replace(s("anumber"), next);
            const long long now_rec = head_for_z(*heads, journal, desk, closed_shift);
            if (now_rec != head_rec)
                return again;
            if (head_rec) {
                heads->go_record(head_rec);
                heads->refresh_row();
                heads->replace(s("jblockno"), xbase::decimal(nb.z_row));
                z = nb.z_row - desk_shift::z_base;
            }
            return {};
        };
        if (head_rec)
            e.tables = {heads};
        const desk_outcome o = booking_.book(e);
        if (o) {
            out.ok = true;
            out.anumber = xbase::rtrim(next);
            out.closed_shift = closed_shift;
            out.z = z;
            return out;
        }
        if (o.why() == again)
            continue;
        if (o.why() == u"msgbox29")
            out.told = o.failure(s("msgbox21"));  // closed on another workstation meanwhile
        else if (o.locked)
            out.told = o.failure(s("msgbox19"));
        else
            out.told = o.failure();
        return out;
    }
    out.told = framework::outcome::refusal(s("msgbox15")).because(s("msgbox1519"));
    return out;
}

}  // namespace desk_day

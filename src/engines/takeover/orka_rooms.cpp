#include "engines/takeover/orka_rooms.h"

#include <functional>
#include <memory>

#include <QSet>

#include "engines/availability/croom_master_check.h"
#include "engines/availability/room_master_check.h"
#include "engines/takeover/orka_run.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/structure_update.h"
#include "platform/db/table_hold.h"
#include "platform/os/clock.h"

namespace engines::takeover {

namespace {

using xbase::value;

// The master held for the whole step, or the step's message; none is held then.
std::unique_ptr<db::table_hold> hold(orka_context& c, const QString& table, const QString& refused)
{
    std::unique_ptr<db::table_hold> h;
    try {
        h = db::table_hold::try_take(c.session(), table, db::table_hold::kind::exclusive);
    } catch (const db::error&) {
        h.reset();
    }
    if (!h)
        c.fail(refused);
    return h;
}

using engines_series = std::vector<QString>;
// own01 .. own10, the slot flags the takeover marks.
engines_series own_fields()
{
    engines_series f;
    for (int i = 1; i <= 10; ++i)
        f.push_back(QStringLiteral("own%1").arg(i, 2, 10, QLatin1Char('0')));
    return f;
}

// The house's rows of `table` gone for good, of every house the marked ones with them.
void clear_house(orka_context& c, const QString& table)
{
    c.session().execute(QStringLiteral("DELETE FROM %1 WHERE org = ? AND firm = ?").arg(table), {value(c.org), value(c.firm)});
    db::structure_update::pack_table(c.session(), table);
}

// The rows of 0101 of one kind: meeting rooms (column Z = 1) or rooms, active ones only
// (sort number AP above 0).
bool of_kind(const QStringList& row, bool meeting)
{
    if (orka::amount_cents(orka::cell(row, u"AP")).value_or(0) <= 0)
        return false;
    return (orka::whole_number(orka::cell(row, u"Z")).value_or(0) == 1) == meeting;
}

// What a master step does with one row of its kind: true when it appended a row.
using row_step = std::function<bool(const QStringList& row)>;

// A master of the house that the room steps replace: its table, the alias the step opens it
// under, the message when another program holds it, how a booking of one of its rows names
// it, and the message when the house's rows are kept (%1 the cause).
struct master {
    QString table, alias, refused;
    QString (*booked_by)(db::session&, const framework::house_key& house, const QString& code);
    const char* field;
    QString booked;  // %1 the row, %2 the reservation
    QString kept;    // %1 the cause
};

// A row of the house's master that a booking still names, told as the step's message; empty
// when no row is booked. The rows of a booked master stay: a booked room is never deleted.
QString first_booked(orka_context& c, const master& m)
{
    db::session& s = c.session();
    QStringList codes;
    s.read_cells(QStringLiteral("SELECT %1 FROM %2 WHERE org = ? AND firm = ? ORDER BY %1").arg(QString::fromLatin1(m.field), m.table),
                 {value(c.org), value(c.firm)}, [&](const db::session::cells& r) {
                     codes << r.text(0);
                     return true;
                 });
    for (const QString& code : codes)
        if (const QString reg = m.booked_by(s, framework::house_key(c.org, c.firm), code); !reg.isEmpty())
            return m.booked.arg(code.trimmed(), reg.trimmed());
    return {};
}

// The frame of the room and meeting-room steps: the master held for the step (else its
// `refused` message), the rows of 0101 loaded, the house's rows of the master gone unless a
// booking still names one, the master open under its alias; `begin` makes the step of one
// row on it, which runs for each active row of the kind, the rows saved in batches; the alias
// closed at the end.
void master_step(orka_context& c, const master& m, bool meeting, const std::function<row_step(db::cursor&)>& begin)
{
    const auto held = hold(c, m.table, m.refused);
    if (!held)
        return;
    const auto rows = c.load(QStringLiteral("0101.tra"), orka::drop::edges);
    if (!rows)
        return;
    if (const QString booked = first_booked(c, m); !booked.isEmpty()) {
        c.fail(booked);
        return;
    }
    db::session& s = c.session();
    const QString& alias = m.alias;
    try {
        clear_house(c, m.table);
    } catch (const db::error& e) {  // a booking another program stored meanwhile
        c.fail(m.kept.arg(e.message()));
        return;
    }
    db::cursor& r = s.open(m.table, alias);
    const row_step step = begin(r);
    orka_batch batch(s);
    const auto save = [&] { r.save(); };
    for (const QStringList& row : *rows)
        if (of_kind(row, meeting) && step(row))
            batch.row(save);
    batch.finish(save);
    s.close(alias);
}

}  // namespace

void orka_rooms::rooms(orka_context& c)
{
    static const master rooms_master{QStringLiteral("s_room"), QStringLiteral("orka_room"),
                                     QStringLiteral("Room wird von anderen Programmen/Benutzern verwendet!"),
                                     &engines::availability::room_master_check::booked_by, "room",
                                     QStringLiteral("Zimmer %1 ist gebucht (Reservierung %2): der Zimmerstamm bleibt, wie er war!"),
                                     QStringLiteral("Der Zimmerstamm bleibt, wie er war: %1")};
    master_step(c, rooms_master, false, [&c](db::cursor& r) -> row_step {
        const int f_org = r.index_of(QStringLiteral("org")), f_firm = r.index_of(QStringLiteral("firm")),
                  f_room = r.index_of(QStringLiteral("room")), f_bed = r.index_of(QStringLiteral("bed")),
                  f_spare = r.index_of(QStringLiteral("sparebed")), f_rtype = r.index_of(QStringLiteral("rtype")),
                  f_rt = r.index_of(QStringLiteral("rt")), f_bg = r.index_of(QStringLiteral("bgcolor")),
                  f_user = r.index_of(QStringLiteral("user")), f_wdate = r.index_of(QStringLiteral("wdate"));
        const value now(os::clock::now_value());
        return [&c, &r, f_org, f_firm, f_room, f_bed, f_spare, f_rtype, f_rt, f_bg, f_user, f_wdate, now,
                taken = QSet<QString>()](const QStringList& row) mutable {
            const auto number = orka::room_number(orka::cell(row, u"C"), c.options().four ? 4 : 3);
            if (!number) {
                c.errors.line(QStringLiteral("Zimmerstamm-Übernahme - Zimmernummer ungültig: ") + orka::cell(row, u"C").trimmed());
                return false;
            }
            const QString key = r.padded(QStringLiteral("room"), *number);
            if (taken.contains(key)) {
                c.errors.line(QStringLiteral("Zimmerstamm-Übernahme - Zimmer mehrfach: ") + *number);
                return false;
            }
            taken.insert(key);
            long long beds = orka::whole_number(orka::cell(row, u"D")).value_or(0);
            long long spare = orka::whole_number(orka::cell(row, u"F")).value_or(0);
            if (beds < 0 || beds > 999 || spare < 0 || spare > 999) {
                c.errors.line(QStringLiteral("Zimmerstamm-Übernahme - Bettenzahl ungültig: ") + *number);
                beds = std::clamp(beds, 0LL, 999LL);
                spare = std::clamp(spare, 0LL, 999LL);
            }
            const orka::room_type t = orka::room_type_of(beds);
            r.append({{f_org, value(c.org)},
                      {f_firm, value(c.firm)},
                      {f_room, value(*number)},
                      {f_bed, value(xbase::decimal(beds))},
                      {f_spare, value(xbase::decimal(spare))},
                      {f_rtype, value(t.rtype)},
                      {f_rt, value(xbase::decimal(t.rt))},
                      {f_bg, value(xbase::decimal(16777215))},
                      {f_user, value(QStringLiteral("*CON"))},
                      {f_wdate, now}});
            return true;
        };
    });
}

void orka_rooms::crooms(orka_context& c)
{
    static const master crooms_master{QStringLiteral("s_croom"), QStringLiteral("orka_croom"),
                                      QStringLiteral("MeetingRoom wird von anderen Programmen/Benutzern verwendet!"),
                                      &engines::availability::croom_master_check::booked_by, "croom",
                                      QStringLiteral("Tagungsraum %1 ist gebucht (Reservierung %2): der Tagungsraumstamm bleibt, wie er war!"),
                                      QStringLiteral("Der Tagungsraumstamm bleibt, wie er war: %1")};
    master_step(c, crooms_master, true, [&c](db::cursor& r) -> row_step {
        const int f_org = r.index_of(QStringLiteral("org")), f_firm = r.index_of(QStringLiteral("firm")),
                  f_croom = r.index_of(QStringLiteral("croom")), f_h = r.index_of(QStringLiteral("hierarchy")),
                  f_desc = r.index_of(QStringLiteral("descript")), f_user = r.index_of(QStringLiteral("user")),
                  f_wdate = r.index_of(QStringLiteral("wdate"));
        const value now(os::clock::now_value());
        return [&c, &r, f_org, f_firm, f_croom, f_h, f_desc, f_user, f_wdate, now, taken = QSet<QString>()](const QStringList& row) mutable {
            const auto number = orka::room_number(orka::cell(row, u"C"), 3);
            if (!number) {
                c.errors.line(QStringLiteral("Tagungsraumstamm-Übernahme - Raumnummer ungültig: ") + orka::cell(row, u"C").trimmed());
                return false;
            }
            // the master's key is unique: a second row of a number cannot be stored beside the first
            const QString key = r.padded(QStringLiteral("croom"), *number);
            if (taken.contains(key)) {
                c.errors.line(QStringLiteral("Tagungsraumstamm-Übernahme - Raum mehrfach: ") + *number);
                return false;
            }
            taken.insert(key);
            r.append({{f_org, value(c.org)},
                      {f_firm, value(c.firm)},
                      {f_croom, value(*number)},
                      {f_h, value(QStringLiteral("0"))},
                      {f_desc, value(*number)},
                      {f_user, value(QStringLiteral("*CONV"))},
                      {f_wdate, now}});
            return true;
        };
    });
}

void orka_rooms::resercroom(orka_context& c, db::cursor& reser_cr, const QString& ident, const QString& reg, const QStringList& row)
{
    const auto number = orka::room_number(orka::cell(row, u"A"), 3, true);
    if (!number) {
        c.errors.line(QStringLiteral("Raumnummer ungültig: ") + orka::cell(row, u"A").trimmed() + QStringLiteral(" Reg.: ") + reg);
        return;
    }
    const QString croom = reser_cr.padded(QStringLiteral("croom"), *number);
    long long known = 0;
    c.session().read_cells(QStringLiteral("SELECT COUNT(*) FROM s_croom WHERE org = ? AND firm = ? AND croom = ?"),
                           {value(c.org), value(c.firm), value(croom)}, [&](const db::session::cells& r) {
                               known = r.number(0).to_int();
                               return false;
                           });
    if (!known)
        c.errors.line(QStringLiteral("Raum nicht im Raumstamm: ") + number->trimmed() + QStringLiteral(" Reg.: ") + reg);
    const xbase::date first = orka::getdate(orka::cell(row, u"E")), last = orka::getdate(orka::cell(row, u"F"));
    const QString start = orka::cell(row, u"R"), end = orka::cell(row, u"S");
    if (first == last) {
        writecroom(c, reser_cr, ident, croom, first, last, start, end);
        return;
    }
    writecroom(c, reser_cr, ident, croom, first, first, start, u"23:59:59");
    if (!first.empty() && !last.empty() && last.jdn() - first.jdn() > 1)
        writecroom(c, reser_cr, ident, croom, first.add_days(1), last.add_days(-1), u"00:00:00", u"23:59:59");
    writecroom(c, reser_cr, ident, croom, last, last, u"00:00:00", end);
}

void orka_rooms::writecroom(orka_context& c, db::cursor& reser_cr, const QString& ident, const QString& croom, const xbase::date& from,
                            const xbase::date& to, QStringView start, QStringView end)
{
    static const engines_series own = own_fields();
    QString flags(10, u' ');
    if (reser_cr.seek_fields({value(c.org), value(c.firm), value(ident), value(from), value(to), value(croom)}, db::seek_mode::exact)) {
        for (int i = 0; i < 10; ++i)
            if (const QString t = reser_cr.text(own[size_t(i)]); !t.isEmpty())
                flags[i] = t[0];
    } else {
        reser_cr.append({{reser_cr.index_of(QStringLiteral("org")), value(c.org)},
                         {reser_cr.index_of(QStringLiteral("firm")), value(c.firm)},
                         {reser_cr.index_of(QStringLiteral("ident")), value(ident)},
                         {reser_cr.index_of(QStringLiteral("croom")), value(croom)},
                         {reser_cr.index_of(QStringLiteral("attcroom")), value(croom)},
                         {reser_cr.index_of(QStringLiteral("period1")), value(from)},
                         {reser_cr.index_of(QStringLiteral("period2")), value(to)},
                         {reser_cr.index_of(QStringLiteral("hierarchy")), value(QStringLiteral("0"))},
                         {reser_cr.index_of(QStringLiteral("info")), value::memo(orka::slot_info(start, end))},
                         {reser_cr.index_of(QStringLiteral("user")), value(QStringLiteral("*CONV"))},
                         {reser_cr.index_of(QStringLiteral("wdate")), value(os::clock::now_value())}});
    }
    const QString marked = orka::mark_slots(flags, start, end);
    for (int i = 0; i < 10; ++i)
        if (marked[i] != flags[i])
            reser_cr.replace(own[size_t(i)], value(QString(marked[i])));
    reser_cr.save();
}

}  // namespace engines::takeover

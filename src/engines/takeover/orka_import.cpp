/*
 * Replaces a house's reservation data with the content of the export files, in two halves. prepare
 * reads counters and files, takes the table holds, deletes the old data and hands the loaded rows
 * on in a prepared object. reser then joins heads with stay segments, drives the impl's steps
 * reservation by reservation and posts the open items. The order inside prepare matters: the
 * checks, loads and holds come before the deletion. The holds live in the impl, so the tables stay
 * held until the prepared object is destroyed.
 */
#include "engines/takeover/orka_import.h"

#include "engines/availability/room_booking_check.h"
#include "engines/takeover/orka_import_impl.h"
#include "engines/takeover/orka_postings.h"
#include "engines/takeover/orka_run.h"
#include "engines/takeover/orka_text.h"
#include "framework/globals.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/table_hold.h"
#include "platform/db/trigger_set.h"

namespace engines::takeover {

namespace {

using xbase::value;

QString q(const char* t) { return QString::fromUtf8(t); }

// The tables the import holds, in the order it takes them, with what a desk is told when
// another program has one open.
struct held_table {
    const char* table;
    const char* refused;
};
const held_table held_tables[] = {
    {"s_reser", "Reservierung wird von anderen Programmen/Benutzern verwendet!"},
    {"s_dates", "Termine werden von anderem Programmen/Benutzern verwendet!"},
    {"s_reser_p", "Pfade werden von anderem Programmen/Benutzern verwendet!"},
    {"s_reser_d", "Res.-Datum werden von anderem Programmen/Benutzern verwendet!"},
    {"s_reser_bo", "Res.-Verpfl. werden von anderem Programmen/Benutzern verwendet!"},
    {"s_reser_hq", "Res.-Zimmerbel. werden von anderem Programmen/Benutzern verwendet!"},
    {"s_jhead", "Rechnungen werden von anderem Programmen/Benutzern verwendet!"},
    {"s_journal", "Journal wird von anderem Programmen/Benutzern verwendet!"},
    {"s_guest", "Gästestamm wird von anderem Programmen/Benutzern verwendet!"},  // shared
    {"s_reser_cr", "Res.Tagungsräume wird von anderem Programmen/Benutzern verwendet!"},
    {"s_guest_st", "Guest History wird von anderen Programmen/Benutzern verwendet!"},
    {"s_reser_pr", "s_reser_pr wird von anderen Programmen/Benutzern verwendet!"},
};

// The holds of the step, or none with the message of the first table held elsewhere. The
// guest file stays shared: only a program holding it alone refuses it.
std::optional<std::vector<std::unique_ptr<db::table_hold>>> hold_tables(orka_context& c)
{
    // Leaving early destroys this vector and with it the hold objects taken so far.
    std::vector<std::unique_ptr<db::table_hold>> holds;
    for (const held_table& t : held_tables) {
        const QString table = q(t.table);
        std::unique_ptr<db::table_hold> h;
        bool refused = false;
        try {
            // The guest table is opened and closed again as a mere test, so it yields no hold
            // object. For the other tables a null result is a refusal, and a store error counts as
            // one for any table.
            if (table == u"s_guest")
                c.session().open(table, q("orka_guest_check"));
            else
                h = db::table_hold::try_take(c.session(), table, db::table_hold::kind::exclusive);
            refused = table != u"s_guest" && !h;
        } catch (const db::error&) {
            refused = true;
        }
        if (c.session().is_open(q("orka_guest_check")))
            c.session().close(q("orka_guest_check"));
        if (refused) {
            c.fail(q(t.refused));
            return std::nullopt;
        }
        if (h)
            holds.push_back(std::move(h));
    }
    return holds;
}

// Every counter the step draws from, read before anything goes: the guest counter under the
// guest form's name, the journal counter when postings follow.
bool counters_ready(orka_context& c)
{
    nelv guests(c.session(), {q("s_guest"), true, c.org, c.firm});
    guests.init();
    if (!guests.number(q("guest"))) {
        c.fail(q("Gästestamm Nummernkreis nicht lesbar!"));
        return false;
    }
    // The journal counter is needed by the postings alone, so with both options off an unreadable
    // one does not stop the import.
    if (!c.options().prepayments && !c.options().receivables)
        return true;
    nelv own(c.session(), {q("w_hqorka"), true, c.org, c.firm});
    own.init();
    if (!own.number(q("journalno"))) {
        c.fail(q("Journal Nummernkreis (journalno) nicht lesbar!"));
        return false;
    }
    return true;
}

// To be called once the files are loaded and the tables held, since nothing here keeps a copy of
// the rows.
void delete_old_data(orka_context& c)
{
    db::session& s = c.session();
    const std::vector<value> house{value(c.org), value(c.firm)};
    for (const char* t : {"s_reser", "s_reser_p", "s_reser_d", "s_reser_bo", "s_reser_hq", "s_reser_pr", "s_reser_cr", "s_dates",
                          "s_jhead", "s_journal"})
        s.execute(q("DELETE FROM %1 WHERE org = ? AND firm = ?").arg(q(t)), house);
    // This table names its house columns orgc and firmc, so it needs a statement of its own.
    s.execute(q("DELETE FROM s_guest_st WHERE orgc = ? AND firmc = ?"), house);
    c.progress(q("Ready: old data deleted!"));
}

}  // namespace

orka_import::impl::impl(orka_context& ctx_) : c(ctx_), s(ctx_.session()) {}

// hq and ctx may still refer to the import's cursors, so they go before the aliases are closed.
// The holds are a member and go after this body has run.
orka_import::impl::~impl()
{
    hq.reset();
    ctx.reset();
    for (const QString& alias : opened)
        s.close(alias);
}

// The maps hold pointers to rows inside the loaded vectors, so the files have to be complete
// before this runs, and the vectors must stay unchanged as long as the maps are used. A number
// that does not parse is filed under 0; of several catalogue rows with one key the first wins.
void orka_import::impl::index_rows()
{
    const auto number = [](const QString& t) { return orka::whole_number(t).value_or(0); };
    for (const QStringList& r : o0104)
        services[number(orka::cell(r, u"A"))].push_back(&r);
    for (const QStringList& r : o0107)
        occupancy[number(orka::cell(r, u"D"))].push_back(&r);
    for (const QStringList& r : o0111)
        notes[number(orka::cell(r, u"A"))].push_back(&r);
    for (const QStringList& r : o0003)
        if (const QString a = orka::cell(r, u"A").trimmed(); !catalogue.contains(a))
            catalogue.insert(a, &r);
}

std::vector<QString> orka_import::house_idents(db::session& s, const framework::house_key& house)
{
    const QString &org = house.org(), &firm = house.firm();
    std::vector<QString> out;
    s.read_cells(q("SELECT ident FROM s_reser WHERE org = ? AND firm = ? ORDER BY ident"), {value(org), value(firm)},
                 [&](const db::session::cells& r) {
                     out.push_back(r.text(0));
                     return true;
                 });
    return out;
}

namespace {

// The reservations of the segment set, head by head; what a failed batch wrote stays.
void write_reservations(orka_import::impl& d, const orka::segment_set& set)
{
    // taken over as the other program held them: a room it filled beyond its beds stays so
    // (the capacity test waived, as the update pass saves them); a bed held twice is refused
    std::optional<engines::availability::room_booking_check::capacity_override> as_held;
    // The waiver is taken only when the rule is installed in the session, and it ends with this
    // function, before the postings.
    if (const db::trigger_set* rules = d.s.options().triggers.get(); rules && rules->has_rule(engines::availability::room_booking_check::rule_name))
        as_held.emplace(d.s);
    // The 100 counts reservations, not segments: batch.row is called after a finished head, so a
    // batch does not split a reservation.
    orka_batch batch(d.s, 100);
    const auto save = [&] { d.s.save(d.written()); };
    long long previous = -1;
    for (const orka::segment_row& row : set.rows) {
        // A change of number closes the open reservation and starts the next, so rows of one
        // number must stand together. Rows 7, 7, 9 give head 7, two segments, finish 7, head 9 and
        // one segment; the finish of 9 comes after the loop, and batch.finish stores it.
        if (row.number != previous) {
            if (previous != -1) {
                d.resertreser();
                batch.row(save);
            }
            d.reserpreser(row);
        }
        d.reserppath(row);
        d.resertpath();
        previous = row.number;
    }
    if (previous != -1)
        d.resertreser();
    batch.finish(save);
}

// The open items of 0050: the prepayments tied to their reservations, then the receivables.
void post_open_items(orka_context& c, const std::vector<QStringList>& o0050)
{
    orka_postings p(c);
    if (c.options().prepayments)
        for (const orka::open_item& item : orka::prepayment_rows(o0050))
            p.prepayment(item.row);
    if (c.options().receivables)
        for (const orka::open_item& item : orka::receivable_rows(o0050))
            p.receivable(item.row, item.renr);
}

}  // namespace

// Defined here, where impl is a complete type: the header merely declares it, and unique_ptr needs
// the full type to delete it.
orka_import::prepared::prepared() = default;
orka_import::prepared::prepared(std::unique_ptr<impl> d) : d_(std::move(d)) {}
orka_import::prepared::prepared(prepared&&) noexcept = default;
orka_import::prepared& orka_import::prepared::operator=(prepared&&) noexcept = default;
orka_import::prepared::~prepared() = default;

orka_import::prepared orka_import::prepare(orka_context& c)
{
    // A failure here or at any later check returns an empty prepared, which reser takes as nothing
    // to do, and the old data is still there.
    if (!counters_ready(c))
        return {};
    auto d = std::make_unique<impl>(c);
    // every file read before anything goes
    const struct {
        const char* name;
        orka::drop rule;
        std::vector<QStringList>* rows;
    } files[] = {{"0100.tra", orka::drop::zero_a, &d->o0100}, {"0112.tra", orka::drop::zero_f, &d->o0112},
                 {"0107.tra", orka::drop::empty_d, &d->o0107}, {"0111.tra", orka::drop::none, &d->o0111},
                 {"0104.tra", orka::drop::none, &d->o0104},    {"0003.tra", orka::drop::none, &d->o0003}};
    for (const auto& f : files) {
        auto rows = c.load(q(f.name), f.rule);
        if (!rows)
            return {};
        *f.rows = std::move(*rows);
    }
    // o0050 stays unset when neither option is on, and reser then skips the postings.
    if (c.options().prepayments || c.options().receivables) {
        d->o0050 = c.load(q("0050.tra"), orka::drop::edges);
        if (!d->o0050)
            return {};
    }
    auto holds = hold_tables(c);
    if (!holds)
        return {};
    d->holds = std::move(*holds);
    delete_old_data(c);
    return prepared(std::move(d));
}

// p is taken by value, so the impl with its cursors and holds goes when the call is over, also
// after a failure.
void orka_import::reser(orka_context& c, prepared p)
{
    impl* d = p.get();
    if (!d)
        return;
    d->make_engine();
    d->index_rows();
    d->read_house();
    const orka::segment_set set = orka::join_segments(d->o0100, d->o0112, c.options().departure);
    for (const QString& problem : set.problems)
        c.errors.line(problem);
    try {
        write_reservations(*d, set);
        // the work tables go with their step
        for (auto* rows : {&d->o0100, &d->o0112, &d->o0107, &d->o0111, &d->o0104, &d->o0003})
            std::vector<QStringList>().swap(*rows);
        // The rows behind the index maps are gone by now; the postings work from 0050 alone. A
        // store error while the reservations are written jumps past this point, so nothing is
        // posted then.
        if (d->o0050)
            post_open_items(c, *d->o0050);
    } catch (const db::error& e) {
        // a write the store refused ends the step; what was stored before stays
        c.fail(q("Die Reservierungen wurden nicht vollständig übernommen: ") + e.message());
    }
}

void orka_import::reser(orka_context& c) { reser(c, prepare(c)); }

}  // namespace engines::takeover

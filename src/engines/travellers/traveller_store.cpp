/*
 * Loads the traveller rows of one reservation as a main guest and a list of further travellers,
 * and writes such a set back. Loading first takes a text stamp of the rows; saving takes it again
 * inside its transaction and writes nothing when the two differ, unless the caller overwrites or
 * gave no stamp. Changes are buffered until one save ahead of the commit. Both ways use a cursor
 * that stays open in the session, so scopes are cleared and failed changes reverted.
 */
#include "engines/travellers/traveller_store.h"

#include <algorithm>

#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace engines::travellers {

namespace {

const QString table = QStringLiteral("s_reser_pa");
const QString alias = QStringLiteral("pa_store");
const QString guests = QStringLiteral("pa_guest");

// The values follow the question marks of both queries below: org, firm, then ident padded for its
// column.
std::vector<xbase::value> params(const db::session& s, const framework::house_key& house, const QString& ident)
{
    return {xbase::value(house.org()), xbase::value(house.firm()), xbase::value(s.padded(table, QStringLiteral("ident"), ident))};
}

// An empty date becomes an empty date-time instead of passing through from_parts, and a value that
// is no date goes on unchanged. load turns the date-times back into days.
xbase::value as_stamp(const xbase::value& v)
{
    // arrival and departure are days in the form, date-times at midnight in the table
    if (v.is_date())
        return v.as_date().empty() ? xbase::value(xbase::datetime()) : xbase::value(xbase::datetime::from_parts(v.as_date()));
    return v;
}

}  // namespace

traveller_store::traveller_store(db::session& s) : s_(s) {}

static db::cursor& open_store(db::session& s, const QString& name, const QString& as, const QString& order)
{
    db::cursor& c = s.is_open(as) ? s.at(as) : s.open(name, as, db::buffering::table);
    c.set_order(order);
    return c;
}

QString traveller_store::stamp(const framework::house_key& house, const QString& ident)
{
    QString out;
    s_.read_rows(QStringLiteral("SELECT no, user, wdate, cdate FROM s_reser_pa WHERE org = ? AND firm = ? AND ident = ? ORDER BY no"),
                 params(s_, house, ident), [&out](const std::vector<xbase::value>& row) {
                     // A null adds nothing but its bar, so the four places stay apart: number 2,
                     // user AB and two nulls give 2|AB|||; for that row.
                     for (const xbase::value& v : row)
                         out += (v.is_null() ? QString() : xbase::to_text(v)) + u'|';
                     out += u';';
                     return true;
                 });
    return out;
}

traveller_store::loaded traveller_store::load(const framework::house_key& house, const QString& ident)
{
    const QString &org = house.org(), &firm = house.firm();
    loaded out;
    // Taken before the rows are read: a write that falls between the two then shows as a
    // difference at save, while the other order would hide it.
    out.stamp = stamp(framework::house_key(org, firm), ident);
    db::cursor& c = open_store(s_, table, alias, QStringLiteral("lkey"));
    c.set_scope(c.key_of({org, firm, ident}));
    for (c.go_top(); !c.eof(); c.skip()) {
        traveller t;
        t.no = int(c.get_integer(c.field_index(QStringLiteral("no"))));
        const QStringList& names = t.no == 1 ? traveller_rules::main_fields() : traveller_rules::further_fields();
        for (const QString& f : names) {
            xbase::value v = c.get(f);
            if ((f == u"arrival" || f == u"departure") && v.is_datetime())
                v = v.as_datetime().empty() ? xbase::value(xbase::date()) : xbase::value(v.as_datetime().to_date());
            t.set(f, v);
        }
        if (t.no == 1)
            out.main = std::move(t);
        else if (t.no > 1)
            out.further.push_back(std::move(t));
    }
    // save seeks on this same cursor, and a scope left behind would confine it to the reservation
    // loaded here.
    c.clear_scopes();
    return out;
}

traveller_store::result traveller_store::save(const request& r)
{
    result out;
    db::cursor& c = open_store(s_, table, alias, QStringLiteral("lkey"));
    const xbase::value now(os::clock::now_value());
    db::cursor* g = r.copy_to ? &open_store(s_, QStringLiteral("s_guest"), guests, QStringLiteral("lkey")) : nullptr;
    try {
        // the files of the persons (and the guest) locked alone: no super-journal at the commit
        db::transaction_guard tx(s_, g ? std::vector<db::cursor*>{&c, g} : std::vector<db::cursor*>{&c}, table);
        // Compared inside the transaction and before the first write, so leaving here has no
        // buffered change to undo.
        if (!r.read_stamp.isEmpty() && !r.overwrite) {
            const QString present = stamp(r.house, r.ident);
            if (present != r.read_stamp) {
                out.what = outcome::changed_meanwhile;
                // The users come from the rows as they stand now, blank ones left out and repeated
                // ones named once.
                s_.read_rows(QStringLiteral("SELECT user FROM s_reser_pa WHERE org = ? AND firm = ? AND ident = ?"),
                             params(s_, r.house, r.ident), [&out](const std::vector<xbase::value>& row) {
                                 const QString u = row[0].is_text() ? xbase::rtrim(row[0].text()) : QString();
                                 if (!u.isEmpty() && !out.others.contains(u))
                                     out.others << u;
                                 return true;
                             });
                return out;
            }
        }
        // Updates the row with this number or appends one: an existing row keeps its wdate and
        // gets a new cdate, a new row gets its key and wdate. A field that t does not hold is left
        // alone, so a traveller filled in part does not blank stored values.
        const auto write = [&](const traveller& t, const QStringList& names) {
            if (c.seek_fields({r.house.org(), r.house.firm(), r.ident, xbase::decimal(t.no)}, db::seek_mode::exact)) {
                c.replace(QStringLiteral("user"), xbase::value(r.user));
                c.replace(QStringLiteral("cdate"), now);
            } else {
                c.append();
                c.replace(QStringLiteral("org"), xbase::value(r.house.org()));
                c.replace(QStringLiteral("firm"), xbase::value(r.house.firm()));
                c.replace(QStringLiteral("ident"), xbase::value(r.ident));
                c.replace(QStringLiteral("no"), xbase::value(t.no));
                c.replace(QStringLiteral("user"), xbase::value(r.user));
                c.replace(QStringLiteral("wdate"), now);
            }
            for (const QString& f : names)
                if (t.fields.contains(f))
                    c.replace(f, f == u"arrival" || f == u"departure" ? as_stamp(t.get(f)) : t.get(f));
        };
        traveller main = r.main;
        main.no = 1;
        write(main, traveller_rules::main_fields());
        int highest = 1;
        for (const traveller& t : r.further) {
            // With numbers 2, 3 and 1200, rows 2 and 3 are written and highest stays 3. A number 1
            // in this list is passed over too, as it would overwrite the main guest.
            if (t.no < 2 || t.no > 999)
                continue;
            write(t, traveller_rules::further_fields());
            highest = std::max(highest, t.no);
        }
        // exactly 1..n afterwards
        std::vector<long long> above;
        c.set_scope(c.key_of({r.house.org(), r.house.firm(), r.ident}));
        // Record numbers are gathered first and marked afterwards, so the walk does not run over
        // rows being deleted. With rows 1 to 4 stored and highest 2, those of 3 and 4 are
        // gathered.
        for (c.go_top(); !c.eof(); c.skip())
            if (c.get_integer(c.field_index(QStringLiteral("no"))) > highest && !c.is_added())
                above.push_back(c.recno());
        c.clear_scopes();
        for (long long recno : above)
            if (c.go_record(recno))
                c.mark_deleted();
        if (g) {
            if (g->seek_fields({r.copy_to->house.org(), r.copy_to->house.firm(), r.copy_to->guest}, db::seek_mode::exact)) {
                g->replace(QStringLiteral("match2"), xbase::value(r.copy_to->match2));
                g->replace(QStringLiteral("user"), xbase::value(r.user));
                g->replace(QStringLiteral("cdate"), now);
            }
        }
        std::vector<db::cursor*> all{&c};
        if (g)
            all.push_back(g);
        s_.save(all, true);
        tx.commit();
        out.what = outcome::saved;
    } catch (const db::error& e) {
        // The cursors stay open, so changes left in the buffers could go out with a later save.
        c.revert_all();
        if (g)
            g->revert_all();
        out.what = outcome::failed;
        out.failure = framework::outcome::store_failure(e);
    }
    return out;
}

}  // namespace engines::travellers

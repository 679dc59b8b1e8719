/*
 * Brings changes that other houses wrote to the mirror into the local guest and stay tables,
 * starting from a time kept in a counter row per house. The counter row is found or made, locked
 * and read again; then the changes are fetched, put into the buffers of the two cursors and stored
 * by the caller's `store`. Only after that does the counter take the new time, so a failed store
 * leaves both the tables and the time as they were. mirror_pull_house runs the same steps with its
 * own pair of cursors and one transaction.
 */
#include "engines/guests/mirror_pull.h"

#include "engines/guests/guest_mirror.h"
#include "engines/guests/mysql_mirror.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/plain_text.h"

namespace engines::guests {

namespace {

// A value from the mirror in the field's type: logical fields come as "X" for true. The
// mirror is a server other programs write too: its texts lose their control characters.
xbase::value as_field(const db::cursor& c, int f, const xbase::value& v, xbase::control_filter& plain)
{
    // The text is trimmed and upper-cased first, so " x " gives true; a text outside the four
    // accepted ones, such as "O" or an empty one, gives false.
    const xbase::kind type = c.def().field(f).type;
    if (type == xbase::kind::logical && v.is_text()) {
        const QString t = v.text().trimmed().toUpper();
        return xbase::value(t == u"X" || t == u"Y" || t == u"T" || t == u".T.");
    }
    return plain.field(v, type);
}

// The name is compared without regard to case. The pointer leads into `r` and is valid only as
// long as that row; null means the mirror sent no such field.
const xbase::value* field_of(const mirror_row& r, const char* name)
{
    for (const auto& [f, v] : r.fields)
        if (f.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

// An absent field and a null one both give an empty text, so a key can be built from an incomplete
// row.
QString text_of(const mirror_row& r, const char* name)
{
    const xbase::value* v = field_of(r, name);
    return v && !v->is_null() ? xbase::without_controls(v->text()) : QString();
}

}  // namespace

bool mirror_pull(db::session& s, nelv& n, const framework::globals& state, guest_mirror& m, const QString& corg,
                 const QString& cfirm, db::cursor& g, db::cursor& st,
                 const QString& source, const std::function<bool()>& store)
{
    const framework::house_key house(corg, cfirm);
    const QString &org = house.org(), &firm = house.firm();
    const QString name = (QStringLiteral("my") + house.key()).toLower();
    // The counter cursor belongs to `n`; the code below relies on it standing on the house's row
    // once number() has succeeded.
    db::cursor& counter = n.c_number();
    // the counter row is written at once, outside any save; a failure goes to the run log
    const auto write_counter = [&] {
        try {
            counter.save_row();
            return true;
        } catch (const db::error& e) {
            counter.revert_row();
            framework::run_log::write(source, e.message());
            return false;
        }
    };
    if (!n.number(name)) {
        // nothing is pulled until the administrator sets an earlier time
        counter.append();
        counter.replace(QStringLiteral("field"), xbase::value(name));
        counter.replace(QStringLiteral("anumber"), xbase::value(QStringLiteral("2099-12-31 00:00:00")));
        counter.replace(QStringLiteral("user"), xbase::value(state.user.g_user));
        counter.replace(QStringLiteral("cdate"), xbase::value(os::clock::now_value()));
        if (!write_counter() || !n.number(name))
            return false;
    }
    // one workstation pulls a house at a time; the second opens without
    if (!counter.lock())
        return false;
    const long long counter_row = counter.recno();
    // Releases the lock on each way out from here on, exceptions included. It unlocks by record
    // number, so it does not matter where the cursor stands by then.
    struct unlock {
        db::cursor& c;
        long long r;
        ~unlock() { c.unlock(r); }
    } held{counter, counter_row};
    // Read again under the lock: another workstation may have finished a pull and moved the time
    // between the lookup and the lock.
    counter.refresh_row();
    const std::optional<mirror_changes> changes = m.changes_since(house, counter.text(QStringLiteral("anumber")).trimmed());
    // An answer without an end time is treated like a failed one, since there would be no new time
    // to store after the rows.
    if (!changes || changes->until.trimmed().isEmpty())
        return false;

    g.set_order(QStringLiteral("lkey"));
    st.set_order(QStringLiteral("ident"));
    xbase::control_filter plain;
    for (const mirror_row& r : changes->rows) {
        db::cursor& c = r.stay ? st : g;
        // the row under the local house; the mirror's key fields name it
        std::vector<xbase::value> key;
        if (r.stay) {
            const xbase::value* pos = field_of(r, "position");
            // A position that is absent or not a number counts as 0.
            const long long p = pos && pos->is_numeric() ? pos->number().to_int() : 0;
            // Five parts, in the order of the "ident" tag chosen above; a stay is looked up by the
            // orgc and firmc it carries, a guest by the local house.
            key = {text_of(r, "orgc"), text_of(r, "firmc"), text_of(r, "ident"), xbase::decimal(p), text_of(r, "type")};
        } else {
            key = {org, firm, text_of(r, "guest")};
        }
        const bool found = c.seek_fields(key, db::seek_mode::exact);
        if (r.deleted) {
            if (found && !r.stay) {
                // a guest this installation still books or bills stays; the refusal is logged
                const QString why = pulled_deletion_refused(s, house, g.padded(QStringLiteral("guest"), text_of(r, "guest")));
                if (!why.isEmpty()) {
                    framework::run_log::write(source, QStringLiteral("MySQL deletion of guest %1 kept: %2").arg(c.key_of(key), why));
                    // The refused deletion is passed over for good: the time still moves on at the
                    // end, so this change is not asked for again.
                    continue;
                }
            }
            if (found)
                c.mark_deleted();
            continue;
        }
        // An unknown key adds a row and a known one is overwritten, so pulling the same change
        // twice does not double it.
        if (!found)
            c.append();
        for (const auto& [f, v] : r.fields) {
            // The index is negative for a mirror column the local table does not have; such a
            // column is skipped.
            const int i = c.field_index(f);
            // the card number is this installation's own, sealed under its key
            if (i < 0 || f.compare(u"pkey", Qt::CaseInsensitive) == 0 || f.compare(u"ccnumber", Qt::CaseInsensitive) == 0)
                continue;
            c.replace(i, as_field(c, i, v, plain));
        }
        // Set after the loop, because the loop has just copied the org and firm the mirror row
        // came with.
        c.replace(QStringLiteral("org"), xbase::value(org));
        c.replace(QStringLiteral("firm"), xbase::value(firm));
    }
    const bool saved = store();
    if (!saved) {
        // nothing of the pull is stored and the time stays: the next opening asks again
        g.revert_all();
        st.revert_all();
    }
    if (!saved)
        return false;
    if (plain.dropped() > 0)
        framework::run_log::write(source, QStringLiteral("MySQL pull of %1/%2: %3").arg(org.trimmed(), firm.trimmed(), plain.log_line()));
    // Back to the locked row, as the counter cursor may have been moved while the rows were
    // stored.
    counter.go_record(counter_row);
    counter.replace(QStringLiteral("anumber"), xbase::value(changes->until));
    counter.replace(QStringLiteral("wdate"), xbase::value(os::clock::now_value()));
    // A failure here is only logged: the rows are stored, the pull counts as done, and the counter
    // row goes back to its earlier time.
    write_counter();
    return true;
}

bool mirror_pull_house(db::session& s, nelv& n, const framework::globals& state, guest_mirror& m, const QString& org,
                       const QString& firm, const QString& source)
{
    // The cursors are looked up by alias first and stay open afterwards, so a later cycle in the
    // same session uses them again.
    db::cursor& g = s.find(QStringLiteral("pull_guest")) ? *s.find(QStringLiteral("pull_guest"))
                                                         : s.open(QStringLiteral("s_guest"), QStringLiteral("pull_guest"));
    db::cursor& st = s.find(QStringLiteral("pull_stay")) ? *s.find(QStringLiteral("pull_stay"))
                                                         : s.open(QStringLiteral("s_guest_st"), QStringLiteral("pull_stay"));
    return mirror_pull(s, n, state, m, org, firm, g, st, source, [&] {
        try {
            // Both tables are saved in one transaction. An error in either save skips the commit,
            // and the false returned makes mirror_pull revert both buffers.
            db::transaction_guard t(s, QStringLiteral("s_guest, s_guest_st"));
            g.save(true);
            st.save(true);
            t.commit();
            return true;
        } catch (const db::error& e) {
            framework::run_log::write(source, e.message());
            return false;
        }
    });
}

}  // namespace engines::guests

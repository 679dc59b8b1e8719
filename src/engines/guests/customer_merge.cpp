/*
 * Moves the reservations, bill heads, documents, contacts and stays of one guest, MC, to another,
 * TC, then deletes MC or makes it a contact of TC. process checks the request, locks the pair by
 * name, reads both guests afresh and takes the houses in turn through updatereser, each in its own
 * transaction. mergecust then changes the guest rows and stay history, but only when no
 * reservation was skipped. bulk_work sorts linked guests into groups with the target first, and
 * bulk_run feeds them to process. The request's snapshots carry the old guest values into
 * mergecust, and merge_result gathers the counts.
 */
#include "engines/guests/customer_merge.h"

#include <algorithm>
#include <map>
#include <optional>

#include <QDateTime>
#include <QElapsedTimer>
#include <QIODevice>
#include <QRegularExpression>

#include "engines/guests/guest_mirror.h"
#include "framework/house_key.h"
#include "framework/security_level.h"
#include "platform/db/cursor.h"
#include "platform/db/session.h"
#include "platform/db/table_def.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace engines::guests {

namespace {

// Written to the user column of the reservations and documents that are changed; guest and stay
// rows carry the stamp built in mergecust instead.
const QString merge_user = QStringLiteral("W_MERGE");

QString trimmed_number(const QString& n) { return n.trimmed(); }

// Marks the start and end lines that process logs, in the form the session's settings give; the
// lines of mergecust use time_text, whose form is fixed.
QString stamp_text(const db::session& s)
{
    return u'[' + xbase::ttoc(os::clock::now_value(), s.settings()) + u']';
}

QString time_text()
{
    return os::clock::now().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")) + u' ';
}

// A field the snapshot lacks reads as an empty text, so the checks on guestma, user09 and memo
// need no test for presence.
QString text_of(const guest_snapshot& g, const char* field)
{
    const auto it = g.find(QString::fromLatin1(field));
    return it == g.end() ? QString() : it->second.text();
}

const xbase::value& value_of(const guest_snapshot& g, const char* field)
{
    // Static because a reference to it is returned and must outlive the call. A reference to a
    // field that was found is good only as long as the snapshot itself.
    static const xbase::value none;
    const auto it = g.find(QString::fromLatin1(field));
    return it == g.end() ? none : it->second;
}

QString stars() { return QString(70, u'*'); }

// The pair under a name lock of each guest, taken in number order, for the whole run: a
// second desk merging one of them waits for the first to finish.
struct pair_lock {
    db::session& s;
    QStringList names;
    bool granted = true;
    pair_lock(db::session& ss, const merge_request& r, int timeout_ms) : s(ss)
    {
        const QString house = framework::house_key(r.guest_org, r.guest_firm).key();
        // The smaller number comes first, whichever side it is on. Merging 12 into 17 and 17 into
        // 12 both ask for 12 and then 17, so two desks cannot each hold one lock while waiting for
        // the other.
        names = {QStringLiteral("w_merge ") + house + std::min(r.mc, r.tc), QStringLiteral("w_merge ") + house + std::max(r.mc, r.tc)};
        // The given wait applies to these two locks only; the session's own timeout is put back
        // after the loop.
        const int before = s.lock_timeout();
        s.set_lock_timeout(timeout_ms);
        for (qsizetype i = 0; i < names.size() && granted; ++i)
            if (!s.lock_name(QStringLiteral("hqshared"), names[i])) {
                granted = false;
                // Only the names already taken stay in the list, since the destructor unlocks
                // whatever is in it: when the second lock is refused, i is 1 and one name is left;
                // when the first is refused, none is.
                names = names.mid(0, i);
            }
        s.set_lock_timeout(before);
    }
    ~pair_lock()
    {
        for (const QString& n : names)
            s.unlock_name(QStringLiteral("hqshared"), n);
    }
};

// The guest as it is stored now; nothing when it is gone (merged away by another desk).
std::optional<guest_snapshot> stored_guest(db::session& s, const QString& key)
{
    const QString alias = QStringLiteral("mg_pair");
    db::cursor& g = s.open(QStringLiteral("s_guest"), alias);
    std::optional<guest_snapshot> out;
    g.set_order(QStringLiteral("lkey"));
    if (g.seek(key, db::seek_mode::exact))
        out = take_snapshot(g);
    // Closed before returning, because process calls this twice in a row and both calls open the
    // same alias.
    s.close(alias);
    return out;
}

}  // namespace

// Copies the fields of the current row by name, so the values outlast later moves and edits of the
// cursor. mergecust depends on that when it adds up stays and fills empty fields after the
// target's row has been saved.
guest_snapshot take_snapshot(const db::cursor& guest)
{
    guest_snapshot g;
    const auto& fields = guest.def().fields();
    for (int i = 0; i < int(fields.size()); ++i)
        g[fields[size_t(i)].name] = guest.get(i);
    return g;
}

// process asks this itself before it locks or reads a guest, so a bulk run is held to the same
// level as a single merge.
bool may_merge(const QString& seclevel) { return framework::security_level::at_least(seclevel, u"30"); }

// A line goes to the device, when there is one, as it is logged and not at the end, so a run cut
// short by an exception has already handed over its lines up to that point.
void merge_log::line(const QString& text)
{
    lines_ << text;
    if (out_)
        out_->write((text + QStringLiteral("\r\n")).toUtf8());
}

// With mirror, the houses are those of the org whose fuser12 is filled. Otherwise they are the
// ones that share guest data with the given house: its orgc and firmc are looked up first, then
// every house with that pair is taken. If A/1 and A/2 both have orgc A and firmc 1, asking for A/2
// returns both, because either may hold reservations that name the guest.
std::vector<merge_house> merge_houses(db::session& s, const framework::house_key& house, bool mirror)
{
    const QString &org = house.org(), &firm = house.firm();
    std::vector<merge_house> out;
    const auto add = [&](const std::vector<xbase::value>& r) {
        out.push_back({r[0].text(), r[1].text(), r[2].text().trimmed(), r[3].text().trimmed(), r[3].text()});
        return true;
    };
    if (mirror) {
        s.read_rows(QStringLiteral("SELECT org, firm, descript, fuser12 FROM s_firm WHERE org = ? AND fuser12 <> ' ' "
                                   "ORDER BY org, firm"),
                    {xbase::value(org)}, add);
        return out;
    }
    QString orgc, firmc;
    s.read_rows(QStringLiteral("SELECT orgc, firmc FROM s_firm WHERE org = ? AND firm = ?"),
                {xbase::value(org), xbase::value(firm)}, [&](const std::vector<xbase::value>& r) {
                    orgc = r[0].text();
                    firmc = r[1].text();
                    return false;
                });
    s.read_rows(QStringLiteral("SELECT org, firm, descript, fuser12 FROM s_firm WHERE orgc = ? AND firmc = ? "
                               "ORDER BY org, firm"),
                {xbase::value(orgc), xbase::value(firmc)}, add);
    return out;
}

// Takes one link out of a group. bulk_run calls it only after a completed merge and not for the
// target's own link, so a group of three links whose two merges succeed keeps one, and bulk_work,
// which asks for more than one, no longer lists it.
void customer_merge::remove_link(long long pkey)
{
    s_.execute(QStringLiteral("DELETE FROM s_guest_a WHERE pkey = ?"), {xbase::value::integer(pkey)});
}

// True when a guest has MC as its master. One such row is enough, so the callback returns false to
// end the read.
bool customer_merge::has_contacts(const merge_request& r) const
{
    bool any = false;
    s_.read_rows(QStringLiteral("SELECT guest FROM s_guest WHERE org = ? AND firm = ? AND guestma = ?"),
                 {xbase::value(r.guest_org), xbase::value(r.guest_firm), xbase::value(r.mc)},
                 [&](const std::vector<xbase::value>&) {
                     any = true;
                     return false;
                 });
    return any;
}

// A refusal returns early with its word in refused and no data changed. A run with skipped
// reservations is not refused, yet merged stays false, so a caller has to look at both, as
// bulk_run does before it removes a link.
merge_result customer_merge::process(const merge_request& asked, const std::vector<merge_house>& houses)
{
    merge_result out;
    if (!may_merge(asked.seclevel)) {
        out.refused = QStringLiteral("level");
        return out;
    }
    // A blank MC would match the reservations whose role is blank, and a guest merged into itself
    // would have its stays doubled and, in replace mode, be deleted.
    if (asked.mode == merge_mode::none || asked.mc.trimmed().isEmpty() || asked.tc.trimmed().isEmpty() || asked.mc == asked.tc) {
        out.refused = QStringLiteral("pair");
        return out;
    }
    // The sides were read when the clerk chose them; another desk may have merged either
    // since. Under the pair's lock both are read again, and a guest that is gone is refused
    // rather than summed into the target a second time.
    const pair_lock held(s_, asked, lock_timeout_ms);
    if (!held.granted) {
        out.refused = QStringLiteral("held");
        return out;
    }
    // A copy, so that the snapshots read under the lock can take the place of the caller's. In a
    // bulk run several guests go into one target: once a first merge has raised TC from 3 stays to
    // 5, the next must add to 5 and not to the 3 read when the group began.
    merge_request r = asked;
    {
        auto mc = stored_guest(s_, framework::house_key(r.guest_org, r.guest_firm).key() + r.mc);
        auto tc = stored_guest(s_, framework::house_key(r.guest_org, r.guest_firm).key() + r.tc);
        if (!mc || !tc) {
            out.refused = QStringLiteral("gone");
            return out;
        }
        r.MC = std::move(*mc);
        r.TC = std::move(*tc);
    }
    // Masters and contacts are one level: a target that is a contact takes no contacts, so
    // it is refused where the merge would give it some (the merged guest as its contact, or
    // the merged guest's contacts). A target that is a contact of the merged guest would
    // become its own master.
    if (!text_of(r.TC, "guestma").trimmed().isEmpty()
        && (r.mode == merge_mode::make_contact || text_of(r.TC, "guestma") == r.mc || has_contacts(r))) {
        // A contact can still be the target of a replace: when TC's master is a third guest and MC
        // has no contacts, the condition fails, the merge goes on and TC stays a contact of that
        // third guest.
        out.refused = QStringLiteral("contact");
        return out;
    }
    QElapsedTimer run;
    run.start();
    log_.line(stars());
    if (r.mode == merge_mode::replace)
        log_.line(stamp_text(s_) + QStringLiteral(" Replacing customer ") + trimmed_number(r.mc) +
                  QStringLiteral(" with customer ") + trimmed_number(r.tc));
    else
        log_.line(stamp_text(s_) + QStringLiteral(" Making customer ") + trimmed_number(r.mc) +
                  QStringLiteral(" a contact of customer ") + trimmed_number(r.tc));
    log_.line(stars());
    log_.line();
    for (const merge_house& h : houses) {
        QElapsedTimer house;
        house.start();
        const QString org = h.org.trimmed(), firm = h.firm.trimmed();
        log_.line(QStringLiteral("Organization: ") + org + QStringLiteral(" (") +
                  (org_name ? org_name(h.org).trimmed() : QString()) + u')');
        log_.line(QStringLiteral("Hostel/Hotel: ") + firm + QStringLiteral(" (") + h.descript + u')');
        if (!r.mirror) {
            log_.line(QStringLiteral("Organization for guest data: ") + r.guest_org.trimmed() + QStringLiteral(" (") +
                      (org_name ? org_name(r.guest_org).trimmed() : QString()) + u')');
            log_.line(QStringLiteral("Hostel/Hotel for guest data: ") + r.guest_firm.trimmed());
        }
        log_.line(QStringLiteral("Path to HQVAR.DBC (s_firm.fuser12): ") + h.fuser12);
        // Each house is committed before the next begins, so a failure in a later house leaves the
        // earlier ones changed. A repeated run does not count them twice: reservations already
        // moved no longer name MC in a role and are not found again.
        const int count = updatereser(r, h, out);
        log_.line();
        log_.line(QStringLiteral("End of org/firm: ") + org + u'/' + firm + QStringLiteral(". ") +
                  QString::number(count) + QStringLiteral(" reservations processed for ") +
                  QString::number(house.elapsed() / 1000) + QStringLiteral(" seconds."));
        log_.line(QString(70, u'-'));
        log_.line();
        ++out.houses;
    }
    log_.line(QStringLiteral("Total ") + QString::number(out.houses) + QStringLiteral(" hostels processed."));
    log_.line(QStringLiteral("Total ") + QString::number(out.updated) + QStringLiteral(" reservations processed."));
    log_.line(QStringLiteral("Total ") + QString::number(out.skipped) +
              QStringLiteral(" reservations skipped (locked by other users)."));
    log_.line();
    // MC has to stay while a reservation still names it, or the skipped ones would point to a
    // deleted guest. With 40 updated and 2 skipped, the 40 keep TC, both guest rows stay as they
    // are, and a later run finds only the 2.
    if (out.skipped > 0) {
        log_.line(QStringLiteral("Customers not merged in guest database. Try again after some time."));
    } else {
        log_.line(stamp_text(s_) + QStringLiteral(" Start merging customers"));
        mergecust(r);
        log_.line(stamp_text(s_) + QStringLiteral(" End merging cutomers"));
        out.merged = true;
    }
    log_.line();
    log_.line(stars());
    log_.line(QStringLiteral("Total processing time ") + QString::number(run.elapsed() / 1000) +
              QStringLiteral(" seconds."));
    log_.line();
    return out;
}

// Moves one house's reservations, bill heads and documents from MC to TC and adds to the counts in
// out. The order matters: reservations are listed, then locked, and their roles are read again
// only under the locks; the updates follow in one transaction, and the locks go after its commit.
int customer_merge::updatereser(const merge_request& r, const merge_house& h, merge_result& out)
{
    // The house's own installation, or the merge's.
    std::unique_ptr<db::session> own;
    db::session* hs = &s_;
    // A house kept in another folder gets its own session, with the same schema and shared folder;
    // a house without a folder, or in the merge's own root, is worked through s_.
    if (!h.folder.isEmpty() && h.folder != s_.inst().root()) {
        own = std::make_unique<db::session>(
            std::make_shared<db::installation>(h.folder, s_.inst().schema_ptr(), s_.inst().shared_folder()));
        hs = own.get();
    }
    db::session& s = *hs;
    const int timeout = s.lock_timeout();
    s.set_lock_timeout(lock_timeout_ms);
    db::cursor& res = s.open(QStringLiteral("s_reser"), QStringLiteral("mg_reser"), db::buffering::table);
    // Declared after own and before the transaction guard. On leaving, also by an exception, the
    // guard is destroyed first, then the cursor is closed and the timeout restored, and the
    // house's own session goes last, when nothing refers to it.
    struct closer {
        db::session& s;
        int timeout;
        ~closer()
        {
            if (s.is_open(QStringLiteral("mg_reser")))
                s.close(QStringLiteral("mg_reser"));
            s.set_lock_timeout(timeout);
        }
    } close_after{s, timeout};
    res.set_order(QStringLiteral("lkey"));

    // The reservations that name MC, in reservation-number order; each is locked first.
    struct found {
        QString ident, reg;
        bool locked = false;
        long long recno = 0;
    };
    std::vector<found> list;
    // A reservation that names MC in two or three roles comes once in this list, whereas the tag
    // walks below can meet it once for each role.
    s.read_rows(QStringLiteral("SELECT ident, reg FROM s_reser WHERE org = ? AND firm = ? AND "
                               "(guest_r = ? OR guest_g = ? OR guest_i = ?) ORDER BY reg, ident"),
                {xbase::value(h.org), xbase::value(h.firm), xbase::value(r.mc), xbase::value(r.mc), xbase::value(r.mc)},
                [&](const std::vector<xbase::value>& row) {
                    list.push_back({row[0].text(), row[1].text()});
                    return true;
                });
    // their records from one walk of each role's tag (a range read, not a seek a
    // reservation), then each locked by its record
    std::map<QString, long long> records;
    {
        const int ident = res.field_index(QStringLiteral("ident"));
        for (const char* role : {"guest_r", "guest_g", "guest_i"}) {
            res.set_order(QString::fromLatin1(role));
            res.set_scope(res.key_of({h.org, h.firm, r.mc}));
            // emplace keeps the record number already there when another role's tag meets the same
            // reservation again. The key is stored without trailing blanks and the lookup below
            // trims too, so padding cannot make the two differ.
            for (bool on = res.go_top(); on && !res.eof(); on = res.skip(1))
                records.emplace(xbase::rtrim(res.get_text(ident)), res.recno());
            res.set_scope(QString(), QString());
        }
    }
    // A reservation that none of the walks met keeps locked as false, like one whose lock was
    // refused. Both are counted as skipped below, and a single one is enough to hold back
    // mergecust.
    for (found& f : list)
        if (const auto at = records.find(xbase::rtrim(f.ident)); at != records.end()) {
            f.recno = at->second;
            f.locked = res.lock(f.recno);
        }

    // One moment for the whole house, written as cdate to the reservations and documents changed
    // below.
    const xbase::datetime now = os::clock::now_value();
    const bool contact = r.mode == merge_mode::make_contact;
    // the house's reservations, bill heads and documents: one file locked and synced
    db::transaction_guard tx(s, QStringLiteral("s_reser"), {QStringLiteral("s_reser"), QStringLiteral("s_jhead"), QStringLiteral("s_auto")});
    // which reservations have bill heads and documents of MC: only theirs are updated one
    // by one (most have none)
    const auto per_ident = [&](const QString& sql) {
        // Later code asks only whether an ident has an entry, not how large its count is: without
        // one, the UPDATE for that reservation would find nothing and is left out.
        std::map<QString, long long> n;
        s.read_rows(sql, {xbase::value(h.org), xbase::value(h.firm), xbase::value(r.mc)},
                    [&](const std::vector<xbase::value>& row) {
                        n[row[0].text()] = row[1].number().to_int();
                        return true;
                    });
        return n;
    };
    // procinv decides how bill heads move. With 2 they follow their reservation, so the heads of a
    // skipped one keep MC; with 1 a single statement after the loop takes all of MC's heads in the
    // house; with other values they are left alone.
    const std::map<QString, long long> heads_of =
        r.procinv == 2 ? per_ident(QStringLiteral("SELECT ident, COUNT(*) FROM s_jhead WHERE org = ? AND firm = ? AND "
                                                  "guest = ? GROUP BY ident"))
                       : std::map<QString, long long>{};
    const std::map<QString, long long> docs_of = per_ident(
        QStringLiteral("SELECT ident1, COUNT(*) FROM s_auto WHERE org = ? AND firm = ? AND ident2 = ? GROUP BY ident1"));
    // The roles of the reservations as they stand now that they are locked: the log tells
    // what each one's change is, and the set update below makes it.
    struct roles {
        QString guest_r, guest_g, guest_i;
        bool rco_blank = false, gco_blank = false;
    };
    std::map<QString, roles> now_held;
    s.read_rows(QStringLiteral("SELECT ident, guest_r, guest_g, guest_i, guest_rco, guest_gco FROM s_reser WHERE org = ? "
                               "AND firm = ? AND (guest_r = ? OR guest_g = ? OR guest_i = ?)"),
                {xbase::value(h.org), xbase::value(h.firm), xbase::value(r.mc), xbase::value(r.mc), xbase::value(r.mc)},
                [&](const std::vector<xbase::value>& row) {
                    now_held[row[0].text()] = {row[1].text(), row[2].text(), row[3].text(), row[4].text().trimmed().isEmpty(),
                                               row[5].text().trimmed().isEmpty()};
                    return true;
                });
    QStringList changed;  // the idents of the locked reservations, for the set update
    // The loop itself changes only bill heads and documents. The reservation rows are gathered in
    // changed and written in batches after it, so the lines about roles are logged ahead of the
    // change they tell of.
    for (const found& f : list) {
        log_.line();
        const QString reg = f.reg.trimmed();
        if (!f.locked) {
            log_.line(QStringLiteral("   Reservation ") + reg + QStringLiteral(" locked by another user, skipping"));
            ++out.skipped;
            continue;
        }
        changed << f.ident;
        log_.line(QStringLiteral("   Processing reservation ") + reg);
        if (const auto at = now_held.find(f.ident); at != now_held.end()) {
            const roles& was = at->second;
            // Logs nothing for a role held by another guest. co_blank is the state before the
            // change, the same condition the set update tests in SQL. Guest_i is passed without a
            // contact column: co_blank is false there, so its null label is not read.
            const auto role = [&](const QString& guest, bool co_blank, const char* label, const char* co_label) {
                if (guest != r.mc)
                    return;
                log_.line(QStringLiteral("   ") + QString::fromLatin1(label) + QStringLiteral(" updated"));
                if (contact && co_blank)
                    log_.line(QStringLiteral("   ") + QString::fromLatin1(co_label) + QStringLiteral(" updated"));
            };
            role(was.guest_r, was.rco_blank, "Guest_r", "Guest_rco");
            role(was.guest_g, was.gco_blank, "Guest_g", "Guest_gco");
            role(was.guest_i, false, "Guest_i", nullptr);
        }
        if (r.procinv == 2) {
            // Without bill heads the log shows 0 and no statement is run. The test on guest leaves
            // heads of the same reservation made out to somebody else as they are.
            const long long n = !heads_of.contains(f.ident) ? 0 : s.execute(
                QStringLiteral("UPDATE s_jhead SET guest = ? WHERE org = ? AND firm = ? AND ident = ? AND guest = ?"),
                {xbase::value(r.tc), xbase::value(h.org), xbase::value(h.firm), xbase::value(f.ident),
                 xbase::value(r.mc)});
            log_.line(QStringLiteral("   ") + QString::number(n) + QStringLiteral(" records updated in s_jhead"));
        }
        const long long docs = !docs_of.contains(f.ident) ? 0 : s.execute(
            QStringLiteral("UPDATE s_auto SET ident2 = ?, cdate = ?, user = ? WHERE org = ? AND firm = ? AND ident1 = ? "
                           "AND ident2 = ?"),
            {xbase::value(r.tc), xbase::value(now), xbase::value(merge_user), xbase::value(h.org), xbase::value(h.firm),
             xbase::value(f.ident), xbase::value(r.mc)});
        log_.line(QStringLiteral("   ") + QString::number(docs) + QStringLiteral(" records updated in s_auto"));
        ++out.updated;
        // When set, fault is called inside the transaction, here after each updated reservation
        // and once more before the commit; an exception thrown from it means that the commit is
        // not reached.
        if (fault)
            fault(QStringLiteral("reservation"));
    }
    // Each role that names MC now names TC (and, making a contact, a blank contact of the
    // customer or the guest names MC), every locked reservation in one statement a batch
    // of them: the change counter moves once a reservation, as a save of its row moves it.
    const QString co_sql = contact ? QStringLiteral("guest_rco = CASE WHEN guest_r = ? AND TRIM(guest_rco) = '' THEN ? ELSE guest_rco END, "
                                                    "guest_gco = CASE WHEN guest_g = ? AND TRIM(guest_gco) = '' THEN ? ELSE guest_gco END, ")
                                   : QString();
    // With 1200 locked reservations the statements cover 500, 500 and 200. When making a contact,
    // a full batch binds 6 values for the roles, 4 for the contacts, 7 for stamp, house and role
    // tests and 500 idents, 517 in all; a replace binds 513.
    constexpr qsizetype batch = 500;
    for (qsizetype from = 0; from < changed.size(); from += batch) {
        const QStringList part = changed.mid(from, batch);
        // Values are bound by position, so they are added in the order of the question marks: role
        // cases, contact cases, cdate and user, org and firm, the three role tests and last the
        // idents. A clause added to the statement needs its value at the same place here.
        std::vector<xbase::value> p;
        for (int i = 0; i < 3; ++i)
            p.insert(p.end(), {xbase::value(r.mc), xbase::value(r.tc)});
        // Both values are MC: the first is compared with guest_r or guest_g, the second becomes
        // the contact. The comparison relies on the role as it stood before the statement, as
        // standard SQL reads it, although the same statement turns that role into TC.
        if (contact)
            for (int i = 0; i < 2; ++i)
                p.insert(p.end(), {xbase::value(r.mc), xbase::value(r.mc)});
        p.insert(p.end(), {xbase::value(now), xbase::value(merge_user), xbase::value(h.org), xbase::value(h.firm), xbase::value(r.mc),
                           xbase::value(r.mc), xbase::value(r.mc)});
        for (const QString& ident : part)
            p.push_back(xbase::value(ident));
        // The role tests are kept beside the idents so that a reservation that lost MC before it
        // was locked keeps its row, cdate and user. For a contact, a row with MC in guest_r, a
        // blank guest_rco and another guest in guest_g ends with TC in guest_r, MC in guest_rco
        // and guest_g unchanged.
        s.execute(QStringLiteral("UPDATE s_reser SET guest_r = CASE WHEN guest_r = ? THEN ? ELSE guest_r END, "
                                 "guest_g = CASE WHEN guest_g = ? THEN ? ELSE guest_g END, "
                                 "guest_i = CASE WHEN guest_i = ? THEN ? ELSE guest_i END, ") + co_sql +
                      QStringLiteral("cdate = ?, user = ? WHERE org = ? AND firm = ? AND (guest_r = ? OR guest_g = ? OR guest_i = ?) "
                                     "AND ident IN (") + QStringList(part.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + u')',
                  p);
    }
    if (r.mode == merge_mode::replace) {
        // The merged guest's own documents (of no stay) go with it: it is deleted, and a
        // document naming it would be shown by no guest.
        const long long n = s.execute(
            QStringLiteral("UPDATE s_auto SET ident2 = ?, cdate = ?, user = ? WHERE org = ? AND firm = ? AND identtype <> ? "
                           "AND ident1 = ? AND ident2 = ?"),
            {xbase::value(r.tc), xbase::value(now), xbase::value(merge_user), xbase::value(h.org), xbase::value(h.firm),
             xbase::value(QStringLiteral("SU")), xbase::value(QString()), xbase::value(r.mc)});
        log_.line();
        log_.line(QStringLiteral("   ") + QString::number(n) + QStringLiteral(" documents of the guest updated in s_auto"));
    }
    if (r.procinv == 1) {
        const long long n =
            s.execute(QStringLiteral("UPDATE s_jhead SET guest = ? WHERE org = ? AND firm = ? AND guest = ?"),
                      {xbase::value(r.tc), xbase::value(h.org), xbase::value(h.firm), xbase::value(r.mc)});
        log_.line();
        log_.line(QStringLiteral("   ") + QString::number(n) + QStringLiteral(" records updated in s_jhead"));
    }
    if (fault)
        fault(QStringLiteral("house"));
    tx.commit();
    // The record locks are held past the commit, so no other desk can lock a reservation while its
    // new roles are still uncommitted.
    res.unlock_all();
    // Counts the reservations found, skipped ones included; out.updated and out.skipped tell them
    // apart.
    return int(list.size());
}

// Changes the guest rows and the stay history in one transaction. process must have read both
// snapshots under the pair's lock, because the sums and the filling of empty fields are worked out
// from them. MC's own row comes last, when its contacts and stays have already moved.
void customer_merge::mergecust(const merge_request& r)
{
    // The mirror is optional: when it is not asked for, not there or does not open, connected is
    // false, the pushes below do nothing and the merge itself goes on.
    guest_mirror* m = r.mirror ? mirror() : nullptr;
    bool connected = m && m->open();
    const auto line = [&](const QString& t) { log_.line(time_text() + t); };
    // The two characters and the eight digits of dtos make exactly ten, the length the stamp is
    // cut to.
    const QString stamp = (QStringLiteral("*M") + xbase::dtos(os::clock::today())).left(10);
    const QString key_tc = framework::house_key(r.guest_org, r.guest_firm).key() + r.tc;
    const QString key_mc = framework::house_key(r.guest_org, r.guest_firm).key() + r.mc;

    db::cursor& g = s_.open(QStringLiteral("s_guest"), QStringLiteral("mg_guest"), db::buffering::table);
    // Names both cursors, although mg_guest_st is opened further down and only with a connected
    // mirror.
    const db::close_guard close_after(s_, {QStringLiteral("mg_guest"), QStringLiteral("mg_guest_st")});
    g.set_order(QStringLiteral("lkey"));
    // Seeks the guest again, so that the row is sent as it was just saved. This can leave the
    // cursor on another row than before, which is why the steps below seek their own guest before
    // they edit.
    const auto push = [&](const QString& key, QChar mode, const QString& what) {
        if (!connected || !g.seek(key, db::seek_mode::exact))
            return;
        m->push_guest(g, mode);
        line(what);
    };

    db::transaction_guard tx(s_, QStringLiteral("s_guest"));
    // TC: stays and last stay of both, from the snapshots.
    if (!g.seek(key_tc, db::seek_mode::exact))
        throw std::runtime_error("target guest not found");
    // If TC has 3 stays and MC 2, TC gets 5, and last_stay becomes the later of the two dates.
    g.replace(QStringLiteral("stays"),
              xbase::value(value_of(r.TC, "stays").number() + value_of(r.MC, "stays").number()));
    const xbase::date tl = value_of(r.TC, "last_stay").as_date(), ml = value_of(r.MC, "last_stay").as_date();
    g.replace(QStringLiteral("last_stay"), xbase::value(std::max(tl, ml)));
    g.replace(QStringLiteral("user"), xbase::value(stamp));
    g.save_row(true);
    line(QStringLiteral("Updated TC stays, last stay"));
    push(key_tc, u'U', QStringLiteral("Updated MySQL 1"));

    const QString sel = r.sel_org.trimmed();
    // Only for these two values of sel_org, and only when TC's user09 is blank, is MC's taken
    // over; a filled one stays.
    if ((sel == QLatin1String("WOJ") || sel == QLatin1String("580")) && text_of(r.TC, "user09").trimmed().isEmpty()) {
        g.seek(key_tc, db::seek_mode::exact);
        g.replace(QStringLiteral("user09"), value_of(r.MC, "user09"));
        g.save_row(true);
        line(QStringLiteral("Updated TC debtor"));
        push(key_tc, u'U', QStringLiteral("Updated MySQL 2"));
    }

    // Contacts of MC become contacts of TC (TC itself is never one: the run refuses that pair).
    line(QStringLiteral("Start moving contacts from MC to TC"));
    const xbase::datetime contacts_at = os::clock::now_value();
    // The statement writes the rows directly, so it has to set user and cdate itself.
    const long long contacts = s_.execute(
        QStringLiteral("UPDATE s_guest SET guestma = ?, user = ?, cdate = ? WHERE org = ? AND firm = ? AND guestma = ? "
                       "AND guest <> ?"),
        {xbase::value(r.tc), xbase::value(stamp), xbase::value(contacts_at), xbase::value(r.guest_org),
         xbase::value(r.guest_firm), xbase::value(r.mc), xbase::value(r.tc)});
    line(QStringLiteral("Moved ") + QString::number(contacts) + QStringLiteral(" contacts from MC to TC"));

    line(QStringLiteral("Start moving statistic records from MC to TC"));
    // Taken separately because the mirror step below recognises the moved stays by this exact
    // cdate. The UPDATE and the comparison must use the same value, or no stay would be sent.
    const xbase::datetime stays_at = os::clock::now_value();
    const long long stays = s_.execute(
        QStringLiteral("UPDATE s_guest_st SET guest = ?, user = ?, cdate = ? WHERE org = ? AND firm = ? AND guest = ?"),
        {xbase::value(r.tc), xbase::value(stamp), xbase::value(stays_at), xbase::value(r.guest_org),
         xbase::value(r.guest_firm), xbase::value(r.mc)});
    line(QStringLiteral("Moved ") + QString::number(stays) + QStringLiteral(" statistic records from MC to TC"));
    if (connected) {
        line(QStringLiteral("Start updating MySQL 4"));
        db::cursor& st = s_.open(QStringLiteral("s_guest_st"), QStringLiteral("mg_guest_st"), db::buffering::table);
        st.set_order(QStringLiteral("lkey"));
        int sent = 0;
        // TC's earlier stays and the moved ones now lie under one key, and only those stamped with
        // stays_at are sent: with 4 earlier stays and 2 moved ones, the scan reads 6 and sends 2.
        // Returning true carries the scan on.
        st.scan_key({r.guest_org, r.guest_firm, r.tc}, [&](db::cursor& stay) {
            if (stay.stamp(QStringLiteral("cdate")) == stays_at) {
                m->push_stay(stay, u'U');
                ++sent;
            }
            return true;
        });
        line(QStringLiteral("Updated MySQL 4, ") + QString::number(sent) + QStringLiteral(" records"));
    }

    if (r.mode == merge_mode::replace) {
        static const char* fill[] = {"name3", "email", "phone", "match2", "fax",    "street", "city",
                                     "zip",   "zip_city", "state", "nation1", "nation2", "birth"};
        const QString mmemo = text_of(r.MC, "memo");
        // Decides whether TC is saved a further time: a memo in MC is enough, or one listed field
        // that is empty in TC and filled in MC. Otherwise the row and the mirror are left as they
        // are.
        bool any = !mmemo.isEmpty();
        for (const char* f : fill)
            if (value_of(r.TC, f).empty() && !value_of(r.MC, f).empty())
                any = true;
        if (any) {
            g.seek(key_tc, db::seek_mode::exact);
            // TC's own values win. If TC has a phone but no email, its phone stays and the email
            // comes from MC.
            for (const char* f : fill)
                if (value_of(r.TC, f).empty())
                    g.replace(QString::fromLatin1(f), value_of(r.MC, f));
            g.replace(QStringLiteral("user"), xbase::value(stamp));
            // The memos are joined, TC's text first and MC's on a new line, because MC's copy goes
            // with its row.
            if (!mmemo.isEmpty())
                g.replace(QStringLiteral("memo"), xbase::value(text_of(r.TC, "memo") + QStringLiteral("\r\n") + mmemo));
            g.save_row(true);
            line(QStringLiteral("Updated TC empty fields 2015"));
            push(key_tc, u'U', QStringLiteral("Updated MySQL 5"));
        }
        // The mirror is told before the row is deleted, since push looks the guest up by key and
        // sends nothing when the seek fails.
        push(key_mc, u'D', QStringLiteral("Updated MySQL 6"));
        if (g.seek(key_mc, db::seek_mode::exact)) {
            g.mark_deleted();
            g.save_row(true);
        }
        line(QStringLiteral("Deleted MC"));
    } else {
        if (g.seek(key_mc, db::seek_mode::exact)) {
            g.replace(QStringLiteral("guestma"), xbase::value(r.tc));
            g.replace(QStringLiteral("user"), xbase::value(stamp));
            g.save_row(true);
            push(key_mc, u'U', QStringLiteral("Updated MySQL 7"));
            // Places the cursor on MC again after the save and the push, before name3 is read and
            // the names are edited.
            g.seek(key_mc, db::seek_mode::exact);
            const QString n3 = g.text(QStringLiteral("name3"));
            // A filled name3 becomes both name2 and lastname, and firstname and name3 are emptied.
            // With a blank name3 the contact keeps the names it had.
            if (!n3.trimmed().isEmpty()) {
                g.replace(QStringLiteral("name2"), xbase::value(n3));
                g.replace(QStringLiteral("lastname"), xbase::value(n3));
                g.replace(QStringLiteral("firstname"), xbase::value(QString()));
                g.replace(QStringLiteral("name3"), xbase::value(QString()));
                g.save_row(true);
                push(key_mc, u'U', QStringLiteral("Updated MySQL 8"));
            }
        }
        line(QStringLiteral("Made MC a contact of TC"));
    }
    if (connected)
        m->close();
    connected = false;
    if (fault)
        fault(QStringLiteral("guests"));
    tx.commit();
}

// Adds up the links of the groups that have more than one: groups of 3, 2 and 1 links give 5. The
// figure can be higher than the number of rows from bulk_work, which leaves out contacts and links
// whose guest is not stored.
int group_links(db::session& s, const framework::house_key& house)
{
    const QString &org = house.org(), &firm = house.firm();
    QStringList groups;
    s.read_rows(QStringLiteral("SELECT guest FROM s_guest_a WHERE org = ? AND firm = ? GROUP BY guest HAVING COUNT(*) > 1"),
                {xbase::value(org), xbase::value(firm)}, [&](const std::vector<xbase::value>& r) {
                    groups << r[0].text();
                    return true;
                });
    int links = 0;
    for (const QString& g : groups)
        s.read_rows(QStringLiteral("SELECT COUNT(*) FROM s_guest_a WHERE guest = ?"), {xbase::value(g)}, [&](const std::vector<xbase::value>& r) {
            links += int(r[0].number().to_int());
            return false;
        });
    return links;
}

// Returns the rows group by group with the guest to keep in first place, which is the order
// bulk_run needs: it takes the first row of a group as the target and merges the others into it.
std::vector<bulk_row> bulk_work(db::session& s, const framework::house_key& house)
{
    const QString &org = house.org(), &firm = house.firm();
    // the local guests of the house with more than one link
    std::vector<QString> groups;
    s.read_rows(QStringLiteral("SELECT guest, COUNT(*) FROM s_guest_a WHERE org = ? AND firm = ? GROUP BY guest "
                               "ORDER BY guest"),
                {xbase::value(org), xbase::value(firm)}, [&](const std::vector<xbase::value>& r) {
                    if (r[1].number().to_int() > 1)
                        groups.push_back(r[0].text());
                    return true;
                });
    struct ranked {
        bulk_row row;
        QString rank;
        xbase::datetime changed;
    };
    std::vector<ranked> rows;
    // The join drops a link whose subguest has no row among the house's guests, so a group may
    // come out with one row or none; one row alone gives a target and no merge.
    for (const QString& guest : groups)
        s.read_rows(QStringLiteral("SELECT a.pkey, a.subguest, g.note, g.guestcode, g.cdate, g.wdate, g.guestma "
                                   "FROM s_guest_a a JOIN s_guest g ON g.org = ? AND g.firm = ? AND g.guest = a.subguest "
                                   "WHERE a.guest = ?"),
                    {xbase::value(org), xbase::value(firm), xbase::value(guest)},
                    [&](const std::vector<xbase::value>& r) {
                        if (!r[6].text().trimmed().isEmpty())
                            return true;  // a contact: made by an earlier run
                        ranked x;
                        x.row = {r[0].number().to_int(), guest, r[1].text(), r[3].text()};
                        // A blank sorts before N, so guests whose note starts with this mark come
                        // first in their group and are preferred as targets.
                        x.rank = r[2].text().startsWith(QStringLiteral(":-)")) ? QStringLiteral(" ")
                                                                               : QStringLiteral("N");
                        // wdate stands in only where cdate is empty.
                        x.changed = r[4].as_datetime().empty() ? r[5].as_datetime() : r[4].as_datetime();
                        rows.push_back(std::move(x));
                        return true;
                    });
    // Orders by group, then rank, then latest change first. If A was changed on day 5, B with the
    // marked note on day 2 and C on day 9, the group becomes B, C, A: B is kept, and C and then A
    // are merged into it. Full ties keep the order in which they were read.
    std::stable_sort(rows.begin(), rows.end(), [](const ranked& a, const ranked& b) {
        if (a.row.guest != b.row.guest)
            return a.row.guest < b.row.guest;
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.changed > b.changed;
    });
    std::vector<bulk_row> out;
    for (ranked& x : rows)
        out.push_back(std::move(x.row));
    return out;
}

// Expects the rows of a group side by side, as bulk_work returns them, since a change of guest is
// what starts a new group. The result counts completed merges only; refused ones, and those held
// back by skipped reservations, keep their link for a later run.
int bulk_run(customer_merge& m, db::cursor& guests, const std::vector<bulk_row>& work, const merge_request& base,
             const QString& bulkguestd, int limit, const std::vector<merge_house>& houses,
             const std::function<void(const QString&)>& progress)
{
    const auto tell = [&](const QString& line) {
        if (progress)
            progress(line);
    };
    int merged = 0;
    int counter = 1;
    QString group;
    bool target_ok = false;
    merge_request r = base;
    const framework::house_key house(base.guest_org, base.guest_firm);
    guests.set_order(QStringLiteral("lkey"));
    // False when the guest is not found or its row cannot be locked. On success the row stays
    // locked after the call.
    const auto select = [&](const QString& number, guest_snapshot& snap) {
        if (!guests.seek_fields({house.org(), house.firm(), number}, db::seek_mode::exact) || !guests.lock())
            return false;
        snap = take_snapshot(guests);
        return true;
    };
    for (const bulk_row& row : work) {
        tell(QString::number(counter));
        if (row.guest != group) {
            // The limit counts rows, targets included, and is tested only where a group begins, so
            // a group once started is finished. With a limit of 3 and groups of 2, 3 and 2 rows,
            // the second starts at 3 and runs to 5, and the third, starting at 6, is not begun.
            if (counter > limit)
                break;
            group = row.guest;
            guests.unlock_all();
            tell(QStringLiteral("Target: ") + row.subguest.trimmed());
            r.tc = row.subguest;
            // When the target cannot be had, the remaining rows of its group are passed over,
            // though they still count towards the limit.
            target_ok = select(r.tc, r.TC);
            // The guestcode of the target's row alone settles the mode, and it holds for all
            // merges of the group.
            r.mode = target_ok && bulk_replaces(row.guestcode, bulkguestd) ? merge_mode::replace : merge_mode::make_contact;
        } else if (target_ok) {
            r.mc = row.subguest;
            tell(QStringLiteral("Merge: ") + row.subguest.trimmed());
            if (select(r.mc, r.MC)) {
                tell(QStringLiteral("Processing"));
                const merge_result res = m.process(r, houses);
                // Both tests are needed: a run with skipped reservations has no refusal but did
                // not merge, and its link must stay so that it can be tried again.
                if (res.refused.isEmpty() && res.merged) {
                    m.remove_link(row.link_pkey);
                    ++merged;
                }
                // Releases only the merged guest's row, because the target's lock has to last for
                // the rest of the group. If the seek no longer finds the guest, its lock goes with
                // the next unlock_all.
                if (guests.seek_fields({house.org(), house.firm(), r.mc}, db::seek_mode::exact))
                    guests.unlock();
            }
        }
        ++counter;
    }
    guests.unlock_all();
    return merged;
}

// Compares whole codes, with blanks, commas and semicolons as separators: against the list "A1,
// B2;C3" the code B2 is found and B is not. A blank code does not match, so such a target gets
// contacts and no guest is deleted.
bool bulk_replaces(const QString& guestcode, const QString& bulkguestd)
{
    const QString code = guestcode.trimmed();
    if (code.isEmpty())
        return false;
    static const QRegularExpression sep(QStringLiteral("[\\s,;]+"));
    return bulkguestd.split(sep, Qt::SkipEmptyParts).contains(code);
}

}  // namespace engines::guests

/*
 * Clears out departed reservations, old inquiries and key cards in one batch, then trims the log
 * and reindexes the databases. Each reservation or inquiry is chosen by a plain read, then locked,
 * read again, changed in table-buffered cursors and saved as a unit, so that a failure puts back
 * that unit alone. The keys of history rows and guests touched on the way collect in member lists,
 * which push_after_commit() sends to the guest mirror once the save is through. run() fixes the
 * time that the selections and the stamps share, and caches keep each house's settings for the
 * whole batch.
 */
#include "engines/admin/reorganisation.h"

#include <cmath>

#include "engines/admin/audit_trail.h"
#include "engines/admin/reser_removal.h"
#include "engines/availability/fb_config.h"
#include "engines/common/code_control.h"
#include "engines/common/house_row.h"
#include "engines/guests/guest_mirror.h"
#include "engines/reservation/stay_roles.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/db/structure_update.h"
#include "platform/db/table_hold.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"

namespace engines::admin {

namespace {

const QString f_org = QStringLiteral("org"), f_firm = QStringLiteral("firm"), f_ident = QStringLiteral("ident");

// One cursor of the batch: the alias it is opened under, its table, and the order its seeks and
// key lookups go by.
struct alias_def {
    const char* alias;
    const char* table;
    const char* order;
};
// The batch's own cursors, buffered by table, so that one save writes what a reservation changed.
constexpr alias_def aliases[] = {
    {"rg_reser", "s_reser", "lkey"},       {"rg_path", "s_reser_p", "lkey"},  {"rg_hq", "s_reser_hq", "lkey"},
    {"rg_st", "s_guest_st", "ident"},      {"rg_guest", "s_guest", "lkey"},   {"rg_jhead", "s_jhead", "ident"},
    {"rg_journal", "s_journal", "ident"},  {"rg_spool", "s_spool", "lkey"},   {"rg_inquiry", "s_inquiry", "lkey"},
};

bool blank(const QString& s) { return QStringView(s).trimmed().isEmpty(); }

// Pads to two digits, so that month 3 becomes "03" and months sort as text.
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')); }

// Runs `write` over the cursors it changes and saves; when anything fails every row of them
// is put back before the failure travels on. Their locks go either way.
template <class Write>
void written_or_put_back(const std::vector<db::cursor*>& written, Write&& write)
{
    try {
        write();
    } catch (...) {
        // Changes are reverted while the locks are still held, so that no other workstation gets a
        // row this cursor still has unsaved changes for.
        for (db::cursor* w : written)
            w->revert_all(), w->unlock_all();
        throw;
    }
    for (db::cursor* w : written)
        w->unlock_all();
}

}  // namespace

// A departed head as the first read saw it. The values only serve to choose what is worth locking;
// the decision is taken again from the row itself. `historised` stands for a filled st_reorg.
struct reorganisation::candidate {
    long long recno = 0;
    QString org, firm, ident, regcode;
    bool historised = false;
    xbase::date departure;
};

reorganisation::reorganisation(db::session& s, const framework::globals& g, reorg_hooks hooks)
    : s_(s), g_(g), hooks_(std::move(hooks))
{
    for (const alias_def& a : aliases) {
        const QString alias = QString::fromLatin1(a.alias);
        // An alias that is open already is used as it stands, without setting its buffering or
        // order.
        if (s_.is_open(alias))
            continue;
        db::cursor& c = s_.open(QString::fromLatin1(a.table), alias, db::buffering::table);
        c.set_order(QString::fromLatin1(a.order));
    }
}

reorganisation::~reorganisation()
{
    // Closes whichever of the aliases are open, including one that was open before the constructor
    // ran.
    for (const alias_def& a : aliases)
        if (s_.is_open(QString::fromLatin1(a.alias)))
            s_.close(QString::fromLatin1(a.alias));
}

// The hooks live in one static object handed out by reference, so a change made through it is seen
// by later callers. A reorganisation keeps the hooks it was constructed with.
reorg_hooks& reorganisation::installed_hooks()
{
    static reorg_hooks hooks = [] {
        reorg_hooks h;
        h.trim_log = [](db::session& s, const xbase::datetime& cutoff) {
            varnak* v = audit_trail::oVarnak();
            // Without an audit object nothing is trimmed, and the false ends up in log_trimmed.
            if (!v)
                return false;
            v->reorg(s, cutoff);
            return true;
        };
        return h;
    }();
    return hooks;
}

db::cursor& reorganisation::c(const char* alias) { return s_.at(QString::fromLatin1(alias)); }

reorg_result reorganisation::run(const reorg_dates& d)
{
    reorg_result r;
    // One instant for the whole batch: it decides who has departed, sets the week for inquiries,
    // and stamps the history rows.
    now_ = os::clock::now_value();
    // One connection to the guest mirror serves the whole batch; without one nothing is pushed.
    engines::guests::guest_mirror* m = blank(g_.inst.g_mysql) ? nullptr : engines::guests::mirror();
    // A mirror that cannot be opened counts as none, and the batch goes on in the store alone.
    mirror_ = m && m->open() ? m : nullptr;
    reservations(d, r);
    inquiries(r);
    cards(d, r);
    if (mirror_)
        mirror_->close();
    // With the pointer cleared, a later push_after_commit() does nothing instead of using the
    // closed connection.
    mirror_ = nullptr;
    // An empty date4 is passed on as an empty cutoff; the hook is still called.
    if (g_.inst.g_audit && hooks_.trim_log)
        r.log_trimmed = hooks_.trim_log(s_, d.date4.empty() ? xbase::datetime() : xbase::datetime::from_parts(d.date4));
    // the packing reindex of both databases, each held alone (a hook replaces it in tests);
    // a table another desk holds keeps it from starting, any other store error is the failure
    const auto reindex = [this, &r](const QString& database) {
        try {
            if (hooks_.reindex)
                return hooks_.reindex(database);
            db::structure_update::reindex(s_, database, true);
            return true;
        } catch (const db::error& e) {
            // A locked or busy table gives false with no failure set, so the caller can tell "try
            // again later" from a real store error. Either way the loop below stops.
            if (e.code() != db::errc::locked && e.code() != db::errc::busy)
                r.failure = framework::outcome::store_failure(e);
            return false;
        }
    };
    // The reindex comes last, so that the packing also meets the rows the steps before marked as
    // deleted. When hqvar is refused, hqfix is not tried; the counts gathered so far stay in the
    // result.
    for (const char* database : {"hqvar", "hqfix"})
        if (!reindex(QString::fromLatin1(database))) {
            r.stopped = true;
            return r;
        }
    r.reindexed = true;
    return r;
}

// --- type rules and houses ---------------------------------------------------------------------

reorganisation::type_rules reorganisation::rules(const framework::house_key& house, const QString& regcode)
{
    const QString &org = house.org(), &firm = house.firm();
    // The rules are cached per house and registration code, as the same code can have other rules
    // in another house.
    const QString key = framework::house_key(org, firm).key() + regcode;
    if (auto it = rules_.find(key); it != rules_.end())
        return it->second;
    // The settings object of a house stays in config_ and is built once; fb_config only receives a
    // pointer to it.
    auto& n = config_[framework::house_key(org, firm).key()];
    if (!n)
        n = std::make_unique<nelv>(s_, nelv::owner_info{QStringLiteral("w_reorg"), true, org, firm});
    type_rules t;
    engines::availability::fb_config cfg(n.get());
    // Positions 40 and 41 of the control string hold the deletion and the history rule. A code
    // without a control string keeps the defaults of type_rules, and these are cached as well.
    if (auto control = cfg.control(QStringLiteral("regcode"), regcode)) {
        t.deletion = engines::common::code_control::mid(*control, 40, 40).at(0);
        t.history = engines::common::code_control::mid(*control, 41, 41).at(0);
    }
    rules_[key] = t;
    return t;
}

std::pair<QString, QString> reorganisation::guest_house(const framework::house_key& house)
{
    const QString &org = house.org(), &firm = house.firm();
    auto it = guest_houses_.find(framework::house_key(org, firm).key());
    if (it == guest_houses_.end()) {
        QString orgc = engines::common::house_row::text(s_, framework::house_key(org, firm), "orgc"), firmc = engines::common::house_row::text(s_, framework::house_key(org, firm), "firmc");
        // A house that names no guest house keeps its own guests: org "A", firm "1" with both
        // fields blank gives "A" and "1". When only one of the two is blank, the pair is taken as
        // it stands.
        if (blank(orgc) && blank(firmc))
            orgc = org, firmc = firm;
        it = guest_houses_.emplace(framework::house_key(org, firm).key(), std::make_pair(orgc, firmc)).first;
    }
    return it->second;
}

// --- reservations ---------------------------------------------------------------------------------

void reorganisation::reservations(const reorg_dates& d, reorg_result& r)
{
    // run() has set the time already; this serves a call made without it.
    if (now_.empty())
        now_ = os::clock::now_value();
    // The departed heads, with what decides whether one needs anything; a head without a
    // departure has not departed.
    std::vector<candidate> departed;
    s_.read_cells(QStringLiteral("SELECT _recno, org, firm, ident, regcode, st_reorg, departure FROM s_reser "
                                 "WHERE departure < ? AND departure > ? ORDER BY org, firm, ident"),
                  {now_, xbase::datetime()}, [&](const db::session::cells& row) {
                      departed.push_back({row.number(0).to_int(), row.text(1), row.text(2), row.text(3), row.text(4),
                                          !row.text(5, true).isEmpty(), row.datetime(6).to_date()});
                      return true;
                  });
    r.departed += static_cast<long long>(departed.size());
    // The types' rules are read once the heads are (no read inside another).
    std::vector<candidate> todo;
    for (candidate& cand : departed) {
        const type_rules t = rules(framework::house_key(cand.org, cand.firm), cand.regcode);
        // A head needs history once, so a filled st_reorg rules it out, while deletion is judged
        // by date alone at this point. Whether the reservation is settled costs a query and is
        // asked later, under the lock.
        const bool history = !cand.historised && t.history_wanted();
        // The comparison is strict: a departure on date1 itself is kept, one the day before is
        // old. An empty date switches its rule off.
        const bool old = (t.deletion == u'1' && !d.date1.empty() && cand.departure < d.date1)
                         || (t.deletion == u'2' && !d.date2.empty() && cand.departure < d.date2);
        if (history || old)
            todo.push_back(std::move(cand));
    }
    for (const candidate& cand : todo)
        reservation(cand, d, r);
}

void reorganisation::reservation(const candidate& cand, const reorg_dates& d, reorg_result& r)
{
    db::cursor& head = c("rg_reser");
    // A head held elsewhere is only counted; it meets the same selection again in the next batch.
    if (!head.lock(cand.recno)) {
        ++r.locked_out;
        return;
    }
    std::vector<long long> guests;
    db::cursor& jhead = c("rg_jhead");
    db::cursor& journal = c("rg_journal");
    db::cursor& spool = c("rg_spool");
    db::cursor& st = c("rg_st");
    db::cursor& guest = c("rg_guest");
    // The cursors that are saved, reverted and unlocked together. rg_path and rg_hq are only read
    // here and stay out; a cursor that gets written must be added, or its changes are neither
    // saved nor put back.
    const std::vector<db::cursor*> written{&head, &jhead, &journal, &spool, &st, &guest};
    // Declared outside the lambda, so that the hold on the letter queue outlasts the save.
    std::unique_ptr<db::table_hold> queue;
    // Without a mirror push_after_commit() leaves the lists filled, so they are emptied before
    // each unit.
    fresh_rows_.clear(), changed_rows_.clear(), changed_guests_.clear();
    written_or_put_back(written, [&] {
        // Decided again on the row as it stands under the lock.
        if (head.go_record(cand.recno) && !head.is_deleted()) {
            // The row may have changed between the first read and the lock, so it is read afresh
            // before anything is decided on it.
            head.refresh_row();
            const xbase::datetime departure = head.stamp(QStringLiteral("departure"));
            if (!head.is_deleted() && !departure.empty() && departure < now_) {
                const type_rules t = rules(framework::house_key(head.text(f_org), head.text(f_firm)), head.text(QStringLiteral("regcode")));
                // History is written before the deletion, because it is made from the head and its
                // path rows. One pass can do both.
                if (blank(head.text(QStringLiteral("st_reorg"))) && t.history_wanted()) {
                    guests = write_history(head, t, r);
                    // The mark goes into the same save as the history rows, so neither stands
                    // without the other, and the next batch does not count the stays again.
                    head.replace(QStringLiteral("st_reorg"), QStringLiteral("1"));
                    ++r.historised;
                }
                if (deletable(head, t, d) && settled(head)) {
                    // The letter queue is held whole while its rows go; held elsewhere, they stay.
                    queue = db::table_hold::try_take(s_, QStringLiteral("s_spool"), db::table_hold::kind::lock);
                    if (queue)
                        for (long long rec : spool.records_under({head.text(f_org), head.text(f_firm), head.text(f_ident)}))
                            if (spool.go_record(rec))
                                spool.mark_deleted();
                    remove(head);
                    ++r.deleted;
                }
            }
        }
        // True only when this pass marked the head: a head that was deleted before has no pending
        // change, and its children are left alone.
        const bool gone = head.has_pending() && head.is_deleted();
        // The removal of the children and the buffered rows share one transaction, so that a head
        // does not go without its children or the reverse.
        db::transaction_guard tx(s_, QStringLiteral("s_reser"));
        if (gone)
            reser_removal::children(s_, framework::house_key(head.text(f_org), head.text(f_firm)), head.text(f_ident));
        s_.save(written, true);
        tx.commit();
    });
    // The queue is released only here, after the commit, so that nobody works on letters that are
    // about to go.
    queue.reset();
    // Not reached when the save failed, as the exception has left the method; the mirror gets only
    // what the store has taken.
    push_after_commit();
}

// The date test of reservations() once more, now on the locked row. Rule "1" goes by date1 and
// rule "2" by date2; with another rule the reservation stays.
bool reorganisation::deletable(const db::cursor& head, const type_rules& t, const reorg_dates& d)
{
    const xbase::date departure = head.day(QStringLiteral("departure"));
    return (t.deletion == u'1' && !d.date1.empty() && departure < d.date1) || (t.deletion == u'2' && !d.date2.empty() && departure < d.date2);
}

// Three things keep a reservation from being deleted: an open credit, billed at "O", and an
// unclosed s_dates row of type 20 or 95.
bool reorganisation::settled(const db::cursor& head)
{
    // Up to 5 hundredths either way count as nothing: 0.05 and -0.05 pass, 0.06 does not. The 1e-9
    // absorbs the binary rounding of 0.05.
    if (std::abs(head.number(QStringLiteral("creditopen")).to_double()) > 0.05 + 1e-9)
        return false;
    if (head.text(QStringLiteral("billed")) == u"O")
        return false;
    long long open = 0;
    s_.read_cells(QStringLiteral("SELECT COUNT(*) FROM s_dates WHERE org = ? AND firm = ? AND ident = ? "
                                 "AND datetype IN ('20', '95') AND closed = FALSE"),
                  {head.text(f_org), head.text(f_firm), head.text(f_ident)}, [&](const db::session::cells& row) {
                      open = row.number(0).to_int();
                      return false;
                  });
    return open == 0;
}

// The open bills (blank jstate) go, each under its lock; booked, void and storno ones stay.
void reorganisation::remove(db::cursor& head)
{
    const std::vector<xbase::value> key{head.text(f_org), head.text(f_firm), head.text(f_ident)};
    for (const char* alias : {"rg_jhead", "rg_journal"}) {
        db::cursor& t = c(alias);
        for (long long rec : t.records_under(key))
            if (t.go_record(rec) && blank(t.text(QStringLiteral("jstate"))) && t.lock(rec)) {
                t.refresh_row();
                if (!t.is_deleted() && blank(t.text(QStringLiteral("jstate"))))
                    t.mark_deleted();
            }
    }
    // Only a mark in the buffer: the caller still reads the head's key from it for the children,
    // and its save writes the deletion.
    head.mark_deleted();
}

// --- stay history ------------------------------------------------------------------------------------

std::vector<long long> reorganisation::write_history(db::cursor& head, const type_rules& t, reorg_result& r)
{
    // Guests are looked up in the guest house, which can differ from the house of the reservation.
    const auto [orgc, firmc] = guest_house(framework::house_key(head.text(f_org), head.text(f_firm)));
    db::cursor& path = c("rg_path");
    db::cursor& guest = c("rg_guest");
    // The path records are listed once and gone through again for each role, so 2 paths and 3
    // roles give up to 6 rows.
    const std::vector<long long> paths = path.records_under({head.text(f_org), head.text(f_firm), head.text(f_ident)});
    std::vector<long long> locked;
    for (const engines::reservation::stay_role& role :
         engines::reservation::stay_roles(head.text(QStringLiteral("guest_r")), head.text(QStringLiteral("guest_g")), head.text(QStringLiteral("guest_i")))) {
        const bool found = guest.seek_fields({orgc, firmc, role.guest}, db::seek_mode::exact);
        // A guest that is not found still gets history rows; only "*nohistory" in user10 keeps
        // them out.
        if (!found || xbase::rtrim(guest.text(QStringLiteral("user10"))) != u"*nohistory")
            for (long long p : paths)
                if (path.go_record(p) && write_path_row(head, path, framework::house_key(orgc, firmc), role.guest, role.staytype, role.type))
                    ++r.history_rows;
        // Rule "2" asks for the counters on top of the rows, and counts a role once however many
        // paths there are.
        if (t.history == u'2')
            count_stay(head, framework::house_key(orgc, firmc), role.guest, locked, r);
    }
    return locked;
}

// One row per path and role; true when it was added. A row that exists is brought up to date.
bool reorganisation::write_path_row(db::cursor& head, db::cursor& path, const framework::house_key& guest_house,
                                    const QString& guest, const QString& staytype, const QString& type)
{
    const QString &orgc = guest_house.org(), &firmc = guest_house.firm();
    db::cursor& st = c("rg_st");
    db::cursor& hq = c("rg_hq");
    const QString org = head.text(f_org), firm = head.text(f_firm), ident = head.text(f_ident);
    const xbase::decimal position = path.number(QStringLiteral("position"));
    // The key carries the house of the reservation, which history_row() stores in orgc and firmc,
    // while org and firm of the row receive the guest house below. The two pairs stand crosswise
    // to the local names, so they must not be swapped.
    std::vector<xbase::value> key{org, firm, ident, position, type};
    // Leaves rg_st on the row, found or new; the replaces below rely on that position.
    const bool added = history_row(key);
    const xbase::date arrival = path.day(QStringLiteral("arrival"));
    const xbase::decimal number = path.number(QStringLiteral("number"));
    QString room;
    // The fields are compared again after the seek, so that a room is taken only from a row with
    // exactly this key. Otherwise the room stays blank.
    if (hq.seek_fields({org, firm, ident, position}) && hq.text(f_org) == org && hq.text(f_firm) == firm && hq.text(f_ident) == ident
        && hq.number(QStringLiteral("position")) == position)
        room = hq.text(QStringLiteral("room")).left(6);
    st.replace(QStringLiteral("org"), orgc);
    st.replace(QStringLiteral("firm"), firmc);
    st.replace(QStringLiteral("guest"), guest);
    st.replace(QStringLiteral("staytype"), staytype);
    // Without an arrival both year and month are blank.
    st.replace(QStringLiteral("stayyear"), arrival.empty() ? QString() : QString::number(arrival.year()));
    st.replace(QStringLiteral("staymonth"), arrival.empty() ? QString() : two(arrival.month()));
    st.replace(QStringLiteral("reg"), head.text(QStringLiteral("reg")));
    st.replace(QStringLiteral("arrival"), arrival);
    st.replace(QStringLiteral("departure"), path.day(QStringLiteral("departure")));
    st.replace(QStringLiteral("number"), number);
    // Number times nights: 2 over 3 nights gives 6.
    st.replace(QStringLiteral("total"), number * path.number(QStringLiteral("nights")));
    st.replace(QStringLiteral("regcode"), head.text(QStringLiteral("regcode")));
    st.replace(QStringLiteral("boardtype"), path.text(QStringLiteral("boardtype")));
    st.replace(QStringLiteral("room"), room);
    st.replace(QStringLiteral("ruser05h"), head.text(QStringLiteral("ruser05")));
    st.replace(QStringLiteral("bdate"), head.day(QStringLiteral("bdate")));
    st.replace(QStringLiteral("cancelled"), head.day(QStringLiteral("cancelled")));
    st.replace(QStringLiteral("bvalue"), head.number(QStringLiteral("bvalue")));
    history_written(std::move(key), added);
    return added;
}

// Once per role call, also for a guest without history; a guest locked elsewhere is not counted.
void reorganisation::count_stay(db::cursor& head, const framework::house_key& guest_house, const QString& guest,
                                std::vector<long long>& locked, reorg_result& r)
{
    const QString &orgc = guest_house.org(), &firmc = guest_house.firm();
    db::cursor& g = c("rg_guest");
    if (!g.seek_fields({orgc, firmc, guest}, db::seek_mode::exact))
        return;
    const long long rec = g.recno();
    // The same guest can stand in two roles of one reservation. The second time the record is
    // locked already and its buffer holds the first count; a refresh then could lose it. So only a
    // newly locked record is refreshed, and stays goes from 4 to 5 to 6.
    if (!g.is_locked(rec)) {
        if (!g.lock(rec))
            return;
        locked.push_back(rec);
        g.go_record(rec);
        g.refresh_row();
    }
    g.replace(QStringLiteral("stays"), g.number(QStringLiteral("stays")) + xbase::decimal(1));
    const xbase::date arrival = head.day(QStringLiteral("arrival"));
    // last_stay only moves forward, since reservations are worked through by key and not by
    // arrival.
    if (arrival > g.day(QStringLiteral("last_stay")))
        g.replace(QStringLiteral("last_stay"), arrival);
    changed_guests_.push_back({orgc, firmc, guest});
    ++r.stays;
}

void reorganisation::push_after_commit()
{
    if (!mirror_)
        return;
    db::cursor& st = c("rg_st");
    db::cursor& g = c("rg_guest");
    // Only rows that are new go to the mirror; guests whose counts changed are updated.
    for (const auto& key : fresh_rows_)
        if (st.seek_fields(key, db::seek_mode::exact))
            mirror_->push_stay(st, u'U');
    for (const auto& key : changed_guests_)
        if (g.seek_fields(key, db::seek_mode::exact))
            mirror_->push_guest(g, u'U');
    fresh_rows_.clear(), changed_rows_.clear(), changed_guests_.clear();
}

// --- inquiries and key cards ------------------------------------------------------------------------

void reorganisation::inquiries(reorg_result& r)
{
    if (now_.empty())
        now_ = os::clock::now_value();
    // On the 15th this is the 8th: an inquiry of the 8th stays, one of the 7th goes.
    const xbase::date week_ago = now_.to_date().add_days(-7);
    std::vector<long long> todo;
    s_.read_cells(QStringLiteral("SELECT _recno, wdate, cdate FROM s_inquiry WHERE catstat >= '7' ORDER BY org, firm, reg"), {},
                  [&](const db::session::cells& row) {
                      const xbase::date made = row.datetime(1).to_date(), changed = row.datetime(2).to_date();
                      // A changed inquiry must be older than a week by its change too; without a
                      // change date wdate alone decides.
                      if (made < week_ago && (row.datetime(2).empty() || changed < week_ago))
                          todo.push_back(row.number(0).to_int());
                      return true;
                  });
    // The records are collected first and folded afterwards, so that nothing is written while the
    // query is still being read.
    for (long long rec : todo)
        fold_inquiry(rec, r);
}

void reorganisation::fold_inquiry(long long rec, reorg_result& r)
{
    db::cursor& q = c("rg_inquiry");
    db::cursor& g = c("rg_guest");
    db::cursor& st = c("rg_st");
    // An inquiry held elsewhere is passed over without being counted.
    if (!q.lock(rec))
        return;
    const std::vector<db::cursor*> written{&g, &st, &q};
    fresh_rows_.clear(), changed_rows_.clear(), changed_guests_.clear();
    written_or_put_back(written, [&] {
        if (q.go_record(rec) && !q.is_deleted()) {
            q.refresh_row();
            const QString org = q.text(f_org), firm = q.text(f_firm), guest = q.text(QStringLiteral("guest"));
            // For an unknown guest no history row is written, yet the inquiry is still deleted and
            // counted.
            if (g.seek_fields({org, firm, guest}, db::seek_mode::exact)) {
                const long long grec = g.recno();
                // When the guest is locked elsewhere its fields stay as they are, but the history
                // row is written all the same.
                if (g.lock(grec)) {
                    g.go_record(grec);
                    g.refresh_row();
                    const xbase::date asked = q.day(QStringLiteral("inquiry"));
                    const xbase::date first = g.day(QStringLiteral("first_inq"));
                    // Keeps the earliest inquiry date: an empty first_inq is filled, a later one
                    // is moved back.
                    if (!asked.empty() && (first.empty() || first > asked))
                        g.replace(QStringLiteral("first_inq"), asked);
                    for (const char* f : {"abc", "catclass"})
                        if (!blank(q.text(QString::fromLatin1(f))))
                            g.replace(QString::fromLatin1(f), q.text(QString::fromLatin1(f)));
                    changed_guests_.push_back({org, firm, guest});
                }
                write_inquiry_row(q);
            }
            q.mark_deleted();
            ++r.inquiries;
        }
        s_.save(written, true);
    });
    push_after_commit();
}

// Finds or appends the history row for a key of five values in fixed order: org, firm, ident,
// position, type. It gives true for a new row, which alone gets its key fields and wdate here.
bool reorganisation::history_row(const std::vector<xbase::value>& key)
{
    db::cursor& st = c("rg_st");
    if (st.seek_fields(key, db::seek_mode::exact))
        return false;
    st.append();
    st.replace(QStringLiteral("orgc"), key[0]);
    st.replace(QStringLiteral("firmc"), key[1]);
    st.replace(f_ident, key[2]);
    st.replace(QStringLiteral("position"), key[3]);
    st.replace(QStringLiteral("type"), key[4]);
    st.replace(QStringLiteral("wdate"), now_);
    return true;
}

// Closes what history_row() began, with rg_st still on the same row. User and change stamp are set
// on old and new rows alike, and `added` decides which list takes the key.
void reorganisation::history_written(std::vector<xbase::value> key, bool added)
{
    db::cursor& st = c("rg_st");
    st.replace(QStringLiteral("user"), g_.user.g_user);
    st.replace(QStringLiteral("cdate"), now_);
    (added ? fresh_rows_ : changed_rows_).push_back(std::move(key));
}

void reorganisation::write_inquiry_row(const db::cursor& q)
{
    db::cursor& st = c("rg_st");
    const QString org = q.text(f_org), firm = q.text(f_firm);
    // "IQ", the inquiry number in its width, blanks to the history ident's width
    const QString ident = st.padded(QStringLiteral("ident"), QStringLiteral("IQ") + q.text(QStringLiteral("reg")));
    // Position 0 and a blank type fill the places an inquiry has no values for, so that its row
    // fits the key of the stays. The "IQ" in front marks the ident as an inquiry's.
    std::vector<xbase::value> key{org, firm, ident, xbase::decimal(0), QStringLiteral(" ")};
    const bool added = history_row(key);
    const xbase::date asked = q.day(QStringLiteral("inquiry"));
    st.replace(QStringLiteral("org"), org);
    st.replace(QStringLiteral("firm"), firm);
    st.replace(QStringLiteral("guest"), q.text(QStringLiteral("guest")));
    st.replace(QStringLiteral("stayyear"), asked.empty() ? QString() : QString::number(asked.year()));
    st.replace(QStringLiteral("staymonth"), asked.empty() ? QString() : two(asked.month()));
    st.replace(QStringLiteral("reg"), q.text(QStringLiteral("reg")));
    st.replace(QStringLiteral("regcode"), q.text(QStringLiteral("catcode")));
    // The memo opens with one line, "staff / catstat / catplan", then an empty line and the
    // inquiry's own text, so these values outlast the deleted inquiry.
    st.replace(QStringLiteral("infoh"), xbase::value::memo(xbase::alltrim(q.text(QStringLiteral("staff"))) + QStringLiteral(" / ")
                                                         + xbase::alltrim(q.text(QStringLiteral("catstat"))) + QStringLiteral(" / ")
                                                         + xbase::alltrim(q.text(QStringLiteral("catplan"))) + QStringLiteral("\r\n\r\n")
                                                         + q.text(QStringLiteral("memo"))));
    st.replace(QStringLiteral("ruser05h"), q.text(QStringLiteral("catclass")));
    history_written(std::move(key), added);
}

void reorganisation::cards(const reorg_dates& d, reorg_result& r)
{
    if (d.date3.empty())
        return;
    const xbase::datetime cutoff = xbase::datetime::from_parts(d.date3);
    // A card goes only when both stamps lie before the cutoff; one issued later stays even if its
    // departure is older. This is a direct statement, outside the buffered cursors, and its result
    // is added to the count.
    r.cards += s_.execute(QStringLiteral("DELETE FROM s_card WHERE departure < ? AND issued < ?"), {cutoff, cutoff});
}

}  // namespace engines::admin

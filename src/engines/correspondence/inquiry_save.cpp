/*
 * Brings the rows that hang on the current s_inquiry row into line with it before the caller
 * saves. refresh_status sets the status from the guest's reservations and stamps the memo;
 * children then stamps again, queues the letters and writes the history row. Both work on cursors
 * shared by alias in one session, so each step reads what the step before it put into the row.
 * history_ident builds the key under which history_row writes and send_to_mirror reads back, and
 * that ties the two together. clear_justclosed stands apart, with a cursor of its own.
 */
#include "engines/correspondence/inquiry_save.h"

#include <map>
#include <memory>
#include <vector>

#include "engines/common/first_row.h"
#include "engines/correspondence/f_spool.h"
#include "engines/guests/stay_mirror.h"
#include "framework/globals.h"
#include "framework/house_access.h"
#include "framework/house_key.h"
#include "framework/run_log.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/installation.h"
#include "platform/db/read_only.h"
#include "platform/db/session.h"
#include "platform/db/work_folder.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/text_literal.h"

namespace engines::correspondence {

using xbase::value;

namespace {

using xbase::s;
bool blank(const QString& t) { return t.trimmed().isEmpty(); }
const QString crlf = QStringLiteral("\r\n");

// Only the first character after trimming counts: " 8" is closed, "10" is not because it starts
// with 1, and an empty or lettered status is not closed either.
bool closed_status(const QString& catstat)
{
    // "7" and above count as closed
    const QString t = catstat.trimmed();
    return !t.isEmpty() && t.at(0).isDigit() && t.at(0) >= u'7';
}

}  // namespace

inquiry_save::inquiry_save(db::session& ss, nelv& config, const framework::globals& state)
    : s_(ss), state_(state), config_(config)
{
}

db::cursor& inquiry_save::inquiry() { return s_.at(s("s_inquiry")); }

// A cursor the caller already has open is used with its own buffering; only a missing one is
// opened with table buffering. The order is changed on the shared cursor and not put back, so
// callers must not rely on the order they had set before.
db::cursor& inquiry_save::buffered(const char* alias, const char* order)
{
    db::cursor* c = s_.find(s(alias));
    if (!c)
        c = &s_.open(s(alias), s(alias), db::buffering::table);
    if (c->order() != QLatin1String(order))
        c->set_order(s(order));
    return *c;
}

QString inquiry_save::stamp(const QString& user, const QString& day_text) { return xbase::rtrim(user) + u' ' + day_text + s(": "); }

// The prefix test makes repeated stamping harmless: a second call with the same user and day
// returns the memo as it is. Another user or a new day puts a further stamp above the old one.
QString inquiry_save::stamped(const QString& memo, const QString& stamp, bool adding)
{
    if (memo.startsWith(stamp))
        return memo;
    // This branch drops what the memo held: in add mode a text of 25 characters is replaced, one
    // of 26 is kept below the stamp. Callers that must keep typed text pass adding as false.
    if (adding && memo.trimmed().size() <= 25)
        return stamp + crlf + crlf;
    return stamp + crlf + crlf + memo;
}

bool inquiry_save::stored(const framework::house_key& house, const QString& reg)
{
    const QString &org = house.org(), &firm = house.firm();
    return engines::common::any_row(s_, QStringLiteral("SELECT reg FROM s_inquiry WHERE org = ? AND firm = ? AND reg = ?"),
                            {xbase::value(org), xbase::value(firm), xbase::value(reg)});
}

// Collects the houses that share this guest file, then looks in each for a reservation that names
// the guest in one of three fields. The first hit ends the search and clears a failure noted
// earlier, since one stay settles the question. A blank guest gives "not found" without a failure.
inquiry_save::reservation_check inquiry_save::has_reservation(const framework::house_key& here, const QString& guest)
{
    const QString &org = here.org(), &firm = here.firm();
    reservation_check out;
    if (blank(guest))
        return out;
    struct house {
        QString org, firm, fuser12;
    };
    std::vector<house> houses;
    s_.read_rows(s("SELECT org, firm, fuser12 FROM s_firm WHERE orgc = ? AND firmc = ? ORDER BY org, firm"), {value(org), value(firm)},
                 [&](const std::vector<value>& r) {
                     houses.push_back({r[0].text(), r[1].text(), r[2].text()});
                     return true;
                 });
    // a house without a guest-file house of its own keeps its guests itself
    bool own = false;
    for (const house& h : houses)
        own = own || (h.org == org && h.firm == firm);
    // The house is added only when its own orgc and firmc are blank. One that points to a
    // different guest-file house stays out, because its guest numbers belong to that other file.
    if (!own)
        s_.read_rows(s("SELECT fuser12 FROM s_firm WHERE org = ? AND firm = ? AND orgc = ? AND firmc = ?"),
                     {value(org), value(firm), value(s_.padded(s("s_firm"), s("orgc"), QString())), value(s_.padded(s("s_firm"), s("firmc"), QString()))},
                     [&](const std::vector<value>& r) {
                         houses.push_back({org, firm, r[0].text()});
                         return false;
                     });
    // The number is padded to the width of guest_g once and compared with all three guest fields.
    const QString number = s_.padded(s("s_reser"), s("guest_g"), guest);
    // a house of another installation is read there, read-only, one session per installation
    std::map<QString, std::unique_ptr<db::session>> others;
    // A blank fuser12 means the house lies in the current installation, so the caller's session
    // serves. The other sessions are kept by root folder, so two houses of one installation share
    // one, and they end with this function.
    const auto session_of = [&](const house& h) -> db::session* {
        if (h.fuser12.trimmed().isEmpty())
            return &s_;
        const QString root = framework::house_access::installation_folder(h.fuser12, s_.inst().root());
        if (root.isEmpty())
            return nullptr;
        auto it = others.find(root);
        if (it == others.end()) {
            const QString shared = state_.run.g_shared ? s_.inst().shared_folder() : QString();
            auto inst = db::read_only(std::make_shared<db::installation>(root, s_.inst().schema_ptr(), shared), db::work_folder::path(s_.inst()));
            it = others.emplace(root, std::make_unique<db::session>(inst, s_.options())).first;
        }
        return it->second.get();
    };
    for (const house& h : houses) {
        bool found = false;
        // The try block sits inside the loop so that a failing house does not end the search.
        // Opening the other session is inside it too, so an error there counts as that house's
        // failure.
        try {
            db::session* hs = session_of(h);
            for (const char* field : {"guest_g", "guest_r", "guest_i"})
                if (hs && !found)
                    hs->read_rows(s("SELECT 1 FROM s_reser WHERE org = ? AND firm = ? AND ") + s(field) + s(" = ? LIMIT 1"),
                                  {value(h.org), value(h.firm), value(number)}, [&](const std::vector<value>&) {
                                      found = true;
                                      return false;
                                  });
        } catch (const db::error& e) {
            // a house that cannot be read may hold the guest's stays: the others are looked at
            // still, and without a stay found the answer is the failure, not "none"
            framework::run_log::write(s("s_inquiry"), s("reservations of ") + framework::house_key(h.org, h.firm).key() + s(" not readable: ") + e.cause());
            if (out.failure)
                out.failure = framework::outcome::store_failure(e);
        }
        if (found) {
            out.found = true;
            out.failure = {};
            return out;
        }
    }
    return out;
}

// Without edit or add mode the row stays untouched and only the picture is worked out. A
// reservation found takes precedence over status "9": smile is shown, and when writing the "9"
// becomes "7".
inquiry_save::face inquiry_save::refresh_status(bool editing, bool adding)
{
    db::cursor& q = inquiry();
    if (!q.on_row())
        return face::none;
    const bool writing = editing || adding;
    const value off = config_.default_value(s("catstat2"), value(QString()));
    // The look-up runs unless the rule gives a text "N"; a missing rule leaves it on.
    const bool look = !(config_.default_st && off.is_text() && off.text().trimmed() == u"N");
    face shown = face::none;
    if (look) {
        const reservation_check stays = has_reservation(framework::house_key::of_row(q), q.text(s("guest")));
        if (stays) {
            shown = face::smile;
            if (writing)
                q.replace(s("catstat"), value(s("7")));
        } else if (stays.failure && writing && q.text(s("catstat")).trimmed() == u"7") {
            // taken back only when every house could be read
            q.replace(s("catstat"), value(s("0")));
            const value review = config_.default_value(s("catreview"), value(xbase::date()));
            // Without a usable date from the rule the follow-up date is emptied, so the one from
            // before the "7" does not linger.
            q.replace(s("catreview"), config_.default_st && (review.is_date() || review.is_datetime()) ? review : value(xbase::date()));
        }
    }
    if (shown == face::none && q.text(s("catstat")).trimmed() == u"9")
        shown = face::unhappy;
    // Stamping comes after the status change because it depends on it: an inquiry just set to "7"
    // gets no stamp, one just taken back to "0" does.
    if (writing)
        stamp_memo(q, adding);
    return shown;
}

// A blank status counts as open like "0"; with any other status the memo is left alone.
void inquiry_save::stamp_memo(db::cursor& q, bool adding)
{
    const QString status = q.text(s("catstat")).trimmed();
    if (!status.isEmpty() && status != u"0")
        return;
    const QString st = stamp(state_.user.g_user, xbase::dtoc(os::clock::today(), s_.settings()));
    const QString memo = q.text(s("memo"));
    const QString next = stamped(memo, st, adding);
    // The field is written only when the text differs, so a memo already stamped causes no change
    // to the row.
    if (next != memo)
        q.replace(s("memo"), value(next));
}

// Besides the answer, a hit leaves s_guest standing on the guest's row, which check_guest and the
// letter rows rely on. A blank guest is not sought at all, so the cursor then stays where it was.
bool inquiry_save::guest_row(const framework::house_key& house, const QString& guest)
{
    const QString &org = house.org(), &firm = house.firm();
    db::cursor* g = s_.find(s("s_guest"));
    if (!g)
        g = &s_.open(s("s_guest"), s("s_guest"));
    if (g->order() != u"lkey")
        g->set_order(s("lkey"));
    return !blank(guest) && g->seek_fields({org, firm, guest}, db::seek_mode::exact);
}

// An inquiry without a guest passes, as there is nothing to check.
bool inquiry_save::check_guest()
{
    db::cursor& q = inquiry();
    if (!q.on_row() || blank(q.text(s("guest"))))
        return true;
    const bool exists = guest_row(framework::house_key::of_row(q), q.text(s("guest")));
    bool passed = config_.check(s("guest1"), value(exists ? s("Y") : s("N")));
    // The check call stands before "&& passed" so that it runs even when guest1 has failed; turned
    // round, the short circuit would skip it and its finding would be lost.
    if (exists)
        passed = config_.check(s("guest2"), value(s_.at(s("s_guest")).text(s("adr_lock")))) && passed;
    return passed;
}

// A drawn 42 becomes eight blanks and "42", then is fitted to the width of reg. Callers must test
// for the empty text before they put the result into the row.
QString inquiry_save::draw_number()
{
    const nelv::draw_result r = config_.draw(s("reg"));
    if (!r)
        return QString();
    return s_.right_aligned(s("s_inquiry"), s("reg"), xbase::str(*r.value, 10, 0));
}

// The number is padded to its field before the prefix goes on, so that writing and reading give
// the same key for the same inquiry.
QString inquiry_save::history_ident(db::session& ss, const QString& reg)
{
    return ss.padded(s("s_guest_st"), s("ident"), s("IQ") + ss.padded(s("s_inquiry"), s("reg"), reg));
}

QString inquiry_save::stay_year(const xbase::date& d) { return xbase::str(xbase::decimal(d.empty() ? 0 : d.year()), 4, 0); }

QString inquiry_save::stay_month(const xbase::date& d)
{
    return QStringLiteral("%1").arg(d.empty() ? 0 : d.month(), 2, 10, QChar(u'0'));
}

QString inquiry_save::history_text(const QString& staff, const QString& catstat, const QString& catplan, const QString& memo)
{
    return staff.trimmed() + s(" / ") + catstat.trimmed() + s(" / ") + catplan.trimmed() + crlf + crlf + memo;
}

// Updates the inquiry's history row or appends it when the key is new. The guest is not part of
// the key, so a changed guest moves the existing row to the new guest instead of leaving a second
// one behind.
void inquiry_save::history_row()
{
    db::cursor& q = inquiry();
    db::cursor& h = buffered("s_guest_st", "ident");
    const QString org = q.text(s("org")), firm = q.text(s("firm")), reg = q.text(s("reg"));
    const QString ident = history_ident(s_, reg);
    const xbase::datetime now = os::clock::now_value();
    // Position 0 and a blank type complete the key; send_to_mirror also asks for position 0.
    if (!h.seek_fields({org, firm, ident, xbase::decimal(0), s(" ")}, db::seek_mode::exact)) {
        h.append();
        h.replace(s("org"), value(org));
        h.replace(s("firm"), value(firm));
        // orgc and firmc take the inquiry's own house, and send_to_mirror finds the row by these
        // two fields.
        h.replace(s("orgc"), value(org));
        h.replace(s("firmc"), value(firm));
        h.replace(s("ident"), value(ident));
        h.replace(s("position"), value(xbase::decimal(0)));
        h.replace(s("type"), value(s(" ")));
        // wdate is set only when the row is appended and so keeps the time of the first save,
        // while cdate below moves with every save.
        h.replace(s("wdate"), value(now));
    }
    const xbase::date day = q.day(s("inquiry"));
    h.replace(s("org"), value(org));
    h.replace(s("firm"), value(firm));
    h.replace(s("guest"), value(q.text(s("guest"))));
    h.replace(s("stayyear"), value(stay_year(day)));
    h.replace(s("staymonth"), value(stay_month(day)));
    h.replace(s("reg"), value(reg));
    h.replace(s("regcode"), value(q.text(s("catcode"))));
    h.replace(s("infoh"), value(history_text(q.text(s("staff")), q.text(s("catstat")), q.text(s("catplan")), q.text(s("memo")))));
    h.replace(s("ruser05h"), value(q.text(s("catclass"))));
    h.replace(s("user"), value(state_.user.g_user));
    h.replace(s("cdate"), value(now));
}

// The order matters: the memo is stamped first because the history row copies it, and the history
// row comes last so that it takes the final values.
void inquiry_save::children(bool letters, bool followup_order)
{
    db::cursor& q = inquiry();
    if (!q.on_row())
        return;
    // a memo typed after the last status refresh is stamped all the same; what was typed stays
    stamp_memo(q, false);
    if (letters) {
        buffered("s_spool", "reg");
        // Called for its side effect: it places s_guest on the inquiry's guest, whose row
        // newinquiry reads.
        guest_row(framework::house_key::of_row(q), q.text(s("guest")));
        engines::correspondence::f_spool spool(s_, config_, framework::house_key::of_row(q), state_);
        spool.newinquiry();
    }
    if (followup_order && closed_status(q.text(s("catstat"))))
        q.replace(s("justclosed"), value(s("Y")));
    history_row();
}

// An inquiry that has no number yet has no letters of its own to find, so the blank number ends
// the call with 0.
int inquiry_save::remove_letters()
{
    db::cursor& q = inquiry();
    if (!q.on_row() || blank(q.text(s("reg"))))
        return 0;
    buffered("s_spool", "reg");
    engines::correspondence::f_spool spool(s_, config_, framework::house_key::of_row(q), state_);
    return spool.delinquiry();
}

// The row is read by a query of its own and copied into plain name and value pairs, so the work
// cursor is closed before the mirror is opened. True also covers the cases with nothing to send;
// only a failed open gives false, with a line in the run log.
bool inquiry_save::send_to_mirror(const framework::house_key& house, const QString& reg, QChar mode)
{
    const QString &org = house.org(), &firm = house.firm();
    engines::guests::stay_mirror* m = engines::guests::active_stay_mirror(state_);
    if (!m)
        return true;
    engines::guests::stay_row row;
    db::cursor& c = s_.query(s("w_inquiry_st"), s("SELECT * FROM s_guest_st WHERE orgc = ? AND firmc = ? AND ident = ? AND position = 0"),
                             {value(org), value(firm), value(history_ident(s_, reg))});
    if (c.go_top() && !c.eof())
        for (int i = 0; i < c.field_count(); ++i)
            row.emplace_back(c.def().field(i).name.toLower(), c.get(i));
    s_.close(s("w_inquiry_st"));
    if (row.empty())
        return true;
    if (!m->open()) {
        framework::run_log::write(s("s_inquiry"), s("MySQL Connect Failed - Inquiry s_inquiry: ") + house.key() + reg);
        return false;
    }
    m->push(row, mode);
    m->close();
    return true;
}

// Works in two passes: the scan only notes record numbers, then each row is locked and changed by
// itself. The separate alias without buffering keeps the caller's s_inquiry cursor and its pending
// edits out of it.
inquiry_save::justclosed_cleared inquiry_save::clear_justclosed(db::session& ss)
{
    const QString alias = s("w_inquiry_closed");
    db::cursor& c = ss.open(s("s_inquiry"), alias, db::buffering::none);
    std::vector<long long> rows;
    c.scan({}, [&](db::cursor& k) {
        if (k.text(s("justclosed")) == u"Y")
            rows.push_back(k.recno());
        return true;
    });
    justclosed_cleared out;
    const int before = ss.lock_timeout();
    // a row another desk holds keeps its flag: no waiting for it
    ss.set_lock_timeout(0);
    // After the lock the row is read afresh and the flag tested again, because another desk may
    // have changed it since the scan; such a row is not counted.
    for (long long r : rows) {
        if (!c.go_record(r) || !c.lock())
            continue;
        try {
            c.refresh_row();
            if (c.text(s("justclosed")) == u"Y") {
                c.replace(s("justclosed"), value(s(" ")));
                ++out.cleared;
            }
        } catch (const db::error& e) {
            if (out.failure.ok())
                out.failure = framework::outcome::store_failure(e);
        }
        // Stands after the catch so that the lock is given up for a refused row as well.
        c.unlock();
    }
    // The timeout belongs to the whole session, so the old value is put back for later work.
    ss.set_lock_timeout(before);
    ss.close(alias);
    return out;
}

}  // namespace engines::correspondence

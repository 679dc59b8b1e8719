#include "engines/money/desk_booking.h"

#include <utility>

#include "engines/common/buffer_guard.h"
#include "engines/money/desk_shift.h"
#include "engines/money/journal_codes.h"
#include "framework/globals.h"
#include "framework/nelv.h"
#include "platform/db/cursor.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "platform/xbase/decimal.h"
#include "platform/xbase/text_literal.h"

namespace engines {

using xbase::decimal;

namespace {

using xbase::s;

std::function<void(std::string_view)>& step_hook()
{
    static std::function<void(std::string_view)> hook;
    return hook;
}

void step(std::string_view what)
{
    if (step_hook())
        step_hook()(what);
}

long long whole(const db::cursor& c, const char* field) { return c.number(s(field)).to_int(); }

// The locks a booking took, released together whatever happens; locks the caller held
// before (the reservation its edit keeps) stay.
class held_locks {
public:
    ~held_locks() { release(); }
    bool take(db::cursor* c, long long recno)
    {
        if (!c || recno <= 0 || c->is_locked(recno))  // a row not yet stored needs none
            return true;
        if (!c->lock(recno))
            return false;
        taken_.emplace_back(c, recno);
        return true;
    }
    void release()
    {
        for (auto& [c, recno] : taken_)
            c->unlock(recno);
        taken_.clear();
    }

private:
    std::vector<std::pair<db::cursor*, long long>> taken_;
};

}  // namespace

QString desk_numbers::ident() const { return journal::desk_ident(desk, journal, posting); }

void append_desk_head(db::cursor& h, const desk_numbers& nb, const QString& org, const QString& firm, const QString& transact,
                      const QString& currency, const QString& user)
{
    h.append();
    h.replace(s("org"), org);
    h.replace(s("firm"), firm);
    h.replace(s("ident"), nb.ident());
    h.replace(s("jnumber"), xbase::decimal(1));
    h.replace(s("journal"), nb.journal);
    h.replace(s("journalno"), xbase::decimal(nb.journalno));
    h.replace(s("journalpno"), xbase::decimal(nb.posting));
    h.replace(s("transact"), transact);
    h.replace(s("jstate"), journal::state::booked.toString());
    h.replace(s("jposno"), nb.desk);
    h.replace(s("jinvno"), xbase::decimal(nb.receipt));
    h.replace(s("jdayno"), nb.jdayno);
    h.replace(s("jinv_date"), xbase::date::from_qdate(nb.at.date()));
    h.replace(s("currency"), currency);
    h.replace(s("ecurrency"), currency);
    h.replace(s("user"), user);
    h.replace(s("wdate"), xbase::datetime::from_qdatetime(nb.at));
}

void append_line_of_head(db::cursor& j, const db::cursor& h, std::initializer_list<const char*> more)
{
    j.append();
    for (const char* f : {"org", "firm", "ident", "jnumber", "journal", "journalno", "journalpno", "jinvno", "jdayno", "jstate",
                          "jposno", "jinv_date", "user", "wdate"})
        j.replace(s(f), h.get(s(f)));
    for (const char* f : more)
        j.replace(s(f), h.get(s(f)));
}

QString desk_numbers::other_desk::ident(const QString& journal_code) const
{
    return journal::desk_ident(desk, journal_code, posting);
}

desk_booking::desk_booking(db::session& session, nelv& n, const framework::globals& state)
    : s_(session), n_(n), state_(state)
{
}

void desk_booking::set_step_hook(std::function<void(std::string_view)> hook) { step_hook() = std::move(hook); }

framework::outcome desk_outcome::failure(const QString& row) const
{
    if (ok)
        return {};
    const framework::outcome o = store ? framework::outcome::store_failure(*store, why) : framework::outcome::refusal(why);
    return row.isEmpty() ? o : o.told_as(row);
}

framework::outcome desk_booking::ensure(const QString& name, const QString& anumber, long long nnumber,
                                        const QString& user)
{
    const framework::outcome not_made = framework::outcome::refusal(s("msgbox15"));
    if (n_.number(name))
        return {};
    // Two workstations may find the row missing at once: its making is serialised by the
    // lock every counter's creation takes, and the row is sought again under it.
    const QString hqvar = s("hqvar"), creation = s("c_number.create");
    if (!s_.lock_name(hqvar, creation))
        return not_made;
    struct release {
        db::session& s;
        const QString &db, &name;
        ~release() { s.unlock_name(db, name); }
    } held{s_, hqvar, creation};
    if (n_.number(name))
        return {};
    db::cursor& c = n_.c_number();
    try {
        c.append();
        c.replace(s("field"), name);
        c.replace(s("anumber"), anumber);
        c.replace(s("nnumber"), decimal(nnumber));
        c.replace(s("user"), user);
        if (nnumber == 0)
            c.replace(s("wdate"), os::clock::now_value());
        c.save_row();
    } catch (const db::error& e) {
        c.revert_row();
        return framework::outcome::store_failure(e, s("msgbox15"));
    }
    return n_.number(name) ? framework::outcome{} : not_made;
}

framework::outcome desk_booking::ensure_desk_row(const QString& desk)
{
    if (!desk_shift::is_desk(desk))
        return framework::outcome::refusal(s("msgbox1105"));
    return ensure(desk_shift::desk_row(desk), desk_shift::first_shift(os::clock::today()), 0,
                  state_.user.g_user);
}

framework::outcome desk_booking::ensure_z_row(const QString& desk)
{
    // Made by the system, not by the user who happened to need it first, and undated.
    if (!desk_shift::is_desk(desk))
        return framework::outcome::refusal(s("msgbox1105"));
    return ensure(desk_shift::z_row(desk), QString(), desk_shift::z_base, s("*SYS2017"));
}

db::cursor& desk_booking::shift_records()
{
    db::cursor* c = s_.find(s("s_eod"));
    if (!c) {
        c = &s_.open(s("s_eod"));
        c->set_order(s("lkey"));
    }
    return *c;
}

namespace {

// A desk's receipt drawn from its row `rec`, read afresh under its lock: what another desk
// stored before it. Empty when drawn, else the text row that refuses ("open:" and the desk
// when the event opens a shift that is open already). `first` for the event's own desk.
QString draw_receipt(db::cursor& c, const desk_event& e, long long rec, const QString& which, long long late, bool first,
                     desk_numbers& nb, QString& jdayno, long long& receipt)
{
    c.go_record(rec);
    c.refresh_row();
    QString anumber = c.text(s("anumber"));
    if (e.on_closed == desk_event::closed_desk::open_shift && !desk_shift::is_closed(anumber))
        return s("open:") + which;
    if (desk_shift::is_closed(anumber)) {
        // A desk whose events are signed is opened by its shift form only, never by
        // a booking path on the way (its start of shift is a signed event of its own).
        const bool may_reopen = e.process_type.isEmpty() && e.second_process_type.isEmpty();
        if (e.on_closed == desk_event::closed_desk::refuse || (e.on_closed == desk_event::closed_desk::reopen && !may_reopen))
            return s("msgbox29");
        if (e.on_closed == desk_event::closed_desk::reopen || e.on_closed == desk_event::closed_desk::open_shift) {
            anumber = desk_shift::advance(anumber, nb.at, late);
            c.replace(s("anumber"), anumber);
            if (first)
                nb.reopened = true;
        }
    }
    jdayno = desk_shift::jdayno(anumber);
    if (!e.draws_numbers)
        ;  // the event takes no receipt number
    else if (e.receipt_counter >= 3 && e.receipt_counter <= 6) {
        const QString counter = QStringLiteral("nnumber%1").arg(e.receipt_counter);
        receipt = c.number(counter).to_int() + 1;
        c.replace(counter, decimal(receipt));
    } else if (e.own_number) {
        const long long own = whole(c, "nnumber2") + 1;
        c.replace(s("nnumber2"), decimal(own));
        receipt = desk_shift::own_number_base + own;
    } else {
        receipt = whole(c, "nnumber") + 1;
        c.replace(s("nnumber"), decimal(receipt));
    }
    return QString();
}

}  // namespace

// The desk's Z row `z_rec` read afresh under its lock: the record of the shift whose closing
// draws the next Z number (made when missing), and the next Z number drawn when the event
// draws one. Answers the shift record's cursor when the event keeps one.
db::cursor* desk_booking::z_numbers(const desk_event& e, db::cursor& c, long long z_rec, bool journal, const QString& desk,
                                    desk_numbers& nb)
{
    db::cursor* eod = nullptr;
    c.go_record(z_rec);
    c.refresh_row();
    const long long z_value = whole(c, "nnumber");
    if (e.shift_record) {
        eod = &shift_records();
        db::order_guard keep(eod);
        eod->set_order(s("lkey"));
        const QString journal_code = journal ? nb.journal : s("  ");
        nb.shift_z = desk_shift::next_z(z_value);
        if (!eod->seek_fields({journal_code, desk, decimal(nb.shift_z)}, db::seek_mode::exact)) {
            eod->append();
            eod->replace(s("org"), n_.owner().corg);
            eod->replace(s("firm"), n_.owner().cfirm);
            eod->replace(s("journal"), journal_code);
            eod->replace(s("jposno"), desk);
            eod->replace(s("jdayno"), nb.jdayno);
            eod->replace(s("znum"), decimal(nb.shift_z));
            eod->replace(s("user"), state_.user.g_user);
            eod->replace(s("wdate"), os::clock::now_value());
        }
        nb.shift_record = eod->recno();
    }
    if (e.draw_z) {
        c.go_record(z_rec);
        nb.z_row = z_value + 1;
        c.replace(s("nnumber"), decimal(nb.z_row));
    }
    return eod;
}

desk_outcome desk_booking::book(const desk_event& e)
{
    desk_outcome out;
    const QString desk = e.desk.trimmed(), desk2 = e.second_desk.trimmed();
    const bool two = !e.second_desk.isEmpty();
    if (!desk_shift::is_desk(desk) || (two && !desk_shift::is_desk(desk2))) {
        out.why = s("msgbox1105");  // no desk: nothing is booked, and no counter row made
        return out;
    }
    const auto failed = [&](const QString& detail, bool locked = false, const db::error* store = nullptr) {
        out.why = s("msgbox15");
        out.detail = detail;
        out.locked = locked;
        if (store)
            out.store.emplace(*store);
        return out;
    };
    if (two && desk2 == desk)
        return failed(s("desk %1 cannot book on itself").arg(desk));
    const bool keeps_z = e.draw_z || e.shift_record;
    if (!ensure_desk_row(desk) || (two && !ensure_desk_row(desk2)) || (keeps_z && !ensure_z_row(desk)))
        return failed(s("the counter rows of desk %1 could not be made").arg(desk));

    db::cursor& c = n_.c_number();
    n_.number(desk_shift::desk_row(desk));
    const long long desk_rec = c.recno();
    long long desk2_rec = 0, z_rec = 0, journal_rec = 0;
    if (two && n_.number(desk_shift::desk_row(desk2)))
        desk2_rec = c.recno();
    if (keeps_z && n_.number(desk_shift::z_row(desk)))
        z_rec = c.recno();
    if (!e.draws_numbers)
        ;  // no posting: the journal row is left alone
    else if (n_.number(desk_shift::journal_row()))
        journal_rec = c.recno();
    else if (e.needs_journal)
        return failed(s("the journal counter \"journalno\" is missing"));

    // One order for every booking path, so that two bookings never wait on each other: the
    // desk rows by desk code, whichever desk the event names first.
    struct desk_lock {
        QString desk;
        long long recno;
    };
    std::vector<desk_lock> desk_rows{{desk, desk_rec}};
    if (two)
        desk_rows.insert(desk2 < desk ? desk_rows.begin() : desk_rows.end(), desk_lock{desk2, desk2_rec});
    held_locks locks;
    std::vector<std::tuple<db::cursor*, long long, QString>> order{
        {e.head, e.head_recno, s("the bill")}, {e.reservation, e.reservation_recno, s("the reservation")}};
    for (const desk_lock& d : desk_rows)
        order.emplace_back(&c, d.recno, s("the counter row ") + desk_shift::desk_row(d.desk));
    order.emplace_back(&c, z_rec, s("the counter row ") + desk_shift::z_row(desk));
    order.emplace_back(&c, journal_rec, s("the counter row journalno"));
    for (const auto& [cur, recno, what] : order) {
        // the void waits longer for the journal row than the session's lock time
        const bool journal_row = cur == &c && recno == journal_rec && recno > 0;
        const int session_wait = s_.lock_timeout();
        if (journal_row && e.journal_wait_ms > 0)
            s_.set_lock_timeout(e.journal_wait_ms);
        const bool taken = locks.take(cur, recno);
        s_.set_lock_timeout(session_wait);
        if (!taken)
            return failed(what + s(" is locked by another workstation"), true);
    }
    step("locked");

    const long long late = late_minutes_ >= 0 ? late_minutes_ : state_.inst.g_jdayno;
    db::cursor* head = s_.find(s("s_jhead"));
    const desk_signing signing{desk, e.process_type, e.process_data};
    const desk_signing signing2{desk2, e.second_process_type, e.second_process_data};
    const bool signs = signer_ && !e.process_type.isEmpty();
    const bool signs2 = two && signer_ && !e.second_process_type.isEmpty();
    buffer_guard before(s_);
    for (int attempt = 1;; ++attempt) {
        QString signature, signature2;
        bool signed_now = false, signed2_now = false;
        try {
            // the files of the rows the booking saves locked alone: a booking that writes one
            // file commits it without a super-journal over the others
            std::vector<db::cursor*> writes = e.tables;
            if (z_rec && e.shift_record)
                writes.push_back(&shift_records());
            writes.push_back(&c);
            db::transaction_guard tx(s_, writes, s("c_number"));
            desk_numbers nb;
            nb.desk = desk;
            nb.at = os::clock::now();

            for (const auto& [rec, which, jdayno, receipt] :
                 {std::tuple{desk_rec, desk, &nb.jdayno, &nb.receipt},
                  std::tuple{desk2_rec, desk2, &nb.second.jdayno, &nb.second.receipt}}) {
                if (!rec)
                    continue;
                const QString refused = draw_receipt(c, e, rec, which, late, rec == desk_rec, nb, *jdayno, *receipt);
                if (refused.startsWith(u"open:")) {
                    before.restore();
                    return failed(s("desk %1 was opened by another workstation").arg(which));
                }
                if (!refused.isEmpty()) {
                    before.restore();
                    out.why = refused;
                    return out;
                }
            }
            if (two)
                nb.second.desk = desk2;

            if (journal_rec) {
                c.go_record(journal_rec);
                c.refresh_row();
                nb.journal = c.text(s("anumber")).left(2);
                nb.journalno = whole(c, "nnumber");
                nb.posting = whole(c, "nnumber2") + 1;
                if (two)
                    nb.second.posting = nb.posting + 1;
                c.replace(s("nnumber2"), decimal(two ? nb.second.posting : nb.posting));
            }
            db::cursor* eod = z_rec ? z_numbers(e, c, z_rec, journal_rec != 0, desk, nb) : nullptr;
            step("numbered");

            if (e.write) {
                const QString refused = e.write(nb);
                if (!refused.isEmpty()) {
                    before.restore();
                    out.why = refused;
                    return out;
                }
            }
            step("written");

            // Signed once every lock is held and every number drawn, just before the commit:
            // the first desk, then the second. When the second refuses, the first desk's
            // signature is one the device made for nothing booked.
            if (signs) {
                const desk_signer::result r = signer_->sign(signing);
                if (!r.ok) {
                    before.restore();
                    return failed(r.failure);
                }
                signature = r.signature;
                signed_now = true;
                if (e.place_signature)
                    e.place_signature(0, signature);
                else if (head && head->on_row())
                    head->replace(s("signature"), signature);
            }
            if (signs2) {
                const desk_signer::result r = signer_->sign(signing2);
                if (!r.ok) {
                    if (signed_now)
                        signer_->unbooked(signing, signature, r.failure);
                    before.restore();
                    return failed(r.failure);
                }
                signature2 = r.signature;
                signed2_now = true;
                if (e.place_signature)
                    e.place_signature(1, signature2);
            }
            step("signed");

            if (e.last) {
                const QString refused = e.last(nb);
                if (!refused.isEmpty()) {
                    if (signed_now)
                        signer_->unbooked(signing, signature, s("refused: ") + refused);
                    before.restore();
                    out.why = refused;
                    return out;
                }
            }

            std::vector<db::cursor*> tables = e.tables;
            if (eod)
                tables.push_back(eod);
            tables.push_back(&c);
            s_.save(tables);
            step("saved");
            tx.commit();
            step("committed");
            out.ok = true;
            out.numbers = nb;
            break;
        } catch (const db::error& err) {
            if (signed_now)
                signer_->unbooked(signing, signature, err.cause());
            if (signed2_now)
                signer_->unbooked(signing2, signature2, err.cause());
            before.restore();
            // Files held by another desk's write past the wait: nothing was stored and the
            // numbers went back, so the same booking is tried again from the same buffers.
            if (err.code() == db::errc::busy && attempt < 3)
                continue;
            return failed(err.cause(), err.code() == db::errc::busy || err.code() == db::errc::locked, &err);
        }
    }
    locks.release();
    return out;
}

}  // namespace engines

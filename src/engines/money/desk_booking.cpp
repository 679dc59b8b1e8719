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

namespace engines::money {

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
// A row a booking locks: the cursor, the record, the reason row told when another
// workstation holds it, and the row's name for its mark.
using lock_step = std::tuple<db::cursor*, long long, const char*, QString>;
lock_step counter_lock(db::cursor& c, long long recno, const QString& row) { return {&c, recno, "msgbox1516", row}; }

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

QString house_field(db::session& s, const char* field)
{
    db::cursor* house = s.find(xbase::s("s_firm"));
    return house && house->on_row() ? house->text(xbase::s(field)) : QString();
}

desk_event house_event(db::session& s, const QString& desk, const QString& transact, desk_event::closed_desk on_closed)
{
    desk_event e;
    e.desk = desk;
    e.transact = transact;
    e.own_number = house_field(s, "invno_st").trimmed() == u"Y";
    e.on_closed = on_closed;
    e.needs_journal = true;
    return e;
}

QString desk_numbers::ident() const { return journal::desk_ident(desk, journal, posting); }

void append_desk_head(db::cursor& h, const desk_numbers& nb, const framework::house_key& house, const QString& transact,
                      const QString& currency, const QString& user)
{
    const QString &org = house.org(), &firm = house.firm();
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
    return row.isEmpty() ? told : told.told_as(row);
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

framework::outcome desk_booking::counter_rows(const QString& desk, const QString& desk2, bool keeps_z)
{
    framework::outcome made = ensure_desk_row(desk);
    if (made && !desk2.isEmpty())
        made = ensure_desk_row(desk2);
    if (made && keeps_z)
        made = ensure_z_row(desk);
    if (made)
        return {};
    if (const db::error* err = made.store_error())   // the store refused the row: its error goes with it
        return framework::outcome::store_failure(*err, s("msgbox15")).with(desk).because(s("msgbox1512"));
    return framework::outcome::refusal(s("msgbox15"), {desk}).because(s("msgbox1512"));
}

desk_outcome desk_booking::book(const desk_event& e)
{
    desk_outcome out;
    const QString desk = e.desk.trimmed(), desk2 = e.second_desk.trimmed();
    const bool two = !e.second_desk.isEmpty();
    if (!desk_shift::is_desk(desk) || (two && !desk_shift::is_desk(desk2))) {
        out.told = framework::outcome::refusal(s("msgbox1105"));  // no desk: nothing is booked, and no counter row made
        return out;
    }
    // "msgbox15", nothing booked, because the reason row says so
    const auto failed = [&](const char* reason, QStringList values = {}, bool locked = false) {
        out.told = framework::outcome::refusal(s("msgbox15"), std::move(values)).because(s(reason));
        out.locked = locked;
        return out;
    };
    const auto refuse_as = [&](const QString& row) { return out.told = framework::outcome::refusal(row), out; };
    if (two && desk2 == desk)
        return failed("msgbox1511", {desk});
    const bool keeps_z = e.draw_z || e.shift_record;
    if (framework::outcome made = counter_rows(desk, two ? desk2 : QString(), keeps_z); !made) {
        out.told = std::move(made);
        return out;
    }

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
        return failed("msgbox1513");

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
    std::vector<lock_step> order{{e.head, e.head_recno, "msgbox1514", {}}, {e.reservation, e.reservation_recno, "msgbox1515", {}}};
    for (const desk_lock& d : desk_rows)
        order.push_back(counter_lock(c, d.recno, desk_shift::desk_row(d.desk)));
    order.push_back(counter_lock(c, z_rec, desk_shift::z_row(desk)));
    order.push_back(counter_lock(c, journal_rec, desk_shift::journal_row()));
    for (const auto& [cur, recno, held, what] : order) {
        // the void waits longer for the journal row than the session's lock time
        const bool journal_row = cur == &c && recno == journal_rec && recno > 0;
        const int session_wait = s_.lock_timeout();
        if (journal_row && e.journal_wait_ms > 0)
            s_.set_lock_timeout(e.journal_wait_ms);
        const bool taken = locks.take(cur, recno);
        s_.set_lock_timeout(session_wait);
        if (!taken)
            return failed(held, what.isEmpty() ? QStringList() : QStringList{what}, true);
    }
    step("locked");

    const long long late = late_minutes_ >= 0 ? late_minutes_ : state_.inst.g_jdayno;
    db::cursor* head = s_.find(s("s_jhead"));
    const desk_signing signing{desk, e.process_type, e.process_data};
    const desk_signing signing2{desk2, e.second_process_type, e.second_process_data};
    const bool signs = signer_ && !e.process_type.isEmpty();
    const bool signs2 = two && signer_ && !e.second_process_type.isEmpty();
    common::buffer_guard before(s_);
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
                    return failed("msgbox1517", {which});
                }
                if (!refused.isEmpty()) {
                    before.restore();
                    return refuse_as(refused);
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
                    return refuse_as(refused);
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
                    return failed("msgbox1518", {r.failure});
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
                    return failed("msgbox1518", {r.failure});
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
                    return refuse_as(refused);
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
            // the store's own words follow the form's "msgbox15"; its error goes to the log
            out.locked = err.code() == db::errc::busy || err.code() == db::errc::locked;
            out.told = framework::outcome::store_failure(err, s("msgbox15")).with(err.cause()).because(s("msgbox1518"));
            return out;
        }
    }
    locks.release();
    return out;
}

}  // namespace engines::money

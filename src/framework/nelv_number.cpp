// nelv: counters and currency exchange.
#include <algorithm>

#include "framework/globals.h"
#include "framework/nelv.h"
#include "framework/held_counter.h"
#include "framework/nelv_impl.h"
#include "platform/db/error.h"
#include "platform/os/clock.h"

using namespace nelv_keys;

// Leaves the c_number cursor on the counter's row, which place_counter() and both draw() methods
// then work on, and returns whether seek_live() found one. A name with a rule is sought under that
// rule's key alone, with no second try; a name without one may be tried under two keys.
bool nelv::number(const QString& name)
{
    read_number = false;
    db::cursor& c = c_number();
    if (readcheck(name)) {
        const nelv_rule& r = *d_->rule;
        const key_parts& counters = key_parts::counters();
        // The rule holds two sets of pool, form and field, and names_list() decides which set
        // makes the key.
        const QString row = r.names_list() ? counters.list(r.apool, r.aform, r.afield) : counters.list(r.pool, r.form, r.field);
        read_number = seek_live(c, row);
        return read_number;
    }
    // readcheck() worked out the pool in effect for the name on house-scoped forms
    const key_parts& counters = key_parts::counters();
    const QString counter = QString(counters.form, u' ') + counters.field_name(name);
    // The row of the pool in effect wins. Only when that pool has none does the search go on to
    // the key built from an empty pool.
    if (owner().lorgfirm && wpool_st && seek_live(c, wpool + counter)) {
        read_number = true;
        return true;
    }
    read_number = seek_live(c, counters.pool_part({}) + counter);
    return read_number;
}

nelv::draw_result nelv::draw(const QString& name)
{
    return draw(name, draw_request{});
}

namespace {
nelv::draw_result failed(nelv::draw_result::failure why, QString message = {})
{
    nelv::draw_result r;
    r.why = why;
    r.message = std::move(message);
    return r;
}

nelv::draw_result failed(const db::error& e)
{
    using F = nelv::draw_result::failure;
    // A busy store is reported as locked too, so a caller has one reason to handle for both.
    switch (e.code()) {
    case db::errc::locked:
    case db::errc::busy: return failed(F::locked, e.message());
    case db::errc::conflict: return failed(F::conflict, e.message());
    case db::errc::unique: return failed(F::duplicate, e.message());
    default: return failed(F::error, e.message());
    }
}
}  // namespace

namespace {

// Stands c_number on counter `name`'s row, created where the request says so (committed at
// once, under a lock of its own); the failure when there is none.
std::optional<nelv::draw_result> place_counter(nelv& n, const QString& name, const nelv::draw_request& request)
{
    using F = nelv::draw_result::failure;
    db::cursor& c = n.c_number();
    if (n.number(name))
        return std::nullopt;
    if (!request.create_with)
        return failed(F::missing);
    // Two workstations may find the row missing at once: creation is serialised by a
    // lock of its own, and the row is sought again under it.
    db::session& s = n.session();
    const QString hqvar = QStringLiteral("hqvar"), creation = QStringLiteral("c_number.create");
    if (!s.lock_name(hqvar, creation))
        return failed(F::locked);
    // Gives the creation lock back on each way out, the return inside the catch included. It keeps
    // references to hqvar and creation, so both must be declared before it and outlive it.
    struct release {
        db::session& s;
        const QString &db, &name;
        ~release() { s.unlock_name(db, name); }
    } held{s, hqvar, creation};
    try {
        if (!n.number(name)) {
            c.append();
            c.replace(QStringLiteral("field"), xbase::value(key_parts::counters().field_name(name)));
            c.replace(request.column, xbase::value(*request.create_with));
            c.replace(QStringLiteral("anumber"), xbase::value(request.create_anumber));
            c.replace(QStringLiteral("user"), xbase::value(framework::g().user.g_user));
            c.replace(QStringLiteral("wdate"), xbase::value(os::clock::now_value()));
            c.save_row();
        }
    } catch (const db::error& e) {
        // Takes the half-filled new row out of the buffer, so that a later save does not try to
        // store it again.
        c.revert_row();
        qCWarning(lc_config).noquote() << "counter" << name << "could not be created:" << e.message();
        return failed(e);
    }
    // Puts the cursor on the row through its key, whichever workstation created it; the callers
    // lock and raise the row the cursor stands on.
    if (!n.number(name))
        return failed(F::missing);
    return std::nullopt;
}

// The raise of the current counter row in the buffer, under the caller's lock: the value
// before it, or missing for a row marked deleted.
nelv::draw_result raise(db::cursor& c, const nelv::draw_request& request)
{
    using F = nelv::draw_result::failure;
    // number() found the row live, but another workstation may have marked it deleted before the
    // lock was ours.
    if (marked(c))
        return failed(F::missing);
    // With next_text the new anumber is worked out from the old one. The number column is not
    // raised here, only returned as it stands beside the new text.
    if (request.next_text) {
        const QString next = request.next_text(text(c, "anumber"));
        c.replace(QStringLiteral("anumber"), xbase::value(next));
        return nelv::draw_result{c.number(request.column), next, F::none, {}};
    }
    const xbase::decimal current = c.number(request.column);
    xbase::decimal step = request.step;
    // The step is kept in the first characters of anumber. With step_chars 3 and "005A", "005"
    // gives a step of 5; text without a number, or a value below one such as "0.5", truncates to
    // zero and counts as 1, so the counter still moves.
    if (request.step_chars > 0) {
        step = xbase::val(text(c, "anumber").left(request.step_chars)).truncate(0);
        if (step.is_zero())
            step = 1;
    }
    // The caller gets the value before the raise: a counter at 100 with step 5 returns 100 and
    // leaves 105 in the buffer.
    c.replace(request.column, xbase::value(current + step));
    return nelv::draw_result{current, {}, F::none, {}};
}

}  // namespace

// Draws and stores in one go. The order matters: the row is locked, then read again, then raised
// and saved, and unlocked only after the save, so two workstations cannot raise from the same old
// value.
nelv::draw_result nelv::draw(const QString& name, const draw_request& request)
{
    using F = draw_result::failure;
    db::cursor& c = c_number();
    if (auto missing = place_counter(*this, name, request))
        return *missing;
    if (!c.lock())
        return failed(F::locked);
    draw_result drawn = failed(F::missing);  // a row marked deleted under the lock
    try {
        c.refresh_row();  // the value another workstation stored before our lock
        drawn = raise(c, request);
        // A refused raise() returns before it changes the row, so there is nothing to save or to
        // revert.
        if (drawn)
            c.save_row();
    } catch (const db::error& e) {
        // The caller is told that no number was drawn, so the raise must not stay in the buffer
        // for a later save.
        c.revert_row();
        qCWarning(lc_config).noquote() << "counter" << name << "could not be raised:" << e.message();
        drawn = failed(e);
    }
    c.unlock();
    return drawn;
}

namespace framework {

held_counters::~held_counters()
{
    try {
        // An exception that left a destructor during unwinding would end the program, hence the
        // catch around it.
        end();
    } catch (...) {
        // end() logs what it could not store
    }
}

// Raises the counter in the buffer only and keeps its row locked until end() or end_together()
// stores it, so the number can be stored along with the caller's own save.
nelv::draw_result held_counters::draw(nelv& n, const QString& name, const nelv::draw_request& request)
{
    db::cursor& c = n.c_number();
    // Raises are held in a table buffer and for one cursor at a time. In any other case the number
    // is drawn and stored at once.
    if (c.buffer_mode() != db::buffering::table || (c_ && c_ != &c))
        return n.draw(name, request);
    if (auto missing = place_counter(n, name, request))
        return *missing;
    const long long row = c.recno();
    // A second draw from a held row goes on from the buffered value. From 100 with step 1 the
    // first draw returns 100 and the second 101, and one save stores 102. The lock is already
    // ours, so it is neither taken nor the row read again.
    const bool held = std::find(rows_.begin(), rows_.end(), row) != rows_.end();
    if (!held && !c.lock())
        return failed(nelv::draw_result::failure::locked);
    nelv::draw_result drawn = failed(nelv::draw_result::failure::missing);
    try {
        if (!held)
            c.refresh_row();  // the value another workstation stored before our lock
        drawn = raise(c, request);
    } catch (const db::error& e) {
        // Reverting a held row would also undo its earlier raises, whose numbers have already been
        // handed out.
        if (!held)
            c.revert_row();
        qCWarning(lc_config).noquote() << "counter" << name << "could not be raised:" << e.message();
        drawn = failed(e);
    }
    if (held)
        return drawn;
    if (!drawn) {
        // A newly locked row that gave no number is not listed in rows_, so end() would not unlock
        // it; the lock goes back here.
        c.unlock(row);
        return drawn;
    }
    rows_.push_back(row);
    // The first held row ties this object to the cursor. The callback captures this, so forget()
    // has to take it off before the object is gone; the destructor sees to that through end().
    if (!c_) {
        c_ = &c;
        listener_ = c.listen([this](const db::cursor_event& e) {
            if (e.kind == db::event_kind::closed)
                forget();  // the closing cursor drops its changes and its locks
            else if (e.kind == db::event_kind::reread && armed_ && c_ && c_->owner().transaction_level() == 0)
                (void)end();  // the save's transaction rolled back with the raises in it
        });
    }
    return drawn;
}

// From here on a reread outside a transaction ends the holding. With nothing held the flag stays
// off.
void held_counters::arm() { armed_ = c_ != nullptr; }

// Drops the bookkeeping only: nothing is stored and no row is unlocked. A caller that still needs
// the rows copies them first, as end() does.
void held_counters::forget()
{
    if (c_ && listener_ >= 0)
        c_->unlisten(listener_);
    c_ = nullptr;
    rows_.clear();
    listener_ = -1;
    armed_ = false;
}

// Stores the held raises one by one, unlocks their rows and returns the record numbers stored
// here. A second call finds no cursor and returns an empty list.
std::vector<long long> held_counters::end()
{
    std::vector<long long> stored;
    if (!c_)
        return stored;
    db::cursor& c = *c_;
    const std::vector<long long> rows = rows_;
    // Comes before the saves, so that an event they set off cannot call end() again through the
    // listener.
    forget();
    const std::vector<long long> pending = c.pending_rows();
    for (long long r : rows) {
        // A row that is no longer pending was stored already, for instance by end_together(), and
        // only needs its lock released.
        if (std::find(pending.begin(), pending.end(), r) != pending.end()) {
            try {
                if (c.go_record(r)) {
                    c.save_row();
                    stored.push_back(r);
                }
            } catch (const db::error& e) {
                qCWarning(lc_config).noquote() << "a counter drawn for a save could not be stored:" << e.message();
                c.revert_row();
            }
        }
        // Each held row is unlocked, whether it was saved, had nothing to save or failed; one
        // failure does not keep the others from being stored.
        c.unlock(r);
    }
    return stored;
}

// Stores the held raises in one transaction, all or none. Inside a transaction that is already
// open it starts none of its own and leaves the rows to end().
void held_counters::end_together()
{
    if (!c_ || c_->owner().transaction_level() > 0) {
        end();
        return;
    }
    db::cursor& c = *c_;
    try {
        db::transaction_guard tx(c.owner(), std::vector<db::cursor*>{&c}, c.alias());
        const std::vector<long long> pending = c.pending_rows();
        for (long long r : rows_)
            if (std::find(pending.begin(), pending.end(), r) != pending.end() && c.go_record(r))
                c.save_row();
        tx.commit();
    } catch (const db::error& e) {
        // the rollback put the raises back in the buffer: end() stores them one by one
        qCWarning(lc_config).noquote() << "counters drawn together could not be stored together:" << e.message();
    }
    // After the commit the rows are no longer pending and end() merely unlocks them.
    end();
}

// Reverts those rows of `stored` that are pending in the buffer again, so that a later save of c
// does not write raises that are already in the table.
void held_counters::drop_copies(db::cursor& c, const std::vector<long long>& stored)
{
    const std::vector<long long> pending = c.pending_rows();
    for (long long r : stored)
        if (std::find(pending.begin(), pending.end(), r) != pending.end() && c.go_record(r))
            c.revert_row();
}

}  // namespace framework

namespace {

struct rate_row {
    bool divide = false;
    xbase::decimal rate;
    int decimals = 2;
};

// Reads the rate by position: 'D' first means divide, the next 13 characters are the rate, and the
// digit at index 15 gives the decimals, or 2 when the text is shorter or has no digit there.
std::optional<rate_row> read_rate(const QString& control)
{
    rate_row r;
    r.divide = control.startsWith(u'D');
    r.rate = xbase::val(control.mid(1, 13));  // "." is the point whatever the settings say
    const QChar d = control.size() > 15 ? control[15] : QChar(u' ');
    r.decimals = d.isDigit() ? d.digitValue() : 2;
    // A zero rate counts as none, because apply() may divide by it.
    if (r.rate.is_zero())
        return std::nullopt;
    return r;
}

}  // namespace

// Without a rate the amount comes back as it is, not even rounded. Dividing 100 by 1.95583 at 2
// decimals gives 51.13.
xbase::decimal nelv::exchange_rate::apply(const xbase::decimal& amount) const
{
    if (!found)
        return amount;
    return (divide ? amount / rate : amount * rate).round(decimals);
}

nelv::exchange_rate nelv::rate_of(const QString& source, const QString& target)
{
    // A currency into itself (every line of an invoice in the house currency) reads no code.
    if (source == target)
        return {};
    bool zero_rate = false;
    if (code(QStringLiteral("exchange"), xbase::value(source + target))) {
        if (const auto r = read_rate(control()))
            return {true, r->divide, r->rate, r->decimals};
        zero_rate = true;
    }
    if (code(QStringLiteral("exchange"), xbase::value(target + source))) {
        // The pair is stored the other way round, so the operation is turned over: a row that
        // multiplies by 2 from target to source makes 10 in the source 5 in the target.
        if (const auto r = read_rate(control()))
            return {true, !r->divide, r->rate, r->decimals};
        zero_rate = true;
    }
    // Only a row with an unusable rate is logged; a pair with no row at all passes silently.
    if (zero_rate)
        qCWarning(lc_config).noquote() << "exchange" << source << "to" << target
                                       << "has a zero or blank rate; the amount is left unconverted";
    return {};
}

xbase::decimal nelv::exchange(const xbase::decimal& amount, const QString& source, const QString& target)
{
    return rate_of(source, target).apply(amount);
}

xbase::decimal nelv::exchangedouble(const xbase::decimal& amount, const QString& source, const QString& base,
                                    const QString& target)
{
    // Going through the base rounds twice, so a currency into itself must not take that way: 10.00
    // divided by 3 is 3.33, and times 3 it comes back as 9.99.
    if (source == target)
        return amount;
    return exchange(exchange(amount, source, base), base, target);
}

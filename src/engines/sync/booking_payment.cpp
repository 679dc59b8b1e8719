// Web payments and refunds of a stored booking: one accounting transaction ("35") on a desk of
// the house through the accounting engine, which books it with the desk's one booking step
// (counters drawn under their locks, head, lines and reservation balances in one
// transaction); the payment provider's reference into the card log, sealed. Automatic
// check-in of the first path.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "engines/accounting/accounting_booking.h"
#include "engines/money/account_slots.h"
#include "engines/money/desk_booking.h"
#include "engines/money/desk_movement.h"
#include "framework/card_log.h"
#include "framework/globals.h"
#include "platform/db/error.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "framework/sealed_text.h"
#include "engines/sync/booking_import_impl.h"

using xbase::decimal;
using xbase::value;

namespace engines::sync {

namespace {

// Turns what a booking says was paid, or is to be refunded, into accounting entries without losing
// or doubling one. owe_payments first puts the amounts on a list in the reservation's webpay
// field, with webpayst as its mark. pay_owed later works that list from the front: book_payment
// posts an entry and a callback strikes it off in the same transaction, while an entry that cannot
// be booked goes through drop_owed. Both compare the stored list text with the one read, which
// shows whether another program was quicker. pending_payments repeats this for reservations still
// owing, and create_payment books directly, without the list.
QString blank_free(QString t) { return t.remove(u' '); }

}  // namespace

QString booking_import::impl::reser_number() { return blank_free(head().text(q("reg"))); }

void booking_import::create_payment_warning()
{
    impl& d = *d_;
    d.run.warning(q("Payment for Ref.No. ") + d.reser_number() + q(" not booked! Please book it manually."));
}

// The reservation has no bill yet: its empty main bill, so that the payment becomes bill 2.
void booking_import::impl::main_bill()
{
    db::cursor& h = head();
    // A reservation that already has a bill number is left alone, so calling this again adds no
    // second main bill.
    if (!h.number(q("jnumber")).is_zero())
        return;
    db::cursor& jh = t("s_jhead");
    jh.append();
    jh.replace(q("org"), value(org));
    jh.replace(q("firm"), value(firm));
    jh.replace(q("ident"), h.get(q("ident")));
    jh.replace(q("reg"), h.get(q("reg")));
    jh.replace(q("jnumber"), value(decimal(1)));
    jh.replace(q("currency"), value(state().inst.g_currency));
    jh.replace(q("jmatch"), value(q("*1")));
    // Without a guest row the bill gets an empty guest code.
    jh.replace(q("guestcode"), guest().on_row() ? guest().get(q("guestcode")) : value(QString()));
    jh.replace(q("user"), value(state().user.g_user));
    jh.replace(q("wdate"), os::clock::now_value());
    hq->invoiceptype();
    h.replace(q("jnumber"), value(decimal(1)));
}

namespace {

// Where the provider's reference of an owed payment is sealed: the reservation's row.
QByteArray reference_context(const QString& org, const QString& firm, const QString& ident)
{
    // owed_text and owed_of must pass exactly the same text, so changing its form would leave
    // references already stored unreadable.
    return (QStringLiteral("s_reser.webpay|") + org + u'|' + firm + u'|' + ident).toUtf8();
}

}  // namespace

// Expects the head on the reservation concerned. A payment still unpaid where paid_only is set, or
// one with no desk, is skipped. The callback may be empty; if given, it sees the reservation
// during the booking and refuses it by returning a text that is not empty.
booking_import::impl::pay_result booking_import::impl::book_payment(const owed_payment& p, const QString& jmatch,
                                                                    const QString& control,
                                                                    const std::function<QString(db::cursor&)>& on_reservation,
                                                                    QString* store_error)
{
    const framework::globals& g = state();
    if (p.paid_only && !p.paid)
        return pay_result::skipped;
    // Both codes are padded to the same field width, so trailing blanks do not make equal
    // currencies differ.
    if (run.session().padded(q("s_journal"), q("currency"), p.currency) != run.session().padded(q("s_journal"), q("currency"), g.inst.g_currency))
        return pay_result::other_currency;
    const engines::money::atransact_control type(control);
    QString account1 = type.first_account().trimmed(), account2 = type.second_account().trimmed();
    if (account1.isEmpty())
        account1 = q("*ACCOUNT");
    if (account2.isEmpty())
        account2 = q("*ACCOUNT");
    // Comes after the defaults because the provider's account, the first 8 characters of its
    // control, overrules the second account of the transaction type.
    if (!p.provider.isEmpty())
        if (const std::optional<QString> c = this->control(q("payprov"), p.provider); c && !c->left(8).trimmed().isEmpty())
            account2 = c->left(8).trimmed();

    db::session& s = run.session();
    nelv acc(s, nelv::owner_info{q("s_acc"), true, org, firm});
    acc.init();
    QString desk = p.desk.trimmed();
    // A desk given with the payment goes first; otherwise the workstation's desk is used.
    if (desk.isEmpty())
        desk = engines::money::desk_movement::safe_of(acc, engines::money::desk_movement::workstation_desk(acc, g));
    if (desk.isEmpty())
        return pay_result::skipped;  // no desk to book on: nothing booked, as the desk's set-up says

    db::cursor& h = head();
    engines::accounting::accounting_entry e;
    e.desk = desk;
    e.atransact = p.code;
    e.jmatch = jmatch;
    e.account1 = account1;
    e.account2 = account2;
    // The lookup of the account must succeed before its control text is read for the VAT code,
    // hence the order of the two tests.
    if (type.calculates_vat() && acc.code(q("account"), value(engines::money::account_control::key(account1))))
        e.vat = engines::money::account_control(acc.control()).vat_code();
    e.currency = g.inst.g_currency;
    e.reg = h.text(q("reg"));
    e.jbtext = h.text(q("match1"));
    e.jben_date = os::clock::today();
    e.amount = p.amount.round(2);
    e.open = engines::accounting::accounting_inputs{};
    e.open.reg = true;
    e.open.vat = type.calculates_vat();
    e.reopen_closed_desk = true;
    bool elsewhere = false;
    // The flag records that the callback itself refused, which tells a payment made elsewhere from
    // other failures of the posting.
    if (on_reservation)
        e.on_reservation = [&](db::cursor& r) {
            const QString refusal = on_reservation(r);
            elsewhere = !refusal.isEmpty();
            return refusal;
        };
    engines::money::desk_booking booking(s, acc, g);
    engines::accounting::accounting_booking posting(s, acc, booking);
    const engines::accounting::accounting_outcome out = posting.book(e);
    // The posting works on the reservation too, so the head is read again before its fields are
    // used below.
    if (h.on_row())
        h.refresh_row();
    if (!out && elsewhere)
        return pay_result::made_elsewhere;
    if (const db::error* e = out ? nullptr : out.failure.store_error()) {
        if (store_error)
            *store_error = e->message();
        return pay_result::store_failed;
    }
    if (!out)
        return pay_result::not_booked;
    // the provider's reference, only for a payment that was stored
    if (p.merchant.isEmpty() || p.transaction.isEmpty())
        return pay_result::booked;
    framework::card_web_payment w;
    w.org = org;
    w.firm = firm;
    w.journal = out.numbers.journal;
    w.journalno = decimal(out.numbers.journalno);
    w.journalpno = decimal(out.numbers.posting);
    w.jinvno = decimal(out.numbers.receipt);
    w.jposno = out.numbers.desk;
    w.jdayno = out.numbers.jdayno;
    w.ident = h.text(q("ident"));
    w.jnumber = int(h.number(q("jnumber")).to_int());
    w.provider = p.provider;
    w.reservation = h.text(q("reg"));
    w.merchant_id = p.merchant;
    w.transaction_id = p.transaction;
    w.amount = p.total;
    w.currency = g.inst.g_currency;
    w.user = g.user.g_user;
    QString problem;
    // The payment is already stored at this point, so a failing card record only gives a warning
    // and the result stays booked.
    if (!framework::card_log::append_web(s, w, problem))
        run.warning(q("Card record of Ref.No. ") + reser_number() + q(" not stored: ") + problem);
    return pay_result::booked;
}

// Takes amount, currency and paid mark from the hand-over members, which must be filled
// beforehand. Booked and skipped payments end without a message.
void booking_import::create_payment(const QString& atransact, const QString& jmatch, const QString& control, bool paid_only,
                                    const QString& autopos)
{
    impl& d = *d_;
    const run_context::hand_over& h = d.run.hand_over_members();
    impl::owed_payment p;
    p.code = atransact;
    p.amount = h.pamount;
    p.currency = h.pcurrency;
    p.paid = h.paid;
    p.paid_only = paid_only;
    p.desk = autopos;
    p.provider = d.text("payproviderid");
    p.merchant = d.text("merchantid");
    p.transaction = d.text("transactionid");
    p.total = booking_record::decimal_of(d.text("total"));
    QString store_error;
    // No callback is passed, so the result made_elsewhere cannot occur here.
    switch (d.book_payment(p, jmatch, control, {}, &store_error)) {
    case impl::pay_result::other_currency:
        d.run.warning(q("Currencies do not match: ") + d.reser_number() + q("! Please contact Nelv."));
        break;
    case impl::pay_result::store_failed:
        create_payment_warning();
        d.run.warning(q("The database refused it: ") + store_error);
        break;
    case impl::pay_result::not_booked:
        create_payment_warning();
        break;
    default:
        break;
    }
}

// --- the payments a reservation is owed ------------------------------------------------------

void booking_import::impl::owe_payment(const QString& entry, int at, const QString& autopos)
{
    // Positions count from 1: with at 2 the code is characters 2 and 3, with at 5 characters 5 and
    // 6. A blank code means nothing is owed.
    const QString code = xbase::padr(entry, 20).mid(at - 1, 2);
    if (code.trimmed().isEmpty())
        return;
    const run_context::hand_over& ho = run.hand_over_members();
    owed_payment p;
    p.code = code;
    p.amount = ho.pamount;
    p.currency = ho.pcurrency;
    p.paid = ho.paid;
    // Character 4 of the entry serves payments and refunds alike; owe_payments marks refunds as
    // paid, so they pass this condition.
    p.paid_only = xbase::padr(entry, 4)[3] == u'Y';
    p.desk = autopos;
    p.provider = text("payproviderid");
    p.merchant = text("merchantid");
    p.transaction = text("transactionid");
    p.total = booking_record::decimal_of(text("total"));
    db::cursor& h = head();
    // New entries go to the end while pay_owed takes from the front, so payments are booked in the
    // order they were owed.
    std::vector<owed_payment> list = owed_of(h.text(q("webpay")));
    list.push_back(p);
    h.replace(q("webpay"), value::memo(owed_text(list)));
    // pay_owed and drop_owed ignore the list unless this mark is Y, so both fields have to change
    // together.
    h.replace(q("webpayst"), value(q("Y")));
}

// The booking's payment, a cancellation's refund: owed by the reservation in the booking's
// own save, booked after it.
void booking_import::impl::owe_payments(bool reservation, bool cancelled)
{
    const std::optional<QString> entry = control(q("is_reser"), conn_text("is_reser"));
    if (!entry || !has_reservation)
        return;
    run_context::hand_over& h = run.hand_over_members();
    // The payment is put on the list first, because the cancellation part below overwrites the
    // same hand-over members.
    if (reservation)
        owe_payment(*entry, 2);
    if (!cancelled)
        return;
    // Cleared before the sums are compared, so a cancellation without a refund leaves no amount of
    // the booking behind.
    h.pamount = decimal();
    h.pcurrency.clear();
    h.paid = false;
    const QChar point = state().inst.g_point.isEmpty() ? u'.' : state().inst.g_point[0];
    const decimal total = booking_record::decimal_of(text("total"), point);
    const decimal refunded = booking_record::decimal_of(text("pinad"), point);
    // A total of 200 with a pinad of 50 owes 150 back; a difference of zero or less owes nothing.
    if (total > decimal() && total - refunded > decimal()) {
        h.pcurrency = state().inst.g_currency;
        h.pamount = total - refunded;
        h.paid = true;
        owe_payment(*entry, 5);
    }
}

// The list as the head keeps it: a JSON array; the provider's reference sealed under the
// installation's transaction-detail phrase, tied to the reservation.
QString booking_import::impl::owed_text(const std::vector<owed_payment>& list)
{
    // An empty list becomes empty text, not an empty JSON array, because callers test the text to
    // decide whether to blank the mark.
    if (list.empty())
        return {};
    const QString ident = head().text(q("ident"));
    // The keys are read when the first reference needs them and then reused for the rest of the
    // list.
    std::optional<framework::card_keys> keys;
    QJsonArray out;
    for (const owed_payment& p : list) {
        // Amounts are written as text, which keeps their decimal digits exact where a JSON number
        // could round them.
        QJsonObject o{{q("code"), p.code},
                      {q("amount"), QString::fromStdString(p.amount.to_string())},
                      {q("currency"), p.currency},
                      {q("paid"), p.paid},
                      {q("paid_only"), p.paid_only},
                      {q("desk"), p.desk},
                      {q("provider"), p.provider},
                      {q("total"), QString::fromStdString(p.total.to_string())}};
        if (!p.merchant.isEmpty() && !p.transaction.isEmpty()) {
            QString problem;
            if (!keys)
                keys = framework::card_keys::read(run.root(), true, problem);
            QByteArray plain = QJsonDocument(QJsonArray{p.merchant, p.transaction}).toJson(QJsonDocument::Compact);
            const QByteArray sealed =
                keys ? framework::sealed_text::seal(plain, keys->transaction, reference_context(org, firm, ident)) : QByteArray();
            framework::sealed_text::wipe(plain);
            // The payment stays owed even if its reference cannot be sealed. The entry is then
            // stored without it, and the plain reference is not written in its place.
            if (sealed.isEmpty())
                run.warning(q("Card record of Ref.No. ") + reser_number() + q(" not stored: ") +
                            (problem.isEmpty() ? q("the reference cannot be sealed") : problem));
            else
                o.insert(q("reference"), QString::fromLatin1(sealed.toBase64()));
        }
        out.append(o);
    }
    return QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact));
}

// Reverses owed_text. Text that is no JSON array gives an empty list, and an amount that cannot be
// parsed counts as zero.
std::vector<booking_import::impl::owed_payment> booking_import::impl::owed_of(const QString& stored)
{
    std::vector<owed_payment> list;
    if (stored.trimmed().isEmpty())
        return list;
    const QString ident = head().text(q("ident"));
    std::optional<framework::card_keys> keys;
    const QJsonArray entries = QJsonDocument::fromJson(stored.toUtf8()).array();
    for (const QJsonValue& v : entries) {
        const QJsonObject o = v.toObject();
        owed_payment p;
        p.code = o.value(q("code")).toString();
        p.amount = decimal::parse(o.value(q("amount")).toString()).value_or(decimal());
        p.currency = o.value(q("currency")).toString();
        p.paid = o.value(q("paid")).toBool();
        p.paid_only = o.value(q("paid_only")).toBool();
        p.desk = o.value(q("desk")).toString();
        p.provider = o.value(q("provider")).toString();
        p.total = decimal::parse(o.value(q("total")).toString()).value_or(decimal());
        if (const QString sealed = o.value(q("reference")).toString(); !sealed.isEmpty()) {
            QString problem;
            if (!keys)
                keys = framework::card_keys::read(run.root(), false, problem);
            const std::optional<QByteArray> plain =
                keys ? framework::sealed_text::open(QByteArray::fromBase64(sealed.toLatin1()), keys->transaction,
                                                    reference_context(org, firm, ident))
                     : std::nullopt;
            // If the reference does not open, both ids stay empty and book_payment books without a
            // card record. The order, merchant then transaction, must match the one in owed_text.
            if (plain) {
                const QJsonArray ids = QJsonDocument::fromJson(*plain).array();
                p.merchant = ids.at(0).toString();
                p.transaction = ids.at(1).toString();
            }
        }
        list.push_back(std::move(p));
    }
    return list;
}

// The first owed payment dropped from the stored list, under the reservation's lock and saved
// at once; `changed` when the list is no longer the one read (another program booked it).
booking_import::impl::drop_result booking_import::impl::drop_owed(const QString& stored, const QString& rest)
{
    db::session& s = run.session();
    // A cursor of its own, so this save carries only the list change and leaves the edits and
    // position of the head alone.
    if (!s.is_open(q("w_webpay")))
        s.open(q("s_reser"), q("w_webpay"), db::buffering::row).set_order(q("lkey"));
    db::cursor& w = s.at(q("w_webpay"));
    w.refresh();
    if (!w.seek_fields({value(org), value(firm), head().get(q("ident"))}, db::seek_mode::exact))
        return drop_result::changed;
    if (!w.lock())
        return drop_result::held;
    // Read again under the lock, since the row may have changed between the seek and the lock;
    // only then is the comparison below reliable.
    w.refresh_row();
    drop_result r = drop_result::changed;
    // The whole stored text is compared, so any other change to the list also counts as changed
    // and the caller reads it afresh.
    if (w.text(q("webpayst")) == u"Y" && w.text(q("webpay")) == stored) {
        w.replace(q("webpay"), value::memo(rest));
        w.replace(q("webpayst"), value(rest.isEmpty() ? q(" ") : q("Y")));
        try {
            s.save({&w}, true);
            r = drop_result::dropped;
        } catch (const db::error& e) {
            // the entry stays; a later run takes it up again (a store that refused the save
            // is told, a row held past the wait is not)
            w.revert_all();
            r = drop_result::held;
            if (e.code() != db::errc::locked && e.code() != db::errc::busy)
                run.warning(q("Payment for Ref.No. ") + reser_number() + q(" not taken off the owed list: ") + e.message());
        }
    }
    w.unlock();
    return r;
}

// Returns how many payments were booked. A round goes on to the next entry after booking or
// dropping one; a failed store or a held reservation ends the run with the entry still on the
// list.
int booking_import::impl::pay_owed()
{
    db::cursor& h = head();
    int booked = 0;
    // each round books or drops the first entry, or finds the list changed by another
    // program; the bound only guards against a list that never reads the same twice
    for (int round = 0; h.on_row() && round < 100; ++round) {
        // Each round starts from the stored row, because the previous one, or another program, may
        // have altered the list.
        h.refresh_row();
        const QString stored = h.text(q("webpay"));
        std::vector<owed_payment> list = owed_of(stored);
        if (h.text(q("webpayst")) != u"Y" || list.empty())
            break;
        const owed_payment p = list.front();
        list.erase(list.begin());
        // Built before the booking starts, so the callback and drop_owed write the same remaining
        // list.
        const QString rest = owed_text(list);
        // the entry goes in the payment's own transaction, unless another program took it
        const auto clear = [&](db::cursor& r) {
            // A text that is not empty makes the posting refuse, which book_payment reports as
            // made_elsewhere; the payment is then not booked twice.
            if (r.text(q("webpayst")) != u"Y" || r.text(q("webpay")) != stored)
                return q("webpay");
            r.replace(q("webpay"), value::memo(rest));
            r.replace(q("webpayst"), value(rest.isEmpty() ? q(" ") : q("Y")));
            return QString();
        };
        // Stays not_booked when the transaction code has no control entry, so such a payment is
        // dropped with a warning below.
        pay_result result = pay_result::not_booked;
        QString store_error;
        {
            form_name as_acc(run, q("s_acc"));
            if (const std::optional<QString> type = control(q("atransact"), p.code))
                result = book_payment(p, reser_cfg->code_descript(q("atransact"), value(p.code)).trimmed(), *type, clear,
                                      &store_error);
        }
        if (result == pay_result::booked) {
            ++booked;
            continue;
        }
        if (result == pay_result::made_elsewhere)
            continue;
        if (result == pay_result::store_failed) {
            // not refused by a rule: the entry stays owed for a later run, and the run says why
            run.warning(q("Payment for Ref.No. ") + reser_number() + q(" not booked, the database refused it: ") + store_error +
                        q(". A later run books it."));
            break;
        }
        // Reached by skipped, foreign currency and refused payments. The entry leaves the list
        // before any message is given, so a reservation held by someone else gives no warning now
        // and another one later.
        const drop_result dropped = drop_owed(stored, rest);
        if (dropped == drop_result::held)
            break;  // another desk holds the reservation: a later run books it
        if (dropped == drop_result::changed)
            continue;
        // A skipped payment leaves the list without a message.
        if (result == pay_result::other_currency)
            run.warning(q("Currencies do not match: ") + reser_number() + q("! Please contact Nelv."));
        else if (result == pay_result::not_booked)
            owner.create_payment_warning();
    }
    return booked;
}

int booking_import::pending_payments()
{
    impl& d = *d_;
    db::session& s = d.run.session();
    if (!s.is_open(q("w_webpay_due")))
        s.open(q("s_reser"), q("w_webpay_due"), db::buffering::none).set_order(q("webpay"));
    db::cursor& due = s.at(q("w_webpay_due"));
    due.refresh();
    std::vector<value> idents;
    // The identifiers are collected first because pay_owed rewrites the webpay fields, and the
    // scan should not run over an order being changed. Organisation and firm come from the
    // connection, as prepare has not run yet.
    due.scan_key({d.conn().get(q("org")), d.conn().get(q("firm"))}, [&](db::cursor& c) {
        idents.push_back(c.get(q("ident")));
        return true;
    });
    if (idents.empty())
        return 0;  // the usual case: nothing owed, nothing prepared
    d.prepare();
    form_name as_reser(d.run, q("s_reser"));
    int booked = 0;
    db::cursor& h = d.head();
    for (const value& ident : idents) {
        // A reservation that can no longer be found is passed over and the others still get their
        // turn.
        if (!h.seek_fields({value(d.org), value(d.firm), ident}, db::seek_mode::exact))
            continue;
        d.has_reservation = true;
        booked += d.pay_owed();
    }
    return booked;
}

// Looks at characters 2 and 3 of the entry, the ones owe_payment reads for a booking, so a refund
// code alone does not make a payment due.
bool booking_import::impl::payment_due(bool reservation)
{
    const std::optional<QString> entry = control(q("is_reser"), conn_text("is_reser"));
    return reservation && has_reservation && entry && !xbase::padr(*entry, 3).mid(1, 2).trimmed().isEmpty();
}

// Does nothing unless checkiowci gives a text default that is not blank; only its first character
// goes into checkio.
void booking_import::auto_checkin(const QString& ident, int position)
{
    impl& d = *d_;
    d.prepare();
    QString state;
    {
        const nelv::call lookups(*d.reser_cfg);
        if (d.reser_cfg->readcheck(q("checkiowci"))) {
            const value v = d.reser_cfg->default_value(q("checkiowci"), value(QString()));
            if (d.reser_cfg->default_st && v.is_text())
                state = v.text().trimmed();
        }
    }
    if (state.isEmpty())
        return;
    db::session& s = d.run.session();
    // Both cursors are opened together, so testing the head's alone is enough.
    if (!s.is_open(q("w_checkin_head"))) {
        s.open(q("s_reser"), q("w_checkin_head"), db::buffering::none).set_order(q("lkey"));
        s.open(q("s_reser_p"), q("w_checkin_path"), db::buffering::row).set_order(q("lkey"));
    }
    db::cursor& head = s.at(q("w_checkin_head"));
    db::cursor& path = s.at(q("w_checkin_path"));
    head.refresh();
    path.refresh();
    // The head's lock covers the change to the path. If the reservation is missing or held
    // elsewhere, the check-in is left out without a message.
    if (!head.seek_fields({value(d.org), value(d.firm), value(ident)}, db::seek_mode::exact) || !head.lock())
        return;
    if (path.seek_fields({value(d.org), value(d.firm), value(ident), value(decimal(position))},
                         db::seek_mode::exact)) {
        path.replace(q("checkio"), value(state.left(1)));
        // A refused save is undone and goes no further, so a failed check-in does not stop the
        // caller and the unlock below is still reached.
        try {
            s.save({&path}, true);
        } catch (const std::exception&) {
            path.revert_all();
        }
    }
    head.unlock();
}

}  // namespace engines::sync

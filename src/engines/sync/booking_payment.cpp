// Web payments and refunds of a stored booking: one accounting transaction ("35") on a desk of
// the house through the accounting engine, which books it with the desk's one booking step
// (counters drawn under their locks, head, lines and reservation balances in one
// transaction); the payment provider's reference into the card log, sealed. Automatic
// check-in of the first path.
#include "engines/accounting/accounting_booking.h"
#include "engines/money/account_slots.h"
#include "engines/money/desk_booking.h"
#include "engines/money/desk_movement.h"
#include "framework/card_log.h"
#include "framework/globals.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "engines/sync/booking_import_impl.h"

using xbase::decimal;
using xbase::value;

namespace channels {

namespace {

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
    jh.replace(q("guestcode"), guest().on_row() ? guest().get(q("guestcode")) : value(QString()));
    jh.replace(q("user"), value(state().user.g_user));
    jh.replace(q("wdate"), os::clock::now_value());
    hq->invoiceptype();
    h.replace(q("jnumber"), value(decimal(1)));
}

void booking_import::create_payment(const QString& atransact, const QString& jmatch, const QString& control, bool paid_only,
                                    const QString& autopos)
{
    impl& d = *d_;
    run_context::hand_over& h = d.run.hand_over_members();
    const framework::globals& g = d.state();
    if (paid_only && !h.paid)
        return;
    if (xbase::padr(h.pcurrency, 4) != xbase::padr(g.inst.g_currency, 4)) {
        d.run.warning(q("Currencies do not match: ") + d.reser_number() + q("! Please contact Nelv."));
        return;
    }
    const engines::atransact_control type(control);
    QString account1 = type.first_account().trimmed(), account2 = type.second_account().trimmed();
    if (account1.isEmpty())
        account1 = q("*ACCOUNT");
    if (account2.isEmpty())
        account2 = q("*ACCOUNT");
    const QString provider = d.text("payproviderid");
    if (!provider.isEmpty())
        if (const std::optional<QString> c = d.control(q("payprov"), provider); c && !c->left(8).trimmed().isEmpty())
            account2 = c->left(8).trimmed();

    db::session& s = d.run.session();
    nelv acc(s, nelv::owner_info{q("s_acc"), true, d.org, d.firm});
    acc.init();
    QString desk = autopos.trimmed();
    if (desk.isEmpty())
        desk = engines::desk_movement::safe_of(acc, engines::desk_movement::workstation_desk(acc, g));
    if (desk.isEmpty())
        return;  // no desk to book on: nothing booked, as the desk's set-up says

    db::cursor& head = d.head();
    engines::accounting_entry e;
    e.desk = desk;
    e.atransact = atransact;
    e.jmatch = jmatch;
    e.account1 = account1;
    e.account2 = account2;
    if (type.calculates_vat() && acc.code(q("account"), value(engines::account_control::key(account1))))
        e.vat = engines::account_control(acc.control()).vat_code();
    e.currency = g.inst.g_currency;
    e.reg = head.text(q("reg"));
    e.jbtext = head.text(q("match1"));
    e.jben_date = os::clock::today();
    e.amount = h.pamount.round(2);
    e.open = engines::accounting_inputs{};
    e.open.reg = true;
    e.open.vat = type.calculates_vat();
    e.reopen_closed_desk = true;
    engines::desk_booking booking(s, acc, g);
    engines::accounting_booking posting(s, acc, booking);
    const engines::accounting_outcome out = posting.book(e);
    if (head.on_row())
        head.refresh_row();
    if (!out) {
        create_payment_warning();
        return;
    }
    // the provider's reference, only for a payment that was stored
    const QString merchant = d.text("merchantid"), transaction = d.text("transactionid");
    if (merchant.isEmpty() || transaction.isEmpty())
        return;
    framework::card_web_payment w;
    w.org = d.org;
    w.firm = d.firm;
    w.journal = out.numbers.journal;
    w.journalno = decimal(out.numbers.journalno);
    w.journalpno = decimal(out.numbers.posting);
    w.jinvno = decimal(out.numbers.receipt);
    w.jposno = out.numbers.desk;
    w.jdayno = out.numbers.jdayno;
    w.ident = head.text(q("ident"));
    w.jnumber = int(head.number(q("jnumber")).to_int());
    w.provider = provider;
    w.reservation = head.text(q("reg"));
    w.merchant_id = merchant;
    w.transaction_id = transaction;
    w.amount = booking_record::decimal_of(d.text("total"));
    w.currency = g.inst.g_currency;
    w.user = g.user.g_user;
    QString problem;
    if (!framework::card_log::append_web(s, w, problem))
        d.run.warning(q("Card record of Ref.No. ") + d.reser_number() + q(" not stored: ") + problem);
}

// A payment of the booking kind's transaction type (two characters of its is_reser entry),
// under the accounting form's configuration name.
void booking_import::impl::post_payment(const QString& entry, int at, const QString& autopos)
{
    const QString code = xbase::padr(entry, 20).mid(at - 1, 2);
    if (code.trimmed().isEmpty())
        return;
    const QString previous = run.switch_config_form(q("s_acc"));
    const std::optional<QString> type = control(q("atransact"), code);
    if (type)
        owner.create_payment(code, reser_cfg->code_descript(q("atransact"), value(code)).trimmed(), *type,
                             xbase::padr(entry, 4)[3] == u'Y', autopos);
    else
        owner.create_payment_warning();
    run.switch_config_form(previous);
}

// After the booking's save: its payment, a cancellation's refund.
void booking_import::impl::payments(bool reservation, bool cancelled)
{
    const std::optional<QString> entry = control(q("is_reser"), conn_text("is_reser"));
    if (!entry || !has_reservation)
        return;
    run_context::hand_over& h = run.hand_over_members();
    if (reservation)
        post_payment(*entry, 2);
    if (!cancelled)
        return;
    h.pamount = decimal();
    h.pcurrency.clear();
    h.paid = false;
    const QChar point = state().inst.g_point.isEmpty() ? u'.' : state().inst.g_point[0];
    const decimal total = booking_record::decimal_of(text("total"), point);
    const decimal refunded = booking_record::decimal_of(text("pinad"), point);
    if (total > decimal() && total - refunded > decimal()) {
        h.pcurrency = state().inst.g_currency;
        h.pamount = total - refunded;
        h.paid = true;
        post_payment(*entry, 5);
    }
}

bool booking_import::impl::payment_due(bool reservation)
{
    const std::optional<QString> entry = control(q("is_reser"), conn_text("is_reser"));
    return reservation && has_reservation && entry && !xbase::padr(*entry, 3).mid(1, 2).trimmed().isEmpty();
}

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
    if (!s.is_open(q("w_checkin_head"))) {
        s.open(q("s_reser"), q("w_checkin_head"), db::buffering::none).set_order(q("lkey"));
        s.open(q("s_reser_p"), q("w_checkin_path"), db::buffering::row).set_order(q("lkey"));
    }
    db::cursor& head = s.at(q("w_checkin_head"));
    db::cursor& path = s.at(q("w_checkin_path"));
    head.refresh();
    path.refresh();
    if (!head.seek_fields({value(d.org), value(d.firm), value(xbase::padr(ident, 17))}, db::seek_mode::exact) || !head.lock())
        return;
    if (path.seek_fields({value(d.org), value(d.firm), value(xbase::padr(ident, 17)), value(decimal(position))},
                         db::seek_mode::exact)) {
        path.replace(q("checkio"), value(state.left(1)));
        try {
            s.save({&path}, true);
        } catch (const std::exception&) {
            path.revert_all();
        }
    }
    head.unlock();
}

}  // namespace channels

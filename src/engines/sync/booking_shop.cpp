// Web-shop orders and extra payments for stored reservations (booking kind "1"): the sold
// articles on the reservation's open bill (a new one when none is open) or as price
// agreements, the payment on the automatic-billing desk, then the bill and the check-in when
// the web payments cover the main bill. The bill after an import through the hidden
// reservation form.
#include "engines/money/desk_booking.h"
#include "framework/globals.h"
#include "platform/db/session.h"
#include "platform/os/clock.h"
#include "platform/xbase/convert.h"
#include "engines/sync/booking_import_impl.h"
#include "engines/sync/webcheckin_upload.h"

using xbase::decimal;
using xbase::value;

namespace engines::sync {

namespace {

const decimal empty_rate = *decimal::parse(QStringLiteral("99.99"));
constexpr long long last_bill = 9980;

}  // namespace

void booking_import::impl::bill_after(bool reservation, bool cancelled)
{
    const std::optional<QString> entry = control(q("is_reser"), conn_text("is_reser"));
    const QChar mode = entry ? xbase::padr(*entry, 12)[11] : u' ';
    if ((mode != u'Y' && mode != u'P') || run.hand_over_members().recno.isEmpty() || !(reservation || cancelled))
        return;
    if (owner.bill_through_form)
        owner.bill_through_form(framework::house_key(org, firm), head().text(q("ident")), mode == u'P');
}

// The meal plan of the order's day: the main board row of the reservation's first path on the
// article's date less the board type's billing-day offset takes the board type, and the path's
// board rows follow it as the reservation form's change of meal types does.
void booking_import::impl::order_board()
{
    const QString board = text("board_type");
    const xbase::date uarr = booking_record::date_of(rec().value(q("uarr")));
    if (board.trimmed().isEmpty() || uarr.empty())
        return;
    const std::optional<QString> type = control(q("boardtype"), board);
    if (!type)
        return;
    const QChar digit = xbase::padr(*type, 110)[109];
    const xbase::date day = uarr.add_days(digit.isDigit() ? -digit.digitValue() : 0);
    db::cursor& h = head();
    db::cursor& p = path();
    bool first = false;
    p.scan_key({value(org), value(firm), h.get(q("ident"))}, [&](db::cursor&) {
        first = true;
        return false;
    });
    if (!first)
        return;
    db::cursor& bo = t("s_reser_bo");
    if (!bo.seek_fields({value(org), value(firm), h.get(q("ident")), p.get(q("position")), value(day), value(q("0001"))},
                        db::seek_mode::exact))
        return;
    bo.replace(q("boardtype"), value(board));
    hq->boardcreate(q("B"));
}

void booking_import::update_ruser()
{
    impl& d = *d_;
    if (d.head().on_row())
        engines::sync::update_ruser(d.run, d.head());
}

// The order's reservation: by its identity, else by the whole channel number.
bool booking_import::impl::find_order_reservation()
{
    db::cursor& h = head();
    const QString ident = text("ident").trimmed();
    if (!ident.isEmpty() && h.seek_fields({value(org), value(firm), value(ident)}, db::seek_mode::exact))
        return true;
    const QString number = text("f_regnr").trimmed();
    if (number.isEmpty())
        return false;
    db::session& s = run.session();
    if (!s.is_open(q("w_reser_match2")))
        s.open(q("s_reser"), q("w_reser_match2"), db::buffering::none).set_order(q("match2"));
    db::cursor& by_number = s.at(q("w_reser_match2"));
    by_number.refresh();
    const int width = by_number.def().field(by_number.field_index(q("match2"))).width;
    bool found = false;
    by_number.scan_key({value(org), value(firm), value(xbase::padr(number, width))}, [&](db::cursor& c) {
        found = xbase::rtrim(c.text(q("match2"))) == number;
        return !found;
    });
    return found && h.seek_fields({value(org), value(firm), by_number.get(q("ident"))}, db::seek_mode::exact);
}

// Bill 1's amount, else half its payments' absolute sum (negated for a void).
decimal booking_import::impl::main_bill_amount()
{
    db::cursor& jh = t("s_jhead");
    db::cursor& h = head();
    if (!jh.seek_fields({value(org), value(firm), h.get(q("ident")), value(decimal(1))}, db::seek_mode::exact))
        return {};
    if (!jh.number(q("amount")).is_zero())
        return jh.number(q("amount"));
    decimal sum;
    for (const char* f : {"jpamount1", "jpamount2", "jpamount3", "jpamount4"})
        sum += jh.number(q(f)).abs();
    sum = sum / decimal(2);
    return jh.text(q("jstate")) == u"3" ? -sum : sum;
}

int booking_import::shop_order()
{
    impl& d = *d_;
    run_context& run = d.run;
    if (run.hand_over_members().shop_disabled)
        return -3;
    const std::optional<QString> entry = d.control(q("is_reser"), d.conn_text("is_reser"));
    const QString e = entry ? xbase::padr(*entry, 20) : QString(20, u' ');
    if (entry && e[0] == u'N')
        return -1;
    const QString conn_id = d.conn_text("id").trimmed();
    if (!d.find_order_reservation()) {
        const QString number = d.text("f_regnr").isEmpty() ? q("regnr") + d.text("regnr") : d.text("f_regnr");
        run.error(import_error::order_not_found, import_error::order_not_found, conn_id, number);
        run.warning(QString::number(import_error::order_not_found), conn_id, number);
        if (run.autorun())
            run.user_message(q("PF"));
        return -2;
    }
    db::cursor& h = d.head();
    if (!h.lock()) {
        run.error(import_error::order_locked, import_error::order_locked, conn_id, d.reser_number());
        run.warning(QString::number(import_error::order_locked), conn_id, d.reser_number());
        if (run.autorun())
            run.user_message(q("PL"));
        run.hand_over_members().shop_disabled = true;
        return -3;
    }
    h.unlock();
    h.refresh_row();
    d.has_reservation = true;
    const QString regcode = e.mid(16, 2);
    if (d.text("autovoidcount").trimmed() == u"Y" && !regcode.trimmed().isEmpty() && d.control(q("regcode"), regcode))
        h.replace(q("regcode"), value(regcode));
    const QString currency = d.channel_currency(d.text("currency"));
    const bool crs = e[0] == u'H' || e[0] == u'X';

    // the open bill, and the guest code and nationality of the booked ones before it
    db::cursor& jh = d.t("s_jhead");
    int open = 0;
    QString guestcode, nation2;
    bool coded = false;
    jh.scan_key({value(d.org), value(d.firm), h.get(q("ident"))}, [&](db::cursor& c) {
        if (c.text(q("jstate")).trimmed().isEmpty()) {
            open = int(c.number(q("jnumber")).to_int());
            return false;
        }
        if (!coded) {
            nation2 = c.text(q("nation2"));
            if (!c.text(q("guestcode")).trimmed().isEmpty()) {
                guestcode = c.text(q("guestcode"));
                coded = true;
            }
        }
        return true;
    });
    booking_record& r = d.rec();
    const decimal order_total = booking_record::decimal_of(d.text("total"));
    while (crs && r.enter_group(q("article"))) {
        const QString article = d.text("res_article").isEmpty() ? d.text("arnr") : d.text("res_article");
        d.order_board();
        const impl::crs_entry* c = d.crs(article);
        if (!c)
            continue;
        if (c->kind == u'I' && open == 0) {
            const decimal next = h.number(q("jnumber")) + decimal(1);
            if (h.number(q("jnumber")) > decimal(last_bill))
                break;
            h.replace(q("jnumber"), value(next));
            open = int(next.to_int());
            const decimal& total = order_total;
            jh.append();
            jh.replace(q("org"), value(d.org));
            jh.replace(q("firm"), value(d.firm));
            jh.replace(q("ident"), h.get(q("ident")));
            jh.replace(q("reg"), h.get(q("reg")));
            jh.replace(q("jnumber"), value(next));
            jh.replace(q("jmatch"), value(q("*") + QString::number(open)));
            jh.replace(q("amount"), value(total));
            jh.replace(q("jpamount1"), value(total));
            jh.replace(q("currency"), value(currency));
            jh.replace(q("ecurrency"), value(d.state().inst.g_currency));
            jh.replace(q("eamount"), value(d.reser_cfg->exchange(total, jh.padded(q("currency"), currency), d.state().inst.g_currency)));
            for (const char* f : {"jtax1", "jtax2", "jtax3", "jtax4"})
                jh.replace(q(f), value(empty_rate));
            jh.replace(q("guestcode"), value(guestcode));
            jh.replace(q("nation2"), value(nation2));
            jh.replace(q("user"), value(d.state().user.g_user));
            jh.replace(q("wdate"), os::clock::now_value());
        }
        d.crs_block(open, currency, true);
    }
    r.leave_group();
    if (crs)
        update_ruser();

    QString flag, desk;
    auto_bill_config(flag, desk);
    run_context::hand_over& ho = run.hand_over_members();
    ho.pcurrency = run.session().padded(q("s_journal"), q("currency"), currency);  // as the payment stores it
    ho.pamount = booking_record::decimal_of(d.text("total"));
    ho.paid = booking_record::flag_of(d.text("paid"));
    // the sale is the order's own: stored before its payment (owed with it), which then
    // stores itself
    if (entry)
        d.owe_payment(e, 2, desk);
    ho.paid = false;
    if (!run.update_rows())
        return -3;
    h.refresh_row();
    d.pay_owed();
    const QString ident = h.text(q("ident"));
    // "Y" and "P" alike: the prepayments taken into the open bill by the form's own save
    if ((e[11] == u'Y' || e[11] == u'P') && prepay_through_form)
        prepay_through_form(framework::house_key(d.org, d.firm), ident);
    h.refresh_row();
    jh.refresh();
    const decimal main = d.main_bill_amount();
    const bool covered = main > decimal() && h.number(q("pinad")) >= main;
    if (covered && h.text(q("billed")) == u"O")
        auto_bill_exec(ident, flag, desk);
    h.refresh_row();
    if (covered || h.text(q("billed")) == u"X")
        auto_checkin(ident, 1);
    return 0;
}

void booking_import::auto_bill_config(QString& flag, QString& desk)
{
    impl& d = *d_;
    d.prepare();
    flag.clear();
    desk.clear();
    const std::optional<QString> entry = d.control(q("is_reser"), d.conn_text("is_reser"));
    if (!entry)
        return;
    const QString e = xbase::padr(*entry, 20);
    const QString f = e.mid(12, 1).trimmed();
    const QString p = e.mid(13, 3).trimmed();
    if (f.isEmpty() || p.isEmpty() || !d.control(q("posd"), p))
        return;
    // the rows the bill's booking will lock: free now, each let go at once
    nelv& n = *d.reser_cfg;
    const auto free_row = [&](const QString& name, bool desk_row) {
        db::order_guard keep(&n.c_number());
        if (!n.number(name))
            return true;
        db::cursor& c = n.c_number();
        c.refresh_row();
        if (desk_row && xbase::padr(c.text(q("anumber")), 12)[11] == u'C')
            return false;
        if (!c.lock())
            return false;
        c.unlock();
        return true;
    };
    if (!free_row(q("pos-") + p.toLower(), true) || !free_row(q("journalno"), false))
        return;
    flag = f;
    desk = p;
}

bool booking_import::auto_bill_exec(const QString& ident, const QString& flag, const QString& desk)
{
    impl& d = *d_;
    d.prepare();
    if ((flag != u"Y" && flag != u"A") || !issue_through_form)
        return false;
    db::cursor& jh = d.t("s_jhead");
    jh.refresh();
    int open = 0;
    jh.scan_key({value(d.org), value(d.firm), value(ident)}, [&](db::cursor& c) {
        if (!c.text(q("jstate")).trimmed().isEmpty())
            return true;
        open = int(c.number(q("jnumber")).to_int());
        return false;
    });
    if (open == 0)
        return false;
    issue_through_form(framework::house_key(d.org, d.firm), ident, flag[0], desk);
    // booked only when the bill's state says so (a form that did not edit, or undid a
    // failed booking, leaves it open)
    jh.refresh();
    return jh.seek_fields({value(d.org), value(d.firm), value(ident), value(decimal(open))}, db::seek_mode::exact) &&
           jh.text(q("jstate")) == u"2";
}

}  // namespace engines::sync

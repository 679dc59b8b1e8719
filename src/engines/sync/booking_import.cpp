#include "engines/sync/booking_import.h"

#include <algorithm>

#include <QStringList>

#include "engines/guests/blacklist_search.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "framework/run_log.h"
#include "platform/db/session.h"
#include "platform/xbase/convert.h"
#include "engines/sync/booking_import_impl.h"

using xbase::value;

namespace engines::sync {

namespace {

const char* const log_source = "booking import";

// The tables the booking's one save stores, in its order.
const char* const booking_tables[] = {"s_guest",  "s_reser",    "s_reser_d",  "s_reser_bo", "s_reser_p", "s_dates",  "s_auto",
                                      "s_internet", "s_quota",  "s_quota_d",  "s_jhead",    "s_journal", "s_inquiry", "c_number",
                                      "s_reser_hq", "s_reser_pr", "s_guest_st", "s_reser_a",  "s_reser_cr", "s_spool"};

}  // namespace

QString squeeze(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s)
        if (c != u' ')
            out += c.toUpper();
    return out;
}

const framework::globals& booking_import::impl::state() const { return framework::g(); }

void booking_import::impl::prepare()
{
    const QString o = conn_text("org"), f = conn_text("firm");
    if (ctx && o == org && f == firm)
        return;
    org = o;
    firm = f;
    orgc = org;
    firmc = firm;
    db::session& s = run.session();
    without_rule.clear();
    reser_cfg = std::make_unique<nelv>(s, nelv::owner_info{q("s_reser"), true, org, firm});
    reser_cfg->init();
    ctx = std::make_unique<engines::common::reservation_context>(s, reser_cfg.get(), q("s_reser"), state());
    ctx->unattended = run.autorun();
    ctx->open_tables();
    db::cursor& house = ctx->s_firm();
    if (house.seek_fields({value(org), value(firm)}, db::seek_mode::exact) && !house.text(q("orgc")).trimmed().isEmpty()) {
        orgc = house.text(q("orgc"));
        firmc = house.text(q("firmc"));
    }
    guest_cfg = std::make_unique<nelv>(s, nelv::owner_info{q("s_guest"), true, orgc, firmc});
    guest_cfg->init();
    hq = std::make_unique<f_hq>(*ctx);
    rooms = std::make_unique<f_roomres>(*ctx, *hq);
}

void booking_import::impl::fill_defaults(nelv& n, db::cursor& row, const QStringList& keep)
{
    const nelv::call lookups(n);
    // the import's own configuration objects only: they live as long as the memo
    const bool kept = &n == reser_cfg.get() || &n == guest_cfg.get();
    const unsigned long long state = kept ? n.config_state() : 0;
    fields_without_rule& known = without_rule[{&n, row.def().name()}];
    if (state == 0 || known.state != state || known.none.size() != size_t(row.field_count())) {
        known.state = state;  // 0: nothing is kept while the configuration holds changes
        known.none.assign(size_t(row.field_count()), 0);
    }
    for (int i = 0; i < row.field_count(); ++i) {
        if (known.none[size_t(i)])
            continue;
        const QString name = row.def().field(i).name.toLower();
        if (name == u"org" || name == u"firm" || keep.contains(name))
            continue;
        if (!n.readcheck(name)) {
            known.none[size_t(i)] = state != 0;
            continue;
        }
        const value v = n.default_value(name, row.get(i));
        if (n.default_st)
            row.replace(i, v);
    }
}

std::optional<QString> booking_import::impl::control(const QString& list, const QString& code)
{
    if (!reser_cfg->code(list, value(code)))
        return std::nullopt;
    return reser_cfg->control();
}

std::optional<QString> booking_import::impl::guest_control(const QString& list, const QString& code)
{
    if (!guest_cfg->code(list, value(code)))
        return std::nullopt;
    return guest_cfg->control();
}

bool booking_import::impl::is_head_text(const QString& field)
{
    const int i = head().field_index(field.trimmed().toLower());
    return i >= 0 && head().def().field(i).type == xbase::kind::text;
}

void booking_import::impl::reser_error(int number, bool allocation, const QString& p1)
{
    if (has_reservation)
        run.add_reser_error(number, allocation, p1);
}

void booking_import::impl::revert_booking()
{
    // the numbers drawn are used: stored alone before the buffers go back
    counters.end();
    for (const char* alias : booking_tables)
        t(alias).revert_all();
}

void booking_import::impl::release_allotments()
{
    for (const long long row : quota_locked_here)
        t("s_quota").unlock(row);
    quota_locked_here.clear();
}

void booking_import::impl::release_head()
{
    if (head_held)
        head().unlock(*std::exchange(head_held, std::nullopt));
}


form_billing& form_billing::installed()
{
    static form_billing hooks;
    return hooks;
}

booking_import::booking_import(run_context& run)
    : blacklist_alert(form_billing::installed().blacklist_alert), bill_through_form(form_billing::installed().bill),
      issue_through_form(form_billing::installed().issue), prepay_through_form(form_billing::installed().prepay),
      d_(std::make_unique<impl>(run, *this))
{
}
booking_import::~booking_import() = default;

QString booking_import::match_code(const QString& lastname, const QString& firstname)
{
    const QString name = lastname.trimmed();
    QString code = name;
    if (name.size() > 10 && name.contains(u' ')) {
        const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
        if (name.count(u' ') >= 2 && words.size() >= 2 && words.last().size() <= 4)
            code = words[words.size() - 2] + u' ' + words.last();
        else
            code = words.last();
    }
    return xbase::rtrim(code.toUpper()) + u' ' + firstname.trimmed().toUpper();
}

bool booking_import::create_main(int err, const QString& err_txt)
{
    impl& d = *d_;
    run_context& run = d.run;
    booking_record& rec = run.booking();
    last_ = {};
    d.has_reservation = false;
    d.guest_key = false;
    d.path_result = 0;
    d.quota_need.clear();
    d.quota_refused = false;
    d.rooms_allocated = false;
    d.change_list.reset();
    form_name as_reser(run, q("s_reser"));
    d.prepare();
    // the configuration as it stands at the booking's start: each table's kept lookups are
    // checked against its file once per booking, not at every lookup of its steps
    const nelv::call reser_lookups(*d.reser_cfg), guest_lookups(*d.guest_cfg);
    // the allotments and the reservation this booking locked itself are let go however it
    // ends, after its save, and so are the counters it drew (stored alone where no save
    // carried them)
    struct release {
        impl& d;
        ~release()
        {
            d.counters.end();
            d.release_allotments();
            d.release_head();
        }
    } locks{d};

    // a booking without its running number cannot be acknowledged: it is not taken
    const std::optional<long long> regnr = booking_record::integer_of(rec.text(q("regnr")));
    if (!regnr) {
        run.error(0, import_error::bad_data, in_error::no_words());
        return false;
    }
    if (!run.autorun()) {
        QStringList parts;
        for (const char* k : {"lastname", "firstname", "city", "mail", "str", "zip", "mem"})
            parts << rec.text(q(k));
        const QString key = parts.join(u' ').toUpper();
        if (key != d.last_blacklist) {
            d.last_blacklist = key;
            if (const std::optional<QString> hits = engines::guests::blacklist_texts(run.session(), key)) {
                if (blacklist_alert)
                    blacklist_alert(*hits);
                else
                    framework::run_log::write(q(log_source), q("Blacklist ") + key + q(": ") + *hits);
            }
        }
    }
    const QString match = match_code(rec.text(q("lastname")), rec.text(q("firstname")));
    run_context::hand_over& h = run.hand_over_members();
    h.recno.clear();
    const QString kind = d.conn_text("is_reser");
    int extra = 0;
    if (kind == u"N" || kind == u"G") {
        create_guest(match);
    } else if (kind == u"K") {
        if (!create_catalogue(match)) {
            d.revert_booking();  // reported; in_count stays, the request comes again
            return false;
        }
    } else if (kind == u"C") {
        h.pamount = 0;
        h.pcurrency.clear();
        last_.cancelled = create_void(match);
        last_.reservation = !h.pamount.is_zero();
    } else if (kind == u"1") {
        extra = create_extrapayments ? create_extrapayments() : shop_order();
    } else {
        create_reser(match);
        last_.reservation = true;
    }
    if (h.modifylock) {
        h.modifylock = false;
        const QString reg = d.head().text(q("reg"));
        d.revert_booking();
        run.error(0, import_error::modify_locked, reg);
        return false;
    }
    if (d.quota_refused) {
        // another desk holds the allotment: nothing of the booking is stored, it comes again
        d.revert_booking();
        run.error(0, in_error::quota_locked, d.org.trimmed() + u'/' + d.firm.trimmed() + u'/' + d.conn_text("reg").trimmed());
        return false;
    }
    if (err != 0)
        d.reser_error(err, true, err_txt);
    // the main bill a payment follows is the booking's, stored with it
    if (d.payment_due(last_.reservation))
        d.main_bill();
    // the web payment and a cancellation's refund are owed in the booking's own save, so that
    // a run stopped before they were booked books them at its next start, once
    if (kind != u"1")
        d.owe_payments(last_.reservation, last_.cancelled);
    if (!(kind == u"1" && extra == -3)) {
        // the next booking to fetch; a booking sent again never moves it back
        db::cursor& stored = run.stored_connection();
        const long long next = std::max(*regnr + 1, stored.number(q("in_count")).to_int());
        stored.replace(q("in_count"), value(xbase::decimal(next)));
    }
    // a rollback of the save's write hands the counters' raises to a commit of their own
    d.counters.arm();
    run_context::save_result saved = run.save_rows(d.rooms_allocated);
    if (saved == run_context::save_result::room_taken) {
        // the rooms go, the rest of the booking with its numbers is stored again at once
        d.rooms_refused();
        saved = run.save_rows(false);
    }
    d.counters.end();
    d.release_head();
    const bool stored = saved == run_context::save_result::stored;
    if (!stored) {
        run.error(0, import_error::bad_update, in_error::told_already());
        return false;
    }
    if (d.has_reservation) {
        last_.ident = d.head().text(q("ident"));
        if (last_.reservation && d.head().text(q("regcode")) == d.conn_text("regcode"))
            h.recno = QString::number(d.head().recno());
    }
    last_.guest = d.guest().on_row() ? d.guest().text(q("guest")) : QString();
    if (kind != u"1") {
        // payment, refund and bill: steps of their own after the stored booking
        d.pay_owed();
        d.bill_after(last_.reservation, kind == u"C");
    }
    return true;
}

bool booking_import::create_void(const QString& match)
{
    Q_UNUSED(match);
    impl& d = *d_;
    run_context& run = d.run;
    run_context::hand_over& h = run.hand_over_members();
    const QString number = d.text("f_regnr").trimmed();
    h.paid = false;
    // the first reservation of the house whose channel number begins with it, as stored
    db::session& s = run.session();
    if (!s.is_open(q("w_reser_match2")))
        s.open(q("s_reser"), q("w_reser_match2"), db::buffering::none).set_order(q("match2"));
    db::cursor& by_number = s.at(q("w_reser_match2"));
    by_number.refresh();
    const bool found = !number.isEmpty() && by_number.seek(by_number.key_of({value(d.org), value(d.firm)}) + number) &&
                       framework::house_key(d.org, d.firm).holds(by_number);
    db::cursor& head = d.head();
    if (!found || by_number.text(q("regcode")) == d.conn_text("regcode") || xbase::rtrim(by_number.text(q("match2"))) != number ||
        !head.seek_fields({value(d.org), value(d.firm), by_number.get(q("ident"))}, db::seek_mode::exact)) {
        run.error(import_error::cancel_not_found, import_error::cancel_not_found, number);
        return false;
    }
    if (!head.lock()) {
        run.error(import_error::cancel_locked, import_error::cancel_locked, xbase::rtrim(head.text(q("reg"))));
        if (run.autorun())
            run.user_message(q("LO"));
        return false;
    }
    d.head_held = head.recno();
    d.has_reservation = true;
    head.refresh_row();  // the reservation as the lock found it
    h.recno = QString::number(head.recno());
    head.replace(q("regcode"), d.conn().get(q("regcode")));
    for (int n = 1; n <= 7; ++n) {
        const QString f = q("ruser0") + QString::number(n);
        if (!d.rec().text(f).isEmpty())
            head.replace(f, value(d.rec().text(f)));
        else if (!d.conn().text(f).trimmed().isEmpty())
            head.replace(f, d.conn().get(f));
    }
    if (!d.text("txt").isEmpty())
        head.replace(q("memo"), value::memo(head.text(q("memo")) + q("\r\n") + d.text("txt") + q("\r\n")));
    const xbase::decimal refund = booking_record::decimal_of(d.text("pinad"), d.state().inst.g_point.isEmpty() ? u'.' : d.state().inst.g_point[0]);
    if (!refund.is_zero()) {
        h.pcurrency = d.state().inst.g_currency;
        h.pamount = -refund;
        h.paid = true;
    }
    regcodeuser();
    reserfinal();
    head.seek_fields({value(d.org), value(d.firm), by_number.get(q("ident"))}, db::seek_mode::exact);
    return true;
}

bool create_main(run_context& run, int err, const QString& err_txt)
{
    booking_import imp(run);
    return imp.create_main(err, err_txt);
}

}  // namespace engines::sync
